/*
 * Shows a message in a borderless dialog and returns the id of the chosen button. ShowMessageForm
 * creates the form, has Prepare lay it out from the text and flags, and runs it modally. Clicks,
 * Enter and Esc all end in done with a message-box id, which becomes the result.
 * InstallMessageFormPresenter hooks this into the message-box routine, which decides for each
 * request whether this dialog or the standard box is used.
 */
#include "shell/dialogs/uMessageForm.h"

#include "core/util/uMessageBox.h"
#include "shell/dialogs/uDnButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWindow>

namespace uMessageForm {

// Abort shares its caption with Cancel, and an id not listed, No among them, gets the last
// caption. Callers must therefore tell buttons apart by id, not by text.
QString ButtonCaption(int id)
{
    switch (id) {
    case IDOK: return QStringLiteral("Ok");
    case IDCANCEL: return QStringLiteral("Отмена");
    case IDABORT: return QStringLiteral("Отмена");
    case IDRETRY: return QStringLiteral("Повторить");
    case IDIGNORE: return QStringLiteral("Игнор");
    case IDYES: return QStringLiteral("Да");
    default: return QStringLiteral("Нет");
    }
}

// The form's starting size. Prepare replaces it with a fixed size, but the caption bar's first
// width still comes from DesignWidth and so sets the least width of the dialog.
constexpr int DesignWidth = 255;
constexpr int DesignHeight = 90;
constexpr int CaptionDesignHeight = 13;
constexpr int ButtonWidth = 100;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 12;

} // namespace uMessageForm

TMessageForm::TMessageForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    using namespace uMessageForm;
    setObjectName(QStringLiteral("TMessageForm"));
    setModal(true);
    resize(DesignWidth, DesignHeight);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    ctLabelCaption = new QLabel(this);
    ctLabelCaption->setObjectName(QStringLiteral("ctLabelCaption"));
    ctLabelCaption->setAlignment(Qt::AlignCenter);
    ctLabelCaption->setGeometry(0, 0, DesignWidth, CaptionDesignHeight);
    // The label receives the mouse presses on the bar, so the form has to watch them through
    // eventFilter.
    ctLabelCaption->installEventFilter(this);

    ctLabelText = new QLabel(this);
    ctLabelText->setObjectName(QStringLiteral("ctLabelText"));
    ctLabelText->setAlignment(Qt::AlignCenter);
    ctLabelText->move(59, 24);
}

// Must run before the dialog is shown. The order matters: the font comes first because the text is
// measured with it, then the icon and caption fix where the text goes, and the text fixes the
// button row and the final size.
void TMessageForm::Prepare(const QString& text, const QString& caption, int flags, const QColor& color,
                           const std::optional<QFont>& font)
{
    using namespace uMessageForm;
    if (font)
        setFont(*font);

    FColor = color.isValid() && (color.rgb() & 0xFFFFFF) != 0 ? QColor(color.rgb()) : StandardButtonFaceColor();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, FColor);
    pal.setColor(QPalette::Button, FColor);
    setPalette(pal);
    setAutoFillBackground(true);

    // Icon and sound of the message kind.
    FSound = flags & MB_ICONMASK;
    // SP_CustomBase stands for no icon here. A kind outside the four cases keeps it and resets
    // FSound to 0.
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (FSound) {
    case MB_ICONERROR: icon = QStyle::SP_MessageBoxCritical; break;
    case MB_ICONQUESTION: icon = QStyle::SP_MessageBoxQuestion; break;
    case MB_ICONWARNING: icon = QStyle::SP_MessageBoxWarning; break;
    case MB_ICONINFORMATION: icon = QStyle::SP_MessageBoxInformation; break;
    default: FSound = 0; break;
    }
    FIconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    if (FIconSize <= 0)
        FIconSize = 32;
    FIcon = icon == QStyle::SP_CustomBase ? QIcon() : style()->standardIcon(icon, nullptr, this);
    // Room for the icon and a gap of 12, for example 32 + 12 = 44; without an icon the text moves
    // to the left.
    const int iconOffset = FIcon.isNull() ? 0 : FIconSize + 12;

    // The caption bar: darker, opaque, a third taller than its text, one pixel in from the corner.
    QPalette captionPalette = ctLabelCaption->palette();
    captionPalette.setColor(QPalette::Window, ShadeColor(FColor, 30));
    ctLabelCaption->setPalette(captionPalette);
    ctLabelCaption->setAutoFillBackground(true);
    ctLabelCaption->setText(caption.left(60));
    // 13 + 13 / 3 gives 17, so the bar, starting at 1, ends at 18 and the text begins at 30.
    const int captionHeight = CaptionDesignHeight + CaptionDesignHeight / 3;
    ctLabelCaption->setGeometry(1, 1, DesignWidth, captionHeight);

    // The text below it, sized to itself.
    ctLabelText->setText(text);
    ctLabelText->adjustSize();
    const QRect captionRect = ctLabelCaption->geometry();
    ctLabelText->move(iconOffset + 12, captionRect.top() + captionRect.height() + 12);

    // The buttons of the set.
    qDeleteAll(FButtons);
    FButtons.clear();
    const QList<int> ids = MessageBoxButtons(flags);
    const int count = int(ids.size());
    const int block = count * ButtonWidth + (count - 1) * ButtonGap;
    const int c = captionRect.top() + captionRect.height();
    const int t = ctLabelText->y() + ctLabelText->height();
    // The row lies below both icon and text. With a 32 pixel icon it starts at 32 + 18 + 24 = 74.
    // Text 60 high ends at 90, and since 74 is less than 102 the row moves to 90 + 17 = 107. The
    // icon height counts even when there is no icon.
    const int y = FIconSize + c + 24 < t + 12 ? t + captionRect.height() : FIconSize + c + 24;

    // Two buttons need 212 + 24 = 236; if the text needs no more, the 255 wide caption bar decides
    // and the width is 257.
    int width = std::max(ctLabelText->width() + iconOffset + 24, block + 24);
    if (ctLabelCaption->width() > width)
        width = ctLabelCaption->width() + 2;
    // 37 is the button height of 25 plus a margin of 12.
    setFixedSize(width, y + 37);
    // Starting at 1 and two pixels narrower than the form, the bar leaves the frame line visible
    // on both sides.
    ctLabelCaption->resize(width - 2, captionHeight);

    for (int i = 0; i < count; ++i) {
        auto* button = new TDnButton(this);
        button->setObjectName(QStringLiteral("ctButton%1").arg(i));
        button->setText(ButtonCaption(ids[i]));
        button->SetModalResult(ids[i]);
        // Keeps the button out of QDialog's own handling of Enter; keyPressEvent uses the focused
        // button instead.
        button->setAutoDefault(false);
        // In a form 257 wide, two buttons start at 22 and 22 + 112 = 134.
        button->setGeometry((width - block) / 2 + i * (ButtonWidth + ButtonGap), y, ButtonWidth, ButtonHeight);
        connect(button, &QPushButton::clicked, this, [this, id = ids[i]] { done(id); });
        FButtons.append(button);
    }
    // Enter presses the focused button: the default one of the flags.
    const int preferred = MessageBoxDefaultButton(flags);
    for (TDnButton* button : std::as_const(FButtons))
        if (button->ModalResult() == preferred)
            button->setFocus();
}

void TMessageForm::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(ShadeColor(FColor, 60));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // bottom() is the last row inside the bar, so the added 1 puts the icon at 30, level with the
    // text.
    if (!FIcon.isNull())
        painter.drawPixmap(12, ctLabelCaption->geometry().bottom() + 1 + 12, FIcon.pixmap(FIconSize, FIconSize));
}

void TMessageForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // Ends with the Cancel id even when the set has no such button; QDialog's own Esc handling
        // would give 0.
        done(IDCANCEL);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // If no button has the focus, the key is consumed and the dialog stays open.
        if (auto* button = qobject_cast<TDnButton*>(focusWidget()))
            done(button->ModalResult());
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TMessageForm::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the caption bar drags the borderless dialog.
    if (watched == ctLabelCaption && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (QWindow* window = windowHandle())
            window->startSystemMove();
        // The press is consumed even when there is no native window to move.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int ShowMessageForm(const QString& text, const QString& caption, int flags)
{
    TMessageForm form(QApplication::activeWindow());
    form.Prepare(text, caption, flags, MessageBoxUserColor(), MessageBoxUserFont());
    QApplication::beep();
    // A plain reject gives 0, while the button ids are positive, so the test below separates the
    // two.
    const int result = form.exec();
    // Closed other than by a button (the window manager): Cancel.
    return result > 0 ? result : int(IDCANCEL);
}

void InstallMessageFormPresenter()
{
    // The choice is made for each request as it arrives, so a changed setting needs no second
    // installation.
    SetMessageBoxPresenter([](const TMessageBoxRequest& request) {
        if (request.OwnDialog)
            return ShowMessageForm(request.Text, request.Caption, request.Flags);
        return StandardMessageBox(request);
    });
}
