// Excel 5/95/97: any bytes read as a workbook or are refused with EXlsError (the compound
// document on its own with ECompoundFileError); a workbook that reads goes into a book that
// saves as ".vts" and reads back, and writes as Excel again.
#include "FuzzTargets.h"
#include "platform/workbook/uF1Book.h"
#include "platform/xls/uCompoundFile.h"
#include "platform/xls/uXlsBinding.h"
#include "platform/xls/uXlsFile.h"

namespace fuzz {

void CheckVtsRoundTrip(const TF1Book61& book, const char* what);

void FuzzXls(const uint8_t* data, size_t size)
{
    EnsureApplication();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (uCompoundFile::IsCompoundFile(bytes)) {
        try {
            const uCompoundFile::TCompoundReader cf(bytes);
            for (const QString& name : cf.StreamNames())
                (void)cf.ReadStream(name);
        } catch (const uCompoundFile::ECompoundFileError&) {
        }
    }
    int type = 0;
    uXlsBook::TXlsWorkbook xls;
    try {
        xls = uXlsFile::ReadXls(bytes, &type);
    } catch (const uXlsBook::EXlsError&) {
        return;
    } catch (const uCompoundFile::ECompoundFileError&) {
        return;
    }
    TF1Book61 book;
    try {
        uXlsBinding::XlsToBook(xls, book);
    } catch (const EF1Error&) {
        return;
    }
    CheckVtsRoundTrip(book, ".xls");
    QByteArray written;
    try {
        written = uXlsFile::WriteXls(xls, type != 4);
    } catch (const uXlsBook::EXlsError&) {
        return;  // the workbook does not fit the format: refused before anything is written
    }
    try {
        (void)uXlsFile::ReadXls(written);
    } catch (const std::exception& e) {
        FuzzFail(QStringLiteral(".xls written by the program is refused: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace fuzz
