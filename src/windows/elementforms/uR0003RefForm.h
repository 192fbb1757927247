#pragma once
// The user form: code, name, access group, position and the full-rights flag of a user, and the
// password. A password is never shown: the fields are masked and start empty, and only the hash
// the log-in checks is stored. A user changes the own password by typing the current one and the
// new one twice, also where the users book is read-only for him (the password column alone is
// written then); a user with full rights resets another user's password to a new one typed twice.
// The code, the access group and the full-rights flag change only with full rights.

#include "windows/elementforms/uElementForms.h"

#include <QHash>

class QGroupBox;
class QLineEdit;
class QPushButton;

class TR0003RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0003RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // "Сброс пароля" (full rights): the panel of a new password for another user's record.
    void cmdDelPasswordExecute();
    void ApplicationEvents1Idle() override;
    // The write: the rights, the password typed (checked), then the record and the password's
    // hash; a read-only record of the own user writes its password alone.
    bool cmdWriteExecute() override;

    QGroupBox* ctPanelPassword = nullptr;
    QLineEdit* ctEditOldPassword = nullptr;
    QLineEdit* ctEditPassword = nullptr;
    QLineEdit* ctEditPassword2 = nullptr;
    QPushButton* ctBitBtnClearPassword = nullptr;

protected:
    bool CheckBeforeWrite() override;

private:
    bool OwnRecord() const;
    // The new password typed (after the checks); false when it was refused (the user was told).
    bool TypedPassword(QString& password, bool& typed);
    bool FResetting = false;
    QString FPendingPassword;
    bool FHasPending = false;
};
