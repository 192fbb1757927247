// Users: stored passwords, the service password, the superuser made at the first log-in, the
// move to hashed passwords, the log-in dialog and the rule of rights.
#include "tPictureColours.h"
#include "tStartupFixture.h"

#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "shell/dialogs/uUsersSelectForm.h"
#include "shell/startup/uPasswords.h"
#include "shell/startup/uUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tUsers {

using tStartupFixture::AddUser;
using tStartupFixture::TStartupFolder;

TEST(Passwords, HashIsSaltedFitsTheColumnAndVerifies)
{
    const QString a = uPasswords::HashPassword(QStringLiteral("Секрет-1"));
    const QString b = uPasswords::HashPassword(QStringLiteral("Секрет-1"));
    // Equal passwords give different texts because of the salt. Stored hashes therefore cannot be
    // compared with each other; only VerifyPassword can tell.
    EXPECT_NE(a, b);
    EXPECT_LE(a.size(), 64);
    EXPECT_FALSE(a.contains(QStringLiteral("Секрет")));
    EXPECT_TRUE(uPasswords::VerifyPassword(a, QStringLiteral("Секрет-1")));
    // Blanks at the end are what a fixed-width column adds to a shorter value, so they must not
    // spoil the check.
    EXPECT_TRUE(uPasswords::VerifyPassword(a + QStringLiteral("     "), QStringLiteral("Секрет-1")));
    EXPECT_FALSE(uPasswords::VerifyPassword(a, QStringLiteral("секрет-1")));
    EXPECT_FALSE(uPasswords::VerifyPassword(a, QString()));
}

TEST(Passwords, StoredFormsTable)
{
    const QString legacy = EncodeTextCodes(QStringLiteral("qwerty"), true);
    struct TCase { QString Stored; QString Typed; bool Match; };
    // Besides hashes, two stored forms can match: blank, which fits only an empty password, and
    // the old reversible one. Plain text fits nothing, not even itself, so it has to be upgraded
    // before its user can log in.
    const TCase cases[] = {
        {QString(), QString(), true},                         // no password
        {QStringLiteral("   "), QString(), true},             // blanks of the fixed-width column
        {QString(), QStringLiteral("x"), false},
        {legacy, QStringLiteral("qwerty"), true},             // the old reversible form
        {legacy, QStringLiteral("qwert"), false},
        {QStringLiteral("pelro"), QString(), false},          // plain text is no password form
        {QStringLiteral("pelro"), QStringLiteral("pelro"), false},
        {QStringLiteral("$abc"), QString(), false},           // damaged old form
    };
    for (const TCase& c : cases)
        EXPECT_EQ(uPasswords::VerifyPassword(c.Stored, c.Typed), c.Match) << c.Stored.toStdString() << " / " << c.Typed.toStdString();
}

TEST(Passwords, ServicePasswordIsAHashedSettingWithTheStandardDefault)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    // The file does not exist yet: without a setting the standard password is in force. It is
    // compared with regard to case, and an empty one is refused.
    EXPECT_TRUE(uPasswords::IsServicePassword(ini, QStringLiteral("mopeki")));
    EXPECT_FALSE(uPasswords::IsServicePassword(ini, QStringLiteral("MOPEKI")));
    EXPECT_FALSE(uPasswords::IsServicePassword(ini, QString()));
    uPasswords::SetServicePassword(ini, QStringLiteral("новый-пароль"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw bytes are examined, as reading through the password functions would not show whether
    // the text itself was stored.
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("mopeki"));
    EXPECT_TRUE(text.contains("ServicePassword=#A2"));
    EXPECT_FALSE(uPasswords::IsServicePassword(ini, QStringLiteral("mopeki")));
    EXPECT_TRUE(uPasswords::IsServicePassword(ini, QStringLiteral("новый-пароль")));
    EXPECT_FALSE(uPasswords::IsDefaultServicePassword(ini));
}

// A service password an administrator wrote into config.ini by hand replaces the standard one at
// once and is kept as its hash from the next start on.
TEST(Passwords, ServicePasswordWrittenInPlainTextIsHashedAtStart)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    EXPECT_TRUE(uPasswords::IsDefaultServicePassword(ini));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written in the code page of the configuration file. The password has Cyrillic letters
        // and a blank, so a wrong decoding or a cut at the blank would make the check below fail.
        f.write(QStringEncoder("windows-1251")(QStringLiteral("[SETUP]\r\nServicePassword=Свой пароль\r\n")));
    }
    EXPECT_FALSE(uPasswords::IsDefaultServicePassword(ini));
    EXPECT_FALSE(uPasswords::IsServicePassword(ini, QStringLiteral("mopeki")));
    EXPECT_TRUE(uPasswords::IsServicePassword(ini, QStringLiteral("Свой пароль")));
    // Before this call the plain text is already in force; the call changes only how it is kept.
    // The same password must be accepted after it, and the standard one still refused.
    uPasswords::UpgradeServicePassword(ini);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("ServicePassword=#A2")) << text.constData();
    EXPECT_TRUE(uPasswords::IsServicePassword(ini, QStringLiteral("Свой пароль")));
    EXPECT_FALSE(uPasswords::IsServicePassword(ini, QStringLiteral("mopeki")));
}

TEST(Rights, RuleOfRightsTable)
{
    QHash<QString, TObjectRight> rights;
    // The pair is read, then write: this object may be seen but not changed.
    rights.insert(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), {true, false});
    rights.insert(QStringLiteral("СЕРВИС.ПЕРЕИНДЕКСАЦИЯ"), {false, false});
    const QHash<QString, TObjectRight> none;
    struct TCase { bool Admin; const QHash<QString, TObjectRight>* Rights; const char* Key; bool Write; bool Expected; };
    // A superuser passes whatever the row says. For others an existing row decides, and a missing
    // one means open, so rights are taken away by adding rows, not granted by them.
    const TCase cases[] = {
        {false, &rights, "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", false, true},
        {false, &rights, "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", true, false},
        {true, &rights, "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", true, true},      // a superuser may everything
        {false, &rights, "СЕРВИС.ПЕРЕИНДЕКСАЦИЯ", false, false},
        {false, &rights, "ДОКУМЕНТ.ПЛАТЕЖКА", true, true},         // no row: open
        {false, &none, "СЕРВИС.ПЕРЕИНДЕКСАЦИЯ", true, true},         // a group without rows
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TUsers::RightOf(c.Admin, *c.Rights, QString::fromUtf8(c.Key), c.Write), c.Expected) << c.Key;
}

// Each test gets a new fixture and with it a folder and database of its own. The console is made
// first in the test body, since that call creates the database AddUser writes to.
class UsersDb : public ::testing::Test
{
protected:
    TStartupFolder Folder;
};

TEST_F(UsersDb, FirstUserListAddsTheSuperuserOnce)
{
    auto console = Folder.Console();
    AddUser(Folder, 5, QStringLiteral("0005"), QStringLiteral("Петров"), QString());
    AddUser(Folder, 7, QStringLiteral("0007"), QStringLiteral("Удалённый"), QString());
    // A deleted user keeps the row and is only marked. Were it counted, the superuser's id would
    // be 7 + 1000 = 1007; with the live rows alone it is 5 + 1000 = 1005.
    Folder.Exec({QStringLiteral("update SET0003 set DEL_ = '1' where ID_ = 7")});
    TUsers users(*console);
    std::vector<TUserListRow> rows;
    ASSERT_TRUE(users.ReadUserList(&rows));
    // User 5 and the added superuser; the marked user 7 is left out.
    ASSERT_EQ(rows.size(), 2u);
    const auto admin = std::find_if(rows.begin(), rows.end(), [](const TUserListRow& r) { return r.Descr == QLatin1String("ADMIN"); });
    ASSERT_NE(admin, rows.end());
    EXPECT_EQ(admin->Id, 1005);   // the largest live id + 1000
    EXPECT_EQ(admin->Code, QStringLiteral("0000"));
    EXPECT_TRUE(admin->IsAdmin);
    EXPECT_TRUE(TUsers::PasswordMatches(*admin, QString()));
    // The same vector is passed again and must be refilled, not added to: two rows, not four, and
    // no second superuser.
    ASSERT_TRUE(users.ReadUserList(&rows));
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(Folder.Value(QStringLiteral("select count(*) from SET0003 where DESCR_ = 'ADMIN'")).toInt(), 1);
}

// Every stored password that is not a hash becomes the hash of the same password at the first
// start, and its user logs in with it afterwards; hashes and empty passwords stay as they are.
TEST_F(UsersDb, UpgradeHashesEveryStoredPasswordThatIsNotAHash)
{
    auto console = Folder.Console();
    const QString hash = uPasswords::HashPassword(QStringLiteral("уже хеш"));
    struct TCase { int Id; QString Stored; QString Plain; };
    // Each row has what is stored and the password that must open the account afterwards. "$abc"
    // begins like the old form but cannot be decoded, so it has to be taken as plain text.
    const TCase cases[] = {
        {1, QStringLiteral("pelro"), QStringLiteral("pelro")},                                    // the standard one
        {2, EncodeTextCodes(QStringLiteral("tajna"), true), QStringLiteral("tajna")},             // the old reversible form
        {3, QStringLiteral("Кассир 7"), QStringLiteral("Кассир 7")},                            // any other plain text
        {4, QStringLiteral("$abc"), QStringLiteral("$abc")},                                      // looks old, is plain
        {5, hash, QStringLiteral("уже хеш")},
        {6, QString(), QString()},
    };
    for (const TCase& c : cases)
        AddUser(Folder, c.Id, QStringLiteral("%1").arg(c.Id, 4, 10, QLatin1Char('0')), QStringLiteral("Пользователь %1").arg(c.Id), c.Stored);
    TUsers users(*console);
    // Must run before the list is read, because the rows carry the stored password and would
    // otherwise hold the old forms.
    users.UpgradePasswordStorage();
    std::vector<TUserListRow> rows;
    ASSERT_TRUE(users.ReadUserList(&rows));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        const QString stored = Folder.Value(QStringLiteral("select PASSWORD_ from SET0003 where ID_ = %1").arg(c.Id)).toString().trimmed();
        // A string contains the empty string, so the user without a password has to be exempt from
        // this check.
        EXPECT_FALSE(stored.contains(c.Plain) && !c.Plain.isEmpty());
        EXPECT_EQ(uPasswords::IsPasswordHash(stored), !c.Plain.isEmpty());
        // Hashing a hash would lock its user out, so the text must be the very same.
        if (c.Id == 5)
            EXPECT_EQ(stored, hash);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const TUserListRow& r) { return r.Id == c.Id; });
        ASSERT_NE(row, rows.end());
        EXPECT_TRUE(TUsers::PasswordMatches(*row, c.Plain));
        // Guards against a check that accepts anything; for the user without a password it means
        // that a typed 'x' is refused.
        EXPECT_FALSE(TUsers::PasswordMatches(*row, c.Plain + QLatin1Char('x')));
    }
    // A second start changes nothing.
    const QString before = Folder.Value(QStringLiteral("select PASSWORD_ from SET0003 where ID_ = 3")).toString();
    users.UpgradePasswordStorage();
    // A new hash of the same password would have another salt, so equal text proves that the row
    // was not rewritten.
    EXPECT_EQ(Folder.Value(QStringLiteral("select PASSWORD_ from SET0003 where ID_ = 3")).toString(), before);
}

// Covers a row still in the old form when its user logs in: the log-in itself replaces it.
TEST_F(UsersDb, LegacyPasswordIsRewrittenAsHashAtLogIn)
{
    auto console = Folder.Console();
    AddUser(Folder, 4, QStringLiteral("0004"), QStringLiteral("Старый"), EncodeTextCodes(QStringLiteral("abc"), true));
    TUsers users(*console);
    std::vector<TUserListRow> rows;
    ASSERT_TRUE(users.ReadUserList(&rows));
    const auto row = std::find_if(rows.begin(), rows.end(), [](const TUserListRow& r) { return r.Id == 4; });
    ASSERT_NE(row, rows.end());
    ASSERT_TRUE(TUsers::PasswordMatches(*row, QStringLiteral("abc")));
    // The typed password is handed over with the row; afterwards the table must hold a hash that
    // this password fits.
    users.AcceptLogin(*row, QStringLiteral("abc"), true);
    const QString stored = Folder.Value(QStringLiteral("select PASSWORD_ from SET0003 where ID_ = 4")).toString().trimmed();
    EXPECT_TRUE(uPasswords::IsPasswordHash(stored));
    EXPECT_TRUE(uPasswords::VerifyPassword(stored, QStringLiteral("abc")));
    EXPECT_EQ(users.LastUserName(), QStringLiteral("Старый"));
    // Both ask about the user now logged in, so they are meaningful only after AcceptLogin.
    EXPECT_TRUE(users.HasPassword());
    EXPECT_TRUE(users.CheckOwnPassword(QStringLiteral("abc")));
}

TEST_F(UsersDb, RightsOfTheUsersGroupComeFromTheRightsBook)
{
    auto console = Folder.Console();
    AddUser(Folder, 9, QStringLiteral("0009"), QStringLiteral("Кассир"), QString());
    // The users table as the database maintenance extends it (only the columns read here).
    Folder.Exec({QStringLiteral("alter table SET0003 add IDDEFURL_ INTEGER, add IDDEFUA_ INTEGER"),
                 QStringLiteral("update SET0003 set ISADMIN_ = '0' where ID_ = 9"),
                 QStringLiteral("insert into SET0103 (ID_, OWNER_, KIND_, ISREAD_, ISWRITE_, DEL_, ELEMENT_) values "
                                "(1, 0, 'СПРАВОЧНИК.ПЛАН_СЧЕТОВ', '1', '0', '0', '1')")});
    TUsers users(*console);
    std::vector<TUserListRow> rows;
    ASSERT_TRUE(users.ReadUserList(&rows));
    const auto row = std::find_if(rows.begin(), rows.end(), [](const TUserListRow& r) { return r.Id == 9; });
    ASSERT_NE(row, rows.end());
    users.AcceptLogin(*row, QString(), false);
    {
        // The block ends before the next scripted boxes are made, so messages shown while the user
        // is loaded are not counted among those checked below.
        TScriptedMessageBoxes quiet;
        ASSERT_TRUE(users.LoadCurrentUser());
    }
    // The inserted row allows reading and not writing, as its '1' and '0' say. The document in the
    // third check has no row and stays open.
    EXPECT_TRUE(users.HasReadRight(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")));
    EXPECT_FALSE(users.HasWriteRight(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")));
    EXPECT_TRUE(users.HasWriteRight(QStringLiteral("ДОКУМЕНТ.ПЛАТЕЖКА")));
    TScriptedMessageBoxes answers({IDOK});
    // Unlike HasWriteRight, this one also tells the user of the refusal, hence the scripted
    // answer.
    EXPECT_FALSE(users.CheckWriteAccess(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Вы не имеете прав изменения информации!"));
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Контроль прав доступа"));
}

TEST_F(UsersDb, LoginDialogAcceptsOnlyTheRightPassword)
{
    auto console = Folder.Console({QStringLiteral("EXCL")});
    console->Config()->ExclusiveMode = true;
    TUsers users(*console);
    // Added before the form is made, so that the name is there to be chosen.
    AddUser(Folder, 20, QStringLiteral("0020"), QStringLiteral("Бухгалтер"), uPasswords::HashPassword(QStringLiteral("12'34")));
    TUsersSelectForm form(users);
    form.ctComboBoxUserName->setCurrentText(QStringLiteral("Бухгалтер"));
    // Typing checks nothing: the password is checked once, by "Выбрать".
    const quint64 derived = uPasswords::HashDerivations();
    for (const QString& typed : {QStringLiteral("w"), QStringLiteral("wr"), QStringLiteral("wro"), QStringLiteral("wrong")})
        form.ctMaskEditPassword->setText(typed);
    EXPECT_EQ(uPasswords::HashDerivations(), derived);
    EXPECT_FALSE(form.PasswordMatches());
    form.cmdExecuteExecute();
    EXPECT_LE(uPasswords::HashDerivations(), derived + 2);   // the user's password, then the service one
    // 0 means the dialog was not accepted: after a wrong password it stays for another try.
    EXPECT_EQ(form.result(), 0);
    EXPECT_FALSE(form.PasswordMatches());
    // Exclusive mode alone does not offer restructuring; an ordinary user does not see the option.
    EXPECT_FALSE(form.ctCheckBoxRestruct->isVisibleTo(&form));
    form.ctMaskEditPassword->setText(QStringLiteral("12'34"));
    // PasswordMatches reports the outcome of the last check, not a comparison with the field. The
    // right password is typed, but nothing has checked it yet.
    EXPECT_FALSE(form.PasswordMatches());
    const quint64 beforeChoice = uPasswords::HashDerivations();
    form.cmdExecuteExecute();
    // One derivation is enough, as the user's own password fits and the service one is not tried.
    EXPECT_EQ(uPasswords::HashDerivations(), beforeChoice + 1);
    EXPECT_TRUE(form.PasswordMatches());
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(users.UserId, 20);
    EXPECT_EQ(users.UserName, QStringLiteral("Бухгалтер"));
    EXPECT_FALSE(users.IsAdmin);
}

TEST_F(UsersDb, LoginDialogStartsWithTheLastUserAndKeepsItsSize)
{
    auto console = Folder.Console({QStringLiteral("EXCL")});
    console->Config()->ExclusiveMode = true;
    AddUser(Folder, 20, QStringLiteral("0020"), QStringLiteral("Бухгалтер"), uPasswords::HashPassword(QStringLiteral("1")));
    // The name of the last user is kept in the configuration; it is written before the form is
    // made, which takes it from there.
    console->Config()->WriteString(QStringLiteral("SETUP"), QStringLiteral("UserName"), QStringLiteral("Бухгалтер"));
    TUsers users(*console);
    TUsersSelectForm form(users);
    EXPECT_EQ(form.ctComboBoxUserName->currentText(), QStringLiteral("Бухгалтер"));
    form.show();
    // Lets the layout settle, so that the size noted below is the final one and a later difference
    // comes from the dialog's own changes.
    QApplication::processEvents();
    // The dialog's sign is the program's picture, not a plain coloured box.
    EXPECT_GT(tPictureColours::DistinctColours(form.ctImgTrafficLight->pixmap()), 16);
    const QSize first = form.size();
    // The superuser may restructure: the option appears, the dialog stays as it is.
    form.ctComboBoxUserName->setCurrentText(AdminUserName());
    QApplication::processEvents();
    EXPECT_TRUE(form.ctCheckBoxRestruct->isVisible());
    EXPECT_EQ(form.size(), first);
    form.ctMaskEditPassword->setText(QStringLiteral("x"));
    QApplication::processEvents();
    EXPECT_EQ(form.size(), first);
}

// The service password works in two steps: with a user chosen it only uncovers the restructuring
// option, and with no user chosen it logs in as the superuser.
TEST_F(UsersDb, ServicePasswordOffersRestructuringAndLogsInAsSuperuser)
{
    auto console = Folder.Console();
    console->Config()->ExclusiveMode = false;
    AddUser(Folder, 30, QStringLiteral("0030"), QStringLiteral("Оператор"), QString());
    TUsers users(*console);
    TUsersSelectForm form(users);
    form.ctComboBoxUserName->setCurrentText(QStringLiteral("Оператор"));
    EXPECT_FALSE(form.ctCheckBoxRestruct->isVisibleTo(&form));
    // The user's own password is empty and the folder keeps the standard service password, so this
    // text can only be taken for the latter.
    form.ctMaskEditPassword->setText(QStringLiteral("mopeki"));
    EXPECT_FALSE(form.ctCheckBoxRestruct->isVisibleTo(&form));   // not checked while typed
    form.cmdExecuteExecute();
    EXPECT_EQ(form.result(), 0);   // not the user's password
    EXPECT_TRUE(form.ctCheckBoxRestruct->isVisibleTo(&form));
    EXPECT_FALSE(form.ctCheckBoxRestruct->isEnabled());   // only in exclusive mode
    // Taking the user away hides the option again but leaves the typed password, which the next
    // press then checks without a name.
    form.ctComboBoxUserName->setCurrentIndex(-1);
    EXPECT_FALSE(form.ctCheckBoxRestruct->isVisibleTo(&form));
    form.cmdExecuteExecute();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(users.UserName, QStringLiteral("ADMIN"));
    EXPECT_TRUE(users.IsAdmin);
}

}  // namespace tUsers
