// The element forms of natural persons, employees' cards, employees in departments and materially
// responsible persons opened from their books' windows: the print name, a new name carried into
// the person's rows (rows open in a form excepted, however many forms are open), an employee's
// person and number carried into its department rows, names taken from a chosen card.

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "windows/elementforms/uPersonRefForm.h"
#include "windows/references/uRefChoiceFrame.h"
#include "platform/cds/uClientDataSet.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

namespace {

// Keys of the four books. The tests fill their tables directly: SET0147 for persons, SET0606 for
// employees' cards, SET0138 for department rows and SET0046 for children.
const QString kPersons = QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА");
const QString kEmployees = QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ");
const QString kRows = QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД");
const QString kChildren = QStringLiteral("СПРАВОЧНИК.ДЕТИ");

}  // namespace

// The name is split at single blanks, and exactly three parts give the first part and two
// initials. Any other count returns the name unchanged, so a name already shortened, which has two
// parts, passes through as it is.
TEST(PersonPrintName, ThreeWordsGiveSurnameAndInitials)
{
    const QList<std::pair<QString, QString>> cases = {
        {"Петров Пётр Петрович", "Петров П.П."},   {"Иванов Иван Иванович", "Иванов И.И."},
        {"Петров П.П.", "Петров П.П."},            {"Петров Пётр", "Петров Пётр"},
        {"Петров  Пётр Петрович", "Петров  Пётр Петрович"},  // two blanks: four parts
        {"Петров Пётр Петрович Оглы", "Петров Пётр Петрович Оглы"}, {"", ""}};
    for (const auto& [name, print] : cases)
        EXPECT_EQ(TPersonRefForm::PrintName(name), print) << name.toStdString();
}

// The same form class serves the books of persons, cards and department rows. Each test inserts
// its own rows under ids of its own, so the tests do not collide in the shared tables.
class PersonForms : public TReferencesSuite
{
protected:
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
    }

    // Opens a book of its own on each call and the element form from it. Id 0 with mode 4 gives a
    // new record. The result is null if the book does not open or the form is of another class.
    static TPersonRefForm* Open(const QString& key, int id, int mode = 1)
    {
        TReferenceForm* list = OpenBook(key);
        if (!list)
            return nullptr;
        if (id != 0)
            list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)));
        return qobject_cast<TPersonRefForm*>(list->OpenElement(mode));
    }

    // Puts a reference into the form's record as a choice would, then reloads the controls from
    // it. The follow-up of a choice, PersonChosen or CardChosen, is not part of this and is called
    // by the test.
    static void SetField(TCustomElementRefForm* form, const char* key, qint64 value)
    {
        TDnDataSet* set = form->FReference->MainDataSet;
        set->Edit();
        set->SetFieldValue(QString::fromLatin1(key), cds::Value(value), true);
        set->Post();
        form->LoadControls();
    }

    // Clears the modified flag first, so that closing has no changes to ask about; anything not
    // yet written is dropped.
    static void CloseForm(TCustomElementRefForm* form)
    {
        form->FIsModified = false;
        form->close();
        RunCloseQueue();
    }
};

// The rename has to reach cards, department rows and children of the person, but leave out a card
// that is open in a form, whose user may still write it.
TEST_F(PersonForms, ARenameReachesThePersonsRowsButNoRowOpenInAForm)
{
    // Cards 9561, 9562 and 9563 belong to person 9551: the first is not opened, the second stays
    // open during the rename, the third is opened and closed before it. Card 9564 has no person
    // and must keep its name.
    Config->Exec({
        QStringLiteral("INSERT INTO SET0147 (ID_, CODE_, DESCR_, ELEMENT_, DESCRPRNT_) VALUES (9551, '51', 'Сидоров Сидор Сидорович', '1', 'Сидоров С.С.')"),
        QStringLiteral("INSERT INTO SET0606 (ID_, CODE_, DESCR_, ELEMENT_, IDFIZL_) VALUES (9561, 'Л1', 'Сидоров Сидор Сидорович', '1', 9551)"),
        QStringLiteral("INSERT INTO SET0606 (ID_, CODE_, DESCR_, ELEMENT_, IDFIZL_) VALUES (9562, 'Л2', 'Сидоров Сидор Сидорович', '1', 9551)"),
        QStringLiteral("INSERT INTO SET0606 (ID_, CODE_, DESCR_, ELEMENT_, IDFIZL_) VALUES (9563, 'Л3', 'Сидоров Сидор Сидорович', '1', 9551)"),
        QStringLiteral("INSERT INTO SET0606 (ID_, CODE_, DESCR_, ELEMENT_, IDFIZL_) VALUES (9564, 'Л4', 'Другой', '1', 0)"),
        QStringLiteral("INSERT INTO SET0138 (ID_, CODE_, DESCR_, ELEMENT_, IDFIZL_, IDLK_) VALUES (9571, '71', 'Сидоров Сидор Сидорович', '1', 9551, 9561)"),
        QStringLiteral("INSERT INTO SET0046 (ID_, CODE_, DESCR_, ELEMENT_, IDFIZL_) VALUES (9581, '81', 'Сидоров Сидор Сидорович', '1', 9551)"),
    });
    // Two employees open in their forms; one of them is closed again before the rename.
    TReferenceForm* employees = OpenBook(kEmployees);
    ASSERT_NE(employees, nullptr);
    // Both cards are opened from one list, so that two element forms of the same book are open
    // side by side.
    auto openEmployee = [employees](int id) {
        employees->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)));
        return qobject_cast<TPersonRefForm*>(employees->OpenElement(1));
    };
    TPersonRefForm* second = openEmployee(9562);
    ASSERT_NE(second, nullptr);
    TPersonRefForm* third = openEmployee(9563);
    ASSERT_NE(third, nullptr);
    // The console holds a single id, that of the card opened last. Card 9562 is open as well but
    // is not named there, so leaving out open rows cannot rest on this id alone.
    EXPECT_EQ(Config->Console->CurrentEmployeeId, 9563);
    CloseForm(third);

    TPersonRefForm* person = Open(kPersons, 9551);
    ASSERT_NE(person, nullptr);
    person->ctDBEditDescr->setText(QStringLiteral("Сидоров Семён Сидорович"));
    // setText does not count as finished editing, so leaving the name field is played by a direct
    // call.
    person->NameLeft();
    // The print name there is kept.
    EXPECT_EQ(person->findChild<QLineEdit*>(QStringLiteral("ctDBEditDescrPrnt"))->text(), QStringLiteral("Сидоров С.С."));
    ASSERT_TRUE(person->cmdWriteExecute());
    // The rows are read with the person's form still open, so the flush is called here and not
    // left to a closing.
    Flush();
    EXPECT_EQ(Stored(kPersons, 9551, QStringLiteral("DESCR_")), QStringLiteral("Сидоров Семён Сидорович"));
    EXPECT_EQ(Stored(kEmployees, 9561, QStringLiteral("DESCR_")), QStringLiteral("Сидоров Семён Сидорович"));
    EXPECT_EQ(Stored(kEmployees, 9562, QStringLiteral("DESCR_")), QStringLiteral("Сидоров Сидор Сидорович"));  // open
    // Its form is closed by now, so the card is renamed like one that was never opened.
    EXPECT_EQ(Stored(kEmployees, 9563, QStringLiteral("DESCR_")), QStringLiteral("Сидоров Семён Сидорович"));
    EXPECT_EQ(Stored(kEmployees, 9564, QStringLiteral("DESCR_")), QStringLiteral("Другой"));
    EXPECT_EQ(Stored(kRows, 9571, QStringLiteral("DESCR_")), QStringLiteral("Сидоров Семён Сидорович"));
    EXPECT_EQ(Stored(kChildren, 9581, QStringLiteral("DESCR_")), QStringLiteral("Сидоров Семён Сидорович"));
    // Written again without a new name: nothing is carried (the open employee keeps its name).
    CloseForm(second);
    person->MarkModified();
    ASSERT_TRUE(person->cmdWriteExecute());
    EXPECT_EQ(Stored(kEmployees, 9562, QStringLiteral("DESCR_")), QStringLiteral("Сидоров Сидор Сидорович"));
    // Called directly, it reports 0 when there is no new name to carry.
    EXPECT_EQ(person->PropagateName(), 0);
    CloseForm(person);
}

TEST_F(PersonForms, ANewPersonGetsItsPrintNameWhenTheNameIsLeft)
{
    // A new person starts without a print name, so leaving the name field fills it in.
    TPersonRefForm* person = Open(kPersons, 0, 4);
    ASSERT_NE(person, nullptr);
    person->ctDBEditCode->setText(QStringLiteral("П9"));
    person->ctDBEditDescr->setText(QStringLiteral("Петров Пётр Петрович"));
    person->NameLeft();
    EXPECT_EQ(person->findChild<QLineEdit*>(QStringLiteral("ctDBEditDescrPrnt"))->text(), QStringLiteral("Петров П.П."));
    ASSERT_TRUE(person->cmdWriteExecute());
    // The new id is known from the form's record after the write. Name and print name are read
    // together, so both must have been stored.
    EXPECT_EQ(Stored(kPersons, person->FReference->GetCurrentItem(false), QStringLiteral("DESCR_,DESCRPRNT_")),
              QStringLiteral("Петров Пётр Петрович|Петров П.П."));
    CloseForm(person);
}

TEST_F(PersonForms, AnEmployeeTakesItsPersonAndCarriesItIntoItsDepartmentRows)
{
    // Department row 9572 hangs on card 9565 through IDLK_ and must follow it. Row 9573 hangs on
    // another card and has to stay untouched. The card has a number of its own, Л5, but an empty
    // personnel number.
    Config->Exec({
        QStringLiteral("INSERT INTO SET0147 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (9552, '052', 'Кузнецов Кузьма Кузьмич', '1')"),
        QStringLiteral("INSERT INTO SET0606 (ID_, CODE_, DESCR_, ELEMENT_, IDFIZL_, TABN_) VALUES (9565, 'Л5', 'Вакансия', '1', 0, '')"),
        QStringLiteral("INSERT INTO SET0138 (ID_, CODE_, DESCR_, ELEMENT_, IDFIZL_, IDLK_) VALUES (9572, '', 'Вакансия', '1', 0, 9565)"),
        QStringLiteral("INSERT INTO SET0138 (ID_, CODE_, DESCR_, ELEMENT_, IDFIZL_, IDLK_) VALUES (9573, '', 'Чужая строка', '1', 0, 9564)"),
    });
    TPersonRefForm* employee = Open(kEmployees, 9565);
    ASSERT_NE(employee, nullptr);
    SetField(employee, "_IDFIZL_", 9552);
    // Takes name and personnel number from the person whose id has just been put into the record.
    employee->PersonChosen();
    // "Должность:" is bound to the card's position in the positions' book.
    auto* position = employee->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameDoljn"));
    ASSERT_NE(position, nullptr);
    EXPECT_TRUE(position->property("Initialised").toBool());
    // This reloads the controls from the record. The name and number checked next are therefore
    // still there after a reload, not merely shown in the fields.
    SetField(employee, "_IDDOLJN_", 9553);
    EXPECT_EQ(employee->ctDBEditDescr->text(), QStringLiteral("Кузнецов Кузьма Кузьмич"));
    EXPECT_EQ(employee->ctDBEditCode->text(), QStringLiteral("Л5"));  // a card number is kept
    // The person's code fills the empty personnel number. It is text, so the leading zero of 052
    // stays.
    EXPECT_EQ(employee->findChild<QLineEdit*>(QStringLiteral("ctDBEditTabN"))->text(), QStringLiteral("052"));
    ASSERT_TRUE(employee->cmdWriteExecute());
    EXPECT_EQ(Stored(kEmployees, 9565, QStringLiteral("DESCR_,IDFIZL_,TABN_,IDDOLJN_")),
              QStringLiteral("Кузнецов Кузьма Кузьмич|9552|052|9553"));
    // The card's write also changed its department row: the personnel number goes into the row's
    // CODE_, not the card number Л5.
    EXPECT_EQ(Stored(kRows, 9572, QStringLiteral("DESCR_,IDFIZL_,CODE_")), QStringLiteral("Кузнецов Кузьма Кузьмич|9552|052"));
    EXPECT_EQ(Stored(kRows, 9573, QStringLiteral("DESCR_,IDFIZL_,CODE_")), QStringLiteral("Чужая строка|0|"));
    CloseForm(employee);

    // A department row takes person, name and personnel number from the card chosen.
    TPersonRefForm* row = Open(kRows, 0, 4);
    ASSERT_NE(row, nullptr);
    SetField(row, "_IDLK_", 9565);
    // Reads the card written above, so this part depends on the employee's write having gone
    // through.
    row->CardChosen();
    EXPECT_EQ(row->ctDBEditDescr->text(), QStringLiteral("Кузнецов Кузьма Кузьмич"));
    EXPECT_EQ(row->ctDBEditCode->text(), QStringLiteral("052"));
    ASSERT_TRUE(row->cmdWriteExecute());
    // The person was not chosen in this row: its id 9552 came along with card 9565.
    EXPECT_EQ(Stored(kRows, row->FReference->GetCurrentItem(false), QStringLiteral("IDFIZL_,IDLK_")), QStringLiteral("9552|9565"));
    CloseForm(row);
}
