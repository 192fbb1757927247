/*
 * Asks the user for one line of text in a small modal window. ShowBookSectionNameForm builds the
 * form, fits it to its caption and prompt, runs it and reads the edit back on result 1. Buttons
 * and keys both end in done() with 1 or 2, so the caller can't tell them apart. Closing the window
 * by its title bar gives QDialog's own 0, which counts as a refusal too.
 */
#include "reports/workbook/uBookSectionNameForm.h"

#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uShellServices.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

TBookSectionNameForm::TBookSectionNameForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BookSectionNameForm"));
    setWindowTitle(QStringLiteral("Идентификатор секции"));
    // Leaves a title bar with the system menu and the close button, without minimize, maximize or
    // help.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    ctLabel = new QLabel(this);
    ctLabel->setObjectName(QStringLiteral("ctLabel"));
    // A hidden label takes no room in the layout, so without a prompt the edit stands at the top.
    ctLabel->hide();
    layout->addWidget(ctLabel);
    ctEdit = new QLineEdit(this);
    ctEdit->setObjectName(QStringLiteral("ctEdit"));
    ctEdit->setMinimumWidth(260);
    layout->addWidget(ctEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ctBitBtnOk = new TDnButton(this);
    ctBitBtnOk->setObjectName(QStringLiteral("ctBitBtnOk"));
    ctBitBtnOk->setText(QStringLiteral("Применить"));
    ctBitBtnCansel = new TDnButton(this);
    ctBitBtnCansel->setObjectName(QStringLiteral("ctBitBtnCansel"));
    ctBitBtnCansel->setText(QStringLiteral("Отмена"));
    buttons->addWidget(ctBitBtnOk);
    buttons->addWidget(ctBitBtnCansel);
    layout->addLayout(buttons);
    connect(ctBitBtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(ctBitBtnCansel, &QPushButton::clicked, this, [this] { done(2); });
    ApplyUserLook(this);
    setWindowIcon(QApplication::windowIcon());
    ctEdit->setFocus();
}

bool TBookSectionNameForm::event(QEvent* e)
{
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of firing a
    // shortcut bound to it.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            e->accept();
            return true;
        }
    }
    return QDialog::event(e);
}

void TBookSectionNameForm::keyPressEvent(QKeyEvent* e)
{
    // Handled before QDialog sees the keys: it would click the default button on Enter and end
    // with 0 instead of 2 on Esc.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        done(1);
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    QDialog::keyPressEvent(e);
}

int ShowBookSectionNameForm(QString& text, const QString& caption, bool masked, const QString& prompt)
{
    TBookSectionNameForm form(QApplication::activeWindow());
    form.ctEdit->setText(text);
    if (masked)
        form.ctEdit->setEchoMode(QLineEdit::Password);
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    if (!prompt.isEmpty()) {
        form.ctLabel->setText(prompt);
        form.ctLabel->show();
    }
    // The size is settled after the label is shown, since the centring below uses it. On an
    // available area of 1920 by 1040 a form of 300 by 100 goes to (810, 470).
    form.adjustSize();
    if (QScreen* screen = QApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    const int result = RunModal(form);
    if (result == 1)
        text = form.ctEdit->text();
    return result;
}
