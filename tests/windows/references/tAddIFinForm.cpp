// "Добавить ИФ" on the budget chart: the extrabudgetary accounts copied for a further source of
// finance under the source's digit and name, a second run adding nothing; the window's button only
// for a privileged user.

#include "tReferencesFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAddIFinForm.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tReferencesFixture;

// Works on the budget configuration with four accounts of its own, inserted once for the whole
// suite.
class AddIFinForm : public TBudgetReferencesSuite
{
protected:
    void SetUp() override
    {
        TBudgetReferencesSuite::SetUp();
        static bool rows = false;
        if (rows)
            return;
        // The inserts and the generator can be made only once in a database, so the flag is raised
        // before Exec and later tests skip them.
        rows = true;
        // Accounts 60 and 61 are the ones to copy. 62 has the same source but is marked as
        // excluded, and 63 belongs to another source. The generator starts at 5000, so the ids of
        // new accounts stay clear of these.
        Config->Exec({
            QStringLiteral("INSERT INTO SET0011 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IFIN_, ACTIVITY_) VALUES (60, 0, '101.21.2', 'ОС ВНЕБЮДЖЕТ', '1', 'ВБ', '1')"),
            QStringLiteral("INSERT INTO SET0011 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IFIN_, ACTIVITY_) VALUES (61, 0, '205.22', 'Доходы ВНЕБЮДЖЕТ', '1', 'ВБ', '2')"),
            QStringLiteral("INSERT INTO SET0011 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IFIN_, ISNOBT_) VALUES (62, 0, '206.22', 'Не для БТ', '1', 'ВБ', '1')"),
            QStringLiteral("INSERT INTO SET0011 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IFIN_) VALUES (63, 0, '101.21.3', 'Приносящая', '1', 'ВР')"),
            QStringLiteral("CREATE GENERATOR DN_TABLEID_11"), QStringLiteral("SET GENERATOR DN_TABLEID_11 TO 5000")});
    }

    static void SetOption(const QString& column, const QString& value)
    {
        // The options are one cached set shared by the windows, so a value set here stays in force
        // after the test. The tests below put the options back to "0" when done.
        TDnDataSet* options = DnDataContext()->CachedDataSet(QStringLiteral("OptionsDataSet"));
        ASSERT_NE(options, nullptr);
        options->Edit();
        options->SetFieldValue(column, cds::Value(value), true);
        options->Post();
    }

    // The accounts of the budget chart of a source: "code|name|activity" in code order.
    static QStringList AccountsOf(const QString& source)
    {
        // The table itself, not the console's snapshot of the chart.
        const bool snapshot = Config->Console->ChartSnapshot;
        // With the snapshot on, accounts added a moment ago could be missing from the result. The
        // former state comes back right after Open(), ahead of the early return, so a failed open
        // does not leave the switch off.
        ReferenceServices()->SetChartSnapshotOn(false);
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"), 0);
        set.SetIndexFields(QStringLiteral("_CODE_"));
        QStringList rows;
        const bool opened = set.Open();
        ReferenceServices()->SetChartSnapshotOn(snapshot);
        if (!opened)
            return rows;
        // A plain scan with the source compared after trimming; the index set above gives the code
        // order. A row comes out as "101.21.1|ОС БТ|1".
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            if (set.GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed() == source)
                rows << set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QLatin1Char('|')
                            + set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char('|')
                            + set.GetFieldValue(QStringLiteral("_ACTIVITY_")).toString().trimmed();
        return rows;
    }
};

TEST_F(AddIFinForm, CodesAndSourcesOfTheNewAccounts)
{
    const struct
    {
        QString Code;
        int Digit;
        QString New;
    } cases[] = {{"101.21.2", 1, "101.21.1"}, {"205.22", 6, "205.26"}, {"101.21.22", 7, "101.21.7"}};
    // In a three-part code the whole last part gives way to the digit, so "101.21.22" with 7
    // becomes "101.21.7". In a two-part code just the last digit changes: "205.22" with 6 becomes
    // "205.26".
    for (const auto& c : cases)
        EXPECT_EQ(TAddIFinForm::NewCode(c.Code, c.Digit), c.New);
    EXPECT_EQ(TAddIFinForm::SourceDigit(QStringLiteral("БТ")), 1);
    EXPECT_EQ(TAddIFinForm::SourceDigit(QStringLiteral("МС")), 7);
    // A source without a digit gives 0, which is none of the digits of the known sources above.
    EXPECT_EQ(TAddIFinForm::SourceDigit(QStringLiteral("ХХ")), 0);
    // The sources offered follow the options.
    SetOption(QStringLiteral("_ISBT_"), QStringLiteral("1"));
    SetOption(QStringLiteral("_ISBU_"), QStringLiteral("0"));
    // Builds a new form at each call, because the offered sources have to reflect the options as
    // they stand at that moment.
    auto offered = [] {
        TAddIFinForm form;
        QStringList items;
        for (int i = 0; i < form.ctComboBoxIFIN->count(); ++i)
            items << form.ctComboBoxIFIN->itemText(i);
        return items;
    };
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("БТ"), QStringLiteral("МС")}));
    SetOption(QStringLiteral("_ISBT_"), QStringLiteral("0"));
    SetOption(QStringLiteral("_ISBU_"), QStringLiteral("1"));
    // The two options exchange the list except for "МС", which is offered under both.
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("СГ"), QStringLiteral("СИ"), QStringLiteral("БИ"), QStringLiteral("МС")}));
    SetOption(QStringLiteral("_ISBU_"), QStringLiteral("0"));
}

TEST_F(AddIFinForm, TheChartWindowAddsTheAccountsOfASourceOnceAndOnlyForAPrivilegedUser)
{
    SetOption(QStringLiteral("_ISBT_"), QStringLiteral("1"));
    const QString user = Config->Console->CurrentUserName;
    // An ordinary user has no such button.
    {
        TReferenceForm* chart = OpenBook(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
        ASSERT_NE(chart, nullptr);
        // For an ordinary user the button exists but is hidden, so it is found by name and its
        // state checked, not its absence.
        EXPECT_TRUE(chart->findChild<TDnButton*>(QStringLiteral("btn_cmdAddIFin"))->isHidden());
        chart->close();
        Flush();
    }
    // The name is changed before the window is opened again, since the button's visibility is
    // checked on a new window. It is put back at the end of the test.
    Config->Console->CurrentUserName = QStringLiteral("ADMIN");
    TReferenceForm* chart = OpenBook(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
    ASSERT_NE(chart, nullptr);
    auto* button = chart->findChild<TDnButton*>(QStringLiteral("btn_cmdAddIFin"));
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), QStringLiteral("Добавить ИФ"));
    // The first pass adds accounts 60 and 61 under the new source, the second finds them and adds
    // nothing. The list compared after each pass is the same, so a duplicate would show.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Neither expected count is -2, so a dialog that never opened fails the comparison instead
        // of passing as "nothing added".
        int added = -2;
        // Stands in for the modal loop and drives the dialog directly. The cast relies on
        // cmdAddIFinExecute opening this one kind of dialog.
        const TModalRunner previous = SetModalRunner([&added](QDialog& dialog) {
            auto& form = static_cast<TAddIFinForm&>(dialog);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Добавление ИФ "));
            EXPECT_EQ(form.ctComboBoxIFIN->currentText(), QStringLiteral("БТ"));
            TScriptedMessageBoxes boxes{IDOK};
            added = form.cmdExecuteExecute();
            EXPECT_EQ(boxes.Asked().size(), 1);
            if (!boxes.Asked().empty())
                EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Процесс завершен!"));
            // Closing through the button gives the dialog a result to hand back; the accounts have
            // been added by then.
            form.ctBitBtnCancel->click();
            return dialog.result();
        });
        chart->cmdAddIFinExecute();
        // The runner refers to the local variable added, so it must be replaced before this loop
        // pass ends.
        SetModalRunner(previous);
        EXPECT_EQ(added, run == 0 ? 2 : 0);
        // The digit of "БТ" is 1, so "101.21.2" becomes "101.21.1" and "205.22" becomes "205.21".
        // The name exchanges "ВНЕБЮДЖЕТ" for "БТ" and the activity is copied as it is. The pattern
        // keeps other accounts of this source out of the comparison.
        EXPECT_EQ(AccountsOf(QStringLiteral("БТ")).filter(QRegularExpression(QStringLiteral("^(101\\.21\\.1|205\\.21)\\|"))),
                  (QStringList{QStringLiteral("101.21.1|ОС БТ|1"), QStringLiteral("205.21|Доходы БТ|2")}));
    }
    // The account excluded from the source and the other source's account were not copied.
    EXPECT_TRUE(AccountsOf(QStringLiteral("БТ")).filter(QStringLiteral("206.21")).isEmpty());
    EXPECT_TRUE(AccountsOf(QStringLiteral("БТ")).filter(QStringLiteral("101.21.3")).isEmpty());
    chart->close();
    Flush();
    // User and option are shared with later tests, so both are restored once the window is closed.
    Config->Console->CurrentUserName = user;
    SetOption(QStringLiteral("_ISBT_"), QStringLiteral("0"));
}
