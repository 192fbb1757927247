// The execution of contracts on both storages in budget mode, opened by its menu command over the
// world's contracts, financing schedules and settlements: the tree counterparty → contract → year →
// КБК → КОСГУ with the plan, the obligations and the cash execution (an obligation of the year
// before as the opening part, a sub-contract under its main contract, an entry between two
// settlement accounts and a reversed obligation) worked out by hand and checked against hledger;
// the levels left out, a sub-contract as the filter, the state contracts by status (an execution
// document of an unknown kind selects nothing); the command held while every level is left out; a
// wrong period and a break build nothing.

#include "tLimitsFixture.h"

#include "reports/budgetreports/uR2070RepForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

using namespace tLimits;
using tBudgetForms::Sorted;

namespace {

template <typename B>
class R2070RepForm : public TLimitsSuite<B::value>
{
protected:
    TR2070RepForm* Form()
    {
        TR2070RepForm* form = this->template Open<TR2070RepForm>(1204, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"));
        if (form)
            form->ApplicationEvents1Idle();
        return form;
    }

    // A row: counterparty, contract (by name, empty for none), year, КБК (by name), КОСГУ and the
    // plan, obligations before and in the period, cash before and in the period.
    QString Row(const char* party, const char* contract, int year, const char* kbk, const char* kosgu, const char* amounts)
    {
        const auto& w = this->World();
        auto id = [&w](const char* name) { return QString::number(*name ? w[name] : 0); };
        return QStringList{id(party), id(contract), QString::number(year), id(kbk), id(kosgu), QString::fromUtf8(amounts)}.join(QLatin1Char('|'));
    }
};
TYPED_TEST_SUITE(R2070RepForm, Storages);

const QStringList kTreeColumns = {QStringLiteral("_IDKAG_"),   QStringLiteral("_IDDOG_"),    QStringLiteral("_PERIOD_"),
                                  QStringLiteral("_IDKBK_"),   QStringLiteral("_IDKOSGU_"),  QStringLiteral("_SUMPLAN_"),
                                  QStringLiteral("_BSUMOBJZ_"), QStringLiteral("_SUMOBJZ_"), QStringLiteral("_BSUMKASS_"),
                                  QStringLiteral("_SUMKASS_")};
const QStringList kAmounts = {QStringLiteral("_BSUMOBJZ_"), QStringLiteral("_BSUMKASS_")};

double Total(TDnDataSet& t, const char* column, const char* levelColumn)
{
    // The amounts of the rows of one level: those whose key stops at that column.
    double sum = 0;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
        if (RefIdOf(t.GetFieldValue(QString::fromLatin1(levelColumn))) != 0 && RefIdOf(t.GetFieldValue(QStringLiteral("_IDDOG_"))) == 0)
            sum += t.GetFieldValue(QString::fromLatin1(column)).toDouble();
    return sum;
}

}  // namespace

TYPED_TEST(R2070RepForm, TheTreeOfFiveLevels)
{
    TR2070RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctBitBtnReset->isVisibleTo(form));
    EXPECT_FALSE(form->ctBitBtnConditions->isVisibleTo(form));
    EXPECT_TRUE(form->ctPanelKBK->isVisibleTo(form));
    EXPECT_FALSE(form->ctGroupBoxStatus->isVisibleTo(form));
    EXPECT_EQ(form->ctDBRadioGroupDocType->title(), QStringLiteral(" Отбор договоров "));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    // The plan of the state contract's year; the obligation of 2024 as the opening part; the
    // sub-contract's obligation under its main contract; the advance has no КОСГУ and stays on the
    // КБК's row; the entry between two settlement accounts is left out; the reversal subtracts.
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, kTreeColumns, kAmounts)),
              Sorted({this->Row("k_firm", "", 0, "", "", "3000.00|400.00|2950.00|0.00|1700.00"),
                      this->Row("k_firm", "dog1", 0, "", "", "3000.00|0.00|2300.00|0.00|1700.00"),
                      this->Row("k_firm", "dog1", 2025, "", "", "3000.00|0.00|2300.00|0.00|1700.00"),
                      this->Row("k_firm", "dog1", 2025, "kbk_a", "", "3000.00|0.00|2300.00|0.00|1700.00"),
                      this->Row("k_firm", "dog1", 2025, "kbk_a", "kosgu_226", "3000.00|0.00|2300.00|0.00|1200.00"),
                      this->Row("k_firm", "dog2", 0, "", "", "0.00|400.00|650.00|0.00|0.00"),
                      this->Row("k_firm", "dog2", 2025, "", "", "0.00|400.00|650.00|0.00|0.00"),
                      this->Row("k_firm", "dog2", 2025, "kbk_a", "", "0.00|400.00|650.00|0.00|0.00"),
                      this->Row("k_firm", "dog2", 2025, "kbk_a", "kosgu_226", "0.00|400.00|650.00|0.00|0.00"),
                      this->Row("k_shop", "", 0, "", "", "0.00|0.00|90.00|0.00|0.00"),
                      this->Row("k_shop", "dog3", 0, "", "", "0.00|0.00|90.00|0.00|0.00"),
                      this->Row("k_shop", "dog3", 2025, "", "", "0.00|0.00|90.00|0.00|0.00"),
                      this->Row("k_shop", "dog3", 2025, "kbk_a", "", "0.00|0.00|90.00|0.00|0.00"),
                      this->Row("k_shop", "dog3", 2025, "kbk_a", "kosgu_226", "0.00|0.00|90.00|0.00|0.00")}));
    EXPECT_EQ(form->Report->ReportText2, QStringLiteral("Контрагенты; Договор; Период; КБК; КОСГУ"));
    // The names of a КОСГУ row.
    TDnDataSet& t = *form->ReportTable;
    const auto& w = this->World();
    const QString key = this->Row("k_firm", "dog1", 2025, "kbk_a", "kosgu_226", "");
    EXPECT_EQ(Rows(t, kTreeColumns.mid(0, 5) + QStringList{QStringLiteral("_NAME1_"), QStringLiteral("_NAME2_"), QStringLiteral("_NAME3_"),
                                                           QStringLiteral("_NAME4_"), QStringLiteral("_NAME5_")})
                  .filter(key),
              QStringList{key + QStringLiteral("ООО Поставщик|Контракт 1|2025 год|075 0701 4200100 001|226")});

    // hledger over 2025: the obligations are the net debit of the income account against the
    // payables; the cash execution the credit of the cash account.
    const qint64 debit = this->Hledger({QStringLiteral("401.20")}, 1, QDate(2025, 4, 1), {}, 0, {}, 0, QDate(2025, 1, 1));
    if (debit >= 0) {
        const qint64 credit = this->Hledger({QStringLiteral("401.20")}, -1, QDate(2025, 4, 1), {}, 0, {}, 0, QDate(2025, 1, 1));
        EXPECT_EQ(qRound64(Total(t, "_SUMOBJZ_", "_IDKAG_") * 100), debit + credit);
        EXPECT_EQ(qRound64(Total(t, "_SUMKASS_", "_IDKAG_") * 100),
                  -this->Hledger({QStringLiteral("201.11")}, -1, QDate(2025, 4, 1), {}, 0, {}, 0, QDate(2025, 1, 1)));
        EXPECT_EQ(qRound64(Total(t, "_BSUMOBJZ_", "_IDKAG_") * 100), -this->Hledger({QStringLiteral("302.26")}, 0, QDate(2025, 1, 1)));
    }
    const QString xls = this->Sheet(form, 12);
    if (!xls.isEmpty()) {
        EXPECT_TRUE(xls.contains(QStringLiteral("Контракт 1"))) << xls.toStdString();
        EXPECT_TRUE(xls.contains(QStringLiteral("2950"))) << xls.toStdString();
    }
}

TYPED_TEST(R2070RepForm, LevelsFiltersAndStatesOfContracts)
{
    const struct
    {
        const char* Name;
        const char* Contract;   // the contract filter
        int StateOnly;
        bool InProgress, Executed, Ended;
        QStringList Rows;   // contract|amounts
    } cases[] = {
        {"contracts only", "", 0, false, false, false,
         {"dog1|3000.00|0.00|2300.00|0.00|1700.00", "dog2|0.00|400.00|650.00|0.00|0.00", "dog3|0.00|0.00|90.00|0.00|0.00"}},
        // The sub-contract as the filter keeps its own amounts, its main contract's are left out.
        {"sub-contract", "dog1a", 0, false, false, false, {"dog1a|0.00|0.00|300.00|0.00|0.00"}},
        {"executed", "", 1, false, true, false, {"dog1|3000.00|0.00|2300.00|0.00|1700.00"}},
        {"in progress", "", 1, true, false, false, {}},
        // An execution document of an unknown kind selects its contract under no status.
        {"every status", "", 1, true, true, true, {"dog1|3000.00|0.00|2300.00|0.00|1700.00"}},
    };
    const auto& w = this->World();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TR2070RepForm* form = this->Form();
        ASSERT_NE(form, nullptr);
        for (QCheckBox* box : {form->ctDBCheckBoxKAGVIS, form->ctDBCheckBoxIsPeriod, form->ctDBCheckBoxKBKVIS, form->ctDBCheckBoxKOSGUVIS})
            box->setChecked(true);
        form->ctDBCheckBoxDOGVIS->setChecked(false);
        form->ctDBCheckBoxDOGF->setChecked(*c.Contract != 0);
        form->ctRefChoiceFrameKag->TakeFoundElement(w["k_firm"]);
        form->ctRefChoiceFrameDog->TakeFoundElement(*c.Contract ? w[c.Contract] : 0);
        form->DocTypeButtons->button(c.StateOnly)->click();
        form->ApplicationEvents1Idle();
        EXPECT_EQ(form->ctGroupBoxStatus->isVisibleTo(form), c.StateOnly == 1);
        form->ctDBCheckBoxIsGKVIsp->setChecked(c.InProgress);
        form->ctDBCheckBoxIsGKVip->setChecked(c.Executed);
        form->ctDBCheckBoxRas->setChecked(c.Ended);
        form->cmdGetReport->trigger();
        QStringList expected;
        for (const QString& row : c.Rows)
            expected << QStringLiteral("0|%1|0|0|0|").arg(w[row.section(QLatin1Char('|'), 0, 0).toUtf8().constData()]) + row.section(QLatin1Char('|'), 1);
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, kTreeColumns, kAmounts)), Sorted(expected));
        EXPECT_EQ(form->Report->ReportText2, QStringLiteral("Договор"));
        form->close();
        tReports::CloseReportWindows();
    }
}

TYPED_TEST(R2070RepForm, EveryLevelLeftOutHoldsTheCommand)
{
    TR2070RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    for (QCheckBox* box : {form->ctDBCheckBoxKAGVIS, form->ctDBCheckBoxDOGVIS, form->ctDBCheckBoxIsPeriod, form->ctDBCheckBoxKBKVIS,
                           form->ctDBCheckBoxKOSGUVIS})
        box->setChecked(true);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    form->ctDBCheckBoxDOGVIS->setChecked(false);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
}

TYPED_TEST(R2070RepForm, WrongPeriodAndBreakBuildNothing)
{
    TR2070RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    form->ctDBEditBDate->setText(QStringLiteral("01.04.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
    QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
}
