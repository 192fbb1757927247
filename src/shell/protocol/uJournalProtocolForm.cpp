/*
 * Shows the rows of the user-action protocol in an MDI list and opens one row in a detail window
 * that turns its stored text back into a readable table. ShowJournalForm builds the list over a
 * reading protocol instance; the list's tabs swap that instance's MainDataSet between the current
 * and archive tables, and ShowRowDetails opens an element on the table then in use. The element
 * loads its single row, and its form picks a view by object type, kind and event. A shown window
 * ends the aggregate behind it: the form's destructor calls deleteLater on it.
 */
#include "shell/protocol/uJournalProtocolForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/util/uDates.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

// Positions count from 1. With "A", "B" and "C" joined by the separator, n = 2 gives "B", while n
// = 0 or n = 4 gives an empty string. A missing part and an empty part look the same to the
// caller, and ShowReferenceView relies on that to end its loop.
QString ProtocolDescriptionField(const QString& description, int n)
{
    const QStringList parts = description.split(ProtocolText::Separator);
    return n >= 1 && n <= parts.size() ? parts[n - 1] : QString();
}

// Works on the times of day alone, without dates, so the result lies below 24 hours. An empty end,
// as in a row not yet ended, and a time that does not parse as hh:mm:ss both give an empty text.
QString ProtocolElapsedText(const QString& begin, const QString& end)
{
    if (end.trimmed().isEmpty())
        return {};
    const QTime b = QTime::fromString(begin.trimmed(), QStringLiteral("hh:mm:ss"));
    const QTime e = QTime::fromString(end.trimmed(), QStringLiteral("hh:mm:ss"));
    if (!b.isValid() || !e.isValid())
        return {};
    // A negative difference means the action ran over midnight, so one day is added: 23:50:00 to
    // 00:10:00 gives -85200 seconds, plus 86400 makes 1200, shown as 00:20:00.
    int secs = b.secsTo(e);
    if (secs < 0)
        secs += 24 * 3600;
    return QTime(0, 0).addSecs(secs).toString(QStringLiteral("hh:mm:ss"));   // a duration reads as a time
}

namespace uJournalProtocolForm {

// Turns the name of a lookup column into the name of the stored field behind it: "IDDESCR_IDUSER_"
// becomes "IDUSER_". Sorting and the quick filter work on the stored field. A name without either
// prefix comes back unchanged.
QString StripLookupPrefix(QString name)
{
    if (name.startsWith(QLatin1String("IDCODE_"), Qt::CaseInsensitive))
        return name.mid(7);
    if (name.startsWith(QLatin1String("IDDESCR_"), Qt::CaseInsensitive))
        return name.mid(8);
    return name;
}

// Upper case makes the comparison in IsAdminUser independent of how the name was typed. Without a
// console the name is empty, which matches no privileged user.
QString CurrentUserName()
{
    TAppConsole* c = AppConsole();
    return c ? c->CurrentUserName.trimmed().toUpper() : QString();
}

} // namespace uJournalProtocolForm

using namespace uJournalProtocolForm;

// ---------------------------------------------------------------------------------------------
// The protocol window

TCustomJournalProtocolForm::TCustomJournalProtocolForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                                       const QString& windowName, const QString& saveFormName,
                                                       const QString& fileName, int dnMDITag, QWidget* parent)
    : TCustomMDIGridForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, fileName, dnMDITag, parent)
{
    // The cast gives null when the owner is no protocol aggregate, so the handlers below test
    // Protocol before they use it.
    Protocol = qobject_cast<TCustomJournalProtocol*>(ownerAggregate);
    ctTabControl = new QTabBar(ctPanelMain);
    ctTabControl->setObjectName(QStringLiteral("ctTabControl"));
    ctTabControl->addTab(QStringLiteral("Текущее"));
    ctTabControl->addTab(QStringLiteral("Архив"));
    // The cast is unchecked: it needs the base form to have given ctPanelMain a vertical box
    // layout. Index 0 puts the tabs above whatever the base form placed there.
    static_cast<QVBoxLayout*>(ctPanelMain->layout())->insertWidget(0, ctTabControl);
    connect(ctTabControl, &QTabBar::currentChanged, this, &TCustomJournalProtocolForm::ctTabControlChange);

    // Builds one action owned by ActionList1. A null handler leaves the action unconnected; the
    // two actions made that way are connected right afterwards to slots of the base form.
    auto makeAction = [this](const char* name, const QString& caption, void (TCustomJournalProtocolForm::*handler)()) {
        auto* a = new QAction(caption, ActionList1);
        a->setObjectName(QString::fromLatin1(name));
        if (handler)
            connect(a, &QAction::triggered, this, handler);
        return a;
    };
    cmdCustomQuickFilter = makeAction("cmdCustomQuickFilter", QStringLiteral("Быстрый фильтр"),
                                      &TCustomJournalProtocolForm::cmdCustomQuickFilterExecute);
    cmdCustomCancelFilter = makeAction("cmdCustomCancelFilter", QStringLiteral("Отменить фильтр"),
                                       &TCustomJournalProtocolForm::cmdCustomCancelFilterExecute);
    cmdCustomClean = makeAction("cmdCustomClean", QStringLiteral("Очистка"), &TCustomJournalProtocolForm::cmdCustomCleanExecute);
    cmdCustomFind = makeAction("cmdCustomFind", QStringLiteral("Поиск"), &TCustomJournalProtocolForm::cmdCustomFindExecute);
    cmdCustomFindNext = makeAction("cmdCustomFindNext", QStringLiteral("Найти далее"),
                                   &TCustomJournalProtocolForm::cmdCustomFindNextExecute);
    cmdCustomColumnsSetup = makeAction("cmdCustomColumnsSetup", QStringLiteral("Настройка колонок"), nullptr);
    connect(cmdCustomColumnsSetup, &QAction::triggered, this, &TCustomMDIGridForm::SetupGridColumns);
    cmdCustomRefresh = makeAction("cmdCustomRefresh", QStringLiteral("Обновить"), &TCustomJournalProtocolForm::cmdCustomRefreshExecute);
    cmdCustomFilterExecute = makeAction("cmdCustomFilterExecute", QStringLiteral("Установить фильтр"), nullptr);
    connect(cmdCustomFilterExecute, &QAction::triggered, this, &TCustomMDIGridForm::ShowFilterForm);
    cmdCustomDelete = makeAction("cmdCustomDelete", QStringLiteral("Удалить"), &TCustomJournalProtocolForm::cmdCustomDeleteExecute);
    ctPopupMenu = CreateGridPopupMenu();

    // The icon column: the row's icon from its object type and event.
    ctDBGrid->MarkerPainter = [this](QPainter* painter, const QRect& rect, int row) {
        // The set is asked for at each painting instead of being captured, because a tab switch
        // gives the grid another one.
        cds::ClientDataSet* set = ctDBGrid->DataSet();
        if (!set || !set->Active())
            return;
        // The row is read by its record id, so painting does not depend on which record is
        // current. A negative id means there is no record to draw for.
        const qint64 id = set->RecordIdAt(row);
        cds::Field* type = set->FindField(u"OBJTYPE_");
        cds::Field* event = set->FindField(u"EVENT_");
        if (id < 0 || !type || !event)
            return;
        const QString name = ProtocolRowImageName(type->ValueOfRecord(id).toString().trimmed(),
                                                  event->ValueOfRecord(id).toString().trimmed());
        const QPixmap pixmap = LoadGraphicsImage(name, true);
        if (!pixmap.isNull())
            painter->drawPixmap(rect.left() + 2, rect.top(), pixmap.scaled(16, 16, Qt::KeepAspectRatio));
    };

    SetGridReadOnlyDesign(true);
    ctDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The order matters: the set is opened and sorted by begin date and time before the grid gets
    // it, so that Last() lands on the newest row.
    if (Protocol && Protocol->MainDataSet) {
        TDnDataSet* set = Protocol->MainDataSet;
        if (!set->ctClientDataSet1->Active())
            set->Open();
        set->SetIndexFields(QStringLiteral("_BDATE_;BTIME_"));
        SetGridDataSet(set);
        set->Last();
    }
    if (!LoadFormSettings())
        FitToMainPanel();
    ctTabControl->setCurrentIndex(0);
    SortColumn[0].clear();
    SortColumn[1].clear();
    connect(ctDBGrid, &TDnDBGrid::TitleClicked, this, &TCustomJournalProtocolForm::SortByColumn);
}

// The window's end is also the end of the reading protocol instance. ShowJournalForm clears
// Protocol before it deletes a form that failed to show, which keeps the instance alive for its
// caller.
TCustomJournalProtocolForm::~TCustomJournalProtocolForm()
{
    SaveFormSettings();
    if (Protocol) {
        // The list's data set is the protocol table's again before the protocol goes.
        Protocol->MainDataSet = Protocol->ProtocolDataSet;
        Protocol->deleteLater();
    }
}

void TCustomJournalProtocolForm::closeEvent(QCloseEvent* e)
{
    // The base form decides first whether the window may close; a refused close must leave the
    // detail windows open. subWindowList() returns a list by value, so closing windows inside the
    // loop does not disturb the iteration.
    TCustomMDIGridForm::closeEvent(e);
    if (!e->isAccepted())
        return;
    // The detail windows (tag 95) go with the list.
    if (QMdiArea* area = MainMdiArea())
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->widget() && sub->widget()->property("Tag").toInt() == 95)
                sub->close();
}

// The narrower of the two checks: it goes by the login name alone and governs deleting rows.
// IsPrivilegedUser is wider and governs the form of the clean-up.
bool TCustomJournalProtocolForm::IsAdminUser() const
{
    return CurrentUserName() == QLatin1String("ADMIN");
}

bool TCustomJournalProtocolForm::IsPrivilegedUser() const
{
    if (IsAdminUser())
        return true;
    // Users other than ADMIN qualify when their own record holds the text "1" in the _ISADMIN_
    // field. A missing console or user set counts as not privileged.
    TAppConsole* c = AppConsole();
    return c && c->UserDataSet && c->UserDataSet->GetFieldValue(QStringLiteral("_ISADMIN_")).toString() == QLatin1String("1");
}

// Index 1 is the archive, any other index the current table. The titles are rebuilt on every
// switch because both tabs share one grid while each keeps its own sort column.
void TCustomJournalProtocolForm::ctTabControlChange(int index)
{
    if (!Protocol)
        return;
    TDnDataSet* set = index == 1 ? Protocol->ArchiveDataSet() : Protocol->ProtocolDataSet;
    if (!set)
        return;
    // The protocol's main set follows the tab, so ShowRowDetails takes the row from the visible
    // table and the detail element opens its own set on the same table key. The destructor puts
    // the protocol table's set back.
    Protocol->MainDataSet = set;
    SetGridDataSet(set);
    // Grid columns count from 1 here, hence the loop up to and including ColumnCount().
    for (int i = 1; i <= ctDBGrid->ColumnCount(); ++i) {
        cds::Field* f = ctDBGrid->FieldOfIndex(i);
        if (!f)
            continue;
        // An old mark is removed before a new one is set, otherwise brackets would pile up with
        // each switch. For "[Дата]", six characters long, mid(1, 4) gives "Дата".
        QString t = ctDBGrid->ColumnTitle(i);
        if (t.startsWith(QLatin1Char('[')))
            t = t.mid(1, t.size() - 2);
        // SortColumn is empty until the user sorts the tab, and the second test keeps an empty
        // name from marking a column.
        if (f->FieldName() == SortColumn[index] && !SortColumn[index].isEmpty())
            t = QLatin1Char('[') + t + QLatin1Char(']');
        ctDBGrid->SetColumnTitle(i, t);
    }
}

// Sorts by the clicked column and then by begin date and time, so that equal values stay in the
// order of time. Clicking the user column, "IDDESCR_IDUSER_", gives the index
// "_IDUSER_;BDATE_;BTIME_": the rows are grouped by the stored id, not ordered alphabetically by
// the shown name.
void TCustomJournalProtocolForm::SortByColumn(int index)
{
    cds::Field* f = ctDBGrid->FieldOfIndex(index);
    if (!f || !GridDataSet)
        return;
    const QString key = StripLookupPrefix(f->FieldName());
    GridDataSet->SetIndexFields(QLatin1Char('_') + key + QStringLiteral(";BDATE_;BTIME_"));
    // Keeps the displayed field name with its prefix, because ctTabControlChange compares it with
    // the grid's own field names.
    SortColumn[ctTabControl->currentIndex() == 1 ? 1 : 0] = f->FieldName();
    ctDBGrid->SyncFromDataSet();
}

// Builds a filter from the selected cell: the rows whose stored field equals the value in the
// current row. For a lookup column the comparison uses the id behind the shown text.
void TCustomJournalProtocolForm::cmdCustomQuickFilterExecute()
{
    cds::Field* f = ctDBGrid->SelectedField();
    if (!f || !GridDataSet)
        return;
    const QString name = StripLookupPrefix(f->FieldName());
    // The stored field can be absent from the set even though the column is shown; then there is
    // nothing to filter on.
    cds::Field* data = GridDataSet->ctClientDataSet1->FindField(name);
    if (!data)
        return;
    QString value;
    // Null and empty text are treated alike and lead to an "is null" test. Text is quoted with
    // inner quotes doubled, so it's becomes 'it''s'; dates are quoted as dd.MM.yyyy; other types
    // go in bare.
    if (data->IsNull() || data->AsString().isEmpty())
        value = QStringLiteral("null");
    else if (cds::IsTextType(data->DataType()))
        value = QLatin1Char('\'') + data->AsString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    else if (cds::IsDateType(data->DataType()))
        value = QLatin1Char('\'') + data->AsDate().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
    else
        value = data->AsString();
    // Equality with null matches nothing in SQL-style conditions, hence the separate form. A text
    // cell that really holds the word null arrives here in quotes and so takes the equality
    // branch. A numeric field IDUSER_ with value 5 gives "(IDUSER_=5)".
    const QString condition = value == QLatin1String("null") ? QStringLiteral("(") + name + QStringLiteral(" is null)")
                                                              : QStringLiteral("(") + name + QLatin1Char('=') + value + QLatin1Char(')');
    GridDataSet->SetFilter(condition, QStringLiteral("and"));
}

// Switches filtering off on the client set without touching the condition itself.
void TCustomJournalProtocolForm::cmdCustomCancelFilterExecute()
{
    if (GridDataSet)
        GridDataSet->ctClientDataSet1->SetFiltered(false);
}

// A privileged user starts the clean-up in mode 0 without a date. For others the date is fixed in
// advance at today less the retention period: with 30 days, 31 March gives 1 March.
void TCustomJournalProtocolForm::cmdCustomCleanExecute()
{
    if (!Protocol)
        return;
    if (IsPrivilegedUser())
        Protocol->CleanUp(0);
    else
        Protocol->CleanUp(1, FormatShortDate(IncDateParts(0, 0, -Protocol->RetentionDays(), QDate::currentDate())));
    // The list is reloaded to show the moved rows, but not while it holds unsaved changes.
    if (GridDataSet && !GridDataSet->HasChanges())
        GridDataSet->Refresh();
}

void TCustomJournalProtocolForm::cmdCustomFindExecute()
{
    CanClose = false;
    // Tag 1 is set by cmdCustomFindNextExecute, which has hidden the direction choice and then
    // calls this method; the test keeps that choice hidden. In other cases the choice is shown.
    if (ctFindDialog->Tag != 1)
        ctFindDialog->SetHideUpDown(false);
    ctFindDialogShow();
    ctFindDialog->show();
}

// With a search text present the search runs at once and no dialog opens. Without one the dialog
// is needed first, so Tag is set before cmdCustomFindExecute looks at it.
void TCustomJournalProtocolForm::cmdCustomFindNextExecute()
{
    if (!ctFindDialog->FindText().isEmpty()) {
        ctFindDialogFind();
        return;
    }
    ctFindDialog->Tag = 1;
    ctFindDialog->SetHideUpDown(true);
    cmdCustomFindExecute();
}

void TCustomJournalProtocolForm::cmdCustomRefreshExecute()
{
    // An enabled write action stands for changes waiting to be saved, so the list is not reloaded
    // then.
    if (GridDataSet && !cmdCustomGridWrite->isEnabled())
        GridDataSet->Refresh();
}

void TCustomJournalProtocolForm::cmdCustomDeleteExecute()
{
    if (!GridDataSet || GridDataSet->ctClientDataSet1->IsEmpty())
        return;
    // The rows that record a clean-up of the protocol itself cannot be deleted here, so the trace
    // of moved rows stays. Both event and object type must match; the values are trimmed because
    // they may come padded from the table.
    if (GridDataSet->GetFieldValue(QStringLiteral("_EVENT_")).toString().trimmed() == ProtocolText::EventCleanUp &&
        GridDataSet->GetFieldValue(QStringLiteral("_OBJTYPE_")).toString().trimmed() == ProtocolText::TypeProtocol)
        return;
    GridDataSet->MarkDeleted(QStringLiteral("1"), true);
}

// The base form must run first, since the lines below read the state of cmdCustomGridWrite.
// Cleaning needs the tab of current rows and no pending write; deleting needs the ADMIN login and
// a closed search. Derived forms copy these two states to their visible actions.
void TCustomJournalProtocolForm::ApplicationEvents1Idle()
{
    TCustomMDIGridForm::ApplicationEvents1Idle();
    cmdCustomClean->setEnabled(!cmdCustomGridWrite->isEnabled() && ctTabControl->currentIndex() == 0);
    cmdCustomDelete->setEnabled(IsAdminUser() && !IsFindShown);
}

// Adds the visible actions, menu and tool bar on top of the base form's cmdCustom actions. Most of
// the visible ones merely trigger their base counterpart, so the behaviour stays in one class;
// viewing a row and opening its object are handled here.
TJournalProtocolForm::TJournalProtocolForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                           const QString& windowName, const QString& saveFormName, const QString& fileName,
                                           int dnMDITag, QWidget* parent)
    : TCustomJournalProtocolForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, fileName, dnMDITag, parent)
{
    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    struct TSpec { const char* Name; const char* Caption; QKeySequence Key; const char* Icon; const char* Hint; };
    auto make = [this](const TSpec& s, QAction* base) {
        auto* a = new QAction(QString::fromUtf8(s.Caption), ctActionManager);
        a->setObjectName(QString::fromLatin1(s.Name));
        a->setShortcut(s.Key);
        // The shortcut works only while the focus is inside this window. The detail windows use F6
        // as well, and a window-wide shortcut in several open MDI children would become ambiguous.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A hint carries two texts around a bar: the short one becomes the tool tip, the long one
        // the status bar text.
        a->setToolTip(GetShortHint(QString::fromUtf8(s.Hint)));
        a->setStatusTip(GetLongHint(QString::fromUtf8(s.Hint)));
        if (s.Icon[0])
            a->setIcon(QIcon(LoadGraphicsImage(QString::fromLatin1(s.Icon), true)));
        // The action's parent is a plain QObject, so it has to be added to the form itself;
        // without that its shortcut has no widget to work in.
        addAction(a);
        if (base)
            connect(a, &QAction::triggered, base, &QAction::trigger);
        return a;
    };
    // These two have no base action, so null is passed and their handlers are connected below.
    cmdViewElement = make({"cmdViewElement", "Просмотр", QKeySequence(Qt::Key_F4), "", "Просмотр | Просмотр"}, nullptr);
    cmdExecuteElement = make({"cmdExecuteElement", "Объект", QKeySequence(Qt::Key_F6), "GOTOOBJ",
                              "Объект | Запуск объекта связанного с действием"}, nullptr);
    cmdPrint = make({"cmdPrint", "Печать", QKeySequence(Qt::Key_F5), "PRINTER", "Печать | Печать протокола действий"}, cmdCustomPrint);
    cmdRefresh = make({"cmdRefresh", "Обновить", QKeySequence(Qt::Key_F12), "REFRESH", "Обновить | Обновляет таблицу"}, cmdCustomRefresh);
    cmdDelete = make({"cmdDelete", "Удалить", QKeySequence(Qt::Key_Delete), "ELTDELETE", "Удалить | Удалить действие"}, cmdCustomDelete);
    cmdClean = make({"cmdClean", "Очистка", {}, "DIRDEL", "Очистка | Очистка журнала за период"}, cmdCustomClean);
    cmdFilter = make({"cmdFilter", "Установить фильтр", {}, "FILTERSET", "Установить фильтр | Установить фильтр"}, cmdCustomFilterExecute);
    cmdQuickFilter = make({"cmdQuickFilter", "Быстрый фильтр", {}, "FILTERFAST", "Быстрый фильтр | Установить быстрый фильтр"},
                          cmdCustomQuickFilter);
    cmdCancelFilter = make({"cmdCancelFilter", "Отменить фильтр", {}, "FILTERCLEAR", "Отменить фильтр | Отменяет текущий фильтр"},
                           cmdCustomCancelFilter);
    cmdFind = make({"cmdFind", "Поиск", QKeySequence(Qt::CTRL | Qt::Key_F7), "FIND", "Поиск | Поиск действия"}, cmdCustomFind);
    cmdFindNext = make({"cmdFindNext", "Найти далее", QKeySequence(Qt::Key_F7), "FINDFORWARD", "Найти далее | Поиск следующего действия"},
                       cmdCustomFindNext);
    cmdColumnsSetup = make({"cmdColumnsSetup", "Настройка колонок", {}, "COLSETUP", "Найстрока колонок | Показываемые колонки"},
                           cmdCustomColumnsSetup);
    connect(cmdViewElement, &QAction::triggered, this, &TJournalProtocolForm::cmdViewElementExecute);
    connect(cmdExecuteElement, &QAction::triggered, this, &TJournalProtocolForm::cmdExecuteElementExecute);
    // Deleting stays off until the first idle pass has checked the user.
    cmdDelete->setEnabled(false);

    QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    menu->addActions({cmdViewElement, cmdExecuteElement});
    menu->addSeparator();
    menu->addActions({cmdPrint, cmdRefresh});
    menu->addSeparator();
    menu->addActions({cmdDelete, cmdClean});
    menu->addSeparator();
    menu->addActions({cmdFilter, cmdQuickFilter, cmdCancelFilter});
    menu->addSeparator();
    menu->addActions({cmdFind, cmdFindNext});
    menu->addSeparator();
    menu->addAction(cmdColumnsSetup);
    // The grid's context menu gets the same action objects as the main menu, so enabled states and
    // handlers stay common to both.
    TWindowServices::FillPopupMenu(ctPopupMenu, menu->actions());
    ctActionToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ctActionToolBar->addAction(cmdExecuteElement);
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdPrint, cmdRefresh});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdQuickFilter, cmdFilter, cmdCancelFilter});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdFind, cmdFindNext});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdDelete, cmdClean});
    ArrangeToolBars();
    connect(ctDBGrid, &QAbstractItemView::doubleClicked, this, &TJournalProtocolForm::cmdViewElementExecute);
}

// The base class must compute the states first; here they are only carried over to the visible
// actions.
void TJournalProtocolForm::ApplicationEvents1Idle()
{
    TCustomJournalProtocolForm::ApplicationEvents1Idle();
    cmdClean->setEnabled(cmdCustomClean->isEnabled());
    cmdDelete->setEnabled(cmdCustomDelete->isEnabled());
}

void TJournalProtocolForm::cmdViewElementExecute()
{
    // Minus one stands for the current row of the list, so ShowRowDetails does not move the
    // cursor.
    if (Protocol)
        Protocol->ShowRowDetails(-1);
}

void TJournalProtocolForm::cmdExecuteElementExecute()
{
    if (Protocol && !Protocol->OpenRowObject(-1, QString(), QString()))
        ShowMessageBox(QStringLiteral("Невозожно запустить объект\r\nВозможно объект был удалён"), QStringLiteral("Ошибка"),
                       MB_ICONERROR);
}

// ---------------------------------------------------------------------------------------------
// The protocol's windows

bool TJournalProtocol::ShowJournalForm()
{
    // Only an opened reading instance may have a window. The form swaps the instance's main set
    // and deletes the instance when it closes, which would end the session's logging if it were
    // the writing one.
    if (Writing || !FOpened)
        return false;
    // An empty result means that no new window is to be made. The window name here is fixed, so
    // there is one protocol list at a time.
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), QStringLiteral("JURPROT")).isEmpty())
        return false;
    // Declared outside the try block so that the handler can tell the cases apart: it is still
    // null when the constructor threw, and set when showing the window failed.
    TJournalProtocolForm* form = nullptr;
    try {
        form = new TJournalProtocolForm(this, QStringLiteral("Протокол действий пользователей"), ImageIndex,
                                        QStringLiteral("JURPROT"), QString(), QString(), 0);
        form->ShowInMainWindow();
        return true;
    } catch (const std::exception&) {
        if (form) {
            // Without this the form's destructor would schedule the protocol for deletion, though
            // the caller still holds it after a false result.
            form->Protocol = nullptr;
            delete form;
        }
        return false;
    }
}

// Opens the details of a row of the table now shown. Minus one takes the current row; any other id
// is located first, which moves the list's cursor to it. An empty list or an unknown id opens
// nothing.
bool TJournalProtocol::ShowRowDetails(int rowId)
{
    if (rowId != -1 && !MainDataSet->LocateRecord(QStringLiteral("_ID_"), rowId))
        return false;
    if (MainDataSet->ctClientDataSet1->IsEmpty())
        return false;
    TJournalProtocolElement* element = nullptr;
    try {
        element = new TJournalProtocolElement(this, int(MainDataSet->GetFieldValue(QStringLiteral("_ID_")).toInt()),
                                              MainDataSet->GetFieldValue(QStringLiteral("_OBJKIND_")).toString().trimmed(), true,
                                              false);
        // Ownership turns on this test. A shown form deletes the element when it closes; an
        // element that did not open or whose form was not shown has no such owner and is deleted
        // here.
        if (!element->Opened || !element->ShowForm())
            delete element;
    } catch (const std::exception&) {
        delete element;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The detail aggregate

TCustomJournalProtocolElement::TCustomJournalProtocolElement(QObject* protocol, int rowId, const QString& objectKind,
                                                             bool gridLookups, bool allLookups)
    : TCustomAggregate(protocol), RowId(rowId), Kind(objectKind)
{
    // Loads one row into a data set of its own, so the window keeps its content while the list is
    // sorted, filtered or switched. Opened stays false after an early return, and ShowForm and the
    // form's constructor test it before they read the row.
    GridLookups = gridLookups;
    AllLookups = allLookups;
    Protocol = qobject_cast<TCustomJournalProtocol*>(protocol);
    // The key is taken from the set the list is showing, so that a row picked on the archive tab
    // is read from the archive. The protocol table is the fallback when there is no protocol or
    // main set.
    const QString key = Protocol && Protocol->MainDataSet ? Protocol->MainDataSet->TableKey : ProtocolText::ProtocolKey;
    MainDataSet = new TDnDataSet(this, key, -1, gridLookups, allLookups);
    if (!MainDataSet->IsReady)
        return;
    // The condition must be in place before Open(), as it limits the set to the wanted row.
    MainDataSet->AddCondition(QStringLiteral("ID_ = %1").arg(rowId), true);
    if (!MainDataSet->Open())
        return;
    Opened = true;
    Valid = true;
    RowObjectType = MainDataSet->GetFieldValue(QStringLiteral("_OBJTYPE_")).toString().trimmed();
    RowObjectKind = MainDataSet->GetFieldValue(QStringLiteral("_OBJKIND_")).toString().trimmed();
    RowEvent = MainDataSet->GetFieldValue(QStringLiteral("_EVENT_")).toString().trimmed();
    RowDescription = MainDataSet->GetFieldValue(QStringLiteral("_DESCR_")).toString();
    RowObjectId = int(MainDataSet->GetFieldValue(QStringLiteral("_IDOBJ_")).toInt());
}

bool TJournalProtocolElement::ShowForm()
{
    if (!Opened)
        return false;
    // The result becomes the name of the new window; an empty one means that none is to be
    // created, and ShowRowDetails then deletes this element.
    const QString name = ActivateOpenWindow(QStringLiteral("JPE"), QString::number(RowObjectId), QString(), QString());
    if (name.isEmpty())
        return false;
    TJournalProtocolElementForm* form = nullptr;
    try {
        const int image = Protocol ? Protocol->RowImageIndex(-1) : 0;
        form = new TJournalProtocolElementForm(this, Kind + QStringLiteral(" - ") + RowEvent, image, name, QString(), QString(), 0);
        form->ShowInMainWindow();
        return true;
    } catch (const std::exception&) {
        if (form) {
            // Clearing the pointer keeps the form's destructor from scheduling the element for
            // deletion. After the false result ShowRowDetails deletes it itself.
            form->Element = nullptr;
            delete form;
        }
        return false;
    }
}

// Passes the values copied when the row was loaded, so the right object is opened even if the list
// has moved to another row or table since.
bool TJournalProtocolElement::OpenObject()
{
    return Protocol && Protocol->OpenRowObject(RowObjectId, RowObjectKind, RowObjectType);
}

// ---------------------------------------------------------------------------------------------
// The detail window

TJournalProtocolElementForm::TJournalProtocolElementForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                                         const QString& windowName, const QString& saveFormName,
                                                         const QString& fileName, int dnMDITag, QWidget* parent)
    : TCustomMDIForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, fileName, dnMDITag, parent)
{
    // The list's closeEvent finds the detail windows by this tag and closes them together with the
    // list.
    SetTag(95);
    Element = qobject_cast<TJournalProtocolElement*>(ownerAggregate);
    // Detail windows share one settings name, so their size and layout are remembered in common.
    // It has to be set before LoadFormSettings() runs.
    SaveFormName = QStringLiteral("JURPROTEL");
    ControlBar1->hide();

    auto* layout = new QVBoxLayout(ctPanelMain);
    ctGroupBoxCommon = new QGroupBox(QStringLiteral("Общая информация"), ctPanelMain);
    ctGroupBoxCommon->setObjectName(QStringLiteral("ctGroupBoxCommon"));
    auto* form = new QFormLayout(ctGroupBoxCommon);
    struct TCommon { const char* Label; const char* Field; };
    for (const TCommon& c : {TCommon{"Объект", "OBJTYPE_"}, TCommon{"Тип объекта", "OBJKIND_"}, TCommon{"Действие", "EVENT_"},
                             TCommon{"Дата", "BDATE_"}, TCommon{"Время начала", "BTIME_"}, TCommon{"Время конца", "ETIME_"},
                             TCommon{"Пользователь", "IDDESCR_IDUSER_"}}) {
        auto* edit = new QLineEdit(ctGroupBoxCommon);
        // The object name is built from the field name because CommonText finds the edit again by
        // it. A field missing from the set leaves its edit empty.
        edit->setObjectName(QStringLiteral("ctDBEdit") + QString::fromLatin1(c.Field));
        edit->setReadOnly(true);
        if (Element && Element->Opened)
            if (cds::Field* f = Element->MainDataSet->ctClientDataSet1->FindField(QString::fromLatin1(c.Field)))
                edit->setText(f->DisplayText().trimmed());
        form->addRow(QString::fromUtf8(c.Label), edit);
    }
    ctEditTime = new QLineEdit(ctGroupBoxCommon);
    ctEditTime->setObjectName(QStringLiteral("ctEditTime"));
    ctEditTime->setReadOnly(true);
    form->addRow(QStringLiteral("Время выполнения"), ctEditTime);
    layout->addWidget(ctGroupBoxCommon);

    ctSplitterInfo = new QSplitter(Qt::Vertical, ctPanelMain);
    ctSplitterInfo->setObjectName(QStringLiteral("ctSplitterInfo"));
    ctGroupBoxParams = new QGroupBox(QStringLiteral("Параметры"), ctSplitterInfo);
    ctGroupBoxParams->setObjectName(QStringLiteral("ctGroupBoxParams"));
    ctStringGrid = new QTableWidget(ctGroupBoxParams);
    ctStringGrid->setObjectName(QStringLiteral("ctStringGrid"));
    ctStringGrid->verticalHeader()->hide();
    (new QVBoxLayout(ctGroupBoxParams))->addWidget(ctStringGrid);
    ctGroupBoxInfo = new QGroupBox(QStringLiteral("Дополнительная информация"), ctSplitterInfo);
    ctGroupBoxInfo->setObjectName(QStringLiteral("ctGroupBoxInfo"));
    ctMemoInfo = new QPlainTextEdit(ctGroupBoxInfo);
    ctMemoInfo->setObjectName(QStringLiteral("ctMemoInfo"));
    ctMemoInfo->setReadOnly(true);
    (new QVBoxLayout(ctGroupBoxInfo))->addWidget(ctMemoInfo);
    layout->addWidget(ctSplitterInfo, 1);

    auto* bottom = new QHBoxLayout(ctPanelBottom);
    auto* execute = new TDnButton(ctPanelBottom);
    execute->setObjectName(QStringLiteral("ctBitBtnExecute"));
    execute->setText(QStringLiteral("Перейти к объекту"));
    auto* cancel = new TDnButton(ctPanelBottom);
    cancel->setObjectName(QStringLiteral("ctBitBtnCancel"));
    cancel->setText(QStringLiteral("Закрыть"));
    bottom->addWidget(execute);
    bottom->addWidget(cancel);
    bottom->addStretch();
    auto* list = new QObject(this);
    list->setObjectName(QStringLiteral("ActionList1"));
    cmdCustomElementExecute = new QAction(QStringLiteral("Перейти к объекту"), list);
    cmdCustomElementExecute->setObjectName(QStringLiteral("cmdCustomElementExecute"));
    cmdCustomElementExecute->setShortcut(QKeySequence(Qt::Key_F6));
    cmdCustomExit = new QAction(QStringLiteral("Закрыть"), list);
    cmdCustomExit->setObjectName(QStringLiteral("cmdCustomExit"));
    cmdCustomExit->setShortcut(QKeySequence(Qt::Key_Escape));
    cmdCustomWrite = new QAction(QStringLiteral("Записать"), list);
    cmdCustomWrite->setObjectName(QStringLiteral("cmdCustomWrite"));
    addActions({cmdCustomElementExecute, cmdCustomExit});
    connect(cmdCustomElementExecute, &QAction::triggered, this, &TJournalProtocolElementForm::cmdCustomElementExecuteExecute);
    connect(cmdCustomExit, &QAction::triggered, this, &QWidget::close);
    connect(execute, &QPushButton::clicked, cmdCustomElementExecute, &QAction::trigger);
    connect(cancel, &QPushButton::clicked, cmdCustomExit, &QAction::trigger);

    // The times are read back from the edits filled above, so this must come after the loop that
    // creates them.
    if (Element && Element->Opened)
        ctEditTime->setText(ProtocolElapsedText(CommonText(QStringLiteral("BTIME_")), CommonText(QStringLiteral("ETIME_"))));
    if (!LoadFormSettings())
        FitToMainPanel();

    // The views read the row's values through Element without further checks, so a row that did
    // not load ends here with the empty window.
    if (!Element || !Element->Opened)
        return;
    // The order of the tests matters: object types come first and kinds only after them, so a
    // reference or document row never reaches the tests on kind. A processing row counts as a
    // document when its event is a repost; other processing rows fall through to the kinds and
    // then to the plain description.
    const QString type = Element->RowObjectType, kind = Element->RowObjectKind, event = Element->RowEvent;
    if (type == ProtocolText::TypeReference) {
        ShowReferenceView();
    } else if (type == ProtocolText::TypeDocument || type == ProtocolText::TypeJournal ||
               (type == ProtocolText::TypeProcessing && event == ProtocolText::EventRepost)) {
        ShowDocumentView();
    } else if (type == ProtocolText::TypeStockMat || type == ProtocolText::TypeStockNom) {
        ShowRegisterView(false);
    } else if (type == ProtocolText::TypeAsset) {
        ShowRegisterView(true);
    } else if (kind == QStringLiteral("Проведение документов")) {
        ShowBatchPostingView();
    } else if (kind == QStringLiteral("Закрытие месяца")) {
        // The month's closing has no details to show; the common information above already tells
        // the whole run.
        ctGroupBoxParams->hide();
        ctGroupBoxInfo->hide();
    } else if (!Element->RowDescription.isEmpty()) {
        // Rows of other kinds show their description as it is stored, without splitting it into
        // fields.
        ctGroupBoxParams->hide();
        ctMemoInfo->setPlainText(Element->RowDescription);
    } else {
        ctGroupBoxParams->hide();
        ctGroupBoxInfo->hide();
        ctSplitterInfo->hide();
    }
}

// The element lives as long as its window. ShowForm clears Element when the window could not be
// shown, and then nothing is scheduled here.
TJournalProtocolElementForm::~TJournalProtocolElementForm()
{
    SaveFormSettings();
    if (Element)
        Element->deleteLater();
}

// Finds the read-only edit by the object name given in the constructor. An unknown field name
// gives an empty text, which ProtocolElapsedText accepts.
QString TJournalProtocolElementForm::CommonText(const QString& fieldName) const
{
    auto* edit = findChild<QLineEdit*>(QStringLiteral("ctDBEdit") + fieldName);
    return edit ? edit->text() : QString();
}

void TJournalProtocolElementForm::cmdCustomElementExecuteExecute()
{
    if (Element && !Element->OpenObject())
        ShowMessageBox(QStringLiteral("Невозможно запустить объект\r\nВозможно объект был удалён"), QStringLiteral("Ошибка"),
                       MB_ICONERROR);
}

// Must run after the cells are filled, since it measures their text. Each column gets the width of
// its widest text, header included, plus ten per cent: 200 pixels become 220. A column without any
// text keeps its width.
void TJournalProtocolElementForm::FitStringGrid()
{
    const QFontMetrics fm(ctStringGrid->font());
    const int rowHeight = fm.height() + 4;
    for (int r = 0; r < ctStringGrid->rowCount(); ++r)
        ctStringGrid->setRowHeight(r, rowHeight);
    for (int c = 0; c < ctStringGrid->columnCount(); ++c) {
        int widest = fm.horizontalAdvance(ctStringGrid->horizontalHeaderItem(c) ? ctStringGrid->horizontalHeaderItem(c)->text() : QString());
        // Cells that were never set have no item, as in the old-value column of a newly created
        // reference row.
        for (int r = 0; r < ctStringGrid->rowCount(); ++r)
            if (QTableWidgetItem* item = ctStringGrid->item(r, c))
                widest = std::max(widest, fm.horizontalAdvance(item->text()));
        if (int(widest * 1.1) != 0)
            ctStringGrid->setColumnWidth(c, int(widest * 1.1));
    }
}

namespace uJournalProtocolForm {

// The grid takes ownership of the item and deletes the one it replaces.
void SetCell(QTableWidget* grid, int row, int column, const QString& text)
{
    grid->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace uJournalProtocolForm

// Shows what was done to a reference entry. For a new entry, fields 1 and 2 of the description are
// its code and name. For other events they are the old values, fields 3 and 4 are the new ones,
// and field 5 onward names the changed fields. With | for the separator, "01|Болт|01|Болт
// М8|DESCR_" puts Болт beside Болт М8 and lists DESCR_ below.
void TJournalProtocolElementForm::ShowReferenceView()
{
    const QString d = Element->RowDescription;
    ctStringGrid->setRowCount(2);
    ctStringGrid->setColumnCount(3);
    ctStringGrid->setHorizontalHeaderLabels({QStringLiteral("Имя поля"), QStringLiteral("Старое значение"), QStringLiteral("Новое значение")});
    SetCell(ctStringGrid, 0, 0, QStringLiteral("Код"));
    SetCell(ctStringGrid, 1, 0, QStringLiteral("Описание"));
    // A new entry has no old values, so its texts go straight to column 2 and column 1 stays
    // without items.
    if (Element->RowEvent == ProtocolText::EventNew) {
        SetCell(ctStringGrid, 0, 2, ProtocolDescriptionField(d, 1));
        SetCell(ctStringGrid, 1, 2, ProtocolDescriptionField(d, 2));
    } else {
        SetCell(ctStringGrid, 0, 1, ProtocolDescriptionField(d, 1));
        SetCell(ctStringGrid, 1, 1, ProtocolDescriptionField(d, 2));
        SetCell(ctStringGrid, 0, 2, ProtocolDescriptionField(d, 3));
        SetCell(ctStringGrid, 1, 2, ProtocolDescriptionField(d, 4));
    }
    QStringList changed;
    // The loop has no upper bound of its own: it ends at the first empty field, and past the last
    // one ProtocolDescriptionField always returns an empty text.
    for (int n = 5;; ++n) {
        const QString f = ProtocolDescriptionField(d, n);
        if (f.isEmpty())
            break;
        changed << f;
    }
    if (changed.isEmpty())
        ctGroupBoxInfo->hide();
    else
        ctMemoInfo->setPlainText(QStringLiteral("Измененные поля:") + changed.join(QLatin1Char(',')));
    FitStringGrid();
}

// Document rows keep their details in columns of their own, so the table is filled from the data
// set. Only the last line, the number of elements, comes from the description.
void TJournalProtocolElementForm::ShowDocumentView()
{
    ctGroupBoxInfo->hide();
    // Handle 1 is the one between the two panes; with the lower pane hidden there is nothing left
    // to drag.
    ctSplitterInfo->handle(1)->hide();
    TDnDataSet* set = Element->MainDataSet;
    auto text = [set](const char* name) {
        cds::Field* f = set->ctClientDataSet1->FindField(QString::fromLatin1(name));
        return f ? f->DisplayText().trimmed() : QString();
    };
    // The date stays blank when the field is absent, does not convert or holds the data layer's
    // zero date; showing such a value would pass for a real date.
    QString date;
    if (cds::Field* f = set->ctClientDataSet1->FindField(u"DOCDATE_")) {
        bool ok = false;
        const QDate d = f->AsValue().toDate(&ok);
        if (ok && d.isValid() && !IsZeroDate(d))
            date = FormatShortDate(d);
    }
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("Тип документа"), Element->RowObjectKind}, {QStringLiteral("Хоз. Операция"), text("IDDESCR_IDHOPER_")},
        {QStringLiteral("Номер"), text("DOCNUM_")},                {QStringLiteral("Дата"), date},
        {QStringLiteral("Время"), text("DOCTIME_")},               {QStringLiteral("Контрагент"), text("IDDESCR_IDKAG_")},
        {QStringLiteral("Сумма"), text("DOCSUM_")},                {QStringLiteral("НДС"), text("DOCNDS_")},
        {QStringLiteral("Кол-во элементов"), Element->RowDescription.trimmed()}};
    ctStringGrid->setColumnCount(2);
    ctStringGrid->setRowCount(int(rows.size()));
    ctStringGrid->setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    for (int i = 0; i < rows.size(); ++i) {
        SetCell(ctStringGrid, i, 0, rows[i].first);
        SetCell(ctStringGrid, i, 1, rows[i].second);
    }
    FitStringGrid();
}

// Turns an id from the description into readable text through a data set held by the console.
// Without a console or such a set the text is empty, and the view still shows its line with a
// blank value.
QString TJournalProtocolElementForm::LookupText(const QString& tableKey, const QString& idText, const QString& column) const
{
    TAppConsole* console = AppConsole();
    TDnDataSet* set = console ? console->DataSetByName(tableKey) : nullptr;
    if (!set)
        return {};
    // The key is compared as a number, so the id text is converted first.
    return set->LookupFieldValue(column, QStringLiteral("_ID_"), cds::Value(idText.toLongLong())).toString().trimmed();
}

// Decodes the description of a register change by position: 1 legal entity, 2 store, 3 responsible
// person, 4 item, 5 account, 6 КБК. Stock rows go on with price, quantity and sum before the
// change in 7 to 9 and after it in 10 to 12. The code that writes the rows must keep this order,
// since nothing in the text names the fields.
void TJournalProtocolElementForm::ShowRegisterView(bool asset)
{
    const QString d = Element->RowDescription;
    TAppConsole* console = AppConsole();
    const QString entity = console ? console->LegalEntityOptionByKey(ProtocolDescriptionField(d, 1).toInt(), QStringLiteral("_DESCR_")).toString()
                                   : QString();
    // The same position holds an id of a different reference book depending on the register, so
    // the book must be chosen before the lookup. Assets also have their own books of stores and
    // persons.
    const QString item = asset ? QStringLiteral("СПРАВОЧНИК.ОС")
                               : Element->RowObjectType == ProtocolText::TypeStockMat ? QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")
                                                                                      : QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");
    const QString store = asset ? QStringLiteral("СПРАВОЧНИК.ПОДР_НФА") : QStringLiteral("СПРАВОЧНИК.СКЛАДЫ");
    const QString person = asset ? QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА") : QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ");
    // Field 4 is used twice: one item id gives both the name and the number.
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("Юр. Лицо"), entity.trimmed()},
        {QStringLiteral("Склад"), LookupText(store, ProtocolDescriptionField(d, 2), QStringLiteral("_DESCR_"))},
        {QStringLiteral("МОЛ"), LookupText(person, ProtocolDescriptionField(d, 3), QStringLiteral("_DESCR_"))},
        {QStringLiteral("Наименование"), LookupText(item, ProtocolDescriptionField(d, 4), QStringLiteral("_DESCR_"))},
        {QStringLiteral("Номер"), LookupText(item, ProtocolDescriptionField(d, 4), QStringLiteral("_CODE_"))},
        {QStringLiteral("Счет"), LookupText(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), ProtocolDescriptionField(d, 5), QStringLiteral("_CODE_"))},
        {QStringLiteral("КБК"), LookupText(QStringLiteral("СПРАВОЧНИК.КБК"), ProtocolDescriptionField(d, 6), QStringLiteral("_CODE_"))}};
    ctStringGrid->setColumnCount(2);
    ctStringGrid->setRowCount(int(rows.size()));
    ctStringGrid->setHorizontalHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Значение")});
    for (int i = 0; i < rows.size(); ++i) {
        SetCell(ctStringGrid, i, 0, rows[i].first);
        SetCell(ctStringGrid, i, 1, rows[i].second);
    }
    // An asset row shows the date of its card, which is a column of the row; the value fields 7 to
    // 12 are used for stock rows alone.
    if (asset) {
        QString card;
        if (cds::Field* f = Element->MainDataSet->ctClientDataSet1->FindField(u"CARDDATE_"))
            card = f->DisplayText();
        ctMemoInfo->setPlainText(QStringLiteral("Дата изменения состояния карточки  - ") + card);
    } else {
        ctMemoInfo->setPlainText(QStringList{QStringLiteral("Состояние полей до:"), QStringLiteral("Цена - ") + ProtocolDescriptionField(d, 7),
                                             QStringLiteral("Кол-во - ") + ProtocolDescriptionField(d, 8),
                                             QStringLiteral("Сумма - ") + ProtocolDescriptionField(d, 9), QString(),
                                             QStringLiteral("Состояние полей после:"),
                                             QStringLiteral("Цена - ") + ProtocolDescriptionField(d, 10),
                                             QStringLiteral("Кол-во - ") + ProtocolDescriptionField(d, 11),
                                             QStringLiteral("Сумма - ") + ProtocolDescriptionField(d, 12)}
                                     .join(QLatin1Char('\n')));
    }
    FitStringGrid();
}

// Decodes the description of a batch posting in three fields: the run's settings as lines, the
// processed document kinds as a bracketed list, and the counters as a bracketed pair. Both panes
// start hidden and come back when there is something for them. Each field may be missing without
// harming the others.
void TJournalProtocolElementForm::ShowBatchPostingView()
{
    const QString d = Element->RowDescription;
    ctGroupBoxParams->hide();
    ctGroupBoxInfo->hide();
    QStringList memo;
    const QStringList lines = ProtocolDescriptionField(d, 1).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (!lines.isEmpty()) {
        ctStringGrid->setColumnCount(2);
        // The first line is a heading for the memo, the rest become table rows: five lines give
        // four rows, and line i goes to row i - 1.
        ctStringGrid->setRowCount(int(lines.size()) - 1);
        ctStringGrid->setHorizontalHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Значение")});
        memo << lines.first();
        for (int i = 1; i < lines.size(); ++i) {
            // Only the first equals sign divides name and value, so "A=B=C" gives "A" and "B=C". A
            // line without one goes whole into the first column.
            const int eq = int(lines[i].indexOf(QLatin1Char('=')));
            SetCell(ctStringGrid, i - 1, 0, eq < 0 ? lines[i] : lines[i].left(eq));
            if (eq >= 0)
                SetCell(ctStringGrid, i - 1, 1, lines[i].mid(eq + 1));
        }
        ctGroupBoxParams->show();
    }
    QString kinds = ProtocolDescriptionField(d, 2);
    // Drops the enclosing characters: "[0;2]" becomes "0;2". Fewer than two characters cannot hold
    // a pair and count as an empty list.
    kinds = kinds.size() >= 2 ? kinds.mid(1, kinds.size() - 2) : QString();
    if (!kinds.trimmed().isEmpty()) {
        QString text = QStringLiteral("Обработанные типы документов: ");
        TAppConsole* console = AppConsole();
        TDnDataSet* catalogue = console ? console->DataSetByName(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")) : nullptr;
        QStringList names;
        if (catalogue && catalogue->ctClientDataSet1->Active()) {
            cds::ClientDataSet* set = catalogue->ctClientDataSet1;
            // The catalogue belongs to the console and is shared, so its sort order is remembered
            // here and restored after the loop.
            const QString index = set->IndexFieldNames();
            // The stored numbers are positions in the order of the codes, so the set has to be in
            // that order before a number means anything.
            set->SetIndexFieldNames(QStringLiteral("CODE_"));
            for (const QString& number : kinds.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const int n = number.toInt();
                // Stored numbers count from 0 and record numbers from 1: in a catalogue of 40
                // kinds, 0 selects record 1 and 39 record 40. Numbers outside the catalogue are
                // skipped.
                if (n >= 0 && n < set->RecordCount()) {
                    set->SetRecNo(n + 1);
                    names << set->FieldByName(u"DESCR_")->AsString().trimmed();
                }
            }
            set->SetIndexFieldNames(index);
        }
        memo << text + names.join(QStringLiteral(", "));
        ctGroupBoxInfo->show();
    }
    // The counters are a pair with one enclosing character on each side: "(12,1)" becomes "12,1",
    // that is 12 documents posted and 1 not posted. Without the third field no counter lines are
    // added.
    QString counters = ProtocolDescriptionField(d, 3);
    if (!counters.isEmpty()) {
        counters = counters.mid(1, counters.size() - 2);
        memo << QStringLiteral("Проведено документов - ") + counters.section(QLatin1Char(','), 0, 0)
             << QStringLiteral("Не проведено документов - ") + counters.section(QLatin1Char(','), 1, 1);
        ctGroupBoxInfo->show();
    }
    // The memo is written once at the end, because all three fields may add lines to it.
    ctMemoInfo->setPlainText(memo.join(QLatin1Char('\n')));
    FitStringGrid();
}
