// The end of the program ("Выход", the main window's ×, SIGTERM) when a window refuses to close:
// the program goes on as before, and a later end asks again and ends it.
#include "tMainWindowFixture.h"

#include "shell/console/uWindowServices.h"
#include "shell/mdi/uCustomMDIForm.h"
#include "shell/startup/uProgramBlock.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <csignal>

using namespace tMainWindow;

namespace {

// A window that refuses to close while it is busy, or asks about its unsaved changes.
class TRefusingForm : public TCustomMDIForm
{
public:
    TRefusingForm() : TCustomMDIForm(nullptr, QStringLiteral("Документ"), 0, QStringLiteral("DOCUMENT_7_"), {}, {}, 0) {}
    bool Unsaved = false;
    bool FormCloseQuery() override
    {
        return TCustomMDIForm::FormCloseQuery() && AskToSaveChanges(Unsaved, [this] {
                   Unsaved = false;
                   return true;
               });
    }
};

struct TRefusal
{
    bool Busy;      // the window cannot close now
    bool Unsaved;   // the window asks "Сохранить изменения?" and the user answers "Отмена"
};

const TRefusal kRefusals[] = {{true, false}, {false, true}};

class ProgramEnd : public MainWindowTest, public ::testing::WithParamInterface<TRefusal>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        WindowServices()->FinishProgram = [this] { ++Finished; };
        Form = new TRefusingForm;
        Form->CanClose = !GetParam().Busy;
        Form->Unsaved = GetParam().Unsaved;
        Form->ShowInMainWindow();
    }
    void TearDown() override
    {
        WindowServices()->FinishProgram = [] { QApplication::quit(); };
        MainWindowTest::TearDown();
    }
    // The user's answer to the window's question when it is closed during the end; a busy window
    // is named in a message instead.
    void QueueRefusingAnswer(TScriptedMessageBoxes& answers) const
    {
        answers.Queue(GetParam().Unsaved ? IDCANCEL : IDOK);
    }
    // The busy window was named, the window whose question the user cancelled was not.
    void ExpectSaidWhy(const TScriptedMessageBoxes& answers) const
    {
        const QString why = QStringLiteral("Работа программы не завершена: окно «Документ» сейчас нельзя закрыть, в нем "
                                           "выполняется действие. Дождитесь его окончания или прервите его и повторите выход.");
        const bool said = std::any_of(answers.Asked().begin(), answers.Asked().end(),
                                      [&why](const TScriptedMessageBoxes::TAsked& a) { return a.Text == why; });
        EXPECT_EQ(said, GetParam().Busy);
    }
    void Agree()
    {
        Form->CanClose = true;
        Form->Unsaved = false;
    }
    void ExpectGoingOn()
    {
        EXPECT_FALSE(Form.isNull());
        EXPECT_EQ(ChildCount(), 1);
        EXPECT_FALSE(WindowServices()->ExitRequested);
        EXPECT_FALSE(WindowServices()->ClosingWindows());
        EXPECT_FALSE(Services.Closing);
        EXPECT_TRUE(Window->isVisible());
        EXPECT_EQ(Finished, 0);
    }

    QPointer<TRefusingForm> Form;
    int Finished = 0;
};

}  // namespace

TEST_P(ProgramEnd, ExitRefusedByAWindowIsDroppedAndTheMainWindowsCloseAsksAgain)
{
    {
        TScriptedMessageBoxes answers({IDYES});
        QueueRefusingAnswer(answers);
        Window->Action(QStringLiteral("cmdFileExit"))->trigger();
        RunCloseQueue();
        ASSERT_FALSE(answers.Asked().empty());
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Завершить работу программы?"));
        ExpectSaidWhy(answers);
    }
    ExpectGoingOn();

    // The user may still say no; then yes, and the window agrees this time.
    {
        TScriptedMessageBoxes answers({IDNO});
        Window->close();
        EXPECT_EQ(answers.Asked().size(), 1u);
    }
    ExpectGoingOn();
    Agree();
    {
        TScriptedMessageBoxes answers({IDYES});
        Window->close();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Завершить работу программы?"));
        RunCloseQueue();
    }
    EXPECT_TRUE(Form.isNull());
    EXPECT_EQ(ChildCount(), 0);
    EXPECT_EQ(Finished, 1);
}

TEST_P(ProgramEnd, SigtermRefusedByAWindowKeepsTheProgramAndTheNextOneEndsIt)
{
    TTerminationSignals termination;
    QObject::connect(&termination, &TTerminationSignals::Received, [] { uProgramBlock::EndProgram(nullptr); });
    const auto deliver = [this, &termination](int count) {
        ASSERT_EQ(std::raise(SIGTERM), 0);
        for (int i = 0; i < 200 && termination.Count() < count; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(termination.Count(), count);
        RunCloseQueue();
    };
    {
        TScriptedMessageBoxes answers;
        QueueRefusingAnswer(answers);
        deliver(1);
        ExpectSaidWhy(answers);
    }
    ExpectGoingOn();
    // The program answers its user again: a dialog stays open.
    {
        QDialog dialog(Window.get());
        dialog.setModal(true);
        dialog.show();
        QTest::qWait(200);
        EXPECT_TRUE(dialog.isVisible());
    }
    Agree();
    deliver(2);
    EXPECT_TRUE(Form.isNull());
    EXPECT_EQ(Finished, 1);
    // The program would have ended here; the end is taken back so that the dialogs of the tests
    // that follow are left alone.
    WindowServices()->ExitRequested = false;
    QTest::qWait(200);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ProgramEnd, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<TRefusal>& info) {
                             return info.param.Busy ? std::string("Busy") : std::string("Unsaved");
                         });
