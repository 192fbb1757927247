// The execution of obligation limits on both storages in budget mode, opened by its menu command
// over the world's limits, financing, obligations and payments: the budget sequence of a spending
// unit's Treasury account (every code of an account list read, element or group), the form types
// and details, "без учета ЮЛ", the other sequence of a bank account; the classification rows worked
// out by hand and their totals checked against hledger; the personal account let go with its legal
// entity; a wrong period and a break build nothing.

#include "tLimitsFixture.h"

#include "reports/budgetreports/uR2050RepForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

using namespace tLimits;

namespace {

template <typename B>
class R2050RepForm : public TLimitsSuite<B::value>
{
protected:
    TR2050RepForm* Form(const char* account = "ls_unit", const QString& end = QStringLiteral("31.03.2025"))
    {
        TR2050RepForm* form = this->template Open<TR2050RepForm>(907, QStringLiteral("01.01.2025"), end);
        if (form) {
            form->ApplicationEvents1Idle();
            form->ctRefChoiceFrameLS->TakeFoundElement(this->World()[account]);
        }
        return form;
    }
};
TYPED_TEST_SUITE(R2050RepForm, Storages);

const QStringList kLimitColumns = {QStringLiteral("_CODEPPP_"),  QStringLiteral("_CODEFKR_"),  QStringLiteral("_CODECS_"),
                                   QStringLiteral("_CODEKVR_"),  QStringLiteral("_CODEDKBK_"), QStringLiteral("_CODEEKR_"),
                                   QStringLiteral("_CODEDKOSG_"), QStringLiteral("_SUMLBOG_"),  QStringLiteral("_SUMLBOM_"),
                                   QStringLiteral("_SUMFINDT_"), QStringLiteral("_SUMFINCT_"), QStringLiteral("_SUMCRDT_"),
                                   QStringLiteral("_SUMCRCT_"),  QStringLiteral("_SUMBO_"),    QStringLiteral("_SALDOFIN_")};

double Total(TDnDataSet& t, const char* column)
{
    double sum = 0;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
        sum += t.GetFieldValue(QString::fromLatin1(column)).toDouble();
    return sum;
}

}  // namespace

TYPED_TEST(R2050RepForm, BudgetSequenceOfASpendingUnitsAccount)
{
    TR2050RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctBitBtnConditions->isVisibleTo(form));
    EXPECT_EQ(form->ctDBRadioGroup->title(), QStringLiteral(" Тип формы "));
    EXPECT_EQ(form->ctGroupBoxDeteil->title(), QStringLiteral(" Детализация "));
    EXPECT_EQ(form->ctDBCheckBoxNoUL->text(), QStringLiteral("без учета ЮЛ"));
    EXPECT_TRUE(form->DetectBudgetAccount());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    // The limits received on both received-limits accounts (the second one is read although the
    // first is an element), March's also as the month's; the payments less the refund; the
    // obligations of both obligation accounts of the group "502", the period close's included.
    // Another personal account of the kind and the bank account's entries are not this account's.
    EXPECT_EQ(Rows(*form->ReportTable, kLimitColumns, {QStringLiteral("_SALDOFIN_")}),
              (QStringList{QStringLiteral("075|0701|4200100|001||225||5250.00|0.00|2000.00|0.00|100.00|300.00|2277.00|0.00"),
                           QStringLiteral("075|0701|4200100|001||226||700.00|700.00|0.00|0.00|0.00|0.00|0.00|0.00")}));
    EXPECT_EQ(form->Report->ReportKey, TR2050RepForm::GeneralKey);
    EXPECT_EQ(form->Report->ReportText1, QStringLiteral("Казначейство"));
    EXPECT_EQ(form->Report->ReportText2, QStringLiteral("Казначейство"));

    // hledger: each column's total is the turnover of its accounts of the personal account.
    const auto& w = this->World();
    const int ls = w["ls_unit"];
    const QString a3 = QStringLiteral("a3");
    if (this->Hledger({QStringLiteral("501.15.1")}, 1, QDate(2025, 4, 1)) >= 0) {
        // The limits up to the card's date entry of 15 March, which is handed on, not brought.
        EXPECT_EQ(qRound64(Total(*form->ReportTable, "_SUMLBOG_") * 100),
                  this->Hledger({QStringLiteral("501.15.1"), QStringLiteral("501.25.1")}, 1, QDate(2025, 3, 15), a3, ls));
        EXPECT_EQ(qRound64(Total(*form->ReportTable, "_SUMBO_") * 100),
                  -this->Hledger({QStringLiteral("502.11"), QStringLiteral("502.12")}, -1, QDate(2025, 4, 1), a3, ls));
        EXPECT_EQ(qRound64(Total(*form->ReportTable, "_SUMCRDT_") * 100), this->Hledger({QStringLiteral("304.05")}, 1, QDate(2025, 4, 1), a3, ls));
        EXPECT_EQ(qRound64((Total(*form->ReportTable, "_SUMCRCT_") + Total(*form->ReportTable, "_SUMCRDT_")) * 100),
                  -this->Hledger({QStringLiteral("304.05")}, -1, QDate(2025, 4, 1), a3, ls));
        EXPECT_EQ(qRound64(Total(*form->ReportTable, "_SUMFINDT_") * 100), this->Hledger({QStringLiteral("СОФ.ОФ")}, 1, QDate(2025, 4, 1), a3, ls));
    }
    const QString xls = this->Sheet(form, 16);
    if (!xls.isEmpty()) {
        EXPECT_TRUE(xls.contains(QStringLiteral("4200100"))) << xls.toStdString();
        EXPECT_TRUE(xls.contains(QStringLiteral("5250"))) << xls.toStdString();
    }
}

TYPED_TEST(R2050RepForm, FormTypesDetailsAndEveryAccountOfTheKind)
{
    const struct
    {
        const char* Name;
        int Type;
        bool Kbk, Kosgu, NoEntity;
        QStringList Rows;
        const QString* Key;
    } cases[] = {
        // Not standard: no obligations from entries, the expenses without the returns taken off.
        {"special", 1, false, false, false,
         {QStringLiteral("075|0701|4200100|001||225||5250.00|0.00|2000.00|0.00|100.00|400.00|0.00|0.00"),
          QStringLiteral("075|0701|4200100|001||226||700.00|700.00|0.00|0.00|0.00|0.00|0.00|0.00")},
         &TR2050RepForm::SpecialKey},
        // By КОСГУ detail: "000" is no detail; by КБК: the additional code.
        {"details", 0, true, true, false,
         {QStringLiteral("075|0701|4200100|001|Д1|225||5250.00|0.00|2000.00|0.00|0.00|0.00|300.00|0.00"),
          QStringLiteral("075|0701|4200100|001|Д1|225|001|0.00|0.00|0.00|0.00|100.00|300.00|1977.00|0.00"),
          QStringLiteral("075|0701|4200100|001|Д1|226||700.00|700.00|0.00|0.00|0.00|0.00|0.00|0.00")},
         &TR2050RepForm::GeneralKey},
        // Every personal account of the kind: the other one's limit on a code without its parts.
        {"no entity", 0, false, false, true,
         {QStringLiteral("?|?|?|?||225||300.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
          QStringLiteral("075|0701|4200100|001||225||5250.00|0.00|2000.00|0.00|100.00|300.00|2277.00|0.00"),
          QStringLiteral("075|0701|4200100|001||226||700.00|700.00|0.00|0.00|0.00|0.00|0.00|0.00")},
         &TR2050RepForm::GeneralKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TR2050RepForm* form = this->Form();
        ASSERT_NE(form, nullptr);
        form->TypeFormButtons->button(c.Type)->click();
        form->ctDBCheckBoxDKBK->setChecked(c.Kbk);
        form->ctDBCheckBoxDKOSGU->setChecked(c.Kosgu);
        form->ctDBCheckBoxNoUL->setChecked(c.NoEntity);
        form->cmdGetReport->trigger();
        EXPECT_EQ(Rows(*form->ReportTable, kLimitColumns, {QStringLiteral("_SALDOFIN_")}), c.Rows);
        EXPECT_EQ(form->Report->ReportKey, *c.Key);
        form->close();
        tReports::CloseReportWindows();
    }
}

TYPED_TEST(R2050RepForm, OtherAccountsRunTheOtherSequence)
{
    // A bank account: the plan of the estimate and the cash expenses of the account, "Банк".
    TR2050RepForm* form = this->Form("ls_bank");
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->DetectBudgetAccount());
    form->cmdGetReport->trigger();
    EXPECT_EQ(Rows(*form->ReportTable, kLimitColumns, {QStringLiteral("_SALDOFIN_")}),
              QStringList{QStringLiteral("075|0701|4200100|001||225||900.00|900.00|0.00|0.00|900.00|-850.00|0.00|0.00")});
    EXPECT_EQ(form->Report->ReportText1, QStringLiteral("Банк"));
    EXPECT_EQ(form->Report->ReportText2, QStringLiteral("Банк"));
    // An administrator's Treasury account: the other sequence, its treasury named.
    form->ctRefChoiceFrameLS->TakeFoundElement(this->World()["ls_adm"]);
    EXPECT_FALSE(form->DetectBudgetAccount());
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ReportTable->RecordCount(), 0);
    EXPECT_EQ(form->Report->ReportText1, QStringLiteral("Банк"));
    EXPECT_EQ(form->Report->ReportText2, QStringLiteral("Казначейство"));
    // No personal account: an empty report.
    form->ctRefChoiceFrameLS->TakeFoundElement(0);
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ReportTable->RecordCount(), 0);
}

TYPED_TEST(R2050RepForm, AnotherLegalEntityLetsThePersonalAccountGo)
{
    TR2050RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    form->ApplicationEvents1Idle();
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDLS_"))), this->World()["ls_unit"]);
    form->ctRefChoiceFrameURL->TakeFoundElement(this->EntityId);
    form->ApplicationEvents1Idle();
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDLS_"))), 0);
}

TYPED_TEST(R2050RepForm, WrongPeriodAndBreakBuildNothing)
{
    TR2050RepForm* form = this->Form("ls_unit", QStringLiteral("01.12.2024"));
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
    QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
}
