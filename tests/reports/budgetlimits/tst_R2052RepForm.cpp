// The card of obligation limits on both storages in budget mode, opened by its menu command: the
// kinds of funds moving the account choice and the side read, the year up to the day before the
// card's date and the date's month, one personal account, checked against hledger; Up and Down on
// the closed kind list; a break builds nothing.

#include "tLimitsFixture.h"

#include "reports/budgetreports/uR2052RepForm.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

using namespace tLimits;

namespace {

template <typename B>
class R2052RepForm : public TLimitsSuite<B::value>
{
protected:
    TR2052RepForm* Form()
    {
        TR2052RepForm* form = this->template Open<TR2052RepForm>(803, QString(), QStringLiteral("15.03.2025"));
        if (form)
            form->ApplicationEvents1Idle();
        return form;
    }
};
TYPED_TEST_SUITE(R2052RepForm, Storages);

const QStringList kCardColumns = {QStringLiteral("_CODEACC_"), QStringLiteral("_CODEKBK_"), QStringLiteral("_CODEKOSGU_"),
                                  QStringLiteral("_SUMG_"), QStringLiteral("_SUMM_")};

}  // namespace

TYPED_TEST(R2052RepForm, KindsOfFundsUpToTheDayBeforeTheDate)
{
    TR2052RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    const auto& w = this->World();
    EXPECT_EQ(form->ctLabelDate->text(), QStringLiteral("Карточка учета ЛБО на"));
    EXPECT_FALSE(form->ctDBEditBDate->isVisibleTo(form));
    EXPECT_EQ(form->ctDBComboBoxVidSr->currentText(), QStringLiteral("Полученные ЛБО (501.15)"));
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDACC_"))), w["501.15.1"]);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    // From 1 January to 14 March: the entry of the card's date is left out; March's is the month's.
    const QStringList received{QStringLiteral("501.15.1|075 0701 4200100 001|225|5000.00|0.00"),
                               QStringLiteral("501.15.1|075 0701 4200100 001|226|700.00|700.00"),
                               QStringLiteral("501.15.1|07507024210000001|225|300.00|0.00")};
    EXPECT_EQ(Rows(*form->ReportTable, kCardColumns), received);
    const qint64 hledger = this->Hledger({QStringLiteral("501.15.1")}, 1, QDate(2025, 3, 15));
    if (hledger >= 0) {
        double total = 0;
        for (form->ReportTable->First(); !form->ReportTable->ctClientDataSet1->Eof(); form->ReportTable->Next())
            total += form->ReportTable->GetFieldValue(QStringLiteral("_SUMG_")).toDouble();
        EXPECT_EQ(qRound64(total * 100), hledger);
    }
    const QString xls = this->Sheet(form, 4);
    if (!xls.isEmpty())
        EXPECT_TRUE(xls.contains(QStringLiteral("6000"))) << xls.toStdString();

    // One personal account: the other one's limit is left out.
    form->ctRefChoiceFrameLS->TakeFoundElement(w["ls_unit"]);
    form->cmdGetReport->trigger();
    EXPECT_EQ(Rows(*form->ReportTable, kCardColumns), received.mid(0, 2));

    // The kinds handed on (the credit side) and brought as appropriations: the account follows.
    const struct
    {
        int Index;
        const char* Account;
        QStringList Rows;
    } kinds[] = {{1, "501.14.1", {QStringLiteral("501.14.1|075 0701 4200100 001|225|400.00|400.00")}},
                 {2, "503.15.1", {QStringLiteral("503.15.1|075 0701 4200100 001|225|800.00|0.00")}}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.Account);
        form->ctDBComboBoxVidSr->setCurrentIndex(k.Index);
        form->ApplicationEvents1Idle();
        EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDACC_"))), w[k.Account]);
        form->cmdGetReport->trigger();
        EXPECT_EQ(Rows(*form->ReportTable, kCardColumns), k.Rows);
    }
}

TYPED_TEST(R2052RepForm, ArrowsOnTheClosedKindListDoNothing)
{
    TR2052RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    form->ctDBComboBoxVidSr->setCurrentIndex(0);
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(form->ctDBComboBoxVidSr, &press);
    }
    EXPECT_EQ(form->ctDBComboBoxVidSr->currentIndex(), 0);
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDACC_"))), this->World()["501.15.1"]);
}

TYPED_TEST(R2052RepForm, BreakBuildsNothing)
{
    TR2052RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
}
