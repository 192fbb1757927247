// The revaluation statement's form on both storages, opened by the menu command "Ведомость
// переоценки НФА" over the demo server with the year 2025 of its history (a revaluation on 20.12.2025
// from 200,000.00 to 220,000.00 and from 10,000.00 to 12,000.00 of depreciation, coefficient 1.1 as of
// 2003). The statement as of 01.01.2026, narrowed to the account 01.01, lists the server with its values
// before and after and its coefficient, with an account total and a group total adding it once
// each; leaving the groups out drops their total; a year without a revaluation lists nothing, even
// in the full form; a revaluation whose coefficients multiply to 1 lists its values before and after; the
// kind "Оборудование" says the statement is not built for it. Every opening starts from 01.01.2007.

#include "tServerHistory.h"

#include "reports/stockreports/uR2066RepForm.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/ledger/uParamCheckBoxes.h"

#include <QCheckBox>
#include <QComboBox>

using namespace tStockForms;

namespace {

const QStringList kRevaluationColumns = {QStringLiteral("_ELEMENT_"), QStringLiteral("_INVNOM_"), QStringLiteral("_ISPER_"), QStringLiteral("_SUMBS_"),
                              QStringLiteral("_SUMBSVS_"), QStringLiteral("_SUMAM_"),  QStringLiteral("_SUMAMVS_")};

template <typename B>
class R2066RepForm : public TStockFormSuite<B::value>
{
protected:
    TR2066RepForm* Form(const QString& date)
    {
        TR2066RepForm* form = this->template Open<TR2066RepForm>(1411);
        if (!form)
            return nullptr;
        EXPECT_EQ(StockDate(*form->ParamRecord, "_BDATE_"), QDate(2007, 1, 1));
        form->ctDBComboBoxVidNfa->setCurrentText(QStringLiteral("Основные средства"));
        form->IdleStep();
        // The demo server lies on 01.01, which the frame limited to the kind's "101" does not offer:
        // the frame is opened to it first.
        form->ctRefChoiceFrameAcc->FilterAccountsByCodes({QStringLiteral(" 01"), QStringLiteral("01")});
        form->ctRefChoiceFrameAcc->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), QStringLiteral("01.01")));
        for (int i = 0; i < 3; ++i) {
            form->NoBoxes[i]->setChecked(false);
            form->FilterBoxes[i]->setChecked(i == 0);
        }
        form->ctDBCheckBoxIsFull->setChecked(false);
        form->ctDBEditBDate->setText(date);
        return form;
    }
};
TYPED_TEST_SUITE(R2066RepForm, Storages);

TYPED_TEST(R2066RepForm, TheServerRevaluedIn2025WithItsTotals)
{
    TServerHistory history;
    AddServerYear(history);
    TR2066RepForm* form = this->Form(QStringLiteral("01.01.2026"));
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"));
    const QString amounts = QStringLiteral("200000.00|220000.00|10000.00|12000.00");
    EXPECT_EQ(Sorted(AmountRows(*form->ReportTable, kRevaluationColumns)),
              Sorted({QStringLiteral("1|0001|1|") + amounts, QStringLiteral("||0|") + amounts, QStringLiteral("||0|") + amounts}))
        << AmountRows(*form->ReportTable, kRevaluationColumns).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(form->Report->ReportText1.startsWith(QStringLiteral("Счет: "))) << form->Report->ReportText1.toStdString();
    ASSERT_FALSE(form->Report->LastEditor.isNull());

    // Groups left out: the account total and the server.
    form->NoBoxes[2]->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, kRevaluationColumns).size(), 2);

    // 2024 holds no revaluation, and the server no value before it: nothing, even in the full form.
    form->ctDBCheckBoxIsFull->setChecked(true);
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(AmountRows(*form->ReportTable, kRevaluationColumns), QStringList());
    EXPECT_EQ(this->TakeMessages(), QStringList());
}

TYPED_TEST(R2066RepForm, CoefficientsMultiplyingToOneListTheValuesAndEquipmentIsNotBuilt)
{
    TServerHistory history;
    history.Add(QDate(2025, 11, 30), {{QStringLiteral("_SUMBS_"), cds::Value(180000.0)}});
    history.Add(QDate(2025, 12, 20), {{QStringLiteral("_SUMBS_"), cds::Value(225000.0)}, {QStringLiteral("_SUMAM_"), cds::Value(12500.0)},
                                      {QStringLiteral("_IDHOPER_"), cds::Value(OperationOf(QStringLiteral("ПЕРЕОЦЕНКА_ОС")))},
                                      {QStringLiteral("_MARKER_"), cds::Value(QString())}, {QStringLiteral("_KOEFF1_"), cds::Value(1.0)},
                                      {QStringLiteral("_KOEFF2_"), cds::Value(1.0)}});
    TR2066RepForm* form = this->Form(QStringLiteral("01.01.2026"));
    ASSERT_NE(form, nullptr);
    form->NoBoxes[2]->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    TDnDataSet& t = *form->ReportTable;
    bool found = false;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
        if (StockText(t, "_ELEMENT_") == QStringLiteral("1")) {
            found = true;
            EXPECT_EQ(StockNumber(t, "_SUMBS_"), 180000);
            EXPECT_EQ(StockNumber(t, "_SUMBSVS_"), 225000);
        }
    EXPECT_TRUE(found);

    form->ctDBComboBoxVidNfa->setCurrentText(QStringLiteral("Оборудование"));
    form->IdleStep();
    form->Report->LastEditor.clear();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Ведомость переоценки для оборудования не строится.")});
    EXPECT_TRUE(form->Report->LastEditor.isNull());
}

}  // namespace
