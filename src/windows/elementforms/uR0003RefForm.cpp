/*
 * Adds password handling to the common record form for a user. A typed password never goes through
 * the record's own columns: CheckBeforeWrite validates it and parks it in FPendingPassword, and
 * cmdWriteExecute passes it to SetPassword once the record is saved. Where the book is read-only,
 * cmdWriteExecute skips the record and does both steps itself. FResetting, set by the reset
 * command, shows the panel for a record that is not the user's own and lifts the demand for the
 * current password until a write succeeds.
 */
#include "windows/elementforms/uR0003RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/startup/uUsers.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Registered with GuardColumns in the constructor and tested by GuardedColumnsKept before the
// write, so the rule does not rest on disabled controls alone.
const QStringList kAdminColumns = {QStringLiteral("_CODE_"), QStringLiteral("_IDGROUP_"), QStringLiteral("_ISADMIN_")};

QLineEdit* PasswordEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

}  // namespace

TR0003RefForm::TR0003RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // A missing record set counts as read-only, which keeps the reset command disabled.
    const bool readOnly = !set || set->ctClientDataSet1->ReadOnly();
    // The password panel: empty masked fields, never the stored value.
    ctPanelPassword = new QGroupBox(ctTabSheetCommonInfo);
    ctPanelPassword->setObjectName(QStringLiteral("ctPanelPassword"));
    auto* rows = new QFormLayout(ctPanelPassword);
    ctEditOldPassword = PasswordEdit(ctPanelPassword, "ctEditOldPassword");
    ctEditPassword = PasswordEdit(ctPanelPassword, "ctEditPassword");
    ctEditPassword2 = PasswordEdit(ctPanelPassword, "ctEditPassword2");
    rows->addRow(QStringLiteral("Текущий пароль:"), ctEditOldPassword);
    rows->addRow(QStringLiteral("Пароль:"), ctEditPassword);
    rows->addRow(QStringLiteral("Повтор пароля:"), ctEditPassword2);
    // Row 0 puts the panel above the other fields of the form.
    if (auto* form = qobject_cast<QFormLayout*>(ctTabSheetCommonInfo->layout()->itemAt(0)->layout()))
        form->insertRow(0, ctPanelPassword);
    // For another user's record the panel stays hidden until cmdDelPasswordExecute shows it.
    ctPanelPassword->setVisible(OwnRecord());
    // The own password is changed even where the book is read-only.
    for (QLineEdit* edit : {ctEditOldPassword, ctEditPassword, ctEditPassword2})
        edit->setEnabled(OwnRecord());

    GuardColumns(kAdminColumns);
    if (!UserHasFullRights()) {
        ctDBEditCode->setEnabled(false);
        for (const char* name : {"ctRefChoiceFrameGroupUsers", "ctDBCheckBoxIsAdmin"})
            if (QWidget* w = Control(name))
                w->setEnabled(false);
    }

    auto* cmdDelPassword = new QAction(QStringLiteral("Сброс пароля"), this);
    cmdDelPassword->setObjectName(QStringLiteral("cmdDelPassword"));
    cmdDelPassword->setToolTip(QStringLiteral("Сброс пароля"));
    cmdDelPassword->setEnabled(UserHasFullRights() && !readOnly);
    connect(cmdDelPassword, &QAction::triggered, this, [this] { cmdDelPasswordExecute(); });
    // The button only triggers the action, so both run the same code. Its enabled state is copied
    // once here and does not follow later changes of the action.
    if (ctBitBtnOK)
        if (auto* panel = qobject_cast<QBoxLayout*>(ctBitBtnOK->parentWidget()->layout())) {
            ctBitBtnClearPassword = new QPushButton(cmdDelPassword->text(), ctBitBtnOK->parentWidget());
            ctBitBtnClearPassword->setObjectName(QStringLiteral("ctBitBtnClearPassword"));
            ctBitBtnClearPassword->setToolTip(cmdDelPassword->toolTip());
            ctBitBtnClearPassword->setEnabled(cmdDelPassword->isEnabled());
            connect(ctBitBtnClearPassword, &QPushButton::clicked, cmdDelPassword, &QAction::trigger);
            panel->insertWidget(0, ctBitBtnClearPassword);
        }
    FIsModified = false;
}

bool TR0003RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0003RefForm");
}

// The shell's user list gives the current id, with the data context as the fallback. An id of 0
// means that no user is known; without that test a record whose _ID_ is empty, which reads as 0,
// would pass for the user's own.
bool TR0003RefForm::OwnRecord() const
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    TDnDataContext* ctx = DnDataContext();
    const int own = ShellUsers() ? ShellUsers()->UserId : (ctx ? ctx->CurrentUserId() : 0);
    return set && own != 0 && set->GetFieldValue(QStringLiteral("_ID_")).toInt() == own;
}

void TR0003RefForm::cmdDelPasswordExecute()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // Tested again here because the method is public and can be called without the action, whose
    // enabled state was fixed when the form was built.
    if (!UserHasFullRights() || !set || set->ctClientDataSet1->ReadOnly())
        return;
    // A new password typed twice, never an empty one.
    FResetting = true;
    ctPanelPassword->setVisible(true);
    ctEditOldPassword->setVisible(false);
    ctEditOldPassword->clear();
    for (QLineEdit* edit : {ctEditPassword, ctEditPassword2}) {
        edit->clear();
        // The constructor disabled these fields if the record is not the user's own.
        edit->setEnabled(true);
    }
    // Hides the whole row, label included; hiding the field alone would leave its label on the
    // panel.
    if (auto* form = qobject_cast<QFormLayout*>(ctPanelPassword->layout()))
        form->setRowVisible(ctEditOldPassword, false);
    ctEditPassword->setFocus();
    // No column of the record has changed, so the form has to be told that there is something to
    // write.
    MarkModified();
}

void TR0003RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    // The base class runs first, so whatever it decided about the two buttons is overridden here.
    // The password is not a column, and without this a password typed alone might leave nothing to
    // press.
    const bool typed = !ctEditPassword->text().isEmpty() || !ctEditPassword2->text().isEmpty() || !ctEditOldPassword->text().isEmpty();
    if (typed) {
        cmdWrite->setEnabled(true);
        ctBitBtnOK->setEnabled(true);
    }
}

// A true result with typed false means that there is no password to change, which is not an error.
// The checks run in order: repeat, emptiness, current password.
bool TR0003RefForm::TypedPassword(QString& password, bool& typed)
{
    password = ctEditPassword->text().trimmed();
    // The raw texts are tested, not the trimmed ones: a password of blanks alone counts as typed
    // and is then refused as empty. FResetting counts as typed too, so a reset cannot be written
    // with both fields left empty.
    typed = !ctEditPassword->text().isEmpty() || !ctEditPassword2->text().isEmpty() || !ctEditOldPassword->text().isEmpty()
            || FResetting;
    if (!typed)
        return true;
    if (password != ctEditPassword2->text().trimmed()) {
        ShowMessageBox(QStringLiteral("Пароль и его повтор не совпадают!"), QStringLiteral("Контроль данных"), MB_ICONERROR);
        ctEditPassword2->setFocus();
        return false;
    }
    if (password.isEmpty()) {
        ShowMessageBox(QStringLiteral("Пароль не может быть пустым!"), QStringLiteral("Контроль данных"), MB_ICONERROR);
        ctEditPassword->setFocus();
        return false;
    }
    // The own password: the current one first (a full-rights reset of another user needs none).
    if (!FResetting) {
        TUsers* users = ShellUsers();
        if (!users || !users->CheckOwnPassword(ctEditOldPassword->text())) {
            ShowMessageBox(QStringLiteral("Текущий пароль указан неверно!"), QStringLiteral("Контроль данных"), MB_ICONERROR);
            ctEditOldPassword->setFocus();
            return false;
        }
    }
    return true;
}

// The password is checked before the rights and the base check, so a refusal leaves the record
// unwritten.
bool TR0003RefForm::CheckBeforeWrite()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return false;
    QString password;
    bool typed = false;
    if (!TypedPassword(password, typed))
        return false;
    // The rights are the record's: code, access group and full rights only with full rights.
    if (!GuardedColumnsKept(QStringLiteral("Недостаточно прав для изменения реквизитов пользователя!")))
        return false;
    // Only parked here, since the base check may still refuse the record. With nothing typed
    // FHasPending is false and SetPassword is not called.
    FPendingPassword = password;
    FHasPending = typed;
    return TDataElementRefForm::CheckBeforeWrite();
}

bool TR0003RefForm::cmdWriteExecute()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return false;
    // Cleared first so that a password parked by an earlier failed attempt cannot be written by
    // this one.
    FHasPending = false;
    bool saved = false;
    if (set->ctClientDataSet1->ReadOnly()) {
        // The own password alone, where the book is read-only for the user.
        if (!OwnRecord())
            return TDataElementRefForm::cmdWriteExecute();
        // The base write is bypassed, so CheckBeforeWrite plays no part and the password is
        // checked here. With nothing typed there is nothing to write and the result is false.
        QString password;
        bool typed = false;
        if (!TypedPassword(password, typed) || !typed)
            return false;
        FPendingPassword = password;
        FHasPending = true;
        saved = true;
    } else {
        saved = TDataElementRefForm::cmdWriteExecute();
    }
    if (!saved || !FHasPending)
        return saved;
    TUsers* users = ShellUsers();
    // The id is read after the record was saved, not before.
    const int id = set->GetFieldValue(QStringLiteral("_ID_")).toInt();
    // On a failure the fields and FResetting keep their state, so the user can try the write
    // again.
    if (!users || !users->SetPassword(id, FPendingPassword)) {
        ShowMessageBox(QStringLiteral("Ошибка записи информации!"), QStringLiteral("Контроль данных"), MB_ICONERROR);
        return false;
    }
    // Emptied fields stop ApplicationEvents1Idle from enabling the buttons again, and with
    // FResetting off the next change must give the current password.
    FHasPending = false;
    FResetting = false;
    for (QLineEdit* edit : {ctEditOldPassword, ctEditPassword, ctEditPassword2})
        edit->clear();
    FIsModified = false;
    return true;
}
