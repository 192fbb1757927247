// The fixed-asset movement statement's form on both storages, opened by the menu command
// "Ведомость движения" and driven through its controls. Over the demo organisation's quarter the
// receipts show the server taken into service on 24.01.2025 by its document, at its department and
// person, on every level; its depreciation is no disposal. An operation chosen as the filter lists
// only its own records; the operation choice follows the movement chosen; a first person after the
// last one is refused and the last cleared; outside budget mode a budget code left in the record
// drops nothing; a period ending before it begins builds nothing.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2061RepForm.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/ledger/uParamCheckBoxes.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace tStockForms;

namespace {

const QStringList kMovementColumns = {QStringLiteral("_CODEACC_"), QStringLiteral("_CODESCLAD_"), QStringLiteral("_CODEMOL_"),
                                      QStringLiteral("_CODENOM_"), QStringLiteral("_DESCRNOM_"),  QStringLiteral("_DOCNUM_"),
                                      QStringLiteral("_COL_"),     QStringLiteral("_SUM_"),       QStringLiteral("_SUMAM_")};

// The server's receipt on the levels down to the document's row.
QStringList ServerReceipt()
{
    const QString amounts = QStringLiteral("1.00|180000.00|0.00");
    const QString acc = QStringLiteral("01.01"), e;
    auto row = [&](const QStringList& texts) { return (texts + QStringList{amounts}).join(QLatin1Char('|')); };
    return {row({acc, e, e, e, e, e}), row({acc, kDemoOffice, e, e, e, e}), row({acc, kDemoOffice, kDemoPerson, e, e, e}),
            row({acc, kDemoOffice, kDemoPerson, QStringLiteral("0001"), QStringLiteral("Сервер HP ProLiant"), QStringLiteral("1")})};
}

int OperationByName(const QString& name)
{
    return IdByName(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), name);
}

template <typename B>
class R2061RepForm : public TStockFormSuite<B::value>
{
protected:
    TR2061RepForm* Form(int kind, const QString& begin, const QString& end)
    {
        TR2061RepForm* form = this->template Open<TR2061RepForm>(1403);
        if (!form)
            return nullptr;
        form->VidButtons->button(kind)->click();
        form->ctDBEditBDate->setText(begin);
        form->ctDBEditEDate->setText(end);
        form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(QStringLiteral("0001")));
        for (QCheckBox* box : form->template findChildren<QCheckBox*>())
            box->setChecked(false);
        form->IdleStep();
        return form;
    }
};
TYPED_TEST_SUITE(R2061RepForm, Storages);

TYPED_TEST(R2061RepForm, DemoQuarterReceiptsAreTheServersAcceptance)
{
    TR2061RepForm* form = this->Form(0, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelKBK->isVisibleTo(form));
    EXPECT_EQ(form->AccountCodes(), (QStringList{QStringLiteral(" 01"), QStringLiteral(" 04"), QStringLiteral("001")}));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ОС"));
    EXPECT_EQ(AmountRows(*form->ReportTable, kMovementColumns), ServerReceipt());
    form->ReportTable->ctClientDataSet1->Last();
    EXPECT_EQ(form->ReportTable->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2025, 1, 24));
    EXPECT_EQ(RefIdOf(form->ReportTable->GetFieldValue(QStringLiteral("_IDHOPER_"))),
              OperationByName(QStringLiteral("Принятие к учету основного средства")));

    QTemporaryDir out;
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 8).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("(Приход)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Сервер HP ProLiant|0001|1|180000.00"))) << text.toStdString();

    // The depreciation of February and March moved no value: no disposal.
    form->VidButtons->button(1)->click();
    form->IdleStep();
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, kMovementColumns), QStringList());
    // Levels left out: the person and document rows stay.
    form->VidButtons->button(0)->click();
    form->ctDBCheckBoxACCU->setChecked(true);
    form->ctDBCheckBoxScladU->setChecked(true);
    form->IdleStep();
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, {QStringLiteral("_IDACC_"), QStringLiteral("_IDSCLAD_"), QStringLiteral("_CODEMOL_"),
                                              QStringLiteral("_SUM_")}),
              (QStringList{QStringLiteral("0.00|0.00|") + kDemoPerson + QStringLiteral("|180000.00"),
                           QStringLiteral("0.00|0.00|") + kDemoPerson + QStringLiteral("|180000.00")}));
}

TYPED_TEST(R2061RepForm, TheOperationChosenListsItsOwnRecordsAndFollowsTheMovement)
{
    TR2061RepForm* form = this->Form(0, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctDBCheckBoxHOperF->isEnabled());
    EXPECT_FALSE(form->OperationCondition(true).isEmpty());
    EXPECT_NE(form->OperationCondition(true), form->OperationCondition(false));
    const int acceptance = OperationByName(QStringLiteral("Принятие к учету основного средства"));
    const int depreciation = OperationByName(QStringLiteral("Начисление амортизации"));
    ASSERT_NE(acceptance, 0);
    form->ctRefChoiceFrameHOper->TakeFoundElement(acceptance);
    form->IdleStep();
    ASSERT_TRUE(form->ctDBCheckBoxHOperF->isEnabled());
    form->ctDBCheckBoxHOperF->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, kMovementColumns), ServerReceipt());
    // Another operation's records only move the baseline.
    form->ctRefChoiceFrameHOper->TakeFoundElement(depreciation);
    form->IdleStep();
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, kMovementColumns), QStringList());
    // The acceptance is no operation of a disposal: choosing "Расход" clears it and its filter.
    form->ctRefChoiceFrameHOper->TakeFoundElement(acceptance);
    form->IdleStep();
    form->VidButtons->button(1)->click();
    form->IdleStep();
    EXPECT_EQ(StockId(*form->ParamRecord, "_IDHOPER_"), 0);
    EXPECT_FALSE(form->ctDBCheckBoxHOperF->isChecked());
    EXPECT_EQ(this->TakeMessages(), QStringList());
}

TYPED_TEST(R2061RepForm, AFirstPersonAfterTheLastIsRefusedAndTheLastCleared)
{
    const int office = IdByCode(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), QStringLiteral("01"));
    ASSERT_NE(office, 0);
    const auto [orlov, belov] = DemoPersons();
    ASSERT_NE(belov, 0);
    TR2061RepForm* form = this->Form(0, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    form->ctRefChoiceFrameSclad->TakeFoundElement(office);
    form->IdleStep();
    form->ctRefChoiceFrameMol1->TakeFoundElement(orlov);
    form->IdleStep();
    form->ctRefChoiceFrameMOL2->TakeFoundElement(belov);
    form->IdleStep();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон МОЛ!")});
    EXPECT_EQ(StockId(*form->ParamRecord, "_IDMOL2_"), 0);
    EXPECT_EQ(StockId(*form->ParamRecord, "_IDMOL1_"), orlov);
    // The first person alone: Orlov's receipt; Belov alone: nothing.
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, kMovementColumns), ServerReceipt());
    form->ctRefChoiceFrameMol1->TakeFoundElement(belov);
    form->IdleStep();
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, kMovementColumns), QStringList());
    // Both in order: Belov (00) to Orlov (01) holds the receipt.
    form->ctRefChoiceFrameMOL2->TakeFoundElement(orlov);
    form->IdleStep();
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, kMovementColumns), ServerReceipt());
    EXPECT_EQ(this->TakeMessages(), QStringList());
}

TYPED_TEST(R2061RepForm, ABudgetCodeLeftOutsideBudgetModeDropsNothingAndAWrongPeriodBuildsNothing)
{
    TR2061RepForm* form = this->Form(0, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    WriteParamNumber(form->ParamRecord, "_IDKBK_", 999999);
    WriteParam(form->ParamRecord, QStringLiteral("_ISKBKF_"), QStringLiteral("1"));
    form->ParamRecord->Post();
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, kMovementColumns), ServerReceipt());
    form->ctDBEditBDate->setText(QStringLiteral("01.04.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
}

}  // namespace
