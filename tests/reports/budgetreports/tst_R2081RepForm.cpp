// The statement of settlements with parents on both storages, opened by its menu command over the
// fixture's fees: one row per parent with the balances of several accounts netted, ordered by
// the parents' names, checked against hledger's balances by payer; the code limit, the texts the
// sheet takes, the period check, the command held until an account is chosen, a user break.

#include "tBudgetFormFixture.h"

#include "reports/budgetreports/uR2081RepForm.h"

#include <QCheckBox>
#include <QPushButton>

using namespace tBudgetForms;

namespace {

template <typename B>
class R2081RepForm : public TBudgetFormSuite<B::value>
{
protected:
    TR2081RepForm* Form(int kbk = 0)
    {
        TR2081RepForm* form = this->template Open<TR2081RepForm>(1421, QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025"));
        if (!form)
            return nullptr;
        form->ctRefChoiceFrameAcc->TakeFoundElement(this->World()["205"]);
        form->ctRefChoiceFrameKBK->TakeFoundElement(kbk);
        return form;
    }
};
TYPED_TEST_SUITE(R2081RepForm, Storages);

const QStringList kParentColumns = {QStringLiteral("_IDKAG_"), QStringLiteral("_CODEKAG_"), QStringLiteral("_BSALDODT_"), QStringLiteral("_BSALDOCT_"),
                              QStringLiteral("_OBOROTDT_"), QStringLiteral("_OBOROTCT_"), QStringLiteral("_ESALDODT_"), QStringLiteral("_ESALDOCT_")};

const QStringList kParentAmounts = kParentColumns.mid(2);

QStringList ParentRows(TDnDataSet& t)
{
    return Rows(t, kParentColumns, kParentAmounts);
}

QString Amount(double v)
{
    return QString::number(v, 'f', 2);
}

}  // namespace

TYPED_TEST(R2081RepForm, OneNettedRowPerParentByName)
{
    TR2081RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctRefChoiceFrameAcc->ctLabel->text(), QStringLiteral("Счет:"));
    EXPECT_EQ(form->ctDBCheckBoxDety->text(), QStringLiteral("Вывод по детям"));
    EXPECT_FALSE(form->ctPanelIFin->isVisibleTo(form));
    EXPECT_FALSE(form->ctBitBtnReset->isVisibleTo(form));
    form->ctDBCheckBoxDety->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const auto& w = this->World();
    // Petrov: 100 owed on one account, 30 paid ahead on the other: 70 owed; 500 accrued, 200 paid.
    // The customer and the parent without a child are left out.
    const QStringList expected = {
        QStringLiteral("%1|Андреева Ольга|0.00|0.00|300.00|0.00|300.00|0.00").arg(w["p_andreeva"]),
        QStringLiteral("%1|Петров Иван|70.00|0.00|500.00|200.00|370.00|0.00").arg(w["p_petrov"]),
    };
    const QStringList rows = ParentRows(*form->ReportTable);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_ISDETY_")).toString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(form->Report->ReportText1, TR2081RepForm::NoKbkText);
    EXPECT_EQ(form->Report->ReportText2, form->ctRefChoiceFrameAcc->ctDBEdit->text());

    // hledger over the same entries, by payer (the third analytic).
    bool ran = false;
    const auto byPayer = this->HledgerByTag(QStringLiteral("^205"), "a3", QDate(2025, 2, 1), QDate(2025, 2, 28), &ran);
    if (ran) {
        QStringList fromHledger;
        for (int parent : {w["p_andreeva"], w["p_petrov"]}) {
            const auto s = byPayer.count(parent) ? byPayer.at(parent) : std::array<qint64, 4>{};
            fromHledger << QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(parent)
                               .arg(Amount(std::max<qint64>(s[0], 0) / 100.0), Amount(std::max<qint64>(-s[0], 0) / 100.0),
                                    Amount(s[1] / 100.0), Amount(s[2] / 100.0), Amount(std::max<qint64>(s[3], 0) / 100.0),
                                    Amount(std::max<qint64>(-s[3], 0) / 100.0));
        }
        QStringList ours;
        for (QString row : rows) {
            QStringList cells = row.split(QLatin1Char('|'));
            cells.removeAt(1);
            ours << cells.join(QLatin1Char('|'));
        }
        EXPECT_EQ(ours, fromHledger);
    }

    // The built sheet read back.
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    const QStringList xls = tReports::XlrdShownRows(editor->Book(), out.path(), 10);
    if (!xls.isEmpty()) {
        const QString text = xls.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("Петров Иван"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("370"))) << text.toStdString();
        EXPECT_LT(text.indexOf(QStringLiteral("Андреева Ольга")), text.indexOf(QStringLiteral("Петров Иван"))) << text.toStdString();
    }
}

TYPED_TEST(R2081RepForm, ChosenCodeLimitsTheRowsAndNamesTheSheet)
{
    TR2081RepForm* form = this->Form(this->World()["kbk_inc2"]);
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(ParentRows(*form->ReportTable),
              QStringList{QStringLiteral("%1|Андреева Ольга|0.00|0.00|300.00|0.00|300.00|0.00").arg(this->World()["p_andreeva"])});
    EXPECT_EQ(form->Report->ReportText1, form->ctRefChoiceFrameKBK->ctDBEdit->text());
    EXPECT_NE(form->Report->ReportText1, TR2081RepForm::NoKbkText);
}

TYPED_TEST(R2081RepForm, WrongPeriodAndMissingAccountBuildNothing)
{
    TR2081RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    form->ctDBEditBDate->setText(QStringLiteral("01.03.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);

    // A begin date before 01.01.1800 is refused and set to it.
    form->ctDBEditBDate->setText(QStringLiteral("01.01.1700"));
    form->ctDBEditBDateExit();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Ошибка: Дата начала отчета не может быть меньше 01.01.1800 г.!")});
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate(), QDate(1800, 1, 1));

    // No account: the command stays disabled.
    form->ctDBEditBDate->setText(QStringLiteral("01.02.2025"));
    form->ctRefChoiceFrameAcc->TakeFoundElement(0);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    form->ctRefChoiceFrameAcc->TakeFoundElement(this->World()["205"]);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdGetReport->isEnabled() || !form->isActiveWindow());
}

TYPED_TEST(R2081RepForm, BreakStopsWithoutASheet)
{
    TR2081RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    // Ctrl+C while the run shows its progress.
    QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
}
