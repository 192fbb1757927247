/*
 * Puts a question to the user and brings the answer to one convention. ShowMessageBox builds a
 * request, hands it to the installed presenter or to StandardMessageBox, then maps the returned
 * button id for the caller. Presenter, suppression flag and user look sit in one static TState, so
 * a change made by the setters counts from the next question on. TScriptedMessageBoxes takes the
 * same presenter slot and answers from a queue, so scripted questions still pass through the
 * mapping in ShowMessageBox.
 */
#include "core/util/uMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPalette>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace uMessageBox {

constexpr int YesNoQuestion = MB_YESNO | MB_ICONQUESTION;     // 36
constexpr int OkCancelQuestion = MB_OKCANCEL | MB_ICONQUESTION; // 33

struct TState
{
    TMessageBoxPresenter Presenter;
    bool Suppressed = false;
    QColor UserColor;
    std::optional<QFont> UserFont;
};

TState& State()
{
    static TState state;
    return state;
}

// The most cautious button of a set: Cancel, else No, else OK (or the first there is).
int CautiousAnswer(int flags)
{
    const QList<int> buttons = MessageBoxButtons(flags);
    for (int id : {int(IDCANCEL), int(IDNO), int(IDOK)})
        if (buttons.contains(id))
            return id;
    return buttons.isEmpty() ? int(IDOK) : buttons.first();
}

// rgb() drops alpha, so two colours that differ only in transparency count as equal.
bool SameRgb(const QColor& a, const QColor& b)
{
    return a.rgb() == b.rgb();
}

} // namespace uMessageBox

QList<int> MessageBoxButtons(int flags)
{
    switch (flags & MB_BUTTONMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int MessageBoxDefaultButton(int flags)
{
    const QList<int> buttons = MessageBoxButtons(flags);
    // value() falls back to the first button when the set is too short: MB_YESNO with
    // MB_DEFBUTTON3 asks for index 2 of two buttons and gives IDYES, while MB_YESNOCANCEL gives
    // IDCANCEL. MessageBoxButtons has no empty result, so first() is valid.
    const int index = (flags & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : (flags & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : 0;
    return buttons.value(index, buttons.first());
}

int AskSaveChanges(const QString& caption)
{
    return ShowMessageBox(QStringLiteral("Сохранить изменения?"), caption, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
}

int ShowMessageBox(const QString& text, const QString& caption, int flags)
{
    using namespace uMessageBox;
    TState& state = State();
    if (state.Suppressed)
        return IDYES;

    TMessageBoxRequest request;
    request.Text = text;
    request.Caption = caption;
    request.CallerFlags = flags;
    // The comparison ignores only the default-button bits, so 0x124 (Yes/No, question, second
    // button) matches and is shown as 0x121 with Cancel as default. Yes/No with another icon does
    // not match and keeps its own buttons.
    const bool yesNoAsOkCancel = (flags & ~MB_DEFMASK) == YesNoQuestion;
    request.Flags = yesNoAsOkCancel ? OkCancelQuestion | (flags & MB_DEFMASK) : flags;
    const QColor userColor = MessageBoxUserColor();
    request.OwnDialog = !SameRgb(userColor, StandardButtonFaceColor());
    request.Color = userColor;
    request.Font = state.UserFont;

    // A copy: the presenter may install another presenter while it runs.
    const TMessageBoxPresenter presenter = state.Presenter;
    int result = presenter ? presenter(request) : StandardMessageBox(request);

    if (result == IDOK)
        result = IDYES;
    // Cancel becomes No only for the converted question; with a real Yes/No/Cancel set the caller
    // must still be able to tell the two apart.
    if (yesNoAsOkCancel && result == IDCANCEL)
        result = IDNO;
    return result;
}

int ShowMessageBoxStr(const QString& text, const QString& caption, int flags)
{
    return ShowMessageBox(text, caption, flags);
}

TMessageBoxPresenter SetMessageBoxPresenter(TMessageBoxPresenter presenter)
{
    TMessageBoxPresenter previous = std::move(uMessageBox::State().Presenter);
    uMessageBox::State().Presenter = std::move(presenter);
    return previous;
}

int StandardMessageBox(const TMessageBoxRequest& request)
{
    // The test is for QApplication because QMessageBox is a widget, and widgets cannot exist under
    // a bare QCoreApplication or QGuiApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No GUI to ask: the question goes to the log and gets its most cautious answer.
        const int answer = uMessageBox::CautiousAnswer(request.Flags);
        std::fprintf(stderr, "%s: %s [%d]\n", qUtf8Printable(request.Caption),
                     qUtf8Printable(request.Text), answer);
        return answer;
    }

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.Caption);
    box.setText(request.Text);
    switch (request.Flags & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }

    struct TButtonKind { int Id; QMessageBox::StandardButton Button; };
    static const TButtonKind kinds[] = {
        {IDOK, QMessageBox::Ok},         {IDCANCEL, QMessageBox::Cancel},
        {IDABORT, QMessageBox::Abort},   {IDRETRY, QMessageBox::Retry},
        {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
        {IDNO, QMessageBox::No},
    };
    const QList<int> ids = MessageBoxButtons(request.Flags);
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton preferred = QMessageBox::NoButton;
    const int defaultId = MessageBoxDefaultButton(request.Flags);
    for (int id : ids)
        for (const TButtonKind& kind : kinds)
            if (kind.Id == id) {
                buttons |= kind.Button;
                if (id == defaultId)
                    preferred = kind.Button;
            }
    // The buttons must be added before the default and escape buttons are named, since QMessageBox
    // looks both up among those it already has.
    box.setStandardButtons(buttons);
    box.setDefaultButton(preferred);
    // Esc: Cancel when the set has it, else the single OK; otherwise Qt's own choice.
    if (ids.contains(IDCANCEL))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (ids == QList<int>{IDOK})
        box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    // clickedButton() is null when the box closed without a button; the loop then matches nothing
    // and the cautious answer below applies.
    for (const TButtonKind& kind : kinds)
        if (box.clickedButton() && box.standardButton(box.clickedButton()) == kind.Button)
            return kind.Id;
    return uMessageBox::CautiousAnswer(request.Flags);
}

void SetMessagesSuppressed(bool suppressed)
{
    uMessageBox::State().Suppressed = suppressed;
}

bool MessagesSuppressed()
{
    return uMessageBox::State().Suppressed;
}

// The initialiser reads the old state before the body sets the flag. A nested suppressor thus
// saves true and puts true back, and the outermost one restores the original value.
TMessagesSuppressor::TMessagesSuppressor() : FPrevious(MessagesSuppressed())
{
    SetMessagesSuppressed(true);
}

TMessagesSuppressor::~TMessagesSuppressor()
{
    SetMessagesSuppressed(FPrevious);
}

void SetMessageBoxUserLook(const QColor& windowColor, const std::optional<QFont>& font)
{
    uMessageBox::State().UserColor = windowColor;
    uMessageBox::State().UserFont = font;
}

QColor MessageBoxUserColor()
{
    const QColor& color = uMessageBox::State().UserColor;
    // rgb() carries an opaque alpha byte, so black is 0xFF000000 and must be masked before the
    // test against 0. The fallback is the same colour ShowMessageBox compares with, which leaves
    // OwnDialog false.
    if (!color.isValid() || (color.rgb() & 0xFFFFFF) == 0)
        return StandardButtonFaceColor();
    return QColor(color.rgb());
}

std::optional<QFont> MessageBoxUserFont()
{
    return uMessageBox::State().UserFont;
}

QColor StandardButtonFaceColor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Button).rgb());
    return QColor(240, 240, 240);
}

// ---- scripted answers -------------------------------------------------------------------------

namespace uMessageBox {

TScriptedMessageBoxes::TFailureReporter& FailureReporter()
{
    static TScriptedMessageBoxes::TFailureReporter reporter;
    return reporter;
}

} // namespace uMessageBox

// The lambda holds this, so the presenter must not be called after the object is gone. Nested
// instances have to be destroyed in reverse order for each to put back the right presenter.
TScriptedMessageBoxes::TScriptedMessageBoxes(std::initializer_list<int> answers)
    : FAnswers(answers)
{
    FPrevious = SetMessageBoxPresenter(
        [this](const TMessageBoxRequest& request) { return Answer(request); });
}

TScriptedMessageBoxes::~TScriptedMessageBoxes()
{
    // The presenter goes back before the leftover check, so a message box raised by the failure
    // reporter does not reach this dying object.
    SetMessageBoxPresenter(std::move(FPrevious));
    if (!FAnswers.empty())
        Fail(QStringLiteral("%1 scripted answer(s) were never asked for").arg(FAnswers.size()));
}

void TScriptedMessageBoxes::Queue(int answer)
{
    FAnswers.push_back(answer);
}

TScriptedMessageBoxes::TFailureReporter
TScriptedMessageBoxes::SetFailureReporter(TFailureReporter reporter)
{
    TFailureReporter previous = std::move(uMessageBox::FailureReporter());
    uMessageBox::FailureReporter() = std::move(reporter);
    return previous;
}

// Returns when a reporter is installed and aborts otherwise, so Answer must still supply a button
// id after calling it.
void TScriptedMessageBoxes::Fail(const QString& message)
{
    const TFailureReporter& reporter = uMessageBox::FailureReporter();
    if (reporter) {
        reporter(message);
        return;
    }
    std::fprintf(stderr, "TScriptedMessageBoxes: %s\n", qUtf8Printable(message));
    std::fflush(stderr);
    std::abort();
}

int TScriptedMessageBoxes::Answer(const TMessageBoxRequest& request)
{
    FAsked.push_back({request.Text, request.Caption, request.CallerFlags});
    const QString question = QStringLiteral("\"%1\" (\"%2\", flags %3)")
                                 .arg(request.Text, request.Caption)
                                 .arg(request.CallerFlags);
    if (FAnswers.empty()) {
        Fail(QStringLiteral("unexpected message box ") + question);
        return uMessageBox::CautiousAnswer(request.Flags);
    }
    int answer = FAnswers.front();
    // The answer leaves the queue before it is checked, so a rejected one is used up and the next
    // question gets the one after it.
    FAnswers.pop_front();
    // For flags 36 a scripted IDNO (7) becomes IDCANCEL (2), passes the check against OK and
    // Cancel below, and is turned back into 7 by ShowMessageBox.
    if (request.CallerFlags != request.Flags) {
        // A yes/no question shown with OK and Cancel: the script speaks of Yes and No.
        if (answer == IDYES)
            answer = IDOK;
        else if (answer == IDNO)
            answer = IDCANCEL;
    }
    if (!MessageBoxButtons(request.Flags).contains(answer)) {
        Fail(QStringLiteral("scripted answer %1 is not a button of ").arg(answer) + question);
        return uMessageBox::CautiousAnswer(request.Flags);
    }
    return answer;
}
