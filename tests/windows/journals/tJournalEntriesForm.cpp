// The journal of entries window driven offscreen: state icons and the side panel, the legal entity
// and sector choice, the command rules of manual and automatic entries, deletion, the quick filter,
// sorting, the analytics filter, "Сумма по журналу" and the default layout of the columns.

#include "tJournalsFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/journals/uItogSumForm.h"
#include "windows/journals/uJournalEntriesForm.h"
#include "core/util/uWindowNames.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStyle>
#include <QTableWidget>

using namespace tJournals;

namespace {

// Opens the journal of entries window over the fixture's sample entries and drives it as a user
// would, then compares the rows, actions, captions and filter text with what is expected. Open()
// builds the journal first and the form on top of it; Go() picks an entry and runs the idle
// handler, after which the action states and the side panel can be read. Choices in dialogs are
// scripted: Chosen holds the answer the chooser will give and ChooserLines what it offered.
// Changes to options, rights or work rows go in before the window opens or the filter is applied.
// Two tests need no window and check the icon choice and the totals dialog alone.
class JournalWindow : public JournalsSuite
{
protected:
    // The form is dropped and rebuilt within some tests. Pointers taken from it, such as the data
    // set returned by Set(), are no longer valid after Form.reset().
    std::unique_ptr<TJournalEntriesForm> Form;
    TJournalEntries* Journal = nullptr;
    void Open(bool linked = false)
    {
        Journal = new TJournalEntries(nullptr, -1, true, false);
        ASSERT_TRUE(Journal->Loaded);
        // The link filter goes onto the loaded journal before the form is built on it, so the form
        // comes up already in its read-only link mode. The sample rows that match account A50 are
        // HandOpen, HandPosted and NoEntity.
        if (linked)
            ASSERT_TRUE(Journal->ApplyLinkFilter({QStringLiteral("IDACC_=%1").arg(D.A50)}));
        Form = std::make_unique<TJournalEntriesForm>(Journal, QStringLiteral("Журнал проводок"), 0, QStringLiteral("JURENTRIES_0"),
                                                     QStringLiteral("JURENTRIES"), QString(), 0);
    }
    // The form goes before the base fixture is torn down, since it still works on data sets that
    // the fixture's storage serves.
    void TearDown() override
    {
        Form.reset();
        JournalsSuite::TearDown();
    }
    TDnDataSet* Set() { return Form->GridDataSet; }
    // Moving the cursor alone is not enough: the idle handler brings the actions and the panel in
    // line with the current row, and here it is called by hand because no event loop runs. A check
    // made without it could read the state of the previous entry.
    void Go(int id) { ASSERT_TRUE(Set()->LocateRecord(QStringLiteral("_ID_"), cds::Value(id))); Form->ApplicationEvents1Idle(); }
    // Our entries among the shown ones (other suites of the program add their own).
    QList<int> Ours()
    {
        QList<int> ids;
        // The ids are taken in the order shown, so comparing the result with a list checks the
        // sorting as well as the filter.
        for (int id : ShownIds(Set()))
            if (QList<int>{D.AutoPosted, D.HandOpen, D.HandPosted, D.NoEntity}.contains(id))
                ids << id;
        return ids;
    }
    // Gives the grid's own column number, which counts from 1, or -1 when no column shows the
    // field. Callers must test for -1 before passing the number on.
    int Column(const QString& field)
    {
        for (int i = 1; i <= Form->ctDBGrid->ColumnCount(); ++i)
            if (cds::Field* f = Form->ctDBGrid->FieldOfIndex(i); f && f->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

}  // namespace

TEST(JournalEntriesIcons, EachStateHasItsIcon)
{
    struct TCase { const char* Hand; const char* Posted; const char* Deleted; const char* Icon; };
    // The columns are manual, posted and deleted. The deletion mark decides the icon for 0,0,1,
    // but 1,1,1 keeps the icon of a posted manual entry. An automatic entry that is not posted
    // (0,0,0) shares its icon with a manual one that is not posted (1,0,0).
    const TCase cases[] = {{"0", "0", "1", "ENUMERATORDEL"}, {"0", "1", "0", "ENTPOST"}, {"0", "0", "0", "ENTHANDNPOST"},
                           {"1", "1", "0", "ENTHANDPOST"},   {"1", "0", "0", "ENTHANDNPOST"}, {"1", "1", "1", "ENTHANDPOST"}};
    for (const TCase& c : cases)
        EXPECT_EQ(TJournalEntriesForm::StateIconName(QString::fromLatin1(c.Hand), QString::fromLatin1(c.Posted),
                                                     QString::fromLatin1(c.Deleted)),
                  QString::fromLatin1(c.Icon))
            << c.Hand << c.Posted << c.Deleted;
}

TEST_F(JournalWindow, OpensOrderedByDateOnTheLastEntryWithTheSidePanelOfTheCurrentOne)
{
    Open();
    EXPECT_EQ(Ours(), (QList<int>{D.AutoPosted, D.HandOpen, D.HandPosted, D.NoEntity}));
    EXPECT_EQ(Form->WriteAllowed, true);
    Go(D.HandOpen);
    EXPECT_EQ(Form->ctLabelDebetDescr->text(), QStringLiteral("60.01 [Расчеты с поставщиками и подрядчиками]"));
    EXPECT_EQ(Form->ctLabelCreditDescr->text(), QStringLiteral("50.01 [Касса организации]"));
    EXPECT_EQ(Form->ctStaticTextDTCaption->text(), QStringLiteral(" Дебет: 60.01"));
    EXPECT_EQ(Form->ctStaticTextCTCaption->text(), QStringLiteral(" Кредит: 50.01"));
    // An empty analytics value shows its book's name in angle brackets, in red.
    EXPECT_TRUE(Form->ctStaticTextDTSc[0]->text().startsWith(QLatin1Char('<'))) << Form->ctStaticTextDTSc[0]->text().toStdString();
    EXPECT_EQ(Form->ctStaticTextDTSc[0]->palette().color(QPalette::WindowText), QColor(Qt::red));
    // As many analytics lines on each side as the levels in use (the general option).
    TDnDataSet* options = Console().DataSetByName(QStringLiteral("OptionsDataSet"));
    ASSERT_TRUE(options && options->RecordCount() > 0);
    // The stored level count is kept here and written back after the cases below, because the
    // option lives in the console's data set and would otherwise carry over into later tests.
    const cds::Value levels = options->GetFieldValue(QStringLiteral("_MAXLEVEL_"));
    // Post ends the edit in the client set and ApplyUpdates sends it on to the storage; the two
    // steps are needed in this order for the new value to be stored.
    auto setLevels = [options](const cds::Value& value) {
        options->Edit();
        options->SetFieldValue(QStringLiteral("_MAXLEVEL_"), value);
        options->Post();
        options->ApplyUpdates();
    };
    struct TCase { cds::Value Option; int Shown; };
    // (0 is what a configuration whose option was never set stores.)
    for (const TCase& c : {TCase{cds::Value(5), 5}, TCase{cds::Value(3), 3}, TCase{cds::Value(1), 1}, TCase{cds::Value(0), 5}}) {
        SCOPED_TRACE(DataLayer::ValueText(c.Option).toStdString());
        setLevels(c.Option);
        // The old form is destroyed first. Assigning a new one over it in Open() would build the
        // second window while the first was still alive.
        Form.reset();
        Open();
        Go(D.HandOpen);
        for (int i = 0; i < 5; ++i) {
            // The form is never shown in this test, so isVisible() would be false for every label.
            // isVisibleTo() asks whether the label would appear once the form does.
            EXPECT_EQ(Form->ctStaticTextDTSc[size_t(i)]->isVisibleTo(Form.get()), i < c.Shown) << i;
            EXPECT_EQ(Form->ctStaticTextCTSc[size_t(i)]->isVisibleTo(Form.get()), i < c.Shown) << i;
        }
    }
    setLevels(levels);
    // The window's own controls are found by name.
    for (const char* name : {"ctPanelEntries", "ctPanelDebet", "ctPanelCredit", "ctStaticTextDTSc5", "ctStaticTextCTSc1",
                             "ctLabelDebetDescr", "ctBitBtnOK", "ctBitBtnCancel", "cmdMakeActions", "cmdCountSumEntries"})
        EXPECT_TRUE(Form->findChild<QObject*>(QString::fromLatin1(name))) << name;
    EXPECT_EQ(Form->cmdDelete->toolTip(), QStringLiteral("Удалить / отменить удаление"));
    EXPECT_EQ(Form->cmdCountSumEntries->toolTip(), QStringLiteral("Суммы по журналу"));
}

TEST_F(JournalWindow, ManualEntriesAloneArePostedAndUnpostedOnlyUnpostedOnesDeleted)
{
    Open();
    struct TCase { int Id; bool Delete; bool Post; };
    // Posting is a toggle, so it stays enabled for a posted manual entry, which can then be
    // unposted. Deletion needs an entry that is both manual and unposted, hence true, true for
    // HandOpen and false, true for HandPosted.
    for (const TCase& c : {TCase{D.HandOpen, true, true}, TCase{D.HandPosted, false, true}, TCase{D.AutoPosted, false, false},
                           TCase{D.NoEntity, false, false}}) {
        Go(c.Id);
        EXPECT_EQ(Form->cmdDelete->isEnabled(), c.Delete) << c.Id;
        EXPECT_EQ(Form->cmdMakeActions->isEnabled(), c.Post) << c.Id;
    }
    // Without the journal's write right nothing is entered, copied or posted.
    Form.reset();
    // The hook refuses this one key and grants the rest, so the disabled commands below follow
    // from the journal's own right. It is set before Open() because the window is to come up
    // without that right.
    Console().WriteRightHook = [](const QString& key) { return key != QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"); };
    Open();
    Go(D.HandOpen);
    EXPECT_FALSE(Form->WriteAllowed);
    EXPECT_FALSE(Form->cmdAddElement->isEnabled());
    EXPECT_FALSE(Form->cmdCopy->isEnabled());
    EXPECT_FALSE(Form->cmdMakeActions->isEnabled());
}

TEST_F(JournalWindow, ALinkFilteredJournalIsReadOnlyAndKeepsItsFilters)
{
    Open(true);
    EXPECT_FALSE(Form->WriteAllowed);
    // AutoPosted drops out because neither of its sides is on A50: it debits A10 and credits an
    // account under the group A60.
    EXPECT_EQ(Ours(), (QList<int>{D.HandOpen, D.HandPosted, D.NoEntity}));
    Form->ApplicationEvents1Idle();
    for (QAction* a : {Form->cmdAddElement, Form->cmdCopy, Form->cmdSetSubconto, Form->cmdClearSubconto, Form->cmdFilter})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    Go(D.HandOpen);
    EXPECT_FALSE(Form->cmdMakeActions->isEnabled());
    // The legal-entity choice narrows the link's rows further, the link stays.
    Chosen = {QString::number(D.L1)};
    Form->cmdGetURLExecute();
    EXPECT_EQ(Ours(), (QList<int>{D.HandOpen}));
}

TEST_F(JournalWindow, TheLegalEntityChoiceNarrowsTheRowsAndNamesTheEntityInTheCaption)
{
    Open();
    // The chooser answers with the id part of a "name=id" line. Here -1 stands for all entities
    // and -2 for entries with none set, so -2 is a choice of its own and not a cancelled dialog.
    Chosen = {QStringLiteral("-2")};
    Form->cmdGetURLExecute();
    EXPECT_EQ(ChooserLines.first(), QStringLiteral("ВСЕ ЮРИДИЧЕСКИЕ ЛИЦА=-1"));
    EXPECT_EQ(ChooserLines.last(), QStringLiteral("ЮР.ЛИЦА НЕ ОПРЕДЕЛЕНЫ=-2"));
    EXPECT_TRUE(ChooserLines.contains(QStringLiteral("Организация ЖА-=%1").arg(D.L1)));
    EXPECT_EQ(Ours(), (QList<int>{D.NoEntity}));
    EXPECT_EQ(Console().JournalLegalEntityId, -2);
    Chosen = {QString::number(D.L1)};
    Form->cmdGetURLExecute();
    EXPECT_EQ(Ours(), (QList<int>{D.AutoPosted, D.HandOpen}));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Журнал проводок [Юр.лицо: Организация ЖА-]"));
    // Cancelling shows every legal entity again; the caption loses its suffix.
    Chosen = {};
    Form->cmdGetURLExecute();
    EXPECT_EQ(Ours().size(), 4);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Журнал проводок"));
    Chosen = {QStringLiteral("-2")};
    Form->cmdGetUAExecute();
    EXPECT_EQ(ChooserLines.first(), QStringLiteral("ВСЕ СЕКТОРЫ=-1"));
    EXPECT_EQ(ChooserLines.last(), QStringLiteral("СЕКТОР НЕ ОПРЕДЕЛЕН=-2"));
    // The choice -2 is turned into a test for the stored value 0. No IDURL_ condition stands
    // beside it because the entity choice was cancelled just before.
    EXPECT_EQ(Set()->Filter, QStringLiteral("(IDUA_=0)"));
    // Closing the window resets the console's legal entity.
    Form.reset();
    // The chosen entity is kept in the console, outside the window, so it has to be cleared on
    // closing or it would outlive the journal it was chosen for.
    EXPECT_EQ(Console().JournalLegalEntityId, 0);
}

TEST_F(JournalWindow, TheQuickFilterGoesOnTheIdColumnOfALookupAndKeepsTheLegalEntity)
{
    Open();
    Go(D.HandOpen);
    // The grid shows the account's code, a lookup value, but the condition is built on the key
    // column IDACCDT_ behind it. An ordinary text column such as DOCNUM_ is compared by its own
    // value in quotes.
    EXPECT_EQ(TAccountingListForm::QuickFilterCondition(Set(), QStringLiteral("IDCODE_IDACCDT_")),
              QStringLiteral("(IDACCDT_=%1)").arg(D.A6001));
    EXPECT_EQ(TAccountingListForm::QuickFilterCondition(Set(), QStringLiteral("DOCNUM_")), QStringLiteral("(DOCNUM_='2')"));
    Chosen = {QString::number(D.L1)};
    Form->cmdGetURLExecute();
    // The account may be shown by code or by name depending on the layout. Either column leads to
    // the same key, so the name column will do when the code column is absent.
    int column = Column(QStringLiteral("IDCODE_IDACCDT_"));
    if (column < 0)
        column = Column(QStringLiteral("IDDESCR_IDACCDT_"));
    QStringList fields;
    for (int i = 1; i <= Form->ctDBGrid->ColumnCount(); ++i)
        if (cds::Field* f = Form->ctDBGrid->FieldOfIndex(i))
            fields << f->FieldName();
    ASSERT_GT(column, 0) << fields.join(QLatin1Char(',')).toStdString();
    // The quick filter takes its value from the current row and its field from the selected
    // column, so both are set before the command. AutoPosted debits A10, which gives IDACCDT_ =
    // A10 in the filter below.
    Go(D.AutoPosted);
    Form->ctDBGrid->SetSelectedIndex(column);
    Form->cmdFilterQuickExecute();
    EXPECT_EQ(Set()->Filter, QStringLiteral("(IDACCDT_=%1) and (IDURL_=%2)").arg(D.A10).arg(D.L1));
    EXPECT_EQ(Ours(), (QList<int>{D.AutoPosted}));
    // Clearing takes away the quick condition and leaves the entity's one: the rows go from
    // AutoPosted alone back to the two entries of L1.
    Form->cmdClearFilterExecute();
    EXPECT_EQ(Ours(), (QList<int>{D.AutoPosted, D.HandOpen}));
}

TEST_F(JournalWindow, SortingByAColumnTitleUsesItsOrder)
{
    Open();
    struct TCase { const char* Field; const char* Order; };
    // Each order starts with a sign that the data set does not keep in IndexFields. mid(1) removes
    // it, so "_SUM_" is compared as "SUM_" and "_DOCNUM_;DOCDATE_" as "DOCNUM_;DOCDATE_".
    for (const TCase& c : {TCase{"DOCNUM_", "_DOCNUM_;DOCDATE_;DOCTIME_;NPP_"},
                           TCase{"IDCODE_IDACCDT_", "_IDACCDT_;IDACCCT_;DOCDATE_;DOCTIME_;DOCNUM_;NPP_"},
                           TCase{"IDCODE_IDACCCT_", "_IDACCCT_;IDACCDT_;DOCDATE_;DOCTIME_;DOCNUM_;NPP_"},
                           TCase{"SUM_", "_SUM_"}, TCase{"DOCDATE_", "_DOCDATE_;DOCTIME_;DOCNUM_;NPP_"}}) {
        const int column = Column(QString::fromLatin1(c.Field));
        // Which columns exist depends on the layout, so a case whose field is not shown is passed
        // over.
        if (column < 0)
            continue;
        Form->SortByColumn(column);
        EXPECT_EQ(Set()->IndexFields, QString::fromLatin1(c.Order).mid(1)) << c.Field;
        EXPECT_TRUE(Form->ctDBGrid->ColumnTitle(column).startsWith(QLatin1Char('['))) << c.Field;
    }
}

TEST_F(JournalWindow, DeletingAManualEntryAsksAndIsStoredByWriting)
{
    const int extra = AddEntry(QDate(2024, 3, 5), D.A50, D.A10, 3, D.L1, true, false, QStringLiteral("9"));
    Open();
    Go(extra);
    {
        // The scripted answers hold for this block alone. The refusal must leave the row in place,
        // and the second block starts with a fresh script that agrees.
        TScriptedMessageBoxes boxes({IDNO});
        Form->cmdDeleteExecute();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Удалить информацию?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим удаления"));
    }
    EXPECT_TRUE(ShownIds(Set()).contains(extra));
    {
        TScriptedMessageBoxes boxes({IDYES});
        Form->cmdDeleteExecute();
    }
    EXPECT_FALSE(ShownIds(Set()).contains(extra));
    Form->ApplicationEvents1Idle();
    // The deletion is still pending here: the row has left the list but not the storage. Until it
    // is written, the write command is open and adding a new entry is blocked.
    EXPECT_TRUE(Form->cmdWrite->isEnabled());
    EXPECT_FALSE(Form->cmdAddElement->isEnabled());
    Form->cmdWrite->trigger();
    // A second data set reads the table anew, so the check sees what was stored and not the
    // window's own client rows.
    TDnDataSet stored(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    stored.AddCondition(QStringLiteral("ID_ = %1").arg(extra), true);
    ASSERT_TRUE(stored.Open());
    EXPECT_EQ(stored.RecordCount(), 0);
}

TEST_F(JournalWindow, TheAnalyticsFilterAdmitsEitherSideUnderAGroupAndAnEmptiedOneShowsRowsAgain)
{
    Open();
    Chosen = {QString::number(D.L1)};
    Form->cmdGetURLExecute();
    // The window takes its analytics filter from this work table. The test plays the part of the
    // filter dialog by editing the row, and it must apply the update before ApplySubcontoFilter()
    // for the new values to be found.
    TDnDataSet work(nullptr, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_СУБКОНТО"));
    ASSERT_TRUE(work.Open());
    // The work row may be left from earlier use, in which case it is edited; a row is inserted
    // when there is none yet.
    if (work.ctClientDataSet1->IsEmpty())
        work.Insert();
    else
        work.Edit();
    work.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(D.A60));
    work.Post();
    ASSERT_TRUE(work.ApplyUpdates());
    Form->ApplySubcontoFilter();
    // The row names the group A60, while entries are posted to accounts below it. The group is
    // therefore expanded into a list of ids, and A6001 has to be among them for the entries to
    // match.
    EXPECT_TRUE(IdListHas(Form->SubcontoAccountList, D.A6001));
    // The automatic entry has the group's account on its credit side, the manual one on its debit side.
    EXPECT_EQ(Ours(), (QList<int>{D.AutoPosted, D.HandOpen}));
    // Lifting the entity filter adds no rows here, which shows that the analytics filter works by
    // itself: the other two sample entries have no account of the group.
    Chosen = {};
    Form->cmdGetURLExecute();
    EXPECT_EQ(Ours(), (QList<int>{D.AutoPosted, D.HandOpen}));
    // A value of an analytics book without rows selects that value alone.
    work.Edit();
    // No sample entry carries the analytics value 77, so the list must become empty. Writing 0
    // afterwards means no choice at this position and not a search for the value 0.
    work.SetFieldValue(QStringLiteral("_IDANL1DT_"), cds::Value(77));
    work.Post();
    ASSERT_TRUE(work.ApplyUpdates());
    Form->ApplySubcontoFilter();
    EXPECT_EQ(Form->SubcontoAnalyticsLists[0], IdListItem(77));
    EXPECT_TRUE(Ours().isEmpty());
    work.Edit();
    work.SetFieldValue(QStringLiteral("_IDANL1DT_"), cds::Value(0));
    work.Post();
    ASSERT_TRUE(work.ApplyUpdates());
    Form->ApplySubcontoFilter();
    // A value list at a position narrows the side it is on.
    Form->SubcontoAnalyticsLists[0] = IdListItem(77);
    Set()->Refresh();
    EXPECT_TRUE(Ours().isEmpty());
    // "Отменить фильтр субконто" keeps the legal-entity filter.
    Chosen = {QString::number(D.L2)};
    Form->cmdGetURLExecute();
    Form->cmdClearSubcontoExecute();
    EXPECT_EQ(Ours(), (QList<int>{D.HandPosted}));
    // An emptied work row applied removes the record filter.
    Form->ApplySubcontoFilter();
    Chosen = {};
    Form->cmdGetURLExecute();
    work.Edit();
    // With account 0 and no analytics chosen there is nothing left to filter by. All four sample
    // entries return, and the account list must be empty too.
    work.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(0));
    work.Post();
    ASSERT_TRUE(work.ApplyUpdates());
    Form->ApplySubcontoFilter();
    EXPECT_EQ(Ours().size(), 4);
    EXPECT_TRUE(Form->SubcontoAccountList.isEmpty());
}

TEST_F(JournalWindow, TheSumOfTheJournalTotalsTheShownEntriesAndStandsOnTheLast)
{
    Open();
    Chosen = {QString::number(D.L1)};
    Form->cmdGetURLExecute();
    Go(D.AutoPosted);
    const QStringList lines = Form->CountSumLines();
    double sum = 0, quantity = 0;
    // The ids are collected once before the loop, so moving the cursor inside it does not disturb
    // the walk. The sums cover entries of other suites as well, which is why they are computed and
    // not written as constants.
    for (int id : ShownIds(Set())) {
        Set()->LocateRecord(QStringLiteral("_ID_"), cds::Value(id));
        sum += Set()->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        quantity += Set()->GetFieldValue(QStringLiteral("_COL_")).toDouble();
    }
    Set()->Last();
    const int last = RefIdOf(Set()->GetFieldValue(QStringLiteral("_ID_")));
    // The cursor is put back on an early entry. Otherwise the last check would hold even if the
    // command did not move to the end, since Last() above had already gone there.
    Go(D.AutoPosted);
    const QStringList shown = ItogSumLinesOf([this] { Form->cmdCountSumEntriesExecute(); });
    EXPECT_EQ(shown, lines);
    ASSERT_EQ(lines.size(), 3);
    // The sum in thousands parted by blanks (the journal holds more than 1 000 when the other
    // suites of the program ran before).
    EXPECT_EQ(QString(lines[0]).remove(QLatin1Char(' ')), QStringLiteral("Сумма=") + QString::number(sum, 'f', 2));
    // The pattern wants groups of three digits: "Сумма=1 234.00" matches and "Сумма=1234.00" does
    // not. The comparison above strips the blanks and so cannot tell the two apart.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Сумма=\\d{1,3}( \\d{3})*\\.\\d{2}$")).match(lines[0]).hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Количество=") + QString::number(quantity, 'f', 4));
    EXPECT_EQ(RefIdOf(Set()->GetFieldValue(QStringLiteral("_ID_"))), last);
}

TEST(ItogSum, CaptionTitlesAndExtraWidth)
{
    struct TSeen { QString Caption, Key, Value; int Width = 0, First = 0; bool Bold = false; };
    auto show = [](const QString& caption, const QString& key, const QString& value, int extra) {
        TSeen seen;
        // The runner takes the place of the dialog's modal loop. It reads the finished dialog,
        // then returns Rejected, so the call comes back without a user.
        SetModalRunner([&seen](QDialog& dialog) {
            auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("ctValueListEditorItog"));
            seen.Caption = dialog.windowTitle();
            seen.Key = list->horizontalHeaderItem(0)->text();
            seen.Value = list->horizontalHeaderItem(1)->text();
            seen.Width = dialog.width();
            seen.First = list->columnWidth(0);
            seen.Bold = list->font().bold();
            return int(QDialog::Rejected);
        });
        ShowItogSum({QStringLiteral("Сумма=1.00"), QStringLiteral("Сумма (вал.)=0.00"), QStringLiteral("Количество=2.0000")},
                    caption, key, value, 0, extra);
        // The runner holds a reference to the local variable seen, so it is taken out before the
        // function returns.
        SetModalRunner({});
        return seen;
    };
    // Empty strings select the default caption and column titles. This call also supplies the base
    // width against which the wider dialog is measured.
    const TSeen plain = show(QString(), QString(), QString(), 0);
    EXPECT_EQ(plain.Caption, QStringLiteral("Итоги"));
    EXPECT_EQ(plain.Key, QStringLiteral("Показатель"));
    EXPECT_EQ(plain.Value, QStringLiteral("Значение"));
    EXPECT_EQ(plain.First, 191);
    EXPECT_TRUE(plain.Bold);
    const TSeen wide = show(QStringLiteral("Документы"), QStringLiteral("Документ"), QStringLiteral("Дата"), 300);
    EXPECT_EQ(wide.Caption, QStringLiteral("Документы"));
    EXPECT_EQ(wide.Key, QStringLiteral("Документ"));
    // The extra 300 pixels widen the dialog and go in full to the first column, which becomes 491
    // wide when the default is 191.
    EXPECT_EQ(wide.Width - plain.Width, 300);
    EXPECT_EQ(wide.First - plain.First, 300);
}

TEST_F(JournalWindow, WhileTheSearchDialogIsOpenNoCommandRunsAndTheWindowStays)
{
    Open();
    Form->cmdFind->trigger();
    EXPECT_TRUE(Form->ctFindDialog->isVisible());
    EXPECT_TRUE(Form->ctFindDialog->HideUpDown());
    // The search dialog does not block the caller, so the journal itself must refuse to close
    // while it is open. Rejecting the dialog lifts this, and the next idle pass enables the
    // commands again.
    EXPECT_FALSE(Form->CanClose);
    Form->ApplicationEvents1Idle();
    for (QAction* a : {Form->cmdAddElement, Form->cmdDelete, Form->cmdPrint, Form->cmdGetURL, Form->cmdFindNext})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    Form->ctFindDialog->reject();
    Form->ApplicationEvents1Idle();
    EXPECT_TRUE(Form->CanClose);
    EXPECT_TRUE(Form->cmdGetURL->isEnabled());
    Form->cmdFindCustom->trigger();
    EXPECT_FALSE(Form->ctFindDialog->HideUpDown());
    Form->ctFindDialog->reject();
}

// An entry opened from the journal is named after the journal's window and the entry, so that the
// journal finds it again (no second window) and posting sees an entry being edited.
TEST_F(JournalWindow, AnOpenEntryWindowIsFoundAgainByTheJournal)
{
    QMainWindow main;
    main.setObjectName(QStringLiteral("AppConsoleForm"));
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    QStringList made;
    // Restoring in a destructor also covers a return from a failed assertion. The object is
    // declared after made, area and main and so is destroyed before them, which takes the creator
    // that uses them out of the factory while they still exist.
    struct TRestore
    {
        TMDIFormCreator Previous;
        ~TRestore() { MDIFormFactory().Register(QStringLiteral("etEntriesDocForm"), Previous); }
    } restore;
    restore.Previous =
        MDIFormFactory().Register(QStringLiteral("etEntriesDocForm"), [&made, area](const TMDIFormParams& p) -> QWidget* {
            // The list counts the windows really created. A second OpenEntry() for the same id
            // must leave it at one name and return false.
            made << p.WindowName;
            auto* w = new QWidget;
            w->setObjectName(p.WindowName);
            area->addSubWindow(w)->show();
            return w;
        });
    Open();
    for (const int id : {D.HandOpen, D.AutoPosted}) {
        SCOPED_TRACE(id);
        made.clear();
        Go(id);
        Form->OpenEntry(2, id);
        const QString name = MakeWindowName(QStringLiteral("JURENTRIES_0"), QStringLiteral("ENTRIES"), QString::number(id));
        ASSERT_EQ(made, QStringList{name});
        EXPECT_TRUE(IsMDIChildOpen(name));
        EXPECT_FALSE(Form->OpenEntry(2, id)) << "the open window comes to the front";
        EXPECT_EQ(made.size(), 1);
    }
    EXPECT_TRUE(FindMDIChildHandle(QStringLiteral("_ENTRIES_"), true)) << "posting sees the entry being edited";
}

// A journal opened in its default layout, as a user first sees it: each column as wide as the
// texts of the rows on the screen (a large amount on a row other than the current one stays whole),
// the last column reaching the grid's right edge, and an analytics column naming its element by
// code and name instead of its identifier.
TEST_F(JournalWindow, DefaultLayoutShowsAmountsWholeAndAnalyticsByCodeAndName)
{
    const int supplier = Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                       {{QStringLiteral("CODE_"), QStringLiteral("П-17")},
                                        {QStringLiteral("DESCR_"), QStringLiteral("ООО «Полный Текст»")}});
    // The date is early, so the entry sorts away from the last row, on which the window opens. Its
    // wide amount therefore tests the widths of rows that are not current.
    const int large = Host().AddRow(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"),
                                    {{QStringLiteral("DOCDATE_"), QDate(2024, 2, 1)},
                                     {QStringLiteral("DOCNUM_"), QStringLiteral("0")},
                                     {QStringLiteral("IDACCDT_"), D.A6001},
                                     {QStringLiteral("IDACCCT_"), D.A50},
                                     {QStringLiteral("IDANL1DT_"), supplier},
                                     {QStringLiteral("SUM_"), 132000.0},
                                     {QStringLiteral("IDURL_"), D.L1},
                                     {QStringLiteral("NPP_"), 1},
                                     {QStringLiteral("DESCR_"), QStringLiteral("Поставка")},
                                     {QStringLiteral("ISHAND_"), QStringLiteral("1")},
                                     {QStringLiteral("ISPOST_"), QStringLiteral("0")},
                                     {QStringLiteral("DEL_"), QStringLiteral("0")}});
    Journal = new TJournalEntries(nullptr, -1, true, false);
    ASSERT_TRUE(Journal->Loaded);
    // A layout name of its own: no layout saved by another test applies.
    Form = std::make_unique<TJournalEntriesForm>(Journal, QStringLiteral("Журнал проводок"), 0, QStringLiteral("JURENTRIES_FIT"),
                                                 QStringLiteral("JURENTRIES_FIT"), QString(), 0);
    // Widths and section positions depend on real geometry, so the form gets a size, is shown and
    // has its events processed before anything is measured.
    Form->resize(1366, 700);
    Form->show();
    QCoreApplication::processEvents();
    TDnDBGrid* grid = Form->ctDBGrid;
    const int row = int(ShownIds(Set()).indexOf(large));
    ASSERT_GE(row, 0);
    ASSERT_NE(RefIdOf(Set()->GetFieldValue(QStringLiteral("_ID_"))), large) << "the large entry must not be the current one";
    // The helper goes from the grid's column number to the field and from there to the model's
    // column, as the two numberings differ. A column that is not shown gives an invalid index,
    // which the callers check.
    auto cell = [&](const char* field) {
        const int index = Column(QString::fromLatin1(field));
        cds::Field* f = index > 0 ? grid->FieldOfIndex(index) : nullptr;
        return f ? grid->Model()->index(row, grid->Model()->ColumnOfField(f)) : QModelIndex();
    };
    // The width a cell's text needs to be drawn whole: the text and the style's margins beside it.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    auto whole = [&](const QModelIndex& index) { return grid->fontMetrics().horizontalAdvance(index.data().toString()) + margins; };
    const QModelIndex amount = cell("SUM_");
    ASSERT_TRUE(amount.isValid()) << "the amount column is shown";
    // Just the leading digits are compared, so the test does not depend on how the thousands are
    // separated.
    EXPECT_TRUE(amount.data().toString().startsWith(QStringLiteral("132"))) << amount.data().toString().toStdString();
    grid->scrollTo(amount);
    EXPECT_GE(grid->columnWidth(amount.column()), whole(amount))
        << "\"" << amount.data().toString().toStdString() << "\" is cut";
    const QModelIndex analytics = cell("IDANL1DT_");
    ASSERT_TRUE(analytics.isValid()) << "the column \"Аналитика 1 Дт\" is shown";
    EXPECT_EQ(analytics.data().toString(), QStringLiteral("П-17 ООО «Полный Текст»"));
    EXPECT_GE(grid->columnWidth(analytics.column()), whole(analytics));
    // The accounts by their codes, each under its own caption; the panel beside names them.
    for (const auto& [field, code] : {std::pair{"IDCODE_IDACCDT_", "60.01"}, std::pair{"IDCODE_IDACCCT_", "50.01"}}) {
        const QModelIndex account = cell(field);
        ASSERT_TRUE(account.isValid()) << field << " is not shown";
        EXPECT_EQ(account.data().toString().trimmed(), QString::fromLatin1(code));
        EXPECT_GE(grid->columnWidth(account.column()), whole(account));
    }
    for (int i = 1; i <= grid->ColumnCount(); ++i)
        EXPECT_NE(grid->ColumnTitle(i), QStringLiteral("Код"));
    EXPECT_EQ(grid->ColumnTitle(Column(QStringLiteral("IDCODE_IDACCDT_"))), QStringLiteral("Счет Дт"));
    EXPECT_EQ(grid->ColumnTitle(Column(QStringLiteral("IDCODE_IDACCCT_"))), QStringLiteral("Счет Кт"));
    Go(large);
    EXPECT_EQ(Form->ctLabelDebetDescr->text(), QStringLiteral("60.01 [Расчеты с поставщиками и подрядчиками]"));
    EXPECT_EQ(Form->ctStaticTextDTCaption->text(), QStringLiteral(" Дебет: 60.01"));
    // The last column takes the rest of the grid's width.
    QHeaderView* header = grid->horizontalHeader();
    // The loop runs in visual order, because columns can stand in another order than their logical
    // one, and ends with the last section that is not hidden.
    int last = -1;
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            last = header->logicalIndex(v);
    ASSERT_GE(last, 0);
    // Both sides are in viewport pixels and one pixel of slack is allowed: in a viewport 900 wide,
    // the last column must reach at least 899.
    EXPECT_GE(header->sectionViewportPosition(last) + header->sectionSize(last), grid->viewport()->width() - 1);
}

