// The document form's header commands on a small form derived from the form base: printing with the
// write question, the certificate of an unposted document, the window of the document's entries,
// the caption, the description choice and the number proposed when the legal entity is left.

#include "tJournalsFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocumentHeaderCommands.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalEntries.h"
#include "core/util/uWindowNames.h"
#include "windows/journals/uJournalEntriesForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

using namespace tJournals;
using namespace tDocumentFixture;

namespace {

const QString kKind = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ");
// SetUp and TearDown both look the form class up by this key, so the class registered and the
// class taken out again are the same one.
const QString kKey = QStringLiteral("etD0501DocForm");

// Stands in for the form class registered for the document and counts how often the write command
// runs. It has no Q_OBJECT, which qobject_cast needs, so Open finds it by dynamic_cast.
class THeaderTestForm : public TCustomDocumentForm
{
public:
    using TCustomDocumentForm::TCustomDocumentForm;
    int Writes = 0;
    bool cmdWriteExecute() override
    {
        // Counted before the base call, so an attempt that fails to write counts too: Writes tells
        // how often the command ran, not how often it succeeded.
        ++Writes;
        return TCustomDocumentForm::cmdWriteExecute();
    }
};

// Replaces printing with two lists: the hooks append the document they are given and print
// nothing, so a test reads off which document would have been printed and how often. The lists
// hold plain pointers and own nothing.
class HeaderCommands : public JournalsSuite
{
protected:
    QList<TDocument*> Printed;
    QList<TDocument*> Certificates;
    void SetUp() override
    {
        JournalsSuite::SetUp();
        // After this, opening a document of kKind creates a THeaderTestForm; without it Open would
        // find no window of that class and return null.
        RegisterDocumentFormClass<THeaderTestForm>(TFormDocumentFactory::ClassOfKey(kKey));
        // Both hooks belong to classes, not to the fixture, and capture this, so they must be
        // replaced before the fixture object is destroyed; TearDown does it.
        TDocumentHeaderCommands::PrintHook() = [this](TDocument* d) { Printed << d; };
        TDocument::EntriesCertificateHook() = [this](TDocument* d) { Certificates << d; };
    }
    void TearDown() override
    {
        // Windows are gathered first and deleted afterwards, because deleting changes the
        // application's list. A window destroyed along with an earlier one leaves its QPointer
        // null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TCustomDocumentForm*>(w) || qobject_cast<TJournalEntriesForm*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        FormDocumentFactory().Unregister(TFormDocumentFactory::ClassOfKey(kKey));
        // The two hooks have different resting states: the print hook prints the document, the
        // certificate hook is empty.
        TDocumentHeaderCommands::PrintHook() = [](TDocument* d) { d->PrintDocument(); };
        TDocument::EntriesCertificateHook() = nullptr;
        JournalsSuite::TearDown();
    }
    // Builds a document of 6 May 2024 for the legal entity D.L1 with one row, stores it and gives
    // back its id for Open. Posted is just the journal record's flag, set before the document is
    // applied. A failed apply is reported by EXPECT, since ASSERT cannot be used in a function
    // that returns a value.
    int Stored(const QString& number, bool posted)
    {
        auto doc = NewDocument(kKind, QDate(2024, 5, 6), number, D.L1);
        AddRow(*doc, 1, 100, 1, 0);
        if (posted)
            SetValue(doc->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));
        EXPECT_TRUE(doc->ApplyDocument());
        return doc->ConnectId;
    }
    // Remembers the top-level windows before opening and returns the new THeaderTestForm, so a
    // test may hold two forms at once and still get the right one. Null means the form was not
    // opened or is of another class.
    THeaderTestForm* Open(int id, int mode = domEdit)
    {
        auto* doc = new TDocument(nullptr, kKind, id, true, false);
        const QWidgetList before = QApplication::topLevelWidgets();
        if (!OpenDocumentForm(doc, mode)) {
            // When no form opens, the document is still owned here and must be deleted.
            delete doc;
            return nullptr;
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w))
                if (auto* f = dynamic_cast<THeaderTestForm*>(w))
                    return f;
        return nullptr;
    }
    static void Type(THeaderTestForm* form, const char* name, const QString& text)
    {
        auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(edit) << name;
        edit->setText(text);
        edit->setModified(true);
    }
};

}  // namespace

// Takes one open form through three states: header changed and No answered, the same header and
// Yes answered, then only rows changed. The counts go from 0 writes and 0 prints to 1 and 1, and
// then to 2 prints.
TEST_F(HeaderCommands, PrintingAnUnsavedHeaderAsksToWriteFirst)
{
    THeaderTestForm* form = Open(Stored(QStringLiteral("ПЧ-1"), false));
    ASSERT_TRUE(form);
    // Post keeps the new value as a pending change of the journal record without storing it, and a
    // pending header change is what makes the print command ask.
    form->Document->JournalRecord->Edit();
    form->Document->JournalRecord->SetFieldValue(QStringLiteral("_JINFO_"), cds::Value(QStringLiteral("изменено")));
    form->Document->JournalRecord->Post();
    {
        TScriptedMessageBoxes boxes({IDNO});
        form->HeaderCommands->cmdCustomPrintDocument->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Возможна печать только сохраненного документа.\rСохранить изменения?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, form->windowTitle());
    }
    EXPECT_TRUE(Printed.isEmpty());
    EXPECT_EQ(form->Writes, 0);
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->HeaderCommands->cmdCustomPrintDocument->trigger();
    }
    // The print command writes through the virtual cmdWriteExecute, which is why the override sees
    // it. One write, one print and no pending header change together show that Yes did both.
    EXPECT_EQ(form->Writes, 1);
    ASSERT_EQ(Printed.size(), 1);
    EXPECT_FALSE(form->Document->JournalRecord->HasChanges());
    // Written, or changed only in its rows: printed at once.
    form->Document->Rows->Edit();
    form->Document->Rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(5.0));
    form->Document->Rows->Post();
    {
        // No answer is queued, since none should be needed; the second print proves that pending
        // rows alone do not hold the command up.
        TScriptedMessageBoxes none;
        form->HeaderCommands->cmdCustomPrintDocument->trigger();
    }
    EXPECT_EQ(Printed.size(), 2);
}

// Checks both sides of the condition: the unposted document gives an error box and no call of the
// certificate hook, the posted one gives a single call with the form's own document.
TEST_F(HeaderCommands, TheCertificateNeedsAPostedDocument)
{
    THeaderTestForm* form = Open(Stored(QStringLiteral("ПЧ-2"), false));
    ASSERT_TRUE(form);
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->HeaderCommands->cmdCustomPrintBuhSpravka->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Печать справки возможна только по проведенному документу"));
        EXPECT_EQ(boxes.Asked()[0].Caption, form->windowTitle());
        // Masked with the icon's own bits, so other flags of the box, such as its buttons, do not
        // affect the check.
        EXPECT_EQ(boxes.Asked()[0].Flags & MB_ICONERROR, MB_ICONERROR);
    }
    EXPECT_TRUE(Certificates.isEmpty());
    // The first form is still open here; Open tells the two apart by its list of earlier windows.
    THeaderTestForm* posted = Open(Stored(QStringLiteral("ПЧ-3"), true), domView);
    ASSERT_TRUE(posted);
    posted->HeaderCommands->cmdCustomPrintBuhSpravka->trigger();
    ASSERT_EQ(Certificates.size(), 1);
    EXPECT_EQ(Certificates[0], posted->Document);
}

// The entry is tied to the document by the id passed last to AddEntry. The window opened by the
// command must list that entry and no other.
TEST_F(HeaderCommands, TheEntriesWindowShowsTheDocumentsEntriesOnly)
{
    TJournalEntriesForm::Register();
    const int id = Stored(QStringLiteral("ПЧ-4"), true);
    const int entry = AddEntry(QDate(2024, 5, 6), D.A10, D.A6001, 100, D.L1, false, true, QStringLiteral("ПЧ-4"), id);
    THeaderTestForm* form = Open(id, domView);
    ASSERT_TRUE(form);
    // Taken after the document form is open, so that form does not count as new and what remains
    // is the window the command opened.
    const QWidgetList before = QApplication::topLevelWidgets();
    form->HeaderCommands->cmdCustomEntries->trigger();
    TJournalEntriesForm* entries = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w))
            if (auto* f = qobject_cast<TJournalEntriesForm*>(w))
                entries = f;
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->RightsKey, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ_ДОКУМЕНТА"));
    EXPECT_EQ(ShownIds(entries->GridDataSet), QList<int>{entry});
    EXPECT_EQ(entries->objectName(), MakeWindowName(form->objectName(), QStringLiteral("JURENTRIES"), QString::number(id)));
}

TEST_F(HeaderCommands, CaptionDescriptionAndTheNumberOfALegalEntity)
{
    THeaderTestForm* form = Open(Stored(QStringLiteral("ПЧ-5"), false));
    ASSERT_TRUE(form);
    // No date: its place shows the empty date mask.
    form->Document->JournalRecord->Edit();
    form->Document->JournalRecord->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value());
    form->Document->JournalRecord->Post();
    // The exit handler of the number edit is called directly, so no keyboard focus is needed; the
    // caption checked next is the one it leaves behind.
    form->HeaderCommands->ctDBEditDocNumExit();
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("[ N ПЧ-5 от   .  .   ]"))) << form->windowTitle().toStdString();
    // A description chosen twice is appended twice, a blank between, by the button of each part into
    // its own column, shown in its own edit; the choice window is named after the book's catalogue id.
    QStringList windows;
    // Plays the choice window: it notes the window name it was given and returns a text for the
    // comments book alone. Another key gives an empty string, so a button that asked for the wrong
    // book would fail the checks below.
    TDocumentHeaderCommands::ChooseHook() = [&windows](const QString& key, const QString& window) {
        windows << window;
        return key == QStringLiteral("ПЕРЕЧИСЛЕНИЕ.КОММЕНТАРИИ") ? QStringLiteral("Оплата") : QString();
    };
    struct TDescr
    {
        const char* Button;
        const char* Edit;
        TDnDataSet* Target;
        const char* Key;
    };
    // Both parts use a column of the same name in different datasets, so Target is what tells them
    // apart. The table takes the datasets from the open form and must be built after it.
    const TDescr parts[] = {
        {"ctSpeedButtonDocDescrInJournal", "ctDBEditDocDescrInJournal", form->Document->JournalRecord, "_DOCDESCR_"},
        {"ctSpeedButtonDocDescr", "ctDBEditDocDescr", form->Document->Header, "_DOCDESCR_"},
    };
    for (const TDescr& p : parts) {
        SCOPED_TRACE(p.Button);
        auto* button = form->findChild<QToolButton*>(QString::fromLatin1(p.Button));
        ASSERT_TRUE(button);
        button->click();
        button->click();
        EXPECT_EQ(p.Target->GetFieldValue(QString::fromLatin1(p.Key)).toString().trimmed(), QStringLiteral("Оплата Оплата"));
        EXPECT_EQ(form->findChild<QLineEdit*>(QString::fromLatin1(p.Edit))->text().trimmed(), QStringLiteral("Оплата Оплата"));
    }
    EXPECT_EQ(form->Document->JournalRecord->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed(), QString())
        << "the journal's comment is its DOCDESCR_";
    // Two parts with two clicks each make 4 requests.
    ASSERT_EQ(windows.size(), 4);
    EXPECT_EQ(windows[0], MakeWindowName(QStringLiteral("REFCHOICE"),
                                         QString::number(CatalogueIdOfKey(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.КОММЕНТАРИИ")))));
    // The hook refers to the local list windows, so it is taken out before that list goes out of
    // scope; TearDown does not reset this hook.
    TDocumentHeaderCommands::ChooseHook() = nullptr;
    // Leaving the legal entity of a document without a number proposes one, the entity unchanged.
    form->Document->JournalRecord->Edit();
    form->Document->JournalRecord->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QString()));
    form->Document->JournalRecord->Post();
    form->HeaderCommands->ctRefChoiceFrameURLExit();
    EXPECT_FALSE(DataLayer::ValueText(form->Document->JournalValue(QStringLiteral("_DOCNUM_"))).trimmed().isEmpty());
    EXPECT_EQ(form->HeaderCommands->LastLegalEntityId, D.L1);
}

// A changed legal entity brings its settlement account into the header and asks whether the rows
// typed for the former one are cleared; Cancel keeps the rows and the new entity; leaving the
// frame again without a change asks nothing.
TEST_F(HeaderCommands, ANewLegalEntityTakesItsSettlementAccountAndAsksAboutTheRows)
{
    // The account is stored first because the entity's row refers to it by id in IDDEFLS_.
    const int account = Host().AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                       {{QStringLiteral("DESCR_"), QStringLiteral("Счет ЖВ")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    const int entity = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("CODE_"), QStringLiteral("UR")},
                                                                        {QStringLiteral("DESCR_"), QStringLiteral("Организация ЖВ-")},
                                                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                        {QStringLiteral("DOCPREFIX_"), QStringLiteral("ЖВ-")},
                                                                        {QStringLiteral("IDDEFLS_"), account}});
    ASSERT_GT(account, 0);
    ASSERT_GT(entity, 0);
    THeaderTestForm* form = Open(Stored(QStringLiteral("ПЧ-6"), false));
    ASSERT_TRUE(form);
    TDocument* d = form->Document;
    // The settlement account frame is made by the test as a child of the form and bound to the
    // header's IDLS_, the column whose value the cases check.
    auto* ls = new TRefChoiceFrame(form);
    ls->setObjectName(QStringLiteral("ctRefChoiceFrameLS"));
    ls->SetDataSource(d->Header, QStringLiteral("IDLS_"));
    ls->Init();
    // One row at the start is a precondition: clearing shows as a fall from 1 to 0, keeping as 1.
    ASSERT_EQ(d->Rows->RecordCount(), 1);
    struct TCase
    {
        const char* Name;
        int Entity;
        int Answer;  // 0: no question
        int Rows, Account;
    };
    // The cases depend on their order, since each starts from the entity the one before left. From
    // D.L1 to the new entity is a change and asks; the same entity again asks nothing; back to
    // D.L1 asks once more, and Yes empties the rows while the account becomes 0.
    const TCase cases[] = {
        {"another entity, Cancel", entity, IDCANCEL, 1, account},
        {"left again unchanged", entity, 0, 1, account},
        {"back, rows cleared", D.L1, IDYES, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetValue(d->JournalRecord, "_IDURL_", cds::Value(c.Entity));
        TScriptedMessageBoxes boxes;
        // An answer is queued just for the cases that expect a question. Each case has a script of
        // its own, so the boxes asked are counted per case.
        if (c.Answer)
            boxes.Queue(c.Answer);
        form->HeaderCommands->ctRefChoiceFrameURLExit();
        if (c.Answer) {
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Очистить табличную часть?"));
        } else {
            EXPECT_TRUE(boxes.Asked().empty());
        }
        EXPECT_EQ(d->Rows->RecordCount(), c.Rows);
        EXPECT_EQ(RefIdOf(d->JournalValue(QStringLiteral("_IDURL_"))), c.Entity);
        EXPECT_EQ(RefIdOf(d->Header->GetFieldValue(QStringLiteral("_IDLS_"))), c.Account);
        EXPECT_EQ(form->HeaderCommands->LastLegalEntityId, c.Entity);
    }
}
