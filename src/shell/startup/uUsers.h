#pragma once
// TUsers: who works with the program and what that user may do. The start-up creates it, brings
// old stored passwords into the hash form, and logs the user in through the log-in dialog
// (installed by the dialog's unit); the console then loads the user's row and rights. Every
// command asks it whether the user may read or change an object, named by its object key.

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "platform/cds/uCdsTypes.h"

class TAppConsoleCustom;
class TDnDataSet;

// A live user of the users book as the log-in list shows it.
struct TUserListRow
{
    int Id = 0;
    QString Code;
    QString Descr;
    QString Password;      // the stored form
    bool IsAdmin = false;  // ISADMIN_ = "1" (false when the column is missing)
};

// The rights of one object key.
struct TObjectRight
{
    bool Read = false;
    bool Write = false;
};

class TUsers : public QObject
{
    Q_OBJECT
public:
    static const QString UsersKey;    // "СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"
    static const QString RightsKey;   // "СПРАВОЧНИК.ПРАВА_ДОСТУПА"

    explicit TUsers(TAppConsoleCustom& console, QObject* parent = nullptr);
    ~TUsers() override;

    // ---- the logged-in user ----
    QString UserName;
    QString UserCode;
    int UserId = 0;
    bool IsAdmin = false;
    TDnDataSet* CurrentUserSet = nullptr;
    TDnDataSet* RightsSet = nullptr;

    // Every stored password that is not a hash yet (plain text, the old reversible form) is
    // replaced by the hash of the same password, and so is a service password written into
    // config.ini by hand. A silent abort when the users book cannot be read.
    void UpgradePasswordStorage();

    // The log-in: true when the dialog ended with its choose command; restructure receives the
    // state of the restructuring box (also after a cancel).
    bool Login(bool* restructure);

    // ---- what the log-in dialog works with ----
    // The live users (DEL_ = "0", ELEMENT_ = "1"), read with ISADMIN_ when the table has it. A
    // missing "ADMIN" user is added first (empty password, code "0000", id = largest + 1000).
    // False when the book cannot be read.
    bool ReadUserList(std::vector<TUserListRow>* rows);
    bool HasAdminColumn() const { return FHasAdminColumn; }
    // Whether the typed text is the password of a user row.
    static bool PasswordMatches(const TUserListRow& row, const QString& typed);
    // Whether the typed text is the installation's service password.
    bool IsServicePassword(const QString& typed) const;
    // Fixes the logged-in user after a successful choice; a password still in the old form is
    // rewritten as a hash, and the name is remembered in config.ini for the next log-in.
    void AcceptLogin(const TUserListRow& row, const QString& typedPassword, bool rememberName);
    // The name remembered in config.ini ([SETUP] UserName).
    QString LastUserName() const;

    // ---- the user's row and rights ----
    bool LoadCurrentUser();
    cds::Value UserFieldByKey(const QString& fieldKey) const;
    void SetUserFieldByKey(const QString& fieldKey, const cds::Value& value);
    void Refresh();
    void Activate();
    void Deactivate();
    bool IsNotLoaded() const { return CurrentUserSet == nullptr; }
    // Whether the user has a password at all (the main window asks for it after a lock).
    bool HasPassword() const;
    // Writes a new password of a user as a hash (the users book's password command).
    bool SetPassword(int userId, const QString& plain);
    // The password confirmation dialog (installed by the dialog's unit): true for OK.
    bool ConfirmPassword();
    // Checks the typed text against the logged-in user's stored password.
    bool CheckOwnPassword(const QString& typed) const;

    bool HasReadRight(const QString& objectKey) const;
    bool HasWriteRight(const QString& objectKey) const;
    bool CheckReadAccess(const QString& objectKey) const;
    bool CheckWriteAccess(const QString& objectKey) const;
    bool CheckDepartmentAccess(int legalEntityId, int departmentId, int a, int b, int c) const;

    // The rule of rights: a superuser and a group without any rights row have every right; an
    // object without a row is open; otherwise the row's flag decides.
    static bool RightOf(bool isAdmin, const QHash<QString, TObjectRight>& rights, const QString& objectKey,
                        bool write);
    // The rights rows of the user's group as loaded (for tests and the rights book).
    const QHash<QString, TObjectRight>& Rights() const { return FRights; }

    // ---- dialogs installed by the shell's dialog units ----
    using TLoginDialog = std::function<bool(TUsers& users, bool* restructure)>;
    using TConfirmDialog = std::function<bool(TUsers& users)>;
    static void SetLoginDialog(TLoginDialog dialog);
    static void SetConfirmDialog(TConfirmDialog dialog);

    TAppConsoleCustom& Console() const { return FConsole; }

private:
    TAppConsoleCustom& FConsole;
    bool FHasAdminColumn = false;
    QHash<QString, TObjectRight> FRights;
    QString FStoredPassword;   // the logged-in user's stored password

    TDnDataSet* OpenUsers(const QString& fields, const QString& condition, bool quiet);
    bool EnsureAdminUser();
    void LoadRights();
    void StorePassword(int userId, const QString& stored);
};

// The superuser's name: always a superuser, created when missing.
inline const QString& AdminUserName()
{
    static const QString name = QStringLiteral("ADMIN");
    return name;
}
