// The accounting month close side by side with an independent ledger engine, in one run.
//
// A month of DN_BENCH_CLOSE_ENTRIES posted entries (100,000 by default: sales and costs of both
// activities on 90, other income and expenses of each type on 91) and DN_BENCH_CLOSE_DEFERRED
// deferred expenses (2,000 by default) with their balances on 97.21 from the month before, on an
// embedded Firebird database made from the program's own dictionary and seed rows. Ours: a
// month-close document prepared and filled by steps 1 to 4 (the month's totals calculated, the
// deferred expenses written off, 90 and 91 closed, the balance reformed). The reference:
// `hledger balance` of 90, 91 and 97 at the end of the month over a journal of the same entries.

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uMonthCloseHRBU.h"
#include "engine/documents/uDocument.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "tDocumentsHost.h"

#include "uBenchMain.h"
#include "uBenchRatios.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <memory>

namespace bClosing {

int EnvCount(const char* name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

const QDate kMonth(2024, 3, 1);

// The configuration with the month posted, made once for the run, and the same entries as an
// hledger journal.
struct TPreparedMonth
{
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int LegalEntity = 0;
    QString Journal;
    QString Error;

    TPreparedMonth()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.filePath(QStringLiteral("close.fdb")));
        Host->SetSuppressMessages(true);
        if (!Host->Open(true)) {
            Error = Host->Error;
            return;
        }
        LegalEntity = Host->AddLegalEntity(QStringLiteral("ЗМ-"), QString());
        const int entries = EnvCount("DN_BENCH_CLOSE_ENTRIES", 100000), deferred = EnvCount("DN_BENCH_CLOSE_DEFERRED", 2000);

        QList<QVariantMap> goodsRows, itemRows, deferredRows;
        for (int g = 0; g < 50; ++g)
            goodsRows << QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("Б-%1").arg(g)}, {QStringLiteral("DESCR_"), QStringLiteral("Товар %1").arg(g)},
                                     {QStringLiteral("ELEMENT_"), QStringLiteral("1")}};
        for (int t = 0; t < 3; ++t)
            itemRows << QVariantMap{{QStringLiteral("DESCR_"), QStringLiteral("Статья %1").arg(t)}, {QStringLiteral("ENVDTYPE_"), QString::number(t)},
                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")}};
        const QList<int> goods = Host->AddRows(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), goodsRows);
        const QList<int> items = Host->AddRows(QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"), itemRows);
        const int expense = AccountIdByCode(QStringLiteral(" 91.02"));
        for (int d = 0; d < deferred; ++d)
            deferredRows << QVariantMap{{QStringLiteral("DESCR_"), QStringLiteral("РБП %1").arg(d)},
                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                        {QStringLiteral("SPR_"), QString::number(d % 3 == 0 ? 1 : d % 3 == 1 ? 0 : 2)},
                                        {QStringLiteral("SPISBDATE_"), QDate(2024, 2, 1).addDays(d % 20)},
                                        {QStringLiteral("SPISEDATE_"), QDate(2025, 1, 31).addDays(-(d % 40))},
                                        {QStringLiteral("SUMRASH_"), 12000.0 + d},
                                        {QStringLiteral("IDACCBU_"), expense},
                                        {QStringLiteral("IDANL1BU_"), items.value(d % 3)}};
        const QList<int> expenses = Host->AddRows(QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ"), deferredRows);
        if (goods.size() != 50 || items.size() != 3 || expenses.size() != deferred) {
            Error = QStringLiteral("the reference books were not written");
            return;
        }

        // The book: accounts at the positions of their ids, as the seeded chart numbers them.
        TTotalsBook book;
        {
            TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
            if (!chart.Open()) {
                Error = QStringLiteral("the chart does not open");
                return;
            }
            for (chart.ctClientDataSet1->First(); !chart.ctClientDataSet1->Eof(); chart.ctClientDataSet1->Next()) {
                const int id = RefIdOf(chart.GetFieldValue(QStringLiteral("_ID_")));
                if (id <= 0)
                    continue;
                if (int(book.Accounts.size()) < id)
                    book.Accounts.resize(size_t(id));
                book.Accounts[size_t(id - 1)].Code = chart.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
            }
        }
        QFile journal(Dir.filePath(QStringLiteral("month.journal")));
        if (!journal.open(QIODevice::WriteOnly | QIODevice::Text)) {
            Error = QStringLiteral("the journal is not written");
            return;
        }
        QTextStream out(&journal);
        auto add = [&](const QDate& date, const QString& debit, int dtAnl, const QString& credit, int ctAnl, TMoney amount) {
            TBookEntry e;
            e.Date = date;
            e.Debit = debit;
            e.Credit = credit;
            e.DtAnl[0] = dtAnl;
            e.CtAnl[0] = ctAnl;
            e.Amount = amount;
            e.LegalEntity = LegalEntity;
            book.Entries.push_back(e);
            const QString sum = MoneyText(amount, 2);
            auto name = [](const QString& code, int anl) { return anl ? code + QLatin1Char(':') + QString::number(anl) : code; };
            out << date.toString(Qt::ISODate) << " e\n    " << name(debit, dtAnl) << "  " << sum << "\n    " << name(credit, ctAnl)
                << "  -" << sum << "\n\n";
        };
        const QString source = QStringLiteral("83.09");
        for (int d = 0; d < deferred; ++d)
            add(QDate(2024, 2, 10), QStringLiteral("97.21"), expenses.at(d), source, 0, MoneyOf(1200.0 + d));
        for (int i = 0; i < entries; ++i) {
            const QDate date = kMonth.addDays(i % 31);
            const TMoney amount = MoneyOf(100.0 + (i * 37) % 10000 + (i % 100) / 100.0);
            const int g = goods.at(i % goods.size()), item = items.at(i % 3);
            switch (i % 20) {
            case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
                add(date, source, 0, QStringLiteral("90.01.1"), g, amount);
                break;
            case 8: case 9: case 10: case 11: case 12:
                add(date, QStringLiteral("90.02.1"), g, source, 0, amount);
                break;
            case 13: case 14:
                add(date, source, 0, QStringLiteral("90.01.2"), g, amount);
                break;
            case 15: case 16:
                add(date, QStringLiteral("90.02.2"), g, source, 0, amount);
                break;
            case 17: case 18:
                add(date, source, 0, QStringLiteral("91.01"), item, amount);
                break;
            default:
                add(date, QStringLiteral("91.02"), item, source, 0, amount);
            }
        }
        out.flush();
        Journal = journal.fileName();
        TBookkeepingTotals totals;
        if (!book.StoreAndPost(totals, QStringLiteral("bulk")))
            Error = book.Error;
    }
};

// Made on first use, gone before the application is.
std::unique_ptr<TPreparedMonth>& MonthHolder()
{
    static std::unique_ptr<TPreparedMonth> month;
    return month;
}

TPreparedMonth& Month()
{
    if (!MonthHolder())
        MonthHolder() = std::make_unique<TPreparedMonth>();
    return *MonthHolder();
}

void BM_CloseSteps1to4_Firebird(benchmark::State& state)
{
    TPreparedMonth& m = Month();
    if (!m.Error.isEmpty()) {
        state.SkipWithError(m.Error.toUtf8().constData());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        TDocument doc(nullptr, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), 0);
        TDnDataSet* j = doc.JournalRecord;
        j->Insert();
        j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc.KindId));
        j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 3, 31)));
        j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(m.LegalEntity));
        j->Post();
        doc.ConnectId = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
        doc.Rows->ConnectId = doc.ConnectId;
        TMonthCloseHRBU engine;
        QString error;
        if (!engine.Prepare(&doc, &error) || !engine.RunSteps({0, 1, 2, 3}, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        rows = doc.Rows->RecordCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CloseSteps1to4_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HledgerBalance_90_91_97(benchmark::State& state)
{
    TPreparedMonth& m = Month();
    const QString hledger = QStandardPaths::findExecutable(QStringLiteral("hledger"));
    if (!m.Error.isEmpty() || hledger.isEmpty()) {
        state.SkipWithError(hledger.isEmpty() ? "hledger is not installed" : m.Error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(hledger, {QStringLiteral("balance"), QStringLiteral("-f"), m.Journal, QStringLiteral("-e"), QStringLiteral("2024-04-01"),
                          QStringLiteral("^90"), QStringLiteral("^91"), QStringLiteral("^97")});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            state.SkipWithError("hledger failed");
            return;
        }
    }
}
BENCHMARK(BM_HledgerBalance_90_91_97)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bClosing

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_CloseSteps1to4_Firebird", "BM_HledgerBalance_90_91_97",
                            "hledger balance of 90, 91 and 97 over a journal of the same month");
        bClosing::MonthHolder().reset();
    });
}
