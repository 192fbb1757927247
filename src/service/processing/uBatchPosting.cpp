/*
 * Runs one chosen action over a journal selection and records an outcome for each document.
 * Prepare checks the choice and builds the run's objects. OpenStage0 opens the two reference books
 * before the journal and lays out the report in journal order. ProcessRecord0 then handles the
 * current journal row and uses FRecordNo to find the matching report row, while ApplyAction holds
 * the logic of each action. FreeRunObjects ends a run and also comes before a new one, so the
 * run's pointers hold between Prepare and Finish.
 */
#include "service/processing/uBatchPosting.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uDocumentPosting.h"
#include "engine/documents/uJournalDoc.h"
#include "service/processing/uProcessingRows.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QScopeGuard>

#include <algorithm>
#include <memory>

namespace uBatchPosting {

TJournalProtocol* SessionProtocol()
{
    TShellServices* services = ShellServices();
    return services ? dynamic_cast<TJournalProtocol*>(services->SessionProtocol()) : nullptr;
}

// Closes a document's protocol row: ended as done, or ended with the failure noted.
void CloseDocumentRow(TJournalProtocol* protocol, int row, int endEvent, bool ok)
{
    if (!protocol || row == -1)
        return;
    // Success is logged as the end event on the row opened earlier; a failure ends the row with a
    // note and logs no end event.
    if (ok) {
        protocol->LogDocumentEvent({}, endEvent, 2, row);
        return;
    }
    try {
        protocol->EndRow(row, QStringLiteral("\r\nОшибка"), false);
    } catch (const std::exception&) {
        // The protocol keeps its own failures to itself; the document's outcome is reported anyway.
    }
}

}  // namespace uBatchPosting

using namespace uBatchPosting;

TBatchPosting::TBatchPosting(QObject* owner) : TProcessing(owner)
{
    Stages = {QStringLiteral("Проведение документов")};
}

TBatchPosting::~TBatchPosting()
{
    FreeRunObjects();
}

QStringList TBatchPosting::ActionCaptions()
{
    // The captions stand in the order of TAction, so a position in this list is the action's
    // value; a new action needs the same place in both.
    return {QStringLiteral("Проведение"), QStringLiteral("Перепроведение"), QStringLiteral("Форм. отлож. проводки"),
            QStringLiteral("Отмена проведения"), QStringLiteral("Переопр. инф. рекв.")};
}

QStringList TBatchPosting::CounterCaptions(int action)
{
    if (action == actJournalInfo)
        return {QStringLiteral("Изменено документов:"), QStringLiteral("Без изменений:")};
    return {QStringLiteral("Проведено документов:"), QStringLiteral("Не проведено:")};
}

// ---- the choice lists -----------------------------------------------------------------------

QList<TBatchPosting::TChoiceItem> TBatchPosting::LegalEntities()
{
    QList<TChoiceItem> items{{QStringLiteral("Все юридические лица"), QStringLiteral("0"), false}};
    TAppConsole* console = AppConsole();
    TDnDataSet* entities = console ? console->DataSetByName(QStringLiteral("URLDataSet")) : nullptr;
    for (const TProcessingRow& row : ProcessingRows::Read(entities, {QStringLiteral("ID_"), QStringLiteral("CODE_"), QStringLiteral("DESCR_")},
                                                          QStringLiteral("CODE_")))
        items.append({row.Text(QStringLiteral("DESCR_")), QString::number(row.Int(QStringLiteral("ID_"))), false});
    return items;
}

void TBatchPosting::KindsAndOperations(QList<TChoiceItem>& kinds, QList<TChoiceItem>& operations)
{
    kinds.clear();
    operations.clear();
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    const QStringList kindColumns{QStringLiteral("ID_"), QStringLiteral("CODE_"), QStringLiteral("DESCR_"), QStringLiteral("DEL_"),
                                  QStringLiteral("ELEMENT_")};
    const QStringList operationColumns{QStringLiteral("ID_"), QStringLiteral("CODE_"), QStringLiteral("DESCR_"), QStringLiteral("DEL_"),
                                       QStringLiteral("OWNER_")};
    const auto kindRows = ProcessingRows::Read(console->DataSetByName(QStringLiteral("DocDataSet")), kindColumns, QStringLiteral("CODE_"));
    const auto operationRows =
        ProcessingRows::Read(console->DataSetByName(QStringLiteral("HOperDataSet")), operationColumns, QStringLiteral("CODE_"));
    for (const TProcessingRow& kind : kindRows) {
        // Skipping a deleted kind also drops its operations, because they are looked up inside
        // this loop.
        if (kind.Text(QStringLiteral("DEL_")) == QLatin1String("1"))
            continue;
        const QString id = QString::number(kind.Int(QStringLiteral("ID_")));
        const QString name = kind.Text(QStringLiteral("DESCR_"));
        kinds.append({name, id, kind.Text(QStringLiteral("ELEMENT_")) == QLatin1String("0")});
        // Gathered apart so that the heading is written only when a live operation follows it; a
        // kind with none still appears in the kinds list.
        QList<TChoiceItem> own;
        for (const TProcessingRow& op : operationRows)
            if (op.Int(QStringLiteral("OWNER_")) == kind.Int(QStringLiteral("ID_")) && op.Text(QStringLiteral("DEL_")) != QLatin1String("1"))
                own.append({op.Text(QStringLiteral("DESCR_")), QString::number(op.Int(QStringLiteral("ID_"))), false});
        if (own.isEmpty())
            continue;
        // The underscore keeps a kind's id apart from an operation's id with the same number: kind
        // 12 gives "_12", operation 12 gives "12".
        operations.append({name, QStringLiteral("_") + id, true});
        operations += own;
    }
}

// ---- the condition --------------------------------------------------------------------------

QString TBatchPosting::DocumentCondition()
{
    // Each later part brings its own "and", so this first part has to be there. Entity 3 with
    // operations 5 and 8 for posting gives (DEL_ = '0')and(IDURL_ = 3)and(IDHOPER_ in
    // (5,8))and(ISPOST_ = '0').
    QString condition = QStringLiteral("(DEL_ = '0')");
    if (LegalEntityId > 0)
        condition += QStringLiteral("and(IDURL_ = %1)").arg(LegalEntityId);
    QStringList ids;
    // This branch reads FEntryTemplates and FOperations, which OpenStage0 has opened by the time
    // it asks for the condition.
    if (Action == actDeferred) {
        // Only operations whose entry templates (their own, or those of the operation they take
        // them from) have deferred entries.
        const auto templates = ProcessingRows::Read(FEntryTemplates, {QStringLiteral("OWNER_"), QStringLiteral("ISAFTER_")});
        QSet<qint64> deferredOwners;
        for (const TProcessingRow& t : templates)
            if (t.Text(QStringLiteral("ISAFTER_")) == QLatin1String("1"))
                deferredOwners.insert(t.Int(QStringLiteral("OWNER_")));
        const auto operations = ProcessingRows::Read(FOperations, {QStringLiteral("ID_"), QStringLiteral("IDENTOP_")});
        QHash<qint64, qint64> borrowed;
        for (const TProcessingRow& op : operations)
            borrowed.insert(op.Int(QStringLiteral("ID_")), op.Int(QStringLiteral("IDENTOP_")));
        for (const QString& id : OperationIds) {
            const qint64 own = id.toLongLong();
            // An operation absent from the book yields 0 and is judged by its own templates. If
            // operation 15 borrows from 7, the test looks for 7 among the owners, but 15 goes into
            // the list, since that is the id the documents are selected by.
            const qint64 from = borrowed.value(own);
            if (deferredOwners.contains(from != 0 ? from : own))
                ids << QString::number(own);
        }
        // An empty list would leave out the operation filter below and select documents of any
        // operation; -1 keeps the filter in place with an id meant to match none.
        if (ids.isEmpty())
            ids << QStringLiteral("-1");
    } else {
        // The round trip through a number lets only digits and a sign into the query text; an id
        // that is not a number becomes 0.
        for (const QString& id : OperationIds)
            ids << QString::number(id.toLongLong());
    }
    if (!ids.isEmpty())
        condition += QStringLiteral("and(IDHOPER_ in (") + ids.join(QLatin1Char(',')) + QStringLiteral("))");
    // Posting takes unposted documents; reposting, deferred entries and unposting take posted
    // ones; the journal refresh takes both.
    if (Action == actPost)
        condition += QStringLiteral("and(ISPOST_ = '0')");
    else if (Action != actJournalInfo)
        condition += QStringLiteral("and(ISPOST_ = '1')");
    return condition;
}

// ---- the run --------------------------------------------------------------------------------

void TBatchPosting::FreeRunObjects()
{
    // The pointers are nulled after deletion, so a repeated call finds nothing to do; Prepare,
    // Finish and the destructor all come here.
    FPostingReads.reset();
    // FSelection points into FJournal and is dropped before its owner goes.
    FSelection = nullptr;
    delete FJournal;
    FJournal = nullptr;
    delete FOperations;
    FOperations = nullptr;
    delete FEntryTemplates;
    FEntryTemplates = nullptr;
}

bool TBatchPosting::Prepare()
{
    FreeRunObjects();
    if (!CheckPeriodInTotalsRange())
        return false;
    // A choice is required because an empty list would lift the operation filter in
    // DocumentCondition.
    if (OperationIds.isEmpty()) {
        ShowMessageBox(QStringLiteral("Не выбрана ни одна операция.\r\nВыберите операции для обработки и нажмите кнопку \"Выполнить\""),
                       QStringLiteral("Проведение документов"), MB_ICONINFORMATION);
        return false;
    }
    ShowOperation(QStringLiteral("[Идет настройка выборок]"));
    FJournal = new TJournalDoc(this, QString());
    FOperations = new TDnDataSet(this, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
    FEntryTemplates = new TDnDataSet(this, QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"));
    FPostingReads = std::make_unique<TPostingReads>();
    FailedIds.clear();
    return true;
}

bool TBatchPosting::Finish()
{
    FreeRunObjects();
    return true;
}

bool TBatchPosting::OpenStage0()
{
    ShowOperation(QStringLiteral("[Открывается справочник операций]"));
    if (!FOperations->Open())
        return false;
    FOperations->SetIndexFields(QStringLiteral("_ID_"));
    ShowOperation(QStringLiteral("[Открывается справочник проводок]"));
    if (!FEntryTemplates->Open())
        return false;
    FEntryTemplates->SetIndexFields(QStringLiteral("_ID_"));
    ShowOperation(QStringLiteral("[Открывается журнал документов]"));
    TDnDataSet* journal = FJournal->MainDataSet;
    const QString period = PeriodCondition();
    journal->AddCondition(period, true);
    journal->AddCondition(DocumentCondition(), period.isEmpty());
    if (!journal->Open())
        return false;
    journal->SetIndexFields(QStringLiteral("_DOCDATE_;DOCNUM_"));
    Report.clear();
    cds::ClientDataSet* c = journal->ctClientDataSet1;
    // The rows follow the index order just set, so record n of the run is row n - 1 of the report,
    // which ProcessRecord0 relies on. Changing the index after this loop would put statuses on the
    // wrong documents.
    for (c->First(); !c->Eof(); c->Next())
        Report.append({QStringLiteral("№ ") + TrimmedText(journal->GetFieldValue(QStringLiteral("_DOCNUM_"))) + QStringLiteral(" от ") +
                           FormatShortDate(journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate()),
                       QStringLiteral("..."), int(journal->GetFieldValue(QStringLiteral("_ID_")).toInt())});
    Total = int(Report.size());
    journal->First();
    if (OnReportChanged)
        OnReportChanged(-1);
    FSelection = journal;
    return true;
}

bool TBatchPosting::ApplyAction(TDocument* document)
{
    TJournalProtocol* protocol = SessionProtocol();
    auto begin = [&](int event) {
        return protocol ? protocol->LogDocumentEvent({document->JournalRecord, document->Kind, -1}, event, 2, -1) : -1;
    };
    switch (Action) {
    case actPost:
    case actUnpost: {
        // Events go in pairs, an opening one and the closing one after it: 6 and 7 here, 10 and 11
        // for reposting.
        const int row = begin(6);
        const bool ok = document->Post(Action == actPost);
        CloseDocumentRow(protocol, row, 7, ok);
        return ok;
    }
    case actRepost: {
        // Unposting and posting again are one unit: a posting that fails takes the unposting back.
        const int row = begin(10);
        // The && stops before the second Post when the first fails, and the false result ends the
        // transaction as failed.
        const bool ok =
            RunInOneTransaction([document] { return document->Post(false, false, true) && document->Post(true, false, true); }, true);
        CloseDocumentRow(protocol, row, 11, ok);
        return ok;
    }
    case actDeferred:
        // The same two calls as for reposting, with a fourth argument of true; no protocol row is
        // opened here.
        return RunInOneTransaction(
            [document] { return document->Post(false, false, true, true) && document->Post(true, false, true, true); }, true);
    case actJournalInfo:
        return document->UpdateJournalRecord();
    default:
        return false;
    }
}

bool TBatchPosting::ProcessRecord0(bool& stop)
{
    TDnDataSet* journal = FSelection;
    const int id = int(journal->GetFieldValue(QStringLiteral("_ID_")).toInt());
    const int kindId = int(journal->GetFieldValue(QStringLiteral("_IDCODE_")).toInt());
    const int reportRow = FRecordNo - 1;
    TAppConsole* console = AppConsole();
    // Switched on for one document and off again in the guard, so an exception cannot leave the
    // console in batch mode.
    if (console)
        console->BatchMode = true;
    ShowState(QStringLiteral("ДОКУМЕНТ: N. ") + TrimmedText(journal->GetFieldValue(QStringLiteral("_DOCNUM_"))) + QStringLiteral(" от ") +
              FormatShortDate(journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate()));
    // Stays false unless ApplyAction succeeds, so an unknown kind, a document that did not load
    // and an exception each count as a failure.
    bool ok = false;
    std::unique_ptr<TDocument> document;
    // However the document ends, an exception included: counted, reported and let go.
    const auto done = qScopeGuard([&] {
        if (ok) {
            ++FModifiedCount;
        } else {
            ++FNotModifiedCount;
            FailedIds.append(id);
            if (console)
                console->AddMonitorMessage(QString::number(id));
        }
        if (console)
            console->BatchMode = false;
        document.reset();
        if (reportRow >= 0 && reportRow < Report.size()) {
            Report[reportRow].Status = ok ? QStringLiteral("Ok") : QStringLiteral("Ошибка");
            if (OnReportChanged)
                OnReportChanged(reportRow);
        }
        // A break is passed on once the current document is finished, not in the middle of it.
        stop = FBreak;
    });
    if (DocumentKindKnown(kindId))
        document.reset(TDocument::CreateByKindId(nullptr, kindId, id));
    else
        ShowMessageBox(QStringLiteral("Документ N. ") + TrimmedText(journal->GetFieldValue(QStringLiteral("_DOCNUM_"))) +
                           QStringLiteral(" не открыт: вид документа (код ") + QString::number(kindId) + QStringLiteral(") не найден."),
                       QStringLiteral("Проведение документов"), MB_ICONERROR);
    if (document && document->Loaded)
        ok = ApplyAction(document.get());
    // The outcome travels through the counters, FailedIds and the report; this result is false for
    // each record.
    return false;
}

QString TBatchPosting::ReportText() const
{
    QString text;
    for (const TReportRow& row : Report)
        text += row.Document + QStringLiteral("\t\t") + row.Status + QStringLiteral("\r\n");
    return text;
}
