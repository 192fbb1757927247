// What the stock report forms offer by mode, and Ctrl+C in their passes: in budget mode the budget
// code's panel is shown and the account choosers are limited to the budget chart's codes of the
// variant (the Cyrillic "А" and the leading blanks kept), otherwise to the commercial ones; Ctrl+C
// while the reconciliation walks the entries or while the service terms walk the register builds
// nothing and leaves the status line empty.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2030RepForm.h"
#include "reports/stockreports/uR2037RepForm.h"
#include "reports/stockreports/uR2038RepForm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

using namespace tStockForms;

namespace {

// The base class depends on B, so its members are found only through this->, and the member
// template Open needs "this->template". Each TYPED_TEST below is instantiated once for each type
// in Storages, with B::value passed to the fixture.
template <typename B>
class StockFormsModes : public TStockFormSuite<B::value>
{
};
TYPED_TEST_SUITE(StockFormsModes, Storages);

TYPED_TEST(StockFormsModes, AccountCodesByVariantAndMode)
{
    // The comparison below is between two QStringLists, so the order of these codes counts as well
    // as their spelling. "А02.02" with the Cyrillic letter and " 02.02" with a leading blank are
    // two separate entries; trimming the blanks or typing a Latin "A" breaks the match.
    const QStringList budgetMaterials = {
        QStringLiteral("105"),    QStringLiteral("108.05"), QStringLiteral("108.56"), QStringLiteral("А02.02"), QStringLiteral(" 02.02"),
        QStringLiteral("А02.03"), QStringLiteral("А07"),    QStringLiteral(" 07"),    QStringLiteral("А08"),    QStringLiteral(" 08"),
        QStringLiteral("А09"),    QStringLiteral(" 09"),    QStringLiteral("А12"),    QStringLiteral(" 12"),    QStringLiteral("А13"),
        QStringLiteral(" 13"),    QStringLiteral("А22.02"), QStringLiteral(" 22.02"), QStringLiteral(" 24.24"), QStringLiteral(" 24.34"),
        QStringLiteral(" 25.24"), QStringLiteral(" 25.34"), QStringLiteral(" 26.24"), QStringLiteral(" 26.34")};
    {
        // The commercial half runs in its own block, before the budget mode object exists, and
        // deletes its form there, so no form opened in one mode is reused in the other.
        TR2030RepForm* form = this->template Open<TR2030RepForm>(602);
        ASSERT_NE(form, nullptr);
        // isVisibleTo(form) tells whether the panel would show if the form were shown, so the
        // check doesn't depend on the form really being on screen.
        EXPECT_FALSE(form->ctPanelUA->isVisibleTo(form));
        // button() looks a button up by its id in the group, not by its position. The click has to
        // come before AccountCodes() is read, because the expected list differs by variant: two
        // codes for id 0, five for id 1.
        form->VariantButtons->button(0)->click();
        EXPECT_EQ(form->AccountCodes(), (QStringList{QStringLiteral(" 10"), QStringLiteral("002.01")}));
        form->VariantButtons->button(1)->click();
        EXPECT_EQ(form->AccountCodes(), (QStringList{QStringLiteral(" 21"), QStringLiteral(" 41"), QStringLiteral(" 43"),
                                                     QStringLiteral("002.02"), QStringLiteral("004")}));
        EXPECT_TRUE(form->ctPanelNom->isVisibleTo(form));
        EXPECT_FALSE(form->ctPanelMAT->isVisibleTo(form));
        delete form;
    }
    // The object lives to the end of the test, so both forms below are opened, read and deleted
    // while it exists. Ok is asserted first, since the expected lists hold in budget mode only.
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    TR2030RepForm* form = this->template Open<TR2030RepForm>(601);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctPanelUA->isVisibleTo(form));
    form->VariantButtons->button(0)->click();
    EXPECT_EQ(form->AccountCodes(), budgetMaterials);
    form->VariantButtons->button(1)->click();
    EXPECT_EQ(form->AccountCodes(), (QStringList{QStringLiteral("105.07"), QStringLiteral("105.27"), QStringLiteral("105.28"),
                                                 QStringLiteral("105.37"), QStringLiteral("105.38")}));
    delete form;
    // The second form answers through FillAccountCodes() and expects much shorter lists than the
    // one before: four codes for variant 0 and the single "105.07" for variant 1.
    TR2037RepForm* check = this->template Open<TR2037RepForm>(606);
    ASSERT_NE(check, nullptr);
    check->VariantButtons->button(0)->click();
    EXPECT_EQ(check->FillAccountCodes(), (QStringList{QStringLiteral("105"), QStringLiteral("А02.02"), QStringLiteral("А02.03"),
                                                      QStringLiteral("А07")}));
    check->VariantButtons->button(1)->click();
    EXPECT_EQ(check->FillAccountCodes(), QStringList{QStringLiteral("105.07")});
    delete check;
}

TYPED_TEST(StockFormsModes, CtrlCInTheReconciliationAndTheServiceTermsBuildsNothing)
{
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    // Command 606 appears twice because the break is tried in each of its two passes, over the
    // entries and over the register; 607 is broken in its register pass. Pass holds the beginning
    // of a progress text in UTF-8, hence fromUtf8 below.
    const struct
    {
        int Command;
        const char* Pass;
    } cases[] = {{606, "Обработка проводок - "}, {606, "Обработка регистра - "}, {607, "Обработка регистра - "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Command) + " " + c.Pass);
        // The command is run first, and the form it belongs to is then fetched with
        // OpenReportForm(). Every case gets a form of its own and deletes it, so a broken run
        // leaves nothing for the next case to find.
        RunReportByNumber(nullptr, c.Command, 0, false);
        TCustomReportForm* form = tReports::OpenReportForm();
        ASSERT_NE(form, nullptr);
        form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        form->ctRefChoiceFrameURL->TakeFoundElement(entity);
        this->ExpectBrokenBuildsNothing(form, QString::fromUtf8(c.Pass));
        delete form;
    }
}

}  // namespace

namespace {

// Budget mode through the balance sheet: cards of one material under two budget codes on a budget
// stock account; with "Развернуть" each code keeps its own rows and gets its total row, the groups
// keep the code; the filter text names the code chosen.
TYPED_TEST(StockFormsModes, BudgetCodesKeptApartWithTheirTotalRows)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = this->Host();
    const int account = host.BudgetAccount(QStringLiteral("105.36.1"));
    const int expense = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int income = host.BudgetCode(tDocumentsHost::TDocumentsHost::IncomeCode());
    // The three ids go into the cards and into the choosers below. A zero would make the later row
    // comparison fail for an unrelated reason, so the test ends here instead.
    ASSERT_NE(account, 0);
    ASSERT_NE(expense, 0);
    ASSERT_NE(income, 0);
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    const int paint = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("К-1"));
    // Opening and closing values are equal, so a card carries a balance without turnover. The unit
    // cost is sum / col, which is 10 for both cards (30 / 3 and 20 / 2); col must therefore not be
    // 0.
    auto card = [&](int kbk, double col, double sum) {
        return QVariantMap{{QStringLiteral("IDNOM_"), paint},   {QStringLiteral("IDACC_"), account}, {QStringLiteral("IDKBK_"), kbk},
                           {QStringLiteral("IDURL_"), entity},  {QStringLiteral("IFIN_"), QStringLiteral("БТ")},
                           {QStringLiteral("BCOL_"), col},      {QStringLiteral("BSUMSEB_"), sum},
                           {QStringLiteral("ECOL_"), col},      {QStringLiteral("ESUMSEB_"), sum},
                           {QStringLiteral("ESUMEDSEB_"), sum / col}, {QStringLiteral("DEL_"), QStringLiteral("0")}};
    };
    // The two cards differ only in budget code, quantity and sum. If the sheet ignored the code
    // they would merge into one row of 5.000 and 50.00, which the expected rows below rule out.
    const QList<int> cards = host.AddRows(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), {card(expense, 3, 30), card(income, 2, 20)});
    ASSERT_EQ(cards.size(), 2);

    TR2030RepForm* form = this->template Open<TR2030RepForm>(602);
    ASSERT_NE(form, nullptr);
    form->VariantButtons->button(0)->click();
    form->ctDBEditEDate->setText(QStringLiteral("01.03.2025"));
    form->ctRefChoiceFrameURL->TakeFoundElement(entity);
    form->ctRefChoiceFrameAcc->TakeFoundElement(account);
    form->ctDBCheckBoxIsKBK->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    // The third column tells the rows apart: 0 is an item row, 1 the total of a budget code, 2 a
    // group row. A total row has no item, so its number is empty and its item id is -1.
    QStringList rows = Rows(*form->ReportTable, {QStringLiteral("_NOMNOMER_"), QStringLiteral("_IDKBK_"), QStringLiteral("_ISKBK_"),
                                                 QStringLiteral("_IDNOM_"), QStringLiteral("_ECOL_"), QStringLiteral("_ESUMSEB_")});
    const QString e = QString::number(expense), i = QString::number(income), p = QString::number(paint);
    const QString m1 = QString::number(IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("М1")));
    const QString m = QString::number(IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("М")));
    // Each code gives four rows: the item, its total and the groups М1 and М, eight in all. With
    // one item per code the four rows repeat the same figures, such as 3.000 and 30.00 for the
    // expense code. Both sides are sorted, so the order on the sheet isn't checked.
    EXPECT_EQ(Sorted(rows), Sorted({"К-1|" + e + "|0|" + p + "|3.000|30.00", "К-1|" + i + "|0|" + p + "|2.000|20.00",
                                    "|" + e + "|1|-1|3.000|30.00", "|" + i + "|1|-1|2.000|20.00",
                                    "Группа М1|" + e + "|2|" + m1 + "|3.000|30.00", "Группа М1|" + i + "|2|" + m1 + "|2.000|20.00",
                                    "Группа М|" + e + "|2|" + m + "|3.000|30.00", "Группа М|" + i + "|2|" + m + "|2.000|20.00"}));
    // One code chosen: its rows only, and the filter text names it first.
    form->ctRefChoiceFrameKBK->TakeFoundElement(expense);
    // The same form is run a second time, so the count also shows that the earlier eight rows were
    // replaced: four are left, the item, the total and the two groups of the expense code.
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->ReportTable->RecordCount(), 4);
    EXPECT_TRUE(form->Report->ReportText1.startsWith(QStringLiteral("КБК: "))) << form->Report->ReportText1.toStdString();
    delete form;
    // Only the two added cards are deleted, by their ids, so the other rows of the register stay
    // as they were. The table name comes from the data set because the SQL needs the physical
    // name, not the register's Russian one.
    for (int id : cards)
        host.Exec(QStringLiteral("DELETE FROM ") + TDnDataSet(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ")).PhysicalTableName()
                  + QStringLiteral(" WHERE ID_ = ") + QString::number(id));
}

}  // namespace
