/*
 * Saves the catalogue's template books as .CDS files in a folder the caller passes.
 * ExportTemplates checks the folder, reads the marked catalogue rows into a list in memory,
 * releases the catalogue and hands the books one by one to SaveBook, which writes beside the
 * target and then renames. The first failure ends the run with its message.
 */
#include "service/refcheck/uRefTemplateExport.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "service/refcheck/uRefBookRows.h"
#include "shell/console/uAppConsole.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace RefTemplates {

namespace {

const QString kCatalogueKey = QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ");
const QString kEnumerationsKey = QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ");

// One book saved into the file through a temporary one beside it.
bool SaveBook(const QString& tableKey, const QString& fileName, QString* error)
{
    // The error pointer is written without a null check, so a caller must pass a valid one, as
    // ExportTemplates does.
    std::unique_ptr<TReferenceCustom> book(TReferenceCustom::CreateForTable(nullptr, tableKey));
    if (!book->IsReady() || !book->MainDataSet) {
        *error = QStringLiteral("Справочник ") + tableKey + QStringLiteral(" не открывается");
        return false;
    }
    // Must come before Open, which reads the rows: with -1 the book holds the values of every
    // enumeration.
    if (tableKey == kEnumerationsKey)
        book->MainDataSet->ConnectId = -1;
    if (!book->Open()) {
        *error = QStringLiteral("Справочник ") + tableKey + QStringLiteral(" не открывается");
        return false;
    }
    const QString temporary = fileName + QStringLiteral(".tmp");
    // Drops a leftover of an interrupted run.
    QFile::remove(temporary);
    try {
        book->MainDataSet->ctClientDataSet1->SaveToFile(temporary);
    } catch (const std::exception& e) {
        QFile::remove(temporary);
        *error = QStringLiteral("Не записан файл ") + fileName + QStringLiteral(": ") + QString::fromUtf8(e.what());
        return false;
    }
    // The complete file replaces the old one; the old one stays until then.
    if (QFile::exists(fileName) && !QFile::remove(fileName)) {
        QFile::remove(temporary);
        *error = QStringLiteral("Не заменяется файл ") + fileName;
        return false;
    }
    // QFile::rename does not overwrite an existing file, which is why the target is removed first.
    if (!QFile::rename(temporary, fileName)) {
        QFile::remove(temporary);
        *error = QStringLiteral("Не записан файл ") + fileName;
        return false;
    }
    return true;
}

}  // namespace

QString TemplateFolder()
{
    QString folder;
    if (TAppConsole* console = AppConsole())
        folder = console->UserOptionByKey(QStringLiteral("_PATHRDIST_")).toString().trimmed();
    // "D:/Sets" becomes "D:/Sets/"; an empty option, or no console, gives "/", which
    // ExportTemplates refuses as blank.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

bool ExportTemplates(const QString& folder, QString* error,
                     const std::function<void(const TExportProgress&)>& progress)
{
    QString dummy;
    // Lets the code below and SaveBook write a message even when the caller passed no error
    // pointer.
    QString& message = error ? *error : dummy;
    // A lone separator means the option was not set; without this test it would pass isDir as the
    // root folder.
    const bool blank = folder.isEmpty() || folder == QLatin1String("/") || folder == QLatin1String("\\");
    if (blank || !QFileInfo(folder).isDir()) {
        message = QStringLiteral("Каталог выгрузки ") + folder + QStringLiteral(" не существует!");
        return false;
    }
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');

    // A named local, so that it lasts until the function returns and covers every SaveBook call
    // below.
    RefBookRows::TChartCopyOff chartFromDatabase;
    std::unique_ptr<TDnDataSet> catalogue(TDnDataSet::CreateForTable(nullptr, kCatalogueKey, -1));
    if (!catalogue->IsReady) {
        message = QStringLiteral("Справочник ") + kCatalogueKey + QStringLiteral(" не открывается");
        return false;
    }
    catalogue->SetIndexFields(QStringLiteral("_CODE_"));
    if (!catalogue->AddFieldCondition(QStringLiteral("_ISSHABLON_"), cds::Value(QStringLiteral("1")),
                                      QStringLiteral("="), QStringLiteral("and"), true)) {
        message = QStringLiteral("Справочник ") + kCatalogueKey + QStringLiteral(" не открывается");
        return false;
    }
    // The books first, so that a failure of one leaves the others in place.
    struct TBook { QString Key, File; };
    std::vector<TBook> books;
    auto* set = catalogue->ctClientDataSet1;
    for (set->First(); !set->Eof(); set->Next())
    {
        const QString key = set->FieldByName(QStringLiteral("KIND_"))->AsString().trimmed();
        // The file name comes from the key, the code and SKIND_ together, not from the code alone.
        books.push_back({key, RefBookRows::TemplateFileCode(key, set->FieldByName(QStringLiteral("CODE_"))->AsString().trimmed(),
                                                            set->FieldByName(QStringLiteral("SKIND_"))->AsString())});
    }
    // The set pointer belongs to the catalogue and must not be used from here on; the loop below
    // needs only the list.
    catalogue.reset();

    TExportProgress state;
    state.Total = int(books.size());
    for (const TBook& book : books) {
        state.Book = book.Key;
        // Reported before each book, so Done counts finished ones: three books give 0, 1, 2, and
        // the call after the loop gives 3 of 3. An empty list gives one call with 0 of 0.
        if (progress)
            progress(state);
        if (!SaveBook(book.Key, dir + book.File + QStringLiteral(".CDS"), &message))
            return false;
        ++state.Done;
    }
    if (progress)
        progress(state);
    return true;
}

}  // namespace RefTemplates
