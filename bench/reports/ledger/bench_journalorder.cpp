// The journal-order form over books of 100,000 posted entries (embedded Firebird), side by side in
// one run:
//  * the journal-order of the bank account 51 by "Дата" over a year of 100,000 entries against 100
//    correspondent accounts (the form's whole "Отчет" run: the totals with the year's entries, the
//    collecting and the writing pass, the running balances, the journal-order built from the
//    program's template and shown), against hledger's daily balance of 51 by correspondent tag of the
//    same entries written as a journal;
//  * the journal-order by "Аналитика" of the settlements account 76 kept by three analytic levels,
//    the counterparties with their groups, over a year of 100,000 entries, against hledger's
//    balance --tree of the same account over the journal the totals tool exports with the analytics
//    as sub-account levels.

#include "bench/reports/ledger/bAnalyticsBenchWorld.h"
#include "bench/uBenchMain.h"
#include "core/references/uAccount.h"
#include "reports/ledger/uR2011RepForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

constexpr int kEntries = 100000;
constexpr int kCorrespondents = 100;

// The journals' book in the catalogue, for the form's journal choice.
void AddJournalsBook(TReportBenchWorld& world)
{
    if (!world.Failure.isEmpty())
        return;
    world.Db.AddCatalogueBook(53, QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("Журналы проводок"));
    world.Db.Host->Reload();
}

struct TBankWorld : TReportBenchWorld
{
    TBankWorld()
    {
        if (!Failure.isEmpty())
            return;
        Db.AddCatalogueBook(405, QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("Валюты"));
        AddTemplate(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДАТЕ"), QStringLiteral("ЖУРНАЛ_ОРДЕР_ДАТА"), QStringLiteral("Журнал-ордер по датам"));
        QString chart = QStringLiteral("code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
                                       "51,Расчетные счета,,0,1,0,0,0,0,0,0,0,0,\n");
        const QStringList others = AddCorrespondents(chart, QStringLiteral("6"), QStringLiteral(".01"), kCorrespondents);
        PostAccountYear(chart, QStringLiteral("51"), others, kEntries, 20240311, 5000000);
        AddJournalsBook(*this);
    }
};

TBankWorld& BankWorld()
{
    static TBankWorld world;
    return world;
}

bAnalyticsBenchWorld::TAnalyticsWorld& AnalyticsWorld()
{
    static bAnalyticsBenchWorld::TAnalyticsWorld world(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_АНАЛИТИКЕ"), QStringLiteral("ЖУРНАЛ_ОРДЕР_АН"),
                                                       QStringLiteral("Журнал-ордер по аналитике"));
    static const bool journals = (AddJournalsBook(world), true);
    Q_UNUSED(journals);
    return world;
}

// The account and detail chosen, every column shown.
std::function<void(TR2011RepForm&)> Choose(const QString& account, const QString& detail, bool groups)
{
    return [account, detail, groups](TR2011RepForm& form) {
        form.ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(account));
        form.ApplicationEvents1Idle();
        form.ctDBComboBoxDetail->setCurrentText(detail);
        form.ApplicationEvents1Idle();
        for (QCheckBox* box : form.ctCheckBoxColumn)
            box->setChecked(true);
        form.ctCheckBoxWithGr[0]->setChecked(groups);
    };
}

void BM_JournalOrderByDate(benchmark::State& state)
{
    RunFormBenchmark<TR2011RepForm>(state, BankWorld(), 701, QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"),
                                    Choose(QStringLiteral("51"), QStringLiteral("Дата"), false));
}
BENCHMARK(BM_JournalOrderByDate)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HledgerDailyByCorrespondent(benchmark::State& state)
{
    RunHledgerBenchmark(state, {QStringLiteral("-f"), BankWorld().Forms.filePath(QStringLiteral("book.journal")), QStringLiteral("balance"),
                               QStringLiteral("^51$"), QStringLiteral("--pivot"), QStringLiteral("corr"), QStringLiteral("--daily"),
                               QStringLiteral("-O"), QStringLiteral("csv")});
}
BENCHMARK(BM_HledgerDailyByCorrespondent)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_JournalOrderByAnalytics(benchmark::State& state)
{
    RunFormBenchmark<TR2011RepForm>(state, AnalyticsWorld(), 701, QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"),
                                    Choose(QStringLiteral("76"), QStringLiteral("Аналитика"), true));
}
BENCHMARK(BM_JournalOrderByAnalytics)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HledgerBalanceTree(benchmark::State& state)
{
    RunHledgerBenchmark(state, {QStringLiteral("-f"), AnalyticsWorld().Forms.filePath(QStringLiteral("analytics.journal")), QStringLiteral("balance"),
                               QStringLiteral("--tree"), QStringLiteral("^76(:|$)"), QStringLiteral("-b"), QStringLiteral("2024-01-01"),
                               QStringLiteral("-e"), QStringLiteral("2025-01-01")});
}
BENCHMARK(BM_HledgerBalanceTree)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_JournalOrderByDate", "BM_HledgerDailyByCorrespondent", "hledger daily balance of 51 by correspondent tag");
        reporter.PrintRatio("BM_JournalOrderByAnalytics", "BM_HledgerBalanceTree",
                            "hledger balance --tree of 76 with its analytics as levels");
    });
}
