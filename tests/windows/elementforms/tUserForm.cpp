// The user form: the password is never shown and only its hash is stored; the own password is
// changed with the current one, also where the users book is read-only; a full-rights reset needs a
// new password typed twice; code, access group and full rights change only with full rights.

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "windows/elementforms/uR0003RefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/startup/uPasswords.h"
#include "shell/startup/uUsers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

// Tests the user form on two rows: 9901, who is logged in, and 9902, who is somebody else, so the
// own password change and the full-rights reset can be told apart. The rows and the TUsers object
// are made once for the suite, while the shell's pointer to them is set and cleared around each
// case. A case opens the form with OpenUser and calls Close before its final look at the stored
// fields.
class UserForm : public TReferencesSuite
{
protected:
    // Doubles as the mark that the two rows are already inserted: while it is set, SetUp neither
    // inserts them nor sets the password again.
    static inline TUsers* Users = nullptr;

    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        if (!Users) {
            Config->Exec({QStringLiteral("INSERT INTO SET0003 (ID_, CONNECT_, OWNER_, LVL_, IDGROUP_, PARENT_, CODE_, DESCR_, ELEMENT_, DEL_, PASSWORD_, ISADMIN_) "
                                         "VALUES (9901, 0, 0, 0, 0, 0, '0001', 'ИВАН', '1', '0', '', '0')"),
                          QStringLiteral("INSERT INTO SET0003 (ID_, CONNECT_, OWNER_, LVL_, IDGROUP_, PARENT_, CODE_, DESCR_, ELEMENT_, DEL_, PASSWORD_, ISADMIN_) "
                                         "VALUES (9902, 0, 0, 0, 0, 0, '0002', 'ПЕТР', '1', '0', '', '0')")});
            Users = new TUsers(*Config->Console);
            TUserListRow row;
            row.Id = 9901;
            row.Code = QStringLiteral("0001");
            row.Descr = QStringLiteral("ИВАН");
            // From here 9901 is the current user, which is why its form shows the password panel
            // at once and the form of 9902 keeps it hidden.
            Users->AcceptLogin(row, QString(), false);
            // The row starts with an empty PASSWORD_; this gives it the current password that the
            // first case has to type.
            ASSERT_TRUE(Users->SetPassword(9901, QStringLiteral("старый")));
        }
        SetShellUsers(Users);
    }
    void TearDown() override
    {
        // The shell lets go of the shared object before the suite deletes it, so each SetUp hands
        // it over anew.
        SetShellUsers(nullptr);
        // Undone here and not at the end of the case that sets the hook, so a failed ASSERT there
        // cannot leave it in place.
        Config->Console->FullRightsHook = nullptr;
        TReferencesSuite::TearDown();
    }
    static void TearDownTestSuite()
    {
        delete Users;
        Users = nullptr;
        TReferencesSuite::TearDownTestSuite();
    }

    // The user's form over a book of its own (as the window's "Изменить" makes it).
    TR0003RefForm* OpenUser(int id, bool readOnly)
    {
        FBook = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"), QStringLiteral("UserEdit"));
        if (!FBook->IsReady())
            return nullptr;
        FBook->ElementFormMode = readOnly ? 2 : 1;
        // Narrows the book to the one user, for example _ID_ = 9901, so the form opens on that
        // record.
        FBook->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)), QStringLiteral("="), QStringLiteral("and"), true);
        // The data set is locked as well as the form mode, so a password stored from here did not
        // need a writable book.
        if (readOnly)
            FBook->MainDataSet->ctClientDataSet1->SetReadOnly(true);
        return qobject_cast<TR0003RefForm*>(
            TRefElementFactory::CreateRefElement(QStringLiteral("etR0003RefForm"), FBook, QStringLiteral("Пользователи"), 0, nullptr));
    }
    void Close(TR0003RefForm* form)
    {
        // The form was created over FBook, so it goes first and the book after it.
        delete form;
        delete FBook;
        FBook = nullptr;
        Flush();
    }
    static QString StoredPassword(int id) { return Stored(QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"), id, QStringLiteral("PASSWORD_")); }

    TReference* FBook = nullptr;
};

TEST_F(UserForm, TheOwnPasswordIsChangedWithTheCurrentOneAlsoWhereTheBookIsReadOnly)
{
    TR0003RefForm* form = OpenUser(9901, true);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelPassword->isHidden());
    for (QLineEdit* edit : {form->ctEditOldPassword, form->ctEditPassword, form->ctEditPassword2}) {
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(edit->isEnabled());
    }
    const QString before = StoredPassword(9901);
    // An edit beside the password: the book is read-only, so it must not be stored, and the last
    // check expects the old ИВАН.
    form->ctDBEditDescr->setText(QStringLiteral("ИВАН ИВАНОВ"));
    struct TCase
    {
        QString Current, New, Again, Message;
    };
    // Each entry breaks one rule and keeps the others: a wrong current password with a matching
    // pair, the right one with новый against новое, the right one with two equal but empty fields.
    const QList<TCase> refused = {{"неверный", "новый", "новый", "Текущий пароль указан неверно!"},
                                  {"старый", "новый", "новое", "Пароль и его повтор не совпадают!"},
                                  {"старый", "", "", "Пароль не может быть пустым!"}};
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.Message.toStdString());
        form->ctEditOldPassword->setText(c.Current);
        form->ctEditPassword->setText(c.New);
        form->ctEditPassword2->setText(c.Again);
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, c.Message);
        EXPECT_EQ(StoredPassword(9901), before);
    }
    form->ctEditOldPassword->setText(QStringLiteral("старый"));
    // Spaces around one of the two entries: the write passes only if both are compared after
    // trimming.
    form->ctEditPassword->setText(QStringLiteral(" новый "));
    form->ctEditPassword2->setText(QStringLiteral("новый"));
    EXPECT_TRUE(form->cmdWriteExecute());
    EXPECT_TRUE(form->ctEditPassword->text().isEmpty());
    Close(form);
    // Only the hash of the trimmed password is stored, and only the password changed.
    const QString stored = StoredPassword(9901);
    EXPECT_NE(stored, QStringLiteral("новый"));
    EXPECT_TRUE(uPasswords::VerifyPassword(stored, QStringLiteral("новый")));
    EXPECT_TRUE(Users->CheckOwnPassword(QStringLiteral("новый")));
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"), 9901, QStringLiteral("DESCR_")), QStringLiteral("ИВАН"));
}

TEST_F(UserForm, AFullRightsResetStoresTheHashOfANewPasswordTypedTwice)
{
    TR0003RefForm* form = OpenUser(9902, false);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctPanelPassword->isHidden());  // another user's record
    ASSERT_NE(form->ctBitBtnClearPassword, nullptr);
    EXPECT_TRUE(form->ctBitBtnClearPassword->isEnabled());
    // The click shows the same panel without the field for the current password, and from then on
    // a write demands a new one.
    form->ctBitBtnClearPassword->click();
    EXPECT_FALSE(form->ctPanelPassword->isHidden());
    EXPECT_TRUE(form->ctEditOldPassword->isHidden());
    SavePicture(form, QStringLiteral("elemforms3-user_form_reset"));
    {
        // Never an empty password.
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Пароль не может быть пустым!"));
    }
    form->ctEditPassword->setText(QStringLiteral("сброс1"));
    form->ctEditPassword2->setText(QStringLiteral("сброс1"));
    EXPECT_TRUE(form->cmdWriteExecute());
    Close(form);
    EXPECT_TRUE(uPasswords::VerifyPassword(StoredPassword(9902), QStringLiteral("сброс1")));
}

TEST_F(UserForm, WithoutFullRightsTheFullRightsFlagIsRefusedWhereTheRecordIsWritten)
{
    // Set before the form is opened, because the disabled controls are checked right after
    // opening.
    Config->Console->FullRightsHook = [] { return false; };
    TR0003RefForm* form = OpenUser(9901, false);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctDBEditCode->isEnabled());
    EXPECT_FALSE(form->Control<QCheckBox>("ctDBCheckBoxIsAdmin")->isEnabled());
    EXPECT_FALSE(form->ctBitBtnClearPassword->isEnabled());
    // setChecked works on a disabled box too, so the forbidden change gets past the controls and
    // the write itself has to refuse it.
    form->Control<QCheckBox>("ctDBCheckBoxIsAdmin")->setChecked(true);
    form->MarkModified();
    {
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Недостаточно прав для изменения реквизитов пользователя!"));
    }
    // With the flag back at its old value the same form can be written: an ordinary field such as
    // DLJ_ needs no full rights.
    form->Control<QCheckBox>("ctDBCheckBoxIsAdmin")->setChecked(false);
    form->Control<QLineEdit>("ctDBEditDlj")->setText(QStringLiteral("Бухгалтер"));
    EXPECT_TRUE(form->cmdWriteExecute());
    Close(form);
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"), 9901, QStringLiteral("ISADMIN_,DLJ_")), QStringLiteral("0|Бухгалтер"));
}
