// The budget obligations control statement on both storages, opened by its menu command over the
// fixture's obligations, payments and limits of a Treasury personal account: the detail and
// summary rows worked out by hand (payments and limits only where an obligation of the key
// exists, another personal account, the period close and entries after the date left out, the
// printed codes), checked against hledger's turnovers of the same postings; the command held for a
// personal account that is not a spending unit's; the missing accounts named; a user break.

#include "tBudgetFormFixture.h"

#include "core/references/uReference.h"
#include "reports/budgetreports/uR2053RepForm.h"

#include <QFocusEvent>
#include <QLabel>

using namespace tBudgetForms;

namespace {

template <typename B>
class R2053RepForm : public TBudgetFormSuite<B::value>
{
protected:
    TR2053RepForm* Form(const char* account = "ls_unit", const QString& date = QStringLiteral("15.03.2025"))
    {
        TR2053RepForm* form = this->template Open<TR2053RepForm>(909, QString(), date);
        if (form)
            form->ctRefChoiceFrameLS->TakeFoundElement(this->World()[account]);
        return form;
    }

    // hledger's turnover (kopecks) of one side of the postings on the account tagged with the
    // personal account, up to the date.
    qint64 Hledger(const char* account, int side, const char* tag2 = nullptr, int value2 = 0)
    {
        QTemporaryDir out;
        const QString journal = ExportJournal(out.path());
        tJournalBalances::TQuery q;
        q.End = QDate(2025, 3, 16);
        q.Side = side;
        q.Tag = QStringLiteral("a3");
        q.Value = QString::number(this->World()["ls_unit"]);
        if (tag2) {
            q.Tag2 = QString::fromUtf8(tag2);
            q.Value2 = QString::number(value2);
        }
        QString error;
        qint64 sum = 0;
        for (const auto& [name, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, &error))
            if (name == QString::fromUtf8(account) || name.startsWith(QString::fromUtf8(account) + QLatin1Char(':')))
                sum += kopecks;
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return sum;
    }
};
TYPED_TEST_SUITE(R2053RepForm, Storages);

const QStringList kObligationColumns = {QStringLiteral("_TYPE_"),    QStringLiteral("_CODEKBK_"), QStringLiteral("_CODEKOSGU_"),
                              QStringLiteral("_CODDKOSGU_"), QStringLiteral("_IDDOG_"),  QStringLiteral("_NUMBO_"),
                              QStringLiteral("_SUMBO_"),   QStringLiteral("_SUMOPLBO_"), QStringLiteral("_SUMLBO_")};

}  // namespace

TYPED_TEST(R2053RepForm, DetailAndSummaryRowsOfTheYearUpToTheDate)
{
    QStringList monitor;
    this->Host().MonitorHook = [&monitor](const QString& line) { monitor << line; };
    TR2053RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctDBEditBDate->isVisibleTo(form));
    EXPECT_TRUE(form->ctDBEditEDate->isVisibleTo(form));
    EXPECT_EQ(form->ctLabelDate->text(), QStringLiteral("На"));
    EXPECT_EQ(form->ctRefChoiceFrameLS->ctLabel->text(), QStringLiteral("Л/счет:"));
    EXPECT_FALSE(form->ctPanelIFin->isVisibleTo(form));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    this->Host().MonitorHook = nullptr;
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const auto& w = this->World();
    const QString c1 = QString::number(w["dog1"]), c2 = QString::number(w["dog2"]);
    // The year from 1 January: the limit of 15 January counts; the obligation of 20 March does not.
    // The payment against contract 3 finds no obligation and adds nothing, not even to the summary;
    // the limit of КОСГУ 226 neither. The off-balance payment has no contract: contract 0.
    // In the order the sheet prints them: by code, КОСГУ, the detail rows before their summary.
    EXPECT_EQ(Rows(*form->ReportTable, kObligationColumns),
              (QStringList{
                  QStringLiteral("1|075, 0701, 4200100, 001|225|001|%1|БО-1|1000.00|300.00|0.00").arg(c1),
                  QStringLiteral("1|075, 0701, 4200100, 001|225|001|%1|БО-2|300.00|0.00|0.00").arg(c2),
                  QStringLiteral("2|075, 0701, 4200100, 001|225||0|БО-1|1300.00|300.00|5000.00"),
                  QStringLiteral("1|07507024210000001|225||0|БО-3|200.00|60.00|0.00"),
                  QStringLiteral("2|07507024210000001|225||0|БО-3|200.00|60.00|0.00"),
              }));
    // The chart has no "СМТ.РВ.2": said, the rest computed.
    EXPECT_TRUE(std::any_of(monitor.begin(), monitor.end(), [](const QString& l) { return l.contains(QStringLiteral("\"СМТ.РВ.2\" отсутствует")); }))
        << monitor.join(QLatin1Char('\n')).toStdString();

    // hledger: the obligations credited to the personal account, less the period close, the other
    // code and nothing after the date; the payments of the contracts that have obligations.
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        EXPECT_EQ(-this->Hledger("502.10", -1) - 77700, 130000 + 20000);
        const qint64 paid = this->Hledger("304.05", 0, "a4", w["dog1"]) + this->Hledger("304.05", 0, "a4", w["dog2"]);
        EXPECT_EQ(-paid, 30000);
        EXPECT_EQ(this->Hledger("501.15.1", 1, "a2", w["kosgu_225"]), 500000);
    }

    // The built sheet read back.
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    const QString xls = tReports::XlrdShownRows(editor->Book(), out.path(), 12).join(QLatin1Char('\n'));
    if (!XlsTestUtil::PythonWithXlrd().isEmpty()) {
        EXPECT_TRUE(xls.contains(QStringLiteral("075, 0701, 4200100, 001"))) << xls.toStdString();
        EXPECT_TRUE(xls.contains(QStringLiteral("1300"))) << xls.toStdString();
    }
}

TYPED_TEST(R2053RepForm, OnlyASpendingUnitsTreasuryAccountRuns)
{
    const struct
    {
        const char* Account;
        bool Enabled;
    } cases[] = {{"ls_unit", true}, {"ls_adm", false}, {"ls_bank", false}, {"", false}};
    TR2053RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Account);
        form->ctRefChoiceFrameLS->TakeFoundElement(this->World()[c.Account]);
        form->ApplicationEvents1Idle();
        EXPECT_EQ(form->cmdGetReport->isEnabled(), c.Enabled);
    }
    // Another personal account's obligations are not this one's: a run refused builds nothing.
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    // The personal accounts offered are the legal entity's, none while no entity is chosen.
    ASSERT_NE(form->ctRefChoiceFrameLS->Reference.data(), nullptr);
    form->ctRefChoiceFrameLSEnter();
    EXPECT_EQ(form->ctRefChoiceFrameLS->Reference->OwnerId, this->World().Entity);
    form->ctRefChoiceFrameURL->TakeFoundElement(0);
    // Entering the frame's edit restricts it again.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(form->ctRefChoiceFrameLS->ctDBEdit, &focusIn);
    EXPECT_EQ(form->ctRefChoiceFrameLS->Reference->OwnerId, -99);
}

TYPED_TEST(R2053RepForm, BreakStopsWithoutASheet)
{
    TR2053RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
}
