#pragma once
// TMessageForm: the program's own message box, shown instead of the standard one while the user
// has a window colour of his own. A borderless dialog in the user's colour and font, with a darker
// caption bar that drags it, the standard icon of the message kind and a centred row of buttons.

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <optional>

class QLabel;
class TDnButton;

class TMessageForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* parent = nullptr);

    // Lays the dialog out for a message: text, caption, Windows message-box flags, the dialog
    // colour (the standard button face when invalid or black) and the user's font.
    void Prepare(const QString& text, const QString& caption, int flags, const QColor& color,
                 const std::optional<QFont>& font);

    QLabel* ctLabelCaption = nullptr;
    QLabel* ctLabelText = nullptr;
    QList<TDnButton*> Buttons() const { return FButtons; }
    QColor DialogColor() const { return FColor; }
    bool HasIcon() const { return !FIcon.isNull(); }
    // The sound of the message kind (the icon bits; 0 the default beep).
    int Sound() const { return FSound; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor FColor;
    QIcon FIcon;
    int FIconSize = 32;
    int FSound = 0;
    QList<TDnButton*> FButtons;
};

// Shows the dialog modally in the user's colour and font (as the message-box routine keeps them)
// and returns the Windows id of the button that closed it; Esc gives Cancel (2).
int ShowMessageForm(const QString& text, const QString& caption, int flags);

// Makes the message-box routine show its questions in this dialog whenever the user has a window
// colour of his own, and in the standard box otherwise. The program calls it once at start.
void InstallMessageFormPresenter();
