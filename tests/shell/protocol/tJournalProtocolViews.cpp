// The protocol window and the detail window of a row.
#include "shell/protocol/tProtocolFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "shell/mdi/uColumnSetupForm.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uSetFilterForm.h"
#include "shell/protocol/uJournalProtocolForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTableWidget>

using namespace tProtocolFixture;

namespace tJournalProtocolViews {

// Opens the protocol window over three prepared rows inside a main window with an MDI area, and
// checks what the user would see there. The protocol object owns the current data set, the form
// shows it, and detail, filter and column windows are opened from them and found by window name.
// Tests call the command slots directly, and call the idle handler themselves before they look at
// whether a command is enabled. Row 1 is an addition, row 2 a change still open and row 3 a
// clean-up, and the tests rely on those roles.
class ProtocolWindow : public TProtocolTest
{
protected:
    void SetUp() override
    {
        TProtocolTest::SetUp();
        const QChar s = ProtocolText::Separator;
        // The single value in the parameter list serves all three statements, so each row first
        // gets the two-part description of an addition.
        Ctx->Exec({QStringLiteral("INSERT INTO JURN0004 (ID_, BDATE_, BTIME_, ETIME_, IDOBJ_, OBJKIND_, OBJTYPE_, EVENT_, DESCR_) "
                                  "VALUES (1, '01.03.2024', '10:00:00', '10:00:07', 7, 'СПРАВОЧНИК.ТЕСТ', 'Справочник', 'Новая', ?)"),
                   QStringLiteral("INSERT INTO JURN0004 (ID_, BDATE_, BTIME_, ETIME_, IDOBJ_, OBJKIND_, OBJTYPE_, EVENT_, DESCR_) "
                                  "VALUES (2, '02.03.2024', '11:00:00', NULL, 7, 'СПРАВОЧНИК.ТЕСТ', 'Справочник', 'Изменение', ?)"),
                   QStringLiteral("INSERT INTO JURN0004 (ID_, BDATE_, BTIME_, ETIME_, OBJTYPE_, EVENT_, DESCR_) "
                                  "VALUES (3, '03.03.2024', '12:00:00', '12:00:01', 'Протокол действ. польз.', 'Очистка', ?)")},
                  {QStringLiteral("001") + s + QStringLiteral("Первое")});
        // Row 2 is a change and needs five parts: old code and name, new code and name, and the
        // changed caption. It has its own call because its parameter differs.
        Ctx->Exec({QStringLiteral("UPDATE JURN0004 SET DESCR_ = ? WHERE ID_ = 2")},
                  {QStringList({"001", "Первое", "002", "Первое", "Код"}).join(s)});
        Main = new QMainWindow;
        Main->setObjectName(QStringLiteral("AppConsoleForm"));
        // The windows of the protocol open as subwindows of this area, so it has to be there
        // before ShowJournalForm is called.
        Main->setCentralWidget(new QMdiArea(Main));
        Main->show();
        Protocol = new TJournalProtocol(nullptr, true, false, false);
        ASSERT_TRUE(Protocol->IsOpened());
        ASSERT_TRUE(Protocol->ShowJournalForm());
        Form = qobject_cast<TJournalProtocolForm*>(FindMDIChildHandle(QStringLiteral("JURPROT"), false));
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use Form without checking it.
        ASSERT_NE(Form, nullptr);
    }
    void TearDown() override
    {
        // The area and the windows in it are children of Main and go with it. Events are then
        // processed twice, so that work posted during the first pass is done before the base takes
        // its context down.
        delete Main;
        QApplication::processEvents();
        QApplication::processEvents();
        TProtocolTest::TearDown();
    }
    QMainWindow* Main = nullptr;
    TJournalProtocol* Protocol = nullptr;
    // Becomes null by itself when the form is destroyed, so it does not dangle after a window
    // closes.
    QPointer<TJournalProtocolForm> Form;
};

TEST_F(ProtocolWindow, OneWindowListsTheRowsSortedByDateToTheLast)
{
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Протокол действий пользователей"));
    // Row 3 has the latest date, 03.03.2024, so the window opens on the last row rather than the
    // first.
    EXPECT_EQ(Protocol->MainDataSet->GetFieldValue(QStringLiteral("_ID_")).toInt(), 3);
    TJournalProtocol second(nullptr, true, false, false);
    // A second protocol object does not get a window of its own: the call returns false and the
    // area still holds one subwindow.
    EXPECT_FALSE(second.ShowJournalForm());
    EXPECT_EQ(Main->findChild<QMdiArea*>()->subWindowList().size(), 1);
}

TEST_F(ProtocolWindow, ACleanUpRowCannotBeDeleted)
{
    ASSERT_TRUE(Protocol->MainDataSet->LocateRecord(QStringLiteral("_ID_"), 3));
    // The slot is called directly, past the disabled state of the command, so the refusal must
    // come from the slot itself. Row 2 is deleted the same way below, which shows that the kind of
    // row decides.
    Form->cmdCustomDeleteExecute();
    EXPECT_EQ(Protocol->MainDataSet->ctClientDataSet1->RecordCount(), 3);
    ASSERT_TRUE(Protocol->MainDataSet->LocateRecord(QStringLiteral("_ID_"), 2));
    Form->cmdCustomDeleteExecute();
    EXPECT_EQ(Protocol->MainDataSet->ctClientDataSet1->RecordCount(), 2);
    // The enabled states are worked out in the idle handler, so it has to run after the deletion
    // for them to reflect the pending change.
    Form->ApplicationEvents1Idle();
    EXPECT_FALSE(Form->cmdCustomDelete->isEnabled());   // only for the user named ADMIN
    EXPECT_FALSE(Form->cmdCustomClean->isEnabled());    // an unsaved change is pending
}

TEST_F(ProtocolWindow, TheArchiveTabDisablesTheCleanUp)
{
    Form->ApplicationEvents1Idle();
    EXPECT_TRUE(Form->cmdCustomClean->isEnabled());
    // Changing the tab replaces MainDataSet and the grid's data set at once, while the command
    // states follow at the next idle call. Code that keeps the old MainDataSet pointer would go on
    // working with the other table.
    Form->ctTabControl->setCurrentIndex(1);
    EXPECT_EQ(Protocol->MainDataSet, Protocol->ArchiveDataSet());
    EXPECT_EQ(Form->GridDataSet, Protocol->ArchiveDataSet());
    Form->ApplicationEvents1Idle();
    EXPECT_FALSE(Form->cmdCustomClean->isEnabled());
    Form->ctTabControl->setCurrentIndex(0);
    EXPECT_EQ(Protocol->MainDataSet, Protocol->ProtocolDataSet);
}

TEST_F(ProtocolWindow, DetailOfAnAddedElementFillsOnlyTheNewValues)
{
    ASSERT_TRUE(Protocol->MainDataSet->LocateRecord(QStringLiteral("_ID_"), 1));
    // The details are those of the row located just before, so LocateRecord has to come first.
    Protocol->ShowRowDetails(-1);
    // The window name is built from the object id 7, not from the row id. That is why row 2, about
    // the same object, leads to the same window further down.
    auto* detail = qobject_cast<TJournalProtocolElementForm*>(FindMDIChildHandle(QStringLiteral("JPE_7_"), false));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->Tag(), 95);
    EXPECT_EQ(detail->windowTitle(), QStringLiteral("СПРАВОЧНИК.ТЕСТ - Новая"));
    // The difference between the stored times 10:00:00 and 10:00:07.
    EXPECT_EQ(detail->ctEditTime->text(), QStringLiteral("00:00:07"));
    ASSERT_EQ(detail->ctStringGrid->columnCount(), 3);
    // Grid row 0 holds the code and row 1 the name; column 1 is for old values and column 2 for
    // new ones.
    EXPECT_EQ(detail->ctStringGrid->item(0, 2)->text(), QStringLiteral("001"));
    EXPECT_EQ(detail->ctStringGrid->item(1, 2)->text(), QStringLiteral("Первое"));
    // The old value has no cell item at all, so code that reads this column must expect a null
    // pointer for additions.
    EXPECT_EQ(detail->ctStringGrid->item(0, 1), nullptr);
    // A second row about the same object brings that window to the front.
    ASSERT_TRUE(Protocol->MainDataSet->LocateRecord(QStringLiteral("_ID_"), 2));
    Protocol->ShowRowDetails(-1);
    // One list window and one detail window, although details were asked for twice.
    EXPECT_EQ(Main->findChild<QMdiArea*>()->subWindowList().size(), 2);
}

TEST_F(ProtocolWindow, DetailOfAChangeShowsOldNewAndChangedColumns)
{
    ASSERT_TRUE(Protocol->MainDataSet->LocateRecord(QStringLiteral("_ID_"), 2));
    Protocol->ShowRowDetails(-1);
    auto* detail = qobject_cast<TJournalProtocolElementForm*>(FindMDIChildHandle(QStringLiteral("JPE_7_"), false));
    ASSERT_NE(detail, nullptr);
    // The five parts 001, Первое, 002, Первое, Код are spread over the grid: the old code to
    // column 1, the new code to column 2, and the caption to the memo.
    EXPECT_EQ(detail->ctStringGrid->item(0, 1)->text(), QStringLiteral("001"));
    EXPECT_EQ(detail->ctStringGrid->item(0, 2)->text(), QStringLiteral("002"));
    EXPECT_EQ(detail->ctMemoInfo->toPlainText(), QStringLiteral("Измененные поля:Код"));
    EXPECT_EQ(detail->ctEditTime->text(), QString());   // still open
}

} // namespace tJournalProtocolViews

namespace tJournalProtocolViews {

TEST_F(ProtocolWindow, QuickFilterByTheSelectedCellAndItsCancel)
{
    TDnDBGrid* grid = Form->ctDBGrid;
    int eventColumn = 0;
    // Grid columns count from 1 up to and including ColumnCount, which leaves 0 free to mean "not
    // found". A column may have no field, hence the check before its name is read.
    for (int i = 1; i <= grid->ColumnCount(); ++i)
        if (grid->FieldOfIndex(i) && grid->FieldOfIndex(i)->FieldName() == QLatin1String("EVENT_"))
            eventColumn = i;
    ASSERT_GT(eventColumn, 0);
    ASSERT_TRUE(Protocol->MainDataSet->LocateRecord(QStringLiteral("_ID_"), 1));
    // LocateRecord moves the data set, not the grid, so the grid has to be brought to that row
    // before the cell is chosen. The filter is made from the selected column and the current row.
    grid->SyncFromDataSet();
    grid->SetSelectedIndex(eventColumn);
    Form->cmdCustomQuickFilterExecute();
    EXPECT_EQ(Protocol->MainDataSet->Filter, QStringLiteral("(EVENT_='Новая')"));
    // Row 1 alone has the event "Новая"; cancelling the filter brings back all three.
    EXPECT_EQ(Protocol->MainDataSet->ctClientDataSet1->RecordCount(), 1);
    Form->cmdCustomCancelFilterExecute();
    EXPECT_EQ(Protocol->MainDataSet->ctClientDataSet1->RecordCount(), 3);
}

} // namespace tJournalProtocolViews

namespace tJournalProtocolViews {

TEST_F(ProtocolWindow, ThePopUpMenuOffersTheActionsMenu)
{
    ASSERT_NE(Form->ctPopupMenu, nullptr);
    QMenu* menu = nullptr;
    // The menu is looked up by its caption because the test has no member that points to it.
    for (QAction* a : Form->ctActionMainMenuBar->actions())
        if (a->menu() && a->text() == QStringLiteral("Действия"))
            menu = a->menu();
    ASSERT_NE(menu, nullptr);
    QStringList expected, shown;
    // Separators become "-", so the comparison covers the grouping of the entries as well as their
    // order.
    for (QAction* a : menu->actions())
        expected << (a->isSeparator() ? QStringLiteral("-") : a->text());
    for (QAction* a : Form->ctPopupMenu->actions())
        shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.first(), QStringLiteral("Просмотр"));
    EXPECT_EQ(Form->ctDBGrid->contextMenuPolicy(), Qt::CustomContextMenu);
    // The entries are the window's own actions: a disabled command stays disabled in the pop-up.
    EXPECT_TRUE(Form->ctPopupMenu->actions().contains(Form->cmdDelete));
}

} // namespace tJournalProtocolViews

namespace tJournalProtocolViews {

TEST_F(ProtocolWindow, ToolTipsAreTheShortHintAndTheStatusTextTheLongOne)
{
    EXPECT_EQ(Form->cmdQuickFilter->toolTip(), QStringLiteral("Быстрый фильтр"));
    EXPECT_EQ(Form->cmdQuickFilter->statusTip(), QStringLiteral("Установить быстрый фильтр"));
    // One hint supplies both texts, short and long, parted by "|". A bar left in a tool tip would
    // show an action whose hint was not split.
    for (QAction* a : Form->ctActionManager->findChildren<QAction*>())
        EXPECT_FALSE(a->toolTip().contains(QLatin1Char('|'))) << a->objectName().toStdString();
}

TEST_F(ProtocolWindow, DateColumnsShowNoTimeOfDay)
{
    // The field object belongs to the data set and follows its current row, so it can be fetched
    // before the row is located.
    cds::Field* date = Protocol->MainDataSet->ctClientDataSet1->FindField(u"BDATE_");
    ASSERT_NE(date, nullptr);
    ASSERT_TRUE(Protocol->MainDataSet->LocateRecord(QStringLiteral("_ID_"), 3));
    EXPECT_EQ(date->DisplayText(), QStringLiteral("03.03.2024"));
}

TEST_F(ProtocolWindow, ListAndFilterWindowsOpenAtAUsableSizeAndKeepIt)
{
    // Window sizes may be settled by posted events, so these are processed before anything is
    // measured.
    QApplication::processEvents();
    // An MDI area wraps each window in a frame that is its parent, and the size the user sees is
    // that of the frame.
    auto* frame = qobject_cast<QMdiSubWindow*>(Form->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_GE(frame->width(), 500);
    EXPECT_GE(frame->height(), 300);
    // The filter window lists the columns by their captions and opens at its usable size.
    Form->ShowFilterForm();
    QApplication::processEvents();
    auto* filter = qobject_cast<TSetFilterForm*>(FindMDIChildHandle(QStringLiteral("JURPROT_WRK_"), false));
    ASSERT_NE(filter, nullptr);
    auto* filterFrame = qobject_cast<QMdiSubWindow*>(filter->parentWidget());
    ASSERT_NE(filterFrame, nullptr);
    // (never larger than the area that shows it)
    EXPECT_EQ(filterFrame->size(), QSize(700, 360).boundedTo(filterFrame->mdiArea()->viewport()->size()));
    QStringList captions;
    cds::ClientDataSet* work = Form->FilterDataSet->ctClientDataSet1;
    // The filter window works on a data set of its own with one record per column. The names are
    // trimmed because stored text may be padded with blanks.
    for (work->First(); !work->Eof(); work->Next())
        captions << work->FieldByName(u"COLUMN_")->AsString().trimmed();
    EXPECT_TRUE(captions.contains(QStringLiteral("Дата"))) << captions.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(captions.contains(QStringLiteral("BDATE_")));
    filter->cmdExitExecute();
    QApplication::processEvents();
}

TEST_F(ProtocolWindow, TheColumnChooserListsCaptions)
{
    QStringList shown, fields;
    // Stands in for the modal dialog, which would otherwise wait for a user. It reads the lists
    // while the form exists, and Rejected cancels the setup.
    const TColumnSetupRunner previous = SetColumnSetupRunner([&](TColumnSetupForm& f) {
        for (int i = 0; i < f.ctCheckListBoxColumns->count(); ++i)
            shown << f.ctCheckListBoxColumns->item(i)->text();
        fields = f.CheckedItems();
        return int(QDialog::Rejected);
    });
    Form->SetupGridColumns();
    // The runner refers to local variables of this test, so the previous one must be put back
    // before they go out of scope.
    SetColumnSetupRunner(previous);
    EXPECT_TRUE(shown.contains(QStringLiteral("Дата"))) << shown.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Действие")));
    EXPECT_FALSE(shown.contains(QStringLiteral("EVENT_")));
    // Captions are for display only; the checked items are still given as field names, the form in
    // which the columns are identified.
    EXPECT_TRUE(fields.contains(QStringLiteral("BDATE_"))) << "the chosen columns are still field names";
}

} // namespace tJournalProtocolViews
