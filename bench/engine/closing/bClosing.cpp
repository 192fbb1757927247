// The accounting month close side by side with an independent ledger engine, in one run.
//
// A month of DN_BENCH_CLOSE_ENTRIES posted entries (100,000 by default: sales and costs of both
// activities on 90, other income and expenses of each type on 91) and DN_BENCH_CLOSE_DEFERRED
// deferred expenses (2,000 by default) with their balances on 97.21 from the month before, on an
// embedded Firebird database made from the program's own dictionary and seed rows. Ours: a
// month-close document prepared and filled by steps 1 to 4 (the month's totals calculated, the
// deferred expenses written off, 90 and 91 closed, the balance reformed). The reference:
// `hledger balance` of 90, 91 and 97 at the end of the month over a journal of the same entries.
//
// "Провести" of a filled close of DN_BENCH_CLOSE_ROWS rows (5,000 by default) on the same database:
// the written document posted through TDocument::Post (one entry per row by the seeded operation
// "Закрытие месяца", and the totals), against a prepared INSERT loop writing the same entries into
// the journal of entries through the Firebird layer in one transaction.

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uMonthCloseHRBU.h"
#include "engine/documents/uDocument.h"
#include "platform/firebird/uFbClient.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "tDocumentsHost.h"
#include "uCloseBench.h"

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

using uCloseBench::EnvCount;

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
    QList<int> Goods, Items;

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
        Goods = goods;
        Items = items;

        // The book: accounts at the positions of their ids, as the seeded chart numbers them.
        TTotalsBook book;
        Error = uCloseBench::ChartIntoBook(book);
        if (!Error.isEmpty())
            return;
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
        uCloseBench::StartClose(doc, m.LegalEntity, QDate(2024, 3, 31));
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

int CloseRows()
{
    return EnvCount("DN_BENCH_CLOSE_ROWS", 5000);
}

// The seeded business operation "Закрытие месяца" of the month-close documents.
int CloseOperation(TPreparedMonth& m)
{
    const int kind = m.Host->KindId(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));
    TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
    if (!ops.Open())
        return 0;
    for (ops.ctClientDataSet1->First(); !ops.ctClientDataSet1->Eof(); ops.ctClientDataSet1->Next())
        if (RefIdOf(ops.GetFieldValue(QStringLiteral("_OWNER_"))) == kind &&
            ops.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == QStringLiteral("Закрытие месяца"))
            return RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
    return 0;
}

// A written, unposted close of the month with rows like those a fill of 90 and 91 makes: sales
// results of each item of goods to 90.09, other income and expenses of each item to 91.09, both
// results to 99.01.1, one entry each; its id, 0 with the reason in `error`.
int FilledClose(TPreparedMonth& m, int operation, QString* error)
{
    TDocument doc(nullptr, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), 0);
    TDnDataSet* j = doc.JournalRecord;
    j->Insert();
    j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc.KindId));
    j->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.KindJournalId));
    j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 3, 31)));
    j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("ЗМ-Б")));
    j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(m.LegalEntity));
    j->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(operation));
    j->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")));
    j->Post();
    doc.ConnectId = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
    doc.Header->Insert();
    doc.Header->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.ConnectId));
    doc.Header->SetFieldValue(QStringLiteral("_ACTIONS_"), cds::Value(QStringLiteral("[1][2]")));
    doc.Header->Post();
    doc.Rows->ConnectId = doc.ConnectId;
    const int a9009 = AccountIdByCode(QStringLiteral(" 90.09")), a9101 = AccountIdByCode(QStringLiteral(" 91.01")),
              a9102 = AccountIdByCode(QStringLiteral(" 91.02")), a9109 = AccountIdByCode(QStringLiteral(" 91.09")),
              a99 = AccountIdByCode(QStringLiteral(" 99.01.1")), a90011 = AccountIdByCode(QStringLiteral(" 90.01.1")),
              a90021 = AccountIdByCode(QStringLiteral(" 90.02.1"));
    if (!a9009 || !a9101 || !a9102 || !a9109 || !a99 || !a90011 || !a90021) {
        *error = QStringLiteral("the chart lacks an account of the close");
        return 0;
    }
    TDnDataSet* rows = doc.Rows;
    rows->SetControlsEnabled(false);
    for (int i = 0; i < CloseRows(); ++i) {
        int debit = 0, credit = 0, debitAnl = 0, creditAnl = 0;
        switch (i % 5) {
        case 0: debit = a90011; debitAnl = m.Goods.at((i / 5) % m.Goods.size()); credit = a9009; break;
        case 1: debit = a9009; credit = a90021; creditAnl = m.Goods.at((i / 5) % m.Goods.size()); break;
        case 2: debit = a9101; debitAnl = m.Items.at(i % 3); credit = a9109; break;
        case 3: debit = a9109; credit = a9102; creditAnl = m.Items.at(i % 3); break;
        default: debit = a9009; credit = a99; break;
        }
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.ConnectId));
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(i + 1));
        rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(100.0 + (i * 37) % 10000 + (i % 100) / 100.0));
        // A text of its own: the posting joins rows of equal accounts, analytics and text into one entry.
        rows->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Закрытие, строка %1").arg(i + 1)));
        rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(debit));
        rows->SetFieldValue(QStringLiteral("_IDANL1BS_"), cds::Value(debitAnl));
        rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(credit));
        rows->SetFieldValue(QStringLiteral("_IDANL1KS_"), cds::Value(creditAnl));
        rows->Post();
    }
    rows->SetControlsEnabled(true);
    doc.RecalcDocSumFromRows(false);
    if (!doc.ApplyDocument()) {
        *error = QStringLiteral("the close is not written");
        return 0;
    }
    return doc.ConnectId;
}

// The entries the last posting wrote, column by column as the journal of entries keeps them.
struct TPostedEntries
{
    QStringList Columns;
    std::vector<TFbRow> Rows;
};

TPostedEntries& LastPosted()
{
    static TPostedEntries entries;
    return entries;
}

void BM_PostClose_Firebird(benchmark::State& state)
{
    TPreparedMonth& m = Month();
    if (!m.Error.isEmpty()) {
        state.SkipWithError(m.Error.toUtf8().constData());
        return;
    }
    const int operation = CloseOperation(m);
    if (operation == 0) {
        state.SkipWithError("no business operation \"Закрытие месяца\"");
        return;
    }
    int entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString error;
        const int id = FilledClose(m, operation, &error);
        if (id == 0) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        TDocument doc(nullptr, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), id);
        state.ResumeTiming();
        const bool posted = doc.Loaded && doc.Post(true);
        state.PauseTiming();
        if (!posted) {
            state.SkipWithError("the close is not posted");
            return;
        }
        // The entries as written, for the INSERT loop; then taken back so that every run posts
        // into the same journal.
        TFbTransaction tr(m.Host->FIBDatabase);
        tr.Start();
        TFbStatement select(m.Host->FIBDatabase, tr);
        select.Prepare(QStringLiteral("SELECT * FROM JURN0002 WHERE CONNECT_ = ?"));
        select.SetParams({id});
        select.Execute();
        TPostedEntries& last = LastPosted();
        last.Columns.clear();
        last.Rows.clear();
        for (int c = 0; c < select.ColumnCount(); ++c)
            last.Columns << select.Column(c).Name;
        while (select.Fetch())
            last.Rows.push_back(select.Row());
        tr.Commit();
        entries = int(last.Rows.size());
        if (!doc.Post(false))
            state.SkipWithError("the close is not unposted");
        state.ResumeTiming();
    }
    state.counters["rows"] = CloseRows();
    state.counters["entries"] = entries;
}
BENCHMARK(BM_PostClose_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertCloseEntries_Firebird(benchmark::State& state)
{
    TPreparedMonth& m = Month();
    const TPostedEntries& posted = LastPosted();
    if (!m.Error.isEmpty() || posted.Rows.empty()) {
        state.SkipWithError("no posted close to copy (run BM_PostClose_Firebird first)");
        return;
    }
    const int idColumn = int(posted.Columns.indexOf(QStringLiteral("ID_")));
    QStringList marks;
    for (int c = 0; c < posted.Columns.size(); ++c)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO JURN0002 (%1) VALUES (%2)").arg(posted.Columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // Ids far above those of the configuration; the copies are taken out after each run.
    const qint64 firstId = 900000000;
    for (auto _ : state) {
        {
            TFbTransaction tr(m.Host->FIBDatabase);
            tr.Start();
            TFbStatement statement(m.Host->FIBDatabase, tr);
            statement.Prepare(insert);
            qint64 id = firstId;
            for (const TFbRow& row : posted.Rows) {
                QVariantList values(row.begin(), row.end());
                if (idColumn >= 0)
                    values[idColumn] = ++id;
                statement.SetParams(values);
                statement.Execute();
            }
            tr.Commit();
        }
        state.PauseTiming();
        TFbTransaction tr(m.Host->FIBDatabase);
        tr.Start();
        FbExecute(tr, QStringLiteral("DELETE FROM JURN0002 WHERE ID_ > ?"), {firstId});
        tr.Commit();
        state.ResumeTiming();
    }
    state.counters["entries"] = double(posted.Rows.size());
}
BENCHMARK(BM_InsertCloseEntries_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bClosing

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_CloseSteps1to4_Firebird", "BM_HledgerBalance_90_91_97",
                            "hledger balance of 90, 91 and 97 over a journal of the same month");
        reporter.PrintRatio("BM_PostClose_Firebird", "BM_InsertCloseEntries_Firebird",
                            "a prepared INSERT loop of the same entries through the Firebird layer");
        bClosing::MonthHolder().reset();
    });
}
