// The choice dialogs: a line of a list, values of a check list, print sections, the calendar and
// the date-entry frame. The dialogs are worked through their controls by a scripted modal runner.
#include "core/util/uMessageBox.h"
#include "shell/dialogs/uChoiceDialogs.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace tChoiceDialogs {

// Installs a modal runner for the life of the object.
struct TRunner
{
    // What SetModalRunner gave back at construction is handed in again at destruction, so runners
    // can nest, and a test that leaves early through an ASSERT still restores the earlier one.
    TModalRunner Previous;
    explicit TRunner(TModalRunner runner) { Previous = SetModalRunner(std::move(runner)); }
    ~TRunner() { SetModalRunner(Previous); }
};

// The row must exist: item() returns null for a row outside the list and is dereferenced here. The
// state is set on the item, so the list emits itemChanged as it would for a user's click.
void Check(QListWidget* list, int row, bool on)
{
    list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

TEST(ChoiceDialogs, ValueFromListSizesAndResults)
{
    // The runner captures these three by reference, so one installed runner serves every call
    // below and a test step changes its behaviour by assigning to answer.
    int shownHeight = -1;
    int answer = 1;
    int row = 1;
    TRunner runner([&](QDialog& d) {
        // The cast is unchecked, so while this runner is installed the code under test may open no
        // other kind of dialog.
        auto& form = static_cast<TChoiceListBoxForm&>(d);
        shownHeight = form.height();
        // 40 pixels of the form's height are kept outside the list: a form of 200 has a list of
        // 160, one of 350 a list of 310.
        EXPECT_EQ(form.ctListBox->height(), form.height() - 40);
        form.ctListBox->setCurrentRow(row);
        return answer;
    });
    // No form can have the height -1, so finding it unchanged afterwards proves that the runner
    // was not called.
    shownHeight = -1;
    EXPECT_EQ(ChooseValueFromList({QStringLiteral("Единственная=42")}, true).toInt(), 42);
    EXPECT_EQ(shownHeight, -1);   // no dialog
    const QStringList three = {QStringLiteral("ООО \"Альфа\"=1"), QStringLiteral("АО Бета=2"), QStringLiteral("ИП Гамма=3")};
    // Row 1 is the Бета line, and the result 2 is the text after its equals sign, not the row
    // number.
    EXPECT_EQ(ChooseValueFromList(three, true).toInt(), 2);
    EXPECT_EQ(shownHeight, 200);
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << QStringLiteral("Строка %1=%1").arg(i);
    // With false the value is compared as text. Row 1 is "Строка 1=1", because arg() fills both
    // places of %1.
    EXPECT_EQ(ChooseValueFromList(twenty, false).toString(), QStringLiteral("1"));
    EXPECT_EQ(shownHeight, 350);
    // 2 stands for cancelling: the row is still selected by the runner, yet the result must be -1
    // with true and an empty string with false.
    answer = 2;
    EXPECT_EQ(ChooseValueFromList(three, true).toInt(), -1);
    EXPECT_EQ(ChooseValueFromList(three, false).toString(), QString());
}

TEST(ChoiceDialogs, CheckedValuesTable)
{
    // Selection is what the caller passes as already chosen, Check the rows ticked in the dialog
    // on top of it, Answer the modal result. In Expected the separator follows every value, the
    // last one too: a and b give "a;b;".
    struct TCase { QStringList Selection; std::vector<int> Check; int Answer; bool Several; QString Expected; };
    const TCase cases[] = {
        {{}, {0, 1}, 1, true, QStringLiteral("a;b;")},
        {{QStringLiteral("a")}, {}, 1, true, QString()},                       // none checked
        {{QStringLiteral("a")}, {1}, 2, true, QStringLiteral("a;")},           // cancelled
        {{QStringLiteral("a"), QStringLiteral("b")}, {}, 1, false, QStringLiteral("a;")},   // single: only the first stays
    };
    for (const TCase& c : cases) {
        // Built anew for each case because it captures c; its destructor puts the previous runner
        // back before the next case starts.
        TRunner runner([&](QDialog& d) {
            auto& form = static_cast<TChoiceCheckListBoxForm&>(d);
            for (int r : c.Check)
                Check(form.ctCheckListBox, r, true);
            // An empty Check means "clear all" only when several may be chosen. In the
            // single-choice case the list is left as the form set it up, so the result shows what
            // became of the two preselected values.
            if (c.Check.empty() && c.Several)
                form.SetAllChecked(false);
            return c.Answer;
        });
        EXPECT_EQ(ChooseCheckedValues({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, c.Selection, QString(), QString(),
                                      QStringLiteral(";"), nullptr, c.Several),
                  c.Expected)
            << c.Expected.toStdString();
    }
    // With no values to offer the result is empty. The runners of the loop are gone by now, so
    // this call has no scripted answer to rely on.
    EXPECT_EQ(ChooseCheckedValues({}, {}, QString(), QString(), QStringLiteral(";"), nullptr, true), QString());
}

TEST(ChoiceDialogs, SingleChoiceKeepsOneCheck)
{
    TChoiceCheckListBoxForm form;
    // Set before any row is checked, since the rule is applied as the check states change.
    form.SingleChoice = true;
    for (const char* s : {"x", "y", "z"}) {
        // The list given as parent takes ownership of the item, so nothing here deletes it.
        auto* item = new QListWidgetItem(QString::fromLatin1(s), form.ctCheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    Check(form.ctCheckListBox, 0, true);
    // Checking row 2 must clear row 0 and move Remembered from 0 to 2.
    Check(form.ctCheckListBox, 2, true);
    EXPECT_EQ(form.ctCheckListBox->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.ctCheckListBox->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(form.Remembered, 2);
}

TEST(ChoiceDialogs, PrintSectionsExcludedAreTheUnchecked)
{
    // Works in both directions: on entry it names the sections that start unchecked, and after an
    // accepted dialog it is replaced by those left unchecked. Here row 2 goes in and row 0 comes
    // out.
    QStringList excluded = {QStringLiteral("Подписи")};
    TRunner runner([](QDialog& d) {
        auto& form = static_cast<TChoiceCheckListBoxForm&>(d);
        EXPECT_EQ(form.ctCheckListBox->item(2)->checkState(), Qt::Unchecked);
        Check(form.ctCheckListBox, 0, false);
        Check(form.ctCheckListBox, 2, true);
        return 1;
    });
    EXPECT_EQ(SelectPrintSections({QStringLiteral("Шапка"), QStringLiteral("Строки"), QStringLiteral("Подписи")}, excluded), 1);
    EXPECT_EQ(excluded, QStringList{QStringLiteral("Шапка")});
}

TEST(ChoiceDialogs, PickDateStartsAtTodayAndCancelKeepsTheDate)
{
    QDate shown;
    int answer = 2;
    TRunner runner([&](QDialog& d) {
        auto& form = static_cast<TDateForm&>(d);
        // Read before the runner selects another day, so shown holds the date the dialog opened
        // with.
        shown = form.ctMonthCalendar->selectedDate();
        form.ctMonthCalendar->setSelectedDate(QDate(2024, 2, 29));
        return answer;
    });
    // An invalid start date opens the calendar at today. With the answer 2 the result is invalid
    // although the runner had already selected 29 February.
    EXPECT_FALSE(PickDate(10, 10, QDate()).isValid());
    EXPECT_EQ(shown, QDate::currentDate());
    answer = 1;
    EXPECT_EQ(PickDate(10, 10, QDate(2024, 1, 5)), QDate(2024, 2, 29));
    EXPECT_EQ(shown, QDate(2024, 1, 5));
}

TEST(ChoiceDialogs, DoubleClickAfterAMonthChangeDoesNotChoose)
{
    TDateForm form;
    // The handlers are called directly, without showing the form. The first click and double click
    // follow a month change and must leave the result at 0, the value of a fresh dialog; the
    // second pair has no month change before it and gives 1.
    form.ClickState = 2;
    form.MonthChanged();
    form.CalendarClicked();
    form.CalendarDoubleClicked();
    EXPECT_EQ(form.result(), 0);
    form.CalendarClicked();
    form.CalendarDoubleClicked();
    EXPECT_EQ(form.result(), 1);
}

TEST(ChoiceDialogs, DateFrameRefusesAnImpossibleDate)
{
    QWidget owner;
    // Declared after its parent and so destroyed first; it then leaves the parent's child list,
    // and the parent does not delete an object on the stack.
    TInitDateStringFrame frame(&owner);
    {
        // No answer is queued, as an empty date must pass without a message. The block ends this
        // script before the next one is installed.
        TScriptedMessageBoxes none;
        EXPECT_TRUE(frame.CheckText());   // empty mask
    }
    // 2008 is a leap year, so February ends on the 29th: the 31st is refused here, while the 29th
    // is accepted by SetDate below.
    frame.ctMaskEdit->setText(QStringLiteral("31.02.2008"));
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(frame.CheckText());
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Не верно задана дата!"));
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Ошибка ввода"));
    EXPECT_FALSE(frame.Date().isValid());
    frame.SetDate(QDate(2008, 2, 29));
    EXPECT_EQ(frame.ctMaskEdit->text(), QStringLiteral("29.02.2008"));
}

}  // namespace tChoiceDialogs
