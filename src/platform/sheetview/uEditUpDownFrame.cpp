/*
 * Joins a line edit and two arrow buttons into one control over a single number, FValue. An arrow
 * changes the number and then rewrites the text, while typing changes only the text until editing
 * finishes and ctEditExit parses it. A text that does not parse goes to one error handler shared
 * by all frames.
 */
#include "platform/sheetview/uEditUpDownFrame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Holds the shared handler in a function static, made on first use. What replaces it has to be
// callable, since calling an empty std::function throws.
std::function<void(const QString&)>& editUpDownErrorHandler()
{
    static std::function<void(const QString&)> handler = [](const QString& text) {
        QMessageBox::critical(nullptr, QStringLiteral("Ошибка"), text);
    };
    return handler;
}
} // namespace

TUpDownButtons::TUpDownButtons(QWidget* parent) : QWidget(parent)
{
    FUp = new QToolButton(this);
    FUp->setObjectName(QStringLiteral("UpButton"));
    FUp->setArrowType(Qt::UpArrow);
    FUp->setAutoRepeat(true);
    FDown = new QToolButton(this);
    FDown->setObjectName(QStringLiteral("DownButton"));
    FDown->setArrowType(Qt::DownArrow);
    FDown->setAutoRepeat(true);
    connect(FUp, &QToolButton::clicked, this, [this] { emit Clicked(true); });
    connect(FDown, &QToolButton::clicked, this, [this] { emit Clicked(false); });
    setFixedWidth(18);
}

void TUpDownButtons::resizeEvent(QResizeEvent*)
{
    // The lower button takes the odd pixel: a height of 21 gives 10 and 11.
    const int h = height() / 2;
    FUp->setGeometry(0, 0, width(), h);
    FDown->setGeometry(0, h, width(), height() - h);
}

TEditUpDownFrame::TEditUpDownFrame(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    ctEdit = new QLineEdit(this);
    ctEdit->setObjectName(QStringLiteral("ctEdit"));
    ctUpDown = new TUpDownButtons(this);
    ctUpDown->setObjectName(QStringLiteral("ctUpDown"));
    lay->addWidget(ctEdit);
    lay->addWidget(ctUpDown);
    connect(ctUpDown, &TUpDownButtons::Clicked, this, &TEditUpDownFrame::ctUpDownClick);
    connect(ctEdit, &QLineEdit::editingFinished, this, &TEditUpDownFrame::ctEditExit);
    ctEdit->installEventFilter(this);
    ctUpDown->installEventFilter(this);
    SetValue(0);
}

// Zero is caught first so that a negative zero shows as "0". Fifteen significant digits hide
// binary noise: 0.1 + 0.2 shows as 0.3.
QString TEditUpDownFrame::FloatToStr(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    return QString::number(v, 'g', 15);
}

void TEditUpDownFrame::SetValue(double v)
{
    FValue = v;
    ctEdit->setText(FloatToStr(v));
}

// Steps the number and stops at the limits: with Step 0.5, 999.8 goes up to 1000 and 0.3 goes down
// to 0.
void TEditUpDownFrame::ctUpDownClick(bool up)
{
    if (up)
        FValue = FValue + Step > Maximum ? Maximum : FValue + Step;
    else
        FValue = FValue - Step >= Minimum ? FValue - Step : Minimum;
    // Sums of binary fractions: keep the decimals the user sees.
    FValue = std::round(FValue * 1e9) / 1e9;
    ctEdit->setText(FloatToStr(FValue));
}

void TEditUpDownFrame::ctEditExit()
{
    bool ok = false;
    const QString text = ctEdit->text().trimmed();
    const double v = text.toDouble(&ok);  // the program's own notation: "." as the decimal point
    if (!ok) {
        // The value stays as it was and the edit keeps the typed text.
        editUpDownErrorHandler()(QStringLiteral("\"%1\" не является правильным числом").arg(ctEdit->text()));
        return;
    }
    FValue = v;
    // Rewrites the text in the frame's own form, so " 2.50 " becomes "2.5"; setText does not emit
    // editingFinished, so this does not call itself again.
    ctEdit->setText(FloatToStr(FValue));
}

void TEditUpDownFrame::FrameEnter() { ctUpDown->Position = 0; }

void TEditUpDownFrame::SetErrorHandler(std::function<void(const QString&)> handler)
{
    editUpDownErrorHandler() = std::move(handler);
}

void TEditUpDownFrame::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ctUpDown->setFixedHeight(ctEdit->height());
    Minimum = 0;
    Maximum = 1000;
}

// Only watches the focus arrive; the event still goes on to its widget.
bool TEditUpDownFrame::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && (watched == ctEdit || watched == ctUpDown))
        FrameEnter();
    return QWidget::eventFilter(watched, e);
}
