/*
 * Deletes marked documents and then marked book records, as two stages of a TProcessing run.
 * Prepare has to come first, as it makes the FJournal and FCatalogue that the Open methods use
 * unchecked. Each Open method points FSelection at its data set, and the ProcessRecord methods
 * read the current row from there. Documents go one by one through DeleteDocument. Books go
 * through DeleteBookRecords, which gathers the marked ids, looks for all their uses in one pass
 * and only then deletes. Counters and protocol lines are shared by both stages and outlive Finish,
 * which frees the data sets.
 */
#include "service/processing/uDeleteMarkObjects.h"
#include "service/processing/uProcessingRows.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uDates.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "core/references/uReference.h"
#include "shell/console/uAppConsole.h"

#include <QSet>

#include <memory>

namespace uDeleteMarkObjects {

// A column the set does not have reads as an empty value, so callers need no check of their own.
cds::Value FieldOf(cds::ClientDataSet* c, const QString& column)
{
    cds::Field* f = c->FindField(column);
    return f ? TDnDataSet::FieldValue(*f) : cds::Value();
}

// Rows of these two tables carry the document's number and date themselves, so FindUses takes the
// text from the row.
bool IsJournalKey(const QString& key)
{
    return key == QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ") || key == QStringLiteral("ЖУРНАЛ.ПРОВОДКИ");
}

// Rows of these tables lead to their document only through CONNECT_, so its number and date need a
// lookup in the journal.
bool IsDocumentTableKey(const QString& key)
{
    return key.startsWith(QStringLiteral("ДОК.")) || key.startsWith(QStringLiteral("ДОКУМЕНТ."));
}

// Empties a data set's rows into its change log (each deletion sent with the row's key).
void DeleteAllRows(TDnDataSet* set)
{
    // A document may lack some of its tables, so a null or unopened set counts as having nothing
    // to delete.
    if (!set || !set->ctClientDataSet1->Active())
        return;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    c->First();
    while (!c->IsEmpty())
        c->Delete();
}

QString DocumentText(const QString& number, const QDate& date)
{
    return QStringLiteral("N. ") + number.trimmed() + QStringLiteral(" от ") + FormatShortDate(date);
}

}  // namespace uDeleteMarkObjects

using namespace uDeleteMarkObjects;

// The prefixes are removed wherever they stand, with case respected: "СПРАВОЧНИК.МАТЕРИАЛЫ" gives
// "МАТЕРИАЛЫ".
QString ShortBookKey(const QString& bookKey)
{
    QString key = bookKey;
    for (const char* prefix : {"СПРАВОЧНИК.", "ПЕРЕЧИСЛЕНИЕ.", "СУБКОНТО."})
        key.remove(QString::fromUtf8(prefix));
    return key;
}

TDeleteMarkObjects::TDeleteMarkObjects(QObject* owner) : TProcessing(owner)
{
    // The position in the list is the stage number used by the Open, Run and ProcessRecord
    // methods.
    Stages = {QStringLiteral("Удаление помеченных документов"), QStringLiteral("Удаление записей справочников")};
}

TDeleteMarkObjects::~TDeleteMarkObjects()
{
    // Covers a run that was left before Finish; after Finish the pointers are null and this does
    // nothing.
    FreeRunObjects();
}

QString TDeleteMarkObjects::SummaryText() const
{
    return QStringLiteral("УДАЛЕНО ДОК.: [%1]; ЗАПИСЕЙ СПР-КОВ [%2]. НЕ УДАЛЕНО [%3]")
        .arg(FDeletedDocuments)
        .arg(FDeletedRecords)
        .arg(FKeptRecords);
}

// FSelection only borrows the journal's main set or the catalogue, so it is cleared and not
// deleted. The others are set to null after deletion because Prepare, Finish and the destructor
// all call this.
void TDeleteMarkObjects::FreeRunObjects()
{
    FSelection = nullptr;
    delete FJournal;
    FJournal = nullptr;
    delete FCatalogue;
    FCatalogue = nullptr;
    delete FJournalLookup;
    FJournalLookup = nullptr;
}

void TDeleteMarkObjects::AddProtocolLines(const QStringList& lines)
{
    ProtocolLines += lines;
    if (OnProtocolChanged)
        OnProtocolChanged();
}

// ---- the run --------------------------------------------------------------------------------

bool TDeleteMarkObjects::Prepare()
{
    // Objects left from an earlier run have to go before new ones are made, or their pointers
    // would be overwritten and the memory lost.
    FreeRunObjects();
    if (!CheckPeriodInTotalsRange())
        return false;
    ShowOperation(QStringLiteral("[Идет настройка выборок]"));
    if (OnCheckProgress)
        OnCheckProgress(QString());
    // FKeptSerial starts again too, so the protocol of each run is numbered from 1.
    FDeletedDocuments = FDeletedRecords = FKeptRecords = FKeptSerial = FUseCount = 0;
    ProtocolLines.clear();
    if (OnProtocolChanged)
        OnProtocolChanged();
    FJournal = new TJournalDoc(this, QString());
    FCatalogue = new TDnDataSet(this, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
    return true;
}

bool TDeleteMarkObjects::Finish()
{
    FreeRunObjects();
    ShowOperation(SummaryText());
    // The console may still hold cached copies of books whose records have just been deleted.
    if (TAppConsole* console = AppConsole())
        console->RefreshCachedDataSets();
    return true;
}

bool TDeleteMarkObjects::OpenStage0()
{
    // With documents not chosen FSelection stays null; RunStage0 tests the same option and does
    // not touch it.
    if (!FDeleteDocuments)
        return true;
    ShowOperation(QStringLiteral("[Открывается журнал документов]"));
    TDnDataSet* journal = FJournal->MainDataSet;
    journal->AddCondition(PeriodCondition(), true);
    if (!journal->Open())
        return false;
    journal->SetIndexFields(QStringLiteral("_ID_"));
    FSelection = journal;
    return true;
}

bool TDeleteMarkObjects::RunStage0()
{
    if (FDeleteDocuments)
        return ProcessSelection(0);
    ShowOperation(QString());
    return true;
}

// Returns true only when the row has left the selection. False covers both the rows passed over
// and the marked documents that stay.
bool TDeleteMarkObjects::ProcessRecord0(bool& stop)
{
    TDnDataSet* journal = FSelection;
    stop = false;
    const bool marked = TrimmedText(journal->GetFieldValue(QStringLiteral("_DEL_"))) == QLatin1String("1");
    const bool posted = TrimmedText(journal->GetFieldValue(QStringLiteral("_ISPOST_"))) == QLatin1String("1");
    // Unmarked and posted documents are passed over without a protocol line or a change to the
    // counters.
    if (!marked || posted) {
        // The break is also tested on rows passed over, so the user need not wait for the next
        // marked document.
        stop = FBreak;
        return false;
    }
    const int id = int(journal->GetFieldValue(QStringLiteral("_ID_")).toInt());
    const int kindId = int(journal->GetFieldValue(QStringLiteral("_IDCODE_")).toInt());
    const QString text = DocumentText(TrimmedText(journal->GetFieldValue(QStringLiteral("_DOCNUM_"))),
                                      journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate());
    ShowState(QStringLiteral("УДАЛЯЕТСЯ: ") + text);
    const bool deleted = DeleteDocument(id, kindId, text);
    // Read after the deletion: a break asked for meanwhile ends the walk once this document is
    // settled.
    stop = FBreak;
    if (!deleted)
        return false;
    ++FModifiedCount;
    ++FDeletedDocuments;
    // The journal record is gone from the database with the document; the run's copy of it goes
    // without a change to write, the cursor then standing on the next record.
    cds::ClientDataSet* c = journal->ctClientDataSet1;
    const bool log = c->LogChanges();
    c->SetLogChanges(false);
    c->Delete();
    c->SetLogChanges(log);
    return true;
}

// Everything that can keep the document is checked before any row is touched. The rows are then
// deleted in the local sets, and the database changes only inside the transaction. A refusal by a
// check is listed through keep; a failed transaction just returns false.
bool TDeleteMarkObjects::DeleteDocument(int documentId, int kindId, const QString& documentText)
{
    // Returns false itself, so that each check can count, list and leave in one statement.
    auto keep = [&](const QString& reason) {
        ++FKeptSerial;
        ++FKeptRecords;
        ++FNotModifiedCount;
        AddProtocolLines({QLatin1Char('^') + QString::number(FKeptSerial) + QLatin1Char('^'),
                          QStringLiteral("Не удалено: [") + documentText + QStringLiteral("] в [ДОКУМЕНТЫ]."), reason});
        return false;
    };
    // An unknown kind gives a null pointer without an attempt to create the document, and the test
    // below treats it like one that did not load.
    std::unique_ptr<TDocument> document(DocumentKindKnown(kindId) ? TDocument::CreateByKindId(nullptr, kindId, documentId) : nullptr);
    if (!document || !document->Loaded)
        return keep(QStringLiteral("Вид документа не открывается (код вида ") + QString::number(kindId) +
                    QStringLiteral("): документ оставлен, чтобы не потерять его строки."));
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    entries.AddCondition(entries.IdTerm(QStringLiteral("CONNECT_"), documentId), true);
    if (!entries.Open())
        return keep(QStringLiteral("Не удалось прочитать проводки документа."));
    cds::ClientDataSet* e = entries.ctClientDataSet1;
    // One posted entry is enough to keep the document, even though its journal record was read as
    // unposted.
    for (e->First(); !e->Eof(); e->Next())
        if (TrimmedText(FieldOf(e, QStringLiteral("ISPOST_"))) == QLatin1String("1"))
            return keep(QStringLiteral("Документ имеет проведенные проводки."));
    for (TDnDataSet* set : {document->Rows, document->Header, document->Extra1, document->Extra2, document->Extra3,
                            document->JournalRecord, &entries})
        DeleteAllRows(set);
    // Rows, header, extra tables, entries and the journal record together, or nothing.
    return RunInOneTransaction([&] {
        // The entries are sent only if the document's own parts went through; either failure makes
        // the whole step return false.
        if (!document->ApplyDocument(true) || !entries.ApplyUpdates(false))
            return false;
        if (DocumentSentHook)
            DocumentSentHook(documentId);
        return true;
    });
}

bool TDeleteMarkObjects::OpenStage1()
{
    ShowOperation(QStringLiteral("[Открывается каталог справочников]"));
    // This condition leaves the folders of the catalogue out of the walk.
    FCatalogue->AddCondition(QStringLiteral("ELEMENT_='1'"), true);
    if (!FCatalogue->Open())
        return false;
    FCatalogue->SetIndexFields(QStringLiteral("_ID_"));
    FSelection = FCatalogue;
    return true;
}

bool TDeleteMarkObjects::RunStage1()
{
    if (FDeleteReferenceRecords)
        return ProcessSelection(1);
    ShowOperation(QString());
    return true;
}

// Returns false for each row because the catalogue row itself stays; only records of the book it
// names are deleted. DeleteBookRecords keeps the counters, so its result is not needed here.
bool TDeleteMarkObjects::ProcessRecord1(bool& stop)
{
    const QString key = TrimmedText(FSelection->GetFieldValue(QStringLiteral("_KIND_"))).toUpper();
    const int catalogueId = int(FSelection->GetFieldValue(QStringLiteral("_ID_")).toInt());
    if (!key.isEmpty() && !key.startsWith(QStringLiteral("СТРУКТУРА.")))
        DeleteBookRecords(key, catalogueId);
    stop = FBreak;
    return false;
}

// Returns 0 both when there was nothing to delete and when the check or the write failed. Kept
// records are counted as they are met, deleted ones only after the write has succeeded.
int TDeleteMarkObjects::DeleteBookRecords(const QString& bookKey, int catalogueId)
{
    TAppConsole* console = AppConsole();
    if (!console)
        return 0;
    // A key the dictionary does not know is no table of this configuration: nothing to delete.
    if (!console->Dictionary().FindTable(DataDictionary::SubstituteTableKey(bookKey, console->BudgetMode())))
        return 0;
    // The flag is off only while the data set is constructed and gets its former value back at
    // once, so other users of the console see no change.
    const bool snapshot = console->ChartSnapshot;
    console->ChartSnapshot = false;
    TDnDataSet book(nullptr, bookKey);
    console->ChartSnapshot = snapshot;
    // Without DEL_ a book has no marks, and without ID_ its records could not be matched with
    // their uses.
    if (!book.IsReady || !book.Columns.FindByName(QStringLiteral("DEL_")) || !book.Columns.FindByName(QStringLiteral("ID_")))
        return 0;
    ShowState(QStringLiteral("ОБРАБАТЫВАЕТСЯ: ") + bookKey);
    book.AddCondition(QStringLiteral("DEL_ = '1'"), true);
    if (!book.Open() || book.RecordCount() == 0)
        return 0;
    cds::ClientDataSet* c = book.ctClientDataSet1;
    // All the ids are gathered first, so the referring tables are read once for the book and not
    // once for each record.
    QSet<qint64> ids;
    for (c->First(); !c->Eof(); c->Next())
        ids.insert(FieldOf(c, QStringLiteral("ID_")).toInt());
    const QList<TSubcontoAccount> accounts = CollectSubcontoAccounts(catalogueId);
    // Account columns matter only if some account keeps this book as an analytic; otherwise they
    // are left out and fewer rows are read.
    const QList<TReferringColumn> columns = CollectReferringColumns(bookKey, !accounts.isEmpty());
    QHash<qint64, TUse> uses;
    QString failedTable;
    if (!FindUses(bookKey, ids, columns, accounts, uses, failedTable)) {
        // Without the whole check nothing of the book goes.
        FKeptRecords += int(ids.size());
        AddProtocolLines({QStringLiteral("Не проверено использование записей [") + ShortBookKey(bookKey) +
                          QStringLiteral("]: не удалось прочитать [") + failedTable + QStringLiteral("]. Записи не удалены.")});
        return 0;
    }
    int deleted = 0;
    // The loop that gathered the ids left the cursor at the end.
    c->First();
    while (!c->Eof()) {
        const qint64 id = FieldOf(c, QStringLiteral("ID_")).toInt();
        const QString code = TrimmedText(FieldOf(c, QStringLiteral("CODE_")));
        ShowState(QStringLiteral("УДАЛЯЕТСЯ: ") + code + QStringLiteral(" [") + bookKey + QLatin1Char(']'));
        const auto use = uses.constFind(id);
        if (use != uses.constEnd()) {
            ++FKeptRecords;
            ReportKeptRecord(bookKey, code, TrimmedText(FieldOf(c, QStringLiteral("DESCR_"))), *use);
            // Only a record that stays needs a step. With A, B and C marked and B in use, deleting
            // A makes B current, and Next then leads from B to C.
            c->Next();
            continue;
        }
        // The record that followed becomes current.
        if (!book.MarkDeleted(QStringLiteral("1"), true)) {
            // Without this step a record that could not be deleted would stay current and the loop
            // would never end.
            c->Next();
            continue;
        }
        ++deleted;
    }
    // The deletions above are local until this call, so the counters are raised only after it.
    if (!book.ApplyUpdates(false))
        return 0;   // the data layer has told the user; the records stay
    FDeletedRecords += deleted;
    FModifiedCount += deleted;
    return deleted;
}

QList<TDeleteMarkObjects::TSubcontoAccount> TDeleteMarkObjects::CollectSubcontoAccounts(int catalogueId)
{
    QList<TSubcontoAccount> accounts;
    TAppConsole* console = AppConsole();
    // Id 0 has to be refused: a level without an analytic reads as 0 and would match almost any
    // account.
    if (catalogueId == 0 || !console || !console->ChartOfAccountsBook)
        return accounts;
    // The console's chart, read without moving its current record.
    QStringList columns{QStringLiteral("ID_")};
    for (int level = 1; level <= 5; ++level)
        columns << QStringLiteral("IDSC%1_").arg(level);
    for (const TProcessingRow& account : ProcessingRows::Read(console->ChartOfAccountsBook->MainDataSet, columns))
        for (int level = 1; level <= 5; ++level)
            if (account.Int(QStringLiteral("IDSC%1_").arg(level)) == catalogueId) {
                accounts.append({int(account.Int(QStringLiteral("ID_"))), level});
                // One entry for an account is enough. If the book stands at levels 2 and 4, the
                // entry gets level 2.
                break;
            }
    return accounts;
}

// Goes through the column descriptions of the whole dictionary and compares the trimmed,
// upper-case type of each column with the book's key. With withAnalytics set, account columns that
// have analytics beside them are added too.
QList<TDeleteMarkObjects::TReferringColumn> TDeleteMarkObjects::CollectReferringColumns(const QString& bookKey, bool withAnalytics)
{
    QList<TReferringColumn> result;
    TAppConsole* console = AppConsole();
    if (!console)
        return result;
    const bool interbase = console->DatabaseKind() == QLatin1String("INTERBASE");
    const QString target = bookKey.toUpper();
    for (const TDictTableRow& table : console->Dictionary().Tables()) {
        const QString key = table.KIND_.trimmed().toUpper();
        // Report tables live in memory only; the dictionary's own tables refer to no book.
        if (key.isEmpty() || key.startsWith(QStringLiteral("ОТЧ.ТАБЛИЦА.")) || key.startsWith(QStringLiteral("СТРУКТУРА.")))
            continue;
        const TStructureTableCollection columns = console->Dictionary().BuildDescriptions(table.ID_, interbase);
        for (const TStructureTableCollectionItem& column : columns) {
            const QString name = column.Field_Name.trimmed().toUpper();
            const QString refers = column.TypeTXT.trimmed().toUpper();
            if (refers.isEmpty())
                continue;
            if (refers == target) {
                result.append({key, name, false, QString()});
                // A column is listed once: when the book is the chart of accounts itself, its
                // account columns count as direct references and not as analytics.
                continue;
            }
            if (withAnalytics && refers.startsWith(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")) && name.startsWith(QLatin1String("IDACC"))) {
                // What follows "IDACC" ties the account to its analytics: IDACC_ gives the suffix
                // "_" and is taken only if the table has IDANL1_.
                const QString suffix = name.mid(5);
                if (columns.FindByName(QStringLiteral("IDANL1") + suffix))
                    result.append({key, name, true, suffix});
            }
        }
    }
    return result;
}

// Reads each referring table once and tests its rows against the whole set of ids. Only the first
// use of an id is stored, while FUseCount counts the repeated ones too.
bool TDeleteMarkObjects::FindUses(const QString& bookKey, const QSet<qint64>& ids, const QList<TReferringColumn>& columns,
                                  const QList<TSubcontoAccount>& accounts, QHash<qint64, TUse>& uses, QString& failedTable)
{
    FUseCount = 0;
    // The columns of each table, so that every table is read once.
    QStringList tables;
    // The hash has no fixed order, so the separate list keeps the tables in dictionary order; that
    // order decides which use is found first.
    QHash<QString, QList<TReferringColumn>> byTable;
    for (const TReferringColumn& column : columns) {
        if (!byTable.contains(column.TableKey))
            tables << column.TableKey;
        byTable[column.TableKey].append(column);
    }
    // The list is not empty when an analytic column is present, because DeleteBookRecords asks for
    // such columns only if it found accounts. An empty one would give "in ()", which is not valid
    // SQL.
    QStringList accountIds;
    for (const TSubcontoAccount& a : accounts)
        accountIds << QString::number(a.AccountId);
    const QString ownKey = bookKey.toUpper();
    for (const QString& tableKey : tables) {
        const QList<TReferringColumn>& tableColumns = byTable[tableKey];
        TDnDataSet set(nullptr, tableKey);
        if (!set.IsReady || set.StorageKind == QLatin1String("CDS"))
            continue;
        // Only the rows that may hold a use are read.
        QStringList terms;
        // A direct column A and an account column B with accounts 5 and 8 give "(A <> 0) or (B in
        // (5,8))". This only narrows the reading; the ids are compared row by row below.
        for (const TReferringColumn& column : tableColumns)
            terms << (column.Analytic ? QStringLiteral("(%1 in (%2))").arg(column.Column, accountIds.join(QLatin1Char(',')))
                                      : QStringLiteral("(%1 <> 0)").arg(column.Column));
        set.AddCondition(terms.join(QStringLiteral(" or ")), true);
        if (OnCheckProgress)
            OnCheckProgress(QStringLiteral("ОТКРЫВАЕТСЯ: ") + tableKey);
        if (!set.Open()) {
            failedTable = tableKey;
            return false;
        }
        cds::ClientDataSet* c = set.ctClientDataSet1;
        const int count = c->RecordCount();
        const bool own = tableKey == ownKey;
        const bool documentTable = IsDocumentTableKey(tableKey);
        const bool journal = IsJournalKey(tableKey);
        int n = 0;
        for (c->First(); !c->Eof(); c->Next(), ++n) {
            if (OnCheckProgress && n % 10 == 0)
                OnCheckProgress(QStringLiteral("КОНТРОЛЬ: ") + tableKey + QStringLiteral(" ЗАПИСЬ [%1] из [%2]").arg(n).arg(count));
            for (const TReferringColumn& column : tableColumns) {
                qint64 used = 0;
                int account = 0;
                if (!column.Analytic) {
                    used = FieldOf(c, column.Column).toInt();
                    // Record 7 pointing to itself is no use, but record 9 of the same book
                    // pointing to 7 is one. The mark of record 9 is not looked at, so it keeps 7
                    // even if it is marked too.
                    if (!ids.contains(used) || (own && FieldOf(c, QStringLiteral("ID_")).toInt() == used))
                        continue;
                } else {
                    const int rowAccount = int(FieldOf(c, column.Column).toInt());
                    for (const TSubcontoAccount& a : accounts) {
                        if (a.AccountId != rowAccount)
                            continue;
                        // The account decides which analytic to read: for an account with level 2
                        // and the suffix "_" it is IDANL2_. The same id under another account is
                        // no use of this book.
                        const qint64 v = FieldOf(c, QStringLiteral("IDANL%1").arg(a.Level) + column.Suffix).toInt();
                        if (ids.contains(v)) {
                            used = v;
                            account = rowAccount;
                            break;
                        }
                    }
                    // The account is still 0 when the row's account does not keep this book or its
                    // analytic is not one of the ids.
                    if (account == 0)
                        continue;
                }
                ++FUseCount;
                // Tested before the text is made, since for document tables that costs a query to
                // the journal.
                if (uses.contains(used))
                    continue;
                TUse use;
                use.TableKey = tableKey;
                use.AccountId = account;
                // Other tables, such as books, have no document behind the row, and the text stays
                // empty.
                if (journal)
                    use.DocumentText = DocumentText(TrimmedText(FieldOf(c, QStringLiteral("DOCNUM_"))), FieldOf(c, QStringLiteral("DOCDATE_")).toDate());
                else if (documentTable && c->FindField(QStringLiteral("CONNECT_")))
                    use.DocumentText = DocumentTextById(FieldOf(c, QStringLiteral("CONNECT_")).toInt());
                uses.insert(used, use);
            }
        }
    }
    if (OnCheckProgress)
        OnCheckProgress(QString());
    return true;
}

// The lookup set is made on first need, used again with a new condition for each document, and
// freed by FreeRunObjects. An id that is not found gives an empty text.
QString TDeleteMarkObjects::DocumentTextById(qint64 journalId)
{
    if (!FJournalLookup)
        FJournalLookup = new TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    FJournalLookup->AddCondition(FJournalLookup->IdTerm(QStringLiteral("ID_"), journalId), true);
    if (!FJournalLookup->Open() || FJournalLookup->RecordCount() == 0)
        return QString();
    return DocumentText(TrimmedText(FJournalLookup->GetFieldValue(QStringLiteral("_DOCNUM_"))),
                        FJournalLookup->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate());
}

// Adds three lines, the first holding the serial number, as in "^3^", and a fourth with the
// account's code when the use is an analytic.
void TDeleteMarkObjects::ReportKeptRecord(const QString& bookKey, const QString& code, const QString& name, const TUse& use)
{
    ++FKeptSerial;
    QString where = use.TableKey;
    where.replace(QStringLiteral("ДОК.ТАБЛИЦА."), QStringLiteral("ДОКУМЕНТ."));
    QStringList lines{QLatin1Char('^') + QString::number(FKeptSerial) + QLatin1Char('^'),
                      QStringLiteral("Не удалено: [") + code + QStringLiteral(", ") + name + QStringLiteral("] в [") + ShortBookKey(bookKey) +
                          QStringLiteral("]."),
                      QStringLiteral("Используется в: [") + where + QStringLiteral("] (") + use.DocumentText + QLatin1Char(')')};
    // The chart is read for this one account; if it cannot be read, the line is still added, with
    // empty brackets in place of the code.
    if (use.AccountId != 0) {
        QString accountCode;
        TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
        chart.AddCondition(chart.IdTerm(QStringLiteral("ID_"), use.AccountId), true);
        if (chart.IsReady && chart.Open() && chart.RecordCount() > 0)
            accountCode = TrimmedText(chart.GetFieldValue(QStringLiteral("_CODE_")));
        lines << QStringLiteral("Является аналитикой счета [") + accountCode + QLatin1Char(']');
    }
    AddProtocolLines(lines);
}
