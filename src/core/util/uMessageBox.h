#pragma once
// The one way the program puts a message or a question before the user.
//
// ShowMessageBox (text, caption, Windows message-box flags) returns the Windows id of the button
// that answered. It does the program-wide part of every question:
//   - while messages are suppressed (SetMessagesSuppressed) nothing is shown and the answer is Yes (6);
//   - the ordinary yes/no question (flags 36) is shown with OK and Cancel (flags 33); OK then means
//     Yes (6) and Cancel or Esc means No (7);
//   - an OK answer is reported as Yes (6) for every button set;
//   - the default button (the one Enter presses) is the first of the set unless the flags name
//     another (MB_DEFBUTTON2, MB_DEFBUTTON3).
//
// The seam. core does not know any window of the shell, so the question itself is handed to one
// installable presenter (SetMessageBoxPresenter). The request tells the presenter whether the
// user's own window colour is in force (OwnDialog), in which case the program's message dialog
// is meant; otherwise the standard box. The shell installs the presenter that shows its message
// dialog; until a presenter is installed, StandardMessageBox (a QMessageBox) shows every question
// when a GUI application exists, and without a GUI the question is written to the log and answered
// with its most cautious button (Cancel, else No, else OK).
//
// Tests answer questions through TScriptedMessageBoxes (below), never by clicking.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Windows message-box flags: the low four bits are the button set, the next four the icon.
enum TMessageBoxFlag : int {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_BUTTONMASK = 0x0F,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};

// Windows button ids.
enum TMessageBoxResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// What the presenter is asked to show.
struct TMessageBoxRequest
{
    QString Text;
    QString Caption;
    int Flags = 0;         // the flags to show (36 already turned into 33)
    int CallerFlags = 0;   // the flags the caller gave
    bool OwnDialog = false; // the user's window colour differs from the standard button face
    QColor Color;          // the user's window colour (valid when OwnDialog)
    std::optional<QFont> Font; // the user's interface font, when the console has one
};

// Shows the request and returns the id of the button that closed it (before the mapping above).
using TMessageBoxPresenter = std::function<int(const TMessageBoxRequest&)>;

int ShowMessageBox(const QString& text, const QString& caption, int flags);
int ShowMessageBoxStr(const QString& text, const QString& caption, int flags);

// Installs a presenter and returns the one it replaces; an empty function restores the default.
TMessageBoxPresenter SetMessageBoxPresenter(TMessageBoxPresenter presenter);

// The default presenter: a QMessageBox with the buttons of the flags (see above without a GUI).
int StandardMessageBox(const TMessageBoxRequest& request);

// The buttons of a button set (flags & 15), left to right, as Windows ids; an unknown set has OK.
QList<int> MessageBoxButtons(int flags);
// The id of the default button of the flags: the second or third one of the set when the flags
// name it (and the set has it), else the first.
int MessageBoxDefaultButton(int flags);

// The closing question of a window with unsaved changes, "Сохранить изменения?" titled with the
// window's caption (Yes / No / Cancel). Its default is Cancel, the answer that loses nothing: the
// window stays open with what was typed, nothing is written and nothing thrown away, whereas Enter
// on Yes would write changes typed by mistake and on No would throw away the user's work.
int AskSaveChanges(const QString& caption);

// The console's switch: while set no message box appears and every question is answered Yes.
void SetMessagesSuppressed(bool suppressed);
bool MessagesSuppressed();

// Suppresses messages for the lifetime of the object and restores the previous state after it.
class TMessagesSuppressor
{
public:
    TMessagesSuppressor();
    ~TMessagesSuppressor();
    TMessagesSuppressor(const TMessagesSuppressor&) = delete;
    TMessagesSuppressor& operator=(const TMessagesSuppressor&) = delete;

private:
    bool FPrevious;
};

// The user's window colour and interface font, kept up to date by the console. An invalid colour
// or black (the stored 0) stands for the standard button face colour.
void SetMessageBoxUserLook(const QColor& windowColor, const std::optional<QFont>& font);
QColor MessageBoxUserColor();
std::optional<QFont> MessageBoxUserFont();
// The standard face colour of buttons (RGB), against which the user's colour is compared.
QColor StandardButtonFaceColor();

// Scripted answers for tests (usable from any test program).
//
//     TScriptedMessageBoxes answers({IDYES, IDCANCEL});
//     ...code that asks two questions...
//     EXPECT_EQ(answers.Asked().size(), 2u);
//     EXPECT_EQ(answers.Asked()[0].Text, "Заменить существующий файл?");
//
// While the object lives it is the presenter; it restores the previous presenter when destroyed.
// Answers are given as the caller sees them: IDYES / IDNO for a question of flags 36 are taken as
// its OK / Cancel. An answer that is not one of the buttons shown, a question for which no answer
// is queued, and answers left over at destruction are failures: they are reported through the
// failure reporter, which by default writes the failure and aborts the program (a test program
// may install one that records a test failure instead). A question without an answer is answered
// with Cancel (else No, else OK) after the failure is reported.
class TScriptedMessageBoxes
{
public:
    struct TAsked
    {
        QString Text;
        QString Caption;
        int Flags = 0; // as the caller gave them
    };
    using TFailureReporter = std::function<void(const QString&)>;

    explicit TScriptedMessageBoxes(std::initializer_list<int> answers = {});
    ~TScriptedMessageBoxes();
    TScriptedMessageBoxes(const TScriptedMessageBoxes&) = delete;
    TScriptedMessageBoxes& operator=(const TScriptedMessageBoxes&) = delete;

    void Queue(int answer);
    const std::vector<TAsked>& Asked() const { return FAsked; }
    int Pending() const { return int(FAnswers.size()); }
    // Drops the answers that are still queued (so that the destructor does not complain).
    void DiscardPending() { FAnswers.clear(); }

    static TFailureReporter SetFailureReporter(TFailureReporter reporter);

private:
    int Answer(const TMessageBoxRequest& request);
    static void Fail(const QString& message);

    std::deque<int> FAnswers;
    std::vector<TAsked> FAsked;
    TMessageBoxPresenter FPrevious;
};
