// pDnTotals: the bookkeeping totals without a screen. Creates or opens an embedded Firebird
// database or a dBASE folder, loads a chart of accounts and entries from CSV, posts them into
// the totals by a named road, prints the totals of a period as CSV and exports the posted entries
// as an hledger/ledger journal.

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/util/uMessageBox.h"
#include "core/util/uRunFolders.h"
#include "shell/console/uAppConsoleCustom.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "programs/pDnTotals/uTotalsHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

#include <cstdio>

namespace {

// Thirty minutes in milliseconds: 30 * 60 * 1000 = 1,800,000, which fits an int.
constexpr int kPostingLockWaitMs = 30 * 60 * 1000;

// Hands back the exit code itself, so main can end a failed step with a single return. The text
// goes to the error output and stays out of the CSV on the standard output.
int Fail(const QString& text)
{
    QTextStream(stderr) << "pDnTotals: " << text << '\n';
    return 2;
}

}  // namespace

// The steps run in a fixed order: read the CSV files, open the base, write its options, store the
// chart, post the entries, export, print. A step whose option is absent is skipped, and the first
// failure ends the run with code 2. Nothing here undoes earlier steps, so a chart already stored
// is not taken back by main when posting fails later.
int main(int argc, char** argv)
{
    // Has to exist before the parser reads the arguments and before applicationDirPath() is asked
    // for below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pDnTotals"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Бухгалтерские итоги: загрузка, проведение и расчет"));
    p.addHelpOption();
    const QCommandLineOption firebird(QStringLiteral("firebird"), QStringLiteral("База Firebird (файл)"), QStringLiteral("file"));
    const QCommandLineOption dbf(QStringLiteral("dbf"), QStringLiteral("Каталог dBASE"), QStringLiteral("folder"));
    const QCommandLineOption create(QStringLiteral("create"), QStringLiteral("Создать базу с нужными таблицами"));
    const QCommandLineOption chart(QStringLiteral("chart"), QStringLiteral("План счетов (CSV)"), QStringLiteral("file"));
    const QCommandLineOption entries(QStringLiteral("entries"), QStringLiteral("Проводки (CSV)"), QStringLiteral("file"));
    const QCommandLineOption road(QStringLiteral("post"), QStringLiteral("Способ проведения: statements, standalone, bulk"),
                                  QStringLiteral("road"), QStringLiteral("statements"));
    const QCommandLineOption currency(QStringLiteral("default-currency"), QStringLiteral("Валюта учета"), QStringLiteral("id"),
                                      QStringLiteral("1"));
    const QCommandLineOption totalsEnd(QStringLiteral("totals-end"), QStringLiteral("Конец периода итогов (yyyy-mm-dd)"),
                                       QStringLiteral("date"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("Начало периода (yyyy-mm-dd)"), QStringLiteral("date"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Конец периода (yyyy-mm-dd)"), QStringLiteral("date"));
    const QCommandLineOption startTime(QStringLiteral("start-time"), QStringLiteral("Время начала"), QStringLiteral("hh:mm:ss"));
    const QCommandLineOption endTime(QStringLiteral("end-time"), QStringLiteral("Время окончания"), QStringLiteral("hh:mm:ss"));
    const QCommandLineOption type(QStringLiteral("type"), QStringLiteral("Тип строк: С, К или В"), QStringLiteral("type"),
                                  QStringLiteral("С"));
    const QCommandLineOption rowCurrency(QStringLiteral("currency"), QStringLiteral("Валюта строк типа В"), QStringLiteral("id"));
    const QCommandLineOption report(QStringLiteral("report"), QStringLiteral("Итоги: rows, account, analytics"),
                                    QStringLiteral("kind"));
    const QCommandLineOption ruleAccount(QStringLiteral("rule-account"), QStringLiteral("Счет оборота по правилу"),
                                         QStringLiteral("code"));
    const QCommandLineOption ruleCorr(QStringLiteral("rule-corr"), QStringLiteral("Корр. счет оборота по правилу"),
                                      QStringLiteral("code"));
    const QCommandLineOption ruleKind(QStringLiteral("rule-kind"), QStringLiteral("ДО или КО"), QStringLiteral("kind"),
                                      QStringLiteral("ДО"));
    const QCommandLineOption raw(QStringLiteral("raw"), QStringLiteral("Вывести строки REG0001"));
    const QCommandLineOption dictionary(QStringLiteral("dictionary"), QStringLiteral("Каталог словаря данных"),
                                        QStringLiteral("folder"));
    const QCommandLineOption exportJournal(QStringLiteral("export"),
                                           QStringLiteral("Выгрузить проведенные проводки в журнал hledger/ledger (файл)"),
                                           QStringLiteral("file"));
    const QCommandLineOption exportAnalytics(QStringLiteral("export-analytics"),
                                             QStringLiteral("Аналитики в журнале: tags (метки a1..a5) или accounts (субсчета)"),
                                             QStringLiteral("how"), QStringLiteral("tags"));
    // The parser knows only what is added here: an option declared above but left out of this list
    // would be refused as unknown on the command line.
    for (const auto& o : {firebird, dbf, create, chart, entries, road, currency, totalsEnd, from, to, startTime, endTime,
                          type, rowCurrency, report, raw, dictionary, ruleAccount, ruleCorr, ruleKind, exportJournal,
                          exportAnalytics})
        p.addOption(o);
    // Ends the program inside the call on --help or on an unknown option, so those cases do not
    // pass through Fail.
    p.process(app);

    // The program folders of runs that were killed.
    RunFolders::RemoveOrphans(QStringLiteral("pDnTotals"));
    // The two flags are equal both when neither base is named and when both are, so one comparison
    // refuses both mistakes. Past this line exactly one is set, and "not firebird" can be read as
    // dBASE.
    if (p.isSet(firebird) == p.isSet(dbf))
        return Fail(QStringLiteral("укажите одно из --firebird или --dbf"));
    const QString analyticsHow = p.value(exportAnalytics);
    // Checked even when --export is absent; the default "tags" lets such runs through.
    if (analyticsHow != QLatin1String("tags") && analyticsHow != QLatin1String("accounts"))
        return Fail(QStringLiteral("--export-analytics: tags или accounts"));
    // Another program posting into the same totals is waited for: its book may take minutes.
    TAppConsoleCustom::SetLockWaitMs(kPostingLockWaitMs);
    // Questions of the data layer are answered without a screen: refusals go to the error output.
    SetMessageBoxPresenter([](const TMessageBoxRequest& r) {
        // Line breaks inside a message become spaces, so a text broken with CR LF takes one line
        // of the error output.
        QTextStream(stderr) << r.Caption << ": " << QString(r.Text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) << '\n';
        // The same answer is given to every request, whatever buttons it offers, so the run does
        // not stop to wait for a person.
        return IDOK;
    });

    // The book is read and checked whole before the database is touched.
    TTotalsBook book;
    if (p.isSet(chart) && !book.ReadChart(p.value(chart)))
        return Fail(book.Error);
    if (p.isSet(entries)) {
        // Entry codes are looked up among the accounts that ReadChart has just loaded, so entries
        // alone would have nothing to be checked against.
        if (!p.isSet(chart))
            return Fail(QStringLiteral("проводки загружаются вместе с планом счетов (--chart)"));
        if (!book.ReadEntries(p.value(entries)))
            return Fail(book.Error);
    }

    // Without --dictionary the data dictionary is looked for beside the executable.
    const QString dictDir = p.isSet(dictionary) ? p.value(dictionary) : QCoreApplication::applicationDirPath();
    TTotalsHost host(p.isSet(firebird) ? QStringLiteral("INTERBASE") : QStringLiteral("DBF"),
                     p.isSet(firebird) ? p.value(firebird) : p.value(dbf), dictDir);
    host.FollowBooksMode = true;
    if (!host.Open(p.isSet(create)))
        return Fail(host.Error);
    // The options are written for a new base or when --totals-end is given; --default-currency by
    // itself does not bring an existing base here. A new base without --totals-end gets today as
    // the end of its totals.
    if (p.isSet(create) || p.isSet(totalsEnd)) {
        const QDate end = p.isSet(totalsEnd) ? QDate::fromString(p.value(totalsEnd), Qt::ISODate) : QDate::currentDate();
        if (!end.isValid())
            return Fail(QStringLiteral("неверная дата --totals-end"));
        if (!host.WriteOptions(p.value(currency).toInt(), end))
            return Fail(QStringLiteral("параметры не записаны"));
    }
    if (p.isSet(chart)) {
        if (!book.StoreChart())
            return Fail(book.Error);
        // The chart rows were written after the host was opened, so the host is reloaded before
        // the totals object below is constructed.
        if (!host.Reload())
            return Fail(host.Error);
    }
    TBookkeepingTotals totals;
    if (!totals.Loaded)
        return Fail(QStringLiteral("регистр бухгалтерских итогов недоступен"));
    totals.Quiet = true;
    // StoreAndPost can return false with Error still empty, for example when the set of entries
    // does not open, hence the general text as a fallback.
    if (p.isSet(entries) && !book.StoreAndPost(totals, p.value(road)))
        return Fail(book.Error.isEmpty() ? QStringLiteral("проведение не выполнено") : book.Error);

    // Comes after posting, so entries posted by this same run are already in the base when the
    // journal is written.
    if (p.isSet(exportJournal)) {
        TLedgerJournalExport journal;
        journal.AnalyticsAsAccounts = analyticsHow == QLatin1String("accounts");
        if (!journal.WriteFile(p.value(exportJournal)))
            return Fail(journal.Error);
    }

    QTextStream out(stdout);
    // Raw rows and a report may be asked for together; the raw table is then printed first, into
    // the same stream.
    if (p.isSet(raw))
        TTotalsBook::PrintRawRows(out);
    if (p.isSet(report)) {
        const QString kind = p.value(report);
        if (kind != QLatin1String("rows") && kind != QLatin1String("account") && kind != QLatin1String("analytics")
            && kind != QLatin1String("rule"))
            return Fail(QStringLiteral("--report: rows, account, analytics или rule"));
        // Must precede the assignments below, which would otherwise be cleared again.
        totals.ClearParams();
        totals.LegalEntityId = 0;
        // A report needs --to: a missing option gives an empty text, which parses to an invalid
        // date and is refused just below.
        totals.PeriodEnd = QDate::fromString(p.value(to), Qt::ISODate);
        if (!totals.PeriodEnd.isValid())
            return Fail(QStringLiteral("неверная дата --to"));
        // The start is optional. Equal dates are accepted and mean a period of one day; a start
        // later than the end is refused.
        if (p.isSet(from)) {
            totals.PeriodStart = QDate::fromString(p.value(from), Qt::ISODate);
            if (!totals.PeriodStart.isValid() || totals.PeriodStart > totals.PeriodEnd)
                return Fail(QStringLiteral("неверная дата --from"));
        }
        totals.StartTime = p.value(startTime);
        totals.EndTime = p.value(endTime);
        totals.TotalsType = p.value(type);
        totals.CurrencyId = p.isSet(rowCurrency) ? p.value(rowCurrency).toInt() : 0;
        // This kind asks for one number directly and returns, so neither CalculateTotals nor
        // PrintTotals runs for it. Without --rule-corr the list of correspondent accounts is
        // empty.
        if (kind == QLatin1String("rule")) {
            // The turnover of an account with a correspondent account by the side asked for.
            const QStringList corr = p.isSet(ruleCorr) ? QStringList{p.value(ruleCorr)} : QStringList{};
            const double v = totals.TurnoverByRule({p.value(ruleAccount)}, corr, {}, {}, p.value(ruleKind), true, QString());
            out << "turnover\n" << MoneyText(MoneyOf(v), 2) << '\n';
            return 0;
        }
        // Has to run before PrintTotals, which only reads the calculated rows and takes the row
        // type from totals.TotalsType set above.
        totals.CalculateTotals(false, false);
        TTotalsBook::PrintTotals(totals, kind, out);
    }
    return 0;
}
