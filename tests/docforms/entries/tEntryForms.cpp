// The forms of manual entries, operations and typical operations offscreen, over the documents
// configuration on embedded Firebird and on a dBASE folder: the command table of every form, the
// fields each form uses in the data dictionary, a manual entry typed, written, refused and posted,
// a read-only entry's own sector, and the typical operation's VAT, checks and tax rows.

#include "docforms/entries/uD1801DocForm.h"
#include "docforms/entries/uD1901DocForm.h"
#include "docforms/entries/uEntriesDocForm.h"
#include "docforms/entries/uFormsRegistration.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uEntries.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>

using namespace tDocumentFixture;
using namespace tFormsFixture;

namespace {

// Turns a command list into comparable text. A separator becomes "|", so one list comparison
// checks captions, order and grouping at once, and a failure prints both lists.
QStringList Texts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* a : actions)
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return texts;
}

// The suite is instantiated twice, with false for Firebird and true for dBASE. Test bodies that
// must run on both are written as function templates taking the suite, because a TEST_F belongs to
// one instantiation and reaches inherited members through this->.
template <bool Dbf>
class EntryForms : public TDocumentsSuite<Dbf>
{
protected:
    // The base set-up runs first because the lines below already use the host, and both
    // registrations must be done before a test opens a form. The two rights hooks start each test
    // empty, so a hook left by another test has no say in what a form lets the user do.
    void SetUp() override
    {
        TDocumentsSuite<Dbf>::SetUp();
        RegisterDocumentForms();
        RegisterEntryForms();
        this->Host().ReadRightHook = nullptr;
        this->Host().WriteRightHook = nullptr;
        // New documents take their legal entity from here. ManualEntry relies on it: it doesn't
        // type an entity, yet expects the stored entry to carry Entity().
        this->Host().DefaultLegalEntityId = Entity();
    }
    void TearDown() override { CloseForms(); }

public:
    // Adds the legal entity on first use and then returns the same id. The static belongs to one
    // instantiation of the class, so the Firebird and dBASE suites each hold an id from their own
    // database. The number prefix "ПР-" is what KosguFrameExit later looks for in a proposed
    // number.
    int Entity()
    {
        static int entity = 0;
        if (!entity)
            entity = this->Host().AddLegalEntity(QStringLiteral("ПР-"), QString());
        return entity;
    }
    // A new manual entry in its form.
    QPointer<TEntriesDocForm> NewEntryForm()
    {
        auto* entries = new TEntries(nullptr, 0, -1);
        // The snapshot must be taken before the form opens: LastOf is given it to tell the new
        // window from those already there.
        const QWidgetList before = QApplication::topLevelWidgets();
        // Mode 4 opens a new entry, in keeping with the zero id given to the constructor. When
        // loading or opening fails the object is deleted here and the caller gets a null pointer,
        // so callers assert the result before using it.
        if (!entries->Loaded || !entries->OpenForm(4)) {
            delete entries;
            return nullptr;
        }
        // A QPointer is returned because a form may be destroyed while a test still refers to it;
        // the pointer then reads as null instead of dangling. ManualEntry depends on this after
        // posting.
        return LastOf<TEntriesDocForm>(before);
    }
    // The counterpart of NewEntryForm for documents: the kind names the document, id 0 with domNew
    // makes a new one, and Form is the class the caller expects that kind to open. A failed
    // opening deletes the document and gives null.
    template <typename Form>
    QPointer<Form> NewDocumentForm(const QString& kind)
    {
        auto* doc = new TDocument(nullptr, kind, 0, true, false);
        const QWidgetList before = QApplication::topLevelWidgets();
        if (!OpenDocumentForm(doc, domNew)) {
            delete doc;
            return nullptr;
        }
        return LastOf<Form>(before);
    }
};

using EntryFormsFb = EntryForms<false>;
using EntryFormsDbf = EntryForms<true>;

// ---------------------------------------------------------------------------------------------
// Command tables

struct TExpectedForm
{
    // Used only as a label in failure messages, since one check serves several forms.
    const char* Name;
    QStringList Menu;
    QStringList ToolBar;
};

// The row commands appear in the same order in the menus and the toolbars, so the expected lists
// below are put together around this block.
const QStringList kRowCommands = {"Новая строка", "Изменить", "Копировать строку", "Удалить"};

// Shortcuts and icons of the standard commands, as every form declares them.
const struct
{
    // Captions hold Cyrillic text and are read as UTF-8; shortcuts and icon names are plain ASCII.
    // An empty shortcut or icon means that the command must have none, which is checked just as
    // strictly as a filled one.
    const char* Caption;
    const char* Shortcut;
    const char* Icon;
} kStandardKeys[] = {
    {"Записать", "F2", ""},          {"Провести", "F3", "TECHNICAL"},  {"Закрыть", "", ""},
    {"Новая строка", "Ins", "ELTINSERT"}, {"Изменить", "F4", "ELTEDIT"}, {"Копировать строку", "F9", "ELTCOPY"},
    {"Удалить", "Del", "ELTDELETE"}, {"Обновить", "F12", "REFRESH"},   {"Перенумеровать", "", ""},
    {"Настроить колонки", "", ""},   {"Пересчитать сумму", "", ""},    {"Проводки документа", "F6", "JURENT"},
    {"Бухгалтерская справка", "Ctrl+F5", "PRINTBUHSPR"},                {"Ввести на основании", "", ""},
    {"Описание", "", "ABOUT"},       {"Импорт", "", ""},               {"Проверить ошибки", "", ""},
};

// Compares one form's commands with the expected lists in two passes: first the order in the
// action list, the popup menu and the toolbar, then the shortcut and icon of each entry in the
// command table. The assertion on a null pointer leaves this function only; the calling test goes
// on.
void CheckCommands(TDocFormCommands* commands, const TExpectedForm& e)
{
    ASSERT_TRUE(commands) << e.Name;
    EXPECT_EQ(Texts(commands->Actions->actions()), e.Menu) << e.Name;
    EXPECT_EQ(Texts(commands->ctPopupMenu->actions()), e.Menu) << e.Name;
    QStringList toolBar;
    // The toolbar is looked up by object name from the top-level window that holds the action
    // list, as the command object is asked only for its menu side.
    for (QAction* a : commands->Actions->parentWidget()->window()->findChild<QToolBar*>(QStringLiteral("ctActionToolBar"))->actions())
        toolBar << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(toolBar, e.ToolBar) << e.Name;
    // The lookup goes by caption. A command whose caption is missing from kStandardKeys leaves
    // known false and fails, so a command added to a form must also be added to that table.
    for (const TDocFormCommand& c : commands->Table()) {
        bool known = false;
        for (const auto& k : kStandardKeys)
            if (c.Caption == QString::fromUtf8(k.Caption)) {
                known = true;
                // Both sides are compared as key sequences, not as strings, so two spellings of
                // one key count as equal and an empty string equals no shortcut.
                EXPECT_EQ(QKeySequence(c.Shortcut), QKeySequence(QString::fromLatin1(k.Shortcut)))
                    << e.Name << " " << k.Caption;
                EXPECT_EQ(c.Icon, QString::fromLatin1(k.Icon)) << e.Name << " " << k.Caption;
                QAction* a = commands->Action(QString::fromLatin1(c.Name));
                // The image index follows from the icon name; a command without an icon must carry
                // -1, not 0, which would be a valid index.
                EXPECT_EQ(a->property("ImageIndex").toInt(), c.Icon.isEmpty() ? -1 : ImageIndexByName(c.Icon));
            }
        EXPECT_TRUE(known) << e.Name << " " << c.Caption.toStdString();
    }
}

TEST_F(EntryFormsFb, EveryFormDeclaresItsCommandsInOrder)
{
    // The three menus grow from the same beginning. The plain entry ends with the column settings,
    // the operation adds the description, the entries and the accounting note, and the typical
    // operation adds recalculation, import and error checking before those and entering on the
    // basis of it at the end.
    const QStringList entryMenu = QStringList{"Записать", "Провести", "Закрыть", "|"} + kRowCommands +
                                  QStringList{"|", "Обновить", "Перенумеровать", "Настроить колонки"};
    const QStringList operationMenu = QStringList{"Записать", "Провести", "Закрыть", "|"} + kRowCommands +
                                      QStringList{"|", "Обновить", "Перенумеровать", "Настроить колонки", "|", "Описание", "|",
                                                  "Проводки документа", "Бухгалтерская справка"};
    const QStringList typicalMenu =
        QStringList{"Записать", "Провести", "Закрыть", "|"} + kRowCommands +
        QStringList{"|", "Обновить", "Перенумеровать", "Настроить колонки", "Пересчитать сумму", "Импорт", "Проверить ошибки", "|",
                    "Описание", "|", "Проводки документа", "Бухгалтерская справка", "Ввести на основании"};
    // Shared by the two document forms. The toolbar has its own order: posting stands after the
    // row commands and the accounting note, while in the menu it is the second item.
    const QStringList documentBar = kRowCommands + QStringList{"|", "Обновить", "|", "Бухгалтерская справка", "|", "Провести",
                                                               "Проводки документа", "|", "Описание"};
    {
        QPointer<TEntriesDocForm> form = NewEntryForm();
        ASSERT_TRUE(form);
        CheckCommands(form->Commands.get(),
                      {"TEntriesDocForm", entryMenu, kRowCommands + QStringList{"|", "Обновить", "|", "Провести"}});
    }
    {
        QPointer<TD1801DocForm> form = NewDocumentForm<TD1801DocForm>(QStringLiteral("ОПЕРАЦИЯ"));
        ASSERT_TRUE(form);
        CheckCommands(form->Commands.get(), {"TD1801DocForm", operationMenu, documentBar});
        // isVisibleTo tells whether the panel would show if the form were shown, so the check
        // holds offscreen, where isVisible could be false for a reason unrelated to the panel.
        EXPECT_FALSE(form->ctPanelAccount->isVisibleTo(form)) << "no account frames on the header";
        EXPECT_FALSE(form->Commands->Action(QStringLiteral("cmdPrintDocument"))) << "no printing of the document";
    }
    {
        QPointer<TD1901DocForm> form = NewDocumentForm<TD1901DocForm>(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"));
        ASSERT_TRUE(form);
        CheckCommands(form->Commands.get(), {"TD1901DocForm", typicalMenu, documentBar});
        EXPECT_FALSE(form->ctEnumChoiceFrameHOper->isVisibleTo(form));
        EXPECT_TRUE(form->ctPanelSmartHOper->isVisibleTo(form));
    }
}

// Each form reports the tables and columns it uses through FieldKeys, and each column is looked up
// in a dataset built from the dictionary. A misspelt field name is caught here without opening the
// form that uses it.
TEST_F(EntryFormsFb, EveryFieldTheFormsUseIsInTheDictionary)
{
    QList<QPair<QString, QStringList>> all;
    all << TEntriesDocForm::FieldKeys() << TD1801DocForm::FieldKeys() << TD1901DocForm::FieldKeys();
    // These two tables are listed by hand in addition to what FieldKeys returns, so a change of
    // the columns used from them has to be repeated here.
    all << QPair<QString, QStringList>{QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ИМПОРТА"),
                                       {"IDACC_", "ALEN1_", "ALEN5_", "APOS1_", "APOS5_", "IDANL1_", "IDANL5_"}};
    all << QPair<QString, QStringList>{QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"), {"PATHENTR_"}};
    for (const auto& [table, columns] : all) {
        TDnDataSet set(nullptr, table, -1, false, false);
        // A dataset that isn't ready stops the test, as its columns can't be searched. A missing
        // column is merely recorded, so one run reports them all.
        ASSERT_TRUE(set.IsReady) << table.toStdString();
        for (const QString& column : columns)
            EXPECT_TRUE(set.Columns.FindByName(column)) << table.toStdString() << "." << column.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// Manual entry

template <typename T>
void ManualEntry(T& t)
{
    // Account codes are looked up with their leading space, which is part of the code. The
    // assertions below stop the test early if the chart lacks either account.
    const int debit = AccountIdByCode(QStringLiteral(" 84.02"));
    const int credit = AccountIdByCode(QStringLiteral(" 84.01"));
    ASSERT_GT(debit, 0);
    ASSERT_GT(credit, 0);
    QPointer<TEntriesDocForm> form = t.NewEntryForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->IsEntriesForm);
    EXPECT_FALSE(form->ctPanelKOSGU->isVisibleTo(form)) << "outside budget mode";
    // Keeps numbers apart between calls within one instantiation; the Firebird and dBASE tests
    // count separately.
    static int serial = 0;
    const QString number = QStringLiteral("Р-%1").arg(++serial);
    Type(form, "ctDBEditDocNum", number);
    Type(form, "ctDBEditDocDate", QStringLiteral("10.06.2024"));
    // Sum and quantity are typed together to show that they stay independent: with 150.50 and a
    // quantity of 2 the stored sum is expected to be 150.5, not 301.
    Type(form, "ctDBEditDocSum", QStringLiteral("150.50"));
    Type(form, "ctDBEditDocCol", QStringLiteral("2"));
    Type(form, "ctDBEditDocDescr", QStringLiteral("Ручная проводка"));
    // The debit frame's account, as its choice writes it.
    TDnDataSet* entry = form->Entries->EntrySet;
    entry->Edit();
    entry->SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(debit));
    entry->Post();
    // Reads the value back before anything is written, so a failure here points to the dataset and
    // not to the saving.
    ASSERT_EQ(RefIdOf(form->Entries->EntrySet->GetFieldValue(QStringLiteral("_IDACCDT_"))), debit);
    // The entry is written with a debit account and no credit account. Writing accepts this and
    // posting doesn't, which is the difference the rest of the test depends on.
    ASSERT_TRUE(Press(form, "ctBitBtnOK"));
    // The ids are read after the write because the entry was opened with no id of its own. They
    // are kept in local variables, since the form may be gone by the time the posted entry is read
    // back.
    const int entryId = RefIdOf(form->Entries->EntrySet->GetFieldValue(QStringLiteral("_ID_")));
    const int operationId = RefIdOf(form->Entries->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    ASSERT_GT(entryId, 0);
    ASSERT_GT(operationId, 0);
    {
        // Read back: the entry carries the operation's keys; the operation follows the entry.
        TEntries stored(nullptr, entryId, operationId);
        TDnDataSet* e = stored.EntrySet;
        TDnDataSet* j = stored.JournalRecord;
        EXPECT_EQ(RefIdOf(e->GetFieldValue(QStringLiteral("_CONNECT_"))), operationId);
        EXPECT_EQ(FormText(e->GetFieldValue(QStringLiteral("_DOCNUM_"))), number);
        EXPECT_EQ(e->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 6, 10));
        EXPECT_EQ(RefIdOf(e->GetFieldValue(QStringLiteral("_IDURL_"))), t.Entity());
        EXPECT_EQ(RefIdOf(e->GetFieldValue(QStringLiteral("_IDCODE_"))), RefIdOf(j->GetFieldValue(QStringLiteral("_IDCODE_"))));
        EXPECT_DOUBLE_EQ(e->GetFieldValue(QStringLiteral("_SUMCUR_")).toDouble(), 150.5) << "the default currency";
        EXPECT_EQ(FormText(e->GetFieldValue(QStringLiteral("_DESCR_"))), QStringLiteral("Ручная проводка"));
        EXPECT_EQ(FormText(e->GetFieldValue(QStringLiteral("_ISHAND_"))), QStringLiteral("1"));
        EXPECT_TRUE(e->GetFieldValue(QStringLiteral("_INPDATE_")).toDate().isValid());
        EXPECT_DOUBLE_EQ(j->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble(), 150.5);
        // The second sum equals the first because the entry is in the default currency, so no rate
        // changes it.
        EXPECT_DOUBLE_EQ(j->GetFieldValue(QStringLiteral("_DOCSUMRUR_")).toDouble(), 150.5);
        EXPECT_DOUBLE_EQ(j->GetFieldValue(QStringLiteral("_DOCCOL_")).toDouble(), 2.0);
        // The operation and the entry each have an _ISPOST_ field. The operation's is already "1"
        // after writing, while the entry's own is checked further down and must not be "1" until
        // the entry is posted.
        EXPECT_EQ(FormText(j->GetFieldValue(QStringLiteral("_ISPOST_"))), QStringLiteral("1")) << "a written manual operation";
    }
    // Posting an entry without its credit account is refused; it stays unposted.
    {
        TScriptedMessageBoxes boxes({IDOK});
        // A true result means that the button could be pressed, not that the entry was posted. The
        // refusal shows in the message box and in the unchanged _ISPOST_.
        EXPECT_TRUE(Press(form, "ctBitBtnPost"));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Неверно заполнены реквизиты проводки!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим проведения"));
    }
    // Had the refusal closed the form, the pointer would be null and the next line would
    // dereference it.
    ASSERT_TRUE(form);
    EXPECT_NE(FormText(form->Entries->EntrySet->GetFieldValue(QStringLiteral("_ISPOST_"))), QStringLiteral("1"));
    // With the credit account it is written and posted, and the form closes.
    entry->Edit();
    entry->SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(credit));
    entry->Post();
    ASSERT_TRUE(Press(form, "ctBitBtnPost"));
    // Lets queued events run, so that a close or deletion put off by the form takes effect before
    // the check.
    QApplication::processEvents();
    // Either outcome counts as closed: the form destroyed or merely hidden. The null test must
    // come first, as the second half dereferences the pointer.
    EXPECT_TRUE(!form || !form->isVisible());
    // The result is read through a new object, so it shows what was stored and not what the form
    // held in memory.
    TEntries posted(nullptr, entryId, operationId);
    EXPECT_EQ(FormText(posted.EntrySet->GetFieldValue(QStringLiteral("_ISPOST_"))), QStringLiteral("1"));
    EXPECT_EQ(RefIdOf(posted.EntrySet->GetFieldValue(QStringLiteral("_IDACCCT_"))), credit);
}

TEST_F(EntryFormsFb, AManualEntryIsWrittenRefusedIncompleteAndPosted) { ManualEntry(*this); }
TEST_F(EntryFormsDbf, AManualEntryIsWrittenRefusedIncompleteAndPosted) { ManualEntry(*this); }

// Shows which record feeds the sector frame. The operation has sector A and the entry sector B, so
// the two sources can't be confused. An entry that can't be changed shows its own sector; a
// writable one shows the operation's.
template <typename T>
void ReadOnlySector(T& t)
{
    const int sectorA = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"),
                                        {{QStringLiteral("CODE_"), QStringLiteral("A")}, {QStringLiteral("DESCR_"), QStringLiteral("Сектор А")},
                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
    const int sectorB = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"),
                                        {{QStringLiteral("CODE_"), QStringLiteral("B")}, {QStringLiteral("DESCR_"), QStringLiteral("Сектор Б")},
                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
    // The operation is posted in all three cases. The "writable" case still expects the
    // operation's sector, so it is the entry's own mark that decides, not the operation's.
    const int operation = t.Host().AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
                                          {{QStringLiteral("IDCODE_"), t.Host().KindId(QStringLiteral("ОПЕРАЦИЯ"))},
                                           {QStringLiteral("DOCNUM_"), QStringLiteral("С-1")},
                                           {QStringLiteral("DOCDATE_"), QDate(2024, 6, 11)},
                                           {QStringLiteral("IDURL_"), t.Entity()},
                                           {QStringLiteral("IDUA_"), sectorA},
                                           {QStringLiteral("ISPOST_"), QStringLiteral("1")}});
    struct TCase
    {
        const char* Name;
        // Passed to OpenForm: 2 opens the entry for viewing and 1 for editing.
        int Mode;
        QString Posted;
        bool OwnSector;
    };
    // Either condition is enough by itself. Mode 2 with an unposted entry and mode 1 with a posted
    // one both give the entry's sector; mode 1 with an unposted entry gives the operation's.
    for (const TCase& c : {TCase{"viewed", 2, QStringLiteral("0"), true}, TCase{"posted", 1, QStringLiteral("1"), true},
                           TCase{"writable", 1, QStringLiteral("0"), false}}) {
        const int entry = t.Host().AddRow(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"),
                                          {{QStringLiteral("CONNECT_"), operation},
                                           {QStringLiteral("DOCNUM_"), QStringLiteral("С-1")},
                                           {QStringLiteral("DOCDATE_"), QDate(2024, 6, 11)},
                                           {QStringLiteral("IDUA_"), sectorB},
                                           {QStringLiteral("ISHAND_"), QStringLiteral("1")},
                                           {QStringLiteral("ISPOST_"), c.Posted},
                                           {QStringLiteral("NPP_"), 1}});
        auto* entries = new TEntries(nullptr, entry, operation);
        const QWidgetList before = QApplication::topLevelWidgets();
        ASSERT_TRUE(entries->OpenForm(c.Mode)) << c.Name;
        QPointer<TEntriesDocForm> form = LastOf<TEntriesDocForm>(before);
        ASSERT_TRUE(form) << c.Name;
        EXPECT_EQ(form->SectorFromEntry(), c.OwnSector) << c.Name;
        // SectorFromEntry reports the decision; this checks that the frame is really bound to the
        // matching dataset.
        EXPECT_EQ(form->ctEnumChoiceFrameUA->DataSet(), c.OwnSector ? form->Entries->EntrySet : form->Entries->JournalRecord)
            << c.Name;
        EXPECT_EQ(Press(form, "ctBitBtnOK"), false) << c.Name << ": nothing typed, nothing to write";
        // The form goes before the next case opens another entry of the same operation. The
        // QPointer becomes null by itself.
        delete form.data();
    }
}

TEST_F(EntryFormsFb, AReadOnlyEntryShowsItsOwnSector) { ReadOnlySector(*this); }

// Leaving the КОСГУ frame of a manual entry (shown in budget mode) runs the legal-entity exit on
// its operation: a number is proposed when there is none or the legal entity changed, a number of
// the same entity stays.
template <typename T>
void KosguFrameExit(T& t)
{
    // Added once per instantiation, with a prefix different from the "ПР-" of Entity(), so the
    // prefix of a proposed number tells which entity it was made for.
    static int other = 0;
    if (!other)
        other = t.Host().AddLegalEntity(QStringLiteral("КС-"), QString());
    TScriptedMessageBoxes boxes;   // nothing is asked
    QPointer<TEntriesDocForm> form = t.NewEntryForm();
    ASSERT_TRUE(form);
    TDnDataSet* j = form->Entries->JournalRecord;
    const int kind = RefIdOf(j->GetFieldValue(QStringLiteral("_IDCODE_")));
    // The expected numbers below are proposed for this kind, so the new entry's operation has to
    // be of the kind the test assumes.
    ASSERT_EQ(kind, t.Host().KindId(QStringLiteral("ОПЕРАЦИЯ")));
    struct TCase
    {
        const char* Name;
        int Entity;
        const char* Number;     // typed before leaving
        QString Expected;
    };
    // The expected proposals are computed before the loop, so the test needs ProposeDocNumber to
    // give the same number when asked again without a document being written. The order matters
    // too: the third case is a change of entity because the second leaves Entity() in the record.
    const TCase cases[] = {
        {"no number", t.Entity(), "", ProposeDocNumber(kind, t.Entity())},
        {"a number of the same entity", t.Entity(), "Р-77", QStringLiteral("Р-77")},
        {"another entity", other, "Р-77", ProposeDocNumber(kind, other)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetValue(j, "_IDURL_", cds::Value(c.Entity));
        SetValue(j, "_DOCNUM_", cds::Value(QString::fromUtf8(c.Number)));
        // The values were set in the dataset behind the form's back; this brings the controls in
        // line before the exit is run.
        form->ShowValues();
        QFocusEvent leave(QEvent::FocusOut);
        // The event is sent straight to the edit inside the frame. This needs neither real focus
        // nor a visible panel, and sendEvent returns after the handler has run, so the results can
        // be checked at once.
        QApplication::sendEvent(form->ctRefChoiceFrameKOSGU->ctDBEdit, &leave);
        EXPECT_EQ(FormText(j->GetFieldValue(QStringLiteral("_DOCNUM_"))), c.Expected);
        EXPECT_EQ(form->ctDBEditDocNum->text().trimmed(), c.Expected) << "shown";
    }
    // The script holds no answers, and each box that was shown is reported with its text, which
    // says more than a failed count.
    for (const auto& a : boxes.Asked())
        ADD_FAILURE() << a.Text.toStdString();
    // The loop compares proposals with proposals, so it would pass even if the entity were ignored
    // or the numbers were empty. The prefixes show that each number belongs to its entity.
    EXPECT_TRUE(cases[0].Expected.startsWith(QStringLiteral("ПР-"))) << cases[0].Expected.toStdString();
    EXPECT_TRUE(cases[2].Expected.startsWith(QStringLiteral("КС-"))) << cases[2].Expected.toStdString();
}

TEST_F(EntryFormsFb, LeavingTheKosguFrameProposesTheOperationsNumber) { KosguFrameExit(*this); }
TEST_F(EntryFormsDbf, LeavingTheKosguFrameProposesTheOperationsNumber) { KosguFrameExit(*this); }

// ---------------------------------------------------------------------------------------------
// Typical operation

// A stored typical operation with rows (debit, credit, sum); its journal record id.
template <typename T>
int TypicalOperation(T& t, const QList<std::tuple<int, int, double>>& rows, double rate = 0)
{
    // Gives the operations of one test different numbers; the VAT test, for one, creates five in a
    // loop.
    static int serial = 0;
    auto doc = NewDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QDate(2024, 6, 12), QStringLiteral("ТО-%1").arg(++serial),
                           t.Entity());
    // The VAT rate belongs to the header, not to a row, so one operation has one rate for all its
    // rows.
    SetValue(doc->JournalRecord, "_STNDS_", cds::Value(rate));
    int npp = 0;
    for (const auto& [debit, credit, sum] : rows) {
        AddRow(*doc, ++npp, sum, 0, 0);
        // Both accounts go to the current row, so they must be set right after AddRow and before
        // the next row is added.
        SetValue(doc->Rows, "_IDACCBS_", cds::Value(debit));
        SetValue(doc->Rows, "_IDACCKS_", cds::Value(credit));
    }
    // An EXPECT, because the ASSERT macros return without a value and can't be used in a function
    // that returns one. The id is read after the write.
    EXPECT_TRUE(doc->ApplyDocument());
    return doc->ConnectId;
}

// Opens a stored operation for editing. The result is null when the form doesn't open, so callers
// assert it before use.
template <typename T>
QPointer<TD1901DocForm> OpenTypical(T& t, int id)
{
    Q_UNUSED(t);
    auto* doc = new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), id, true, false);
    const QWidgetList before = QApplication::topLevelWidgets();
    if (!OpenDocumentForm(doc, domEdit))
        return nullptr;
    return LastOf<TD1901DocForm>(before);
}

// Runs the row check over three rows of which the middle one is incomplete: its debit account
// keeps analytics and none are filled in. Rows 1 and 3 use accounts that serve as the correct
// ones.
template <typename T>
void CheckingTheRows(T& t)
{
    const int plain1 = AccountIdByCode(QStringLiteral(" 84.02")), plain2 = AccountIdByCode(QStringLiteral(" 84.01"));
    const int withAnalytics = AccountIdByCode(QStringLiteral(" 60.01"));
    ASSERT_GT(withAnalytics, 0);
    // Without analytics on this account the second row would be correct and the expected marks
    // would be wrong for a reason outside the form.
    ASSERT_NE(AccountSubcontoKind(withAnalytics, 1), 0) << "60.01 keeps analytics";
    const int id = TypicalOperation(t, {{plain1, plain2, 100}, {withAnalytics, plain2, 50}, {plain1, plain2, 25}});
    QPointer<TD1901DocForm> form = OpenTypical(t, id);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    // The first row was marked before: a correct row loses its mark.
    rows->First();
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("_ISERROR_"), cds::Value(QStringLiteral("1")));
    rows->Post();
    {
        TScriptedMessageBoxes boxes({IDNO});
        form->cmdCheckEmptyAnalitExecute();
        EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_ISERROR_"))), QStringLiteral("1")) << "No changes nothing";
    }
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdCheckEmptyAnalitExecute();
        // One question covers the whole table, however many rows it has.
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Проверить корректность записей таблицы?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль документа"));
    }
    QStringList marks;
    // The inner dataset moves the cursor while the values are read through the outer one; both
    // stand on the same record. The marks come out as 0, 1, 0: the first cleared, the second set,
    // the third left unmarked.
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        marks << FormText(rows->GetFieldValue(QStringLiteral("_ISERROR_")));
    EXPECT_EQ(marks, (QStringList{"0", "1", "0"})) << "exactly the row whose analytics are empty";
    EXPECT_TRUE(form->CanClose) << "the busy frame is gone";
    // Offscreen the window may not be active, and then the state of the command isn't held against
    // the form.
    EXPECT_TRUE(form->Commands->Action(QStringLiteral("cmdImportEntries"))->isEnabled() ||
                !form->IsActiveWindow());
}

TEST_F(EntryFormsFb, CheckingTheRowsMarksExactlyTheIncompleteOnes) { CheckingTheRows(*this); }
TEST_F(EntryFormsDbf, CheckingTheRowsMarksExactlyTheIncompleteOnes) { CheckingTheRows(*this); }

// In a budget configuration "Проверить ошибки" also marks a row whose budget code or КОСГУ the
// account's group does not allow on that side, besides rows with an empty analytic.
template <typename T>
void CheckingTheRowsInBudgetMode(T& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = t.Host();
    // The cash account is the credit side of every row, so the credit cases differ only in the
    // КОСГУ, while the debit side changes between expense and stores.
    const int stock = host.BudgetAccount(QStringLiteral("105.36.2")), expense = host.BudgetAccount(QStringLiteral("401.20.2")),
              cash = host.BudgetAccount(QStringLiteral("201.11.2"));
    const int kbk = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    auto article = [&host](const char* code) { return host.BudgetArticle(QString::fromLatin1(code)); };
    const struct
    {
        const char* Name;
        int Debit, DebitCode, DebitArticle, CreditCode, CreditArticle;
        const char* Mark;
    } cases[] = {
        {"allowed on both sides", expense, kbk, article("226"), kbk, article("610"), "0"},
        {"a КОСГУ outside the expense's list", expense, kbk, article("510"), kbk, article("610"), "1"},
        {"the debit side's КОСГУ on the credit side", expense, kbk, article("226"), kbk, article("510"), "1"},
        {"stores with their group's КОСГУ", stock, kbk, article("340"), kbk, article("610"), "0"},
        {"no budget code", stock, 0, article("340"), kbk, article("610"), "1"},
    };
    QList<std::tuple<int, int, double>> lines;
    for (const auto& c : cases)
        lines << std::tuple{c.Debit, cash, 10.0};
    const int id = TypicalOperation(t, lines);
    QPointer<TD1901DocForm> form = OpenTypical(t, id);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    c->First();
    // TypicalOperation sets accounts and sums only, so the analytics are filled in here, in the
    // open form. The rows are walked in step with the cases, which requires them to keep the order
    // in which they were added. The first analytic holds the budget code and the second the КОСГУ,
    // BS for debit and KS for credit.
    for (const auto& r : cases) {
        rows->Edit();
        for (auto [key, value] : {std::pair{"_IDANL1BS_", r.DebitCode}, std::pair{"_IDANL2BS_", r.DebitArticle},
                                  std::pair{"_IDANL1KS_", r.CreditCode}, std::pair{"_IDANL2KS_", r.CreditArticle}})
            rows->SetFieldValue(QString::fromLatin1(key), cds::Value(value));
        // The row must be posted before the cursor moves on to the next one.
        rows->Post();
        c->Next();
    }
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdCheckEmptyAnalitExecute();
        ASSERT_EQ(boxes.Asked().size(), 1u);
    }
    // The check may leave the cursor on another row, and the loop below pairs rows with cases from
    // the top.
    c->First();
    for (const auto& r : cases) {
        EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_ISERROR_"))), QString::fromLatin1(r.Mark)) << r.Name;
        c->Next();
    }
}

TEST_F(EntryFormsFb, InBudgetModeCheckingTheRowsMarksCodesTheAccountsDoNotAllow) { CheckingTheRowsInBudgetMode(*this); }
TEST_F(EntryFormsDbf, InBudgetModeCheckingTheRowsMarksCodesTheAccountsDoNotAllow) { CheckingTheRowsInBudgetMode(*this); }

TEST_F(EntryFormsFb, TheRowVatIsComputedOnEnteringItsEditOnlyWhenEmpty)
{
    const int plain1 = AccountIdByCode(QStringLiteral(" 84.02")), plain2 = AccountIdByCode(QStringLiteral(" 84.01"));
    struct TCase
    {
        double Rate;
        // "1" means that the sum already contains the VAT, "0" that the VAT comes on top of it.
        const char* Included;
        double Sum, Vat, Expected;
    };
    // Included VAT is sum * rate / (100 + rate): 120 * 20 / 120 = 20, and 100 * 18 / 118 = 15.254,
    // rounded to 15.25. VAT on top is sum * rate / 100: 100 * 20 / 100 = 20. In the fourth case
    // the same calculation would give 20, but the 7 already entered stays. A rate of 0 gives 0.
    for (const TCase& c : {TCase{20, "1", 120, 0, 20}, TCase{20, "0", 100, 0, 20}, TCase{18, "1", 100, 0, 15.25},
                           TCase{20, "0", 100, 7, 7}, TCase{0, "0", 100, 0, 0}}) {
        const int id = TypicalOperation(*this, {{plain1, plain2, c.Sum}}, c.Rate);
        {
            // The stored operation is opened once more without a form to set what TypicalOperation
            // doesn't: the inclusion flag and the row's VAT. The block ends before the form opens,
            // so the form loads the values just written.
            std::unique_ptr<TDocument> d(new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), id, true, false));
            SetValue(d->JournalRecord, "_ISVTCNDS_", cds::Value(QString::fromLatin1(c.Included)));
            SetValue(d->Rows, "_NDS_", cds::Value(c.Vat));
            ASSERT_TRUE(d->ApplyDocument());
        }
        QPointer<TD1901DocForm> form = OpenTypical(*this, id);
        ASSERT_TRUE(form);
        // The handler is called directly, as entering the edit would call it, so the test needs no
        // real focus.
        form->ctDBEditEltNdsEnter();
        EXPECT_DOUBLE_EQ(form->Document->Rows->GetFieldValue(QStringLiteral("_NDS_")).toDouble(), c.Expected)
            << c.Rate << " " << c.Included << " " << c.Sum << " " << c.Vat;
        // Five forms are opened in turn; each is deleted before the next operation is created.
        delete form.data();
    }
}

template <typename T>
void DeletingTaxRows(T& t)
{
    const int plain1 = AccountIdByCode(QStringLiteral(" 84.02")), plain2 = AccountIdByCode(QStringLiteral(" 84.01"));
    const int taxOnly = AccountIdByCode(QStringLiteral(" 10.01"));
    ASSERT_GT(taxOnly, 0);
    // The chart marks one account as kept in tax accounting only.
    TDnDataSet* chart = t.Host().ChartOfAccounts()->MainDataSet;
    // The edit below applies to the current record, so the test must stop if the account isn't
    // found; otherwise another account would receive the mark.
    ASSERT_TRUE(chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(taxOnly)));
    // The chart is the console's, shared with the tests after this one: the mark is taken back
    // however the test ends, leaving no change behind (a pending change refuses their refresh).
    struct TChartGuard
    {
        TDnDataSet* Chart;
        ~TChartGuard() { Chart->CancelUpdates(); }
    } guard{chart};
    // The guard already exists at this point, so a failed assertion further down, which returns
    // from the function, still takes the mark back. Post keeps the change in the dataset as a
    // pending one, which is what CancelUpdates discards.
    chart->Edit();
    chart->SetFieldValue(QStringLiteral("_NBNU_"), cds::Value(QStringLiteral("1")));
    chart->Post();
    // The sums 1 to 4 serve as row labels. Row 2 has the tax-only account on the debit side and
    // row 3 on the credit side, so both must go; rows 1 and 4 use plain accounts in either order
    // and must stay, giving 1, 4.
    const int id = TypicalOperation(t, {{plain1, plain2, 1}, {taxOnly, plain2, 2}, {plain1, taxOnly, 3}, {plain2, plain1, 4}});
    QPointer<TD1901DocForm> form = OpenTypical(t, id);
    ASSERT_TRUE(form);
    // Collects the sums from the form's own rows, including changes not yet written. It leaves the
    // cursor past the last row, so later code can't count on the current row.
    auto sums = [&form] {
        QList<double> s;
        TDnDataSet* rows = form->Document->Rows;
        for (rows->ctClientDataSet1->First(); !rows->ctClientDataSet1->Eof(); rows->ctClientDataSet1->Next())
            s << rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        return s;
    };
    for (int answer : {IDNO}) {
        TScriptedMessageBoxes boxes({answer});
        form->cmdDeleteEntriesNUExecute();
        EXPECT_EQ(boxes.Asked().at(0).Text, QStringLiteral("Удалить проводки НУ?"));
        EXPECT_EQ(boxes.Asked().at(0).Caption, QStringLiteral("Подтверждение"));
    }
    EXPECT_EQ(sums(), (QList<double>{1, 2, 3, 4})) << "only Yes deletes";
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdDeleteEntriesNUExecute();
    }
    EXPECT_EQ(sums(), (QList<double>{1, 4})) << "the rows with a tax-only account on either side";
    EXPECT_TRUE(form->Modified) << "the deletion is a change of the form";
}

TEST_F(EntryFormsFb, DeletingTaxRowsTakesOnlyThemAndOnlyOnYes) { DeletingTaxRows(*this); }

// Leaving the legal entity of a typical operation: the rows' accounting-kind lists become the
// header's list for the legal entity; a row keeps showing a kind that the list no longer offers.
TEST_F(EntryFormsFb, LeavingTheLegalEntityGivesTheRowsTheHeadersAccountingKinds)
{
    // The entity is marked with ISRNOUSN_, which is what shortens the header's list of accounting
    // kinds further down. It differs from Entity(), so leaving the frame is a real change.
    const int simplified = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                         {{QStringLiteral("CODE_"), QStringLiteral("УС")},
                                          {QStringLiteral("DESCR_"), QStringLiteral("Организация УСН")},
                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                          {QStringLiteral("ISRNOUSN_"), QStringLiteral("1")}});
    ASSERT_GT(simplified, 0);
    const int plain1 = AccountIdByCode(QStringLiteral(" 84.02")), plain2 = AccountIdByCode(QStringLiteral(" 84.01"));
    const int id = TypicalOperation(*this, {{plain1, plain2, 10}});
    {
        std::unique_ptr<TDocument> d(new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), id, true, false));
        // The two sides are chosen to end differently: the new entity's list lacks "НУ" but still
        // offers "ПН". The debit side thus needs its kind added to the list, and the credit side
        // doesn't.
        SetValue(d->Rows, "_VIDUCHBS_", cds::Value(QStringLiteral("НУ")));
        SetValue(d->Rows, "_VIDUCHKS_", cds::Value(QStringLiteral("ПН")));
        ASSERT_TRUE(d->ApplyDocument());
    }
    QPointer<TD1901DocForm> form = OpenTypical(*this, id);
    ASSERT_TRUE(form);
    auto items = [](QComboBox* combo) {
        QStringList l;
        for (int i = 0; i < combo->count(); ++i)
            l << combo->itemText(i);
        return l;
    };
    // The full list, with the empty item for no kind. The simplified entity loses "НУ", "ПР" and
    // "ВР" and keeps the other five items.
    const QStringList all = {"", "НУ", "ПР", "ВР", "ПН", "НП", "РП", "ЕН"};
    EXPECT_EQ(items(form->ctDBComboBoxVidUchKS), all) << "before the legal entity is left";
    EXPECT_EQ(form->ctDBComboBoxVidUchBS->currentText(), QStringLiteral("НУ"));
    // The entity is changed in the record, not typed in the frame; the lists follow when the exit
    // event below reaches the frame's edit.
    SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(simplified));
    TScriptedMessageBoxes boxes({IDNO});   // the rows of the former entity are kept
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(form->ctRefChoiceFrameURL->ctDBEdit, &leave);
    // The header's list is read from the form and checked against fixed values first, so the row
    // lists can then be compared with it.
    const QStringList header = items(form->ctDBComboBoxVidUch);
    EXPECT_EQ(header, (QStringList{"", "ПН", "НП", "РП", "ЕН"}));
    EXPECT_EQ(items(form->ctDBComboBoxVidUchKS), header);
    EXPECT_EQ(form->ctDBComboBoxVidUchKS->currentText(), QStringLiteral("ПН"));
    // The missing kind is appended after the header's items, so the expected order is the header's
    // list followed by "НУ".
    EXPECT_EQ(items(form->ctDBComboBoxVidUchBS), header + QStringList{"НУ"}) << "the row's own kind stays shown";
    EXPECT_EQ(form->ctDBComboBoxVidUchBS->currentText(), QStringLiteral("НУ"));
    // Refilling a list must not write to the row: the field keeps its value as well as the text
    // shown.
    EXPECT_EQ(FormText(form->Document->Rows->GetFieldValue(QStringLiteral("_VIDUCHBS_"))), QStringLiteral("НУ"));
    delete form.data();
}

}  // namespace
