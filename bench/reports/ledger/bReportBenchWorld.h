#pragma once
// What a benchmark of the ledger report forms runs in: a report database, the shell services, a
// folder for the forms' templates and the workbook's environment over it; messages are gathered into
// Failure instead of being shown.

#include "core/util/uMessageBox.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "reports/fill/tReportFixture.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "core/data/uDnDataSet.h"
#include "windows/references/uAnalitFrame.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

struct TReportBenchWorld
{
    tReports::TReportDb Db{QStringLiteral("INTERBASE")};
    tReports::TTestShell Shell;
    QTemporaryDir Forms;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    QString Failure;

    TReportBenchWorld()
    {
        SetShellServices(&Shell);
        SetMessageBoxPresenter([this](const TMessageBoxRequest& r) {
            Failure += r.Caption + QStringLiteral(": ") + r.Text + QLatin1Char('\n');
            return int(IDOK);
        });
        TDnF1BookEnvironment e;
        e.FormsDir = [this] { return Forms.path() + QLatin1Char('/'); };
        e.DecimalSeparator = [] { return QChar(u'.'); };
        e.HandOverDir = [this] { return Forms.path(); };
        e.ApplicationTitle = [] { return QStringLiteral("Тест"); };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
        if (!Db.Failure.isEmpty())
            Failure = Db.Failure;
    }

    // The template "<code>.vts" of the source tree in the forms folder, registered for the report key.
    void AddTemplate(const QString& key, const QString& code, const QString& description)
    {
        const QString file = code + QStringLiteral(".vts");
        QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/") + file, Forms.filePath(file));
        Db.AddRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"), {{QStringLiteral("_KIND_"), cds::Value(key)},
                                                             {QStringLiteral("_CODE_"), cds::Value(code)},
                                                             {QStringLiteral("_DESCR_"), cds::Value(description)},
                                                             {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))},
                                                             {QStringLiteral("_ISTURNOFF_"), cds::Value(QStringLiteral("0"))}});
    }

    // The journal text written as "book.journal" of the forms folder, the book's entries posted by the
    // bulk road (Failure set when refused) and the report forms registered.
    void WriteJournalAndPost(const QString& journal, TTotalsBook& book)
    {
        QFile j(Forms.filePath(QStringLiteral("book.journal")));
        j.open(QIODevice::WriteOnly);
        j.write(journal.toUtf8());
        j.close();
        TBookkeepingTotals totals;
        totals.Quiet = true;
        if (!book.StoreAndPost(totals, QStringLiteral("bulk")))
            Failure = book.Error;
        RegisterReports();
        RegisterLedgerReports();
    }

    // `count` active-passive accounts without analytics appended to the chart's lines, their codes
    // made of `prefix`, the number in two digits and `suffix`; their codes.
    static QStringList AddCorrespondents(QString& chart, const QString& prefix, const QString& suffix, int count)
    {
        QStringList codes;
        for (int a = 0; a < count; ++a) {
            codes << prefix + QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0')) + suffix;
            chart += QStringLiteral("%1,Счет %1,,0,3,0,0,0,0,0,0,0,0,\n").arg(codes.last());
        }
        return codes;
    }

    // A year of `count` entries of `account` with the accounts `others` on either side at random
    // (amounts of 1 kopeck up to `maxCents`), the chart given as the chart file's lines; the journal
    // tags the account's postings alone with their correspondent ("corr"). Posted as WriteJournalAndPost.
    void PostAccountYear(const QString& chart, const QString& account, const QStringList& others, int count, quint32 seed,
                         qint64 maxCents)
    {
        TTotalsBook book;
        if (!UseChart(chart, book))
            return;
        QString journal;
        QTextStream out(&journal);
        QRandomGenerator random(seed);
        for (int i = 0; i < count; ++i) {
            TBookEntry e;
            e.Date = QDate(2024, 1, 1).addDays(random.bounded(366));
            const QString other = others[random.bounded(others.size())];
            const bool in = random.bounded(2) == 0;
            e.Debit = in ? account : other;
            e.Credit = in ? other : account;
            const qint64 cents = 1 + random.bounded(maxCents);
            e.Amount = MoneyOf(double(cents) / 100);
            const QString money = QString::number(double(cents) / 100, 'f', 2);
            out << e.Date.toString(Qt::ISODate) << " d" << i << "\n    " << account << "  " << (in ? "" : "-") << money
                << " RUB\n        ; corr: " << other << "\n    " << other << "  " << (in ? "-" : "") << money << " RUB\n\n";
            book.Entries.push_back(e);
        }
        out.flush();
        WriteJournalAndPost(journal, book);
    }

    // The chart given as the chart file's lines replaces the database's and is read into book; false
    // with Failure set when the database refused it.
    bool UseChart(const QString& lines, TTotalsBook& book)
    {
        const QString chartFile = Forms.filePath(QStringLiteral("chart.csv"));
        QFile f(chartFile);
        f.open(QIODevice::WriteOnly);
        f.write(lines.toUtf8());
        f.close();
        if (!Db.ReplaceChart(chartFile)) {
            Failure = Db.Failure;
            return false;
        }
        book.ReadChart(chartFile);
        return true;
    }
};

// A form's whole "Отчет" run, timed: the form opened by its menu command, the period typed and the
// form's own settings made by `settings` (untimed), then "Отчет"; the rows of the report table are
// counted as `counter`. The world's messages end the benchmark with an error.
template <typename TForm>
void RunFormBenchmark(benchmark::State& state, TReportBenchWorld& world, int command, const QString& begin, const QString& end,
                      const std::function<void(TForm&)>& settings, const char* counter = "rows")
{
    if (!world.Failure.isEmpty()) {
        state.SkipWithError(world.Failure.toStdString().c_str());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RunReportByNumber(nullptr, command, 0, false);
        auto* form = qobject_cast<TForm*>(tReports::OpenReportForm());
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        form->ctDBEditBDate->setText(begin);
        form->ctDBEditEDate->setText(end);
        settings(*form);
        state.ResumeTiming();
        form->cmdGetReport->trigger();
        state.PauseTiming();
        rows = form->ReportTable->RecordCount();
        tReports::CloseReportWindows();
        state.ResumeTiming();
    }
    state.counters[counter] = rows;
    if (!world.Failure.isEmpty())
        state.SkipWithError(world.Failure.toStdString().c_str());
}

// The settings of a form with an analytic frame: the account typed into it.
template <typename TForm>
std::function<void(TForm&)> TypedAccount(const QString& account)
{
    return [account](TForm& form) {
        form.ctAnalitFrame->TypeAccountCode(account);
        form.ApplicationEvents1Idle();
    };
}

// An accounting engine (hledger, ledger) run with the arguments, timed, under a UTF-8 locale (the
// journals are UTF-8; hledger reads a file in the locale's encoding); the lines of its output are
// counted.
inline void RunEngineBenchmark(benchmark::State& state, const QString& engine, const QStringList& args)
{
    if (QStandardPaths::findExecutable(engine).isEmpty()) {
        state.SkipWithError((engine + QStringLiteral(" is not installed")).toStdString().c_str());
        return;
    }
    // The engine's own processor time, which the benchmark's CPU column (this process's) leaves out.
    auto childSeconds = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double before = childSeconds();
    int lines = 0;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(engine, args);
        p.waitForFinished(-1);
        lines = int(p.readAllStandardOutput().count('\n'));
    }
    state.counters["lines"] = lines;
    state.counters["engine_cpu_ms"] = (childSeconds() - before) * 1000 / double(state.iterations());
}

// hledger run with the arguments, timed; the lines of its output are counted.
inline void RunHledgerBenchmark(benchmark::State& state, const QStringList& args)
{
    RunEngineBenchmark(state, QStringLiteral("hledger"), args);
}

// The suppliers' book of the ledger benchmarks: accounts 10..49, each a group of two sub-accounts,
// active, passive or both, and the suppliers' account 60 with its sub-account 60.01 kept by 2,000
// counterparties; the books of counterparties and currencies in the catalogue.
struct TSuppliersBook
{
    static constexpr int kCounterparties = 2000;
    // The catalogue ids of the counterparties' and the currencies' books.
    static constexpr int kCounterpartyBook = 40;
    static constexpr int kCurrencyBook = 405;
    QStringList SubAccounts;
    std::vector<int> Counterparties;

    // The books and the chart made in the world's database, the chart read into `book`; false with
    // the world's Failure set.
    bool Make(TReportBenchWorld& world, TTotalsBook& book)
    {
        for (const auto& [id, key, name] : {std::tuple{kCounterpartyBook, "СПРАВОЧНИК.КОНТРАГЕНТЫ", "Контрагенты"},
                                            std::tuple{kCurrencyBook, "СПРАВОЧНИК.ВАЛЮТА", "Валюты"}})
            world.Db.AddCatalogueBook(id, QString::fromUtf8(key), QString::fromUtf8(name));
        for (int k = 1; k <= kCounterparties; ++k)
            Counterparties.push_back(world.Db.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                                     {{QStringLiteral("_CODE_"), cds::Value(QStringLiteral("%1").arg(k, 5, 10, QLatin1Char('0')))},
                                                      {QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Поставщик %1").arg(k))},
                                                      {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                                                      {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}}));
        QString chart = QStringLiteral("code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
                                       "60,Расчеты с поставщиками,,1,3,0,0,0,0,0,0,0,0,\n"
                                       "60.01,Расчеты с поставщиками,60,0,3,0,0,0,40,0,0,0,0,\n");
        for (int a = 10; a < 50; ++a) {
            const QString code = QString::number(a);
            chart += QStringLiteral("%1,Счет %1,,1,%2,0,0,0,0,0,0,0,0,\n").arg(code).arg(1 + a % 3);
            for (int s = 1; s <= 2; ++s) {
                const QString sub = code + QStringLiteral(".0") + QString::number(s);
                chart += QStringLiteral("%1,Субсчет %1,%2,0,%3,0,0,0,0,0,0,0,0,\n").arg(sub, code).arg(1 + a % 3);
                SubAccounts << sub;
            }
        }
        return world.UseChart(chart, book);
    }

    // Entry i of a seeded year: a day of the year, two different sub-accounts, one entry in four
    // settling with a supplier (every other of them on the credit of 60.01), 1 kopeck to 100,000.00;
    // its amount in kopecks in `cents`.
    TBookEntry Entry(QRandomGenerator& random, int year, int i, qint64& cents) const
    {
        TBookEntry e;
        const QDate first(year, 1, 1);
        e.Date = first.addDays(random.bounded(int(first.daysTo(QDate(year + 1, 1, 1)))));
        const int d = random.bounded(SubAccounts.size());
        e.Debit = SubAccounts[d];
        e.Credit = SubAccounts[(d + 1 + random.bounded(SubAccounts.size() - 1)) % SubAccounts.size()];
        if (i % 4 == 0) {
            const int k = Counterparties[size_t(random.bounded(kCounterparties))];
            if (i % 8 == 0) {
                e.Credit = QStringLiteral("60.01");
                e.CtAnl[0] = k;
            } else {
                e.Debit = QStringLiteral("60.01");
                e.DtAnl[0] = k;
            }
        }
        cents = 1 + random.bounded(10000000);
        e.Amount = MoneyOf(double(cents) / 100);
        return e;
    }
};
