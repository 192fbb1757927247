/*
 * Keeps the journal of accounting entries, narrows it to the entries behind a report figure, and
 * moves a document's entries into or out of the bookkeeping totals. A report link arrives as
 * "NAME=value" lines; ApplyLinkFilter turns them into conditions on the set and into id lists such
 * as "[5][12]", against which AdmitsCurrent later tests the records. The id lists come from
 * walking the PARENT_ links of the chart of accounts or of a reference book. Posting goes through
 * the set entry by entry first and changes the stored flags by SQL only when every entry has
 * succeeded.
 */
#include "engine/documents/uJournalEntries.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QTime>

namespace uJournalEntries {

// The rows of a book's data set as records (the set's current row is kept).
std::vector<TEntryRecord> RowsOf(TDnDataSet* set)
{
    std::vector<TEntryRecord> rows;
    // A missing, closed or empty set gives no rows, so the callers need no checks of their own.
    if (!set || !set->ctClientDataSet1 || !set->ctClientDataSet1->Active() || set->ctClientDataSet1->IsEmpty())
        return rows;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    // EntryRecordOf reads the current row, so the loop has to move the set; the bookmark brings it
    // back to where its user left it.
    const cds::Bookmark mark = c->GetBookmark();
    for (c->First(); !c->Eof(); c->Next())
        rows.push_back(EntryRecordOf(set));
    c->GotoBookmark(mark);
    return rows;
}

std::vector<TEntryRecord> ChartRows()
{
    TReferenceServices* services = ReferenceServices();
    TReference* chart = services ? services->ChartOfAccounts() : nullptr;
    return chart ? RowsOf(chart->MainDataSet) : std::vector<TEntryRecord>();
}

// Every id under `group` (at any depth) by PARENT_, groups included.
QList<int> Descendants(const std::vector<TEntryRecord>& rows, int group)
{
    // One pass groups the ids by parent, so the walk below does not search all the rows again for
    // each group.
    QHash<int, QList<int>> children;
    for (const TEntryRecord& r : rows)
        children[r.Id(QStringLiteral("PARENT_"))] << r.Id(QStringLiteral("ID_"));
    QList<int> result, stack{group};
    // The ids already seen, the starting group among them, keep a loop in the PARENT_ links from
    // running forever. With 2 under 1 and 3 under 2, group 1 gives 2 and 3, without 1 itself.
    QSet<int> seen{group};
    while (!stack.isEmpty()) {
        const int current = stack.takeLast();
        for (int child : children.value(current)) {
            if (child == 0 || seen.contains(child))
                continue;
            seen.insert(child);
            result << child;
            stack << child;
        }
    }
    return result;
}

// Reads a link value as an integer; false when it is not one.
bool LinkInteger(const QString& value, int& result)
{
    bool ok = false;
    // On failure toInt leaves 0 in the result, so callers must look at the returned flag: 0 is
    // also a valid link value that means "not set".
    result = value.trimmed().toInt(&ok);
    return ok;
}

// Reads a link value as a date ("dd.mm.yyyy" or ISO).
bool LinkDate(const QString& value, QDate& result)
{
    bool ok = false;
    result = cds::Value(value.trimmed()).toDate(&ok);
    return ok && result.isValid();
}

// Gives the ids that satisfy a link's analytics value at one position of the account. An element
// gives itself; a group gives itself and everything below it, subgroups included. Value 0 gives an
// empty list, which the filters read as no restriction.
QString AnalyticsIdList(TAccount* account, int position, int value)
{
    if (value == 0)
        return QString();
    QString list;
    TReference* book = account ? account->GetSubcontoReference(position) : nullptr;
    if (book && book->MainDataSet) {
        const std::vector<TEntryRecord> rows = RowsOf(book->MainDataSet);
        bool group = false;
        for (const TEntryRecord& r : rows)
            if (r.Id(QStringLiteral("ID_")) == value)
                group = r.Has(QStringLiteral("ELEMENT_")) && !r.Flag(QStringLiteral("ELEMENT_"));
        if (group)
            for (int id : Descendants(rows, value))
                list += IdListItem(id);
    }
    // The value is added even when its book is missing or does not hold it. The list is then never
    // empty for a nonzero value, and the filter keeps its restriction.
    if (!IdListHas(list, value))
        list += IdListItem(value);
    return list;
}

}  // namespace uJournalEntries

using namespace uJournalEntries;

// The brackets make the search exact: "[1]" is not found inside "[12]", while a bare 1 would be.
QString IdListItem(int id)
{
    return QLatin1Char('[') + QString::number(id) + QLatin1Char(']');
}

bool IdListHas(const QString& list, int id)
{
    return list.contains(IdListItem(id));
}

TEntryRecord EntryRecordOf(TDnDataSet* set)
{
    TEntryRecord r;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    for (int i = 0; i < c->FieldCount(); ++i) {
        cds::Field* f = c->Fields(i);
        // The codes and names a set shows beside its reference columns are not the record's own
        // values: nothing reads them from a record, and looking each of them up in its book for
        // every record read cost a posting a third of its time.
        if (f->Kind() == cds::FieldKind::Lookup)
            continue;
        // TEntryRecord looks columns up by exact name, so the names are put in upper case here to
        // match the constants used by the readers.
        r.Set(f->FieldName().toUpper(), f->AsValue());
    }
    return r;
}

TJournalEntries::TJournalEntries(QObject* owner, int documentId, bool gridLookups, bool allLookups)
    : TCustomAggregate(owner)
{
    ConnectId = documentId;
    GridLookups = gridLookups;
    AllLookups = allLookups;
    WindowName = QStringLiteral("JURENTRIES_0");
    TableKey = QStringLiteral("ЖУРНАЛ.ПРОВОДКИ");
    // -1 stands for the entries of all documents and keeps the window name "JURENTRIES_0"; another
    // id gets a window name of its own.
    if (documentId != -1)
        WindowName = MakeWindowName(QStringLiteral("JURENTRIES"), QString::number(documentId));
    MainDataSet = new TDnDataSet(this, TableKey, documentId, gridLookups, allLookups);
    Account = new TAccount(this);
    Loaded = MainDataSet->IsReady;
}

TJournalEntries::~TJournalEntries() = default;

bool TJournalEntries::ShowForm(const QString& captionSuffix)
{
    if (!Loaded)
        return false;
    // An open window of the same name is brought forward and the answer is false, because this
    // object got no window. The console hook below deletes its journal on that answer.
    if (IsMDIChildOpen(WindowName)) {
        ActivateOpenWindow(WindowName, QString(), QString(), QString());
        return false;
    }
    TReferenceServices* services = ReferenceServices();
    const QString key = DocumentId == -1 ? QStringLiteral("ЖУРНАЛ.ПРОВОДКИ") : QStringLiteral("ЖУРНАЛ.ПРОВОДКИ_ДОКУМЕНТА");
    if (services && !services->CheckReadRight(key))
        return false;
    const bool readOnly = services && !services->HasWriteRight(key);
    Q_UNUSED(readOnly);
    // The list window comes with its own issue; until it is registered the user is told so.
    if (!MDIFormFactory().IsRegistered(QStringLiteral("TJournalEntriesForm"))) {
        ShowObjectNotAvailable(Caption);
        return false;
    }
    QWidget* form = MDIFormFactory().CreateForm(QStringLiteral("TJournalEntriesForm"), this,
                                                Caption + captionSuffix, WindowIcon, WindowName, SaveFormName, QString());
    return form != nullptr;
}

QStringList TJournalEntries::PrintValueNames(const QString& templateCode)
{
    const QStringList sides = {QStringLiteral("НомерП/П"),          QStringLiteral("КСБУДебета"),        QStringLiteral("Аналитика1Дебета"),
                               QStringLiteral("Аналитика2Дебета"),  QStringLiteral("Аналитика3Дебета"),  QStringLiteral("КСБУКредита"),
                               QStringLiteral("Аналитика1Кредита"), QStringLiteral("Аналитика2Кредита"), QStringLiteral("Аналитика3Кредита")};
    // The code is compared without outer blanks and in upper case, so " jurent20 " finds the same
    // list as "JURENT20".
    const QString code = templateCode.trimmed().toUpper();
    if (code == QLatin1String("JURENT10") || code == QLatin1String("JURENT11"))
        return QStringList{QStringLiteral("Валюта"), QStringLiteral("КлассификаторВалют"), QStringLiteral("КодВалюты"),
                           QStringLiteral("СимволВалюты"), QStringLiteral("СуммаИтого")}
               + sides + QStringList{QStringLiteral("Исполнитель"), QStringLiteral("Должность")};
    if (code == QLatin1String("JURENT20"))
        return {QStringLiteral("СуммаИтого")};
    if (code == QLatin1String("JURENT30"))
        return sides + QStringList{QStringLiteral("Сумма")};
    return {};
}

void TJournalEntries::DefinePrintValues(const QString& printFormKey)
{
    QStringList names = PrintValueNames(printFormKey);
    // The extra name goes only to a known form; an unknown code passes an empty list on.
    if (!names.isEmpty())
        names << QStringLiteral("ДокИсполнитель");
    CreatePrintValues(names);
}

// Gives the accounts an entry may carry to count for this account: the account itself, or for a
// group the elements below it at any depth. Unlike AnalyticsIdList it leaves the groups out. A
// source that is not empty keeps only accounts whose IFIN_ equals it. An unknown account gives an
// empty list.
QString TJournalEntries::AccountIdList(int accountId, const QString& source)
{
    const std::vector<TEntryRecord> chart = ChartRows();
    // Points into the local chart, as does byId below; the vector must not change while they are
    // in use.
    const TEntryRecord* account = nullptr;
    for (const TEntryRecord& r : chart)
        if (r.Id(QStringLiteral("ID_")) == accountId)
            account = &r;
    if (!account)
        return QString();
    auto sourceFits = [&source](const TEntryRecord& r) {
        return source.isEmpty() || r.Text(QStringLiteral("IFIN_")) == source;
    };
    const bool element = !account->Has(QStringLiteral("ELEMENT_")) || account->Flag(QStringLiteral("ELEMENT_"));
    if (element)
        return sourceFits(*account) ? IdListItem(accountId) : QString();
    QString list;
    QHash<int, const TEntryRecord*> byId;
    for (const TEntryRecord& r : chart)
        byId.insert(r.Id(QStringLiteral("ID_")), &r);
    for (int id : Descendants(chart, accountId)) {
        const TEntryRecord* r = byId.value(id);
        if (r && r->Flag(QStringLiteral("ELEMENT_")) && sourceFits(*r))
            list += IdListItem(id);
    }
    return list;
}

// Reads the lines of a link and sets up the filter in two parts: dates, document and entry number
// become conditions on the set, while accounts and analytics become id lists tested record by
// record. The lines may come in any order, since accounts and analytics are only collected in the
// loop and combined after it. A value that cannot be read shows a message and returns false.
bool TJournalEntries::ApplyLinkFilter(const QStringList& lines)
{
    for (QString& l : DebitAnalytics)
        l.clear();
    for (QString& l : CreditAnalytics)
        l.clear();
    DebitAccounts.clear();
    CreditAccounts.clear();
    LinkFiltered = true;
    // Until the lists are complete the mode is None, under which AdmitsCurrent lets every record
    // through.
    LinkFilter = TLinkFilter::None;
    QString side, source;
    int account = 0, journal = 0, corrAccount = 0;
    std::array<int, 5> analytics{}, corrAnalytics{};
    QStringList conditions;
    auto refuse = [](const QString& name, const QString& value) {
        ShowMessageBox(QStringLiteral("Неверное значение ссылки: %1=%2").arg(name, value), QStringLiteral("Контроль"),
                       MB_ICONERROR);
        return false;
    };
    for (const QString& line : lines) {
        // Only the first "=" divides the line, so a value may contain further ones. A line without
        // "=" has an empty value and is skipped.
        const int eq = int(line.indexOf(QLatin1Char('=')));
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed().toUpper();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (name == QLatin1String("FORM") || value.isEmpty())
            continue;
        int number = 0;
        QDate date;
        if (name == QLatin1String("BDATE_") || name == QLatin1String("EDATE_")) {
            // A date of "0" means that the period is open on this side.
            if (value.trimmed() == QLatin1String("0"))
                continue;
            if (!LinkDate(value, date))
                return refuse(name, value);
            conditions << QStringLiteral("(DOCDATE_%1%2)")
                              .arg(name == QLatin1String("BDATE_") ? QStringLiteral(">=") : QStringLiteral("<="),
                                   SqlText::Value(cds::Value(date)));
            continue;
        }
        if (name == QLatin1String("STATUS_")) {
            side = value.trimmed();
            continue;
        }
        if (name == QLatin1String("IFIN_")) {
            source = value.trimmed();
            continue;
        }
        static const QStringList integerNames = {
            QStringLiteral("IDENT_"), QStringLiteral("IDURL_"), QStringLiteral("IDUA_"), QStringLiteral("IDDOC_"),
            QStringLiteral("ENTNPP_"), QStringLiteral("IDACC_"), QStringLiteral("IDJE_"), QStringLiteral("IDACCKS_"),
            QStringLiteral("IDANL1_"), QStringLiteral("IDANL2_"), QStringLiteral("IDANL3_"), QStringLiteral("IDANL4_"),
            QStringLiteral("IDANL5_"), QStringLiteral("IDANL1KS_"), QStringLiteral("IDANL2KS_"), QStringLiteral("IDANL3KS_"),
            QStringLiteral("IDANL4KS_"), QStringLiteral("IDANL5KS_")};
        // Names the filter does not know are passed over, so a link may carry other parameters
        // without being refused.
        if (!integerNames.contains(name))
            continue;
        if (!LinkInteger(value, number))
            return refuse(name, value);
        // An entry id identifies one record and settles the link at once. Conditions collected
        // from earlier lines are not applied, later lines are not read, and the mode stays None.
        if (name == QLatin1String("IDENT_")) {
            if (number == 0)
                continue;
            AddCondition(QStringLiteral("(ID_=%1)").arg(number), true);
            return true;
        }
        if (name == QLatin1String("IDURL_")) {
            if (number != 0)
                LegalEntityId = number;
        } else if (name == QLatin1String("IDUA_")) {
            if (number != 0)
                SectorId = number;
        } else if (name == QLatin1String("IDDOC_")) {
            if (number != 0)
                conditions << QStringLiteral("(CONNECT_=%1)").arg(number);
        } else if (name == QLatin1String("ENTNPP_")) {
            if (number != 0)
                conditions << QStringLiteral("(NPP_=%1)").arg(number);
        } else if (name == QLatin1String("IDACC_")) {
            account = number;
        } else if (name == QLatin1String("IDJE_")) {
            journal = number;
        } else if (name == QLatin1String("IDACCKS_")) {
            corrAccount = number;
        } else if (name.endsWith(QLatin1String("KS_"))) {
            // The digit at index 5 is the analytics position, counted from 1 in the name and from
            // 0 in the array: "IDANL3KS_" goes to corrAnalytics[2]. IDACCKS_ has the same ending
            // and must be caught before this branch.
            corrAnalytics[name.mid(5, 1).toInt() - 1] = number;
        } else {
            analytics[name.mid(5, 1).toInt() - 1] = number;
        }
    }
    for (int i = 0; i < conditions.size(); ++i)
        AddCondition(conditions.at(i), i == 0);

    QString linkList;
    if (account != 0) {
        linkList = AccountIdList(account, source);
    } else if (journal != 0) {
        // A journal stands for all the accounts that carry its IDJE_. If both a group and an
        // account below it match, an id appears twice, which does no harm because the lists are
        // only searched.
        for (const TEntryRecord& r : ChartRows())
            if (r.Id(QStringLiteral("IDJE_")) == journal)
                linkList += AccountIdList(r.Id(QStringLiteral("ID_")), source);
    }
    const QString corrList = corrAccount != 0 ? AccountIdList(corrAccount, source) : QString();
    // Without a side, an entry may run between the two accounts in either direction, so both sides
    // get the joined list. Account 5 with corresponding account 7 gives "[5][7]" on both sides,
    // which admits 5 to 7 and 7 to 5.
    if (side.isEmpty()) {
        DebitAccounts = linkList;
        if (corrAccount != 0) {
            DebitAccounts += corrList;
            CreditAccounts = DebitAccounts;
        }
    } else if (side == QLatin1String("DT")) {
        DebitAccounts = linkList;
        CreditAccounts = corrList;
    } else {
        CreditAccounts = linkList;
        DebitAccounts = corrList;
    }
    // Account has to be switched to the account in question before the lists are built, because
    // its analytics positions decide which book each value belongs to. The second call below
    // switches it again, so each call returns finished lists. When all values are zero, Account is
    // left as it was.
    auto analyticsLists = [this](int accountId, const std::array<int, 5>& values) {
        std::array<QString, 5> lists;
        bool any = false;
        for (int v : values)
            any = any || v != 0;
        if (!any)
            return lists;
        Account->SetAccountId(accountId);
        Account->CreateSubcontoReferences(accountId);
        for (int n = 0; n < 5; ++n)
            lists[n] = AnalyticsIdList(Account, n + 1, values[n]);
        return lists;
    };
    if (account != 0 || journal != 0) {
        int accountId = account;
        // A link by journal names no account, so the one recorded for that journal decides the
        // books of the analytics.
        if (accountId == 0) {
            TDnDataSet journals(nullptr, QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"));
            if (journals.IsReady) {
                journals.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(journal), QStringLiteral("="),
                                           QStringLiteral("and"), true);
                accountId = RefIdOf(journals.GetFieldValue(QStringLiteral("_IDACC_")));
            }
        }
        const std::array<QString, 5> lists = analyticsLists(accountId, analytics);
        if (!side.isEmpty() && side != QLatin1String("DT"))
            CreditAnalytics = lists;
        else
            DebitAnalytics = lists;
    }
    if (corrAccount != 0) {
        const std::array<QString, 5> lists = analyticsLists(corrAccount, corrAnalytics);
        if (side.isEmpty()) {
            // The joined lists follow the same rule as the accounts: without a side, each position
            // accepts the values of either account on both sides.
            for (int n = 0; n < 5; ++n)
                DebitAnalytics[n] += lists[n];
            CreditAnalytics = DebitAnalytics;
        } else if (side == QLatin1String("DT")) {
            CreditAnalytics = lists;
        } else {
            DebitAnalytics = lists;
        }
    }
    // One account without a side may stand on debit or credit, so one matching side is enough.
    // With a side or a corresponding account, both sides of the entry are tested.
    LinkFilter = !side.isEmpty() || corrAccount != 0 ? TLinkFilter::BySide : TLinkFilter::AnySide;
    if (MainDataSet && MainDataSet->ctClientDataSet1) {
        MainDataSet->ctClientDataSet1->OnFilterRecord = [this](const cds::ClientDataSet&) { return AdmitsCurrent(); };
    }
    return true;
}

// Tests the debit side and then the credit side against the same lists, because in this mode
// ApplyLinkFilter fills only the Debit ones. Account and analytics must match on the same side. An
// empty account list admits nothing here, while an empty analytics list sets no limit.
bool TJournalEntries::LinkFilterAnySide(const TEntryRecord& e) const
{
    auto sideFits = [&](const QString& s) {
        if (!IdListHas(DebitAccounts, e.Id(QStringLiteral("IDACC") + s)))
            return false;
        for (int n = 0; n < 5; ++n)
            if (!DebitAnalytics[n].isEmpty() && !IdListHas(DebitAnalytics[n], e.Id(QStringLiteral("IDANL%1").arg(n + 1) + s)))
                return false;
        return true;
    };
    return sideFits(QStringLiteral("DT_")) || sideFits(QStringLiteral("CT_"));
}

// Each side is tested against its own lists, and every list that is filled must match. An empty
// list sets no limit: with side "DT" and no corresponding account, the credit side is left open.
bool TJournalEntries::LinkFilterBySide(const TEntryRecord& e) const
{
    auto fits = [&](const QString& list, const QString& column) { return list.isEmpty() || IdListHas(list, e.Id(column)); };
    if (!fits(DebitAccounts, QStringLiteral("IDACCDT_")))
        return false;
    for (int n = 0; n < 5; ++n)
        if (!fits(DebitAnalytics[n], QStringLiteral("IDANL%1DT_").arg(n + 1)))
            return false;
    if (!fits(CreditAccounts, QStringLiteral("IDACCCT_")))
        return false;
    for (int n = 0; n < 5; ++n)
        if (!fits(CreditAnalytics[n], QStringLiteral("IDANL%1CT_").arg(n + 1)))
            return false;
    return true;
}

bool TJournalEntries::AdmitsCurrent()
{
    if (LinkFilter == TLinkFilter::None)
        return true;
    // The set stands on the record being filtered, so its current row is the one to judge.
    const TEntryRecord e = EntryRecordOf(MainDataSet);
    return LinkFilter == TLinkFilter::AnySide ? LinkFilterAnySide(e) : LinkFilterBySide(e);
}

// Moves the entries into the totals (post) or back out, then brings their stored state in line.
// With afterOnly, both the loop and the statements are limited to entries whose ISAFTER_ is 1. The
// first failure ends the loop and returns false before any statement runs. Nothing here takes back
// the entries already moved, so the caller must treat false as a failed posting.
bool PostEntriesToTotals(TJournalEntries* journal, bool post, bool afterOnly)
{
    if (!journal || !journal->MainDataSet || !journal->MainDataSet->ctClientDataSet1)
        return false;
    TDnDataSet* set = journal->MainDataSet;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    TDnDataContext* ctx = DnDataContext();
    QElapsedTimer clock;
    clock.start();
    TBookkeepingTotals totals(journal);
    totals.Quiet = true;
    bool ok = totals.Loaded;
    const int count = c->RecordCount();
    int number = 0, shown = -1;
    for (c->First(); ok && !c->Eof(); c->Next()) {
        ++number;
        const int percent = count > 0 ? int(double(number) / double(count) * 100) : 100;
        // The status text is set only when the whole percent changes: with 1000 entries that is
        // about 100 updates instead of 1000.
        if (percent != shown && ctx) {
            ctx->SetStatusText(QStringLiteral("[Бух.итоги] Выполнено: %1%").arg(percent));
            shown = percent;
        }
        if (afterOnly && set->GetFieldValue(QStringLiteral("_ISAFTER_")).toString().trimmed() != QLatin1String("1"))
            continue;
        // An entry already in the target state has moved the totals already.
        const bool posted = set->GetFieldValue(QStringLiteral("_ISPOST_")).toString().trimmed() == QLatin1String("1");
        if (posted == post)
            continue;
        // The flags true and false select the two sides of the entry; the second side is not tried
        // when the first fails.
        ok = totals.PostEntrySideDirect(set, post, true) && totals.PostEntrySideDirect(set, post, false);
    }
    const qint64 elapsed = clock.elapsed();
    // Formats milliseconds as minutes, seconds and thousandths: 65250 becomes "01:05:250".
    auto timeText = [](qint64 ms) { return QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("mm:ss:zzz")); };
    if (ctx) {
        ctx->AddMessage(QStringLiteral("Обработка бух итогов - ") + timeText(elapsed));
        // The check keeps the average from dividing by zero when the document has no entries.
        if (count != 0)
            ctx->AddMessage(QStringLiteral("Среднее время обработки записи - ") + timeText(elapsed / count));
        ctx->AddMessage(QStringLiteral("Количество записей - ") + QString::number(count));
        ctx->SetStatusText(QString());
    }
    if (!ok)
        return false;
    TDnStorage* storage = ctx ? ctx->Storage() : nullptr;
    if (!storage)
        return false;
    // The closing statements run in the posting transaction; a failing one fails the posting.
    const QString after = afterOnly ? QStringLiteral("and(ISAFTER_ = '1')") : QString();
    const QVariantList id{journal->DocumentId};
    try {
        if (post) {
            storage->ExecSQLParams(QStringLiteral("UPDATE JURN0002 SET ISPOST_ = '1' WHERE (CONNECT_ = ?)") + after, id);
        } else {
            // Taking a posting back deletes the generated entries, while those marked ISHAND_ stay
            // and only lose their posted flag, so that they can be posted again.
            storage->ExecSQLParams(QStringLiteral("DELETE FROM JURN0002 WHERE (CONNECT_ = ?)and(ISHAND_ = '0')") + after, id);
            storage->ExecSQLParams(
                QStringLiteral("UPDATE JURN0002 SET ISPOST_ = '0' WHERE (CONNECT_ = ?)and(ISHAND_ = '1')") + after, id);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Removes the manual entries that PostEntriesToTotals keeps. It only deletes rows and leaves the
// totals alone, so posted entries must first be taken back with post = false, or their sums would
// remain in the totals.
bool DeleteManualEntries(TJournalEntries* journal, bool afterOnly)
{
    TDnDataContext* ctx = DnDataContext();
    TDnStorage* storage = ctx ? ctx->Storage() : nullptr;
    if (!journal || !storage)
        return false;
    const QString after = afterOnly ? QStringLiteral("and(ISAFTER_ = '1')") : QString();
    try {
        storage->ExecSQLParams(QStringLiteral("DELETE FROM JURN0002 WHERE (CONNECT_ = ?)and(ISHAND_ = '1')") + after,
                               QVariantList{journal->DocumentId});
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Must run before the menu command or a report link can open the journal. Both ways create it for
// all documents (-1), owned by the main window when the services are present.
void InstallJournalEntries(TAppConsole& console)
{
    TObjectKind kind;
    kind.Create = [](const TOpenRequest& request) -> QObject* {
        Q_UNUSED(request);
        TReferenceServices* services = ReferenceServices();
        return new TJournalEntries(services ? services->MainWindow() : nullptr, -1, true, false);
    };
    kind.Show = [](QObject* object, const TOpenRequest&) {
        auto* journal = qobject_cast<TJournalEntries*>(object);
        return journal && journal->ShowForm();
    };
    RegisterObjectKind(QStringLiteral("TJournalEntries"), kind);
    // A report figure's drill-down link opens the journal narrowed to the entries behind it.
    console.OpenEntriesJournalHook = [](const QStringList& pairs) {
        TReferenceServices* services = ReferenceServices();
        auto* journal = new TJournalEntries(services ? services->MainWindow() : nullptr, -1, true, false);
        // The filter is applied before the window opens, so the list is already narrowed when it
        // appears. If any step fails no window uses the journal, and it is deleted here instead of
        // remaining with its owner.
        if (!journal->Loaded || !journal->ApplyLinkFilter(pairs) || !journal->ShowForm())
            delete journal;
    };
}
