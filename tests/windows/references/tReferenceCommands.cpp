// The list commands of the reference-book window: the quick filter on a cell, removing the filter,
// the panels' condition texts, the type-ahead quick find and the keys typed into the grid, fitting
// the columns, and moving folders and elements in the tree with the levels of the whole subtree
// written in one transaction.
#include "tReferencesFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uTextUtils.h"
#include "windows/references/uRefDataCommands.h"
#include "windows/references/uRefInformationFile.h"
#include "core/data/uSqlText.h"
#include "shell/mainwindow/uShellServices.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/cds/uCdsCondition.h"
#include "windows/references/uRefListFilters.h"
#include "windows/references/uRefTreeMove.h"
#include "shell/mdi/DBSTreeView.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>

#include <gtest/gtest.h>

using namespace tReferencesFixture;

// Each case runs through two calls: QuickFilterColumn turns the grid column's field into the
// column to filter by, and QuickFilterText builds the condition from that column and the value. A
// lookup column such as IDDESCR_IDKAG_ is filtered by IDKAG_, its last part, because the cell's
// value is then the id and not the text shown.
TEST(RefListFilters, QuickFilterTextsQuoteValuesAndFilterLookupsByTheirIdColumn)
{
    struct TCase
    {
        // GridField is the field name as the grid column carries it, before QuickFilterColumn maps
        // it. Text is compared character for character, so brackets and quoting are part of the
        // expectation.
        QString GridField;
        cds::Value Value;
        QString Text;
    };
    // The cases pin down how each kind of value is written: a quote inside a text is doubled, an
    // empty text becomes '' while a null becomes "is null", numbers stand bare, a date is written
    // day.month.year in quotes, and true becomes '1'. In the last case both quotes of the value
    // are doubled, so its brackets and its "or" stay inside one literal and add no condition of
    // their own.
    const QList<TCase> cases = {
        {QStringLiteral("DESCR_"), cds::Value(QStringLiteral("O'Brien")), QStringLiteral("(DESCR_='O''Brien')")},
        {QStringLiteral("DESCR_"), cds::Value(QStringLiteral("")), QStringLiteral("(DESCR_='')")},
        {QStringLiteral("DESCR_"), cds::Value(), QStringLiteral("(DESCR_ is null)")},
        {QStringLiteral("IDDESCR_IDKAG_"), cds::Value(qint64(42)), QStringLiteral("(IDKAG_=42)")},
        {QStringLiteral("IDCODE_IDACC_"), cds::Value(qint64(7)), QStringLiteral("(IDACC_=7)")},
        {QStringLiteral("SUM_"), cds::Value(1234.5), QStringLiteral("(SUM_=1234.5)")},
        {QStringLiteral("BDATE_"), cds::Value(QDate(2008, 3, 31)), QStringLiteral("(BDATE_='31.03.2008')")},
        {QStringLiteral("ELEMENT_"), cds::Value(true), QStringLiteral("(ELEMENT_='1')")},
        {QStringLiteral("CODE_"), cds::Value(QStringLiteral("') or (1=1) or ('")), QStringLiteral("(CODE_=''') or (1=1) or (''')")},
    };
    for (const TCase& c : cases) {
        // The value reaches the builder as a typed cds::Value, so its type decides between quoted
        // and bare output: the same digits would be quoted as a string and bare as a qint64.
        const QString text = RefListFilters::QuickFilterText(RefListFilters::QuickFilterColumn(c.GridField), c.Value);
        EXPECT_EQ(text, c.Text) << c.GridField.toStdString();
        // Every text is one condition of the language the lists filter with.
        EXPECT_NO_THROW(cds::Condition::Parse(text)) << text.toStdString();
    }
}

// Covers the conditions built from the panels beside the lists: the staff panel, the report forms'
// month and year, and the text carried over to a printout. The results are compared as exact
// strings, so even the missing blank before "and" counts.
TEST(RefListFilters, PanelConditionTexts)
{
    struct TStaff
    {
        // Zero in Section or Brigade means nothing is chosen, and the clause for it is left out.
        // Dismissed has no such neutral value: it yields a clause in either state.
        int Section, Brigade;
        bool Dismissed;
        QString Text;
    };
    // With section 5 and no brigade the text is the section clause plus the dismissal clause; with
    // neither, the dismissal clause stands alone without a leading "and". The dismissal test is
    // <>'1' for working staff and ='1' for dismissed ones.
    const QList<TStaff> staff = {
        {5, 0, false, QStringLiteral("(IDOTD_=5)and (ISNOTWORK_<>'1')")},
        {5, 7, false, QStringLiteral("(IDOTD_=5)and (IDBRIG_=7)and (ISNOTWORK_<>'1')")},
        {0, 0, false, QStringLiteral("(ISNOTWORK_<>'1')")},
        {0, 7, true, QStringLiteral("(IDBRIG_=7)and (ISNOTWORK_='1')")},
    };
    for (const TStaff& c : staff)
        EXPECT_EQ(RefListFilters::StaffFilterText(c.Section, c.Brigade, c.Dismissed), c.Text);

    struct TForms
    {
        // Month counts from 1, with 0 for a blank choice; Year is 0 when blank. Date is the
        // expected last day of the month, or an invalid QDate when there is to be no filter.
        int Month, Year;
        QDate Date;
    };
    // The date is the month's last day, so the month's length matters: March 2008 gives the 31st,
    // and February 2024 gives the 29th because it is a leap year. A blank year wins over a given
    // month: 5 with year 0 still yields an invalid date.
    const QList<TForms> forms = {
        {3, 2008, QDate(2008, 3, 31)},    // "Март" 2008
        {0, 2008, QDate(2008, 12, 31)},   // a blank month with a year: December
        {2, 2024, QDate(2024, 2, 29)},
        {5, 0, QDate()},                  // a blank year: no filter
        {0, 0, QDate()},
    };
    for (const TForms& c : forms)
        EXPECT_EQ(RefListFilters::ReportFormFilterDate(c.Month, c.Year), c.Date) << c.Month << " " << c.Year;
    // A form passes when its period contains the date, with both ends included: one that ends on
    // 31.03.2008 itself still matches, and one with no end date stays open. The last "or" lets
    // rows with ELEMENT_ '0' through whatever their dates are.
    EXPECT_EQ(RefListFilters::ReportFormFilterText(QDate(2008, 3, 31)),
              QStringLiteral("((BDATE_<='31.03.2008') and ((EDATE_ is null) or (EDATE_>='31.03.2008')) or (ELEMENT_='0'))"));
    // An invalid date, which is what a blank year produces above, gives an empty text and thus no
    // condition at all.
    EXPECT_TRUE(RefListFilters::ReportFormFilterText(QDate()).isEmpty());

    // A printout keeps the user's conditions, not the clause that shows every folder.
    EXPECT_EQ(RefListFilters::PrintFilterText(QStringLiteral("(element_ = '0') or ((DESCR_='А')) ")), QStringLiteral("((DESCR_='А'))"));
    // A condition that does not start with the folder clause comes through unchanged, so the
    // stripping may touch nothing but that clause.
    EXPECT_EQ(RefListFilters::PrintFilterText(QStringLiteral("(OWNER_=5)")), QStringLiteral("(OWNER_=5)"));
}

// The comparison ignores case and is tied to the beginning of the value. A value qualifies either
// as it stands or with its blanks removed, which is why "ab" finds both "ABX" and "A B C".
TEST(RefListFilters, QuickFindMatchesTheBeginningWithOrWithoutBlanks)
{
    struct TCase
    {
        // Typed is what the user has entered so far, Value is the cell's text, and Match says
        // whether the row may become the current one.
        QString Typed, Value;
        bool Match;
    };
    // Only blanks are skipped, not punctuation: "101" does not find "10.11", while "10.1" does.
    // "XAB" fails because "ab" is not at its start, and a percent sign is an ordinary character
    // here, not a wildcard.
    const QList<TCase> cases = {
        {QStringLiteral("ab"), QStringLiteral("A B C"), true},
        {QStringLiteral("ab"), QStringLiteral("ABX"), true},
        {QStringLiteral("ab"), QStringLiteral("XAB"), false},
        {QStringLiteral("ab"), QStringLiteral("  abc  "), true},
        {QStringLiteral("ив"), QStringLiteral("Иванов"), true},
        {QStringLiteral("10.1"), QStringLiteral("10.11"), true},
        {QStringLiteral("101"), QStringLiteral("10.11"), false},
        {QStringLiteral("%"), QStringLiteral("abc"), false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RefListFilters::QuickFindMatches(c.Typed, c.Value), c.Match) << c.Typed.toStdString() << " / " << c.Value.toStdString();
}

// Only the last column ever changes in these cases. It grows when the sum of the widths is below
// the minimum and shrinks when the sum exceeds the room.
TEST(RefListFilters, FittedColumnsReachTheMinimumAndTheLastColumnGivesWay)
{
    struct TCase
    {
        // Widths are the columns' widths before fitting and Fitted those afterwards, both in grid
        // order; Room is the width available to all the columns together.
        QList<int> Widths;
        int Room;
        QList<int> Fitted;
    };
    // With a minimum of 300, two columns of 60 make 120, so the last gets 60 + 180 = 240. Two of
    // 200 in a room of 300 leave 300 - 200 = 100 for the last. With 300 and 200 in a room of 250
    // the remainder would be 250 - 300 = -50, which is no usable width, so nothing is changed.
    const QList<TCase> cases = {
        {{60, 60}, 1000, {60, 240}},          // 120 px: the last widened by 180
        {{200, 200}, 1000, {200, 200}},
        {{200, 200}, 300, {200, 100}},        // narrowed to the room left for it
        {{300, 200}, 250, {300, 200}},        // no room left for it: unchanged
    };
    // The second argument, 300, is the minimum total width and is the same for each case; only the
    // widths and the room vary.
    for (const TCase& c : cases)
        EXPECT_EQ(RefListFilters::FittedColumnWidths(c.Widths, 300, c.Room), c.Fitted);
}

namespace {

// Fixture for the tests that need an open reference window and its tables. Its helpers fall into
// two groups: some open a book and steer the window's current row and column, while Tree reads the
// table past the window, so that a test compares what was written and not what the list displays.
class ReferenceCommands : public TReferencesSuite
{
protected:
    // Folders of the test book besides 100 > 101: 110 > 111 > 112 and the element 113 in 112.
    void SetUp() override
    {
        TReferencesSuite::SetUp();
        // Puts the test book back to one known tree, whatever an earlier test or loop pass left
        // behind. The range delete also removes rows added by a test, such as 115; the updates
        // return 100, 101 and 104 to their places, and the last one makes 104 an element again.
        // Folders carry levels 1 to 3 here, elements carry level 0.
        Config->Exec({QStringLiteral("DELETE FROM SPR0003 WHERE ID_ >= 110 AND ID_ < 120"),
                      QStringLiteral("UPDATE SPR0003 SET PARENT_ = 0, LVL_ = 1 WHERE ID_ = 100"),
                      QStringLiteral("UPDATE SPR0003 SET PARENT_ = 100, LVL_ = 2 WHERE ID_ = 101"),
                      QStringLiteral("UPDATE SPR0003 SET PARENT_ = 0 WHERE ID_ = 104"),
                      QStringLiteral("INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) VALUES (110, 0, '11', 'Группа 2', '0', 1)"),
                      QStringLiteral("INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) VALUES (111, 110, '12', 'Группа 2.1', '0', 2)"),
                      QStringLiteral("INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) VALUES (112, 111, '13', 'Группа 2.1.1', '0', 3)"),
                      QStringLiteral("INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) VALUES (113, 112, '014', 'O''Brien', '1', 0)"),
                      QStringLiteral("UPDATE SPR0003 SET ELEMENT_ = '1', LVL_ = 0 WHERE ID_ = 104")});
    }
    // The counterparties' book opened with the support option on (its export command offered).
    static TReferenceForm* OpenSupportedCounterparties()
    {
        // The option is posted to the shared cached data set before the book is opened, so the
        // window finds it already on when it is built.
        TDnDataSet* options = DnDataContext()->CachedDataSet(QStringLiteral("OptionsDataSet"));
        EXPECT_NE(options, nullptr);
        // The function returns a value, so a fatal ASSERT cannot be used in it. The EXPECT records
        // the failure and the null result lets the caller's ASSERT_NE end the test.
        if (!options)
            return nullptr;
        options->Edit();
        options->SetFieldValue(QStringLiteral("_ISSOPR_"), cds::Value(QStringLiteral("1")), true);
        options->Post();
        return OpenBook(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    }

    // "parent/level" of the rows of the book's table, read afresh.
    static QMap<int, QString> Tree()
    {
        // Maps a row's id to text like "110/2", which means parent 110 and level 2. One map holds
        // the whole book, so comparing two of them also reveals changes to rows a test did not
        // mean to touch.
        QMap<int, QString> rows;
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), 0);
        // If the data set cannot be opened the result is an empty map and no failure is recorded
        // here.
        if (!set.Open())
            return rows;
        cds::ClientDataSet* s = set.ctClientDataSet1;
        for (s->First(); !s->Eof(); s->Next())
            rows.insert(int(s->FieldByName(u"ID_")->AsInteger()),
                        QString::number(s->FieldByName(u"PARENT_")->AsInteger()) + QLatin1Char('/')
                            + QString::number(s->FieldByName(u"LVL_")->AsInteger()));
        return rows;
    }

    static void Locate(TReferenceForm* form, int id)
    {
        // ASSERT leaves only this helper when the row is not found: the failure is recorded, but
        // the calling test goes on with the row that was current before.
        ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true)) << id;
        // The form's handler for a change of row is run by hand after the move, so the form's own
        // state follows the row the commands will work on.
        form->ctListDataSourceDataChange();
    }

    // Makes the column showing the given field the selected one, since the quick filter, the quick
    // find and the space key all act on the selected column.
    static void SelectColumn(TReferenceForm* form, const QString& field)
    {
        // Column indexes run from 1 up to and including ColumnCount(). FieldOfIndex can give null,
        // so it is tested before the name is read.
        for (int i = 1; i <= form->ctDBGrid->ColumnCount(); ++i)
            if (form->ctDBGrid->FieldOfIndex(i) && form->ctDBGrid->FieldOfIndex(i)->FieldName() == field) {
                form->ctDBGrid->SetSelectedIndex(i);
                return;
            }
        ADD_FAILURE() << "no column " << field.toStdString();
    }

    static QList<int> Shown(TReferenceForm* form) { return ShownIds(form); }

    static TReferenceForm* OpenListMode()
    {
        TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
        if (!form)
            return nullptr;
        // The button is checked before the command runs, so a command that looks at the button's
        // state finds list mode on. The command is called directly because no click takes place.
        form->cmdListMode->setChecked(true);
        form->cmdListModeExecute();
        return form;
    }
};

}  // namespace

// Takes the quick filter through its whole life on two cells, one with a quote in its text and one
// that is empty, and checks after each removal that no row is lost.
TEST_F(ReferenceCommands, QuickFilterNarrowsToTheCellsValueAndRemovingItKeepsTheRow)
{
    TReferenceForm* form = OpenListMode();
    ASSERT_NE(form, nullptr);
    // The unfiltered row count serves as the yardstick for both removals below, so the test does
    // not depend on how many rows the book holds.
    const int all = Shown(form).size();
    // A text with a quote: the row itself, nothing else.
    Locate(form, 113);
    SelectColumn(form, QStringLiteral("DESCR_"));
    form->cmdFilterQuickExecute();
    EXPECT_EQ(Shown(form), QList<int>{113});
    // The stored text has the quote doubled, while the row found above holds the single quote: the
    // condition was escaped and then read back to the original value.
    EXPECT_EQ(form->QuickFilter, QStringLiteral("(DESCR_='O''Brien')"));
    EXPECT_EQ(form->Book->GetCurrentItem(false), 113);
    // Removing the filter shows every row again with the same row current.
    form->cmdClearFilterExecute();
    EXPECT_EQ(Shown(form).size(), all);
    EXPECT_EQ(form->Book->GetCurrentItem(false), 113);
    EXPECT_TRUE(form->QuickFilter.isEmpty());
    // An empty description matches the empty cells only.
    Locate(form, 106);
    // DESCR_ is still the selected column from the first part, so the filter takes the description
    // of row 106, which is empty.
    form->cmdFilterQuickExecute();
    EXPECT_EQ(Shown(form), QList<int>{106});
    // Esc removes a filter first, the window stays.
    form->HandleReferenceKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(Shown(form).size(), all);
    EXPECT_TRUE(form->isVisible());
    form->close();
    Flush();
}

// Follows one search from the first key in the grid to Enter. The steps build on each other, as
// each key is added to the text that the earlier ones left in the edit.
TEST_F(ReferenceCommands, QuickFindWalksToTheFirstMatchAndRefusesCharactersNoRowMatches)
{
    TReferenceForm* form = OpenListMode();
    ASSERT_NE(form, nullptr);
    SelectColumn(form, QStringLiteral("DESCR_"));
    // Typed into a read-only list, a character opens the quick find with it.
    form->Book->MainDataSet->ctClientDataSet1->SetReadOnly(true);
    Locate(form, 104);
    QKeyEvent typedG(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, QStringLiteral("г"));
    // sendEvent delivers the key at once, before it returns, so the edit and the current row can
    // be checked on the very next lines.
    QApplication::sendEvent(form->ctDBGrid, &typedG);
    // isVisibleTo asks whether the edit would show if the form did, so the check does not depend
    // on the form really being on screen.
    ASSERT_TRUE(form->ctEditQFind->isVisibleTo(form));
    EXPECT_EQ(form->ctEditQFind->text(), QStringLiteral("г"));
    EXPECT_EQ(form->Book->GetCurrentItem(false), 100);   // "Группа 1", the first in code order
    // Sends one key press to the edit. An ordinary character goes out under Key_A whatever it is,
    // so the search has to read the event's text; a key code is passed only for keys such as
    // Return, which carry no text.
    auto type = [form](const QString& text, int key = 0) {
        QKeyEvent k(QEvent::KeyPress, key ? key : Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(form->ctEditQFind, &k);
    };
    // Each character as typed: kept when a row's value begins with the text (blanks of the value
    // ignored), refused otherwise; the list stands on the first match.
    struct TStep
    {
        // Typed is the text of one key press, Edit is what the edit must hold after it, and Row is
        // the id of the current row afterwards.
        QString Typed, Edit;
        int Row;
    };
    // Up to "группа" the first match stays 100. Adding 2 gives "группа2", which is "Группа 2"
    // without its blank, so the list moves to 110. No value begins with "группа2x", so x is
    // dropped and 110 stays. The comma becomes a point, "группа2." fits "Группа 2.1" and the list
    // goes to 111; 9 is then refused.
    const QList<TStep> steps = {
        {QStringLiteral("р"), QStringLiteral("гр"), 100},
        {QStringLiteral("у"), QStringLiteral("гру"), 100},
        {QStringLiteral("п"), QStringLiteral("груп"), 100},
        {QStringLiteral("п"), QStringLiteral("групп"), 100},
        {QStringLiteral("а"), QStringLiteral("группа"), 100},
        {QStringLiteral("2"), QStringLiteral("группа2"), 110},
        {QStringLiteral("x"), QStringLiteral("группа2"), 110},
        {QStringLiteral(","), QStringLiteral("группа2."), 111},   // a comma is typed as a point
        {QStringLiteral("9"), QStringLiteral("группа2."), 111},
    };
    for (const TStep& step : steps) {
        type(step.Typed);
        EXPECT_EQ(form->ctEditQFind->text(), step.Edit) << step.Typed.toStdString();
        EXPECT_EQ(form->Book->GetCurrentItem(false), step.Row) << step.Typed.toStdString();
    }
    // Backspace searches again with what is left.
    form->ctEditQFind->setText(QStringLiteral("элемент "));
    // An empty step adds no character and searches for the edit's present text, the same path a
    // shortened text takes. The text ends in a blank here, which still fits the beginning of
    // "Элемент А".
    form->QuickFindStep(QString());
    EXPECT_EQ(form->Book->GetCurrentItem(false), 102);   // "Элемент А", code 007
    // Enter hides the edit.
    type(QString(), Qt::Key_Return);
    EXPECT_FALSE(form->ctEditQFind->isVisibleTo(form));
    // Lifts the read-only state set at the start, which was there only to make typing open the
    // search.
    form->Book->MainDataSet->ctClientDataSet1->SetReadOnly(false);
    form->close();
    Flush();
}

// Each case moves one folder through the window and compares the whole table before and after.
// Refusals must leave every row alone; moves must change the folder's parent and the levels of the
// folders below it.
TEST_F(ReferenceCommands, FoldersMoveWithTheLevelsOfTheirSubtreeOrAreRefused)
{
    struct TCase
    {
        // Target is the id of the receiving folder, with 0 for the top of the tree.
        int Folder, Target;
        QString Message;          // the refusal, empty for a move
        QMap<int, QString> Rows;  // rows whose parent/level the case sets
    };
    // A folder's new level is the target's level plus one, and the folders under it shift by the
    // same amount; elements keep 0. Moving 111 into 101, which has level 2, would put 111 on level
    // 3 and its child 112 on level 4, and that is refused. Moving 100 into 110 reaches only level
    // 3, for 101, and is allowed.
    const QList<TCase> cases = {
        {101, 101, QStringLiteral("Невозможно переместить папку в саму же себя"), {{101, "100/2"}}},
        {101, 100, QString(), {{101, "100/2"}}},                                  // already there
        {111, 100, QString(), {{111, "100/2"}, {112, "111/3"}, {113, "112/0"}}},   // L = 1: 2 and 3
        {111, 0, QString(), {{111, "0/1"}, {112, "111/2"}}},                       // the top: 1 and 2
        {111, 101, QStringLiteral("Превышен максимально допустимый уровень вложенности!"), {{111, "110/2"}, {112, "111/3"}}},
        {110, 112, QStringLiteral("Невозможно переместить папку родителя в папку потомка"), {{110, "0/1"}, {112, "111/3"}}},
        {100, 110, QString(), {{100, "110/2"}, {101, "100/3"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(c.Folder).arg(c.Target).toStdString());
        // The same rows are used by several cases, so the tree is rebuilt before each one;
        // otherwise 111 would start the next case where the last move had put it.
        SetUp();
        TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
        ASSERT_NE(form, nullptr);
        // The folder's own group shows it; the tree's drop moves the row the list stands on.
        const QMap<int, QString> before = Tree();
        // The parent is the part before the slash. For folder 111 the map holds "110/2", so the
        // group becomes 110; the group's own entry "0/1" then gives level 1. The top has no row of
        // its own, hence the fixed level 0 on the next line.
        form->CurrentGroupID = before.value(c.Folder).section(u'/', 0, 0).toInt();
        form->GroupLevel = form->CurrentGroupID == 0 ? 0 : before.value(form->CurrentGroupID).section(u'/', 1, 1).toInt();
        // The list is rebuilt after the group and its level are set, since the folder to be moved
        // must be among the rows shown before it can be located.
        form->RebuildList();
        ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(c.Folder)), true));
        // Outside list mode the tree has to accept the drag, unless it has no current node to drop
        // on.
        EXPECT_TRUE(form->ctTreeViewDragOver() || form->ctTreeView->currentItem() == nullptr);
        {
            TMessages messages;
            // The first argument says that a target was given. It cannot be read from the id
            // alone, because 0 is a valid target meaning the top.
            form->MoveCurrentRowTo(true, c.Target);
            EXPECT_EQ(messages.Shown, c.Message.isEmpty() ? QStringList() : QStringList{QStringLiteral("Режим перемещения|") + c.Message});
        }
        // The expectation starts as a copy of the tree before the move and only the listed rows
        // are replaced. Rows that a case does not list must therefore be exactly as they were.
        QMap<int, QString> expected = before;
        for (auto it = c.Rows.begin(); it != c.Rows.end(); ++it)
            expected[it.key()] = it.value();
        EXPECT_EQ(Tree(), expected);
        // The case that moves 101 into its present folder also has no message, but it changes
        // nothing, so the second condition keeps it out of this check.
        if (c.Message.isEmpty() && before != expected) {
            // The window shows the target folder with the moved one in it.
            EXPECT_EQ(form->CurrentGroupID, c.Target);
            EXPECT_TRUE(Shown(form).contains(c.Folder));
        }
        form->close();
        Flush();
    }
}

// Elements differ from folders in that the user is asked first. The four drops here cover no
// target, the answer No, the element's own folder and a real move, with the table compared after
// each group.
TEST_F(ReferenceCommands, ElementsMoveAfterTheQuestionAndANodelessDropIsRefused)
{
    TReferenceForm* form = OpenListMode();
    ASSERT_NE(form, nullptr);
    Locate(form, 104);
    const QMap<int, QString> before = Tree();
    {
        // The scripted boxes answer in place of the user and keep what was asked, so the test can
        // check the text and caption without a dialog waiting.
        TScriptedMessageBoxes boxes{IDOK};
        form->MoveCurrentRowTo(false, 0);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Не задана папка-приемник!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль"));
    }
    {
        TScriptedMessageBoxes boxes{IDNO};   // No leaves it where it was
        // Folder 100 is a valid target, so the answer No is the only thing that can stop this
        // move.
        form->MoveCurrentRowTo(true, 100);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Поместить элемент в новую папку?"));
    }
    EXPECT_EQ(Tree(), before);
    {
        TScriptedMessageBoxes boxes{IDYES};   // its own folder: nothing to write
        form->MoveCurrentRowTo(true, 0);
    }
    EXPECT_EQ(Tree(), before);
    {
        TScriptedMessageBoxes boxes{IDYES};
        form->MoveCurrentRowTo(true, 101);
    }
    QMap<int, QString> expected = before;
    // Only the parent changes: an element keeps level 0 even inside folder 101, which has level 2.
    expected[104] = QStringLiteral("101/0");
    EXPECT_EQ(Tree(), expected);
    EXPECT_EQ(form->Book->GetCurrentItem(false), 104);
    // The tree takes a drop only outside list mode, on a chosen node.
    EXPECT_FALSE(form->ctTreeViewDragOver());
    form->close();
    Flush();
}

// Calls RefTreeMove directly and checks its result object. The first part makes the database
// refuse one row in the middle of a subtree, the second part uses ids that no longer exist.
TEST_F(ReferenceCommands, AFolderMoveThatFailsHalfWayLeavesTheTreeAsItWas)
{
    // The table refuses the new level of the deepest folder: the parent written before it must not
    // stay written.
    Config->Exec({QStringLiteral("CREATE EXCEPTION E_NO_LEVEL 'level refused'"),
                  QStringLiteral("CREATE TRIGGER T_NO_LEVEL FOR SPR0003 BEFORE UPDATE AS BEGIN "
                                 "IF (NEW.ID_ = 112 AND NEW.LVL_ <> OLD.LVL_) THEN EXCEPTION E_NO_LEVEL; END")});
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(form, nullptr);
    const QMap<int, QString> before = Tree();
    TRefMoveResult result;
    {
        TMessages messages;   // whatever the data layer tells of the refused row
        // Moving 111 to the top takes its own level from 2 to 1, which the trigger allows, and
        // that of 112 from 3 to 2, which it refuses. The failure therefore comes only after the
        // first row has been accepted.
        result = RefTreeMove::MoveFolder(form->Book, 111, 0);
    }
    // The trigger is dropped before the exception because it refers to it. Both go right after the
    // move, so that no later statement runs into them.
    Config->Exec({QStringLiteral("DROP TRIGGER T_NO_LEVEL"), QStringLiteral("DROP EXCEPTION E_NO_LEVEL")});
    EXPECT_EQ(result.Kind, TRefMoveResult::Failed);
    EXPECT_EQ(Tree(), before);
    // A folder that is gone is reported, nothing written.
    Config->Exec({QStringLiteral("DELETE FROM SPR0003 WHERE ID_ = 112")});
    // The row was deleted behind the open window's back, so the move cannot rely on what the list
    // still shows and has to notice the missing row itself.
    const TRefMoveResult gone = RefTreeMove::MoveFolder(form->Book, 112, 0);
    EXPECT_EQ(gone.Kind, TRefMoveResult::Failed);
    EXPECT_EQ(gone.Text, QStringLiteral("Папка не найдена (возможно, удалена)!"));
    EXPECT_EQ(RefTreeMove::MoveElement(form->Book, 99999, 0).Text, QStringLiteral("Элемент не найден (возможно, удален)!"));
    EXPECT_EQ(RefTreeMove::CachedSetName(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")), QStringLiteral("KAGDataSet"));
    form->close();
    Flush();
}

// Runs the export command with the file dialog replaced, then checks the file three ways: byte by
// byte, through iconv and through od. The refusal to write and a cancelled dialog follow at the
// end.
TEST_F(ReferenceCommands, CounterpartyExportWritesTheSupportedOnesInWindows1251WithCrLf)
{
    // Each row tests one rule. Row 1000 has an INN with blanks to trim, 1001 has no support date,
    // 1090 is a folder despite its date, and 1091 has a name with quotes and outer blanks. Only
    // 1000 and 1091 belong in the file.
    Config->Exec({QStringLiteral("UPDATE SET0066 SET INN_ = ' 7701234567 ', DATEESOPR_ = '31.12.2026' WHERE ID_ = 1000"),
                  QStringLiteral("UPDATE SET0066 SET INN_ = '500100732259', DATEESOPR_ = NULL WHERE ID_ = 1001"),
                  QStringLiteral("INSERT INTO SET0066 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, INN_, DATEESOPR_) "
                                 "VALUES (1090, 0, '90', 'Папка', '0', '', '01.01.2027')"),
                  QStringLiteral("INSERT INTO SET0066 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, INN_, DATEESOPR_) "
                                 "VALUES (1091, 1090, '91', '  ООО \"Ёлка\"  ', '1', '7802000001', '05.02.2027')")});
    TReferenceForm* form = OpenSupportedCounterparties();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("btn_cmdSaveKAG"))->isVisibleTo(form));
    EXPECT_EQ(RefDataCommands::CounterpartyExportFileName(QDate(2026, 12, 5)), QStringLiteral("КАГ_05_12_2026"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("КАГ.txt"));
    QString offered;
    // ExportFileChooser gives a reference to the function that asks for the file name. The earlier
    // one is kept for restoring at the end, because the replacements refer to local variables of
    // this test.
    const auto previous = RefDataCommands::ExportFileChooser();
    RefDataCommands::ExportFileChooser() = [&](const QString& start) {
        offered = start;
        return file;
    };
    {
        TScriptedMessageBoxes boxes{IDOK};
        // The command returns the number of counterparties written. A failure and a cancelled
        // dialog both give -1, as the later checks show.
        EXPECT_EQ(form->cmdSaveKAGExecute(), 2);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Файл сформирован успешно!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль"));
    }
    // Only the beginning and the extension are compared, because the file name contains a date;
    // its format was checked above with a fixed day.
    EXPECT_TRUE(QFileInfo(offered).fileName().startsWith(QStringLiteral("КАГ_"))) << offered.toStdString();
    EXPECT_TRUE(offered.endsWith(QStringLiteral(".txt")));
    // Folders and rows without a support date are left out; blanks trimmed; no header; a name
    // with quotes is quoted, its quotes doubled.
    const QString expected = QStringLiteral("31.12.2026;7701234567;Казначейство;\r\n05.02.2027;7802000001;\"ООО \"\"Ёлка\"\"\";\r\n");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Comparing raw bytes catches a wrong encoding as well as changed line ends, which a
    // comparison of decoded text could hide.
    EXPECT_EQ(bytes, StrToWin1251(expected));
    // Read back by the system's own tools: iconv decodes it from windows-1251, od shows the CR LF.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1251"), QStringLiteral("-t"), QStringLiteral("UTF-8"), file});
    ASSERT_TRUE(iconv.waitForFinished(10000));
    EXPECT_EQ(iconv.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), expected);
    QProcess od;
    od.start(QStringLiteral("od"), {QStringLiteral("-c"), file});
    ASSERT_TRUE(od.waitForFinished(10000));
    const QString dump = QString::fromLatin1(od.readAllStandardOutput());
    // od prints 16 bytes a row in columns four wide, so CR and LF show two blanks apart when they
    // share a row. The first pair is at offsets 35 and 36, the second at 74 and 75; neither is
    // split between two rows, so the count is 2.
    EXPECT_EQ(dump.count(QStringLiteral("\\r  \\n")), 2) << dump.toStdString();

    // A file that cannot be written: the message, nothing left behind.
    const QString bad = dir.filePath(QStringLiteral("нет/такой/папки.txt"));
    // The folders in this path do not exist, so the file cannot be created there.
    RefDataCommands::ExportFileChooser() = [&](const QString&) { return bad; };
    {
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_EQ(form->cmdSaveKAGExecute(), -1);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Ошибка при сохранении файла!"));
    }
    EXPECT_FALSE(QFileInfo::exists(bad));
    // Cancelling the dialog does nothing.
    RefDataCommands::ExportFileChooser() = [](const QString&) { return QString(); };
    EXPECT_EQ(form->cmdSaveKAGExecute(), -1);
    RefDataCommands::ExportFileChooser() = previous;
    form->close();
    Flush();
}

// Writes names and INNs that contain the format's own special characters, then lets Python's csv
// module read the file. An independent reader shows whether the quoting holds, where comparing
// with an expected text would only repeat the test's own idea of it.
TEST_F(ReferenceCommands, CounterpartyExportReadsBackFieldForFieldWhateverTheNamesHold)
{
    // Names and an INN with the separator, quotes and line breaks: each line must read back as the
    // three values of its counterparty (and the empty field after the last ";"), as a reader of
    // ";"-separated windows-1251 text takes them.
    const QStringList names = {QStringLiteral("ООО Ромашка; филиал"), QStringLiteral("Строка 1\r\nСтрока 2"),
                               QStringLiteral("\"Кавычки\" в начале"), QStringLiteral("ИП Иванов;\"Ёлка\";\nконец"),
                               QStringLiteral("Обычное имя")};
    // Three of the INNs contain a separator, quotes or a line break too, so the quoting has to
    // cover this field and not just the name.
    const QStringList inns = {QStringLiteral("7701;234567"), QStringLiteral("7802000001"), QStringLiteral("\"50010073\""),
                              QStringLiteral("1\n2"), QStringLiteral("7707083893")};
    // Clearing every support date first leaves only the rows inserted below for the export, so the
    // count and the order can be compared with the lists.
    QStringList statements = {QStringLiteral("UPDATE SET0066 SET DATEESOPR_ = NULL")};
    // Row i gets id 1200 + i, code 200 + i and the date of day i + 1, so the first is dated
    // 01.03.2027 and the fifth 05.03.2027. The zero before the day is fixed text, so the pattern
    // holds for up to nine names.
    for (int i = 0; i < names.size(); ++i)
        statements << QStringLiteral("INSERT INTO SET0066 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, INN_, DATEESOPR_) "
                                     "VALUES (%1, 0, '%2', %3, '1', %4, '0%5.03.2027')")
                          .arg(1200 + i)
                          .arg(200 + i)
                          .arg(SqlText::Quote(names[i]), SqlText::Quote(inns[i]))
                          .arg(i + 1);
    Config->Exec(statements);
    TReferenceForm* form = OpenSupportedCounterparties();
    ASSERT_NE(form, nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("КАГ.txt"));
    const auto previous = RefDataCommands::ExportFileChooser();
    RefDataCommands::ExportFileChooser() = [&](const QString&) { return file; };
    {
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_EQ(form->cmdSaveKAGExecute(), int(names.size()));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Файл сформирован успешно!"));
    }
    RefDataCommands::ExportFileChooser() = previous;
    form->close();
    Flush();

    QProcess reader;
    // newline='' keeps Python from translating line ends, so a CR LF inside a quoted name reaches
    // the csv reader unchanged and can be compared with the original.
    reader.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "rows = list(csv.reader(open(sys.argv[1], encoding='cp1251', newline=''), delimiter=';'))\n"
                                 "sys.stdout.write(json.dumps(rows))\n"),
                  file});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    // Fatal, because the loop below indexes the rows by name. A line break that was not quoted
    // would split a record and show up here as extra rows.
    ASSERT_EQ(rows.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QJsonArray fields = rows[i].toArray();
        // Three values and one empty field: the separator at the end of the line makes the reader
        // see a fourth.
        ASSERT_EQ(fields.size(), 4);
        EXPECT_EQ(fields[0].toString(), QStringLiteral("0%1.03.2027").arg(i + 1));
        EXPECT_EQ(fields[1].toString(), inns[i]);
        EXPECT_EQ(fields[2].toString(), names[i]);
        EXPECT_EQ(fields[3].toString(), QString());
    }
}

// Converts rows in both directions and checks messages and table together. A folder with content
// and a folder beyond the deepest level are the two refusals.
TEST_F(ReferenceCommands, FoldersBecomeElementsOnlyWhenEmptyAndElementsBecomeFoldersOfTheNextLevel)
{
    // Reads ELEMENT_ and LVL_ of one row through a data set of its own, giving for example "0/1"
    // for a folder of the first level. A row that does not exist gives an empty text.
    auto kind = [](int id) {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), 0);
        set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)), QStringLiteral("="), QStringLiteral("and"), true);
        return set.ctClientDataSet1->IsEmpty() ? QString()
                                               : set.GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() + QLatin1Char('/')
                                                     + set.GetFieldValue(QStringLiteral("_LVL_")).toString().trimmed();
    };
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(form, nullptr);
    struct TCase
    {
        int Row;
        QList<int> Answers;
        QStringList Asked;   // "caption|text" of every message
        QString Kind;        // ELEMENT_/LVL_ afterwards
    };
    // The cases run in order on the same data: No leaves 104 an element, Yes makes it a folder of
    // level 1 at the top, and the next Yes turns it back into an element with level 0. Folder 100
    // contains 101, so after the question comes a second message and the row stays "0/1".
    const QList<TCase> cases = {
        {104, {IDNO}, {QStringLiteral("Контроль|Преобразовать элемент справочника в папку?")}, QStringLiteral("1/0")},
        {104, {IDYES}, {QStringLiteral("Контроль|Преобразовать элемент справочника в папку?")}, QStringLiteral("0/1")},
        {104, {IDYES}, {QStringLiteral("Контроль|Преобразовать папку справочника в элемент?")}, QStringLiteral("1/0")},
        {100, {IDYES, IDOK},
         {QStringLiteral("Контроль|Преобразовать папку справочника в элемент?"),
          QStringLiteral("Контроль|В папке содержаться элементы! Преобразование невозможно!")},
         QStringLiteral("0/1")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row);
        ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(c.Row)), true));
        form->ctListDataSourceDataChange();
        TMessages messages(c.Answers);
        form->cmdConvertElementExecute();
        EXPECT_EQ(messages.Shown, c.Asked);
        EXPECT_EQ(kind(c.Row), c.Kind);
    }
    // Deeper than the book allows: refused before anything is written.
    form->GroupLevel = form->Book->GroupLevels;
    ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(104)), true));
    {
        TMessages messages({IDYES});
        form->cmdConvertElementExecute();
        EXPECT_EQ(messages.Shown, (QStringList{QStringLiteral("Контроль|Преобразовать элемент справочника в папку?"),
                                               QStringLiteral("Контроль|Превышен максимально допустимый уровень вложенности!")}));
    }
    EXPECT_EQ(kind(104), QStringLiteral("1/0"));
    form->close();
    Flush();
}

// Presses space on a flag column twice and reads the value from the table each time, then tries a
// column that must not react.
TEST_F(ReferenceCommands, SpaceSwitchesAOneCharacterIsFlagAndWritesIt)
{
    // Reads the flag of row 501 through a separate data set, so the value comes from the table and
    // not from the window's copy.
    auto flag = [] {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), 0);
        set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(501)), QStringLiteral("="), QStringLiteral("and"), true);
        return set.GetFieldValue(QStringLiteral("_ISINVIB_")).toString().trimmed();
    };
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    ASSERT_NE(form, nullptr);
    form->cmdListMode->setChecked(true);
    form->cmdListModeExecute();
    ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(501)), true));
    form->ctDBGrid->SyncFromDataSet();
    // Both flag columns are put into the grid by the test, since SelectColumn can only select a
    // field that has a column.
    form->ctDBGrid->AddColumn(QStringLiteral("ISINVIB_"), 0);
    form->ctDBGrid->AddColumn(QStringLiteral("P_ONSC3_"), 0);
    SelectColumn(form, QStringLiteral("ISINVIB_"));
    const QString before = flag();
    // The test accepts either starting value but needs one of the two, because the expected value
    // after the key is worked out as its opposite.
    ASSERT_TRUE(before == QLatin1String("1") || before == QLatin1String("0"));
    EXPECT_TRUE(form->HandleReferenceKey(Qt::Key_Space, Qt::NoModifier));
    EXPECT_EQ(flag(), before == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
    // No change is left pending in the list's data set: the switch is written at once, not held
    // back for a later save.
    EXPECT_FALSE(form->Book->MainDataSet->HasChanges());
    // The second press proves that the switch works in the other direction and also leaves row 501
    // as it was found.
    form->HandleReferenceKey(Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(flag(), before);
    // A flag column whose name does not begin with IS is no switch.
    SelectColumn(form, QStringLiteral("P_ONSC3_"));
    EXPECT_FALSE(form->ToggleFlagField());
    form->close();
    Flush();
}

// The row with code 777 is inserted after the window has read its list, so it can be reached only
// if the command reads the table again before it searches.
TEST_F(ReferenceCommands, GoingToACodeRefreshesTheListAndStandsOnItsRow)
{
    TReferenceForm* form = OpenListMode();
    ASSERT_NE(form, nullptr);
    // A row written by another window since the list was read.
    Config->Exec({QStringLiteral("INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) VALUES (115, 0, '777', 'Новый', '1', 0)")});
    struct TCase
    {
        QString Code;
        int Row;   // the current row afterwards
    };
    Locate(form, 104);
    // The cases share one window, and each starts on the row the last one left. That is why the
    // unknown code expects 103, the row found for 008, and not the first row.
    const QList<TCase> cases = {
        {QString(), 104},          // an empty code only refreshes
        {QStringLiteral("777"), 115},
        {QStringLiteral("008"), 103},
        {QStringLiteral("Б1"), 103},   // exact codes only: nothing found, the row stays
    };
    for (const TCase& c : cases) {
        form->WMLocateByCode(c.Code);
        EXPECT_EQ(form->Book->GetCurrentItem(false), c.Row) << c.Code.toStdString();
    }
    EXPECT_TRUE(Shown(form).contains(115));
    form->close();
    Flush();
}

// Fills the mapping three times: refused by the user, successful, and broken off by the database.
// The mapping table is compared as a whole after each attempt.
TEST_F(ReferenceCommands, TheChartMappingIsFilledAfreshFromTheBudgetChartInOneTransaction)
{
    // Gives one "code|description|account id|account" text per row, sorted by code so that the
    // list can be compared with the chart read in the same order.
    auto mapping = [] {
        QStringList rows;
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ"), 0);
        set.SetIndexFields(QStringLiteral("_CODE_"));
        if (!set.Open())
            return rows;
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            rows << set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QLatin1Char('|')
                        + set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char('|')
                        + set.GetFieldValue(QStringLiteral("_IDACCSR_")).toString() + QLatin1Char('|')
                        + set.GetFieldValue(QStringLiteral("_ACCSR_")).toString().trimmed();
        return rows;
    };
    Config->Exec({QStringLiteral("DELETE FROM SET2003"),
                  QStringLiteral("INSERT INTO SET2003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDACCSR_, ACCSR_) VALUES (10, 0, 'Старое', 'Старое', '1', 1, 'X')")});
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("btn_cmdFillReference"))->isVisibleTo(form));
    {
        TMessages messages({IDNO});   // No changes nothing
        // Refusing the question gives -1, the same result as a failed fill further down.
        EXPECT_EQ(form->cmdFillReferenceExecute(), -1);
        EXPECT_EQ(messages.Shown, QStringList{QStringLiteral("Контроль|Заполнить справочник текущими счетами?")});
    }
    EXPECT_EQ(mapping(), QStringList{QStringLiteral("Старое|Старое|1|X")});
    // The budget chart's accounts in code order, the old rows gone.
    QStringList expected;
    {
        // The expected rows are derived from the chart itself: an account with code C and id N
        // must become "C|C ->|N|C". The test therefore holds for any content of the chart.
        TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"), 0);
        chart.SetIndexFields(QStringLiteral("_CODE_"));
        ASSERT_TRUE(chart.Open());
        for (chart.ctClientDataSet1->First(); !chart.ctClientDataSet1->Eof(); chart.ctClientDataSet1->Next()) {
            const QString code = chart.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
            expected << code + QLatin1Char('|') + code + QStringLiteral(" ->|") + chart.GetFieldValue(QStringLiteral("_ID_")).toString()
                            + QLatin1Char('|') + code;
        }
    }
    // Guards against a chart that is empty or nearly so, for which the comparison would prove
    // little.
    ASSERT_GE(expected.size(), 5);
    {
        TMessages messages({IDYES});
        EXPECT_EQ(form->cmdFillReferenceExecute(), expected.size());
    }
    QStringList filled = mapping();
    EXPECT_EQ(filled, expected);
    // A failure on the last row keeps the mapping as it was: nothing deleted, nothing added.
    Config->Exec({QStringLiteral("CREATE EXCEPTION E_NO_ROW 'row refused'"),
                  QStringLiteral("CREATE TRIGGER T_NO_ROW FOR SET2003 BEFORE INSERT AS BEGIN "
                                 "IF (NEW.ACCSR_ = 'А01') THEN EXCEPTION E_NO_ROW; END")});
    {
        // Yes gets past the question, so the -1 that follows comes from the refused insert. By
        // then the old rows have been deleted inside the transaction, and they must come back with
        // it.
        TMessages messages({IDYES});
        EXPECT_EQ(form->cmdFillReferenceExecute(), -1);
    }
    Config->Exec({QStringLiteral("DROP TRIGGER T_NO_ROW"), QStringLiteral("DROP EXCEPTION E_NO_ROW")});
    EXPECT_EQ(mapping(), filled);
    form->close();
    Flush();
}

// Opens files of several kinds from the reference book with Enter and records where each ends up:
// in a message, in the program's viewer or with the desktop. Exactly one of the three is expected
// in each case.
TEST_F(ReferenceCommands, InformationFilesAreShownByTheViewersAndProgramsAreNeverStarted)
{
    QTemporaryDir dir;
    // Creates a file in the temporary folder and returns its full path. The execute bit is set
    // only on request, so a file can look like a program by its name or content alone.
    auto write = [&dir](const QString& name, const QByteArray& bytes, bool executable = false) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return dir.filePath(name);
    };
    const QString text = write(QStringLiteral("Памятка.txt"), "text");
    write(QStringLiteral("run.sh"), "echo");
    // This file has no extension and no execute bit; only its first line shows that it is a
    // script.
    write(QStringLiteral("noext"), "#!/bin/sh\necho");
    write(QStringLiteral("tool"), "binary", true);
    write(QStringLiteral("start.desktop"), "[Desktop Entry]");
    const QString pdf = write(QStringLiteral("Закон.pdf"), "%PDF");
    struct TCase
    {
        // These three go into the book's row as FILENAME_, FILETYPE_ and ISEXTPROG_; the other
        // fields are what the test expects to be recorded.
        QString FileName, FileType, External;
        QString Message;    // "caption|text" shown, empty for none
        QString Viewer;     // "type|dos|caption" asked of the program's viewer
        QString Desktop;    // the file handed to the desktop
    };
    const QString info = QStringLiteral("Справочная информация|");
    // With External "0" the text file goes to the viewer, and the type TXTDOS turns the DOS flag
    // to 1. With "1" the file goes to the desktop, as the PDF does, unless it counts as a program:
    // then only the message appears and neither opener is called.
    const QList<TCase> cases = {
        {text, QString(), QStringLiteral("0"), QString(), QStringLiteral(".TXT|0|Памятка"), QString()},
        {text, QStringLiteral("TXTDOS"), QStringLiteral("0"), QString(), QStringLiteral(".TXT|1|Памятка"), QString()},
        {dir.filePath(QStringLiteral("нет.txt")), QString(), QStringLiteral("0"), info + QStringLiteral("Информация не найдена!"), QString(), QString()},
        {dir.filePath(QStringLiteral("run.sh")), QString(), QStringLiteral("1"), info + QStringLiteral("Файл \"run.sh\" является программой и не открывается из справочника."), QString(), QString()},
        {dir.filePath(QStringLiteral("noext")), QString(), QStringLiteral("1"), info + QStringLiteral("Файл \"noext\" является программой и не открывается из справочника."), QString(), QString()},
        {dir.filePath(QStringLiteral("tool")), QString(), QStringLiteral("1"), info + QStringLiteral("Файл \"tool\" является программой и не открывается из справочника."), QString(), QString()},
        {dir.filePath(QStringLiteral("start.desktop")), QString(), QStringLiteral("1"), info + QStringLiteral("Файл \"start.desktop\" является программой и не открывается из справочника."), QString(), QString()},
        {pdf, QString(), QStringLiteral("1"), QString(), QString(), pdf},
    };
    QString viewer, desktop;
    const auto previousViewer = RefInformationFile::Viewer();
    const auto previousDesktop = RefInformationFile::DesktopOpener();
    // The replacement only notes its arguments and returns no window, so nothing has to be closed
    // between cases. The bool is written as 0 or 1.
    RefInformationFile::Viewer() = [&viewer](QWidget*, const QString&, const QString& type, bool dos, const QString& caption) -> QWidget* {
        viewer = type + QLatin1Char('|') + QString::number(dos) + QLatin1Char('|') + caption;
        return nullptr;
    };
    RefInformationFile::DesktopOpener() = [&desktop](const QUrl& url) {
        desktop = url.toLocalFile();
        return true;
    };
    // A name without a folder is looked for in the program folder.
    EXPECT_EQ(RefInformationFile::Resolve(QStringLiteral("run.sh"), dir.path()), dir.filePath(QStringLiteral("run.sh")));
    // A Windows path with backslashes and a leading step upwards still ends at the file inside the
    // program folder.
    EXPECT_EQ(RefInformationFile::Resolve(QStringLiteral("..\\Памятка.txt"), dir.path()), text);
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНАЯ_ИНФОРМАЦИЯ"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("btn_cmdOpenInformationFile"))->isVisibleTo(form));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FileName.toStdString());
        // The table is reduced to one row with id 1 for each case, so the same Locate call finds
        // the file under test every time.
        Config->Exec({QStringLiteral("DELETE FROM SET0028"),
                      QStringLiteral("INSERT INTO SET0028 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, FILENAME_, FILETYPE_, ISEXTPROG_) "
                                     "VALUES (1, 0, '1', 'Файл', '1', %1, %2, %3)")
                          .arg(SqlText::Quote(c.FileName), SqlText::Quote(c.FileType), SqlText::Quote(c.External))});
        form->cmdRefreshExecute();
        // The two records are emptied before each case; otherwise a file that is refused would
        // still show the viewer or desktop call of an earlier one.
        viewer.clear();
        desktop.clear();
        TMessages messages;
        // Enter on the element opens its file, not its element form.
        Locate(form, 1);
        form->SetMarkerSelected(true);
        form->HandleReferenceKey(Qt::Key_Return, Qt::NoModifier);
        EXPECT_EQ(messages.Shown, c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
        EXPECT_EQ(viewer, c.Viewer);
        EXPECT_EQ(desktop, c.Desktop);
    }
    // The replacements hold references to local strings of this test, so the earlier functions
    // must be back in place before it returns.
    RefInformationFile::Viewer() = previousViewer;
    RefInformationFile::DesktopOpener() = previousDesktop;
    form->close();
    Flush();
}
