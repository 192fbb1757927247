// Keys typed into a reference book's list, as a user types them: they search (the quick find),
// they never change a cell; a cell is changed only after an explicit edit command, and closing
// with such a change asks "Сохранить изменения?" with Enter on the answer that loses nothing.
#include "tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace tReferencesFixture;

namespace tListTyping {

const QString kChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
const QString kParties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");

class ListTyping : public TReferencesSuite
{
protected:
    void SetUp() override
    {
        TReferencesSuite::SetUp();
        TScriptedMessageBoxes::SetFailureReporter([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    }
    void TearDown() override
    {
        TScriptedMessageBoxes::SetFailureReporter({});
        TReferencesSuite::TearDown();
    }
    // The user clicks a cell of the list (the current row's, in the field's column or the current
    // one): the window and its list take the focus.
    static void ClickCell(TReferenceForm* form, const QString& field = QString())
    {
        Main->activateWindow();
        QApplication::processEvents();
        TDnDBGrid* grid = form->ctDBGrid;
        for (int i = 1; i <= grid->ColumnCount() && !field.isEmpty(); ++i)
            if (grid->FieldOfIndex(i)->FieldName() == field)
                grid->SetSelectedIndex(i);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
        ASSERT_EQ(QApplication::focusWidget(), grid);
    }
    // Keys go to the control that has the focus, each with its character.
    static void Type(const QString& keys)
    {
        for (const QChar c : keys) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QApplication::sendEvent(QApplication::focusWidget(), &release);
        }
    }
    // A key and what it sets off (an editor ends after the key, not within it).
    static void Key(int key)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QApplication::processEvents();
    }
    static void Press(TReferenceForm* form, const char* button)
    {
        auto* b = form->findChild<TDnButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        b->click();
    }
    // The counterparties' book from the menu, the user in the name of the row.
    static TReferenceForm* OpenPartiesAt(int id)
    {
        TReferenceForm* form = OpenBook(kParties);
        if (!form || !form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true))
            return nullptr;
        form->ctDBGrid->SyncFromDataSet();
        ClickCell(form, QStringLiteral("DESCR_"));
        return form;
    }
};

}  // namespace tListTyping

using namespace tListTyping;

// "60" typed into the chart's choice window, then Escape or Enter (the user expects a search): the
// list stands on account 60, no account is renamed, and "Закрыть" asks nothing.
TEST_F(ListTyping, TypingIntoTheChartsChoiceWindowFindsTheAccountAndChangesNoName)
{
    for (const int after : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
        SCOPED_TRACE(after);
        TReference chart(nullptr, kChart);
        int first = 0, found = 0;
        QString firstName, findText;
        bool changed = true;
        WhenChoiceOpen(chart.WindowName, [&] {
            TReferenceForm* form = FindForm(chart.WindowName);
            ASSERT_NE(form, nullptr);
            first = form->Book->GetCurrentItem(false);
            firstName = Stored(kChart, first, QStringLiteral("DESCR_"));
            ClickCell(form);
            Type(QStringLiteral("60"));
            findText = form->ctEditQFind->isVisible() ? form->ctEditQFind->text() : QString();
            found = form->Book->GetCurrentItem(false);
            Key(after);
            changed = form->Book->MainDataSet->HasChanges();
            Press(form, "ctBitBtnCancel");
        });
        EXPECT_FALSE(chart.Execute(true));
        EXPECT_EQ(findText, QStringLiteral("60"));
        EXPECT_EQ(found, 20);
        EXPECT_FALSE(changed);
        EXPECT_FALSE(firstName.isEmpty());
        EXPECT_EQ(Stored(kChart, first, QStringLiteral("DESCR_")), firstName);
        Flush();
    }
}

// A name typed into the counterparties' list and Enter: the list stands on the counterparty,
// nothing is renamed, and "Закрыть" closes without a question.
TEST_F(ListTyping, TypingIntoTheCounterpartiesBookChangesNothingAndClosingAsksNothing)
{
    TReferenceForm* form = OpenPartiesAt(1000);
    ASSERT_NE(form, nullptr);
    const QString name = form->objectName();
    Type(QStringLiteral("Пост"));
    Key(Qt::Key_Return);
    EXPECT_EQ(form->Book->GetCurrentItem(false), 1001);
    EXPECT_FALSE(form->Book->MainDataSet->HasChanges());
    TScriptedMessageBoxes questions;   // none is expected
    Press(form, "ctBitBtnCancel");
    Flush();
    EXPECT_EQ(FindForm(name), nullptr);
    EXPECT_TRUE(questions.Asked().empty());
    EXPECT_EQ(Stored(kParties, 1000, QStringLiteral("DESCR_")), QStringLiteral("Казначейство"));
    EXPECT_EQ(Stored(kParties, 1001, QStringLiteral("DESCR_")), QStringLiteral("Поставщик"));
}

// A name changed in its cell after Enter (the explicit edit command), then "Закрыть": the question
// "Сохранить изменения?" is answered by Enter with Cancel, which loses nothing: the window stays
// with the change, nothing is written. "Нет" then closes without writing.
TEST_F(ListTyping, TheSaveQuestionOfAnEditedListLosesNothingOnEnter)
{
    TReferenceForm* form = OpenPartiesAt(1001);
    ASSERT_NE(form, nullptr);
    const QString name = form->objectName();
    Key(Qt::Key_Return);
    ASSERT_TRUE(form->ctDBGrid->IsEditing());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    Type(QStringLiteral("Поставщик-2"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(form->Book->MainDataSet->HasChanges());

    // The question as the user sees it, in the program's standard box, answered by Enter.
    const TMessageBoxPresenter failing = SetMessageBoxPresenter({});
    QString asked;
    QTimer watch;
    int looks = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
            asked = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
        if (box || ++looks > 500)
            watch.stop();
    });
    watch.start(10);
    Press(form, "ctBitBtnCancel");
    Flush();
    watch.stop();
    SetMessageBoxPresenter(failing);
    EXPECT_EQ(asked, QStringLiteral("Сохранить изменения?"));
    ASSERT_NE(FindForm(name), nullptr) << "Enter kept the window";
    EXPECT_TRUE(form->Book->MainDataSet->HasChanges()) << "and what was typed";
    EXPECT_EQ(Stored(kParties, 1001, QStringLiteral("DESCR_")), QStringLiteral("Поставщик")) << "nothing written";

    TScriptedMessageBoxes no({IDNO});
    Press(form, "ctBitBtnCancel");
    Flush();
    EXPECT_EQ(FindForm(name), nullptr);
    EXPECT_EQ(Stored(kParties, 1001, QStringLiteral("DESCR_")), QStringLiteral("Поставщик"));
}
