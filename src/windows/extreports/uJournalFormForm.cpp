/*
 * Shows the journal's rows in a grid and runs the commands on them, from adding and copying to
 * computing a form into its workbook and opening that workbook. The constructor builds the
 * actions, then the buttons that trigger them, and only then attaches, filters and positions the
 * rows. Edits and deletion marks gather in the dataset as pending changes until WriteChanges
 * stores them; commands that make, open or compute a row refuse to start before that. A
 * calculation lets window messages through, so commands can arrive in the middle of it and have to
 * test Calculating() first.
 */
#include "windows/extreports/uJournalFormForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/vno/uVNOBuild.h"
#include "reports/vno/uVNOJournalRows.h"
#include "reports/workbook/uTableEditorForm.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/protocol/uJournalProtocol.h"
#include "windows/extreports/uJournalForm.h"
#include "reports/vno/uVNORatioCheck.h"
#include "windows/journals/uAccountingListForm.h"
#include "windows/journals/uInterchange.h"
#include "windows/journals/uJournalDocForm.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>

namespace {

const QString kForms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ");
const QString kJournalKey = QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ");
const QString kEmptyJournal = QStringLiteral("В журнале нет ни одной формы.");

// Without a data context the option reads as empty, so the answer is false.
bool BudgetMode()
{
    return VNOGeneralOption(QStringLiteral("_ISBUDJET_")) == QLatin1String("1");
}

void StatusText(const QString& text)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(text);
}

void AddMessage(const QString& line)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->AddMessage(line);
}

QIcon IconByName(const char* name)
{
    TAppConsole* console = AppConsole();
    return console ? console->AppIcons.Icon(ImageIndexByName(QString::fromLatin1(name))) : QIcon();
}

}  // namespace

// Gives an empty string without a data context, so callers can compare or convert the result
// directly; toInt() on it gives 0.
QString VNOGeneralOption(const QString& key)
{
    TDnDataContext* ctx = DnDataContext();
    return ctx ? ctx->GeneralOption(key).trimmed() : QString();
}

// Empty when the context is not a TAppConsoleCustom or has no configuration. WorkbookPath appends
// the file name directly to the result, so the folder has to end with its separator.
QString VNOOutputFormsDir()
{
    auto* console = dynamic_cast<TAppConsoleCustom*>(DnDataContext());
    return console && console->Config() ? console->Config()->FormsOutDir : QString();
}

// A function-local static handed out by reference: assigning to it replaces the form chooser of
// cmdAddElementExecute for every journal window. While it is empty the reference book's own dialog
// is used.
std::function<int()>& TJournalFormForm::ChooseFormHook()
{
    static std::function<int()> hook;
    return hook;
}

// Shared by all journal windows in the same way as the chooser hook. Until a route is assigned,
// cmdOutFileExecute reports the export as not available.
TJournalFormForm::TUploadRoute& TJournalFormForm::UploadRoute()
{
    static TUploadRoute route;
    return route;
}

TJournalFormForm::TJournalFormForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                   const QString& windowName, const QString& saveFormName, QWidget* parent)
    : TCustomMDIGridForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, QString(), 0, parent)
{
    // Closing the window deletes it, and its destructor deletes the journal aggregate in turn.
    setAttribute(Qt::WA_DeleteOnClose);
    Journal = qobject_cast<TJournalForm*>(ownerAggregate);
    // Each name stands in its own brackets because ToggleFlagField looks for the bracketed field
    // name. "[ISOUT_]" is found, while a mere part of a name such as "OUT_" is not.
    ToggleFields = QStringLiteral("[ISOUT_][ISCHECK_]");
    MayWrite = ShellServices()->HasWriteRight(kJournalKey);
    SetUpActions();
    SetUpButtons();
    OrgType = VNOGeneralOption(QStringLiteral("_ORGTYPE_")).toInt();
    // A book that is not ready is dropped at once, so a non-null FormsBook means a usable one.
    FormsBook = TReferenceCustom::CreateForTable(this, kForms);
    if (FormsBook && !FormsBook->IsReady()) {
        delete FormsBook;
        FormsBook = nullptr;
    }
    // From here on a missing or unreadable dataset ends the set-up early. The actions and buttons
    // exist by then, and CurrentRowId gives 0 without a dataset, which the row commands take as
    // "no row".
    if (!Journal || !Journal->MainDataSet || !Journal->MainDataSet->IsReady)
        return;
    TDnDataSet* rows = Journal->MainDataSet;
    if (!rows->ctClientDataSet1->Active() && !rows->Open())
        return;
    // Orders the rows by form date, then time and number; the id at the end settles ties, so equal
    // rows keep a fixed order. Last() below relies on this order to land at the end of the
    // journal.
    rows->SetIndexFields(QStringLiteral("_formdate_;formtime_;formnum_;id_"));
    SetGridDataSet(rows);
    if (!MayWrite)
        SetGridReadOnlyDesign(true);
    // Painting goes over rows other than the current one, so the deletion mark is read from the
    // model by row number. GetFieldValue would give the value of the dataset's current record for
    // every painted row.
    ctDBGrid->MarkerPainter = [this](QPainter* painter, const QRect& rect, int row) {
        cds::TableModel* model = ctDBGrid->Model();
        TAppConsole* console = AppConsole();
        if (!model || !GridDataSet || !console)
            return;
        const int column = model->ColumnOfField(GridDataSet->ctClientDataSet1->FindField(QStringLiteral("DEL_")));
        const QString del =
            column < 0 ? QString() : model->data(model->index(row, column), Qt::EditRole).toString().trimmed();
        // The mark counts as set for the text "1" or "true". Anything else, including the empty
        // text used when the grid has no DEL_ column, draws the ordinary icon.
        const QString icon = del == QLatin1String("1") || del == QLatin1String("true") ? QStringLiteral("DOCDEL")
                                                                                         : QStringLiteral("DOCPOST");
        painter->fillRect(rect, console->FormColor().isValid() ? console->FormColor() : QColor(Qt::white));
        console->AppIcons.Icon(ImageIndexByName(icon)).paint(painter, rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop);
    };
    // The user's own legal entity and sector are shown first (none: all of them).
    if (TAppConsole* console = AppConsole()) {
        // Only the unset value -1 is replaced, so a filter put on the journal before its window
        // opens is kept. With -1 here, a default id of 7 gives 7 and a default id of 0 leaves -1.
        if (Journal->LegalEntityFilter == -1)
            Journal->LegalEntityFilter = console->DefaultLegalEntityId > 0 ? console->DefaultLegalEntityId : -1;
        if (Journal->SectorFilter == -1)
            Journal->SectorFilter = console->DefaultUaId > 0 ? console->DefaultUaId : -1;
    }
    // Has to run after both filters are settled and before the row is looked up, because the
    // filter decides which rows can be found.
    SetListFilter();
    // A requested row that the filter hides is not found either, and the cursor then goes to the
    // last row.
    if (Journal->SelectedID == -1 || !rows->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(Journal->SelectedID))))
        rows->Last();
    if (!LoadFormSettings())
        FitToMainPanel();
    ctDBGrid->SyncFromDataSet();
}

// Creates a command and wires it to a method of this window. Menu, toolbar, buttons and shortcuts
// share the one action, so the checks in the handler below hold for each of these ways of starting
// it.
QAction* TJournalFormForm::MakeCommand(const char* name, const QString& caption, const QKeySequence& key,
                                       const char* icon, void (TJournalFormForm::*run)())
{
    // The parent matters: ApplicationEvents1Idle finds the commands as children of
    // ctActionManager, and an action with another parent would miss its enabling and disabling.
    auto* a = new QAction(caption, ctActionManager);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    // The key acts only while the focus is inside this window, so other windows can use the same
    // keys for their own commands.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (icon)
        a->setIcon(IconByName(icon));
    // An action's shortcut works only once the action belongs to a widget; being a child of
    // ctActionManager is not enough.
    addAction(a);
    // While the find dialog is open no command acts; while a form is computed only "Отмена" does.
    connect(a, &QAction::triggered, this, [this, run] {
        if (IsFindShown || (Calculating() && run != &TJournalFormForm::cmdIsBreakExecute))
            return;
        (this->*run)();
    });
    return a;
}

// Builds the commands, the menu, the toolbar and the grid's popup menu. It has to run before
// SetUpButtons, which connects its buttons to the actions made here.
void TJournalFormForm::SetUpActions()
{
    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    using T = TJournalFormForm;
    cmdAddElement = MakeCommand("cmdAddElement", QStringLiteral("Новый отчет"), QKeySequence(Qt::Key_Insert), "ELTINSERT",
                                &T::cmdAddElementExecute);
    cmdEdit = MakeCommand("cmdEdit", QStringLiteral("Изменить"), QKeySequence(Qt::Key_F4), "ELTEDIT", &T::cmdEditExecute);
    cmdCopy = MakeCommand("cmdCopy", QStringLiteral("Копировать документ"), QKeySequence(Qt::Key_F9), "ELTCOPY",
                          &T::cmdCopyExecute);
    cmdDelete = MakeCommand("cmdDelete", QStringLiteral("Удалить/отменить удаление"), QKeySequence(Qt::Key_Delete),
                            "ELTDELETE", &T::cmdDeleteExecute);
    cmdRefresh = MakeCommand("cmdRefresh", QStringLiteral("Обновить"), QKeySequence(Qt::Key_F12), "REFRESH",
                             &T::cmdRefreshExecute);
    cmdGetReport = MakeCommand("cmdGetReport", QStringLiteral("Сформировать отчет"), QKeySequence(Qt::Key_F11), nullptr,
                               &T::cmdGetReportExecute);
    cmdOpenForm = MakeCommand("cmdOpenForm", QStringLiteral("Открыть отчет"), QKeySequence(Qt::Key_F6), nullptr,
                              &T::cmdOpenFormExecute);
    cmdOutFile = MakeCommand("cmdOutFile", QStringLiteral("Выгрузка"), QKeySequence(Qt::Key_F8), nullptr, &T::cmdOutFileExecute);
    cmdCheckVNO = MakeCommand("cmdCheckVNO", QStringLiteral("Контроль показателей"), QKeySequence(), nullptr,
                              &T::cmdCheckVNOExecute);
    cmdPrint = MakeCommand("cmdPrint", QStringLiteral("Печать"), QKeySequence(Qt::Key_F5), "PRINTER", &T::cmdPrintExecute);
    cmdFilter = MakeCommand("cmdFilter", QStringLiteral("Установить фильтр"), QKeySequence(), "FILTERSET", &T::cmdFilterExecute);
    cmdFilterQuick = MakeCommand("cmdFilterQuick", QStringLiteral("Быстрый фильтр"), QKeySequence(), "FILTERFAST",
                                 &T::cmdFilterQuickExecute);
    cmdGetURL = MakeCommand("cmdGetURL", QStringLiteral("Выбрать юридическое лицо"), QKeySequence(), "FLTRURL",
                            &T::cmdGetURLExecute);
    cmdGetUA = MakeCommand("cmdGetUA", QStringLiteral("Выбрать сектор"), QKeySequence(), "FLTRUA", &T::cmdGetUAExecute);
    cmdClearFilter = MakeCommand("cmdClearFilter", QStringLiteral("Отменить фильтр"), QKeySequence(), "FILTERCLEAR",
                                 &T::cmdClearFilterExecute);
    cmdSorting = MakeCommand("cmdSorting", QStringLiteral("Сортировать"), QKeySequence(), nullptr, &T::cmdSortingExecute);
    cmdColumnsSetup = MakeCommand("cmdColumnsSetup", QStringLiteral("Настроить колонки"), QKeySequence(), nullptr,
                                  &T::SetupGridColumns);
    cmdFind = MakeCommand("cmdFind", QStringLiteral("Искать"), QKeySequence(Qt::CTRL | Qt::Key_F7), "FIND", &T::cmdFindExecute);
    cmdFindNext = MakeCommand("cmdFindNext", QStringLiteral("Повторить поиск"), QKeySequence(Qt::Key_F7), "FINDFORWARD",
                              &T::FindNextOrAsk);
    cmdFindCustom = MakeCommand("cmdFindCustom", QStringLiteral("Искать с продолжением"), QKeySequence(Qt::SHIFT | Qt::Key_F7),
                                nullptr, &T::cmdFindCustomExecute);
    cmdWrite = MakeCommand("cmdWrite", QStringLiteral("Записать"), QKeySequence(Qt::Key_F2), nullptr, &T::cmdWriteExecute);
    cmdExit = MakeCommand("cmdExit", QStringLiteral("Закрыть"), QKeySequence(), nullptr, &T::cmdCustomGridExitExecute);
    cmdIsBreak = MakeCommand("cmdIsBreak", QStringLiteral("Отмена"), QKeySequence(Qt::CTRL | Qt::Key_C), nullptr,
                             &T::cmdIsBreakExecute);
    // Ctrl+C reaches the running calculation from anywhere in the window.
    cmdIsBreak->setShortcutContext(Qt::WindowShortcut);
    // "Контроль показателей" belongs to budget institutions.
    cmdCheckVNO->setVisible(BudgetMode());

    FMenu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    FMenu->setObjectName(QStringLiteral("ctMenuActions"));
    FMenu->addActions({cmdAddElement, cmdEdit, cmdCopy, cmdDelete, cmdRefresh});
    FMenu->addSeparator();
    FMenu->addActions({cmdGetReport, cmdOpenForm, cmdOutFile, cmdCheckVNO});
    FMenu->addSeparator();
    FMenu->addActions({cmdPrint, cmdFilter, cmdFilterQuick, cmdGetURL, cmdGetUA, cmdClearFilter, cmdSorting,
                       cmdColumnsSetup});
    FMenu->addSeparator();
    FMenu->addActions({cmdFind, cmdFindNext, cmdFindCustom});
    FMenu->addSeparator();
    FMenu->addActions({cmdWrite, cmdExit, cmdIsBreak});
    const QList<QList<QAction*>> groups = {{cmdAddElement, cmdEdit, cmdCopy, cmdDelete},
                                           {cmdRefresh},
                                           {cmdFind, cmdFindNext},
                                           {cmdPrint},
                                           {cmdFilter, cmdFilterQuick, cmdClearFilter},
                                           {cmdGetURL, cmdGetUA}};
    for (const QList<QAction*>& group : groups) {
        // The group that starts with cmdAddElement is the first one and gets no separator before
        // it. A group must not be empty, since first() is called on it.
        if (group.first() != cmdAddElement)
            ctActionToolBar->addSeparator();
        ctActionToolBar->addActions(group);
    }
    ctPopupMenu = CreateGridPopupMenu();
    // The popup is filled from the finished menu, so a command has to be in FMenu before this line
    // to appear there.
    TWindowServices::FillPopupMenu(ctPopupMenu, FMenu->actions());
    // The base class's title handler is taken off the signal because SortByColumn calls it itself.
    // Left connected, it would run twice for one click, and would also run during a calculation or
    // a search.
    disconnect(ctDBGrid, &TDnDBGrid::TitleClicked, this, &TCustomMDIGridForm::ctDBGridTitleClick);
    connect(ctDBGrid, &TDnDBGrid::TitleClicked, this, [this](int index) {
        if (!IsFindShown && !Calculating())
            SortByColumn(index);
    });
}

// Adds the journal's own buttons to the bottom panel and gives the two inherited ones their
// commands. Buttons trigger actions instead of calling methods, which keeps the checks of
// MakeCommand in force for them.
void TJournalFormForm::SetUpButtons()
{
    auto button = [this](const char* name, const QString& text, QAction* action) {
        auto* b = new TDnButton(ctPanelBottom);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        return b;
    };
    ctBitBtnGetReport = button("ctBitBtnGetReport", QStringLiteral("Сформировать"), cmdGetReport);
    ctBitBtnOpenForm = button("ctBitBtnOpenForm", QStringLiteral("Открыть"), cmdOpenForm);
    ctBitBtnOutFile = button("ctBitBtnOutFile", QStringLiteral("Выгрузка"), cmdOutFile);
    ctBitBtnCheckVNO = button("ctBitBtnCheckVNO", QStringLiteral("Контроль показателей"), cmdCheckVNO);
    // A button does not follow the visibility of the action it triggers, so the state set in
    // SetUpActions is copied by hand.
    ctBitBtnCheckVNO->setVisible(cmdCheckVNO->isVisible());
    // Positions 0 to 3 put the new buttons in front of what the panel's layout already holds.
    if (auto* row = qobject_cast<QHBoxLayout*>(ctPanelBottom->layout())) {
        row->insertWidget(0, ctBitBtnGetReport);
        row->insertWidget(1, ctBitBtnOpenForm);
        row->insertWidget(2, ctBitBtnOutFile);
        row->insertWidget(3, ctBitBtnCheckVNO);
    }
    ctBitBtnOK->setText(QStringLiteral("Записать"));
    connect(ctBitBtnOK, &QPushButton::clicked, cmdWrite, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdExit, &QAction::trigger);
}

// The settings are saved while the grid still has its dataset. Deleting the journal afterwards
// also frees MainDataSet, so nothing after that may touch the rows.
TJournalFormForm::~TJournalFormForm()
{
    SaveFormSettings();
    if (Journal)
        delete Journal.data();
}

// The id of the row under the cursor, or 0 when there is no dataset, it is closed or it has no
// rows. A nonzero result therefore also tells the callers that GridDataSet can be used.
int TJournalFormForm::CurrentRowId() const
{
    if (!GridDataSet || !GridDataSet->ctClientDataSet1->Active() || GridDataSet->ctClientDataSet1->IsEmpty())
        return 0;
    return GridDataSet->GetFieldValue(QStringLiteral("_ID_")).toInt();
}

// Joins the folder, the row's file name and the extension: "C:/out/" and "F1" give
// "C:/out/F1.VTS". The result is empty without a row, a name or a folder, and for a name that
// IsPlainFileName rejects.
QString TJournalFormForm::WorkbookPath() const
{
    if (CurrentRowId() == 0)
        return {};
    const QString name = GridDataSet->GetFieldValue(QStringLiteral("_FILENAME_")).toString().trimmed();
    const QString folder = VNOOutputFormsDir();
    if (name.isEmpty() || !IsPlainFileName(name) || folder.isEmpty())
        return {};
    return folder + name + QStringLiteral(".VTS");
}

bool TJournalFormForm::WorkbookExists() const
{
    const QString path = WorkbookPath();
    return !path.isEmpty() && QFile::exists(path);
}

// Rereads the rows and puts the cursor on the given one. An id of 0, or a row that is gone or
// hidden by the filter, leads to the last row instead. The grid is synchronised at the end because
// the cursor was moved in the dataset and not through the grid.
void TJournalFormForm::ShowRow(int rowId)
{
    if (!GridDataSet)
        return;
    GridDataSet->Refresh();
    if (rowId <= 0 || !GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(rowId))))
        GridDataSet->Last();
    ctDBGrid->SyncFromDataSet();
}

// Opens the report window of a row: mode 1 for an existing row, 4 for a new row of the form, 5 for
// a copy of rowId. The result is false when the row's window is already open, the form cannot be
// read or the report refuses.
bool TJournalFormForm::OpenReportForRow(int mode, int formId, int rowId)
{
    // The name carries the row's id, so a second attempt to open row 42 finds the window ending in
    // "_VNOREPORT_42_". A copy uses 0 because its own id is not known yet, and the source's id
    // would confuse it with the source's window.
    const QString name = objectName() + QStringLiteral("_VNOREPORT_") + QString::number(mode == 5 ? 0 : rowId) +
                         QLatin1Char('_');
    // Only an existing row can already have a window. New rows (id 0) and copies skip the search.
    if (mode != 5 && rowId > 0 && ActivateOpenWindow(QString(), QString(), QString(), QString(), name).isEmpty())
        return false;
    TVNOFormRow form;
    QString error;
    if (!LoadVNOFormRow(formId, form, error)) {
        ShowMessageBox(error, QStringLiteral("Отчет"), MB_ICONERROR);
        return false;
    }
    // The report belongs to the journal while it is opened; a shown one to its window. A copy names
    // its source row.
    QPointer<TVNOReport> report =
        new TVNOReport(Journal.data(), rowId, formId, form.Code, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"));
    // The route behind ShowForm passes this name on to the window it creates, so it has to be set
    // before the call.
    report->WindowName = name;
    report->FormName = form.Descr;
    const bool shown = report->ShowForm(mode);
    // The route stores the id of a new or copied row in the report. It is read now because the
    // report may be deleted on the next line.
    const int madeRow = report ? report->JournalRowId : 0;
    // Once a window is shown the report is its own; in the other cases it is deleted here. That
    // covers a failure and also a new row made while no window class is registered, where ShowForm
    // returns true without a window.
    if (report && (!shown || !report->WindowHandle))
        delete report.data();
    // The new row was made outside this dataset, so the list is reread before the cursor can go to
    // it.
    if (shown && (mode == 4 || mode == 5))
        ShowRow(madeRow);
    return shown;
}

// Asks for a form and makes a row of it. Pending changes stop the command, because the rows are
// reread once the new one exists.
void TJournalFormForm::cmdAddElementExecute()
{
    if (!MayWrite || Calculating() || (GridDataSet && GridDataSet->HasChanges()))
        return;
    int formId = 0;
    if (ChooseFormHook()) {
        formId = ChooseFormHook()();
    } else {
        // The chooser runs its own dialog, during which the book may be destroyed. The guarded
        // pointer is tested again after Execute, before the choice is read; with no choice formId
        // stays 0 and no row is made.
        QPointer<TReferenceCustom> book = TReferenceCustom::CreateForTable(this, kForms);
        if (book && book->IsReady() && book->Execute(true) && book)
            formId = book->GetCurrentItem(true);
        delete book.data();
    }
    if (formId > 0)
        OpenReportForRow(4, formId, 0);
}

// Opening a row needs no write right, unlike adding, copying and computing.
void TJournalFormForm::cmdEditExecute()
{
    const int id = CurrentRowId();
    if (id == 0 || Calculating() || GridDataSet->HasChanges())
        return;
    OpenReportForRow(1, GridDataSet->GetFieldValue(QStringLiteral("_IDFORM_")).toInt(), id);
}

// Mode 5 takes the current row as the source. The right and the pending changes are checked first
// because the copy is stored as a new row at once and the list is then reread.
void TJournalFormForm::cmdCopyExecute()
{
    const int id = CurrentRowId();
    if (!MayWrite || id == 0 || Calculating() || GridDataSet->HasChanges())
        return;
    OpenReportForRow(5, GridDataSet->GetFieldValue(QStringLiteral("_IDFORM_")).toInt(), id);
}

// Computes the current row's form and opens the saved workbook. The checks go from the right and
// the row to the form's own demands, and the question about overwriting comes last, so the user is
// not asked about a run that cannot start.
void TJournalFormForm::cmdGetReportExecute()
{
    const int rowId = CurrentRowId();
    if (!MayWrite || Calculating() || (GridDataSet && GridDataSet->HasChanges()))
        return;
    if (rowId == 0) {
        ShowMessageBox(kEmptyJournal, QStringLiteral("Контроль"), MB_ICONWARNING);
        return;
    }
    TVNOFormRow form;
    QString error;
    if (!LoadVNOFormRow(GridDataSet->GetFieldValue(QStringLiteral("_IDFORM_")).toInt(), form, error)) {
        ShowMessageBox(QStringLiteral("Ошибка доступа к отчету!\r") + error, QStringLiteral("Контроль"), MB_ICONERROR);
        return;
    }
    // A source of financing is demanded only in budget mode and only for forms flagged IsIFin;
    // other rows may leave it empty.
    if (BudgetMode() && form.IsIFin &&
        GridDataSet->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Не выбран источник финансирования!"), QStringLiteral("Контроль"), MB_ICONERROR);
        return;
    }
    // The question appears only when there is a workbook to lose and the form is one of those
    // VNOAsksBeforeRebuild names. Other forms are computed again without asking.
    if (VNOAsksBeforeRebuild(form.Code) && WorkbookExists() &&
        ShowMessageBox(QStringLiteral("Отчет уже сформирован. Данные отчета буду потеряны. Продожить?"),
                       QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The build lives on this stack frame and FBuild merely points at it, so the pointer has to be
    // cleared before the method ends. The guard below does that even when the run throws.
    TVNOBuild build;
    // The run processes window messages, so this window can be destroyed before it returns. After
    // the run the guard and the code below test self before they touch a member.
    QPointer<TJournalFormForm> self(this);
    FBuild = &build;
    cmdGetReport->setEnabled(false);
    cmdIsBreak->setEnabled(true);
    bool done = false;
    {
        // The command and the closing come back whatever the run does.
        const auto restore = qScopeGuard([this, self] {
            if (!self)
                return;
            FBuild = nullptr;
            cmdGetReport->setEnabled(true);
            cmdIsBreak->setEnabled(false);
        });
        // The block around this call ends the guard as soon as the run is over. FBuild is
        // therefore already null again when the rows are reread and the workbook is opened.
        done = RunVNOBuild(build, rowId, Journal.data());
    }
    if (!self || !done)
        return;
    ShowRow(rowId);
    OpenWorkbook(build.SavedPath, build.FormTitle, VNOHandTableModeOfKind(build.FormKind, build.HandFilled));
}

// Fills in the build's settings and callbacks, runs it and tells the user of a failure. The caller
// owns the build and reads the saved path and the form's title from it afterwards. The call blocks
// until the run ends, yet messages are handled inside it, so the caller has to guard against
// commands and closing meanwhile.
bool RunVNOBuild(TVNOBuild& build, int rowId, TDnCustomAggregate* journal)
{
    const QString outputDir = VNOOutputFormsDir();
    if (outputDir.isEmpty()) {
        ShowMessageBox(QStringLiteral("Не задан каталог выходных форм"), QStringLiteral("Контроль"), MB_ICONERROR);
        return false;
    }
    build.OutputDir = outputDir;
    build.BudgetMode = BudgetMode();
    build.Executor = ShellServices()->UserField(QStringLiteral("_DESCR_")).trimmed();
    build.ExecutorPosition = ShellServices()->UserField(QStringLiteral("_DLJ_")).trimmed();
    // The callback holds a guarded pointer because the journal may be deleted during the run. The
    // event is then not logged, and the callback gives -1, as it does without a session protocol.
    QPointer<TDnCustomAggregate> owner = journal;
    build.Protocol = [owner](int event, int row) {
        auto* protocol = qobject_cast<TJournalProtocol*>(ShellServices()->SessionProtocol());
        return protocol && owner ? protocol->LogExternalReportRun(owner.data(), event, row) : -1;
    };
    // The status line lets the window's messages through: "Отмена" and Ctrl+C reach the run here.
    build.OnStatus = [](const QString& text) {
        StatusText(text);
        QCoreApplication::processEvents();
    };
    build.OnMessage = AddMessage;
    const bool done = build.Build(rowId);
    // Clears the last progress text whether the run succeeded or not.
    StatusText(QString());
    for (const QString& line : build.Messages)
        AddMessage(line);
    // A break was told when the user asked for it.
    if (!done && build.Error != QStringLiteral("Процесс прерван пользователем!"))
        ShowMessageBox(build.Error, QStringLiteral("Сформировать отчет"), MB_ICONERROR);
    return done;
}

// Reached through the messages handled in OnStatus, so the build is still on the call stack
// beneath this method. It can wind up only after this method, including its message box, has
// returned.
void TJournalFormForm::cmdIsBreakExecute()
{
    if (!FBuild || !FBuild->IsRunning())
        return;
    FBuild->Cancel();
    ShowMessageBox(QStringLiteral("Процесс прерван пользователем!"), QStringLiteral("Обработка"), MB_ICONERROR);
    StatusText(QString());
}

// Opens the workbook already saved for the current row, without computing anything. Each reason
// for refusal has its own message, and the file is looked for only after the name has been judged.
void TJournalFormForm::cmdOpenFormExecute()
{
    if (CurrentRowId() == 0) {
        ShowMessageBox(kEmptyJournal, QStringLiteral("Открыть отчет"), MB_ICONWARNING);
        return;
    }
    const QString name = GridDataSet->GetFieldValue(QStringLiteral("_FILENAME_")).toString().trimmed();
    // WorkbookPath gives the same empty result for a rejected name as for a missing one. Testing
    // the name here lets the user see what is wrong with it instead of reading that no file was
    // made.
    if (!name.isEmpty() && !IsPlainFileName(name)) {
        ShowMessageBox(QStringLiteral("Недопустимое имя файла сформированной формы: \"%1\".\rФайл должен лежать в каталоге "
                                      "выходных форм.").arg(name),
                       QStringLiteral("Открыть отчет"), MB_ICONERROR);
        return;
    }
    if (!WorkbookExists()) {
        ShowMessageBox(QStringLiteral("Для этой формы нет сформированного файла!"), QStringLiteral("Открыть отчет"),
                       MB_ICONWARNING);
        return;
    }
    TVNOFormRow form;
    QString error;
    if (!LoadVNOFormRow(GridDataSet->GetFieldValue(QStringLiteral("_IDFORM_")).toInt(), form, error)) {
        ShowMessageBox(QStringLiteral("Ошибка доступа к отчету!\r") + error, QStringLiteral("Открыть отчет"), MB_ICONERROR);
        return;
    }
    const QString path = WorkbookPath();
    // The file has to pass this check before an editor window is created for it.
    if (!ShellServices()->CheckSheetFile(path))
        return;
    OpenWorkbook(path, form.Descr, VNOHandTableMode(form.Code, form.IsHand));
}

void TJournalFormForm::OpenWorkbook(const QString& path, const QString& caption, bool handTable)
{
    LastEditor = OpenVNOWorkbook(this, path, caption, handTable);
}

// Opens a workbook in the table editor and returns the window the factory made. It depends on no
// journal window, so any object can be the owner.
QWidget* OpenVNOWorkbook(QObject* owner, const QString& path, const QString& caption, bool handTable)
{
    TMDIFormParams params;
    params.Owner = owner;
    params.Caption = caption;
    params.ImageIndex = ImageIndexByName(QStringLiteral("TABLEXLS"));
    // The serial number gives each editor its own name, so the same workbook can be opened in more
    // than one window.
    params.WindowName = QStringLiteral("B") + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = QStringLiteral("TableEditorForm");
    params.FileName = path;
    QWidget* window = MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params);
    // The hand-table mode is set only when the factory really returned a table editor; the cast
    // gives null for no window or another class.
    if (auto* editor = qobject_cast<TTableEditorForm*>(window))
        editor->SetHandTableMode(handTable);
    return window;
}

// Hands the window to the export route and restores the list afterwards. Order, filter and row are
// noted before the call, since the route works on the same dataset.
void TJournalFormForm::cmdOutFileExecute()
{
    if (!GridDataSet)
        return;
    // The export reads the stored rows: the pending changes are written first.
    if (GridDataSet->HasChanges() && (!MayWrite || !WriteChanges()))
        return;
    if (!UploadRoute()) {
        ShowObjectNotAvailable(QStringLiteral("Выгрузка форм отчетности"));
        return;
    }
    // The export may reorder and filter the rows; the journal's order and filter come back after it.
    const QString index = GridDataSet->ctClientDataSet1->IndexFieldNames();
    const QString filter = GridDataSet->Filter;
    const int row = CurrentRowId();
    QPointer<TJournalFormForm> self(this);
    UploadRoute()(*this);
    // The route may have closed this window or taken its dataset away. In either case there is
    // nothing left to restore.
    if (!self || !GridDataSet)
        return;
    // SetIndexFields is given its list with a leading underscore, as in the constructor, so one is
    // put before the noted names: "formdate_;id_" goes back as "_formdate_;id_".
    if (!index.isEmpty())
        GridDataSet->SetIndexFields(QLatin1Char('_') + index);
    if (GridDataSet->Filter != filter)
        GridDataSet->SetFilter(filter, QStringLiteral("and"));
    ShowRow(row);
}

// Starts the check in budget mode only, and not while another one is running. Pending changes that
// cannot be written stop it, since it would otherwise judge old values.
void TJournalFormForm::cmdCheckVNOExecute()
{
    if (!BudgetMode() || !GridDataSet || VNORatioCheckRunning())
        return;
    // The check reads the stored marks: the pending changes are written first.
    if (GridDataSet->HasChanges() && (!MayWrite || !WriteChanges()))
        return;
    if (!VNOJournalCheck())
        ShowObjectNotAvailable(QStringLiteral("Контроль показателей"));
}

// Switches the deletion mark of the current row: a marked row is offered for restoring, another
// one for deletion. Both only change the dataset; the database follows in WriteChanges. An
// exception and a false result end in the same message.
void TJournalFormForm::cmdDeleteExecute()
{
    if (!MayWrite || !Journal || !GridDataSet)
        return;
    const int rowId = CurrentRowId();
    if (rowId == 0) {
        ShowMessageBox(kEmptyJournal, QStringLiteral("Режим удаления"), MB_ICONWARNING);
        return;
    }
    bool done = true;
    try {
        if (GridDataSet->GetFieldValue(QStringLiteral("_DEL_")).toString().trimmed() == QLatin1String("1")) {
            if (ShowMessageBox(QStringLiteral("Восстановить информацию?"), QStringLiteral("Режим восстановления"),
                               MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            done = Journal->Undelete();
        } else {
            if (ShowMessageBox(QStringLiteral("Удалить информацию?"), QStringLiteral("Режим удаления"),
                               MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            // The workbook goes only once the row's removal is written ("Записать"): a removal
            // that is never written keeps its workbook.
            const QString path = WorkbookExists() ? WorkbookPath() : QString();
            // The question about the file is put only when there is one. The answer and the path
            // are kept until the row has really been marked.
            const bool dropFile = !path.isEmpty() &&
                                  ShowMessageBox(QStringLiteral("Удалить файл сформированной формы?"),
                                                 QStringLiteral("Удаление"), MB_YESNO | MB_ICONQUESTION) == IDYES;
            done = Journal->MarkDeleted(QStringLiteral("1"), true);
            // The file is noted under the row's id, by which DeleteWrittenFiles later finds out
            // whether the row is still stored.
            if (done && dropFile)
                FFilesToDelete.insert(rowId, path);
        }
    } catch (const std::exception&) {
        done = false;
    }
    if (!done)
        ShowMessageBox(QStringLiteral("Ошибка удаления информации!"), QStringLiteral("Режим удаления"), MB_ICONERROR);
    ctDBGrid->SyncFromDataSet();
}

// Stores the pending changes and then removes the workbooks that were waiting for it. With nothing
// pending it returns true, so callers may use it as "everything is stored"; during a calculation
// it returns false without a message.
bool TJournalFormForm::WriteChanges()
{
    if (!GridDataSet || Calculating())
        return false;
    if (!MayWrite) {
        ShowMessageBox(QStringLiteral("Вы не имеете прав изменения информации!"), QStringLiteral("Права доступа"),
                       MB_ICONERROR);
        return false;
    }
    if (!GridDataSet->HasChanges())
        return true;
    // A failed write keeps the changes for another try, and the workbooks of the rows still stored.
    const bool written = GridDataSet->ApplyUpdates(false) && !GridDataSet->HasChanges();
    // Runs after a failed write too: part of the removals may have gone through, and each noted
    // row is looked up on its own.
    DeleteWrittenFiles();
    ctDBGrid->SyncFromDataSet();
    return written;
}

// Goes through the noted workbooks and deletes those whose rows are no longer stored. The others
// stay noted for the next write.
void TJournalFormForm::DeleteWrittenFiles()
{
    QStringList kept;
    for (auto it = FFilesToDelete.begin(); it != FFilesToDelete.end();) {
        TVNOJournalRow row;
        // A row that is still stored keeps its workbook until its removal is written.
        if (LoadVNOJournalRow(it.key(), row)) {
            ++it;
            continue;
        }
        // A file that has already gone counts as deleted. One that exists but cannot be removed is
        // collected for a single message after the loop.
        if (QFile::exists(it.value()) && !QFile::remove(it.value()))
            kept << it.value();
        // The entry goes even if its file could not be removed, so the user is told once and no
        // further attempt is made. erase() returns the next entry, which is why the loop header
        // has no step.
        it = FFilesToDelete.erase(it);
    }
    if (!kept.isEmpty())
        ShowMessageBox(QStringLiteral("Не удалось удалить файл сформированной формы:\r") + kept.join(QLatin1Char('\r')),
                       QStringLiteral("Удаление"), MB_ICONERROR);
}

// Does nothing while changes are pending, so that rereading cannot disturb them.
void TJournalFormForm::cmdRefreshExecute()
{
    if (GridDataSet && !GridDataSet->HasChanges())
        ShowRow(CurrentRowId());
}

// Without an installed print hook the command has no effect.
void TJournalFormForm::cmdPrintExecute()
{
    if (GridPrintHook())
        GridPrintHook()(this);
}

// ---------------------------------------------------------------------------------------------
// Filters and order

QString TJournalFormForm::BuildBaseFilter()
{
    if (!Journal)
        return {};
    // Building the filter also renews the window's title, so the caption follows the chosen legal
    // entity whenever a filter is set.
    setWindowTitle(TAccountingListForm::CaptionForLegalEntity(windowTitle(), Journal->LegalEntityFilter));
    return TAccountingListForm::LegalEntityConditions(Journal->LegalEntityFilter, Journal->SectorFilter);
}

// Applies the given condition together with the legal entity and sector filter. "A=1" with a base
// of "B=2" becomes "A=1 and B=2", and an empty condition leaves the base alone. No brackets are
// added, so a condition containing "or" has to bring its own.
void TJournalFormForm::SetListFilter(const QString& condition)
{
    if (!GridDataSet)
        return;
    const QString base = BuildBaseFilter();
    QString filter = condition;
    if (!base.isEmpty())
        filter = filter.isEmpty() ? base : filter + QStringLiteral(" and ") + base;
    // Filtering can move the cursor, so the row is noted first and looked up afterwards. If the
    // new filter hides it, the cursor stays where the filter left it.
    const int row = CurrentRowId();
    GridDataSet->SetFilter(filter, QStringLiteral("and"));
    if (row > 0)
        GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(row)));
    ctDBGrid->SyncFromDataSet();
}

void TJournalFormForm::cmdGetURLExecute()
{
    if (!Journal)
        return;
    // The choice is stored in the journal, where BuildBaseFilter reads it. The list is then
    // filtered by legal entity and sector alone, so an earlier quick filter condition is dropped.
    Journal->LegalEntityFilter =
        uJournalDocForm::ChooseFilterValue(QStringLiteral("ВСЕ ЮРИДИЧЕСКИЕ ЛИЦА=-1"), QStringLiteral("URLDataSet"),
                                           QStringLiteral("ЮР.ЛИЦА НЕ ОПРЕДЕЛЕНЫ=-2"), QStringLiteral("Выбрать юридическое лицо"));
    SetListFilter();
}

void TJournalFormForm::cmdGetUAExecute()
{
    if (!Journal)
        return;
    Journal->SectorFilter = uJournalDocForm::ChooseFilterValue(QStringLiteral("ВСЕ СЕКТОРЫ=-1"), QStringLiteral("UADataSet"),
                                                               QStringLiteral("СЕКТОР НЕ ОПРЕДЕЛЕН=-2"),
                                                               QStringLiteral("Выбрать сектор"));
    SetListFilter();
}

// Filters by the selected cell. No selected column or an empty condition leaves the current filter
// as it is.
void TJournalFormForm::cmdFilterQuickExecute()
{
    cds::Field* f = ctDBGrid->SelectedField();
    if (!f || !GridDataSet)
        return;
    const QString condition = TAccountingListForm::QuickFilterCondition(GridDataSet, f->FieldName());
    if (!condition.isEmpty())
        SetListFilter(condition);
}

// Removes the user's condition only; the chosen legal entity and sector still limit the list.
void TJournalFormForm::cmdClearFilterExecute()
{
    SetListFilter();
}

void TJournalFormForm::cmdFilterExecute()
{
    BaseFilter = BuildBaseFilter();
    ShowFilterForm();
}

// BaseFilter is rebuilt before the inherited method runs, so that it matches the legal entity and
// sector set at this moment.
void TJournalFormForm::ApplyFilter()
{
    BaseFilter = BuildBaseFilter();
    TCustomMDIGridForm::ApplyFilter();
    ctDBGrid->SyncFromDataSet();
}

// Turns a grid column into the key to sort by. "IDDESCR_URL_" and "IDCODE_URL_" both give "_URL_",
// the underlying column, and "FORMNUM_" gives "_FORMNUM_". An empty name gives an empty key, which
// SortByColumn takes as "do not sort".
QString TJournalFormForm::SortKeyOf(const QString& fieldName)
{
    const QString name = fieldName.trimmed().toUpper();
    if (name.isEmpty())
        return {};
    for (const QLatin1String prefix : {QLatin1String("IDCODE_"), QLatin1String("IDDESCR_")})
        if (name.startsWith(prefix) && name.size() > prefix.size())
            return QLatin1Char('_') + name.mid(prefix.size());
    // A time column is preceded by the date, since the time alone would mix the rows of different
    // days: "FORMTIME_" gives "_INPDATE_;FORMTIME_".
    if (name.contains(QLatin1String("FORMTIME_")) || name.contains(QLatin1String("INPTIME_")))
        return QStringLiteral("_INPDATE_;") + name;
    return QLatin1Char('_') + name;
}

// Orders the rows by a column and keeps the cursor on its row, which moves to another place in the
// new order.
void TJournalFormForm::SortByColumn(int index)
{
    cds::Field* field = ctDBGrid->FieldOfIndex(index);
    if (!field || !GridDataSet)
        return;
    const QString key = SortKeyOf(field->FieldName());
    if (key.isEmpty())
        return;
    const int row = CurrentRowId();
    GridDataSet->SetIndexFields(key);
    if (row > 0)
        GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(row)));
    // This is the inherited handler that SetUpActions took off the signal; it is called once here,
    // after the order has been set.
    ctDBGridTitleClick(index);
    ctDBGrid->SyncFromDataSet();
}

void TJournalFormForm::cmdSortingExecute()
{
    SortByColumn(ctDBGrid->SelectedIndex());
}

// ---------------------------------------------------------------------------------------------
// Marks, command states and closing

bool TJournalFormForm::ToggleFlagField()
{
    // Switches a mark between "0" and "1" in the selected cell. False means that nothing was
    // switched or that the write that followed failed.
    if (!MayWrite || Calculating() || !GridDataSet || GridDataSet->ctClientDataSet1->ReadOnly() || CurrentRowId() == 0)
        return false;
    cds::Field* f = ctDBGrid->SelectedField();
    // Only one-character text fields stored with the row and listed in ToggleFields can be
    // switched, which leaves out calculated and lookup columns.
    if (!f || f->DataType() != cds::FieldType::String || f->Size() != 1 || f->Kind() != cds::FieldKind::Data ||
        !ToggleFields.contains(QLatin1Char('[') + f->FieldName() + QLatin1Char(']')))
        return false;
    const bool on = f->AsString().trimmed() == QLatin1String("1");
    // Turning a mark on needs a live row with its workbook; the forms 125 and 169R export their
    // data rows, with or without one.
    if (!on) {
        if (GridDataSet->GetFieldValue(QStringLiteral("_DEL_")).toString().trimmed() == QLatin1String("1")) {
            ShowMessageBox(QStringLiteral("Форма помечена на удаление!"), QStringLiteral("Выгружать нельзя"), MB_ICONWARNING);
            return false;
        }
        // A missing workbook can be forgiven only for ISOUT_, and only for forms that
        // VNOAsksBeforeRebuild does not name. The form's row is read just in that case. Turning a
        // mark off skips all these checks.
        bool present = WorkbookExists();
        if (!present && f->FieldName() == QLatin1String("ISOUT_")) {
            TVNOFormRow form;
            QString error;
            present = LoadVNOFormRow(GridDataSet->GetFieldValue(QStringLiteral("_IDFORM_")).toInt(), form, error) &&
                      !VNOAsksBeforeRebuild(form.Code);
        }
        if (!present) {
            ShowMessageBox(QStringLiteral("Для этой формы нет сформированного файла!"), QStringLiteral("Выгружать нельзя"),
                           MB_ICONWARNING);
            return false;
        }
    }
    // Has to be noted before the edit, because after Post the dataset has a change in any case and
    // the earlier state can no longer be told.
    const bool hadChanges = GridDataSet->HasChanges();
    GridDataSet->Edit();
    f->SetValue(on ? QStringLiteral("0") : QStringLiteral("1"));
    if (!GridDataSet->Post())
        return false;
    ctDBGrid->SyncFromDataSet();
    // A mark alone is written at once; beside other changes it waits for "Записать".
    return hadChanges || WriteChanges();
}

// Brings the commands in line with the window's state on each idle call. All are first switched
// together and then narrowed one by one, so a command not named below stays enabled when nothing
// is running.
void TJournalFormForm::ApplicationEvents1Idle()
{
    TCustomMDIGridForm::ApplicationEvents1Idle();
    // While the find dialog is open the commands wait for it.
    if (IsFindShown) {
        for (QAction* a : ctActionManager->findChildren<QAction*>())
            a->setEnabled(false);
        return;
    }
    const bool running = Calculating();
    const bool changes = GridDataSet && GridDataSet->HasChanges();
    const bool row = CurrentRowId() != 0;
    const bool free = !changes && !running;
    // While a form is computed only "Отмена" acts.
    for (QAction* a : ctActionManager->findChildren<QAction*>())
        a->setEnabled(!running);
    cmdIsBreak->setEnabled(running);
    if (running)
        return;
    // The inherited write command already reflects whether there is something to write; the user's
    // right is added to that.
    cmdWrite->setEnabled(cmdCustomGridWrite->isEnabled() && MayWrite);
    cmdAddElement->setEnabled(free && MayWrite);
    cmdEdit->setEnabled(free && row);
    cmdCopy->setEnabled(free && row && MayWrite);
    // Deleting is allowed beside pending changes, unlike editing and copying, so several rows can
    // be marked before one write.
    cmdDelete->setEnabled(row && MayWrite);
    // Del edits the cell while its editor is open.
    cmdDelete->setShortcut(ctDBGrid->IsEditing() ? QKeySequence() : QKeySequence(Qt::Key_Delete));
    cmdOpenForm->setEnabled(WorkbookExists());
    bool build = MayWrite && row && !changes;
    // With OrgType 2, a form that asks before a rebuild cannot be computed again while its
    // workbook exists. The conditions are ordered so that the form's row is read only when the
    // answer depends on it.
    if (build && OrgType == 2 && WorkbookExists()) {
        TVNOFormRow form;
        QString error;
        build = LoadVNOFormRow(GridDataSet->GetFieldValue(QStringLiteral("_IDFORM_")).toInt(), form, error) &&
                !VNOAsksBeforeRebuild(form.Code);
    }
    cmdGetReport->setEnabled(build);
    // The grid takes the focus back unless the bottom panel or the grid's editor holds it.
    if (isActiveWindow()) {
        QWidget* focus = QApplication::focusWidget();
        // The last condition limits this to a focus inside the window, so a control elsewhere in
        // the program keeps its focus. With no focus at all the grid takes it.
        if (!focus || (!ctPanelBottom->isAncestorOf(focus) && focus != ctPanelBottom && !ctDBGrid->isAncestorOf(focus) &&
                       focus != ctDBGrid && isAncestorOf(focus)))
            ctDBGrid->setFocus();
    }
}

bool TJournalFormForm::FormCloseQuery()
{
    // A running calculation keeps its window.
    if (Calculating())
        return false;
    // Asked only of a user who may write. A false answer from AskToSaveChanges keeps the window
    // open with its changes.
    if (MayWrite && GridDataSet && GridDataSet->HasChanges()) {
        if (!AskToSaveChanges(true, [this] { return WriteChanges(); }))
            return false;
    }
    // Changes that were not written go with the window, and the workbooks of their rows stay.
    if (GridDataSet && GridDataSet->HasChanges())
        GridDataSet->CancelUpdates();
    FFilesToDelete.clear();
    return TCustomMDIGridForm::FormCloseQuery();
}

// Registers the window under the name that TJournalForm::ShowForm looks for, so it has to run
// before the journal is first shown. The owner passed in has to be the journal aggregate, as the
// constructor casts it to TJournalForm.
void TJournalFormForm::Install()
{
    MDIFormFactory().Register(QStringLiteral("TJournalFormForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TJournalFormForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}
