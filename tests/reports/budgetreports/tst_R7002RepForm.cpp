// The registers of intermediate calculations on both storages, opened by their menu commands over
// the fixture: the amortisation of the intangible asset from its card's history, the insurance
// contracts paid in March and the premiums written off (kind 4 capped at 10000 per employee and
// day), the employee-insurance calculation of March (the wage base, its 3 % and 12 %, premiums by
// group into and out of the cost accounts) and the work in progress of February and March from the
// tax totals; every row worked out by hand, the totals checked against hledger over the entries.

#include "tTaxRegisterFixture.h"

#include "reports/budgetreports/uR7002RepForm.h"
#include "reports/workbook/uCellDrillDown.h"
#include "reports/workbook/uDNReportCustom.h"
#include "shell/console/uAppConsole.h"

#include <QCheckBox>

using namespace tTaxForms;

namespace {

// Suite template whose B::value chooses the storage for the base suite. A test runs a menu command
// through Run, compares the rows of the form's ReportTable with literals and, where hledger is
// installed, compares column sums with the turnover Hledger reads from the exported journal. The
// literals are fixed while the journal follows the fixture, so a change to the fixture's entries
// means working the literals out again.
template <typename B>
class R7002RepForm : public TTaxFormSuite<B::value>
{
protected:
    // Triggers the report action before returning, so callers can read ReportTable at once. A null
    // form is handed back without being touched, which is why callers check the result with
    // ASSERT_NE before using it.
    TR7002RepForm* Run(int command, const QString& begin, const QString& end)
    {
        // The template keyword is required because Open comes from a base class that depends on B;
        // without it the < would be parsed as a comparison.
        TR7002RepForm* form = this->template Open<TR7002RepForm>(command, begin, end);
        if (form)
            form->cmdGetReport->trigger();
        return form;
    }

    // Exports the entries and asks hledger for the turnover of the given accounts. Side 1 takes
    // the debits, -1 the credits, which come back negative, and 0 the net of both. The end date is
    // exclusive: March is passed as 01.03 to 01.04.
    qint64 Hledger(const QStringList& codes, int side, const QDate& begin, const QDate& end)
    {
        // A machine without hledger must not fail the tests, so the smallest qint64 stands for "no
        // answer". Callers have to compare with it before using the result; zero would not do,
        // being a possible turnover.
        if (!tJournalBalances::Installed(QStringLiteral("hledger")))
            return std::numeric_limits<qint64>::min();
        // The directory and the journal in it are removed when this method returns, so hledger has
        // to read the file before that.
        QTemporaryDir out;
        const QString journal = ExportJournal(out.path());
        QString error;
        const qint64 sum = HledgerTurnover(journal, codes, QStringLiteral("НУ"), side, begin, end, &error);
        // ASSERT_ macros need a function returning void, so a hledger error is recorded here
        // without stopping and the sum is still returned.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return sum;
    }
};
// Binds the suite to the list of storages; it has to stand before the first TYPED_TEST of the
// suite.
TYPED_TEST_SUITE(R7002RepForm, Storages);

TYPED_TEST(R7002RepForm, IntangibleAmortisationFromTheCardsHistory)
{
    // The period runs to the end of April, but only February and March are expected to give rows.
    // The remaining months follow from the day counts: 985 / 30.4375 is about 32.4 and 954 /
    // 30.4375 about 31.3, shown as 32 and 31.
    TR7002RepForm* form = this->Run(301, QStringLiteral("01.02.2025"), QStringLiteral("30.04.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelAmGroup->isHidden());
    EXPECT_TRUE(form->ctPanelPodr->isHidden());
    const QString card = QString::number(this->World()["card_nma"]);
    // The last two columns form the link of a row: the register's key and the id of the card in
    // it. The drill-down test below finds the same pair in the cells of the sheet.
    const QStringList keys = {QStringLiteral("_DESCR_"), QStringLiteral("_DATE_"), QStringLiteral("_SUM_"), QStringLiteral("_STRING_"),
                              QStringLiteral("_SUM1_"), QStringLiteral("_SUM2_"), QStringLiteral("_COL_"), QStringLiteral("_FORMPARAM_"),
                              QStringLiteral("_FORMVALUE_")};
    // Its first row in the period carries the whole accumulated amount; the months to the end of
    // the useful life (10.11.2027) are counted in months of 30.4375 days: 985 and 954 days.
    EXPECT_EQ(Rows(*form->ReportTable, keys),
              (QStringList{QStringLiteral("Программа|28.02.2025|3000.00|Линейный способ|1.50|36000.00|32.000|IDREG=РЕГИСТР.ОС|") + card,
                           QStringLiteral("Программа|31.03.2025|1000.00|Линейный способ|1.50|36000.00|31.000|IDREG=РЕГИСТР.ОС|") + card}));
    // An open end of the period selects nothing.
    form->ctDBEditEDate->setText(QString());
    // The same form is run again, so this also checks that the two rows of the first run are
    // cleared from the table.
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ReportTable->RecordCount(), 0);
}

TYPED_TEST(R7002RepForm, InsuranceContractsAndThePremiumsWrittenOff)
{
    const QString emp = QString::number(this->World()["emp"]);
    TR7002RepForm* form = this->Run(302, QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_DESCR_"), QStringLiteral("_IDSOTR_"), QStringLiteral("_DOPDATE_"),
                                         QStringLiteral("_COL_"), QStringLiteral("_SUM_")}),
              (QStringList{QStringLiteral("02.03.2025|Долгосрочное страхование жизни работников, пенсионное страхование,негосударственное пенсионное "
                                          "обеспечение работников|")
                               + emp + QStringLiteral("|31.12.2025|12.000|12000.00"),
                           QStringLiteral("03.03.2025|Добровольное личное страхование, заключаемое исключительно наслучай наступления смерти или "
                                          "утраты трудоспособности|")
                               + emp + QStringLiteral("|14.03.2026|13.000|20000.00")}));
    // The paid premiums are the debit turnover of the account: 12000.00 + 20000.00 = 32000.00 for
    // March.
    if (const qint64 h = this->Hledger({QStringLiteral("Н97.02")}, 1, QDate(2025, 3, 1), QDate(2025, 4, 1)); h != std::numeric_limits<qint64>::min())
        EXPECT_EQ(h, SumColumn(*form->ReportTable));
    // Destroys the form of command 302 before the pointer is reused, so nothing of its table may
    // be read past this point.
    delete form;

    // The 14000.00 written off in _SUM3_ stands beside its capped value of 10000.00 in _SUM4_. The
    // entries hold the full amount, so the comparison with hledger adds _SUM1_ and _SUM3_, 1000.00
    // + 14000.00 = 15000.00; with the capped column it would come to 11000.00 and fail.
    form = this->Run(303, QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_IDSOTR_"), QStringLiteral("_SUM1_"), QStringLiteral("_SUM2_"),
                                         QStringLiteral("_SUM3_"), QStringLiteral("_SUM4_")}),
              QStringList{QStringLiteral("28.03.2025|") + emp + QStringLiteral("|1000.00|0.00|14000.00|10000.00")});
    // The premiums written off are hledger's credit turnover of "Н97.02".
    if (const qint64 h = this->Hledger({QStringLiteral("Н97.02")}, -1, QDate(2025, 3, 1), QDate(2025, 4, 1)); h != std::numeric_limits<qint64>::min())
        EXPECT_EQ(-h, SumColumn(*form->ReportTable, QStringLiteral("_SUM1_")) + SumColumn(*form->ReportTable, QStringLiteral("_SUM3_")));
}

TYPED_TEST(R7002RepForm, EmployeeInsuranceMonthByMonth)
{
    TR7002RepForm* form = this->Run(304, QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    QStringList keys = {QStringLiteral("_DATE_"), QStringLiteral("_SUM_")};
    // Adds _SUM1_ to _SUM8_ after the base in _SUM_. Of 105000.00 the 3 % in _SUM1_ is 3150.00 and
    // the 12 % in _SUM3_ is 12600.00.
    for (int n = 1; n <= 8; ++n)
        keys << QStringLiteral("_SUM%1_").arg(n);
    // The wage base: the wages into production (100000) and the deferred wage of kind 1 (5000).
    EXPECT_EQ(Rows(*form->ReportTable, keys),
              QStringList{QStringLiteral("01.03.2025|105000.00|3150.00|1000.00|12600.00|0.00|14000.00|300.00|0.00|0.00")});
}

TYPED_TEST(R7002RepForm, WorkInProgressFromTheTaxTotals)
{
    const TTaxWorld& w = this->World();
    TR7002RepForm* form = this->Run(305, QStringLiteral("01.02.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelPodr->isHidden());
    EXPECT_FALSE(form->ctPanelNomKind->isHidden());
    QStringList keys = {QStringLiteral("_DATE_"), QStringLiteral("_SUM_")};
    // _SUM_ is the opening balance, _SUM1_ to _SUM5_ the changes and _SUM6_ the closing balance:
    // the March row has 60.00 + 105000.00 = 105060.00, its opening being February's closing
    // balance.
    for (int n = 1; n <= 6; ++n)
        keys << QStringLiteral("_SUM%1_").arg(n);
    // Both sides are sorted, so the test does not depend on the order in which the register writes
    // its rows.
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, keys)),
              Sorted({QStringLiteral("01.02.2025|0.00|0.00|60.00|0.00|0.00|0.00|60.00"),
                      QStringLiteral("01.03.2025|60.00|0.00|105000.00|0.00|0.00|0.00|105060.00"),
                      QStringLiteral("01.02.2025|0.00|400.00|0.00|0.00|0.00|0.00|400.00"),
                      QStringLiteral("01.02.2025|0.00|0.00|0.00|0.00|0.00|150.00|150.00")}));
    // Only the change columns are added, since the balances would count February's 60.00 again in
    // March. The sum is 60.00 + 105000.00 + 400.00 + 150.00 = 105610.00, the net turnover of both
    // accounts.
    qint64 changes = 0;
    for (int n = 1; n <= 5; ++n)
        changes += SumColumn(*form->ReportTable, QStringLiteral("_SUM%1_").arg(n));
    if (const qint64 h = this->Hledger({QStringLiteral("Н20.01"), QStringLiteral("Н23.01")}, 0, QDate(2025, 2, 1), QDate(2025, 4, 1));
        h != std::numeric_limits<qint64>::min())
        EXPECT_EQ(h, changes);
    Q_UNUSED(w);
    // A period from December to January gives no rows.
    form->ctDBEditBDate->setText(QStringLiteral("01.12.2025"));
    // Both dates lie in 2025, so the period begins after it ends; the rerun must also clear the
    // four rows found before.
    form->ctDBEditEDate->setText(QStringLiteral("31.01.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ReportTable->RecordCount(), 0);
}

TYPED_TEST(R7002RepForm, CtrlCStopsEveryRegisterAndBuildsNothing)
{
    // Each command gets the period in which its own test above finds rows, so an empty result here
    // cannot come from a lack of data.
    for (const auto& [command, begin, end] : {std::tuple{301, "01.02.2025", "30.04.2025"}, std::tuple{302, "01.03.2025", "31.03.2025"},
                                              std::tuple{303, "01.03.2025", "31.03.2025"}, std::tuple{304, "01.03.2025", "31.03.2025"},
                                              std::tuple{305, "01.02.2025", "31.03.2025"}}) {
        SCOPED_TRACE(command);
        // The form is only opened, not started through Run, because Run would already have built
        // the report before the break could be checked.
        this->ExpectBroken(this->template Open<TR7002RepForm>(command, QString::fromUtf8(begin), QString::fromUtf8(end)));
    }
}

TYPED_TEST(R7002RepForm, TheAmortisationSheetOpensTheAssetCardWhenItMayBeRead)
{
    TR7002RepForm* form = this->Run(301, QStringLiteral("01.02.2025"), QStringLiteral("30.04.2025"));
    ASSERT_NE(form, nullptr);
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    // A reference into the editor, usable only while the editor exists.
    TF1Book61& book = editor->Book();
    // The first cell of a register row that carries the card's link.
    int linkRow = 0, linkCol = 0;
    // Rows and columns count from 1, so linkRow 0 means "not found yet"; testing it in both loop
    // conditions ends the whole scan at the first hit.
    for (int row = 1; row <= book.LastRow() && linkRow == 0; ++row)
        for (int col = 1; col <= book.LastCol() && linkRow == 0; ++col) {
            // GetValidation takes no cell and answers for the selection, so each cell is selected
            // before it is asked.
            book.SetSelection(row, col, row, col);
            QString rule, text;
            book.GetValidation(rule, text);
            if (rule == QStringLiteral("IDREG=РЕГИСТР.ОС")) {
                EXPECT_EQ(text, QString::number(this->World()["card_nma"]));
                linkRow = row;
                linkCol = col;
            }
        }
    ASSERT_NE(linkRow, 0);
    TAppConsole* console = AppConsole();
    ASSERT_NE(console, nullptr);
    QStringList opened;
    // The console outlives this test, so its hook is kept here and put back at the end.
    const auto previous = console->OpenRegisterElementHook;
    // The hook holds a reference to the local list and would dangle if it stayed installed after
    // the test returned. The checks up to its restoration are EXPECT_ ones, which do not leave the
    // function early.
    console->OpenRegisterElementHook = [&opened](const QString& key, int id) { opened << key + QLatin1Char('#') + QString::number(id); };
    TCellDrillDown drill(book);
    book.SetSelection(linkRow, linkCol, linkRow, linkCol);
    EXPECT_TRUE(drill.DoubleClick(linkRow, linkCol, false));
    // Without the right to read the register the card is not opened.
    this->Host().ReadRightHook = [](const QString& key) { return key != QStringLiteral("РЕГИСТР.ОС"); };
    book.SetSelection(linkRow, linkCol, linkRow, linkCol);
    EXPECT_FALSE(drill.DoubleClick(linkRow, linkCol, false));
    this->Host().ReadRightHook = nullptr;
    console->OpenRegisterElementHook = previous;
    // Exactly one entry shows both that the permitted double click passed the right key and id,
    // and that the refused one did not reach the hook.
    EXPECT_EQ(opened, QStringList{QStringLiteral("РЕГИСТР.ОС#") + QString::number(this->World()["card_nma"])});
}

// Plain functions without a storage, hence TEST. The first two terms are both 365 days long
// counting both ends, yet give 12 and 13 months, so the count depends on the calendar dates and
// not on the length alone. Ending the second term one day earlier gives 12. A missing end or an
// end before the begin gives 0.
TEST(IntermediateCalculations, ContractTermsAndMethodNames)
{
    struct TCase
    {
        QDate Begin, End;
        int Months;
    };
    const TCase cases[] = {
        {QDate(2010, 1, 1), QDate(2010, 12, 31), 12}, {QDate(2010, 3, 15), QDate(2011, 3, 14), 13},
        {QDate(2010, 3, 15), QDate(2011, 3, 13), 12}, {QDate(2010, 3, 15), QDate(), 0},
        {QDate(2011, 3, 15), QDate(2010, 3, 15), 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ContractTermMonths(c.Begin, c.End), c.Months) << c.Begin.toString().toStdString();
    EXPECT_EQ(TaxDepreciationMethodName(QStringLiteral("0")), QStringLiteral("Не начислять"));
    EXPECT_EQ(TaxDepreciationMethodName(QStringLiteral("3")), QStringLiteral("Включить в состав расходов"));
    // a method outside "0".."3" is shown as "?" and the register goes on
    EXPECT_EQ(TaxDepreciationMethodName(QStringLiteral("7")), QStringLiteral("?"));
    // Text that is not a number takes the same "?" as a number out of range.
    EXPECT_EQ(TaxDepreciationMethodName(QStringLiteral("x")), QStringLiteral("?"));
}

}  // namespace
