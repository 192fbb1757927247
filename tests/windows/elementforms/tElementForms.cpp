// Element forms opened from the reference-book window of the test book: the factory's kinds, the
// write in every mode, code uniqueness, the read-only record, the close question and the keys.

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "windows/elementforms/uElementForms.h"
#include "core/util/uImages.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace tReferencesFixture;

// Drives the element forms through the reference-book window of the test book. Locate stands the
// list on a record, Open asks the list for that record's form in a given mode, and the test then
// changes the controls and calls cmdWriteExecute. StoredRow reads the result back through a data
// set of its own, so a change that stayed in the form does not pass for a saved one. The modes are
// plain numbers: 1 edits, 2 only views, 3 makes a group, 4 an element and 5 a copy. The Dbf
// parameter goes on to the base suite, which lets WritesInEveryMode run unchanged over both kinds
// of storage.
template <bool Dbf>
class ElementFormsOf : public TReferencesSuiteOf<false, Dbf>
{
protected:
    using Suite = TReferencesSuiteOf<false, Dbf>;
    using Suite::Config;
    using Suite::Flush;
    using Suite::OpenBook;

    void SetUp() override
    {
        // The null check has to come first, because Failure is read through the same pointer. A
        // skip inside SetUp leaves it at once and the test body does not run, so nothing is
        // registered without a configuration.
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        // SetUp runs before each test, so these kinds are registered again and again in one
        // process; registration must stand being repeated.
        RegisterElementForms();
        // The test book has no form code of its own: its elements open in the plain form.
        TRefElementFactory::Register(QStringLiteral("etRefForm"), [](QObject* book, const QString& caption, int image, QObject* source) -> QWidget* {
            // The two names differ on purpose: the form is of class TDirRefForm but of kind
            // etRefForm, and the kind is what names its saved layout, FORM_ELEMENT_etRefForm.
            // Groups of the book open as another kind, etDirElement, as the folder case checks.
            auto* form = new TDataElementRefForm(QStringLiteral("TDirRefForm"), QStringLiteral("etRefForm"), book, caption, image);
            form->SetCaller(source);
            return form;
        });
    }

    // Moves the list to the record with this _ID_ and then calls the form's data-change handler
    // directly, so that the window follows the move. The ASSERT returns from this helper alone:
    // after a failed search the calling test is marked as failed but still goes on from the row
    // where the list was.
    static void Locate(TReferenceForm* form, int id)
    {
        ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true)) << id;
        form->ctListDataSourceDataChange();
    }

    // The stored row of the test book: code and name, or empty when there is none.
    static QString StoredRow(int id)
    {
        // Gives code, name and element flag joined by bars, such as "009|Элемент В|1", where the
        // last part is 1 for an element and 0 for a group. The parts are trimmed so that padding
        // in a stored column does not matter to the comparison.
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), 0);
        set.AddCondition(QStringLiteral("(ID_ = %1)").arg(id));
        // A failed open and a missing row both give an empty string, so an empty result alone does
        // not tell which of them happened.
        if (!set.Open() || set.ctClientDataSet1->IsEmpty())
            return QString();
        return set.ctClientDataSet1->FieldByName(u"CODE_")->AsString().trimmed() + QLatin1Char('|')
               + set.ctClientDataSet1->FieldByName(u"DESCR_")->AsString().trimmed() + QLatin1Char('|')
               + set.ctClientDataSet1->FieldByName(u"ELEMENT_")->AsString().trimmed();
    }

    // Types the text into the control key by key, as a user does (any letters).
    static void Type(QWidget* control, const QString& text)
    {
        // The key code is 0 and the letter travels as the event's text, which is what a line edit
        // inserts; Cyrillic therefore needs no key of its own. The events live on the stack, which
        // suits sendEvent, since it delivers at once and takes no ownership.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(control, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(control, &release);
        }
    }

    // Here row is the record's _ID_, not its position in the list. The result is null when
    // OpenElement gives no form or one of another class, so callers check it before use.
    static TCustomElementRefForm* Open(TReferenceForm* list, int row, int mode)
    {
        Locate(list, row);
        return qobject_cast<TCustomElementRefForm*>(list->OpenElement(mode));
    }

    // From the book's window: edit, new group, new element and copy; each write stands the list
    // on the record, logs the old and new row around the save, and a second write of a new record
    // changes the same row.
    void WritesInEveryMode()
    {
        TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
        ASSERT_NE(list, nullptr);
        struct TCase
        {
            // For mode 1 Row is the record that gets changed; for the others it is where the list
            // stands when the new record is begun. Element is the ELEMENT_ value expected in the
            // stored row: "0" after mode 3, "1" after the rest.
            int Mode;
            int Row;
            QString Code;   // typed; empty keeps the given one
            QString Descr;  // typed
            QString Element;
        };
        // The cases run one after another on the same book and leave their records in it. A typed
        // code must therefore be one the book does not have yet, since a repeated code is refused
        // on writing.
        const QList<TCase> cases = {
            {1, 105, QString(), QStringLiteral("Элемент Г правленый"), QStringLiteral("1")},
            {3, 104, QStringLiteral("Г01"), QStringLiteral("Новая группа"), QStringLiteral("0")},
            {4, 104, QStringLiteral("Н01"), QStringLiteral("Новый элемент"), QStringLiteral("1")},
            {5, 104, QString(), QStringLiteral("Копия элемента В"), QStringLiteral("1")},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Mode);
            TCustomElementRefForm* form = Open(list, c.Row, c.Mode);
            ASSERT_NE(form, nullptr);
            ASSERT_EQ(form->ElementMode(), c.Mode);
            EXPECT_TRUE(form->ctDBEditDescr->isEnabled());
            // Text set from code is followed by an explicit MarkModified. The edit case types no
            // code and so makes no such call, which means that there WriteNeeded below has to
            // become true from the keystrokes alone.
            if (!c.Code.isEmpty()) {
                form->ctDBEditCode->setText(c.Code);
                form->MarkModified();
            }
            form->ctDBEditDescr->setFocus();
            // With the old name selected, the first typed letter replaces it; otherwise the new
            // text would be added to the old and the stored name would not match.
            form->ctDBEditDescr->selectAll();
            Type(form->ctDBEditDescr, c.Descr);
            EXPECT_TRUE(form->WriteNeeded());
            // Read from the control and not from the case, because an edited or copied record
            // keeps the code that the form gave it.
            const QString code = form->ctDBEditCode->text();
            // The protocol is asked before and after the save: the stored row is old, then new.
            QStringList logged;
            // Taken before the write, so both calls of the hook read the same record even if the
            // write moves the current row.
            const int rowId = form->FReference->GetCurrentItem(false);
            // Each call notes its step and the row as stored at that moment. For the edit of row
            // 105 this gives "0:Б15|Элемент Г|1" before the save and "1:Б15|Элемент Г правленый|1"
            // after it, which shows that the calls stand on both sides of the save. For new
            // records only the number of calls is checked.
            Config->Console->LogReferenceEditHook = [&logged, rowId](TReferenceCustom*, int step) {
                logged << QString::number(step) + QLatin1Char(':') + StoredRow(rowId);
            };
            const bool written = form->cmdWriteExecute();
            // The hook holds a reference to the local list, so it is removed before the ASSERT
            // below, which could leave the function while the hook still pointed at a dead
            // variable.
            Config->Console->LogReferenceEditHook = nullptr;
            ASSERT_TRUE(written);
            if (c.Mode == 1)
                EXPECT_EQ(logged, (QStringList{QStringLiteral("0:Б15|Элемент Г|1"),
                                               QStringLiteral("1:Б15|") + c.Descr + QStringLiteral("|1")}));
            else
                EXPECT_EQ(logged.size(), 2);
            EXPECT_FALSE(form->WriteNeeded());
            // Asked again after the write: for a new record this is the id under which it was
            // stored, and the list must now stand on the same one.
            const int id = form->FReference->GetCurrentItem(false);
            EXPECT_EQ(StoredRow(id), code + QLatin1Char('|') + c.Descr + QLatin1Char('|') + c.Element);
            // The list shows the record and stands on it.
            EXPECT_EQ(list->Book->GetCurrentItem(false), id);
            EXPECT_EQ(list->Book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed(), c.Descr);
            // A second write of a new record changes it in place instead of adding another.
            if (c.Mode > 2) {
                // The added "!" makes the second write a real change. The id must stay the same
                // and the row must show the new name, which an extra insert would not give.
                form->ctDBEditDescr->setText(c.Descr + QStringLiteral("!"));
                form->MarkModified();
                ASSERT_TRUE(form->cmdWriteExecute());
                EXPECT_EQ(form->FReference->GetCurrentItem(false), id);
                EXPECT_EQ(StoredRow(id), code + QLatin1Char('|') + c.Descr + QStringLiteral("!|") + c.Element);
            }
            form->close();
            Flush();
        }
        list->close();
        Flush();

    }
};

using ElementForms = ElementFormsOf<false>;
// The same forms over the same configuration in a dBASE folder.
using ElementFormsDbf = ElementFormsOf<true>;

TEST_F(ElementForms, EveryKindMakesItsClassAndAnUnknownOrMiscasedKindIsRefused)
{
    // The kinds whose class carries another number, and a few plain ones.
    const QList<QPair<QString, QString>> special = {
        {"etR0405RefForm", "TR0008RefForm"}, {"etR0104RefForm", "TR0204RefForm"}, {"etR0108RefForm", "TR0205RefForm"},
        {"etR0611RefForm", "TR0503RefForm"}, {"etR1020RefForm", "TR1001RefForm"}, {"etR2002RefForm", "TR0002RefForm"},
        {"etDirElement", "TDirRefForm"},     {"etDirNomElement", "TDirNomRefForm"}, {"etR1209RefForm", "TDirRefForm"},
        {"etR0402RefForm", "TR0402RefForm"}, {"etR0310RefForm", "TR0301RefForm"}, {"etR0802RefForm", "TR0801RefForm"},
    };
    // Built by hand so that a repeated kind is noticed: insert would silently replace the earlier
    // entry. A kind absent from the table later reads as an empty class name and fails the
    // comparison.
    QHash<QString, QString> table;
    for (const TElementFormKey& k : ElementFormKeys()) {
        EXPECT_FALSE(table.contains(QString::fromLatin1(k.Kind))) << k.Kind;
        table.insert(QString::fromLatin1(k.Kind), QString::fromLatin1(k.FormClass));
    }
    for (const auto& [kind, cls] : special)
        EXPECT_EQ(table.value(kind), cls) << kind.toStdString();

    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(list, nullptr);
    Locate(list, 104);
    // Every kind of the table makes a form of its class on the same record.
    for (const TElementFormKey& k : ElementFormKeys()) {
        // A separate book is made for each kind, in view mode and narrowed to the _ID_ on which
        // the list stands. That is record 104, so every form has to show code 009 whatever its
        // class.
        auto* book = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("ElementKind") + QString::fromLatin1(k.Kind));
        ASSERT_TRUE(book->IsReady());
        book->ElementFormMode = 2;
        book->AddConditionByItemOf(QStringLiteral("_ID_"), list->Book, QStringLiteral("="), QStringLiteral("and"), true);
        book->Fetch(true);
        QWidget* w = TRefElementFactory::CreateRefElement(QString::fromLatin1(k.Kind), book, QStringLiteral("Тест"), -1, list->Book);
        auto* form = qobject_cast<TCustomElementRefForm*>(w);
        ASSERT_NE(form, nullptr) << k.Kind;
        EXPECT_EQ(form->FormClass, QString::fromLatin1(k.FormClass)) << k.Kind;
        EXPECT_EQ(form->SaveFormName, QStringLiteral("FORM_ELEMENT_") + QString::fromLatin1(k.Kind));
        EXPECT_EQ(form->ctDBEditCode->text(), QStringLiteral("009")) << k.Kind;
        // The factory was given -1 as the image, and the form must end up with the index of the
        // REFERENCE picture instead.
        EXPECT_EQ(form->ImageIndex, ImageIndexByName(QStringLiteral("REFERENCE")));
        // The form goes first because it was built over the book and works on its data.
        delete form;
        delete book;
    }
    // Unknown kinds: a book without a form code, and a key with one letter in another case.
    for (const QString& kind : {QStringLiteral("etRefForm_"), QStringLiteral("etr0402RefForm"), QStringLiteral("etR0402Refform")}) {
        // An unknown kind is reported twice: one message box, answered here with OK, and then the
        // exception. The script is made anew inside the loop, so the count of one holds for each
        // kind separately.
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_THROW(TRefElementFactory::CreateRefElement(kind, list->Book, QString()), ERefElementUnknown);
        ASSERT_EQ(boxes.Asked().size(), 1);
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("TRefElementFactory.CreateRefElement [") + kind
                                             + QStringLiteral("] : не определен класс для инстанцирования формы элемента"));
    }
    list->close();
    Flush();
}

TEST_F(ElementForms, WritesInEveryModeStandOnTheRecordInTheList)
{
    WritesInEveryMode();
}

TEST_F(ElementFormsDbf, WritesInEveryModeStandOnTheRecordInTheList)
{
    WritesInEveryMode();
}

TEST_F(ElementForms, RefusedWritesSaveNothingAndKeepTheTyping)
{
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(list, nullptr);
    // A code that the book already has.
    {
        TCustomElementRefForm* form = Open(list, 104, 4);
        ASSERT_NE(form, nullptr);
        // Code 009 belongs to record 104, on which the list stands, so the new element collides
        // with a row that surely exists.
        form->ctDBEditCode->setText(QStringLiteral("009"));
        form->ctDBEditDescr->setText(QStringLiteral("Двойник"));
        form->MarkModified();
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Такой код уже существует!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим вставки"));
        EXPECT_EQ(form->ctDBEditDescr->text(), QStringLiteral("Двойник"));
        // The refused record has no stored id to look for, so the table is searched by the name
        // typed into it.
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), 0);
        set.AddCondition(QStringLiteral("(DESCR_ = 'Двойник')"));
        ASSERT_TRUE(set.Open());
        EXPECT_TRUE(set.ctClientDataSet1->IsEmpty());
        // The refused record is still pending and the form still counts as modified. Both are
        // cleared before closing, or the form would ask whether to save the changes.
        form->FIsModified = false;
        form->FReference->MainDataSet->CancelUpdates();
        form->close();
        Flush();
    }
    // A number that does not read: the data control's message, nothing written, the typing kept.
    {
        TCustomElementRefForm* form = Open(list, 104, 1);
        ASSERT_NE(form, nullptr);
        // An extra edit is bound to a numeric column to give the form something that can fail to
        // convert. Its parent is the form's page, which destroys it together with the form.
        auto* number = new QLineEdit(form->ctTabSheetCommonInfo);
        form->Bind(number, QStringLiteral("REFOWNER_"), TCustomElementRefForm::TBindKind::Number);
        form->ctDBEditDescr->setText(QStringLiteral("Не записывается"));
        number->setText(QStringLiteral("12x"));
        form->MarkModified();
        {
            TScriptedMessageBoxes boxes{IDOK};
            EXPECT_FALSE(form->cmdWriteExecute());
            ASSERT_EQ(boxes.Asked().size(), 1);
            EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Недопустимое значение реквизита \n12x !"));
            EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
        }
        EXPECT_EQ(number->text(), QStringLiteral("12x"));
        // The name was valid, yet it is not stored either: one unreadable value holds back the
        // whole record.
        EXPECT_EQ(StoredRow(104), QStringLiteral("009|Элемент В|1"));
        // Corrected, it is written with the rest.
        number->setText(QStringLiteral("12,0"));
        // The comma is read as a decimal separator, so "12,0" is stored as 12. REFOWNER_ keeps
        // this value afterwards, as only the name is put back; StoredRow does not read that
        // column.
        ASSERT_TRUE(form->cmdWriteExecute());
        EXPECT_EQ(StoredRow(104), QStringLiteral("009|Не записывается|1"));
        EXPECT_EQ(form->FReference->GetFieldValue(QStringLiteral("_REFOWNER_")).toInt(), 12);
        // Back as it was for the other cases.
        form->ctDBEditDescr->setText(QStringLiteral("Элемент В"));
        form->MarkModified();
        ASSERT_TRUE(form->cmdWriteExecute());
        form->close();
        Flush();
    }
    // A view-only record: the controls are disabled and no write goes through.
    {
        TCustomElementRefForm* form = Open(list, 104, 2);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->ctDBEditCode->isEnabled());
        EXPECT_FALSE(form->ctDBEditDescr->isEnabled());
        EXPECT_FALSE(form->WriteNeeded());
        // Disabling a control stops the user, not setText, so the change and the mark are forced
        // from code. This shows that the write itself refuses in mode 2 and does not rely on the
        // disabled controls.
        form->ctDBEditDescr->setText(QStringLiteral("Чужая правка"));
        form->MarkModified();
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1);
        EXPECT_EQ(StoredRow(104), QStringLiteral("009|Элемент В|1"));
        form->close();
        Flush();
    }
    list->close();
    Flush();
}

TEST_F(ElementForms, CloseQuestionAnswersAndKeys)
{
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(list, nullptr);
    struct TCase
    {
        // Answer is the button given to the save question, Closed tells whether the form must be
        // gone afterwards, and Stored is the row expected in the table.
        int Answer;
        bool Closed;
        QString Stored;
    };
    // IDYES has to stay last: it changes the stored name of record 100, while the two cases before
    // it expect "Группа 1" still to be there.
    const QList<TCase> cases = {
        {IDCANCEL, false, QStringLiteral("01|Группа 1|0")},
        {IDNO, true, QStringLiteral("01|Группа 1|0")},
        {IDYES, true, QStringLiteral("01|Закрыт с записью|0")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Answer);
        // The pointer becomes null when the form is destroyed, which is how the test tells a
        // closed form from one that stayed open after Cancel.
        QPointer<TCustomElementRefForm> form = Open(list, 100, 1);
        ASSERT_NE(form, nullptr);
        form->ctDBEditDescr->setText(c.Answer == IDYES ? QStringLiteral("Закрыт с записью") : QStringLiteral("Не записан"));
        form->MarkModified();
        {
            TScriptedMessageBoxes boxes{c.Answer};
            form->close();
            // The question is counted only after the close queue has run, while the scripted
            // answer is still in place.
            RunCloseQueue();
            ASSERT_EQ(boxes.Asked().size(), 1);
            EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Сохранить изменения?"));
        }
        Flush();
        EXPECT_EQ(form.isNull(), c.Closed);
        EXPECT_EQ(StoredRow(100), c.Stored);
        // Reached after Cancel. The modified flag is cleared and the controls are loaded from the
        // record again, so this second close has nothing to ask about and the next case starts
        // without a leftover form.
        if (form) {
            form->FIsModified = false;
            form->LoadControls();
            form->close();
            RunCloseQueue();
            Flush();
        }
    }
    // Enter in an edit moves on to the next control; Escape closes an unchanged form at once.
    QPointer<TCustomElementRefForm> form = Open(list, 104, 1);
    ASSERT_NE(form, nullptr);
    // Keyboard focus belongs to the active window, so without this hasFocus below could be false
    // even if Enter had moved to the name.
    form->activateWindow();
    form->ctDBEditCode->setFocus();
    QTest::keyClick(form->ctDBEditCode, Qt::Key_Return);
    EXPECT_TRUE(form->ctDBEditDescr->hasFocus());
    QTest::keyClick(form->ctDBEditDescr, Qt::Key_Escape);
    RunCloseQueue();
    Flush();
    EXPECT_TRUE(form.isNull());
    list->close();
    Flush();
}

TEST_F(ElementForms, KindsOfStocksShowTheRadioGroupsOfTheirBook)
{
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(list, nullptr);
    Locate(list, 104);
    struct TCase
    {
        // Kind and Method tell which of the two radio groups the form must have for this table
        // key; a group that does not apply is not created at all, rather than hidden.
        QString Key;
        bool Kind;
        bool Method;
    };
    const QList<TCase> cases = {
        {QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), true, true},
        {QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"), false, true},
        {QStringLiteral("СПРАВОЧНИК.ВИДЫ_НФА"), false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key.toStdString());
        auto* book = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("ElementKinds"));
        ASSERT_TRUE(book->IsReady());
        book->ElementFormMode = 1;
        book->AddConditionByItemOf(QStringLiteral("_ID_"), list->Book, QStringLiteral("="), QStringLiteral("and"), true);
        // The fetch comes before the key is replaced, so the record is still read from the test
        // book and only the form sees the other key.
        book->Fetch(true);
        // The rule reads the book's key: the form is made as for that book.
        book->TableKey = c.Key;
        auto* form = qobject_cast<TCustomElementRefForm*>(
            TRefElementFactory::CreateRefElement(QStringLiteral("etR0205RefForm"), book, QStringLiteral("Тест"), 0, nullptr));
        ASSERT_NE(form, nullptr);
        auto* kind = form->findChild<QGroupBox*>(QStringLiteral("ctDBRadioGroupKind"));
        auto* method = form->findChild<QGroupBox*>(QStringLiteral("ctDBRadioGroupMetodSpisan"));
        EXPECT_EQ(kind != nullptr, c.Kind);
        EXPECT_EQ(method != nullptr, c.Method);
        if (method) {
            const QList<QRadioButton*> buttons = method->findChildren<QRadioButton*>();
            ASSERT_FALSE(buttons.isEmpty());
            EXPECT_EQ(buttons.first()->text(), QStringLiteral("Не определен"));
            // Choosing a button marks the form modified.
            EXPECT_FALSE(form->FIsModified);
            // Index 1 is the second button, the one after "Не определен", so the group needs at
            // least two. The check just before it also shows that building the form and loading
            // its values does not count as a change.
            buttons[1]->click();
            EXPECT_TRUE(form->FIsModified);
        }
        delete form;
        delete book;
    }
    list->close();
    Flush();
}

TEST_F(ElementForms, AWarehouseShowsItsCounterpartyOnlyWhileTheFlagIsTicked)
{
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(list, nullptr);
    Locate(list, 104);
    auto* book = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("ElementWarehouse"));
    ASSERT_TRUE(book->IsReady());
    book->ElementFormMode = 1;
    book->AddConditionByItemOf(QStringLiteral("_ID_"), list->Book, QStringLiteral("="), QStringLiteral("and"), true);
    book->Fetch(true);
    auto* form = qobject_cast<TCustomElementRefForm*>(
        TRefElementFactory::CreateRefElement(QStringLiteral("etR0203RefForm"), book, QStringLiteral("Склад"), 0, nullptr));
    ASSERT_NE(form, nullptr);
    // A child of a window that is not shown reports itself as invisible, so the form must be on
    // screen for the checks of the panel to mean anything.
    form->show();
    auto* flag = form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxIsAsKAG"));
    auto* counterparty = form->findChild<QWidget*>(QStringLiteral("ctPanelKAG"));
    ASSERT_NE(flag, nullptr);
    ASSERT_NE(counterparty, nullptr);
    EXPECT_FALSE(counterparty->isVisible());
    // A click, unlike setting the state from code, goes the way of a user's action. The panel must
    // follow the flag at once in both directions, and the form must count as modified.
    flag->click();
    EXPECT_TRUE(counterparty->isVisible());
    EXPECT_TRUE(form->FIsModified);
    flag->click();
    EXPECT_FALSE(counterparty->isVisible());
    form->FIsModified = false;
    delete form;
    delete book;
    list->close();
    Flush();
}

TEST_F(ElementForms, TheLayoutIsKeptPerFormKind)
{
    // The user's table of window layouts.
    cds::ClientDataSet settings;
    // An in-memory table stands in for the user's stored layouts. The columns have to be defined
    // before the data set is created, and the index is on the form's name, under which each kind
    // keeps its row.
    settings.SetFieldDefs({{QStringLiteral("FORMNAME_"), cds::FieldType::String, 128},
                           {QStringLiteral("FORMPOSITION_"), cds::FieldType::String, 128},
                           {QStringLiteral("FORMCOLUMNS_"), cds::FieldType::String, 1024},
                           {QStringLiteral("FORMCOLOTHER_"), cds::FieldType::String, 512},
                           {QStringLiteral("FORMCOLOTHERDOP_"), cds::FieldType::String, 512},
                           {QStringLiteral("FORMCOLOTHERDP_"), cds::FieldType::String, 512}});
    settings.CreateDataSet();
    settings.SetIndexFieldNames(QStringLiteral("FORMNAME_"));
    SetFormSettingsTable(&settings);
    // Declared after the table and so destroyed before it: the global pointer is reset while the
    // table still exists, also when a failed ASSERT leaves the test early.
    struct TUninstall { ~TUninstall() { SetFormSettingsTable(nullptr); } } uninstall;
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(list, nullptr);
    // Inside the main window a form sits in an MDI subwindow, and it is that frame which is moved
    // and sized. A form without such a parent is its own frame; the cast of a null parent simply
    // gives null.
    auto frameOf = [](QWidget* form) -> QWidget* {
        return qobject_cast<QMdiSubWindow*>(form->parentWidget()) ? form->parentWidget() : form;
    };
    // The kind of the book's elements, made larger and closed.
    QPointer<TCustomElementRefForm> form = Open(list, 104, 1);
    ASSERT_NE(form, nullptr);
    frameOf(form)->setGeometry(30, 20, 655, 433);
    // Read back instead of repeating the numbers, because the window may adjust the size it was
    // asked for, for example to its minimum.
    const QRect moved = frameOf(form)->geometry();
    form->close();
    Flush();
    ASSERT_TRUE(form.isNull());
    // Opened again, on another row: as it was left.
    form = Open(list, 105, 1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(frameOf(form)->geometry(), moved);
    form->close();
    Flush();
    // Another kind keeps its own layout.
    auto* book = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("LayoutOfAnotherKind"));
    ASSERT_TRUE(book->IsReady());
    book->ElementFormMode = 2;
    book->AddConditionByItemOf(QStringLiteral("_ID_"), list->Book, QStringLiteral("="), QStringLiteral("and"), true);
    book->Fetch(true);
    // Made through the factory, under the name of its own kind. If layouts were shared between
    // kinds, this form would take the size left by the first one.
    auto* other = qobject_cast<TCustomElementRefForm*>(
        TRefElementFactory::CreateRefElement(QStringLiteral("etR0106RefForm"), book, QStringLiteral("Тест"), 0, nullptr));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->SaveFormName, QStringLiteral("FORM_ELEMENT_etRefForm"));
    EXPECT_NE(frameOf(other)->geometry().size(), moved.size());
    delete other;
    delete book;
    list->close();
    Flush();
}

// The folder form (a group of the book) and a simple form with several pages; the pictures are
// written when DN_SCREENSHOT_DIR names a folder.
TEST_F(ElementForms, AFormWithPagesAndTheFolderForm)
{
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(list, nullptr);
    Locate(list, 104);
    auto* book = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("PagesForm"));
    ASSERT_TRUE(book->IsReady());
    book->ElementFormMode = 1;
    book->AddConditionByItemOf(QStringLiteral("_ID_"), list->Book, QStringLiteral("="), QStringLiteral("and"), true);
    book->Fetch(true);
    auto* form = qobject_cast<TCustomElementRefForm*>(
        TRefElementFactory::CreateRefElement(QStringLiteral("etR0599RefForm"), book, QStringLiteral("Контрагенты (доп.)"), 0, nullptr));
    ASSERT_NE(form, nullptr);
    form->resize(520, 420);
    form->show();
    // Three pages with their captions, the first shown; its code and name are not typed here.
    ASSERT_EQ(form->ctPageControl->count(), 3);
    EXPECT_TRUE(form->ctPageControl->tabBar()->isVisible());
    QStringList captions;
    for (int i = 0; i < form->ctPageControl->count(); ++i)
        captions << form->ctPageControl->tabText(i);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Общие сведения"), QStringLiteral("Регистрация"), QStringLiteral("Дополнительно")}));
    EXPECT_EQ(form->ctPageControl->currentIndex(), 0);
    EXPECT_FALSE(form->ctDBEditCode->isEnabled());
    EXPECT_FALSE(form->ctDBEditDescr->isEnabled());
    auto* ogrn = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditOGRN"));
    ASSERT_NE(ogrn, nullptr);
    // The edit does not lie on the page directly: its parent is a container, and the container's
    // parent is the page. Another level of nesting in the form would break this check.
    EXPECT_EQ(ogrn->parentWidget()->parentWidget()->objectName(), QStringLiteral("ctTabSheetRegistration"));
    // This group is looked for by its title, and the comparison is exact, with the spaces on both
    // sides of the word.
    QGroupBox* codes = nullptr;
    for (QGroupBox* g : form->findChildren<QGroupBox*>())
        if (g->title() == QStringLiteral(" Коды "))
            codes = g;
    ASSERT_NE(codes, nullptr);
    EXPECT_TRUE(codes->font().bold());
    // Lets pending layout and paint events finish, so that the picture shows the settled form. The
    // pixmap is independent of the widget, which is why the form can be deleted long before the
    // pictures are saved.
    QCoreApplication::processEvents();
    const QPixmap pages = form->grab();
    form->ctPageControl->setCurrentIndex(1);
    QCoreApplication::processEvents();
    const QPixmap registration = form->grab();
    delete form;
    delete book;

    // The folder form: a group of the book in its element window, code and name only.
    QPointer<TCustomElementRefForm> folder = Open(list, 100, 1);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->FormClass, QStringLiteral("TDirRefForm"));
    EXPECT_EQ(folder->Kind, QStringLiteral("etDirElement"));
    // The name comes from the control and not from a constant, so the check holds whatever name
    // record 100 has by now; the code 01 and the group flag 0 are fixed.
    EXPECT_EQ(QStringLiteral("01|") + folder->ctDBEditDescr->text() + QStringLiteral("|0"), StoredRow(100));
    EXPECT_FALSE(folder->ctPageControl->tabBar()->isVisible());
    QCoreApplication::processEvents();
    // The frame is taken into the picture when the form has a parent; otherwise the form alone is
    // drawn.
    const QPixmap folderPicture = (folder->parentWidget() ? folder->parentWidget() : folder.data())->grab();
    const QString dir = qEnvironmentVariable("DN_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(pages.save(dir + QStringLiteral("/element_form_pages.png")));
        EXPECT_TRUE(registration.save(dir + QStringLiteral("/element_form_pages_registration.png")));
        EXPECT_TRUE(folderPicture.save(dir + QStringLiteral("/element_form_folder.png")));
    }
    folder->close();
    list->close();
    Flush();
}

// A row deleted by another user while its form is open: the write says so, the typing stays.
TEST_F(ElementForms, ARowDeletedMeanwhileIsNotReportedAsWritten)
{
    // The row is put straight into the table behind the book, before the list is opened, so that
    // the list can find it by its id.
    Config->Exec({QStringLiteral("INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (150, 0, 'D1', 'Удаляемый', '1')")});
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(list, nullptr);
    TCustomElementRefForm* form = Open(list, 150, 1);
    ASSERT_NE(form, nullptr);
    // Deleted past the form, which goes on holding the record it read when it was opened.
    Config->Exec({QStringLiteral("DELETE FROM SPR0003 WHERE ID_ = 150")});
    form->ctDBEditDescr->setText(QStringLiteral("Правка удаленного"));
    form->MarkModified();
    // Two answers are prepared because the number of messages is not fixed here; the test demands
    // at least one and checks the text of the first.
    TScriptedMessageBoxes boxes{IDOK, IDOK};
    EXPECT_FALSE(form->cmdWriteExecute());
    ASSERT_FALSE(boxes.Asked().empty());
    EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("изменена другим пользователем"))) << boxes.Asked()[0].Text.toStdString();
    EXPECT_EQ(form->ctDBEditDescr->text(), QStringLiteral("Правка удаленного"));
    EXPECT_TRUE(StoredRow(150).isEmpty());
    // The change can no longer be stored, so it is dropped along with the modified flag; otherwise
    // closing would raise the save question.
    form->FIsModified = false;
    form->FReference->MainDataSet->CancelUpdates();
    form->close();
    list->close();
    Flush();
}
