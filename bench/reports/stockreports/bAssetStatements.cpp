// The fixed-asset statements on embedded Firebird over a register of DN_BENCH_ASSET_CARDS cards
// (10,000) with twelve history records each (120,000): every card accepted in October 2024 and
// depreciated monthly, revalued in April 2025, one card in ten moved to another department in
// February 2025. Side by side in one run:
// - the turnover statement ("Оборотная ведомость") of the first quarter of 2025, the form's whole
//   run up to the report table (no sheet is built), against isql-fb computing each card's state at
//   the two dates and the sums by account with one query (and the quarter's value changes by
//   account with a second), and against a plain pass over the same records held in memory (the raw
//   limit);
// - the depreciation statement ("Ведомость износа") of the same quarter against isql-fb giving the
//   opening and closing depreciation per asset;
// - the revaluation statement ("Ведомость переоценки", revalued assets only) as of 01.01.2026, each
//   card's revaluation of 2025 with its value and depreciation before and after summed per asset,
//   against isql-fb picking each card's revaluation record of the year and the record before it and
//   summing them per asset.

#include "bStockBench.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/stockreports/uR2062RepForm.h"
#include "reports/stockreports/uR2063RepForm.h"
#include "reports/stockreports/uR2066RepForm.h"
#include "reports/stockreports/uStockReportsRegistration.h"
#include "reports/workbook/uDNReportCustom.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <unordered_map>

#include <benchmark/benchmark.h>

namespace bAssetStatements {

int Cards()
{
    return BenchSize("DN_BENCH_ASSET_CARDS", 10000);
}

constexpr int kRecordsPerCard = 12;
const QDate kBegin(2025, 1, 1), kEnd(2025, 3, 31);

struct TRecord
{
    int Card;
    QDate Date;
    int Id;
    double Value, Depreciation;
    int Department;
};

struct TWorld : TBenchHostWorld
{
    std::vector<TRecord> Records;   // by card, date and id
    std::vector<int> CardAccounts;  // by card - 1
    int Entity = 0, Account = 0, Revaluation = 0;

    TWorld()
    {
        if (!OpenHost(QStringLiteral("assets.fdb")))
            return;
        Entity = Host->AddLegalEntity(QStringLiteral("ОС-"), QString());
        const int account = Account = AccountIdByCode(QStringLiteral(" 01.01")), depreciation = AccountIdByCode(QStringLiteral(" 02.01"));
        QList<QVariantMap> assets;
        for (int i = 0; i < 100; ++i)
            assets << QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("ОС-%1").arg(i)}, {QStringLiteral("DESCR_"), QStringLiteral("Объект %1").arg(i)},
                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("IDACC_"), account},
                                  {QStringLiteral("IDACCAM_"), depreciation}, {QStringLiteral("AMSPOSOB_"), QStringLiteral("1")}};
        const QList<int> assetIds = Host->AddRows(QStringLiteral("СПРАВОЧНИК.ОС"), assets);
        const QList<int> departments = Host->AddRows(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"),
                                                     {{{QStringLiteral("CODE_"), QStringLiteral("01")}, {QStringLiteral("DESCR_"), QStringLiteral("Цех")}},
                                                      {{QStringLiteral("CODE_"), QStringLiteral("02")}, {QStringLiteral("DESCR_"), QStringLiteral("Склад")}}});
        // The April revaluations are documents of "ПЕРЕОЦЕНКА_ОС" by their one operation.
        const int revaluationKind = Host->KindId(QStringLiteral("ПЕРЕОЦЕНКА_ОС"));
        Revaluation = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("OWNER_"), revaluationKind},
                                                                        {QStringLiteral("DESCR_"), QStringLiteral("Переоценка")},
                                                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                        {QStringLiteral("DEL_"), QStringLiteral("0")}});
        if (assetIds.size() != 100 || departments.size() != 2 || account == 0 || depreciation == 0 || revaluationKind == 0 || Revaluation == 0) {
            Error = QStringLiteral("the books or the chart are not there");
            return;
        }
        TDnStorage* storage = DnDataContext()->Storage();
        auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
        const QString cards = QStringLiteral("INSERT INTO %1 (ID_, IDNOM_, IDACC_, IDURL_, IDSCLAD_, IDMOL_, IDKBK_, IFIN_, CONDITION_, ECOL_, "
                                             "SUMBS_, SUMAM_, SUMOS_, ISPARTIAL_, DEL_) VALUES (?, ?, ?, ?, ?, 0, 0, '', '1', 1, ?, ?, ?, '0', '0')")
                                  .arg(table("РЕГИСТР.ОС"));
        const QString history = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDNOM_, DOCDATE_, DOCTIME_, CONDITION_, ECOL_, SUMBS_, SUMAM_, "
                                               "SUMOS_, IDSCLAD_, IDMOL_, IDURL_, IDKBK_, IFIN_, ISVNPER_, IDHOPER_, DOCNUM_, MARKER_, KOEFF1_, KOEFF2_) "
                                               "VALUES (?, ?, ?, ?, '', '1', 1, ?, ?, ?, ?, 0, ?, 0, '', '0', ?, ?, '1', ?, 1)")
                                    .arg(table("РЕГИСТР.ОС_ОБОРОТЫ"));
        const int n = Cards();
        for (int c = 1; c <= n; ++c) {
            const int asset = assetIds.at(c % 100);
            double value = 12000, amort = 0;
            int department = departments.at(0);
            for (int j = 0; j < kRecordsPerCard; ++j) {
                const QDate date = QDate(2024, 10, 15).addMonths(j);
                if (j == 6)
                    value += 1200;            // April 2025: a revaluation
                if (j == 4 && c % 10 == 0)
                    department = departments.at(1);   // February 2025: a move
                if (j > 0)
                    amort += 100;
                const int id = (c - 1) * kRecordsPerCard + j + 1;
                storage->ExecSQLParams(history, {QVariant(id), QVariant(c), QVariant(asset), QVariant(date), QVariant(value), QVariant(amort),
                                                 QVariant(value - amort), QVariant(department), QVariant(Entity),
                                                 QVariant(j == 6 ? Revaluation : 0), QVariant(QString::number(id)), QVariant(j == 6 ? 1.1 : 0.0)});
                Records.push_back({c, date, id, value, amort, department});
            }
            storage->ExecSQLParams(cards, {QVariant(c), QVariant(asset), QVariant(account), QVariant(Entity), QVariant(department),
                                           QVariant(value), QVariant(amort), QVariant(value - amort)});
            CardAccounts.push_back(account);
            if (c % 2000 == 0 && storage->InTransaction())
                storage->Commit();
        }
        FinishStockBenchWorld();
    }
};

// Times "Отчет" of the form of a menu command over the quarter, every level grouped.
template <typename TForm>
void RunForm(benchmark::State& state, int command)
{
    TWorld& w = BenchWorld<TWorld>();
    RunBenchForm<TForm>(state, w.Error, command, "rows", [&w](TForm& form) {
        form.ctDBEditBDate->setText(kBegin.toString(QStringLiteral("dd.MM.yyyy")));
        form.ctDBEditEDate->setText(kEnd.toString(QStringLiteral("dd.MM.yyyy")));
        form.ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
        for (QCheckBox* box : form.Levels.NoBoxes)
            if (box)
                box->setChecked(false);
        form.IdleStep();
    });
    state.counters["records"] = double(w.Records.size());
}

void BM_TurnoverStatement(benchmark::State& state)
{
    RunForm<TR2062RepForm>(state, 1401);
}

void BM_DepreciationStatement(benchmark::State& state)
{
    RunForm<TR2063RepForm>(state, 1405);
}

// Times isql-fb running the script over the world's database (closed meanwhile), its output thrown away.
void RunIsqlScript(benchmark::State& state, const QString& query)
{
    RunIsqlOver(state, *BenchWorld<TWorld>().Host, BenchWorld<TWorld>().Error, query);
}

// The last record of each card up to a moment, as a correlated lookup.
QString LastRecord(const QString& history, const QString& condition)
{
    return QStringLiteral("(SELECT FIRST 1 H.ID_ FROM %1 H WHERE H.CONNECT_ = C.ID_ AND H.DOCDATE_ %2 ORDER BY H.DOCDATE_ DESC, H.DOCTIME_ DESC, "
                          "H.ID_ DESC)")
        .arg(history, condition);
}

void BM_Isql_StatesAtTwoDatesByAccount(benchmark::State& state)
{
    auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    const QString cards = table("РЕГИСТР.ОС"), history = table("РЕГИСТР.ОС_ОБОРОТЫ");
    RunIsqlScript(state, QStringLiteral("SELECT C.IDACC_, SUM(B.ECOL_), SUM(B.SUMBS_), SUM(E.ECOL_), SUM(E.SUMBS_) FROM %1 C "
                                        "LEFT JOIN %2 B ON B.ID_ = %3 LEFT JOIN %2 E ON E.ID_ = %4 GROUP BY C.IDACC_;\n"
                                        "SELECT C.IDACC_, SUM(IIF(D.DIFF > 0, D.DIFF, 0)), SUM(IIF(D.DIFF < 0, -D.DIFF, 0)) FROM "
                                        "(SELECT CONNECT_, DOCDATE_, SUMBS_ - LAG(SUMBS_, 1, 0) OVER (PARTITION BY CONNECT_ ORDER BY DOCDATE_, "
                                        "DOCTIME_, ID_) AS DIFF FROM %2 WHERE DOCDATE_ <= '2025-03-31') D JOIN %1 C ON C.ID_ = D.CONNECT_ "
                                        "WHERE D.DOCDATE_ >= '2025-01-01' GROUP BY C.IDACC_;")
                             .arg(cards, history, LastRecord(history, QStringLiteral("< '2025-01-01'")),
                                  LastRecord(history, QStringLiteral("<= '2025-03-31'"))));
}

void BM_Isql_DepreciationByAsset(benchmark::State& state)
{
    auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    const QString cards = table("РЕГИСТР.ОС"), history = table("РЕГИСТР.ОС_ОБОРОТЫ");
    RunIsqlScript(state, QStringLiteral("SELECT C.IDNOM_, SUM(B.SUMAM_), SUM(E.SUMAM_), SUM(E.SUMBS_) FROM %1 C "
                                        "LEFT JOIN %2 B ON B.ID_ = %3 LEFT JOIN %2 E ON E.ID_ = %4 GROUP BY C.IDNOM_;")
                             .arg(cards, history, LastRecord(history, QStringLiteral("< '2025-01-01'")),
                                  LastRecord(history, QStringLiteral("<= '2025-03-31'"))));
}

void BM_PlainPass_TurnoversByAccount(benchmark::State& state)
{
    TWorld& w = BenchWorld<TWorld>();
    struct TSum
    {
        double Opening = 0, Debit = 0, Credit = 0, Closing = 0;
    };
    for (auto _ : state) {
        std::unordered_map<int, TSum> sums;
        int card = 0;
        double last = 0;
        for (const TRecord& r : w.Records) {
            if (r.Card != card) {
                card = r.Card;
                last = 0;
            }
            if (r.Date > kEnd)
                continue;
            TSum& s = sums[w.CardAccounts[std::size_t(r.Card - 1)]];
            const double diff = r.Value - last;
            if (r.Date < kBegin) {
                s.Opening += diff;
            } else {
                (diff > 0 ? s.Debit : s.Credit) += std::abs(diff);
            }
            s.Closing += diff;
            last = r.Value;
        }
        benchmark::DoNotOptimize(sums.size());
    }
}

// The revaluation statement of the revalued assets on 01.01.2026 (the revaluations of 2025), its
// account filter opened to the world's 01.01.
void BM_RevaluationStatement(benchmark::State& state)
{
    TWorld& w = BenchWorld<TWorld>();
    RunBenchForm<TR2066RepForm>(state, w.Error, 1411, "rows", [&w](TR2066RepForm& form) {
        form.ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
        form.ctDBComboBoxVidNfa->setCurrentText(QStringLiteral("Основные средства"));
        form.IdleStep();
        form.ctRefChoiceFrameAcc->FilterAccountsByCodes({QStringLiteral(" 01"), QStringLiteral("01")});
        form.ctRefChoiceFrameAcc->TakeFoundElement(w.Account);
        for (int i = 0; i < 3; ++i) {
            form.NoBoxes[i]->setChecked(false);
            form.FilterBoxes[i]->setChecked(i == 0);
        }
        form.ctDBCheckBoxIsFull->setChecked(false);
        form.ctDBEditBDate->setText(QStringLiteral("01.01.2026"));
        form.IdleStep();
    });
    state.counters["records"] = double(w.Records.size());
}

void BM_Isql_StatesAroundTheRevaluation(benchmark::State& state)
{
    auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    const QString cards = table("РЕГИСТР.ОС"), history = table("РЕГИСТР.ОС_ОБОРОТЫ");
    // Each record with the one before it on its card; the revaluations of the year that changed the
    // value, summed per account and asset as the statement's rows are.
    RunIsqlScript(state, QStringLiteral("WITH P AS (SELECT O.ID_ FROM %3 O JOIN %4 K ON K.ID_ = O.OWNER_ WHERE K.KIND_ = 'ПЕРЕОЦЕНКА_ОС'), "
                                        "D AS (SELECT CONNECT_, DOCDATE_, IDHOPER_, SUMBS_, SUMAM_, "
                                        "LAG(SUMBS_, 1, 0) OVER (PARTITION BY CONNECT_ ORDER BY DOCDATE_, DOCTIME_, ID_) AS PREVBS, "
                                        "LAG(SUMAM_, 1, 0) OVER (PARTITION BY CONNECT_ ORDER BY DOCDATE_, DOCTIME_, ID_) AS PREVAM "
                                        "FROM %2 WHERE DOCDATE_ <= '2025-12-31') "
                                        "SELECT C.IDACC_, C.IDNOM_, SUM(D.PREVBS), SUM(D.PREVAM), SUM(D.SUMBS_), SUM(D.SUMAM_) FROM D "
                                        "JOIN P ON P.ID_ = D.IDHOPER_ JOIN %1 C ON C.ID_ = D.CONNECT_ "
                                        "WHERE D.DOCDATE_ >= '2025-01-01' AND D.PREVBS <> D.SUMBS_ AND C.IDURL_ = %5 AND C.IDACC_ = %6 "
                                        "AND C.ISPARTIAL_ = '0' GROUP BY C.IDACC_, C.IDNOM_;")
                             .arg(cards, history, table("СПРАВОЧНИК.ОПЕРАЦИИ"), table("СПРАВОЧНИК.ДОКУМЕНТЫ"))
                             .arg(BenchWorld<TWorld>().Entity)
                             .arg(BenchWorld<TWorld>().Account));
}

BENCHMARK(BM_TurnoverStatement)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_StatesAtTwoDatesByAccount)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainPass_TurnoversByAccount)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DepreciationStatement)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_DepreciationByAsset)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RevaluationStatement)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_StatesAroundTheRevaluation)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bAssetStatements

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_TurnoverStatement", "BM_Isql_StatesAtTwoDatesByAccount",
                     "isql-fb's card states at the two dates and the quarter's changes by account");
        r.PrintRatio("BM_TurnoverStatement", "BM_PlainPass_TurnoversByAccount", "a plain pass over the records in memory");
        r.PrintRatio("BM_DepreciationStatement", "BM_Isql_DepreciationByAsset", "isql-fb's opening and closing depreciation per asset");
        r.PrintRatio("BM_RevaluationStatement", "BM_Isql_StatesAroundTheRevaluation",
                     "isql-fb picking each card's state before and after its revaluation of the year");
    });
}
