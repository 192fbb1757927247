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
#include <QLineEdit>

using namespace tStockForms;

namespace {

template <typename B>
class StockFormsModes : public TStockFormSuite<B::value>
{
};
TYPED_TEST_SUITE(StockFormsModes, Storages);

TYPED_TEST(StockFormsModes, AccountCodesByVariantAndMode)
{
    const QStringList budgetMaterials = {
        QStringLiteral("105"),    QStringLiteral("108.05"), QStringLiteral("108.56"), QStringLiteral("А02.02"), QStringLiteral(" 02.02"),
        QStringLiteral("А02.03"), QStringLiteral("А07"),    QStringLiteral(" 07"),    QStringLiteral("А08"),    QStringLiteral(" 08"),
        QStringLiteral("А09"),    QStringLiteral(" 09"),    QStringLiteral("А12"),    QStringLiteral(" 12"),    QStringLiteral("А13"),
        QStringLiteral(" 13"),    QStringLiteral("А22.02"), QStringLiteral(" 22.02"), QStringLiteral(" 24.24"), QStringLiteral(" 24.34"),
        QStringLiteral(" 25.24"), QStringLiteral(" 25.34"), QStringLiteral(" 26.24"), QStringLiteral(" 26.34")};
    {
        TR2030RepForm* form = this->template Open<TR2030RepForm>(602);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->ctPanelUA->isVisibleTo(form));
        form->VariantButtons->button(0)->click();
        EXPECT_EQ(form->AccountCodes(), (QStringList{QStringLiteral(" 10"), QStringLiteral("002.01")}));
        form->VariantButtons->button(1)->click();
        EXPECT_EQ(form->AccountCodes(), (QStringList{QStringLiteral(" 21"), QStringLiteral(" 41"), QStringLiteral(" 43"),
                                                     QStringLiteral("002.02"), QStringLiteral("004")}));
        EXPECT_TRUE(form->ctPanelNom->isVisibleTo(form));
        EXPECT_FALSE(form->ctPanelMAT->isVisibleTo(form));
        delete form;
    }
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
    const struct
    {
        int Command;
        const char* Pass;
    } cases[] = {{606, "Обработка проводок - "}, {606, "Обработка регистра - "}, {607, "Обработка регистра - "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Command) + " " + c.Pass);
        RunReportByNumber(nullptr, c.Command, 0, false);
        TCustomReportForm* form = tReports::OpenReportForm();
        ASSERT_NE(form, nullptr);
        form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        form->ctRefChoiceFrameURL->TakeFoundElement(entity);
        const QString last = this->RunBrokenAt(form, QString::fromUtf8(c.Pass));
        EXPECT_TRUE(form->Broken);
        EXPECT_TRUE(form->Report->LastEditor.isNull());
        EXPECT_EQ(last, QString());
        EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
        delete form;
    }
}

}  // namespace
