/*
 * Works out year-end closing rows for a document and writes them in one transaction. Run() checks
 * the document, loads the chart and the shared ids, and then takes one of two paths: kinds 0 to 3
 * go code by code through CloseAccountForYearEnd(), while kinds 4 and 5 net all balances against
 * the header account in CloseAllAccounts(). Both paths only append to Rows, and WriteRows() then
 * numbers and stores them. Balances are net debit throughout, and the sign and side of each row
 * are chosen so that it offsets the balance or, for kind 5, builds it up.
 */
#include "engine/closing/uYearEndClosing.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uCostTables.h"
#include "engine/documents/uDocument.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uWriteUnit.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "shell/console/uAppConsole.h"

#include <QHash>
#include <cmath>
#include <exception>
#include <map>

using CostTables::Round2;

namespace {

QString Text(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

// Reference ids for the two sides of an entry; 0 means the setting names none for that side.
struct TKosguSetting
{
    int Debit = 0, Credit = 0;
};

}  // namespace

// The list is indexed by Kind, so its order must match TKind.
const QStringList& TYearEndClosing::KindCaptions()
{
    static const QStringList captions{QStringLiteral("Закрытие счетов в конце года"),
                                      QStringLiteral("Зарытие счетов группы 500 в конце года"),
                                      QStringLiteral("Закрытие счетов А17 и А18 в конце года"),
                                      QStringLiteral("Закрытие счетов сметы"),
                                      QStringLiteral("Закрытие всех счетов"),
                                      QStringLiteral("Формирование сальдо")};
    return captions;
}

QStringList TYearEndClosing::KindCodes(int kind)
{
    switch (kind) {
    case YearResults:
        return {QStringLiteral("401.10"), QStringLiteral("401.20"), QStringLiteral("210.02"), QStringLiteral("304.04"),
                QStringLiteral("304.05")};
    case Stages:
        return {QStringLiteral("501.10"), QStringLiteral("502.10"), QStringLiteral("503.10"), QStringLiteral("504.10"),
                QStringLiteral("506.10"), QStringLiteral("507.10"), QStringLiteral("508.10")};
    case OffBalance:
        // The leading space is part of the code looked up in the chart; comparisons elsewhere use
        // the trimmed form.
        return {QStringLiteral(" 18"), QStringLiteral(" 17")};
    case Estimate:
        return {QStringLiteral("СМТ"), QStringLiteral("РОФ"), QStringLiteral("СОФ"), QStringLiteral("ИДФ"), QStringLiteral("ДПИ")};
    default:
        return {};
    }
}

// One hook shared by all instances, which stays set until it is replaced. An empty function means
// no call.
std::function<void()>& TYearEndClosing::BeforeWriteHook()
{
    static std::function<void()> hook;
    return hook;
}

// Blank and "БТ" give 1 in both modes. With kosguBySource only "ПД" (2) and "ЦС" (3) are added;
// otherwise the place in the list plus 2 is the answer, so "ВБ" gives 2 and "МС" gives 7.
// Reordering the list would change the target accounts.
int TYearEndClosing::TargetOfSource(const QString& source, bool kosguBySource)
{
    const QString s = source.trimmed();
    if (s.isEmpty() || s == QStringLiteral("БТ"))
        return 1;
    if (kosguBySource) {
        if (s == QStringLiteral("ПД"))
            return 2;
        if (s == QStringLiteral("ЦС"))
            return 3;
        return 0;
    }
    static const QStringList others{QStringLiteral("ВБ"), QStringLiteral("ВР"), QStringLiteral("СГ"), QStringLiteral("СИ"),
                                    QStringLiteral("БИ"), QStringLiteral("МС")};
    const int i = int(others.indexOf(s));
    return i < 0 ? 0 : i + 2;
}

// Works on the text alone, without asking whether the account exists. "502.30" gives "502.20",
// "502.10" gives an empty string, and "502.50" gives "-", since stages 2 to 4 are the ones that
// have a predecessor here. The caller must keep the empty string and "-" apart.
QString TYearEndClosing::PreviousStageCode(const QString& code)
{
    const QString c = code.trimmed();
    if (c.size() < 5)
        return QStringLiteral("-");
    const QChar stage = c.at(4);
    if (stage == QLatin1Char('1'))
        return QString();
    if (stage < QLatin1Char('2') || stage > QLatin1Char('4'))
        return QStringLiteral("-");
    QString previous = c;
    previous[4] = QChar(stage.unicode() - 1);
    return previous;
}

TYearEndClosing::TYearEndClosing(TDocument* document) : FDocument(document)
{
    if (FDocument && FDocument->Header && FDocument->Header->RecordCount() > 0) {
        bool ok = false;
        const int kind = Text(FDocument->HeaderValue(QStringLiteral("_VID_"))).toInt(&ok);
        // A failed toInt() returns 0, which is also YearResults, so the flag decides: a blank
        // header field gives -1 and Refusal() then turns the fill down.
        Kind = ok ? kind : -1;
    }
}

int TYearEndClosing::HeaderAccount() const
{
    return FDocument && FDocument->Header ? RefIdOf(FDocument->HeaderValue(QStringLiteral("_IDACCBS_"))) : 0;
}

QString TYearEndClosing::Refusal()
{
    if (!FDocument || !FDocument->Rows || !FDocument->Header)
        return QStringLiteral("Документ не открыт.");
    // The range check comes before Kind is used as an index into KindCaptions() below.
    if (Kind < YearResults || Kind > OpeningBalances)
        return QStringLiteral("Выберите вид документа.");
    if ((Kind == AllAccounts || Kind == OpeningBalances) && HeaderAccount() == 0)
        return QStringLiteral("Заполните счет списания в заголовочной части документа");
    if (Kind == Stages || Kind == OffBalance) {
        // A chart of its own is loaded because FChart is set only while Run() is working.
        TTotalsChart chart;
        chart.Load();
        if (chart.IdByCode(QStringLiteral(" 00")) == 0)
            return QStringLiteral("В плане счетов нет забалансового счета 00, на который закрываются счета \"%1\". "
                                  "Документ не заполнен.")
                .arg(KindCaptions().at(Kind));
    }
    return QString();
}

// Messages keeps the line even when there is no console to show it.
void TYearEndClosing::Note(const QString& line)
{
    const QString text = KindCaptions().value(Kind) + QStringLiteral(": ") + line;
    Messages << text;
    if (TAppConsole* console = AppConsole())
        console->AddMonitorMessage(text);
}

// What is counted depends on the kind: account codes for kinds 0 to 3, single balances for kinds 4
// and 5.
void TYearEndClosing::Step()
{
    ++FDone;
    if (Progress)
        Progress(FDone, FCount);
}

// Returns the first element not marked deleted whose trimmed code equals the one asked for. A book
// that is not ready or does not open gives 0 as well, so callers cannot tell that from a missing
// code.
int TYearEndClosing::ElementByCode(const QString& book, const QString& code)
{
    TDnDataSet set(nullptr, book);
    if (!set.IsReady)
        return 0;
    set.AddFieldCondition(QStringLiteral("_CODE_"), cds::Value(code));
    if (!set.Open())
        return 0;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        if (Text(set.GetFieldValue(QStringLiteral("_DEL_"))) != QLatin1String("1")
            && Text(set.GetFieldValue(QStringLiteral("_CODE_"))) == code)
            return RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    return 0;
}

// Needs FChart, so Run() sets it first. Ids not found stay 0 and are dealt with where a balance
// needs them.
void TYearEndClosing::LoadIds()
{
    FZero = FChart->IdByCode(QStringLiteral(" 00"));
    // Index 0 holds 401.30.1 and index 6 holds 401.30.7, hence the minus one when a target number
    // is looked up.
    for (int i = 0; i < 7; ++i)
        FTargets[size_t(i)] = FChart->IdByCode(QStringLiteral("401.30.%1").arg(i + 1));
    FZeroKbk = FZeroKosgu = 0;
    // Stages never needs the zero elements: its other side takes either the balance's own
    // analytics or none.
    if (Kind != Stages) {
        FZeroKbk = ElementByCode(QStringLiteral("СПРАВОЧНИК.КБК"), QString(20, QLatin1Char('0')));
        FZeroKosgu = ElementByCode(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("000"));
    }
    TDnDataContext* ctx = DnDataContext();
    FKosguBySource = ctx && ctx->GeneralOption(QStringLiteral("_ISIFIN05_")).trimmed() == QLatin1String("1");
}

namespace {

// The totals at the end of the document date, with the document's legal entity, source of finance
// and currency, for one account (0: all).
void PrepareTotals(TBookkeepingTotals& totals, TDocument* doc, int account)
{
    totals.ClearParams();
    totals.Quiet = true;
    totals.SetIFinFilter(Text(doc->JournalValue(QStringLiteral("_IFIN_"))));
    totals.LegalEntityId = RefIdOf(doc->JournalValue(QStringLiteral("_IDURL_")));
    if (!doc->IsDocDefaultCurrency()) {
        totals.TotalsType = QStringLiteral("В");
        totals.CurrencyId = RefIdOf(doc->JournalValue(QStringLiteral("_IDCUR_")));
    }
    // No start date is given, as the callers read only closing balances from the result.
    totals.PeriodStart = QDate();
    totals.PeriodEnd = doc->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    totals.SetAccountById(account);
    totals.CalculateTotals(false, false);
}

// One balance of the calculated totals: the account, its analytics and the net debit closing
// balance rounded to kopecks.
struct TBalance
{
    int Account = 0;
    std::array<int, 5> Analytics{};
    // Above zero is a debit balance, below zero a credit one: debit 0 and credit 250 give -250.
    double Sum = 0;
};

// Totals that are not open or lack the needed columns give an empty list, the same as an account
// without balances. Zero balances are kept, and the callers skip them.
QList<TBalance> Balances(TBookkeepingTotals& totals)
{
    QList<TBalance> result;
    cds::ClientDataSet* rows = totals.MainDataSet ? totals.MainDataSet->ctClientDataSet1 : nullptr;
    TRegisterFields f;
    if (!rows || !rows->Active() || !f.Bind(rows))
        return result;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TBalance b;
        b.Account = TotalsFields::Int(f.IdAcc);
        for (int i = 0; i < 5; ++i)
            b.Analytics[size_t(i)] = TotalsFields::Int(f.IdAnl[size_t(i)]);
        const TMoney net = TotalsFields::Money(f.RSaldoEDt) - TotalsFields::Money(f.RSaldoECt);
        b.Sum = Round2(MoneyToDouble(net));
        result << b;
    }
    return result;
}

}  // namespace

// Calculates the totals for one code and appends a row for each nonzero balance found. The switch
// chooses the side of the closed account and the target; the code after it fixes the sign and
// fills in both sides.
void TYearEndClosing::CloseAccountForYearEnd(const QString& code)
{
    const int id = FChart->IdByCode(code);
    if (id == 0) {
        Note(QStringLiteral("в плане счетов нет счета %1, он пропущен.").arg(code.trimmed()));
        return;
    }
    TBookkeepingTotals totals;
    PrepareTotals(totals, FDocument, id);
    const QList<TBalance> balances = Balances(totals);

    // The КОСГУ codes, for the side of the results of the year.
    QHash<int, QString> kosguCodes;
    const int kosguBook = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    if (Kind == YearResults) {
        TDnDataSet kosgu(nullptr, QStringLiteral("СПРАВОЧНИК.КОСГУ"));
        if (kosgu.IsReady && kosgu.Open())
            for (kosgu.ctClientDataSet1->First(); !kosgu.ctClientDataSet1->Eof(); kosgu.ctClientDataSet1->Next())
                kosguCodes.insert(RefIdOf(kosgu.GetFieldValue(QStringLiteral("_ID_"))), Text(kosgu.GetFieldValue(QStringLiteral("_CODE_"))));
    }
    // Turns " 17" into "17", the form the comparisons below expect.
    const QString closed = code.trimmed();

    for (const TBalance& b : balances) {
        double a = b.Sum;
        if (a == 0)
            continue;
        // An account the chart does not find gives null here; messages then show its id in place
        // of a code.
        const TTotalsChartAccount* acc = FChart->Find(b.Account);
        const QString accountCode = acc ? acc->Code.trimmed() : QString::number(b.Account);
        bool credit = false;
        int target = 0;
        switch (Kind) {
        case YearResults: {
            if (closed == QStringLiteral("401.10") || closed == QStringLiteral("401.20")) {
                // The second analytic is looked up as a КОСГУ id only when the account really
                // keeps that book there. The test for 0 stops an empty slot from matching a book
                // id of 0.
                const bool kosguSecond = acc && acc->Kinds[1] != 0 && acc->Kinds[1] == kosguBook;
                // Codes starting with 2 are closed on the credit side, the rest on the debit side.
                // A debit balance of 500 with code 211 gives a credit row of 500; a credit balance
                // of 800 with code 131 gives a debit row of 800.
                credit = kosguSecond && kosguCodes.value(b.Analytics[1]).startsWith(QLatin1Char('2'));
            } else if (closed == QStringLiteral("210.02")) {
                credit = true;
            } else if (closed == QStringLiteral("304.04")) {
                // The side follows the sign of the balance, so rows for this account come out
                // positive.
                credit = a > 0;
            }
            const QString source = acc ? acc->IFin.trimmed() : QString();
            const int n = TargetOfSource(source, FKosguBySource);
            if (n == 0) {
                Note(QStringLiteral("счет %1: для источника финансирования \"%2\" нет счета закрытия, сальдо %3 не закрыто.")
                         .arg(accountCode, source, QString::number(a, 'f', 2)));
                // Inside the switch this moves on to the next balance, so the one just reported
                // gets no row.
                continue;
            }
            target = FTargets[size_t(n - 1)];
            if (target == 0) {
                Note(QStringLiteral("в плане счетов нет счета 401.30.%1, сальдо %2 счета %3 не закрыто.")
                         .arg(n)
                         .arg(QString::number(a, 'f', 2), accountCode));
                continue;
            }
            break;
        }
        case Stages: {
            // The side depends on the account and not on the sign of the balance, so the sum of
            // the row may be negative.
            credit = acc && acc->Activity == 1;
            const QString previous = PreviousStageCode(accountCode);
            // Empty means the current year, which closes to " 00"; "-" becomes target 0 and is
            // reported like a previous stage missing from the chart.
            if (previous.isEmpty()) {
                target = FZero;
            } else {
                target = previous == QStringLiteral("-") ? 0 : FChart->IdByCode(previous);
                if (target == 0) {
                    Note(QStringLiteral("для счета %1 в плане счетов нет счета предыдущего этапа%2, сальдо %3 не закрыто.")
                             .arg(accountCode, previous == QStringLiteral("-") ? QString() : QStringLiteral(" ") + previous,
                                  QString::number(a, 'f', 2)));
                    continue;
                }
            }
            break;
        }
        case OffBalance:
            target = FZero;
            credit = closed == QStringLiteral("17");
            break;
        // Reached by Estimate, which leaves the target at 0 and so gives a one-sided row.
        default:
            credit = acc && acc->Activity == 1;
            break;
        }
        // The balance is net debit, so crediting it unchanged clears it, while a debit needs the
        // opposite sign. A balance of 300 becomes a credit of 300 or a debit of -300; a balance of
        // -300 becomes a debit of 300.
        if (!credit)
            a = Round2(-a);

        TYearEndRow row;
        row.Sum = a;
        int& own = credit ? row.CreditAccount : row.DebitAccount;
        std::array<int, 5>& ownAnl = credit ? row.Credit : row.Debit;
        own = b.Account;
        ownAnl = b.Analytics;
        if (Kind != Estimate) {
            int& other = credit ? row.DebitAccount : row.CreditAccount;
            std::array<int, 5>& otherAnl = credit ? row.Debit : row.Credit;
            other = target;
            // Tested before the kind, because Stages can close either to " 00", which gets no
            // analytics, or to a previous stage, which takes over those of the balance. The 401.30
            // accounts get the zero КБК and КОСГУ in their first two slots.
            if (target == FZero)
                otherAnl = {};
            else if (Kind == Stages)
                otherAnl = b.Analytics;
            else
                otherAnl = {FZeroKbk, FZeroKosgu, 0, 0, 0};
        }
        Rows << row;
    }
}

// Nets the balances into groups, then gives each nonzero group one row with the header account
// opposite. Where the second analytic is kept for turnovers only, the balance cannot supply it
// reliably, so it is taken from the settings if they have one.
void TYearEndClosing::CloseAllAccounts()
{
    TDnDataContext* ctx = DnDataContext();
    const bool autonomous = ctx && ctx->GeneralOption(QStringLiteral("_ISAU_")).trimmed() == QLatin1String("1");
    const int k0 = autonomous ? ElementByCode(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("000")) : 0;
    const int header = HeaderAccount();
    // Slot 1 stays 0 here; each row later fills it with the first analytic of its own balance.
    std::array<int, 5> headerAnl{};
    for (int i = 2; i <= 5; ++i)
        headerAnl[size_t(i - 1)] = RefIdOf(FDocument->HeaderValue(QStringLiteral("_IDANL%1BS_").arg(i)));

    TBookkeepingTotals totals;
    PrepareTotals(totals, FDocument, 0);
    const QList<TBalance> balances = Balances(totals);

    // The balances summed by account and analytics, analytic 2 left out where the account keeps
    // it for turnovers only; in the order of account and analytics.
    struct TGroup
    {
        std::array<int, 5> Analytics{};   // of the group's last balance
        double Sum = 0;
    };
    std::map<std::array<int, 6>, TGroup> groups;
    FCount = int(balances.size());
    for (const TBalance& b : balances) {
        // Counted before the skip below, so that progress reaches the full count.
        Step();
        // The header account is the opposite side of the rows and is not closed against itself.
        if (b.Account == header)
            continue;
        const TTotalsChartAccount* acc = FChart->Find(b.Account);
        std::array<int, 6> key{b.Account, b.Analytics[0], b.Analytics[1], b.Analytics[2], b.Analytics[3], b.Analytics[4]};
        // The key starts with the account, so index 2 is the second analytic. Balances of 100 and
        // -40 that differ only there become one group of 60.
        if (acc && acc->TurnoverOnly[1])
            key[2] = 0;
        TGroup& g = groups[key];
        // The other analytics are part of the key and equal across the group, so only the second
        // can depend on which balance came last.
        g.Analytics = b.Analytics;
        // Rounding at each addition keeps binary fractions from piling up, so that a group that
        // cancels out compares equal to zero later.
        g.Sum = Round2(g.Sum + b.Sum);
    }
    if (groups.empty())
        return;

    // The КОСГУ of the sides by account.
    QHash<int, TKosguSetting> settings;
    {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"));
        if (set.IsReady && set.Open())
            for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next()) {
                if (Text(set.GetFieldValue(QStringLiteral("_DEL_"))) == QLatin1String("1"))
                    continue;
                const int account = RefIdOf(set.GetFieldValue(QStringLiteral("_IDACC_")));
                // The first record for an account that is not marked deleted wins; later
                // duplicates are ignored.
                if (account != 0 && !settings.contains(account))
                    settings.insert(account, {RefIdOf(set.GetFieldValue(QStringLiteral("_IDDTKOSGU_"))),
                                              RefIdOf(set.GetFieldValue(QStringLiteral("_IDCTKOSGU_")))});
            }
    }
    // Accounts of stock and fixed assets keep their balances in their registers: not closed here.
    const QList<int> itemBooks{CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ОС")), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")),
                               CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"))};

    for (const auto& [key, g] : groups) {
        if (g.Sum == 0)
            continue;
        const int account = key[0];
        const TTotalsChartAccount* acc = FChart->Find(account);
        bool items = false;
        if (acc)
            for (int kind : acc->Kinds)
                items = items || (kind != 0 && itemBooks.contains(kind));
        if (items)
            continue;
        // A debit balance of 120 is credited to its account when closing and debited when forming
        // opening balances; a credit balance goes the other way round.
        const bool credit = (g.Sum > 0 && Kind == AllAccounts) || (g.Sum < 0 && Kind == OpeningBalances);
        int second = g.Analytics[1];
        if (acc && acc->TurnoverOnly[1]) {
            if (Kind == OpeningBalances && autonomous) {
                second = k0;
            } else {
                auto side = [&](int id) {
                    const auto s = settings.constFind(id);
                    return s == settings.constEnd() ? 0 : (credit ? s->Credit : s->Debit);
                };
                // The account's own setting comes first, then that of its direct parent. If both
                // give 0, the second analytic of the group's last balance stays.
                int kosgu = side(account);
                if (kosgu == 0)
                    kosgu = side(acc->ParentId);
                if (kosgu != 0)
                    second = kosgu;
            }
        }
        TYearEndRow row;
        // The side already carries the sign, so these rows have positive sums.
        row.Sum = Round2(std::fabs(g.Sum));
        const std::array<int, 5> own{g.Analytics[0], second, g.Analytics[2], g.Analytics[3], g.Analytics[4]};
        std::array<int, 5> other = headerAnl;
        other[0] = g.Analytics[0];
        if (credit) {
            row.CreditAccount = account;
            row.Credit = own;
            row.DebitAccount = header;
            row.Debit = other;
        } else {
            row.DebitAccount = account;
            row.Debit = own;
            row.CreditAccount = header;
            row.Credit = other;
        }
        Rows << row;
    }
}

// Numbers the rows, posts them to the document's row set and applies them within one write unit.
// Failures inside the try block, thrown or returned, lead to the same clean-up at the end.
bool TYearEndClosing::WriteRows()
{
    TDnDataSet* rows = FDocument->Rows;
    int npp = FDocument->NextRowNpp();
    for (TYearEndRow& r : Rows)
        r.Npp = npp++;
    bool ok = false;
    QString failure;
    {
        // The inner block ends the unit before the row set is restored below.
        TWriteUnit unit;
        try {
            if (unit.Failed())
                throw std::runtime_error("транзакция не начата");
            for (const TYearEndRow& r : Rows) {
                rows->Insert();
                rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(FDocument->ConnectId));
                rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(r.Npp));
                rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(r.Sum));
                for (const auto& [suffix, account, anl] :
                     {std::tuple{QStringLiteral("BS_"), r.DebitAccount, r.Debit}, std::tuple{QStringLiteral("KS_"), r.CreditAccount, r.Credit}}) {
                    // For a one-sided row the account and analytics fields of the empty side are
                    // not set.
                    if (account == 0)
                        continue;
                    rows->SetFieldValue(QStringLiteral("_IDACC") + suffix, cds::Value(account));
                    for (int i = 0; i < 5; ++i)
                        rows->SetFieldValue(QStringLiteral("_IDANL%1").arg(i + 1) + suffix, cds::Value(anl[size_t(i)]));
                }
                if (!rows->Post())
                    throw std::runtime_error("строка не сохранена");
            }
            // Called inside the try block, so a std::exception thrown by the hook is handled as a
            // failed write.
            if (BeforeWriteHook())
                BeforeWriteHook()();
            ok = rows->ApplyUpdates();
            if (!ok)
                failure = rows->RefusedRecords.join(QLatin1Char('\n'));
        } catch (const std::exception& e) {
            ok = false;
            failure = QString::fromUtf8(e.what());
        }
        // Called on success and failure alike. Its result replaces ok, so a transaction that
        // cannot be completed also counts as a failed write.
        ok = unit.Finish(ok);
    }
    if (!ok) {
        // A throw can leave a row half entered. That edit is cancelled first, then the rows
        // already posted but not stored are dropped.
        if (rows->ctClientDataSet1->State() != cds::DataSetState::Browse)
            rows->ctClientDataSet1->Cancel();
        rows->CancelUpdates();
        // Rows is documented as what was written, so it must be empty after a failure.
        Rows.clear();
        Error = QStringLiteral("Строки документа не записаны в базу данных, документ оставлен как был.");
        if (!failure.trimmed().isEmpty())
            Error += QLatin1Char('\n') + failure.trimmed();
    }
    return ok;
}

// Each run starts with fresh results, so one object can be run again. Messages can hold lines even
// when the result is true, since a balance without a target is reported and passed over.
bool TYearEndClosing::Run()
{
    Rows.clear();
    Messages.clear();
    Error = Refusal();
    if (!Error.isEmpty())
        return false;
    TTotalsChart chart;
    chart.Load();
    // Points to a local object, so it is set back to null on both ways out of the calculation
    // below.
    FChart = &chart;
    FDone = 0;
    FCount = 0;
    LoadIds();
    try {
        if (Kind == AllAccounts || Kind == OpeningBalances) {
            CloseAllAccounts();
        } else {
            FCount = int(KindCodes(Kind).size());
            for (const QString& code : KindCodes(Kind)) {
                CloseAccountForYearEnd(code);
                Step();
            }
        }
    } catch (const std::exception& e) {
        FChart = nullptr;
        // Rows collected before the exception are discarded; nothing has been posted to the
        // document yet.
        Rows.clear();
        Error = QString::fromUtf8(e.what());
        return false;
    }
    FChart = nullptr;
    // Having nothing to close counts as success, and no write unit is started.
    if (Rows.isEmpty())
        return true;
    return WriteRows();
}
