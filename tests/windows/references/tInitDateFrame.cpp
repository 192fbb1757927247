// The date frame over the dates of the currency rates: the calendar, Delete, the separator and
// the layout.
#include "tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uInitDateFrame.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace tReferencesFixture;

namespace {

// Drives the date frame over single rows of the test data, by its button, by keys and by direct
// calls, and compares the record's value with the text in the edit. MakeOwner puts together a
// window, a data set filtered to one id, the frame bound to a column and a neighbouring edit. A
// modal runner answers the calendar and scripted boxes answer the messages, so nothing waits for a
// user. Changes stay in the owner's data set, and a new owner reads the stored row again.
class InitDateFrame : public TReferencesSuite
{
protected:
    struct TOwner
    {
        std::unique_ptr<QWidget> Window;
        std::unique_ptr<TDnDataSet> Record;
        // Frame and Other are children of Window and are deleted with it.
        TInitDateFrame* Frame = nullptr;
        QLineEdit* Other = nullptr;
    };
    std::unique_ptr<TOwner> MakeOwner(const QString& key, const QString& column, int id)
    {
        auto o = std::make_unique<TOwner>();
        o->Window.reset(new QWidget);
        auto* layout = new QVBoxLayout(o->Window.get());
        o->Record.reset(new TDnDataSet(nullptr, key, -1));
        o->Record->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)), QStringLiteral("="), QStringLiteral("and"), true);
        o->Frame = new TInitDateFrame(o->Window.get());
        o->Other = new QLineEdit(o->Window.get());
        layout->addWidget(o->Frame);
        layout->addWidget(o->Other);
        o->Frame->SetDataSource(o->Record.get(), column);
        o->Window->show();
        return o;
    }
    // Reads the record and not the edit; the column is fixed, so it does not serve the owner bound
    // to DESCR_.
    static cds::Value Date(TOwner& o) { return o.Record->ctClientDataSet1->FieldByName(u"CURSDATE_")->AsValue(); }
};

}  // namespace

TEST_F(InitDateFrame, TheCalendarStartsOnTheDateOrTodayAndOnlyAChangedDateIsWritten)
{
    struct TCase
    {
        bool Empty;          // the row's date emptied first
        QDate Picked;        // what the user picks
        QDate Shown;         // what the calendar opened on
        QDate Stored;        // what the column holds afterwards
        bool Edited;         // whether the record was changed
    };
    const QDate stored(2024, 1, 10);
    const QList<TCase> cases = {
        {true, QDate(2024, 5, 6), QDate::currentDate(), QDate(2024, 5, 6), true},
        {false, stored, stored, stored, false},
        {false, QDate(2024, 2, 1), stored, QDate(2024, 2, 1), true},
    };
    for (const TCase& c : cases) {
        // A new owner for each case: the first leaves 06.05.2024 in its record, yet the second has
        // to start from the stored 10.01.2024.
        auto o = MakeOwner(QStringLiteral("П_РЕКВИЗИТЫ.ВАЛЮТА"), QStringLiteral("CURSDATE_"), 1);
        if (c.Empty) {
            o->Frame->PickOrClear(true);
            EXPECT_TRUE(Date(*o).isNull());
            // An emptied date edit may still show its separators, so the points are removed before
            // the text is checked for being empty.
            EXPECT_TRUE(o->Frame->ctDBEdit->text().remove(u'.').trimmed().isEmpty());
        }
        int writes = 0;
        // Connected after the clearing above, so just the changes made by the pick are counted;
        // picking 10.01.2024 over itself has to give none.
        QObject::connect(o->Record->ctClientDataSet1, &cds::ClientDataSet::RecordChanged, [&writes](int) { ++writes; });
        QDate shown;
        // Runs in place of the dialog inside click(): the date shown is read before the pick
        // replaces it, and 1 is QDialog::Accepted.
        const auto previous = SetModalRunner([&](QDialog& dialog) {
            auto* calendar = dialog.findChild<QCalendarWidget*>();
            shown = calendar->selectedDate();
            calendar->setSelectedDate(c.Picked);
            return 1;
        });
        o->Frame->ctSpeedButton->click();
        SetModalRunner(previous);
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(Date(*o).toDate(), c.Stored);
        EXPECT_EQ(writes > 0, c.Edited);
        EXPECT_EQ(o->Frame->ctDBEdit->text(), c.Stored.toString(QStringLiteral("dd.MM.yyyy")));
    }
}

TEST_F(InitDateFrame, DeleteClearsOnlyInTheFramesOwnEditAndTheSeparatorIsTheFramesOwn)
{
    auto o = MakeOwner(QStringLiteral("П_РЕКВИЗИТЫ.ВАЛЮТА"), QStringLiteral("CURSDATE_"), 2);
    QTest::keyClick(o->Other, Qt::Key_Delete);
    EXPECT_EQ(Date(*o).toDate(), QDate(2024, 1, 20));
    o->Frame->ctDBEdit->setFocus();
    // The whole date goes, not the one character an ordinary line edit would delete.
    QTest::keyClick(o->Frame->ctDBEdit, Qt::Key_Delete);
    EXPECT_TRUE(Date(*o).isNull());
    // Typed digits make the date; the separator typed in between changes nothing.
    o->Frame->ctDBEdit->setCursorPosition(0);
    QTest::keyClicks(o->Frame->ctDBEdit, QStringLiteral("03.04.2025"));
    o->Frame->FieldSetText();
    EXPECT_EQ(Date(*o).toDate(), QDate(2025, 4, 3));
    // A text that is no date is refused with a message and the value stays.
    o->Frame->ctDBEdit->setText(QStringLiteral("31.02.2025"));
    // setText resets the modified flag, so it is set by hand to make the text look typed.
    o->Frame->ctDBEdit->setModified(true);
    {
        TScriptedMessageBoxes boxes{IDOK};
        o->Frame->FieldSetText();
        ASSERT_EQ(boxes.Asked().size(), 1u);
    }
    EXPECT_EQ(Date(*o).toDate(), QDate(2025, 4, 3));
    EXPECT_EQ(o->Frame->ctDBEdit->text(), QStringLiteral("03.04.2025"));
    // In a text column the point is an ordinary character.
    auto text = MakeOwner(QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("DESCR_"), 104);
    text->Frame->ctDBEdit->setFocus();
    text->Frame->ctDBEdit->end(false);
    QTest::keyClicks(text->Frame->ctDBEdit, QStringLiteral("."));
    EXPECT_TRUE(text->Frame->ctDBEdit->text().endsWith(QLatin1Char('.')));
}

TEST_F(InitDateFrame, AWiderFrameKeepsTheButtonSquareAndAReadOnlyRecordDisablesIt)
{
    auto o = MakeOwner(QStringLiteral("П_РЕКВИЗИТЫ.ВАЛЮТА"), QStringLiteral("CURSDATE_"), 3);
    o->Window->resize(500, 80);
    QCoreApplication::processEvents();
    EXPECT_EQ(o->Frame->ctSpeedButton->width(), o->Frame->ctSpeedButton->height());
    EXPECT_GT(o->Frame->ctDBEdit->width(), 300);
    o->Record->ctClientDataSet1->SetReadOnly(true);
    // Called by hand so that the frame looks at the read-only state again.
    o->Frame->FrameResize();
    EXPECT_FALSE(o->Frame->ctSpeedButton->isEnabled());
    // The clearing is refused even when called past the disabled button: row 3 keeps 15.01.2024.
    o->Frame->PickOrClear(true);
    EXPECT_EQ(Date(*o).toDate(), QDate(2024, 1, 15));
}
