// The reference drop-down on the console's configuration: the list of a book's elements, the
// element's name shown for the stored id, the choice written back as the id, the empty item as 0.
#include "tServicesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace tEnumChoiceFrame {

using tServicesFixture::TStartedSuite;

// Takes the drop-down through its whole life on a row of entries: bind, open the reference,
// choose, close. TableKey and the bound field are set before OpenReference, which fills the list
// and makes the field display the element's name in place of its id. The tests judge a choice by
// the id stored in the field, and closing the reference gives the field its plain text back.
class EnumChoice : public TStartedSuite<false>
{
protected:
    static QStringList Items(const QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    // A failed ASSERT leaves only this helper, so the calling test goes on to its next check.
    static void Choose(TEnumChoiceFrame& frame, const QString& text)
    {
        const int index = frame.ctDBComboBox->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        frame.ctDBComboBox->setCurrentIndex(index);
        // Qt sends activated for a user's choice but not for setCurrentIndex, so the signal is
        // emitted by hand to make the frame store the id.
        emit frame.ctDBComboBox->activated(index);
    }
};

TEST_F(EnumChoice, ListsTheElementsShowsTheStoredOneAndStoresTheChosenId)
{
    TDnDataSet entries(nullptr, QStringLiteral("ТАБЛИЦА.ПРОВОДКИ_ТЕСТ"), -1);
    ASSERT_TRUE(entries.Open());
    ASSERT_TRUE(entries.LocateRecord(QStringLiteral("_ID_"), cds::Value(2)));   // IDANL2DT_ = 102

    TEnumChoiceFrame frame;
    frame.TableKey = QStringLiteral("СПРАВОЧНИК.ТЕСТ");
    frame.Bind(&entries, QStringLiteral("IDANL2DT_"));
    frame.OpenReference();
    ASSERT_NE(frame.Reference, nullptr);
    ASSERT_TRUE(frame.Reference->IsReady());

    const QStringList items = Items(frame.ctDBComboBox);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first(), QString()) << "the empty first item stores 0";
    // Counting catches an element listed twice as well as one that is missing.
    for (const char* element : {"Элемент А", "Элемент Б", "Элемент В", "Элемент Г"})
        EXPECT_EQ(items.count(QString::fromUtf8(element)), 1) << element << ": " << items.join(QLatin1Char('|')).toStdString();
    for (const char* group : {"Группа 1", "Группа 1.1"})
        EXPECT_FALSE(items.contains(QString::fromUtf8(group))) << group;

    cds::Field* field = entries.ctClientDataSet1->FindField(QStringLiteral("IDANL2DT_"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->DisplayText(), QStringLiteral("Элемент А"));
    EXPECT_EQ(frame.ctDBComboBox->currentText(), QStringLiteral("Элемент А"));

    Choose(frame, QStringLiteral("Элемент В"));
    EXPECT_EQ(field->AsInteger(), 104);
    EXPECT_EQ(field->DisplayText(), QStringLiteral("Элемент В"));
    // The empty text finds the first item. The field then stores 0 but displays nothing, not the
    // digit.
    Choose(frame, QString());
    EXPECT_EQ(field->AsInteger(), 0);
    EXPECT_EQ(field->DisplayText(), QString());
    // Drops the edit begun by the choices; the last check below needs row 2 to hold 102 again.
    entries.ctClientDataSet1->Cancel();

    // A row without an element shows no item.
    ASSERT_TRUE(entries.LocateRecord(QStringLiteral("_ID_"), cds::Value(3)));
    frame.FieldGetText();
    // No selection at all is -1, which differs from the empty item at index 0.
    EXPECT_EQ(frame.ctDBComboBox->currentIndex(), -1);

    // Closing the reference unhooks the field: its text is its own again.
    frame.CloseReference();
    ASSERT_TRUE(entries.LocateRecord(QStringLiteral("_ID_"), cds::Value(2)));
    EXPECT_EQ(field->DisplayText(), QStringLiteral("102"));
}

TEST_F(EnumChoice, ArrowKeysDoNotChangeTheValueWhileTheListIsClosed)
{
    TDnDataSet entries(nullptr, QStringLiteral("ТАБЛИЦА.ПРОВОДКИ_ТЕСТ"), -1);
    ASSERT_TRUE(entries.Open());
    ASSERT_TRUE(entries.LocateRecord(QStringLiteral("_ID_"), cds::Value(2)));
    TEnumChoiceFrame frame;
    frame.TableKey = QStringLiteral("СПРАВОЧНИК.ТЕСТ");
    frame.Bind(&entries, QStringLiteral("IDANL2DT_"));
    frame.OpenReference();
    const int before = frame.ctDBComboBox->currentIndex();
    // An item must be selected at the start, or an unchanged index would prove nothing.
    ASSERT_GE(before, 0);
    // The index is checked after each key, because Down followed by Up could return to the start
    // and hide a change.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.ctDBComboBox, &press);
        EXPECT_EQ(frame.ctDBComboBox->currentIndex(), before);
    }
    EXPECT_EQ(entries.ctClientDataSet1->FindField(QStringLiteral("IDANL2DT_"))->AsInteger(), 102);
}

}  // namespace tEnumChoiceFrame
