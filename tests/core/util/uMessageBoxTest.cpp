/*
 * Tests message boxes at three levels: with a presenter that records the request and returns a set
 * button, with scripted answers, and with the real QMessageBox driven by key presses and clicks.
 * The presenter, the failure reporter and the user's look are shared by the whole process. The
 * helper structs therefore put back the previous presenter or reporter in their destructors, and
 * tests that need the standard look reset it themselves. Flags are the Windows message box values,
 * and results are given in terms of the caller's buttons.
 */
#include "core/util/uMessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QKeyEvent>
#include <QTimer>

namespace {

// A presenter that answers with a fixed button and records what it was shown.
struct RecordingPresenter
{
    int Button = IDOK;
    std::vector<TMessageBoxRequest> Requests;
    TMessageBoxPresenter Previous;

    RecordingPresenter()
    {
        // The lambda holds this, so the recorder must stay at its address while it is installed.
        Previous = SetMessageBoxPresenter([this](const TMessageBoxRequest& r) {
            Requests.push_back(r);
            return Button;
        });
    }
    // Putting back the previous presenter lets recorders nest, as long as they are destroyed in
    // the reverse order of their creation.
    ~RecordingPresenter() { SetMessageBoxPresenter(std::move(Previous)); }
};

// Failures of the scripted answers become test failures here.
struct ScriptFailures
{
    std::vector<QString> Messages;
    TScriptedMessageBoxes::TFailureReporter Previous;
    ScriptFailures()
    {
        // The reporter writes into this object, which must therefore outlive the scripted answers
        // whose failures it collects.
        Previous = TScriptedMessageBoxes::SetFailureReporter([this](const QString& m) { Messages.push_back(m); });
    }
    ~ScriptFailures() { TScriptedMessageBoxes::SetFailureReporter(std::move(Previous)); }
};

TEST(MessageBox, SuppressedMessagesAnswerYesAtOnce)
{
    TScriptedMessageBoxes none; // any question shown would be a failure
    {
        TMessagesSuppressor quiet;
        EXPECT_TRUE(MessagesSuppressed());
        // The list includes sets without a Yes button, such as 0 and 33; under suppression they
        // give IDYES too.
        for (int flags : {0, 16, 20, 33, 35, 36, 48, 64})
            EXPECT_EQ(ShowMessageBox(QStringLiteral("x"), QStringLiteral("Ошибка"), flags), IDYES) << flags;
    }
    EXPECT_FALSE(MessagesSuppressed());
    EXPECT_TRUE(none.Asked().empty());
}

TEST(MessageBox, ButtonMappingTable)
{
    // Flags is what the caller passes, Pressed the button the presenter returns, ShownFlags what
    // the presenter receives, and Result what the caller gets. For example 36 is shown as 33, and
    // Cancel pressed there comes back as IDNO, while a caller who asked for 33 itself gets
    // IDCANCEL.
    struct Case { int Flags; int Pressed; int ShownFlags; int Result; };
    const Case cases[] = {
        {36, IDOK, 33, IDYES},     {36, IDCANCEL, 33, IDNO},   // the yes/no question as OK/Cancel
        {20, IDYES, 20, IDYES},    {20, IDNO, 20, IDNO},       // other yes/no sets keep their buttons
        {52, IDNO, 52, IDNO},      {68, IDYES, 68, IDYES},
        {35, IDCANCEL, 35, IDCANCEL}, {35, IDYES, 35, IDYES}, {35, IDNO, 35, IDNO},
        {16, IDOK, 16, IDYES},     {64, IDOK, 64, IDYES},      {0, IDOK, 0, IDYES},
        {33, IDOK, 33, IDYES},     {33, IDCANCEL, 33, IDCANCEL},
        {48, IDCANCEL, 48, IDCANCEL}, // Esc on a single OK in the own dialog gives Cancel
        {2, IDABORT, 2, IDABORT},  {5, IDRETRY, 5, IDRETRY},
    };
    for (const Case& c : cases) {
        // A new recorder in each pass keeps the request count at one per case.
        RecordingPresenter presenter;
        presenter.Button = c.Pressed;
        EXPECT_EQ(ShowMessageBoxStr(QStringLiteral("Текст"), QStringLiteral("Контроль"), c.Flags), c.Result) << c.Flags;
        ASSERT_EQ(presenter.Requests.size(), 1u);
        EXPECT_EQ(presenter.Requests[0].Flags, c.ShownFlags) << c.Flags;
        // CallerFlags lets a presenter tell a 36 shown as 33 from a real 33.
        EXPECT_EQ(presenter.Requests[0].CallerFlags, c.Flags);
        EXPECT_EQ(presenter.Requests[0].Text, QStringLiteral("Текст"));
        EXPECT_EQ(presenter.Requests[0].Caption, QStringLiteral("Контроль"));
    }
}

TEST(MessageBox, OwnDialogOnlyForAColourOfTheUser)
{
    RecordingPresenter presenter;
    const QColor face = StandardButtonFaceColor();
    // A user colour equal to the standard button face does not call for the own dialog.
    SetMessageBoxUserLook(face, std::nullopt);
    ShowMessageBox(QStringLiteral("a"), QStringLiteral("b"), 0);
    SetMessageBoxUserLook(QColor(0, 0, 0), std::nullopt); // the stored 0: the standard colour
    ShowMessageBox(QStringLiteral("a"), QStringLiteral("b"), 0);
    QFont font(QStringLiteral("DejaVu Sans"), 11);
    SetMessageBoxUserLook(QColor(200, 220, 255), font);
    ShowMessageBox(QStringLiteral("a"), QStringLiteral("b"), 0);
    // The look is reset before the assertions, because a failed ASSERT leaves the test at once and
    // the colour would stay set for later tests.
    SetMessageBoxUserLook(QColor(), std::nullopt);
    ASSERT_EQ(presenter.Requests.size(), 3u);
    EXPECT_FALSE(presenter.Requests[0].OwnDialog);
    EXPECT_FALSE(presenter.Requests[1].OwnDialog);
    EXPECT_TRUE(presenter.Requests[2].OwnDialog);
    EXPECT_EQ(presenter.Requests[2].Color, QColor(200, 220, 255));
    ASSERT_TRUE(presenter.Requests[2].Font.has_value());
    EXPECT_EQ(presenter.Requests[2].Font->pointSize(), 11);
}

TEST(MessageBox, ScriptedAnswersSpeakAsTheCaller)
{
    // Answers are used up in order, and Queue adds behind those given here. They name the caller's
    // buttons: IDYES answers a 36 question although its box would offer OK and Cancel.
    TScriptedMessageBoxes answers({IDYES, IDNO, IDCANCEL, IDOK});
    answers.Queue(IDNO);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Провести документ?"), QStringLiteral("Режим проведения"), 36), IDYES);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Удалить?"), QStringLiteral("Режим удаления"), 36), IDNO);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Сохранить?"), QStringLiteral("Подтверждение"), 35), IDCANCEL);
    // IDOK is the right answer for a box with a single OK, yet the caller still receives IDYES, as
    // in the mapping table.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Готово"), QStringLiteral("Информация"), 64), IDYES);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Продолжить?"), QStringLiteral("Внимание!"), 52), IDNO);
    ASSERT_EQ(answers.Asked().size(), 5u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Провести документ?"));
    EXPECT_EQ(answers.Asked()[0].Flags, 36);
    EXPECT_EQ(answers.Asked()[4].Caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(answers.Pending(), 0);
}

TEST(MessageBox, ScriptFailuresAreReported)
{
    // Declared outside the block so that it is still there when the destructor of the answers
    // reports the unused one.
    ScriptFailures failures;
    {
        // The retry answer is used up by the first question, so the queue is empty for the next
        // two.
        TScriptedMessageBoxes answers({IDRETRY});
        // An answer that is no button of the question.
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Да или нет?"), QStringLiteral("Вопрос"), 20), IDNO);
        // A question nobody expected: the most cautious button.
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Неожиданно"), QStringLiteral("Ошибка"), 16), IDYES);
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Неожиданно"), QStringLiteral("Ошибка"), 35), IDCANCEL);
        answers.Queue(IDYES); // left over
    }
    // One wrong button, two unexpected boxes and one leftover make four. The last message appears
    // only when the block ends, so the count is checked after it.
    ASSERT_EQ(failures.Messages.size(), 4u);
    EXPECT_TRUE(failures.Messages[0].contains(QStringLiteral("not a button")));
    EXPECT_TRUE(failures.Messages[1].contains(QStringLiteral("unexpected message box \"Неожиданно\"")));
    EXPECT_TRUE(failures.Messages[3].contains(QStringLiteral("never asked")));
}

TEST(MessageBox, ButtonsOfTheSets)
{
    EXPECT_EQ(MessageBoxButtons(0), QList<int>{IDOK});
    // The low bits choose the set and the icon bits do not matter: 33 is 32 + 1, so OK and Cancel.
    EXPECT_EQ(MessageBoxButtons(33), (QList<int>{IDOK, IDCANCEL}));
    EXPECT_EQ(MessageBoxButtons(2), (QList<int>{IDABORT, IDRETRY, IDIGNORE}));
    EXPECT_EQ(MessageBoxButtons(35), (QList<int>{IDYES, IDNO, IDCANCEL}));
    EXPECT_EQ(MessageBoxButtons(20), (QList<int>{IDYES, IDNO}));
    EXPECT_EQ(MessageBoxButtons(5), (QList<int>{IDRETRY, IDCANCEL}));
    // 9 names no known set and falls back to a single OK.
    EXPECT_EQ(MessageBoxButtons(9), QList<int>{IDOK});
}

// sendEvent delivers the key directly and at once, so the widget needs no keyboard focus.
void PressEscape(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// The standard box, answered through the keyboard while it is shown.
int AnswerStandardBox(int flags, const std::function<void(QMessageBox*)>& answer, QStringList* buttons = nullptr)
{
    // ShowMessageBox blocks until the box is closed, so the answer is scheduled beforehand; the
    // timer fires once the box runs its event loop. The captured references stay valid because
    // this function waits for that call.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box shown";
            return;
        }
        if (buttons)
            for (QAbstractButton* b : box->buttons())
                buttons->append(b->text());
        // The answer has to close the box, or ShowMessageBox would not return.
        answer(box);
    });
    return ShowMessageBox(QStringLiteral("Вопрос"), QStringLiteral("Контроль"), flags);
}

TEST(MessageBox, StandardBoxAnswers)
{
    SetMessageBoxUserLook(QColor(), std::nullopt);
    QStringList buttons;
    // The box offers OK and Cancel here; Escape presses Cancel, which the caller sees as IDNO.
    EXPECT_EQ(AnswerStandardBox(36, [](QMessageBox* box) { PressEscape(box); }, &buttons), IDNO);
    EXPECT_EQ(buttons.size(), 2);
    EXPECT_EQ(AnswerStandardBox(36, [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }), IDYES);
    EXPECT_EQ(AnswerStandardBox(35, [](QMessageBox* box) { box->button(QMessageBox::No)->click(); }), IDNO);
    // Escape on the single OK of the standard box counts as OK, and so as IDYES.
    EXPECT_EQ(AnswerStandardBox(16, [](QMessageBox* box) { PressEscape(box); }), IDYES);
    EXPECT_EQ(AnswerStandardBox(20, [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }), IDYES);
}

void PressEnter(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Enter presses the default button: the first of the set unless the flags name another. The
// question of unsaved changes defaults to Cancel: nothing written, nothing thrown away.
TEST(MessageBox, EnterPressesTheDefaultButton)
{
    SetMessageBoxUserLook(QColor(), std::nullopt);
    struct TCase
    {
        int Flags;
        int Answer;
    };
    // The second button of the 36 question is the Cancel of the shown pair, hence IDNO. 20 has
    // only two buttons, so a third default falls back to the first, IDYES.
    for (const TCase& c : {TCase{35, IDYES}, TCase{35 | MB_DEFBUTTON2, IDNO}, TCase{35 | MB_DEFBUTTON3, IDCANCEL},
                           TCase{36 | MB_DEFBUTTON2, IDNO}, TCase{20 | MB_DEFBUTTON3, IDYES}})
        EXPECT_EQ(AnswerStandardBox(c.Flags, [](QMessageBox* box) { PressEnter(box); }), c.Answer) << c.Flags;
    // AskSaveChanges also blocks, so Enter is scheduled before the call.
    QTimer::singleShot(0, [] { PressEnter(QApplication::activeModalWidget()); });
    EXPECT_EQ(AskSaveChanges(QStringLiteral("Контрагенты")), IDCANCEL);
}

} // namespace
