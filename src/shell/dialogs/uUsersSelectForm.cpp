/*
 * Runs two modal password dialogs, one to log in and one to confirm the current user, and leaves
 * the judgement of a password to TUsers. In the log-in dialog a change of user or password passes
 * through ForgetCheck and ShowCheck, which turn the light red and decide whether the restructuring
 * box is offered. The execute command then looks up the user's row, checks the password and either
 * accepts or stays open. FServicePasswordTyped must be set before ShowCheck runs, as the offer
 * depends on it. InstallLoginDialogs gives TUsers both dialogs as functions that answer true or
 * false.
 */
#include "shell/dialogs/uUsersSelectForm.h"

#include "core/util/uImages.h"
#include "core/util/uSystemInfo.h"
#include "shell/console/uAppConsoleCustom.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace uUsersSelectForm {

// The traffic light: the image of the library, or a drawn lamp when the library lacks it.
QPixmap TrafficLight(bool green)
{
    QPixmap p = LoadGraphicsImage(green ? QStringLiteral("TRAFFICGREEN") : QStringLiteral("TRAFFICRED"), false);
    if (!p.isNull())
        return p;
    p = QPixmap(32, 32);
    // A new pixmap has undefined contents, so the corners around the lamp must be cleared first.
    // The circle is 24 wide with a margin of 4 on each side, which makes up the 32.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(green ? QColor(0, 170, 0) : QColor(200, 0, 0));
    painter.drawEllipse(4, 4, 24, 24);
    return p;
}

// Enter chooses and Escape closes; the key goes no further. False for other keys.
bool HandleDialogKey(QKeyEvent* event, QAction* execute, QAction* exit)
{
    QAction* action = nullptr;
    if (event->key() == Qt::Key_Escape)
        action = exit;
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        action = execute;
    if (!action)
        return false;
    // The dialogs' buttons trigger the same two actions, so a key and a click take one path.
    action->trigger();
    event->accept();
    return true;
}

// The font is taken by value, so the caller's own stays as it was.
QFont BoldFont(QFont f)
{
    f.setBold(true);
    return f;
}

}  // namespace uUsersSelectForm

// The form keeps a reference to users, which must outlive it. The change signals are connected
// only after the names are filled in and the last one is selected, so that filling does not run
// ForgetCheck. The call at the end sets the first state instead.
TUsersSelectForm::TUsersSelectForm(TUsers& users, QWidget* parent) : QDialog(parent), FUsers(users)
{
    setObjectName(QStringLiteral("UsersSelectForm"));
    setWindowTitle(QStringLiteral("Авторизация доступа"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Set before the child widgets are made, since font() is read for them below.
    QFont f = font();
    f.setFamily(GetSystemMessageFontName());
    setFont(f);

    ctImgTrafficLight = new QLabel(this);
    ctImgTrafficLight->setObjectName(QStringLiteral("ctImgTrafficLight"));
    // Both lights are pictures of one size: the room is the picture's from the start.
    ctImgTrafficLight->setFixedSize(uUsersSelectForm::TrafficLight(false).size());
    ctGrupBxLogPas = new QGroupBox(QStringLiteral(" Реквизиты пользователя "), this);
    ctGrupBxLogPas->setObjectName(QStringLiteral("ctGrupBxLogPas"));
    // Children inherit the bold font of the group box, so the fields and labels inside are each
    // given the form's plain font again.
    ctGrupBxLogPas->setFont(uUsersSelectForm::BoldFont(font()));
    ctComboBoxUserName = new QComboBox(ctGrupBxLogPas);
    ctComboBoxUserName->setObjectName(QStringLiteral("ctComboBoxUserName"));
    ctComboBoxUserName->setEditable(false);
    ctComboBoxUserName->setFont(font());
    ctMaskEditPassword = new QLineEdit(ctGrupBxLogPas);
    ctMaskEditPassword->setObjectName(QStringLiteral("ctMaskEditPassword"));
    ctMaskEditPassword->setEchoMode(QLineEdit::Password);
    ctMaskEditPassword->setFont(font());
    auto* grid = new QGridLayout(ctGrupBxLogPas);
    auto* userLabel = new QLabel(QStringLiteral("Пользователь"), ctGrupBxLogPas);
    auto* passwordLabel = new QLabel(QStringLiteral("Пароль"), ctGrupBxLogPas);
    userLabel->setFont(font());
    passwordLabel->setFont(font());
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(ctComboBoxUserName, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(ctMaskEditPassword, 1, 1);

    ctCheckBoxRestruct = new QCheckBox(QStringLiteral("Реструктуризация баз данных"), this);
    ctCheckBoxRestruct->setObjectName(QStringLiteral("ctCheckBoxRestruct"));
    ctCheckBoxRestruct->setFont(uUsersSelectForm::BoldFont(font()));
    ctCheckBoxRestruct->setVisible(false);
    // Its room is kept while it is hidden: the dialog does not change its size under the mouse when
    // a user who may restructure is chosen.
    QSizePolicy keep = ctCheckBoxRestruct->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ctCheckBoxRestruct->setSizePolicy(keep);
    // The box can be ticked only in exclusive mode, and not without a configuration. Whether it is
    // visible is decided separately in UpdateRestructureOption, so it can be shown and still be
    // grey.
    const TAppConfig* cfg = users.Console().Config();
    ctCheckBoxRestruct->setEnabled(cfg && cfg->ExclusiveMode);

    cmdExecute = new QAction(QStringLiteral("Выбрать"), this);
    cmdExecute->setObjectName(QStringLiteral("cmdExecute"));
    cmdExit = new QAction(QStringLiteral("Закрыть"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(cmdExecute, &QAction::triggered, this, &TUsersSelectForm::cmdExecuteExecute);
    connect(cmdExit, &QAction::triggered, this, &TUsersSelectForm::cmdExitExecute);
    // The caption is copied from the action once; a later change of the action's text would not
    // reach the button.
    ctBitBtnOK = new QPushButton(cmdExecute->text(), this);
    ctBitBtnOK->setObjectName(QStringLiteral("ctBitBtnOK"));
    ctBitBtnCancel = new QPushButton(cmdExit->text(), this);
    ctBitBtnCancel->setObjectName(QStringLiteral("ctBitBtnCancel"));
    connect(ctBitBtnOK, &QPushButton::clicked, cmdExecute, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdExit, &QAction::trigger);

    auto* top = new QHBoxLayout;
    top->addWidget(ctImgTrafficLight, 0, Qt::AlignTop);
    top->addWidget(ctGrupBxLogPas, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ctBitBtnOK);
    buttons->addWidget(ctBitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ctCheckBoxRestruct);
    layout->addLayout(buttons);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The users (a missing ADMIN is added first) and the name used last.
    users.ReadUserList(&FRows);
    QStringList names;
    for (const TUserListRow& r : FRows)
        names << r.Descr;
    // The sorted order differs from that of FRows, so a position in the combo box says nothing
    // about the row. FindRow goes by the name instead.
    names.sort(Qt::CaseInsensitive);
    ctComboBoxUserName->addItems(names);
    // The name used last, whatever blanks the stored name or the list's name carry.
    const QString last = users.LastUserName().trimmed();
    // A stored " admin " finds "ADMIN", because blanks at the ends and case are ignored. With no
    // stored name or no match the combo box stays on its first name.
    for (int i = 0; i < ctComboBoxUserName->count() && !last.isEmpty(); ++i)
        if (ctComboBoxUserName->itemText(i).trimmed().compare(last, Qt::CaseInsensitive) == 0) {
            ctComboBoxUserName->setCurrentIndex(i);
            break;
        }

    // A password is checked once, by "Выбрать" (a check takes a fifth of a second): a change of
    // the user or the password only puts the light back to red.
    connect(ctComboBoxUserName, &QComboBox::currentTextChanged, this, &TUsersSelectForm::ForgetCheck);
    connect(ctMaskEditPassword, &QLineEdit::textChanged, this, &TUsersSelectForm::ForgetCheck);
    ForgetCheck();
}

// The flag is cleared first because ShowCheck reads it through UpdateRestructureOption. The other
// way round, the box would stay on offer for a password that has since been changed.
void TUsersSelectForm::ForgetCheck()
{
    FServicePasswordTyped = false;
    ShowCheck(false);
}

// Returns a pointer into FRows, which holds as long as FRows is not filled again; that happens
// only in the constructor. An unknown name gives null, and case does not matter.
const TUserListRow* TUsersSelectForm::FindRow(const QString& name) const
{
    for (const TUserListRow& r : FRows)
        if (r.Descr.compare(name, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

// One of three things is enough for the offer: a row marked as administrator, the administrator's
// name, or the service password found at the last check.
void TUsersSelectForm::UpdateRestructureOption()
{
    const QString name = ctComboBoxUserName->currentText();
    const TUserListRow* row = FindRow(name);
    const bool offered = (row && row->IsAdmin) || name == AdminUserName() || FServicePasswordTyped;
    ctCheckBoxRestruct->setVisible(offered);
    // RunLoginDialog reads the tick without asking whether the box is visible. A tick made for an
    // administrator would otherwise carry over to the next user chosen.
    if (!offered)
        ctCheckBoxRestruct->setChecked(false);
}

void TUsersSelectForm::ShowCheck(bool matches)
{
    FMatches = matches;
    UpdateRestructureOption();
    // ForgetCheck comes here at each typed letter, so the picture is fetched only when the light
    // changes. The starting value -1 equals neither 0 nor 1, and so the first call paints.
    if (int(FMatches) != FShownMatch) {
        ctImgTrafficLight->setPixmap(uUsersSelectForm::TrafficLight(FMatches));
        FShownMatch = int(FMatches);
    }
}

// Closes the dialog only after a successful log-in. In the other cases it returns with the window
// open, so the user can try again.
void TUsersSelectForm::cmdExecuteExecute()
{
    const QString typed = ctMaskEditPassword->text();
    const QString name = ctComboBoxUserName->currentText();
    // The service log-in counts only with a blank user name. It takes the administrator's row, and
    // if there is none the dialog stays open.
    if (name.trimmed().isEmpty() && FUsers.IsServicePassword(typed)) {
        // The service log-in works as the superuser.
        if (const TUserListRow* admin = FindRow(AdminUserName())) {
            FUsers.AcceptLogin(*admin, QString(), false);
            accept();
        }
        return;
    }
    const TUserListRow* row = FindRow(name);
    if (!row)
        return;
    // The password is compared with the row read when the dialog was built. The flag is set before
    // ShowCheck, which needs it to decide on the restructuring box.
    if (!TUsers::PasswordMatches(*row, typed)) {
        // Not the user's password: the service password offers the restructuring.
        FServicePasswordTyped = FUsers.IsServicePassword(typed);
        ShowCheck(false);
        return;
    }
    // Sets FMatches before the dialog closes, so PasswordMatches() still answers true once exec
    // has returned.
    ShowCheck(true);
    FUsers.AcceptLogin(*row, typed, true);
    accept();
}

void TUsersSelectForm::cmdExitExecute()
{
    reject();
}

// Tried before QDialog's own handling, which would click the default button on Enter and reject on
// Escape without going through the actions.
void TUsersSelectForm::keyPressEvent(QKeyEvent* event)
{
    if (!uUsersSelectForm::HandleDialogKey(event, cmdExecute, cmdExit))
        QDialog::keyPressEvent(event);
}

// The user is usually preselected from the last log-in, so typing can start with the password each
// time the window is shown.
void TUsersSelectForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ctMaskEditPassword->setFocus();
}

// The user name is copied from TUsers when the form is built and stands in a disabled field, so
// only the password can be entered. The form has no traffic light and keeps a reference to users,
// which must outlive it.
TCheckPasswordForm::TCheckPasswordForm(TUsers& users, QWidget* parent) : QDialog(parent), FUsers(users)
{
    setObjectName(QStringLiteral("CheckPasswordForm"));
    setWindowTitle(QStringLiteral("Авторизация доступа"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto* box = new QGroupBox(QStringLiteral(" Реквизиты пользователя "), this);
    box->setObjectName(QStringLiteral("ctGrupBxLogPas"));
    ctMaskEditUserName = new QLineEdit(users.UserName, box);
    ctMaskEditUserName->setObjectName(QStringLiteral("ctMaskEditUserName"));
    ctMaskEditUserName->setEnabled(false);
    ctMaskEditPassword = new QLineEdit(box);
    ctMaskEditPassword->setObjectName(QStringLiteral("ctMaskEditPassword"));
    ctMaskEditPassword->setEchoMode(QLineEdit::Password);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Пользователь"), box), 0, 0);
    grid->addWidget(ctMaskEditUserName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Пароль"), box), 1, 0);
    grid->addWidget(ctMaskEditPassword, 1, 1);
    cmdExecute = new QAction(QStringLiteral("Выбрать"), this);
    cmdExecute->setObjectName(QStringLiteral("cmdExecute"));
    cmdExit = new QAction(QStringLiteral("Закрыть"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(cmdExecute, &QAction::triggered, this, &TCheckPasswordForm::cmdExecuteExecute);
    connect(cmdExit, &QAction::triggered, this, &QDialog::reject);
    auto* ok = new QPushButton(cmdExecute->text(), this);
    ok->setObjectName(QStringLiteral("ctBitBtnOK"));
    auto* cancel = new QPushButton(cmdExit->text(), this);
    cancel->setObjectName(QStringLiteral("ctBitBtnCancel"));
    connect(ok, &QPushButton::clicked, cmdExecute, &QAction::trigger);
    connect(cancel, &QPushButton::clicked, cmdExit, &QAction::trigger);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// If CheckOwnPassword answers false, nothing else happens: the window stays open and the typed
// text stays in the field.
void TCheckPasswordForm::cmdExecuteExecute()
{
    if (FUsers.CheckOwnPassword(ctMaskEditPassword->text()))
        accept();
}

void TCheckPasswordForm::keyPressEvent(QKeyEvent* event)
{
    if (!uUsersSelectForm::HandleDialogKey(event, cmdExecute, cmdExit))
        QDialog::keyPressEvent(event);
}

int RunLoginDialog(TUsers& users, bool* restructure)
{
    TUsersSelectForm form(users);
    // Events already waiting are handled before the dialog is shown.
    QApplication::processEvents();
    const int result = form.exec();
    // Must be read while the form exists. It is written after a cancel as well, so the result
    // tells whether the value counts. A caller that does not need it passes null.
    if (restructure)
        *restructure = form.ctCheckBoxRestruct->isChecked();
    return result;
}

int RunPasswordConfirmDialog(TUsers& users)
{
    TCheckPasswordForm form(users);
    return form.exec();
}

// Anything but Accepted counts as false, including Escape and closing the window. The functions
// capture nothing and work on the TUsers they are handed, so installing them ties them to no
// single object.
void InstallLoginDialogs()
{
    TUsers::SetLoginDialog([](TUsers& users, bool* restructure) { return RunLoginDialog(users, restructure) == QDialog::Accepted; });
    TUsers::SetConfirmDialog([](TUsers& users) { return RunPasswordConfirmDialog(users) == QDialog::Accepted; });
}
