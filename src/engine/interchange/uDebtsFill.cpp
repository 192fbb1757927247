/*
 * Turns a month's bookkeeping turnovers into the rows of a debts document and carries balances
 * over from an earlier posted one. A rule table read from an embedded text resource decides, first
 * match winning, whether a turnover is presented, paid or written off. FillDebtsFromBooks queries
 * the turnovers in three passes, works out counterparty, КОСГУ and detail, and adds the amounts
 * through TDebtsRows, which holds one bookmark per triple so that equal triples are summed in one
 * row. TransferDebtsBalances has to run after that, because the closing balance is computed from
 * the sums just written.
 */
#include "engine/interchange/uDebtsFill.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uEstimateFill.h"
#include "engine/interchange/uFillProgress.h"
#include "shell/console/uAppConsole.h"

#include <QFile>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <map>

// Stands outside the namespace because Q_INIT_RESOURCE expands to a declaration that does not work
// inside one.
static void InitDebtsRulesResource()
{
    Q_INIT_RESOURCE(uDebtsRules);
}

namespace Interchange {

namespace {

const QString kDebtsKosgu = QStringLiteral("СПРАВОЧНИК.КОСГУ");
const QString kDebtsParties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
const QString kDebtsTaxes = QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ");
const QString kDebtsDetail = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ");
const QString kDebtsKbk = QStringLiteral("СПРАВОЧНИК.КБК");
const QString kDebtsCommon = QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ");
const QString kDebtsSettings = QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ");
const QString kDebtsKind = QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ");

// Whether `text` occurs within `in`; an empty text occurs nowhere.
bool Within(const QString& text, const QString& in)
{
    // QString::contains answers true for an empty argument, so without the first test an empty
    // code would match every rule field.
    return !text.isEmpty() && in.contains(text);
}

using TBook = QHash<int, QHash<QString, QString>>;

// The result maps element id to column to text. Reading it with value() gives an empty string for
// an unknown id or column, and the callers rely on that instead of checking first.
TBook ReadBook(const QString& tableKey, const QStringList& columns)
{
    return ReadBookColumns(tableKey, columns);
}

QString Amount(TMoney value)
{
    return cds::FormatNumber(MoneyToDouble(value), QStringLiteral("#,##0.00"));
}

// The rows of the document by counterparty, КОСГУ and detail.
class TDebtsRows
{
public:
    // Indexes the rows already in the document, so turnovers are added on top of the amounts they
    // hold. When two rows share a triple, try_emplace keeps the first and the second gets no
    // turnovers.
    explicit TDebtsRows(TDocument* document) : FDocument(document), FRows(document->Rows)
    {
        cds::ClientDataSet* c = FRows->ctClientDataSet1;
        cds::Field* kag = c->FindField(QStringLiteral("IDKAG_"));
        cds::Field* kosgu = c->FindField(QStringLiteral("IDKOSGU_"));
        cds::Field* detail = c->FindField(QStringLiteral("IDDKOSGU_"));
        cds::Field* npp = c->FindField(QStringLiteral("NPP_"));
        for (c->First(); !c->Eof(); c->Next()) {
            FRowAt.try_emplace({int(kag->AsInteger()), int(kosgu->AsInteger()), int(detail->AsInteger())}, c->GetBookmark());
            // New rows continue the numbering from the highest number found, not from the row
            // count, so gaps in the numbering cause no duplicates.
            FLastNpp = std::max(FLastNpp, npp ? int(npp->AsInteger()) : 0);
        }
        FConnect = RefIdOf(document->JournalValue(QStringLiteral("_ID_")));
    }
    // Puts the row of the triple into edit, inserting it when missing.
    bool Edit(int kag, int kosgu, int detail)
    {
        cds::ClientDataSet* c = FRows->ctClientDataSet1;
        const auto it = FRowAt.find({kag, kosgu, detail});
        if (it != FRowAt.end()) {
            c->GotoBookmark(it->second);
            return FRows->Edit();
        }
        // The new row is not indexed yet: its bookmark is taken in Add, once the row has been
        // posted. Until then FNew and FInserting remember which triple is pending.
        if (!FRows->Insert())
            return false;
        FRows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(FConnect));
        FRows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++FLastNpp));
        FRows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(kag));
        FRows->SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(kosgu));
        FRows->SetFieldValue(QStringLiteral("_IDDKOSGU_"), cds::Value(detail));
        FRows->SetFieldValue(QStringLiteral("_ISHAND_"), cds::Value(QStringLiteral("1")));
        FRows->SetFieldValue(QStringLiteral("_FORMID_"), cds::Value(QStringLiteral("2205")));
        FNew = {kag, kosgu, detail};
        FInserting = true;
        return true;
    }
    // Completes a successful Edit: adds to the column of the current row and posts it. A negative
    // amount subtracts, so 1000.00 in the column and -130.00 passed leave 870.00. Each Edit takes
    // one Add, since the post ends the editing.
    bool Add(const char* column, TMoney amount)
    {
        const QString key = QStringLiteral("_") + QString::fromLatin1(column);
        FRows->SetFieldValue(key, cds::Value(MoneyToDouble(MoneyOf(FRows->GetFieldValue(key)) + amount)));
        if (!FRows->Post())
            return false;
        // From here on the next turnover with this triple finds the row and is summed into it
        // instead of inserting another.
        if (FInserting)
            FRowAt.try_emplace(FNew, FRows->ctClientDataSet1->GetBookmark());
        FInserting = false;
        return true;
    }
    // The detail of the row of the counterparty with КОСГУ 0, 0 when none.
    int DetailOfKosguZero(int kag) const
    {
        // The map is ordered by counterparty, КОСГУ and detail, so the smallest non-zero detail is
        // returned. Rows inserted earlier in the same fill are seen too.
        for (const auto& [key, mark] : FRowAt)
            if (key[0] == kag && key[1] == 0 && key[2] != 0)
                return key[2];
        return 0;
    }

private:
    TDocument* FDocument;
    TDnDataSet* FRows;
    std::map<std::array<int, 3>, cds::Bookmark> FRowAt;
    std::array<int, 3> FNew{};
    bool FInserting = false;
    int FLastNpp = 0, FConnect = 0;
};

}  // namespace

const QStringList& DebtsRuleLines()
{
    // Read once, on first use, and kept for the life of the program. If the resource cannot be
    // opened the list stays empty, and then no turnover matches a rule. Trimming also removes the
    // carriage return of Windows line ends.
    static const QStringList lines = [] {
        InitDebtsRulesResource();
        QFile file(QStringLiteral(":/interchange/debts_rules.txt"));
        QStringList out;
        if (file.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty())
                    out << line.trimmed();
        return out;
    }();
    return lines;
}

const QList<TDebtsRule>& DebtsRules()
{
    // A rule's position here is its number in the correspondences text and in the fill messages,
    // so inserting a line renumbers the ones after it.
    static const QList<TDebtsRule> rules = [] {
        QList<TDebtsRule> out;
        for (const QString& line : DebtsRuleLines()) {
            const QStringList f = line.split(QLatin1Char(';'));
            // Trailing fields may be left out of a line: they read as empty, and an absent group
            // becomes 0, which writes no turnover amount of its own.
            auto at = [&f](int i) { return i < f.size() ? f[i].trimmed() : QString(); };
            TDebtsRule r;
            r.Debit = at(0);
            r.DebitKosgu = at(1);
            r.Credit = at(2);
            r.CreditKosgu = at(3);
            r.Inn = at(4);
            r.Group = at(5).toInt();
            r.Kosgu = at(6);
            r.Except = at(7);
            r.DeductFrom = at(8);
            r.Line = line;
            out << r;
        }
        return out;
    }();
    return rules;
}

// Returns the index of the first rule that fits, or -1. Order in the table therefore matters: a
// narrow rule has to stand before a broader one that would also accept the turnover.
int MatchDebtsRule(const QString& debit, const QString& debitKosgu, const QString& credit, const QString& creditKosgu,
                   bool autonomous)
{
    const QList<TDebtsRule>& rules = DebtsRules();
    // For an autonomous institution the code 000 is accepted beside the listed ones, except on
    // accounts containing 401 or 109. A field "211,213" becomes "211,213,000", and an empty field
    // becomes ",000", so it no longer lets every code through.
    auto pattern = [autonomous](const QString& field, const QString& account) {
        if (autonomous && !account.contains(QLatin1String("401")) && !account.contains(QLatin1String("109")))
            return field + QStringLiteral(",000");
        return field;
    };
    // The except lists name accounts one level up: the codes shortened by two characters, read
    // (never changed) by every rule that has such a list.
    const QStringView debitUp = QStringView(debit).chopped(qMin<qsizetype>(2, debit.size()));
    const QStringView creditUp = QStringView(credit).chopped(qMin<qsizetype>(2, credit.size()));
    for (int i = 0; i < rules.size(); ++i) {
        const TDebtsRule& r = rules[i];
        // Accounts and КОСГУ are compared in opposite directions. The rule's account is a fragment
        // sought in the turnover's account, while the turnover's КОСГУ is sought in the rule's
        // field, which can thus list several codes. An empty rule field sets no condition.
        if (!r.Debit.isEmpty() && !Within(r.Debit, debit))
            continue;
        if (!r.Credit.isEmpty() && !Within(r.Credit, credit))
            continue;
        const QString dp = pattern(r.DebitKosgu, debit);
        // A turnover without a КОСГУ code fails here whenever the rule demands one, because an
        // empty text occurs nowhere.
        if (!dp.isEmpty() && !Within(debitKosgu, dp))
            continue;
        const QString cp = pattern(r.CreditKosgu, credit);
        if (!cp.isEmpty() && !Within(creditKosgu, cp))
            continue;
        // A code of two characters or fewer shortens to nothing, and an empty view is contained in
        // every list. The emptiness tests keep such an account from excluding every rule that has
        // exceptions.
        if (!r.Except.isEmpty() && ((!debitUp.isEmpty() && r.Except.contains(debitUp)) || (!creditUp.isEmpty() && r.Except.contains(creditUp))))
            continue;
        return i;
    }
    return -1;
}

QString DebtsCorrespondencesText()
{
    // Element 0 is a filler so that the group number indexes the array directly.
    static const char* const headings[] = {"", "Предъявлено:", "Оплачно:", "Списано кред.:", "Списано деб.:"};
    QString text;
    int group = -1;
    const QList<TDebtsRule>& rules = DebtsRules();
    for (int i = 0; i < rules.size(); ++i) {
        const TDebtsRule& r = rules[i];
        // A heading is printed each time the group changes between neighbouring rules, so a group
        // split up in the table gets its heading again at each part.
        if (r.Group != group) {
            group = r.Group;
            if (group >= 1 && group <= 4)
                text += QString::fromUtf8(headings[group]) + QLatin1Char('\n');
        }
        // The index is padded to two digits, so rule 7 shows as #07. The four texts go into one
        // arg call, which fills them in a single pass and leaves any percent sign inside a rule
        // alone.
        QString line = QStringLiteral("#%1   Дт. %2 %3 Кт. %4 %5").arg(i, 2, 10, QLatin1Char('0')).arg(r.Debit, r.DebitKosgu, r.Credit, r.CreditKosgu);
        if (!r.Kosgu.isEmpty())
            line += QLatin1Char('(') + r.Kosgu + QLatin1Char(')');
        if (!r.Except.isEmpty())
            line += QStringLiteral(", кроме ") + r.Except;
        text += line + QLatin1Char('\n');
    }
    return text;
}

// Works on the current row and leaves opening and posting it to the caller. With 500 in
// SUMJANPST_, 20 in SUMJANDEC_ and 100 in SUMJAN1_ the opening balance is 420.
void RecalcDebtsOpening(TDnDataSet* rows)
{
    auto m = [rows](const char* c) { return MoneyOf(rows->GetFieldValue(QStringLiteral("_") + QString::fromLatin1(c))); };
    rows->SetFieldValue(QStringLiteral("_SALDOB_"), cds::Value(MoneyToDouble(m("SUMJANPST_") + m("SUMJANDEC_") - m("SUMJAN1_"))));
}

// Closing is opening plus presented, less paid, less written off: 100 + 50 - 30 - 20 = 100. The
// caller puts the row into edit before and posts it after, as TransferDebtsBalances does.
void RecalcDebtsClosing(TDnDataSet* rows)
{
    auto m = [rows](const char* c) { return MoneyOf(rows->GetFieldValue(QStringLiteral("_") + QString::fromLatin1(c))); };
    rows->SetFieldValue(QStringLiteral("_SUM_"),
                        cds::Value(MoneyToDouble(m("SALDOB_") + m("SUMMESPRE_") - m("SUMMESOPL_") - m("SUMSPIS_"))));
}

// Fails with Error set when the document gives no usable date or a row cannot be written.
// Turnovers that fit no rule are passed over without a message; those lacking a needed
// counterparty are reported and set ShowMonitor.
TDebtsFillResult FillDebtsFromBooks(TDocument* document, QObject* owner, const std::function<void(const QString&)>& message)
{
    TDebtsFillResult result;
    QDate date;
    result.Error = FillDateOf(document, date);
    if (!result.Error.isEmpty())
        return result;
    // Clears the progress display on every way out from here, including the early return on a
    // failed row.
    const auto cleared = qScopeGuard([] { TFillProgress::Clear(); });
    auto say = [&message](const QString& line) {
        if (message)
            message(line);
    };
    TAppConsole* console = AppConsole();
    const bool autonomous = console && DataLayer::ValueText(console->OptionByKey(QStringLiteral("_ISAU_"))).trimmed() == QLatin1String("1");

    const TBook kosgu = ReadBook(kDebtsKosgu, {QStringLiteral("CODE_")});
    const TBook parties = ReadBook(kDebtsParties, {QStringLiteral("INN_")});
    const TBook taxes = ReadBook(kDebtsTaxes, {QStringLiteral("DESCR_"), QStringLiteral("IDKAGUO_")});
    const TBook details = ReadBook(kDebtsDetail, {QStringLiteral("CODE_")});
    const TBook settings = ReadBook(kDebtsSettings, {QStringLiteral("CODE_"), QStringLiteral("IDRKOSGU_")});
    // These two books are read only when the first turnover needs them, and the flags, not
    // emptiness, record that, so an empty book is not read again.
    TBook kbk, common;
    bool kbkRead = false, commonRead = false;
    int several012 = 0;
    const int detail014 = FirstIdWith(details, QStringLiteral("CODE_"), QStringLiteral("014"));
    const int detail012 = FirstIdWith(details, QStringLiteral("CODE_"), QStringLiteral("012"), &several012);
    QHash<QString, int> partyByInn;
    {
        // The hash has no fixed key order. Sorting the ids makes the lowest id win whenever
        // several counterparties share an ИНН, so repeated fills choose the same one.
        QList<int> ids = parties.keys();
        std::sort(ids.begin(), ids.end());
        for (int id : ids) {
            const QString inn = parties.value(id).value(QStringLiteral("INN_"));
            if (!inn.isEmpty() && !partyByInn.contains(inn))
                partyByInn.insert(inn, id);
        }
    }
    const int kosguKind = CatalogueIdOfKey(kDebtsKosgu), partyKind = CatalogueIdOfKey(kDebtsParties),
              taxKind = CatalogueIdOfKey(kDebtsTaxes), commonKind = CatalogueIdOfKey(kDebtsCommon),
              detailKind = CatalogueIdOfKey(kDebtsDetail), kbkKind = CatalogueIdOfKey(kDebtsKbk);

    TDnDataSet* docRows = document->Rows;
    // Switched back on after the passes. Failures inside the loops must therefore break out and
    // not return, or the controls would stay disabled.
    docRows->SetControlsEnabled(false);
    TDebtsRows rows(document);
    TBookkeepingTotals totals(owner);
    totals.ClearParams();
    totals.Quiet = true;
    totals.LegalEntityId = RefIdOf(document->JournalValue(QStringLiteral("_IDURL_")));
    totals.CurrencyId = RefIdOf(document->JournalValue(QStringLiteral("_IDCUR_")));
    // The turnovers cover the whole month of the document's date, whatever its day: the 15th of
    // March asks for the 1st to the 31st.
    totals.PeriodStart = FirstDayOfMonth(date);
    totals.PeriodEnd = LastDayOfMonth(date);

    struct TPass
    {
        QStringList Accounts, Corr;
    };
    // Each pair of accounts is listed in one pass only: 302 with 303 comes under the second, 302
    // with 208 under the third. A pair listed in two passes would be added to the document twice.
    const TPass passes[] = {
        {{"206", "302"}, {"102", "105", "106", "401", "304.05", "201.34", "304.03"}},
        {{"303", "304.02"}, {"401", "302", "304.05"}},
        {{"208"}, {"105", "106", "201", "302", "401", "304.05"}},
    };
    bool ok = true;
    for (const TPass& pass : passes) {
        if (!ok)
            break;
        // No turnovers is an ordinary outcome for a pass, not an error, and the next one still
        // runs.
        if (totals.TurnoverByRule(pass.Accounts, pass.Corr, {}, {}, QString(), true, QString()) == 0 || !totals.CurrentResult)
            continue;
        cds::ClientDataSet* r = totals.CurrentResult->ctClientDataSet1;
        auto field = [r](const QString& name) { return r->FindField(name); };
        // Index 0 is the account and 1 to 5 its analytics, BS_ for the queried account's side and
        // KS_ for the corresponding one. A column absent from the result stays null and reads as 0
        // below.
        std::array<cds::Field*, 6> bs{}, ks{};
        for (int k = 0; k < 6; ++k) {
            const QString stem = k == 0 ? QStringLiteral("IDACC") : QStringLiteral("IDANL%1").arg(k);
            bs[size_t(k)] = field(stem + QStringLiteral("BS_"));
            ks[size_t(k)] = field(stem + QStringLiteral("KS_"));
        }
        cds::Field* sum = field(QStringLiteral("SUM_"));
        cds::Field* isct = field(QStringLiteral("ISCT_"));
        // The result rows in the order of the twelve columns, descending.
        struct TTurn
        {
            // Places 0 to 5 hold the own account and its analytics, 6 to 11 the corresponding
            // account and its analytics.
            std::array<int, 12> Key;
            int Isct;
            TMoney Sum;
        };
        std::vector<TTurn> turns;
        for (r->First(); !r->Eof(); r->Next()) {
            TTurn t{};
            for (int k = 0; k < 6; ++k) {
                t.Key[size_t(k)] = bs[size_t(k)] ? int(bs[size_t(k)]->AsInteger()) : 0;
                t.Key[size_t(k + 6)] = ks[size_t(k)] ? int(ks[size_t(k)]->AsInteger()) : 0;
            }
            t.Isct = isct ? int(isct->AsInteger()) : 0;
            t.Sum = MoneyOf(sum->AsValue());
            if (t.Sum != 0)
                turns.push_back(t);
        }
        // The order has effects beyond the messages: it sets the numbers of inserted rows, and it
        // decides which rows DetailOfKosguZero can already find. The stable sort keeps turnovers
        // with equal keys in result order.
        std::stable_sort(turns.begin(), turns.end(), [](const TTurn& a, const TTurn& b) { return a.Key > b.Key; });
        TFillProgress progress(QStringLiteral("Обороты - "), qsizetype(turns.size()));
        qsizetype position = 0;
        for (const TTurn& t : turns) {
            progress.Step(++position);
            const TTotalsChartAccount* own = totals.Chart().Find(t.Key[0]);
            const TTotalsChartAccount* corr = totals.Chart().Find(t.Key[6]);
            if (!own || !corr)
                continue;
            // Finds which of the account's five analytic places holds the given catalogue, 0 to 4,
            // or -1. An unresolved catalogue, kind 0, matches no place.
            auto level = [](const TTotalsChartAccount* acc, int kind) {
                for (int k = 0; k < 5; ++k)
                    if (kind != 0 && acc->Kinds[size_t(k)] == kind)
                        return k;
                return -1;
            };
            // Skips the account in front of each half of the key: place 2 is Key[3] on the own
            // side and Key[9] on the corresponding side. Place -1 gives 0.
            auto anl = [&t](bool ownSide, int k) { return k < 0 ? 0 : t.Key[size_t((ownSide ? 1 : 7) + k)]; };
            auto kosguCode = [&](bool ownSide) {
                const int k = level(ownSide ? own : corr, kosguKind);
                return k < 0 ? QString() : kosgu.value(anl(ownSide, k)).value(QStringLiteral("CODE_"));
            };
            // The own account's counterparty comes first, the corresponding account's only fills
            // in. A rule's ИНН or a tax may still replace it below.
            int kag = anl(true, level(own, partyKind));
            if (kag == 0)
                kag = anl(false, level(corr, partyKind));
            int kosguId = 0, detail = 0;
            const QString ownCode = own->Code, corrCode = corr->Code;
            // The detail: the cost item of 401.01, the detail analytic, 014/012, the budget code's.
            if (const int k = level(corr, commonKind); k >= 0 && corrCode.contains(QLatin1String("401.01"))) {
                if (!commonRead) {
                    common = ReadBook(kDebtsCommon, {QStringLiteral("IDDKOSGU_")});
                    commonRead = true;
                }
                const auto found = common.constFind(anl(false, k));
                if (found != common.constEnd())
                    detail = found->value(QStringLiteral("IDDKOSGU_")).toInt();
            }
            if (const int k = level(corr, detailKind); k >= 0) {
                // Replaces a detail found through the cost item, even with 0 when the element has
                // no code or the code 000.
                detail = anl(false, k);
                const QString code = details.value(detail).value(QStringLiteral("CODE_"));
                if (code.isEmpty() || code == QLatin1String("000"))
                    detail = 0;
            } else if (ownCode.contains(QLatin1String("302.22")) || ownCode.contains(QLatin1String("208.22"))) {
                // 105.02 has to be tested before 105, because its code contains the shorter one.
                if (corrCode.contains(QLatin1String("105.02")))
                    detail = detail014;
                else if (corrCode.contains(QLatin1String("105"))) {
                    // When code 012 is ambiguous, the detail of a row this counterparty already
                    // has with КОСГУ 0 is preferred, so the amount keeps to the same detail.
                    // Otherwise the first 012 is used.
                    const int kept = several012 > 1 ? rows.DetailOfKosguZero(kag) : 0;
                    detail = kept ? kept : detail012;
                }
            } else if (const int k = level(corr, kbkKind); k >= 0) {
                if (!kbkRead) {
                    kbk = ReadBook(kDebtsKbk, {QStringLiteral("DOPCODE_")});
                    kbkRead = true;
                }
                const auto code = kbk.constFind(anl(false, k));
                // If no detail carries the budget code's additional code, the detail found so far
                // stays.
                if (code != kbk.constEnd() && !code->value(QStringLiteral("DOPCODE_")).isEmpty())
                    if (const int d = FirstIdWith(details, QStringLiteral("CODE_"), code->value(QStringLiteral("DOPCODE_"))))
                        detail = d;
            }
            // The query speaks of own and corresponding accounts, the rules of debit and credit.
            // With own 302.21, corresponding 401.20 and ISCT_ 1 the debit is 401.20 and the credit
            // 302.21; otherwise they are the other way round. The КОСГУ codes are swapped in the
            // same way.
            const bool credited = t.Isct == 1;
            const QString debit = credited ? corrCode : ownCode, credit = credited ? ownCode : corrCode;
            const QString debitKosgu = kosguCode(!credited), creditKosgu = kosguCode(credited);
            const int i = MatchDebtsRule(debit, debitKosgu, credit, creditKosgu, autonomous);
            if (i < 0)
                continue;
            const TDebtsRule& rule = DebtsRules().at(i);
            if (!rule.Inn.isEmpty()) {
                kag = partyByInn.value(rule.Inn);
                if (kag == 0) {
                    say(QStringLiteral("Не найден контрагент с ИНН ") + rule.Inn + QStringLiteral(". Сумма исключена из расчета "));
                    result.ShowMonitor = true;
                    continue;
                }
            }
            // A code missing from the book leaves 0, and the choice then falls to the analytics
            // further down.
            if (!rule.Kosgu.isEmpty())
                if (const int id = FirstIdWith(kosgu, QStringLiteral("CODE_"), rule.Kosgu))
                    kosguId = id;
            // A tax analytic names the counterparty through the tax's own.
            bool take = true;
            QString taxText;
            int taxId = 0;
            // The own account's tax goes before the corresponding one's. An id not in the tax book
            // counts as no tax, so the counterparty found above remains.
            if (const int k = level(own, taxKind); k >= 0 && taxes.contains(anl(true, k)))
                taxId = anl(true, k);
            else if (const int kc = level(corr, taxKind); kc >= 0 && taxes.contains(anl(false, kc)))
                taxId = anl(false, kc);
            if (taxId) {
                const auto& tax = taxes[taxId];
                // The tax's counterparty overrides even the one named by the rule's ИНН. Without
                // one the turnover is still reported below, but neither deducted nor written.
                kag = tax.value(QStringLiteral("IDKAGUO_")).toInt();
                if (kag == 0) {
                    take = false;
                    say(QStringLiteral("По налогу \"%1\" не задан контрагент. Дт. %2 %3 Кт. %4 %5")
                            .arg(tax.value(QStringLiteral("DESCR_")), rule.Debit, rule.DebitKosgu, rule.Credit, rule.CreditKosgu));
                    result.ShowMonitor = true;
                }
                taxText = QStringLiteral(" налог \"%1\" ").arg(tax.value(QStringLiteral("DESCR_")));
            }
            if (take && !rule.DeductFrom.isEmpty()) {
                // An ИНН not in the book falls back to the turnover's own counterparty. The
                // deduction lowers what was presented: 1000 less a tax of 130 leaves 870. At this
                // point the КОСГУ is only the one fixed by the rule, since the fallback from the
                // analytics comes later.
                const int from = partyByInn.value(rule.DeductFrom, kag);
                if (from != 0) {
                    if (!rows.Edit(from, kosguId, detail) || !rows.Add("SUMMESPRE_", -t.Sum)) {
                        ok = false;
                        // Leaves only the loop over turnovers; the cleared ok then stops the
                        // remaining passes.
                        break;
                    }
                    QString line = QStringLiteral("Вычтен НДФЛ - ") + Amount(t.Sum);
                    if (kosgu.contains(kosguId))
                        line += QStringLiteral(", КОСГУ ") + kosgu.value(kosguId).value(QStringLiteral("CODE_"));
                    if (details.contains(detail))
                        line += QLatin1Char('.') + details.value(detail).value(QStringLiteral("CODE_"));
                    say(line);
                }
            }
            static const char* const verbs[] = {"", "Предъявлено - ", "Оплачено - ", "Списана кредиторская задолженность - ",
                                                "Списана дебиторская задолженность - "};
            if (rule.Group >= 1 && rule.Group <= 4)
                say(QString::fromUtf8(verbs[rule.Group]) + Amount(t.Sum) + QStringLiteral(" (#%1 %2)").arg(i).arg(rule.Line) + taxText);
            if (!take)
                continue;
            if (kosguId == 0)
                if (const int k = level(corr, kosguKind); k >= 0) {
                    // For 304.05 and 401 the corresponding КОСГУ is taken as it is. For other
                    // accounts the settings book translates the first six characters of the own
                    // account, such as 302.21, into a КОСГУ.
                    if (corrCode.contains(QLatin1String("304.05")) || corrCode.contains(QLatin1String("401")))
                        kosguId = anl(false, k);
                    else if (const int s = FirstIdWith(settings, QStringLiteral("CODE_"), ownCode.left(6)))
                        kosguId = settings.value(s).value(QStringLiteral("IDRKOSGU_")).toInt();
                }
            // A rule outside groups 1 to 4 writes no amount of its own, though its deduction, if
            // it has one, has been made by now.
            if (rule.Group < 1 || rule.Group > 4)
                continue;
            static const char* const columns[] = {"", "SUMMESPRE_", "SUMMESOPL_", "SUMSPIS_", "SUMSPIS_"};
            // Both kinds of write-off share SUMSPIS_, receivables with the sign reversed. An
            // opening balance of -40 with 40 of receivables written off closes at -40 - (-40) = 0.
            if (!rows.Edit(kag, kosguId, detail) || !rows.Add(columns[rule.Group], rule.Group == 4 ? -t.Sum : t.Sum)) {
                ok = false;
                break;
            }
            ++result.Turnovers;
        }
    }
    docRows->First();
    docRows->SetControlsEnabled(true);
    if (!ok) {
        // Rows posted before the failure stay in the document; the balances are not recomputed.
        result.Error = QStringLiteral("Строку документа не удалось записать");
        return result;
    }
    TransferDebtsBalances(document);
    result.Ok = true;
    return result;
}

// Considers posted documents of the given kind and the same legal entity, both dates included, and
// never the document itself. Returns 0 when there is none or the journal cannot be opened.
int LatestPostedDocument(TDocument* document, const cds::Value& kindId, const QDate& from, const QDate& to)
{
    const int ownId = RefIdOf(document->JournalValue(QStringLiteral("_ID_")));
    int latest = 0;
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), -1);
    journal.AddFieldCondition(QStringLiteral("_IDCODE_"), kindId);
    journal.AddFieldCondition(QStringLiteral("_IDURL_"), document->JournalValue(QStringLiteral("_IDURL_")));
    journal.AddFieldCondition(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
    const int kag = RefIdOf(document->JournalValue(QStringLiteral("_IDKAG_")));
    // A document without an institution is not narrowed by one, so another institution's document
    // may be chosen.
    if (kag != 0)
        journal.AddFieldCondition(QStringLiteral("_IDKAG_"), cds::Value(kag));
    if (!journal.IsReady || !journal.Open())
        return 0;
    // The latest in the order of date, time, institution, number and id.
    QString best;
    for (journal.First(); journal.Fetch();) {
        const QDate d = journal.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
        const int id = RefIdOf(journal.GetFieldValue(QStringLiteral("_ID_")));
        if (id == ownId || !d.isValid() || d < from || d > to)
            continue;
        // The parts are laid out so that comparing text gives the wanted order. The number is
        // padded on the left with spaces to 20 characters, which puts 9 before 10, and the id,
        // padded with zeros, settles remaining ties.
        const QString key = d.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('|')
                            + DataLayer::ValueText(journal.GetFieldValue(QStringLiteral("_DOCTIME_"))).trimmed()
                            + QStringLiteral("|%1|").arg(RefIdOf(journal.GetFieldValue(QStringLiteral("_IDKAG_"))), 10, 10, QLatin1Char('0'))
                            + DataLayer::ValueText(journal.GetFieldValue(QStringLiteral("_DOCNUM_"))).trimmed().rightJustified(20, QLatin1Char(' '))
                            + QStringLiteral("|%1").arg(id, 10, 10, QLatin1Char('0'));
        if (key > best) {
            best = key;
            latest = id;
        }
    }
    return latest;
}

// Returns the id of the document the openings came from, 0 when none was found. The closing
// balances are recomputed in either case.
int TransferDebtsBalances(TDocument* document)
{
    if (!document || !document->JournalRecord || !document->Rows)
        return 0;
    TDnDataSet* rows = document->Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    QDate date = document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const bool january = date.isValid() && date.month() == 1;
    // A January document continues from the previous year: for January 2024 the search runs from 1
    // January to 31 December 2023. For other months it runs from 1 January of the same year to the
    // document's own date.
    if (january)
        date = QDate(date.year() - 1, 12, 31);
    int latest = 0;
    if (date.isValid() && !IsZeroDate(date))
        latest = LatestPostedDocument(document, document->JournalValue(QStringLiteral("_IDCODE_")), QDate(date.year(), 1, 1), date);
    const auto cleared = qScopeGuard([] { TFillProgress::Clear(); });
    rows->SetControlsEnabled(false);
    if (latest) {
        QHash<QString, TMoney> closing;
        TDnDataSet earlier(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kDebtsKind, -1);
        earlier.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(latest));
        if (earlier.IsReady && earlier.Open())
            for (earlier.First(); earlier.Fetch();) {
                const QString key = QStringLiteral("%1|%2|%3")
                                        .arg(RefIdOf(earlier.GetFieldValue(QStringLiteral("_IDKAG_"))))
                                        .arg(RefIdOf(earlier.GetFieldValue(QStringLiteral("_IDKOSGU_"))))
                                        .arg(RefIdOf(earlier.GetFieldValue(QStringLiteral("_IDDKOSGU_"))));
                // If the earlier document repeats a triple, the row read last supplies the
                // balance.
                closing.insert(key, MoneyOf(earlier.GetFieldValue(QStringLiteral("_SUM_"))));
            }
        // A row without counterparty is passed over; the others still take their balances.
        TFillProgress opening(QStringLiteral("Сальдо на начало - "), c->RecordCount());
        qsizetype position = 0;
        for (c->First(); !c->Eof(); c->Next()) {
            opening.Step(++position);
            const int kag = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_")));
            if (kag == 0)
                continue;
            const QString key = QStringLiteral("%1|%2|%3")
                                    .arg(kag)
                                    .arg(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKOSGU_"))))
                                    .arg(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDDKOSGU_"))));
            const auto found = closing.constFind(key);
            // A triple the earlier document does not have keeps the opening balance already in the
            // row.
            if (found == closing.constEnd())
                continue;
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("_SALDOB_"), cds::Value(MoneyToDouble(*found)));
            // In January the carried balance is also the one for the start of the year, so both
            // columns receive it.
            if (january)
                rows->SetFieldValue(QStringLiteral("_SUMJAN1_"), cds::Value(MoneyToDouble(*found)));
            rows->Post();
        }
    }
    TFillProgress closing(QStringLiteral("Сальдо на конец - "), c->RecordCount());
    qsizetype position = 0;
    // Runs after the opening loop because the formula reads SALDOB_. Rows without a counterparty
    // are included here, unlike above.
    for (c->First(); !c->Eof(); c->Next()) {
        closing.Step(++position);
        rows->Edit();
        RecalcDebtsClosing(rows);
        rows->Post();
    }
    c->First();
    rows->SetControlsEnabled(true);
    return latest;
}

}  // namespace Interchange
