// ".vts": any bytes load as a book or are refused with EF1Error; a book that loads saves to
// bytes that load again and save to the same bytes.
#include "FuzzTargets.h"
#include "platform/workbook/uF1Book.h"

namespace fuzz {

void CheckVtsRoundTrip(const TF1Book61& book, const char* what)
{
    QByteArray first;
    try {
        first = book.SaveToVts();
    } catch (const EF1Error& e) {
        FuzzFail(QStringLiteral("%1: the book cannot be saved: %2").arg(QLatin1String(what), e.Message()));
    }
    TF1Book61 again;
    try {
        again.LoadFromVts(first);
    } catch (const EF1Error& e) {
        FuzzFail(QStringLiteral("%1: the saved book is refused: %2").arg(QLatin1String(what), e.Message()));
    }
    if (again.SaveToVts() != first)
        FuzzFail(QStringLiteral("%1: save, load and save again gives other bytes").arg(QLatin1String(what)));
}

void FuzzVts(const uint8_t* data, size_t size)
{
    EnsureApplication();
    TF1Book61 book;
    try {
        book.LoadFromVts(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const EF1Error&) {
        return;
    }
    CheckVtsRoundTrip(book, ".vts");
}

} // namespace fuzz
