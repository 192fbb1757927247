/*
 * Shows a reference book as a window with a group tree, a grid and, for some books, a filter
 * panel. SetUpBook prepares it once; later RebuildList reads the rows again for CurrentGroupID,
 * GroupLevel and the panel's choices. ctListDataSourceDataChange derives RowIsGroup and RowIsUp
 * from the current row, and the commands depend on them. ApplicationEvents1Idle enables the
 * actions, whose buttons follow, and several commands call it first to judge a fresh state. After
 * a change made outside the list's own set, the list is read again and the cursor returned by id.
 */
#include "references/uReferenceForm.h"

#include "references/uAlgorithmTarget.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uExceptions.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uCdsTableModel.h"
#include "platform/cds/uClientDataSet.h"
#include "references/uAboutAccountForm.h"
#include "references/uAddIFinForm.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/mainwindow/uModalFormFactory.h"
#include "references/uDataTableForm.h"
#include "core/data/uDataContext.h"
#include "references/uRefElementFactory.h"
#include "references/uRefFilterPanel.h"
#include "references/uRefRelatedBooks.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uObjectOpeners.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "references/uRefDataCommands.h"
#include "references/uRefInformationFile.h"
#include "references/uRefListFilters.h"
#include "references/uRefTreeMove.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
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
#include <QFileInfo>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace uReferenceForm {

// Compared as a prefix, so the key of the budget chart counts as a chart of accounts too.
const QString kChartPrefix = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");

QString Key(const TReferenceCustom* book)
{
    // A null book gives an empty key, which equals none of the keys compared in this form.
    return book ? book->RightsKey : QString();
}

bool IsSupervisor()
{
    return ReferenceServices()->HasFullRights();
}

QString UserOption(const QString& key)
{
    // Without a console the option reads as empty, so a test for "0" or "1" fails and the caller
    // keeps its default.
    if (TAppConsole* console = AppConsole())
        return console->UserOptionByKey(key).toString().trimmed();
    return QString();
}

}  // namespace uReferenceForm

using namespace uReferenceForm;

// The book may be null, so each value taken from it for the base class has a fallback. Such a
// window gets its controls and actions but no list.
TReferenceForm::TReferenceForm(TReferenceCustom* book, const QString& caption, QWidget* parent)
    : TCustomMDIGridForm(book, caption, book ? book->WindowIcon : -1, book ? book->WindowName : QString(),
                         book ? book->WindowSettingsName : QString(), QString(), 0, parent)
    , Book(book)
{
    // Closing destroys the window, and the destructor then decides what happens to the book.
    setAttribute(Qt::WA_DeleteOnClose);
    // The tree left of the grid, the description line below them.
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    // The grid is taken out of the base's layout before the splitter receives it, so the two do
    // not both manage its geometry.
    main->removeWidget(ctDBGrid);
    ctSplitter = new QSplitter(Qt::Horizontal, ctPanelMain);
    ctSplitter->setObjectName(QStringLiteral("ctSplitter"));
    ctTreeView = new TDBSTreeView(ctSplitter);
    ctTreeView->setObjectName(QStringLiteral("ctTreeView"));
    ctTreeView->DataField = QStringLiteral("DESCR_");
    ctTreeView->setIndentation(21);
    ctTreeView->setHeaderHidden(true);
    ctSplitter->addWidget(ctTreeView);
    ctSplitter->addWidget(ctDBGrid);
    // Index 1 is the grid: it takes the extra width when the window grows, while the tree keeps
    // its own.
    ctSplitter->setStretchFactor(1, 1);
    main->addWidget(ctSplitter, 1);
    ctPanelDescr = new QLabel(ctPanelMain);
    ctPanelDescr->setObjectName(QStringLiteral("ctPanelDescr"));
    ctPanelDescr->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ctPanelDescr->setFrameShape(QFrame::StyledPanel);
    main->addWidget(ctPanelDescr);

    // The title clicks sort by the book's rules; the find dialog searches the window's way.
    disconnect(ctDBGrid, &TDnDBGrid::TitleClicked, this, &TCustomMDIGridForm::ctDBGridTitleClick);
    connect(ctDBGrid, &TDnDBGrid::TitleClicked, this, &TReferenceForm::SortByColumn);
    // The base's handler is disconnected first, otherwise one press on Find would search twice.
    disconnect(ctFindDialog, &TDnFindDialog::Find, this, &TCustomMDIGridForm::ctFindDialogFind);
    connect(ctFindDialog, &TDnFindDialog::Find, this, [this] {
        FindText = ctFindDialog->FindText();
        // Tag 1 is left by cmdFindNextExecute when there was no text to repeat. It makes this
        // search begin at the first row and is cleared at once, so the next press continues from
        // the current row.
        const bool fromTop = ctFindDialog->Tag == 1;
        ctFindDialog->Tag = 0;
        // When the dialog hides the direction choice, the search goes down whatever the hidden
        // setting says.
        FindInList(FindText, ctFindDialog->Down() || ctFindDialog->HideUpDown(), ctFindDialog->MatchCase(),
                   ctFindDialog->WholeWord(), fromTop);
    });
    connect(ctDBGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The order matters: a double click on an access flag toggles it, a pick for a waiting
        // algorithm form comes next, and the row is opened only if neither took the click.
        if (Key(Book) == QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА") && ToggleAccessRight())
            return;
        // A variable or an algorithm picked into the algorithm form that waits for it.
        if (index.column() == 0 && Book && Book->MainDataSet
            && AlgorithmTarget::Pick(Key(Book), Book->MainDataSet->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed()))
            return;
        OpenCurrentRow(false);
    });
    connect(ctTreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        // The group already shown is not read again.
        if (node != CurrentNode)
            SelectTreeGroup(node);
    });

    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    // Adding the action to the window with this shortcut context limits its key to the focus
    // inside this window, so several open books can use the same keys. Actions without a key work
    // through buttons, menus or code.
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
        // The hook is looked up when the command runs, so it may be installed after the window was
        // made. Without one the command does nothing.
        if (BookPrintHook())
            BookPrintHook()(this);
    });
    // The grid's printing of the list windows (its key Shift+F5 is the base's).
    cmdPrintGrid = makeAction("cmdPrintGrid", QStringLiteral("Печать таблицы"));
    connect(cmdPrintGrid, &QAction::triggered, cmdCustomPrint, &QAction::trigger);
    cmdOpenInformationFile = makeAction("cmdOpenInformationFile", QStringLiteral("Открыть файл"));
    connect(cmdOpenInformationFile, &QAction::triggered, this, &TReferenceForm::cmdOpenInformationFileExecute);
    cmdFillReference = makeAction("cmdFillReference", QStringLiteral("Заполнить"));
    connect(cmdFillReference, &QAction::triggered, this, &TReferenceForm::cmdFillReferenceExecute);
    // RelatedBookActions gets its entries in the order of RefRelatedBooks::Commands(), and
    // SetUpButtons pairs the two lists by index. Keep one action per entry here.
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
    // The first argument of these panel calls means reset and the second means the call comes from
    // the creation of the window. From a command the second is false, which lets the list be read
    // again.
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
    ctEditQFind->installEventFilter(this);
    // The subordinate books offered for a choice: Enter or a double click opens one, leaving hides it.
    ctSubordinateListBox = new QListWidget(this);
    ctSubordinateListBox->setObjectName(QStringLiteral("ctSubordinateListBox"));
    ctSubordinateListBox->setFrameShape(QFrame::NoFrame);
    ctSubordinateListBox->hide();
    ctSubordinateListBox->installEventFilter(this);
    connect(ctSubordinateListBox, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { OpenChosenSubordinate(ctSubordinateListBox->row(item)); });
    // Rows are dragged from the grid onto the tree's folders.
    ctDBGrid->viewport()->installEventFilter(this);
    // Tracking delivers mouse moves without a pressed button, which the tool tip over the current
    // cell needs.
    ctDBGrid->viewport()->setMouseTracking(true);
    ctTreeView->setAcceptDrops(true);
    ctTreeView->viewport()->setAcceptDrops(true);
    ctTreeView->viewport()->installEventFilter(this);
    // The list commands on the grid's pop-up menu.
    ctDBGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The grid shows these same action objects, so the enabling done for the buttons applies to
    // the menu as well.
    ctDBGrid->addActions({cmdFilterQuick, cmdClearFilter, cmdFilter, cmdRefresh, cmdFind, cmdFindNext, cmdFindInTree,
                          cmdListMode, cmdColumnsSetup, cmdCheckWidthColumn, cmdConvertElement, cmdPrint, cmdPrintGrid, cmdAbout});

    connect(cmdAddElement, &QAction::triggered, this, [this] { OpenElement(4); });
    connect(cmdAddDirectory, &QAction::triggered, this, [this] { OpenElement(3); });
    connect(cmdEdit, &QAction::triggered, this, &TReferenceForm::cmdEditExecute);
    connect(cmdView, &QAction::triggered, this, [this] { OpenElement(2); });
    connect(cmdCopy, &QAction::triggered, this, [this] { OpenElement(5); });
    connect(cmdDelete, &QAction::triggered, this, &TReferenceForm::cmdDeleteExecute);
    connect(cmdWrite, &QAction::triggered, this, &TReferenceForm::cmdWriteExecute);
    connect(cmdFilter, &QAction::triggered, this, &TCustomMDIGridForm::ShowFilterForm);
    connect(cmdClearFilter, &QAction::triggered, this, &TReferenceForm::cmdClearFilterExecute);
    connect(cmdSorting, &QAction::triggered, this, [this] { SortByColumn(ctDBGrid->SelectedIndex()); });
    connect(cmdColumnsSetup, &QAction::triggered, this, &TCustomMDIGridForm::SetupGridColumns);
    connect(cmdListMode, &QAction::triggered, this, &TReferenceForm::cmdListModeExecute);
    connect(cmdFindInTree, &QAction::triggered, this, &TReferenceForm::cmdFindInTreeExecute);
    // The plain search hides the direction choice and thus searches down; the one with
    // continuation shows it. The last text is offered again in both.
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
    // The null arguments drop every receiver of the button's click, so just the action linked
    // below answers. A disabled action ignores trigger(), which keeps the button harmless when the
    // command is not allowed.
    disconnect(ctBitBtnCancel, &QPushButton::clicked, nullptr, nullptr);
    connect(ctBitBtnOK, &QPushButton::clicked, cmdWrite, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdExit, &QAction::trigger);

    if (!Book || !Book->MainDataSet)
        return;
    // A window cannot work without its book, so it goes when the book goes. deleteLater postpones
    // this until the signal has been handled.
    connect(Book, &QObject::destroyed, this, [this] { deleteLater(); });
    SetUpBook();
}

// In choice mode the book stays alive for the caller, which still has to read what was chosen, and
// just the window's name leaves the list of choice windows. Otherwise the window disposes of its
// book. The settings are saved first, while the grid still exists.
TReferenceForm::~TReferenceForm()
{
    SaveFormSettings();
    if (TReferenceServices* services = ReferenceServices(); InChoiceMode())
        services->SelectionWindows.removeAll(objectName());
    else if (Book)
        Book->deleteLater();
}

void TReferenceForm::Register()
{
    TDataTableForm::Register();
    TAboutAccountForm::Register();
    TAddIFinForm::Register();
    // From here on a book window requested through the factory is this class. Register must
    // therefore run before the first such request.
    SetReferenceFormFactory([](TReferenceCustom* book, const QString& caption) -> QWidget* {
        auto* form = new TReferenceForm(book, caption);
        form->ShowInMainWindow();
        return form;
    });
}

std::function<void(TReferenceForm*)>& TReferenceForm::BookPrintHook()
{
    // A reference to one static function, empty until somebody assigns it.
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

// The order of the steps carries the method. The start group is found before the list is read, the
// filter panel exists before RebuildList because its row supplies conditions, and the requested
// element is located after the filters because they can move the cursor. Saved settings come after
// the grid has its data set.
void TReferenceForm::SetUpBook()
{
    TDnDataSet* set = Book->MainDataSet;
    // The book has a separate setting for choices, which replaces the ordinary list mode here.
    if (InChoiceMode())
        Book->ListMode = Book->ListModeOnChoice;
    cmdWrite->setEnabled(false);
    Chosen = false;
    QuickFilter.clear();
    FindText.clear();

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
    // This comes after the general cases and overrides all five names, so a chart keeps its own
    // icons.
    if (IsChart()) {
        IconGroup = QStringLiteral("ACTDIRCLOSE");
        IconGroupOpen = QStringLiteral("ACTDIROPEN");
        IconElement = QStringLiteral("ACTELEMENT");
        IconGroupDeleted = QStringLiteral("ACTDIRDEL");
        IconElementDeleted = QStringLiteral("ACTELEMENTDEL");
    }

    CurrentGroupID = 0;
    GroupLevel = 0;
    // The window opens on the group of the element to show.
    if (!ListMode() && (Book->SelectedId != -1 || !Book->InitialCode.isEmpty())) {
        // A separate book object looks the element up, so the window's own set is not opened for
        // it. An id is preferred and the code is used when the id is -1. An element with parent
        // 12, where group 12 has level 2, opens the window with CurrentGroupID 12 and GroupLevel
        // 2. If nothing is found, both stay 0 and the root is shown.
        std::unique_ptr<TReference> probe(new TReference(nullptr, key, QString(), false, false));
        if (probe->IsReady()) {
            if (Book->SelectedId != -1)
                probe->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(Book->SelectedId)), QStringLiteral("="),
                                         QStringLiteral("and"), true);
            else
                probe->AddFieldCondition(QStringLiteral("_CODE_"), cds::Value(Book->InitialCode), QStringLiteral("="),
                                         QStringLiteral("and"), true);
            if (probe->MainDataSet->ctClientDataSet1->Active() && !probe->MainDataSet->ctClientDataSet1->IsEmpty()) {
                CurrentGroupID = RefIdOf(probe->GetFieldValue(QStringLiteral("_PARENT_")));
                if (CurrentGroupID != 0 && Book->OpenGroupTree()
                    && Book->GroupTree->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(CurrentGroupID)), true))
                    GroupLevel = RefIdOf(Book->GroupTree->GetFieldValue(QStringLiteral("_LVL_")));
            }
        }
    }

    static const QStringList protectedBooks = {QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ВО_ВУ"),
                                               QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"), QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")};
    // For users without full rights these books refuse additions, deletions and moves, and their
    // groups open for viewing only.
    ProtectedBook = !IsSupervisor() && protectedBooks.contains(key);

    SetGridDataSet(set);
    // The first column shows the row's icon, read from the row without moving the cursor.
    ctDBGrid->MarkerPainter = [this](QPainter* painter, const QRect& rect, int row) {
        cds::TableModel* model = ctDBGrid->Model();
        if (!model || !Book || !Book->MainDataSet)
            return;
        cds::ClientDataSet* rows = Book->MainDataSet->ctClientDataSet1;
        // Reads a field of the painted row through the model, so painting does not move the
        // cursor. A field without a column in the model gives an empty string.
        auto value = [&](const QString& name) {
            const int column = model->ColumnOfField(rows->FindField(name));
            return column < 0 ? QString() : model->data(model->index(row, column), Qt::EditRole).toString().trimmed();
        };
        const bool group = value(QStringLiteral("ELEMENT_")) != QLatin1String("1");
        // The groups on the way to the open one have a level not above GroupLevel. At GroupLevel 2
        // the rows of levels 1 and 2 get the open icon and the cream ground, and a subgroup of
        // level 3 looks ordinary.
        const bool up = group && !ListMode() && value(QStringLiteral("LVL_")).toInt() <= GroupLevel;
        const QString name = RowIconName(group, value(QStringLiteral("DEL_")) == QLatin1String("1"), up);
        if (up)
            painter->fillRect(rect, QColor(255, 251, 240));   // cream
        if (TAppConsole* console = AppConsole())
            console->AppIcons.Icon(ImageIndexByName(name)).paint(painter, rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter);
    };
    // Moving the cursor and changing the data both lead to the same refresh of the description
    // line and the row flags.
    connect(set->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) { ctListDataSourceDataChange(); });
    connect(set->ctClientDataSet1, &cds::ClientDataSet::DataSetChanged, this, [this] { ctListDataSourceDataChange(); });

    // Without this call first, RebuildList would read the whole book and ignore the stored panel
    // choices.
    SetUpFilterPanel();
    // The selection a register window makes for the payroll lists, empty at the start.
    static const QStringList selectionBooks = {QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"), QStringLiteral("СПРАВОЧНИК.ФИЗ_ЛИЦА"),
                                               QStringLiteral("СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ")};
    if (selectionBooks.contains(key)) {
        auto* selection = new TDnDataSet(this, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_КАРТОЧЕК_РАСЧЕТА"), 0);
        if (selection->IsReady) {
            // The condition for id 0 opens the set with its structure but normally without rows.
            // The rows come later from another window, and WMReload turns them into a filter.
            selection->SetIndexFields(QStringLiteral("_ID_"));
            selection->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(0)));
            selection->Open();
        }
        if (selection->IsReady && selection->ctClientDataSet1->Active())
            SelectionDataSet = selection;
        else
            delete selection;
    }
    // The list has just been read with the panel's row, so the calls below pass true for
    // fromCreation and do not read it a second time.
    RebuildList();
    if (FilterPanel && FilterPanel->PanelKind == TRefFilterPanel::Staff)
        ApplyStaffFilter(false, true);
    else if (FilterPanel && FilterPanel->PanelKind == TRefFilterPanel::ReportForms)
        ApplyReportFormFilter(false, true);
    else if (FilterPanel && FilterPanel->PanelKind == TRefFilterPanel::ContractRegister)
        ApplyContractRegisterFilter(false, true);
    else if (FilterPanel && FilterPanel->PanelKind == TRefFilterPanel::PayrollCards)
        ApplyPayrollCardFilter(false, true);
    // The element is looked up in the finished list. If a filter hides it, the cursor stays where
    // the filter left it.
    if (Book->SelectedId != -1)
        set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(Book->SelectedId)), true);
    if (!Book->InitialCode.isEmpty())
        set->LocateRecord(QStringLiteral("_CODE_"), cds::Value(Book->InitialCode), true);

    SetUpTree();
    if (!LoadFormSettings())
        FitToMainPanel();
    // A book whose dictionary offers no grid columns shows its code and description.
    if (ctDBGrid->ColumnCount() == 0) {
        ctDBGrid->AddColumn(QStringLiteral("CODE_"), 0);
        ctDBGrid->AddColumn(QStringLiteral("DESCR_"), 0);
    }
    SetUpButtons();
    ctListDataSourceDataChange();
}

void TReferenceForm::SetUpTree()
{
    if (Book->OpenGroupTree())
        ctTreeView->SetDataSource(Book->GroupTree->ctClientDataSet1);
    CurrentNode = ctTreeView->AddRootNode(Book->Title);
    ctTreeView->collapseAll();
    if (CurrentNode)
        CurrentNode->setData(0, Qt::UserRole + 10, IconGroupOpen);
    // The width is 0 for a book without groups, which hides the tree. It is 2 when the user turned
    // trees off: the tree is still there and can be pulled open at the splitter. The drag code
    // compares with the same 2.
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

// Makes a button for each command in the list and then hides those the book does not use. A hidden
// command is disabled too, because the grid menu and the keys could otherwise still run it. The
// texts and states of the buttons follow the actions.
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
    for (int i = 0; i < RelatedBookActions.size(); ++i) {
        QAction* a = RelatedBookActions[i];
        // The index is shared with RelatedBookActions, which was filled in the same order.
        const bool offered = RefRelatedBooks::Commands().at(i).OfferedFor.contains(bookKey);
        a->setEnabled(offered);
        if (!offered)
            continue;
        // These actions get no button of their own and are collected for one menu button below.
        if (a->objectName().startsWith(QLatin1String("cmdOpenRefAvSF")))
            advanceInvoices << a;
        else
            shown << a;
    }
    int at = 0;
    for (QAction* a : shown) {
        auto* b = new TDnButton(ctPanelBottom);
        b->setObjectName(QStringLiteral("btn_") + a->objectName());
        b->setText(a->text());
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        // The button copies the state and text of its action on each change. The contracts button
        // is left out of the text copy because it has a shorter caption, set below, that the next
        // change would overwrite.
        connect(a, &QAction::changed, b, [a, b] {
            b->setEnabled(a->isEnabled());
            if (a->objectName() != QLatin1String("cmdOpenRefDogURL"))
                b->setText(a->text());
        });
        // Inserting at a running index puts the buttons in list order in front of what the base
        // already placed in this bar.
        bottom->insertWidget(at++, b);
    }
    if (!advanceInvoices.isEmpty()) {
        auto* b = new TDnButton(ctPanelBottom);
        b->setObjectName(QStringLiteral("ctBitBtnAvSF"));
        b->setText(QStringLiteral("Ав.СФ"));
        auto* menu = new QMenu(b);
        menu->addActions(advanceInvoices);
        connect(b, &QPushButton::clicked, b, [b, menu] { menu->popup(b->mapToGlobal(b->rect().bottomLeft())); });
        bottom->insertWidget(at++, b);
    }
    // The contracts of a legal entity are under "Договоры" on its button.
    if (auto* dogUrl = findChild<TDnButton*>(QStringLiteral("btn_cmdOpenRefDogURL")))
        dogUrl->setText(QStringLiteral("Договоры"));
    // A new contract from the calling document's invoice: a contracts choice for an owner that has one.
    const bool invoice = !Book->ContractNumber.trimmed().isEmpty() || Book->ContractDate.isValid();
    // Owners 0 and -99 both stand for no owner here, and a contract needs one. A number or a valid
    // date alone is enough to count as an invoice.
    if (bookKey != QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ") || !InChoiceMode() || Book->OwnerId == 0 || Book->OwnerId == -99 || !invoice) {
        cmdInsDog->setEnabled(false);
        // The buttons are found by the name "btn_" plus the action's name, and the result is used
        // without a check. An action hidden this way has to stay in the list above.
        findChild<TDnButton*>(QStringLiteral("btn_cmdInsDog"))->hide();
    }
    if (bookKey != QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА") || InChoiceMode()) {
        cmdCompareShablon->setEnabled(false);
        findChild<TDnButton*>(QStringLiteral("btn_cmdCompareShablon"))->hide();
    }
    // This command has no button in the bar. Its shortcut is the way to it, so enabling decides
    // alone whether the book offers it.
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
    // Either the user name ADMIN or the flag ISADMIN_ of the user's own record gives the
    // privilege. The column is tested first because a user table may lack it.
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
    const bool propertyFill = propertyBooks.contains(Key(Book)) && fillContext && fillContext->BudgetMode();
    const bool mappingFill = Key(Book) == QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ")
                             || Key(Book) == QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ЦМО");
    // Two groups of books share the fill command: the mappings, and the property books when budget
    // mode is on. cmdFillReferenceExecute separates them again by key.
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
    auto* sub = findChild<TDnButton*>(QStringLiteral("btn_cmdOpenSubordinated"));
    // A missing or closed set of subordinate books counts as none.
    const int subordinates = Book->SubordinateBooks && Book->SubordinateBooks->ctClientDataSet1->Active()
                                 ? Book->SubordinateBooks->ctClientDataSet1->RecordCount()
                                 : 0;
    // A chart keeps the button whatever the count, since its books come from the analytics of the
    // account. With one subordinate book the button bears that book's name. With several the
    // original text stays, and ApplicationEvents1Idle uses that text to tell the cases apart.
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
// The list

void TReferenceForm::RebuildList()
{
    // FRebuilding stops a nested call and also silences ctListDataSourceDataChange, which the
    // cursor signals would otherwise run against a half-read set.
    if (!Book || !Book->MainDataSet || FRebuilding)
        return;
    FRebuilding = true;
    TDnDataSet* set = Book->MainDataSet;
    set->SetControlsEnabled(false);
    try {
        // The conditions are collected anew on each call. Without the clearing the parent of the
        // previous group would stay in force and the list would come out empty.
        set->Condition.clear();
        const QString key = Key(Book);
        const bool fio = UserOption(QStringLiteral("_ISKRONFIO_")) == QLatin1String("1");
        // In tree mode the order begins with _element_, so folders ("0") stand above elements
        // ("1"), then follow by level and code. List mode mixes them by code. Charts sort by
        // _nobalance_ first in both modes, and the payroll cards can go by name when the user
        // option asks for it.
        if (IsChart())
            Book->SetIndexFields(QStringLiteral("_nobalance_;code_"));
        else if (key == QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"))
            Book->SetIndexFields(ListMode() ? (fio ? QStringLiteral("_descr_") : QStringLiteral("_code_"))
                                            : (fio ? QStringLiteral("_element_; lvl_; descr_") : QStringLiteral("_element_; lvl_; code_")));
        else
            Book->SetIndexFields(ListMode() ? QStringLiteral("_code_") : QStringLiteral("_element_; lvl_; code_"));
        // The row is restored here just for list mode. In tree mode the caller knows which row
        // should be current and locates it itself.
        const int remembered = set->ctClientDataSet1->Active() ? set->GetCurrentId(false) : 0;
        // In tree mode the list holds the direct children of one group: for group 12 the condition
        // is "(parent_= 12)". The root uses 0.
        if (!ListMode())
            Book->AddCondition(QStringLiteral("(parent_= ") + QString::number(CurrentGroupID) + QLatin1Char(')'));
        // The selection of the panel's filter row.
        RefListFilters::TContractPeriod period;
        bool validContracts = false;
        if (FilterPanel) {
            for (const QString& c : RefListFilters::PanelSelection(key, FilterPanel->Values(), QDate::currentDate()))
                Book->AddCondition(c);
            // Remembers which department this reading was made for, so that ApplyStaffFilter can
            // tell whether its change needs a new reading or just a filter.
            FListDepartment = FilterPanel->Id(QStringLiteral("IDKPP_"));
            validContracts = RefListFilters::ValidContractsPeriod(key, FilterPanel->Values(), QDate::currentDate(), &period);
        }
        // Owner 0 and RefOwnerId -1 mean no restriction, so the two tests differ on purpose. An
        // owner of -99 does become a condition.
        if (Book->OwnerId != 0)
            Book->AddCondition(QStringLiteral("(owner_ = ") + QString::number(Book->OwnerId) + QLatin1Char(')'));
        if (Book->RefOwnerId != -1)
            Book->AddCondition(QStringLiteral("(refowner_ = ") + QString::number(Book->RefOwnerId) + QLatin1Char(')'));
        Book->Open();
        SetContractPeriodFilter(validContracts, period);
        // The parent condition returns children, so the open group and those above it have to be
        // added for the user to see and leave them.
        if (!ListMode())
            Book->IncludeParentGroups(CurrentGroupID);
        if (ListMode() && remembered > 0)
            set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(remembered)), true);
    } catch (const std::exception& e) {
        // Both states are restored before the message, because the message box runs an event loop
        // in which the grid and the signals are active again.
        set->SetControlsEnabled(true);
        FRebuilding = false;
        ShowMessageBox(QString::fromUtf8(e.what()), QStringLiteral("Ошибка"), MB_ICONERROR);
        return;
    }
    set->SetControlsEnabled(true);
    FRebuilding = false;
    // Signals were ignored during the reading, so the grid and the row flags are brought up to
    // date by hand.
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::SetContractPeriodFilter(bool on, const RefListFilters::TContractPeriod& period)
{
    cds::ClientDataSet* rows = Book->MainDataSet->ctClientDataSet1;
    // A call that neither sets nor removes a period leaves OnFilterRecord alone, because the
    // function there can be the row selection set by WMReload.
    if (!on && !ContractPeriodFiltered)
        return;
    ContractPeriodFiltered = on;
    if (!on) {
        rows->OnFilterRecord = nullptr;
        // Filtering stays on if a text filter is still set and goes off otherwise.
        rows->SetFiltered(!rows->Filter().isEmpty());
        return;
    }
    // Folders pass: the tree keeps its groups, the elements are chosen by their period.
    rows->OnFilterRecord = [period](const cds::ClientDataSet& row) {
        const cds::Field* element = row.FindField(QStringLiteral("ELEMENT_"));
        if (element && element->AsString().trimmed() == QLatin1String("0"))
            return true;
        const cds::Field* begins = row.FindField(QStringLiteral("BPERDOG_"));
        const cds::Field* ends = row.FindField(QStringLiteral("EPERDOG_"));
        return RefListFilters::ContractValidIn(begins ? begins->AsString() : QString(), ends ? ends->AsString() : QString(), period);
    };
    rows->SetFiltered(true);
}

int TReferenceForm::RowLevel()
{
    return RefIdOf(Book->GetFieldValue(QStringLiteral("_LVL_")));
}

void TReferenceForm::ctListDataSourceDataChange()
{
    if (!Book || !Book->MainDataSet || FRebuilding)
        return;
    cds::ClientDataSet* set = Book->MainDataSet->ctClientDataSet1;
    // With no row both flags are cleared, so the commands do not act on the state of a row that is
    // gone.
    if (!set->Active() || set->IsEmpty()) {
        ctPanelDescr->setText(QString());
        RowIsGroup = RowIsUp = false;
        return;
    }
    QString text = QLatin1Char(' ') + Book->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QStringLiteral(" [")
                   + Book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']');
    ctPanelDescr->setText(text);
    Book->GetCurrentItem(false);
    RowIsGroup = !RefFlagOf(Book->GetFieldValue(QStringLiteral("_ELEMENT_")));
    // A group counts as "up" when it lies on the way to the open group, the open one included. At
    // the root GroupLevel is 0, and new groups start at level 1, so none does. List mode has no
    // way up.
    RowIsUp = RowIsGroup && RowLevel() <= GroupLevel && !ListMode();
}

QString TReferenceForm::RowIconName(bool group, bool deleted, bool up) const
{
    // The open icon wins over the deletion mark for groups on the way up.
    if (group)
        return up ? IconGroupOpen : (deleted ? IconGroupDeleted : IconGroup);
    return deleted ? IconElementDeleted : IconElement;
}

QString TReferenceForm::IconOfRow()
{
    return RowIconName(RowIsGroup, RefFlagOf(Book->GetFieldValue(QStringLiteral("_DEL_"))), RowIsUp);
}

// Makes the double-clicked node the group of the list. The icon name kept in the node's data moves
// with it: the previous node gets the closed one back.
void TReferenceForm::SelectTreeGroup(QTreeWidgetItem* node)
{
    if (!node || ListMode())
        return;
    if (CurrentNode)
        CurrentNode->setData(0, Qt::UserRole + 10, IconGroup);
    CurrentNode = node;
    CurrentNode->setData(0, Qt::UserRole + 10, IconGroupOpen);
    const int id = TreeNodeId(node);
    // The root node has no parent and stands for group 0, whatever id it carries.
    CurrentGroupID = node->parent() ? id : 0;
    // The level falls back to 0 when the group is not found in the group tree. It must be right
    // before RebuildList, because the marks of the rows are computed from it.
    GroupLevel = 0;
    if (CurrentGroupID != 0 && Book->OpenGroupTree()
        && Book->GroupTree->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(CurrentGroupID)), true))
        GroupLevel = RefIdOf(Book->GroupTree->GetFieldValue(QStringLiteral("_LVL_")));
    RebuildList();
}

void TReferenceForm::cmdListModeExecute()
{
    if (!Book)
        return;
    // The action is checkable, so its state has already changed when this runs.
    Book->ListMode = cmdListMode->isChecked();
    RebuildList();
}

void TReferenceForm::cmdFindInTreeExecute()
{
    if (!Book || !Book->OpenGroupTree())
        return;
    // For a folder the search begins with the folder itself, for an element with the group it lies
    // in. An element at the root has parent 0 and leads to the root node.
    int start = RowIsGroup ? Book->GetCurrentItem(false) : RefIdOf(Book->GetFieldValue(QStringLiteral("_PARENT_")));
    QList<int> chain;
    int guard = 0;
    // Climbs by _PARENT_ and prepends each id, so the chain reads from the top: group 7 inside
    // group 3 gives 3, 7. The counter ends the climb if the parents form a circle, and a group
    // absent from the tree ends the command before the tree is touched.
    while (start != 0 && ++guard < 10000) {
        if (!Book->GroupTree->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(start)), true))
            return;
        chain.prepend(start);
        start = RefIdOf(Book->GroupTree->GetFieldValue(QStringLiteral("_PARENT_")));
    }
    QTreeWidgetItem* root = ctTreeView->topLevelItemCount() ? ctTreeView->topLevelItem(0) : nullptr;
    if (!root)
        return;
    ctTreeView->collapseAll();
    QTreeWidgetItem* node = root;
    for (int id : chain) {
        ctTreeView->CanExpand(node);
        node->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < node->childCount(); ++i)
            if (TreeNodeId(node->child(i)) == id)
                next = node->child(i);
        // If a level is not among the children, the deepest node reached is selected.
        if (!next)
            break;
        node = next;
    }
    ctTreeView->setCurrentItem(node);
    CurrentNode = node;
    ctTreeView->setFocus();
}

// Turns a grid column into the index the book is sorted by, or an empty string when the column
// cannot be sorted. In tree mode the usual prefix keeps folders on top: DESCR_ becomes "_element_;
// lvl_; DESCR_".
QString TReferenceForm::SortOrderFor(const QString& fieldName) const
{
    const QString key = Key(Book);
    QString field = fieldName;
    const bool lookup = field.startsWith(QLatin1String("IDCODE_"), Qt::CaseInsensitive)
                        || field.startsWith(QLatin1String("IDDESCR_"), Qt::CaseInsensitive);
    // Columns that show the code or name of a linked book add the row's own code as second key. In
    // the task journal the counterparty and employee columns add dates instead, and its other
    // linked columns are not sorted.
    if (lookup) {
        if (key == QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ЗАДАЧ")) {
            if (field.endsWith(QLatin1String("IDKAG_"), Qt::CaseInsensitive))
                return QLatin1Char('_') + field + QStringLiteral(";BDATE_;EDATEP_");
            if (field.endsWith(QLatin1String("IDSOTR_"), Qt::CaseInsensitive))
                return QLatin1Char('_') + field + QStringLiteral(";IDKAG_;BDATE_;EDATEP_");
            return QString();
        }
        return QLatin1Char('_') + field + QStringLiteral(";CODE_");
    }
    if (ListMode())
        return QLatin1Char('_') + field;
    if (IsChart())
        return QStringLiteral("_nobalance_;") + field;
    // In the posting books equal debits are ordered by credit and equal credits by debit, so the
    // pairs stay together. No folder prefix is used for them.
    if (key == QStringLiteral("СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ") || key == QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ")) {
        if (field.compare(QLatin1String("DEBST_"), Qt::CaseInsensitive) == 0)
            return QLatin1Char('_') + field + QStringLiteral(";CREDST_");
        if (field.compare(QLatin1String("CREDST_"), Qt::CaseInsensitive) == 0)
            return QLatin1Char('_') + field + QStringLiteral(";DEBST_");
        return QLatin1Char('_') + field;
    }
    return QStringLiteral("_element_; lvl_; ") + field;
}

void TReferenceForm::SortByColumn(int index)
{
    cds::Field* f = ctDBGrid->FieldOfIndex(index);
    if (!f || !Book)
        return;
    const QString order = SortOrderFor(f->FieldName());
    if (order.isEmpty())
        return;
    // The row is remembered by id because the new order gives it another position.
    const int id = Book->GetCurrentItem(false);
    Book->SetIndexFields(order);
    if (id > 0)
        Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    TCustomMDIGridForm::ctDBGridTitleClick(index);
    ctDBGrid->SyncFromDataSet();
}

// ---------------------------------------------------------------------------------------------
// Rows: opening, editing, deletion marks, choice

void TReferenceForm::OpenCurrentRow(bool withChoice)
{
    // Enter and double click come here. withChoice is true for Ctrl with Enter and means that a
    // group should be chosen instead of entered.
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active() || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return;
    // The flags are refreshed first, since everything below branches on RowIsGroup and RowIsUp.
    ctListDataSourceDataChange();
    if (RowIsGroup) {
        // A group on the way up cannot be chosen like this: it is opened as usual.
        if (withChoice && InChoiceMode() && cmdChoose->isEnabled() && !RowIsUp) {
            cmdChooseExecute();
            return;
        }
        // There is nothing to enter in list mode, so a group is either chosen or left alone.
        if (ListMode()) {
            if (InChoiceMode() && cmdChoose->isEnabled())
                cmdChooseExecute();
            return;
        }
        const int rowId = Book->GetCurrentItem(false);
        // The row of the open group leads out of it, and another group row leads into that group.
        // With group 12 open inside 5, row 12 sets CurrentGroupID to 5 and row 20 sets it to 20.
        if (rowId == CurrentGroupID) {
            CurrentGroupID = RefIdOf(Book->GetFieldValue(QStringLiteral("_PARENT_")));
            Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(CurrentGroupID)), true);
        } else {
            CurrentGroupID = rowId;
        }
        // The level is read from the row of the new group while the old list is still loaded. The
        // root, or a group not found there, gives 0.
        GroupLevel = 0;
        if (CurrentGroupID != 0) {
            if (Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(CurrentGroupID)), true))
                GroupLevel = RowLevel();
        }
        RebuildList();
        // After going up the cursor lands on the folder just left, and after going down on the row
        // of the folder just opened.
        Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(rowId)), true);
        ctDBGrid->SyncFromDataSet();
        ctListDataSourceDataChange();
        return;
    }
    // For an element a permitted choice comes first, then the information file, then the element
    // form.
    if (InChoiceMode() && cmdChoose->isEnabled())
        cmdChooseExecute();
    else if (cmdOpenInformationFile->isEnabled())
        cmdOpenInformationFileExecute();   // an information file opens instead of its element form
    else
        cmdEditExecute();
}

void TReferenceForm::cmdEditExecute()
{
    if (!Book)
        return;
    ctListDataSourceDataChange();
    // The rows that lead upwards are for navigation and do not open a form.
    if (RowIsGroup && RowIsUp)
        return;
    // Mode 2 shows and mode 1 edits. A read-only list leads to viewing.
    OpenElement(Book->MainDataSet->ctClientDataSet1->ReadOnly() ? 2 : 1);
}

// Opens the form of one row in a book object of its own. The modes are 1 edit, 2 view, 3 new
// group, 4 new element and 5 copy, so 3 and above create a row. The source book is the window's
// unless another is passed, while the parent and level of a new row come from this window. Null
// means that no form was made.
QWidget* TReferenceForm::OpenElement(int mode, TReferenceCustom* source)
{
    if (!Book)
        return nullptr;
    if (!source)
        source = Book;
    const QString key = Key(source);
    // Rows of the access rights book are not created by hand. They come from the template command.
    if ((mode >= 3) && key == QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА"))
        return nullptr;
    ctListDataSourceDataChange();
    // In a protected book a current group turns the request into viewing, even one for a new row.
    if (ProtectedBook && RowIsGroup)
        mode = 2;
    // A subordinate book needs an owner before rows can be added. Owner 0 and owner -99 are both
    // refused, with different messages: the first says that input goes through the owner's book,
    // the second that no owner is set.
    if (mode >= 3 && mode <= 5 && source->OwnerBookId != 0 && (source->OwnerId == 0 || source->OwnerId == -99)) {
        QString owner;
        if (TDnDataSet* catalogue = DataLayer::Catalogue();
            catalogue && catalogue->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(source->OwnerBookId)), true))
            owner = catalogue->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed().toUpper();
        const QString text = source->OwnerId == -99
                                 ? QStringLiteral("Не задан справочник-владелец \"") + owner + QStringLiteral("\" !")
                                 : QStringLiteral("Ввод информации в справочник возможен только через\rсправочник-владелец \"") + owner
                                       + QStringLiteral("\" !");
        ShowMessageBox(text, QStringLiteral("Режим вставки"), MB_ICONERROR);
        return nullptr;
    }
    // A new group would get GroupLevel + 1. With two levels allowed, one can be added at level 0
    // or 1, and the attempt inside a group of level 2 is refused.
    if (mode == 3 && source->GroupLevels < GroupLevel + 1) {
        ShowMessageBox(QStringLiteral("Превышен максимально допустимый уровень вложенности!"), QStringLiteral("Режим вставки"), MB_ICONERROR);
        return nullptr;
    }
    const bool fresh = mode >= 3;
    if (!fresh && (!source->MainDataSet->ctClientDataSet1->Active() || source->MainDataSet->ctClientDataSet1->IsEmpty()))
        return nullptr;
    const int rowId = fresh ? 0 : source->GetCurrentItem(false);
    // The name is built from this window's name and the row id, so the window of a row can be
    // recognised. New rows share the id "0". An empty name means that no new window is to be made.
    const QString name = ActivateOpenWindow(objectName(), fresh ? QStringLiteral("0") : QString::number(rowId), QString(), QString());
    if (name.isEmpty())
        return nullptr;

    TReferenceServices* services = ReferenceServices();
    // The element's book is created with the chart snapshot off, and the snapshot goes on again
    // when the console has one. A choice window leaves the setting alone.
    if (!InChoiceMode())
        services->SetChartSnapshotOn(false);
    QPointer<TReference> element = new TReference(nullptr, key, name, false, false);
    if (!InChoiceMode() && AppConsole() && AppConsole()->ChartSnapshot)
        services->SetChartSnapshotOn(true);
    if (!element->IsReady()) {
        delete element.data();
        return nullptr;
    }
    element->OpenMode = mode;
    element->ElementFormMode = mode;
    try {
        QString caption = windowTitle();
        if (fresh) {
            // The condition for id 0 gives a set without stored rows, into which the new row is
            // inserted.
            element->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(0)), QStringLiteral("="), QStringLiteral("and"), true);
            caption += mode == 3 ? QStringLiteral(" [новая группа]") : QStringLiteral(" [новый элемент]");
        } else {
            // The row is read again by id into the element's own set, so edits in the form do not
            // change the list's set.
            element->AddConditionByItemOf(QStringLiteral("_ID_"), source, QStringLiteral("="), QStringLiteral("and"), true);
            element->Fetch(true);
            caption += QStringLiteral(" [") + source->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QStringLiteral("] [")
                       + source->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']');
        }
        if (key != QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"))
            element->OwnerId = source->OwnerId;
        element->RefOwnerId = source->RefOwnerId;
        element->IsEnumeration = source->IsEnumeration;
        TDnDataSet* target = element->MainDataSet;
        // A new row takes its connection, owner and reference owner from the source book and lands
        // in the group now open. The level is set for groups only, one below the open group.
        if (mode == 3 || mode == 4) {
            target->Insert();
            target->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(qint64(source->ConnectId)));
            if (key != QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"))
                target->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(qint64(source->OwnerId)));
            if (source->RefOwnerId != -1)
                target->SetFieldValue(QStringLiteral("_REFOWNER_"), cds::Value(qint64(source->RefOwnerId)));
            target->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
            target->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(qint64(CurrentGroupID)));
            target->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(mode == 4 ? QStringLiteral("1") : QStringLiteral("0")));
            QString code;
            source->NextAutoCode(QStringLiteral("CODE_"), code);
            target->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
            if (mode == 3)
                target->SetFieldValue(QStringLiteral("_LVL_"), cds::Value(qint64(GroupLevel + 1)));
        } else if (mode == 5) {
            cds::ClientDataSet* from = source->MainDataSet->ctClientDataSet1;
            target->Insert();
            // Copies stored fields by name. Calculated and linked ones are skipped on both sides,
            // and null values stay out. The code is then replaced by a new one, and a few books
            // also clear fields that must not repeat.
            for (int i = 0; i < from->FieldCount(); ++i) {
                cds::Field* f = from->Fields(i);
                if (f->Kind() != cds::FieldKind::Data || f->IsNull())
                    continue;
                if (cds::Field* to = target->ctClientDataSet1->FindField(f->FieldName()); to && to->Kind() == cds::FieldKind::Data)
                    to->SetValue(f->AsValue());
            }
            QString code;
            source->NextAutoCode(QStringLiteral("CODE_"), code);
            target->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
            if (key == QStringLiteral("СПРАВОЧНИК.ВИДЫ_ОПЛАТ_УДЕРЖАНИЙ"))
                target->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QString()));
            if (key == QStringLiteral("СПРАВОЧНИК.КОДЫ")) {
                target->SetFieldValue(QStringLiteral("_INCODE_"), cds::Value(QString()));
                target->SetFieldValue(QStringLiteral("_OUTCODE_"), cds::Value(QString()));
                target->SetFieldValue(QStringLiteral("_ISARHIV_"), cds::Value(QStringLiteral("0")));
                target->SetFieldValue(QStringLiteral("_ISERROR_"), cds::Value(QStringLiteral("0")));
            }
        }
        // This must follow the copying, which brings the id of the source row along. Id 0 marks
        // the row as not yet stored.
        if (fresh)
            target->SetFieldValue(QStringLiteral("_ID_"), cds::Value(qint64(0)));
        QString kind;
        // The form kind is a name such as "et" plus code plus "RefForm". New elements and groups
        // fix it by mode, and an existing row lets its own _ELEMENT_ decide.
        if (mode == 4) {
            QString code;
            element->RefFormCode(code);
            kind = QStringLiteral("et") + code + QStringLiteral("RefForm");
        } else if (mode == 3) {
            element->ElementFormName(QStringLiteral("0"), kind);
        } else {
            element->ElementFormName(source->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed(), kind);
        }
        // For viewing the set is locked. Otherwise a pending insert is posted, so the form starts
        // from a set in browse state.
        if (mode == 2)
            target->ctClientDataSet1->SetReadOnly(true);
        else if (target->ctClientDataSet1->State() != cds::DataSetState::Browse)
            target->Post();
        QWidget* form = TRefElementFactory::CreateRefElement(kind, element, caption, Book->WindowIcon, source);
        // Until the form exists nobody else owns the element's book, so every failure below has to
        // delete it here.
        if (!form) {
            delete element.data();
            return nullptr;
        }
        // The form's book goes with the form.
        connect(form, &QObject::destroyed, element, &QObject::deleteLater);
        // Forms of the MDI family enter the main window, others are shown on their own.
        if (auto* mdi = qobject_cast<TCustomMDIForm*>(form))
            mdi->ShowInMainWindow();
        else
            form->show();
        return form;
    } catch (const ERefElementUnknown&) {
        // The factory has told the user.
        if (element)
            delete element.data();
        return nullptr;
    } catch (const std::exception& e) {
        // The guarded pointer is tested because the book may already have been destroyed on the
        // way to the exception.
        if (element)
            delete element.data();
        ShowMessageBox(QString::fromUtf8(e.what()), QStringLiteral("Контроль"), MB_ICONERROR);
        return nullptr;
    }
}

// Switches the deletion mark _DEL_ and removes nothing: the same command restores a marked row. On
// a group in tree mode the mark goes to the whole subtree.
void TReferenceForm::cmdDeleteExecute()
{
    if (!Book || !cmdDelete->isEnabled())
        return;
    TDnDataSet* set = Book->MainDataSet;
    if (!set->ctClientDataSet1->Active() || set->ctClientDataSet1->IsEmpty())
        return;
    ctListDataSourceDataChange();
    const bool deleted = RefFlagOf(Book->GetFieldValue(QStringLiteral("_DEL_")));
    const QString title = deleted ? QStringLiteral("Режим восстановления") : QStringLiteral("Режим удаления");
    if (ShowMessageBox(deleted ? QStringLiteral("Восстановить информацию?") : QStringLiteral("Удалить информацию?"), title,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString mark = deleted ? QStringLiteral("0") : QStringLiteral("1");
    const int rowId = Book->GetCurrentItem(false);
    bool ok = true;
    try {
        // In list mode a group row is treated like an element, so just the row itself is marked.
        if (!ListMode() && RowIsGroup && rowId != 0) {
            // Every row of the subtree, then the group itself, in a book object of its own.
            TReferenceServices* services = ReferenceServices();
            services->SetChartSnapshotOn(false);
            std::unique_ptr<TReference> walk(new TReference(nullptr, Key(Book), QString(), false, false));
            if (AppConsole() && AppConsole()->ChartSnapshot)
                services->SetChartSnapshotOn(true);
            if (!walk->IsReady())
                throw EDnError(QStringLiteral("Нет такого справочника!"));
            QString filter;
            walk->GroupFilterText(rowId, true, filter);
            // The filter of the subtree does not cover the group itself, so its id is added with
            // "or". An empty filter leaves the group alone. For group 12 the condition starts with
            // "(ID_ = 12)".
            walk->AddCondition(filter.isEmpty() ? QStringLiteral("(ID_ = ") + QString::number(rowId) + QLatin1Char(')')
                                                : QStringLiteral("(ID_ = ") + QString::number(rowId) + QStringLiteral(") or ") + filter);
            if (!walk->Open())
                throw EDnError(QStringLiteral("Ошибка удаления информации!"));
            cds::ClientDataSet* rows = walk->MainDataSet->ctClientDataSet1;
            // All rows get the same mark. Restoring a group therefore also restores rows that had
            // been marked one by one before.
            for (rows->First(); !rows->Eof(); rows->Next()) {
                walk->MainDataSet->Edit();
                walk->MainDataSet->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(mark));
                walk->MainDataSet->Post();
                // Changes are sent in portions once more than 30 have gathered, so a large group
                // does not pile up in memory. A failed portion ends the walk, and the remaining
                // rows are not touched.
                if (walk->MainDataSet->ChangeCount() > 30 && !walk->MainDataSet->FlushChanges()) {
                    ok = false;
                    break;
                }
            }
            // Writes the rest that did not fill a portion.
            if (ok)
                ok = walk->ApplyUpdatesLogged(false);
            // The marks were written through another book object, so the window's set has to be
            // read again before the cursor returns to the group.
            Book->RefreshAll();
            Book->IncludeParentGroups(CurrentGroupID);
            set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(rowId)), true);
        } else {
            set->Edit();
            set->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(mark));
            set->Post();
            ok = Book->SaveLogged();
        }
    } catch (const std::exception&) {
        // An exception and a refused write end in the same message, and the grid is refreshed in
        // both cases.
        ok = false;
    }
    if (!ok)
        ShowMessageBox(QStringLiteral("Ошибка удаления информации!"), QStringLiteral("Режим удаления"), MB_ICONERROR);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::cmdWriteExecute()
{
    if (Book)
        Book->SaveLogged();
}

void TReferenceForm::cmdChooseExecute()
{
    if (!Book || !InChoiceMode())
        return;
    // Enter or a double click can arrive before the next idle pass, so the state of the command is
    // recalculated for the current row.
    ApplicationEvents1Idle();
    if (!cmdChoose->isEnabled())
        return;
    Book->GetCurrentItem(false);
    // Both flags must be set before close(), since closeEvent replaces the current id with -1 when
    // nothing was chosen.
    Chosen = true;
    Book->ChoiceDone = true;
    close();
}

void TReferenceForm::cmdRefreshExecute()
{
    // Unsaved changes would be lost by a new reading, so the command does nothing while there are
    // some.
    if (!Book || Book->MainDataSet->HasChanges())
        return;
    const int id = Book->GetCurrentItem(false);
    Book->RefreshAll();
    // The reading drops the groups above the open one, so they are added again, and after that the
    // row is located.
    if (!ListMode())
        Book->IncludeParentGroups(CurrentGroupID);
    if (id > 0)
        Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    ctDBGrid->SyncFromDataSet();
}

int TReferenceForm::cmdAddIFinExecute()
{
    // Only with nothing unsaved in the window: the book is read again afterwards.
    if (!cmdAddIFin->isEnabled() || !Book || Book->MainDataSet->HasChanges(false))
        return 0;
    std::unique_ptr<QDialog> form(ModalFormFactory().CreateForm(QStringLiteral("TAddIFinForm"), this));
    if (!form)
        return 0;
    const int result = RunModal(*form);
    // The dialog is destroyed before the book is read again. Book is tested once more because the
    // dialog ran an event loop.
    form.reset();
    if (Book)
        Book->RefreshAll();
    return result;
}

QWidget* TReferenceForm::cmdOpenRefExecute(const QString& actionName)
{
    if (!Book)
        return nullptr;
    const QString target = RefRelatedBooks::TargetOf(actionName, Key(Book));
    if (target.isEmpty())
        return nullptr;
    // The id and the name are taken before the new window is made and go into the function by
    // value, so the window does not depend on this list.
    cds::ClientDataSet* rows = Book->MainDataSet->ctClientDataSet1;
    const bool hasRow = rows->Active() && !rows->IsEmpty();
    // Without a current row the book opens without an owner restriction.
    const int id = hasRow ? RefIdOf(Book->GetFieldValue(QStringLiteral("_ID_"))) : 0;
    const QString descr = hasRow ? Book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() : QString();
    return RefRelatedBooks::OpenBookWindow(target, QStringLiteral(" [") + descr + QLatin1Char(']'), [actionName, id](TReferenceCustom* book) {
        if (actionName == QStringLiteral("cmdOpenRefDogURL")) {
            // Every contract of the legal entity, whatever its counterparty.
            book->LegalEntityId = id;
            // The contracts of a legal entity are selected by their IDURL_ column. The other
            // related books are limited by owner.
            book->MainDataSet->SetFilter(QStringLiteral("IDURL_=") + QString::number(id), QStringLiteral("and"));
        } else {
            book->SetOwnerFilter(id);
        }
    });
}

// Opens a subordinate book of the current row. A single one opens at once and its window is
// returned. With several a list is shown and null is returned, and the choice made there continues
// in OpenChosenSubordinate.
QWidget* TReferenceForm::cmdOpenSubordinatedExecute()
{
    if (!Book)
        return nullptr;
    cds::ClientDataSet* rows = Book->MainDataSet->ctClientDataSet1;
    if (!rows->Active() || rows->IsEmpty())
        return nullptr;
    QStringList lines;
    if (IsChart()) {
        lines = RefRelatedBooks::AccountAnalyticsBooks(Book);
    } else if (Book->SubordinateBooks && Book->SubordinateBooks->ctClientDataSet1->Active()) {
        cds::ClientDataSet* books = Book->SubordinateBooks->ctClientDataSet1;
        // Record numbers start at 1 and list lines at 0, so line n belongs to record n + 1.
        // OpenChosenSubordinate depends on this and on the order staying the same.
        for (int i = 1; i <= books->RecordCount(); ++i) {
            books->SetRecNo(i);
            lines << Book->SubordinateBooks->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
        }
    }
    ctSubordinateListBox->clear();
    ctSubordinateListBox->addItems(lines);
    if (lines.size() == 1)
        return OpenChosenSubordinate(0);
    if (lines.isEmpty())
        return nullptr;
    // Above the bottom bar, by the subordinate button.
    const int item = 19;
    // A line takes 19 pixels and 2 or 4 more: three subordinate books give 3 * 23 = 69. The list
    // ends at the bottom bar and grows upwards, and the coordinates are kept from going negative.
    const int height = int(lines.size()) * (item + (IsChart() ? 2 : 4));
    const int width = IsChart() ? 300 : 250;
    QWidget* button = findChild<TDnButton*>(QStringLiteral("btn_cmdOpenSubordinated"));
    const int left = button && button->isVisible() ? button->mapTo(this, QPoint(0, 0)).x() : 0;
    const int bottom = ctPanelBottom->isVisible() ? ctPanelBottom->mapTo(this, QPoint(0, 0)).y() : this->height();
    ctSubordinateListBox->setGeometry(std::max(0, left), std::max(0, bottom - height), width, height);
    ctSubordinateListBox->show();
    ctSubordinateListBox->raise();
    ctSubordinateListBox->setCurrentRow(0);
    // With the focus on the list, a click elsewhere takes it away, and eventFilter then hides the
    // list.
    ctSubordinateListBox->setFocus();
    return nullptr;
}

QWidget* TReferenceForm::OpenChosenSubordinate(int line)
{
    ctSubordinateListBox->hide();
    // Lets the hidden list disappear from the screen before a book is loaded. Events run here, so
    // the book and the line are checked afterwards.
    QCoreApplication::processEvents();
    if (!Book || line < 0 || line >= ctSubordinateListBox->count())
        return nullptr;
    if (IsChart()) {
        // For a chart the line itself is the key of the book to open, and no owner filter is set.
        // For other books the line shows a name, and the key is read from _KIND_.
        const QString key = ctSubordinateListBox->item(line)->text();
        return RefRelatedBooks::OpenBookWindow(
            key, QStringLiteral(" [") + Book->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QLatin1Char(']'));
    }
    if (!Book->SubordinateBooks || line >= Book->SubordinateBooks->ctClientDataSet1->RecordCount())
        return nullptr;
    Book->SubordinateBooks->ctClientDataSet1->SetRecNo(line + 1);
    const QString key = Book->SubordinateBooks->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
    const int id = RefIdOf(Book->GetFieldValue(QStringLiteral("_ID_")));
    return RefRelatedBooks::OpenBookWindow(
        key, QStringLiteral(" [") + Book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']'),
        [id](TReferenceCustom* book) { book->SetOwnerFilter(id); });
}

// Opens the person behind the current payroll card. The window name is made from the card's id and
// FLCARD, and the person is looked up by _IDFIZL_. A card without a person, id 0, opens nothing.
QWidget* TReferenceForm::cmdFLCardExecute()
{
    if (!Book || !cmdFLCard->isEnabled() || !Book->MainDataSet->ctClientDataSet1->Active()
        || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return nullptr;
    const QString name = ActivateOpenWindow(Book->WindowName, QString::number(RefIdOf(Book->GetFieldValue(QStringLiteral("_ID_")))),
                                            QStringLiteral("FLCARD"), QString());
    if (name.isEmpty())
        return nullptr;
    const int person = RefIdOf(Book->GetFieldValue(QStringLiteral("_IDFIZL_")));
    if (person == 0)
        return nullptr;
    const QString personsKey = QStringLiteral("СПРАВОЧНИК.ФИЗ_ЛИЦА");
    QPointer<TReference> persons(new TReference(nullptr, personsKey, name));
    if (!persons->IsReady()) {
        delete persons.data();
        return nullptr;
    }
    persons->ElementFormMode = 1;
    TShellServices* shell = ShellServices();
    // The form is locked when the list is, and also when the user may not write to the book of
    // persons, which is a different right from the one for the cards.
    const bool readOnly = Book->MainDataSet->ctClientDataSet1->ReadOnly() || (shell && !shell->HasWriteRight(personsKey));
    persons->AddCondition(QStringLiteral("(ID_ = ") + QString::number(person) + QLatin1Char(')'));
    persons->Open();
    // The lock is set after Open, before the form sees the set.
    if (readOnly)
        persons->MainDataSet->ctClientDataSet1->SetReadOnly(true);
    if (persons->MainDataSet->ctClientDataSet1->IsEmpty()) {
        delete persons.data();
        return nullptr;
    }
    persons->MainDataSet->ctClientDataSet1->First();
    const QString caption = QLatin1Char('[') + persons->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QStringLiteral("] ")
                            + persons->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    QString code;
    persons->RefFormCode(code);
    QWidget* form = nullptr;
    try {
        form = TRefElementFactory::CreateRefElement(QStringLiteral("et") + code + QStringLiteral("RefForm"), persons, caption,
                                                    Book->WindowIcon, Book);
    } catch (const std::exception&) {
        form = nullptr;
    }
    // An exception and a null result are treated alike. The book of persons has no form to follow
    // then and is deleted here.
    if (!form) {
        delete persons.data();
        return nullptr;
    }
    form->setObjectName(name);
    // From here on the book of persons lives as long as its form.
    connect(form, &QObject::destroyed, persons, &QObject::deleteLater);
    if (auto* mdi = qobject_cast<TCustomMDIForm*>(form))
        mdi->ShowInMainWindow();
    else
        form->show();
    return form;
}

QWidget* TReferenceForm::cmdOpenReferenceExecute()
{
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active() || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return nullptr;
    // A row of the book of books holds the key of the book it describes in _KIND_. A row without
    // one, such as a folder may be, opens nothing.
    const QString key = Book->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
    if (key.isEmpty())
        return nullptr;
    // The prefix depends on the kind of this book, with enumerations tested before subconto books.
    QString prefix = QStringLiteral("REF");
    if (Book->IsEnumeration)
        prefix = QStringLiteral("ENUM");
    else if (Book->IsSubconto)
        prefix = QStringLiteral("SUBCONTO");
    return RefRelatedBooks::OpenBookWindow(key, QString(), {}, prefix);
}

QWidget* TReferenceForm::cmdDataTableExecute()
{
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active() || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return nullptr;
    // The name is the same for every row, so this command works with one data window at a time.
    const QString name = ActivateOpenWindow(QStringLiteral("DataTableForm"), QString(), QString(), QString());
    if (name.isEmpty())
        return nullptr;
    return MDIFormFactory().CreateForm(QStringLiteral("TDataTableForm"), Book, QStringLiteral("Данные таблицы [")
                                           + Book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']'),
                                       -1, name, QString(), QString());
}

QWidget* TReferenceForm::cmdOpenCurCursExecute()
{
    if (!Book || !cmdOpenCurCurs->isEnabled() || !Book->MainDataSet->ctClientDataSet1->Active()
        || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return nullptr;
    // The window name is built from this window's name with a fixed suffix, not from the
    // currency's id.
    const QString name = ActivateOpenWindow(objectName(), QStringLiteral("CurCursForm"), QString(), QString());
    if (name.isEmpty())
        return nullptr;
    return MDIFormFactory().CreateForm(QStringLiteral("TCurCursForm"), Book, QStringLiteral("Курсы валюты [")
                                           + Book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']'),
                                       -1, name, QStringLiteral("CurCursForm"), QString());
}

bool TReferenceForm::cmdOpenJeExecute()
{
    // The journal report needs an element: on a folder the command returns false without running
    // it.
    if (!Book || !cmdOpenJe->isEnabled() || !Book->MainDataSet->ctClientDataSet1->Active()
        || Book->MainDataSet->ctClientDataSet1->IsEmpty() || !RefFlagOf(Book->GetFieldValue(QStringLiteral("_ELEMENT_"))))
        return false;
    return RunReportForObject(this, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ"), QStringLiteral("Журнал операций"),
                              Book->GetCurrentItem(false));
}

QWidget* TReferenceForm::cmdAboutActionExecute()
{
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active() || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return nullptr;
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), QStringLiteral("AboutAccount")).isEmpty())
        return nullptr;
    QWidget* form = MDIFormFactory().CreateForm(QStringLiteral("TAboutAccountForm"), this, QStringLiteral("Описание счета"), -1,
                                                QStringLiteral("AboutAccount"), QString(), QString());
    if (form) {
        // In budget mode the tool tip gets the first six characters of the code, so "12345678"
        // becomes "123456". Otherwise it is the whole code.
        QString code = Book->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
        if (TDnDataContext* ctx = DnDataContext(); ctx && ctx->BudgetMode())
            code = code.left(6);
        form->setToolTip(code);
    }
    return form;
}

void TReferenceForm::cmdClearFilterExecute()
{
    if (!Book)
        return;
    // The row that was current stays current when the whole list shows again.
    const int id = Book->MainDataSet->ctClientDataSet1->Active() && !Book->MainDataSet->ctClientDataSet1->IsEmpty()
                       ? Book->GetCurrentItem(false)
                       : 0;
    QuickFilter.clear();
    // The selection of a register window goes with the filter.
    if (SelectionDataSet) {
        // The selection works through OnFilterRecord and not through the filter text, so clearing
        // the text alone would leave its rows hidden. CancelUpdates then drops the chosen ids
        // themselves.
        Book->MainDataSet->ctClientDataSet1->OnFilterRecord = nullptr;
        Book->MainDataSet->ctClientDataSet1->SetFiltered(false);
        SelectionDataSet->CancelUpdates();
    }
    Book->MainDataSet->SetFilter(QString());
    if (id > 0)
        Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

// Searches one column, starting beside the current row unless fromTop is set. The row found
// becomes current. When the end is reached the user may continue from the other end, and a refusal
// returns to the row the search started from.
bool TReferenceForm::FindInList(const QString& text, bool down, bool matchCase, bool wholeWord, bool fromTop)
{
    if (!Book || text.isEmpty())
        return false;
    cds::ClientDataSet* set = Book->MainDataSet->ctClientDataSet1;
    if (!set->Active() || set->IsEmpty())
        return false;
    // Index 1 is the first data column. If the icon column or nothing is selected, the search uses
    // the description or the code, according to the book's presentation.
    cds::Field* field = ctDBGrid->SelectedIndex() >= 1 ? ctDBGrid->SelectedField() : nullptr;
    if (!field)
        field = set->FindField(Book->Presentation != QLatin1String("0") ? QStringLiteral("DESCR_") : QStringLiteral("CODE_"));
    if (!field)
        return false;
    const QString pattern = matchCase ? text : text.toUpper();
    auto matches = [&] {
        QString v = field->AsString();
        if (!matchCase)
            v = v.toUpper();
        // "Whole word" compares the trimmed cell as a whole: "Main" does not match "Main store".
        return wholeWord ? v.trimmed() == pattern.trimmed() : v.contains(pattern);
    };
    // The bookmark is where the search began. Walking with the controls disabled avoids a repaint
    // for each row.
    const cds::Bookmark mark = set->GetBookmark();
    set->DisableControls();
    bool found = false;
    // The loop below moves before it tests, so the first row needs a test of its own. Without
    // fromTop the current row is skipped, which is what lets a repeated search advance.
    if (fromTop) {
        set->First();
        found = matches();
    }
    while (!found) {
        if (down) {
            set->Next();
            if (set->Eof())
                break;
        } else {
            set->Prior();
            if (set->Bof())
                break;
        }
        found = matches();
    }
    set->EnableControls();
    if (found) {
        if (ctFindDialog->isVisible() && ctFindDialog->HideUpDown())
            ctFindDialog->close();
    } else if (ShowMessageBox(QStringLiteral("Информация не найдена! Повторить поиск?"), QStringLiteral("Поиск"),
                              MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The row at the far end is tested here, because the repeated call moves off it first.
        // That call can ask again, so a text that occurs nowhere asks after each full pass until
        // the user declines.
        if (down)
            set->First();
        else
            set->Last();
        if (matches())
            found = true;
        else
            found = FindInList(text, down, matchCase, wholeWord, false);
    } else if (set->BookmarkValid(mark)) {
        set->GotoBookmark(mark);
    }
    Book->GetCurrentItem(false);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
    return found;
}

void TReferenceForm::cmdFindNextExecute()
{
    // With a remembered text the search goes on downwards without the dialog. Otherwise the dialog
    // opens, and the tag makes its first search start at the top.
    if (!FindText.trimmed().isEmpty()) {
        FindInList(FindText, true, ctFindDialog->MatchCase(), ctFindDialog->WholeWord(), false);
        return;
    }
    ctFindDialog->Tag = 1;
    cmdFind->trigger();
}

// ---------------------------------------------------------------------------------------------
// Enabling, keys, closing

void TReferenceForm::ApplicationEvents1Idle()
{
    // Recalculates which commands are allowed. It runs when the application is idle, and commands
    // call it themselves when they cannot wait for that. It must stay free of side effects on the
    // data.
    TCustomMDIForm::ApplicationEvents1Idle();
    if (!Book || !Book->MainDataSet)
        return;
    ctListDataSourceDataChange();
    TDnDataSet* set = Book->MainDataSet;
    const bool readOnly = set->ctClientDataSet1->ReadOnly();
    const bool hasChanges = set->HasChanges();
    const QString key = Key(Book);
    // Choice windows can be stacked. Only the one whose name is last in the list may choose, so an
    // older window under it cannot finish first.
    const QStringList& windows = ReferenceServices()->SelectionWindows;
    const bool newest = !windows.isEmpty() && windows.last() == objectName();
    // A group can be chosen only when the caller asked for groups.
    if (InChoiceMode())
        cmdChoose->setEnabled(newest && (!RowIsGroup || Book->IncludeGroupsFlag));
    cmdWrite->setEnabled(hasChanges);
    ctBitBtnOK->setEnabled(hasChanges);
    // New rows are blocked by unsaved changes, by list mode, by a locked set and by a protected
    // book. Copying is blocked on the rows that lead upwards as well.
    const bool addLocked = hasChanges || ListMode() || readOnly || ProtectedBook;
    cmdCopy->setEnabled(!addLocked && !(RowIsGroup && RowIsUp));
    cmdAddElement->setEnabled(!addLocked);
    cmdAddDirectory->setEnabled(!addLocked && Book->GroupLevels > 0);
    cmdEdit->setEnabled(!hasChanges);
    // Deletion is not tied to unsaved changes, unlike editing. It is off while the find window is
    // shown, so the Delete key there does not reach the rows.
    cmdDelete->setEnabled(!readOnly && !IsFindShown && !ProtectedBook && key != QStringLiteral("СПРАВОЧНИК.КОДЫ"));
    // An element can become a folder only in a book that has group levels. A folder can be turned
    // back in either case.
    cmdConvertElement->setEnabled(!readOnly && !hasChanges && !ProtectedBook && !InChoiceMode() && !RowIsUp
                                  && (RowIsGroup || Book->GroupLevels > 0));
    cmdRefresh->setEnabled(!hasChanges);
    if (FilterPanel && FilterPanel->Record()) {
        // The set buttons light up when the controls changed, when the row has unsaved changes or
        // when it is still being edited. The panel's kind then picks the one command concerned.
        const bool panelDirty = FilterPanelChanged || FilterPanel->Record()->HasChanges()
                                || FilterPanel->Record()->ctClientDataSet1->State() != cds::DataSetState::Browse;
        cmdSetFormFilter->setEnabled(FilterPanel->PanelKind == TRefFilterPanel::Staff && panelDirty);
        cmdSetFormVNOFilter->setEnabled(FilterPanel->PanelKind == TRefFilterPanel::ReportForms && panelDirty);
        cmdSetFormRDFilter->setEnabled(FilterPanel->PanelKind == TRefFilterPanel::ContractRegister && panelDirty);
        cmdSetFormKRFilter->setEnabled(FilterPanel->PanelKind == TRefFilterPanel::PayrollCards && panelDirty);
    }
    // A button hidden by SetUpButtons marks a book that does not offer the fill, and there the
    // command stays disabled. isVisibleTo gives the right answer even while the window itself is
    // hidden.
    if (findChild<TDnButton*>(QStringLiteral("btn_cmdFillReference"))->isVisibleTo(this))
        cmdFillReference->setEnabled(!hasChanges && !readOnly);
    // The text differs from the original only when there is exactly one subordinate book. The
    // command then needs an element as owner. With several books it stays enabled on folders.
    if (!IsChart() && cmdOpenSubordinated->text() != QStringLiteral("Открыть подчиненный"))
        cmdOpenSubordinated->setEnabled(!RowIsGroup);
    const bool canFind = ctDBGrid->SelectedField() || ctDBGrid->SelectedIndex() <= 0;
    cmdFind->setEnabled(canFind);
    cmdFindNext->setEnabled(canFind);
    cmdFindCustom->setEnabled(canFind);
}

// True means that the key has been used up. False lets the event go on to the base handling in
// eventFilter.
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
        ctListDataSourceDataChange();
        // Enter opens the row when the cell cannot be edited: on a group above, on the icon
        // column, in a locked grid or set, and in a choice. In the remaining cases it goes to the
        // cell.
        if ((RowIsGroup && RowIsUp) || MarkerSelected() || ctDBGrid->SelectedIndex() <= 0 || ctDBGrid->ReadOnly() || set->ReadOnly()
            || InChoiceMode()) {
            OpenCurrentRow(modifiers & Qt::ControlModifier);
            return true;
        }
        return HandleGridKey(key, modifiers);   // the cell's editor
    case Qt::Key_Escape:
        if (IsFindShown || editing || set->State() == cds::DataSetState::Insert)
            return false;
        // Escape first removes a filter, then leaves. The contract period is not counted as a
        // filter, since it belongs to the panel and cmdClearFilterExecute is not meant to remove
        // it.
        if (set->Filtered() && (!set->Filter().isEmpty() || (set->OnFilterRecord && !ContractPeriodFiltered))) {
            cmdClearFilterExecute();
        } else if (CurrentGroupID == 0 || InChoiceMode() || ListMode()) {
            close();
        } else {
            // Inside a group Escape opens the first row. The sort order puts folders first, so
            // this moves along the tree instead of opening an element.
            set->First();
            OpenCurrentRow(false);
        }
        return true;
    case Qt::Key_Delete:
        if (editing)
            return false;
        // Ctrl+Delete is swallowed when deletion is not allowed and otherwise passed on to the
        // base.
        if (modifiers & Qt::ControlModifier)
            return !cmdDelete->isEnabled();
        // On a column that links to another book Delete is a cell command and goes to the grid.
        // Elsewhere it marks the row.
        if (ctDBGrid->SelectedField() && ctDBGrid->SelectedField()->FieldName().startsWith(QLatin1String("ID"), Qt::CaseInsensitive)
            && !set->ReadOnly())
            return HandleGridKey(key, modifiers);
        cmdDeleteExecute();
        return true;
    default:
        return HandleGridKey(key, modifiers);
    }
}

bool TReferenceForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ctSubordinateListBox && event->type() == QEvent::FocusOut) {
        // Returning false lets the list box process its own loss of focus too.
        ctSubordinateListBox->hide();
        return false;
    }
    if (watched == ctEditQFind && event->type() == QEvent::KeyPress)
        return QuickFindKey(static_cast<QKeyEvent*>(event));
    if (watched == ctDBGrid->viewport()) {
        // The press position is kept to measure the distance of a later drag. The event goes on to
        // the base, so the row becomes current as usual.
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
            // A drag needs the left button, a cell, a tree wider than the 2 pixels of its closed
            // state, and a movement beyond the system's drag distance. The last condition keeps a
            // slightly shaky click from becoming a drag.
            if ((m->buttons() & Qt::LeftButton) && cell.isValid() && ctTreeView->width() > 2 && ctTreeView->isVisible()
                && (m->pos() - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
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
            // Enter and move events both derive from the drop event, so one cast serves them. Rows
            // are taken from this window's own grid only.
            auto* d = static_cast<QDropEvent*>(event);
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
            // The node is reduced to a flag and an id before the call is queued, because the tree
            // may be rebuilt by the time it runs. The root node gives target 0, and an empty spot
            // gives hasNode false.
            const bool hasNode = node != nullptr;
            const int target = node && node->parent() ? TreeNodeId(node) : 0;
            QMetaObject::invokeMethod(this, [this, hasNode, target] { MoveCurrentRowTo(hasNode, target); }, Qt::QueuedConnection);
            return true;
        }
    }
    if (watched == ctDBGrid && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // A character typed where no cell can take it starts the quick find with it; Alt alone
        // opens it empty.
        const QString typed = k->text();
        // The comparison with '0' leaves out the space and the signs before the digits in the
        // character table. Ctrl and Alt combinations stay available for commands.
        if (Book && !ctDBGrid->IsEditing() && typed.size() == 1 && typed.at(0) >= QLatin1Char('0')
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && (!ctDBGrid->SelectedField() || Book->MainDataSet->ctClientDataSet1->ReadOnly() || ctDBGrid->ReadOnly())) {
            ShowQuickFind(typed);
            return true;
        }
        if (k->key() == Qt::Key_Alt && !ctEditQFind->isVisible()) {
            ShowQuickFind();
            return true;
        }
        // Keys that the form does not use go to TCustomMDIForm and skip the grid form's filter,
        // since HandleReferenceKey has already offered them to HandleGridKey.
        if (HandleReferenceKey(k->key(), k->modifiers()))
            return true;
        return TCustomMDIForm::eventFilter(watched, event);
    }
    return TCustomMDIGridForm::eventFilter(watched, event);
}

bool TReferenceForm::FormCloseQuery()
{
    // The general check runs first and can refuse the closing. The grid's check follows with
    // GridDataSet pointing at the book's main set, which is where unsaved rows would be.
    if (!TCustomMDIForm::FormCloseQuery())
        return false;
    if (!Book)
        return true;
    GridDataSet = Book->MainDataSet;
    return TCustomMDIGridForm::FormCloseQuery();
}

void TReferenceForm::closeEvent(QCloseEvent* e)
{
    TCustomMDIGridForm::closeEvent(e);
    // A refused closing must leave the current id and the choice list untouched.
    if (!e->isAccepted())
        return;
    // Closing without choosing: the choice reports that nothing was chosen.
    if (Book && Book->MainDataSet && !Chosen)
        Book->MainDataSet->CurrentId = -1;
    // The name leaves the list now and not in the destructor, so the choice window below becomes
    // the newest at once.
    if (InChoiceMode())
        ReferenceServices()->SelectionWindows.removeAll(objectName());
}

// ---------------------------------------------------------------------------------------------
// The filter form

QString TReferenceForm::ReferenceFilterText(const QList<TFilterRow>& rows, const QStringList& titles, bool groupMode,
                                            const QString& quickFilter, QString* error)
{
    // Values that do not read are refused here, naming the row, instead of reaching the filter.
    for (int i = 0; i < rows.size(); ++i) {
        // Rows with a type text are not checked here.
        const TFilterRow& r = rows[i];
        if (!r.TypeText.trimmed().isEmpty())
            continue;
        // The first letter of the field type decides, and an empty type counts as text.
        const QChar kind = r.FieldType.isEmpty() ? QLatin1Char('C') : r.FieldType.at(0).toUpper();
        for (const cds::Value& v : {r.Descr1, r.Descr2}) {
            const QString text = v.isNull() ? QString() : v.toString().trimmed();
            if (text.isEmpty())
                continue;
            const QString value = FilterText::ValueText(r.FieldType, text);
            // ValueText puts what it cannot read as a number in quotes, so a leading quote in a
            // numeric field shows a bad value such as "12a". A date is bad when it cannot be
            // normalised. The first bad value ends the check.
            const bool bad = (kind == QLatin1Char('N') && value.startsWith(QLatin1Char('\'')))
                             || (kind == QLatin1Char('D') && FilterText::NormalizedDate(text).isEmpty());
            if (bad) {
                if (error)
                    *error = QStringLiteral("Неверное значение \"") + text + QStringLiteral("\" в строке \"")
                             + (i < titles.size() ? titles[i].trimmed() : r.Code.trimmed()) + QStringLiteral("\"!");
                return QString();
            }
        }
    }
    // In tree mode folders are let through, or the way through the tree would vanish. A filter X
    // with a quick filter Q gives "(element_ = '0') or (X) and Q". Without X just Q remains.
    QString text = FilterText::Build(rows, QString());
    if (groupMode && !text.isEmpty())
        text = QStringLiteral("(element_ = '0') or (") + text + QLatin1Char(')');
    if (!quickFilter.isEmpty())
        text = text.isEmpty() ? quickFilter : text + QStringLiteral(" and ") + quickFilter;
    if (error)
        error->clear();
    return text;
}

void TReferenceForm::ApplyFilter()
{
    if (!FilterDataSet || !Book)
        return;
    // The id -1 tells that the filter form was left without a choice.
    if (FilterDataSet->CurrentId == -1)
        return;
    QStringList titles;
    const QList<TFilterRow> rows = FilterFormRows(&titles);
    QString error;
    const QString filter = ReferenceFilterText(rows, titles, !ListMode(), QuickFilter, &error);
    // A bad value leaves the filter that is now in force.
    if (!error.isEmpty()) {
        ShowMessageBox(error, QStringLiteral("Контроль"), MB_ICONWARNING);
        return;
    }
    Book->MainDataSet->SetFilter(filter, QStringLiteral("and"));
    // If the text did not take effect, the quick filter is set alone, so opening the filter form
    // does not lose it.
    if (!Book->MainDataSet->ctClientDataSet1->Filtered() && !QuickFilter.isEmpty())
        Book->MainDataSet->SetFilter(QuickFilter, QStringLiteral("and"));
    ctDBGrid->SyncFromDataSet();
}

// ---------------------------------------------------------------------------------------------
// Quick filter, quick find, fitting the columns

void TReferenceForm::cmdFilterQuickExecute()
{
    if (!Book)
        return;
    cds::Field* field = ctDBGrid->SelectedField();
    cds::ClientDataSet* set = Book->MainDataSet->ctClientDataSet1;
    if (!field || !set->Active() || set->IsEmpty())
        return;
    // The filter can work on another column than the one shown, so the field is looked up again by
    // the mapped name.
    const QString column = RefListFilters::QuickFilterColumn(field->FieldName());
    cds::Field* filtered = set->FindField(column);
    if (!filtered)
        return;
    const QString text = RefListFilters::QuickFilterText(filtered->FieldName(), filtered->AsValue());
    const int id = Book->GetCurrentItem(false);
    Book->MainDataSet->SetFilter(text, QStringLiteral("and"));
    // The whole filter text is kept, not just the new part, because a new condition joins the
    // earlier ones with "and". ApplyFilter adds it to the rows of the filter form.
    QuickFilter = set->Filtered() ? Book->MainDataSet->Filter : QString();
    if (id > 0)
        Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

// ---------------------------------------------------------------------------------------------
// The filter panels

void TReferenceForm::SetUpFilterPanel()
{
    // The set commands start disabled and are enabled by a change in the panel. The clear commands
    // depend on the kind of book alone.
    const TRefFilterPanel::Kind kind = TRefFilterPanel::KindOf(Key(Book));
    cmdSetFormFilter->setEnabled(false);
    cmdClearFormFilter->setEnabled(kind == TRefFilterPanel::Staff);
    cmdSetFormVNOFilter->setEnabled(false);
    cmdSetFormRDFilter->setEnabled(false);
    cmdClearFromRDFilter->setEnabled(kind == TRefFilterPanel::ContractRegister);
    cmdSetFormKRFilter->setEnabled(false);
    cmdClearFormKRFilter->setEnabled(kind == TRefFilterPanel::PayrollCards);
    if (kind == TRefFilterPanel::None)
        return;
    auto* panel = new TRefFilterPanel(Book, kind, ctSplitter);
    // A panel without its filter row has nothing to store its choices in. It is dropped, and
    // FilterPanel stays unset, so the list works without one.
    if (!panel->Record()) {
        delete panel;
        cmdClearFormFilter->setEnabled(false);
        return;
    }
    FilterPanel = panel;
    ctSplitter->addWidget(panel);
    // Index 2 is the panel. It does not take part in the stretching and cannot be collapsed.
    ctSplitter->setStretchFactor(2, 0);
    ctSplitter->setCollapsible(ctSplitter->indexOf(panel), false);
    connect(panel, &TRefFilterPanel::Changed, this, [this] { FilterPanelChanged = true; });
    // "Фильтр" and "Сброс" carry the window's commands, enabled with them.
    auto bind = [](QPushButton* button, QAction* action) {
        if (!button)
            return;
        // The button follows the action, as in the bottom bar. A panel without a clear button
        // passes null, which is skipped above.
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        button->setEnabled(action->isEnabled());
    };
    if (kind == TRefFilterPanel::Staff) {
        bind(panel->SetButton, cmdSetFormFilter);
        bind(panel->ClearButton, cmdClearFormFilter);
    } else if (kind == TRefFilterPanel::PayrollCards) {
        bind(panel->SetButton, cmdSetFormKRFilter);
        bind(panel->ClearButton, cmdClearFormKRFilter);
    } else if (kind == TRefFilterPanel::ContractRegister) {
        bind(panel->SetButton, cmdSetFormRDFilter);
        bind(panel->ClearButton, cmdClearFromRDFilter);
    } else {
        bind(panel->SetButton, cmdSetFormVNOFilter);
    }
}

// The department restricts what is read, while section, brigade and the flag for former staff work
// as a filter on the rows already loaded. Changing just those needs no new reading.
void TReferenceForm::ApplyStaffFilter(bool reset, bool fromCreation)
{
    if (!Book || !FilterPanel || FilterPanel->PanelKind != TRefFilterPanel::Staff)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The zeros are stored and shown before the list is read, since RebuildList takes its
    // conditions from the panel's row. The filter is removed after that.
    if (reset) {
        for (const char* c : {"IDKPP_", "IDOTD_", "IDBRIG_"})
            FilterPanel->SetValue(QString::fromLatin1(c), 0);
        FilterPanel->SetValue(QStringLiteral("ISNOTWORK_"), QStringLiteral("0"));
        FilterPanel->WriteRecord();
        FilterPanel->ShowRecord();
        RebuildList();
        Book->MainDataSet->SetFilter(QString());
        QApplication::restoreOverrideCursor();
        ctDBGrid->SyncFromDataSet();
        ctListDataSourceDataChange();
        return;
    }
    // The pending edit has to be posted first: the values below and the conditions in RebuildList
    // are read from the row.
    FilterPanel->WriteRecord();
    // The department is the list's selection: read again when it is not the one the list shows.
    if (FilterPanel->Id(QStringLiteral("IDKPP_")) != FListDepartment && !fromCreation)
        RebuildList();
    const QString text = RefListFilters::StaffFilterText(FilterPanel->Id(QStringLiteral("IDOTD_")),
                                                         FilterPanel->Id(QStringLiteral("IDBRIG_")),
                                                         FilterPanel->Text(QStringLiteral("ISNOTWORK_")) == QLatin1String("1"));
    Book->MainDataSet->SetFilter(text, QStringLiteral("and"));
    // The filter is kept as the quick filter, so the filter form adds to it instead of replacing
    // it.
    QuickFilter = Book->MainDataSet->ctClientDataSet1->Filtered() ? Book->MainDataSet->Filter : QString();
    QApplication::restoreOverrideCursor();
    FilterPanelChanged = false;
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::ApplyPayrollCardFilter(bool reset, bool fromCreation)
{
    if (!Book || !FilterPanel || FilterPanel->PanelKind != TRefFilterPanel::PayrollCards)
        return;
    // FinishPanelApply restores this cursor. The two calls form a pair across the methods, so no
    // return may come between them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (reset) {
        for (const char* c : {"IDURL_", "IDPODR_", "IDFIZL_", "IDVRABOT_", "IDDLJ_", "IDKP_"})
            FilterPanel->SetValue(QString::fromLatin1(c), 0);
        FilterPanel->SetValue(QStringLiteral("ISARCHIVE_"), QStringLiteral("2"));
    }
    FinishPanelApply(reset, fromCreation);
}

// The common end of the payroll and contract panels. Their choices go into the reading as
// conditions, so no filter text is left: the old one and the quick filter are both cleared.
void TReferenceForm::FinishPanelApply(bool reset, bool fromCreation)
{
    FilterPanel->WriteRecord();
    if (reset)
        FilterPanel->ShowRecord();
    // The filter row is the list's selection.
    if (reset || !fromCreation)
        RebuildList();
    Book->MainDataSet->SetFilter(QString());
    QuickFilter.clear();
    QApplication::restoreOverrideCursor();
    if (!reset)
        FilterPanelChanged = false;
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::ApplyContractRegisterFilter(bool reset, bool fromCreation)
{
    if (!Book || !FilterPanel || FilterPanel->PanelKind != TRefFilterPanel::ContractRegister)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (reset) {
        for (const char* c : {"IDURL_", "IDUA_", "IDKAG_", "IDSTATUS_", "IDTYPEDOG_", "IDOKAG_"})
            FilterPanel->SetValue(QString::fromLatin1(c), 0);
        FilterPanel->SetValue(QStringLiteral("ISACTIVE_"), QStringLiteral("0"));
        // The period is emptied with a null value, which SetValue cannot write. The SetValue calls
        // above have already opened the row for editing.
        if (TDnDataSet* r = FilterPanel->Record())
            r->SetFieldValue(QStringLiteral("_BPERIOD_"), cds::Value());
    }
    FinishPanelApply(reset, fromCreation);
}

// This panel has no reset command, so the flag is not used. Choosing the empty month and year does
// the same job, with 0 passed for both.
void TReferenceForm::ApplyReportFormFilter(bool /*reset*/, bool fromCreation)
{
    if (!Book || !FilterPanel || FilterPanel->PanelKind != TRefFilterPanel::ReportForms)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FilterPanel->WriteRecord();
    // The period becomes a date first and then a filter text. An empty text removes the filter,
    // and the quick filter is emptied with it.
    const QString text = RefListFilters::ReportFormFilterText(
        RefListFilters::ReportFormFilterDate(FilterPanel->ChosenMonth(), FilterPanel->ChosenYear()));
    if (!fromCreation)
        RebuildList();
    Book->MainDataSet->SetFilter(text, QStringLiteral("and"));
    QuickFilter = text.isEmpty() ? QString() : Book->MainDataSet->Filter;
    QApplication::restoreOverrideCursor();
    FilterPanelChanged = false;
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::cmdCheckWidthColumnExecute()
{
    // The columns are fitted first. A maximised window stops there, because its frame cannot
    // follow the grid.
    AutoFitGridColumns();
    if (IsMaximized())
        return;
    const int n = ctDBGrid->ColumnCount();
    if (n == 0)
        return;
    QList<int> widths;
    int sum = 0;
    for (int i = 1; i <= n; ++i) {
        widths << ctDBGrid->ColumnWidth(i);
        sum += widths.last();
    }
    // The columns count as at least 300 wide, and 44 is added beside them. A sum of 500 gives 544
    // and a sum of 200 gives 344, but not more than the present grid. The same 44 is taken off
    // again when the widths are fitted.
    const int gridWidth = qMin(qMax(sum, 300) + 44, ctDBGrid->width());
    widths = RefListFilters::FittedColumnWidths(widths, 300, gridWidth - 44);
    for (int i = 1; i <= n; ++i)
        ctDBGrid->SetColumnWidth(i, widths[i - 1]);
    const int treeWidth = ctTreeView->isVisible() ? ctTreeView->width() + ctSplitter->handleWidth() : 0;
    // Inside the main window the subwindow's frame has to be resized, not the form. The difference
    // between the two is added so the borders do not eat into the grid.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const int chrome = frame->width() - width();
    frame->resize(10 + treeWidth + gridWidth + chrome, frame->height());
}

void TReferenceForm::ShowQuickFind(const QString& first)
{
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active())
        return;
    ctEditQFind->clear();
    int index = ctDBGrid->SelectedIndex();
    // If the icon column or a column without a field is selected, the next one is tried. If that
    // has no field either, the quick find does not open.
    if (index < 1 || !ctDBGrid->FieldOfIndex(index))
        index = qMax(1, index + 1);
    if (!ctDBGrid->FieldOfIndex(index))
        return;
    // The column is kept in the edit itself. QuickFindStep reads it from there, so a later change
    // of the selected column does not redirect the search.
    ctEditQFind->setProperty("Tag", index);
    // Over the searched column, at the bottom of the grid.
    int left = ctDBGrid->MarkerWidth();
    for (int i = 1; i < index; ++i)
        left += ctDBGrid->ColumnWidth(i);
    const QPoint origin = ctDBGrid->mapTo(ctPanelMain, QPoint(0, 0));
    // The scroll position is subtracted, because the column widths add up from the start of the
    // grid and not from its visible edge.
    ctEditQFind->setGeometry(origin.x() + left - ctDBGrid->horizontalScrollBar()->value(),
                             origin.y() + ctDBGrid->height() - ctEditQFind->sizeHint().height() - 5,
                             ctDBGrid->ColumnWidth(index), ctEditQFind->sizeHint().height());
    ctEditQFind->show();
    ctEditQFind->raise();
    ctEditQFind->setFocus();
    // The first character appears only if some row matches it, by the same rule as the later ones.
    if (!first.isEmpty() && QuickFindStep(first)) {
        ctEditQFind->setText(first);
        ctEditQFind->setCursorPosition(first.size());
    }
}

// Tries the text of the edit with the candidate added and leaves the edit itself unchanged. The
// search runs from the first row each time, so the first match wins. Without a match the cursor
// returns to where it was.
bool TReferenceForm::QuickFindStep(const QString& candidate)
{
    if (!Book)
        return false;
    cds::ClientDataSet* set = Book->MainDataSet->ctClientDataSet1;
    cds::Field* field = ctDBGrid->FieldOfIndex(ctEditQFind->property("Tag").toInt());
    if (!field || !set->Active() || set->IsEmpty())
        return false;
    const QString typed = RefListFilters::QuickFindText(ctEditQFind->text() + candidate);
    const cds::Bookmark mark = set->GetBookmark();
    set->DisableControls();
    bool found = false;
    for (set->First(); !set->Eof(); set->Next())
        if (RefListFilters::QuickFindMatches(typed, field->DisplayText())) {
            found = true;
            break;
        }
    if (!found && set->BookmarkValid(mark))
        set->GotoBookmark(mark);
    set->EnableControls();
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
    return found;
}

void TReferenceForm::HideQuickFind()
{
    ctEditQFind->hide();
    ctDBGrid->setFocus();
}

bool TReferenceForm::QuickFindKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        HideQuickFind();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // The edit removes the character, then the list follows the remaining text.
        QMetaObject::invokeMethod(this, [this] {
            if (ctEditQFind->isVisible())
                QuickFindStep(QString());
        }, Qt::QueuedConnection);
        return false;
    default:
        break;
    }
    QString typed = event->text();
    // Keys without a printable character, such as the arrows, and the command combinations are
    // left to the edit.
    if (typed.size() != 1 || !typed.at(0).isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // A comma is searched as a point, so numbers can be typed either way.
    if (typed == QLatin1String(","))
        typed = QStringLiteral(".");
    // A character no row matches is refused: the edit keeps its text.
    if (QuickFindStep(typed))
        ctEditQFind->insert(typed);
    // The edit does not receive the character itself: it was either inserted above or refused, so
    // a second insertion is ruled out.
    return true;
}

// ---------------------------------------------------------------------------------------------
// Moving rows in the tree, going to a code

bool TReferenceForm::ctTreeViewDragOver() const
{
    // The list mode has no current group to move rows between.
    return Book && !Book->ListMode && ctTreeView->currentItem() != nullptr;
}

void TReferenceForm::ctTreeViewDragDrop(QTreeWidgetItem* node)
{
    MoveCurrentRowTo(node != nullptr, node && node->parent() ? TreeNodeId(node) : 0);
}

// Works on the current row of the list and not on the id carried by the drag. Target 0 is the
// root.
void TReferenceForm::MoveCurrentRowTo(bool hasNode, int targetId)
{
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active() || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return;
    if (!hasNode) {
        ShowMessageBox(QStringLiteral("Не задана папка-приемник!"), QStringLiteral("Контроль"), MB_ICONERROR);
        return;
    }
    // No message is given here: a locked or protected book just does not move rows.
    if (Book->MainDataSet->ctClientDataSet1->ReadOnly() || ProtectedBook)
        return;
    const int id = Book->GetCurrentItem(false);
    const bool folder = !RefFlagOf(Book->GetFieldValue(QStringLiteral("_ELEMENT_")));
    // Elements are confirmed here and stay put when the target is the folder they are already in.
    // Folders go on to RefTreeMove without this question.
    if (!folder) {
        if (ShowMessageBox(QStringLiteral("Поместить элемент в новую папку?"), QStringLiteral("Контроль"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (RefIdOf(Book->GetFieldValue(QStringLiteral("_PARENT_"))) == targetId)
            return;
    }
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return;
    const TRefMoveResult result = folder ? RefTreeMove::MoveFolder(Book, id, targetId) : RefTreeMove::MoveElement(Book, id, targetId);
    // These two outcomes carry a text for the user. Other outcomes short of a move end silently
    // below.
    if (result.Kind == TRefMoveResult::Refused || result.Kind == TRefMoveResult::Failed) {
        ShowMessageBox(result.Text, result.Caption, MB_ICONERROR);
        return;
    }
    if (result.Kind != TRefMoveResult::Moved || !Book)
        return;
    Book->RefreshAll();
    // After moving a folder the window goes to its new parent, so the folder is visible in the
    // list. After moving an element the window stays in its group, where the element may no longer
    // be.
    if (folder) {
        CurrentGroupID = targetId;
        GroupLevel = result.TargetLevel;
        RebuildList();
        // The tree shows the folder under its new parent.
        SetUpTreeNodes();
    } else if (!ListMode()) {
        Book->IncludeParentGroups(CurrentGroupID);
    }
    Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::SetUpTreeNodes()
{
    if (!Book->OpenGroupTree())
        return;
    // The set behind the tree is refreshed before the nodes are made from it.
    Book->GroupTree->Refresh();
    ctTreeView->clear();
    // clear() has deleted the old nodes, so CurrentNode must get the new root before anything uses
    // it.
    CurrentNode = ctTreeView->AddRootNode(Book->Title);
    if (CurrentNode)
        CurrentNode->setData(0, Qt::UserRole + 10, IconGroupOpen);
}

void TReferenceForm::WMReload()
{
    ReferenceReloadHook(this);
    if (!Book || !SelectionDataSet)
        return;
    cds::ClientDataSet* rows = Book->MainDataSet->ctClientDataSet1;
    // The old filter function is removed before the selection is looked at. With an id of -1 in
    // the selection none is set, and the list is shown without restriction.
    rows->OnFilterRecord = nullptr;
    cds::ClientDataSet* selection = SelectionDataSet->ctClientDataSet1;
    selection->First();
    bool unrestricted = false;
    for (int i = 1; i <= selection->RecordCount() && !unrestricted; ++i) {
        selection->SetRecNo(i);
        unrestricted = selection->FieldByName(u"ID_")->AsInteger() == -1;
    }
    selection->First();
    if (!unrestricted) {
        // The function can be called for as long as the filter stands, so it watches the selection
        // with a guarded pointer. If the selection is gone, all rows pass.
        QPointer<TDnDataSet> chosen(SelectionDataSet);
        rows->OnFilterRecord = [chosen](const cds::ClientDataSet& row) {
            const cds::Field* element = row.FindField(QStringLiteral("ELEMENT_"));
            if (element && element->AsString().trimmed() == QLatin1String("0"))
                return true;
            if (!chosen)
                return true;
            const qint64 id = row.FieldByName(u"ID_")->AsInteger();
            // The selection is walked for each row of the list, so the cost grows with both. The
            // walk moves the selection's own cursor, not the cursor of the list.
            cds::ClientDataSet* ids = chosen->ctClientDataSet1;
            for (int i = 1; i <= ids->RecordCount(); ++i) {
                ids->SetRecNo(i);
                if (ids->FieldByName(u"ID_")->AsInteger() == id)
                    return true;
            }
            return false;
        };
    }
    // Switching the filter off and on makes the set apply the new function to rows it has already
    // judged.
    rows->SetFiltered(false);
    rows->SetFiltered(true);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::WMLocateByCode(const QString& code)
{
    // The book is read again first, so a row added elsewhere can be found. With unsaved changes
    // this reading is skipped and the search uses the present rows.
    cmdRefreshExecute();
    if (!Book || code.isEmpty())
        return;
    if (Book->MainDataSet->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, 0))
        ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

// ---------------------------------------------------------------------------------------------
// Data commands

int TReferenceForm::cmdSaveKAGExecute()
{
    if (!Book || !cmdSaveKAG->isEnabled())
        return -1;
    const QString key = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckReadAccess(key))
        return -1;
    // The dialog starts in the program's folder with the dated default name.
    const QString start = QCoreApplication::applicationDirPath() + QLatin1Char('/')
                          + RefDataCommands::CounterpartyExportFileName(QDate::currentDate()) + QStringLiteral(".txt");
    const QString fileName = RefDataCommands::ExportFileChooser()(start);
    if (fileName.isEmpty())
        return -1;
    // The console's copy of the whole book, not the window's filtered list; a fresh read without one.
    TDnDataContext* context = DnDataContext();
    TDnDataSet* cached = context ? context->CachedDataSet(QStringLiteral("KAGDataSet")) : nullptr;
    std::unique_ptr<TDnDataSet> own;
    if (!cached) {
        own = std::make_unique<TDnDataSet>(nullptr, key);
        own->SetIndexFields(QStringLiteral("_CODE_"));
        // A failed opening resets the pointer. WriteCounterpartyExport then receives null and
        // reports the failure, so both ways end in one message.
        if (!own->Open())
            own.reset();
    }
    QString error;
    const int lines = RefDataCommands::WriteCounterpartyExport(cached ? cached : own.get(), fileName, &error);
    if (lines < 0) {
        ShowMessageBox(QStringLiteral("Ошибка при сохранении файла!"), QStringLiteral("Контроль"), MB_ICONERROR);
        return -1;
    }
    ShowMessageBox(QStringLiteral("Файл сформирован успешно!"), QStringLiteral("Контроль"), MB_ICONINFORMATION);
    return lines;
}

void TReferenceForm::cmdConvertElementExecute()
{
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active() || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return;
    // The conditions are checked for the row that is current now, before the question is asked.
    ApplicationEvents1Idle();
    if (!cmdConvertElement->isEnabled())
        return;
    const int id = Book->GetCurrentItem(false);
    const bool folder = !RefFlagOf(Book->GetFieldValue(QStringLiteral("_ELEMENT_")));
    if (ShowMessageBox(folder ? QStringLiteral("Преобразовать папку справочника в элемент?")
                              : QStringLiteral("Преобразовать элемент справочника в папку?"),
                       QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return;
    // A new folder takes the level below the open group. At GroupLevel 1 the element becomes a
    // folder of level 2.
    const TRefMoveResult result = folder ? RefTreeMove::FolderToElement(Book, id) : RefTreeMove::ElementToFolder(Book, id, GroupLevel + 1);
    if (result.Kind != TRefMoveResult::Moved) {
        // An empty text marks an outcome that needs no message.
        if (!result.Text.isEmpty())
            ShowMessageBox(result.Text, result.Caption, MB_ICONERROR);
        return;
    }
    Book->RefreshAll();
    if (!ListMode())
        Book->IncludeParentGroups(CurrentGroupID);
    // The set of folders has changed, so the tree is built again from the root. The list itself
    // stays in the same group.
    SetUpTreeNodes();
    Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

// Flips a one-character "IS" column in the grid. The access rights book has rules of its own and
// is passed on. The result tells whether the click was used.
bool TReferenceForm::ToggleFlagField()
{
    if (Book && Key(Book) == QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА"))
        return ToggleAccessRight();
    if (!Book || Book->MainDataSet->ctClientDataSet1->ReadOnly() || ctDBGrid->ReadOnly() || IsGridReadOnly)
        return false;
    cds::Field* f = ctDBGrid->SelectedField();
    if (!f || !f->FieldName().startsWith(QLatin1String("IS"), Qt::CaseInsensitive) || f->DataType() != cds::FieldType::String
        || f->Size() != 1 || f->Kind() != cds::FieldKind::Data)
        return false;
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return false;
    TDnDataSet* set = Book->MainDataSet;
    // If the list already held unsaved edits, the flag waits and is saved with them. On its own it
    // is written at once.
    const bool hadChanges = set->HasChanges();
    set->Edit();
    // An empty or unexpected value becomes "0", and "0" becomes "1".
    f->SetValue(f->AsString() == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0"));
    set->Post();
    if (hadChanges)
        return true;
    Book->ApplyUpdatesLogged();
    Book->Changed = true;
    return true;
}

int TReferenceForm::cmdFillReferenceExecute()
{
    if (!Book)
        return -1;
    ApplicationEvents1Idle();
    if (!cmdFillReference->isEnabled())
        return -1;
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return -1;
    const bool responsibility = Key(Book) == QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ЦМО");
    // The property books share this command but ask for a group, so they take another path.
    if (Key(Book) != QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ") && !responsibility)
        return FillPropertyGroupsExecute();
    if (ShowMessageBox(responsibility ? QStringLiteral("Заполнить справочник данными регистра НФА?")
                                      : QStringLiteral("Заполнить справочник текущими счетами?"),
                       QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    QString error;
    const int written = responsibility ? RefDataCommands::FillResponsibilityMapping(Book, &error)
                                       : RefDataCommands::FillChartMapping(Book, &error);
    // The list is read again after a failure as well, so it shows what is actually stored. The
    // test of Book below is needed because the message box runs an event loop.
    if (written < 0)
        ShowMessageBox(QStringLiteral("Справочник не заполнен: ") + error, QStringLiteral("Ошибка"), MB_ICONERROR);
    if (!Book)
        return written;
    Book->RefreshAll();
    if (!ListMode())
        Book->IncludeParentGroups(CurrentGroupID);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
    return written;
}

QWidget* TReferenceForm::cmdOpenInformationFileExecute()
{
    if (!Book || !cmdOpenInformationFile->isEnabled() || !Book->MainDataSet->ctClientDataSet1->Active()
        || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return nullptr;
    const QString caption = QStringLiteral("Справочная информация");
    TShellServices* shell = ShellServices();
    const QString folder = shell ? shell->ProgramFolder() : QCoreApplication::applicationDirPath();
    // The stored name is resolved against the program's folder. An empty result stands for a file
    // that was not found.
    const QString file = RefInformationFile::Resolve(Book->GetFieldValue(QStringLiteral("_FILENAME_")).toString(), folder);
    if (file.isEmpty()) {
        ShowMessageBox(QStringLiteral("Информация не найдена!"), caption, MB_ICONWARNING);
        return nullptr;
    }
    // This test stands before the branch for external programs, so an executable file is refused
    // whichever way the row asks for.
    if (RefInformationFile::IsProgram(file)) {
        ShowMessageBox(QStringLiteral("Файл \"") + QFileInfo(file).fileName()
                           + QStringLiteral("\" является программой и не открывается из справочника."),
                       caption, MB_ICONERROR);
        return nullptr;
    }
    if (Book->GetFieldValue(QStringLiteral("_ISEXTPROG_")).toString().trimmed() == QLatin1String("1")) {
        // The file goes to the desktop's own application. There is no window of ours to return
        // then.
        RefInformationFile::DesktopOpener()(QUrl::fromLocalFile(file));
        return nullptr;
    }
    bool dos = false;
    // The call also fills dos, which is passed on to the viewer with the type. Without an
    // installed viewer nothing opens.
    const QString type = RefInformationFile::ViewerType(Book->GetFieldValue(QStringLiteral("_FILETYPE_")).toString(), file, &dos);
    if (!RefInformationFile::Viewer())
        return nullptr;
    return RefInformationFile::Viewer()(this, file, type, dos, QFileInfo(file).completeBaseName());
}

// ---------------------------------------------------------------------------------------------
// Data commands of the contracts, access rights and fixed assets

int TReferenceForm::cmdInsDogExecute()
{
    // Returns the id of the contract of the calling invoice, found or newly made, and 0 when the
    // command is not available.
    if (!Book || !cmdInsDog->isEnabled())
        return 0;
    TDnDataSet* set = Book->MainDataSet;
    cds::ClientDataSet* rows = set->ctClientDataSet1;
    const QString number = Book->ContractNumber.trimmed();
    const QDate date = Book->ContractDate;
    // The invoice's contract when it is in the list already.
    set->SetControlsEnabled(false);
    int found = 0;
    // Number and date must both agree, and two missing dates count as equal. The step after a
    // match still moves on one row, so the contract is located by id afterwards.
    for (rows->First(); !rows->Eof() && found == 0; rows->Next()) {
        if (!RefFlagOf(set->GetFieldValue(QStringLiteral("_ELEMENT_"))))
            continue;
        const cds::Value d = set->GetFieldValue(QStringLiteral("_DOGDATE_"));
        const QDate contractDate = d.isNull() ? QDate() : d.toDate();
        if (set->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == number
            && (contractDate == date || (!contractDate.isValid() && !date.isValid())))
            found = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    }
    set->SetControlsEnabled(true);
    if (found != 0) {
        set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(found)), true);
        ctDBGrid->SyncFromDataSet();
        ctListDataSourceDataChange();
        return found;
    }
    // The new contract goes into the group now open, under the book's owner. Its description is
    // made from the invoice: number 15 of 5 March 2026 gives "Счет № 15 от 05.03.2026".
    set->Insert();
    if (set->ConnectId >= 0)
        set->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(qint64(set->ConnectId)));
    set->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(qint64(Book->OwnerId)));
    set->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(qint64(CurrentGroupID)));
    set->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(number));
    set->PadFieldValue(QStringLiteral("_CODE_"));
    set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Счет № ") + number + QStringLiteral(" от ")
                                                               + date.toString(QStringLiteral("dd.MM.yyyy"))));
    set->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
    set->SetFieldValue(QStringLiteral("_LVL_"), cds::Value(qint64(0)));
    if (date.isValid())
        set->SetFieldValue(QStringLiteral("_DOGDATE_"), cds::Value(date));
    // The legal entity is set only where the table has the column.
    if (rows->FindField(QStringLiteral("IDURL_")))
        set->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(qint64(Book->LegalEntityId)));
    set->Post();
    // The id is read after the post, while the new row is still current.
    const int id = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    Book->SaveLogged();
    set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
    return id;
}

int TReferenceForm::cmdCompareShablonExecute()
{
    if (!Book || !cmdCompareShablon->isEnabled() || Book->MainDataSet->HasChanges())
        return -1;
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return -1;
    if (Book->MainDataSet->ctClientDataSet1->ReadOnly())
        return -1;
    if (ShowMessageBox(QStringLiteral("Проверить состав записей по справочнику-шаблону?"), QStringLiteral("Контроль"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    if (Book->OwnerId == 0)
        return -1;
    // The wait cursor is taken off before a message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const int changed = RefDataCommands::CopyRightsTemplate(Book->OwnerId, &error);
    QApplication::restoreOverrideCursor();
    // The rows were changed outside this window's set, so they are read again even if the command
    // reports an error.
    cmdRefreshExecute();
    if (changed < 0)
        ShowMessageBox(QStringLiteral("Права доступа не заполнены: ") + error, QStringLiteral("Ошибка"), MB_ICONERROR);
    else
        ShowMessageBox(QStringLiteral("Проверка произведена!"), QStringLiteral("Контроль"), MB_ICONWARNING);
    return changed;
}

// Switches the read or write flag of the current row and can carry the value to a whole folder.
// True means that the click belonged to a flag, even when the change was refused, so the caller
// does not open the row as well.
bool TReferenceForm::ToggleAccessRight()
{
    if (!Book || Key(Book) != QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА") || Book->MainDataSet->ctClientDataSet1->ReadOnly())
        return false;
    cds::Field* f = ctDBGrid->SelectedField();
    if (!f)
        return false;
    const QString column = f->FieldName().toUpper();
    if (column != QLatin1String("ISREAD_") && column != QLatin1String("ISWRITE_"))
        return false;
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return true;
    TDnDataSet* set = Book->MainDataSet;
    const int id = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    const bool folder = !RefFlagOf(set->GetFieldValue(QStringLiteral("_ELEMENT_")));
    // The new value is fixed before the row is edited, since the same value goes to the folder's
    // elements later.
    const QString value = f->AsString().trimmed() == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
    set->Edit();
    f->SetValue(value);
    set->Post();
    // The folder's own flag is written before the question, so a "no" still leaves this one change
    // in place.
    Book->ApplyUpdatesLogged();
    if (!folder)
        return true;
    if (ShowMessageBox(QStringLiteral("Изменить показатель во всех элементах папки?"), QStringLiteral("Контроль"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    QString error;
    // The rows below are changed in the tables and not in this set, hence the refresh that
    // follows.
    const int changed = RefDataCommands::SetRightInFolder(Key(Book), Book->OwnerId, id, column, value, &error);
    cmdRefreshExecute();
    if (changed < 0)
        ShowMessageBox(QStringLiteral("Изменения не записаны: ") + error, QStringLiteral("Ошибка"), MB_ICONERROR);
    else
        ShowMessageBox(QStringLiteral("Изменения произведены!"), QStringLiteral("Контроль"), MB_ICONWARNING);
    return true;
}

int TReferenceForm::cmdSetAmGroupExecute()
{
    if (!Book || Key(Book) != QStringLiteral("СПРАВОЧНИК.ОС") || !cmdSetAmGroup->isEnabled())
        return -1;
    // The groups are written into the book: only with the right to change it, and not past a
    // window opened for reading.
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return -1;
    if (Book->MainDataSet->ctClientDataSet1->ReadOnly() || Book->MainDataSet->HasChanges())
        return -1;
    if (ShowMessageBox(QStringLiteral("Проставить амортизационные группы?"), QStringLiteral("Контроль"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    // The assignment works on the stored book and takes no rows from this window, so unsaved edits
    // are ruled out above.
    const int changed = RefDataCommands::AssignAmortisationGroups(&error);
    QApplication::restoreOverrideCursor();
    if (changed < 0)
        ShowMessageBox(QStringLiteral("Амортизационные группы не проставлены: ") + error, QStringLiteral("Ошибка"), MB_ICONERROR);
    // The console's copy of the fixed assets would still show the old groups, so it is refreshed
    // along with the window.
    if (TDnDataContext* ctx = DnDataContext())
        if (TDnDataSet* cached = ctx->CachedDataSet(QStringLiteral("OSDataSet")))
            cached->Refresh();
    cmdRefreshExecute();
    return changed;
}

int TReferenceForm::FillPropertyGroupsExecute()
{
    if (!Book)
        return -1;
    const QString key = Key(Book);
    if (ShowMessageBox(QStringLiteral("Заполнить группы имущества?"), QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    QString prompt;
    // Immovable property is offered for fixed assets only. PropertyGroupAllowed checks the typed
    // answer against the book, so a 1 typed for materials can still be refused.
    if (key == QStringLiteral("СПРАВОЧНИК.ОС"))
        prompt = QStringLiteral("1. недвижимое имущество\n");
    prompt += QStringLiteral("2. особо ценное движимое имущество\n3. иное движимое имущество\n4. предметы лизинга");
    QString answer;
    // A cancelled question ends the command with nothing changed.
    if (!RefDataCommands::PropertyGroupAsker()(QStringLiteral("Группа имущества"), prompt, answer))
        return -1;
    if (!RefDataCommands::PropertyGroupAllowed(key, answer)) {
        ShowMessageBox(QStringLiteral("Неверная группа имущества"), QStringLiteral("Ошибка!"), MB_ICONERROR);
        return -1;
    }
    QString error;
    const int changed = RefDataCommands::FillPropertyGroups(Book, answer.trimmed(), &error);
    if (changed < 0)
        ShowMessageBox(QStringLiteral("Группы имущества не заполнены: ") + error, QStringLiteral("Ошибка"), MB_ICONERROR);
    cmdRefreshExecute();
    // Each of the three books has a cached copy at the console. It is refreshed after the fill so
    // that other windows see the new groups.
    static const QHash<QString, QString> cachedSets = {{QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("NomDataSet")},
                                                      {QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("MatDataSet")},
                                                      {QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("OSDataSet")}};
    if (TDnDataContext* ctx = DnDataContext())
        if (TDnDataSet* cached = ctx->CachedDataSet(cachedSets.value(key)))
            cached->Refresh();
    return changed;
}
