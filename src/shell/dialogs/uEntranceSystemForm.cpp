/*
 * Builds the start-up window, with its picture, status line and second label, and makes it
 * reachable from anywhere in the program. The constructor registers the window in a static slot
 * and the destructor clears it, so Current gives the live splash or null. ShowStatus forces the
 * new text onto the screen while start-up code is still running.
 */
#include "shell/dialogs/uEntranceSystemForm.h"

#include "core/util/uImages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace uEntranceSystemForm {

// The QPointer turns null by itself when the widget is destroyed, so the slot cannot keep a
// dangling pointer.
QPointer<TEntranceSystemForm>& CurrentSlot()
{
    static QPointer<TEntranceSystemForm> current;
    return current;
}

}  // namespace uEntranceSystemForm

TEntranceSystemForm::TEntranceSystemForm(const QString& programDir, const QFont& font, const QColor& color,
                                         const QString& productTitle, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("EntranceSystemForm"));
    setFixedSize(521, 289);
    setFont(font);
    ctImageEntranceSystemForm = new QLabel(this);
    ctImageEntranceSystemForm->setObjectName(QStringLiteral("ctImageEntranceSystemForm"));
    ctImageEntranceSystemForm->setGeometry(0, 0, 521, 289);
    ctImageEntranceSystemForm->setScaledContents(true);
    QPixmap picture;
    const QString jpg = QDir(programDir).filePath(QStringLiteral("Entrance.jpg"));
    if (QFileInfo::exists(jpg))
        picture.load(jpg);
    // A missing file and one that cannot be decoded both leave the pixmap null and lead to the
    // library picture. If that is null too, the label stays empty.
    if (picture.isNull())
        picture = LoadGraphicsImage(QStringLiteral("ENTRANCEB"), false);
    if (!picture.isNull())
        ctImageEntranceSystemForm->setPixmap(picture);
    ctLabelEntranceSystemForm = new QLabel(this);
    ctLabelEntranceSystemForm->setObjectName(QStringLiteral("ctLabelEntranceSystemForm"));
    ctLabelEntranceSystemForm->setGeometry(10, 289 - 28, 501, 22);
    QFont status(QStringLiteral("Arial"));
    status.setPointSize(9);
    ctLabelEntranceSystemForm->setFont(status);
    ctLabelEntranceSystemForm->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    ctLabelReclama = new QLabel(this);
    ctLabelReclama->setObjectName(QStringLiteral("ctLabelReclama"));
    ctLabelReclama->setGeometry(300, 8, 213, 20);
    ctLabelReclama->setAlignment(Qt::AlignRight);
    ctLabelReclama->setStyleSheet(QStringLiteral("background: transparent;"));
    QApplication::processEvents();
    ctLabelReclama->clear();
    // The title is read before the product title replaces the display name, so it carries the
    // earlier name.
    setWindowTitle(QApplication::applicationDisplayName());
    if (!productTitle.isEmpty())
        QApplication::setApplicationDisplayName(productTitle);
    if (color.isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, color);
        setPalette(p);
        setAutoFillBackground(true);
    }
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    uEntranceSystemForm::CurrentSlot() = this;
}

TEntranceSystemForm::~TEntranceSystemForm()
{
    // A newer splash may have taken the slot, and destroying the older one must not unregister it.
    if (uEntranceSystemForm::CurrentSlot() == this)
        uEntranceSystemForm::CurrentSlot() = nullptr;
}

void TEntranceSystemForm::ShowStatus(const QString& text)
{
    ctLabelEntranceSystemForm->setText(text);
    // repaint draws at once instead of waiting for the event loop. processEvents then delivers
    // pending events, so other handlers may run before this call returns.
    ctLabelEntranceSystemForm->repaint();
    QApplication::processEvents();
}

TEntranceSystemForm* TEntranceSystemForm::Current()
{
    return uEntranceSystemForm::CurrentSlot();
}
