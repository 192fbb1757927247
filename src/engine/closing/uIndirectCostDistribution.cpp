/*
 * Spreads each indirect-cost amount of the analysis over its linked base rows and writes the
 * result as posting rows of the document, credit side on the indirect-cost account and debit side
 * on the account the rule or the base row gives. PrepareDistribution must run after the analysis
 * is prepared and before DistributeCosts, because it fixes which analytic slot takes which value.
 * DistributeCosts then drives everything: it sorts the tables, works out the shares and calls
 * AddDistributionRow once per posting. The two share the current amounts row, the current base row
 * and the last written row through members. Rounding differences are settled on that last row.
 */
#include "engine/closing/uIndirectCostDistribution.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uExceptions.h"
#include "engine/closing/uCostTables.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"

#include <cmath>

using CostTables::Round2;

namespace {

QString Money(double v)
{
    return QString::number(v, 'f', 2);
}

// The values of a few columns of a book's elements, by id.
QHash<int, QHash<QString, cds::Value>> BookValues(const QString& key, const QStringList& columns)
{
    QHash<int, QHash<QString, cds::Value>> values;
    TDnDataSet set(nullptr, key);
    // A book that does not open gives an empty map, so later lookups find no item and an empty
    // kind instead of failing.
    if (!set.Open())
        return values;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        // The result is keyed by the bare column name, while the data set is asked for the name
        // wrapped in underscores.
        QHash<QString, cds::Value>& row = values[RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")))];
        for (const QString& col : columns)
            row.insert(col, set.GetFieldValue(QLatin1Char('_') + col + QLatin1Char('_')));
    }
    return values;
}

}  // namespace

namespace uIndirectCostDistribution {

// The base rows linked to each amounts row, in the base's order, found through an index of the
// base by the rule's link built once (a scan of the whole base per amounts row grows with the
// product of both tables).
class TBaseLinks
{
public:
    TBaseLinks(const TIndirectCostAnalysis& analysis, const QList<TCostBaseRow>& base) : FBy(analysis.LinkBy())
    {
        // Indices are appended in ascending order, which keeps each list in the base's order. The
        // base must therefore be sorted before this runs and must not be reordered afterwards.
        for (int i = 0; i < base.size(); ++i) {
            const int key = TIndirectCostAnalysis::LinkKey(FBy, base.at(i));
            FAll << i;
            FByKey[key] << i;
            FByKeyAndKbk[{key, base.at(i).Kbk}] << i;
        }
    }
    // Gives positions in the base list, not rows. When the rule links everything, the КБК is
    // ignored as well. Otherwise an amounts row without КБК takes every row with the same key, and
    // one with a КБК needs both to match.
    QList<int> Of(const TCostSumRow& sum) const
    {
        if (FBy == TIndirectCostAnalysis::TLinkBy::All)
            return FAll;
        const int key = TIndirectCostAnalysis::LinkKey(FBy, sum);
        return sum.Kbk == 0 ? FByKey.value(key) : FByKeyAndKbk.value({key, sum.Kbk});
    }

private:
    TIndirectCostAnalysis::TLinkBy FBy;
    QList<int> FAll;
    QHash<int, QList<int>> FByKey;
    QHash<QPair<int, int>, QList<int>> FByKeyAndKbk;
};

}  // namespace uIndirectCostDistribution

using namespace uIndirectCostDistribution;

// The analysis is a QObject and cannot be copied, so A refers to the caller's object, which must
// outlive this one.
TIndirectCostDistribution::TIndirectCostDistribution(TIndirectCostAnalysis& analysis) : A(analysis) {}

// Keeps the line for the caller in Messages and shows it on the console's monitor when there is a
// console.
void TIndirectCostDistribution::Message(const QString& line)
{
    Messages << line;
    if (TAppConsole* console = AppConsole())
        console->AddMonitorMessage(line);
}

// Outside a budget document the account is returned unchanged. In one, the console looks up the
// counterpart for the document's source of finance, and the given account stands when none is
// found. The result is thus 0 only for an account of 0.
int TIndirectCostDistribution::AccountForDocFinancingSource(int accountId) const
{
    if (!A.Budget || accountId == 0)
        return accountId;
    TAppConsole* console = AppConsole();
    const int own = console ? console->AccountForFinancingSourceId(accountId, A.IFin) : 0;
    return own != 0 ? own : accountId;
}

// Overwrites all the debit positions with those of the given account; 0 means the account lacks
// that analytic. With a natural base this happens again for each posted row, since the account
// changes from row to row.
void TIndirectCostDistribution::DebitPositionsOf(int accountId)
{
    TAccount acc;
    acc.SetAccountId(accountId);
    FDebit.Kbk = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КБК"));
    FDebit.Kosgu = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    FDebit.Podr = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"));
    FDebit.VNom = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    FDebit.Nom = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    FDebit.Sz = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"));
    // The production book takes precedence; the general one counts only when the account has no
    // production items.
    if (FDebit.Sz == 0)
        FDebit.Sz = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"));
    FDebit.Gvr = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"));
}

void TIndirectCostDistribution::PrepareDistribution()
{
    // The positions come from the rule's account as stored, while rows are posted to its
    // counterpart for the source of finance, so both accounts need the same order of analytics.
    DebitPositionsOf(A.Rule.IdOf("IDACCDT_"));
    FCredit.Kbk = A.PosKbk;
    FCredit.Kosgu = A.PosKosgu;
    FCredit.Podr = A.PosPodr;
    FCredit.VNom = A.PosVNom;
    FCredit.Sz = A.PosSpz;
    FCredit.Gvr = A.PosGvr;
    FSpzBook = A.SpzBook;
}

// Writes one posting and returns the rounded amount actually written, or 0 when no row was made,
// so that the caller can add up what is placed. With toSecond the debit goes to the rule's second
// account; with creditOnly the debit side is left unfilled. FSum must be set; FBase may be null.
double TIndirectCostDistribution::AddDistributionRow(bool toSecond, bool creditOnly, double amount)
{
    // Rounding comes before the test for zero, so a share of 0.004 makes no row.
    amount = Round2(amount);
    if (amount == 0 || !FSum)
        return 0;
    const TCostSumRow& s = *FSum;
    // Without a base row an empty one stands in, and its zeros leave the analytic slots as they
    // are.
    const TCostBaseRow b = FBase ? *FBase : TCostBaseRow{};
    const TAllocationRule& rule = A.Rule;
    const bool natural = rule.Flag("ISBRNATUR_");
    // Here c is the credit department and d the debit one. Suppose the amounts row has department
    // 5 and the base row 7: normally both sides get 5, but with ISNOTLINK_ or ISBRSZLNK_ set the
    // debit gets 7. A natural base takes both from the base row instead.
    int c = s.Podr != 0 ? s.Podr : b.Podr;
    int d = 0;
    if (natural) {
        d = b.PodrDop;
        c = b.Podr;
    } else if (!rule.Flag("ISNOTLINK_") && !rule.Flag("ISBRSZLNK_")) {
        d = c;
    } else {
        d = b.Podr;
    }
    int debitAccount = 0;
    std::array<int, 5> debit{};
    if (!creditOnly) {
        if (toSecond) {
            // The second account's analytics come from the rule alone; the values of the amounts
            // and base rows are not filled in for it further down.
            debitAccount = rule.IdOf("IDACCDTE_");
            for (int i = 0; i < 5; ++i)
                debit[size_t(i)] = rule.IdOf(QStringLiteral("IDANL%1DTE_").arg(i + 1).toLatin1().constData());
        } else if (natural) {
            // Each natural base row brings its own account, so the slot positions have to be read
            // again before the debit values are placed.
            debitAccount = AccountForDocFinancingSource(b.AccDt);
            DebitPositionsOf(debitAccount);
        } else {
            debitAccount = AccountForDocFinancingSource(rule.IdOf("IDACCDT_"));
            for (int i = 0; i < 5; ++i)
                debit[size_t(i)] = rule.IdOf(QStringLiteral("IDANL%1DT_").arg(i + 1).toLatin1().constData());
        }
        if (debitAccount == 0) {
            // A base row without an account of its own (made by the department spreading) takes
            // no row: its share is left undistributed and said so.
            Message(QStringLiteral("Распределение косвенных затрат: сумма %1 не распределена - у строки базы "
                                   "(подразделение %2) не указан счет распределения.")
                        .arg(Money(amount))
                        .arg(b.Podr));
            // Remembered apart from the written amounts, so that the final correction does not
            // push this share onto the last row.
            FUnplaced = Round2(FUnplaced + amount);
            return 0;
        }
    }
    TDnDataSet* rows = A.Document->Rows;
    // The number is taken only after the checks above, so a refused amount leaves no gap in the
    // numbering.
    const int npp = FNextNpp++;
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(A.DocumentId));
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(amount));
    // Credit: the indirect-cost account.
    std::array<int, 5> credit{};
    for (int i = 0; i < 5; ++i)
        credit[size_t(i)] = rule.IdOf(QStringLiteral("IDANL%1KZ_").arg(i + 1).toLatin1().constData());
    // Positions count from 1, and 0 means the account has no such analytic. A value fixed by the
    // rule wins, because only an empty slot is filled.
    auto put = [](std::array<int, 5>& a, int pos, int value) {
        if (pos > 0 && a[size_t(pos - 1)] == 0)
            a[size_t(pos - 1)] = value;
    };
    put(credit, FCredit.Kbk, s.Kbk);
    put(credit, FCredit.Kosgu, s.Kosgu);
    put(credit, FCredit.Podr, c);
    put(credit, FCredit.VNom, b.VNom);
    put(credit, FCredit.Sz, s.Spz);
    put(credit, FCredit.Gvr, s.Gvr);
    rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(AccountForDocFinancingSource(rule.IdOf("IDACCKZ_"))));
    for (int i = 0; i < 5; ++i)
        rows->SetFieldValue(QStringLiteral("_IDANL%1KS_").arg(i + 1), cds::Value(credit[size_t(i)]));
    rows->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(s.VidUch));
    if (!creditOnly) {
        if (!toSecond) {
            put(debit, FDebit.Kbk, s.Kbk);
            put(debit, FDebit.Kosgu, s.Kosgu);
            put(debit, FDebit.Podr, d);
            put(debit, FDebit.Nom, b.Nom);
            put(debit, FDebit.VNom, b.VNom);
            // ISBRSZ_ decides whether the debit cost item comes from the base row or is carried
            // over from the amounts row.
            put(debit, FDebit.Sz, rule.Flag("ISBRSZ_") ? b.Sz : s.Spz);
            put(debit, FDebit.Gvr, s.Gvr);
        }
        // Runs after the other values are placed and overwrites the slot even if the rule or a row
        // has filled it. It applies to the second account too.
        if (A.Budget)
            if (TAppConsole* console = AppConsole()) {
                int slot = 0, kosgu = 0;
                console->DefaultKOSGUForAccount(debitAccount, true, slot, kosgu);
                if (slot >= 1 && slot <= 5 && kosgu != 0)
                    debit[size_t(slot - 1)] = kosgu;
            }
        rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(debitAccount));
        for (int i = 0; i < 5; ++i)
            rows->SetFieldValue(QStringLiteral("_IDANL%1BS_").arg(i + 1), cds::Value(debit[size_t(i)]));
    }
    // The exception ends the whole distribution: DistributeCosts catches it and cancels the
    // pending rows.
    if (!rows->Post())
        throw EDnError(QStringLiteral("Строка документа не записана."));
    // Identifies the row that takes the rounding difference once all shares of the amounts row are
    // written.
    FLastRow = rows->ctClientDataSet1->CurrentRecordId();
    FLastSum = amount;
    return amount;
}

// New rows are added after those the document already has; nothing here removes earlier ones. On
// failure it returns false with the reason in error, if given, and leaves the base table
// unwritten.
bool TIndirectCostDistribution::DistributeCosts(QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const TAllocationRule& rule = A.Rule;
    TDnDataSet* rows = A.Document ? A.Document->Rows : nullptr;
    if (!rows || rule.Id == 0)
        return fail(QStringLiteral("Не определено правило распределения!"));
    if (rows->ctClientDataSet1->ReadOnly())
        return fail(QStringLiteral("Документ проведен или заблокирован: строки в него не добавляются."));
    // The part of each amount that is debited in full postings; it stays 1 unless the rule asks
    // for the factor from the header. The negated test below also turns away a value that is not a
    // number.
    double t = 1;
    if (rule.Flag("ISKFNUVD_")) {
        t = A.Document->HeaderValue(QStringLiteral("_SUMNUKFVD_")).toDouble();
        if (!(t > 0 && t <= 1))
            return fail(QStringLiteral("Коэффициент распределения по видам деятельности (не ЕНВД) должен быть больше 0 "
                                       "и не больше 1, а указан %1. Распределение не выполнено.")
                            .arg(QString::number(t, 'f', 2)));
    }
    const double kftr = A.Document->HeaderValue(QStringLiteral("_SUMKFTR_")).toDouble();
    QList<TCostSumRow> sums = A.SumRows();
    QList<TCostBaseRow> base = A.BaseRows();
    // The index orders of the tables.
    std::stable_sort(sums.begin(), sums.end(), [](const TCostSumRow& x, const TCostSumRow& y) {
        return std::tie(x.Kbk, x.Podr, x.Spz, x.Gvr) < std::tie(y.Kbk, y.Podr, y.Spz, y.Gvr);
    });
    std::stable_sort(base.begin(), base.end(), [](const TCostBaseRow& x, const TCostBaseRow& y) {
        return std::tie(x.Kbk, x.Podr, x.VNom) < std::tie(y.Kbk, y.Podr, y.VNom);
    });
    // The results are added up per base row below, so values from an earlier run must be cleared
    // first.
    for (TCostBaseRow& b : base)
        b.SumKz = b.SumKzEnvd = 0;
    const bool limit = rule.Flag("ISBRLIMIT_");
    double e = 0, f = 0;
    // Both totals cover the whole tables, not just linked rows, so the ratio used for the limit is
    // the same for every amounts row.
    if (limit) {
        for (const TCostSumRow& s : sums)
            e += s.SumKz;
        for (const TCostBaseRow& b : base)
            f += b.SumBaza;
    }
    // Only the trade-cost book needs its items' flags and expense kinds, so it is not read for
    // other books.
    const bool itemsOfTrade = FSpzBook == QStringLiteral("СПРАВОЧНИК.СЗ_ИЗДЕРЖЕК_ОБРАЩЕНИЯ");
    const auto items = itemsOfTrade ? BookValues(FSpzBook, {QStringLiteral("ISSPOT"), QStringLiteral("IDVIDRASH")})
                                    : QHash<int, QHash<QString, cds::Value>>{};
    const auto groups = BookValues(QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"), {QStringLiteral("KIND")});
    auto groupKind = [&groups](int id) {
        return DataLayer::ValueText(groups.value(id).value(QStringLiteral("KIND"))).trimmed();
    };
    const TBaseLinks links(A, base);
    // The rows are numbered on from the document's last one, counted here rather than looked up per row.
    FNextNpp = A.Document->NextRowNpp();
    try {
        int number = 0;
        for (const TCostSumRow& s : sums) {
            ++number;
            if (A.Progress)
                A.Progress(QStringLiteral("Выполнено - ") + QString::number(int(double(number) / sums.size() * 100))
                           + QLatin1Char('%'));
            if (s.SumKz == 0)
                continue;
            FSum = &s;
            FBase = nullptr;
            // Reset for each amounts row, so a rounding difference cannot land on a posting made
            // for another one.
            FLastRow = -1;
            FUnplaced = 0;
            const QList<int> linked = links.Of(s);
            double h = 0;
            // The sum of weights: coefficients in mode 1, otherwise ordinary and ENVD base
            // together, so that one amount is split across both parts.
            for (int i : linked)
                h += Mode == 1 ? base.at(i).Koeff : base.at(i).SumBaza + base.at(i).SumEnvd;
            h = Round2(h);
            const double l = s.SumKz;
            double r = l;
            bool regular = true;
            // For trade costs the transport factor touches only items flagged ISSPOT; for other
            // books it applies to every amounts row. With 1000 and a factor of 0.3, r becomes 300
            // and the other 700 is not posted.
            if (s.Spz != 0 && itemsOfTrade) {
                if (items.contains(s.Spz)) {
                    const auto& item = items.value(s.Spz);
                    if (rule.Flag("ISKFTR_") && RefFlagOf(item.value(QStringLiteral("ISSPOT"))))
                        r *= kftr;
                    // Outside mode 1, such an item gets no share by the ordinary base, only by the
                    // ENVD base.
                    if (groupKind(RefIdOf(item.value(QStringLiteral("IDVIDRASH")))) == QStringLiteral("ЕСН"))
                        regular = false;
                }
            } else if (rule.Flag("ISKFTR_")) {
                r *= kftr;
            }
            r = Round2(r);
            // Amounts in the pay and ЕСН groups are exempt from the activity factor and are
            // allocated with full debit postings.
            double tt = t;
            if (tt != 1 && (groupKind(s.Gvr) == QStringLiteral("ОПЛАТА_ТРУДА") || groupKind(s.Gvr) == QStringLiteral("ЕСН")))
                tt = 1;
            double w = 0;
            if (limit && linked.isEmpty()) {
                // Within the base, an amounts row without base rows goes whole to the second account.
                w += AddDistributionRow(true, false, l);
                if (w == 0)
                    Message(QStringLiteral("Распределение косвенных затрат: сумма %1 (статья %2) не распределена.")
                                .arg(Money(l), s.SpzDescr));
                continue;
            }
            // The credit-only row belongs to no single base row; the last linked one supplies the
            // department, if the amounts row has none, and the nomenclature kind.
            if (!linked.isEmpty())
                FBase = &base.at(linked.last());
            // With r = 100 and tt = 0.8, this posts 20.00 on the credit side alone, and the shares
            // below bring the other 80.00.
            if (tt != 1)
                w += AddDistributionRow(false, true, (1 - tt) * r);
            for (int i : linked) {
                TCostBaseRow& b = base[i];
                FBase = &b;
                if (Mode == 1 || (regular && b.SumBaza != 0)) {
                    const double weight = Mode == 1 ? b.Koeff : b.SumBaza;
                    // Zero total weight gives zero shares instead of a division by zero.
                    double share = h == 0 ? 0 : Round2(r / h * weight);
                    share = Round2(tt * share);
                    // When the costs exceed the base, each share is cut in the same ratio and the
                    // excess goes to the second account. With costs of 1000 and a base of 800, k
                    // is 0.8, so a share of 50 becomes 40 and 10.
                    if (limit && e > f) {
                        const double k = f / e;
                        w += AddDistributionRow(false, false, share * k);
                        w += AddDistributionRow(true, false, share * (1 - k));
                    } else {
                        w += AddDistributionRow(false, false, share);
                    }
                    b.SumKz = Round2(b.SumKz + share);
                }
                // The ENVD part of the base is always debited to the second account.
                if (Mode == 0 && b.SumEnvd != 0) {
                    double share = h == 0 ? 0 : Round2(r / h * b.SumEnvd);
                    share = Round2(tt * share);
                    w += AddDistributionRow(true, false, share);
                    b.SumKzEnvd = Round2(b.SumKzEnvd + share);
                }
            }
            // Three equal weights on 100.00 give 33.33 each, 99.99 together; the missing 0.01 is
            // added to the last posting, which becomes 33.34.
            const double rest = Round2(r - w - FUnplaced);
            if (rest != 0 && FLastRow >= 0) {
                rows->ctClientDataSet1->GotoBookmark(cds::Bookmark{FLastRow});
                rows->Edit();
                rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(Round2(FLastSum + rest)));
                rows->Post();
            } else if (rest != 0) {
                // No row could take the amount (no base, or every share rounded to 0).
                Message(QStringLiteral("Распределение косвенных затрат: сумма %1 (подразделение %2, статья %3) "
                                       "не распределена - нет базы распределения.")
                            .arg(Money(rest))
                            .arg(s.Podr)
                            .arg(s.SpzDescr.isEmpty() ? QString::number(s.Spz) : s.SpzDescr));
            }
        }
        FSum = nullptr;
        FBase = nullptr;
        // Sent once, after the last amounts row, so an error in any of them reaches the handlers
        // below before this call.
        if (!rows->ApplyUpdates())
            throw EDnError(QStringLiteral("Строки документа не записаны в базу данных."));
    } catch (const EDnError& ex) {
        rows->CancelUpdates();
        return fail(ex.Message());
    } catch (const std::exception& ex) {
        rows->CancelUpdates();
        return fail(QString::fromUtf8(ex.what()));
    }
    // Reached only after the document rows are stored, so the shares shown in the base table never
    // come from a failed run.
    A.WriteBaseRows(base);
    return true;
}
