/*
 * Shows one reference book as a list with a folder tree beside it and lets the user browse, edit,
 * filter, find, choose and move rows. The constructor builds the widgets and actions, then the
 * set-up of the book picks icons, the starting folder, filters and buttons. Cursor and data
 * signals, and the idle handler, recompute the state of the current row, on which the enabling of
 * commands and the meaning of keys depend. Keys, drags and drops reach the window through one
 * event filter. In choice mode the window takes part in a shared list of selection windows, of
 * which only the newest may choose.
 */
#include "windows/references/uReferenceForm.h"

#include "shell/mdi/uFlowLayout.h"

#include "windows/references/uRefFormCommon.h"
#include "windows/references/uAlgorithmTarget.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uImages.h"
#include "platform/cds/uCdsTableModel.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAboutAccountForm.h"
#include "windows/references/uAddIFinForm.h"
#include "windows/references/uDataTableForm.h"
#include "core/data/uDataContext.h"
#include "windows/references/uRefFilterPanel.h"
#include "windows/references/uRefRelatedBooks.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uObjectOpeners.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/DBSTreeView.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

namespace uReferenceForm {

// Matched as a prefix, so every chart whose key starts this way counts, the budget chart with its
// longer key included.
const QString kChartPrefix = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");

// The services object must exist by the time a window is set up, as it is used here without a
// test.
bool IsSupervisor()
{
    return ReferenceServices()->HasFullRights();
}

}  // namespace uReferenceForm

using namespace RefFormCommon;
using namespace uReferenceForm;

// Widgets and actions are created before SetUpBook, which fills and hides them. A window without a
// book or without its data set stops after the widgets, with no list behind it.
TReferenceForm::TReferenceForm(TReferenceCustom* book, const QString& caption, QWidget* parent)
    : TCustomMDIGridForm(book, caption, book ? book->WindowIcon : -1, book ? book->WindowName : QString(),
                         book ? book->WindowSettingsName : QString(), QString(), 0, parent)
    , Book(book)
{
    // Closing the window destroys it, and the destructor then saves the settings and lets go of
    // the book.
    setAttribute(Qt::WA_DeleteOnClose);
    // The tree left of the grid, the description line below them.
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    // The base class has already placed the grid in this layout; it is taken out first so that it
    // can go into the splitter next to the tree.
    main->removeWidget(ctDBGrid);
    ctSplitter = new QSplitter(Qt::Horizontal, ctPanelMain);
    ctSplitter->setObjectName(QStringLiteral("ctSplitter"));
    ctTreeView = new TDBSTreeView(ctSplitter);
    ctTreeView->setObjectName(QStringLiteral("ctTreeView"));
    ctTreeView->DataField = QStringLiteral("DESCR_");
    ctTreeView->setIndentation(21);
    ctTreeView->setHeaderHidden(true);
    // (narrowed to a strip of 2 pixels when the user keeps the books' trees closed)
    ctTreeView->setMinimumWidth(2);
    ctSplitter->addWidget(ctTreeView);
    ctSplitter->addWidget(ctDBGrid);
    // Only the grid, at index 1, takes up extra width, so the tree keeps its size when the window
    // is resized.
    ctSplitter->setStretchFactor(1, 1);
    main->addWidget(ctSplitter, 1);
    ctPanelDescr = new QLabel(ctPanelMain);
    ctPanelDescr->setObjectName(QStringLiteral("ctPanelDescr"));
    ctPanelDescr->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ctPanelDescr->setFrameShape(QFrame::StyledPanel);
    main->addWidget(ctPanelDescr);

    // The title clicks sort by the book's rules; the find dialog searches the window's way.
    disconnect(ctDBGrid, &TDnDBGrid::TitleClicked, this, &TCustomMDIGridForm::ctDBGridTitleClick);
    // The base's handler was disconnected just before; with both connected, one title click would
    // sort twice.
    connect(ctDBGrid, &TDnDBGrid::TitleClicked, this, &TReferenceForm::SortByColumn);
    disconnect(ctFindDialog, &TDnFindDialog::Find, this, &TCustomMDIGridForm::ctFindDialogFind);
    connect(ctFindDialog, &TDnFindDialog::Find, this, [this] {
        FindText = ctFindDialog->FindText();
        // The dialog's Tag is a one-time mark: 1 asks for a search from the top. It is read and
        // cleared before the search, so that the next Find goes on from the current row.
        const bool fromTop = ctFindDialog->Tag == 1;
        ctFindDialog->Tag = 0;
        FindInList(FindText, ctFindDialog->Down() || ctFindDialog->HideUpDown(), ctFindDialog->MatchCase(),
                   ctFindDialog->WholeWord(), fromTop);
    });
    // A double click opens (or chooses) the row and F2 writes; a cell is edited after Enter or the
    // keypad's "+" (the window's keys).
    ctDBGrid->SetCellEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order decides what a double click does: switching an access right comes first, then
    // handing a code to a waiting algorithm form (first column only), and only when neither takes
    // it is the row opened.
    connect(ctDBGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (Key(Book) == QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА") && ToggleAccessRight())
            return;
        // A variable or an algorithm picked into the algorithm form that waits for it.
        if (index.column() == 0 && Book && Book->MainDataSet
            && AlgorithmTarget::Pick(Key(Book), Book->MainDataSet->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed()))
            return;
        OpenCurrentRow(false);
    });
    // The node that is already current is skipped, so a double click on it does not select the
    // same group again.
    connect(ctTreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (node != CurrentNode)
            SelectTreeGroup(node);
    });

    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    // The action is added to the window because a shortcut works only while its action belongs to
    // a widget, here the window and its children. The object name matters too: SetUpButtons builds
    // the button's name from it.
    auto makeAction = [this](const char* name, const QString& text, const QKeySequence& keys = {}) {
        auto* a = new QAction(text, ctActionManager);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(a);
        return a;
    };
    cmdAddElement = makeAction("cmdAddElement", QStringLiteral("Новый элемент"), QKeySequence(Qt::Key_Insert));
    cmdAddDirectory = makeAction("cmdAddDirectory", QStringLiteral("Новая группа"), QKeySequence(Qt::CTRL | Qt::Key_F9));
    cmdEdit = makeAction("cmdEdit", QStringLiteral("Изменить"), QKeySequence(Qt::Key_F4));
    cmdView = makeAction("cmdView", QStringLiteral("Просмотр"));
    cmdCopy = makeAction("cmdCopy", QStringLiteral("Копировать строку"), QKeySequence(Qt::Key_F9));
    // It has no shortcut of its own, because the Delete key means different things by cell and
    // state; HandleReferenceKey decides that.
    cmdDelete = makeAction("cmdDelete", QStringLiteral("Удалить/отменить удаление"));
    cmdWrite = makeAction("cmdWrite", QStringLiteral("Записать"), QKeySequence(Qt::Key_F2));
    cmdFilter = makeAction("cmdFilter", QStringLiteral("Установить фильтр"));
    cmdClearFilter = makeAction("cmdClearFilter", QStringLiteral("Отменить фильтр"));
    cmdSorting = makeAction("cmdSorting", QStringLiteral("Сортировать"));
    cmdColumnsSetup = makeAction("cmdColumnsSetup", QStringLiteral("Настроить колонки"));
    cmdListMode = makeAction("cmdListMode", QStringLiteral("Режим вывода списка"));
    cmdListMode->setCheckable(true);
    cmdFindInTree = makeAction("cmdFindInTree", QStringLiteral("Найти в дереве"));
    cmdFind = makeAction("cmdFind", QStringLiteral("Искать"), QKeySequence(Qt::CTRL | Qt::Key_F7));
    cmdFindNext = makeAction("cmdFindNext", QStringLiteral("Повторить поиск"), QKeySequence(Qt::Key_F7));
    cmdFindCustom = makeAction("cmdFindCustom", QStringLiteral("Искать с продолжением"), QKeySequence(Qt::SHIFT | Qt::Key_F7));
    cmdRefresh = makeAction("cmdRefresh", QStringLiteral("Обновить"), QKeySequence(Qt::Key_F12));
    cmdChoose = makeAction("cmdChoose", QStringLiteral("Выбрать"));
    cmdExit = makeAction("cmdExit", QStringLiteral("Закрыть"));
    cmdOpenSubordinated = makeAction("cmdOpenSubordinated", QStringLiteral("Открыть подчиненный"));
    cmdDataTable = makeAction("cmdDataTable", QStringLiteral("Данные"));
    connect(cmdDataTable, &QAction::triggered, this, &TReferenceForm::cmdDataTableExecute);
    cmdAboutAction = makeAction("cmdAboutAction", QStringLiteral("Описание"));
    connect(cmdAboutAction, &QAction::triggered, this, &TReferenceForm::cmdAboutActionExecute);
    cmdAddIFin = makeAction("cmdAddIFin", QStringLiteral("Добавить ИФ"));
    connect(cmdAddIFin, &QAction::triggered, this, &TReferenceForm::cmdAddIFinExecute);
    cmdFilterQuick = makeAction("cmdFilterQuick", QStringLiteral("Быстрый фильтр"));
    connect(cmdFilterQuick, &QAction::triggered, this, &TReferenceForm::cmdFilterQuickExecute);
    cmdCheckWidthColumn = makeAction("cmdCheckWidthColumn", QStringLiteral("Авторазмер колонок"), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    connect(cmdCheckWidthColumn, &QAction::triggered, this, &TReferenceForm::cmdCheckWidthColumnExecute);
    cmdSaveKAG = makeAction("cmdSaveKAG", QStringLiteral("Выгрузить в файл"));
    connect(cmdSaveKAG, &QAction::triggered, this, &TReferenceForm::cmdSaveKAGExecute);
    cmdPrint = makeAction("cmdPrint", QStringLiteral("Печать"), QKeySequence(Qt::Key_F5));
    connect(cmdPrint, &QAction::triggered, this, [this] {
        if (BookPrintHook())
            BookPrintHook()(this);
    });
    // The grid's printing of the list windows (its key Shift+F5 is the base's).
    cmdPrintGrid = makeAction("cmdPrintGrid", QStringLiteral("Печать таблицы"));
    // This only passes the trigger on to the base's print action, so both ways of printing the
    // grid run the same code.
    connect(cmdPrintGrid, &QAction::triggered, cmdCustomPrint, &QAction::trigger);
    cmdOpenInformationFile = makeAction("cmdOpenInformationFile", QStringLiteral("Открыть файл"));
    connect(cmdOpenInformationFile, &QAction::triggered, this, &TReferenceForm::cmdOpenInformationFileExecute);
    cmdFillReference = makeAction("cmdFillReference", QStringLiteral("Заполнить"));
    connect(cmdFillReference, &QAction::triggered, this, &TReferenceForm::cmdFillReferenceExecute);
    // The actions are appended in the order of Commands(), and SetUpButtons relies on equal
    // indexes in both lists.
    for (const RefRelatedBooks::TRelatedBook& related : RefRelatedBooks::Commands()) {
        QAction* a = makeAction(related.Action.toLatin1().constData(), related.Caption);
        const QString name = related.Action;
        connect(a, &QAction::triggered, this, [this, name] { cmdOpenRefExecute(name); });
        RelatedBookActions << a;
    }
    cmdOpenReference = makeAction("cmdOpenReference", QStringLiteral("Открыть"));
    connect(cmdOpenReference, &QAction::triggered, this, &TReferenceForm::cmdOpenReferenceExecute);
    connect(cmdOpenSubordinated, &QAction::triggered, this, &TReferenceForm::cmdOpenSubordinatedExecute);
    cmdAbout = makeAction("cmdAbout", QStringLiteral("Описание"));
    connect(cmdAbout, &QAction::triggered, this, [this] {
        TAppConsole* console = AppConsole();
        if (TAppConsoleForm* main = AppConsoleForm(); main && console && Book)
            main->cmdHelpExecute(1, quintptr(console->HelpContextByKind(Key(Book))), true);
    });
    cmdOpenCheckReference = makeAction("cmdOpenCheckReference", QStringLiteral("Контр. соотношения"));
    connect(cmdOpenCheckReference, &QAction::triggered, this,
            [] { OpenReferenceElement(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_КОНТР_СООТН"), 0, false); });
    cmdOpenCurCurs = makeAction("cmdOpenCurCurs", QStringLiteral("Курсы валют"));
    connect(cmdOpenCurCurs, &QAction::triggered, this, &TReferenceForm::cmdOpenCurCursExecute);
    cmdOpenJe = makeAction("cmdOpenJe", QStringLiteral("Отчет"));
    connect(cmdOpenJe, &QAction::triggered, this, &TReferenceForm::cmdOpenJeExecute);
    cmdFLCard = makeAction("cmdFLCard", QStringLiteral("ФЛ"), QKeySequence(Qt::Key_F8));
    connect(cmdFLCard, &QAction::triggered, this, &TReferenceForm::cmdFLCardExecute);
    cmdInsDog = makeAction("cmdInsDog", QStringLiteral("Новый договор"));
    connect(cmdInsDog, &QAction::triggered, this, &TReferenceForm::cmdInsDogExecute);
    cmdCompareShablon = makeAction("cmdCompareShablon", QStringLiteral("Заполнить"));
    cmdCompareShablon->setToolTip(QStringLiteral("Заполнить на основе шаблона"));
    connect(cmdCompareShablon, &QAction::triggered, this, &TReferenceForm::cmdCompareShablonExecute);
    cmdSetAmGroup = makeAction("cmdSetAmGroup", QStringLiteral("Проставить ам. группы"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    connect(cmdSetAmGroup, &QAction::triggered, this, &TReferenceForm::cmdSetAmGroupExecute);
    cmdSetFormFilter = makeAction("cmdSetFormFilter", QStringLiteral("Фильтр"));
    // In the panel filter calls of these commands the first argument is true for a reset and false
    // for applying the panel. The second is false here and true in SetUpBook, where the filter is
    // applied for the first time.
    connect(cmdSetFormFilter, &QAction::triggered, this, [this] { ApplyStaffFilter(false, false); });
    cmdClearFormFilter = makeAction("cmdClearFormFilter", QStringLiteral("Сброс"));
    connect(cmdClearFormFilter, &QAction::triggered, this, [this] { ApplyStaffFilter(true, false); });
    cmdSetFormKRFilter = makeAction("cmdSetFormKRFilter", QStringLiteral("Фильтр КР"));
    connect(cmdSetFormKRFilter, &QAction::triggered, this, [this] { ApplyPayrollCardFilter(false, false); });
    cmdClearFormKRFilter = makeAction("cmdClearFormKRFilter", QStringLiteral("Сброс КР"));
    connect(cmdClearFormKRFilter, &QAction::triggered, this, [this] { ApplyPayrollCardFilter(true, false); });
    cmdSetFormRDFilter = makeAction("cmdSetFormRDFilter", QStringLiteral("Фильтр РД"));
    connect(cmdSetFormRDFilter, &QAction::triggered, this, [this] { ApplyContractRegisterFilter(false, false); });
    cmdClearFromRDFilter = makeAction("cmdClearFromRDFilter", QStringLiteral("Сброс РД"));
    connect(cmdClearFromRDFilter, &QAction::triggered, this, [this] { ApplyContractRegisterFilter(true, false); });
    cmdSetFormVNOFilter = makeAction("cmdSetFormVNOFilter", QStringLiteral("ВНО фильтр"));
    connect(cmdSetFormVNOFilter, &QAction::triggered, this, [this] { ApplyReportFormFilter(false, false); });
    cmdConvertElement = makeAction("cmdConvertElement", QStringLiteral("Папка <-> элемент"));
    connect(cmdConvertElement, &QAction::triggered, this, &TReferenceForm::cmdConvertElementExecute);

    // The quick find: an edit over the grid's searched column, hidden until typed into.
    ctEditQFind = new QLineEdit(ctPanelMain);
    ctEditQFind->setObjectName(QStringLiteral("ctEditQFind"));
    ctEditQFind->hide();
    // The edit's key presses go to QuickFindKey by way of eventFilter.
    ctEditQFind->installEventFilter(this);
    // The subordinate books offered for a choice: Enter or a double click opens one, leaving hides it.
    ctSubordinateListBox = new QListWidget(this);
    ctSubordinateListBox->setObjectName(QStringLiteral("ctSubordinateListBox"));
    ctSubordinateListBox->setFrameShape(QFrame::NoFrame);
    ctSubordinateListBox->hide();
    // Watched for the loss of focus, on which eventFilter hides the list.
    ctSubordinateListBox->installEventFilter(this);
    connect(ctSubordinateListBox, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { OpenChosenSubordinate(ctSubordinateListBox->row(item)); });
    // Rows are dragged from the grid onto the tree's folders.
    ctDBGrid->viewport()->installEventFilter(this);
    // Without tracking, move events come only while a button is pressed, and the cell's tool tip
    // needs them with no button held.
    ctDBGrid->viewport()->setMouseTracking(true);
    ctTreeView->setAcceptDrops(true);
    ctTreeView->viewport()->setAcceptDrops(true);
    // Drag and drop events arrive at the viewport rather than at the tree itself, so that is where
    // they are caught.
    ctTreeView->viewport()->installEventFilter(this);
    // The list commands on the grid's pop-up menu.
    ctDBGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    ctDBGrid->addActions({cmdFilterQuick, cmdClearFilter, cmdFilter, cmdRefresh, cmdFind, cmdFindNext, cmdFindInTree,
                          cmdListMode, cmdColumnsSetup, cmdCheckWidthColumn, cmdConvertElement, cmdPrint, cmdPrintGrid, cmdAbout});

    // The number passed to OpenElement selects the mode: 4 for a new element, 3 for a new group, 2
    // for viewing and 5 for a copy.
    connect(cmdAddElement, &QAction::triggered, this, [this] { OpenElement(4); });
    connect(cmdAddDirectory, &QAction::triggered, this, [this] { OpenElement(3); });
    connect(cmdEdit, &QAction::triggered, this, &TReferenceForm::cmdEditExecute);
    connect(cmdView, &QAction::triggered, this, [this] { OpenElement(2); });
    connect(cmdCopy, &QAction::triggered, this, [this] { OpenElement(5); });
    connect(cmdDelete, &QAction::triggered, this, &TReferenceForm::cmdDeleteExecute);
    connect(cmdWrite, &QAction::triggered, this, &TReferenceForm::cmdWriteExecute);
    connect(cmdFilter, &QAction::triggered, this, &TCustomMDIGridForm::ShowFilterForm);
    connect(cmdClearFilter, &QAction::triggered, this, &TReferenceForm::cmdClearFilterExecute);
    // Sorts by the column the cursor is in, through the same method as a click on a title.
    connect(cmdSorting, &QAction::triggered, this, [this] { SortByColumn(ctDBGrid->SelectedIndex()); });
    connect(cmdColumnsSetup, &QAction::triggered, this, &TCustomMDIGridForm::SetupGridColumns);
    connect(cmdListMode, &QAction::triggered, this, &TReferenceForm::cmdListModeExecute);
    connect(cmdFindInTree, &QAction::triggered, this, &TReferenceForm::cmdFindInTreeExecute);
    // Both find commands share the dialog and put the last searched text back into it. They differ
    // in the direction choice: where it is hidden, the Find handler searches downwards.
    auto openFind = [this](bool withDirection) {
        ctFindDialog->SetHideUpDown(!withDirection);
        ctFindDialog->SetFindText(FindText);
        CanClose = false;
        ctFindDialogShow();
        ctFindDialog->show();
    };
    connect(cmdFind, &QAction::triggered, this, [openFind] { openFind(false); });
    connect(cmdFindCustom, &QAction::triggered, this, [openFind] { openFind(true); });
    connect(cmdFindNext, &QAction::triggered, this, &TReferenceForm::cmdFindNextExecute);
    connect(cmdRefresh, &QAction::triggered, this, &TReferenceForm::cmdRefreshExecute);
    connect(cmdChoose, &QAction::triggered, this, &TReferenceForm::cmdChooseExecute);
    connect(cmdExit, &QAction::triggered, this, &QWidget::close);
    // The base's write and close buttons carry the window's own commands.
    disconnect(ctBitBtnOK, &QPushButton::clicked, nullptr, nullptr);
    disconnect(ctBitBtnCancel, &QPushButton::clicked, nullptr, nullptr);
    // Everything connected to the clicks was removed first, so a click runs only the window's
    // command. The actions are triggered rather than their methods called, so a disabled action
    // does nothing.
    connect(ctBitBtnOK, &QPushButton::clicked, cmdWrite, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdExit, &QAction::trigger);

    if (!Book || !Book->MainDataSet)
        return;
    // The window cannot outlive its book: when the book is destroyed from elsewhere, the window
    // goes as well. The deletion is deferred because the signal may arrive in the middle of the
    // window's own work.
    connect(Book, &QObject::destroyed, this, [this] { deleteLater(); });
    SetUpBook();
}

// In choice mode the book is not deleted here, only the window's name leaves the list of selection
// windows. Otherwise the window is the one to release the book, and it does so through
// deleteLater, after the destructor has ended.
TReferenceForm::~TReferenceForm()
{
    SaveFormSettings();
    if (TReferenceServices* services = ReferenceServices(); InChoiceMode())
        services->SelectionWindows.removeAll(objectName());
    else if (Book)
        Book->deleteLater();
}

// Installs the factory through which a book gets its window, so it has to run before the first
// book is opened. The factory's window has no parent and is freed when it closes.
void TReferenceForm::Register()
{
    TDataTableForm::Register();
    TAboutAccountForm::Register();
    TAddIFinForm::Register();
    SetReferenceFormFactory([](TReferenceCustom* book, const QString& caption) -> QWidget* {
        auto* form = new TReferenceForm(book, caption);
        form->ShowInMainWindow();
        return form;
    });
}

// The hook is returned by reference so that the printing code can assign it. While it is empty,
// the print command does nothing.
std::function<void(TReferenceForm*)>& TReferenceForm::BookPrintHook()
{
    static std::function<void(TReferenceForm*)> hook;
    return hook;
}

bool TReferenceForm::IsChart() const
{
    return Key(Book).startsWith(kChartPrefix);
}

bool TReferenceForm::InChoiceMode() const
{
    return Book && Book->ChoiceMode;
}

bool TReferenceForm::ListMode() const
{
    return Book && Book->ListMode;
}

// The order of the steps matters. List mode is settled before the starting folder is looked for,
// the folder before the list is built, and the panel before its filter runs. The cursor is placed
// after the filters, and the buttons come last, when the state of the book is known.
void TReferenceForm::SetUpBook()
{
    TDnDataSet* set = Book->MainDataSet;
    // The book's own list mode is replaced here, before any of the later steps asks ListMode().
    if (InChoiceMode())
        Book->ListMode = Book->ListModeOnChoice;
    cmdWrite->setEnabled(false);
    Chosen = false;
    QuickFilter.clear();
    FindText.clear();

    // The icon names are set in layers, and a later match overrides an earlier one: first the
    // defaults, then those of enumerations, then two particular books, and last the charts of
    // accounts with a full set of their own.
    IconGroup = QStringLiteral("DIRCLOSE");
    IconGroupOpen = QStringLiteral("DIROPEN");
    IconElement = QStringLiteral("ELEMENT");
    IconGroupDeleted = QStringLiteral("DIRDEL");
    IconElementDeleted = QStringLiteral("ELEMENTDEL");
    const QString key = Key(Book);
    if (Book->IsEnumeration) {
        IconElement = QStringLiteral("ENUMERATOR");
        IconElementDeleted = QStringLiteral("ENUMERATORDEL");
    }
    if (key == QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ") || key == QStringLiteral("СПРАВОЧНИК.СУБКОНТО")) {
        IconElement = QStringLiteral("ENUM");
        IconElementDeleted = QStringLiteral("ENUMDEL");
    }
    if (IsChart()) {
        IconGroup = QStringLiteral("ACTDIRCLOSE");
        IconGroupOpen = QStringLiteral("ACTDIROPEN");
        IconElement = QStringLiteral("ACTELEMENT");
        IconGroupDeleted = QStringLiteral("ACTDIRDEL");
        IconElementDeleted = QStringLiteral("ACTELEMENTDEL");
    }

    // Folder 0 at level 0 is the top of the book, and it stays so when the element to show is not
    // found.
    CurrentGroupID = 0;
    GroupLevel = 0;
    // The window opens on the group of the element to show.
    if (!ListMode() && (Book->SelectedId != -1 || !Book->InitialCode.isEmpty())) {
        // A separate object looks up the parent, so the window's own data set gets no condition
        // from this search. An id takes precedence over a code. For an element whose PARENT_ is
        // 15, with folder 15 at level 2, the window opens with CurrentGroupID 15 and GroupLevel 2.
        std::unique_ptr<TReference> probe(new TReference(nullptr, key, QString(), false, false));
        if (probe->IsReady()) {
            if (Book->SelectedId != -1)
                probe->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(Book->SelectedId)), QStringLiteral("="),
                                         QStringLiteral("and"), true);
            else
                probe->AddFieldCondition(QStringLiteral("_CODE_"), cds::Value(Book->InitialCode), QStringLiteral("="),
                                         QStringLiteral("and"), true);
            if (probe->MainDataSet->ctClientDataSet1->Active() && !probe->MainDataSet->ctClientDataSet1->IsEmpty()) {
                // The level comes from the group tree and not from the element's row, because
                // elements have level 0 themselves.
                CurrentGroupID = RefIdOf(probe->GetFieldValue(QStringLiteral("_PARENT_")));
                if (CurrentGroupID != 0 && Book->OpenGroupTree()
                    && Book->GroupTree->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(CurrentGroupID)), true))
                    GroupLevel = RefIdOf(Book->GroupTree->GetFieldValue(QStringLiteral("_LVL_")));
            }
        }
    }

    static const QStringList protectedBooks = {QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ВО_ВУ"),
                                               QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"), QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")};
    // For users without full rights, this flag switches off adding, copying, deleting and
    // converting in the listed books; the idle handler applies it.
    ProtectedBook = !IsSupervisor() && protectedBooks.contains(key);

    SetGridDataSet(set);
    // The list opens on its first elements: they are read first, the others as the user needs them.
    set->OpenListOn(TDnDataSet::TListStart::FirstRows);
    // A window opened for choice chooses; its cells are never edited.
    if (InChoiceMode())
        SetGridReadOnlyDesign(true);
    // The first column shows the row's icon, read from the row without moving the cursor.
    ctDBGrid->MarkerPainter = [this](QPainter* painter, const QRect& rect, int row) {
        // The painter is called for rows other than the current one, so it reads by row index
        // through the model. Moving the data set's cursor here would fire CursorMoved while
        // painting.
        cds::TableModel* model = ctDBGrid->Model();
        if (!model || !Book || !Book->MainDataSet)
            return;
        cds::ClientDataSet* rows = Book->MainDataSet->ctClientDataSet1;
        // A field the book does not have gives an empty string, so the tests below also work for
        // books without folder columns.
        auto value = [&](const QString& name) {
            const int column = model->ColumnOfField(rows->FindField(name));
            return column < 0 ? QString() : model->data(model->index(row, column), Qt::EditRole).toString().trimmed();
        };
        const bool group = value(QStringLiteral("ELEMENT_")) != QLatin1String("1");
        // A folder row at or above the open folder's level leads up. With GroupLevel 2, the row of
        // level 2 is such a row and gets the cream background, while a subfolder of level 3 does
        // not. In list mode no row leads up.
        const bool up = group && !ListMode() && value(QStringLiteral("LVL_")).toInt() <= GroupLevel;
        const QString name = RowIconName(group, value(QStringLiteral("DEL_")) == QLatin1String("1"), up);
        if (up)
            painter->fillRect(rect, QColor(255, 251, 240));   // cream
        if (TAppConsole* console = AppConsole())
            console->AppIcons.Icon(ImageIndexByName(name)).paint(painter, rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter);
    };
    // Moving to another row and changing the data both refresh the stored state of the current
    // row, which the buttons and keys use.
    connect(set->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) { ctListDataSourceDataChange(); });
    connect(set->ctClientDataSet1, &cds::ClientDataSet::DataSetChanged, this, [this] { ctListDataSourceDataChange(); });

    SetUpFilterPanel();
    // The selection a register window makes for the payroll lists, empty at the start.
    static const QStringList selectionBooks = {QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"), QStringLiteral("СПРАВОЧНИК.ФИЗ_ЛИЦА"),
                                               QStringLiteral("СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ")};
    if (selectionBooks.contains(key)) {
        // The set is a child of the window. It is kept in SelectionDataSet only after it has
        // really opened and is deleted at once otherwise, so a set in that member was open when it
        // was stored.
        auto* selection = new TDnDataSet(this, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_КАРТОЧЕК_РАСЧЕТА"), 0);
        if (selection->IsReady) {
            selection->SetIndexFields(QStringLiteral("_ID_"));
            selection->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(0)));
            selection->Open();
        }
        if (selection->IsReady && selection->ctClientDataSet1->Active())
            SelectionDataSet = selection;
        else
            delete selection;
    }
    // The list is built before the panel's first filter is applied; the calls below pass true to
    // mark this opening run.
    RebuildList();
    if (FilterPanel && FilterPanel->PanelKind == TRefFilterPanel::Staff)
        ApplyStaffFilter(false, true);
    else if (FilterPanel && FilterPanel->PanelKind == TRefFilterPanel::ReportForms)
        ApplyReportFormFilter(false, true);
    else if (FilterPanel && FilterPanel->PanelKind == TRefFilterPanel::ContractRegister)
        ApplyContractRegisterFilter(false, true);
    else if (FilterPanel && FilterPanel->PanelKind == TRefFilterPanel::PayrollCards)
        ApplyPayrollCardFilter(false, true);
    // The cursor is placed after the list has been built and filtered, so that it ends on the
    // element to show.
    if (Book->SelectedId != -1)
        set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(Book->SelectedId)), true);
    if (!Book->InitialCode.isEmpty())
        set->LocateRecord(QStringLiteral("_CODE_"), cds::Value(Book->InitialCode), true);

    SetUpTree();
    // When no saved settings can be loaded, the window is fitted to the main panel instead.
    if (!LoadFormSettings())
        FitToMainPanel();
    // A book whose dictionary offers no grid columns shows its code and description.
    if (ctDBGrid->ColumnCount() == 0) {
        ctDBGrid->AddColumn(QStringLiteral("CODE_"), 0);
        ctDBGrid->AddColumn(QStringLiteral("DESCR_"), 0);
    }
    SetUpButtons();
    // Sets the state of the row the window opens on, without waiting for the first cursor move.
    ctListDataSourceDataChange();
}

void TReferenceForm::SetUpTree()
{
    // When the group tree cannot be opened, the tree view still gets its root node with the book's
    // title. The root stands for folder 0: a drop on it moves a row to the top.
    if (Book->OpenGroupTree())
        ctTreeView->SetDataSource(Book->GroupTree->ctClientDataSet1);
    CurrentNode = ctTreeView->AddRootNode(Book->Title);
    ctTreeView->collapseAll();
    if (CurrentNode)
        CurrentNode->setData(0, Qt::UserRole + 10, IconGroupOpen);
    // Three widths are possible: 208 normally, 0 for a book without folder levels, whose tree is
    // hidden, and 2 when the user's option keeps the trees closed. The drag in eventFilter asks
    // for more than 2, so a closed tree takes no rows.
    int width = 208;
    if (Book->GroupLevels < 1)
        width = 0;
    else if (UserOption(QStringLiteral("_ISREFTREE_")) == QLatin1String("0"))
        width = 2;
    ctTreeView->setVisible(width > 0);
    // The filter panel keeps its width at the right.
    if (FilterPanel)
        ctSplitter->setSizes({width, 600, FilterPanel->width()});
    else
        ctSplitter->setSizes({width, 600});
}

// Every command in the list gets a button named "btn_" plus the action's name, and the blocks
// below look buttons up by that name to hide those the book does not offer. A command taken out of
// the list therefore needs its block taken out as well, since the lookup would find no button.
// Most blocks also disable the action, so that it cannot be started in another way.
void TReferenceForm::SetUpButtons()
{
    cmdListMode->setChecked(ListMode());
    auto* bottom = qobject_cast<QHBoxLayout*>(ctPanelBottom->layout());
    // The window's buttons before the base's write and close buttons, in this order.
    QList<QAction*> shown = {cmdChoose, cmdAddElement, cmdAddDirectory, cmdEdit, cmdCopy, cmdDelete,
                             cmdFilter, cmdOpenSubordinated, cmdDataTable, cmdAboutAction, cmdAddIFin, cmdSaveKAG, cmdFillReference, cmdOpenInformationFile,
                             cmdOpenReference, cmdOpenCheckReference, cmdInsDog, cmdCompareShablon, cmdFLCard, cmdOpenCurCurs, cmdOpenJe};
    // The related books offered for this book (the two advance-invoice books behind one button).
    const QString bookKey = Key(Book);
    QList<QAction*> advanceInvoices;
    // Action i belongs to entry i of Commands(); the constructor created them in that order.
    for (int i = 0; i < RelatedBookActions.size(); ++i) {
        QAction* a = RelatedBookActions[i];
        const bool offered = RefRelatedBooks::Commands().at(i).OfferedFor.contains(bookKey);
        a->setEnabled(offered);
        if (!offered)
            continue;
        // The prefix matches both cmdOpenRefAvSF and cmdOpenRefAvSFP, which share one button with
        // a menu.
        if (a->objectName().startsWith(QLatin1String("cmdOpenRefAvSF")))
            advanceInvoices << a;
        else
            shown << a;
    }
    // The window's buttons go on in a second row where one row is wider than the window.
    auto* commands = new QWidget(ctPanelBottom);
    commands->setObjectName(QStringLiteral("ctPanelCommands"));
    auto* flow = new TFlowLayout(commands, bottom ? bottom->spacing() : 6);
    if (bottom)
        bottom->insertWidget(0, commands, 1);
    for (QAction* a : shown) {
        auto* b = new TDnButton(ctPanelBottom);
        b->setObjectName(QStringLiteral("btn_") + a->objectName());
        b->setText(a->text());
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        // The button follows its action, so enabling or renaming the action is enough. The legal
        // entities' contracts are left out of the renaming, because their button has a shorter
        // caption than the action and would lose it at the next change.
        connect(a, &QAction::changed, b, [a, b] {
            b->setEnabled(a->isEnabled());
            if (a->objectName() != QLatin1String("cmdOpenRefDogURL"))
                b->setText(a->text());
        });
        flow->addWidget(b);
    }
    if (!advanceInvoices.isEmpty()) {
        auto* b = new TDnButton(ctPanelBottom);
        b->setObjectName(QStringLiteral("ctBitBtnAvSF"));
        b->setText(QStringLiteral("Ав.СФ"));
        auto* menu = new QMenu(b);
        menu->addActions(advanceInvoices);
        // The menu opens directly under the button; the button's lower left corner is converted to
        // screen coordinates, which popup expects.
        connect(b, &QPushButton::clicked, b, [b, menu] { menu->popup(b->mapToGlobal(b->rect().bottomLeft())); });
        flow->addWidget(b);
    }
    // The contracts of a legal entity are under "Договоры" on its button.
    if (auto* dogUrl = findChild<TDnButton*>(QStringLiteral("btn_cmdOpenRefDogURL")))
        dogUrl->setText(QStringLiteral("Договоры"));
    // A new contract from the calling document's invoice: a contracts choice for an owner that has one.
    const bool invoice = !Book->ContractNumber.trimmed().isEmpty() || Book->ContractDate.isValid();
    // All conditions must hold for the button to stay: the contracts book, a choice, an owner id
    // other than 0 and -99, and an invoice number or a valid date.
    if (bookKey != QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ") || !InChoiceMode() || Book->OwnerId == 0 || Book->OwnerId == -99 || !invoice) {
        cmdInsDog->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdInsDog"))->hide();
    }
    if (bookKey != QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА") || InChoiceMode()) {
        cmdCompareShablon->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdCompareShablon"))->hide();
    }
    // This command has no button among those built here, so being enabled is what lets its
    // shortcut work.
    cmdSetAmGroup->setEnabled(bookKey == QStringLiteral("СПРАВОЧНИК.ОС") && !InChoiceMode());
    if (bookKey != QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА")) {
        cmdFLCard->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdFLCard"))->hide();
    }
    if (bookKey != QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ")) {
        cmdOpenReference->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdOpenReference"))->hide();
    }
    if (bookKey != QStringLiteral("СПРАВОЧНИК.ВАЛЮТА")) {
        cmdOpenCurCurs->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdOpenCurCurs"))->hide();
    } else {
        findChild<TDnButton*>(QStringLiteral("btn_cmdOpenCurCurs"))->setText(QStringLiteral("Курсы"));
    }
    if (bookKey != QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ")) {
        cmdOpenJe->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdOpenJe"))->hide();
    }
    // Besides the right book, the check relations need a data context in budget mode; without a
    // context the command is hidden too.
    TDnDataContext* budgetContext = DnDataContext();
    if (bookKey != QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ") || !budgetContext || !budgetContext->BudgetMode()) {
        cmdOpenCheckReference->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdOpenCheckReference"))->hide();
    }
    if (!InChoiceMode()) {
        cmdChoose->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdChoose"))->hide();
    }
    if (!IsChart()) {
        cmdAboutAction->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdAboutAction"))->hide();
    }
    // The accounts of a further source of finance: the budget chart, for a privileged user, when an
    // accounting kind of the institution is set.
    TAppConsole* console = AppConsole();
    // Either the user name ADMIN or the mark ISADMIN_ = 1 is enough. The column is looked for
    // before its value is read, as the user table may not have it.
    const bool privileged = console && (console->CurrentUserName == QLatin1String("ADMIN")
                                        || (console->UserDataSet && console->UserDataSet->ctClientDataSet1->FindField(QStringLiteral("ISADMIN_"))
                                            && console->UserDataSet->GetFieldValue(QStringLiteral("_ISADMIN_")).toString().trimmed() == QLatin1String("1")));
    if (Key(Book) != QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ") || InChoiceMode() || !privileged || !TAddIFinForm::CommandAvailable()) {
        cmdAddIFin->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdAddIFin"))->hide();
    }
    if (Key(Book) != QStringLiteral("СПРАВОЧНИК.СПРАВОЧНАЯ_ИНФОРМАЦИЯ") || InChoiceMode()) {
        cmdOpenInformationFile->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdOpenInformationFile"))->hide();
    }
    static const QStringList propertyBooks = {QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                              QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")};
    TDnDataContext* fillContext = DnDataContext();
    // The property books can be filled only in budget mode, while the two mapping books can be
    // filled in any mode. Neither is offered in a choice window.
    const bool propertyFill = propertyBooks.contains(Key(Book)) && fillContext && fillContext->BudgetMode();
    const bool mappingFill = Key(Book) == QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ")
                             || Key(Book) == QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ЦМО");
    if ((!mappingFill && !propertyFill) || InChoiceMode()) {
        cmdFillReference->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdFillReference"))->hide();
    }
    // The export of the supported counterparties, where the support service is used.
    TDnDataContext* context = DnDataContext();
    if (Key(Book) != QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ") || !context || context->GeneralOption(QStringLiteral("_ISSOPR_")) != QLatin1String("1")) {
        cmdSaveKAG->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdSaveKAG"))->hide();
    }
    if (Key(Book) != QStringLiteral("СТРУКТУРА.БД")) {
        cmdDataTable->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdDataTable"))->hide();
    }
    // The caption tells the cases apart. A chart says "Справочники", a single subordinate book
    // gives its own name, and several leave the general caption. The idle handler compares with
    // that general caption, so the two texts must be changed together.
    auto* sub = findChild<TDnButton*>(QStringLiteral("btn_cmdOpenSubordinated"));
    const int subordinates = Book->SubordinateBooks && Book->SubordinateBooks->ctClientDataSet1->Active()
                                 ? Book->SubordinateBooks->ctClientDataSet1->RecordCount()
                                 : 0;
    if (IsChart()) {
        cmdOpenSubordinated->setText(QStringLiteral("Справочники"));
    } else if (subordinates == 0) {
        cmdOpenSubordinated->setEnabled(false);
        sub->hide();
    } else if (subordinates == 1) {
        cmdOpenSubordinated->setText(Book->SubordinateBooks->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed());
    }
}

// ---------------------------------------------------------------------------------------------
// Enabling, keys, closing

bool TReferenceForm::ChoiceAllowed()
{
    // Only the newest selection window may choose. With windows A and B opened one after the
    // other, the list ends with B, and A has to wait until B is closed. A folder can be chosen
    // only when the book includes groups.
    if (!InChoiceMode() || !Book || !Book->MainDataSet)
        return false;
    // The state of the row is refreshed first, because RowIsGroup is used below and the cursor may
    // have moved since it was set.
    ctListDataSourceDataChange();
    const QStringList& windows = ReferenceServices()->SelectionWindows;
    const bool newest = !windows.isEmpty() && windows.last() == objectName();
    return newest && (!RowIsGroup || Book->IncludeGroupsFlag);
}

// Sets the commands anew from the state of the data and the current row, so methods that change
// that state need not update the buttons themselves.
void TReferenceForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    if (!Book || !Book->MainDataSet)
        return;
    ctListDataSourceDataChange();
    TDnDataSet* set = Book->MainDataSet;
    const bool readOnly = set->ctClientDataSet1->ReadOnly();
    const bool hasChanges = set->HasChanges();
    const QString key = Key(Book);
    if (InChoiceMode())
        cmdChoose->setEnabled(ChoiceAllowed());
    cmdWrite->setEnabled(hasChanges);
    ctBitBtnOK->setEnabled(hasChanges);
    // Adding is locked while changes are unwritten, in list mode, in a read-only set and in a
    // protected book. The copy and both new-row commands share this test and add their own
    // conditions.
    const bool addLocked = hasChanges || ListMode() || readOnly || ProtectedBook;
    // The folder row that leads up is not copied, as it is the way out of the list and not one of
    // its entries.
    cmdCopy->setEnabled(!addLocked && !(RowIsGroup && RowIsUp));
    cmdAddElement->setEnabled(!addLocked);
    cmdAddDirectory->setEnabled(!addLocked && Book->GroupLevels > 0);
    cmdEdit->setEnabled(!hasChanges);
    // Unlike adding, deleting stays possible with unwritten changes and in list mode, but not
    // while a find is shown or in the codes book.
    cmdDelete->setEnabled(!readOnly && !IsFindShown && !ProtectedBook && key != QStringLiteral("СПРАВОЧНИК.КОДЫ"));
    // A folder can become an element in any book, while an element can become a folder only where
    // the book has folder levels.
    cmdConvertElement->setEnabled(!readOnly && !hasChanges && !ProtectedBook && !InChoiceMode() && !RowIsUp
                                  && (RowIsGroup || Book->GroupLevels > 0));
    // The list is not read again while changes are waiting to be written.
    cmdRefresh->setEnabled(!hasChanges);
    if (FilterPanel && FilterPanel->Record()) {
        // A panel has something to apply in three cases: it was marked as changed, its record has
        // changes, or the record is still being edited and has not been posted yet.
        const bool panelDirty = FilterPanelChanged || FilterPanel->Record()->HasChanges()
                                || FilterPanel->Record()->ctClientDataSet1->State() != cds::DataSetState::Browse;
        // Each apply command is tied to its own kind of panel, so of the four at most one is
        // enabled.
        cmdSetFormFilter->setEnabled(FilterPanel->PanelKind == TRefFilterPanel::Staff && panelDirty);
        cmdSetFormVNOFilter->setEnabled(FilterPanel->PanelKind == TRefFilterPanel::ReportForms && panelDirty);
        cmdSetFormRDFilter->setEnabled(FilterPanel->PanelKind == TRefFilterPanel::ContractRegister && panelDirty);
        cmdSetFormKRFilter->setEnabled(FilterPanel->PanelKind == TRefFilterPanel::PayrollCards && panelDirty);
    }
    // The button's visibility shows whether SetUpButtons offered the command. Without this test
    // the idle handler would enable it again for books that do not have it. isVisibleTo also works
    // while the window itself is not shown.
    if (findChild<TDnButton*>(QStringLiteral("btn_cmdFillReference"))->isVisibleTo(this))
        cmdFillReference->setEnabled(!hasChanges && !readOnly);
    // Only the command for a single subordinate book depends on the row: it needs an element. With
    // the general caption the state from SetUpButtons stays, so a hidden command remains disabled.
    if (!IsChart() && cmdOpenSubordinated->text() != QStringLiteral("Открыть подчиненный"))
        cmdOpenSubordinated->setEnabled(!RowIsGroup);
    const bool canFind = ctDBGrid->SelectedField() || ctDBGrid->SelectedIndex() <= 0;
    cmdFind->setEnabled(canFind);
    cmdFindNext->setEnabled(canFind);
    cmdFindCustom->setEnabled(canFind);
}

// True means that the key is used up; false lets eventFilter pass it on to the base window. While
// a cell is being edited, Enter, Escape and Delete are left to the editor.
bool TReferenceForm::HandleReferenceKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!Book)
        return false;
    cds::ClientDataSet* set = Book->MainDataSet->ctClientDataSet1;
    const bool editing = ctDBGrid->IsEditing();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (editing)
            return false;
        // RowIsGroup and RowIsUp must describe the current row before they decide what Enter does.
        ctListDataSourceDataChange();
        // Enter opens the row when it leads up, when the cursor is in the icon column, when the
        // list cannot be edited or when the window is open for a choice. In other cases it goes to
        // the grid, to edit the cell.
        if ((RowIsGroup && RowIsUp) || MarkerSelected() || ctDBGrid->SelectedIndex() <= 0 || ctDBGrid->ReadOnly() || set->ReadOnly()
            || InChoiceMode()) {
            OpenCurrentRow(modifiers & Qt::ControlModifier);
            return true;
        }
        return HandleGridKey(key, modifiers);   // the cell's editor
    case Qt::Key_Escape:
        if (IsFindShown || editing || set->State() == cds::DataSetState::Insert)
            return false;
        // Escape works in steps: it first clears a filter, then closes the window at the top
        // level, in a choice or in list mode, and inside a folder goes one folder up. The record
        // filter of the contract period does not count, as it comes from the panel and not from a
        // filter the user would clear here.
        if (set->Filtered() && (!set->Filter().isEmpty() || (set->OnFilterRecord && !ContractPeriodFiltered))) {
            cmdClearFilterExecute();
        } else if (CurrentGroupID == 0 || InChoiceMode() || ListMode()) {
            close();
        } else {
            // The step up goes through the first row of the list, as if the user had opened it, so
            // the row that leads up has to stand first.
            set->First();
            OpenCurrentRow(false);
        }
        return true;
    case Qt::Key_Delete:
        if (editing)
            return false;
        // Ctrl+Delete is used up when deleting is disabled and otherwise passed on to the base
        // window.
        if (modifiers & Qt::ControlModifier)
            return !cmdDelete->isEnabled();
        // In a writable list, Delete on a column whose name begins with ID goes to the grid's own
        // key handling and concerns the cell; on other columns it concerns the row.
        if (ctDBGrid->SelectedField() && ctDBGrid->SelectedField()->FieldName().startsWith(QLatin1String("ID"), Qt::CaseInsensitive)
            && !set->ReadOnly())
            return HandleGridKey(key, modifiers);
        cmdDeleteExecute();
        return true;
    default:
        return HandleGridKey(key, modifiers);
    }
}

// Handles the events of several child widgets in one place, told apart by the watched object. True
// stops an event here; what is not handled goes on to a base class.
bool TReferenceForm::eventFilter(QObject* watched, QEvent* event)
{
    // The list is hidden, but the event is passed on, so that the widget can finish its own focus
    // handling.
    if (watched == ctSubordinateListBox && event->type() == QEvent::FocusOut) {
        ctSubordinateListBox->hide();
        return false;
    }
    if (watched == ctEditQFind && event->type() == QEvent::KeyPress)
        return QuickFindKey(static_cast<QKeyEvent*>(event));
    if (watched == ctDBGrid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            FDragStart = static_cast<QMouseEvent*>(event)->pos();
        if (event->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(event);
            const QModelIndex cell = ctDBGrid->indexAt(m->pos());
            // The tool tip only over the current cell.
            if (cell.isValid() && cell == ctDBGrid->currentIndex())
                QToolTip::showText(m->globalPosition().toPoint(), cell.data(Qt::DisplayRole).toString(), ctDBGrid->viewport());
            else
                QToolTip::hideText();
            // A drag starts only with the left button held on a valid cell, with a tree open to
            // drop on, and after enough movement. Both directions are added up: with a drag
            // distance of 10, a move of 6 to the right and 4 down is enough.
            if ((m->buttons() & Qt::LeftButton) && cell.isValid() && ctTreeView->width() > 2 && ctTreeView->isVisible()
                && (m->pos() - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
                // The drag is created on the heap because Qt deletes it after the operation, and
                // it takes over the mime data. exec returns only when the drag has ended.
                auto* drag = new QDrag(ctDBGrid);
                auto* mime = new QMimeData;
                mime->setData(QStringLiteral("application/x-dn-reference-row"), QByteArray::number(Book ? Book->GetCurrentItem(false) : 0));
                drag->setMimeData(mime);
                drag->exec(Qt::MoveAction);
                return true;
            }
        }
        return TCustomMDIGridForm::eventFilter(watched, event);
    }
    if (watched == ctTreeView->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Qt's drag enter and drag move events derive from the drop event, so one cast serves
            // both.
            auto* d = static_cast<QDropEvent*>(event);
            // Only rows of this window's own grid are accepted, and only while ctTreeViewDragOver
            // allows it; another window's rows belong to a different list.
            if (d->source() == ctDBGrid && ctTreeViewDragOver())
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(event);
            if (d->source() != ctDBGrid)
                return false;
            d->acceptProposedAction();
            // The move asks and tells through message boxes: after the drop has ended.
            QTreeWidgetItem* node = ctTreeView->itemAt(d->position().toPoint());
            // The target is 0 both for a drop on the root and for one on empty space; hasNode
            // keeps the two apart.
            const bool hasNode = node != nullptr;
            const int target = node && node->parent() ? TreeNodeId(node) : 0;
            // Only the flag and the id are passed to the queued call, not the node, because the
            // tree may have been rebuilt by the time it runs.
            QMetaObject::invokeMethod(this, [this, hasNode, target] { MoveCurrentRowTo(hasNode, target); }, Qt::QueuedConnection);
            return true;
        }
    }
    if (watched == ctDBGrid && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // A character typed into the list (no cell being edited) starts the quick find with it:
        // typing searches, it never changes a cell. Alt alone opens the find empty.
        const QString typed = k->text();
        // Characters from '0' upwards start the search, which takes in digits and letters. Space,
        // '+', '-' and '*' come before '0' in the character order and stay keys of the grid; with
        // Ctrl or Alt held, a character stays a command key.
        if (Book && !ctDBGrid->IsEditing() && typed.size() == 1 && typed.at(0) >= QLatin1Char('0')
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ShowQuickFind(typed);
            return true;
        }
        if (k->key() == Qt::Key_Alt && !ctEditQFind->isVisible()) {
            ShowQuickFind();
            return true;
        }
        if (HandleReferenceKey(k->key(), k->modifiers()))
            return true;
        // The grid window's own filter is passed over here, because HandleReferenceKey already
        // calls HandleGridKey for the keys it leaves to the grid.
        return TCustomMDIForm::eventFilter(watched, event);
    }
    return TCustomMDIGridForm::eventFilter(watched, event);
}

bool TReferenceForm::FormCloseQuery()
{
    // The general window is asked first, and its refusal ends the matter. A window without a book
    // has no rows to ask about and may close.
    if (!TCustomMDIForm::FormCloseQuery())
        return false;
    if (!Book)
        return true;
    // The base's check works on GridDataSet, so it is pointed at the book's own set before the
    // question is asked.
    GridDataSet = Book->MainDataSet;
    return TCustomMDIGridForm::FormCloseQuery();
}

void TReferenceForm::closeEvent(QCloseEvent* e)
{
    // The base decides first. When it refuses the event the window stays open, and neither the
    // choice nor the list of selection windows may change.
    TCustomMDIGridForm::closeEvent(e);
    if (!e->isAccepted())
        return;
    // Closing without choosing: the choice reports that nothing was chosen.
    if (Book && Book->MainDataSet && !Chosen)
        Book->MainDataSet->CurrentId = -1;
    // The name is removed here already, as the destructor runs later. The window below becomes the
    // newest at once, and ChoiceAllowed lets it choose again.
    if (InChoiceMode())
        ReferenceServices()->SelectionWindows.removeAll(objectName());
}
