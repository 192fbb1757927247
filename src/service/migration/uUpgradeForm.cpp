/*
 * Drives the migration window: five tabs of widgets feed one TUpgrade object, which holds the data
 * sets, the run values and the cache of old tables. The constructor builds actions, then tabs,
 * then loads the saved settings into both the widgets and TUpgrade; the destructor writes them
 * back. Processing depends on the current tab: the chart tab runs a planned list of stages,
 * operations and registers run one stage looked up by name, and the reference tab copies one book
 * by the two field lists. Stages receive the form itself. The two lists are tied by position
 * alone, line i of the old one going with line i of the new one.
 */
#include "service/migration/uUpgradeForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "core/util/uOwnerDraw.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uBookSectionNameForm.h"
#include "service/maintenance/uDataCopy.h"
#include "service/migration/uChartMapping.h"
#include "service/migration/uCopyRules.h"
#include "service/migration/uTransferStages.h"
#include "service/migration/uRegisterChoicesPanel.h"
#include "service/migration/uUpgradeRun.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/startup/uUsers.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

namespace {

// The tabs of the window drawn as the program draws its page controls.
class TUpgradeTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    // Replaces Qt's painting of the bar completely: the base method isn't called, so whatever
    // DrawPageControlTab leaves out of a tab's rectangle stays unpainted.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int i = 0; i < count(); ++i)
            DrawPageControlTab(this, painter, i, tabRect(i), i == currentIndex());
    }
};

// A subclass is needed because QTabWidget::setTabBar is protected and can't be called from the
// form.
class TUpgradeTabs : public QTabWidget
{
public:
    // The bar is set in the constructor because Qt requires it before the first tab is added.
    explicit TUpgradeTabs(QWidget* parent) : QTabWidget(parent) { setTabBar(new TUpgradeTabBar(this)); }
};

// Makes a named check box in the given layout; the parent widget owns it. The initial tick matters
// for boxes outside SettingBoxes, such as the three register boxes that start ticked. Those inside
// it are overwritten by ReadSettings.
QCheckBox* Box(QWidget* parent, QLayout* layout, const char* name, const QString& text, bool ticked = false)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(ticked);
    layout->addWidget(box);
    return box;
}

// Makes a named line edit but places it in no layout. The callers do that, since some edits go
// into a form row with a label and others straight into a box.
QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// The texts of a list from top to bottom. The order must be kept, because the old and new lists
// are saved as pairs by index.
QStringList Lines(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Title of the message shown when MayOpen refuses the window.
const QString kSettingsCaption = QStringLiteral("Переход на конфигурацию");

}  // namespace

// Returns a reference to a static function shared by all windows of this class, so assigning to it
// replaces the file dialog of cmdLoadExecute. While it is empty the real dialog is shown.
std::function<QString()>& TUpgradeForm::ChooseFileHook()
{
    static std::function<QString()> hook;
    return hook;
}

// The order of the steps matters: the actions and tabs refer to Upgrade, the tabs make buttons out
// of the actions, and ReadSettings writes into widgets that BuildTabs creates.
TUpgradeForm::TUpgradeForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                           const QString& saveFormName, QWidget* parent)
    : TCustomMDIGridForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, saveFormName, 0, parent)
{
    // A child of the form, so it is deleted in the base destructor and is still usable in the body
    // of the form's own destructor.
    Upgrade = new TUpgrade(this);
    BuildActions();
    BuildTabs();
    // The grid is bound only to a chart table that is ready; ShowDefaultColumns makes the same
    // test before it adds columns.
    if (Upgrade->ChartMap->IsReady)
        SetGridDataSet(Upgrade->ChartMap);
    SetGridReadOnlyDesign(false);
    ReadSettings();
    // These six columns get an ellipsis button; ctDBGridEditButtonClick tells them apart by field
    // name and takes the number from the name.
    for (const QString& field : {QStringLiteral("IDANL1_"), QStringLiteral("IDANL2_"), QStringLiteral("IDANL3_"),
                                 QStringLiteral("OLDSC1_"), QStringLiteral("OLDSC2_"), QStringLiteral("OLDSC3_")})
        ctDBGrid->SetEllipsisField(field, true);
    ctDBGrid->SetMarkerWidth(12);
    // Colours the strip left of a row. The grid counts rows from 0 and RecNo from 1, so RecNo 3 is
    // row 2. The current row is judged afresh, which shows an edit at once; the others come from
    // RowColours, since judging them would mean moving the record pointer while painting. A row
    // beyond the cached list gets an invalid colour and no strip.
    ctDBGrid->MarkerPainter = [this](QPainter* painter, const QRect& rect, int row) {
        const auto* set = Upgrade->ChartMap->ctClientDataSet1;
        const QColor colour = row + 1 == set->RecNo() ? CurrentRowColour()
                              : row >= 0 && row < RowColours.size() ? RowColours.at(row)
                                                                    : QColor();
        if (colour.isValid())
            painter->fillRect(rect, colour);
    };
    connect(ctDBGrid, &TDnDBGrid::EditButtonClicked, this, &TUpgradeForm::ctDBGridEditButtonClick);
    connect(ctDBGrid, &QAbstractItemView::doubleClicked, this, [this] { ctDBGridDblClick(); });
    // Without saved form settings the window is fitted to the main panel and shows the built-in
    // column order.
    if (!LoadFormSettings(saveFormName)) {
        FitToMainPanel();
        ShowDefaultColumns();
    }
    if (ctActionToolBar)
        ctActionToolBar->hide();
    ctDBGrid->SyncFromDataSet();
}

// The settings are written here because the widgets they are read from and the Upgrade object are
// children of the form, and children are deleted only after this body has run.
TUpgradeForm::~TUpgradeForm()
{
    SaveFormSettings(SaveFormName);
    WriteSettings();
    Upgrade->FreeOldTables();
}

void TUpgradeForm::BuildActions()
{
    auto* manager = new QObject(this);
    manager->setObjectName(QStringLiteral("ctActionManager"));
    // Makes one action and keeps its category as a dynamic property, as QAction has no such
    // attribute. What the action does is connected further down.
    auto act = [&](const char* name, const QString& text, const QString& category, const QString& keys) {
        QAction* a = AddWindowAction(manager, name, text, keys, nullptr);
        a->setProperty("Category", category);
        return a;
    };
    const QString d = QStringLiteral("Действия"), r = QStringLiteral("Справочники");
    cmdLoad = act("cmdLoad", QStringLiteral("Загрузить"), d, QString());
    cmdProcess = act("cmdProcess", QStringLiteral("Обработать"), d, QStringLiteral("F5"));
    cmdClear = act("cmdClear", QStringLiteral("Очистить"), d, QString());
    cmdColumnSetup = act("cmdColumnSetup", QStringLiteral("Настройка колонок"), d, QString());
    cmdWrite = act("cmdWrite", QStringLiteral("Записать"), d, QStringLiteral("F2"));
    cmdExit = act("cmdExit", QStringLiteral("Закрыть"), d, QString());
    cmdCopy = act("cmdCopy", QStringLiteral("Копировать счет"), d, QStringLiteral("F9"));
    cmdDelete = act("cmdDelete", QStringLiteral("Удалить запись"), d, QString());
    cmdOldRefMoveUp = act("cmdOldRefMoveUp", QStringLiteral("Сдвинуть вверх стар"), r, QString());
    cmdOldRefMoveDown = act("cmdOldRefMoveDown", QStringLiteral("Сдвинуть вниз стар"), r, QString());
    cmdNewRefMoveUp = act("cmdNewRefMoveUp", QStringLiteral("Сдвинуть вверх нов"), r, QString());
    cmdNewRefMoveDown = act("cmdNewRefMoveDown", QStringLiteral("Сдвинуть вниз нов"), r, QString());
    cmdDeleteField = act("cmdDeleteField", QStringLiteral("Удалить поле соответствия"), r, QString());
    cmdAddField = act("cmdAddField", QStringLiteral("Добавить поле соответствия"), r, QStringLiteral("Ins"));
    cmdSaveRefSettings = act("cmdSaveRefSettings", QStringLiteral("Сохранить настройку справочника"), r, QString());
    cmdLoadRefSettings = act("cmdLoadRefSettings", QStringLiteral("Загрузить настройку справочника"), r, QString());
    cmdClearRefSettings = act("cmdClearRefSettings", QStringLiteral("Очистить настройки"), r, QString());
    cmdChooseFieldValue = act("cmdChooseFieldValue", QStringLiteral("Выбрать значение поля"), r, QString());
    cmdChooseURL = act("cmdChooseURL", QStringLiteral("Выбрать ЮрЛицо"), QStringLiteral("Настройки"), QString());
    cmdTemp = act("cmdTemp", QStringLiteral("cmdTemp"), QString(), QStringLiteral("Ctrl+T"));

    connect(cmdLoad, &QAction::triggered, this, &TUpgradeForm::cmdLoadExecute);
    connect(cmdProcess, &QAction::triggered, this, &TUpgradeForm::cmdProcessExecute);
    connect(cmdClear, &QAction::triggered, this, &TUpgradeForm::cmdClearExecute);
    // Sets up the columns of the grid on the current tab. On the second tab this applies to the
    // Windows format, where the operation grid is the one shown; the other tabs have no columns to
    // set up.
    connect(cmdColumnSetup, &QAction::triggered, this, [this] {
        if (ctPageControl->currentIndex() == 0)
            SetupGridColumns();
        else if (ctPageControl->currentIndex() == 1 && !Upgrade->IsDos && Upgrade->OperationMap)
            SetupGridColumnsFor(ctDBGridOther, Upgrade->OperationMap);
    });
    connect(cmdWrite, &QAction::triggered, this, &TUpgradeForm::cmdWriteExecute);
    // Goes through the base window's exit command, so closing from this menu takes the same path
    // as closing by that command.
    connect(cmdExit, &QAction::triggered, this, [this] { cmdCustomGridExit->trigger(); });
    connect(cmdCopy, &QAction::triggered, this, &TUpgradeForm::cmdCopyExecute);
    connect(cmdDelete, &QAction::triggered, this, &TUpgradeForm::cmdDeleteExecute);
    connect(cmdOldRefMoveUp, &QAction::triggered, this, [this] { MoveListItem(ctListBoxOldRefFields, false); });
    connect(cmdOldRefMoveDown, &QAction::triggered, this, [this] { MoveListItem(ctListBoxOldRefFields, true); });
    connect(cmdNewRefMoveUp, &QAction::triggered, this, [this] { MoveListItem(ctListBoxNewRefFields, false); });
    connect(cmdNewRefMoveDown, &QAction::triggered, this, [this] { MoveListItem(ctListBoxNewRefFields, true); });
    connect(cmdDeleteField, &QAction::triggered, this, &TUpgradeForm::cmdDeleteFieldExecute);
    connect(cmdAddField, &QAction::triggered, this, &TUpgradeForm::cmdAddFieldExecute);
    connect(cmdSaveRefSettings, &QAction::triggered, this, &TUpgradeForm::cmdSaveRefSettingsExecute);
    connect(cmdLoadRefSettings, &QAction::triggered, this, &TUpgradeForm::cmdLoadRefSettingsExecute);
    connect(cmdClearRefSettings, &QAction::triggered, this, &TUpgradeForm::cmdClearRefSettingsExecute);
    connect(cmdChooseFieldValue, &QAction::triggered, this, &TUpgradeForm::cmdChooseFieldValueExecute);
    connect(cmdChooseURL, &QAction::triggered, this, &TUpgradeForm::cmdChooseURLExecute);
    // Just raises the flag. RunChartTab looks at it between two stages, so there the stage already
    // running is not cut off by the loop, and nothing done so far is undone.
    connect(cmdBreak, &QAction::triggered, this, [this] { Upgrade->StopFlag = true; });
    // Uses the folder of the registers tab, not the old data folder. A count of 0 or more is
    // passed over silently; a negative one shows the reason from LastError.
    connect(cmdTemp, &QAction::triggered, this, [this] {
        const int filled = Upgrade->FillSpecialCoefficients(Upgrade->RegFolder);
        if (filled < 0)
            ShowMessageBox(Upgrade->LastError, QStringLiteral("Ошибка"), MB_ICONERROR);
    });

    QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    menu->setObjectName(QStringLiteral("ctMenuActions"));
    menu->addActions({cmdLoad, cmdProcess, cmdClear});
    menu->addSeparator();
    menu->addAction(cmdColumnSetup);
    menu->addSeparator();
    menu->addActions({cmdWrite, cmdExit});
    // Each button is inserted at position 0, before the earlier one, so the list Process, Load
    // ends up on screen as Load, then Process. A panel without a box layout gets no buttons.
    if (auto* bottom = qobject_cast<QBoxLayout*>(ctPanelBottom->layout()))
        for (QAction* a : {cmdProcess, cmdLoad}) {
            auto* button = new QPushButton(a->text(), ctPanelBottom);
            // mid(3) drops the prefix "cmd": "cmdProcess" gives the button name "ctButtonProcess".
            // An action named without that prefix would lose three letters of its name.
            button->setObjectName(QStringLiteral("ctButton") + a->objectName().mid(3));
            connect(button, &QPushButton::clicked, a, &QAction::trigger);
            bottom->insertWidget(0, button);
        }
    // The popup shares the QAction objects of the menu, separators included, so a shortcut or an
    // enabled state set on an action holds in both places.
    QMenu* popup = CreateGridPopupMenu();
    popup->addActions(menu->actions());
}

void TUpgradeForm::BuildTabs()
{
    ctPageControl = new TUpgradeTabs(ctPanelMain);
    ctPageControl->setObjectName(QStringLiteral("ctPageControl"));
    // The base window puts the grid straight into the main panel. It leaves that layout here and
    // is added to the first tab below, where addWidget also changes its parent.
    if (QLayout* main = ctPanelMain->layout()) {
        main->removeWidget(ctDBGrid);
        main->addWidget(ctPageControl);
    } else {
        (new QVBoxLayout(ctPanelMain))->addWidget(ctPageControl);
    }
    auto sheet = [this](const char* name, const QString& caption) {
        auto* w = new QWidget(ctPageControl);
        w->setObjectName(QString::fromLatin1(name));
        ctPageControl->addTab(w, caption);
        return w;
    };
    // The order of these calls fixes the tab numbers used throughout the form: 0 chart of
    // accounts, 1 operations, 2 reference books, 3 registers, 4 settings. A tab inserted in
    // between would shift every test of currentIndex.
    ctTabSheetPS = sheet("ctTabSheetPS", QStringLiteral("План счетов"));
    ctTabSheetSC = sheet("ctTabSheetSC", QStringLiteral("Операции"));
    ctTabSheetRef = sheet("ctTabSheetRef", QStringLiteral("Справочники"));
    ctTabSheetReg = sheet("ctTabSheetReg", QStringLiteral("Регистры"));
    ctTabSheetParams = sheet("ctTabSheetParams", QStringLiteral("Настройки"));
    (new QVBoxLayout(ctTabSheetPS))->addWidget(ctDBGrid);

    auto* sc = new QVBoxLayout(ctTabSheetSC);
    // The second tab holds two widgets and SetSourceFormat shows one of them: the operation
    // mapping for the Windows format, the contents of an old table for DOS.
    ctDBGridOther = new TDnDBGrid(ctTabSheetSC);
    ctDBGridOther->setObjectName(QStringLiteral("ctDBGridOther"));
    ctGridOldTable = new QTableWidget(ctTabSheetSC);
    ctGridOldTable->setObjectName(QStringLiteral("ctGridOldTable"));
    // The old table is shown for reading; nothing typed here could get back into the file.
    ctGridOldTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sc->addWidget(ctDBGridOther);
    sc->addWidget(ctGridOldTable);
    ctDBGridOther->SetMarkerWidth(12);
    // Marks just the current row, because OperationRowColour judges the record the data set stands
    // on. Without an operation table, or for another row, nothing is painted.
    ctDBGridOther->MarkerPainter = [this](QPainter* painter, const QRect& rect, int row) {
        TDnDataSet* ops = Upgrade->OperationMap;
        if (!ops || !ops->ctClientDataSet1 || row + 1 != ops->ctClientDataSet1->RecNo())
            return;
        const QColor colour = ChartMapping::ColourOf(ChartMapping::OperationRowColour(ops));
        if (colour.isValid())
            painter->fillRect(rect, colour);
    };
    connect(ctDBGridOther, &TDnDBGrid::EditButtonClicked, this, &TUpgradeForm::ctDBGridOtherEditButtonClick);
    // In the DOS format this tab is reached by double-clicking the chart grid (ShowOldTable); a
    // double click here leads back to it.
    connect(ctGridOldTable, &QTableWidget::cellDoubleClicked, this, [this] {
        if (Upgrade->IsDos)
            ctPageControl->setCurrentIndex(0);
    });

    // Copy rules.
    auto* ref = new QVBoxLayout(ctTabSheetRef);
    auto* params = new QHBoxLayout;
    ref->addLayout(params);
    ctCheckBoxAddToGroup = Box(ctTabSheetRef, params, "ctCheckBoxAddToGroup", QStringLiteral("Скопировать в группу по коннекту"));
    ctCheckBoxClearBefore = Box(ctTabSheetRef, params, "ctCheckBoxClearBefore", QStringLiteral("Очистить справочник перед копированием"));
    ctCheckBoxOpenAfterCopy = Box(ctTabSheetRef, params, "ctCheckBoxOpenAfterCopy", QStringLiteral("Открыть справочник после копирования"));
    params->addWidget(new QLabel(QStringLiteral("Длина кода:"), ctTabSheetRef));
    // Turned into a number by CopyRules::CodeLength when a book is copied. The text isn't among
    // the saved settings, so each new window starts with 4 again.
    ctEditCodeLength = Edit(ctTabSheetRef, "ctEditCodeLength");
    ctEditCodeLength->setText(QStringLiteral("4"));
    params->addWidget(ctEditCodeLength);
    auto* sides = new QHBoxLayout;
    ref->addLayout(sides);
    auto* oldBox = new QGroupBox(QStringLiteral("Старый"), ctTabSheetRef);
    auto* newBox = new QGroupBox(QStringLiteral("Новый"), ctTabSheetRef);
    sides->addWidget(oldBox);
    sides->addWidget(newBox);
    auto* ol = new QVBoxLayout(oldBox);
    ctComboBoxOldRef = new QComboBox(oldBox);
    ctComboBoxOldRef->setObjectName(QStringLiteral("ctComboBoxOldRef"));
    ctComboBoxOldConnect = new QComboBox(oldBox);
    ctComboBoxOldConnect->setObjectName(QStringLiteral("ctComboBoxOldConnect"));
    ctListBoxOldRefFields = new QListWidget(oldBox);
    ctListBoxOldRefFields->setObjectName(QStringLiteral("ctListBoxOldRefFields"));
    ol->addWidget(ctComboBoxOldRef);
    ol->addWidget(ctComboBoxOldConnect);
    ol->addWidget(ctListBoxOldRefFields);
    auto* nl = new QVBoxLayout(newBox);
    ctComboBoxNewRef = new QComboBox(newBox);
    ctComboBoxNewRef->setObjectName(QStringLiteral("ctComboBoxNewRef"));
    ctListBoxNewRefFields = new QListWidget(newBox);
    ctListBoxNewRefFields->setObjectName(QStringLiteral("ctListBoxNewRefFields"));
    nl->addWidget(ctComboBoxNewRef);
    nl->addWidget(ctListBoxNewRefFields);
    // The click triggers the action instead of calling a slot, so button, menu and shortcut run
    // the same code. The name is built as for the bottom buttons.
    auto button = [](QWidget* parent, QLayout* layout, QAction* action) {
        auto* b = new QPushButton(action->text(), parent);
        b->setObjectName(QStringLiteral("ctButton") + action->objectName().mid(3));
        b->setToolTip(action->text());
        QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
        layout->addWidget(b);
    };
    for (QAction* a : {cmdOldRefMoveUp, cmdOldRefMoveDown, cmdLoadRefSettings, cmdChooseFieldValue, cmdSaveRefSettings,
                       cmdClearRefSettings})
        button(oldBox, ol, a);
    for (QAction* a : {cmdNewRefMoveUp, cmdNewRefMoveDown})
        button(newBox, nl, a);
    // textActivated comes from a choice of the user and not from setCurrentIndex, so LoadCopyRule
    // can move these boxes itself without being called again. A new file drops the chosen new
    // book, whereas a new connect value keeps it.
    connect(ctComboBoxOldRef, &QComboBox::textActivated, this,
            [this](const QString& file) { LoadCopyRule(file, ctComboBoxOldConnect->currentText(), QString()); });
    connect(ctComboBoxOldConnect, &QComboBox::textActivated, this, [this](const QString& connect) {
        LoadCopyRule(ctComboBoxOldRef->currentText(), connect, ctComboBoxNewRef->currentText());
    });
    connect(ctComboBoxNewRef, &QComboBox::textActivated, this, &TUpgradeForm::FillNewFieldList);
    // Selects the same row in the other list and scrolls it to the top, so that a pair can be read
    // across. It doesn't run in circles: the echo finds the row already current and then no
    // further signal is sent. A row the other list doesn't have leaves that list as it was.
    auto couple = [](QListWidget* from, QListWidget* to) {
        const int row = from->currentRow();
        if (row >= 0 && row < to->count()) {
            to->setCurrentRow(row);
            to->scrollToItem(to->item(row), QAbstractItemView::PositionAtTop);
        }
    };
    connect(ctListBoxOldRefFields, &QListWidget::currentRowChanged, this,
            [this, couple] { couple(ctListBoxOldRefFields, ctListBoxNewRefFields); });
    connect(ctListBoxNewRefFields, &QListWidget::currentRowChanged, this,
            [this, couple] { couple(ctListBoxNewRefFields, ctListBoxOldRefFields); });
    for (QListWidget* list : {ctListBoxOldRefFields, ctListBoxNewRefFields})
        list->installEventFilter(this);
    // A double click renames the line through the name dialog. The text is edited in a copy and
    // put back only on result 1, so a cancelled dialog changes nothing.
    for (QListWidget* list : {ctListBoxOldRefFields, ctListBoxNewRefFields})
        connect(list, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
            QString text = item->text();
            if (ShowBookSectionNameForm(text, QStringLiteral("Имя поля")) == 1)
                item->setText(text);
        });
    FillNewBookList();

    // Registers.
    auto* reg = new QVBoxLayout(ctTabSheetReg);
    auto* regPath = new QFormLayout;
    reg->addLayout(regPath);
    ctEditPathReg = Edit(ctTabSheetReg, "ctEditPathReg");
    regPath->addRow(QStringLiteral("Путь:"), ctEditPathReg);
    auto* group = new QGroupBox(QStringLiteral("Регистр"), ctTabSheetReg);
    group->setObjectName(QStringLiteral("ctRadioGroupReg"));
    auto* gl = new QVBoxLayout(group);
    ctRadioMat = new QRadioButton(QStringLiteral("Материалов"), group);
    ctRadioNom = new QRadioButton(QStringLiteral("Номенклатуры"), group);
    ctRadioOS = new QRadioButton(QStringLiteral("Основных средств"), group);
    // One button has to be ticked from the start, since the registers tab chooses its stage from
    // this group.
    ctRadioMat->setChecked(true);
    for (QRadioButton* rb : {ctRadioMat, ctRadioNom, ctRadioOS})
        gl->addWidget(rb);
    reg->addWidget(group);
    ctCheckBoxRegCopy = Box(ctTabSheetReg, reg, "ctCheckBoxRegCopy", QStringLiteral("Копировать регистр"), true);
    ctCheckBoxRegCopyRef = Box(ctTabSheetReg, reg, "ctCheckBoxRegCopyRef", QStringLiteral("Копировать справочники"), true);
    ctCheckBoxRegSaldo = Box(ctTabSheetReg, reg, "ctCheckBoxRegSaldo", QStringLiteral("Формировать сальдо"), true);
    ctRegChoices = new TRegisterChoicesPanel(ctTabSheetReg);
    reg->addWidget(ctRegChoices);
    reg->addStretch();
    // Taken over when the edit is left or Enter is pressed; the value reaches the settings table
    // when WriteSettings runs at closing.
    connect(ctEditPathReg, &QLineEdit::editingFinished, this, [this] { Upgrade->RegFolder = ctEditPathReg->text(); });

    // Settings.
    auto* par = new QVBoxLayout(ctTabSheetParams);
    ctCheckBoxIsDos = Box(ctTabSheetParams, par, "ctCheckBoxIsDos", QStringLiteral("DOS"));
    // clicked is used and not toggled because SetSourceFormat ticks this box itself. setChecked
    // sends no clicked, so the two don't call each other.
    connect(ctCheckBoxIsDos, &QCheckBox::clicked, this, [this](bool on) { SetSourceFormat(on); });
    auto* form = new QFormLayout;
    par->addLayout(form);
    ctMaskEditBDate = Edit(ctTabSheetParams, "ctMaskEditBDate");
    ctMaskEditEDate = Edit(ctTabSheetParams, "ctMaskEditEDate");
    // Two digits per part, with blanks shown as spaces. An edit nobody filled in returns ".." and
    // not an empty text, so emptiness can't be tested with isEmpty; MaskDate decides whether the
    // text is a date.
    for (QLineEdit* e : {ctMaskEditBDate, ctMaskEditEDate})
        e->setInputMask(QStringLiteral("99.99.99; "));
    form->addRow(QStringLiteral("Дата с:"), ctMaskEditBDate);
    form->addRow(QStringLiteral("по:"), ctMaskEditEDate);
    auto* url = new QHBoxLayout;
    ctEditURL = Edit(ctTabSheetParams, "ctEditURL");
    // Shows just the name. The id of the legal entity is kept in the dynamic property "Tag" of
    // this edit, which is why the name must not be typed over by hand.
    ctEditURL->setReadOnly(true);
    url->addWidget(ctEditURL);
    auto* urlButton = new QPushButton(QStringLiteral("..."), ctTabSheetParams);
    urlButton->setObjectName(QStringLiteral("ctButtonChooseURL"));
    connect(urlButton, &QPushButton::clicked, cmdChooseURL, &QAction::trigger);
    url->addWidget(urlButton);
    form->addRow(QStringLiteral("Юр. Лицо"), url);
    ctCheckBoxDoCheck = Box(ctTabSheetParams, par, "ctCheckBoxDoCheck", QStringLiteral("Выполнять проверку перед копированием"));
    ctCheckBoxDoCopyRef = Box(ctTabSheetParams, par, "ctCheckBoxDoCopyRef", QStringLiteral("Копировать справочники"));
    ctCheckBoxDoCopyEntries = Box(ctTabSheetParams, par, "ctCheckBoxDoCopyEntries", QStringLiteral("Копировать проводки"));
    ctCheckBoxDoCopySaldo = Box(ctTabSheetParams, par, "ctCheckBoxDoCopySaldo", QStringLiteral("Копировать сальдо"));
    ctCheckBoxDoCopyHop = Box(ctTabSheetParams, par, "ctCheckBoxDoCopyHop", QStringLiteral("Копировать операции"));
    ctCheckBoxMakeEntriesNU = Box(ctTabSheetParams, par, "ctCheckBoxMakeEntriesNU", QStringLiteral("Формировать налоговые проводки"));
    ctCheckBoxPostDocuments = Box(ctTabSheetParams, par, "ctCheckBoxPostDocuments", QStringLiteral("Проводить документы"));
    par->addStretch();
    ctEditPathBase = Edit(ctTabSheetParams, "ctEditPathBase");
    ctEditPathBase->setFrame(false);
    par->addWidget(ctEditPathBase);
    // The comparison keeps a mere visit to the field from resetting the folder and the list of old
    // files.
    connect(ctEditPathBase, &QLineEdit::editingFinished, this, [this] {
        if (ctEditPathBase->text() != Upgrade->OldFolder)
            SetOldDataFolder(ctEditPathBase->text());
    });

    ctStatusBar = new QStatusBar(this);
    ctStatusBar->setObjectName(QStringLiteral("ctStatusBar"));
    // The panels are found again by their number in the object name. The timer writes into 1 to 4,
    // so those numbers must stay within this loop.
    for (int i = 0; i < 11; ++i) {
        auto* panel = new QLabel(ctStatusBar);
        panel->setObjectName(QStringLiteral("ctStatusPanel%1").arg(i));
        panel->setMinimumWidth(50);
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        ctStatusBar->addWidget(panel);
    }
    // Below the window's panels, shown while a transfer runs.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addWidget(ctStatusBar);
    ctStatusBar->hide();
    ctTimer1 = new QTimer(this);
    ctTimer1->setObjectName(QStringLiteral("ctTimer1"));
    // One tick per second, which makes the difference shown in panel 2 roughly the rows copied per
    // second.
    ctTimer1->setInterval(1000);
    connect(ctTimer1, &QTimer::timeout, this, &TUpgradeForm::ctTimer1Timer);
    ctPageControl->setCurrentIndex(0);
}

void TUpgradeForm::ShowDefaultColumns()
{
    // The old account, what it becomes and how its analytics are filled, in the order of work.
    static const char* chart[] = {"OLDACC_",   "OLDACCSS_", "CODEOLD_",      "OLDDESCR_",  "DESCROLD_", "OLDSC1_",
                                  "OLDSC2_",   "OLDSC3_",   "ISENTRIES_",    "ISTRANSL_",  "VIDUCH_",   "IDCODE_IDACC_",
                                  "DESCR_",    "IDANL1_",   "POSITION1_",    "CPYTOGRP1_", "IDANL2_",   "POSITION2_",
                                  "CPYTOGRP2_", "IDANL3_",  "POSITION3_",    "CPYTOGRP3_", "ISCOPYACC_"};
    // Columns are added in the order of the array, so the grid is emptied first to keep earlier
    // ones from staying in front. The names are field names without the leading underscore that
    // the keys of GetFieldValue carry.
    if (Upgrade->ChartMap->IsReady) {
        ctDBGrid->ClearColumns();
        for (const char* field : chart)
            ctDBGrid->AddColumn(QString::fromLatin1(field), 0);
    }
}

// Fills the box of new books with the table keys found in the catalogue. When the catalogue can't
// be opened, the box holds just its empty entry.
void TUpgradeForm::FillNewBookList()
{
    ctComboBoxNewRef->clear();
    // Index 0 means "no book": FillNewFieldList stops at it, and a key that isn't found falls back
    // to it.
    ctComboBoxNewRef->addItem(QString());
    QStringList keys;
    TDnDataSet catalogue(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
    if (catalogue.IsReady && catalogue.Open()) {
        catalogue.First();
        while (catalogue.Fetch())
            keys << MigrationText(&catalogue, QStringLiteral("_KIND_"));
    }
    // Sorting first brings equal keys together. Empty keys are removed so that the empty entry at
    // the top stays the single one.
    keys.sort();
    keys.removeDuplicates();
    keys.removeAll(QString());
    ctComboBoxNewRef->addItems(keys);
    ctComboBoxNewRef->setCurrentIndex(0);
}

// The one table that ties setting names to check boxes. ReadSettings, WriteSettings and the stage
// plan of RunChartTab go through it, so a box added here is restored, saved and can be asked for
// by a stage without further code. The pointers are set in BuildTabs, so it must not be used
// earlier.
QList<QPair<QString, QCheckBox*>> TUpgradeForm::SettingBoxes() const
{
    return {{QStringLiteral("DOCHECK"), ctCheckBoxDoCheck},           {QStringLiteral("DOCOPYREF"), ctCheckBoxDoCopyRef},
            {QStringLiteral("DOCOPYENTRIES"), ctCheckBoxDoCopyEntries}, {QStringLiteral("DOCOPYSALDO"), ctCheckBoxDoCopySaldo},
            {QStringLiteral("DOCOPYHOP"), ctCheckBoxDoCopyHop},       {QStringLiteral("MAKEENTRIESNU"), ctCheckBoxMakeEntriesNU},
            {QStringLiteral("POSTDOCUMENTS"), ctCheckBoxPostDocuments}};
}

// Brings the saved settings into Upgrade and the widgets. A row that doesn't exist reads as 0 and
// an empty text, so a new database starts in the Windows format with these boxes unticked and no
// folders.
void TUpgradeForm::ReadSettings()
{
    // The format comes first, because the order of the chart table and the look-up of the typical
    // operation further down depend on it.
    SetSourceFormat(Upgrade->ReadSetting(QStringLiteral("ISDOS")).first == 1);
    SetOldDataFolder(Upgrade->ReadSetting(QStringLiteral("PATH")).second);
    Upgrade->RegFolder = Upgrade->ReadSetting(QStringLiteral("REGPATH")).second;
    ctEditPathBase->setText(Upgrade->OldFolder);
    ctEditPathReg->setText(Upgrade->RegFolder);
    Upgrade->OrderChartMap();
    ctMaskEditBDate->setText(Upgrade->ReadSetting(QStringLiteral("BDATE")).second);
    ctMaskEditEDate->setText(Upgrade->ReadSetting(QStringLiteral("EDATE")).second);
    // A saved text that isn't a date stays visible in the edit but leaves the date in Upgrade as
    // it was. RunChartTab checks both edits again before a run.
    if (const QDate b = TUpgrade::MaskDate(ctMaskEditBDate->text()); b.isValid())
        Upgrade->BeginDate = b;
    if (const QDate e = TUpgrade::MaskDate(ctMaskEditEDate->text()); e.isValid())
        Upgrade->EndDate = e;
    // One row carries both halves of the legal entity: the id in the number, the name in the text.
    const auto url = Upgrade->ReadSetting(QStringLiteral("URL"));
    Upgrade->LegalEntity = url.first;
    ctEditURL->setText(url.second);
    ctEditURL->setProperty("Tag", url.first);
    ctCheckBoxIsDos->setChecked(Upgrade->IsDos);
    for (const auto& [name, box] : SettingBoxes())
        box->setChecked(Upgrade->ReadSetting(name).first == 1);
    // The register choices read their own settings and are handed to the panel as one value.
    ctRegChoices->Show(TRegisterChoices::Read(*Upgrade));
    if (Upgrade->IsDos)
        Upgrade->LookUpTypicalOperation();
}

// The counterpart of ReadSettings; a name changed in one must be changed in the other, or the
// value is lost between two openings.
void TUpgradeForm::WriteSettings()
{
    Upgrade->WriteSetting(QStringLiteral("PATH"), 0, Upgrade->OldFolder);
    Upgrade->WriteSetting(QStringLiteral("REGPATH"), 0, Upgrade->RegFolder);
    // The dates are saved as the text of the edits, not as dates, so a half-typed period comes
    // back just as it was left.
    Upgrade->WriteSetting(QStringLiteral("BDATE"), 0, ctMaskEditBDate->text());
    Upgrade->WriteSetting(QStringLiteral("EDATE"), 0, ctMaskEditEDate->text());
    Upgrade->WriteSetting(QStringLiteral("URL"), ctEditURL->property("Tag").toInt(), ctEditURL->text());
    for (const auto& [name, box] : SettingBoxes())
        Upgrade->WriteSetting(name, box->isChecked() ? 1 : 0, QString());
    Upgrade->WriteSetting(QStringLiteral("ISDOS"), Upgrade->IsDos ? 1 : 0, QString());
    ctRegChoices->Choices().Write(*Upgrade);
}

// Switches the model and then everything on screen that depends on the format: the caption of the
// second tab, the connect box, and which of the two grids is visible.
void TUpgradeForm::SetSourceFormat(bool dos)
{
    // Must come before the rest: it opens or closes the operation table, and the grid below is
    // bound to the result.
    Upgrade->SetSourceFormat(dos);
    ctPageControl->setTabText(1, dos ? QStringLiteral("Субконто") : QStringLiteral("Операции"));
    ctPageControl->setTabVisible(2, true);
    ctComboBoxOldConnect->setVisible(dos);
    ctCheckBoxIsDos->setChecked(dos);
    ctGridOldTable->setVisible(dos);
    ctDBGridOther->setVisible(!dos);
    if (!dos && Upgrade->OperationMap && Upgrade->OperationMap->IsReady) {
        // Bound anew on each switch, since the table is opened afresh for the Windows format and
        // an earlier data set may be gone. In the other case the grid is detached with a null set.
        ctDBGridOther->SetDataSet(Upgrade->OperationMap->ctClientDataSet1);
        static const char* columns[] = {"IDCODEOLD_", "IDHOOLD_",   "IDPOOLD_",   "DESCROLD_",  "VIDUCH_",
                                        "CODEOLDBS_", "CODEOLDKS_", "CODEOLDDS_", "CODEOLDXS_", "CODEOLDNS_",
                                        "IDHOPER_",   "IDPOPER_",   "ISCOPYHOP_"};
        ctDBGridOther->ClearColumns();
        for (const char* field : columns)
            ctDBGridOther->AddColumn(QString::fromLatin1(field), 0);
        for (const char* field : {"IDHOPER_", "IDPOPER_"})
            ctDBGridOther->SetEllipsisField(QString::fromLatin1(field), true);
    } else
        ctDBGridOther->SetDataSet(nullptr);
}

// Takes a new old-data folder and lists its .dbf files. An unchanged folder is skipped only when
// the list already has entries, so an empty list is filled even if the folder is the same.
void TUpgradeForm::SetOldDataFolder(const QString& folder)
{
    if (!Upgrade->SetOldDataFolder(folder) && ctComboBoxOldRef->count() > 0)
        return;
    ctComboBoxOldRef->clear();
    ctComboBoxOldRef->addItems(FillFileList(folder, QStringLiteral(".dbf")));
    // Adding items to an empty box selects the first one by itself. Resetting to -1 leaves no file
    // chosen, and FillNewFieldList does nothing until the user picks one.
    ctComboBoxOldRef->setCurrentIndex(-1);
    ctEditPathBase->setText(folder);
}

bool TUpgradeForm::eventFilter(QObject* watched, QEvent* event)
{
    // Delete on a field list of the tab "Справочники" deletes the selected pair's line.
    if ((watched == ctListBoxOldRefFields || watched == ctListBoxNewRefFields) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        cmdDeleteFieldExecute();
        // The key is consumed here, so neither the list nor the base window handles the same
        // Delete again.
        return true;
    }
    return TCustomMDIGridForm::eventFilter(watched, event);
}

// ---- commands ----------------------------------------------------------------------------

void TUpgradeForm::cmdLoadExecute()
{
    // The hook, when set, stands in for the dialog. A cancelled dialog gives an empty name, and a
    // name that doesn't exist is dropped as well, without a message.
    QString file;
    if (ChooseFileHook())
        file = ChooseFileHook()();
    else
        file = QFileDialog::getOpenFileName(this, QString(), Upgrade->OldFolder, QStringLiteral("Файл баз данных (*.dbf)"));
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    QString error;
    // A negative result is a failure with its reason in error. On a tab that has nothing to load
    // the value stays 0 and the command ends silently.
    int loaded = 0;
    if (ctPageControl->currentIndex() == 0) {
        cmdClearExecute();
        loaded = ChartMapping::LoadChart(*Upgrade, file, error);
        // The loader gets the whole Upgrade object, so the format is carried back from there to
        // the tabs, boxes and grids afterwards.
        SetSourceFormat(Upgrade->IsDos);
        SetOldDataFolder(Upgrade->OldFolder);
        ctDBGrid->SyncFromDataSet();
    } else if (ctPageControl->currentIndex() == 1 && !Upgrade->IsDos && Upgrade->ChartMap->RecordCount() > 0) {
        // Reached only in the Windows format and with rows in the chart table: operations are
        // loaded after the accounts, not before.
        cmdClearExecute();
        loaded = ChartMapping::LoadOperations(*Upgrade, file, error);
        ctDBGridOther->SyncFromDataSet();
    }
    if (loaded < 0)
        ShowMessageBox(error, QStringLiteral("Ошибка"), MB_ICONERROR);
}

void TUpgradeForm::cmdClearExecute()
{
    // The current tab picks the table. On tabs without one, and on the second tab in the DOS
    // format, the target is null and no question is asked.
    TDnDataSet* target = ctPageControl->currentIndex() == 0                       ? Upgrade->ChartMap
                         : ctPageControl->currentIndex() == 1 && !Upgrade->IsDos ? Upgrade->OperationMap
                                                                                  : nullptr;
    if (!target)
        return;
    // The question with OK and Cancel: OK comes back as IDYES.
    if (ShowMessageBox(QStringLiteral("Очистить таблицу?"), QStringLiteral("Подтверждение"), MB_OKCANCEL | MB_ICONQUESTION)
        != IDYES)
        return;
    ChartMapping::Clear(target);
    // Both grids are refreshed whichever table was emptied; that saves a second test of the tab.
    ctDBGrid->SyncFromDataSet();
    ctDBGridOther->SyncFromDataSet();
}

void TUpgradeForm::cmdCopyExecute()
{
    // The row count is tested before the question, so an empty table asks nothing. Anything but
    // Yes leaves the table alone.
    if (Upgrade->ChartMap->RecordCount() == 0
        || ShowMessageBox(QStringLiteral("Скопировать запись?"), QStringLiteral("Подтверждение"), MB_YESNO | MB_ICONQUESTION)
               != IDYES)
        return;
    ChartMapping::CopyRow(Upgrade->ChartMap);
    ctDBGrid->SyncFromDataSet();
}

void TUpgradeForm::cmdDeleteExecute()
{
    // On the reference tab the same command removes a line of a field list, without a question,
    // and never reaches the chart table.
    if (ctPageControl->currentIndex() == 2) {
        cmdDeleteFieldExecute();
        return;
    }
    // Refused while a cell is being edited, because the row would be marked under an open editor.
    if (ctDBGrid->IsEditing() || Upgrade->ChartMap->RecordCount() == 0
        || ShowMessageBox(QStringLiteral("Удалить запись?"), QStringLiteral("Подтверждение"), MB_YESNO | MB_ICONQUESTION)
               != IDYES)
        return;
    // The row gets a deletion mark and the change is applied at once, so this command doesn't wait
    // for F2 as edits in the grid do.
    if (Upgrade->ChartMap->MarkDeleted(QStringLiteral("1"), true))
        Upgrade->ChartMap->ApplyUpdates(false);
    ctDBGrid->SyncFromDataSet();
}

// Writes both mapping tables: the chart through the base window's command, the operations here, as
// the base command knows only the window's main data set.
void TUpgradeForm::cmdWriteExecute()
{
    cmdCustomGridWrite->trigger();
    if (!Upgrade->IsDos && Upgrade->OperationMap && Upgrade->OperationMap->HasChanges())
        Upgrade->OperationMap->ApplyUpdates(false);
}

// Rebuilds the cached strip colours. A colour can be judged only for the record the set stands on,
// so the method walks through all records and then returns to where it was.
void TUpgradeForm::RefreshRowColours()
{
    RowColours.clear();
    cds::ClientDataSet* set = Upgrade->ChartMap->ctClientDataSet1;
    if (!set || !set->Active())
        return;
    const int current = set->RecNo();
    // Keeps the controls bound to the set from following each step of the walk; it must be paired
    // with EnableControls after the position is restored.
    set->DisableControls();
    const int count = set->RecordCount();
    // Records are numbered from 1 and the list from 0, so record 1 lands at index 0, which is the
    // row number the marker painter asks for.
    for (int row = 1; row <= count; ++row) {
        set->SetRecNo(row);
        RowColours << CurrentRowColour();
    }
    if (current > 0)
        set->SetRecNo(current);
    set->EnableControls();
    // Remembers for which state the colours hold. The idle handler compares this pair and repaints
    // when it differs.
    FColoursStamp = {set->RecordCount(), Upgrade->ChartMap->ChangeCount()};
}

void TUpgradeForm::ApplicationEvents1Idle()
{
    TCustomMDIGridForm::ApplicationEvents1Idle();
    // The colours are rebuilt when the row count or the number of changes has moved: with a stamp
    // of (120, 4), one more edit gives (120, 5) and triggers it. During editing it waits, since
    // the walk would leave the record under the editor. Without the stamp, each idle moment would
    // walk the whole table.
    if (Upgrade->ChartMap->ctClientDataSet1 && Upgrade->ChartMap->ctClientDataSet1->Active()
        && QPair<int, int>(Upgrade->ChartMap->ctClientDataSet1->RecordCount(), Upgrade->ChartMap->ChangeCount()) != FColoursStamp
        && !ctDBGrid->IsEditing()) {
        RefreshRowColours();
        ctDBGrid->viewport()->update();
    }
    // The write command covers two tables, so it is enabled when either the base command is or the
    // operation table has changes of its own.
    cmdWrite->setEnabled(cmdCustomGridWrite->isEnabled()
                         || (!Upgrade->IsDos && Upgrade->OperationMap && Upgrade->OperationMap->HasChanges()));
}

void TUpgradeForm::cmdChooseURLExecute()
{
    std::unique_ptr<TReferenceCustom> book(TReferenceCustom::CreateForTable(this, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")));
    if (!book || !book->IsReady())
        return;
    // Opens the book for a choice, standing on the entity chosen so far. If the choice is given
    // up, the id, the name and the run value all stay.
    if (book->Execute(true, ctEditURL->property("Tag").toInt())) {
        const int id = book->GetCurrentItem();
        // The id goes to the edit as well as to Upgrade: WriteSettings and RunChartTab read it
        // from the edit, so setting just one would let them drift apart.
        ctEditURL->setProperty("Tag", id);
        ctEditURL->setText(book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed());
        Upgrade->LegalEntity = id;
    }
}

void TUpgradeForm::cmdProcessExecute()
{
    // Cleared at each start; otherwise a break of an earlier run would stop the next one before
    // its first stage.
    Upgrade->StopFlag = false;
    switch (ctPageControl->currentIndex()) {
    case 0:
        RunChartTab();
        break;
    case 1:
        if (!Upgrade->IsDos)
            if (auto stage = UpgradeRun::Stage(QStringLiteral("TransferOperations")))
                stage(*this);
        break;
    case 2:
        // Without lines on both sides there is no pair to copy, so nothing is started and nothing
        // is reported.
        if (ctListBoxOldRefFields->count() > 0 && ctListBoxNewRefFields->count() > 0) {
            // A Windows copy into groups makes the group of the current old account.
            const auto result = CopyRules::CopyReferenceBook(
                *Upgrade, ctComboBoxOldRef->currentText(), CurrentConnect(), ctCheckBoxClearBefore->isChecked(),
                ctCheckBoxAddToGroup->isChecked(), CopyRules::CodeLength(ctEditCodeLength->text()),
                MigrationText(Upgrade->ChartMap, QStringLiteral("_CODEOLD_")),
                MigrationText(Upgrade->ChartMap, QStringLiteral("_DESCROLD_")));
            // An error is shown and the book stays closed. Opening it after success is optional
            // and needs the key the copy reported.
            if (!result.Error.isEmpty())
                ShowMessageBox(result.Error, QStringLiteral("Ошибка"), MB_ICONERROR);
            else if (ctCheckBoxOpenAfterCopy->isChecked() && !result.BookKey.isEmpty())
                if (TReferenceCustom* book = TReferenceCustom::CreateForTable(this, result.BookKey); book && book->IsReady())
                    book->Execute(false);
        }
        break;
    case 3: {
        Upgrade->IsDos = true;   // the flag only: the tabs stay
        // Materials and nomenclature share one stage, which gets the form and with it the radio
        // buttons; fixed assets have a stage of their own.
        const QString name = ctRadioOS->isChecked() ? QStringLiteral("TransferFixedAssets") : QStringLiteral("TransferStock");
        if (auto stage = UpgradeRun::Stage(name))
            stage(*this);
        else
            Upgrade->MonitorMessage(QStringLiteral("Перенос регистров не установлен."));
        // The old tables are kept in memory while a stage works and are released as soon as it
        // ends, as at the end of a chart run.
        Upgrade->FreeOldTables();
        break;
    }
    default:
        break;
    }
}

// Runs the whole transfer for the chart tab. First the run values are taken from the widgets, then
// the stages work on a filtered chart table with the window disabled, and finally filter, position
// and window are restored.
void TUpgradeForm::RunChartTab()
{
    const QDate b = TUpgrade::MaskDate(ctMaskEditBDate->text());
    const QDate e = TUpgrade::MaskDate(ctMaskEditEDate->text());
    // Checked before anything is touched, so a wrong period leaves the run values, the pending
    // edits and the filter as they were.
    if (!b.isValid() || !e.isValid()) {
        ShowMessageBox(QStringLiteral("Неверно задан период переноса: ") + ctMaskEditBDate->text() + QStringLiteral(" - ")
                           + ctMaskEditEDate->text(),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
        return;
    }
    Upgrade->BeginDate = b;
    Upgrade->EndDate = e;
    Upgrade->BalancePeriod = TUpgrade::BalancePeriodOf(b);
    // Without a console the currency of an earlier run, or 0, stays in place.
    if (TAppConsole* console = AppConsole())
        Upgrade->DefaultCurrency = int(console->OptionByKey(QStringLiteral("_IDCUR_")).toInt());
    Upgrade->LegalEntity = ctEditURL->property("Tag").toInt();
    Upgrade->EconomicUnit = 0;
    Upgrade->RunStart = QDateTime::currentDateTime();
    // The window takes no input while the stages run, so the table can't be edited under them. No
    // return may be added between here and setEnabled(true), or the window would stay locked.
    setEnabled(false);
    // Pending edits of the chart are sent to the database before the stages start, so they work
    // with what the user sees in the grid.
    cmdCustomGridWrite->trigger();
    // Setting the filter moves the record pointer, so the id, not the row number, is kept: a row
    // number would mean another row once the filter is lifted.
    const int current = Upgrade->ChartMap->GetCurrentId();
    // Leaves the rows where both flags are '1'. The stages share this data set and so see the
    // chosen accounts alone. When no row passes, all stages are skipped and just the clean-up
    // below runs.
    Upgrade->ChartMap->SetFilter(QStringLiteral("ISTRANSL_ = '1' and ISENTRIES_ = '1'"));
    if (Upgrade->ChartMap->RecordCount() > 0) {
        // Tells the planner whether the box of a setting is ticked; a name that isn't in
        // SettingBoxes counts as not ticked.
        auto ticked = [this](const QString& setting) {
            for (const auto& [name, box] : SettingBoxes())
                if (name == setting)
                    return box->isChecked();
            return false;
        };
        for (const QString& name : UpgradeRun::PlannedStages(ticked, Upgrade->IsDos)) {
            // The one place where the loop reacts to a break: between two stages, never in the
            // middle of one.
            if (Upgrade->StopFlag)
                break;
            auto stage = UpgradeRun::Stage(name);
            if (!stage) {
                // A planned stage that isn't registered is reported in the message list and
                // skipped; the stages after it still run.
                Upgrade->MonitorMessage(QStringLiteral("Этап переноса \"") + name + QStringLiteral("\" не установлен."));
                continue;
            }
            // The result counts only for the check of the mapping: when it fails the run ends,
            // because the later stages build on that mapping. After another stage fails the loop
            // goes on to the next.
            const bool ok = stage(*this);
            if (!ok && name == QLatin1String("CheckChartMapping"))
                break;
        }
    }
    // A break, a failed check and an empty selection all end up here too, so the filter is lifted
    // and the window enabled in each of these cases.
    Upgrade->FreeOldTables();
    Upgrade->ChartMap->SetFilter(QString());
    Upgrade->ChartMap->LocateRecord(QStringLiteral("_ID_"), cds::Value(current), true);
    setEnabled(true);
    Upgrade->EndProgress();
    ctDBGrid->SyncFromDataSet();
}

// ---- copy rules --------------------------------------------------------------------------

QString TUpgradeForm::CurrentConnect() const
{
    // The connect value belongs to the DOS format. For Windows the box is hidden and may still
    // hold an old text, so an empty one is returned instead.
    return Upgrade->IsDos ? ctComboBoxOldConnect->currentText() : QString();
}

// Shows the copy rule of an old file in the two lists: the saved pairs when there are any,
// otherwise the fields of the old file beside the columns of the given new book.
void TUpgradeForm::LoadCopyRule(const QString& file, const QString& connect, const QString& bookKey)
{
    // The file must be in the list of the folder. MatchFixedString ignores case, so "DBBS0020.DBF"
    // asked for by the chart grid also finds "dbbs0020.dbf".
    if (ctComboBoxOldRef->findText(file, Qt::MatchFixedString) < 0)
        return;
    TOldTable* table = Upgrade->OpenOldTable(file);
    if (!table) {
        if (!Upgrade->LastError.isEmpty())
            ShowMessageBox(Upgrade->LastError, QStringLiteral("Ошибка"), MB_ICONERROR);
        return;
    }
    // Needed because the call can come from the chart grid, where nobody has touched this box; the
    // later steps and the save command read the file from it.
    ctComboBoxOldRef->setCurrentIndex(ctComboBoxOldRef->findText(file, Qt::MatchFixedString));
    TOldTable* extra = nullptr;
    if (Upgrade->IsDos) {
        // The connect values are those that occur in this file. One that doesn't occur leaves the
        // box at -1, so CurrentConnect then returns an empty text.
        ctComboBoxOldConnect->clear();
        if (table->HasField(QStringLiteral("CONNECT"))) {
            QStringList values = table->DistinctTexts(QStringLiteral("CONNECT"));
            values.sort();
            ctComboBoxOldConnect->addItems(values);
            ctComboBoxOldConnect->setCurrentIndex(ctComboBoxOldConnect->findText(connect));
        }
        // A second old table whose fields can be offered as well. It may be missing, in which case
        // a null pointer is passed on and no message appears.
        extra = Upgrade->OpenOldTable(QStringLiteral("DBBS0030.DBF"));
    }
    // Has to follow the refill of the connect box, because CurrentConnect reads that box; computed
    // earlier, the key would belong to the file shown before.
    const QString key = CopyRules::RuleKey(file, CurrentConnect(), Upgrade->IsDos);
    ctListBoxOldRefFields->clear();
    ctListBoxNewRefFields->clear();
    int bookId = 0;
    const QStringList pairs = CopyRules::RulePairs(*Upgrade, key, &bookId);
    // A saved rule decides the new book by itself, so the bookKey argument is ignored here. A book
    // that isn't in the box gives findText -1, which max turns into the empty entry 0.
    if (!pairs.isEmpty()) {
        Upgrade->NewBookId = bookId;
        ctComboBoxNewRef->setCurrentIndex(std::max(0, ctComboBoxNewRef->findText(TUpgrade::DictionaryTableKey(bookId))));
        for (const QString& pair : pairs) {
            // Splits at the first "=": "A=B" gives A and B, "A=B=C" gives A and "B=C". A pair
            // without the sign puts an empty line on the right, which keeps both lists equally
            // long and the following pairs aligned.
            const int eq = int(pair.indexOf(QLatin1Char('=')));
            ctListBoxOldRefFields->addItem(eq < 0 ? pair : pair.left(eq));
            ctListBoxNewRefFields->addItem(eq < 0 ? QString() : pair.mid(eq + 1));
        }
        return;
    }
    // Without a saved rule the two sides are filled independently, so their lengths may differ and
    // the user lines them up by moving, adding and deleting.
    ctListBoxOldRefFields->addItems(
        CopyRules::OldFields(*table, extra, Upgrade->IsDos ? CopyRules::ExtraKey(file, CurrentConnect()) : QString()));
    FillNewFieldList(bookKey);
}

// Fills the right-hand list with the columns of the chosen new book and remembers the book's id
// for saving and for choosing values. It stops without an old file; with the empty entry or an
// unknown table the list stays empty.
void TUpgradeForm::FillNewFieldList(const QString& bookKey)
{
    if (ctComboBoxOldRef->currentIndex() < 0)
        return;
    ctComboBoxNewRef->setCurrentIndex(std::max(0, ctComboBoxNewRef->findText(bookKey)));
    ctListBoxNewRefFields->clear();
    if (ctComboBoxNewRef->currentIndex() <= 0)
        return;
    const int id = TUpgrade::DictionaryTableId(bookKey);
    if (id == 0)
        return;
    // Set only after the id is known to be non-zero, so a failed look-up keeps the book that was
    // remembered before.
    Upgrade->NewBookId = id;
    ctListBoxNewRefFields->addItems(CopyRules::BookColumns(bookKey));
}

// Moves one line up or down within its own list. The other list stays still, which is how an old
// field is brought beside its new column.
void TUpgradeForm::MoveListItem(QListWidget* list, bool down)
{
    const int row = list->currentRow();
    const int to = down ? row + 1 : row - 1;
    // Refuses without a selection and at both ends: with 3 lines, row 2 moved down would be 3,
    // which is no longer below the count.
    if (row < 0 || to < 0 || to >= list->count())
        return;
    // takeItem shortens the list and hands over the item without deleting it; inserted at the
    // target index, it stands just where it should, and the list owns it again.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(to, item);
    // The moved line stays selected, so the command can be repeated to carry it further. This also
    // selects the line now opposite in the other list.
    list->setCurrentRow(to);
}

void TUpgradeForm::cmdAddFieldExecute()
{
    // Ins means different things depending on the focus: a new line in a field list, or a new row
    // when the focus is in the chart grid. Elsewhere it does nothing.
    QListWidget* list = qobject_cast<QListWidget*>(focusWidget());
    if (list != ctListBoxOldRefFields && list != ctListBoxNewRefFields) {
        if (focusWidget() == ctDBGrid && Upgrade->ChartMap->Insert())
            ctDBGrid->SyncFromDataSet();
        return;
    }
    QString text;
    if (ShowBookSectionNameForm(text, QStringLiteral("Имя поля")) != 1)
        return;
    // The new line goes below the selected one, or to the top when none is selected: row 2 gives
    // 3, row -1 gives 0. The other list gets no line, so from here on its pairs shift by one.
    const int at = list->currentRow() < 0 ? 0 : list->currentRow() + 1;
    list->insertItem(at, text);
    list->setFocus();
    list->setCurrentRow(at);
}

void TUpgradeForm::cmdDeleteFieldExecute()
{
    QListWidget* list = qobject_cast<QListWidget*>(focusWidget());
    // Works on the list that has the focus, and that list alone loses the line. The lines below
    // move up against the other list.
    if ((list != ctListBoxOldRefFields && list != ctListBoxNewRefFields) || list->currentRow() < 0)
        return;
    const int row = list->currentRow();
    // takeItem passes ownership to the caller, so without the delete the item would leak.
    delete list->takeItem(row);
    // Selects the line that moved up, or the last one if the end was deleted. For an emptied list
    // min(0, -1) gives -1, which means no selection.
    list->setCurrentRow(std::min(row, list->count() - 1));
}

void TUpgradeForm::cmdSaveRefSettingsExecute()
{
    const QString file = ctComboBoxOldRef->currentText();
    // A rule is saved only for a file that can be opened and with lines on both sides.
    if (file.isEmpty() || ctListBoxOldRefFields->count() == 0 || ctListBoxNewRefFields->count() == 0
        || !Upgrade->OpenOldTable(file))
        return;
    // The book in the box wins. When the box shows none or an unknown one, the id remembered from
    // the last loaded book is saved instead.
    if (const int id = TUpgrade::DictionaryTableId(ctComboBoxNewRef->currentText()))
        Upgrade->NewBookId = id;
    CopyRules::SaveRule(*Upgrade, CopyRules::RuleKey(file, CurrentConnect(), Upgrade->IsDos), Upgrade->NewBookId,
                        Lines(ctListBoxOldRefFields), Lines(ctListBoxNewRefFields));
    // Loads the rule back, so the lists show what was really stored and not just what was typed.
    LoadCopyRule(file, CurrentConnect(), ctComboBoxNewRef->currentText());
}

void TUpgradeForm::cmdLoadRefSettingsExecute()
{
    LoadCopyRule(ctComboBoxOldRef->currentText(), ctComboBoxOldConnect->currentText(), ctComboBoxNewRef->currentText());
}

void TUpgradeForm::cmdClearRefSettingsExecute()
{
    const QString file = ctComboBoxOldRef->currentText();
    if (file.isEmpty())
        return;
    CopyRules::ClearRule(*Upgrade, CopyRules::RuleKey(file, CurrentConnect(), Upgrade->IsDos));
    // With no saved pairs left, the reload falls through to the default lists of the old file and
    // the chosen book.
    cmdLoadRefSettingsExecute();
}

// Puts a fixed value in place of an old field: the left line gets the id of an element chosen from
// the book that the column on the right refers to.
void TUpgradeForm::cmdChooseFieldValueExecute()
{
    const int i = ctListBoxOldRefFields->currentRow();
    // A left line without a partner on the right has no column and so no book to choose from.
    if (i < 0 || i >= ctListBoxNewRefFields->count())
        return;
    const QString column = ctListBoxNewRefFields->item(i)->text();
    // The set isn't opened; it is used just to ask for a property of the column in the new book's
    // table.
    TDnDataSet probe(nullptr, TUpgrade::DictionaryTableKey(Upgrade->NewBookId));
    if (!probe.IsReady)
        return;
    // An empty type text means the column refers to no book, so there is nothing to choose and the
    // line stays.
    const QString bookKey = probe.GetFieldProperty(QStringLiteral("TYPETXT"), column.toUpper());
    if (bookKey.isEmpty())
        return;
    std::unique_ptr<TReferenceCustom> book(TReferenceCustom::CreateForTable(this, bookKey));
    // A line that already holds an id opens the book on that element. A field name isn't a number,
    // so toInt gives 0 for it.
    if (book && book->IsReady() && book->Execute(true, ctListBoxOldRefFields->item(i)->text().toInt()))
        ctListBoxOldRefFields->item(i)->setText(QString::number(book->GetCurrentItem()));
}

// ---- the chart grid ----------------------------------------------------------------------

QColor TUpgradeForm::CurrentRowColour() const
{
    // Judges the record the chart table stands on, not a row passed in; RefreshRowColours
    // therefore moves the pointer before each call.
    return ChartMapping::ColourOf(ChartMapping::ChartRowColour(Upgrade->ChartMap, Upgrade->IsDos));
}

bool TUpgradeForm::ToggleFlagField()
{
    cds::Field* field = ctDBGrid->SelectedField();
    // Only text fields of length 1 are treated as flags here; other fields are left to the base
    // window.
    if (!field || field->DataType() != cds::FieldType::String || field->Size() != 1)
        return TCustomMDIGridForm::ToggleFlagField();
    TDnDataSet* map = Upgrade->ChartMap;
    // Keys of the data set are the field name with an underscore in front: "ISCOPYACC_" becomes
    // "_ISCOPYACC_".
    const QString key = QLatin1Char('_') + field->FieldName();
    const QString now = map->GetFieldValue(key).toString();
    map->Edit();
    // "0" becomes "1" and anything else becomes "0", so an empty flag turns into "0" first and
    // into "1" on the next toggle.
    map->SetFieldValue(key, cds::Value(now == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0")), true);
    map->Post();
    ctDBGrid->SyncFromDataSet();
    return true;
}

// Handles the ellipsis button by column: an old analytics column opens its copy rule, a new
// analytics column picks a default element, and any other column uses the general chooser, after
// which the data of a newly chosen account are taken over.
void TUpgradeForm::ctDBGridEditButtonClick()
{
    cds::Field* field = ctDBGrid->SelectedField();
    if (!field)
        return;
    const QString name = field->FieldName();
    TDnDataSet* map = Upgrade->ChartMap;
    if (name.contains(QLatin1String("OLDSC"))) {
        // The digit stands at index 5 of the name, so "OLDSC2_" gives 2.
        const int n = name.mid(5, 1).toInt();
        const QString connect = map->GetFieldValue(QLatin1Char('_') + name).toString().trimmed();
        // The rule needs an old connect value and a new account on the row; without the account
        // there are no analytics kinds to find a book by. The range check protects the index into
        // files.
        if (connect.isEmpty() || MigrationInt(map, QStringLiteral("_IDACC_")) == 0 || n < 1 || n > 3)
            return;
        static const char* files[] = {"DBBS0020.DBF", "DBBS0040.DBF", "DBBS0050.DBF"};
        QString bookKey;
        // Looks for the new analytics that is filled from old level n. If POSITION2_ holds 1 and n
        // is 1, the kind is taken from IDSC2_. When no position matches, the key stays empty and
        // no book is proposed.
        for (int i = 1; i <= 3; ++i)
            if (MigrationInt(map, QStringLiteral("_POSITION%1_").arg(i)) == n) {
                bookKey = TUpgrade::BookKeyOfKind(MigrationInt(map, QStringLiteral("_IDSC%1_").arg(i)));
                break;
            }
        const bool group = MigrationText(map, QStringLiteral("_CPYTOGRP1_")) == QLatin1String("1");
        LoadCopyRule(QString::fromLatin1(files[n - 1]), connect, bookKey);
        ctPageControl->setCurrentIndex(2);
        ctCheckBoxAddToGroup->setChecked(group);
        return;
    }
    if (name.contains(QLatin1String("IDANL"))) {
        const int n = name.mid(5, 1).toInt();
        // The kind of the n-th new analytics decides the book. A row whose kind leads to no book
        // has nothing to choose from.
        const QString bookKey = TUpgrade::BookKeyOfKind(MigrationInt(map, QStringLiteral("_IDSC%1_").arg(n)));
        if (bookKey.isEmpty())
            return;
        std::unique_ptr<TReferenceCustom> book(TReferenceCustom::CreateForTable(this, bookKey));
        if (book && book->IsReady() && book->Execute(true, MigrationInt(map, QLatin1Char('_') + name))) {
            map->Edit();
            map->SetFieldValue(QLatin1Char('_') + name, cds::Value(book->GetCurrentItem()), true);
            map->Post();
        }
        return;
    }
    // The chooser doesn't tell whether something was picked, so the account before and after it is
    // compared. The same account, or 0, ends the method.
    const int before = MigrationInt(map, QStringLiteral("_IDACC_"));
    ChooseGridCellReference(ctDBGrid, map, false);
    const int account = MigrationInt(map, QStringLiteral("_IDACC_"));
    if (account == before || account == 0)
        return;
    // Reads the one chart record of the chosen account. If it can't be found, the row keeps the
    // account without the further data.
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    chart.AddCondition(chart.IdTerm(QStringLiteral("ID_"), account), true);
    if (!chart.Open() || chart.RecordCount() == 0)
        return;
    // The name and the three analytics kinds must follow the account: the branches above find
    // their books through IDSC1_ to IDSC3_ and would otherwise still open those of the former
    // account.
    map->Edit();
    for (const char* column : {"_DESCR_", "_IDSC1_", "_IDSC2_", "_IDSC3_"})
        map->SetFieldValue(QString::fromLatin1(column), chart.GetFieldValue(QString::fromLatin1(column)), true);
    map->Post();
    ctDBGrid->SyncFromDataSet();
}

// Chooses the new operation or its sub-operation for the current mapping row and copies the
// accounts of the chosen element into it. Other columns are ignored.
void TUpgradeForm::ctDBGridOtherEditButtonClick()
{
    TDnDataSet* ops = Upgrade->OperationMap;
    cds::Field* field = ctDBGridOther->SelectedField();
    if (Upgrade->IsDos || !ops || !field || ops->RecordCount() == 0)
        return;
    const bool operation = field->FieldName().contains(QLatin1String("IDHOPER_"));
    const bool sub = field->FieldName().contains(QLatin1String("IDPOPER_"));
    if (!operation && !sub)
        return;
    // Limits the list. Operations are those owned by the row's IDCODEOLD_, sub-operations those of
    // the operation already chosen in IDHOPER_, so the operation has to be picked first.
    const int owner = MigrationInt(ops, operation ? QStringLiteral("_IDCODEOLD_") : QStringLiteral("_IDHOPER_"));
    const QString column = operation ? QStringLiteral("_IDHOPER_") : QStringLiteral("_IDPOPER_");
    std::unique_ptr<TReferenceCustom> book(TReferenceCustom::CreateForTable(
        this, operation ? QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ") : QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА")));
    if (!book || !book->IsReady())
        return;
    book->SetCondition(QStringLiteral("OWNER_ = ") + QString::number(owner));
    if (!book->Execute(true, MigrationInt(ops, column)))
        return;
    ops->Edit();
    ops->SetFieldValue(column, cds::Value(book->GetCurrentItem()), true);
    for (const char* account : {"_IDACCFBS_", "_IDACCFKS_", "_IDACCFDS_", "_IDACCFXS_", "_IDACCFNS_"}) {
        const QString key = QString::fromLatin1(account);
        // A sub-operation leaves this account as the operation set it; the other four are
        // overwritten in both cases.
        if (sub && key == QLatin1String("_IDACCFXS_"))
            continue;
        ops->SetFieldValue(key, book->GetFieldValue(key), true);
    }
    ops->Post();
    ctDBGridOther->SyncFromDataSet();
}

// Shows the old data behind a cell: for an analytics column the rows of that level's file with the
// cell's connect value, for the account columns the whole file of the account.
void TUpgradeForm::ctDBGridDblClick()
{
    cds::Field* field = ctDBGrid->SelectedField();
    if (!field)
        return;
    const QString name = field->FieldName();
    TDnDataSet* map = Upgrade->ChartMap;
    // The names are compared in full, so the digit is 1, 2 or 3 and the index into files can't
    // leave the array.
    if (name == QLatin1String("OLDSC1_") || name == QLatin1String("OLDSC2_") || name == QLatin1String("OLDSC3_")) {
        static const char* files[] = {"DBBS0020.DBF", "DBBS0040.DBF", "DBBS0050.DBF"};
        ShowOldTable(QString::fromLatin1(files[name.mid(5, 1).toInt() - 1]), MigrationText(map, QLatin1Char('_') + name));
    } else if (name == QLatin1String("OLDACC_") || name == QLatin1String("OLDACCSS_")) {
        // The name of the file is built from account and subaccount together, so both columns lead
        // to the same table. The empty connect means no filter.
        ShowOldTable(OldAccountFileName(MigrationText(map, QStringLiteral("_OLDACC_")),
                                        MigrationText(map, QStringLiteral("_OLDACCSS_"))),
                     QString());
    }
}

void TUpgradeForm::ShowOldTable(const QString& file, const QString& connect)
{
    QString error;
    const QString path = OldFilePath(Upgrade->OldFolder, file);
    // Reads a copy of its own instead of using OpenOldTable: the filter set below would otherwise
    // stay on the cached table that the copy rules and stages share.
    auto table = path.isEmpty() ? nullptr : TOldTable::Read(path, &error);
    if (!table) {
        // A missing file never gets as far as the reader and leaves error empty, so it has a
        // message of its own; an unreadable one shows the reader's reason.
        ShowMessageBox(error.isEmpty() ? QStringLiteral("Не найден файл ") + file : error, QStringLiteral("Ошибка"),
                       MB_ICONERROR);
        return;
    }
    if (!connect.isEmpty())
        table->SetFilter(QStringLiteral("CONNECT"), connect);
    ctGridOldTable->clear();
    ctGridOldTable->setColumnCount(int(table->FieldNames().size()));
    ctGridOldTable->setHorizontalHeaderLabels(table->FieldNames());
    // Counted after the filter is set. The rows must exist before the loop, because setItem
    // ignores cells outside the table.
    ctGridOldTable->setRowCount(table->VisibleCount());
    int row = 0;
    // First and Next step over the filtered records only, so row runs in step with VisibleCount.
    for (bool more = table->First(); more; more = table->Next(), ++row)
        for (int c = 0; c < table->FieldNames().size(); ++c)
            ctGridOldTable->setItem(row, c, new QTableWidgetItem(OldValueText(OldFieldValue(*table, table->FieldNames()[c]))));
    ctGridOldTable->setProperty("File", file);
    ctPageControl->setCurrentIndex(1);
}

// Refreshes the status panels once a second. It takes effect during a run only when the event loop
// gets a turn.
void TUpgradeForm::ctTimer1Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Finds a panel by its number; a number beyond those BuildTabs made would give a null pointer,
    // which the calls below don't expect.
    auto panel = [this](int i) { return ctStatusBar->findChild<QLabel*>(QStringLiteral("ctStatusPanel%1").arg(i)); };
    panel(3)->setText(TUpgrade::ElapsedText(Upgrade->RunStart, now));
    // Before the first row is copied only the elapsed time is shown, as a remaining time can't be
    // estimated from 0.
    if (Copied != 0) {
        panel(1)->setText(QString::number(Copied));
        // The rows since the last tick: 5200 now and 5000 before shows 200. The counter is moved
        // up afterwards, so the order of these lines matters.
        panel(2)->setText(QString::number(Copied - CopiedAtLastTick));
        panel(4)->setText(TUpgrade::RemainingText(Upgrade->RunStart, now, Copied, ToCopy));
        CopiedAtLastTick = Copied;
    }
}

// ---- opening -----------------------------------------------------------------------------

bool TUpgradeForm::MayOpen(QString& why)
{
    // Two conditions in turn: an administrator, then exclusive mode. The first one that fails sets
    // why; on success why isn't touched. A session without a user list counts as not allowed.
    TUsers* users = ShellUsers();
    if (!users || !users->IsAdmin) {
        why = QStringLiteral("Переход на конфигурацию доступен только администратору.");
        return false;
    }
    if (!ShellServices()->ExclusiveMode()) {
        why = QStringLiteral("Требуется работа в монопольном режиме!");
        return false;
    }
    return true;
}

// Has to run once before the window can be opened by name: it registers the stages, fills the copy
// hook and tells the form factory how to make the window.
void TUpgradeForm::Register()
{
    TransferStages::Register();
    // Installed only when nothing is there yet, so a hook set earlier, for example by a test,
    // stays in force.
    if (!TUpgrade::VerifiedCopyHook())
        TUpgrade::VerifiedCopyHook() = [](QString& error) {
            TAppConsole* console = AppConsole();
            if (!console)
                return false;
            TDataCopy copy(*console);
            if (copy.Make())
                return true;
            // The reason is taken from the copy before the local object goes out of scope.
            error = copy.Error;
            return false;
        };
    MDIFormFactory().Register(QStringLiteral("TUpgradeForm"), [](const TMDIFormParams& p) -> QWidget* {
        QString why;
        // Asked before the form is made, because its constructor already reads the tables and its
        // destructor writes the settings. After a refusal the factory returns null, and the user
        // has seen the reason.
        if (!MayOpen(why)) {
            ShowMessageBox(why, kSettingsCaption, MB_ICONERROR);
            return nullptr;
        }
        auto* form = new TUpgradeForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}
