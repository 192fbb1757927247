// The turnover-balance sheet's parameter form on both storages, opened by its menu command: a small
// posted book gives rows per account with opening balance, turnovers and closing balance netted by
// the accounts' activity, by sub-accounts, with analytics shown by the visibility book and with
// off-balance accounts as the check boxes say, and balanced totals in the built sheet; a seeded book
// gives per top-level account what hledger's balance gives over the same entries; a sub-account that the
// visibility book hides adds to its account once; an empty period
// gives no rows; a period that ends before it begins is refused with a message and builds nothing.

#include "tLedgerForms.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/references/uAccount.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/ledger/uR2001RepForm.h"
#include "reports/fill/uReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "reports/workbook/uFormReportFactory.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <map>

using namespace tReports;

namespace {

template <typename B>
class R2001RepForm : public TLedgerFormSuite<B>
{
protected:
    void Reset() { TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ")); }

    // The form opened by the menu command "Оборотно-сальдовая ведомость".
    TR2001RepForm* Open()
    {
        RunReportByNumber(nullptr, 101, 0, false);
        return qobject_cast<TR2001RepForm*>(OpenReportForm());
    }

    // One run of "Отчет" over the period with the check boxes given (by object name).
    TR2001RepForm* Run(const QDate& begin, const QDate& end, const QStringList& ticked = {})
    {
        TR2001RepForm* form = Open();
        if (!form)
            return nullptr;
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        for (QCheckBox* box : form->ctPanelFiltr->findChildren<QCheckBox*>())
            box->setChecked(ticked.contains(box->objectName()));
        form->cmdGetReport->trigger();
        return form;
    }
};
TYPED_TEST_SUITE(R2001RepForm, LedgerStorages);

}  // namespace

TYPED_TEST(R2001RepForm, RowsPerAccountNettedByActivityAsTheCheckBoxesSay)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
    TTotalsBook book;
    // January: the capital and a supplier's goods; February and March: payments, an advance, its
    // offset and an off-balance receipt; April: past the period.
    book.Entries = {Entry(QDate(2024, 1, 10), QStringLiteral("51"), QStringLiteral("80"), 1000),
                    Entry(QDate(2024, 1, 15), QStringLiteral("41"), QStringLiteral("60.01"), 300, 0, k1),
                    Entry(QDate(2024, 2, 5), QStringLiteral("60.01"), QStringLiteral("51"), 300, k1, 0),
                    Entry(QDate(2024, 2, 10), QStringLiteral("60.02"), QStringLiteral("51"), 120, k2, 0),
                    Entry(QDate(2024, 3, 1), QStringLiteral("41"), QStringLiteral("60.02"), 50, 0, k2),
                    Entry(QDate(2024, 3, 20), QStringLiteral("01"), QString(), 77),
                    Entry(QDate(2024, 4, 2), QStringLiteral("51"), QStringLiteral("80"), 5)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    // The visibility book shows the counterparties of 60.01 only.
    this->AddVisibility(QStringLiteral("60.01"), {{"_ISSHOWANL_", "1"}, {"_ISSHOWAN1_", "1"}});

    const QStringList top = {"41||300.00|0.00|50.00|0.00|350.00|0.00", "51||1000.00|0.00|0.00|420.00|580.00|0.00",
                             "60||0.00|300.00|420.00|50.00|70.00|0.00", "80||0.00|1000.00|0.00|0.00|0.00|1000.00"};
    const QStringList subAccounts = {"60.01||0.00|300.00|300.00|0.00|0.00|0.00", "60.02||0.00|0.00|120.00|50.00|70.00|0.00"};
    const struct
    {
        QStringList Ticked;
        QStringList Rows;
    } cases[] = {
        // every folded row on the top-level account of its chain, one net balance for 60
        {{}, top},
        {{QStringLiteral("ctDBCheckBoxSubSh")}, top + subAccounts},
        {{QStringLiteral("ctDBCheckBoxNoBalans")}, top + QStringList{"01||0.00|0.00|77.00|0.00|77.00|0.00"}},
        // analytics: the counterparty of 60.01 only, as the visibility book says
        {{QStringLiteral("ctDBCheckBoxSubSh"), QStringLiteral("ctDBCheckBoxSB")},
         top + subAccounts + QStringList{"60.01|001|0.00|300.00|300.00|0.00|0.00|0.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ticked.join(QLatin1Char(' ')).toStdString());
        TR2001RepForm* form = this->Run(QDate(2024, 2, 1), QDate(2024, 3, 31), c.Ticked);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"));
        QStringList expected = c.Rows;
        expected.sort();
        QStringList rows = TableRows(*form->ReportTable);
        for (QString& row : rows)   // the analytic value as its code
            row.replace(QStringLiteral("|001 ООО Бумага|"), QStringLiteral("|001|")).replace(QStringLiteral("|ООО Бумага|"), QStringLiteral("|001|"));
        EXPECT_EQ(rows, expected);
        // The sheet: the top-level balance accounts add up, balanced.
        EXPECT_EQ(SheetLine(*form->Report, QStringLiteral("Итого")),
                  QStringLiteral("Итого|1300.00|1300.00|470.00|470.00|1000.00|1000.00"));
        EXPECT_EQ(SheetLine(*form->Report, QStringLiteral("60 Расчеты с поставщиками")),
                  QStringLiteral("60 Расчеты с поставщиками|0.00|300.00|420.00|50.00|70.00|0.00"));
        CloseReportWindows();
    }
    // The check boxes are kept in the parameter record between runs.
    TR2001RepForm* again = this->Open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->ctDBCheckBoxSubSh->isChecked());
    EXPECT_TRUE(again->ctDBCheckBoxSB->isChecked());
    EXPECT_FALSE(again->ctDBCheckBoxNoBalans->isChecked());
}

TYPED_TEST(R2001RepForm, ASubAccountHiddenByTheVisibilityBookAddsToItsAccountOnce)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 1, 10), QStringLiteral("51"), QStringLiteral("80"), 1000),
                    Entry(QDate(2024, 1, 15), QStringLiteral("41"), QStringLiteral("60.01"), 300, 0, k1),
                    Entry(QDate(2024, 1, 20), QStringLiteral("60.02"), QStringLiteral("51"), 120, k1, 0)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    // 60 is listed without its sub-accounts: they are placed on it, each once.
    this->AddVisibility(QStringLiteral("60"), {{"_ISSHOWANL_", "0"}, {"_ISSHOWSS_", "0"}});
    TR2001RepForm* form = this->Run(QDate(2024, 1, 1), QDate(2024, 1, 31), {QStringLiteral("ctDBCheckBoxSubSh")});
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(TableRows(*form->ReportTable),
              (QStringList{"41||0.00|0.00|300.00|0.00|300.00|0.00", "51||0.00|0.00|1000.00|120.00|880.00|0.00",
                           "60||0.00|0.00|120.00|300.00|0.00|180.00", "80||0.00|0.00|0.00|1000.00|0.00|1000.00"}));
}

TYPED_TEST(R2001RepForm, AnAnalyticKeptForTurnoversOnlyShowsTurnoversWithoutBalances)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
    ASSERT_NO_FATAL_FAILURE(this->SetAccountFlag(QStringLiteral("60.02"), QStringLiteral("SC1O_"), true));
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 1, 10), QStringLiteral("60.02"), QStringLiteral("51"), 120, k1, 0),
                    Entry(QDate(2024, 2, 10), QStringLiteral("60.02"), QStringLiteral("51"), 80, k2, 0)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    this->AddVisibility(QStringLiteral("60.02"), {{"_ISSHOWANL_", "1"}, {"_ISSHOWAN1_", "1"}});
    TR2001RepForm* form = this->Run(QDate(2024, 2, 1), QDate(2024, 2, 29),
                                    {QStringLiteral("ctDBCheckBoxSubSh"), QStringLiteral("ctDBCheckBoxSB")});
    ASSERT_NE(form, nullptr);
    const QStringList rows = TableRows(*form->ReportTable);
    ASSERT_NO_FATAL_FAILURE(this->SetAccountFlag(QStringLiteral("60.02"), QStringLiteral("SC1O_"), false));
    // The account keeps its balances; the counterparty with no turnover in February has no row.
    QStringList analytic;
    for (const QString& row : rows)
        if (row.startsWith(QStringLiteral("60.02|")))
            analytic << row;
    EXPECT_EQ(analytic.size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("60.02||120.00|0.00|80.00|0.00|200.00|0.00"))) << rows.join(QLatin1Char('\n')).toStdString();
    for (const QString& row : analytic)
        if (!row.startsWith(QStringLiteral("60.02||")))
            EXPECT_TRUE(row.endsWith(QStringLiteral("|0.00|0.00|80.00|0.00|0.00|0.00"))) << row.toStdString();
}

TYPED_TEST(R2001RepForm, ForeignCurrencyRowsOnlyWithTheCheckBox)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    this->Shell.General[QStringLiteral("_IDCUR_")] = QStringLiteral("1");
    // 100 dollars bought for 9,000 roubles, and 500 roubles moved on the same currency account.
    TTotalsBook book;
    TBookEntry dollars = Entry(QDate(2024, 2, 10), QStringLiteral("52"), QStringLiteral("51"), 9000);
    dollars.Currency = 2;
    dollars.AmountCur = MoneyOf(100.0);
    book.Entries = {Entry(QDate(2024, 1, 10), QStringLiteral("51"), QStringLiteral("80"), 20000), dollars,
                    Entry(QDate(2024, 2, 11), QStringLiteral("52"), QStringLiteral("51"), 500)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    auto currencyRows = [](TDnDataSet& t) {
        QStringList rows;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
            if (t.GetFieldValue(QStringLiteral("_CODEACC_")).toString().trimmed() == QStringLiteral("52"))
                rows << t.GetFieldValue(QStringLiteral("_IDCUR_")).toString() + QLatin1Char('/')
                            + t.GetFieldValue(QStringLiteral("_ISCUR_")).toString().trimmed() + QLatin1Char('|')
                            + QString::number(t.GetFieldValue(QStringLiteral("_OBOROTDT_")).toDouble(), 'f', 2) + QLatin1Char('|')
                            + QString::number(t.GetFieldValue(QStringLiteral("_ESALDODT_")).toDouble(), 'f', 2);
        rows.sort();
        return rows;
    };
    TR2001RepForm* form = this->Run(QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(currencyRows(*form->ReportTable), QStringList{"0/0|9500.00|9500.00"});
    CloseReportWindows();
    // The total, the roubles of the dollars and the dollars themselves; roubles only in the total.
    form = this->Run(QDate(2024, 2, 1), QDate(2024, 2, 29), {QStringLiteral("ctDBCheckBoxCur")});
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(currencyRows(*form->ReportTable), (QStringList{"0/0|9500.00|9500.00", "2/0|9000.00|9000.00", "2/1|100.00|100.00"}));
    EXPECT_EQ(SheetLine(*form->Report, QStringLiteral("Итого")), QStringLiteral("Итого|20000.00|20000.00|9500.00|9500.00|20000.00|20000.00"));
    this->Shell.General.erase(QStringLiteral("_IDCUR_"));
}

TYPED_TEST(R2001RepForm, ExpandedBalanceOfAnAccountKeptBySubAccountsAndTechnicalAccountsLeftOut)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
    // An advance paid to one supplier, goods owed to another: 60 owes and is owed at once.
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 1, 10), QStringLiteral("60.02"), QStringLiteral("51"), 120, k2, 0),
                    Entry(QDate(2024, 1, 15), QStringLiteral("41"), QStringLiteral("60.01"), 300, 0, k1),
                    Entry(QDate(2024, 1, 20), QStringLiteral("76"), QStringLiteral("80"), 40)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    TR2001RepForm* form = this->Run(QDate(2024, 1, 1), QDate(2024, 1, 31), {QStringLiteral("ctDBCheckBoxRSaldo")});
    ASSERT_NE(form, nullptr);
    // Without the account's flag the balance stays netted.
    EXPECT_TRUE(TableRows(*form->ReportTable).contains(QStringLiteral("60||0.00|0.00|120.00|300.00|0.00|180.00")));
    CloseReportWindows();
    ASSERT_NO_FATAL_FAILURE(this->SetAccountFlag(QStringLiteral("60"), QStringLiteral("RAZVSALDO_"), true));
    ASSERT_NO_FATAL_FAILURE(this->SetAccountFlag(QStringLiteral("76"), QStringLiteral("NBTECH_"), true));
    form = this->Run(QDate(2024, 1, 1), QDate(2024, 1, 31), {QStringLiteral("ctDBCheckBoxRSaldo")});
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList rows = TableRows(*form->ReportTable);
    ASSERT_NO_FATAL_FAILURE(this->SetAccountFlag(QStringLiteral("60"), QStringLiteral("RAZVSALDO_"), false));
    ASSERT_NO_FATAL_FAILURE(this->SetAccountFlag(QStringLiteral("76"), QStringLiteral("NBTECH_"), false));
    // What the suppliers owe and are owed side by side; the turnovers as computed; 76 not listed.
    EXPECT_EQ(rows, (QStringList{"41||0.00|0.00|300.00|0.00|300.00|0.00", "51||0.00|0.00|0.00|120.00|-120.00|0.00",
                                 "60||0.00|0.00|120.00|300.00|120.00|300.00", "80||0.00|0.00|0.00|40.00|0.00|40.00"}));
}

TYPED_TEST(R2001RepForm, AnEmptyPeriodGivesNoRowsAndZeroTotals)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 5, 10), QStringLiteral("51"), QStringLiteral("80"), 1000)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    TR2001RepForm* form = this->Run(QDate(2024, 2, 1), QDate(2024, 3, 31), {QStringLiteral("ctDBCheckBoxSubSh")});
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(form->ReportTable->RecordCount(), 0);
    EXPECT_EQ(SheetLine(*form->Report, QStringLiteral("Итого")),
              QStringLiteral("Итого|0.00|0.00|0.00|0.00|0.00|0.00"));
    // After the entry only balances remain.
    CloseReportWindows();
    form = this->Run(QDate(2024, 6, 1), QDate(2024, 6, 30));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(TableRows(*form->ReportTable),
              (QStringList{"51||1000.00|0.00|0.00|0.00|1000.00|0.00", "80||0.00|1000.00|0.00|0.00|0.00|1000.00"}));
}

TYPED_TEST(R2001RepForm, APeriodEndingBeforeItBeginsIsRefusedAndBuildsNothing)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 2, 10), QStringLiteral("51"), QStringLiteral("80"), 1000)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    TR2001RepForm* form = this->Run(QDate(2024, 3, 31), QDate(2024, 2, 1));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_FALSE(w->inherits("TTableEditorForm"));
    // The form stays open for the user to mend the period.
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
}

// Every run of "Отчет" leaves one line in the message list: what it built, or that it was not built and
// why: no printed form chosen, a template that is not there, the user's break while the sheet was
// built or while its totals were computed.
TYPED_TEST(R2001RepForm, ARunSaysWhatItBuiltOrWhyItWasNotBuilt)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 2, 10), QStringLiteral("51"), QStringLiteral("80"), 1000)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    auto pressBreak = [] {
        if (auto* form = qobject_cast<TR2001RepForm*>(OpenReportForm()))
            form->cmdIsBreak->trigger();
    };
    const auto catalogue = TDNReportCustom::ChooseTemplateHook;
    struct TCase
    {
        const char* Name;
        std::function<void(const QString&, QString&)> Choice;
        bool BreakWhileComputing;
        QString Line;   // "%1": the rows of the built sheet
    };
    const QString report = QStringLiteral("Отчет \"Оборотно-сальдовая ведомость\" ");
    const TCase cases[] = {
        {"built", catalogue, false, report + QStringLiteral("за I Квартал 2024 г. построен (листов: 1, строк: %1)")},
        {"no form chosen", [](const QString&, QString& code) { code.clear(); }, false,
         report + QStringLiteral("не построен: не выбрана печатная форма")},
        {"no template", [](const QString&, QString& code) { code = QStringLiteral("НЕТ_ТАКОЙ_ФОРМЫ"); }, false,
         report + QStringLiteral("не построен: нет шаблона печатной формы \"НЕТ_ТАКОЙ_ФОРМЫ\"")},
        {"broken while built",
         [&](const QString& key, QString& code) {
             catalogue(key, code);
             pressBreak();
         },
         false, report + QStringLiteral("не построен: прервано пользователем")},
        {"broken while computed", catalogue, true, report + QStringLiteral("не построен: прервано пользователем")},
    };
    for (const TCase& c : cases) {
        TDNReportCustom::ChooseTemplateHook = c.Choice;
        TR2001RepForm* form = this->Open();
        ASSERT_NE(form, nullptr) << c.Name;
        form->ctDBEditBDate->setText(QStringLiteral("01.01.2024"));
        form->ctDBEditEDate->setText(QStringLiteral("31.03.2024"));
        // The break arrives with the first events the computation lets through.
        if (c.BreakWhileComputing)
            QTimer::singleShot(0, form, pressBreak);
        form->cmdGetReport->trigger();
        TDNReportCustom::ChooseTemplateHook = catalogue;
        int rows = 0;
        if (auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data()))
            rows = editor->Book().LastRow();
        EXPECT_EQ(form->Report->LastRunMessage, c.Line.contains(QStringLiteral("%1")) ? c.Line.arg(rows) : c.Line) << c.Name;
        this->TakeMessages();
        CloseReportWindows();
        QCoreApplication::processEvents();
    }
}

TYPED_TEST(R2001RepForm, TopLevelRowsOfASeededBookEqualHledgerBalance)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
    // A seeded year of entries between the balance accounts, each written for hledger too, with a
    // tag that tells its debit posting from its credit one.
    TTotalsBook book;
    QRandomGenerator random(20241216);
    const QStringList accounts = {QStringLiteral("41"), QStringLiteral("51"), QStringLiteral("60.01"), QStringLiteral("60.02"),
                                  QStringLiteral("80")};
    QString journal;
    QTextStream out(&journal);
    auto name = [](const QString& code) { return QStringLiteral("A") + QString(code).replace(QLatin1Char('.'), QLatin1Char(':')); };
    for (int i = 0; i < 300; ++i) {
        const int d = random.bounded(accounts.size());
        const int c = (d + 1 + random.bounded(accounts.size() - 1)) % accounts.size();
        const qint64 cents = 1 + random.bounded(2000000);
        TBookEntry e = Entry(QDate(2024, 1, 1).addDays(random.bounded(366)), accounts[d], accounts[c], double(cents) / 100,
                             accounts[d].startsWith(QStringLiteral("60")) ? (i % 2 ? k1 : k2) : 0,
                             accounts[c].startsWith(QStringLiteral("60")) ? (i % 3 ? k1 : k2) : 0);
        const QString money = QString::number(double(cents) / 100, 'f', 2);
        out << e.Date.toString(Qt::ISODate) << " e" << i << '\n'
            << "    " << name(e.Debit) << "  " << money << " RUB ; side:dt\n"
            << "    " << name(e.Credit) << "  -" << money << " RUB ; side:ct\n\n";
        book.Entries.push_back(e);
    }
    out.flush();
    const QString file = this->Forms.path() + QStringLiteral("/book.journal");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(journal.toUtf8());
    }
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    // hledger's balance per top-level account in cents: all postings dated begin <= d < end (no
    // begin: all before end), of one side when asked.
    auto hledger = [&file](const QDate& begin, const QDate& end, const QString& side) {
        QStringList args = {QStringLiteral("-f"), file, QStringLiteral("balance"), QStringLiteral("--flat"), QStringLiteral("--depth"),
                            QStringLiteral("1"), QStringLiteral("-N"), QStringLiteral("-e"), end.toString(Qt::ISODate)};
        if (begin.isValid())
            args << QStringLiteral("-b") << begin.toString(Qt::ISODate);
        if (!side.isEmpty())
            args << QStringLiteral("tag:side=") + side;
        std::map<QString, qint64> sums;
        for (const QStringList& cells : HledgerCsv(args))
            if (cells.size() >= 2)
                sums[cells[0].mid(1)] += HledgerCents(cells[1]);
        return sums;
    };
    const struct
    {
        QDate Begin, End;
    } periods[] = {{QDate(2024, 1, 1), QDate(2024, 3, 31)}, {QDate(2024, 4, 1), QDate(2024, 9, 30)}, {QDate(2024, 12, 1), QDate(2024, 12, 31)}};
    for (const auto& period : periods) {
        SCOPED_TRACE(period.Begin.toString(Qt::ISODate).toStdString());
        const QDate after = period.End.addDays(1);
        const auto opening = hledger(QDate(), period.Begin, QString());
        const auto debit = hledger(period.Begin, after, QStringLiteral("dt"));
        const auto credit = hledger(period.Begin, after, QStringLiteral("ct"));
        const auto closing = hledger(QDate(), after, QString());
        TR2001RepForm* form = this->Run(period.Begin, period.End);
        ASSERT_NE(form, nullptr);
        TDnDataSet& t = *form->ReportTable;
        std::map<QString, std::array<qint64, 6>> sheet;
        std::array<qint64, 6> totals{};
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            std::array<qint64, 6>& row = sheet[t.GetFieldValue(QStringLiteral("_CODEACC_")).toString().trimmed()];
            int i = 0;
            for (const char* key : {"_BSALDODT_", "_BSALDOCT_", "_OBOROTDT_", "_OBOROTCT_", "_ESALDODT_", "_ESALDOCT_"}) {
                row[size_t(i)] = qRound64(t.GetFieldValue(QString::fromLatin1(key)).toDouble() * 100);
                totals[size_t(i)] += row[size_t(i)];
                ++i;
            }
        }
        ASSERT_FALSE(sheet.empty());
        for (const auto& [code, row] : sheet) {
            SCOPED_TRACE(code.toStdString());
            auto at = [](const std::map<QString, qint64>& m, const QString& k) { return m.count(k) ? m.at(k) : qint64(0); };
            EXPECT_EQ(row[0] - row[1], at(opening, code));
            EXPECT_EQ(row[2], at(debit, code));
            EXPECT_EQ(row[3], -at(credit, code));
            EXPECT_EQ(row[4] - row[5], at(closing, code));
        }
        // Balanced: what is owned equals where it came from, at both ends and in the period.
        EXPECT_EQ(totals[0] - totals[1], 0);
        EXPECT_EQ(totals[2], totals[3]);
        EXPECT_GT(totals[2], 0);
        EXPECT_EQ(totals[4] - totals[5], 0);
        const QString line = SheetLine(*form->Report, QStringLiteral("Итого"));
        const QStringList cells = line.split(QLatin1Char('|'));
        ASSERT_EQ(cells.size(), 7) << line.toStdString();
        EXPECT_EQ(cells[3], cells[4]);
        EXPECT_EQ(cells[3], QString::number(double(totals[2]) / 100, 'f', 2));
        CloseReportWindows();
    }
}
