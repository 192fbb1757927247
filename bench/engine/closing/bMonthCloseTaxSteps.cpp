// The tax-accounting and PBU 18/02 steps of the month close side by side with their references, in
// one run, on an embedded Firebird database made from the program's own dictionary and seed rows
// with tax accounting kept.
//
// Steps 5 to 17 over a December of DN_BENCH_TAX_ENTRIES posted entries (100,000 by default) of a
// PBU 18/02 legal entity carrying the kinds of tax accounting: revenue, costs, labour, rationed
// advertising, insurance and hospitality, indirect costs, other income and expenses, permanent and
// temporary differences. Ours: a month-close document prepared (the month's totals calculated) and
// filled by steps 5 to 17. The reference: `hledger balance` computing the opening and closing
// balances (hence the turnovers) of the Н accounts for each of the kinds "НУ", "ПР" and "ВР" from
// the journal the posted entries were exported to.
//
// Step 16 over DN_BENCH_TAX_DIFFERENCES totals rows of temporary differences (20,000 by default) on
// the balance-sheet accounts of its groups, of a second legal entity: the step alone, its month's
// totals calculated beforehand and the month's entries already in the working copy, as when it
// runs after steps 1 to 15 (its first run, which reads them, is reported apart). The reference, the raw limit: a plain loop over the same rows in
// memory summing each group's opening, closing balance and turnover.

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uMonthCloseHRBU.h"
#include "engine/closing/uMonthCloseTaxSteps.h"
#include "engine/documents/uDocument.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "tDocumentsHost.h"

#include "uBenchMain.h"
#include "uBenchRatios.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace bMonthCloseTaxSteps {

int EnvCount(const char* name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

const QDate kOpening(2024, 11, 15), kMonth(2024, 12, 1), kClosing(2024, 12, 31);

// The balance-sheet accounts the temporary differences of the second legal entity lie on, and
// their groups in step 16 (0-based, the step's order).
const std::pair<const char*, int> kDifferenceAccounts[] = {
    {"Н01.01", 0}, {"Н07", 3},  {"Н08.01", 4},   {"Н08.04", 7},  {"Н10.01", 10}, {"Н20.01", 11},
    {"Н23.01", 11}, {"Н43", 12}, {"Н21", 13},     {"Н97.21", 14}, {"Н41", 15},    {"Н45", 16},
    {"Н44.01", 17}, {"Н58.01.1", 18}, {"Н58.03", 20}, {"Н96", 21},
};
constexpr int kGroups = 23;

// The configuration with both months posted, made once for the run, and the first month's entries
// exported as a journal.
struct TWorld
{
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Entity = 0, DifferencesEntity = 0;
    QString Journal, Error;
    int Entries = 0, Differences = 0;

    TWorld()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.filePath(QStringLiteral("tax.fdb")));
        Host->SetSuppressMessages(true);
        if (!Host->Open(true)) {
            Error = Host->Error;
            return;
        }
        // Tax accounting kept.
        TDnDataSet* options = Host->DataSetByName(QStringLiteral("OptionsDataSet"));
        if (!options || options->RecordCount() == 0) {
            Error = QStringLiteral("no general options");
            return;
        }
        options->Edit();
        options->SetFieldValue(QStringLiteral("_ISNU_"), cds::Value(QStringLiteral("1")));
        options->Post();
        if (!options->ApplyUpdates() || !TMonthCloseTaxSteps::TaxAccountingKept()) {
            Error = QStringLiteral("tax accounting is not switched on");
            return;
        }
        auto entity = [&](const QString& code) {
            return Host->AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                {{QStringLiteral("CODE_"), code}, {QStringLiteral("DESCR_"), QStringLiteral("Организация ") + code},
                                 {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("ISPBU18_"), QStringLiteral("1")},
                                 {QStringLiteral("ISRNOENVD_"), QStringLiteral("0")}, {QStringLiteral("ISDIRCOST_"), QStringLiteral("0")}});
        };
        Entity = entity(QStringLiteral("НУ-1"));
        DifferencesEntity = entity(QStringLiteral("НУ-2"));

        // The cost items of the expense groups the steps ration, and the item of the sales result.
        QHash<QString, int> groups;
        {
            TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"));
            if (set.Open())
                for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
                    groups.insert(DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_KIND_"))).trimmed(),
                                  RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))));
        }
        const QStringList kinds = {QStringLiteral("ОПЛАТА_ТРУДА"), QStringLiteral("РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ"),
                                   QStringLiteral("ДОБР_СТРАХ_ПО_ДОГ_ДОЛГОСТОЧ_СТРАХ_ЖИЗНИ_РАБОТНИКОВ"),
                                   QStringLiteral("ДОБР_ЛИЧ_СТРАХ_ПРЕД_ОПЛ_МЕД_РАСХ"), QStringLiteral("ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ"), QString()};
        QList<QVariantMap> itemRows;
        for (int k = 0; k < kinds.size(); ++k)
            itemRows << QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("НУ-%1").arg(k)}, {QStringLiteral("DESCR_"), QStringLiteral("Статья %1").arg(k)},
                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("IDVIDRASH_"), groups.value(kinds.at(k), 0)}};
        const QList<int> items = Host->AddRows(QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"), itemRows);
        int salesItem = 0;
        {
            TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"));
            if (set.Open())
                for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
                    if (DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_KIND_"))).trimmed() == QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"))
                        salesItem = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
        }
        if (Entity == 0 || DifferencesEntity == 0 || items.size() != kinds.size() || salesItem == 0 || groups.size() < 5) {
            Error = QStringLiteral("the reference books were not written");
            return;
        }
        const int pay = items.at(0), ad = items.at(1), life = items.at(2), med = items.at(3), hospitality = items.at(4), rent = items.at(5);

        // The first month: its entries, then exported.
        TTotalsBook book;
        auto add = [&](const QDate& date, int entity, const char* debit, int dtAnl, const char* credit, int ctAnl, const char* kind, TMoney amount) {
            for (const char* code : {debit, credit}) {
                const QString c = QString::fromUtf8(code);
                const int id = AccountIdByCode(c.at(0).isDigit() ? QLatin1Char(' ') + c : c);
                if (id == 0) {
                    Error = QStringLiteral("the chart has no account %1").arg(c);
                    return;
                }
                if (int(book.Accounts.size()) < id)
                    book.Accounts.resize(size_t(id));
                book.Accounts[size_t(id - 1)].Code = c;
            }
            TBookEntry e;
            e.Date = date;
            e.Debit = QString::fromUtf8(debit);
            e.Credit = QString::fromUtf8(credit);
            e.DtAnl[0] = dtAnl;
            e.CtAnl[0] = ctAnl;
            e.DtKind = e.CtKind = QString::fromUtf8(kind);
            e.Amount = amount;
            e.LegalEntity = entity;
            book.Entries.push_back(e);
        };
        Entries = EnvCount("DN_BENCH_TAX_ENTRIES", 100000);
        for (int i = 0; i < Entries && Error.isEmpty(); ++i) {
            const QDate date = i % 20 == 0 ? kOpening : kMonth.addDays(i % 31);
            const TMoney amount = MoneyOf(100.0 + (i * 37) % 10000 + (i % 100) / 100.0);
            switch (i % 25) {
            case 0: case 1: case 2: case 3: case 4: case 5: case 6:
                add(date, Entity, "Н41", 0, "Н90.01.1", 0, "НУ", amount * 3);
                break;
            case 7: case 8: case 9: add(date, Entity, "Н90.02", 0, "Н41", 0, "НУ", amount); break;
            case 10: add(date, Entity, "Н26.02", pay, "Н70", 0, "НУ", amount); break;
            case 11: add(date, Entity, "Н44.01", pay, "Н70", 0, "НУ", amount); break;
            case 12: add(date, Entity, "Н26.02", ad, "Н41", 0, "НУ", amount); break;
            case 13: add(date, Entity, "Н44.01", ad, "Н41", 0, "НУ", amount); break;
            case 14: add(date, Entity, "Н26.02", life, "Н41", 0, "НУ", amount); break;
            case 15: add(date, Entity, "Н20.02", med, "Н41", 0, "НУ", amount); break;
            case 16: add(date, Entity, "Н26.02", hospitality, "Н41", 0, "НУ", amount); break;
            case 17: add(date, Entity, "Н20.02", rent, "Н41", 0, "НУ", amount); break;
            case 18: add(date, Entity, "Н25.02", rent, "Н41", 0, "ПР", amount); break;
            case 19: add(date, Entity, "Н91.02", 0, "Н41", 0, "НУ", amount); break;
            case 20: add(date, Entity, "Н41", 0, "Н91.01.1", 0, "НУ", amount); break;
            case 21: add(date, Entity, "Н01.01", 1 + i % 500, "Н70", 0, "ВР", amount); break;
            case 22: add(date, Entity, "Н70", 0, "Н43", 1 + i % 50, "ВР", amount); break;
            case 23: add(date, Entity, "83.09", 0, "99.01.1", salesItem, "", amount); break;
            default: add(date, Entity, "Н90.02", 0, "Н41", 0, "ПР", amount); break;
            }
        }
        TBookkeepingTotals totals;
        if (!Error.isEmpty() || !book.StoreAndPost(totals, QStringLiteral("bulk"))) {
            Error = Error.isEmpty() ? book.Error : Error;
            return;
        }
        Journal = Dir.filePath(QStringLiteral("month.journal"));
        TLedgerJournalExport exporter;
        if (!exporter.WriteFile(Journal)) {
            Error = exporter.Error;
            return;
        }

        // The second legal entity: each row of temporary differences a place of its own (analytic
        // 1), half of them with a balance from November.
        book.Entries.clear();
        Differences = EnvCount("DN_BENCH_TAX_DIFFERENCES", 20000);
        for (int r = 0; r < Differences && Error.isEmpty(); ++r) {
            const char* account = kDifferenceAccounts[r % std::size(kDifferenceAccounts)].first;
            const TMoney amount = MoneyOf(50.0 + (r * 53) % 5000);
            if (r % 2 == 0)
                add(kOpening, DifferencesEntity, account, 1 + r, "Н70", 0, "ВР", amount);
            if (r % 3 == 0)
                add(kMonth.addDays(r % 31), DifferencesEntity, "Н70", 0, account, 1 + r, "ВР", amount * 2);
            else
                add(kMonth.addDays(r % 31), DifferencesEntity, account, 1 + r, "Н70", 0, "ВР", amount);
        }
        if (!Error.isEmpty() || !book.StoreAndPost(totals, QStringLiteral("bulk")))
            Error = Error.isEmpty() ? book.Error : Error;
    }

    // A month-close document of the legal entity at the month's end, its journal record written.
    std::unique_ptr<TDocument> CloseDocument(int entity) const
    {
        auto doc = std::make_unique<TDocument>(nullptr, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), 0);
        TDnDataSet* j = doc->JournalRecord;
        j->Insert();
        j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc->KindId));
        j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(kClosing));
        j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
        j->Post();
        doc->ConnectId = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
        doc->Rows->ConnectId = doc->ConnectId;
        return doc;
    }
};

// Made on first use, gone before the application is.
std::unique_ptr<TWorld>& WorldHolder()
{
    static std::unique_ptr<TWorld> world;
    return world;
}

TWorld& World()
{
    if (!WorldHolder())
        WorldHolder() = std::make_unique<TWorld>();
    return *WorldHolder();
}

void BM_TaxSteps5to17_Firebird(benchmark::State& state)
{
    TWorld& w = World();
    if (!w.Error.isEmpty()) {
        state.SkipWithError(w.Error.toUtf8().constData());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        auto doc = w.CloseDocument(w.Entity);
        TMonthCloseHRBU engine;
        QString error;
        if (!engine.Prepare(doc.get(), &error) || !engine.RunSteps({4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16}, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        rows = doc->Rows->RecordCount();
    }
    state.counters["entries"] = w.Entries;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_TaxSteps5to17_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HledgerBalanceOfTaxAccountsByKind(benchmark::State& state)
{
    TWorld& w = World();
    const QString hledger = QStandardPaths::findExecutable(QStringLiteral("hledger"));
    if (!w.Error.isEmpty() || hledger.isEmpty()) {
        state.SkipWithError(hledger.isEmpty() ? "hledger is not installed" : w.Error.toUtf8().constData());
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (auto _ : state) {
        // The balances at the end of November and of December (the turnover their difference),
        // by account, for each kind.
        for (const QString& kind : {QStringLiteral("НУ"), QStringLiteral("ПР"), QStringLiteral("ВР")}) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(hledger, {QStringLiteral("-f"), w.Journal, QStringLiteral("balance"), QStringLiteral("--flat"), QStringLiteral("-M"),
                              QStringLiteral("-H"), QStringLiteral("-b"), QStringLiteral("2024-11-01"), QStringLiteral("-e"),
                              QStringLiteral("2025-01-01"), QStringLiteral("^Н"), QStringLiteral("tag:kind=^%1$").arg(kind)});
            if (!p.waitForFinished(-1) || p.exitCode() != 0) {
                state.SkipWithError("hledger failed");
                return;
            }
        }
    }
    state.counters["entries"] = w.Entries;
}
BENCHMARK(BM_HledgerBalanceOfTaxAccountsByKind)->Unit(benchmark::kMillisecond)->Iterations(3);

// The month's totals of the second legal entity, calculated once for both step 16 benchmarks.
struct TDifferencesMonth
{
    std::unique_ptr<TDocument> Doc;
    std::unique_ptr<TMonthCloseHRBU> Engine;
    QString Error;
    double FirstCallMs = -1;
};

TDifferencesMonth& DifferencesMonth()
{
    static TDifferencesMonth month;
    if (!month.Engine && month.Error.isEmpty()) {
        TWorld& w = World();
        if (!w.Error.isEmpty()) {
            month.Error = w.Error;
            return month;
        }
        month.Doc = w.CloseDocument(w.DifferencesEntity);
        month.Engine = std::make_unique<TMonthCloseHRBU>();
        if (!month.Engine->Prepare(month.Doc.get(), &month.Error))
            month.Engine.reset();
    }
    return month;
}

void BM_Step16_Firebird(benchmark::State& state)
{
    TDifferencesMonth& m = DifferencesMonth();
    if (!m.Engine) {
        state.SkipWithError(m.Error.toUtf8().constData());
        return;
    }
    // The first run of a close's steps reads the month's entries into the working copy and indexes
    // the working totals; in a close that has run steps 1 to 15 this is done. Timed apart, once.
    if (m.FirstCallMs < 0) {
        QElapsedTimer first;
        first.start();
        m.Engine->Tax().cmdAction16Execute();
        m.FirstCallMs = double(first.nsecsElapsed()) / 1e6;
    }
    const int before = m.Doc->Rows->RecordCount();
    for (auto _ : state)
        m.Engine->Tax().cmdAction16Execute();
    state.counters["totals_rows"] = World().Differences;
    state.counters["rows_written"] = (m.Doc->Rows->RecordCount() - before) / double(state.iterations());
    state.counters["first_run_ms"] = m.FirstCallMs;
}
BENCHMARK(BM_Step16_Firebird)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Step16RawGroupSums(benchmark::State& state)
{
    TDifferencesMonth& m = DifferencesMonth();
    if (!m.Engine) {
        state.SkipWithError(m.Error.toUtf8().constData());
        return;
    }
    // The same rows in memory: the group of the account (by id), opening, closing and turnover.
    struct TRow
    {
        int Account;
        TMoney Opening, Closing, Turnover;
    };
    std::vector<TRow> rows;
    std::vector<int> groupOf;
    for (const auto& [code, group] : kDifferenceAccounts) {
        const int id = AccountIdByCode(QString::fromUtf8(code));
        if (int(groupOf.size()) <= id)
            groupOf.resize(size_t(id) + 1, -1);
        groupOf[size_t(id)] = group;
    }
    {
        cds::ClientDataSet* set = m.Engine->Totals->MainDataSet->ctClientDataSet1;
        TRegisterFields f;
        if (!f.Bind(set)) {
            state.SkipWithError("the totals rows are not bound");
            return;
        }
        auto money = [](cds::Field* field) { return MoneyOf(field->AsValue().toDouble()); };
        for (set->First(); !set->Eof(); set->Next()) {
            const int account = RefIdOf(f.IdAcc->AsValue());
            if (DataLayer::ValueText(f.VidUch->AsValue()).trimmed() != QStringLiteral("ВР") || account >= int(groupOf.size())
                || groupOf[size_t(account)] < 0)
                continue;
            rows.push_back({account, money(f.RSaldoBDt) - money(f.RSaldoBCt), money(f.RSaldoEDt) - money(f.RSaldoECt),
                            money(f.ROborotDt) - money(f.ROborotCt)});
        }
    }
    for (auto _ : state) {
        std::array<std::array<TMoney, 3>, kGroups> sums{};
        for (const TRow& r : rows) {
            auto& s = sums[size_t(groupOf[size_t(r.Account)])];
            s[0] += r.Opening;
            s[1] += r.Closing;
            s[2] += r.Turnover;
        }
        benchmark::DoNotOptimize(sums);
    }
    state.counters["totals_rows"] = double(rows.size());
}
BENCHMARK(BM_Step16RawGroupSums)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace bMonthCloseTaxSteps

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_TaxSteps5to17_Firebird", "BM_HledgerBalanceOfTaxAccountsByKind",
                            "hledger balance of the Н accounts by kind over the exported journal of the same month");
        reporter.PrintRatio("BM_Step16_Firebird", "BM_Step16RawGroupSums",
                            "a plain in-memory loop summing the same rows by group (the raw limit)");
        bMonthCloseTaxSteps::DifferencesMonth().Engine.reset();
        bMonthCloseTaxSteps::DifferencesMonth().Doc.reset();
        bMonthCloseTaxSteps::WorldHolder().reset();
    });
}
