// The journal of budget obligations on both storages in budget mode, opened by its menu command:
// the obligations per contract, source, КБК, КОСГУ and obligation account from 1 January, the
// payments with a refund counted once on the first obligation row of their key with their running
// note, the period close left out, the department narrowing the contracts, checked against hledger;
// a period over two years moved to the later one; a wrong period builds nothing.

#include "tLimitsFixture.h"

#include "reports/budgetreports/uR2051RepForm.h"

#include <QCheckBox>

using namespace tLimits;
using tBudgetForms::Sorted;

namespace {

template <typename B>
class R2051RepForm : public TLimitsSuite<B::value>
{
protected:
    TR2051RepForm* Form(const QString& begin = QStringLiteral("01.03.2025"))
    {
        TR2051RepForm* form = this->template Open<TR2051RepForm>(1410, begin, QStringLiteral("31.03.2025"));
        if (form)
            form->ApplicationEvents1Idle();
        return form;
    }
};
TYPED_TEST_SUITE(R2051RepForm, Storages);

const QStringList kJournalColumns = {QStringLiteral("_IDDOG_"),  QStringLiteral("_IFIN_"),   QStringLiteral("_IDACC_"),
                                     QStringLiteral("_IDKAG_"),  QStringLiteral("_BDATE_"),  QStringLiteral("_SUM_"),
                                     QStringLiteral("_EDATE_"),  QStringLiteral("_SUMISP_"), QStringLiteral("_PRIM1_")};

}  // namespace

TYPED_TEST(R2051RepForm, ObligationsAndPaymentsCountedOnce)
{
    TR2051RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelIFin->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelParam->isVisibleTo(form));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const auto& w = this->World();
    const QString c1 = QString::number(w["dog1"]), c2 = QString::number(w["dog2"]), firm = QString::number(w["k_firm"]);
    const QString a11 = QString::number(w["502.11"]), a12 = QString::number(w["502.12"]);
    // From 1 January whatever the period's start. The payments (the refund negative, the bank
    // account's too) go to the first obligation account of the key only; the period close's
    // obligation is left out.
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, kJournalColumns)),
              Sorted({QStringLiteral("%1|БТ|%2|%3|01.02.2025|1000.00|03.03.2025|350.00|15.02.25-400.00\n20.02.25--100.00\n03.03.25-50.00")
                          .arg(c1, a11, firm),
                      QStringLiteral("%1|БТ|%2|%3|03.02.2025|200.00||0.00|").arg(c1, a12, firm),
                      QStringLiteral("%1|БТ|%2|%3|02.02.2025|300.00||0.00|").arg(c2, a11, firm)}));
    // The note starts each payment on a line of its own.
    TDnDataSet& t = *form->ReportTable;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
        if (const QString note = t.GetFieldValue(QStringLiteral("_PRIM1_")).toString(); !note.trimmed().isEmpty())
            EXPECT_TRUE(note.startsWith(QLatin1Char('\n'))) << note.toStdString();
    EXPECT_EQ(form->Report->ReportText2, QStringLiteral("Общество \"Ромашка\""));
    // hledger: the obligations credited less the period close's; the payments of the contract.
    const qint64 credited = this->Hledger({QStringLiteral("502.11"), QStringLiteral("502.12")}, -1, QDate(2025, 4, 1));
    if (credited != -1) {
        EXPECT_EQ(-credited - 77700, 150000);
        const qint64 paid = -this->Hledger({QStringLiteral("304.05")}, -1, QDate(2025, 4, 1), QStringLiteral("a4"), w["dog1"])
                            - this->Hledger({QStringLiteral("304.05")}, 1, QDate(2025, 4, 1), QStringLiteral("a4"), w["dog1"]);
        EXPECT_EQ(paid, 35000);
    }

    // The department narrows the contracts.
    form->ctRefChoiceFramePodr->TakeFoundElement(w["dep2"]);
    form->cmdGetReport->trigger();
    EXPECT_EQ(Rows(*form->ReportTable, kJournalColumns),
              QStringList{QStringLiteral("%1|БТ|%2|%3|02.02.2025|300.00||0.00|").arg(c2, a11, firm)});
}

TYPED_TEST(R2051RepForm, APeriodOverTwoYearsMovesToTheLaterOne)
{
    TR2051RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    // A period from November to January, kept in the record.
    form->ParamRecord->Edit();
    form->ParamRecord->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 11, 1)));
    form->ParamRecord->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2025, 1, 31)));
    form->ParamRecord->Post();
    form->ParamRecord->ApplyUpdates();
    form->close();
    tReports::CloseReportWindows();
    TR2051RepForm* again = OpenedForm<TR2051RepForm>([] { RunReportByNumber(nullptr, 1410, 0, false); });
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate(), QDate(2025, 1, 1));
    EXPECT_EQ(again->ctDBEditBDate->text(), QStringLiteral("01.01.2025"));
}

TYPED_TEST(R2051RepForm, WrongPeriodBuildsNothing)
{
    TR2051RepForm* form = this->Form(QStringLiteral("01.04.2025"));
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
}
