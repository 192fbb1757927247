/*
 * Turns the entries of old DOS account files into documents of a typical operation. The run opens
 * the document sets, counts the old entries and goes through the chart mapping; each mapped
 * account has its file read once and split into balances, which share one document, and turnovers,
 * which go into documents by date. Members hold the current account, file, document and the old
 * rows waiting for their ids, so the order is fixed: start a document, add rows, finish it.
 * Finishing commits the document together with those ids, and on that a repeated run relies to
 * pass over finished rows. Tax entries and posting come last, as a separate pass over the ids
 * kept.
 */
#include "service/migration/uDosTransfer.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uDocument.h"
#include "engine/registers/uNUchet.h"
#include "platform/cds/uClientDataSet.h"
#include "service/migration/uOldTables.h"
#include "shell/console/uAppConsole.h"

#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QString FieldText(const TOldTable& t, const char* field)
{
    // Padding is cut off here, so codes compare and group alike whatever the width of the field.
    return OldValueText(OldFieldValue(t, QString::fromLatin1(field))).trimmed();
}

double Round2(double v)
{
    // Halves go away from zero: 2.5 hundredths become 3, and -2.5 become -3.
    return std::round(v * 100.0) / 100.0;
}

bool Compare(const QVariant& a, const QString& op, const QVariant& b)
{
    // Values that cannot be ordered against each other come out as 0 and so count as equal.
    const int c = QVariant::compare(a, b) == QPartialOrdering::Less      ? -1
                  : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1
                                                                         : 0;
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    // Only ">=" is left here, since the filter pattern lets no other operator through.
    return c >= 0;
}

}  // namespace

QString TDosOldEntry::Group() const
{
    // Rows with the same key belong to the same analytics. The bars keep neighbouring parts apart:
    // "A" with codes "12", "" and "3" gives "A|12||3", which cannot be mistaken for codes "1", "2"
    // and "3".
    return Dist.left(8) + QLatin1Char('|') + Code[0].left(8) + QLatin1Char('|') + Code[1].left(8) + QLatin1Char('|')
           + Code[2].left(8);
}

bool OldRowReads(TUpgrade& upgrade, const TOldTable& t, const QStringList& fields)
{
    for (const QString& f : fields) {
        const int i = t.FieldIndex(f);
        // A field the table does not have is no obstacle; only one that is there and cannot be
        // read drops the row, so that a damaged sum or date does not enter a document as a value.
        if (i >= 0 && t.Unreadable(i)) {
            upgrade.MonitorMessage(QStringLiteral("Файл %1, запись %2: не читается поле %3 - строка пропущена").arg(t.Name).arg(t.RecNo()).arg(f));
            return false;
        }
    }
    return true;
}

// Understands comparisons joined by "and", nothing more. The flag ok tells a filter that was not
// understood from a row that merely fails it; both return false.
bool OldRowPasses(const TOldTable& t, const QString& filter, bool* ok)
{
    if (ok)
        *ok = true;
    if (filter.trimmed().isEmpty())
        return true;
    static const QRegularExpression term(
        QStringLiteral("^\\s*\\(?\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(<>|<=|>=|=|<|>)\\s*('([^']*)'|\"([^\"]*)\"|-?[0-9]+(\\.[0-9]+)?)\\s*\\)?\\s*$"));
    // Splitting "(CODE='12') and (DEBET>100)" uses up the inner brackets and leaves "(CODE='12'"
    // and "DEBET>100)", which is why the term pattern accepts a bracket on one side alone.
    static const QRegularExpression joiner(QStringLiteral("\\s+and\\s+|\\)\\s*and\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    bool pass = true;
    for (const QString& part : filter.split(joiner)) {
        const auto m = term.match(part);
        // A term of another form, such as one with "or", and a field missing from the table both
        // make the whole filter unusable.
        if (!m.hasMatch() || !t.HasField(m.captured(1))) {
            if (ok)
                *ok = false;
            return false;
        }
        const QVariant value = OldFieldValue(t, m.captured(1));
        // An empty quoted text captures nothing, so the opening quote is checked too; CODE='' then
        // compares as text and picks the rows without a code.
        const bool quoted = m.capturedLength(4) > 0 || m.capturedLength(5) > 0 || m.captured(3).startsWith(QLatin1Char('\''))
                            || m.captured(3).startsWith(QLatin1Char('"'));
        if (quoted) {
            const QString text = m.captured(4).isEmpty() ? m.captured(5) : m.captured(4);
            pass = pass && Compare(OldValueText(value).trimmed(), m.captured(2), text.trimmed());
        } else {
            // An unquoted number compares by value, so 9 is below 10, while the quoted '10'
            // compares as text, where "9" comes after "10".
            pass = pass && Compare(value.toDouble(), m.captured(2), m.captured(3).toDouble());
        }
    }
    return pass;
}

// Serves both to open the journal and to mark the ids kept for old rows; the posting pass finds
// the transferred documents by this same key.
const QString TDosTransfer::JournalKey = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ");

std::function<void()>& TDosTransfer::BeforeIdsHook()
{
    // One hook for the whole process, empty by default, so it is tested before it is called.
    static std::function<void()> hook;
    return hook;
}

TDosTransfer::TDosTransfer(TUpgrade& upgrade, const TTransferOptions& options) : U(upgrade), O(options) {}

TDosTransfer::~TDosTransfer() = default;

bool TDosTransfer::InDates(const QDate& d) const
{
    // Both bounds are inclusive, and a bound that is not set leaves its side open.
    return (!U.BeginDate.isValid() || d >= U.BeginDate) && (!U.EndDate.isValid() || d <= U.EndDate);
}

bool TDosTransfer::OpenSets()
{
    if (U.DocumentKind == 0)
        U.LookUpTypicalOperation();
    if (U.DocumentKind == 0) {
        Error = QStringLiteral("Не найден вид документа \"ТИПОВАЯ_ОПЕРАЦИЯ\".");
        return false;
    }
    // Gives a set opened on id 0, meant for inserting, or null if it is not ready or does not
    // open, so that one check below covers either failure.
    auto make = [](const QString& key) {
        auto set = std::make_unique<TDnDataSet>(nullptr, key);
        if (!set->IsReady)
            return std::unique_ptr<TDnDataSet>();
        set->AddCondition(set->IdTerm(QStringLiteral("ID_"), 0), true);
        if (!set->Open())
            return std::unique_ptr<TDnDataSet>();
        return set;
    };
    FJournal = make(JournalKey);
    FHeader = make(QStringLiteral("ДОКУМЕНТ.ТИПОВАЯ_ОПЕРАЦИЯ"));
    FRows = make(QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ"));
    FNumerators = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("ДОКУМЕНТ_НУМЕРАТОР"));
    if (!FJournal || !FHeader || !FRows || !FNumerators->IsReady) {
        Error = QStringLiteral("Не удалось открыть таблицы документов.");
        return false;
    }
    // The counters of this kind of document are loaded once, one row being looked up per legal
    // entity, and stay in memory between documents.
    FNumerators->AddCondition(FNumerators->IdTerm(QStringLiteral("IDTYPEDOC_"), U.DocumentKind), true);
    FNumerators->Open();
    // The documents of the kind that exist: an old row kept for one of them came over already.
    FLiving.clear();
    TDnDataSet journal(nullptr, JournalKey);
    journal.AddCondition(journal.IdTerm(QStringLiteral("IDCODE_"), U.DocumentKind), true);
    if (journal.Open()) {
        // Documents marked as deleted stay out of the list, so their old rows are brought over
        // again.
        journal.First();
        while (journal.Fetch())
            if (MigrationText(&journal, QStringLiteral("_DEL_")) != QLatin1String("1"))
                FLiving.insert(MigrationInt(&journal, QStringLiteral("_ID_")));
    }
    FUsnAccount = AccountIdByCode(QStringLiteral("У07.01"));
    // Opening balances go against the auxiliary account "000" of the chart; the row of id 1 is
    // taken only where there is none and it is an account that takes entries.
    FOpeningAccount = AccountIdByCode(QStringLiteral("000"));
    if (FOpeningAccount == 0)
        FOpeningAccount = AccountIdByCode(QStringLiteral(" 000"));
    if (FOpeningAccount == 0) {
        TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
        chart.AddCondition(chart.IdTerm(QStringLiteral("ID_"), 1), true);
        if (chart.Open() && chart.RecordCount() > 0 && MigrationText(&chart, QStringLiteral("_ELEMENT_")) != QLatin1String("0"))
            FOpeningAccount = 1;
    }
    // Without this account balances would have no opposite side; a run that copies only turnovers
    // can do without it.
    if (O.CopySaldo && FOpeningAccount == 0) {
        Error = QStringLiteral("В плане счетов нет вспомогательного счета 000 для ввода остатков.");
        return false;
    }
    return true;
}

// Gives the total for the counters. The row filters of the mapping are not applied and balance
// rows are not counted, so the number written need not end up equal to it.
int TDosTransfer::CountOldEntries()
{
    if (U.OnStatus)
        U.OnStatus(QStringLiteral("Подсчет количества проводок..."));
    int total = 0;
    TDnDataSet* map = U.ChartMap;
    map->First();
    while (map->Fetch()) {
        const QString file = OldAccountFileName(MigrationText(map, QStringLiteral("_OLDACC_")),
                                                MigrationText(map, QStringLiteral("_OLDACCSS_")));
        TOldTable* t = U.OpenOldTable(file);
        // A missing file is passed over while counting; the transfer itself stops with an error on
        // it.
        if (!t)
            continue;
        t->ClearFilter();
        for (bool more = t->First(); more; more = t->Next()) {
            // Picks the same kind of row as the turnovers below: SIGN 0 with DEBET 150 inside the
            // dates counts, DEBET 0 with CREDIT 150 does not.
            const int sign = OldFieldValue(*t, QStringLiteral("SIGN")).toInt();
            if (sign != 1 && sign != 2 && OldFieldValue(*t, QStringLiteral("DEBET")).toDouble() != 0
                && InDates(OldFieldValue(*t, QStringLiteral("DATE_PR")).toDate()))
                ++total;
        }
    }
    return total;
}

bool TDosTransfer::Run()
{
    Error.clear();
    Written = Documents = 0;
    if (!OpenSets())
        return false;
    Total = CountOldEntries();
    if (OnCounters)
        OnCounters();
    // The mapping rows are listed beforehand because the transfer of each account moves the
    // current row of the mapping set, which would upset a walk over it.
    QList<QPair<int, QString>> rows;
    TDnDataSet* map = U.ChartMap;
    map->First();
    while (map->Fetch())
        rows.append({MigrationInt(map, QStringLiteral("_ID_")), MigrationText(map, QStringLiteral("_ENTRFLTR1_"))});
    bool ok = true;
    for (const auto& [id, filter] : rows) {
        // A stop by the user is no error: the accounts left are not started and the result stays
        // true.
        if (U.StopFlag)
            break;
        if (!TransferAccountFile(id, filter)) {
            // The first account that fails ends the run; documents finished before it are already
            // committed and stay.
            ok = false;
            break;
        }
    }
    map->LocateRecord(QStringLiteral("_ID_"), cds::Value(rows.isEmpty() ? 0 : rows.first().first), true);
    // Posting waits until the accounts have gone through without an error or a stop.
    if (ok && !U.StopFlag && O.CopyEntries && (O.MakeTaxEntries || O.PostDocuments))
        PostTransferred();
    return ok;
}

bool TDosTransfer::TransferAccountFile(int mapRow, const QString& filter)
{
    TDnDataSet* map = U.ChartMap;
    // A mapping row that is no longer there leaves nothing to transfer and does not fail the run.
    if (!map->LocateRecord(QStringLiteral("_ID_"), cds::Value(mapRow), true))
        return true;
    const QString acc = MigrationText(map, QStringLiteral("_OLDACC_"));
    const QString sub = MigrationText(map, QStringLiteral("_OLDACCSS_"));
    FAcc = acc;
    FSub = sub;
    FFile = OldAccountFileName(acc, sub);
    FLabel = sub.isEmpty() ? acc : acc + QLatin1Char('.') + sub;
    const QString newCode = MigrationText(map, QStringLiteral("_IDCODE_IDACC_"));
    TOldTable* t = U.OpenOldTable(FFile);
    if (!t) {
        Error = U.LastError.isEmpty() ? QStringLiteral("Не найден файл проводок счета %1: %2").arg(FLabel, FFile) : U.LastError;
        return false;
    }
    // The filter is tried on the first row before anything is written. Its terms are all examined
    // even when one does not hold for that row, so a single row shows whether the filter can be
    // understood. An empty table skips the test.
    bool filterOk = true;
    t->ClearFilter();
    if (t->First())
        OldRowPasses(*t, filter, &filterOk);
    if (!filterOk) {
        Error = QStringLiteral("Не понят фильтр проводок счета %1: %2").arg(FLabel, filter);
        return false;
    }

    // Preparation.
    FLegalEntity = U.LegalEntity;
    // The debit is fixed when each analytics position with a kind also has a value, and then one
    // key serves the whole file. Kinds at positions 1 and 2 with values 15 and 0 leave position 2
    // open, so the debit is looked up for each entry.
    FFixedDebit = true;
    TNewAccountKey fixed{};
    // Index 0 of a key is the account, and the indexes from 1 on are its analytics positions.
    fixed[0] = MigrationInt(map, QStringLiteral("_IDACC_"));
    int contractsAt = 0;
    // Finds the id by which the list of books knows the contracts book; 0, when there is no
    // console or no such book, turns the handling of contracts off.
    const int contractsKind = [] {
        TAppConsole* c = AppConsole();
        TDnDataSet* books = c ? c->DataSetByName(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ")) : nullptr;
        return books && books->LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")), true)
                   ? MigrationInt(books, QStringLiteral("_ID_"))
                   : 0;
    }();
    for (int n = 1; n <= TUpgrade::AnalyticsPositions; ++n) {
        const int kind = MigrationInt(map, QStringLiteral("_IDSC%1_").arg(n));
        fixed[size_t(n)] = MigrationInt(map, QStringLiteral("_IDANL%1_").arg(n));
        if (kind != 0 && fixed[size_t(n)] == 0)
            FFixedDebit = false;
        if (kind != 0 && kind == contractsKind && contractsAt == 0)
            contractsAt = n;
    }
    // An open debit starts empty and is filled entry by entry when the old row is mapped.
    FDebit = FFixedDebit ? fixed : TNewAccountKey{};
    FCredit = TNewAccountKey{};

    // An old row counts as brought over only while the document it went into still exists. The
    // kept ids are read here once, before this account writes new ones.
    const auto copied = U.CopiedIds(FFile);
    auto cameOver = [&](uint32_t rec) {
        const auto it = copied.find(rec);
        return it != copied.end() && FLiving.contains(it->first);
    };

    // The rows, read once, in the order of their analytics and dates.
    std::vector<TDosOldEntry> balances, turnovers;
    // The opposite account and its analytics are read only from files that have BAL_SH; without it
    // the credit side stays empty.
    const bool hasBal = t->HasField(QStringLiteral("BAL_SH"));
    for (bool more = t->First(); more; more = t->Next()) {
        if (!OldRowReads(U, *t, {QStringLiteral("DATE_PR"), QStringLiteral("DEBET"), QStringLiteral("CREDIT"), QStringLiteral("SIGN")}))
            continue;
        TDosOldEntry e;
        e.Rec = t->RecNo();
        e.Date = OldFieldValue(*t, QStringLiteral("DATE_PR")).toDate();
        if (!InDates(e.Date) || !OldRowPasses(*t, filter))
            continue;
        const int sign = OldFieldValue(*t, QStringLiteral("SIGN")).toInt();
        e.Debet = OldFieldValue(*t, QStringLiteral("DEBET")).toDouble();
        e.Credit = OldFieldValue(*t, QStringLiteral("CREDIT")).toDouble();
        e.Dist = FieldText(*t, "DIST");
        e.Code[0] = FieldText(*t, "CODE");
        e.Code[1] = FieldText(*t, "CODE2");
        e.Code[2] = FieldText(*t, "CODE3");
        if (hasBal) {
            e.Bal = FieldText(*t, "BAL_SH");
            e.Sub = FieldText(*t, "SUB_SH");
            e.Anl[0] = FieldText(*t, "ANALIT");
            e.Anl[1] = FieldText(*t, "ANALIT2");
            e.Anl[2] = FieldText(*t, "ANALIT3");
        }
        e.Text = OldValueText(OldFieldValue(*t, QStringLiteral("ZA_CHTO"))).trimmed();
        // A balance needs both SIGN 2 and the fixed text in the document number. Other rows with
        // SIGN 1 or 2 fall into neither list, nor do rows without a debit sum.
        if (sign == 2 && FieldText(*t, "NUMB_DOC") == QStringLiteral("САЛЬДО НА:"))
            balances.push_back(e);
        else if (sign != 1 && sign != 2 && e.Debet != 0)
            turnovers.push_back(e);
    }
    // Puts the rows of the same analytics side by side with the latest date last, which the choice
    // of the balance row depends on. The sort is stable, so rows of one date stay in file order.
    auto byGroupAndDate = [](const TDosOldEntry& a, const TDosOldEntry& b) {
        const int c = QString::compare(a.Group(), b.Group());
        return c != 0 ? c < 0 : a.Date < b.Date;
    };
    std::stable_sort(balances.begin(), balances.end(), byGroupAndDate);
    std::stable_sort(turnovers.begin(), turnovers.end(), byGroupAndDate);

    // Balances.
    if (O.CopySaldo && !balances.empty()) {
        bool done = false;
        // The balances of an account go into one document, so a single row already brought over
        // means that all of them were, and the step is skipped.
        for (const TDosOldEntry& e : balances)
            done = done || cameOver(e.Rec);
        if (!done) {
            // Applies to old account "60" alone, when the legal entity has the option set and the
            // chart has the extra account.
            const bool usn = FUsnAccount != 0 && acc == QLatin1String("60")
                             && AppConsole()
                             && RefFlagOf(AppConsole()->LegalEntityOptionByKey(FLegalEntity, QStringLiteral("_ISRNOUSN_")));
            if (contractsAt != 0) {
                FContracts = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
                FContracts->Open();
            }
            U.StartProgress(int(balances.size()), QStringLiteral("Сальдо ") + FLabel + QStringLiteral(" - "));
            // The document exists before the amounts are known, so an account whose balances are
            // all zero still gets one, and its old rows are marked as done.
            NewTransferDocument(U.EndDate.isValid() ? U.EndDate : QDate::currentDate());
            for (size_t i = 0; i < balances.size(); ++i) {
                U.StepProgress();
                const TDosOldEntry& e = balances[i];
                // Older and zero rows are noted too, although they give no document row; otherwise
                // they would have no kept id.
                FPendingRows << e.Rec;
                if (i + 1 < balances.size() && balances[i + 1].Group() == e.Group())
                    continue;   // only the latest row of the analytics counts
                // Debit and credit are netted into one signed sum: 500 against 620 gives -120.
                // Rounding comes before the zero test, so a remainder of 0.001 makes no row.
                const double amount = Round2(e.Debet - e.Credit);
                FSum += amount;
                if (amount == 0)
                    continue;
                if (!FFixedDebit)
                    MapOldEntry(e, hasBal);
                FCredit[0] = FOpeningAccount;
                TNewAccountKey debit = FDebit;
                if (contractsAt != 0 && FContracts) {
                    // The first analytics of the debit is taken as the contract's owner.
                    const int owner = debit[1];
                    int contract = 0;
                    FContracts->First();
                    while (FContracts->Fetch())
                        if (MigrationInt(FContracts.get(), QStringLiteral("_OWNER_")) == owner) {
                            contract = MigrationInt(FContracts.get(), QStringLiteral("_ID_"));
                            break;
                        }
                    // An owner without a contract gets one here. The set stays open for the whole
                    // loop, so the next balance of the same owner finds the new row and does not
                    // add a second.
                    if (contract == 0 && FContracts->Insert()) {
                        FContracts->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(owner), true);
                        FContracts->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("Б/Н")), true);
                        FContracts->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Счет №Б/Н")), true);
                        FContracts->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")), true);
                        FContracts->Post();
                        contract = MigrationInt(FContracts.get(), QStringLiteral("_ID_"));
                    }
                    debit[size_t(contractsAt)] = contract;
                }
                AddTransferRow(debit, FCredit, e.Text, amount);
                if (usn) {
                    // The extra row carries the same analytics, with the extra account on one side
                    // and account 0 on the other.
                    TNewAccountKey d = debit, c = FCredit;
                    d[0] = FUsnAccount;
                    c[0] = 0;
                    if (amount >= 0)
                        AddTransferRow(d, c, e.Text, amount);
                    else
                        AddTransferRow(c, d, e.Text, amount);
                }
            }
            const bool written = FinishDocument(FLabel + QStringLiteral(" -> ") + newCode);
            // Released after the commit has taken the new contracts along; the documents of the
            // turnovers then pass a null in its place.
            FContracts.reset();
            U.EndProgress();
            if (!written)
                return false;
        }
    }

    // Turnovers.
    if (O.CopyEntries && !turnovers.empty()) {
        U.StartProgress(int(turnovers.size()), QStringLiteral("Обороты ") + FLabel + QStringLiteral(" - "));
        QDate previous;
        bool open = false;
        for (const TDosOldEntry& e : turnovers) {
            // Leaves the loop, not the method: the document still open is finished below with the
            // rows it has.
            if (U.StopFlag)
                break;
            U.StepProgress();
            // A row brought over earlier also closes the open document, so the new rows after it
            // start another one even if the date is the same.
            if (cameOver(e.Rec)) {
                if (open && !FinishDocument())
                    return false;
                open = false;
                previous = e.Date;
                continue;
            }
            // Only the date is compared, not the analytics. Sorted rows A 01.02, A 03.02, B 03.02
            // give two documents, while A 01.02, A 03.02, B 01.02 give three.
            if (!open || e.Date != previous) {
                if (open && !FinishDocument())
                    return false;
                NewTransferDocument(e.Date);
                open = true;
            }
            previous = e.Date;
            FPendingRows << e.Rec;
            MapOldEntry(e, hasBal);
            AddTransferRow(FDebit, FCredit, e.Text, e.Debet);
        }
        if (open && !FinishDocument())
            return false;
        U.EndProgress();
    }
    map->LocateRecord(QStringLiteral("_ID_"), cds::Value(mapRow), true);
    return true;
}

void TDosTransfer::MapOldEntry(const TDosOldEntry& e, bool hasCredit)
{
    TDnDataSet* map = U.ChartMap;
    // Translating an account leaves the mapping set on the row it found, and the legal entity is
    // read from there straight afterwards. The row of the account being transferred is remembered
    // so that it can be restored.
    const int row = MigrationInt(map, QStringLiteral("_ID_"));
    auto label = [](const QString& a, const QString& s) { return s.isEmpty() ? a : a + QLatin1Char('.') + s; };
    int debitEntity = 0, creditEntity = 0;
    bool debitFound = false, creditFound = false;
    QString creditLabel = label(e.Bal, e.Sub);
    TNewAccountKey found{};
    // A fixed debit is not looked up again, and so it has no say in the choice of the legal entity
    // below.
    if (!FFixedDebit) {
        debitFound = U.TranslateOldAccount({FAcc, FSub, e.Code[0], e.Code[1], e.Code[2]}, found);
        FDebit = debitFound ? found : TNewAccountKey{};
        if (debitFound)
            debitEntity = MigrationInt(map, QStringLiteral("_IDURL_"));
    }
    // A credit that finds no mapping stays empty, and the entry still gets its row, with account 0
    // on that side.
    FCredit = TNewAccountKey{};
    if (hasCredit) {
        creditFound = U.TranslateOldAccount({e.Bal, e.Sub, e.Anl[0], e.Anl[1], e.Anl[2]}, found);
        if (creditFound) {
            FCredit = found;
            creditEntity = MigrationInt(map, QStringLiteral("_IDURL_"));
            // The label for the message takes the codes of the mapping row that was found, which
            // may differ from those in the entry.
            creditLabel = label(MigrationText(map, QStringLiteral("_OLDACC_")), MigrationText(map, QStringLiteral("_OLDACCSS_")));
        }
    }
    map->LocateRecord(QStringLiteral("_ID_"), cds::Value(row), true);
    // A mapping row without a legal entity of its own leaves the run's.
    if (debitEntity == 0)
        debitFound = false;
    if (creditEntity == 0)
        creditFound = false;
    // With debit entity 3 and no credit entity the result is 3; with credit entity 5 alone it is
    // 5; with 3 and 5 the debit wins and a message is given; with neither, the entity of the run
    // is used.
    if (!debitFound && !creditFound)
        FLegalEntity = U.LegalEntity;
    else if (debitFound && (!creditFound || creditEntity == debitEntity))
        FLegalEntity = debitEntity;
    else if (!debitFound)
        FLegalEntity = creditEntity;
    else {
        FLegalEntity = debitEntity;
        U.MonitorMessage(QStringLiteral("Для проводки Дт. ") + label(FAcc, FSub) + QStringLiteral(" Кт.") + creditLabel
                         + QStringLiteral(" корреспонденция между ЮрЛицами (подставлено ЮрЛицо Дебета)"));
    }
}

// Raises the counter of the current legal entity: 41 stored gives 42. An entity without a counter
// gets one that starts at 0, and that is its first number. The change waits in memory for the
// commit of the document.
QString TDosTransfer::NextTransferNumber()
{
    TDnDataSet* n = FNumerators.get();
    bool found = false;
    n->First();
    while (n->Fetch())
        if (MigrationInt(n, QStringLiteral("_IDURL_")) == FLegalEntity) {
            found = true;
            break;
        }
    long long current = 0;
    if (found) {
        current = n->GetFieldValue(QStringLiteral("_CURNUM_")).toInt() + 1;
        n->Edit();
    } else {
        n->Insert();
        n->SetFieldValue(QStringLiteral("_IDTYPEDOC_"), cds::Value(U.DocumentKind), true);
        n->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(FLegalEntity), true);
    }
    n->SetFieldValue(QStringLiteral("_CURNUM_"), cds::Value(current), true);
    n->Post();
    return uDocNumbering::NumberText(FLegalEntity, current);
}

// Starts the journal row and the header of a document. The previous document must be finished
// first, since its id, sum and row count are overwritten here.
void TDosTransfer::NewTransferDocument(const QDate& date)
{
    TDnDataSet* j = FJournal.get();
    const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    j->Insert();
    j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(U.DocumentKind), true);
    j->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(U.Journal), true);
    j->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(U.Operation), true);
    j->SetFieldValue(QStringLiteral("_IDACCOPER_"), cds::Value(U.OperationAccount), true);
    j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(FLegalEntity), true);
    j->SetFieldValue(QStringLiteral("_IDUA_"), cds::Value(U.EconomicUnit), true);
    if (TAppConsole* c = AppConsole())
        j->SetFieldValue(QStringLiteral("_IDUSER_"), cds::Value(c->CurrentUserId()), true);
    j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date), true);
    j->SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(now), true);
    j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(NextTransferNumber()), true);
    j->SetFieldValue(QStringLiteral("_INPDATE_"), cds::Value(QDate::currentDate()), true);
    j->SetFieldValue(QStringLiteral("_INPTIME_"), cds::Value(now), true);
    // Documents start unposted; the posting pass later picks out those still in this state.
    j->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")), true);
    j->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")), true);
    j->Post();
    // The id is available once the row is posted to the set; the header and the document's rows
    // point to it through _CONNECT_.
    FDocument = MigrationInt(j, QStringLiteral("_ID_"));
    FSum = 0;
    FNpp = 0;
    FHeader->Insert();
    FHeader->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(FDocument), true);
    FHeader->Post();
}

void TDosTransfer::AddTransferRow(const TNewAccountKey& debit, const TNewAccountKey& credit, const QString& text, double sum)
{
    TDnDataSet* r = FRows.get();
    r->Insert();
    r->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(FDocument), true);
    r->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum), true);
    // The count starts anew with each document, so its first row gets number 1.
    r->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++FNpp), true);
    r->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(debit[0]), true);
    r->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(credit[0]), true);
    // A debit key {60, 15, 0, 0, 0, 0} puts 60 into _IDACCBS_ and 15 into _IDANL1BS_; the credit
    // key fills the KS columns in the same way.
    for (int i = 1; i <= 5; ++i) {
        r->SetFieldValue(QStringLiteral("_IDANL%1BS_").arg(i), cds::Value(debit[size_t(i)]), true);
        r->SetFieldValue(QStringLiteral("_IDANL%1KS_").arg(i), cds::Value(credit[size_t(i)]), true);
    }
    r->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(text), true);
    r->SetFieldValue(QStringLiteral("_VIDUCHBS_"), cds::Value(QStringLiteral("ПН")), true);
    r->SetFieldValue(QStringLiteral("_VIDUCHKS_"), cds::Value(QStringLiteral("ПН")), true);
    r->Post();
}

bool TDosTransfer::FinishDocument(const QString& description)
{
    TDnDataSet* j = FJournal.get();
    j->LocateRecord(QStringLiteral("_ID_"), cds::Value(FDocument), true);
    j->Edit();
    if (!description.isEmpty())
        j->SetFieldValue(QStringLiteral("_DOCDESCR_"), cds::Value(description), true);
    j->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(Round2(FSum)), true);
    j->Post();
    // The ids are kept before the commit, so that it covers the document and its old rows
    // together. Written apart, an interruption could leave a document whose rows would be
    // transferred a second time.
    for (uint32_t rec : FPendingRows)
        U.KeepId(FFile, rec, FDocument, JournalKey);
    const int rows = FNpp;
    const bool ok = U.CommitWithIds({j, FHeader.get(), FRows.get(), FContracts.get(), FNumerators.get()},
                                    [] {
                                        if (BeforeIdsHook())
                                            BeforeIdsHook()();
                                    });
    FPendingRows.clear();
    if (!ok) {
        // Takes back the edits of the failed document, the raised counter and new contracts
        // included, so that they cannot slip into a later commit.
        for (TDnDataSet* s : {j, FHeader.get(), FRows.get(), FContracts.get(), FNumerators.get()})
            if (s)
                s->CancelUpdates();
        Error = QStringLiteral("Не удалось записать документ счета %1.").arg(FLabel);
        return false;
    }
    // Only a committed document joins the existing ones and the counters.
    FLiving.insert(FDocument);
    Written += rows;
    ++Documents;
    if (OnCounters)
        OnCounters();
    return true;
}

namespace {

// Whether a side of some row of the document is an account of tax accounting.
bool HasTaxRows(TDnDataSet* rows)
{
    // Rows that are not loaded count as having no tax accounts.
    if (!rows || !rows->ctClientDataSet1->Active())
        return false;
    for (rows->First(); rows->Fetch();)
        if (IsTaxAccountingAccount(MigrationInt(rows, QStringLiteral("_IDACCBS_")))
            || IsTaxAccountingAccount(MigrationInt(rows, QStringLiteral("_IDACCKS_"))))
            return true;
    return false;
}

}  // namespace

int TDosTransfer::PostTransferred()
{
    // The documents of the transfer, in the order of their ids.
    QList<int> ids;
    {
        // The documents come from the kept ids and not from this run's memory, so those an earlier
        // run left unposted are taken as well. The "BS" prefix limits them to ids kept for account
        // files.
        TDnDataSet map(nullptr, TUpgrade::IdMapKey);
        map.AddCondition(map.TextTerm(QStringLiteral("TABLEKEY_"), JournalKey), true);
        if (map.Open()) {
            map.First();
            while (map.Fetch())
                if (MigrationText(&map, QStringLiteral("_OLDFILE_")).startsWith(QStringLiteral("BS")))
                    ids << MigrationInt(&map, QStringLiteral("_NEWID_"));
        }
    }
    std::sort(ids.begin(), ids.end());
    // A document has a kept id for each of its old rows, so 7, 7, 9 shrinks to 7, 9; this works
    // only on the sorted list.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    TAppConsole* console = AppConsole();
    // The previous setting is remembered and put back at the end, so a caller that had already
    // silenced messages keeps them silent.
    const bool was = console && console->SuppressMessages();
    if (console)
        console->SetSuppressMessages(true);
    U.StartProgress(int(ids.size()), QStringLiteral("Проводки НУ - "));
    int posted = 0;
    for (int id : ids) {
        if (U.StopFlag)
            break;
        U.StepProgress();
        TDnDataSet journal(nullptr, JournalKey);
        journal.AddCondition(journal.IdTerm(QStringLiteral("ID_"), id), true);
        // Deleted and already posted documents are passed over, which lets the pass be repeated
        // after a stop.
        if (!journal.Open() || journal.RecordCount() == 0 || MigrationText(&journal, QStringLiteral("_DEL_")) == QLatin1String("1")
            || MigrationText(&journal, QStringLiteral("_ISPOST_")) == QLatin1String("1"))
            continue;
        TDocument doc(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), id);
        if (!doc.Loaded)
            continue;
        // Tax entries once: a run cut short between them and the posting finds them in the rows.
        if (O.MakeTaxEntries && !HasTaxRows(doc.Rows))
            if (TNUchet* nu = TNUchet::Current(); nu && !nu->IsDisabled()) {
                nu->MakeTaxEntries(doc.Rows, MigrationInt(&journal, QStringLiteral("_IDURL_")), id);
                // The new entries are saved before posting, so the check above finds them if the
                // run ends in between.
                doc.ApplyDocument();
            }
        // Tax entries can be made without posting; the document then stays unposted.
        if (!O.PostDocuments)
            continue;
        // A document that does not post is reported by number and date, and the pass goes on with
        // the next.
        if (doc.Post(true, true, false, false, true))
            ++posted;
        else
            U.MonitorMessage(QStringLiteral("Документ № %1 от %2 не проведен.")
                                 .arg(MigrationText(&journal, QStringLiteral("_DOCNUM_")),
                                      journal.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(QStringLiteral("dd.MM.yyyy"))));
    }
    U.EndProgress();
    if (console)
        console->SetSuppressMessages(was);
    return posted;
}
