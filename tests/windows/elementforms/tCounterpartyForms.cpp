// The counterparty's, the contract's and the settlement account's element forms opened from their
// books' windows: names filled from one another, the person of an employee card, the additional
// data made once, the contract's name and supply contract, the contract file, the payee text,
// the treasury layout and the payment-purpose template in its two columns.

#include "windows/references/tReferencesFixture.h"
#include "windows/elementforms/tIndependentReaders.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uWindowNames.h"
#include "windows/elementforms/uR0501RefForm.h"
#include "windows/elementforms/uR0502RefForm.h"
#include "windows/elementforms/uR0503RefForm.h"
#include "windows/elementforms/uR0505RefForm.h"
#include "windows/elementforms/uR0602RefForm.h"
#include "windows/elementforms/uR0921RefForm.h"
#include "windows/references/uRefChoiceFrame.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefInformationFile.h"
#include "shell/mdi/uDnDateComboBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

namespace {

const QString kKag = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
const QString kDog = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
// The two account books open the same form with different parts: kLS with the owner's frame and no
// template page, kLSUrl with the payment template and no owner's frame.
const QString kLS = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА");
const QString kLSUrl = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ");

// Puts a value straight into the record, as an id chosen in a frame would be, and reloads the
// controls from it. Tests then call the form's own handler, such as CardChosen or PersonChosen,
// themselves.
void SetField(TCustomElementRefForm* form, const char* key, const cds::Value& value)
{
    TDnDataSet* set = form->FReference->MainDataSet;
    set->Edit();
    set->SetFieldValue(QString::fromLatin1(key), value, true);
    set->Post();
    form->LoadControls();
}

QString Field(TCustomElementRefForm* form, const char* key)
{
    // Reads the open form's record, not its control and not the stored row. The text is trimmed so
    // that padding does not matter in comparisons.
    return form->FReference->MainDataSet->GetFieldValue(QString::fromLatin1(key)).toString().trimmed();
}

// Finds the button by its "Value" property, which is what the column stores, so neither caption
// nor position matters. The group must exist; a value no button has leaves the choice as it was.
void ChooseRadio(QWidget* form, const char* group, const QString& value)
{
    for (auto* b : form->findChild<QGroupBox*>(QString::fromLatin1(group))->findChildren<QRadioButton*>())
        if (b->property("Value").toString() == value)
            b->click();
}

// Closes a form without the close question.
void CloseQuietly(TCustomElementRefForm* form)
{
    // The flag is cleared and the pending changes are dropped before close(), because a form that
    // still counts as modified would ask its question and wait for an answer.
    form->FIsModified = false;
    if (form->FReference && form->FReference->MainDataSet)
        form->FReference->MainDataSet->CancelUpdates();
    form->close();
    // Closing a form only queues part of the work; running the queue here finishes it before the
    // test goes on.
    RunCloseQueue();
}

// Whether the row of the form layout that holds the widget is shown.
bool RowShown(QWidget* w)
{
    // Looks for the nearest ancestor laid out as a form and asks that layout about the row. This
    // works for widgets on a page that is not current, where isVisible() would be false whatever
    // the row's state.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* form = qobject_cast<QFormLayout*>(p->layout())) {
            // A widget can span the row or stand in its field column, either directly or inside a
            // nested layout beside a button, so both roles and both kinds of item are tried.
            for (int row = 0; row < form->rowCount(); ++row)
                for (auto role : {QFormLayout::SpanningRole, QFormLayout::FieldRole}) {
                    QLayoutItem* item = form->itemAt(row, role);
                    if (item && (item->widget() == w || (item->layout() && item->layout()->indexOf(w) >= 0)))
                        return form->isRowVisible(row);
                }
            // The widget lies deeper than the layout's own items, so its visibility relative to
            // that ancestor is the best answer.
            return w->isVisibleTo(p);
        }
    return w->isVisibleTo(w->window());
}

}  // namespace

// Fixture for the tests outside budget mode: it adds the rows they share, opens a book and one of
// its elements, and closes whatever a test leaves open.
class CounterpartyForms : public TReferencesSuite
{
protected:
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        // The rows are inserted for the first test only and then shared. A test that changes one
        // of them, as with counterparty 9601, puts it back for the tests after it.
        static bool rows = false;
        if (!rows) {
            rows = true;
            // The rows refer to one another: card 9511 belongs to person 9501; account 9701 and
            // contract 9901 belong to counterparty 9601, and account 9702 and contract 9902 to
            // 9603. Contract 9901 names 9902 as its supply contract.
            Config->Exec({
                QStringLiteral("INSERT INTO SET0147 (ID_, CODE_, DESCR_, ELEMENT_, INN_) VALUES (9501, '1', 'Иванов Иван Петрович', '1', '771234567890')"),
                QStringLiteral("INSERT INTO SET0147 (ID_, CODE_, DESCR_, ELEMENT_, INN_) VALUES (9502, '2', 'Петров Петр', '1', '')"),
                QStringLiteral("INSERT INTO SET0606 (ID_, CODE_, DESCR_, ELEMENT_, IDFIZL_) VALUES (9511, 'Т15', 'Иванов И.П.', '1', 9501)"),
                QStringLiteral("INSERT INTO SET0066 (ID_, CODE_, DESCR_, ELEMENT_, TYPEKAG_) VALUES (9601, 'К9', 'Контрагент 9', '1', '0')"),
                QStringLiteral("INSERT INTO SET0066 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (9602, 'Г1', 'Группа контрагентов', '0')"),
                QStringLiteral("INSERT INTO SET0066 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (9603, 'УФК', 'УФК по области', '1')"),
                QStringLiteral("INSERT INTO SET0503 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_) VALUES (9701, 9601, '1', 'Счет контрагента 9', '1')"),
                QStringLiteral("INSERT INTO SET0503 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_) VALUES (9702, 9603, '2', 'Счет УФК', '1')"),
                QStringLiteral("INSERT INTO SET0402 (ID_, CODE_, DESCR_, ELEMENT_, TOWN_) VALUES (9801, '044525225', 'Банк А', '1', 'Москва')"),
                QStringLiteral("INSERT INTO SET0402 (ID_, CODE_, DESCR_, ELEMENT_, TOWN_) VALUES (9802, '044525226', 'Банк Б', '1', 'Тула')"),
                QStringLiteral("INSERT INTO SET0047 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, ISDOGDS_, IDDOGPOST_, IDKAGPOST_) "
                               "VALUES (9901, 9601, '3', 'Договор № 3', '1', '1', 9902, 9603)"),
                QStringLiteral("INSERT INTO SET0047 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_) VALUES (9902, 9603, '4', 'Договор УФК', '1')"),
            });
        }
    }

    // Opens the book's window and an element from it: mode 4 for a new one, 1 to edit and 2 to
    // view. Null means that the list did not open or that the element's form is of another class.
    template <class T>
    static T* Open(const QString& key, int mode, int id = 0, const std::function<void(TReference*)>& configure = {})
    {
        TReferenceForm* list = OpenBook(key, configure);
        if (!list)
            return nullptr;
        // The element opened is the list's current row, so the list is moved to the id first. The
        // id must be a row the list shows; 0 leaves the position alone, as for a new element.
        if (id != 0)
            list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)));
        return qobject_cast<T*>(list->OpenElement(mode));
    }

    // Works in two passes: the element forms are closed first without their question, then all the
    // remaining windows. The other way round, a modified form could stop and ask.
    static void CloseAll()
    {
        if (auto* area = Main->findChild<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (auto* form = qobject_cast<TCustomElementRefForm*>(sub->widget()))
                    CloseQuietly(form);
        if (auto* area = Main->findChild<QMdiArea*>())
            area->closeAllSubWindows();
        RunCloseQueue();
        Flush();
    }

    // A failed ASSERT leaves a test with its windows open, so they are closed here, before the
    // base suite takes its own things down.
    void TearDown() override
    {
        CloseAll();
        TReferencesSuite::TearDown();
    }
};

// Follows three rules of filling: the short name goes into empty names only, the full name goes
// into an empty print name only, and neither replaces what is there.
TEST_F(CounterpartyForms, NamesAreFilledFromOneAnother)
{
    auto* form = Open<TR0501RefForm>(kKag, 4);
    ASSERT_NE(form, nullptr);
    auto* full = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditDescrFull"));
    auto* print = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditDescrPrnt"));
    ASSERT_TRUE(full && print);
    form->ctDBEditCode->setText(QStringLiteral("Н1"));
    // The name typed first: the full name and both payment names take it, the print name not.
    form->ctDBEditDescr->setText(QStringLiteral("ООО Ромашка"));
    // setText() moves no focus, so the handler for leaving the field is called directly.
    form->NameLeft();
    EXPECT_EQ(full->text(), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("ctDBEditDescrV"))->text(), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("ctDBEditDescrP"))->text(), QStringLiteral("ООО Ромашка"));
    EXPECT_TRUE(print->text().isEmpty());
    // The full name typed later becomes the print name while that is empty, never over it.
    full->setText(QStringLiteral("Общество \"Ромашка\""));
    form->FullNameLeft();
    EXPECT_EQ(print->text(), QStringLiteral("Общество \"Ромашка\""));
    full->setText(QStringLiteral("Другое полное"));
    form->FullNameLeft();
    EXPECT_EQ(print->text(), QStringLiteral("Общество \"Ромашка\""));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditINN"))->setText(QStringLiteral("7701234567"));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditAdrUrl"))->setText(QStringLiteral("г. Москва, ул. Лесная, 1"));
    SavePicture(form, QStringLiteral("elemforms4-counterparty"));
    // A renamed counterparty keeps the names it has.
    form->ctDBEditDescr->setText(QStringLiteral("ООО Ромашка-2"));
    // The full name is filled by now, so leaving the short name must not touch it.
    form->NameLeft();
    EXPECT_EQ(full->text(), QStringLiteral("Другое полное"));
    ASSERT_TRUE(form->cmdWriteExecute());
    const int id = form->FReference->GetCurrentItem(false);
    // The two payment names still hold the first short name, ООО Ромашка: they were filled by the
    // first NameLeft and kept by the second.
    EXPECT_EQ(Stored(kKag, id, QStringLiteral("CODE_,DESCR_,DESCRFULL_,DESCRPRNT_,DESCRV_,DESCRP_")),
              QStringLiteral("Н1|ООО Ромашка-2|Другое полное|Общество \"Ромашка\"|ООО Ромашка|ООО Ромашка"));
}

TEST_F(CounterpartyForms, TheTypeShowsThePersonPageAndItsRows)
{
    auto* form = Open<TR0501RefForm>(kKag, 1, 9601);
    ASSERT_NE(form, nullptr);
    QTabWidget* pages = form->ctPageControl;
    // The page is found by its widget instead of a fixed number. A hidden tab keeps its index, so
    // the same number serves throughout the loop.
    const int page = pages->indexOf(form->findChild<QWidget*>(QStringLiteral("ctTabSheetFizL")));
    ASSERT_GE(page, 0);
    auto* group = form->findChild<QGroupBox*>(QStringLiteral("ctGroupBoxTN"));
    QWidget* card = form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameLK"));
    ASSERT_TRUE(group && card);
    // "Дети" is a type only in budget mode.
    QStringList types;
    for (auto* b : form->findChild<QGroupBox*>(QStringLiteral("ctDBRadioGroupTypeKAG"))->findChildren<QRadioButton*>())
        types << b->text();
    EXPECT_FALSE(types.contains(QStringLiteral("Дети")));
    EXPECT_EQ(types.size(), 5);
    // For each type: whether the person page is shown, the title of its group, and whether the row
    // of the employee card is shown.
    struct TCase
    {
        QString Type;
        bool Page;
        QString Title;
        bool Card;
    };
    // Types 0 and 1 have no person page, 2 and 3 show it for a person, and only 4 turns it into an
    // employee's, with the card row and another title.
    const QList<TCase> cases = {{"0", false, " Физическое лицо ", false}, {"1", false, " Физическое лицо ", false},
                                {"2", true, " Физическое лицо ", false},  {"3", true, " Физическое лицо ", false},
                                {"4", true, " Сотрудник ", true}};
    EXPECT_FALSE(pages->isTabVisible(page));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Type.toStdString());
        // Cleared for each case, so that the flag seen below was set by this choice and not by an
        // earlier one.
        form->FIsModified = false;
        ChooseRadio(form, "ctDBRadioGroupTypeKAG", c.Type);
        EXPECT_EQ(pages->isTabVisible(page), c.Page);
        EXPECT_EQ(group->title(), c.Title);
        EXPECT_EQ(RowShown(card), c.Card);
        // Row 9601 already has type 0, so choosing it changes nothing and the flag is not asked
        // about.
        if (c.Type != QLatin1String("0"))
            EXPECT_TRUE(form->FIsModified);
    }
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_EQ(Stored(kKag, 9601, QStringLiteral("TYPEKAG_")), QStringLiteral("4"));
    // The row is shared, so its type goes back to 0 and is written again.
    ChooseRadio(form, "ctDBRadioGroupTypeKAG", QStringLiteral("0"));
    ASSERT_TRUE(form->cmdWriteExecute());
}

TEST_F(CounterpartyForms, AnEmployeeCardGivesItsPersonNamesCodeAndInn)
{
    // One case is what the user typed, the answers given to the question about the code, and the
    // code and name expected in the stored row.
    struct TCase
    {
        QString Code, Name;
        QList<int> Answers;  // to "Заменить код контрагента кодом личной карточки?"
        QString StoredCode, StoredName;
    };
    const QList<TCase> cases = {
        // Without a code the card's code is taken silently.
        {"", "", {}, "Т15", "Иванов Иван Петрович"},
        // A different code is replaced only when the user agrees, and only when the name was just filled.
        {"К77", "", {IDYES}, "Т15", "Иванов Иван Петрович"},
        {"К78", "", {IDNO}, "К78", "Иванов Иван Петрович"},
        {"К79", "Своё имя", {}, "К79", "Своё имя"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code.toStdString());
        auto* form = Open<TR0501RefForm>(kKag, 4);
        ASSERT_NE(form, nullptr);
        ChooseRadio(form, "ctDBRadioGroupTypeKAG", QStringLiteral("4"));
        form->ctDBEditCode->setText(c.Code);
        form->ctDBEditDescr->setText(c.Name);
        // The typed code and name go into the record first, because SetField below reloads the
        // controls from the record.
        form->StoreControls();
        {
            // The answers are queued before the card is chosen, since the question is asked inside
            // CardChosen. The block ends their use once that call has been checked.
            TScriptedMessageBoxes boxes;
            for (int a : c.Answers)
                boxes.Queue(a);
            SetField(form, "_IDLK_", cds::Value(qint64(9511)));
            form->CardChosen();
            if (!c.Answers.isEmpty()) {
                // Asserted before the first question is read, because indexing an empty list would
                // crash the test run.
                ASSERT_EQ(boxes.Asked().size(), 1u);
                EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Заменить код контрагента кодом личной карточки?"));
                EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль"));
            }
        }
        EXPECT_EQ(form->ctEditLKCode->text(), QStringLiteral("Т15"));
        // Another person picked while a card is chosen falls back to the card's person.
        SetField(form, "_IDFIZL_", cds::Value(qint64(9502)));
        form->PersonChosen();
        EXPECT_EQ(Field(form, "_IDFIZL_"), QStringLiteral("9501"));
        ASSERT_TRUE(form->cmdWriteExecute());
        const int id = form->FReference->GetCurrentItem(false);
        // The full and print names, the INN and the person come from the card in all the cases,
        // even for К79, where the typed short name and code stay.
        EXPECT_EQ(Stored(kKag, id, QStringLiteral("CODE_,DESCR_,DESCRFULL_,DESCRPRNT_,INN_,IDFIZL_,IDLK_,TYPEKAG_")),
                  QStringList({c.StoredCode, c.StoredName, "Иванов Иван Петрович", "Иванов Иван Петрович", "771234567890", "9501",
                               "9511", "4"})
                      .join(QLatin1Char('|')));
        // Each case opens a new counterparty from the same book, so the windows of the previous
        // case are closed first.
        CloseAll();
    }
}

TEST_F(CounterpartyForms, TheAdditionalDataIsMadeOnceWithTheCounterpartysCodeAndName)
{
    const QString extraKey = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ_ДОП");
    // Reads the stored additional rows of one counterparty through a data set of its own, so a
    // form's unsaved changes are not seen. Each row comes back as "code|name", and the length of
    // the list shows whether a second row was made.
    auto extraRows = [&extraKey](int owner) {
        TDnDataSet set(nullptr, extraKey, 0);
        set.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(owner)));
        QStringList rows;
        if (!set.Open())
            return rows;
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            rows << set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QLatin1Char('|')
                        + set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
        return rows;
    };
    // A new counterparty is written first: its additional data belongs to a written row.
    auto* fresh = Open<TR0501RefForm>(kKag, 4);
    ASSERT_NE(fresh, nullptr);
    fresh->ctDBEditCode->setText(QStringLiteral("Н7"));
    fresh->ctDBEditDescr->setText(QStringLiteral("Новый контрагент"));
    auto* freshExtra = qobject_cast<TCustomElementRefForm*>(fresh->OpenAdditionalData());
    ASSERT_NE(freshExtra, nullptr);
    const int freshId = fresh->FReference->GetCurrentItem(false);
    // A new row has no id until it is written. The test never writes it itself, so a non-zero id
    // shows that opening the additional data did.
    ASSERT_NE(freshId, 0);
    EXPECT_EQ(Stored(kKag, freshId, QStringLiteral("CODE_,DESCR_")), QStringLiteral("Н7|Новый контрагент"));
    EXPECT_EQ(extraRows(freshId), QStringList{QStringLiteral("Н7|Новый контрагент")});
    CloseAll();

    auto* form = Open<TR0501RefForm>(kKag, 1, 9601);
    ASSERT_NE(form, nullptr);
    auto* extra = qobject_cast<TCustomElementRefForm*>(form->OpenAdditionalData());
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->FormClass, QStringLiteral("TR0599RefForm"));
    EXPECT_EQ(extra->ctDBEditDescr->text(), QStringLiteral("Контрагент 9"));
    EXPECT_EQ(extraRows(9601), QStringList{QStringLiteral("К9|Контрагент 9")});
    // Open already: brought to the front, nothing made.
    EXPECT_EQ(form->OpenAdditionalData(), nullptr);
    // Only the additional form is closed; the counterparty's form stays open so that the rename
    // below goes through it.
    CloseQuietly(extra);
    // Renamed: the same record follows the counterparty's name.
    form->ctDBEditDescr->setText(QStringLiteral("Контрагент 9 (новый)"));
    extra = qobject_cast<TCustomElementRefForm*>(form->OpenAdditionalData());
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extraRows(9601), QStringList{QStringLiteral("К9|Контрагент 9 (новый)")});
    // Opening the additional data stores the renamed counterparty as well, so both rows agree.
    EXPECT_EQ(Stored(kKag, 9601, QStringLiteral("DESCR_")), QStringLiteral("Контрагент 9 (новый)"));
    CloseQuietly(extra);
    // The old name is put back, since other tests expect to find Контрагент 9.
    form->ctDBEditDescr->setText(QStringLiteral("Контрагент 9"));
    ASSERT_TRUE(form->cmdWriteExecute());
}

TEST_F(CounterpartyForms, AccountsAndContractsOpenRestrictedToTheCounterparty)
{
    auto* form = Open<TR0501RefForm>(kKag, 1, 9601);
    ASSERT_NE(form, nullptr);
    // Each action is paired with its book and the exact ids its list may show.
    for (const auto& [action, key, ids] : {std::tuple{form->cmdOpenRefLS, kLS, QList<int>{9701}},
                                           std::tuple{form->cmdOpenRefDogovor, kDog, QList<int>{9901}}}) {
        SCOPED_TRACE(key.toStdString());
        action->trigger();
        // The window is looked up by the name it is registered under, "REF" with the book's
        // number: 461 for the accounts and 64 for the contracts.
        const QString name = MakeWindowName(QStringLiteral("REF"), QString::number(key == kLS ? 461 : 64));
        TReferenceForm* list = FindForm(name);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->windowTitle().endsWith(QStringLiteral(" [Контрагент 9]")));
        // Account 9702 and contract 9902 belong to 9603 and must be missing. The match is exact,
        // so this has to run before tests that add contracts to 9601, such as the one with a typed
        // contract name.
        EXPECT_EQ(ShownIds(list), ids);
        // A second press brings the same window forward.
        action->trigger();
        // Windows are counted by object name, because two lists of the same book would share it.
        int windows = 0;
        for (QMdiSubWindow* sub : Main->findChild<QMdiArea*>()->subWindowList())
            windows += sub->widget() && sub->widget()->objectName() == name ? 1 : 0;
        EXPECT_EQ(windows, 1);
    }
}

// ---- contracts ----

TEST(ContractName, NumberDateAndAdvanceMark)
{
    struct TCase
    {
        QString Number;
        QDate Date;
        bool Advance, Invoice;
        QString Name;
    };
    // The number is trimmed, so " 7 " gives "№ 7"; an invalid date drops the "от" part altogether;
    // the advance mark stands before the number; an invoice changes the first word.
    const QList<TCase> cases = {
        {"15", QDate(2010, 2, 1), true, false, "Договор (для авансов, технич.) № 15 от 01.02.2010"},
        {"15", QDate(), false, false, "Договор № 15"},
        {" 7 ", QDate(2024, 12, 31), false, true, "Счет № 7 от 31.12.2024"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TR0502RefForm::ContractName(c.Number, c.Date, c.Advance, c.Invoice), c.Name);
}

TEST_F(CounterpartyForms, AContractIsNamedOnceAndATypedNameStays)
{
    auto* form = Open<TR0502RefForm>(kDog, 4);
    ASSERT_NE(form, nullptr);
    form->ctDBEditCode->setText(QStringLiteral("15"));
    form->findChild<QDateEdit*>(QStringLiteral("ctDBDateEditDogDate"))->setDate(QDate(2010, 2, 1));
    form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxIsAvans"))->setChecked(true);
    // The name is generated only into an empty field, so it is cleared to start the first case.
    form->ctDBEditDescr->clear();
    form->GenerateName();
    EXPECT_EQ(form->ctDBEditDescr->text(), QStringLiteral("Договор (для авансов, технич.) № 15 от 01.02.2010"));
    form->ctDBEditDescr->setText(QStringLiteral("Поставка бумаги"));
    form->GenerateName();
    EXPECT_EQ(form->ctDBEditDescr->text(), QStringLiteral("Поставка бумаги"));
    SetField(form, "_OWNER_", cds::Value(qint64(9601)));
    ASSERT_TRUE(form->cmdWriteExecute());
    const int id = form->FReference->GetCurrentItem(false);
    // The stored name is the typed one, which shows that the write does not generate a name over
    // it either.
    EXPECT_EQ(Stored(kDog, id, QStringLiteral("CODE_,DESCR_,ISAVANS_,OWNER_")), QStringLiteral("15|Поставка бумаги|1|9601"));
}

TEST_F(CounterpartyForms, WithoutDeliveryTheSupplyContractIsDropped)
{
    auto* form = Open<TR0502RefForm>(kDog, 1, 9901);
    ASSERT_NE(form, nullptr);
    auto* delivery = form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxIsDogDS"));
    ASSERT_NE(delivery, nullptr);
    // Only one of the two boxes exists at a time: "доставка" outside budget mode and "поставка" in
    // it.
    EXPECT_EQ(form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxIsDogPost")), nullptr);
    QWidget* supply = form->findChild<QWidget*>(QStringLiteral("ctGroupBoxPost"));
    ASSERT_NE(supply, nullptr);
    // isVisibleTo() tells whether the group would show with its form, so the answer does not
    // depend on the form being on screen.
    EXPECT_TRUE(supply->isVisibleTo(form));
    // Written with the box ticked, the supply contract stays.
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_EQ(Stored(kDog, 9901, QStringLiteral("ISDOGDS_,IDDOGPOST_,IDKAGPOST_")), QStringLiteral("1|9902|9603"));
    delivery->click();
    EXPECT_FALSE(supply->isVisibleTo(form));
    EXPECT_TRUE(form->FIsModified);
    ASSERT_TRUE(form->cmdWriteExecute());
    // Clearing the box hides the group at once, but the two ids are set to 0 in the stored row by
    // the write.
    EXPECT_EQ(Stored(kDog, 9901, QStringLiteral("ISDOGDS_,IDDOGPOST_,IDKAGPOST_")), QStringLiteral("0|0|0"));
}

TEST_F(CounterpartyForms, OpenedFromACounterpartysContractsTheCounterpartyIsFixed)
{
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned);
        // The filter is set on the book while its window is being opened, so the element form
        // finds the owner already fixed and locks the frame.
        auto* form = Open<TR0502RefForm>(kDog, 1, 9901, [owned](TReference* book) {
            if (owned)
                book->SetOwnerFilter(9601);
        });
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameKAG"))->isEnabled(), !owned);
        CloseAll();
    }
}

TEST_F(CounterpartyForms, TheContractFileOpensOnlyWhenItIsAPlainExistingFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        // The block closes both files before the form looks at them. One is a plain document; the
        // other has the extension, the first line and the execute permission of a program.
        QFile doc(folder.filePath(QStringLiteral("dog3.odt")));
        ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
        doc.write("text");
        QFile program(folder.filePath(QStringLiteral("run.sh")));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\necho run\n");
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    }
    // The file is looked for in the folder kept with the counterparty, here 9601, the owner of
    // contract 9901; the contract itself holds only the file name.
    Config->Exec({QStringLiteral("UPDATE SET0066 SET DOGDIR_ = '%1' WHERE ID_ = 9601").arg(folder.path())});
    QList<QUrl> opened;
    auto previous = RefInformationFile::DesktopOpener();
    // The opener is replaced by a recorder, so nothing is started on the machine. It refers to a
    // local list and has to be put back before the test ends.
    RefInformationFile::DesktopOpener() = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
    struct TCase
    {
        QString File;
        QList<int> Answers;
        QString Message;
        bool Opened;
    };
    // A file that is missing, a program and "../", which leads to a folder, each end with an
    // error. The plain document leads to a question, and only the answer "yes" opens it.
    const QList<TCase> cases = {
        {"нет.odt", {IDOK}, "Ошибка|Файл не найден!", false},
        {"run.sh", {IDOK}, "Ошибка|Файл \"" + folder.filePath("run.sh") + "\" является программой и не будет открыт!", false},
        {"../", {IDOK}, "Ошибка|Файл не найден!", false},
        {"dog3.odt", {IDNO}, "Файл договора|Открыть файл\n" + folder.filePath("dog3.odt") + " ?", false},
        {"dog3.odt", {IDYES}, "Файл договора|Открыть файл\n" + folder.filePath("dog3.odt") + " ?", true},
    };
    auto* form = Open<TR0502RefForm>(kDog, 1, 9901);
    ASSERT_NE(form, nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        opened.clear();
        form->findChild<QLineEdit*>(QStringLiteral("ctDBEditFileName"))->setText(c.File);
        TScriptedMessageBoxes boxes;
        for (int a : c.Answers)
            boxes.Queue(a);
        EXPECT_EQ(form->OpenContractFile(), c.Opened);
        // Exactly one box per case: an error is not followed by the question, and a confirmed file
        // brings no further message.
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Caption + QLatin1Char('|') + boxes.Asked()[0].Text, c.Message);
        EXPECT_EQ(opened.size(), c.Opened ? 1 : 0);
        if (c.Opened)
            EXPECT_EQ(opened[0].toLocalFile(), folder.filePath(QStringLiteral("dog3.odt")));
    }
    RefInformationFile::DesktopOpener() = previous;
    // The shared counterparty gets its empty folder back, as the one set above is deleted with the
    // test.
    Config->Exec({QStringLiteral("UPDATE SET0066 SET DOGDIR_ = '' WHERE ID_ = 9601")});
}

// ---- settlement accounts ----

TEST_F(CounterpartyForms, TheTreasuryFlagLaysOutTheBankGroup)
{
    auto* form = Open<TR0503RefForm>(kLS, 1, 9701);
    ASSERT_NE(form, nullptr);
    auto* group = form->findChild<QGroupBox*>(QStringLiteral("ctGroupBoxBank"));
    auto* flag = form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxIsKazn"));
    ASSERT_TRUE(group && flag);
    auto* account = form->findChild<QWidget*>(QStringLiteral("ctDBEditSthet"));
    // The label is taken from the layout by its field, so the group has to stay a form layout with
    // the account directly in a field cell.
    auto* label = qobject_cast<QLabel*>(qobject_cast<QFormLayout*>(group->layout())->labelForField(account));
    ASSERT_NE(label, nullptr);
    // The flag is set first and cleared second, so both changes of the layout are seen, including
    // the way back.
    for (const bool treasury : {true, false}) {
        SCOPED_TRACE(treasury);
        // A click toggles the box, so it is pressed only when its state differs from the wanted
        // one.
        if (flag->isChecked() != treasury)
            flag->click();
        ASSERT_EQ(flag->isChecked(), treasury);
        EXPECT_EQ(group->title(), treasury ? QStringLiteral(" Казначейство (обсл.орган) ") : QStringLiteral(" Расчетный счет "));
        EXPECT_EQ(label->text(), treasury ? QStringLiteral("Л/С:") : QStringLiteral("Р/С:"));
        // The treasury body and its account have rows only with the flag; the bank and the account
        // number keep theirs in both layouts.
        EXPECT_EQ(RowShown(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameKazn"))), treasury);
        EXPECT_EQ(RowShown(form->findChild<QWidget*>(QStringLiteral("ctDBEditSthetKazn"))), treasury);
        EXPECT_TRUE(RowShown(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameBank"))));
        EXPECT_TRUE(RowShown(account));
    }
    // A counterparty's account has no template and no budget page, and shows its owner.
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ctTabSheetPurpose")), nullptr);
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ctTabSheetBudget")), nullptr);
    EXPECT_NE(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameOwner")), nullptr);
}

TEST_F(CounterpartyForms, ThePayeeTextIsMadeFromTheOwnerTreasuryBranchAndBanks)
{
    auto* form = Open<TR0503RefForm>(kLS, 1, 9701);
    ASSERT_NE(form, nullptr);
    // The treasury body is itself a counterparty, row 9603, whose name opens the payee text.
    SetField(form, "_IDKAZN_", cds::Value(qint64(9603)));
    SetField(form, "_IDBANK_", cds::Value(qint64(9801)));
    SetField(form, "_IDBANKCOR_", cds::Value(qint64(9802)));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditSthet"))->setText(QStringLiteral("40702810000000000001"));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditFilial"))->setText(QStringLiteral("Филиал № 2"));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditFilialV"))->setText(QStringLiteral("г. Тула"));
    auto* memo = form->findChild<QPlainTextEdit*>(QStringLiteral("ctDBMemoKAG"));
    ASSERT_NE(memo, nullptr);
    // Nothing while "Редактировать реквизит" is cleared.
    EXPECT_FALSE(form->FillPayee());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    // The memo follows its check box in the idle handler, not at the click. No idle time comes in
    // a test, so the handler is called after each change.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(memo->isEnabled());
    form->ctCheckBoxEditKAG->setChecked(true);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(memo->isEnabled());
    EXPECT_TRUE(form->FillPayee());
    // The parts come in a fixed order: treasury body, owner in brackets, branch, the branch's
    // place, then the account with the bank's name and town. Банк А is the account's bank; the
    // correspondent bank Банк Б does not appear by name.
    const QString payee = QStringLiteral("УФК по области (Контрагент 9) Филиал № 2 г. Тула р/с 40702810000000000001 в Банк А Москва");
    EXPECT_EQ(memo->toPlainText(), payee);
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_EQ(Stored(kLS, 9701, QStringLiteral("MEMOKAG_,IDKAZN_,FILIAL_")), payee + QStringLiteral("|9603|Филиал № 2"));
    // Without a treasury body, branch and correspondent bank: the owner's name alone.
    SetField(form, "_IDKAZN_", cds::Value(qint64(0)));
    // The account number and Банк А stay set, yet the text shrinks to the owner's name. The part
    // from "р/с" on therefore depends on a correspondent bank being given.
    SetField(form, "_IDBANKCOR_", cds::Value(qint64(0)));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditFilial"))->clear();
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditFilialV"))->clear();
    EXPECT_TRUE(form->FillPayee());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Контрагент 9"));
    ASSERT_TRUE(form->cmdWriteExecute());
}

TEST_F(CounterpartyForms, TheTemplateIsKeptInTwoColumnsAndNeverCut)
{
    // Budget mode offers more placeholders, 15 instead of 7, so a changed list has to be counted
    // for both modes.
    EXPECT_EQ(TR0503RefForm::Placeholders(false).size(), 7);
    EXPECT_EQ(TR0503RefForm::Placeholders(true).size(), 15);
    EXPECT_EQ(TR0503RefForm::Placeholders(true).first(), QStringLiteral("Прямой получатель по ППП"));
    struct TCase
    {
        QString Text;
        QString First, Second;
    };
    // 240 letters, the 7 characters of "<Сумма>" and 3 blanks make exactly 250, so the blanks fall
    // at the very end of the first column.
    const QString head = QString(240, QLatin1Char('a')) + QStringLiteral("<Сумма>   ");  // 250, ends with blanks
    // The text is cut at 250 characters: 300 letters are stored as 250 and 50. In the second case
    // the first column loses its closing blanks, and a short template leaves the second column
    // empty.
    const QList<TCase> cases = {
        {QString(300, QLatin1Char('x')), QString(250, QLatin1Char('x')), QString(50, QLatin1Char('x'))},
        {head + QStringLiteral("tail"), head.trimmed(), QStringLiteral("tail")},
        {QStringLiteral("Оплата по <Номер договора>"), QStringLiteral("Оплата по <Номер договора>"), QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.left(20).toStdString());
        auto* form = Open<TR0503RefForm>(kLSUrl, 4);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->ctMemoSH, nullptr);
        EXPECT_EQ(form->ctListBoxRekv->count(), 7);  // outside budget mode
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ctTabSheetBudget")), nullptr);
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameOwner")), nullptr);
        // The length is part of the code, giving Ш300, Ш254 and Ш26, so each case writes a row
        // with its own code.
        form->ctDBEditCode->setText(QStringLiteral("Ш") + QString::number(c.Text.size()));
        form->ctDBEditDescr->setText(QStringLiteral("Счет ЮЛ"));
        form->ctMemoSH->setPlainText(c.Text);
        ASSERT_TRUE(form->cmdWriteExecute());
        const int id = form->FReference->GetCurrentItem(false);
        EXPECT_EQ(Stored(kLSUrl, id, QStringLiteral("MEMOSH_")), c.First);
        EXPECT_EQ(Stored(kLSUrl, id, QStringLiteral("MEMOSH1_")), c.Second);
        CloseAll();
        // Shown again as the one text it was.
        auto* again = Open<TR0503RefForm>(kLSUrl, 1, id);
        ASSERT_NE(again, nullptr);
        // In the second case the three blanks at the cut are lost in the stored column, yet they
        // must be back between "<Сумма>" and "tail". Only blanks around the whole text may go.
        EXPECT_EQ(again->ctMemoSH->toPlainText(), c.Text.trimmed());
        CloseAll();
    }
    // A placeholder appended at the end; a template longer than both columns is refused, kept, unsaved.
    auto* form = Open<TR0503RefForm>(kLSUrl, 4);
    ASSERT_NE(form, nullptr);
    form->ctMemoSH->setPlainText(QStringLiteral("Оплата "));
    // Row 0 is made current while the double click is sent for item 1: the placeholder appended
    // must be the one clicked, not the current one.
    form->ctListBoxRekv->setCurrentRow(0);
    emit form->ctListBoxRekv->itemDoubleClicked(form->ctListBoxRekv->item(1));
    EXPECT_EQ(form->ctMemoSH->toPlainText(), QStringLiteral("Оплата <Номер договора>"));
    // 495 characters and the 7 of "<Сумма>" make 502, over the limit of 500, although the text
    // alone still fits.
    const QString tooLong = QString(495, QLatin1Char('y'));
    form->ctMemoSH->setPlainText(tooLong);
    {
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_FALSE(form->AppendPlaceholder(QStringLiteral("Сумма")));
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Шаблон назначения платежа не может быть длиннее 500 символов!"));
    }
    EXPECT_EQ(form->ctMemoSH->toPlainText(), tooLong);
    // Six more characters give 501, the shortest template that no longer fits, so this checks the
    // limit itself on write.
    form->ctMemoSH->setPlainText(tooLong + QStringLiteral("zzzzzz"));
    form->ctDBEditCode->setText(QStringLiteral("Ш501"));
    form->ctDBEditDescr->setText(QStringLiteral("Длинный"));
    {
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
    }
    // The text stays whole in the memo after the refusal, so the user can shorten it; it is not
    // cut to 500.
    EXPECT_EQ(form->ctMemoSH->toPlainText().size(), 501);
    // A separate data set asks the stored book for the code, so an unsaved row still held by the
    // form cannot be mistaken for a written one.
    TDnDataSet stored(nullptr, kLSUrl, 0);
    stored.AddFieldCondition(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("Ш501")));
    ASSERT_TRUE(stored.Open());
    EXPECT_TRUE(stored.ctClientDataSet1->IsEmpty());
}

// The same kind of suite in budget mode, without the shared rows above: its tests insert what they
// need and open and close their windows themselves.
class CounterpartyFormsBudget : public TBudgetReferencesSuite
{
protected:
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
    }
};

TEST_F(CounterpartyFormsBudget, TheFederalLevelFillsTheBudgetAndAnotherClearsOnlyItsTexts)
{
    TReferenceForm* list = OpenBook(kLSUrl);
    ASSERT_NE(list, nullptr);
    auto* form = qobject_cast<TR0503RefForm*>(list->OpenElement(4));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctListBoxRekv->count(), 15);
    auto* budget = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditBudget"));
    auto* body = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditNameFO"));
    ASSERT_TRUE(budget && body);
    // Level 1 fills both texts and another level takes them away again, but only where they still
    // hold what was filled. The body is then typed over, so the last change of level clears the
    // budget and keeps Минфин области.
    ChooseRadio(form, "ctDBRadioGroupBudgLevel", QStringLiteral("1"));
    EXPECT_EQ(budget->text(), QStringLiteral("Федеральный бюджет"));
    EXPECT_EQ(body->text(), QStringLiteral("Министерство финансов Российской Федерации"));
    ChooseRadio(form, "ctDBRadioGroupBudgLevel", QStringLiteral("3"));
    EXPECT_TRUE(budget->text().isEmpty());
    EXPECT_TRUE(body->text().isEmpty());
    ChooseRadio(form, "ctDBRadioGroupBudgLevel", QStringLiteral("1"));
    body->setText(QStringLiteral("Минфин области"));
    ChooseRadio(form, "ctDBRadioGroupBudgLevel", QStringLiteral("2"));
    EXPECT_TRUE(budget->text().isEmpty());
    EXPECT_EQ(body->text(), QStringLiteral("Минфин области"));
    form->ctDBEditCode->setText(QStringLiteral("Б1"));
    form->ctDBEditDescr->setText(QStringLiteral("Счет в казначействе"));
    ASSERT_TRUE(form->cmdWriteExecute());
    // The level is stored with an empty budget, and the typed body has survived the write too.
    EXPECT_EQ(Stored(kLSUrl, form->FReference->GetCurrentItem(false), QStringLiteral("BUDGLEVEL_,BUDGET_,NAMEFO_")),
              QStringLiteral("2||Минфин области"));
    form->close();
    RunCloseQueue();
    list->close();
    Flush();
}

TEST_F(CounterpartyFormsBudget, AStateContractStoresItsPlacingMethodAsItsPosition)
{
    // One contract has a placing method and the other has none, so the list is seen both with a
    // choice and empty.
    Config->Exec({QStringLiteral("INSERT INTO SET0047 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, SPOSOBRAZ_) VALUES (9911, 0, '11', 'ГК 11', '1', '1')"),
                  QStringLiteral("INSERT INTO SET0047 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_) VALUES (9912, 0, '12', 'ГК 12', '1')")});
    // The value "1" stands for the first method, while a contract without a value must show an
    // empty text instead of the first item.
    for (const auto& [id, shown] : {std::pair{9911, QStringLiteral("открытый конкурс")}, std::pair{9912, QString()}}) {
        TReferenceForm* list = OpenBook(kDog);
        ASSERT_NE(list, nullptr);
        list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)));
        auto* form = qobject_cast<TR0502RefForm*>(list->OpenElement(1));
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->ctComboBoxSposobRaz, nullptr);
        EXPECT_EQ(form->ctComboBoxSposobRaz->currentText(), shown);
        // "Договор поставки" in the place of "Договор доставки"; the register's buttons on its page only.
        EXPECT_NE(form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxIsDogPost")), nullptr);
        EXPECT_EQ(form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxIsDogDS")), nullptr);
        // The button is bound to the contract page: hidden until that page is made current,
        // whatever page the form opened on.
        QWidget* grafic = form->findChild<QWidget*>(QStringLiteral("ctBitBtnGrafic"));
        ASSERT_NE(grafic, nullptr);
        EXPECT_FALSE(grafic->isVisibleTo(form));
        form->ctPageControl->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("ctTabSheetGK")));
        EXPECT_TRUE(grafic->isVisibleTo(form));
        if (id == 9912) {
            // setCurrentIndex() does not emit activated(), which marks a choice by the user, so
            // the signal is sent by hand. Index 4 is stored as "5", because positions are counted
            // from 1.
            form->ctComboBoxSposobRaz->setCurrentIndex(4);
            emit form->ctComboBoxSposobRaz->activated(4);
            ASSERT_TRUE(form->cmdWriteExecute());
            EXPECT_EQ(Stored(kDog, id, QStringLiteral("SPOSOBRAZ_")), QStringLiteral("5"));
        }
        // The first contract was only looked at and the second is written already, so the flag is
        // cleared to close without a question.
        form->FIsModified = false;
        form->close();
        RunCloseQueue();
        list->close();
        Flush();
    }
}

// ---- advance invoices ----

TEST(AdvanceInvoiceName, NumberAndDate)
{
    // Blanks around the number are dropped, and with an invalid date the name ends after the
    // number.
    EXPECT_EQ(TR0505RefForm::InvoiceName(QStringLiteral(" 15 "), QDate(2013, 2, 1)), QStringLiteral("Ав.СФ № 15 от 01.02.2013"));
    EXPECT_EQ(TR0505RefForm::InvoiceName(QStringLiteral("15"), QDate()), QStringLiteral("Ав.СФ № 15"));
}

TEST_F(CounterpartyForms, AnAdvanceInvoiceDrawsItsNumberOnceFromTheEntitysInvoiceNumerator)
{
    const QString issued = QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ");
    const QString received = QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ");
    // Two kinds of document are added, but a numerator only for the issued one, standing at 14.
    // Contract 9903 carries entity 701, and that is how an invoice made under it finds the
    // numerator.
    Config->Exec({QStringLiteral("INSERT INTO SET0004 (ID_, CODE_, DESCR_, ELEMENT_, KIND_) VALUES (9401, 'СФВ', 'Счет-фактура выданный', '1', 'СФ_ВЫДАННЫЙ')"),
                  QStringLiteral("INSERT INTO SET0004 (ID_, CODE_, DESCR_, ELEMENT_, KIND_) VALUES (9402, 'СФП', 'Счет-фактура полученный', '1', 'СФ_ПОЛУЧЕННЫЙ')"),
                  QStringLiteral("INSERT INTO SET0047 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDURL_) VALUES (9903, 9601, '5', 'Договор № 5', '1', 701)"),
                  QStringLiteral("INSERT INTO DOCNUMER (ID_, IDTYPEDOC_, IDURL_, CURNUM_) VALUES (9404, 9401, 701, 14)")});
    // The kinds of document are cached and the rows above were inserted past that cache, so it is
    // refreshed to let the forms see them.
    if (TDnDataSet* kinds = DnDataContext()->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")))
        kinds->Refresh();
    // Reads the stored numerator of a kind for entity 701 with a new data set at each call. -1
    // means that there is no row, which tells it apart from a number that has not moved.
    auto numerator = [](int kind) {
        TDnDataSet set(nullptr, QStringLiteral("ДОКУМЕНТ_НУМЕРАТОР"), 0);
        set.AddFieldCondition(QStringLiteral("_IDTYPEDOC_"), cds::Value(qint64(kind)));
        set.AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(qint64(701)));
        return set.Open() && !set.ctClientDataSet1->IsEmpty() ? set.GetFieldValue(QStringLiteral("_CURNUM_")).toInt() : -1;
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    struct TCase
    {
        QString Book;
        int Kind;
        QString Number;
        int Numerator;
    };
    // The issued invoice moves the numerator from 14 to 15 and becomes Н15. The received kind has
    // no numerator yet, so one starts with Н1 and is left at 1.
    for (const TCase& c : {TCase{issued, 9401, "Н15", 15}, TCase{received, 9402, "Н1", 1}}) {
        SCOPED_TRACE(c.Book.toStdString());
        auto* form = Open<TR0505RefForm>(c.Book, 4);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Received(), c.Book == received);
        // A number is drawn only for an empty code, and a name is made only for an empty name, so
        // both are cleared first.
        form->ctDBEditCode->clear();
        form->ctDBEditDescr->clear();
        // The contract has to be set before the number is drawn, since the entity whose numerator
        // is used comes from it.
        SetField(form, "_OWNER_", cds::Value(qint64(9903)));
        ASSERT_TRUE(form->cmdNewSFDogExecute());
        EXPECT_EQ(form->ctDBEditCode->text(), c.Number);
        EXPECT_EQ(numerator(c.Kind), c.Numerator);
        // A number once given stays; the numerator does not move.
        EXPECT_FALSE(form->cmdNewSFDogExecute());
        EXPECT_EQ(form->ctDBEditCode->text(), c.Number);
        EXPECT_EQ(numerator(c.Kind), c.Numerator);
        form->DefaultName();
        EXPECT_EQ(form->ctDBEditDescr->text(), QStringLiteral("Ав.СФ № ") + c.Number + QStringLiteral(" от ") + today);
        ASSERT_TRUE(form->cmdWriteExecute());
        EXPECT_EQ(Stored(c.Book, form->FReference->GetCurrentItem(false), QStringLiteral("CODE_,OWNER_")), c.Number + QStringLiteral("|9903"));
        CloseAll();
    }
    // A typed number is never replaced.
    auto* typed = Open<TR0505RefForm>(issued, 4);
    ASSERT_NE(typed, nullptr);
    typed->ctDBEditCode->setText(QStringLiteral("А-7"));
    EXPECT_FALSE(typed->cmdNewSFDogExecute());
    EXPECT_EQ(typed->ctDBEditCode->text(), QStringLiteral("А-7"));
    EXPECT_EQ(numerator(9401), 15);
    CloseAll();
    // A list opened under one contract keeps it.
    for (const bool owned : {false, true}) {
        // The owner filter is in place before the element opens, and the form then shows the
        // contract without letting it be changed.
        auto* form = Open<TR0505RefForm>(issued, 4, 0, [owned](TReference* book) {
            if (owned)
                book->SetOwnerFilter(9903);
        });
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameDOG"))->isEnabled(), !owned) << owned;
        CloseAll();
    }
}

// ---- legal entities ----

TEST_F(CounterpartyForms, ALegalEntityKeepsOneRegimeAndItsCostBaseFollowsIt)
{
    const QString key = QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА");
    // The test has an entity of its own, so the regimes and names it writes do not reach the
    // entities other tests use.
    Config->Exec({QStringLiteral("INSERT INTO SET0153 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (9451, 'Ю9', 'ООО Девятое', '1')")});
    auto* form = Open<TR0602RefForm>(key, 1, 9451);
    ASSERT_NE(form, nullptr);
    QStringList tabs;
    for (int i = 0; i < form->ctPageControl->count(); ++i)
        tabs << form->ctPageControl->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Общие сведения", "Регистрация", "Ответственные лица", "Учетная политика", "Бюджет", "Дополнительно", "УСН"}));
    // Outside budget mode there are no default budget codes.
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ctGroupBoxKBK")), nullptr);
    // Sets a box to a state by clicking it only when it differs, so the form's click handlers run
    // as for the user and a box already right is not toggled.
    auto tick = [form](const char* name, bool on) {
        auto* box = form->findChild<QCheckBox*>(QString::fromLatin1(name));
        if (box->isChecked() != on)
            box->click();
    };
    // Returns the captions now in the group. The buttons are rebuilt when the regime changes, so
    // they are looked up anew at each call.
    auto bases = [form] {
        QStringList items;
        for (auto* b : form->findChild<QGroupBox*>(QStringLiteral("ctDBRadioGroupENVDBase"))->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            items << b->text();
        return items;
    };
    QWidget* policy = form->findChild<QWidget*>(QStringLiteral("ctTabSheetUtPolitic"));
    QWidget* envd = form->findChild<QWidget*>(QStringLiteral("ctGroupBoxRashodiENVD"));
    ASSERT_TRUE(policy && envd);
    struct TCase
    {
        bool General, Envd, Simplified;
        bool Enabled;
        QString FirstBase;
        int Bases;
    };
    // The cost group follows the ENVD regime. The general regime gives two bases and the
    // simplified one three; with neither, the last case keeps the three built before it, so the
    // order of the cases matters.
    const QList<TCase> cases = {{true, false, false, false, "Доходы от реализации", 2},
                                {true, true, false, true, "Доходы от реализации", 2},
                                {false, true, true, true, "Доходы всего", 3},
                                {false, true, false, true, "Доходы всего", 3}};  // left as last built
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1%2%3").arg(c.General).arg(c.Envd).arg(c.Simplified).toStdString());
        tick("ctDBCheckBoxRNOOB", c.General);
        tick("ctDBCheckBoxRNOENVD", c.Envd);
        tick("ctDBCheckBoxRNOUSN", c.Simplified);
        // The policy page is brought up to date when it is turned to. Going to the first page
        // before makes that a real change of page, because selecting the current page again would
        // signal nothing.
        form->ctPageControl->setCurrentIndex(0);
        form->ctPageControl->setCurrentWidget(policy);
        EXPECT_EQ(envd->isEnabled(), c.Enabled);
        EXPECT_EQ(bases().size(), c.Bases);
        EXPECT_EQ(bases().value(0), c.FirstBase);
    }
    form->ctPageControl->setCurrentIndex(0);
    SavePicture(form, QStringLiteral("elemforms4-legal_entity"));
    form->ctPageControl->setCurrentWidget(policy);
    SavePicture(form, QStringLiteral("elemforms4-legal_entity_policy"));
    // Both regimes ticked: the general one wins on write.
    tick("ctDBCheckBoxRNOOB", true);
    tick("ctDBCheckBoxRNOUSN", true);
    ASSERT_TRUE(form->cmdWriteExecute());
    // The general and simplified regimes exclude each other and the simplified one is cleared,
    // while ENVD may go with the general one and stays.
    EXPECT_EQ(Stored(key, 9451, QStringLiteral("ISRNOOB_,ISRNOUSN_,ISRNOENVD_")), QStringLiteral("1|0|1"));
    // The box on the form is cleared along with the stored column, so the open form does not go on
    // showing a regime that was dropped.
    EXPECT_FALSE(form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxRNOUSN"))->isChecked());

    // The director's name from the chosen person; a typed name stays.
    auto* director = form->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameDir"));
    ASSERT_NE(director, nullptr);
    SetField(form, "_IDDIR_", cds::Value(qint64(9501)));
    // The frame takes the name for the new id here, before the handler copies it into the
    // director's field.
    director->FieldGetText();
    form->PersonChosen("ctRefChoiceFrameDir", "_FIODIR_");
    auto* name = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditFiodir"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Иванов Иван Петрович"));
    name->setText(QStringLiteral("Свой директор"));
    SetField(form, "_IDDIR_", cds::Value(qint64(9502)));
    // Typed again because SetField has reloaded the controls from the record, and the handler must
    // find the typed name in the field.
    name->setText(QStringLiteral("Свой директор"));
    form->PersonChosen("ctRefChoiceFrameDir", "_FIODIR_");
    EXPECT_EQ(name->text(), QStringLiteral("Свой директор"));
    ASSERT_TRUE(form->cmdWriteExecute());
    // The person is now 9502 while the name is the typed one: the two columns are stored
    // independently.
    EXPECT_EQ(Stored(key, 9451, QStringLiteral("FIODIR_,IDDIR_")), QStringLiteral("Свой директор|9502"));

    // "Договоры" twice: one window of the entity's contracts.
    Config->Exec({QStringLiteral("INSERT INTO SET0047 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDURL_) VALUES (9921, 9601, '21', 'Договор ЮЛ 9', '1', 9451)")});
    auto* contracts = form->findChild<QAction*>(QStringLiteral("cmdOpenRefDogURL"));
    ASSERT_NE(contracts, nullptr);
    // The second press must find the window made by the first instead of opening another, which
    // the count below confirms.
    contracts->trigger();
    contracts->trigger();
    const QString windowName = MakeWindowName(QStringLiteral("REF"), QStringLiteral("64"));
    TReferenceForm* list = FindForm(windowName);
    ASSERT_NE(list, nullptr);
    // Only contract 9921 names this entity. It belongs to counterparty 9601, so the list is
    // restricted by entity and not by owner.
    EXPECT_EQ(ShownIds(list), QList<int>{9921});
    int windows = 0;
    for (QMdiSubWindow* sub : Main->findChild<QMdiArea*>()->subWindowList())
        windows += sub->widget() && sub->widget()->objectName() == windowName ? 1 : 0;
    EXPECT_EQ(windows, 1);
    for (const char* button : {"ctBitBtnLS", "ctBitBtnLK", "ctBitBtnPodr", "BitBtn1", "BitBtn2"})
        EXPECT_NE(form->findChild<QPushButton*>(QString::fromLatin1(button)), nullptr) << button;
}

TEST_F(CounterpartyFormsBudget, ALegalEntityShowsTheDefaultCodesOfTheChosenSource)
{
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
    ASSERT_NE(list, nullptr);
    list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(700)));
    auto* form = qobject_cast<TR0602RefForm*>(list->OpenElement(1));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->ctComboBoxIFIN, nullptr);
    // With no sources in the list the loop would not run and the test would pass without checking
    // a group.
    ASSERT_GT(form->ctComboBoxIFIN->count(), 0);
    // For each source only the group of its own letters may show: БТ shows the BT group and hides
    // VB and SG. A source outside the three hides them all.
    for (int i = 0; i < form->ctComboBoxIFIN->count(); ++i) {
        form->ctComboBoxIFIN->setCurrentIndex(i);
        const QString source = form->ctComboBoxIFIN->currentText().trimmed();
        for (const auto& [latin, cyrillic] : {std::pair{"BT", "БТ"}, std::pair{"VB", "ВБ"}, std::pair{"SG", "СГ"}})
            EXPECT_EQ(!form->findChild<QWidget*>(QStringLiteral("ctGroupBoxKBK") + QLatin1String(latin))->isHidden(),
                      source == QString::fromUtf8(cyrillic))
                << source.toStdString();
    }
    // Stepping through the sources may have marked the form as modified, so the flag is cleared to
    // close it without a question.
    form->FIsModified = false;
    form->close();
    RunCloseQueue();
    list->close();
    Flush();
}

// ---- read back by independent readers ----

TEST_F(CounterpartyForms, ACounterpartyWrittenFromItsWindowIsReadBackByIsql)
{
    auto* form = Open<TR0501RefForm>(kKag, 4);
    ASSERT_NE(form, nullptr);
    form->ctDBEditCode->setText(QStringLiteral("И1"));
    form->ctDBEditDescr->setText(QStringLiteral("ООО Иней"));
    // Fills the full and payment names from the short one, so the row read below also shows names
    // that nobody typed.
    form->NameLeft();
    ChooseRadio(form, "ctDBRadioGroupTypeKAG", QStringLiteral("3"));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditINN"))->setText(QStringLiteral("500100732259"));
    ASSERT_TRUE(form->cmdWriteExecute());
    const int id = form->FReference->GetCurrentItem(false);
    // The windows are closed and flushed before the outside reader connects, so it sees only what
    // was really written.
    CloseAll();
    // The leading 'R|' marks the rows of the result within the tool's output; it is not part of
    // the expected text. TRIM drops the padding inside the statement itself.
    EXPECT_EQ(IsqlRows(*Config->Console, QStringLiteral("SELECT 'R|' || TRIM(CODE_) || '|' || TRIM(DESCR_) || '|' || TRIM(DESCRFULL_) || '|' || "
                                                         "TRIM(DESCRV_) || '|' || TRIM(TYPEKAG_) || '|' || TRIM(INN_) FROM SET0066 WHERE ID_ = %1")
                                              .arg(id)),
              QStringList{QStringLiteral("И1|ООО Иней|ООО Иней|ООО Иней|3|500100732259")});
}

// The same forms over a folder of dBase tables, to show that the write does not depend on the SQL
// server.
class CounterpartyFormsDbf : public TDbfReferencesSuite
{
protected:
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        // The table is prepared for the outside reader before a test writes to it, since the last
        // check reads the file itself.
        MakeReadableByDbfread(*Config->Console, QStringLiteral("SET0599"));
    }
};

TEST_F(CounterpartyFormsDbf, TheCounterpartyAndItsAdditionalDataOnADbaseFolder)
{
    TReferenceForm* list = OpenBook(kKag);
    ASSERT_NE(list, nullptr);
    list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(1001)));
    auto* form = qobject_cast<TR0501RefForm*>(list->OpenElement(1));
    ASSERT_NE(form, nullptr);
    form->ctDBEditDescr->setText(QStringLiteral("Поставщик (новый)"));
    // The full name is cleared so that leaving the short name can fill it; a name already there
    // would be kept.
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditDescrFull"))->clear();
    form->NameLeft();
    // The counterparty is not written by the test: opening the additional data has to store it
    // first, as the next check shows.
    auto* extra = qobject_cast<TCustomElementRefForm*>(form->OpenAdditionalData());
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(Stored(kKag, 1001, QStringLiteral("DESCR_,DESCRFULL_")), QStringLiteral("Поставщик (новый)|Поставщик (новый)"));
    // Both forms have stored their data by now, so they are closed without a question, the
    // additional one before its counterparty.
    extra->FIsModified = false;
    extra->close();
    form->FIsModified = false;
    form->close();
    RunCloseQueue();
    list->close();
    Flush();
    // The file is read only after all the windows are closed and flushed. The additional row has
    // the counterparty's new name and its id 1001 as the owner.
    EXPECT_EQ(DbfRows(Config->Dir.path() + QStringLiteral("/dbf"), QStringLiteral("SET0599"),
                      {QStringLiteral("CODE_"), QStringLiteral("DESCR_"), QStringLiteral("OWNER_")}),
              QStringList{QStringLiteral("2|Поставщик (новый)|1001")});
}

// ---- register of contracts ----

TEST(ContractRegisterHours, TypedHoursRead)
{
    // Both a comma and a point are taken as the decimal mark and blanks are ignored; an empty or
    // unreadable text counts as 0 and is not an error.
    const QList<std::pair<QString, double>> cases = {{"12", 12}, {" 7,5 ", 7.5}, {"3.25", 3.25}, {"", 0}, {"abc", 0}};
    for (const auto& [text, hours] : cases)
        EXPECT_DOUBLE_EQ(TR0921RefForm::Hours(text), hours) << text.toStdString();
}

TEST_F(CounterpartyForms, ARegisteredContractCountsItsHoursAndOpensOnlyAPlainFile)
{
    const QString key = QStringLiteral("СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ");
    auto* form = Open<TR0921RefForm>(key, 4);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("ctPanelUA"))->isHidden());  // no sector option
    form->ctDBEditCode->setText(QStringLiteral("Р1"));
    form->ctDBEditDescr->setText(QStringLiteral("Сопровождение 1С"));
    auto edit = [form](const char* name) { return form->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    edit("ctDBEditVDC")->setText(QStringLiteral("40"));
    edit("ctDBEditVFC01")->setText(QStringLiteral("12,5"));
    edit("ctDBEditVFC02")->setText(QStringLiteral("10"));
    edit("ctDBEditVFC12")->setText(QStringLiteral("2"));
    // setText() does not emit editingFinished(), so it is sent once, after the last month. The sum
    // takes all the months typed: 12.5 + 10 + 2 = 24.5, which leaves 40 - 24.5 = 15.5.
    emit edit("ctDBEditVFC12")->editingFinished();
    EXPECT_EQ(edit("ctDBEditVFC")->text(), QStringLiteral("24.5"));
    EXPECT_EQ(edit("ctDBEditVOC")->text(), QStringLiteral("15.5"));
    // The total is computed from the months, so it cannot be typed.
    EXPECT_TRUE(edit("ctDBEditVFC")->isReadOnly());
    // A file that does not exist is not opened and nothing is saved by the attempt.
    edit("ctDBEditFile")->setText(QStringLiteral("/нет/такого/файла.doc"));
    {
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_FALSE(form->OpenFile());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Файл не найден!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка"));
    }
    ASSERT_TRUE(form->cmdWriteExecute());
    // The typed hours are stored as they were typed, "12,5" with a comma, while the computed ones
    // have a point. Code that reads these columns has to take both.
    EXPECT_EQ(Stored(key, form->FReference->GetCurrentItem(false), QStringLiteral("VDC_,VFC1_,VFC_,VOC_,DOGDIR_")),
              QStringLiteral("40|12,5|24.5|15.5|/нет/такого/файла.doc"));
}

TEST_F(CounterpartyForms, TheSubscriptionAndControlMonthsAreChosenInMonthListsAndTheEndFollowsTheStart)
{
    const QString key = QStringLiteral("СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ");
    auto* form = Open<TR0921RefForm>(key, 4);
    ASSERT_NE(form, nullptr);
    form->ctDBEditCode->setText(QStringLiteral("Р7"));
    form->ctDBEditDescr->setText(QStringLiteral("Подписка ИТС"));
    auto* start = form->findChild<TDBDnDateComboBox*>(QStringLiteral("ctDBDnDateComboBoxBPERITS"));
    auto* end = form->findChild<TDBDnDateComboBox*>(QStringLiteral("ctDBDnDateComboBoxEPerITS"));
    auto* control = form->findChild<TDBDnDateComboBox*>(QStringLiteral("DBDnDateComboBoxDatek"));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    ASSERT_NE(control, nullptr);
    // The subscription's months sit in its group.
    EXPECT_EQ(start->parentWidget()->objectName(), QStringLiteral("ctGroupBoxITS"));
    EXPECT_EQ(end->parentWidget(), start->parentWidget());
    EXPECT_EQ(start->currentIndex(), 0);  // nothing chosen yet: the empty first item
    // The months are counted from today, so the test does not age, but the lists must reach at
    // least two months back and ten ahead. The later one can fall into the next year.
    const QDate month = QDate::currentDate().addMonths(-2);
    const QDate later = QDate::currentDate().addMonths(10);
    // Plays the user's choice by sending activated() with the index of the month; an invalid date
    // means the empty first item. The modified flag is cleared before, so each choice must set it
    // itself.
    auto choose = [form](TDBDnDateComboBox* combo, const QDate& d) {
        const int i = d.isValid() ? combo->findText(d.toString(QStringLiteral("MM.yyyy"))) : 0;
        ASSERT_GE(i, 0) << d.toString().toStdString();
        form->FIsModified = false;
        emit combo->activated(i);
        EXPECT_TRUE(form->FIsModified);
    };
    // A chosen month is kept as its first day, so an expected value such as 01.MM.yyyy is built
    // for each of the two months.
    const QString first = QDate(month.year(), month.month(), 1).toString(QStringLiteral("dd.MM.yyyy"));
    const QString laterFirst = QDate(later.year(), later.month(), 1).toString(QStringLiteral("dd.MM.yyyy"));
    // The start moves the end to the same month; the end alone leaves the start.
    choose(start, month);
    // The end was never chosen, so its month can only have come from the start.
    EXPECT_EQ(end->currentText(), month.toString(QStringLiteral("MM.yyyy")));
    EXPECT_EQ(Field(form, "_BPERITS_"), first);
    EXPECT_EQ(Field(form, "_EPERITS_"), first);
    choose(end, later);
    // The later end must not pull the start after it: the link works in one direction.
    EXPECT_EQ(Field(form, "_BPERITS_"), first);
    EXPECT_EQ(Field(form, "_EPERITS_"), laterFirst);
    // The control month is a date; the empty item clears it.
    choose(control, later);
    EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_DATEK_")).toDate(), QDate(later.year(), later.month(), 1));
    choose(control, QDate());
    // Clearing must leave a real null in the date column, which a comparison of texts would not
    // tell from other empty values.
    EXPECT_TRUE(form->FReference->MainDataSet->ctClientDataSet1->FindField(QStringLiteral("DATEK_"))->IsNull());
    choose(control, month);
    ASSERT_TRUE(form->cmdWriteExecute());
    const int id = form->FReference->GetCurrentItem(false);
    CloseAll();
    // The subscription months are stored as text and the control month as a date, so the latter is
    // taken apart by the server. EXTRACT gives numbers without a leading zero, and the expected
    // month is therefore built from a number.
    EXPECT_EQ(IsqlRows(*Config->Console, QStringLiteral("SELECT 'R|' || TRIM(BPERITS_) || '|' || TRIM(EPERITS_) || '|' || "
                                                         "EXTRACT(DAY FROM DATEK_) || '.' || EXTRACT(MONTH FROM DATEK_) FROM SET0155 WHERE ID_ = %1")
                                              .arg(id)),
              QStringList{first + QLatin1Char('|') + laterFirst + QStringLiteral("|1.") + QString::number(month.month())});
    // Opened again to be viewed, the lists show the stored months, and a month chosen there
    // changes nothing.
    auto* again = Open<TR0921RefForm>(key, 2, id);
    ASSERT_NE(again, nullptr);
    // Mode 2 opens the record read-only; the checks after this one rest on it.
    ASSERT_TRUE(again->FReference->MainDataSet->ctClientDataSet1->ReadOnly());
    EXPECT_EQ(again->ctDBDnDateComboBoxBPERITS->currentText(), month.toString(QStringLiteral("MM.yyyy")));
    EXPECT_EQ(again->ctDBDnDateComboBoxEPerITS->currentText(), later.toString(QStringLiteral("MM.yyyy")));
    EXPECT_EQ(again->DBDnDateComboBoxDatek->currentText(), month.toString(QStringLiteral("MM.yyyy")));
    EXPECT_FALSE(again->ctDBDnDateComboBoxBPERITS->isEnabled());
    // A disabled list takes no input, so the signal is sent by hand to reach the handler. It has
    // to refuse the change and leave the list on the stored month.
    emit again->ctDBDnDateComboBoxBPERITS->activated(again->ctDBDnDateComboBoxBPERITS->findText(later.toString(QStringLiteral("MM.yyyy"))));
    EXPECT_EQ(again->ctDBDnDateComboBoxBPERITS->currentText(), month.toString(QStringLiteral("MM.yyyy")));
    EXPECT_EQ(Field(again, "_BPERITS_"), first);
    // The refused choice must not mark the form either, or closing a form opened for viewing would
    // ask about saving.
    EXPECT_FALSE(again->FIsModified);
    CloseQuietly(again);
}

TEST_F(CounterpartyFormsBudget, InBudgetModeTheSupplyContractFollowsTheShownSupplyBox)
{
    const QString key = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    // Contract 9915 and counterparty 9916 are only ids in this row and no rows are added for them:
    // the test is about the ids being kept or cleared.
    Config->Exec({QStringLiteral("INSERT INTO SET0047 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, ISDOGPOST_, IDDOGPOST_, IDKAGPOST_) "
                                 "VALUES (9914, 0, '14', 'ГК 14', '1', '1', 9915, 9916)")});
    TReferenceForm* list = OpenBook(key);
    ASSERT_NE(list, nullptr);
    list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(9914)));
    auto* form = qobject_cast<TR0502RefForm*>(list->OpenElement(1));
    ASSERT_NE(form, nullptr);
    auto* supply = form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxIsDogPost"));
    ASSERT_NE(supply, nullptr);
    // The rule for dropping the supply contract asks this one method for its box, which in budget
    // mode has to be the "поставка" box, the only one shown.
    EXPECT_EQ(form->DeliveryBox(), supply);
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("ctGroupBoxPost"))->isHidden());
    // Nothing was changed, so the form is marked by hand to make the write take place and prove
    // that a ticked box keeps both ids.
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_EQ(Stored(key, 9914, QStringLiteral("ISDOGPOST_,IDDOGPOST_,IDKAGPOST_")), QStringLiteral("1|9915|9916"));
    supply->click();
    ASSERT_TRUE(form->cmdWriteExecute());
    // The box is stored as 0 and both ids go with it, the same outcome as for the delivery box
    // outside budget mode.
    EXPECT_EQ(Stored(key, 9914, QStringLiteral("ISDOGPOST_,IDDOGPOST_,IDKAGPOST_")), QStringLiteral("0|0|0"));
    form->close();
    RunCloseQueue();
    list->close();
    Flush();
}
