// The amortization of materials in use offscreen over the documents configuration (embedded
// Firebird and dBASE): the month's amount of a card by the Part's rules, and "Заполнить" giving one
// row per card of the legal entity in use before the document's month with a value left, each row
// in the database as soon as it is made.

#include "docforms/materials/uD0403DocForm.h"
#include "docforms/materials/uMatFormsRegistration.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/registers/uRegFormsRegistration.h"
#include "engine/registers/uRegister.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"

#include "tCashFormsFixture.h"

#include <QPushButton>
#include <QtTest/QTest>

using namespace tCashFormsFixture;
using namespace tDocumentFixture;

TEST(MaterialsAmortization, TheMonthsAmountIsTheShareCappedByTheValueLeft)
{
    const QDate may(2024, 5, 15);
    const struct
    {
        const char* Name;
        QDate InUse;
        int Months;
        double Cost, Amortized, Want;
    } cases[] = {
        {"a twelfth of the cost", QDate(2024, 1, 10), 12, 1200, 0, 100},
        {"no more than the value left", QDate(2024, 1, 10), 12, 1200, 1150, 50},
        {"nothing left", QDate(2024, 1, 10), 12, 1000, 1000, 0},
        {"put into use on the last day of the previous month", QDate(2024, 4, 30), 12, 1200, 0, 100},
        {"put into use in the document's month", QDate(2024, 5, 3), 12, 1200, 0, 0},
        {"no date of use", QDate(), 12, 1200, 0, 0},
        {"no useful life", QDate(2024, 1, 10), 0, 1200, 0, 0},
        {"the share to kopecks", QDate(2024, 1, 10), 7, 100, 0, 14.29},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TD0403DocForm::MonthAmount(c.InUse, c.Months, c.Cost, c.Amortized, may), c.Want) << c.Name;
}

namespace {

template <bool Dbf>
class AmortizationDoc : public TCashFormsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        TCashFormsSuite<Dbf>::SetUp();
        RegisterMatForms();
    }

public:
    int Card(int entity, int item, const QDate& inUse, int months, double cost, double amortized, int costAccount)
    {
        return this->Host().AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),
                                   {{QStringLiteral("IDURL_"), entity},
                                    {QStringLiteral("IDNOM_"), item},
                                    {QStringLiteral("IDACC_"), 21},
                                    {QStringLiteral("DEXPIN_"), inUse},
                                    {QStringLiteral("DEXPMONTH_"), months},
                                    {QStringLiteral("BCOL_"), 1},
                                    {QStringLiteral("ECOL_"), 1},
                                    {QStringLiteral("BSUMSEB_"), cost},
                                    {QStringLiteral("BSUMAM_"), amortized},
                                    {QStringLiteral("POSTNUM_"), QStringLiteral("П-7")},
                                    {QStringLiteral("IDACCZT_"), costAccount}});
    }
    void Amortized(int card, const QDate& date, double sum)
    {
        this->Host().AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"),
                            {{QStringLiteral("CONNECT_"), card}, {QStringLiteral("DOCDATE_"), date}, {QStringLiteral("SUMAM_"), sum}});
    }
};
using AmortizationFb = AmortizationDoc<false>;
using AmortizationDbf = AmortizationDoc<true>;

}  // namespace

template <bool Dbf>
void FillFromTheRegister(AmortizationDoc<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("Амортизация"));
    const int other = t.Entity(QStringLiteral("Другое"));
    const int item = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                     {{QStringLiteral("CODE_"), QStringLiteral("М-1")}, {QStringLiteral("DESCR_"), QStringLiteral("Халат")}});
    const int whole = t.Card(entity, item, QDate(2024, 1, 10), 12, 1200, 0, 44);
    const int capped = t.Card(entity, item, QDate(2024, 4, 30), 12, 1200, 1100, 44);
    t.Amortized(capped, QDate(2024, 4, 30), 50);
    t.Amortized(whole, QDate(2024, 6, 1), 500);  // after the document: not counted
    t.Card(entity, item, QDate(2024, 5, 3), 12, 1200, 0, 44);       // in use this month
    t.Card(entity, item, QDate(2024, 1, 10), 12, 1000, 1000, 44);   // nothing left
    t.Card(other, item, QDate(2024, 1, 10), 12, 1200, 0, 44);       // another legal entity

    QPointer<TD0403DocForm> form = t.template NewForm<TD0403DocForm>(QStringLiteral("АМОРТИЗАЦИЯ_МПЗ"), entity);
    ASSERT_TRUE(form);
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 5, 15)));
    {
        TScriptedMessageBoxes boxes({IDNO});
        form->ApplicationEvents1Idle();
        form->ctBitBtnCountAm->click();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Сформировать табличную часть документа?"));
    }
    TDnDataSet* rows = form->Document->Rows;
    EXPECT_EQ(rows->RecordCount(), 0);
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->ctBitBtnCountAm->click();
    }
    ASSERT_EQ(rows->RecordCount(), 2);
    QHash<int, double> sums;
    for (rows->ctClientDataSet1->First(); !rows->ctClientDataSet1->Eof(); rows->ctClientDataSet1->Next()) {
        sums.insert(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))), rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble());
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), 21);
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCKS_"))), 44);
        EXPECT_EQ(tFormsFixture::FormText(rows->GetFieldValue(QStringLiteral("_NNOMNAME_"))), QStringLiteral("М-1"));
        EXPECT_EQ(tFormsFixture::FormText(rows->GetFieldValue(QStringLiteral("_POSTNUM_"))), QStringLiteral("П-7"));
    }
    EXPECT_DOUBLE_EQ(sums.value(whole), 100);
    EXPECT_DOUBLE_EQ(sums.value(capped), 50);
    // The rows are in the database already.
    const int journalId = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    ASSERT_GT(journalId, 0);
    TDnDataSet stored(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.АМОРТИЗАЦИЯ_МПЗ"));
    stored.AddCondition(QStringLiteral("CONNECT_=%1").arg(journalId), true);
    ASSERT_TRUE(stored.Open());
    EXPECT_EQ(stored.RecordCount(), 2);
}
TEST_F(AmortizationFb, FillGivesOneRowPerCardInUseWithAValueLeft) { FillFromTheRegister(*this); }
TEST_F(AmortizationDbf, FillGivesOneRowPerCardInUseWithAValueLeft) { FillFromTheRegister(*this); }

// "Подбор" one card at a time: the material's choice button opens the materials register for the
// document's legal entity; Esc there changes nothing, Enter takes the card into the current row
// with its account as the debit account; Space in the material's edit brings the same window
// forward.
template <bool Dbf>
void ChoiceFromTheRegister(AmortizationDoc<Dbf>& t)
{
    RegisterRegisterWindows();
    const int entity = t.Entity(QStringLiteral("Подбор"));
    const int item = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                     {{QStringLiteral("CODE_"), QStringLiteral("М-2")}, {QStringLiteral("DESCR_"), QStringLiteral("Фартук")}});
    const int card = t.Card(entity, item, QDate(2024, 1, 10), 12, 600, 0, 44);
    t.Card(t.Entity(QStringLiteral("Чужое")), item, QDate(2024, 1, 10), 12, 600, 0, 44);  // not offered
    QPointer<TD0403DocForm> form = t.template NewForm<TD0403DocForm>(QStringLiteral("АМОРТИЗАЦИЯ_МПЗ"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    AddRow(*form->Document, 1, 0, 0, 0);
    form->ApplicationEvents1Idle();
    QAction* selection = form->Commands->Action(QStringLiteral("cmdSelection"));
    ASSERT_TRUE(selection);
    ASSERT_TRUE(selection->isEnabled());
    EXPECT_EQ(selection->shortcut(), QKeySequence(Qt::Key_F8));
    form->ctRefChoiceFrameNom->ctSpeedButton->click();
    QApplication::processEvents();
    QPointer<QWidget> window = form->SelectionRegister.Window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), form->objectName() + QStringLiteral("_REGISTER_MN01"));
    ASSERT_TRUE(form->SelectionRegister.Get());
    EXPECT_EQ(RefIdOf(form->SelectionRegister.Get()->MainDataSet->GetFieldValue(QStringLiteral("_ID_"))), card);
    auto* grid = window->findChild<TDnDBGrid*>(QStringLiteral("ctDBGrid"));
    ASSERT_TRUE(grid);
    // Esc: the row stays as it was.
    QTest::keyClick(grid, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))), 0);
    // Space in the material's edit: "Подбор" again, the same window; the edit gains no blank.
    const QString typed = form->ctRefChoiceFrameNom->ctDBEdit->text();
    QTest::keyClick(form->ctRefChoiceFrameNom->ctDBEdit, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(form->SelectionRegister.Window(), window.data());
    EXPECT_EQ(form->ctRefChoiceFrameNom->ctDBEdit->text(), typed);
    // Enter: the card fills the row.
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))), card);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))), item);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_"))), 21);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), 21);
    EXPECT_EQ(tFormsFixture::FormText(rows->GetFieldValue(QStringLiteral("_POSTNUM_"))), QStringLiteral("П-7"));
    EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_DEXPKEY_")).toDate(), QDate(2024, 1, 10));
    // The form goes first, the window after it.
    delete form.data();
    QApplication::processEvents();
    ASSERT_TRUE(window);
    delete window.data();
}
TEST_F(AmortizationFb, SelectionTakesTheCardChosenInTheRegister) { ChoiceFromTheRegister(*this); }
TEST_F(AmortizationDbf, SelectionTakesTheCardChosenInTheRegister) { ChoiceFromTheRegister(*this); }

// Budget mode: the material's budget code is shown, and "Заполнить" puts the card's budget code
// into the budget-code level of the debit account (the КОСГУ level takes the default of the card's
// account, none for a stock account); a cost account whose first analytic is the budget code takes
// the same code.
template <bool Dbf>
void BudgetFill(AmortizationDoc<Dbf>& t)
{
    auto& host = t.Host();
    TBudgetMode budget(host);
    ASSERT_TRUE(budget.Ok);
    const int stock = host.BudgetAccount(QStringLiteral("105.36.1")), costs = host.BudgetAccount(QStringLiteral("401.20.2"));
    const int expense = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    ASSERT_GT(stock, 0);
    ASSERT_GT(costs, 0);
    ASSERT_GT(expense, 0);
    const int entity = t.Entity(QStringLiteral("Бюджетное"));
    const int item = host.AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Халат")}});
    const int card = host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),
                                 {{QStringLiteral("IDURL_"), entity}, {QStringLiteral("IDNOM_"), item}, {QStringLiteral("IDACC_"), stock},
                                  {QStringLiteral("IDKBK_"), expense}, {QStringLiteral("DEXPIN_"), QDate(2024, 1, 10)},
                                  {QStringLiteral("DEXPMONTH_"), 12}, {QStringLiteral("BCOL_"), 1}, {QStringLiteral("ECOL_"), 1},
                                  {QStringLiteral("BSUMSEB_"), 1200.0}, {QStringLiteral("IDACCZT_"), costs}});
    QPointer<TD0403DocForm> form = t.template NewForm<TD0403DocForm>(QStringLiteral("АМОРТИЗАЦИЯ_МПЗ"), entity);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->ctRefChoiceFrameKBK->isHidden());
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 5, 15)));
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->ApplicationEvents1Idle();
        form->ctBitBtnCountAm->click();
    }
    TDnDataSet* rows = form->Document->Rows;
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))), card);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), stock);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKBK_"))), expense);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1BS_"))), expense) << "the budget code's level";
    // A stock account (105.) has no default КОСГУ: its level keeps the operation's.
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2BS_"))), 0) << "КОСГУ";
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCKS_"))), costs);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1KS_"))), expense) << "the cost account's budget code";
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 100);
    delete form.data();
}
TEST_F(AmortizationFb, InBudgetModeTheFillPutsTheCardsCodeIntoItsLevel) { BudgetFill(*this); }
TEST_F(AmortizationDbf, InBudgetModeTheFillPutsTheCardsCodeIntoItsLevel) { BudgetFill(*this); }
