// The journal of documents window offscreen over the documents configuration: listing and the
// kind, legal-entity and sector narrowing, deletion marks and physical deletion, posting from the
// list, choice mode with nested choice windows.

#include "tJournalDocFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uCommandCatalogue.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mdi/uDnDBGrid.h"
#include "tScreenshots.h"

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include <map>

using namespace tJournalDocFixture;
using namespace tDocumentFixture;

namespace {

using JournalFb = TJournalSuite<false>;
using JournalDbf = TJournalSuite<true>;

// Makes the record the current row of the window's list. The commands act on the current row, so
// the tests call this before triggering one; false means the list does not hold the id.
bool Locate(TJournalDocForm* form, int id)
{
    return form->Journal->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateDefault);
}

}  // namespace

// Checks two static rules without opening a window. The posted flag outranks the deletion mark, so
// 1 with 1 gives DOCPOST, and empty flags count as 0. In sorting, a column such as DOCSUM_ leads
// and the document's date, time and number break ties, while the INPDATE_ and SF columns have ties
// of their own.
TEST(JournalDocFormRules, StateIconsAndSortKeys)
{
    const struct
    {
        const char* Posted;
        const char* Deleted;
        const char* Icon;
    } icons[] = {{"1", "0", "DOCPOST"}, {"1", "1", "DOCPOST"}, {"0", "1", "DOCDEL"}, {"0", "0", "DOCNPOST"}, {"", "", "DOCNPOST"}};
    for (const auto& c : icons)
        EXPECT_EQ(TJournalDocForm::StateIconName(QString::fromLatin1(c.Posted), QString::fromLatin1(c.Deleted)),
                  QString::fromLatin1(c.Icon))
            << c.Posted << c.Deleted;
    const struct
    {
        const char* Column;
        // One leading underscore belongs to the whole list, not to each field: DOCNUM_ gives
        // _DOCNUM_;DOCDATE_;DOCTIME_. An empty column gives an empty order, and SFTYPE_ and
        // SFDATE_ share one.
        const char* Order;
    } orders[] = {{"", ""},
                  {"IDCODE_KAG_", "_KAG_;DOCDATE_;DOCTIME_;DOCNUM_"},
                  {"IDDESCR_URL_", "_URL_;DOCDATE_;DOCTIME_;DOCNUM_"},
                  {"DOCDATE_", "_DOCDATE_;DOCTIME_;DOCNUM_"},
                  {"DOCNUM_", "_DOCNUM_;DOCDATE_;DOCTIME_"},
                  {"INPDATE_", "_INPDATE_;INPTIME_"},
                  {"SFTYPE_", "_SFTYPE_;SFDATE_;SFNUM_"},
                  {"SFDATE_", "_SFTYPE_;SFDATE_;SFNUM_"},
                  {"DOCSUM_", "_DOCSUM_;DOCDATE_;DOCTIME_;DOCNUM_"}};
    for (const auto& c : orders)
        EXPECT_EQ(TJournalDocForm::SortOrderFor(QString::fromLatin1(c.Column)), QString::fromLatin1(c.Order)) << c.Column;
}

// The four documents are chosen so that the narrowings leave different lists: g1, g2 and p1 belong
// to the user's entity and o1 to another, g1 and p1 have the sector, and p1 is the payment order.
// The narrowings build on one another, so the order of the steps matters.
TEST_F(JournalFb, ListsTheUsersLegalEntityAndNarrowsByKindEntityAndSector)
{
    const int entity = NewEntity(QStringLiteral("ЖД1-"));
    const int other = NewEntity(QStringLiteral("ЖД2-"));
    const int sector = NewSector(QStringLiteral("Сектор ЖД"));
    const int g1 = Store({kGoods, QStringLiteral("Г-1"), {2024, 3, 1}, entity, sector});
    const int g2 = Store({kGoods, QStringLiteral("Г-2"), {2024, 3, 2}, entity, 0});
    const int p1 = Store({kPayment, QStringLiteral("П-1"), {2024, 3, 3}, entity, sector});
    const int o1 = Store({kGoods, QStringLiteral("Ч-1"), {2024, 3, 4}, other, 0});
    // Set before the window opens, which takes the user's entity as its first narrowing.
    Console().DefaultLegalEntityId = entity;

    QPointer<TJournalDocForm> form = Open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->objectName(), QStringLiteral("JURDOC_0"));
    EXPECT_EQ(ListedIds(form), (QList<int>{g1, g2, p1})) << "the user's legal entity, in date order";
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Общий журнал документов")));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" [Юр.лицо: Организация ЖД1-]")))
        << form->windowTitle().toStdString();
    EXPECT_EQ(form->CurrentId(), p1) << "the window opens on the last row";
    EXPECT_EQ(form->ctComboBoxDoc->itemText(0), QStringLiteral("Все документы"));
    EXPECT_FALSE(form->ctBitBtnChoose->isVisibleTo(form)) << "no choice outside choice mode";

    // Kind and entity are joined in one filter text. KindFilter supplies the id of the kind and
    // becomes -1 when the item for all kinds is chosen again.
    SelectKind(form, KindTitleOf(Console(), kPayment));
    EXPECT_EQ(ListedIds(form), QList<int>{p1});
    EXPECT_EQ(form->Journal->MainDataSet->ctClientDataSet1->Filter(),
              QStringLiteral("(IDCODE_=%1) and (IDURL_=%2)").arg(form->Journal->KindFilter).arg(entity));
    SelectKind(form, QStringLiteral("Все документы"));
    EXPECT_EQ(form->Journal->KindFilter, -1);

    // Sector: the chosen one, then "СЕКТОР НЕ ОПРЕДЕЛЕН".
    QStringList offered;
    // The offered lines have the form title=value, and the hook returns the value part, as a
    // choice in the dialog would.
    Console().ChooseValueHook = [&](const QStringList& lines, const QString&, int) {
        offered = lines;
        return QString::number(sector);
    };
    form->cmdGetUA->trigger();
    EXPECT_EQ(offered.first(), QStringLiteral("ВСЕ СЕКТОРЫ=-1"));
    EXPECT_EQ(offered.last(), QStringLiteral("СЕКТОР НЕ ОПРЕДЕЛЕН=-2"));
    EXPECT_EQ(ListedIds(form), (QList<int>{g1, p1}));
    // The value -2 is not searched for as an id: it becomes the condition IDUA_=0, which leaves
    // g2. The document o1 has no sector either, but the entity narrowing still keeps it out.
    Console().ChooseValueHook = [](const QStringList&, const QString&, int) { return QStringLiteral("-2"); };
    form->cmdGetUA->trigger();
    EXPECT_EQ(ListedIds(form), QList<int>{g2});
    EXPECT_TRUE(form->Journal->MainDataSet->ctClientDataSet1->Filter().endsWith(QStringLiteral("(IDUA_=0)")));

    // Every legal entity, chosen or by a cancelled choice: the caption loses its suffix.
    Console().ChooseValueHook = [](const QStringList&, const QString&, int) { return QString(); };
    // The sector is released along with the entity; with the former sector choice still in force,
    // g1 and p1, which have a sector, would not appear in the full list.
    form->cmdGetUA->trigger();
    form->cmdGetURL->trigger();
    // Checked by contains, as the journal may also hold documents stored elsewhere than in this
    // test.
    const QList<int> all = ListedIds(form);
    for (int id : {g1, g2, p1, o1})
        EXPECT_TRUE(all.contains(id)) << id;
    EXPECT_FALSE(form->windowTitle().contains(QStringLiteral("[Юр.лицо:")));
    Console().ChooseValueHook = [&](const QStringList&, const QString&, int) { return QString::number(other); };
    form->cmdGetURL->trigger();
    EXPECT_EQ(ListedIds(form), QList<int>{o1});
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" [Юр.лицо: Организация ЖД2-]")));

    // The quick filter by the selected cell keeps the fixed part.
    ASSERT_TRUE(Locate(form, o1));
    // The grid is brought to the dataset's row before a column is selected, since the quick filter
    // takes its value from the selected cell.
    form->ctDBGrid->SyncFromDataSet();
    // Column indexes run from 1 to ColumnCount here, and a column may have no field, so the field
    // is tested for null before its name is read.
    for (int i = 1; i <= form->ctDBGrid->ColumnCount(); ++i)
        if (form->ctDBGrid->FieldOfIndex(i) && form->ctDBGrid->FieldOfIndex(i)->FieldName() == QLatin1String("DOCNUM_"))
            form->ctDBGrid->SetSelectedIndex(i);
    // Runs when the grid has the number column to select. The quick condition goes in front of the
    // entity condition, and clearing the filter afterwards must leave just the IDURL_ part.
    if (form->ctDBGrid->SelectedField() && form->ctDBGrid->SelectedField()->FieldName() == QLatin1String("DOCNUM_")) {
        form->cmdFilterQuick->trigger();
        EXPECT_TRUE(form->Journal->MainDataSet->ctClientDataSet1->Filter().startsWith(QStringLiteral("(DOCNUM_='")))
            << form->Journal->MainDataSet->ctClientDataSet1->Filter().toStdString();
        EXPECT_EQ(ListedIds(form), QList<int>{o1});
    }
    form->cmdClearFilter->trigger();
    EXPECT_EQ(form->Journal->MainDataSet->ctClientDataSet1->Filter(), QStringLiteral("(IDURL_=%1)").arg(other));
}

// Follows keyed journals through four states: linked to a kind but empty, holding a payment order,
// opened by a key unknown to the book, and opened by that key once a record belongs to no journal.
TEST_F(JournalFb, AKeyedJournalListsItsKindsOnlyAndEmptyListsDoNothing)
{
    const int entity = NewEntity(QStringLiteral("ЖД3-"));
    Console().DefaultLegalEntityId = entity;
    // A journal of the payment orders of its own.
    const int journalId = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"),
                                        {{QStringLiteral("CODE_"), QStringLiteral("T301")},
                                         {QStringLiteral("DESCR_"), QStringLiteral("Платежки теста")},
                                         {QStringLiteral("KIND_"), QStringLiteral("ЖУРНАЛ.ТЕСТ_ПЛАТЕЖИ")},
                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    const QString kinds = Console().DataSetByName(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"))->TableName;
    // The link between kind and journal is the kind's IDJURDOC_. It is changed straight in the
    // storage, so the console's cached copy must be read again before the window opens, or the
    // window would still see the old link.
    Host().Exec(QStringLiteral("UPDATE %1 SET IDJURDOC_ = %2 WHERE ID_ = %3").arg(kinds).arg(journalId).arg(Host().KindId(kPayment)));
    Console().RefreshCachedDataSets();

    QPointer<TJournalDocForm> form = Open(QStringLiteral("ЖУРНАЛ.ТЕСТ_ПЛАТЕЖИ"));
    ASSERT_TRUE(form);
    // The general journal's window is named JURDOC_0; a journal of the book puts its own id and an
    // underscore there.
    EXPECT_EQ(form->objectName(), QStringLiteral("JURDOC_%1_").arg(journalId));
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Платежки теста")));
    // The item for all kinds and the one kind linked above.
    EXPECT_EQ(form->ctComboBoxDoc->count(), 2);
    EXPECT_EQ(form->ctComboBoxDoc->itemText(1), KindTitleOf(Console(), kPayment));
    EXPECT_TRUE(ListedIds(form).isEmpty());
    // Nothing happens on an empty list: no question, no window.
    {
        // No answers are queued, and the list of boxes asked must still be empty after the five
        // commands.
        TScriptedMessageBoxes boxes;
        form->cmdEdit->trigger();
        form->cmdDelete->trigger();
        form->cmdMakeActions->trigger();
        form->cmdLoad->trigger();
        form->cmdPrintBuhSpravka->trigger();
        EXPECT_TRUE(boxes.Asked().empty());
    }
    form->close();

    // A stored payment order is listed there; a document of another kind is not.
    const int payment = Store({kPayment, QStringLiteral("ПП-1"), {2024, 3, 1}, entity});
    // Same date and same entity as the payment order, so the kind alone decides which of the two
    // is listed.
    const int goods = Store({kGoods, QStringLiteral("Т-1"), {2024, 3, 1}, entity});
    form = Open(QStringLiteral("ЖУРНАЛ.ТЕСТ_ПЛАТЕЖИ"));
    ASSERT_TRUE(form);
    EXPECT_EQ(ListedIds(form), QList<int>{payment});
    form->close();
    // The kind is unlinked and the cache read again, so the link does not outlast the steps that
    // need it.
    Host().Exec(QStringLiteral("UPDATE %1 SET IDJURDOC_ = 0 WHERE ID_ = %2").arg(kinds).arg(Host().KindId(kPayment)));
    Console().RefreshCachedDataSets();

    // A key without a journal row: the records of no journal (CONNECT_ 0) only; the goods receipt
    // belongs to the journal of its kind.
    form = Open(QStringLiteral("ЖУРНАЛ.НЕТ_ТАКОГО"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(ListedIds(form).isEmpty());
    form->close();
    // The stored record's CONNECT_ decides here, not its kind: set to 0, the receipt that was
    // absent from this journal a moment ago is listed.
    Host().Exec(QStringLiteral("UPDATE JURN0001 SET CONNECT_ = 0 WHERE ID_ = %1").arg(goods));
    form = Open(QStringLiteral("ЖУРНАЛ.НЕТ_ТАКОГО"));
    ASSERT_TRUE(form);
    EXPECT_EQ(ListedIds(form), QList<int>{goods});
    // "Новый документ" with every kind offered and the choice cancelled opens nothing.
    QStringList offered;
    Console().ChooseValueHook = [&](const QStringList& lines, const QString&, int) {
        offered = lines;
        return QString();
    };
    // Windows are counted before the command, so an unchanged count shows that the cancelled
    // choice opened none.
    const int before = QApplication::topLevelWidgets().size();
    form->cmdAddElement->trigger();
    EXPECT_GT(offered.size(), 1);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

// One body for both storages. It walks Delete through its outcomes in turn: refused for a posted
// document, refused without the right, answered No, marked, then restored. After each step the
// flag is read from the storage, not from the list.
template <bool Dbf>
void DeletionMarksAndRights(TJournalSuite<Dbf>& t)
{
    const int entity = t.NewEntity(QStringLiteral("ЖДУ-"));
    const int doc = t.Store({kGoods, QStringLiteral("У-1"), {2024, 3, 1}, entity});
    // The values follow the field order of TStoredDoc: after the entity come sector 0, sum 50, VAT
    // 0 and posted 1.
    const int posted = t.Store({kGoods, QStringLiteral("У-2"), {2024, 3, 2}, entity, 0, 50, 0, QStringLiteral("1")});
    t.Console().DefaultLegalEntityId = entity;
    QPointer<TJournalDocForm> form = t.Open();
    ASSERT_TRUE(form);

    // A posted document: Delete says why it is not deleted, and nothing changes.
    ASSERT_TRUE(Locate(form, posted));
    // The idle step refreshes the enabled state of the commands, so it is called by hand before
    // that state is read. Delete stays enabled on a posted document, because the refusal is given
    // as a message.
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdDelete->isEnabled());
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->cmdDelete->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text,
                  QStringLiteral("Документ проведен, удалить его нельзя. Сначала отмените проведение документа."));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим удаления"));
    }
    EXPECT_EQ(t.Stored(posted, QStringLiteral("DEL_")), QStringLiteral("0"));

    // No write right on the document's kind: refused with the rights message, nothing changes.
    ASSERT_TRUE(Locate(form, doc));
    // Denies writing for the goods kind alone, so the refusal must come from the kind of the
    // current document and not from a general lack of rights.
    t.Console().WriteRightHook = [](const QString& key) { return key != kGoods; };
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdDelete->isEnabled()) << form->CurrentId() << " " << doc;
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->cmdDelete->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Вы не имеете прав изменения информации!"));
    }
    EXPECT_EQ(t.Stored(doc, QStringLiteral("DEL_")), QStringLiteral("0"));
    // The right is given back before the next delete, which has to get as far as its question.
    t.Console().WriteRightHook = nullptr;

    // No: nothing; Yes: marked and written; then restored.
    {
        // No comes before Yes: the flag must still be 0 after the first answer for the later 1 to
        // prove that Yes wrote it.
        TScriptedMessageBoxes boxes({IDNO});
        form->cmdDelete->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Удалить информацию?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим удаления"));
    }
    EXPECT_EQ(t.Stored(doc, QStringLiteral("DEL_")), QStringLiteral("0"));
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdDelete->trigger();
    }
    EXPECT_EQ(t.Stored(doc, QStringLiteral("DEL_")), QStringLiteral("1"));
    // The mark is written at once, so the list must not be left with a pending change.
    EXPECT_FALSE(form->Journal->MainDataSet->HasChanges());
    EXPECT_TRUE(t.ListedIds(form).contains(doc)) << "a marked document stays listed";
    // A picture of the three states for the notes, when asked for.
    if (!ScreenshotFolder().isEmpty() && !Dbf) {
        // A third document, neither posted nor marked, completes the set: the first is marked and
        // the second posted. The list is refreshed to take it in before the picture is made.
        const int open = t.Store({kGoods, QStringLiteral("У-3"), {2024, 3, 3}, entity});
        form->cmdRefreshExecute();
        EXPECT_EQ(t.ListedIds(form).size(), 3) << open;
        form->resize(900, 320);
        EXPECT_TRUE(SaveScreenshot(form, QStringLiteral("jdocs-journal.png")));
    }
    // A marked, unposted document cannot be posted.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdMakeActions->isEnabled());
    {
        // The same command now restores: on a marked record it asks the opposite question, and Yes
        // takes the flag from 1 back to 0.
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdDelete->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Восстановить информацию?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим восстановления"));
    }
    EXPECT_EQ(t.Stored(doc, QStringLiteral("DEL_")), QStringLiteral("0"));
}

TEST_F(JournalFb, DeletionMarksCheckTheKindsWriteRight) { DeletionMarksAndRights(*this); }
TEST_F(JournalDbf, DeletionMarksCheckTheKindsWriteRight) { DeletionMarksAndRights(*this); }

// With the user's option ISDELDOC_ set to 1, Delete removes the document from the journal, the
// header table and the row table instead of marking it. A second document shows that the deletion
// is bound to the id.
TEST_F(JournalFb, PhysicalDeletionRemovesRecordHeaderAndRowsTogether)
{
    const int entity = NewEntity(QStringLiteral("ЖДФ-"));
    const int doc = Store({kGoods, QStringLiteral("Ф-1"), {2024, 3, 1}, entity});
    const int kept = Store({kGoods, QStringLiteral("Ф-2"), {2024, 3, 2}, entity});
    SetUserOptions({{QStringLiteral("ISDELDOC_"), QStringLiteral("1")}});
    Console().DefaultLegalEntityId = entity;
    QPointer<TJournalDocForm> form = Open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(Locate(form, doc));
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdDelete->trigger();
    }
    EXPECT_EQ(ListedIds(form), QList<int>{kept});
    EXPECT_FALSE(form->Journal->MainDataSet->HasChanges());
    // Made with id 0 just to learn the names of the header and row tables of this kind.
    TDocument probe(nullptr, kGoods, 0);
    const QString header = probe.Header->TableName, rows = probe.Rows->TableName;
    form->close();
    // Counted by a query outside the window's datasets. The prefix R| marks the result line and is
    // cut off by IsqlRows, so a count of 0 arrives as the text 0.
    EXPECT_EQ(IsqlRows(Host(), QStringLiteral("select 'R|' || count(*) from JURN0001 where ID_ = %1").arg(doc)),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(IsqlRows(Host(), QStringLiteral("select 'R|' || count(*) from %1 where CONNECT_ = %2").arg(header).arg(doc)),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(IsqlRows(Host(), QStringLiteral("select 'R|' || count(*) from %1 where CONNECT_ = %2").arg(rows).arg(doc)),
              QStringList{QStringLiteral("0")});
    // The other document's single row must survive; a delete not limited to the chosen document
    // would make this 0.
    EXPECT_EQ(IsqlRows(Host(), QStringLiteral("select 'R|' || count(*) from %1 where CONNECT_ = %2").arg(rows).arg(kept)),
              QStringList{QStringLiteral("1")});
}

// Takes the post command through a No, a run with messages suppressed, and a document deleted from
// the storage while the window still lists it.
TEST_F(JournalFb, PostingFromTheListShowsTheStoredStateAndADocumentGoneMeanwhileIsReRead)
{
    const int entity = NewEntity(QStringLiteral("ЖДП-"));
    const int doc = Store({kGoods, QStringLiteral("П-1"), {2024, 3, 1}, entity});
    const int gone = Store({kGoods, QStringLiteral("П-2"), {2024, 3, 2}, entity});
    Console().DefaultLegalEntityId = entity;
    QPointer<TJournalDocForm> form = Open();
    ASSERT_TRUE(form);

    // Answered No: nothing posted.
    ASSERT_TRUE(Locate(form, doc));
    {
        TScriptedMessageBoxes boxes({IDNO});
        form->cmdMakeActions->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Провести документ?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим проведения"));
    }
    EXPECT_EQ(Stored(doc, QStringLiteral("ISPOST_")), QStringLiteral("0"));

    // Posted with every question answered Yes: the list row shows what was stored, nothing pending.
    Console().SetSuppressMessages(true);
    form->cmdMakeActions->trigger();
    // Switched back right after the command, as the next step counts on scripted boxes again.
    Console().SetSuppressMessages(false);
    ASSERT_TRUE(Locate(form, doc));
    // Compared with the storage and not with a fixed 1, so what is tested is that the listed row
    // and the stored record agree.
    EXPECT_EQ(DataLayer::ValueText(form->Journal->GetFieldValue(QStringLiteral("_ISPOST_"))).trimmed(),
              Stored(doc, QStringLiteral("ISPOST_")));
    EXPECT_FALSE(form->Journal->MainDataSet->HasChanges());

    // Deleted by another user meanwhile: the list is read again and the row is gone.
    Host().Exec(QStringLiteral("DELETE FROM JURN0001 WHERE ID_ = %1").arg(gone));
    // Still found, because the window holds the row it read before the delete; the command itself
    // has to discover that the document is gone.
    ASSERT_TRUE(Locate(form, gone));
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdMakeActions->trigger();
    }
    EXPECT_FALSE(ListedIds(form).contains(gone));
    EXPECT_TRUE(ListedIds(form).contains(doc));
}

// ShowForm in choice mode returns when its window is done, so the steps run from timers that fire
// inside the modal loops. The outer window opens, its timer opens the inner one, the inner timer
// chooses b and the inner call returns; then the outer window chooses a and the outer call
// returns.
TEST_F(JournalFb, NestedChoiceWindowsOnlyTheNewestChooses)
{
    const int entity = NewEntity(QStringLiteral("ЖДВ-"));
    const int a = Store({kGoods, QStringLiteral("В-1"), {2024, 3, 1}, entity});
    const int b = Store({kGoods, QStringLiteral("В-2"), {2024, 3, 2}, entity});
    const int kind = Host().KindId(kGoods);
    Console().DefaultLegalEntityId = entity;

    // Both journals are locals of the test and outlast their windows, so the chosen record can be
    // read from them afterwards. Separate window names keep the two choices over the same journal
    // apart.
    TJournalDoc outer(nullptr, QString(), false, true);
    outer.KindFilter = kind;
    outer.WindowName = QStringLiteral("OUTERCHOICE_");
    TJournalDoc inner(nullptr, QString(), false, true);
    inner.KindFilter = kind;
    inner.WindowName = QStringLiteral("INNERCHOICE_");
    // Finds the window by its journal, as two windows of one class are open at the same time.
    auto windowOf = [](TJournalDoc& j) -> TJournalDocForm* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TJournalDocForm*>(w); f && f->Journal == &j)
                return f;
        return nullptr;
    };
    // Each flag starts with the opposite of what is expected, so a timer that did not run fails
    // the checks instead of passing them.
    bool innerResult = false, outerEnabledWhileInner = true, innerEnabled = false;
    QString comboText;
    bool comboEnabled = true;
    QTimer::singleShot(0, [&] {
        TJournalDocForm* first = windowOf(outer);
        ASSERT_TRUE(first);
        comboText = first->ctComboBoxDoc->currentText();
        comboEnabled = first->ctComboBoxDoc->isEnabled();
        // Queued before the inner ShowForm, which does not return until the choice is made.
        QTimer::singleShot(0, [&] {
            TJournalDocForm* second = windowOf(inner);
            ASSERT_TRUE(second);
            // Both windows refresh their commands while both are open; the outer one must find
            // that it is not the newest and disable its choice.
            windowOf(outer)->ApplicationEvents1Idle();
            second->ApplicationEvents1Idle();
            outerEnabledWhileInner = windowOf(outer)->cmdChoose->isEnabled();
            innerEnabled = second->cmdChoose->isEnabled();
            ASSERT_TRUE(Locate(second, b));
            second->EditCurrentRow();   // Enter chooses in choice mode
        });
        // Given a but answered with b, so the result read below comes from the choice and not from
        // the argument.
        innerResult = inner.ShowForm(true, a, QString());
        TJournalDocForm* again = windowOf(outer);
        ASSERT_TRUE(again);
        // With the inner window gone the outer one is the newest again, and its next idle step
        // must enable the choice.
        again->ApplicationEvents1Idle();
        EXPECT_TRUE(again->cmdChoose->isEnabled());
        ASSERT_TRUE(Locate(again, a));
        again->cmdChoose->trigger();
    });
    const bool outerResult = outer.ShowForm(true, -1, QString());
    EXPECT_TRUE(outerResult);
    EXPECT_TRUE(innerResult);
    EXPECT_FALSE(outerEnabledWhileInner);
    EXPECT_TRUE(innerEnabled);
    EXPECT_EQ(inner.GetCurrentItem(true), b);
    EXPECT_EQ(outer.GetCurrentItem(true), a);
    EXPECT_EQ(comboText, KindTitleOf(Console(), kGoods));
    EXPECT_FALSE(comboEnabled);
    // Both windows must have taken themselves off the list; an entry left behind would still stand
    // for an open choice window.
    EXPECT_TRUE(ReferenceServices()->SelectionWindows.isEmpty());

    // Closed without choosing: nothing chosen.
    QTimer::singleShot(0, [&] { windowOf(outer)->cmdExit->trigger(); });
    // The timer is queued first here too, since this call blocks. Leaving by the exit command
    // makes it return false even though a record was passed in.
    EXPECT_FALSE(outer.ShowForm(true, a, QString()));
}

// One record keeps its kind and the other gets an unknown one, to show both texts of the second
// column: the kind's title and the words for an undefined type.
TEST_F(JournalFb, ADamagedDocumentListsItsRecordsInTheTotalsDialog)
{
    const int entity = NewEntity(QStringLiteral("ЖДП-"));
    Console().DefaultLegalEntityId = entity;
    const int first = Store({kGoods, QStringLiteral("П-1"), {2024, 4, 2}, entity});
    const int second = Store({kPayment, QStringLiteral("П-2"), {2024, 4, 3}, entity});
    // The test relies on the book having no kind with this id. The change is made before the
    // window and the dataset below read the record.
    Host().Exec(QStringLiteral("UPDATE JURN0001 SET IDCODE_ = 987654 WHERE ID_ = %1").arg(second));
    QPointer<TJournalDocForm> form = Open();
    ASSERT_TRUE(form);
    TDnDataSet records(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    records.AddCondition(QStringLiteral("ID_ in (%1, %2)").arg(first).arg(second), true);
    ASSERT_TRUE(records.Open());
    // The warning box takes the scripted OK, and the dialog that follows is read by
    // ShownItogLines, which joins the two columns with an equals sign.
    TScriptedMessageBoxes boxes({IDOK});
    const TShownList shown = ShownItogLines([&] { form->ReportDamagedDocument(&records); });
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("ВНИМАНИЕ! Документ поврежден и должен быть помечен для удаления!"));
    ASSERT_TRUE(shown.Shown);
    EXPECT_EQ(shown.Caption, QStringLiteral("Документы для удаления"));
    EXPECT_EQ(shown.Titles, (QStringList{QStringLiteral("Номер и дата документа"), QStringLiteral("Тип документа")}));
    EXPECT_EQ(shown.ExtraFirstColumn, 0);
    QStringList lines = shown.Lines;
    // Sorted because the query sets no order. The date 2 April 2024 shows as 02.04.2024.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("П-1 от 02.04.2024=") + KindTitleOf(Console(), kGoods),
                                  QStringLiteral("П-2 от 03.04.2024=тип документа не определен")}));
}

// Every journal command of the main menu opens its journal named as the command (the general
// journal by its own name), and "Журналы документов" offers every journal of the book.
TEST_F(JournalFb, EveryJournalCommandOpensItsJournalUnderItsName)
{
    // Keyed by the number of the command. The list of journals, 999, is left out and handled
    // apart; 0 is the general journal, which is not looked for among the journals offered.
    const std::map<int, QString> names = {
        {0, QStringLiteral("Общий журнал документов")},
        {101, QStringLiteral("Документы по НФА (ОС, НМА, НПА)")},
        {201, QStringLiteral("Документы по материалам")},
        {202, QStringLiteral("Документы по номенклатуре")},
        {301, QStringLiteral("Платежные документы")},
        {302, QStringLiteral("Банковские выписки")},
        {303, QStringLiteral("Кассовые документы")},
        {304, QStringLiteral("Авансовые отчеты")},
        {305, QStringLiteral("Доверенности")},
        {306, QStringLiteral("Санкционирование расходов")},
        {307, QStringLiteral("Госконтракты")},
        {401, QStringLiteral("Счета на оплату полученные")},
        {402, QStringLiteral("Счета на оплату выданные")},
        {403, QStringLiteral("Счета-фактуры полученные")},
        {404, QStringLiteral("Счета-фактуры выданные")},
        {405, QStringLiteral("Книга покупок")},
        {406, QStringLiteral("Книга продаж")},
        {501, QStringLiteral("Регламентные документы")},
        {601, QStringLiteral("Операции")},
        {602, QStringLiteral("Типовые операции")},
        {701, QStringLiteral("Зачет авансов")},
        {801, QStringLiteral("Документы импорта")},
        {2400, QStringLiteral("Родительская плата")},
        {2500, QStringLiteral("Бланки строгой отчетности")},
        {2600, QStringLiteral("Документы для казначейства")},
    };
    TJournalDoc::Register();
    // Returns the last journal window among the top-level ones. With a single journal open that is
    // the new one, which is why each pass deletes its window at the end.
    auto newest = [] {
        TJournalDocForm* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TJournalDocForm*>(w))
                form = f;
        return form;
    };
    QStringList opened;
    for (const TCommandDef& command : CommandCatalogue()) {
        if (command.Family != TCommandFamily::JurDoc)
            continue;
        bool ok = false;
        const int number = CommandNumber(command, &ok);
        ASSERT_TRUE(ok) << command.Name.toStdString();
        QString expected;
        if (number == 999) {
            // The list of journals: every journal of the book is offered; the cash journal is chosen.
            QStringList offered;
            // The offered lines read name=id. The hook returns what follows the first equals sign,
            // so Кассовые документы=12 would give 12, and that journal is the one expected to
            // open.
            Console().ChooseValueHook = [&](const QStringList& lines, const QString&, int) {
                offered = lines;
                for (const QString& line : lines)
                    if (line.startsWith(QStringLiteral("Кассовые документы=")))
                        return line.section(QLatin1Char('='), 1);
                return QString();
            };
            TScriptedMessageBoxes none;
            RunJournalByNumber(nullptr, number, 0);
            EXPECT_TRUE(none.Asked().empty()) << command.Name.toStdString();
            Console().ChooseValueHook = nullptr;
            // The pattern is anchored at both ends, and the name is escaped because one of them
            // has parentheses. A match count of 1 rules out an absent journal as well as a doubled
            // one.
            for (const auto& [n, name] : names)
                if (n != 0)
                    EXPECT_EQ(offered.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(name) + QStringLiteral("=\\d+$"))).size(), 1)
                        << name.toStdString();
            expected = QStringLiteral("Кассовые документы");
        } else {
            ASSERT_TRUE(names.count(number)) << command.Name.toStdString();
            expected = names.at(number);
            // The general journal's menu caption is not compared, since that journal goes by its
            // own name.
            if (number != 0)
                EXPECT_EQ(command.Caption, expected);
            TScriptedMessageBoxes none;
            RunJournalByNumber(nullptr, number, 0);
            EXPECT_TRUE(none.Asked().empty()) << command.Name.toStdString();
        }
        QPointer<TJournalDocForm> form = newest();
        ASSERT_TRUE(form) << command.Name.toStdString();
        // The name, then the journal period when the user has one.
        const QString caption = form->Journal->Caption;
        EXPECT_TRUE(caption.startsWith(expected)) << caption.toStdString();
        // An equal length settles the check before the character after the name is read, which
        // would lie past the end.
        EXPECT_TRUE(caption.size() == expected.size() || caption.at(expected.size()) == QLatin1Char('<'))
            << caption.toStdString();
        EXPECT_TRUE(form->windowTitle().startsWith(expected)) << form->windowTitle().toStdString();
        opened << command.Name;
        // Removes this pass's window, or the next pass could pick it up as the newest.
        delete form.data();
    }
    // The map has 25 names and the list of journals adds one, so 26 commands are expected; a
    // command absent from the catalogue or doubled in it changes the count.
    EXPECT_EQ(opened.size(), int(names.size()) + 1) << "a command for every journal and the list of journals";
}

// The idle step gives the focus back to the grid from a control that takes no input, and leaves
// it where the user types or picks: an edit, the kind combo in use, a button, the bottom panel.
TEST_F(JournalFb, TheIdleStepReturnsTheFocusToTheGridFromControlsThatTakeNoInput)
{
    const int entity = NewEntity(QStringLiteral("ЖДФ-"));
    Console().DefaultLegalEntityId = entity;
    Store({kGoods, QStringLiteral("Ф-1"), {2024, 4, 2}, entity});
    QPointer<TJournalDocForm> form = Open();
    ASSERT_TRUE(form);
    // Keyboard focus needs a shown and active window, and the events must be processed before it
    // settles.
    form->show();
    QApplication::setActiveWindow(form->window());
    form->window()->activateWindow();
    QCoreApplication::processEvents();
    auto* plain = new QWidget(form);   // a control that takes no input
    // A plain QWidget takes no focus by default; without this policy it could not hold the focus
    // and its case could not be set up.
    plain->setFocusPolicy(Qt::StrongFocus);
    auto* edit = new QLineEdit(form);
    plain->show();
    edit->show();
    // Reports whether the widget had the focus before the idle step ran, so a platform that
    // refuses focus is not confused with the grid taking it. After the call, the application's
    // focus widget shows what the idle step did.
    auto focusOn = [&](QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        const bool focused = QApplication::focusWidget() == w;
        form->ApplicationEvents1Idle();
        return focused;
    };
    // The edit serves as the probe for focus support; if even it cannot get the focus, the cases
    // below would say nothing about the idle step.
    if (!focusOn(edit))
        GTEST_SKIP() << "the platform gives no keyboard focus";
    const struct
    {
        QWidget* Holder;
        bool GridTakesIt;
    } cases[] = {
        {plain, true},
        {edit, false},
        {form->ctComboBoxDoc, false},
        {form->findChild<QAbstractButton*>(QStringLiteral("ctBitBtnCancel")), false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.Holder);
        ASSERT_TRUE(focusOn(c.Holder)) << c.Holder->metaObject()->className();
        if (c.GridTakesIt)
            EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(form->ctDBGrid)) << c.Holder->metaObject()->className();
        else
            EXPECT_EQ(QApplication::focusWidget(), c.Holder) << c.Holder->metaObject()->className();
    }
    // The kind combo left: the grid takes the focus back from a passive control again.
    ASSERT_TRUE(focusOn(plain));
    // The combo case above gave the combo the focus; once another control has it the flag must be
    // down, and the grid must take the focus as in the first case.
    EXPECT_FALSE(form->KindComboInUse);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(form->ctDBGrid));
}
