// The document form base driven offscreen through a small form derived from it, over the
// documents configuration on embedded Firebird and on a dBASE folder: opening in every mode with
// the rights, writing under the numbering lock, refused input, posting from the form.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocumentHeaderCommands.h"
#include "docforms/base/uFormDocumentFactory.h"

#include "tDocumentFixture.h"
#include "tPostingFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"

#include <QHeaderView>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

using namespace tDocumentFixture;
using tPostingFixture::EntriesText;

namespace {

// The kind and the key are a pair: opening a document of this kind must ask the factory for this
// key, and OpeningModes checks that the opened form's FormKey equals kKey. Change one without the
// other and the test form is registered for a key that the opened documents don't use.
const QString kKind = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ");
const QString kKey = QStringLiteral("etD0501DocForm");

// The form a subsystem would derive: its own check before the base's write.
class TTestDocForm : public TCustomDocumentForm
{
public:
    using TCustomDocumentForm::TCustomDocumentForm;
    // Number of writes started on this form, refused ones included. WriteThroughTheForm expects 1
    // after one press of OK, and PostUnpostPostAgain expects one more when posting has to write
    // first.
    int Checks = 0;
    // Overrides the base's write so that a test can prove that the OK and Post buttons go through
    // the derived form's version and not straight to the base's.
    bool cmdWriteExecute() override
    {
        // Counted before the base runs, so a write that the base refuses is still seen as an
        // attempt.
        ++Checks;
        return TCustomDocumentForm::cmdWriteExecute();
    }
};

// The test form that is not among the given windows (the one opened since they were listed): the
// application's list of top-level windows has no order of creation.
QPointer<TTestDocForm> LastForm(const QWidgetList& before = {})
{
    // With no list given, any open test form qualifies and the last one met wins, so such a caller
    // must have a single form open. The result is null when there is none, and for that reason the
    // tests assert it before use.
    TTestDocForm* found = nullptr;
    // The cast goes in two steps because TTestDocForm has no meta-object of its own: qobject_cast
    // can recognise the base form, and dynamic_cast then tells the test form from other forms
    // derived from it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TCustomDocumentForm*>(w) ? dynamic_cast<TTestDocForm*>(w) : nullptr)
            if (!before.contains(w))
                found = f;
    return found;
}

// Removes the forms by deleting them instead of closing them, since a close may ask "Сохранить
// изменения?" and no scripted answer would be waiting for it at the end of a test.
void CloseForms()
{
    // The forms are collected before the first one is deleted. Should one form take another down
    // with it, the guarded pointer of the second turns null and its delete does nothing, where a
    // raw pointer would be freed twice.
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TCustomDocumentForm*>(w))
            forms << w;
    for (const QPointer<QWidget>& w : forms)
        delete w.data();
}

// One suite for both storages: false runs it on Firebird, true on the dBASE folder. The test
// bodies are free function templates that take the running fixture, so one body serves both; this
// is why the helpers below are public while SetUp and TearDown are not.
template <bool Dbf>
class DocForm : public TDocumentsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        // The suite's own set-up runs first; the registration and the cleared hooks come on top of
        // it, so a test starts with no right hook in force and with its form class known.
        TDocumentsSuite<Dbf>::SetUp();
        // The class name is looked up from the key table and not spelled out, so the test form
        // takes the place of whatever class the table names for kKey, and OpenDocumentForm builds
        // it for documents of kKind.
        RegisterDocumentFormClass<TTestDocForm>(TFormDocumentFactory::ClassOfKey(kKey));
        Console().ReadRightHook = nullptr;
        Console().WriteRightHook = nullptr;
    }
    void TearDown() override
    {
        // Forms go before their class is unregistered, so no live form is left whose class the
        // factory no longer knows.
        CloseForms();
        FormDocumentFactory().Unregister(TFormDocumentFactory::ClassOfKey(kKey));
        // OpeningModes installs hooks that hold a reference to its local case. They have to be
        // dropped here, because a later call would read a case that no longer exists.
        Console().ReadRightHook = nullptr;
        Console().WriteRightHook = nullptr;
    }

public:
    TAppConsole& Console() { return this->Host(); }
    // Gives the legal entity shared by the tests of one storage. It is added on the first call and
    // its id is kept after that; 0 means not added yet.
    int Entity()
    {
        // A static inside a class template's member exists once per instantiation, so the Firebird
        // and the dBASE suites hold separate ids and neither gets an id from the other's database.
        static int entity = 0;
        if (!entity)
            entity = this->Host().AddLegalEntity(QStringLiteral("ПТ-"), QString());
        return entity;
    }
    // A stored document with two rows; its journal record id.
    // accounts: the debit accounts of the rows in their order (none: the rows have none).
    int StoredDocument(const QString& number, const QDate& date, bool posted = false, const std::vector<int>& accounts = {})
    {
        // The document is built and applied without a form, so a test that opens it meets a record
        // that no form has touched. Both rows and their numbers 1 and 2 matter: OpeningModes
        // counts two rows and RowPage walks from 1 to 2.
        auto doc = NewDocument(kKind, date, number, Entity());
        AddRow(*doc, 1, 100, 1, 0);
        AddRow(*doc, 2, 250.5, 2, 0);
        // Accounts are dealt out in the data set's current order. The vector must hold at least as
        // many ids as there are rows: at() throws when it runs short, so pass none or two.
        if (!accounts.empty()) {
            int n = 0;
            for (doc->Rows->ctClientDataSet1->First(); !doc->Rows->ctClientDataSet1->Eof(); doc->Rows->ctClientDataSet1->Next()) {
                doc->Rows->Edit();
                doc->Rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(accounts.at(std::size_t(n++))));
                doc->Rows->Post();
            }
        }
        // Sets the flag in the journal record and nothing else: no entries are made. That is
        // enough to make a form open read-only, but a test about entries has to post for real, as
        // PostUnpostPostAgain does.
        if (posted)
            SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns an int. After a failure the id is still returned and the caller's
        // own checks go on.
        EXPECT_TRUE(doc->ApplyDocument());
        return doc->ConnectId;
    }
    // Loads the document anew, apart from the copy an open form holds, which is how the tests see
    // what really reached the database. An id that doesn't exist still gives an object, with no
    // journal record in it. The caller owns it until OpenDocumentForm succeeds with it.
    TDocument* Stored(int id) { return new TDocument(nullptr, kKind, id, true, false); }
    // A new document in the test form, typed through its edits.
    QPointer<TTestDocForm> NewForm(const QString& number, const QString& date)
    {
        // Id 0 asks for a new document. It belongs to this function until the form opens; if
        // opening is refused it is deleted here and the caller gets null.
        auto* doc = new TDocument(nullptr, kKind, 0, true, false);
        // Set before opening, because a new journal record takes its legal entity from this
        // default; OpeningModes checks _IDURL_ against it. The duplicate check in
        // WriteAndDuplicate depends on both documents having the same one.
        Console().DefaultLegalEntityId = Entity();
        // Taken before the form appears, so that LastForm can tell the new window from those
        // already open, as with the second form in WriteAndDuplicate.
        const QWidgetList before = QApplication::topLevelWidgets();
        if (!OpenDocumentForm(doc, domNew)) {
            delete doc;
            return nullptr;
        }
        QPointer<TTestDocForm> form = LastForm(before);
        // Number and date are left as typed text in the edits. They reach the journal record when
        // the form commits its edits, so a test that needs the date earlier has to call
        // CommitEdits itself, as TaxSide does.
        Type(form, "ctDBEditDocNum", number);
        Type(form, "ctDBEditDocDate", date);
        return form;
    }
    static void Type(TTestDocForm* form, const char* name, const QString& text)
    {
        // The edit is found by object name, so renaming it in the form breaks the tests at run
        // time and not at compile time. The assertion leaves this helper only; the calling test
        // goes on.
        auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(edit) << name;
        edit->setText(text);
        // setText resets the edit's modified flag, so the flag is set afterwards; in the other
        // order the text would look untouched. No editingFinished is emitted here, which is the
        // difference from Exit further down.
        edit->setModified(true);
    }
    static void AddFormRow(TTestDocForm* form, double sum)
    {
        // The add command belongs to the grid page, and its enabled state is refreshed by the idle
        // step. Offscreen no event loop runs that step, so the page is switched and the step
        // called by hand, in this order.
        form->ctPageControl->setCurrentIndex(form->GridPageIndex);
        form->ApplicationEvents1Idle();
        // Triggering a disabled action silently does nothing, and the sum would then land in
        // whatever row is current. The assertion stops the helper before that.
        ASSERT_TRUE(form->cmdCustomAddElement->isEnabled());
        form->cmdCustomAddElement->trigger();
        // The add command leaves the new row current, already filled with proposed accounts where
        // the operation has them; only the sum is set here and the row posted, which lets the form
        // total it.
        form->Document->Rows->Edit();
        form->Document->Rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
        form->Document->Rows->Post();
        // Back to the first page. A test that wants a grid command after adding rows must switch
        // to the grid page again and run an idle step.
        form->ctPageControl->setCurrentIndex(0);
    }
    // An operation of the test kind: its accounts by side and flags; its id.
    int Operation(const QString& name, const QVariantMap& values)
    {
        // The name and the ELEMENT_ and DEL_ marks are written over whatever the caller passed,
        // but a given OWNER_ is kept. Thus a test can make an operation of another document kind,
        // or a sub-operation whose owner is itself an operation.
        QVariantMap row = values;
        row.insert(QStringLiteral("DESCR_"), name);
        row.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
        row.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
        if (!row.contains(QStringLiteral("OWNER_")))
            row.insert(QStringLiteral("OWNER_"), this->Host().KindId(kKind));
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), row);
    }
    // Chooses an operation in the form's list, as the user does.
    static void ChooseOperation(TTestDocForm* form, const QString& name)
    {
        // Operations are found by their visible text, so names must be unique within a database
        // that keeps its records between tests; hence the serial numbers in the names.
        QComboBox* combo = form->ctEnumChoiceFrameHOper->ctDBComboBox;
        const int index = combo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex doesn't emit activated, the signal of a user's choice, so it is sent by
        // hand. It goes out even if the index stays the same, which lets OperationOnTheForm choose
        // one operation twice.
        emit combo->activated(index);
    }
    // Account codes are passed with their leading space, as in " 84.02". Tests that depend on an
    // account compare the id with 0 first, as a missing account would otherwise pass for "no
    // account".
    static int Acc(const char* code) { return AccountIdByCode(QString::fromUtf8(code)); }
    // Presses a button as a user could: false means that it is missing or disabled and nothing
    // happened. True means that it was clicked and not that the command succeeded; in
    // PanelsAgreement the press returns true although the write is refused.
    static bool Press(TTestDocForm* form, const char* button)
    {
        // Button states are brought up to date by the idle step, so without this call the press
        // would be judged by the state before the last change.
        form->ApplicationEvents1Idle();
        auto* b = form->findChild<QPushButton*>(QString::fromLatin1(button));
        if (!b || !b->isEnabled())
            return false;
        b->click();
        return true;
    }
};

using DocFormFb = DocForm<false>;
using DocFormDbf = DocForm<true>;

}  // namespace

// Checks the key table in both directions: each listed key must lead back to the class it is
// listed under, and the totals guard against a key added, lost or listed twice. A new form key
// means changing the two counts here on purpose.
TEST(DocumentFormFactory, EveryKeyLeadsToItsFormClass)
{
    QSet<QString> keys;
    int count = 0;
    for (const auto& entry : TFormDocumentFactory::KeyTable())
        for (const QString& key : entry.second) {
            // The set drops repeats while the counter doesn't, so a key listed twice leaves count
            // above keys.size(). That tells a duplicate apart from a key that is simply missing.
            keys.insert(key);
            ++count;
            EXPECT_EQ(TFormDocumentFactory::ClassOfKey(key), entry.first);
        }
    EXPECT_EQ(count, 78);
    EXPECT_EQ(keys.size(), 78) << "no key belongs to two classes";
    EXPECT_EQ(TFormDocumentFactory::KeyTable().size(), 39);
    // Chosen where key and class differ in number, such as etD1303DocForm leading to
    // TD1301DocForm, and where the answer is none. The last pair shows that the lookup minds upper
    // and lower case.
    const struct
    {
        const char* Key;
        const char* Class;
    } cases[] = {
        {"etEntriesDocForm", "TEntriesDocForm"}, {"etD0101DocForm", "TD1301DocForm"},
        {"etD1303DocForm", "TD1301DocForm"},     {"etD0109DocForm", "TD0102DocForm"},
        {"etD0806DocForm", "TD0801DocForm"},     {"etD1501DocForm", "TD1401DocForm"},
        {"etD2103DocForm", "TD2001DocForm"},     {"etD2603DocForm", "TD2301DocForm"},
        {"etD2208DocForm", "TD2208DocForm"},     {"etD2601DocForm", "TD2601DocForm"},
        {"etD0604DocForm", ""},                  {"etD0702DocForm", ""},
        {"etDocForm", ""},                       {"etd0601docform", ""},
    };
    // An expected "" also matches a null string, because QString treats the two as equal in
    // comparison; the test doesn't fix which of them a failed lookup returns.
    for (const auto& c : cases)
        EXPECT_EQ(TFormDocumentFactory::ClassOfKey(QString::fromLatin1(c.Key)), QString::fromLatin1(c.Class)) << c.Key;
    // The form key of the kinds the table names.
    EXPECT_EQ(QStringLiteral("et") + DocumentFormCode(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ")) + QStringLiteral("DocForm"),
              QStringLiteral("etD0601DocForm"));
}

// Two ways to get no form are kept apart: a key outside the table returns null without a word,
// while a key whose class is in the table but not registered returns null and tells the user. The
// second half needs TD2208DocForm to stay unregistered in this program.
TEST(DocumentFormFactory, AnUnknownKeyIsSilentAndAMissingClassSaysSo)
{
    // One answer is queued for the whole test. The first call must not use it up, which the empty
    // list of questions confirms.
    TScriptedMessageBoxes boxes({IDOK});
    EXPECT_EQ(FormDocumentFactory().CreateDocumentForm(QStringLiteral("etDocForm"), nullptr, QStringLiteral("Документ"), 0,
                                                       nullptr),
              nullptr);
    EXPECT_TRUE(boxes.Asked().empty());
    EXPECT_EQ(FormDocumentFactory().CreateDocumentForm(QStringLiteral("etD2208DocForm"), nullptr,
                                                       QStringLiteral("Документ: Выписка"), 0, nullptr),
              nullptr);
    // ASSERT, because the next lines index the first message. The text has to carry the document
    // title handed to the factory, so the user knows which document couldn't be opened.
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("недоступен"))) << boxes.Asked()[0].Text.toStdString();
    EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("Документ: Выписка")));
}

// Runs the combinations of requested mode and rights through OpenDocumentForm, on a plain, a
// posted, a new and a vanished document. Besides whether a form opens, it checks the mode the
// document ends up in, the enabled state of the controls, the window title and the fields a new
// journal record starts with.
template <typename T>
void OpeningModes(T& t)
{
    const int plain = t.StoredDocument(QStringLiteral("ПТ-101"), QDate(2024, 6, 3));
    const int posted = t.StoredDocument(QStringLiteral("ПТ-102"), QDate(2024, 6, 3), true);
    struct TCase
    {
        const char* Name;
        int Id;  // 0: a new document; -5: a document that is gone
        // The mode asked for. It may differ from OpenMode below: an edit without the write right
        // is turned into a view.
        int Mode;
        // Answers of the two right hooks, the same for whatever name they are asked about.
        bool Read, Write;
        bool Opened;
        // The mode the document holds after a successful opening. Refused cases carry a value too,
        // but the loop moves on before comparing it.
        int OpenMode;
        // Not the same as view mode: the posted document stays in domEdit and is read-only all the
        // same. A check of OpenMode alone would miss that.
        bool ReadOnly;
        // Null means that nothing may be said, which includes a silent refusal: without the read
        // right the document simply doesn't open.
        const char* Message;
    };
    const TCase cases[] = {
        {"edit", plain, domEdit, true, true, true, domEdit, false, nullptr},
        {"edit of a posted document", posted, domEdit, true, true, true, domEdit, true, nullptr},
        {"edit without the write right", plain, domEdit, true, false, true, domView, true, nullptr},
        {"view", plain, domView, true, true, true, domView, true, nullptr},
        {"no read right", plain, domEdit, false, true, false, domEdit, false, nullptr},
        {"new", 0, domNew, true, true, true, domNew, false, nullptr},
        {"new without the write right", 0, domNew, true, false, false, domNew, false,
         "Вы не имеете прав изменения информации!"},
        {"a document that is gone", -5, domEdit, true, true, false, domEdit, false,
         "Ошибка доступа к документу!\rОбновите выборку!"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The hook refers to the current case and is replaced in the next round, so forms of one
        // case must be gone before the next case begins; the delete at the end of the loop sees to
        // it.
        t.Console().ReadRightHook = [&c](const QString&) { return c.Read; };
        t.Console().WriteRightHook = [&c](const QString&) { return c.Write; };
        t.Console().DefaultLegalEntityId = t.Entity();
        // An answer is queued in each round whether or not a message is due. Where none is, the
        // unused answer is discarded below so that it doesn't count as a question that failed to
        // come.
        TScriptedMessageBoxes boxes({IDOK});
        // The marker -5 is turned into 999999, an id that no stored document of the test has.
        TDocument* doc = c.Id == 0 ? new TDocument(nullptr, kKind, 0, true, false) : t.Stored(c.Id == -5 ? 999999 : c.Id);
        // Holds for the vanished document too: the object loads with an empty journal record, and
        // it is OpenDocumentForm that notices and refuses.
        ASSERT_TRUE(doc->Loaded);
        const bool opened = OpenDocumentForm(doc, c.Mode);
        EXPECT_EQ(opened, c.Opened);
        if (c.Message) {
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].Text, QString::fromUtf8(c.Message));
        } else {
            EXPECT_TRUE(boxes.Asked().empty());
            boxes.DiscardPending();
        }
        if (!opened) {
            // A refused opening leaves the document with the caller. After a successful one it
            // must not be deleted here, because the form has it.
            delete doc;
            continue;
        }
        // No list of earlier windows is needed, since each round deletes its form before the next
        // one opens.
        QPointer<TTestDocForm> form = LastForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Document, doc);
        EXPECT_EQ(doc->OpenMode, c.OpenMode);
        EXPECT_EQ(form->FormKey, kKey);
        EXPECT_EQ(form->HeaderReadOnly(), c.ReadOnly);
        EXPECT_EQ(form->ctDBEditDocNum->isEnabled(), !c.ReadOnly);
        form->ApplicationEvents1Idle();
        EXPECT_EQ(form->cmdCustomMakeActions->isEnabled(), !c.ReadOnly);
        // Put as "not both" because a document that may be edited can also have the write command
        // off when there is nothing to write. What may not happen is an enabled write on a
        // read-only form.
        EXPECT_FALSE(form->cmdCustomElementWrite->isEnabled() && c.ReadOnly);
        const QString number = DataLayer::ValueText(doc->JournalValue(QStringLiteral("_DOCNUM_"))).trimmed();
        const QDate date = doc->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
        // The title is rebuilt from the record and not from the typed values. For the plain
        // document it ends in " [ N ПТ-101 от 03.06.2024 ]". The number is trimmed because the
        // column may hand it back padded.
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Документ: ") + doc->KindTitle + QStringLiteral(" [ N ") + number +
                                           QStringLiteral(" от ") + date.toString(DnShortDateFormat) + QStringLiteral(" ]"));
        if (c.Id == 0) {
            // A new document's window carries id 0 in its name until the first write;
            // WriteAndDuplicate checks that the name then changes to the real id.
            EXPECT_EQ(form->objectName(), QStringLiteral("DOCUMENT_0_"));
            EXPECT_EQ(date, QDate::currentDate());
            EXPECT_EQ(RefIdOf(doc->JournalValue(QStringLiteral("_IDURL_"))), t.Entity());
            EXPECT_EQ(RefIdOf(doc->JournalValue(QStringLiteral("_IDCODE_"))), doc->KindId);
            EXPECT_EQ(DataLayer::ValueText(doc->JournalValue(QStringLiteral("_ISPOST_"))).trimmed(), QStringLiteral("0"));
        } else {
            EXPECT_EQ(form->objectName(), QStringLiteral("DOCUMENT_%1_").arg(c.Id));
            EXPECT_EQ(doc->Rows->RecordCount(), 2);
        }
        // The form is deleted inside the round, so the next LastForm call can't find it and the
        // rights of the next case don't apply to it.
        delete form.data();
    }
}

TEST_F(DocFormFb, OpensInEveryModeWithTheRights) { OpeningModes(*this); }
TEST_F(DocFormDbf, OpensInEveryModeWithTheRights) { OpeningModes(*this); }

// Follows one new document from typed edits to stored records. The form is filled and written by
// its OK button, then the document is loaded again and its journal record, header and rows are
// compared with what was typed and with what the write must stamp.
template <typename T>
void WriteThroughTheForm(T& t)
{
    // No answers are queued, as a complete document must be written without a question. The list
    // of questions is checked right after the press, so that a refusal shows its text in the
    // failure.
    TScriptedMessageBoxes boxes;
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-7"), QStringLiteral("05.06.2024"));
    ASSERT_TRUE(form);
    // The two sums are picked to give a round total: 120.25 + 79.75 = 200.00, which the journal
    // record must hold as _DOCSUM_ although the test never types it.
    t.AddFormRow(form, 120.25);
    t.AddFormRow(form, 79.75);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdCustomMakeActions->isEnabled() && form->ctPageControl->currentIndex() == form->RowPageIndex);
    ASSERT_TRUE(t.Press(form, "ctBitBtnOK"));
    EXPECT_EQ(form->Checks, 1) << "the form's own write runs the checks first";
    EXPECT_TRUE(boxes.Asked().empty()) << (boxes.Asked().empty() ? "" : boxes.Asked()[0].Text.toStdString());
    // Read after the write, when the journal record has its id; the links of the header and the
    // rows are compared with this number.
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    ASSERT_GT(id, 0);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdCustomElementWrite->isEnabled()) << "nothing left to write";
    EXPECT_EQ(form->windowTitle().contains(QStringLiteral("[ N ПТ-7 от 05.06.2024 ]")), true)
        << form->windowTitle().toStdString();

    // A second document object reads the database, so the checks below can't be satisfied by
    // values that exist just in the form's memory.
    std::unique_ptr<TDocument> stored(t.Stored(id));
    ASSERT_EQ(stored->JournalRecord->RecordCount(), 1);
    EXPECT_EQ(DataLayer::ValueText(stored->JournalValue(QStringLiteral("_DOCNUM_"))).trimmed(), QStringLiteral("ПТ-7"));
    EXPECT_EQ(stored->JournalValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 6, 5));
    EXPECT_DOUBLE_EQ(stored->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 200.0);
    EXPECT_EQ(stored->JournalValue(QStringLiteral("_INPDATE_")).toDate(), QDate::currentDate());
    EXPECT_FALSE(DataLayer::ValueText(stored->JournalValue(QStringLiteral("_DOCTIME_"))).trimmed().isEmpty());
    ASSERT_EQ(stored->Header->RecordCount(), 1);
    // Header and rows point to the journal record through _CONNECT_. A wrong link would leave them
    // stored but out of reach when the document is next opened.
    EXPECT_EQ(RefIdOf(stored->HeaderValue(QStringLiteral("_CONNECT_"))), id);
    ASSERT_EQ(stored->Rows->RecordCount(), 2);
    for (stored->Rows->ctClientDataSet1->First(); !stored->Rows->ctClientDataSet1->Eof(); stored->Rows->ctClientDataSet1->Next())
        EXPECT_EQ(RefIdOf(stored->Rows->GetFieldValue(QStringLiteral("_CONNECT_"))), id);

}

TEST_F(DocFormFb, WritesEveryPartWithStampsAndLinks) { WriteThroughTheForm(*this); }
TEST_F(DocFormDbf, WritesEveryPartWithStampsAndLinks) { WriteThroughTheForm(*this); }

// Writes one document, then tries a second with the same number, date and legal entity. The
// refusal must store no part of the second, keep its typed row, put a fresh number into the edit
// and release the numbering lock; a second press then succeeds with that number.
template <typename T>
void WriteAndDuplicate(T& t)
{
    TScriptedMessageBoxes boxes;
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-8"), QStringLiteral("05.06.2024"));
    ASSERT_TRUE(form);
    t.AddFormRow(form, 120.25);
    // The first form stays open after its write, so the second one really competes with a live
    // window and must not be merged with it.
    ASSERT_TRUE(t.Press(form, "ctBitBtnOK"));
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    // The same number on the same day for the same legal entity: refused, nothing stored, a new
    // proposal in the field, the numbering lock free again.
    EXPECT_EQ(form->objectName(), QStringLiteral("DOCUMENT_%1_").arg(id)) << "the written document's window is known by its id";
    QPointer<TTestDocForm> second = t.NewForm(QStringLiteral("ПТ-8"), QStringLiteral("05.06.2024"));
    ASSERT_TRUE(second);
    ASSERT_NE(second.data(), form.data()) << "a new document gets a window of its own";
    t.AddFormRow(second, 10);
    // One answer for one refusal. If the second press below were refused as well, the count of
    // questions would no longer be 1.
    boxes.Queue(IDOK);
    ASSERT_TRUE(t.Press(second, "ctBitBtnOK"));
    // The duplicate depends on number, date and legal entity together, so these values are printed
    // on failure: they show which of them kept the second document from being taken for a
    // duplicate.
    ASSERT_EQ(boxes.Asked().size(), 1u)
        << DataLayer::ValueText(second->Document->JournalValue(QStringLiteral("_DOCNUM_"))).toStdString() << " "
        << second->Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate().toString().toStdString() << " "
        << RefIdOf(second->Document->JournalValue(QStringLiteral("_IDURL_"))) << " "
        << RefIdOf(second->Document->JournalValue(QStringLiteral("_ID_"))) << " first " << id;
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Такой номер документа уже существует!"));
    const int refusedId = RefIdOf(second->Document->JournalValue(QStringLiteral("_ID_")));
    // The three parts are checked one by one, because a write broken off halfway could leave a
    // header or rows without a journal record.
    std::unique_ptr<TDocument> absent(t.Stored(refusedId));
    EXPECT_EQ(absent->JournalRecord->RecordCount(), 0);
    EXPECT_EQ(absent->Header->RecordCount(), 0);
    EXPECT_EQ(absent->Rows->RecordCount(), 0);
    // The proposal is compared with the stored number later on, so it is taken from the edit now,
    // before the second press can change the text.
    const QString proposal = second->ctDBEditDocNum->text();
    EXPECT_FALSE(proposal.isEmpty());
    EXPECT_NE(proposal, QStringLiteral("ПТ-8"));
    EXPECT_EQ(second->Document->Rows->RecordCount(), 1) << "the typed row is kept";
    // Being able to take the lock proves that the refusal gave it back. It has to be released at
    // once, because the next press takes the lock of the same document kind itself.
    ASSERT_TRUE(t.Console().AcquireDocumentLock(second->Document->KindId)) << "the numbering lock is free";
    t.Console().ReleaseDocumentLock(second->Document->KindId);
    // With the proposal the document is written.
    ASSERT_TRUE(t.Press(second, "ctBitBtnOK"));
    EXPECT_EQ(boxes.Asked().size(), 1u);
    std::unique_ptr<TDocument> now(t.Stored(RefIdOf(second->Document->JournalValue(QStringLiteral("_ID_")))));
    EXPECT_EQ(now->JournalRecord->RecordCount(), 1);
    EXPECT_EQ(DataLayer::ValueText(now->JournalValue(QStringLiteral("_DOCNUM_"))).trimmed(), proposal);
    EXPECT_EQ(now->Rows->RecordCount(), 1);
}

// A written new document's window is known by its id; a second new document with the same number
// is refused under the numbering lock.
TEST_F(DocFormFb, WritesUnderTheNumberingLockAndRefusesADuplicate) { WriteAndDuplicate(*this); }
TEST_F(DocFormDbf, WritesUnderTheNumberingLockAndRefusesADuplicate) { WriteAndDuplicate(*this); }

// Feeds the date and sum edits text that can't be stored. Each case expects one message naming the
// text, a failed write, no journal record and the text still in the edit. The cases fall into
// three groups: not a value, too large a number, and a number outside the column's range.
template <typename T>
void RefusedInput(T& t)
{
    // Both bounds of the column are tried, and they are not symmetrical: the largest value is
    // 999999999999.00 but the smallest is -99999999999.00, one digit shorter. So -100000000000 is
    // refused for being one below the bound, while the same amount without its sign would fit.
    const struct
    {
        const char* Edit;
        const char* Text;
        const char* Message;
    } cases[] = {
        {"ctDBEditDocDate", "31.02.2024", "Неверная дата: \"31.02.2024\"!"},
        {"ctDBEditDocDate", "завтра", "Неверная дата: \"завтра\"!"},
        {"ctDBEditDocSum", "12а", "Неверное число: \"12а\"!"},
        {"ctDBEditDocSum", "1e20", "Слишком большое число: \"1e20\"!"},
        {"ctDBEditDocSum", "99999999999999", "Слишком большое число: \"99999999999999\"!"},
        // Beyond the column's bounds the data set would refuse the value with an error.
        {"ctDBEditDocSum", "5000000000000", "Число вне допустимого диапазона: \"5000000000000\" (не более 999999999999.00)!"},
        {"ctDBEditDocSum", "-100000000000", "Число вне допустимого диапазона: \"-100000000000\" (не менее -99999999999.00)!"},
    };
    // A new form for each case, so that an edit refused in one case can't cause the refusal
    // expected in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TScriptedMessageBoxes boxes({IDOK});
        QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-900"), QStringLiteral("07.06.2024"));
        ASSERT_TRUE(form);
        // Typed over what NewForm has put there. The number and, in the sum cases, the date stay
        // valid, so the edit under test is the one thing to complain about.
        t.Type(form, c.Edit, QString::fromUtf8(c.Text));
        // The command is called directly and not through Press, because the test needs its result:
        // Press would report the click and hide the refusal.
        EXPECT_FALSE(form->cmdCustomElementWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QString::fromUtf8(c.Message));
        const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
        std::unique_ptr<TDocument> stored(t.Stored(id));
        EXPECT_EQ(stored->JournalRecord->RecordCount(), 0) << "nothing written";
        EXPECT_EQ(form->findChild<QLineEdit*>(QString::fromLatin1(c.Edit))->text(), QString::fromUtf8(c.Text))
            << "the typed text stays for correction";
        delete form.data();
    }
}

TEST_F(DocFormFb, RefusesTextThatIsNoValue) { RefusedInput(*this); }
TEST_F(DocFormDbf, RefusesTextThatIsNoValue) { RefusedInput(*this); }

// A form deleted while its number or date edit has the focus: the edit leaves without reading the
// document the form has already let go (it crashed in the number's leaving check).
template <typename T>
void DeletedWithAFocusedEdit(T& t)
{
    // Both edits run a check when they are left, so each is tried with a form of its own.
    for (const char* name : {"ctDBEditDocNum", "ctDBEditDocDate"}) {
        SCOPED_TRACE(name);
        QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-901"), QStringLiteral("07.06.2024"));
        ASSERT_TRUE(form);
        // A widget gets the real focus only inside a shown and active window, and the window
        // events must be handled before and after setFocus. If the later assertion on the focus
        // fails, the deletion below would prove nothing.
        form->show();
        form->activateWindow();
        QApplication::processEvents();
        auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(edit);
        edit->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        // Destroying the form takes the focus from the edit, and that leaving is the moment under
        // test. The events handled afterwards would bring to light any delayed call aimed at the
        // deleted form.
        delete form.data();
        QApplication::processEvents();
        EXPECT_TRUE(form.isNull());
    }
}

TEST_F(DocFormFb, DeletedWithAFocusedEdit) { DeletedWithAFocusedEdit(*this); }
TEST_F(DocFormDbf, DeletedWithAFocusedEdit) { DeletedWithAFocusedEdit(*this); }

// An over-long text is refused once: the message taking the focus from the edit (as a real message
// box does) is no second attempt. Escape in the edit brings the stored value back, and leaving the
// edit then says nothing more; Escape where nothing is being typed closes the form, asking about
// what is not written.
template <typename T>
void EscapeGivesTypingUpAndCloses(T& t)
{
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-902"), QStringLiteral("07.06.2024"));
    ASSERT_TRUE(form);
    form->show();
    form->activateWindow();
    QApplication::processEvents();
    // The comment edit is the one being refused; the number edit is there as another place for the
    // focus to go.
    QLineEdit* edit = form->ctDBEditDocDescrInJournal;
    QLineEdit* other = form->ctDBEditDocNum;
    ASSERT_TRUE(edit->isEnabled());
    // The value before typing, which Escape has to bring back.
    const QString stored = edit->text();
    QStringList said;
    int closing = 0;
    // A presenter of the test's own is used because the scripted one just answers. This one also
    // moves the focus while the message is up, which makes the refused edit receive a leave event
    // in the middle of its own check. The earlier presenter is kept to be put back.
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([&](const TMessageBoxRequest& r) {
        said << r.Text;
        // The closing question is counted and answered No, so the form closes without writing. Any
        // other message falls through to the lines that steal the focus.
        if (r.Text == QStringLiteral("Сохранить изменения?")) {
            ++closing;
            return int(IDNO);
        }
        other->setFocus();
        return int(IDOK);
    });
    edit->setFocus();
    // 600 letters sent as key presses, so the edit's own key handling runs and the text counts as
    // typed; the message then confirms that this is more than the column takes.
    QTest::keyClicks(edit, QString(600, QLatin1Char('x')));
    QTest::keyClick(edit, Qt::Key_Return);
    // Exactly one message: a second one would mean that losing the focus to the message box had
    // started the check again.
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("Слишком длинный текст"))) << said[0].toStdString();
    EXPECT_EQ(QApplication::focusWidget(), edit) << "the refused edit keeps the focus";

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), stored) << "Escape brings the stored value back";
    EXPECT_FALSE(edit->isModified());
    ASSERT_TRUE(form) << "Escape in a typed edit gives the typing up and leaves the form open";
    // The edit is left after Escape has restored it. The number of messages must stay at 1, or the
    // given-up text would still be checked.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();

    QTest::keyClick(other, Qt::Key_Escape);
    QApplication::processEvents();
    // processEvents alone doesn't carry out deleteLater calls made at this level, so deferred
    // deletions are sent explicitly; without this line a form closed that way would still exist
    // for the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The test's presenter refers to local variables of this function, so the saved one is put
    // back before the final checks.
    SetMessageBoxPresenter(previous);
    EXPECT_EQ(closing, 1) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(form.isNull()) << "Escape closes the form";
    // Does nothing when the form has closed as expected, since the guarded pointer is then null;
    // it cleans up when the expectation above has failed.
    delete form.data();
}

TEST_F(DocFormFb, EscapeGivesTypingUpAndClosesTheForm) { EscapeGivesTypingUpAndCloses(*this); }
TEST_F(DocFormDbf, EscapeGivesTypingUpAndClosesTheForm) { EscapeGivesTypingUpAndCloses(*this); }

// Takes a document through typing, writing, posting from the form, unposting outside it, posting
// again and a last read-only opening. After each turn the posted flag and the entries are read
// from the database, so the form's view and the stored state are compared throughout.
template <typename T>
void PostUnpostPostAgain(T& t)
{
    TScriptedMessageBoxes boxes;
    // Posting can fail with a message box and without any other sign. This turns each recorded
    // message into a test failure carrying its caption and text.
    const auto report = [&boxes] {
        for (const auto& a : boxes.Asked())
            ADD_FAILURE() << a.Caption.toStdString() << ": " << a.Text.toStdString();
    };
    // Reads the posted flag through a fresh load: "1" for posted, "0" for not. The form's own copy
    // may be gone by then.
    const auto state = [&t](int id) {
        std::unique_ptr<TDocument> d(t.Stored(id));
        return DataLayer::ValueText(d->JournalValue(QStringLiteral("_ISPOST_"))).trimmed();
    };
    // A receipt of services: the operation proposes the rows' accounts; its template makes the
    // entries (rows of the same accounts merge into one).
    const int debit = t.Acc(" 84.02"), credit = t.Acc(" 84.01");
    ASSERT_GT(debit, 0);
    ASSERT_GT(credit, 0);
    // The operation is chosen by name and its record outlives the test, so each run needs a name
    // not used before.
    static int serial = 0;
    const QString name = QStringLiteral("Поступление %1").arg(++serial);
    // The operation carries both accounts and the flags that show the debit and credit sides,
    // which is what makes a new row receive 84.02 and 84.01 in the checks below.
    const int operation = t.Operation(name, {{QStringLiteral("IDACCBS_"), debit},
                                             {QStringLiteral("IDACCKS_"), credit},
                                             {QStringLiteral("ISBALGVIS_"), QStringLiteral("1")},
                                             {QStringLiteral("ISCORGVIS_"), QStringLiteral("1")},
                                             {QStringLiteral("ISUSLUGA_"), QStringLiteral("1")}});
    // The entry template is tied to the operation by OWNER_. Its accounts are named by formulas
    // and not by ids, so the entry is expected with the accounts of the rows; this is why the
    // rows' accounts are checked before anything is posted.
    ASSERT_GT(t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), operation},
                                                                      {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                      {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                      {QStringLiteral("DESCR_"), QStringLiteral("Проводка")},
                                                                      {QStringLiteral("ISLOCAL_"), QStringLiteral("1")},
                                                                      {QStringLiteral("ALGORITM_"), QStringLiteral("ДОК.СУМ.")},
                                                                      {QStringLiteral("SHACCDT_"), QStringLiteral("СчТЧ")},
                                                                      {QStringLiteral("SHACCCT_"), QStringLiteral("КСчТЧ")}}),
              0);
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-50"), QStringLiteral("10.06.2024"));
    ASSERT_TRUE(form);
    // Chosen before the first row is added, because the accounts are given to a row as it is
    // created.
    t.ChooseOperation(form, name);
    t.AddFormRow(form, 300);
    EXPECT_EQ(RefIdOf(form->Document->Rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), debit);
    EXPECT_EQ(RefIdOf(form->Document->Rows->GetFieldValue(QStringLiteral("_IDACCKS_"))), credit);
    ASSERT_TRUE(t.Press(form, "ctBitBtnOK"));
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    ASSERT_GT(id, 0);
    // "Провести" with unwritten changes writes first (the form's own write), then posts and closes.
    t.AddFormRow(form, 50);
    // The earlier OK has already raised the counter, so the starting value is noted and the
    // difference compared.
    const int checks = form->Checks;
    ASSERT_TRUE(t.Press(form, "ctBitBtnPost"));
    report();
    // Posting closes the form, and the form may by then be deleted or just hidden. Both are
    // accepted: a hidden one is checked and removed so that the later LastForm finds the right
    // window.
    if (form) {
        EXPECT_EQ(form->Checks, checks + 1);
        EXPECT_FALSE(form->isVisible()) << "a posted document's form closes";
        delete form.data();
    }
    EXPECT_EQ(state(id), QStringLiteral("1"));
    {
        std::unique_ptr<TDocument> d(t.Stored(id));
        EXPECT_EQ(d->Rows->RecordCount(), 2) << "the row added before posting was written";
        EXPECT_DOUBLE_EQ(d->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 350.0);
    }
    // Rows of 300 and 50 with the same two accounts give a single entry of 350.00, written as
    // debit>credit:sum. The closing P stands on the entries of a posted document; after unposting
    // no entry may have it.
    EXPECT_EQ(EntriesText(id), QStringLiteral("%1>%2:350.00:P").arg(debit).arg(credit));

    // Unposted elsewhere (the journal's command), then opened for editing and posted again.
    {
        // Unposting goes through a separate document object, closed at the end of the block, so
        // the reopening below must read the changed flag from the database.
        std::unique_ptr<TDocument> d(t.Stored(id));
        ASSERT_TRUE(d->Post(false));
    }
    report();
    EXPECT_EQ(state(id), QStringLiteral("0"));
    EXPECT_FALSE(EntriesText(id).contains(QLatin1Char('P'))) << EntriesText(id).toStdString();
    TDocument* doc = t.Stored(id);
    ASSERT_TRUE(OpenDocumentForm(doc, domEdit));
    form = LastForm();
    ASSERT_TRUE(form);
    // The flag is back to "0", so the same id that would open read-only when posted can be edited
    // again.
    EXPECT_FALSE(form->HeaderReadOnly());
    ASSERT_TRUE(t.Press(form, "ctBitBtnPost"));
    report();
    EXPECT_EQ(state(id), QStringLiteral("1"));
    // The same single entry as after the first posting. Entries left behind by the unposting would
    // show here as a second entry or a doubled sum.
    EXPECT_EQ(EntriesText(id), QStringLiteral("%1>%2:350.00:P").arg(debit).arg(credit));
    if (form)
        delete form.data();

    // A posted document opens read-only: nothing to post from the form.
    doc = t.Stored(id);
    ASSERT_TRUE(OpenDocumentForm(doc, domEdit));
    form = LastForm();
    // Press reports false because the buttons are disabled. The form did open, in edit mode; it is
    // the posted flag that locks it.
    EXPECT_FALSE(t.Press(form, "ctBitBtnPost"));
    EXPECT_FALSE(t.Press(form, "ctBitBtnOK"));
}

TEST_F(DocFormFb, TypedWrittenPostedUnpostedAndPostedAgain) { PostUnpostPostAgain(*this); }
TEST_F(DocFormDbf, TypedWrittenPostedUnpostedAndPostedAgain) { PostUnpostPostAgain(*this); }

// The business operation decides the frames shown, the side checks and the accounts proposed; the
// same operation chosen again changes nothing, a forced change asks about the rows first.
template <typename T>
void OperationOnTheForm(T& t)
{
    // Three different accounts, so that each check below can tell whether a value came from the
    // operation's debit, its credit, its additional account or the user.
    const int a8401 = t.Acc(" 84.01"), a8402 = t.Acc(" 84.02"), a8403 = t.Acc(" 84.03");
    ASSERT_TRUE(a8401 && a8402 && a8403);
    static int serial = 0;
    const QString full = QStringLiteral("Полная %1").arg(++serial), empty = QStringLiteral("Пустая %1").arg(serial);
    // The operation sets all that the form reads here: accounts for the header's debit and credit,
    // one that goes to the journal's _IDACCOPER_, flags that show both sides, and the flag after
    // which VATByOperation is on.
    t.Operation(full, {{QStringLiteral("IDACCBS_"), a8402},
                       {QStringLiteral("IDACCKS_"), a8401},
                       {QStringLiteral("IDACCFKS_"), a8403},
                       {QStringLiteral("ISBALGVIS_"), QStringLiteral("1")},
                       {QStringLiteral("ISCORGVIS_"), QStringLiteral("1")},
                       {QStringLiteral("ISCNTNDS_"), QStringLiteral("1")}});
    // An operation with no accounts and no flags, used at the end to show that the form takes back
    // what the full one had set.
    t.Operation(empty, {});
    const QString foreign = QStringLiteral("Чужая %1").arg(serial);
    // Owned by another document kind, so it must not appear in this form's list.
    t.Operation(foreign, {{QStringLiteral("OWNER_"), t.Host().KindId(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"))}});
    TScriptedMessageBoxes boxes;
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-70"), QStringLiteral("11.06.2024"));
    ASSERT_TRUE(form);
    TDocument* d = form->Document;
    // Short readers for header and row references. They read the record at the time of the call,
    // so the same lambda shows the value before and after a change.
    auto head = [d](const char* key) { return RefIdOf(d->HeaderValue(QString::fromLatin1(key))); };
    auto row = [d](const char* key) { return RefIdOf(d->Rows->GetFieldValue(QString::fromLatin1(key))); };
    EXPECT_EQ(form->ctEnumChoiceFrameHOper->ctDBComboBox->findText(foreign), -1) << "only the kind's operations";
    // Without an operation no side is shown or checked.
    EXPECT_TRUE(form->ctAnalitFrameBS->isHidden());
    // isHidden reports whether the frame itself was hidden. isVisible would be false for
    // everything here, because this test never shows the form.
    EXPECT_TRUE(form->ctAnalitFrameEltKS->isHidden());
    EXPECT_FALSE(d->CheckHeaderBS || d->CheckHeaderKS || d->CheckRowsBS || d->CheckRowsKS);
    EXPECT_FALSE(form->VATByOperation);

    t.ChooseOperation(form, full);
    EXPECT_TRUE(boxes.Asked().empty()) << "no rows: nothing to ask";
    EXPECT_FALSE(form->ctAnalitFrameBS->isHidden());
    EXPECT_FALSE(form->ctAnalitFrameKS->isHidden());
    EXPECT_TRUE(form->ctAnalitFrameDS->isHidden()) << "the operation does not show the additional side";
    EXPECT_FALSE(form->ctAnalitFrameEltBS->isHidden());
    // Showing a side and checking it go together, for the header and for the rows. A side that is
    // shown but not checked would let a document with an empty account be written.
    EXPECT_TRUE(d->CheckHeaderBS && d->CheckHeaderKS && d->CheckRowsBS && d->CheckRowsKS);
    EXPECT_FALSE(d->CheckHeaderDS || d->CheckRowsDS);
    EXPECT_EQ(head("_IDACCBS_"), a8402);
    EXPECT_EQ(head("_IDACCKS_"), a8401);
    EXPECT_EQ(RefIdOf(d->JournalValue(QStringLiteral("_IDACCOPER_"))), a8403);
    EXPECT_TRUE(form->VATByOperation);

    // The user's own debit account and no credit one: a new row takes the header's accounts and the
    // operation fills only the side still empty.
    SetValue(d->Header, "_IDACCBS_", cds::Value(a8403));
    // With debit 84.03 and credit 0 in the header, the new row must get 84.03 from the header and
    // 84.01 from the operation. That shows the order: header first, operation for what is still 0.
    SetValue(d->Header, "_IDACCKS_", cds::Value(0));
    t.AddFormRow(form, 10);
    EXPECT_EQ(row("_IDACCBS_"), a8403);
    EXPECT_EQ(row("_IDACCKS_"), a8401);

    // The same operation again: no question, nothing replaced.
    t.ChooseOperation(form, full);
    // There is a row now, so a real change of operation would ask about it. No question and a
    // header debit still at 84.03 show that the repeated choice was recognised as no change.
    EXPECT_TRUE(boxes.Asked().empty());
    EXPECT_EQ(head("_IDACCBS_"), a8403);

    // Forced: Cancel and No keep the rows; the operation's accounts replace the header's.
    boxes.Queue(IDCANCEL);
    // A forced call behaves like a changed operation even though it is the same one. Refusing to
    // clear the rows doesn't stop the rest: the header's debit goes from 84.03 back to the
    // operation's 84.02.
    form->HOperChanged(true);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Очистить табличную часть?"));
    EXPECT_EQ(d->Rows->RecordCount(), 1);
    EXPECT_EQ(head("_IDACCBS_"), a8402);
    // The user's account is put back first, otherwise the check after the answer No would find
    // 84.02 left over from the call before.
    SetValue(d->Header, "_IDACCBS_", cds::Value(a8403));
    boxes.Queue(IDNO);
    form->HOperChanged(true);
    EXPECT_EQ(d->Rows->RecordCount(), 1);
    EXPECT_EQ(head("_IDACCBS_"), a8402);
    EXPECT_EQ(head("_IDACCKS_"), a8401);

    // Another operation without accounts, rows cleared: the replaced sides are emptied.
    boxes.Queue(IDYES);
    t.ChooseOperation(form, empty);
    // The third question in all, after Cancel and No. It is answered Yes, so the row goes, and
    // since the new operation has no debit account the header's becomes 0 and doesn't keep 84.02.
    EXPECT_EQ(boxes.Asked().size(), 3u);
    EXPECT_EQ(d->Rows->RecordCount(), 0);
    EXPECT_EQ(head("_IDACCBS_"), 0);
    EXPECT_TRUE(form->ctAnalitFrameEltBS->isHidden());
    EXPECT_FALSE(form->VATByOperation);
}

TEST_F(DocFormFb, TheOperationShowsSidesAndProposesAccounts) { OperationOnTheForm(*this); }
TEST_F(DocFormDbf, TheOperationShowsSidesAndProposesAccounts) { OperationOnTheForm(*this); }

// Clearing the table part of a stored document touches the database only when it is written.
template <typename T>
void ClearingTheRows(T& t)
{
    const int id = t.StoredDocument(QStringLiteral("ПТ-80"), QDate(2024, 6, 4));
    // Counts the rows in the database through a fresh load, while the form's own data set may
    // already be empty.
    const auto storedRows = [&t, id] {
        std::unique_ptr<TDocument> d(t.Stored(id));
        return d->Rows->RecordCount();
    };
    // Answers are used in order: Yes to clearing the table, No to saving when the form is closed.
    TScriptedMessageBoxes boxes({IDYES, IDNO});
    ASSERT_TRUE(OpenDocumentForm(t.Stored(id), domEdit));
    QPointer<TTestDocForm> form = LastForm();
    ASSERT_TRUE(form);
    // True means that the rows were cleared. They are gone from the form's data set, and the
    // database still has both until a write.
    EXPECT_TRUE(form->AskClearTableParts(false));
    EXPECT_EQ(form->Document->Rows->RecordCount(), 0);
    EXPECT_EQ(storedRows(), 2) << "nothing deleted before the write";
    form->close();  // "Сохранить изменения?" answered No
    EXPECT_EQ(storedRows(), 2);
    ASSERT_EQ(boxes.Asked().size(), 2u);
    EXPECT_EQ(boxes.Asked()[1].Text, QStringLiteral("Сохранить изменения?"));
    // A closed form may still exist until its delayed deletion. It is removed here so that
    // LastForm below can't return it in place of the second form.
    if (form)
        delete form.data();

    // One answer for the clearing; the write that follows must ask nothing.
    boxes.Queue(IDYES);
    ASSERT_TRUE(OpenDocumentForm(t.Stored(id), domEdit));
    form = LastForm();
    ASSERT_TRUE(form->AskClearTableParts(false));
    ASSERT_TRUE(t.Press(form, "ctBitBtnOK"));
    EXPECT_EQ(storedRows(), 0) << "the write deletes them";
}

TEST_F(DocFormFb, ClearedRowsLeaveTheDatabaseWithTheWrite) { ClearingTheRows(*this); }
TEST_F(DocFormDbf, ClearedRowsLeaveTheDatabaseWithTheWrite) { ClearingTheRows(*this); }

// VAT of the header by the rate, included or not, charged or not; forced only into an empty VAT.
template <typename T>
void VatOfTheHeader(T& t)
{
    // Expected VAT at a rate of 18. Included: 118.00 * 18 / 118 = 18.00, and 100.00 * 18 / 118 =
    // 15.254, rounded to 15.25. On top: 100.00 * 18 / 100 = 18.00. Not charged: the stored 7
    // becomes 0. With ByOperation off, a stored 5 stays and a stored 0 is filled with 18.00.
    const struct
    {
        const char* Name;
        // Included goes to _ISVTCNDS_ and Charged to _ISNDS_ as "1" or "0". ByOperation says
        // whether the operation computes the VAT; if it does, the stored value is replaced,
        // otherwise it is kept unless it is 0.
        bool Included, Charged, ByOperation;
        // Stored is the VAT in the record before the recalculation and Vat the one expected after
        // it.
        double Sum, Stored, Vat;
    } cases[] = {
        {"included 118.00", true, true, true, 118.00, 0, 18.00},
        {"on top of 100.00", false, true, true, 100.00, 0, 18.00},
        {"not charged", false, false, true, 100.00, 7, 0},
        {"included, odd cents", true, true, true, 100.00, 0, 15.25},
        {"forced keeps a typed VAT", false, true, false, 100.00, 5, 5},
        {"forced fills an empty VAT", false, true, false, 100.00, 0, 18.00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-90"), QStringLiteral("12.06.2024"));
        ASSERT_TRUE(form);
        TDnDataSet* j = form->Document->JournalRecord;
        // The record is filled directly and not through the edits, because leaving an edit would
        // start a recalculation of its own before the one under test.
        SetValue(j, "_STNDS_", cds::Value(18.0));
        SetValue(j, "_ISVTCNDS_", cds::Value(QString::fromLatin1(c.Included ? "1" : "0")));
        SetValue(j, "_ISNDS_", cds::Value(QString::fromLatin1(c.Charged ? "1" : "0")));
        SetValue(j, "_DOCSUM_", cds::Value(c.Sum));
        SetValue(j, "_DOCNDS_", cds::Value(c.Stored));
        // Set right before the call: the new form has no operation chosen, so the flag has to be
        // given by hand.
        form->VATByOperation = c.ByOperation;
        form->RecalcVAT(false, true);
        // The recalculation may leave the record in edit state; it is posted so that the value
        // compared is the settled one.
        if (j->ctClientDataSet1->State() != cds::DataSetState::Browse)
            j->Post();
        EXPECT_DOUBLE_EQ(j->GetFieldValue(QStringLiteral("_DOCNDS_")).toDouble(), c.Vat);
        delete form.data();
    }
}

TEST_F(DocFormFb, VatByRateIncludedOrNot) { VatOfTheHeader(*this); }

// The rows give the journal record its sums; in a foreign currency each row is converted and
// rounded on its own, in the default currency the rouble sums equal the document sums.
template <typename T>
void SumsFromTheRows(T& t)
{
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-91"), QStringLiteral("12.06.2024"));
    ASSERT_TRUE(form);
    TDnDataSet* j = form->Document->JournalRecord;
    t.AddFormRow(form, 0.25);
    t.AddFormRow(form, 0.75);
    auto value = [j](const char* key) { return j->GetFieldValue(QString::fromLatin1(key)).toDouble(); };
    // A rate of 3 is stored while the document is still in the default currency. If the rate were
    // used, the rouble sum would be 3.0 and not 1.0.
    SetValue(j, "_CURS_", cds::Value(3.0));
    // The totalling command is one of the grid page's, so the page and an idle step come before
    // the trigger.
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    form->ApplicationEvents1Idle();
    form->cmdCustomCheckSumInDocument->trigger();
    EXPECT_DOUBLE_EQ(value("_DOCSUM_"), 1.0);
    EXPECT_DOUBLE_EQ(value("_DOCSUMRUR_"), 1.0) << "the default currency ignores the stored rate";
    // A foreign currency at 0.5: 0.125 -> 0.13 and 0.375 -> 0.38, not 0.50 for the whole.
    SetValue(j, "_IDCUR_", cds::Value(987654));
    SetValue(j, "_CURS_", cds::Value(0.5));
    form->cmdCustomCheckSumInDocument->trigger();
    // 0.25 * 0.5 = 0.125 and 0.75 * 0.5 = 0.375 round up to 0.13 and 0.38, together 0.51. Both
    // halves are exact in binary, so the rounding isn't blurred by floating-point error.
    // Converting the total of 1.0 would give 0.50.
    EXPECT_DOUBLE_EQ(value("_DOCSUMRUR_"), 0.51);
    EXPECT_DOUBLE_EQ(value("_DOCSUM_"), 1.0);
}

TEST_F(DocFormFb, SumsFromTheRowsInEitherCurrency) { SumsFromTheRows(*this); }
TEST_F(DocFormDbf, SumsFromTheRowsInEitherCurrency) { SumsFromTheRows(*this); }

// Row commands: copy, delete with its question, renumbering back to the row or to the first one.
template <typename T>
void RowCommands(T& t)
{
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-92"), QStringLiteral("13.06.2024"));
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    t.AddFormRow(form, 10);
    t.AddFormRow(form, 20);
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    form->ApplicationEvents1Idle();
    // Copies the current row, which is the last one added. The copy takes its sum of 20 and gets
    // the next number, 3, not the number of its source.
    form->cmdCustomCopy->trigger();
    ASSERT_EQ(rows->RecordCount(), 3);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 20.0);
    EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_NPP_")).toInt(), 3);
    // The document sum follows the rows without a separate command: 10 + 20 + 20 = 50.
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 50.0);

    // The grid page is chosen again and the command states refreshed, because the delete command
    // has to be enabled before it is triggered.
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    form->ApplicationEvents1Idle();
    {
        // The first deletion is refused and the second confirmed, so one block covers both
        // outcomes on the same row.
        TScriptedMessageBoxes boxes({IDNO, IDYES});
        // The row with the sum 10 and the number 1 is made current. Its deletion lowers the sum
        // from 50 to 40 and leaves a gap at the start of the numbers, which the renumbering below
        // closes.
        rows->ctClientDataSet1->First();
        form->cmdCustomDelete->trigger();
        EXPECT_EQ(rows->RecordCount(), 3);
        form->cmdCustomDelete->trigger();
        ASSERT_EQ(boxes.Asked().size(), 2u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Удалить информацию?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим удаления"));
    }
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 40.0);

    // Numbers 2, 3 become 1, 2. Ordered by sum the cursor stays on its row; by number it goes first.
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    // Ordered by a column that the renumbering doesn't change, so the cursor can return to the row
    // it was on.
    c->SetIndexFieldNames(QStringLiteral("SUM_"));
    c->Last();
    form->cmdCustomDefNpp->trigger();
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 20.0);
    QList<int> numbers;
    // The walk leaves the cursor past the last row, so the next part sets the order and the
    // position anew.
    for (c->First(); !c->Eof(); c->Next())
        numbers << rows->GetFieldValue(QStringLiteral("_NPP_")).toInt();
    EXPECT_EQ(numbers, (QList<int>{1, 2}));
    // Now the order is by the very column being renumbered, and the cursor is expected on number 1
    // although it stood on the last row.
    c->SetIndexFieldNames(QStringLiteral("NPP_"));
    c->Last();
    form->cmdCustomDefNpp->trigger();
    EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_NPP_")).toInt(), 1);
}

TEST_F(DocFormFb, RowCommandsCopyDeleteAndRenumber) { RowCommands(*this); }
TEST_F(DocFormDbf, RowCommandsCopyDeleteAndRenumber) { RowCommands(*this); }

// Alt+F1..Alt+F5 switch the pages (Alt+F4 is taken so that the window stays); keypad "+" puts the
// focused grid into its editor.
template <typename T>
void PageKeys(T& t)
{
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-93"), QStringLiteral("13.06.2024"));
    ASSERT_TRUE(form);
    // The order of the cases matters. The first is F2 because the form starts on the header page
    // and a handled key should be seen to change it. F5 comes right after F4, because it isn't
    // handled and has to leave the information page where F4 put it.
    const struct
    {
        int Key;
        bool Handled;
        QWidget* Page;
    } cases[] = {
        {Qt::Key_F2, true, form->ctTabSheetGrid},      {Qt::Key_F1, true, form->ctTabSheetHeader},
        {Qt::Key_F3, true, form->ctTabSheetGridElement}, {Qt::Key_F4, true, form->ctTabSheetInfo},
        {Qt::Key_F5, false, form->ctTabSheetInfo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        QKeyEvent press(QEvent::KeyPress, c.Key, Qt::AltModifier);
        // The key goes straight to the handler, so the result shows whether the form claims the
        // key. An unclaimed key would be passed on to the focused control.
        EXPECT_EQ(form->HandleKey(press.key(), press.modifiers()), c.Handled);
        EXPECT_EQ(form->ctPageControl->currentWidget(), c.Page);
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    // This time the key is sent as an event to the form itself, so the whole path from event to
    // handler is used. The guarded pointer would turn null if the window were deleted.
    QApplication::sendEvent(form, &press);
    EXPECT_TRUE(form) << "Alt+F4 on a form with rows keeps the window";
    EXPECT_FALSE(form->HandleKey(Qt::Key_F2, Qt::NoModifier));
}

TEST_F(DocFormFb, AltFunctionKeysSwitchThePages) { PageKeys(*this); }

// The document's counterparty must agree with the counterparty analytic of the shown account
// frames before a write; a field of 0 agrees with anything; the sync brings the frame in line.
template <typename T>
void PanelsAgreement(T& t)
{
    // The account whose first analytic is the counterparty, as the SideHasAnalyticFor checks below
    // confirm; with another account the agreement would have nothing to compare.
    const int a6001 = t.Acc(" 60.01");
    ASSERT_GT(a6001, 0);
    static int serial = 0;
    const QString name = QStringLiteral("Расчеты %1").arg(++serial);
    t.Operation(name, {{QStringLiteral("IDACCBS_"), a6001}});
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-94"), QStringLiteral("14.06.2024"));
    ASSERT_TRUE(form);
    t.ChooseOperation(form, name);
    TDnDataSet* h = form->Document->Header;
    ASSERT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDACCBS_"))), a6001);
    // The form answers by the analytics of the account on the given side: _IDKAG_ has a match on
    // the debit side, _IDLS_ has none.
    EXPECT_TRUE(form->SideHasAnalyticFor(QStringLiteral("_IDKAG_"), QStringLiteral("BS"), false));
    EXPECT_FALSE(form->SideHasAnalyticFor(QStringLiteral("_IDLS_"), QStringLiteral("BS"), false));
    // The account frame gets counterparty 12 while the document's own field is still 0. These ids
    // needn't exist as records, since they are just compared.
    SetValue(h, "_IDANL1BS_", cds::Value(12));
    EXPECT_TRUE(form->SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), false, QString(), false, true)) << "a field of 0";
    SetValue(h, "_IDKAG_", cds::Value(11));
    // With the last argument true the call compares without changing anything: 11 in the document
    // against 12 in the frame gives false, and the frame still holds 12 when it is read further
    // down.
    EXPECT_FALSE(form->SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), false, QString(), false, true));
    {
        TScriptedMessageBoxes boxes({IDOK});
        // True because the button was enabled and clicked. The refusal shows in the message and in
        // the unwritten changes.
        EXPECT_TRUE(t.Press(form, "ctBitBtnOK"));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Не совпадают реквизиты в документе и панели счетов (КОНТРАГЕНТ)!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль документа"));
    }
    EXPECT_TRUE(form->HasUnwrittenChanges()) << "nothing written";
    // With onlyEmptyBS a debit side that holds a counterparty is left alone.
    EXPECT_TRUE(form->SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), false, QString(), true));
    EXPECT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDANL1BS_"))), 12);
    // Without the restriction to an empty debit side, the frame's 12 is replaced by the document's
    // 11. Now both agree and the next press writes.
    EXPECT_TRUE(form->SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), false));
    EXPECT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDANL1BS_"))), 11);
    EXPECT_TRUE(t.Press(form, "ctBitBtnOK"));
    EXPECT_FALSE(form->HasUnwrittenChanges());
}

TEST_F(DocFormFb, TheCounterpartyAgreesWithTheAccountFrames) { PanelsAgreement(*this); }
TEST_F(DocFormDbf, TheCounterpartyAgreesWithTheAccountFrames) { PanelsAgreement(*this); }

// The journal record takes the counterparty, contract and counterparty's account from the credit
// frame, the given name and the header's warehouse; a second call changes nothing.
template <typename T>
void JournalCounterparty(T& t)
{
    const int a6001 = t.Acc(" 60.01");
    static int serial = 0;
    const QString name = QStringLiteral("Поставщик %1").arg(++serial);
    const QString party = QStringLiteral("ООО Ромашка %1").arg(serial);
    // A real counterparty record; the name and id that reach the journal are compared with it.
    const int kag = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                    {{QStringLiteral("DESCR_"), party}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    ASSERT_GT(kag, 0);
    // The credit account 60.01 makes the first credit analytic the counterparty and the second one
    // the contract, which is how 13 ends up in _IDDOG_ below.
    t.Operation(name, {{QStringLiteral("IDACCKS_"), a6001}});
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-95"), QStringLiteral("14.06.2024"));
    ASSERT_TRUE(form);
    t.ChooseOperation(form, name);
    TDnDataSet* h = form->Document->Header;
    SetValue(h, "_IDANL1KS_", cds::Value(kag));
    // The contract 13 and the warehouse 7 are plain numbers that are carried from the header to
    // the journal. No records with these ids are created here.
    SetValue(h, "_IDANL2KS_", cds::Value(13));
    SetValue(h, "_IDSCLAD_", cds::Value(7));
    // The result tells whether the journal record changed: true on the first call, false on the
    // repeat with the same data, so a caller can avoid marking an unchanged document.
    EXPECT_TRUE(form->UpdateJournalCounterparty(party));
    auto j = [&form](const char* key) { return form->Document->JournalValue(QString::fromLatin1(key)); };
    EXPECT_EQ(DataLayer::ValueText(j("_KAGNAME_")).trimmed(), party);
    EXPECT_EQ(RefIdOf(j("_IDKAG_")), kag);
    EXPECT_EQ(RefIdOf(j("_IDDOG_")), 13);
    EXPECT_EQ(RefIdOf(j("_IDACCKAG_")), a6001);
    EXPECT_EQ(RefIdOf(j("_IDSCLAD_")), 7) << "a receipt of goods keeps its warehouse in the journal's own column";
    EXPECT_FALSE(form->UpdateJournalCounterparty(party));
}

TEST_F(DocFormFb, TheJournalTakesTheCounterpartyOfTheFrames) { JournalCounterparty(*this); }
TEST_F(DocFormDbf, TheJournalTakesTheCounterpartyOfTheFrames) { JournalCounterparty(*this); }

namespace {

// General options changed for one test and put back after it.
class TOptionsGuard
{
public:
    // Takes the values as text under their field names. List a key once: old values are put back
    // in the listed order, so a second entry for the same key would restore the first entry's new
    // value.
    TOptionsGuard(TAppConsole& console, std::initializer_list<std::pair<const char*, const char*>> values)
        : FOptions(console.DataSetByName(QStringLiteral("OptionsDataSet")))
    {
        // Without the options record nothing is changed or remembered; Ready then returns false
        // and the destructor does nothing.
        if (!FOptions || FOptions->RecordCount() == 0)
            return;
        FOptions->Edit();
        for (const auto& [key, value] : values) {
            const QString k = QString::fromLatin1(key);
            // The old value is saved before it is overwritten, in its own type and not as text, so
            // that it goes back exactly as it was.
            FOld.append({k, FOptions->GetFieldValue(k)});
            FOptions->SetFieldValue(k, cds::Value(QString::fromLatin1(value)));
        }
        FOptions->Post();
        // Stored, so that a refresh of the console's cached sets keeps them.
        FOptions->ApplyUpdates();
    }
    // Puts the old values back and stores them. A form that reads the options should be deleted
    // before its guard, which is why the tests end their forms inside the guard's block.
    ~TOptionsGuard()
    {
        if (FOld.isEmpty())
            return;
        FOptions->Edit();
        for (const auto& [key, value] : FOld)
            FOptions->SetFieldValue(key, value);
        FOptions->Post();
        FOptions->ApplyUpdates();
    }
    // False when the options record was missing, or when the list of values was empty. Tests that
    // make no sense without the option assert this.
    bool Ready() const { return !FOld.isEmpty(); }

private:
    // Belongs to the console and isn't deleted here, so the guard must not outlive the console.
    TDnDataSet* FOptions;
    // Field names with their values from before the change. An empty list also serves as the sign
    // that there is nothing to restore.
    QList<std::pair<QString, cds::Value>> FOld;
};

// The test form registered for another kind's key for the time of a test.
class TKindForm
{
public:
    // Gets from the kind to its form code, from the code to the key and from the key to the class
    // name, the same names OpenDocumentForm needs to find the form.
    explicit TKindForm(const QString& kind)
        : FClass(TFormDocumentFactory::ClassOfKey(QStringLiteral("et") + DocumentFormCode(kind) + QStringLiteral("DocForm")))
    {
        // Several keys can lead to one class, which may already be registered, for example by the
        // fixture. In that case nothing is registered here, so that the destructor doesn't take
        // away a registration it didn't make.
        FOwn = !FormDocumentFactory().IsInstalled(FClass);
        if (FOwn)
            RegisterDocumentFormClass<TTestDocForm>(FClass);
    }
    ~TKindForm()
    {
        if (FOwn)
            FormDocumentFactory().Unregister(FClass);
    }

private:
    QString FClass;
    // True when this object made the registration and so has to undo it.
    bool FOwn = false;
};

// The legal entity of the journal record changed and shown in its frame, as a choice does.
void ChangeLegalEntity(TCustomDocumentForm* form, int id)
{
    // Changing the record alone is not enough for the panels: the frame is then told to show the
    // field again, and the form reacts to that.
    SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(id));
    form->ctRefChoiceFrameURL->FieldGetText();
}

// Types a text and leaves the edit. setText emits no editingFinished, so the signal is sent by
// hand; it runs the form's leaving code at once, which Type puts off until the edits are
// committed.
void Exit(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setModified(true);
    emit edit->editingFinished();
}

}  // namespace

// The accounting-kind panel follows the legal entity of a cash order (shown under the simplified
// tax system, the account frames set up again) and never shows where the rows keep their own kind;
// the sector and currency panels go with their general options.
template <typename T>
void HeaderPanels(T& t)
{
    const int general = t.Entity();
    static int serial = 0;
    // A legal entity marked as being under the simplified tax system, the counterpart of the
    // general one. Code and name carry a serial number, as the record stays in the book.
    const int simplified = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                           {{QStringLiteral("CODE_"), QStringLiteral("УС%1").arg(++serial)},
                                            {QStringLiteral("DESCR_"), QStringLiteral("Упрощенная %1").arg(serial)},
                                            {QStringLiteral("ISRNOUSN_"), QStringLiteral("1")}});
    ASSERT_GT(simplified, 0);
    {
        // Set before the form is created, so the form finds the options in force when it arranges
        // its panels.
        TOptionsGuard on(t.Console(), {{"_ISUA_", "1"}, {"_ISCUR_", "1"}});
        QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-96"), QStringLiteral("14.06.2024"));
        ASSERT_TRUE(form);
        ChangeLegalEntity(form, simplified);
        EXPECT_TRUE(form->ctPanelVidUch->isHidden()) << "the rows of a receipt keep their own accounting kind";
        EXPECT_FALSE(form->ctPanelUA->isHidden());
        EXPECT_FALSE(form->ctPanelCur->isHidden());
        delete form.data();
    }
    const QString cash = QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР");
    // Must come before the opening: a cash order has a form key of its own, and without a class
    // registered for it no form would be made.
    TKindForm registered(cash);
    // Tax accounting is on for the rest of the function. CheckRowsNS depends on it, so the
    // assertion that follows keeps the test from failing for want of the options record.
    TOptionsGuard options(t.Console(), {{"_ISNU_", "1"}});
    ASSERT_TRUE(options.Ready());
    const QString name = QStringLiteral("Выдача %1").arg(serial);
    t.Operation(name, {{QStringLiteral("OWNER_"), t.Host().KindId(cash)}, {QStringLiteral("ISNUGVIS_"), QStringLiteral("1")}});
    // The new cash order starts with the general legal entity, so the panel is seen hidden first
    // and its appearance can be put down to the change.
    t.Console().DefaultLegalEntityId = general;
    const QWidgetList before = QApplication::topLevelWidgets();
    ASSERT_TRUE(OpenDocumentForm(new TDocument(nullptr, cash, 0, true, false), domNew));
    QPointer<TTestDocForm> form = LastForm(before);
    ASSERT_TRUE(form);
    t.ChooseOperation(form, name);
    EXPECT_TRUE(form->ctPanelVidUch->isHidden());
    // This flag shows whether the account frames were set up again: it is on for the general
    // entity, off for the simplified one and on once more after the way back.
    EXPECT_TRUE(form->Document->CheckRowsNS) << "tax accounting of the rows for a legal entity on the general system";
    ChangeLegalEntity(form, simplified);
    EXPECT_FALSE(form->ctPanelVidUch->isHidden());
    EXPECT_FALSE(form->Document->CheckRowsNS) << "the frames were set up again for the simplified system";
    QStringList items;
    for (int i = 0; i < form->ctDBComboBoxVidUch->count(); ++i)
        items << form->ctDBComboBoxVidUch->itemText(i);
    // The list begins with an empty entry, so a kind that has been chosen can be cleared. The
    // position matters too: index 4, used next, is "ЕН".
    EXPECT_EQ(items, (QStringList{QString(), QStringLiteral("ПН"), QStringLiteral("НП"), QStringLiteral("РП"), QStringLiteral("ЕН")}));
    form->ctDBComboBoxVidUch->setCurrentIndex(4);
    // The stored value changes on the activated signal, so setting the index alone would leave
    // _VIDUCH_ as it was.
    emit form->ctDBComboBoxVidUch->activated(4);
    EXPECT_EQ(DataLayer::ValueText(form->Document->JournalValue(QStringLiteral("_VIDUCH_"))).trimmed(), QStringLiteral("ЕН"));
    // The way back is tried as well, because a panel that is shown correctly could still fail to
    // disappear.
    ChangeLegalEntity(form, general);
    EXPECT_TRUE(form->ctPanelVidUch->isHidden());
    EXPECT_TRUE(form->Document->CheckRowsNS);
    delete form.data();
    // Without sectors and currencies their panels are gone.
    TOptionsGuard off(t.Console(), {{"_ISUA_", "0"}, {"_ISCUR_", "0"}});
    // Opened while the options are off. Its panels must be hidden and their controls disabled too,
    // so that the keyboard can't reach them.
    QPointer<TTestDocForm> plain = t.NewForm(QStringLiteral("ПТ-97"), QStringLiteral("14.06.2024"));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->ctPanelUA->isHidden());
    EXPECT_FALSE(plain->ctEnumChoiceFrameUA->isEnabled());
    EXPECT_TRUE(plain->ctPanelCur->isHidden());
    EXPECT_FALSE(plain->ctDBEditCurCurs->isEnabled());
}

TEST_F(DocFormFb, TheHeaderPanelsFollowTheOptionsAndTheLegalEntity) { HeaderPanels(*this); }

// Leaving the sum, VAT, rate and currency controls recomputes the VAT and the rouble sums; the VAT
// controls follow the VAT box, and the header's totals are typed only while there are no rows.
template <typename T>
void SumControls(T& t)
{
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-98"), QStringLiteral("15.06.2024"));
    ASSERT_TRUE(form);
    TDnDataSet* j = form->Document->JournalRecord;
    auto value = [j](const char* key) { return j->GetFieldValue(QString::fromLatin1(key)).toDouble(); };
    // The VAT controls get their state from the idle step, so it is called after each change that
    // should affect them.
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctDBCheckBoxDocNDS->isEnabled());
    EXPECT_FALSE(form->ctDBEditDocNDSSt->isEnabled()) << "no VAT charged: no rate";
    EXPECT_FALSE(form->ctDBCheckBoxDocNDSVtc->isEnabled());
    // The click writes _ISNDS_ into the record straight away, while the dependent rate and
    // "included" controls wait for the next idle step.
    form->ctDBCheckBoxDocNDS->click();
    EXPECT_EQ(DataLayer::ValueText(j->GetFieldValue(QStringLiteral("_ISNDS_"))).trimmed(), QStringLiteral("1"));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctDBEditDocNDSSt->isEnabled());
    EXPECT_TRUE(form->ctDBCheckBoxDocNDSVtc->isEnabled());
    EXPECT_TRUE(form->ctDBEditDocNDS->isEnabled()) << "typed: the operation does not compute it";
    form->ctDBCheckBoxDocNDSVtc->click();
    // The rate is entered before the sum. Once both are there, VAT included in 118 at 18 percent
    // is 118 * 18 / 118 = 18.00, and leaving the sum edit fills it in because the VAT was still 0.
    Exit(form->ctDBEditDocNDSSt, QStringLiteral("18"));
    Exit(form->ctDBEditDocSum, QStringLiteral("118"));
    EXPECT_DOUBLE_EQ(value("_DOCSUM_"), 118.0);
    EXPECT_DOUBLE_EQ(value("_DOCNDS_"), 18.0) << "an empty VAT is filled when the sum is left";
    // In the default currency the rouble values equal the document's, so they move together with
    // the sum and the VAT.
    EXPECT_DOUBLE_EQ(value("_DOCSUMRUR_"), 118.0);
    EXPECT_DOUBLE_EQ(value("_DOCNDSRUR_"), 18.0);
    EXPECT_EQ(form->ctDBEditDocNDS->text(), QStringLiteral("18.00"));
    // A typed VAT stays, and the rouble sums follow it.
    Exit(form->ctDBEditDocNDS, QStringLiteral("17"));
    // Recomputed, the VAT of 120 would be 18.31. It has to stay at the typed 17, because a VAT
    // other than 0 is not filled in again.
    Exit(form->ctDBEditDocSum, QStringLiteral("120"));
    EXPECT_DOUBLE_EQ(value("_DOCNDS_"), 17.0);
    EXPECT_DOUBLE_EQ(value("_DOCSUMRUR_"), 120.0);
    EXPECT_DOUBLE_EQ(value("_DOCNDSRUR_"), 17.0);
    // A foreign currency at the typed rate.
    SetValue(j, "_IDCUR_", cds::Value(987654));
    // 120 * 2.5 = 300.0 and 17 * 2.5 = 42.5. The currency is set in the record beforehand, as the
    // rate is ignored for the default one.
    Exit(form->ctDBEditCurCurs, QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(value("_DOCSUMRUR_"), 300.0);
    EXPECT_DOUBLE_EQ(value("_DOCNDSRUR_"), 42.5);
    // The rate of the day for a currency without one stored: 1.
    form->ctEnumChoiceFrameCurctDBComboBoxExit();
    // Leaving the currency box replaces the typed 2.5 with the document's own rate for the day.
    // The record must be posted afterwards and not be left in edit state.
    EXPECT_DOUBLE_EQ(value("_CURS_"), form->Document->DocCurrencyRate(false));
    EXPECT_EQ(j->ctClientDataSet1->State(), cds::DataSetState::Browse);
    // With rows the header's totals come from them.
    EXPECT_TRUE(form->ctDBEditDocSum->isEnabled());
    t.AddFormRow(form, 10);
    form->ctPageControl->setCurrentIndex(0);
    // The sum and quantity edits lock as soon as there is a row; the VAT edit follows with the
    // idle step below.
    EXPECT_FALSE(form->ctDBEditDocSum->isEnabled());
    EXPECT_FALSE(form->ctDBEditDocCol->isEnabled());
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctDBEditDocNDS->isEnabled());
}

TEST_F(DocFormFb, LeavingTheSumVatAndCurrencyControlsRecomputes) { SumControls(*this); }
TEST_F(DocFormDbf, LeavingTheSumVatAndCurrencyControlsRecomputes) { SumControls(*this); }

// In grid-edit mode Delete clears the reference of a cell (not of an analytics column, not outside
// the mode); a title click orders the rows by its column and marks it; Ctrl+Space in a description
// edit chooses a description.
template <typename T>
void GridKeys(T& t)
{
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-99"), QStringLiteral("16.06.2024"));
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    t.AddFormRow(form, 30);
    t.AddFormRow(form, 10);
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    TDnDBGrid* grid = form->ctDBGrid;
    // -1 means not found. Grid columns count from 1 here, so a valid index is above 0 and the
    // assertions below test for that.
    int reference = -1, sum = -1;
    QString idColumn;
    for (int i = 1; i <= grid->ColumnCount(); ++i) {
        const QString n = grid->FieldOfIndex(i) ? grid->FieldOfIndex(i)->FieldName().toUpper() : QString();
        // A reference is shown in the grid by its code or description, in a column named IDCODE_
        // or IDDESCR_ followed by the id field's name. The first such column that isn't an
        // analytic is taken, because Delete leaves analytics alone.
        if (reference < 0 && (n.startsWith(QStringLiteral("IDCODE_")) || n.startsWith(QStringLiteral("IDDESCR_"))) &&
            !n.contains(QStringLiteral("IDANL"))) {
            reference = i;
            // Cuts the name after its first underscore: IDCODE_X leaves X, the id field behind the
            // shown text. With an underscore in front it becomes the key by which the data set is
            // read.
            idColumn = n.mid(n.indexOf(QLatin1Char('_')) + 1);
        }
        if (n == QStringLiteral("SUM_"))
            sum = i;
    }
    ASSERT_GT(reference, 0) << "the rows show a reference column";
    ASSERT_GT(sum, 0);
    const QString key = QLatin1Char('_') + idColumn;
    // A reference of 5 in the current row, for the Delete key to clear or to leave.
    SetValue(rows, key.toLatin1().constData(), cds::Value(5));
    grid->setFocus();
    grid->SetSelectedIndex(reference);
    auto press = [grid](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(grid, &e);
    };
    // The case that clears the value has to come last. The value 5 is set once before the loop,
    // and the first two cases check that it is still there.
    const struct
    {
        const char* Name;
        bool GridEdit;
        int Column;
        int Left;
    } cases[] = {
        {"outside grid-edit mode", false, reference, 5},
        {"a plain column", true, sum, 5},
        {"a reference column", true, reference, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        form->Document->GridEditMode = c.GridEdit;
        grid->SetSelectedIndex(c.Column);
        press(Qt::Key_Delete);
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(key)), c.Left);
    }
    // Editing follows the column in grid-edit mode; Down ends it until the next idle step.
    grid->SetSelectedIndex(sum);
    // The grid's read-only state is recomputed in the idle step from the mode and the selected
    // column. Setting GridEditMode has no effect on the grid before that.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(grid->ReadOnly());
    press(Qt::Key_Down);
    EXPECT_TRUE(grid->ReadOnly());
    form->Document->GridEditMode = false;
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(grid->ReadOnly());
    // Ordered by the sum: the smaller first, its title in brackets; another column takes the mark.
    const QString title = grid->ColumnTitle(sum);
    form->ctDBGridTitleClick(sum);
    // Clicking the title sets the data set's index, so the order holds for whatever walks the rows
    // and not just for the picture in the grid. With sums 30 and 10 the first row is now 10.
    EXPECT_EQ(rows->ctClientDataSet1->IndexFieldNames(), QStringLiteral("SUM_"));
    rows->ctClientDataSet1->First();
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 10.0);
    EXPECT_EQ(grid->ColumnTitle(sum), QLatin1Char('[') + title + QLatin1Char(']'));
    // The mark moves, so the earlier column must get its plain title back. Without that, brackets
    // would gather on the columns clicked.
    form->ctDBGridTitleClick(reference);
    EXPECT_EQ(grid->ColumnTitle(sum), title);
    // Rows with the same reference keep their order by number: NPP_ is added as the second key.
    EXPECT_EQ(rows->ctClientDataSet1->IndexFieldNames(), idColumn + QStringLiteral(";NPP_"));
    // Enter on the grid outside grid-edit mode edits the row on its page.
    form->Document->GridEditMode = false;
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    // Outside grid-edit mode Enter opens the row page for the current row. The mode is therefore
    // switched off and the grid page chosen before the key is sent.
    press(Qt::Key_Return);
    EXPECT_EQ(form->ctPageControl->currentIndex(), form->RowPageIndex);
    // Ctrl+Space in the journal's comment.
    auto& hook = TDocumentHeaderCommands::ChooseHook();
    // The hook is shared by the whole program and is reached by reference, so the old one is kept
    // and put back right after the key.
    const auto saved = hook;
    // Stands in for the choice window and returns a fixed description, so no window opens in the
    // test.
    hook = [](const QString&, const QString&) { return QStringLiteral("Из справочника"); };
    QKeyEvent ctrlSpace(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier);
    QApplication::sendEvent(form->ctDBEditDocDescrInJournal, &ctrlSpace);
    hook = saved;
    EXPECT_EQ(DataLayer::ValueText(form->Document->JournalValue(QStringLiteral("_DOCDESCR_"))).trimmed(),
              QStringLiteral("Из справочника"));
}

TEST_F(DocFormFb, GridKeysClearReferencesAndTitlesOrderTheRows) { GridKeys(*this); }
TEST_F(DocFormDbf, GridKeysClearReferencesAndTitlesOrderTheRows) { GridKeys(*this); }

// The tax side: entering the tax frame hands the operation's rule kind and source side, the date
// and the legal entity to the tax-accounting module, which fills the side; nothing without tax
// accounting or without a source side.
template <typename T>
void TaxSide(T& t)
{
    static int serial = 0;
    ++serial;
    // A rule kind record. The operation refers to it by id, while the tax module must receive its
    // KIND_ text.
    const int purchase = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ"),
                                         {{QStringLiteral("KIND_"), QStringLiteral("ПОКУПКА")},
                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    ASSERT_GT(purchase, 0);
    const int a8401 = t.Acc(" 84.01");
    struct TCall
    {
        // What the form handed over in one call. The calls are kept in a list so that the test can
        // also see that none was made.
        QString Kind, Source, Side;
        QDate Date;
        int Entity = 0;
        // The data set to be filled. It is compared by address with the document's header and
        // never used after the form is deleted.
        TDnDataSet* Target = nullptr;
    };
    QList<TCall> calls;
    // A hook shared by all document forms. It captures local variables of this test, and the old
    // one is put back at the end.
    auto& hook = TCustomDocumentForm::TaxAccountHook();
    const auto saved = hook;
    // Records the arguments and then plays the tax module's part by writing an account into the
    // side it was asked for: with side "NS" the field is _IDACCNS_.
    hook = [&calls, a8401](const QString& kind, const QString& source, const QDate& date, int entity, TDnDataSet* target,
                           const QString& side) {
        calls.append({kind, source, side, date, entity, target});
        target->Edit();
        target->SetFieldValue(QStringLiteral("_IDACC") + side + QLatin1Char('_'), cds::Value(a8401));
        target->Post();
    };
    // The option and the source side each suppress the call when missing. A missing rule kind
    // doesn't: the module is called with "НЕ_ОПРЕДЕЛЕНО" in its place.
    const struct
    {
        const char* Name;
        const char* TaxAccounting;
        const char* Source;
        int RuleKind;
        const char* Expected;  // the rule kind handed over; none: no call
    } cases[] = {
        {"no tax accounting", "0", "BS", 0, nullptr},
        {"no source side", "1", "", 0, nullptr},
        {"no rule kind", "1", "BS", 0, "НЕ_ОПРЕДЕЛЕНО"},
        {"the operation's rule kind", "1", "KS", purchase, "ПОКУПКА"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        calls.clear();
        TOptionsGuard options(t.Console(), {{"_ISNU_", c.TaxAccounting}});
        const QString name = QStringLiteral("Налог %1 %2").arg(serial).arg(QString::fromUtf8(c.Name));
        t.Operation(name, {{QStringLiteral("NU01_"), QString::fromLatin1(c.Source)},
                           {QStringLiteral("NU02_"), QStringLiteral("KS")},
                           {QStringLiteral("IDUPIV_"), c.RuleKind},
                           {QStringLiteral("ISNUVIS_"), QStringLiteral("1")}});
        QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-100"), QStringLiteral("17.06.2024"));
        ASSERT_TRUE(form);
        // Puts the typed date into the journal record. Without it the tax module would be handed
        // the record's initial date, today's, and not 17.06.2024.
        ASSERT_TRUE(form->CommitEdits());
        t.ChooseOperation(form, name);
        // Called as on entering the frame. False picks the header's tax side, so the target has to
        // be the header and not the rows.
        form->ctAnalitFrameNSEnter(false);
        if (!c.Expected) {
            EXPECT_TRUE(calls.isEmpty());
        } else {
            ASSERT_EQ(calls.size(), 1);
            EXPECT_EQ(calls[0].Kind, QString::fromUtf8(c.Expected));
            EXPECT_EQ(calls[0].Source, QString::fromLatin1(c.Source));
            EXPECT_EQ(calls[0].Side, QStringLiteral("NS"));
            EXPECT_EQ(calls[0].Date, QDate(2024, 6, 17));
            EXPECT_EQ(calls[0].Entity, t.Entity());
            EXPECT_EQ(calls[0].Target, form->Document->Header);
            EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDACCNS_"))), a8401);
            EXPECT_FALSE(t.Console().SyncChoiceFrames) << "cleared after the header's fill";
        }
        // The form goes before the guard at the end of the round restores the tax option it was
        // opened with.
        delete form.data();
    }
    hook = saved;
}

TEST_F(DocFormFb, TheTaxSideIsFilledByTheTaxModule) { TaxSide(*this); }

// A row's sub-operation replaces the row's accounts when it changes (or when forced), and only then.
template <typename T>
void SubOperation(T& t)
{
    static int serial = 0;
    ++serial;
    const int a8401 = t.Acc(" 84.01"), a8402 = t.Acc(" 84.02"), a6001 = t.Acc(" 60.01");
    const QString name = QStringLiteral("С подоперациями %1").arg(serial);
    // The operation shows the debit side and proposes 84.01; its sub-operation proposes 84.02. Two
    // accounts are needed to see which of them filled the row.
    const int operation = t.Operation(name, {{QStringLiteral("ISBALGVIS_"), QStringLiteral("1")}, {QStringLiteral("IDACCBS_"), a8401}});
    // A sub-operation is stored in the same book, with the operation and not the document kind as
    // its owner.
    const int sub = t.Operation(QStringLiteral("Подоперация %1").arg(serial),
                                {{QStringLiteral("OWNER_"), operation}, {QStringLiteral("IDACCBS_"), a8402}});
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-101"), QStringLiteral("17.06.2024"));
    ASSERT_TRUE(form);
    t.ChooseOperation(form, name);
    t.AddFormRow(form, 5);
    TDnDataSet* rows = form->Document->Rows;
    ASSERT_FALSE(form->ctAnalitFrameEltBS->isHidden());
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), a8401);
    // Typing and adding the row have marked the form as changed, so the mark is cleared to see
    // whether the next call sets it.
    form->Modified = false;
    form->POperChanged(false);
    EXPECT_FALSE(form->Modified) << "the same sub-operation";
    SetValue(rows, "_IDPOPER_", cds::Value(sub));
    // The row's sub-operation now differs from the one applied last, so the account goes from
    // 84.01 to 84.02 and the form is marked as changed.
    form->POperChanged(false);
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), a8402);
    // A third account, belonging to neither operation, plays the user's own choice. If it is
    // replaced, the call did it.
    SetValue(rows, "_IDACCBS_", cds::Value(a6001));
    form->POperChanged(false);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), a6001) << "unchanged: the typed account stays";
    form->POperChanged(true);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), a6001) << "forced: the filters only";
    // Back to no sub-operation: the operation's own account again.
    SetValue(rows, "_IDPOPER_", cds::Value(0));
    form->POperChanged(false);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), a8401);
}

TEST_F(DocFormFb, TheSubOperationReplacesTheRowAccountsWhenItChanges) { SubOperation(*this); }
TEST_F(DocFormDbf, TheSubOperationReplacesTheRowAccountsWhenItChanges) { SubOperation(*this); }

// The accounts of a data set against the account filters of the frames: an account under the
// allowed group passes, another is refused with the message unless silent; the analytics context
// takes the debit frame's account and analytics when it is left and is cleared when it is entered.
template <typename T>
void AllowedAccountsAndContext(T& t)
{
    static int serial = 0;
    const int a60 = t.Acc(" 60"), a6001 = t.Acc(" 60.01"), a8401 = t.Acc(" 84.01");
    ASSERT_GT(a60, 0);
    const QString name = QStringLiteral("Только 60 %1").arg(++serial);
    // The credit side is limited to the group 60 by IDACCFKS_, while the debit account 60.01 gives
    // the analytics context something to take further down.
    t.Operation(name, {{QStringLiteral("IDACCFKS_"), a60}, {QStringLiteral("IDACCBS_"), a6001}});
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-102"), QStringLiteral("18.06.2024"));
    ASSERT_TRUE(form);
    t.ChooseOperation(form, name);
    TDnDataSet* h = form->Document->Header;
    // An account of 0 counts as allowed, since there is nothing to refuse. Silent affects the
    // message and not the result, so the last two cases both give false.
    const struct
    {
        const char* Name;
        int Account;
        bool Silent, Allowed;
    } cases[] = {
        {"under the group", a6001, false, true},
        {"no account", 0, false, true},
        {"another group", a8401, false, false},
        {"another group, silent", a8401, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetValue(h, "_IDACCKS_", cds::Value(c.Account));
        TScriptedMessageBoxes boxes;
        // An answer is queued just for the case that must show a message. A message in any other
        // case would find no answer waiting.
        if (!c.Allowed && !c.Silent)
            boxes.Queue(IDOK);
        EXPECT_EQ(form->CheckAccountsAllowed(false, QStringLiteral("KS"), QStringLiteral("KS"), h, c.Silent), c.Allowed);
        // Empty side names make the check run over all the sides. The credit side is the one that
        // changes between cases, so the result must be the same as for that side alone; it is
        // silent to keep the message count at one.
        EXPECT_EQ(form->CheckAccountsAllowed(false, QString(), QString(), h, true), c.Allowed) << "every side";
        if (!c.Allowed && !c.Silent) {
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("    Импорт из документа невозможен!     \rНедопустимое значение реквизита 'Корр.счет!'"));
            EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим ввода на основании"));
        }
    }
    // The analytics context.
    ASSERT_TRUE(form->AnalitAccount);
    SetValue(h, "_IDANL1BS_", cds::Value(21));
    // Leaving the debit frame stores its account and analytics in the context. The frame is passed
    // explicitly, because the same handlers serve several frames.
    form->ctAnalitFrameBSExit(form->ctAnalitFrameBS);
    EXPECT_EQ(form->AnalitAccount->AccountId, a6001);
    EXPECT_EQ(form->AnalitAccount->GetSubcontoValue(1), 21);
    // The entering handler is called with the credit frame, which must not clear what the debit
    // frame has left behind. Only after that is the debit frame itself entered.
    form->ctAnalitFrameBSEnter(form->ctAnalitFrameKS);
    EXPECT_EQ(form->AnalitAccount->GetSubcontoValue(1), 21) << "the credit frame is not the first";
    form->ctAnalitFrameBSEnter(form->ctAnalitFrameBS);
    EXPECT_EQ(form->AnalitAccount->GetSubcontoValue(1), 0);
}

TEST_F(DocFormFb, AccountsAgainstTheFramesFiltersAndTheAnalyticsContext) { AllowedAccountsAndContext(*this); }

// The new invoice's form takes the handed-over number, date and contract; an invoice already made
// on the basis of the document is offered to open instead of a new one; a frame without the
// invoices' analytics says there is nothing to make the invoice of.
template <typename T>
void AdvanceInvoices(T& t)
{
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-103"), QStringLiteral("18.06.2024"));
    ASSERT_TRUE(form);
    // The three values are number, date and contract id, all as text and in this order. The
    // receiving form must empty the list, or the next form to look there would take them again.
    t.Console().HandOverValues = {QStringLiteral("СФ-7"), QStringLiteral("15.06.2024"), QStringLiteral("0")};
    form->AdvanceInvoiceDataMessage();
    EXPECT_TRUE(t.Console().HandOverValues.isEmpty());
    EXPECT_EQ(DataLayer::ValueText(form->Document->JournalValue(QStringLiteral("_DOCNUM_"))).trimmed(), QStringLiteral("СФ-7"));
    EXPECT_EQ(form->Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 6, 15));
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("СФ-7")));
    delete form.data();

    const int source = t.StoredDocument(QStringLiteral("ПТ-104"), QDate(2024, 6, 18));
    // The document passes to the form on opening, so the smart pointer gives it up in the same
    // call.
    std::unique_ptr<TDocument> document(t.Stored(source));
    ASSERT_TRUE(OpenDocumentForm(document.release(), domEdit));
    QPointer<TTestDocForm> stored = LastForm();
    ASSERT_TRUE(stored);
    {
        TScriptedMessageBoxes boxes;
        // Nothing is based on this document yet, so the search returns false and asks nothing; the
        // caller would go on to make a new invoice.
        EXPECT_FALSE(stored->FindAdvanceInvoice(QStringLiteral("СФ-8"), QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), QDate(2024, 6, 18)));
        EXPECT_TRUE(boxes.Asked().empty());
    }
    auto invoice = NewDocument(QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), QDate(2024, 6, 18), QStringLiteral("СФ-8"), t.Entity());
    ASSERT_TRUE(invoice);
    // _IDDOCOSN_ names the document the invoice is based on. Together with the number, kind and
    // date this is what lets the search find it.
    SetValue(invoice->JournalRecord, "_IDDOCOSN_", cds::Value(source));
    ASSERT_TRUE(invoice->ApplyDocument());
    {
        // Answered No, so that no further window opens. The result is true all the same: it says
        // that an invoice exists, not that it was opened.
        TScriptedMessageBoxes boxes({IDNO});
        EXPECT_TRUE(stored->FindAdvanceInvoice(QStringLiteral("СФ-8"), QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), QDate(2024, 6, 18)));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Открыть документ авансовая СФ?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль документа"));
    }
    // Not a cash order: nothing happens; a cash order's credit frame without invoices: the message.
    {
        TScriptedMessageBoxes boxes;
        stored->MakeAdvanceInvoice(true);
        EXPECT_TRUE(boxes.Asked().empty());
    }
    const QString cash = QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР");
    TKindForm registered(cash);
    static int serial = 0;
    const QString name = QStringLiteral("Приход %1").arg(++serial);
    // The credit account 60.01 has no invoice analytic, which leads to the "nothing to make it of"
    // message.
    t.Operation(name, {{QStringLiteral("OWNER_"), t.Host().KindId(cash)}, {QStringLiteral("IDACCKS_"), t.Acc(" 60.01")}});
    t.Console().DefaultLegalEntityId = t.Entity();
    const QWidgetList before = QApplication::topLevelWidgets();
    ASSERT_TRUE(OpenDocumentForm(new TDocument(nullptr, cash, 0, true, false), domNew));
    QPointer<TTestDocForm> order = LastForm(before);
    ASSERT_TRUE(order);
    t.ChooseOperation(order, name);
    {
        TScriptedMessageBoxes boxes({IDOK});
        order->MakeAdvanceInvoice(false);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Нет данных для формирования авансовой СФ!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль документа"));
    }
    const QString invoices = QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ");
    // Adds a received advance invoice with a code, a date that may be empty, and the ISNOSF_ mark.
    // These are the points on which the cases below differ.
    auto invoiceOf = [&](const char* code, const QVariant& date, const char* none) {
        return t.Host().AddRow(invoices, {{QStringLiteral("CODE_"), QString::fromUtf8(code)},
                                      {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                      {QStringLiteral("DATESF_"), date},
                                      {QStringLiteral("ISNOSF_"), QString::fromLatin1(none)}});
    };
    const int good = invoiceOf("АВ-1", QDate(2024, 6, 18), "0");
    const int undated = invoiceOf("АВ-2", QVariant(), "0");
    const int without = invoiceOf("АВ-3", QDate(2024, 6, 18), "1");
    ASSERT_GT(good, 0);
    // An account whose first analytic is the received advance invoices, for the time of the test.
    const QString book = QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ");
    const int advances = t.Acc(" 84.02");
    // Changes the account's analytics for as long as this object lives, so it has to stay in scope
    // until the last case. The change is in shared data and would otherwise be seen by other
    // tests.
    tDocumentFixture::TAccountAnalyticForAWhile invoiceAnalytic(advances, 1, book);
    ASSERT_TRUE(invoiceAnalytic.Ok);
    // This order was opened directly and not by NewForm, so its number and date must be typed here
    // before it can be written.
    t.Type(order, "ctDBEditDocNum", QStringLiteral("РКО-1"));
    t.Type(order, "ctDBEditDocDate", QStringLiteral("18.06.2024"));
    TDnDataSet* h = order->Document->Header;
    SetValue(h, "_IDACCKS_", cds::Value(advances));
    // Written first, because the invoice is to store the id of the document behind it, and a new
    // document has none before its first write.
    ASSERT_TRUE(order->cmdWriteExecute());
    const int orderId = RefIdOf(order->Document->JournalValue(QStringLiteral("_ID_")));
    ASSERT_GT(orderId, 0);
    // The first two cases look different but end in the same message: an invoice without a date is
    // as good as none. An advance marked as having no invoice passes without a word.
    const struct
    {
        const char* Name;
        int Invoice;
        const char* Message;  // none: nothing said
        bool HandedOver;
    } cases[] = {
        {"no invoice chosen", 0, "Не определена авансовая СФ!", false},
        {"an invoice without a date", undated, "Не определена авансовая СФ!", false},
        {"an advance without an invoice", without, nullptr, false},
        {"an invoice", good, "Сформировать авансовую СФ?", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetValue(h, "_IDANL1KS_", cds::Value(c.Invoice));
        // Emptied in each round, so a value found afterwards comes from this case and not from the
        // one before.
        t.Console().HandOverValues.clear();
        TScriptedMessageBoxes boxes;
        if (c.Message)
            boxes.Queue(c.HandedOver ? IDNO : IDOK);
        order->MakeAdvanceInvoice(true);
        ASSERT_EQ(boxes.Asked().size(), c.Message ? 1u : 0u);
        if (c.Message)
            EXPECT_EQ(boxes.Asked()[0].Text, QString::fromUtf8(c.Message));
        if (c.HandedOver) {
            // The number is padded by the journal's own rule before it is compared, as it is
            // handed over in the form the column stores; then come the invoice's date and a
            // contract of 0.
            EXPECT_EQ(t.Console().HandOverValues,
                      (QStringList{order->Document->JournalRecord->PadValue(QStringLiteral("_DOCNUM_"), QStringLiteral("АВ-1")),
                                   QStringLiteral("18.06.2024"), QStringLiteral("0")}));
            // Read from the book through a separate data set, which shows that the link to the
            // order was stored and isn't just held by the form.
            TDnDataSet stored(nullptr, book);
            stored.AddCondition(QStringLiteral("ID_ = %1").arg(good), true);
            ASSERT_TRUE(stored.Open());
            EXPECT_EQ(RefIdOf(stored.GetFieldValue(QStringLiteral("_IDDOCOSN_"))), orderId) << "the invoice knows its document";
        } else {
            EXPECT_TRUE(t.Console().HandOverValues.isEmpty());
        }
    }
}

TEST_F(DocFormFb, AdvanceInvoicesAreHandedOverOrFound) { AdvanceInvoices(*this); }
TEST_F(DocFormDbf, AdvanceInvoicesAreHandedOverOrFound) { AdvanceInvoices(*this); }

// A form entered on the basis of another: in budget mode the debit side takes the budget
// classification of the credit side; the counterparty's default settlement account fills an
// empty one.
template <typename T>
void BasisSteps(T& t)
{
    static int serial = 0;
    // A plain number for the default settlement account. It is copied from the counterparty's
    // record, so no account with this id is needed.
    const int account = 4321;
    const int party = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                      {{QStringLiteral("DESCR_"), QStringLiteral("Основание %1").arg(++serial)},
                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                       {QStringLiteral("IDDEFLS_"), account}});
    ASSERT_GT(party, 0);
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-105"), QStringLiteral("19.06.2024"));
    ASSERT_TRUE(form);
    TDnDataSet* h = form->Document->Header;
    // The counterparty frame is added by the test, under a fixed object name and bound to the
    // header's IDKAG_. The panel is its parent and deletes it with the form.
    auto* kag = new TRefChoiceFrame(form->ctPanelHeader);
    kag->setObjectName(QStringLiteral("ctRefChoiceFrameKAG"));
    kag->SetDataSource(h, QStringLiteral("IDKAG_"));
    SetValue(h, "_IDKAG_", cds::Value(party));
    // The analytic on the credit side that budget mode must copy to the debit side. The debit side
    // is still empty at this point.
    SetValue(h, "_IDANL1KS_", cds::Value(77));
    {
        // The guard's block ends right after the call, so the second call further down already
        // runs outside budget mode with the same form.
        TOptionsGuard budget(t.Console(), {{"_ISBUDJET_", "1"}});
        form->FillFromBasisMessage();
    }
    EXPECT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDANL1BS_"))), 77);
    EXPECT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDKAGLS_"))), account);
    // Outside budget mode the debit side is left alone; a settlement account already there stays.
    SetValue(h, "_IDANL1BS_", cds::Value(0));
    // The counterparty still has 4321 as its default, so finding 99 afterwards proves that a
    // settlement account already filled in is respected.
    SetValue(h, "_IDKAGLS_", cds::Value(99));
    form->FillFromBasisMessage();
    EXPECT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDANL1BS_"))), 0);
    EXPECT_EQ(RefIdOf(h->GetFieldValue(QStringLiteral("_IDKAGLS_"))), 99);
}

TEST_F(DocFormFb, TheBasisFormTakesTheBudgetCodeAndTheSettlementAccount) { BasisSteps(*this); }
TEST_F(DocFormDbf, TheBasisFormTakesTheBudgetCodeAndTheSettlementAccount) { BasisSteps(*this); }

// The row page: entered, the stored row is settled once (nothing recorded as a change); Page Up /
// Page Down and the previous / next commands walk the rows there and nowhere else; an empty table's
// row page takes no input. The grid's marker column shows the icon "ENUMERATOR".
template <typename T>
void RowPage(T& t)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    const int first = t.Acc(" 84.01"), second = t.Acc(" 60.01");
    ASSERT_TRUE(first > 0 && second > 0);
    // Each row gets its own debit account, so the account on the row page tells which row the page
    // is showing.
    ASSERT_TRUE(OpenDocumentForm(t.Stored(t.StoredDocument(QStringLiteral("ПТ-120"), QDate(2024, 6, 20), false, {first, second})), domEdit));
    QPointer<TTestDocForm> form = LastForm(before);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    // Fixes the order by number, so that "next" from row 1 means row 2 whatever order the rows
    // were loaded in.
    rows->ctClientDataSet1->SetIndexFieldNames(QStringLiteral("NPP_"));
    rows->ctClientDataSet1->First();
    auto npp = [rows] { return rows->GetFieldValue(QStringLiteral("_NPP_")).toInt(); };
    // The account the row page's debit frame shows: the element its book stands on.
    TRefChoiceFrame* accountFrame = form->ctAnalitFrameEltBS->ctAccountFrame;
    ASSERT_EQ(accountFrame->DataSet(), rows);
    // Returns the id of the record the frame's book stands on, or 0 if the book is missing, closed
    // or empty. It looks at what the frame displays and not at the row's field, because the field
    // would be right even if the frame lagged behind.
    auto shown = [accountFrame] {
        TReference* book = accountFrame->Reference;
        return book && book->MainDataSet->ctClientDataSet1->Active() && !book->MainDataSet->ctClientDataSet1->IsEmpty()
                   ? RefIdOf(book->GetFieldValue(QStringLiteral("_ID_")))
                   : 0;
    };
    EXPECT_FALSE(form->HandleKey(Qt::Key_PageDown, Qt::NoModifier)) << "only on the row page";
    EXPECT_EQ(npp(), 1);

    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    EXPECT_TRUE(form->ctTabSheetGridElement->isEnabled());
    // The row is settled in the idle step after the page is entered, not on the page switch
    // itself. Both flags are read after it: active is on, fresh is off.
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->RowPageActive);
    EXPECT_FALSE(form->RowPageFresh) << "the row was settled";
    EXPECT_FALSE(form->HasUnwrittenChanges()) << "settling an unchanged row records nothing";
    // One move: by the command if there is one, otherwise by the key; Npp is the row number
    // expected after it.
    struct TStep
    {
        int Key;
        QAction* Command;
        int Npp;
    };
    // Starting from row 1 the numbers must run 2, 2, 1, 2, 1, 1. The repeats are the ends of the
    // table: another Page Down on the last row or Page Up on the first stays put, and the key
    // still counts as handled.
    for (const TStep& s : {TStep{Qt::Key_PageDown, nullptr, 2}, TStep{Qt::Key_PageDown, nullptr, 2},
                           TStep{Qt::Key_PageUp, nullptr, 1}, TStep{0, form->cmdCustomNext, 2},
                           TStep{0, form->cmdCustomPrior, 1}, TStep{Qt::Key_PageUp, nullptr, 1}}) {
        if (s.Command)
            s.Command->trigger();
        else
            EXPECT_TRUE(form->HandleKey(s.Key, Qt::NoModifier));
        EXPECT_EQ(npp(), s.Npp);
        // The row's frame shows the row it moved to at once, before any idle step.
        EXPECT_EQ(shown(), s.Npp == 1 ? first : second) << "row " << s.Npp;
    }
    // A row typed on the page is posted before the move, so nothing typed is lost.
    rows->Edit();
    // The row is left in edit state on purpose. The next command has to post it before moving, and
    // the sum of 77 is looked for after coming back.
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(77.0));
    form->cmdCustomNext->trigger();
    EXPECT_EQ(npp(), 2);
    rows->ctClientDataSet1->First();
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 77.0);

    // Leaving the page makes it fresh again for the next visit.
    form->ctPageControl->setCurrentIndex(0);
    // Leaving is noticed by the idle step too, so the flags are checked after it and not after the
    // page switch.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->RowPageActive);
    EXPECT_TRUE(form->RowPageFresh);

    // The marker column: the icon 2 pixels from its left edge.
    EXPECT_EQ(form->MarkerImageIndex, ImageIndexByName(QStringLiteral("ENUMERATOR")));
    ASSERT_TRUE(form->ctDBGrid->MarkerPainter);
    // The painter's result is compared with a picture drawn here by the same rule, so both images
    // need the same size, format and white background for an exact comparison.
    QImage drawn(40, 20, QImage::Format_ARGB32), expected(40, 20, QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    expected.fill(Qt::white);
    {
        // Both painters end with this block. An image should not be compared while a painter is
        // still at work on it.
        QPainter p(&drawn);
        form->ctDBGrid->MarkerPainter(&p, QRect(0, 0, 40, 20), 0);
        QPainter e(&expected);
        // The icon scaled to fit 16 by 16 and placed at x = 2, y = 0: the place where the grid is
        // expected to draw it in a cell of 40 by 20.
        e.drawPixmap(2, 0, LoadGraphicsImage(QStringLiteral("ENUMERATOR"), true).scaled(16, 16, Qt::KeepAspectRatio));
    }
    EXPECT_EQ(drawn, expected);
    delete form.data();

    // A new document without rows: its row page takes no input.
    QPointer<TTestDocForm> empty = t.NewForm(QStringLiteral("ПТ-121"), QStringLiteral("20.06.2024"));
    ASSERT_TRUE(empty);
    empty->ctPageControl->setCurrentIndex(empty->RowPageIndex);
    EXPECT_FALSE(empty->ctTabSheetGridElement->isEnabled());
    EXPECT_FALSE(empty->HandleKey(Qt::Key_PageDown, Qt::NoModifier) && empty->Document->Rows->RecordCount() > 0);
}

TEST_F(DocFormFb, TheRowPageSettlesItsRowAndWalksTheRows) { RowPage(*this); }
TEST_F(DocFormDbf, TheRowPageSettlesItsRowAndWalksTheRows) { RowPage(*this); }

// The edits' key hooks: a typed key marks the form changed; in a number edit the decimal comma
// becomes the point and the number is formatted as it is typed, and what is written is the number
// typed. A click into the grid while something else has the focus leaves the focus in the grid.
template <typename T>
void EditKeysAndGridClick(T& t)
{
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-122"), QStringLiteral("20.06.2024"));
    ASSERT_TRUE(form);
    form->show();
    // Key presses and focus changes need an active window, so the form is shown and activated and
    // the events handled before the first key.
    QApplication::setActiveWindow(form);
    form->activateWindow();
    QApplication::processEvents();
    // Typing the number and date may already have marked the form; the mark is cleared so that it
    // can only come from the keys sent below.
    form->Modified = false;
    QLineEdit* sum = form->ctDBEditDocSum;
    ASSERT_TRUE(sum->isEnabled());
    sum->setFocus();
    sum->clear();
    // Sent as single key presses, since the comma is replaced and the number formatted while
    // typing; setText would go past that code.
    QTest::keyClicks(sum, QStringLiteral("1234,5"));
    EXPECT_TRUE(form->Modified);
    EXPECT_FALSE(sum->text().contains(QLatin1Char(','))) << sum->text().toStdString();
    EXPECT_NE(sum->text(), QStringLiteral("1234.5")) << "formatted while typed";
    // Leaving the edit must turn the formatted text back into the plain number: "1234,5" as typed
    // is stored as 1234.5, whatever separators the edit displays.
    emit sum->editingFinished();
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 1234.5) << sum->text().toStdString();

    t.AddFormRow(form, 10);
    t.AddFormRow(form, 20);
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    // The focus is put elsewhere first, otherwise the grid might have had it all along and the
    // click would prove nothing.
    form->ctDBEditDocNum->setFocus();
    QApplication::processEvents();
    TDnDBGrid* grid = form->ctDBGrid;
    // (a click on the first column shown)
    int first = -1;
    // Goes through the header in the order on screen and translates each position to a column
    // index, as columns can be moved or hidden. A hidden column has no cell to click on.
    for (int v = 0; first < 0 && v < grid->horizontalHeader()->count(); ++v)
        if (!grid->horizontalHeader()->isSectionHidden(grid->horizontalHeader()->logicalIndex(v)))
            first = grid->horizontalHeader()->logicalIndex(v);
    const QRect cell = grid->visualRect(grid->model()->index(0, first));
    ASSERT_TRUE(cell.isValid());
    // Mouse events of an item view go to its viewport, and the cell's rectangle is in viewport
    // coordinates too.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The idle step refreshes the controls and might move the focus, so the focus is checked after
    // it. The row added last was current before, so number 1 shows that the click moved the
    // cursor.
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(form->Document->Rows->GetFieldValue(QStringLiteral("_NPP_")).toInt(), 1) << "on the row clicked";
}

TEST_F(DocFormFb, EditKeysFormatNumbersAndAGridClickKeepsTheFocusInTheGrid) { EditKeysAndGridClick(*this); }

// The information page shows who entered the document and its kind (not typed); the source of
// financing is offered in budget mode only, and choosing one applies the operation again.
template <typename T>
void InformationAndFinancing(T& t)
{
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        ASSERT_TRUE(OpenDocumentForm(t.Stored(t.StoredDocument(QStringLiteral("ПТ-123"), QDate(2024, 6, 21))), domEdit));
        QPointer<TTestDocForm> form = LastForm(before);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->ctRefChoiceFrameDocType->FieldValue(), t.Host().KindId(kKind));
        EXPECT_FALSE(form->ctRefChoiceFrameDocType->ctDBEdit->text().isEmpty());
        // The kind and the user are filled in by the program, so both frames have to be disabled,
        // even in a document opened for editing.
        for (QWidget* w : {static_cast<QWidget*>(form->ctRefChoiceFrameDocType), static_cast<QWidget*>(form->ctRefChoiceFrameUser)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(form->ctDBEditInputDate->isReadOnly());
        EXPECT_TRUE(form->ctPanelIFin->isHidden()) << "outside budget mode";
        delete form.data();
    }
    // Turned on after the first form is gone, so that one function sees the panel both hidden and
    // shown.
    TOptionsGuard budget(t.Console(), {{"_ISBUDJET_", "1"}});
    ASSERT_TRUE(budget.Ready());
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-124"), QStringLiteral("21.06.2024"));
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->ctPanelIFin->isHidden());
    QStringList items;
    for (int i = 0; i < form->ctDBComboBoxIFin->count(); ++i)
        items << form->ctDBComboBoxIFin->itemText(i);
    EXPECT_EQ(items, t.Console().FinancingSourceList(false));
    const int index = form->ctDBComboBoxIFin->findText(QStringLiteral("ВБ"));
    ASSERT_GE(index, 0);
    form->ctDBComboBoxIFin->setCurrentIndex(index);
    // The choice is passed on by the activated signal, as for the operation list. It stores the
    // value at once but puts the operation off.
    emit form->ctDBComboBoxIFin->activated(index);
    EXPECT_EQ(DataLayer::ValueText(form->Document->JournalValue(QStringLiteral("_IFIN_"))).trimmed(), QStringLiteral("ВБ"));
    // Applying the operation is left to the idle step, so right after the choice it is still
    // marked as pending. A test that looks at accounts at this moment would see the old ones.
    EXPECT_TRUE(form->HOperForcePending);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->HOperForcePending) << "applied by the idle step";
}

TEST_F(DocFormFb, TheInformationPageAndTheSourceOfFinancing) { InformationAndFinancing(*this); }

// The rows' grid of a document shows the rows' values, never the row's own id or its link to the
// document, which the dictionary keeps out of tables although they carry a caption.
template <typename T>
void RowsGridColumns(T& t)
{
    QPointer<TTestDocForm> form = t.NewForm(QStringLiteral("ПТ-98"), QStringLiteral("16.06.2024"));
    ASSERT_TRUE(form);
    // A row is added so that the grid is looked at with data in it, the way a user sees it.
    t.AddFormRow(form, 30);
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    TDnDBGrid* grid = form->ctDBGrid;
    QStringList shown;
    // Columns count from 1, and a column may have no field behind it; such a column is left out of
    // the list.
    for (int i = 1; i <= grid->ColumnCount(); ++i)
        if (const cds::Field* f = grid->FieldOfIndex(i))
            shown << f->FieldName().toUpper();
    EXPECT_FALSE(shown.contains(QStringLiteral("ID_"))) << shown.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("CONNECT_"))) << shown.join(QLatin1Char(',')).toStdString();
    // Guards the two checks before it: if the grid had no columns at all, the absence of the
    // technical ones would prove nothing.
    EXPECT_TRUE(shown.contains(QStringLiteral("SUM_"))) << shown.join(QLatin1Char(',')).toStdString();
}

TEST_F(DocFormFb, TheRowsGridShowsNoTechnicalColumns) { RowsGridColumns(*this); }
TEST_F(DocFormDbf, TheRowsGridShowsNoTechnicalColumns) { RowsGridColumns(*this); }
