/*
 * Keeps the logged-in user, that user's row and the rights of the user's group, and answers the
 * questions about access. The log-in dialog reads the user list, checks the typed password and
 * calls AcceptLogin, which sets the user's id; LoadCurrentUser needs that id, so it comes after
 * the log-in. It opens the user's row and the rights rows, and LoadRights copies the latter into a
 * table by object key that the access checks use. The stored password is held in memory as well
 * and is renewed whenever the row is read or the user's own password is changed.
 */
#include "shell/startup/uUsers.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/startup/uPasswords.h"

namespace uUsers {

// One dialog for all TUsers objects. A static inside a function is built at the first call, so
// another unit can install its dialog whatever the order in which the units' static objects are
// set up.
TUsers::TLoginDialog& LoginDialog()
{
    static TUsers::TLoginDialog dialog;
    return dialog;
}

TUsers::TConfirmDialog& ConfirmDialog()
{
    static TUsers::TConfirmDialog dialog;
    return dialog;
}

// The first list is tried quietly and the second one, without ISADMIN_, is used when that opening
// fails, as it does for a table that lacks the column.
const QString kUserColumns = QStringLiteral("ID_,CODE_,DESCR_,ELEMENT_,DEL_,PASSWORD_,ISADMIN_");
const QString kUserColumnsOld = QStringLiteral("ID_,CODE_,DESCR_,ELEMENT_,DEL_,PASSWORD_");
// Field keys carry an underscore in front of the column name: "CODE_" is read as "_CODE_".
QString Text(TDnDataSet* set, const char* column)
{
    return set->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)).toString();
}

// Removes blanks at the end only, so a password or key that begins with a blank keeps it: " AB  "
// becomes " AB". Text of nothing but blanks becomes empty.
QString TrimmedRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

}  // namespace uUsers

const QString TUsers::UsersKey = QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ");
const QString TUsers::RightsKey = QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА");

// Only a reference to the console is kept, so the console must outlive this object.
TUsers::TUsers(TAppConsoleCustom& console, QObject* parent) : QObject(parent), FConsole(console) {}

TUsers::~TUsers()
{
    // Either pointer may still be null, before LoadCurrentUser or after it was aborted; deleting
    // null does nothing.
    delete CurrentUserSet;
    delete RightsSet;
}

void TUsers::SetLoginDialog(TLoginDialog dialog)
{
    uUsers::LoginDialog() = std::move(dialog);
}

void TUsers::SetConfirmDialog(TConfirmDialog dialog)
{
    uUsers::ConfirmDialog() = std::move(dialog);
}

// Opens the users book with the given columns and condition. The caller owns the result; null
// means that the book was not ready or did not open, and the set is already deleted then. With
// quiet set, the failure shows no message, which suits an attempt that has a fallback.
TDnDataSet* TUsers::OpenUsers(const QString& fields, const QString& condition, bool quiet)
{
    auto* set = new TDnDataSet(this, UsersKey);
    if (!set->IsReady) {
        delete set;
        return nullptr;
    }
    set->FieldList = fields;
    set->AddCondition(condition, true);
    bool opened;
    if (quiet) {
        // The suppressor lives only for this block, so messages are shown again as soon as Open
        // has returned.
        TMessagesSuppressor silence;
        opened = set->Open();
    } else {
        opened = set->Open();
    }
    if (!opened) {
        delete set;
        return nullptr;
    }
    return set;
}

void TUsers::UpgradePasswordStorage()
{
    TDnDataSet* set = OpenUsers(QStringLiteral("ID_,CODE_,PASSWORD_"), QString(), false);
    if (!set)
        Abort();
    std::unique_ptr<TDnDataSet> owner(set);
    cds::ClientDataSet* cds = set->ctClientDataSet1;
    bool changed = false;
    // Every stored password that is not a hash yet becomes one: a password in the old reversible
    // form is decoded first, any other text is the password itself (the standard one among
    // them), so that every user logs in afterwards with the password they had.
    for (cds->First(); !cds->Eof(); cds->Next()) {
        const QString stored = uUsers::TrimmedRight(uUsers::Text(set, "PASSWORD_"));
        // An empty password stays empty and still means "no password". Skipping the hashes makes
        // the method repeatable: a second run finds nothing to change and applies nothing.
        if (stored.isEmpty() || uPasswords::IsPasswordHash(stored))
            continue;
        if (!set->Edit())
            Abort();
        set->SetFieldValue(QStringLiteral("_PASSWORD_"), cds::Value(uPasswords::HashPassword(uPasswords::PlainOfStored(stored))), true);
        if (!set->Post())
            Abort();
        changed = true;
    }
    // Applied once for all rows, after the loop; an abort inside the loop leaves before this
    // point.
    if (changed && !set->ApplyUpdates())
        Abort();
    // The service password written into config.ini by hand is turned into its hash as well.
    if (const TAppConfig* cfg = FConsole.Config())
        uPasswords::UpgradeServicePassword(cfg->FileName());
}

// Looks for the superuser among the live users and adds the row when there is none. It reads the
// book with the same two attempts as ReadUserList, because the new row may fill ISADMIN_ only when
// the column exists.
bool TUsers::EnsureAdminUser()
{
    TDnDataSet* set = OpenUsers(uUsers::kUserColumns, QStringLiteral("DEL_ = '0' and ELEMENT_ = '1'"), true);
    bool adminColumn = set != nullptr;
    if (!set)
        set = OpenUsers(uUsers::kUserColumnsOld, QStringLiteral("DEL_ = '0' and ELEMENT_ = '1'"), false);
    if (!set)
        return false;
    std::unique_ptr<TDnDataSet> owner(set);
    cds::ClientDataSet* cds = set->ctClientDataSet1;
    qint64 largest = 0;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        // Case and surrounding blanks do not count, so "admin " is found too and no second row is
        // added. AcceptLogin compares the name in the same way.
        if (uUsers::Text(set, "DESCR_").trimmed().compare(AdminUserName(), Qt::CaseInsensitive) == 0)
            return true;
        largest = std::max(largest, set->GetFieldValue(QStringLiteral("_ID_")).toInt());
    }
    if (!set->Insert())
        return false;
    // A largest id of 5000 gives 6000; with no rows read, the id is 1000.
    set->SetFieldValue(QStringLiteral("_ID_"), cds::Value(largest + 1000));
    set->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("0000")));
    set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(AdminUserName()));
    set->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
    set->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
    set->SetFieldValue(QStringLiteral("_PASSWORD_"), cds::Value(QString()), true);
    if (adminColumn)
        set->SetFieldValue(QStringLiteral("_ISADMIN_"), cds::Value(QStringLiteral("1")));
    return set->Post() && set->ApplyUpdates();
}

bool TUsers::ReadUserList(std::vector<TUserListRow>* rows)
{
    // Cleared before anything can fail, so the caller never sees rows of an earlier call next to a
    // false result.
    rows->clear();
    // Runs before the book is opened for the list, so that a superuser added just now is already
    // among the rows.
    if (!EnsureAdminUser())
        return false;
    TDnDataSet* set = OpenUsers(uUsers::kUserColumns, QStringLiteral("DEL_ = '0' and ELEMENT_ = '1'"), true);
    // Whether the first attempt succeeded is remembered, both for the rows below and for
    // HasAdminColumn.
    FHasAdminColumn = set != nullptr;
    if (!set)
        set = OpenUsers(uUsers::kUserColumnsOld, QStringLiteral("DEL_ = '0' and ELEMENT_ = '1'"), false);
    if (!set)
        return false;
    std::unique_ptr<TDnDataSet> owner(set);
    cds::ClientDataSet* cds = set->ctClientDataSet1;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        TUserListRow row;
        row.Id = int(set->GetFieldValue(QStringLiteral("_ID_")).toInt());
        row.Code = uUsers::Text(set, "CODE_");
        row.Descr = uUsers::TrimmedRight(uUsers::Text(set, "DESCR_"));
        row.Password = uUsers::TrimmedRight(uUsers::Text(set, "PASSWORD_"));
        // The flag is tested first, so ISADMIN_ is not asked for when the set was opened without
        // it.
        row.IsAdmin = FHasAdminColumn && uUsers::Text(set, "ISADMIN_") == QLatin1String("1");
        rows->push_back(row);
    }
    return true;
}

bool TUsers::PasswordMatches(const TUserListRow& row, const QString& typed)
{
    return uPasswords::VerifyPassword(row.Password, typed);
}

// Without a configuration there is no file to compare with, and the answer is false.
bool TUsers::IsServicePassword(const QString& typed) const
{
    const TAppConfig* cfg = FConsole.Config();
    return cfg && uPasswords::IsServicePassword(cfg->FileName(), typed);
}

QString TUsers::LastUserName() const
{
    const TAppConfig* cfg = FConsole.Config();
    return cfg ? cfg->ReadString(QStringLiteral("SETUP"), QStringLiteral("UserName"), QString()) : QString();
}

// Takes over the chosen row without judging the password: the caller must have checked it before.
// The console receives the name and the superuser state here as well, so the two objects agree
// from this point on.
void TUsers::AcceptLogin(const TUserListRow& row, const QString& typedPassword, bool rememberName)
{
    UserName = row.Descr;
    UserCode = row.Code;
    UserId = row.Id;
    // The name alone is enough for a superuser, which also covers a table without ISADMIN_.
    IsAdmin = row.IsAdmin || row.Descr.trimmed().compare(AdminUserName(), Qt::CaseInsensitive) == 0;
    FStoredPassword = row.Password;
    FConsole.CurrentUserName = UserName;
    FConsole.PrivilegedUser = IsAdmin;
    if (rememberName && FConsole.Config())
        FConsole.Config()->WriteString(QStringLiteral("SETUP"), QStringLiteral("UserName"), row.Descr);
    // A password still kept in the old reversible form is replaced by its hash now that it is
    // known to be right.
    if (uPasswords::IsLegacyEncoded(row.Password) && uPasswords::VerifyPassword(row.Password, typedPassword)) {
        const QString hash = uPasswords::HashPassword(typedPassword);
        StorePassword(row.Id, hash);
        FStoredPassword = hash;
    }
}

// Gives no result: when the row is missing or cannot be written, the book keeps the old form,
// which AcceptLogin can replace at a later log-in.
void TUsers::StorePassword(int userId, const QString& stored)
{
    std::unique_ptr<TDnDataSet> set(OpenUsers(QStringLiteral("ID_,PASSWORD_"), QStringLiteral("ID_ = %1").arg(userId), false));
    if (!set)
        return;
    set->ctClientDataSet1->First();
    if (set->ctClientDataSet1->Eof() || !set->Edit())
        return;
    set->SetFieldValue(QStringLiteral("_PASSWORD_"), cds::Value(stored), true);
    if (set->Post())
        set->ApplyUpdates();
}

bool TUsers::SetPassword(int userId, const QString& plain)
{
    std::unique_ptr<TDnDataSet> set(OpenUsers(QStringLiteral("ID_,PASSWORD_"), QStringLiteral("ID_ = %1").arg(userId), false));
    if (!set)
        return false;
    set->ctClientDataSet1->First();
    if (set->ctClientDataSet1->Eof() || !set->Edit())
        return false;
    const QString stored = uPasswords::HashPassword(plain);
    set->SetFieldValue(QStringLiteral("_PASSWORD_"), cds::Value(stored), true);
    if (!set->Post() || !set->ApplyUpdates())
        return false;
    // The copy in memory follows only after the book has accepted the change, so CheckOwnPassword
    // keeps agreeing with what is stored. Another user's password leaves it alone.
    if (userId == UserId)
        FStoredPassword = stored;
    return true;
}

// The user is cleared before the dialog runs, so after a cancel the id is 0 and no name is left
// from an earlier log-in. Without an installed dialog the result is false.
bool TUsers::Login(bool* restructure)
{
    UserName.clear();
    UserCode.clear();
    UserId = 0;
    IsAdmin = false;
    // A local flag receives the dialog's answer, so the dialog always gets a valid pointer even
    // when the caller passes null.
    bool wanted = false;
    const bool ok = uUsers::LoginDialog() && uUsers::LoginDialog()(*this, &wanted);
    if (restructure)
        *restructure = wanted;
    return ok;
}

bool TUsers::HasPassword() const
{
    return !FStoredPassword.trimmed().isEmpty();
}

bool TUsers::CheckOwnPassword(const QString& typed) const
{
    return uPasswords::VerifyPassword(FStoredPassword, typed);
}

bool TUsers::ConfirmPassword()
{
    return uUsers::ConfirmDialog() && uUsers::ConfirmDialog()(*this);
}

// Reloads the row and the rights from scratch for the id that AcceptLogin has set. It either
// returns true or leaves through Abort; it never returns false.
bool TUsers::LoadCurrentUser()
{
    // Each pointer is set to null right after its delete, because an abort below would otherwise
    // leave it pointing at a deleted set.
    delete CurrentUserSet;
    CurrentUserSet = nullptr;
    delete RightsSet;
    RightsSet = nullptr;
    // All columns are tried first. The short list that follows lacks PASSWORD_ and IDGROUP_, which
    // is why both are looked up with FindField before they are used.
    CurrentUserSet = OpenUsers(QStringLiteral("*"), QStringLiteral("ID_ = %1").arg(UserId), true);
    if (!CurrentUserSet)
        CurrentUserSet = OpenUsers(QStringLiteral("ID_,CODE_,IDDEFURL_,IDDEFUA_"), QStringLiteral("ID_ = %1").arg(UserId), false);
    if (!CurrentUserSet)
        Abort();
    CurrentUserSet->ctClientDataSet1->First();
    // The row and the stored password come from the same read.
    if (!CurrentUserSet->ctClientDataSet1->Eof() && CurrentUserSet->ctClientDataSet1->FindField(u"PASSWORD_"))
        FStoredPassword = uUsers::TrimmedRight(uUsers::Text(CurrentUserSet, "PASSWORD_"));

    auto* rights = new TDnDataSet(this, RightsKey);
    if (!rights->IsReady) {
        delete rights;
        Abort();
    }
    // Without the group column the group is 0 and the rights rows with OWNER_ = 0 are loaded.
    const bool hasGroup = CurrentUserSet->ctClientDataSet1->FindField(u"IDGROUP_") != nullptr;
    const qint64 group = hasGroup ? CurrentUserSet->GetFieldValue(QStringLiteral("_IDGROUP_")).toInt() : 0;
    rights->AddCondition(QStringLiteral("OWNER_ = %1").arg(group), true);
    if (!rights->Open()) {
        delete rights;
        Abort();
    }
    rights->SetIndexFields(QStringLiteral("_KIND_"));
    // The member is set only after the set has opened, so LoadRights and Refresh never meet a
    // half-prepared one.
    RightsSet = rights;
    LoadRights();
    return true;
}

// Rebuilds the table of rights from the rows of RightsSet. The table is a copy, so each method
// that reads those rows again has to call this afterwards.
void TUsers::LoadRights()
{
    FRights.clear();
    if (!RightsSet)
        return;
    cds::ClientDataSet* cds = RightsSet->ctClientDataSet1;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        TObjectRight r;
        r.Read = uUsers::Text(RightsSet, "ISREAD_") == QLatin1String("1");
        r.Write = uUsers::Text(RightsSet, "ISWRITE_") == QLatin1String("1");
        const QString kind = uUsers::TrimmedRight(uUsers::Text(RightsSet, "KIND_"));
        // The first row of a key decides, as a search by the key finds it.
        if (!FRights.contains(kind))
            FRights.insert(kind, r);
    }
}

cds::Value TUsers::UserFieldByKey(const QString& fieldKey) const
{
    return CurrentUserSet ? CurrentUserSet->GetFieldValue(fieldKey) : cds::Value();
}

// Edits, posts and applies one field at once. When a step is refused the method ends without a
// message of its own or a result.
void TUsers::SetUserFieldByKey(const QString& fieldKey, const cds::Value& value)
{
    if (!CurrentUserSet || !CurrentUserSet->Edit())
        return;
    CurrentUserSet->SetFieldValue(fieldKey, value, true);
    if (CurrentUserSet->Post())
        CurrentUserSet->ApplyUpdates();
}

void TUsers::Refresh()
{
    if (CurrentUserSet)
        CurrentUserSet->Refresh();
    if (RightsSet) {
        RightsSet->Refresh();
        LoadRights();
    }
}

void TUsers::Activate()
{
    // Only a set that is closed is opened again; one that was never loaded is passed over.
    for (TDnDataSet* set : {CurrentUserSet, RightsSet})
        if (set && !set->ctClientDataSet1->Active())
            set->Open();
    LoadRights();
}

// Closes the sets but keeps the objects and the table of rights, so IsNotLoaded stays false and
// the access checks go on answering until Activate reopens them.
void TUsers::Deactivate()
{
    for (TDnDataSet* set : {CurrentUserSet, RightsSet})
        if (set)
            set->ctClientDataSet1->Close();
}

// With one row that allows reading but not writing for key A, a write to A is refused, a read of A
// is allowed, and an object B without a row is open for both.
bool TUsers::RightOf(bool isAdmin, const QHash<QString, TObjectRight>& rights, const QString& objectKey, bool write)
{
    if (isAdmin || rights.isEmpty())
        return true;
    const auto it = rights.constFind(objectKey);
    if (it == rights.constEnd())
        return true;
    return write ? it->Write : it->Read;
}

bool TUsers::HasReadRight(const QString& objectKey) const
{
    return RightOf(IsAdmin, FRights, objectKey, false);
}

bool TUsers::HasWriteRight(const QString& objectKey) const
{
    return RightOf(IsAdmin, FRights, objectKey, true);
}

namespace uUsers {

// Shows the text only on a refusal and passes the answer through, so a caller can test and report
// in one condition. HasReadRight and HasWriteRight give the same answers without a message.
bool ReportRefusal(bool allowed, const QString& text)
{
    if (!allowed)
        ShowMessageBoxStr(text, QStringLiteral("Контроль прав доступа"), MB_ICONERROR);
    return allowed;
}

}  // namespace uUsers

bool TUsers::CheckReadAccess(const QString& objectKey) const
{
    return uUsers::ReportRefusal(HasReadRight(objectKey), QStringLiteral("Вы не имеете прав доступа к информации!"));
}

bool TUsers::CheckWriteAccess(const QString& objectKey) const
{
    return uUsers::ReportRefusal(HasWriteRight(objectKey), QStringLiteral("Вы не имеете прав изменения информации!"));
}

bool TUsers::CheckDepartmentAccess(int, int, int, int, int) const
{
    return true;
}
