/*
 * Shows and drives the comparison of the system's data with a folder of templates: one grid lists
 * the compared objects, the other their differences. TRefCheck does the forming, applying, marking
 * and clearing, and ShowLists then reads both lists anew from their data sets. ShowDifferences
 * fills the second grid, narrowed to the current object while the panels are linked. SetBusy
 * brackets the long steps, and the idle handler derives the commands' state from it and from
 * whether objects are listed. FormShow has to run before the commands, because it sets the
 * template folder they pass on.
 */
#include "service/refcheck/uCheckReferenceForm.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uOwnerDraw.h"
#include "platform/cds/uClientDataSet.h"
#include "service/refcheck/uGridInfoForm.h"
#include "service/refcheck/uRefCheck.h"
#include "core/util/uWindowNames.h"
#include "service/refcheck/uRefTemplateExport.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"
#include "core/references/uReferenceCustom.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uColumnSetupForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QPointer>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Has to match the place of the ISEXECUTE_ entry in the column list given to NewGrid for
// ctDBGridOther; marking reads and writes the cells by this index.
const int kMarkColumn = 5;   // "ISEXECUTE_" in the difference list

// A grid's columns: the marker column without a field, then "<title>=<field>" (no field: "<title>=").
QTableWidget* NewGrid(QWidget* parent, const char* name, const QStringList& columns)
{
    QStringList titles;
    for (const QString& c : columns)
        titles << c.section(QLatin1Char('='), 0, 0);
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setColumnCount(int(titles.size()));
    // Creates the header items that the loop below attaches data to, so it has to come first.
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    for (int i = 0; i < int(columns.size()); ++i) {
        // The header items carry what sorting and column setup need: the field name, and the plain
        // title in the next role. "Код=CODE_" gives the title "Код" and the field CODE_;
        // "Справочник=" gives a title with an empty field, which marks a column that can be
        // neither sorted nor set up.
        grid->horizontalHeaderItem(i)->setData(Qt::UserRole, columns[i].section(QLatin1Char('='), 1));
        grid->horizontalHeaderItem(i)->setData(Qt::UserRole + 1, titles[i]);
    }
    // Hints show the clicked cell's text only while the mouse is over the current cell.
    grid->setMouseTracking(true);
    return grid;
}

QString Text(cds::ClientDataSet* s, const char* column)
{
    // Trimming matters to the callers: a state is tested by its first character and a mark is
    // compared with exactly "1".
    return s->FieldByName(QString::fromLatin1(column))->AsString().trimmed();
}

}  // namespace

// The two digits that open an item are its mode number: cmdExecuteExecute reads them back from the
// text and the constructor finds the last mode by them, so a new item has to keep the "NN. " form.
// The "-" items only divide the groups.
QStringList TCheckReferenceForm::Modes(bool payroll, bool fullRights)
{
    if (payroll) {
        QStringList modes = {QStringLiteral("01. Анализ справочников"), QStringLiteral("-"), QStringLiteral("05. Анализ форм печати")};
        // Here full rights add modes 08 to 10; modes 02 to 04, 06 and 07 are not offered to
        // payroll at all.
        if (fullRights)
            modes << QStringLiteral("-") << QStringLiteral("08. Анализ таблиц БД") << QStringLiteral("09. Анализ структур таблиц")
                  << QStringLiteral("10. Анализ индексов таблиц");
        return modes;
    }
    return {QStringLiteral("01. Анализ справочников"), QStringLiteral("-"), QStringLiteral("02. Анализ операциий"),
            QStringLiteral("03. Анализ проводок"), QStringLiteral("04. Анализ операций т.ч."), QStringLiteral("-"),
            QStringLiteral("05. Анализ форм печати"), QStringLiteral("-"), QStringLiteral("06. Анализ ВНО (алгоритмы)"),
            QStringLiteral("07. Анализ ВНО (переменные)"), QStringLiteral("-"), QStringLiteral("08. Анализ таблиц БД"),
            QStringLiteral("09. Анализ структур таблиц"), QStringLiteral("10. Анализ индексов таблиц")};
}

TCheckReferenceForm::TCheckReferenceForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                                         QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, QStringLiteral("CheckReferenceForm"), QString(), 0, parent)
{
    ctComboBoxMode = new QComboBox(ctPanelMain);
    ctComboBoxMode->setObjectName(QStringLiteral("ctComboBoxMode"));
    {
        TAppConsole* console = AppConsole();
        const bool payroll = console && console->ApplicationKind == QStringLiteral("ЛОРТ");
        // Without a console or a user data set the rights count as not full; otherwise the
        // administrator flag or the user code ADMIN gives them.
        bool fullRights = false;
        if (console && console->UserDataSet)
            fullRights = console->UserDataSet->GetFieldValue(QStringLiteral("_ISADMIN_")).toString().trimmed() == QLatin1String("1")
                         || console->UserDataSet->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == QLatin1String("ADMIN");
        ctComboBoxMode->addItems(Modes(payroll, fullRights));
    }
    ctDBGrid = NewGrid(ctPanelMain, "ctDBGrid",
                       {QStringLiteral("="), QStringLiteral("Код=CODE_"), QStringLiteral("Наименование=DESCR_"), QStringLiteral("Описатель=KIND_")});
    ctDBGridOther = NewGrid(ctPanelMain, "ctDBGridOther",
                            {QStringLiteral("="), QStringLiteral("Код=CODE_"), QStringLiteral("Наименование=DESCR_"),
                             QStringLiteral("Состояние=CONDITION_"), QStringLiteral("Справочник="), QStringLiteral("Отметка=ISEXECUTE_")});
    ctDBGridOther->installEventFilter(this);
    ctDBGrid->installEventFilter(this);
    MarkSortTitle(ctDBGrid, FObjectSort);
    MarkSortTitle(ctDBGridOther, FDifferenceSort);
    for (QTableWidget* grid : {ctDBGrid, ctDBGridOther}) {
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, grid](int column) { SortByColumn(grid, column); });
        connect(grid, &QTableWidget::cellClicked, this, [grid](int row, int column) {
            // The hint is replaced at each click; the marker column and cells without an item
            // clear it, so no text of an earlier cell stays behind.
            grid->setToolTip(column == 0 || !grid->item(row, column) ? QString() : grid->item(row, column)->text());
        });
        connect(grid, &QTableWidget::cellEntered, this, [grid](int row, int column) {
            if (row != grid->currentRow() || column != grid->currentColumn())
                QToolTip::hideText();
        });
    }
    auto* splitter = new QSplitter(ctPanelMain);
    splitter->addWidget(ctDBGrid);
    splitter->addWidget(ctDBGridOther);
    ctLabelProgress = new QLabel(ctPanelMain);
    ctLabelProgress->setObjectName(QStringLiteral("ctLabelProgress"));
    if (!ctPanelMain->layout())
        new QVBoxLayout(ctPanelMain);
    ctPanelMain->layout()->addWidget(ctComboBoxMode);
    ctPanelMain->layout()->addWidget(splitter);
    ctPanelMain->layout()->addWidget(ctLabelProgress);

    auto action = [this](const char* name, const QString& text, const QString& key, const char* icon) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(QKeySequence(key));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        a->setIcon(AppImageList().Icon(ImageIndexByName(QString::fromLatin1(icon))));
        // A shortcut of this context works through the widget the action is added to, so the
        // action is given to the window itself: F2, F4 and F6 then work while the focus is
        // anywhere inside it.
        addAction(a);
        return a;
    };
    cmdExecute = action("cmdExecute", QStringLiteral("Сформировать"), QString(), "TECHNICAL");
    cmdMakeChange = action("cmdMakeChange", QStringLiteral("Применить"), QStringLiteral("F2"), "FLASH");
    cmdClearData = action("cmdClearData", QStringLiteral("Очистить"), QString(), "ELTDELETE");
    cmdExit = action("cmdExit", QStringLiteral("Закрыть"), QString(), "");
    cmdLinkPanels = action("cmdLinkPanels", QStringLiteral("Зависимые панели"), QString(), "LINK");
    cmdMarkAll = action("cmdMarkAll", QStringLiteral("Маркировка"), QString(), "MARKALL");
    cmdShowDifference = action("cmdShowDifference", QStringLiteral("Информация о различиях"), QStringLiteral("F4"), "DETAILINFO");
    cmdViewReference = action("cmdViewReference", QStringLiteral("Перейти к записи"), QStringLiteral("F6"), "RPTPASTESPEC");
    cmdColumnsSetup = action("cmdColumnsSetup", QStringLiteral("Настроить колонки"), QString(), "");
    connect(cmdShowDifference, &QAction::triggered, this, &TCheckReferenceForm::cmdShowDifferenceExecute);
    connect(cmdViewReference, &QAction::triggered, this, &TCheckReferenceForm::cmdViewReferenceExecute);
    connect(cmdColumnsSetup, &QAction::triggered, this, &TCheckReferenceForm::cmdColumnsSetupExecute);
    cmdLinkPanels->setCheckable(true);
    cmdLinkPanels->setChecked(true);
    // The popup menu is the same QMenu object as the menu bar's, so without a menu bar the grids
    // get no popup either.
    if (ctActionMainMenuBar) {
        QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
        menu->addActions({cmdExecute, cmdMakeChange, cmdClearData, cmdExit});
        menu->addSeparator();
        menu->addActions({cmdColumnsSetup, cmdLinkPanels, cmdMarkAll});
        menu->addSeparator();
        menu->addActions({cmdShowDifference, cmdViewReference});
        // The popup menu of the window repeats it.
        for (QTableWidget* grid : {ctDBGrid, ctDBGridOther}) {
            grid->setContextMenuPolicy(Qt::CustomContextMenu);
            // A scroll area reports this point in the coordinates of its viewport, so the viewport
            // has to map it; mapping by the grid would shift the menu by the header's height.
            connect(grid, &QWidget::customContextMenuRequested, this,
                    [menu, grid](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
        }
    }
    if (ctActionToolBar)
        ctActionToolBar->addActions({cmdExecute, cmdMakeChange, cmdClearData, cmdLinkPanels, cmdMarkAll, cmdShowDifference, cmdViewReference});
    connect(cmdExecute, &QAction::triggered, this, &TCheckReferenceForm::cmdExecuteExecute);
    connect(cmdMakeChange, &QAction::triggered, this, &TCheckReferenceForm::cmdMakeChangeExecute);
    connect(cmdClearData, &QAction::triggered, this, &TCheckReferenceForm::cmdClearDataExecute);
    connect(cmdExit, &QAction::triggered, this, &QWidget::close);
    connect(cmdLinkPanels, &QAction::triggered, this, &TCheckReferenceForm::cmdLinkPanelsExecute);
    connect(cmdMarkAll, &QAction::triggered, this, &TCheckReferenceForm::cmdMarkAllExecute);

    auto button = [this](const char* name, QAction* a) {
        auto* b = new QPushButton(a->text(), ctPanelBottom);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        if (!ctPanelBottom->layout())
            new QHBoxLayout(ctPanelBottom);
        ctPanelBottom->layout()->addWidget(b);
        return b;
    };
    ctBitBtnExecute = button("ctBitBtnExecute", cmdExecute);
    ctBitBtnMakeChange = button("ctBitBtnMakeChange", cmdMakeChange);
    ctBitBtnClear = button("ctBitBtnClear", cmdClearData);
    ctBitBtnExit = button("ctBitBtnExit", cmdExit);

    // Only linked panels need a refill when the current object changes; unlinked, the second grid
    // already holds the rows of all objects.
    connect(ctDBGrid, &QTableWidget::currentCellChanged, this, [this] {
        if (LinkPanels && !FBusy)
            ShowDifferences();
    });
    connect(ctDBGridOther, &QTableWidget::cellDoubleClicked, this, [this] { ToggleMark(); });

    // Fills FObjects, which the choice of the mode below relies on.
    ShowLists();
    // The mode of the last forming.
    if (!FObjects.empty()) {
        // The number is padded to two digits to match the items: mode 3 gives "03. " and finds
        // "03. Анализ проводок". If the user's list lacks the mode, the box keeps its first item.
        const QString prefix = QStringLiteral("%1. ").arg(FObjects.front().Mode, 2, 10, QLatin1Char('0'));
        for (int i = 0; i < ctComboBoxMode->count(); ++i)
            if (ctComboBoxMode->itemText(i).startsWith(prefix)) {
                ctComboBoxMode->setCurrentIndex(i);
                break;
            }
    }
    if (!LoadFormSettings())
        FitToMainPanel();
}

void TCheckReferenceForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TCheckReferenceForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TCheckReferenceForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName);
        // FormShow follows the showing, so its message about a missing template folder appears
        // over a window that is already open.
        form->ShowInMainWindow();
        form->FormShow();
        return form;
    });
}

void TCheckReferenceForm::FormShow()
{
    TemplateFolder = RefTemplates::TemplateFolder();
    // A lone slash is an existing directory, the root, so the isDir test alone would accept it; it
    // is refused as a folder that was not set. The message does not close the window.
    const bool blank = TemplateFolder == QLatin1String("/") || TemplateFolder == QLatin1String("\\");
    if (blank || !QFileInfo(TemplateFolder).isDir())
        ShowMessageBox(QStringLiteral("Каталог справочников-шаблонов ") + TemplateFolder + QStringLiteral(" не существует!"),
                       QStringLiteral("Контроль!"), MB_ICONERROR);
}

void TCheckReferenceForm::SetBusy(bool busy)
{
    // Raised around forming, applying and clearing. The progress callbacks process events in the
    // middle of the work, so closing, the grids and the commands have to be blocked for that time.
    FBusy = busy;
    CanClose = !busy;
    for (QWidget* w : std::initializer_list<QWidget*>{ctDBGrid, ctDBGridOther, ctComboBoxMode})
        w->setEnabled(!busy);
    // Comes after the loop, which on release enables the mode box even when objects are listed;
    // this pass disables it again in that case and sets the commands at once.
    ApplicationEvents1Idle();
}

int TCheckReferenceForm::CurrentObjectId() const
{
    // The row number serves as an index into FObjects, which holds only while the grid is filled
    // in the order of that list. Without a current row the result is 0.
    const int row = ctDBGrid->currentRow();
    return row >= 0 && row < int(FObjects.size()) ? FObjects[size_t(row)].Id : 0;
}

void TCheckReferenceForm::ShowLists()
{
    // Kept as an id, since a reload or another sort can move the object to a different row. It has
    // to be read before FObjects is cleared, or it would come out as 0.
    const int keep = CurrentObjectId();
    FObjects.clear();
    FDifferences.clear();
    {
        // The block ends the life of both data sets before the grids are filled; the lists hold
        // copies of the values. A set that does not open leaves its list empty.
        TDnDataSet objects(nullptr, TRefCheck::kObjectsKey, -1);
        // Reading by code gives the order that rows with equal sort keys keep later, because
        // SortLists is stable.
        objects.SetIndexFields(QStringLiteral("_CODE_"));
        if (objects.Open()) {
            auto* s = objects.ctClientDataSet1;
            for (s->First(); !s->Eof(); s->Next())
                FObjects.push_back({int(s->FieldByName(QStringLiteral("ID_"))->AsInteger()), Text(s, "CODE_"), Text(s, "DESCR_"),
                                    Text(s, "KIND_"), int(s->FieldByName(QStringLiteral("MODE_"))->AsInteger())});
        }
        TDnDataSet rows(nullptr, TRefCheck::kDifferencesKey, -1);
        rows.SetIndexFields(QStringLiteral("_CODE_"));
        if (rows.Open()) {
            auto* s = rows.ctClientDataSet1;
            for (s->First(); !s->Eof(); s->Next())
                FDifferences.push_back({int(s->FieldByName(QStringLiteral("ID_"))->AsInteger()),
                                        int(s->FieldByName(QStringLiteral("CONNECT_"))->AsInteger()), Text(s, "CODE_"), Text(s, "DESCR_"),
                                        Text(s, "CONDITION_"), Text(s, "ISEXECUTE_"),
                                        int(s->FieldByName(QStringLiteral("IDREF_"))->AsInteger())});
        }
    }
    // Has to precede the filling, since CurrentObjectId maps a grid row to FObjects by its number.
    SortLists();
    const QIcon objectIcon = AppImageList().Icon(ImageIndexByName(QStringLiteral("ENUMERATOR")));
    // Filling the grid and setting the current cell would otherwise fire currentCellChanged and
    // rebuild the differences from a half-filled grid; ShowDifferences is called once afterwards
    // instead.
    ctDBGrid->blockSignals(true);
    ctDBGrid->setRowCount(int(FObjects.size()));
    // The first object becomes current unless the loop finds the one kept; with no objects it
    // stays -1 and no cell is set.
    int current = FObjects.empty() ? -1 : 0;
    for (int i = 0; i < int(FObjects.size()); ++i) {
        const TObjectRow& o = FObjects[size_t(i)];
        auto* marker = new QTableWidgetItem(objectIcon, QString());
        ctDBGrid->setItem(i, 0, marker);
        ctDBGrid->setItem(i, 1, new QTableWidgetItem(o.Code));
        ctDBGrid->setItem(i, 2, new QTableWidgetItem(o.Descr));
        ctDBGrid->setItem(i, 3, new QTableWidgetItem(o.Kind));
        if (o.Id == keep)
            current = i;
    }
    if (current >= 0)
        ctDBGrid->setCurrentCell(current, 1);
    ctDBGrid->blockSignals(false);
    ShowDifferences();
    // The commands follow the lists at once, not only at the next idle pass.
    ApplicationEvents1Idle();
}

void TCheckReferenceForm::ShowDifferences()
{
    const int object = CurrentObjectId();
    // The id of the current difference is taken from the marker cell before the rows are removed,
    // so that the same difference can be made current again if it is still listed.
    const int keep = ctDBGridOther->currentRow() >= 0 && ctDBGridOther->item(ctDBGridOther->currentRow(), 0)
                         ? ctDBGridOther->item(ctDBGridOther->currentRow(), 0)->data(Qt::UserRole).toInt()
                         : 0;
    const QIcon green = AppImageList().Icon(ImageIndexByName(QStringLiteral("ELEMENTGREEN")));
    const QIcon red = AppImageList().Icon(ImageIndexByName(QStringLiteral("ELEMENTRED")));
    const QIcon plain = AppImageList().Icon(ImageIndexByName(QStringLiteral("ELEMENT")));
    ctDBGridOther->setRowCount(0);
    int current = -1;
    for (const TDifferenceRow& d : FDifferences) {
        // Linked, only the rows whose Connect is the current object's id are shown; unlinked, all
        // are.
        if (LinkPanels && d.Connect != object)
            continue;
        const int i = ctDBGridOther->rowCount();
        ctDBGridOther->insertRow(i);
        // A state that begins with "[" counts as applied and outranks the mark: such a row is
        // green even with the mark "1". Otherwise the mark "1" gives red and anything else the
        // plain icon.
        const bool applied = d.State.startsWith(QLatin1Char('['));
        auto* marker = new QTableWidgetItem(applied ? green : (d.Mark == QLatin1String("1") ? red : plain), QString());
        // The id travels with the marker cell, so the commands find the difference by it and not
        // by the row number, which differs from the place in FDifferences when rows are filtered.
        marker->setData(Qt::UserRole, d.Id);
        marker->setData(Qt::UserRole + 1, applied ? QStringLiteral("ELEMENTGREEN")
                                                  : (d.Mark == QLatin1String("1") ? QStringLiteral("ELEMENTRED") : QStringLiteral("ELEMENT")));
        ctDBGridOther->setItem(i, 0, marker);
        ctDBGridOther->setItem(i, 1, new QTableWidgetItem(d.Code));
        ctDBGridOther->setItem(i, 2, new QTableWidgetItem(d.Descr));
        ctDBGridOther->setItem(i, 3, new QTableWidgetItem(d.State));
        ctDBGridOther->setItem(i, 4, new QTableWidgetItem(QString()));
        // A mark other than "1" is written as "0", so the marking commands can rely on these two
        // values when they test the cell.
        ctDBGridOther->setItem(i, kMarkColumn, new QTableWidgetItem(d.Mark == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0")));
        if (d.Id == keep)
            current = i;
    }
    if (ctDBGridOther->rowCount() > 0)
        ctDBGridOther->setCurrentCell(current < 0 ? 0 : current, 1);
}

void TCheckReferenceForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    // Forming needs empty lists, while applying, marking and clearing need filled ones, so a
    // formed result has to be cleared before another mode can be chosen.
    const bool empty = FObjects.empty();
    ctComboBoxMode->setEnabled(!FBusy && empty);
    cmdExecute->setEnabled(!FBusy && empty);
    cmdMakeChange->setEnabled(!FBusy && !empty);
    cmdClearData->setEnabled(!FBusy && !empty);
    cmdMarkAll->setEnabled(!FBusy && !empty);
    // The grids' commands while a grid has the focus.
    cmdColumnsSetup->setEnabled(ctDBGrid->hasFocus() || ctDBGridOther->hasFocus());
}

void TCheckReferenceForm::cmdExecuteExecute()
{
    if (ShowMessageBox(QStringLiteral("Сформировать содержимое панелей?"), QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The mode is read from the item's first two characters: "05. Анализ форм печати" gives 5. A
    // separator "-" is no number, gives 0 and is refused below.
    const int mode = ctComboBoxMode->currentText().left(2).toInt();
    if (mode == 0) {
        ShowMessageBox(QStringLiteral("Не задан режим формирования!"), QStringLiteral("Контроль"), MB_ICONERROR);
        return;
    }
    SetBusy(true);
    TRefCheck check(TemplateFolder);
    check.Progress = [this](const QString& text) {
        ctLabelProgress->setText(text);
        // Lets the label repaint during the work, while clicks and keys wait in the queue and
        // cannot start another command in the middle of it.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    check.Form(mode);
    ctLabelProgress->clear();
    SetBusy(false);
    ShowLists();
    // Works only after SetBusy(false), since a disabled widget does not take the focus.
    ctDBGrid->setFocus();
}

void TCheckReferenceForm::cmdMakeChangeExecute()
{
    if (ShowMessageBox(QStringLiteral("Изменить содержание справочников системы?"), QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    TCustomJournalProtocol* protocol = ShellServices() ? ShellServices()->SessionProtocol() : nullptr;
    const QString objectType = QStringLiteral("Проверка сост. справ.");
    // The start is logged as event 14, and the row returned here goes with event 15 after the
    // work, which ties the end to its start. Without a session protocol neither is written.
    const int row = protocol ? protocol->LogEvent(QStringLiteral("Запуск"), objectType, 14, -1, QString()) : -1;
    SetBusy(true);
    TRefCheck check(TemplateFolder);
    check.Progress = [this](const QString& text) {
        ctLabelProgress->setText(text);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    check.ApplyMarked();
    ctLabelProgress->clear();
    if (protocol)
        protocol->LogEvent(QStringLiteral("Запуск"), objectType, 15, row, QString());
    SetBusy(false);
    ShowLists();
    ctDBGridOther->setFocus();
}

void TCheckReferenceForm::cmdClearDataExecute()
{
    if (ShowMessageBox(QStringLiteral("Очистить содержимое панелей?"), QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SetBusy(true);
    TRefCheck(TemplateFolder).Clear();
    SetBusy(false);
    ShowLists();
    ctPanelBottom->setFocus();
}

void TCheckReferenceForm::cmdLinkPanelsExecute()
{
    // The click has already switched the checkable action; setting it again from LinkPanels keeps
    // the two equal, and setChecked does not fire triggered, so this slot is not entered a second
    // time.
    LinkPanels = !LinkPanels;
    cmdLinkPanels->setChecked(LinkPanels);
    ShowDifferences();
}

void TCheckReferenceForm::cmdMarkAllExecute()
{
    if (ctDBGridOther->rowCount() == 0)
        return;
    // The first row decides for the whole list: if it reads "0" the rows are marked, otherwise
    // unmarked, whatever the others hold.
    const bool unmark = ctDBGridOther->item(0, kMarkColumn)->text() != QLatin1String("0");
    if (ShowMessageBox(unmark ? QStringLiteral("Отменить маркировку записи?") : QStringLiteral("Промаркировать записи?"),
                       QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Linked panels limit the change to the current object, matching what the second grid shows;
    // unlinked, 0 is passed in place of an object's id.
    TRefCheck(TemplateFolder).MarkAll(!unmark, LinkPanels ? CurrentObjectId() : 0);
    ShowLists();
    if (ctDBGridOther->rowCount() > 0)
        ctDBGridOther->setCurrentCell(0, 1);
}

void TCheckReferenceForm::cmdShowDifferenceExecute()
{
    const int row = ctDBGridOther->currentRow();
    if (row < 0)
        return;
    const QString name = ActivateOpenWindow(QStringLiteral("REFDIFFERENCE"), QStringLiteral("0"), QString(), QString());
    // With the details window already open there is no name to use, and the method ends without
    // loading the details of the current row into it.
    if (name.isEmpty())
        return;
    TRefCheck check(TemplateFolder);
    std::vector<TRefCheck::TDetail> details;
    if (!check.Details(ctDBGridOther->item(row, 0)->data(Qt::UserRole).toInt(), details))
        return;
    auto* rows = new TDnDataSet(nullptr, QStringLiteral("РАБОЧАЯ.ОТЛИЧИЯ_СПРАВОЧНИКОВ"), 0);
    // The set is opened for its structure; the rows shown are appended by hand below, one for each
    // detail.
    rows->AddCondition(QStringLiteral("(ID_ = 0)"), true);
    if (!rows->IsReady || !rows->Open()) {
        // Nothing else holds the set yet, so it has to be deleted here.
        delete rows;
        return;
    }
    // Kept in memory only: never written.
    rows->ctClientDataSet1->SetLogChanges(false);
    for (const auto& d : details) {
        rows->ctClientDataSet1->Append();
        // The label is cut at 150 characters and the two values at 250 each, so a difference
        // further on in a long text does not show in this window.
        rows->ctClientDataSet1->FieldByName(QStringLiteral("DESCR_"))->SetValue(cds::Value(d.Label.left(150)));
        rows->ctClientDataSet1->FieldByName(QStringLiteral("INFO1_"))->SetValue(cds::Value(d.DatabaseText.left(250)));
        rows->ctClientDataSet1->FieldByName(QStringLiteral("INFO2_"))->SetValue(cds::Value(d.TemplateText.left(250)));
        rows->ctClientDataSet1->Post();
    }
    auto* window = new TGridInfoForm(nullptr, QStringLiteral("Информация"), -1, name);
    window->ShowDataSet(rows);
    window->ShowInMainWindow();
}

void TCheckReferenceForm::ToggleMark()
{
    const int row = ctDBGridOther->currentRow();
    if (row < 0)
        return;
    // Reached by a double click and by the space bar: in the mark column it switches the mark, in
    // the others it opens the details.
    if (ctDBGridOther->currentColumn() != kMarkColumn) {
        cmdShowDifferenceExecute();
        return;
    }
    const int id = ctDBGridOther->item(row, 0)->data(Qt::UserRole).toInt();
    const bool applied = ctDBGridOther->item(row, 3)->text().startsWith(QLatin1Char('['));
    // An applied row asks before its mark changes; a row not yet applied switches at once.
    if (applied
        && ShowMessageBox(QStringLiteral("Изменить состояние обьекта?"), QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The new mark is the opposite of the cell: "0" passes true and "1" passes false. The lists
    // are then read again, which also renews the icon.
    TRefCheck::SetMark(id, ctDBGridOther->item(row, kMarkColumn)->text() == QLatin1String("0"));
    ShowLists();
}

bool TCheckReferenceForm::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == ctDBGridOther || watched == ctDBGrid) && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (watched == ctDBGridOther && key->key() == Qt::Key_Space) {
            ToggleMark();
            // Consumed, so the table does not act on the space bar as well.
            return true;
        }
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
            return true;   // rows are never deleted here
        if (key->key() == Qt::Key_Tab) {
            // From the objects to the differences; from the differences to "Закрыть" at the last
            // column, else back to the objects.
            if (watched == ctDBGrid)
                ctDBGridOther->setFocus();
            else if (ctDBGridOther->currentColumn() == ctDBGridOther->columnCount() - 1)
                ctBitBtnExit->setFocus();
            else
                ctDBGrid->setFocus();
            // Consumed, or the table would go on to move to its next cell. Shift+Tab arrives as
            // another key, Key_Backtab, and is left to the table.
            return true;
        }
    }
    return TCustomMDIForm::eventFilter(watched, e);
}

void TCheckReferenceForm::MarkSortTitle(QTableWidget* grid, int column)
{
    for (int i = 0; i < grid->columnCount(); ++i) {
        QTableWidgetItem* title = grid->horizontalHeaderItem(i);
        // Built from the stored plain title and not from the shown text, so brackets do not pile
        // up: sorting by the code shows "[Код]", and the next choice restores "Код". A column
        // without a title gets no brackets.
        const QString text = title->data(Qt::UserRole + 1).toString();
        title->setText(i == column && !text.isEmpty() ? QLatin1Char('[') + text + QLatin1Char(']') : text);
    }
}

void TCheckReferenceForm::SortLists()
{
    // The sort keys are chosen by field name, which NewGrid stored in the header; a field not
    // named in the lambdas below falls back to the code.
    auto field = [](QTableWidget* grid, int column) { return grid->horizontalHeaderItem(column)->data(Qt::UserRole).toString(); };
    const QString objectField = field(ctDBGrid, FObjectSort), differenceField = field(ctDBGridOther, FDifferenceSort);
    auto objectKey = [&objectField](const TObjectRow& o) {
        return objectField == QLatin1String("DESCR_") ? o.Descr : objectField == QLatin1String("KIND_") ? o.Kind : o.Code;
    };
    auto differenceKey = [&differenceField](const TDifferenceRow& d) {
        if (differenceField == QLatin1String("DESCR_"))
            return d.Descr;
        if (differenceField == QLatin1String("CONDITION_"))
            return d.State;
        if (differenceField == QLatin1String("ISEXECUTE_"))
            return d.Mark;
        return d.Code;
    };
    // Compares text in ascending order, so the code "10" comes before "9". Objects with equal keys
    // keep the order they were read in.
    std::stable_sort(FObjects.begin(), FObjects.end(), [&](const TObjectRow& a, const TObjectRow& b) { return objectKey(a) < objectKey(b); });
    std::stable_sort(FDifferences.begin(), FDifferences.end(),
                     [&](const TDifferenceRow& a, const TDifferenceRow& b) { return differenceKey(a) < differenceKey(b); });
}

void TCheckReferenceForm::SortByColumn(QTableWidget* grid, int column)
{
    if (grid->horizontalHeaderItem(column)->data(Qt::UserRole).toString().isEmpty())
        return;   // a column without a field
    (grid == ctDBGrid ? FObjectSort : FDifferenceSort) = column;
    MarkSortTitle(grid, column);
    // Reloads the lists and sorts them by the new column; the current object is found again by its
    // id. A second click on the same title does not reverse the order.
    ShowLists();
}

void TCheckReferenceForm::cmdViewReferenceExecute()
{
    const int row = ctDBGridOther->currentRow();
    if (row < 0 || FObjects.empty() || !ctDBGridOther->item(row, 0))
        return;
    const int id = ctDBGridOther->item(row, 0)->data(Qt::UserRole).toInt();
    // The grid shows neither the object nor the record id of a difference, so its row is looked up
    // in FDifferences.
    auto d = std::find_if(FDifferences.begin(), FDifferences.end(), [id](const TDifferenceRow& r) { return r.Id == id; });
    // A difference in the new state, or one without a record id, has no record to go to.
    if (d == FDifferences.end() || d->State.contains(TRefCheck::kNew) || d->RefId == 0)
        return;
    auto o = std::find_if(FObjects.begin(), FObjects.end(), [&d](const TObjectRow& r) { return r.Id == d->Connect; });
    // The difference leads to its object, the object's mode to a table key, and the key to the
    // reference book's id. If one of these links is missing, bookId becomes 0 and nothing is
    // opened.
    const QString key = o == FObjects.end() ? QString() : TRefCheck::RecordTableKey(o->Mode);
    TAppConsole* console = AppConsole();
    const int bookId = key.isEmpty() || !console ? 0 : console->ReferenceIdByKind(key);
    if (bookId == 0)
        return;
    const QString name = ActivateOpenWindow(QStringLiteral("REF"), QString::number(bookId), QString(), QString());
    if (name.isEmpty())
        return;   // the book's window is open: brought to the front
    // The record's owner: the window shows the rows of that owner.
    int owner = 0;
    {
        TDnDataSet record(nullptr, key, -1);
        record.AddCondition(QStringLiteral("(ID_ = ") + QString::number(d->RefId) + QLatin1Char(')'), true);
        // The record may have been removed since the differences were formed; then no window is
        // opened.
        if (!record.IsReady || !record.Open() || !record.LocateRecord(QStringLiteral("_ID_"), cds::Value(d->RefId), false, 0))
            return;
        // A table without the OWNER_ field leaves the owner at 0, and no owner filter is set
        // below.
        if (record.ctClientDataSet1->FindField(QStringLiteral("OWNER_")))
            owner = int(record.GetFieldValue(QStringLiteral("_OWNER_")).toInt());
    }
    TReferenceCustom* book = TReferenceCustom::CreateForTable(nullptr, key, name, true, false);
    if (!book || !book->IsReady()) {
        delete book;
        return;
    }
    // Set before Execute, so the window opens on the owner's rows, among which the record is to be
    // found.
    if (owner != 0)
        book->SetOwnerFilter(owner);
    // Guards against a book that is destroyed while Execute runs: the pointer then turns null and
    // the delete below does nothing.
    QPointer<TReferenceCustom> alive(book);
    if (!book->Execute(false, d->RefId))
        delete alive.data();
}

void TCheckReferenceForm::cmdColumnsSetupExecute()
{
    // The idle handler enables this command only while a grid has the focus, so if it is not the
    // second grid, it is the first.
    QTableWidget* grid = ctDBGridOther->hasFocus() ? ctDBGridOther : ctDBGrid;
    TDnDataSet captions(nullptr, grid == ctDBGrid ? TRefCheck::kObjectsKey : TRefCheck::kDifferencesKey, -1);
    QStringList list;
    QHash<QString, int> columnOf;
    QHeaderView* header = grid->horizontalHeader();
    // Collects the visible fields in the order seen on screen; the hidden ones follow in the
    // second loop. Columns without a field enter neither, so the dialog cannot hide them.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const QString field = grid->horizontalHeaderItem(column)->data(Qt::UserRole).toString();
        if (field.isEmpty() || header->isSectionHidden(column))
            continue;
        list << field;
        columnOf.insert(field, column);
    }
    // The border between visible and hidden fields in the list. With DESCR_ dragged before CODE_
    // and KIND_ hidden, the list is DESCR_, CODE_, KIND_ and shown is 2.
    const int shown = int(list.size());
    for (int column = 0; column < grid->columnCount(); ++column) {
        const QString field = grid->horizontalHeaderItem(column)->data(Qt::UserRole).toString();
        if (!field.isEmpty() && !columnOf.contains(field)) {
            list << field;
            columnOf.insert(field, column);
        }
    }
    // The dialog edits the list in place; a result other than 1 leaves the header as it was.
    if (EditColumnSetup(list, shown, captions.IsReady ? &captions : nullptr) != 1)
        return;
    // The chosen columns shown in the chosen order after the marker column; the others hidden.
    for (auto it = columnOf.cbegin(); it != columnOf.cend(); ++it)
        header->setSectionHidden(it.value(), !list.contains(it.key()));
    // Place 0 stays with the marker column. Each move shifts the sections after it, so the visual
    // index is asked anew each time. With CODE_, DESCR_, KIND_ at 1, 2, 3 and the list KIND_,
    // CODE_, the first move takes KIND_ from 3 to 1, which pushes CODE_ to 2, where it belongs;
    // the hidden DESCR_ ends at 3.
    int place = 1;
    for (const QString& field : list)
        header->moveSection(header->visualIndex(columnOf.value(field)), place++);
}
