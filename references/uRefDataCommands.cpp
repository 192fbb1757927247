/*
 * Exports supported counterparties to a text file and refills the chart mapping from the budget
 * chart. Both report a row count, or -1 with a reason in *error, and prepare their result in
 * memory before storing it: the export builds the bytes first, the fill edits a book object of its
 * own. WriteInOneTransaction then stores such a book's changes, joining a running transaction or
 * opening and closing one itself.
 */
#include "references/uRefDataCommands.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/references/uRefValues.h"
#include "core/util/uTextUtils.h"
#include "platform/cds/uClientDataSet.h"

#include <QFileDialog>
#include <QSaveFile>

namespace RefDataCommands {

QString CounterpartyExportLine(const QDate& supportedUntil, const QString& inn, const QString& name)
{
    return supportedUntil.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(';') + inn.trimmed() + QLatin1Char(';')
           + name.trimmed() + QLatin1Char(';');
}

QString CounterpartyExportFileName(const QDate& today)
{
    return QStringLiteral("КАГ_") + today.toString(QStringLiteral("dd.MM.yyyy")).replace(QLatin1Char('.'), QLatin1Char('_'));
}

int WriteCounterpartyExport(TDnDataSet* counterparties, const QString& fileName, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    if (!counterparties)
        return fail(QStringLiteral("Справочник контрагентов не загружен"));
    // The refresh comes before the Active check, so a set it leaves closed is reported instead of
    // exported as an empty file.
    counterparties->Refresh();
    cds::ClientDataSet* set = counterparties->ctClientDataSet1;
    if (!set->Active())
        return fail(QStringLiteral("Справочник контрагентов не открыт"));
    // ELEMENT_ is optional, unlike the three columns checked below. Without it no row is skipped
    // as a folder.
    cds::Field* element = set->FindField(QStringLiteral("ELEMENT_"));
    cds::Field* date = set->FindField(QStringLiteral("DATEESOPR_"));
    cds::Field* inn = set->FindField(QStringLiteral("INN_"));
    cds::Field* name = set->FindField(QStringLiteral("DESCR_"));
    if (!date || !inn || !name)
        return fail(QStringLiteral("В справочнике контрагентов нет колонок DATEESOPR_, INN_, DESCR_"));
    QByteArray bytes;
    int lines = 0;
    set->DisableControls();
    // The set may be a shared one with a cursor others depend on, so the position is kept and put
    // back after the walk.
    const cds::Bookmark mark = set->GetBookmark();
    for (set->First(); !set->Eof(); set->Next()) {
        if (element && !RefFlagOf(element->AsValue()))
            continue;
        // A null date becomes an invalid QDate and is skipped by the next test. 30.12.1899 is
        // skipped too, while 31.12.1899 would be exported.
        const QDate until = date->IsNull() ? QDate() : date->AsValue().toDate();
        // The zero date of the stored files counts as no date.
        if (!until.isValid() || until <= QDate(1899, 12, 30))
            continue;
        bytes += StrToWin1251(CounterpartyExportLine(until, inn->AsString(), name->AsString()));
        bytes += "\r\n";
        ++lines;
    }
    if (set->BookmarkValid(mark))
        set->GotoBookmark(mark);
    set->EnableControls();
    // The target is replaced by commit alone, so a return before it leaves an older file as it
    // was. With no matching row the file is written empty and the result is 0, which is not a
    // failure.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(file.errorString());
    return lines;
}

bool WriteInOneTransaction(TReferenceCustom* book)
{
    TDnDataContext* ctx = DnDataContext();
    bool own = false;
    try {
        // True means the transaction was opened here and must be finished here. With an outer one
        // running, a failure is just marked and its owner finishes it.
        own = ctx && ctx->StartTransaction();
        const bool ok = book->ApplyUpdatesLogged();
        // The mark has to be set before FinishTransaction, which is what ends the transaction as
        // failed.
        if (!ok && ctx)
            ctx->MarkTransactionFailed();
        // FinishTransaction stands first so that it runs even when ok is false.
        return own ? ctx->FinishTransaction() && ok : ok;
    } catch (const std::exception&) {
        if (ctx)
            ctx->MarkTransactionFailed();
        if (own)
            ctx->FinishTransaction();
        return false;
    }
}

int FillChartMapping(TReferenceCustom* mapping, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    if (!mapping)
        return fail(QStringLiteral("Справочник не найден"));
    // The budget chart as stored, never the console's snapshot of it.
    TDnDataContext* ctx = DnDataContext();
    TReferenceServices* services = ReferenceServices();
    // The snapshot setting is saved, switched off for the reading of the chart and restored before
    // the result is checked, so the early return leaves it as it was found.
    const bool snapshot = ctx && ctx->ChartSnapshotOn();
    services->SetChartSnapshotOn(false);
    TDnDataSet accounts(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
    accounts.SetIndexFields(QStringLiteral("_CODE_"));
    const bool accountsRead = accounts.Open();
    services->SetChartSnapshotOn(snapshot);
    if (!accountsRead)
        return fail(QStringLiteral("План счетов не прочитан"));
    // The rows are changed in a separate book object, so the caller's list shows nothing of it
    // until it is read again. LogEdits is copied to keep the protocol setting of the caller's
    // book.
    std::unique_ptr<TReference> rows(new TReference(nullptr, mapping->RightsKey, QString(), false, false));
    if (!rows->IsReady())
        return fail(QStringLiteral("Справочник не найден"));
    rows->LogEdits = mapping->LogEdits;
    rows->SetIndexFields(QStringLiteral("_CODE_"));
    if (!rows->Open())
        return fail(QStringLiteral("Справочник не прочитан"));
    TDnDataSet* set = rows->MainDataSet;
    cds::ClientDataSet* cds = set->ctClientDataSet1;
    int written = 0;
    cds->DisableControls();
    try {
        cds->First();
        // A marked row has to leave the set, because the loop ends when the set is empty.
        while (!cds->IsEmpty())
            set->MarkDeleted(QStringLiteral("1"), true);
        cds::ClientDataSet* chart = accounts.ctClientDataSet1;
        for (chart->First(); !chart->Eof(); chart->Next()) {
            const QString code = accounts.GetFieldValue(QStringLiteral("_CODE_")).toString();
            // The throw leads to the handler below. Nothing has been written yet at this point, so
            // dropping the object discards the deletions as well.
            if (!set->Insert())
                throw std::runtime_error("insert refused");
            set->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code), true);
            set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(code + QStringLiteral(" ->")), true);
            set->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")), true);
            set->SetFieldValue(QStringLiteral("_IDACCSR_"), accounts.GetFieldValue(QStringLiteral("_ID_")), true);
            set->SetFieldValue(QStringLiteral("_ACCSR_"), cds::Value(code), true);
            if (!set->Post())
                throw std::runtime_error("post refused");
            ++written;
        }
    } catch (const std::exception& e) {
        cds->EnableControls();
        return fail(QString::fromUtf8(e.what()));
    }
    cds->EnableControls();
    // The deletions and the new rows in one transaction.
    const bool ok = WriteInOneTransaction(rows.get());
    if (!ok)
        return fail(QStringLiteral("Ошибка записи информации!"));
    return written;
}

std::function<QString(const QString& startFile)>& ExportFileChooser()
{
    // The static is returned by reference, so an assignment to the result replaces the dialog for
    // later calls.
    static std::function<QString(const QString&)> chooser = [](const QString& startFile) {
        QFileDialog dialog(nullptr, QString(), startFile, QStringLiteral("Текстовый файл (*.txt)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.selectFile(startFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    };
    return chooser;
}

}  // namespace RefDataCommands
