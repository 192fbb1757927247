/*
 * Runs the window that shows, edits, saves and prints a workbook. The main sheet holds the book;
 * two narrow sheets beside it show the sections of the template, and helper objects for sections,
 * cell tags and linked cells work on the same book. The edit mode is no flag of the window but the
 * state of the book's edit bar. Unsaved changes are noted in BookChanged, to which the idle
 * handler carries the book's own modified flag, and closing asks by it. The idle handler also
 * follows changes of sheet, active cell and scroll position.
 */
#include "reports/workbook/uTableEditorForm.h"

#include "core/data/uDnCustomAggregate.h"
#include "core/util/uExceptions.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/sheetview/uDnF1PageSetupDlgForm.h"
#include "platform/sheetview/uPreviewForm.h"
#include "platform/sheetview/uSheetDialogs.h"
#include "platform/sheetview/uSheetPrint.h"
#include "platform/sheetview/uSheetWidget.h"
#include "platform/workbook/uF1Book.h"
#include "platform/xls/uXlsBinding.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uBookPasses.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uFindDialogForm.h"
#include "reports/workbook/uCellDrillDown.h"
#include "reports/workbook/uCellTagCommands.h"
#include "reports/workbook/uTemplateFieldPanel.h"
#include "reports/workbook/uTemplateSections.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QShowEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QToolButton>

// The hooks are static, so one setting holds for each editor window of the program. While a hook
// is empty the usual dialog, preview or printing is used; once set, it is called in their place.
TTableEditorForm::TChooseSaveFile TTableEditorForm::ChooseSaveFileHook;
std::function<int(TPreviewSource&)> TTableEditorForm::PreviewHook;
std::function<bool(TF1Book61&, QWidget*)> TTableEditorForm::PrintHook;

namespace {

QString ErrorText(const std::exception& e)
{
    // An EDnError brings its text ready in Message(); for other exceptions the bytes of what() are
    // read as UTF-8.
    if (auto* dn = dynamic_cast<const EDnError*>(&e))
        return dn->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

TTableEditorForm::TTableEditorForm(const TMDIFormParams& params, QWidget* parent)
    : TCustomMDIForm(params.Owner, params.Caption, params.ImageIndex, params.WindowName,
                     params.SaveFormName.isEmpty() ? QStringLiteral("TableEditorForm") : params.SaveFormName,
                     params.FileName, params.Tag, parent)
{
    // The order of the steps below matters. The sheets come before the helpers that take
    // references to their books, the bottom panel gets its layout before BuildActions adds a
    // button to it, and the file is read before the signals are connected, so loading does not run
    // the handlers of this window.
    SetTag(900000);
    uXlsBinding::RegisterFileFormats();

    // Grid columns from the left: row-section panel, book, vertical scroll bar, field panel. Grid
    // rows from the top: column-section panel, book, horizontal scroll bar.
    auto* grid = new QGridLayout(ctPanelMain);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    ctPanelCol1 = new QWidget(ctPanelMain);
    ctPanelCol1->setObjectName(QStringLiteral("ctPanelCol1"));
    ctPanelCol = new QWidget(ctPanelMain);
    ctPanelCol->setObjectName(QStringLiteral("ctPanelCol"));
    ctPanelCol->setFixedHeight(15);
    ctPanelRow = new QWidget(ctPanelMain);
    ctPanelRow->setObjectName(QStringLiteral("ctPanelRow"));
    ctPanelRow->setFixedWidth(83);
    // The corner has the width of the row panel and the height of the column panel, so it fills
    // the gap where the two meet.
    ctPanelCol1->setFixedSize(83, 15);
    auto fill = [](QWidget* panel, TSheetWidget* book) {
        auto* l = new QGridLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(book, 0, 0);
    };
    ctF1BookCol = new TSheetWidget(ctPanelCol);
    ctF1BookCol->setObjectName(QStringLiteral("ctF1BookCol"));
    fill(ctPanelCol, ctF1BookCol);
    ctF1BookRow = new TSheetWidget(ctPanelRow);
    ctF1BookRow->setObjectName(QStringLiteral("ctF1BookRow"));
    fill(ctPanelRow, ctF1BookRow);
    ctF1Book = new TSheetWidget(ctPanelMain);
    ctF1Book->setObjectName(QStringLiteral("ctF1Book"));
    // The window's own scroll bars stand in for the book's.
    ctF1Book->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ctF1Book->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ctScrollBarHor = new QScrollBar(Qt::Horizontal, ctPanelMain);
    ctScrollBarHor->setObjectName(QStringLiteral("ctScrollBarHor"));
    // The bar values are column and row numbers, so both ranges start at 1. The upper ends are a
    // first setting; the idle handler replaces them by limits taken from the used part of the
    // book.
    ctScrollBarHor->setRange(1, 256);
    ctScrollBarVert = new QScrollBar(Qt::Vertical, ctPanelMain);
    ctScrollBarVert->setObjectName(QStringLiteral("ctScrollBarVert"));
    ctScrollBarVert->setRange(1, 65536);
    grid->addWidget(ctPanelCol1, 0, 0);
    grid->addWidget(ctPanelCol, 0, 1);
    grid->addWidget(ctPanelRow, 1, 0);
    grid->addWidget(ctF1Book, 1, 1);
    grid->addWidget(ctScrollBarVert, 0, 2, 2, 1);
    grid->addWidget(ctScrollBarHor, 2, 0, 1, 2);
    for (TSheetWidget* header : {ctF1BookCol, ctF1BookRow}) {
        // Headings and scroll bars would take room inside a header sheet and put its cells out of
        // line with those of the book.
        header->Book()->SetShowHScrollBar(0);
        header->Book()->SetShowVScrollBar(0);
        header->Book()->SetShowColHeading(false);
        header->Book()->SetShowRowHeading(false);
        header->Book()->SetShowTabs(0);
        header->Book()->SetShowGridLines(false);
        header->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        header->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        header->setFrameShape(QFrame::NoFrame);
    }
    ctF1BookRow->Book()->SetShowRowHeading(false);
    // The panels stay hidden until RebuildHeaderBooks finds sections to show in them.
    ctPanelCol->hide();
    ctPanelRow->hide();
    ctPanelCol1->hide();

    ctActionToolBarCell = new QToolBar(ControlBar1);
    ctActionToolBarCell->setObjectName(QStringLiteral("ctActionToolBarCell"));
    ctActionToolBarTools = new QToolBar(ControlBar1);
    ctActionToolBarTools->setObjectName(QStringLiteral("ctActionToolBarTools"));
    ctActionToolBarTools->hide();
    // The helpers get the books by reference, so they act on the very cells the sheets show and
    // must not be used after the sheets are gone.
    Sections = std::make_unique<TTemplateSections>(*ctF1Book->Book(), *ctF1BookCol->Book(), *ctF1BookRow->Book());
    DrillDown = std::make_unique<TCellDrillDown>(*ctF1Book->Book());
    TagCommands = std::make_unique<TCellTagCommands>(*ctF1Book->Book());
    ctPanelHelp = new TTemplateFieldPanel(ctPanelMain);
    {
        // The bottom panel holds the validation edit; it is shown with the field panel.
        auto* l = new QHBoxLayout(ctPanelBottom);
        l->setContentsMargins(2, 2, 2, 2);
        ctValidationEdit = new QLineEdit(ctPanelBottom);
        ctValidationEdit->setObjectName(QStringLiteral("ctValidationEdit"));
        ctValidationEdit->setAcceptDrops(true);
        // The filter adds a dropped field to the text and writes the text to the cell when the
        // edit loses the focus or Enter is pressed; see eventFilter.
        ctValidationEdit->installEventFilter(this);
        l->addWidget(ctValidationEdit, 1);
    }
    ctPanelBottom->hide();
    grid->addWidget(ctPanelHelp, 0, 3, 3, 1);
    grid->setColumnStretch(1, 1);
    ctPanelHelp->setMaximumWidth(280);
    BuildActions();

    // Creation steps: the file type chosen in the main window's "Открыть" filter, the book's
    // initialisation, the file given at creation.
    if (!LoadFormSettings())
        FitToMainPanel();
    // Without a main window the first filter entry counts.
    int openIndex = 1;
    if (TAppConsoleForm* main = AppConsoleForm())
        openIndex = main->FileOpenFilterIndex;
    // Entry 2 means type 4, entry 3 type 11, anything else type 12, the same pairs as in
    // TypeOfFilterIndex. This holds for a book that starts empty; ReadBook replaces it by the type
    // that reading reports.
    FileType = openIndex == 2 ? 4 : openIndex == 3 ? 11 : 12;
    BookChanged = false;
    TF1Book61& book = Book();
    book.InitializeControl();
    TF1Book61::ClearClipboard();
    book.SetTableName(objectName());
    book.SetTitle(book.TableName());
    // The window opens for viewing. Editing in cells and the edit bar are switched together later,
    // by cmdCanEditExecute.
    book.SetAllowInCellEditing(false);
    if (!FileName.isEmpty()) {
        if (ReadBook(FileName)) {
            ctActionToolBarCell->setVisible(true);
            ctActionToolBarTools->setVisible(true);
        } else {
            ShowMessageBox(QStringLiteral("Не могу открыть файл!"), QStringLiteral("Ошибка вывода"), MB_OK | MB_ICONERROR);
            // With the name dropped, a later save asks for a file and does not write over the one
            // that could not be read.
            FileName.clear();
        }
    }
    // The Qt property mirrors the FileName member; a change of the member has to be repeated here,
    // as the loading and saving methods do.
    setProperty("FileName", FileName);
    ctF1BookCol->Book()->SetShowRowHeading(book.ShowRowHeading());
    book.SetSheet(1);
    // Noting the name now keeps the first idle call from taking this sheet for a newly chosen one,
    // which would rebuild the view again.
    ShownSheetName = book.SheetName(1);
    // The item as it was loaded is kept for ctF1BookObjValueChanged, which passes it to
    // ApplyUnitCombos.
    UnitComboValue = uBookPasses::UnitComboItem(book);
    // A value that is no number gives 0. The value 2 matters later: ctF1BookStartEdit then refuses
    // to edit cells with a formula.
    if (TShellServices* s = ShellServices())
        OrgType = s->GeneralOption(QStringLiteral("_ORGTYPE_")).toInt();
    if (TShellServices* s = ShellServices())
        ctF1Book->SetHeadingColor(s->ProgramColor);

    connect(ctF1Book, &TSheetWidget::StartEdit, this, &TTableEditorForm::ctF1BookStartEdit);
    connect(ctF1Book, &TSheetWidget::EndEdit, this, &TTableEditorForm::ctF1BookEndEdit);
    connect(ctF1Book, &TSheetWidget::MouseWheel, this, &TTableEditorForm::FormMouseWheel);
    connect(ctF1Book, &TSheetWidget::DblClick, this, &TTableEditorForm::ctF1BookDblClick);
    connect(ctF1Book, &TSheetWidget::MouseMove, this, [this](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
        ctF1BookMouseMove(x, y);
    });
    // Drops are taken in edit mode alone. The mime data is left aside here and in the drop
    // handler, because the text comes from the field panel.
    connect(ctF1Book, &TSheetWidget::DragOver, this, [this](int, int, const QMimeData*, bool& accept) { accept = EditMode(); });
    connect(ctF1Book, &TSheetWidget::DragDrop, this, [this](int row, int col, const QMimeData*) { ctF1BookDragDrop(row, col); });
    connect(ctF1BookRow, &TSheetWidget::DblClick, this, [this](int row, int col) { ctDopBookDblClick(true, row, col); });
    connect(ctF1BookCol, &TSheetWidget::DblClick, this, [this](int row, int col) { ctDopBookDblClick(false, row, col); });
    connect(&book, &TF1Book61::ObjValueChanged, this, &TTableEditorForm::ctF1BookObjValueChanged);
    // The bar drives the book here, while the idle handler moves the bar after the book. The
    // comparison drops moves to the column already shown, so they cause no repaint.
    connect(ctScrollBarHor, &QScrollBar::valueChanged, this, [this](int v) {
        if (Book().LeftCol() != v) {
            Book().SetLeftCol(v);
            ctF1Book->RefreshView();
        }
    });
    connect(ctScrollBarVert, &QScrollBar::valueChanged, this, [this](int v) {
        if (Book().TopRow() != v) {
            Book().SetTopRow(v);
            ctF1Book->RefreshView();
        }
    });
    ctF1Book->installEventFilter(this);
    LineUpToolBars();
    RefreshView();
}

// LinkTable belongs to the window once ShowBook has taken it over; deleting a null pointer does
// nothing. The settings are saved in this body because the child widgets still exist here: Qt
// deletes them later, in the base class.
TTableEditorForm::~TTableEditorForm()
{
    delete LinkTable.data();
    for (TSheetWidget* w : {ctF1Book, ctF1BookCol, ctF1BookRow})
        w->Book()->ReleaseControl();
    SaveFormSettings();
}

void TTableEditorForm::Register()
{
    // Registers the window under its class name, the key by which OpenWithBook asks the factory
    // for it. ShowInMainWindow runs before the window is handed back, so a book given afterwards
    // goes into a window that is already set up.
    MDIFormFactory().Register(QStringLiteral("TTableEditorForm"), [](const TMDIFormParams& params) -> QWidget* {
        auto* window = new TTableEditorForm(params);
        window->ShowInMainWindow();
        return window;
    });
}

// Makes a new editor and gives it the book. An exception on the way, from the factory or from
// writing the book's hand-over file, deletes the window, puts the text into error and returns
// null. A pointer is returned only after ShowBook has run to its end.
TTableEditorForm* TTableEditorForm::OpenWithBook(DnF1Book& book, QObject* owner, const QString& caption, const QString& saveFormName,
                                                QString& error)
{
    TMDIFormParams p;
    p.Owner = owner;
    p.Caption = caption;
    p.ImageIndex = ImageIndexByName(QStringLiteral("TABLEXLS"));
    // The serial number keeps window names apart, as in "B7"; without window services the number
    // is 0.
    p.WindowName = QStringLiteral("B") + QString::number(WindowServices() ? WindowServices()->NextWindowSerial() : 0);
    p.SaveFormName = saveFormName;
    QWidget* window = nullptr;
    try {
        window = MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), p);
        auto* editor = qobject_cast<TTableEditorForm*>(window);
        // A window of another class counts as a failure too; the exception leads it through the
        // same clean-up below.
        if (!editor)
            throw std::runtime_error("no editor");
        editor->ShowBook(book);
        return editor;
    } catch (const std::exception& e) {
        delete window;
        error = QString::fromUtf8(e.what());
        return nullptr;
    }
}

TF1Book61& TTableEditorForm::Book() const
{
    return *ctF1Book->Book();
}

// The edit bar is the mark of the edit mode, so whatever hides the bar ends the mode. RefreshView
// does so, and SheetChanged has to bring the mode back after calling it.
bool TTableEditorForm::EditMode() const
{
    return Book().ShowEditBar();
}

// CmdEditExecute tells its commands apart by object name, so the name given here is a key that
// must match the strings compared there.
QAction* TTableEditorForm::AddAction(const char* name, const QString& caption, const QString& shortcut, const char* icon)
{
    return AddWindowAction(ctActionManager, name, caption, shortcut, icon);
}

// Creates the actions and connects them in three ways: commands with a handler of their own, cell
// commands that share CmdEditExecute, and tag commands wrapped by tagCommand. The tool bars and
// the layout of the bottom panel must exist by now. The helpers are reached through this when a
// command runs.
void TTableEditorForm::BuildActions()
{
    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    cmdCut = AddAction("cmdCut", QStringLiteral("Вырезать"), QStringLiteral("Ctrl+X"), "RPTCUT");
    cmdCopy = AddAction("cmdCopy", QStringLiteral("Копировать"), QStringLiteral("Ctrl+C"), "RPTCOPY");
    cmdPaste = AddAction("cmdPaste", QStringLiteral("Вставить"), QStringLiteral("Ctrl+V"), "RPTPASTE");
    cmdPasteSpecial = AddAction("cmdPasteSpecial", QStringLiteral("Специальная вставка"), {}, "RPTPASTESPEC");
    cmdClear = AddAction("cmdClear", QStringLiteral("Очистить"), {}, "RPTCLEAR");
    cmdRowHeigth = AddAction("cmdRowHeigth", QStringLiteral("Высота строки"), {}, "RPTROWHEIGHT");
    cmdColWidth = AddAction("cmdColWidth", QStringLiteral("Ширина колонки"), {}, "RPTCOLWIDTH");
    cmdFormatCells = AddAction("cmdFormatCells", QStringLiteral("Формат ячеек"), QStringLiteral("Ctrl+1"), "RPTFORMATCELLS");
    cmdDefaultFont = AddAction("cmdDefaultFont", QStringLiteral("Шрифт по умолчанию"), {}, nullptr);
    cmdInsert = AddAction("cmdInsert", QStringLiteral("Добавить"), {}, nullptr);
    cmdDelete = AddAction("cmdDelete", QStringLiteral("Удалить"), {}, nullptr);
    cmdAddSheet = AddAction("cmdAddSheet", QStringLiteral("Вставить страницу"), {}, nullptr);
    cmdInsertSheet = AddAction("cmdInsertSheet", QStringLiteral("Добавить страницу"), {}, nullptr);
    cmdDeleteSheet = AddAction("cmdDeleteSheet", QStringLiteral("Удалить страницу"), {}, nullptr);
    cmdSetPrintArea = AddAction("cmdSetPrintArea", QStringLiteral("Задать диапазон печати"), {}, nullptr);
    cmdClearPrintArea = AddAction("cmdClearPrintArea", QStringLiteral("Удалить диапазон печати"), {}, nullptr);
    cmdSave = AddAction("cmdSave", QStringLiteral("Сохранить"), {}, nullptr);
    cmdFileSaveAs = AddAction("cmdFileSaveAs", QStringLiteral("Сохранить как"), {}, nullptr);
    cmdFileSaveAs->setToolTip(QStringLiteral("Save As"));
    cmdFileSaveAs->setStatusTip(QStringLiteral("Saves the active file with a new name"));
    cmdPreview = AddAction("cmdPreview", QStringLiteral("Просмотр"), {}, "PREVIEW");
    cmdPageSetup = AddAction("cmdPageSetup", QStringLiteral("Параметры страницы"), {}, "PAGESETUP");
    cmdPrint = AddAction("cmdPrint", QStringLiteral("Печать"), {}, "PRINTER");
    cmdPrintDef = AddAction("cmdPrintDef", QStringLiteral("Печать по умолчанию"), {}, "PRINTERDEF");
    cmdCanEdit = AddAction("cmdCanEdit", QStringLiteral("Возможность редактирования"), QStringLiteral("Ctrl+E"), "RPTCANEDIT");
    cmdCanEdit->setToolTip(QStringLiteral("Переключение режимов просмотра\\редактирования документа"));
    cmdGridVisible = AddAction("cmdGridVisible", QStringLiteral("Видимость сетки"), {}, "RPTGRIDVISIBLE");
    cmdGridVisible->setToolTip(QStringLiteral("Включение\\выключение сетки"));
    cmdHeadingsVisible = AddAction("cmdHeadingsVisible", QStringLiteral("Видимость заголовков"), {}, "RPTHVISIBLE");
    cmdHeadingsVisible->setToolTip(QStringLiteral("Включение\\выключение заголовков строк и столбцов"));
    cmdFixed = AddAction("cmdFixed", QStringLiteral("Фиксировать"), {}, "RPTFIXED");
    cmdFixed->setToolTip(QStringLiteral("Зафиксировать\\разфиксировать панели окна"));
    cmdMergeCells = AddAction("cmdMergeCells", QStringLiteral("Объединить ячейки"), QStringLiteral("Ctrl+2"), "MERGE");
    cmdPageBreak = AddAction("cmdPageBreak", QStringLiteral("Добавить/Удалить разрыв страницы"), {}, "RPTSHOWPB");
    cmdFind = AddAction("cmdFind", QStringLiteral("Найти"), QStringLiteral("Ctrl+F7"), "FIND");
    cmdFindNext = AddAction("cmdFindNext", QStringLiteral("Повторить поиск"), QStringLiteral("F7"), "FINDFORWARD");
    // There is no hit to go on from yet; later Search.HadHit decides.
    cmdFindNext->setEnabled(false);
    cmdAddSection = AddAction("cmdAddSection", QStringLiteral("Добавить секцию"), {}, "RPTADDSECTION");
    cmdDelSection = AddAction("cmdDelSection", QStringLiteral("Удалить секцию"), {}, "RPTDELSECTION");
    cmdGetSectionNoPrint = AddAction("cmdGetSectionNoPrint", QStringLiteral("Настройка формы"), {}, "TECHNICAL");
    cmdFormatCellsValid = AddAction("cmdFormatCellsValid", QStringLiteral("Значение Validation"), QStringLiteral("F4"), nullptr);
    cmdCellToValid = AddAction("cmdCellToValid", QStringLiteral("Значение - > Validation"), QStringLiteral("Ctrl+3"), nullptr);
    cmdCopyValDown = AddAction("cmdCopyValDown", QStringLiteral("cmdCopyValDown"), QStringLiteral("Ctrl+D"), nullptr);
    cmdCopyValRight = AddAction("cmdCopyValRight", QStringLiteral("cmdCopyValRight"), QStringLiteral("Ctrl+R"), nullptr);
    cmdVNOFillValidation = AddAction("cmdVNOFillValidation", QStringLiteral("cmdVNOFillValidation"), QStringLiteral("Ctrl+Shift+F5"), nullptr);
    cmdAddCellDialog = AddAction("cmdAddCellDialog", QStringLiteral("Добавить диалог ввода значения"), {}, "DETAILINFO");
    cmdAddReference = AddAction("cmdAddReference", QStringLiteral("Добавить справочник"), {}, "DETAILINFO");
    cmdValidationToCell = AddAction("cmdValidationToCell", QStringLiteral("Ограничение -> Переменная"), {}, "LINK");
    cmdValidationToCell->setToolTip(QStringLiteral("Ограничение -> Переменная "));
    cmdValidationToCell->setStatusTip(QStringLiteral(" Записывает текст из ограничения в переменную "));
    cmdCellToValidation = AddAction("cmdCellToValidation", QStringLiteral("Переменная -> Ограничение "), {}, "LINK");
    cmdCellToValidation->setToolTip(QStringLiteral("Переменная -> Ограничение  "));
    cmdCellToValidation->setStatusTip(QStringLiteral(" Записывает текст из ячейки в ограничение"));
    cmdTextToFormula = AddAction("cmdTextToFormula", QStringLiteral("Текст -> Формула"), {}, "EXECUTE");
    cmdAddHandTableRow = AddAction("cmdAddHandTableRow", QStringLiteral("Добавить строку"), {}, nullptr);
    cmdDelHandTableRow = AddAction("cmdDelHandTableRow", QStringLiteral("Удалить строку"), {}, nullptr);
    // The two row buttons are made hidden; SetHandTableMode shows them.
    ctDnButtonAddTableRow = new QToolButton(ControlBar1);
    ctDnButtonAddTableRow->setObjectName(QStringLiteral("ctDnButtonAddTableRow"));
    ctDnButtonAddTableRow->setDefaultAction(cmdAddHandTableRow);
    ctDnButtonAddTableRow->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ctDnButtonAddTableRow->hide();
    ctDnButtonDelTableRow = new QToolButton(ControlBar1);
    ctDnButtonDelTableRow->setObjectName(QStringLiteral("ctDnButtonDelTableRow"));
    ctDnButtonDelTableRow->setDefaultAction(cmdDelHandTableRow);
    ctDnButtonDelTableRow->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ctDnButtonDelTableRow->hide();
    cmdCompressed = AddAction("cmdCompressed", QStringLiteral("Сжать файл"), {}, nullptr);
    cmdRotate = AddAction("cmdRotate", QStringLiteral("Вращение"), QStringLiteral("Ctrl+A"), nullptr);
    cmdSetFont = AddAction("cmdSetFont", QStringLiteral("Установить шрифт"), QStringLiteral("Ctrl+F"), nullptr);
    connect(cmdCompressed, &QAction::triggered, this, &TTableEditorForm::cmdCompressedExecute);
    connect(cmdRotate, &QAction::triggered, this, &TTableEditorForm::cmdRotateExecute);
    connect(cmdSetFont, &QAction::triggered, this, &TTableEditorForm::cmdSetFontExecute);
    auto* compress = new QToolButton(ctPanelBottom);
    compress->setObjectName(QStringLiteral("ctDnButtonCompress"));
    compress->setDefaultAction(cmdCompressed);
    compress->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ctDnButtonCompress = compress;
    if (auto* l = qobject_cast<QBoxLayout*>(ctPanelBottom->layout()))
        l->addWidget(compress);
    // The bottom panel is shown with the design tools only.
    ctPanelBottom->setVisible(ToolsMode);

    // The lambda copies the pointer a, as the loop variable is gone when the command runs. The
    // shared handler then reads the command from the action's name.
    for (QAction* a : {cmdCut, cmdCopy, cmdPaste, cmdPasteSpecial, cmdInsert, cmdDelete, cmdRowHeigth, cmdColWidth,
                       cmdFormatCells, cmdAddSheet, cmdInsertSheet, cmdDeleteSheet, cmdSetPrintArea, cmdClearPrintArea,
                       cmdDefaultFont})
        connect(a, &QAction::triggered, this, [this, a] { CmdEditExecute(a); });
    connect(cmdClear, &QAction::triggered, this, &TTableEditorForm::cmdClearExecute);
    connect(cmdSave, &QAction::triggered, this, &TTableEditorForm::cmdSaveExecute);
    connect(cmdFileSaveAs, &QAction::triggered, this, &TTableEditorForm::cmdFileSaveAsExecute);
    connect(cmdPreview, &QAction::triggered, this, &TTableEditorForm::cmdPreviewExecute);
    connect(cmdPageSetup, &QAction::triggered, this, &TTableEditorForm::cmdPageSetupExecute);
    connect(cmdPrint, &QAction::triggered, this, &TTableEditorForm::cmdPrintExecute);
    connect(cmdPrintDef, &QAction::triggered, this, &TTableEditorForm::cmdPrintDefExecute);
    connect(cmdCanEdit, &QAction::triggered, this, &TTableEditorForm::cmdCanEditExecute);
    connect(cmdGridVisible, &QAction::triggered, this, &TTableEditorForm::cmdGridVisibleExecute);
    connect(cmdHeadingsVisible, &QAction::triggered, this, &TTableEditorForm::cmdHeadingsVisibleExecute);
    connect(cmdFixed, &QAction::triggered, this, &TTableEditorForm::cmdFixedExecute);
    connect(cmdMergeCells, &QAction::triggered, this, &TTableEditorForm::cmdMergeCellsExecute);
    connect(cmdPageBreak, &QAction::triggered, this, &TTableEditorForm::cmdPageBreakExecute);
    connect(cmdFind, &QAction::triggered, this, &TTableEditorForm::cmdFindExecute);
    connect(cmdFindNext, &QAction::triggered, this, &TTableEditorForm::cmdFindNextExecute);
    connect(cmdAddSection, &QAction::triggered, this, &TTableEditorForm::cmdAddSectionExecute);
    connect(cmdDelSection, &QAction::triggered, this, &TTableEditorForm::cmdDelSectionExecute);
    connect(cmdGetSectionNoPrint, &QAction::triggered, this, &TTableEditorForm::cmdGetSectionNoPrintExecute);
    connect(cmdAddHandTableRow, &QAction::triggered, this, &TTableEditorForm::cmdAddHandTableRowExecute);
    connect(cmdDelHandTableRow, &QAction::triggered, this, &TTableEditorForm::cmdDelHandTableRowExecute);
    ctActionToolBarTools->addActions({cmdAddSection, cmdDelSection, cmdGetSectionNoPrint, cmdAddCellDialog, cmdAddReference});
    ctActionToolBarTools->addSeparator();
    ctActionToolBarTools->addActions({cmdValidationToCell, cmdCellToValidation});
    ctActionToolBarTools->addSeparator();
    ctActionToolBarTools->addAction(cmdTextToFormula);
    // The tag commands change the book and show the new tag.
    const auto tagCommand = [this](QAction* action, auto run) {
        // The command reports whether it changed the book. On false nothing is marked or
        // repainted, so a command without effect does not lead to the question about saving.
        // Commands that report nothing are wrapped below to return true.
        connect(action, &QAction::triggered, this, [this, run] {
            if (run()) {
                BookChanged = true;
                ctValidationEdit->setText(TagCommands->SelectionTag());
                ctF1Book->RefreshView();
            }
        });
    };
    tagCommand(cmdFormatCellsValid, [this] { return TagCommands->FormatCellsValid(); });
    tagCommand(cmdCellToValid, [this] { TagCommands->CellToValid(); return true; });
    tagCommand(cmdCopyValDown, [this] { return TagCommands->CopyValDown(); });
    tagCommand(cmdCopyValRight, [this] { return TagCommands->CopyValRight(); });
    tagCommand(cmdVNOFillValidation, [this] { TagCommands->FillValidationNumbers(); return true; });
    tagCommand(cmdCellToValidation, [this] { TagCommands->CellToValidation(); return true; });
    tagCommand(cmdValidationToCell, [this] { return TagCommands->ValidationToCell(); });
    tagCommand(cmdTextToFormula, [this] { TagCommands->TextToFormula(); return true; });
    // ToolsMode is tested first, so without the design tools the dialog is not opened and the
    // command counts as having done nothing. The next command follows the same rule.
    tagCommand(cmdAddCellDialog, [this] { return ToolsMode && TagCommands->AddCellDialog(); });
    tagCommand(cmdAddReference, [this] { return ToolsMode && TagCommands->AddReference(this); });

    // Tool bars in their order: print, default print, preview, page set-up | edit mode, grid,
    // headings | freeze; the cell bar: cut, paste, copy, clear | merge, page break.
    ctActionToolBar->addActions({cmdPrint, cmdPrintDef, cmdPreview, cmdPageSetup});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdCanEdit, cmdGridVisible, cmdHeadingsVisible});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdFixed, cmdFind, cmdFindNext});
    ctActionToolBarCell->addActions({cmdCut, cmdPaste, cmdCopy, cmdPasteSpecial, cmdClear});
    ctActionToolBarCell->addSeparator();
    ctActionToolBarCell->addActions({cmdFormatCells, cmdColWidth, cmdRowHeigth, cmdMergeCells, cmdPageBreak});
    for (QToolBar* bar : {ctActionToolBar, ctActionToolBarCell, ctActionToolBarTools})
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    // The "Действия" menu, and the book's popup menu made of the same items.
    ctMenuActions = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    ctMenuActions->setObjectName(QStringLiteral("ctMenuActions"));
    const QList<QList<QAction*>> groups = {{cmdCut, cmdCopy, cmdPaste, cmdPasteSpecial, cmdClear},
                                           {cmdInsert, cmdDelete},
                                           {cmdRowHeigth, cmdColWidth},
                                           {cmdFormatCells},
                                           {cmdAddSheet, cmdInsertSheet, cmdDeleteSheet},
                                           {cmdSetPrintArea, cmdClearPrintArea},
                                           {cmdDefaultFont}};
    for (const QList<QAction*>& group : groups) {
        // The menu is empty only for the first group, so separators stand between groups and none
        // at the top.
        if (!ctMenuActions->isEmpty())
            ctMenuActions->addSeparator();
        ctMenuActions->addActions(group);
    }
    ctPopupMenu = new QMenu(this);
    ctPopupMenu->setObjectName(QStringLiteral("ctPopupMenu"));
    TWindowServices::FillPopupMenu(ctPopupMenu, ctMenuActions->actions());
}

// ---------------------------------------------------------------------------------------------
// Loading and the view

bool TTableEditorForm::ReadBook(const QString& path)
{
    // The type goes in as 12 and comes back as reading found it. FileType is set after the read,
    // so a file that fails leaves the former type in force. The caller learns of a failure by
    // false and shows the message itself.
    try {
        int type = 12;
        Book().ReadEx(path, type);
        FileType = type;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// An empty name stands for the file BookFile.vts in the program folder, which is deleted after
// reading. FileName is then left alone, so the passing file does not become the target of a later
// save. RefreshView at the end puts the window into view mode.
void TTableEditorForm::LoadFromFile(const QString& name)
{
    QString file = name;
    if (file.isEmpty()) {
        QString folder = ShellServices() ? ShellServices()->ProgramFolder() : QString();
        file = QDir(folder).filePath(QStringLiteral("BookFile.vts"));
    }
    // A file that is not there is passed over without a message; the message is for one that
    // exists but cannot be read.
    if (QFileInfo::exists(file) && !ReadBook(file))
        ShowMessageBox(QStringLiteral("Не могу открыть файл!"), QStringLiteral("Ошибка вывода"), MB_OK | MB_ICONERROR);
    if (!name.isEmpty()) {
        FileName = name;
        setProperty("FileName", FileName);
    } else {
        QFile::remove(file);
    }
    Book().SetSheet(1);
    Book().SetActiveCell(1, 1);
    RefreshView();
}

// Takes in a file written just to pass a book to this window, and deletes it whether or not it
// could be read. Unlike LoadFromFile it does not touch FileName, so a book in a new window has no
// file of its own and its first save asks for one.
void TTableEditorForm::LoadHandOver(const QString& file)
{
    if (!file.isEmpty() && QFileInfo::exists(file) && !ReadBook(file))
        ShowMessageBox(QStringLiteral("Не могу открыть файл!"), QStringLiteral("Ошибка вывода"), MB_OK | MB_ICONERROR);
    if (!file.isEmpty())
        QFile::remove(file);
    Book().SetSheet(1);
    Book().SetActiveCell(1, 1);
    RefreshView();
}

void TTableEditorForm::ShowBook(DnF1Book& book)
{
    // The book's own hand-over file, whatever file the producer may write besides.
    const QString fileName = book.FileName;
    // With an empty name SaveToFile writes the hand-over file whose path SavedFile gives below.
    // The producer's name is put back on both ways out, on an exception before it is passed on to
    // OpenWithBook.
    book.FileName.clear();
    try {
        book.SaveToFile();
    } catch (...) {
        book.FileName = fileName;
        throw;
    }
    book.FileName = fileName;
    // The links table changes its owner: the window deletes the one it had, takes the pointer,
    // clears it in the book and becomes the parent. Without clearing it, two objects would hold
    // the same table as theirs.
    if (book.LinkTable) {
        delete LinkTable.data();
        LinkTable = book.LinkTable.data();
        book.LinkTable = nullptr;
        LinkTable->setParent(this);
    }
    LoadHandOver(book.SavedFile());
}

// The new name is taken over after a successful write only; on a failure WriteBook has shown the
// reason and the former name stays.
void TTableEditorForm::SaveToFile(const QString& name)
{
    if (WriteBook(name, 12)) {
        FileName = name;
        setProperty("FileName", FileName);
    }
}

// ToolsMode does more than show the bar. It opens the dialog commands of the tags, switches off
// the link cursor, and in hand-table mode allows inserting, deleting and the full paste.
void TTableEditorForm::SetToolsVisible(bool flag)
{
    ToolsMode = flag;
    ctActionToolBarTools->setVisible(flag);
    ctPanelBottom->setVisible(flag);
    LineUpToolBars();
}

// Hides the tools bar when switched on, without changing ToolsMode, which still counts in
// UpdateActions and CmdEditExecute. Switching off hides the two row buttons and leaves the tools
// bar as it is.
void TTableEditorForm::SetHandTableMode(bool flag)
{
    HandTableMode = flag;
    if (flag)
        ctActionToolBarTools->hide();
    ctDnButtonAddTableRow->setVisible(flag);
    ctDnButtonDelTableRow->setVisible(flag);
    LineUpToolBars();
}

// Has to run after a bar or row button is shown or hidden, as the two methods above do, because
// the base arranges the visible ones.
void TTableEditorForm::LineUpToolBars()
{
    // The controls of the control bar take their places in the first row in this order; the
    // base lines the visible ones up from there. Controls sharing a left edge would be left
    // where they are, one over the other.
    int left = 0;
    for (QWidget* c : std::initializer_list<QWidget*>{ctActionToolBar, ctActionToolBarCell, ctActionToolBarTools,
                                                      ctDnButtonAddTableRow, ctDnButtonDelTableRow})
        c->move(left++, 0);
    ArrangeToolBars();
}

// The constructor's RefreshView ran when the window may not have been on screen, and isVisible()
// is false for a child of a hidden window. The header panels are therefore worked out again here.
// Each show also puts the window back into view mode with the first cell active.
void TTableEditorForm::showEvent(QShowEvent* e)
{
    TCustomMDIForm::showEvent(e);
    RefreshView();
}

// Puts the window into its starting state: view mode, no scroll bars of the book's own, header
// sheets rebuilt, first cell active. The modified flag is cleared last, since these settings are
// no edits by the user. A real change must be noted in BookChanged before the call, or it is
// forgotten.
void TTableEditorForm::RefreshView()
{
    TF1Book61& book = Book();
    book.SetShowEditBar(false);
    book.SetAllowInCellEditing(false);
    book.SetShowVScrollBar(0);
    book.SetShowHScrollBar(0);
    RebuildHeaderBooks();
    book.SetActiveCell(1, 1);
    ctF1Book->RefreshView();
    book.SetModified(false);
}

void TTableEditorForm::RebuildHeaderBooks()
{
    // The header books show the sections of the current sheet; without any they stay empty
    // and hidden.
    Sections->ClearHeaderBooks();
    TF1Book61& book = Book();
    TF1Book61& colBook = *ctF1BookCol->Book();
    TF1Book61& rowBook = *ctF1BookRow->Book();
    // The header sheets use the units and scale of the book, without which their cells would not
    // keep the size of the cells they describe.
    colBook.SetColWidthUnits(book.ColWidthUnits());
    colBook.SetViewScale(book.ViewScale());
    rowBook.SetViewScale(book.ViewScale());
    // The panel is 83 pixels wide at 100 percent and grows with the scale: at 150 percent 124.5 is
    // rounded to 125.
    const int width = qRound(book.ViewScale() / 100.0 * 83);
    ctPanelRow->setFixedWidth(width);
    ctPanelCol1->setFixedWidth(width);
    // One pixel at 96 dpi is 15 twips, so column 1 gets 1245 twips, the 83 pixels of the panel
    // before scaling.
    rowBook.SetColWidthTwips(1, 1, 83 * 15);
    Sections->ReadSections();
    // The defined names in a header book show whether ReadSections found sections for it. They
    // decide on the panel, so this must come after reading.
    ctPanelCol->setVisible(colBook.DefinedNameCount() > 0);
    ctPanelRow->setVisible(rowBook.DefinedNameCount() > 0);
    // The corner is needed beside the row panel only, so it follows that panel.
    ctPanelCol1->setVisible(ctPanelRow->isVisible());
    AlignHeaderBooks();
    // A hidden header sheet is passed as null, which leaves it out of the alignment.
    if (ctPanelCol->isVisible() || ctPanelRow->isVisible())
        uSheetWidget::SyncHeaderBooks(ctF1Book, ctPanelCol->isVisible() ? ctF1BookCol : nullptr,
                                      ctPanelRow->isVisible() ? ctF1BookRow : nullptr);
    book.SetModified(false);
}

void TTableEditorForm::AlignHeaderBooks()
{
    // The header books' first row and column start level with the book's first cells: their
    // panels leave room for the book's headings (and its edit bar).
    const int top = ctF1Book->ColHeadingHeight() + ctF1Book->EditBarHeight() + ctF1Book->frameWidth();
    // The left margin set below already makes up for the width of the book's row heading. A
    // heading in the column sheet itself would push its columns to the right a second time.
    ctF1BookCol->Book()->SetShowRowHeading(false);
    const int left = ctF1Book->RowHeadingWidth() + ctF1Book->frameWidth();
    if (QLayout* l = ctPanelRow->layout())
        l->setContentsMargins(0, top, 0, 0);
    if (QLayout* l = ctPanelCol->layout())
        l->setContentsMargins(left, 0, 0, 0);
}

// Adds or deletes a section and does nothing more when the helper reports no change. BookChanged
// is set before the rebuild because RebuildHeaderBooks clears the book's modified flag. The
// selection is read before the rebuild and set again after it, so the same cells stay marked.
void TTableEditorForm::EditSectionExecute(bool adding)
{
    const bool changed = adding ? Sections->AddSection() : Sections->DeleteSection();
    if (!changed)
        return;
    BookChanged = true;
    const int row1 = Book().SelStartRow(), col1 = Book().SelStartCol(), row2 = Book().SelEndRow(), col2 = Book().SelEndCol();
    RebuildHeaderBooks();
    Book().SetSelection(row1, col1, row2, col2);
    ctF1Book->RefreshView();
    UpdateActions();
}

void TTableEditorForm::cmdAddSectionExecute()
{
    EditSectionExecute(true);
}

void TTableEditorForm::cmdDelSectionExecute()
{
    EditSectionExecute(false);
}

void TTableEditorForm::cmdGetSectionNoPrintExecute()
{
    // The form settings count as a change of the book only when the helper reports one.
    if (Sections->FormSettings()) {
        BookChanged = true;
        ctF1Book->RefreshView();
    }
}

// Fills the field panel and opens the panel's first usable page: 1 when the variables button is
// enabled, else 3 when the grid button is, else 2.
void TTableEditorForm::ShowTemplateFields(TDnCustomAggregate* owner)
{
    ctPanelHelp->ShowTemplateFields(owner);
    ctPanelBottom->show();
    // The owner of an external report is to last as long as this window, so the end of the window
    // deletes it. deleteLater waits for the event loop, so the owner is not destroyed in the
    // middle of the window's own destruction. Owners of another kind are left to whoever made
    // them.
    if (owner && owner->OwnerKind() == TDataOwnerKind::ExternalReport)
        connect(this, &QObject::destroyed, owner, &QObject::deleteLater);
    ctPanelHelp->SpeedButtonClick(ctPanelHelp->ctSpeedButtonVar->isEnabled() ? 1 : ctPanelHelp->ctSpeedButtonGrid->isEnabled() ? 3 : 2);
}

// An object of another class turns into null, for which the other overload makes no connection.
void TTableEditorForm::ShowTemplateFields(QObject* owner)
{
    ShowTemplateFields(qobject_cast<TDnCustomAggregate*>(owner));
}

// Puts the field chosen in the panel into the cell under the mouse. Nothing happens in view mode
// or when the panel has no text to give, and the book is then not marked as changed.
void TTableEditorForm::ctF1BookDragDrop(int row, int col)
{
    if (!EditMode())
        return;
    const QString text = ctPanelHelp->CellDropText();
    if (text.isEmpty())
        return;
    TagCommands->DropOnCell(row, col, text);
    BookChanged = true;
    ctF1Book->RefreshView();
}

// The text is added at the end, wherever the cursor stands. It reaches the cell later, through
// ctValidationEditExit.
void TTableEditorForm::ctValidationEditDragDrop()
{
    const QString text = ctPanelHelp->EditDropText();
    if (!text.isEmpty())
        ctValidationEdit->setText(ctValidationEdit->text() + text);
}

// Writes the edited tag to the active cell and keeps the cell's rule as it was, since both are set
// by one call. An unchanged text or view mode leaves the book alone, so merely passing through the
// edit does not mark it as changed.
void TTableEditorForm::ctValidationEditExit()
{
    QString rule, tag;
    Book().GetValidation(rule, tag);
    if (tag == ctValidationEdit->text() || !EditMode())
        return;
    Book().SetValidation(rule, ctValidationEdit->text());
    BookChanged = true;
}

void TTableEditorForm::ctF1BookDblClick(int row, int col)
{
    // The helper gets the pointers at each use, as ShowBook may have put another links table in
    // place and the aggregate may be gone.
    DrillDown->LinkTable = LinkTable.data();
    DrillDown->OwnerAggregate = OwnerAggregate.data();
    const int before = Book().Sheet();
    // When the double click led to another sheet the repaint is left out: the idle handler sees
    // the new sheet name and calls SheetChanged, which refreshes the whole view.
    if (DrillDown->DoubleClick(row, col, EditMode()) && Book().Sheet() == before)
        ctF1Book->RefreshView();
}

// Shows a hand over linked cells. It works outside the design tools and with a links table alone;
// in edit mode, or off the cells, the pointer goes back to the arrow.
void TTableEditorForm::ctF1BookMouseMove(int x, int y)
{
    if (ToolsMode || !LinkTable)
        return;
    MousePointer = 0;
    int row = 0, col = 0;
    if (!EditMode() && ctF1Book->CellAt(QPoint(x, y), row, col)) {
        DrillDown->LinkTable = LinkTable.data();
        // In this class 99 stands for the hand and 0 for the arrow, as the last line shows.
        MousePointer = DrillDown->IsLinked(row, col) ? 99 : 0;
    }
    ctF1Book->viewport()->setCursor(MousePointer == 99 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TTableEditorForm::cmdAddHandTableRowExecute()
{
    // The focus goes back to the book afterwards, because the command is also given by a button
    // and typing should go on in the cells. Deleting a row does the same.
    DrillDown->AddHandTableRow();
    BookChanged = true;
    ctF1Book->setFocus();
    ctF1Book->RefreshView();
}

void TTableEditorForm::cmdDelHandTableRowExecute()
{
    DrillDown->DelHandTableRow();
    BookChanged = true;
    ctF1Book->setFocus();
    ctF1Book->RefreshView();
}

void TTableEditorForm::ctDopBookDblClick(bool rowBook, int row, int col)
{
    // The row sheet is asked by row and the column sheet by column; the other coordinate has no
    // meaning for its sections.
    if (Sections->SelectSectionAt(rowBook, rowBook ? row : col)) {
        ctF1Book->setFocus();
        ctF1Book->RefreshView();
    }
}

// RefreshView ends the edit mode and moves to the first cell. The mode is therefore read before it
// and set again after it, so that changing the sheet does not throw the user out of editing. The
// idle handler has carried the modified flag over to BookChanged before it calls this.
void TTableEditorForm::SheetChanged()
{
    ShownSheetName = Book().SheetName(Book().Sheet());
    const bool edit = Book().ShowEditBar();
    RefreshView();
    Book().SetShowEditBar(edit);
    Book().SetAllowInCellEditing(edit);
    Book().SetModified(false);
}

// Catches up with the book whenever the program is idle. The order counts: the modified flag is
// carried over to BookChanged first, because SheetChanged clears it.
void TTableEditorForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    TF1Book61& book = Book();
    if (book.Modified()) {
        BookChanged = true;
        book.SetModified(false);
    }
    // The sheet is compared by name, so renaming the current sheet also leads to a full refresh.
    if (book.SheetName(book.Sheet()) != ShownSheetName)
        SheetChanged();
    // On a move to another cell the edit takes over that cell's tag. While the edit has the focus
    // its text is left alone, or what the user is typing would be lost.
    if (book.Row() != SeenRow || book.Col() != SeenCol) {
        QString rule, tag;
        book.GetValidation(rule, tag);
        if (!ctValidationEdit->hasFocus())
            ctValidationEdit->setText(tag);
    }
    // An in-cell edit ended by Esc is cancelled without its end handler.
    if (CellEditing && !ctF1Book->IsEditing())
        CellEditing = false;
    SeenRow = book.Row();
    SeenCol = book.Col();
    if (!ctPanelHelp->isHidden())
        ctPanelHelp->UpdateSubordinateButton();
    {
        // Setting the bars would otherwise emit valueChanged and scroll the book from within this
        // handler, for instance when a lower maximum cuts the value down.
        const QSignalBlocker h(ctScrollBarHor), v(ctScrollBarVert);
        // The bars reach a little beyond the used cells: with 12 used columns and 40 used rows the
        // maxima are 22 and 140. New cells can thus be reached and filled.
        ctScrollBarHor->setMaximum(book.LastCol() + 10);
        ctScrollBarHor->setValue(book.LeftCol());
        ctScrollBarVert->setMaximum(book.LastRow() + 100);
        ctScrollBarVert->setValue(book.TopRow());
    }
    // Sections may have come or gone, so the panels are shown anew from the defined names.
    ctPanelCol->setVisible(ctF1BookCol->Book()->DefinedNameCount() > 0);
    ctPanelRow->setVisible(ctF1BookRow->Book()->DefinedNameCount() > 0);
    ctPanelCol1->setVisible(ctPanelRow->isVisible());
    if (ctPanelCol->isVisible() || ctPanelRow->isVisible()) {
        // Margins come before the alignment, since showing headings or the edit bar changes where
        // the first cell of the book starts.
        AlignHeaderBooks();
        uSheetWidget::SyncHeaderBooks(ctF1Book, ctPanelCol->isVisible() ? ctF1BookCol : nullptr,
                                      ctPanelRow->isVisible() ? ctF1BookRow : nullptr);
    }
    UpdateActions();
}

// Works out afresh which commands are open, from the state of the book at this moment. It runs
// when the program is idle and also right after the mode or the sections change, so that the
// buttons do not lag behind.
void TTableEditorForm::UpdateActions()
{
    TF1Book61& book = Book();
    const bool edit = EditMode();
    const bool selection = !book.Selection().isEmpty();
    cmdCut->setEnabled(selection && edit);
    cmdCopy->setEnabled(selection && edit);
    cmdPaste->setEnabled(book.CanEditPaste() && edit);
    cmdPasteSpecial->setEnabled(book.CanEditPaste() && edit);
    for (QAction* a : {cmdClear, cmdRowHeigth, cmdColWidth, cmdFormatCells, cmdAddSheet, cmdInsertSheet, cmdDeleteSheet, cmdGridVisible, cmdHeadingsVisible})
        a->setEnabled(edit);
    // In hand-table mode the structure of the sheet is fixed for the user, so inserting and
    // deleting need the design tools; otherwise edit mode is enough.
    cmdInsert->setEnabled(HandTableMode ? ToolsMode : edit);
    cmdDelete->setEnabled(HandTableMode ? ToolsMode : edit);
    cmdFixed->setEnabled(!(book.Row() == 1 && book.Col() == 1 && book.FixedCols() == 0));
    // Before the first row and the first column there is nothing to break off, so the first cell
    // takes no page break.
    cmdPageBreak->setEnabled(edit && !(book.Row() == 1 && book.Col() == 1));
    // Merging needs one selection that spans more than one cell; a selection of one row and one
    // column leaves the command off.
    cmdMergeCells->setEnabled(edit && book.SelectionCount() == 1
                              && (book.SelEndRow() > book.SelStartRow() || book.SelEndCol() > book.SelStartCol()));
    // Without shell services the program counts as having no printer.
    const bool printer = ShellServices() && ShellServices()->PrinterAvailable();
    cmdPrintDef->setEnabled(printer);
    cmdFindNext->setEnabled(Search.HadHit);
    cmdAddSection->setEnabled(Sections->CanMarkSelection());
    cmdDelSection->setEnabled(Sections->CanMarkSelection());
    cmdGetSectionNoPrint->setEnabled(ctF1BookCol->Book()->DefinedNameCount() > 0);
    for (QAction* a : {cmdAddReference, cmdAddCellDialog, cmdValidationToCell, cmdCellToValidation, cmdTextToFormula})
        a->setEnabled(edit);
    ctValidationEdit->setEnabled(edit);
    if (HandTableMode) {
        QString rule, tag;
        book.GetValidation(rule, tag);
        // The row commands open only on a cell whose tag contains HANDTABLE, and in edit mode.
        const bool handTable = edit && tag.contains(QLatin1String("HANDTABLE"));
        cmdAddHandTableRow->setEnabled(handTable);
        cmdDelHandTableRow->setEnabled(handTable);
    }
    if (printer)
        cmdPrintDef->setToolTip(QStringLiteral("Печать(") + QPrinterInfo::defaultPrinterName() + QLatin1Char(')'));
    // An edit box with the focus keeps its own clipboard keys.
    const bool editBox = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
    cmdCut->setShortcut(editBox ? QKeySequence() : QKeySequence(QStringLiteral("Ctrl+X")));
    cmdCopy->setShortcut(editBox ? QKeySequence() : QKeySequence(QStringLiteral("Ctrl+C")));
    cmdPaste->setShortcut(editBox ? QKeySequence() : QKeySequence(QStringLiteral("Ctrl+V")));
}

// Handles events of the tag edit and of the book before the widgets get them. Returning true ends
// the event here; what breaks out of the switch goes on to the base and to the widget.
bool TTableEditorForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ctValidationEdit) {
        switch (e->type()) {
        case QEvent::DragEnter:
            // Both the entering and the moving drag must be accepted, or Qt does not deliver the
            // drop.
            static_cast<QDragEnterEvent*>(e)->acceptProposedAction();
            return true;
        case QEvent::DragMove:
            static_cast<QDragMoveEvent*>(e)->acceptProposedAction();
            return true;
        case QEvent::Drop:
            // Returning true keeps the line edit from also inserting the text of the mime data.
            ctValidationEditDragDrop();
            static_cast<QDropEvent*>(e)->acceptProposedAction();
            return true;
        // The tag is written, but the event goes on, because the line edit needs it to hide its
        // cursor.
        case QEvent::FocusOut:
            ctValidationEditExit();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Moving the focus already sends FocusOut, which writes the tag; the call after it
                // then usually finds the cell's tag equal and returns at once.
                ctF1Book->setFocus();
                ctValidationEditExit();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    if (watched == ctF1Book && e->type() == QEvent::ContextMenu) {
        ctPopupMenu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    }
    if (watched == ctF1Book && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Esc closes the window only when no cell is being edited; during an edit the key belongs
        // to the cell editor, which cancels by it.
        if (key->key() == Qt::Key_Escape && !ctF1Book->IsEditing()) {
            close();
            return true;
        }
        // A character typed into a cell tagged in braces goes to the tag's dialog.
        if (!ctF1Book->IsEditing() && !key->text().isEmpty() && key->text().at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && DrillDown->TypeIntoCell(key->text())) {
            // TypeIntoCell stands last in the condition because it acts and does not just test: it
            // must not run for shortcuts, control keys or during an edit. When it returns false
            // the key goes on as usual.
            ctF1Book->RefreshView();
            return true;
        }
    }
    return TCustomMDIForm::eventFilter(watched, e);
}

// The base may refuse first. Then a change the idle handler has not seen yet is carried over to
// BookChanged, so the question about saving does not miss it.
bool TTableEditorForm::FormCloseQuery()
{
    if (!TCustomMDIForm::FormCloseQuery())
        return false;
    if (Book().Modified()) {
        BookChanged = true;
        Book().SetModified(false);
    }
    return AskToSaveChanges(BookChanged, [this] {
        // Saving clears BookChanged only when the file was written. A cancelled file dialog or a
        // failed write leaves it set, so the function returns false.
        cmdSaveExecute();
        return !BookChanged;
    });
}

// ---------------------------------------------------------------------------------------------
// Saving

QString TTableEditorForm::SaveAsFilter()
{
    // The order of the pairs is a rule: entries 1 to 4 must match the rows in TypeOfFilterIndex
    // and the cases in FilterIndexOfType.
    return QStringLiteral("Файл отчета (*.vts)|*.vts|Файл Excel 5/95 (*.xls)|*.xls|Файл Excel 97 (*.xls)|*.xls|HTML (*.htm)|*.htm");
}

// An existing file name is returned unchanged, with its folder. Only a name made from the caption
// has the characters replaced that Windows forbids in file names: "Plan 1/2: May?" becomes "Plan
// 1_2_ May_". An empty caption gives a fixed name.
QString TTableEditorForm::DefaultSaveName(const QString& fileName, const QString& caption)
{
    QString name = fileName;
    if (name.isEmpty()) {
        name = caption;
        for (QChar c : QStringLiteral("\"*/:<>?\\|"))
            name.replace(c, QLatin1Char('_'));
    }
    if (name.isEmpty())
        name = QStringLiteral("Таблица_");
    return name;
}

// The reverse of TypeOfFilterIndex; a type with no filter entry falls back to the first.
int TTableEditorForm::FilterIndexOfType(int fileType)
{
    switch (fileType) {
    case 4: return 2;
    case 9: return 4;
    case 11: return 3;
    default: return 1;
    }
}

// Gives the file type and extension of a filter entry: entry 3 is type 11 with ".xls". An index
// outside 1 to 4, such as the 0 that ChooseSaveFile gives for an unknown filter, keeps the current
// type and takes ".xls". The extension pointer may be null.
int TTableEditorForm::TypeOfFilterIndex(int filterIndex, int currentType, QString* extension)
{
    struct TRow { int Type; const char* Ext; };
    static const TRow rows[] = {{12, ".vts"}, {4, ".xls"}, {11, ".xls"}, {9, ".htm"}};
    const bool known = filterIndex >= 1 && filterIndex <= 4;
    if (extension)
        *extension = QString::fromLatin1(known ? rows[filterIndex - 1].Ext : ".xls");
    return known ? rows[filterIndex - 1].Type : currentType;
}

QString TTableEditorForm::SaveAsTarget(const QString& chosen, const QString& extension)
{
    // Only the final extension of the file's own name is replaced; folders stay as they are.
    const int slash = int(chosen.lastIndexOf(QLatin1Char('/')));
    const int dot = int(chosen.lastIndexOf(QLatin1Char('.')));
    QString base = chosen;
    // "/r/plan.v1.xls" with ".vts" becomes "/r/plan.v1.vts". In "/r.old/plan" the dot lies before
    // the last slash and is left alone. A name that starts with its only dot, as "/r/.plan", is
    // kept whole and becomes "/r/.plan.vts".
    if (dot > slash + 1)
        base = chosen.left(dot);
    return base + extension;
}

// Writes and reports a failure to the user, but changes neither FileName, FileType nor
// BookChanged; each caller does that by the result.
bool TTableEditorForm::WriteBook(const QString& path, int fileType)
{
    try {
        Book().WriteEx(path, fileType);
        return true;
    } catch (const std::exception& e) {
        ShowSaveFailure(path, ErrorText(e));
        return false;
    }
}

// Without a file name this becomes "save as". BookChanged is cleared after a successful write
// only, which FormCloseQuery relies on to tell whether the window may close.
void TTableEditorForm::cmdSaveExecute()
{
    if (FileName.isEmpty()) {
        cmdFileSaveAsExecute();
        return;
    }
    if (Book().Modified())
        Book().SetModified(false);
    if (WriteBook(FileName, FileType))
        BookChanged = false;
}

// Proposes the current file and its type; a book that has no file yet gets a name from the
// window's title.
void TTableEditorForm::cmdFileSaveAsBeforeExecute(QString& name, int& filterIndex) const
{
    name = DefaultSaveName(FileName, windowTitle());
    filterIndex = FilterIndexOfType(FileType);
}

// Asks for a file name. The name and the filter index, counted from 1, go in as proposals and come
// back as chosen; when the dialog is cancelled they stay as they were. InitialDir is the folder of
// the last file saved by "save as".
bool TTableEditorForm::ChooseSaveFile(const QString& title, const QString& filter, QString& name, int& filterIndex)
{
    const QString folder = property("InitialDir").toString();
    if (ChooseSaveFileHook)
        return ChooseSaveFileHook(name, filterIndex, folder);
    QFileDialog dialog(this, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // The filter text is pairs of label and mask, and the step of 2 keeps the labels. That is
    // enough for Qt, because each label holds its mask in brackets, as in "HTML (*.htm)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i];
    dialog.setNameFilters(filters);
    // The index counts from 1 and the list from 0; value() gives an empty string for an index
    // outside the list, where the operator would not be allowed.
    dialog.selectNameFilter(filters.value(filterIndex - 1));
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.selectFile(name);
    // The overwrite question is the window's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // When the filter is not in the list indexOf gives -1, so the index becomes 0.
    filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    name = dialog.selectedFiles().first();
    return true;
}

// Asks about overwriting when the target exists. It is given the name after SaveAsTarget has set
// the extension, which the file dialog cannot know: "plan" may be free while "plan.vts" is taken.
bool TTableEditorForm::MayWrite(const QString& target, const QString& caption)
{
    return !QFileInfo::exists(target)
           || ShowMessageBox(QStringLiteral("Файл ") + target + QStringLiteral("\r") + QStringLiteral(" уже существует! Перезаписать?"),
                             caption, MB_YESNO | MB_ICONWARNING)
                  == IDYES;
}

// The file is written after the dialog has closed, in the method below.
void TTableEditorForm::cmdFileSaveAsExecute()
{
    QString name;
    int filterIndex = 1;
    cmdFileSaveAsBeforeExecute(name, filterIndex);
    if (ChooseSaveFile(QStringLiteral("Сохранить как"), SaveAsFilter(), name, filterIndex))
        cmdFileSaveAsSaveDialogCanClose(name, filterIndex);
}

// Writes the book under the chosen name and then makes that file the window's own. It returns true
// on each path, also when the user refuses to overwrite or writing fails, so the result does not
// tell whether the file was written; BookChanged does.
bool TTableEditorForm::cmdFileSaveAsSaveDialogCanClose(const QString& chosen, int filterIndex)
{
    QString extension;
    const int type = TypeOfFilterIndex(filterIndex, FileType, &extension);
    const QString target = SaveAsTarget(chosen, extension);
    if (!MayWrite(target, QStringLiteral("Сохранить как")))
        return true;
    // The change is noted before writing, so that after a failed write the book still counts as
    // unsaved.
    if (Book().Modified()) {
        BookChanged = true;
        Book().SetModified(false);
    }
    if (!WriteBook(target, type))
        return true;
    // From now on "Сохранить" writes the file just chosen, in its type.
    FileType = type;
    FileName = target;
    setProperty("FileName", FileName);
    const QFileInfo info(target);
    // The title is the file's name without the extension: "/r/plan.v2.vts" gives "plan.v2". When
    // nothing stands before the last dot the whole name is shown, as the title would otherwise be
    // empty.
    setWindowTitle(info.completeBaseName().isEmpty() ? info.fileName() : info.fileName().left(info.fileName().size() - extension.size()));
    // The next save dialog of this window opens in the same folder; the main window is told of it
    // too.
    setProperty("InitialDir", info.absolutePath());
    if (TAppConsoleForm* main = AppConsoleForm())
        main->setProperty("SaveAsInitialDir", info.absolutePath());
    BookChanged = false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Printing, preview, page set-up

void TTableEditorForm::cmdPrintExecute()
{
    // Three roads: the hook when set, a PDF file when the system has no printer, else the print
    // dialog.
    try {
        if (PrintHook)
            PrintHook(Book(), this);
        else if (QPrinterInfo::availablePrinters().isEmpty())
            PrintToPdfFile();
        else
            uSheetPrint::PrintWithDialog(Book(), this);
    } catch (const std::exception&) {
    }
    Book().SetModified(false);
    ctF1Book->RefreshView();
}

void TTableEditorForm::PrintToPdfFile()
{
    // The pages go into a PDF file the user names, offered after the window's caption.
    QString name = DefaultSaveName(QString(), windowTitle()) + QStringLiteral(".pdf");
    // The proposed name comes from the caption even when the book has a file, because
    // DefaultSaveName was given an empty file name.
    int filterIndex = 1;
    if (!ChooseSaveFile(QStringLiteral("Печать в файл PDF"), QStringLiteral("Документ PDF (*.pdf)|*.pdf"), name, filterIndex))
        return;
    // The extension is set again, since the user may have typed another or none: "plan.txt" and
    // "plan" both become "plan.pdf".
    const QString target = SaveAsTarget(name, QStringLiteral(".pdf"));
    if (!MayWrite(target, QStringLiteral("Печать")))
        return;
    if (!uSheetPrint::TSheetPrinter(Book()).PrintToPdf(target))
        ShowSaveFailure(target, QStringLiteral("файл недоступен для записи."));
}

// Prints without a dialog. A set hook skips the test for a default printer and gets a null parent,
// by which it can tell this call from the one in cmdPrintExecute.
void TTableEditorForm::cmdPrintDefExecute()
{
    if (QPrinterInfo::defaultPrinter().isNull() && !PrintHook) {
        ShowMessageBox(QStringLiteral("В системе не установлен принтер."), QStringLiteral("Печать"), MB_OK | MB_ICONWARNING);
        return;
    }
    const bool printed = PrintHook ? PrintHook(Book(), nullptr) : uSheetPrint::PrintDefault(Book());
    if (!printed)
        ShowMessageBox(QStringLiteral("Не удалось напечатать книгу на принтере ") + QPrinterInfo::defaultPrinterName() + QLatin1Char('.'),
                       QStringLiteral("Печать"), MB_OK | MB_ICONERROR);
    Book().SetModified(false);
}

// The preview gets the page set-up as a callback, so it can be opened from within. The result 1
// asks for printing, which starts once the preview has returned.
void TTableEditorForm::cmdPreviewExecute()
{
    TBookPreviewSource source(Book(), windowTitle(), [this] { cmdPageSetupExecute(); });
    const int result = PreviewHook ? PreviewHook(source) : ShowBookPreview(source, this);
    if (result == 1)
        cmdPrintExecute();
}

// The dialog works on copies of the page set-up and the zero-value setting. They go back into the
// book only when it returns 1, so cancelling changes nothing.
void TTableEditorForm::cmdPageSetupExecute()
{
    TF1PageSetup setup = Book().GetPageSetup();
    bool zeros = Book().ShowZeroValues();
    if (ShowPageSetupDialog(setup, zeros, this) == 1) {
        Book().SetPageSetup(setup);
        Book().SetShowZeroValues(zeros);
        Book().Refresh();
        ctF1Book->RefreshView();
    }
}

// ---------------------------------------------------------------------------------------------
// Edit mode, cell and view commands

void TTableEditorForm::cmdCanEditExecute()
{
    // The edit bar and editing in cells are switched together, because EditMode reads the one and
    // the sheet obeys the other. Switching on also shows grid and headings; switching off leaves
    // them as they are.
    TF1Book61& book = Book();
    const bool edit = !book.ShowEditBar();
    book.SetShowEditBar(edit);
    book.SetAllowInCellEditing(edit);
    book.SetModified(false);
    if (edit) {
        book.SetShowGridLines(true);
        book.SetShowRowHeading(true);
        book.SetShowColHeading(true);
        ctF1BookCol->Book()->SetShowRowHeading(true);
    }
    ctF1Book->RefreshView();
    UpdateActions();
}

// Runs the cell commands that share one handler, picked by the object name of the action. A name
// not listed here does nothing but repaint.
void TTableEditorForm::CmdEditExecute(QAction* action)
{
    TF1Book61& book = Book();
    const QString name = action->objectName();
    // A selection that reaches the last row is taken as whole columns, one that reaches the last
    // column as whole rows.
    const bool wholeCols = book.SelEndRow() == TF1Book61::MaxRow();
    const bool wholeRows = book.SelEndCol() == TF1Book61::MaxCol();
    if (name == QLatin1String("cmdCut") || name == QLatin1String("cmdCopy")) {
        // The clipboard is emptied first, so that nothing from an earlier copy stays in it beside
        // the new cells.
        TF1Book61::ClearClipboard();
        if (name == QLatin1String("cmdCut"))
            book.EditCut();
        else
            book.EditCopy();
    } else if (name == QLatin1String("cmdPaste")) {
        // Whoever fills in a hand table without the design tools pastes values only, so the
        // formats of the form are not overwritten.
        if (HandTableMode && !ToolsMode) {
            book.EditPasteValues();
        } else {
            try {
                book.EditPaste();
            } catch (const std::exception&) {
                book.EditPasteValues();
            }
        }
    } else if (name == QLatin1String("cmdInsert") || name == QLatin1String("cmdDelete")) {
        const bool insert = name == QLatin1String("cmdInsert");
        int kind = 0;
        // Whole columns (4) and whole rows (3) are inserted or deleted at once, as the direction
        // is clear. For a part of the sheet the kind stays 0 and a dialog asks. With the whole
        // sheet selected, columns win, being tested first.
        if (wholeCols)
            kind = 4;
        else if (wholeRows)
            kind = 3;
        if (kind) {
            if (insert)
                book.InsertRange(book.SelStartRow(), book.SelStartCol(), book.SelEndRow(), book.SelEndCol(), kind);
            else
                book.DeleteRange(book.SelStartRow(), book.SelStartCol(), book.SelEndRow(), book.SelEndCol(), kind);
        } else if (insert) {
            uSheetDialogs::EditInsertDlg(book, this);
        } else {
            uSheetDialogs::EditDeleteDlg(book, this);
        }
    } else if (name == QLatin1String("cmdPasteSpecial")) {
        uSheetDialogs::EditPasteSpecialDlg(book, this);
    } else if (name == QLatin1String("cmdRowHeigth")) {
        uSheetDialogs::RowHeightDlg(book, this);
    } else if (name == QLatin1String("cmdColWidth")) {
        uSheetDialogs::ColWidthDlg(book, this);
    } else if (name == QLatin1String("cmdFormatCells")) {
        uSheetDialogs::FormatCellsDlg(book, 0x7FFFFFFF, this);
    } else if (name == QLatin1String("cmdDefaultFont")) {
        uSheetDialogs::DefaultFontDlg(book, this);
    } else if (name == QLatin1String("cmdSetPrintArea")) {
        book.SetPrintAreaFromSelection();
    } else if (name == QLatin1String("cmdClearPrintArea")) {
        book.SetPrintArea(QString());
    } else if (name == QLatin1String("cmdAddSheet") || name == QLatin1String("cmdInsertSheet")) {
        // The one command inserts through the book's own sheet command, the other raises the
        // number of sheets by one, from 2 to 3 for instance. The tabs are switched on if they were
        // hidden, as there is now more than one sheet to choose from.
        if (name == QLatin1String("cmdAddSheet"))
            book.EditInsertSheets();
        else
            book.SetNumSheets(book.NumSheets() + 1);
        if (book.ShowTabs() == 0)
            book.SetShowTabs(1);
    } else if (name == QLatin1String("cmdDeleteSheet")) {
        book.EditDeleteSheets();
        // With a single sheet left the tabs have nothing to choose from and are hidden.
        if (book.NumSheets() == 1)
            book.SetShowTabs(0);
    }
    ctF1Book->RefreshView();
}

void TTableEditorForm::cmdClearExecute()
{
    TF1Book61& book = Book();
    if (book.SelectionCount() < 1)
        return;
    int r1, c1, r2, c2;
    book.GetSelection(0, r1, c1, r2, c2);
    book.ClearRange(r1, c1, r2, c2, 0);
    ctF1Book->RefreshView();
}

void TTableEditorForm::cmdGridVisibleExecute()
{
    Book().SetShowGridLines(!Book().ShowGridLines());
    ctF1Book->RefreshView();
}

// The row heading decides for both, so headings that were shown differently are brought to the
// same state. The column-section sheet is told as well.
void TTableEditorForm::cmdHeadingsVisibleExecute()
{
    const bool show = !Book().ShowRowHeading();
    Book().SetShowRowHeading(show);
    Book().SetShowColHeading(show);
    ctF1BookCol->Book()->SetShowRowHeading(show);
    ctF1Book->RefreshView();
}

// A toggle: when rows or columns are frozen, both are released, else the part above and to the
// left of the active cell is frozen. With row 1 on top and row 4 active, rows 1 to 3 stay fixed.
void TTableEditorForm::cmdFixedExecute()
{
    TF1Book61& book = Book();
    if (book.FixedRows() != 0 || book.FixedCols() != 0) {
        book.SetFixedRow(1);
        book.SetFixedRows(0);
        book.SetFixedCol(1);
        book.SetFixedCols(0);
    } else {
        book.SetFixedRow(book.TopRow());
        // FixedRow must be set before this line, because the number of rows is counted from it;
        // the columns follow the same order.
        book.SetFixedRows(book.Row() - book.FixedRow());
        book.SetFixedCol(book.LeftCol());
        book.SetFixedCols(book.Col() - book.FixedCol());
    }
    // The section sheets take over the frozen part in their own direction, or they would scroll
    // away from the cells they describe.
    ctF1BookRow->Book()->SetFixedRow(book.FixedRow());
    ctF1BookRow->Book()->SetFixedRows(book.FixedRows());
    ctF1BookCol->Book()->SetFixedCol(book.FixedCol());
    ctF1BookCol->Book()->SetFixedCols(book.FixedCols());
    ctF1Book->RefreshView();
}

// Reads the format of the selection, turns its merge flag round and sets the whole format again,
// so the same command merges and splits.
void TTableEditorForm::cmdMergeCellsExecute()
{
    TF1CellFormat format = Book().GetCellFormat();
    format.SetMergeCells(!format.MergeCells);
    Book().SetCellFormat(format);
    ctF1Book->RefreshView();
}

void TTableEditorForm::cmdPageBreakExecute()
{
    TF1Book61& book = Book();
    const int r = book.Row(), c = book.Col(), r1 = book.SelStartRow(), c1 = book.SelStartCol();
    bool row, col;
    // First it is settled which breaks are meant. For one cell these are the break above its row
    // and the one left of its column, each dropped in row 1 or column 1: row 5, column 3 means
    // both, row 5, column 1 the row break only. A selection of whole rows from column 1 leaves the
    // row break.
    if (book.SelEndCol() == TF1Book61::MaxCol()) {
        row = r != 1 || c1 == 1;
        col = c != 1 && c1 != 1;
    } else {
        row = r != 1;
        col = c != 1;
    }
    // Whole columns start at row 1, so here the row break is dropped and the column break is
    // meant.
    if (book.SelEndRow() == TF1Book61::MaxRow()) {
        row = row && r1 != 1;
        col = col || r1 == 1;
    }
    // The book is asked for the next break after the row before; if that is the row itself, it has
    // a break already.
    const bool rowBreak = book.NextRowPageBreak(r1 - 1) == r1;
    const bool colBreak = book.NextColPageBreak(c1 - 1) == c1;
    auto toggleRow = [&] { rowBreak ? book.RemoveRowPageBreak(r1) : book.AddRowPageBreak(r1); };
    auto toggleCol = [&] { colBreak ? book.RemoveColPageBreak(c1) : book.AddColPageBreak(c1); };
    // With both directions meant they are not toggled one by one: if either break exists, what
    // exists is removed, and both are added only when neither is there. Toggling each would swap
    // one break for the other.
    if (row && col) {
        if (!rowBreak && !colBreak) {
            book.AddRowPageBreak(r1);
            book.AddColPageBreak(c1);
        } else {
            if (rowBreak)
                book.RemoveRowPageBreak(r1);
            if (colBreak)
                book.RemoveColPageBreak(c1);
        }
    } else if (col) {
        toggleCol();
    } else if (row) {
        toggleRow();
    }
    ctF1Book->RefreshView();
}

// ---------------------------------------------------------------------------------------------
// Find and replace

void TTableEditorForm::cmdFindExecute()
{
    // Clearing the flag marks a new search; the rest is shared with "find next".
    Search.SearchContinues = false;
    cmdFindNextExecute();
}

void TTableEditorForm::cmdFindNextExecute()
{
    // The search gets the dialog as a callback and so does not depend on this window. The button
    // for repeating follows the result at once.
    Search.FindNext(Book(), [](TFindStructure& request) { ShowFindDialog(request); });
    cmdFindNext->setEnabled(Search.HadHit);
    ctF1Book->RefreshView();
}

// ---------------------------------------------------------------------------------------------
// The wheel

void TTableEditorForm::FormMouseWheel(int delta, Qt::KeyboardModifiers modifiers, bool& handled)
{
    Q_UNUSED(modifiers);
    TF1Book61& book = Book();
    // The division is by whole numbers: a delta of 120 moves 6 rows up, from top row 20 to 14, and
    // -120 moves 6 down. From row 3 the result would be -3, which the clamp raises to the first
    // row.
    const int top = std::clamp(book.TopRow() - delta / 18, TF1Book61::MinRow(), TF1Book61::MaxRow());
    book.SetTopRow(top);
    // The row-section sheet is moved here as well, so it does not trail behind the book until the
    // next idle call.
    ctF1BookRow->Book()->SetTopRow(top);
    handled = true;
    book.SetModified(false);
}

// ---------------------------------------------------------------------------------------------
// In-cell edits

void TTableEditorForm::ctF1BookStartEdit(QString& text, bool& cancel)
{
    Q_UNUSED(text);
    // With OrgType 2 a cell with a formula cannot be edited. CellEditing then stays unset, since
    // no edit begins.
    if (OrgType == 2 && !Book().Formula().isEmpty()) {
        cancel = true;
        return;
    }
    CellEditing = true;
}

// Lets the user type either decimal sign in cells whose number format contains a "0"; other cells
// keep their text as typed. With a decimal comma, "1.5" becomes "1,5".
void TTableEditorForm::ctF1BookEndEdit(QString& text, bool& cancel)
{
    Q_UNUSED(cancel);
    if (Book().NumberFormat().contains(QLatin1Char('0'))) {
        const QChar separator = DnF1Book::UserDecimalSeparator();
        text.replace(QLatin1Char('.'), separator);
        // A comma is turned into the decimal sign only where it does not separate thousands. Where
        // it does, "1,234.5" must keep its comma or the number would be torn apart.
        if (QLocale().groupSeparator() != QLatin1String(","))
            text.replace(QLatin1Char(','), separator);
    }
    CellEditing = false;
}

// ---------------------------------------------------------------------------------------------
// Whole-book passes

void TTableEditorForm::cmdCompressedExecute()
{
    QString error;
    // A failure ends here with its reason shown, and nothing is saved.
    if (!uBookPasses::CompactBook(Book(), &error)) {
        ShowMessageBox(QStringLiteral("Не удалось сжать файл:\n") + error, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
        return;
    }
    // The change is noted before RefreshView clears the modified flag. The save that follows
    // clears it again if the file was written; if not, closing the window still asks.
    BookChanged = true;
    RefreshView();
    cmdSaveExecute();
}

void TTableEditorForm::cmdSetFontExecute()
{
    // The view is repainted only when the pass reports that it set the font.
    if (uBookPasses::SetDefaultFont(Book(), windowTitle()))
        ctF1Book->RefreshView();
}

void TTableEditorForm::cmdRotateExecute()
{
    uBookPasses::ApplyFixedFormat(Book());
    ctF1Book->RefreshView();
}

void TTableEditorForm::ctF1BookObjValueChanged()
{
    // The unit item kept from loading goes in together with the user's decimal separator, so that
    // the pass can compare or convert by them; the repaint then shows the cells it has changed.
    uBookPasses::ApplyUnitCombos(Book(), UnitComboValue, DnF1Book::UserDecimalSeparator());
    ctF1Book->RefreshView();
}
