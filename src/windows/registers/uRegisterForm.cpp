/*
 * Shows a register's cards in a grid with a filter panel and a detail panel, and lets the user
 * open, search, sort and correct them or choose one for a document. The constructor builds the
 * actions and the panel, opens the filter row, binds the panel to it and then opens the cards.
 * Panel edits go into the row kept by TRegisterFilter and reach the cards through ApplyFormFilter.
 * In choice mode the document's wishes arrive as an event, and the answer goes back to the
 * caller's window as another. The idle step keeps commands, shortcuts and read-only state in line
 * with unsaved changes.
 */
#include "windows/registers/uRegisterForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uAmounts.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/cds/uCdsTableModel.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/registers/uRegisterActualQuantity.h"
#include "windows/registers/uRegisterElement.h"
#include "windows/registers/uRegisterFilter.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/protocol/uDeltaChangeLines.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace uRegisterForm {

const QString kAssetsRegister = QStringLiteral("РЕГИСТР.ОС");

// The key has the leading underscore, the field name has not. A missing column and a null both
// read as empty, so DetailInfoText prints empty brackets for them.
QString Text(TDnDataSet* set, const char* key)
{
    // Lookup columns exist only when the register was opened with them.
    if (!set->ctClientDataSet1->FindField(QString::fromLatin1(key).mid(1)))
        return {};
    const cds::Value v = set->GetFieldValue(QString::fromLatin1(key));
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A number in the fixed format with thousands grouping and the given decimals.
QString Fixed(TDnDataSet* set, const char* key, int decimals)
{
    // The Russian locale writes a decimal comma: 1234.5 with 2 decimals reads "1 234,50".
    return QLocale(QLocale::Russian).toString(set->GetFieldValue(QString::fromLatin1(key)).toDouble(), 'f', decimals);
}

} // namespace uRegisterForm

using namespace uRegisterForm;

// Takes over the event, which must come from new: once posted it belongs to Qt's queue, and
// without a target it is deleted here. The caller must not touch it afterwards, whatever the
// answer.
bool PostToWindowNamed(const QString& windowName, QEvent* event)
{
    QWidget* target = windowName.trimmed().isEmpty() ? nullptr : FindMDIChildHandle(windowName, false);
    // The name may belong to a widget that is not an MDI child, so the widgets of the whole
    // application are searched by object name next.
    if (!target && !windowName.trimmed().isEmpty())
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == windowName) {
                target = w;
                break;
            }
    if (!target) {
        delete event;
        return false;
    }
    QCoreApplication::postEvent(target, event);
    return true;
}

TRegisterForm::TRegisterForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                             const QString& saveFormName, QWidget* parent)
    : TCustomMDIGridForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, QString(), 0, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // An owner that is no TRegister gives null here, and the constructor then stops after building
    // the actions.
    Register = qobject_cast<TRegister*>(ownerAggregate);
    // Held as a replaceable function, so another source of input can stand in for the dialog. The
    // value changes only when the user confirms.
    InputQuery = [this](const QString& title, const QString& prompt, QString& value) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = text;
        return ok;
    };
    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    ctPopupMenu = CreateGridPopupMenu();
    if (auto* console = dynamic_cast<TAppConsoleCustom*>(DnDataContext()))
        FreeEditing = console->PrivilegedUser;
    // Looked up once, because the marker painter needs one of the two for each row it paints.
    FIconLive = ImageIndexByName(QStringLiteral("REGELEMENT"));
    FIconDeleted = ImageIndexByName(QStringLiteral("ENUMERATORDEL"));

    cmdAddElement = MakeAction("cmdAddElement", QStringLiteral("Новая карточка"), QKeySequence(Qt::Key_Insert), "ELTINSERT");
    cmdEdit = MakeAction("cmdEdit", QStringLiteral("Изменить"), QKeySequence(Qt::Key_F4), "ELTEDIT");
    cmdView = MakeAction("cmdView", QStringLiteral("Просмотр"), QKeySequence(), "");
    cmdCopy = MakeAction("cmdCopy", QStringLiteral("Копировать карточку"), QKeySequence(Qt::Key_F9), "ELTCOPY");
    cmdDelete = MakeAction("cmdDelete", QStringLiteral("Удалить/отменить удаление"), QKeySequence(Qt::Key_Delete), "ELTDELETE");
    cmdRefresh = MakeAction("cmdRefresh", QStringLiteral("Обновить"), QKeySequence(Qt::Key_F12), "REFRESH");
    cmdRegisterOb = MakeAction("cmdRegisterOb", QStringLiteral("Движение"), QKeySequence(Qt::Key_F6), "JURDOC");
    cmdPrint = MakeAction("cmdPrint", QStringLiteral("Печать"), QKeySequence(Qt::Key_F5), "PRINTER");
    cmdSetCurrentGroup = MakeAction("cmdSetCurrentGroup", QStringLiteral("Установить группу"), QKeySequence(Qt::Key_F2), "");
    cmdFilter = MakeAction("cmdFilter", QStringLiteral("Установить фильтр"), QKeySequence(), "");
    cmdSorting = MakeAction("cmdSorting", QStringLiteral("Сортировать"), QKeySequence(), "");
    cmdColumnsSetup = MakeAction("cmdColumnsSetup", QStringLiteral("Настроить колонки"), QKeySequence(), "");
    cmdCheckWidthColumn = MakeAction("cmdCheckWidthColumn", QStringLiteral("Авторазмер колонок"),
                                     QKeySequence(Qt::SHIFT | Qt::Key_F1), "AUTOCOLWIDTH");
    cmdAbout = MakeAction("cmdAbout", QStringLiteral("Описание"), QKeySequence(), "");
    cmdFind = MakeAction("cmdFind", QStringLiteral("Искать"), QKeySequence(Qt::CTRL | Qt::Key_F7), "FIND");
    cmdFindNext = MakeAction("cmdFindNext", QStringLiteral("Повторить поиск"), QKeySequence(Qt::Key_F7), "FINDFORWARD");
    cmdFindCustom = MakeAction("cmdFindCustom", QStringLiteral("Искать с продолжением"), QKeySequence(Qt::SHIFT | Qt::Key_F7), "");
    cmdSetFCol = MakeAction("cmdSetFCol", QStringLiteral("Расчет фактического кол-ва"), QKeySequence(), "");
    cmdWrite = MakeAction("cmdWrite", QStringLiteral("Записать"), QKeySequence(Qt::Key_F2), "");
    cmdExit = MakeAction("cmdExit", QStringLiteral("Закрыть"), QKeySequence(), "");
    cmdSetFormFilter = MakeAction("cmdSetFormFilter", QStringLiteral("Фильтр"), QKeySequence(), "");
    cmdClearFormFilter = MakeAction("cmdClearFormFilter", QStringLiteral("Сброс"), QKeySequence(), "");
    // "Записать" and "Установить группу" share F2: the key goes to the write action while it is
    // enabled, to the group action otherwise; both stay in the menu.
    cmdSetCurrentGroup->setShortcut(QKeySequence());
    cmdSetCurrentGroup->setText(QStringLiteral("Установить группу\tF2"));
    cmdAddElement->setEnabled(false);
    cmdCopy->setEnabled(false);
    cmdDelete->setEnabled(false);

    // Mode 1 asks for editing and mode 2 for viewing; OpenCard may lower 1 to 2. An id of 0 stands
    // for no card and is not opened for editing.
    connect(cmdEdit, &QAction::triggered, this, [this] {
        const int id = GridDataSet ? RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_ID_"))) : 0;
        if (id != 0)
            OpenCard(1, id);
    });
    connect(cmdView, &QAction::triggered, this, [this] {
        OpenCard(2, GridDataSet ? RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_ID_"))) : 0);
    });
    connect(cmdRefresh, &QAction::triggered, this, &TRegisterForm::cmdRefreshExecute);
    connect(cmdRegisterOb, &QAction::triggered, this, &TRegisterForm::cmdRegisterObExecute);
    connect(cmdSetCurrentGroup, &QAction::triggered, this, &TRegisterForm::cmdSetCurrentGroupExecute);
    connect(cmdFilter, &QAction::triggered, this, &TCustomMDIGridForm::ShowFilterForm);
    connect(cmdSorting, &QAction::triggered, this, [this] { SortByColumn(ctDBGrid->SelectedIndex()); });
    connect(cmdColumnsSetup, &QAction::triggered, this, &TCustomMDIGridForm::SetupGridColumns);
    connect(cmdCheckWidthColumn, &QAction::triggered, this, [this] {
        AutoFitGridColumns();
        FitToGridColumns();
    });
    connect(cmdFind, &QAction::triggered, this, [this] {
        ctFindDialog->SetHideUpDown(true);
        CanClose = false;
        ctFindDialogShow();
    });
    connect(cmdFindCustom, &QAction::triggered, this, [this] {
        ctFindDialog->SetHideUpDown(false);
        CanClose = false;
        ctFindDialogShow();
    });
    connect(cmdFindNext, &QAction::triggered, this, [this] {
        // With nothing searched for yet there is nothing to repeat, so the command falls back to
        // the search dialog.
        if (!ctFindDialog->FindText().isEmpty()) {
            ctFindDialogFind();
        } else {
            ctFindDialog->Tag = 1;
            cmdFind->trigger();
        }
    });
    connect(cmdSetFCol, &QAction::triggered, this, &TRegisterForm::cmdSetFColExecute);
    connect(cmdWrite, &QAction::triggered, this, &TRegisterForm::cmdWriteExecute);
    connect(cmdExit, &QAction::triggered, this, &TCustomMDIGridForm::cmdCustomGridExitExecute);
    connect(cmdSetFormFilter, &QAction::triggered, this, [this] { ApplyFormFilter(false); });
    connect(cmdClearFormFilter, &QAction::triggered, this, [this] { ApplyFormFilter(true); });
    connect(ctDBGrid, &QAbstractItemView::doubleClicked, this, &TRegisterForm::EditCurrentRow);

    QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    menu->addActions({cmdAddElement, cmdEdit, cmdView, cmdCopy, cmdDelete, cmdRefresh, cmdRegisterOb});
    menu->addSeparator();
    menu->addAction(cmdPrint);
    menu->addSeparator();
    menu->addActions({cmdSetCurrentGroup, cmdFilter, cmdSorting, cmdColumnsSetup, cmdCheckWidthColumn});
    menu->addSeparator();
    menu->addAction(cmdAbout);
    menu->addSeparator();
    menu->addActions({cmdFind, cmdFindNext, cmdFindCustom});
    menu->addSeparator();
    menu->addActions({cmdSetFCol, cmdWrite, cmdExit});
    TWindowServices::FillPopupMenu(ctPopupMenu, menu->actions());
    ctActionToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ctActionToolBar->addActions({cmdAddElement, cmdEdit, cmdCopy, cmdDelete});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdRefresh, cmdRegisterOb, cmdPrint});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdCheckWidthColumn, cmdFind, cmdFindNext});
    ArrangeToolBars();

    // The buttons trigger the actions instead of calling the methods: a disabled action ignores
    // the trigger, so the button cannot write while "Записать" is off.
    connect(ctBitBtnOK, &QPushButton::clicked, cmdWrite, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdExit, &QAction::trigger);
    SetGridReadOnlyDesign(true);
    // The rest needs the register and its cards. After this exit Filter stays null, which is why
    // the handlers test Filter and Register before using them.
    if (!Register || !Register->MainDataSet)
        return;

    Filter = new TRegisterFilter(this, Register);
    // Starting the single-shot timer again within its 50 ms restarts it, so filter runs in quick
    // succession end in one TimerStep. That step runs from the event loop, after the calling code
    // has finished.
    Filter->StartTimer = [this] { ctTimer1->start(50); };
    ctTimer1->setSingleShot(true);
    connect(ctTimer1, &QTimer::timeout, this, [this] {
        if (Filter)
            Filter->TimerStep();
    });
    connect(Filter, &TRegisterFilter::EmptyList, this, [] {
        ShowMessageBox(QStringLiteral("Список пуст!"), QStringLiteral("Регистр"), MB_ICONINFORMATION);
    });
    TDnDataSet* cards = Register->MainDataSet;
    SetGridDataSet(cards);
    // The cards start read-only; the idle step opens them for editing by column or by the user's
    // privilege.
    cards->ctClientDataSet1->SetReadOnly(true);
    ctDBGrid->MarkerPainter = [this](QPainter* painter, const QRect& rect, int row) {
        // The mark is read through the grid's model by row number, so painting does not move the
        // current record of the cards.
        cds::TableModel* model = ctDBGrid->Model();
        if (!model || !Register)
            return;
        cds::ClientDataSet* rows = Register->MainDataSet->ctClientDataSet1;
        const int column = model->ColumnOfField(rows->FindField(QStringLiteral("DEL_")));
        const bool deleted = column >= 0 && model->data(model->index(row, column), Qt::EditRole).toString().trimmed() == QLatin1String("1");
        if (TAppConsole* console = AppConsole())
            console->AppIcons.Icon(deleted ? FIconDeleted : FIconLive)
                .paint(painter, rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop);
    };
    BuildPanel();
    if (!LoadFormSettings())
        FitToMainPanel();
    if (Register->ChoiceMode)
        ctDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ctPanelBottom->setFixedHeight(30);

    // Declared before the opens below, so that the cards open with the price columns and their
    // calculation in place.
    if (Register->ChoiceMode && Register->RegisterKey != kAssetsRegister)
        InstallPriceColumns();
    const bool filterOpen = Filter->Open();
    SyncPanelFromRow();
    // The first opening has three forms: a single card asked for by id, an empty list in choice
    // mode, and the user's stored filter. In choice mode "(ID_=0)" gives no rows until the choose
    // event arrives; the empty list then makes the filter run even if its values already agree.
    if (Register->OnlyCardId != 0) {
        Register->AddCondition(QStringLiteral("(ID_=") + QString::number(Register->OnlyCardId) + QLatin1Char(')'), true);
        Register->Open();
    } else if (Register->ChoiceMode || !filterOpen) {
        Register->AddCondition(Register->ChoiceMode ? QStringLiteral("(ID_=0)") : QString(), true);
        Register->Open();
    } else {
        // The first fill goes through the database even when the user prefers the client way, so
        // that opening the window does not load the whole register. ApplyFormFilter stores the row
        // with the forced flag, hence the ApplyUpdates after the user's value is put back.
        const bool refresh = Filter->Flag("_ISREFRESH_");
        Filter->SetFlag("_ISREFRESH_", true);
        Filter->ApplyFormFilter(false);
        Filter->SetFlag("_ISREFRESH_", refresh);
        Filter->FilterDataSet->ApplyUpdates();
    }
    ctDBGrid->SyncFromDataSet();
    ShowPriceColumns();
    // The detail text belongs to the current card, so it follows each cursor move; FillDetailInfo
    // returns early while the panel is hidden.
    connect(cards->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) { FillDetailInfo(); });
    ShowDetailPanel();
    // Building and filling the panel is no change by the user, so "Фильтр" starts out disabled
    // unless the row itself has changes.
    Filter->FormChanged = false;
    ctDBGrid->installEventFilter(this);
    ApplicationEvents1Idle();
}

// The window deletes the register it was opened for. The settings are saved first, while the grid
// and the cards still exist, and the cursor signals are cut off so that closing the cards cannot
// call into a window being destroyed.
TRegisterForm::~TRegisterForm()
{
    SaveFormSettings();
    if (Register) {
        if (Register->MainDataSet)
            Register->MainDataSet->ctClientDataSet1->disconnect(this);
        delete Register.data();
    }
}

QAction* TRegisterForm::MakeAction(const char* name, const QString& caption, const QKeySequence& key, const char* icon)
{
    auto* a = new QAction(caption, ctActionManager);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    // The shortcut works while the focus is in this window or its children, so register windows
    // open side by side do not compete for F4 or F12.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setToolTip(caption);
    if (icon && icon[0])
        a->setIcon(QIcon(LoadGraphicsImage(QString::fromLatin1(icon), true)));
    // A shortcut is active only for widgets its action was added to; being in the menu does not
    // tie it to this window.
    addAction(a);
    return a;
}

// Creates the controls and their handlers; values come later from SyncPanelFromRow. Filter and
// Register must exist, because visibility depends on the options and on the kind of register.
void TRegisterForm::BuildPanel()
{
    const bool assets = Register->RegisterKey == kAssetsRegister;
    // The grid at the left with the detail panel below it, the filter panel at the right.
    auto* mainLayout = static_cast<QVBoxLayout*>(ctPanelMain->layout());
    // The grid already sits in the main panel's layout, so it is taken out there before it moves
    // into the left part of the splitter.
    mainLayout->removeWidget(ctDBGrid);
    auto* splitter = new QSplitter(Qt::Horizontal, ctPanelMain);
    splitter->setObjectName(QStringLiteral("ctSplitter"));
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    ctDBGrid->setParent(left);
    leftLayout->addWidget(ctDBGrid, 1);
    ctPanelDetailInfo = new QFrame(left);
    ctPanelDetailInfo->setObjectName(QStringLiteral("ctPanelDetailInfo"));
    auto* detail = new QVBoxLayout(ctPanelDetailInfo);
    detail->setContentsMargins(0, 0, 0, 0);
    ctMemoDetailInfo = new QPlainTextEdit(ctPanelDetailInfo);
    ctMemoDetailInfo->setObjectName(QStringLiteral("ctMemoDetailInfo"));
    ctMemoDetailInfo->setReadOnly(true);
    detail->addWidget(ctMemoDetailInfo);
    ctPanelDetailInfo->hide();
    leftLayout->addWidget(ctPanelDetailInfo);
    ctPanelFilter = new QFrame(splitter);
    ctPanelFilter->setObjectName(QStringLiteral("ctPanelFilter"));
    ctPanelFilter->setFrameShape(QFrame::StyledPanel);
    splitter->addWidget(left);
    splitter->addWidget(ctPanelFilter);
    // Extra width goes to the grid; the filter panel keeps its own.
    splitter->setStretchFactor(0, 1);
    mainLayout->addWidget(splitter);

    auto* v = new QVBoxLayout(ctPanelFilter);
    v->setContentsMargins(4, 4, 4, 4);
    ctPanelFrames = new QFrame(ctPanelFilter);
    ctPanelFrames->setObjectName(QStringLiteral("ctPanelFrames"));
    auto* frames = new QVBoxLayout(ctPanelFrames);
    frames->setContentsMargins(0, 0, 0, 0);
    v->addWidget(ctPanelFrames);
    auto frame = [this](QWidget* parent, QVBoxLayout* layout, const char* name, const QString& caption) {
        auto* f = new TRefChoiceFrame(parent);
        f->setObjectName(QString::fromLatin1(name));
        f->ctLabel->setText(caption);
        layout->addWidget(f);
        return f;
    };
    ctRefChoiceFrameGroup = frame(ctPanelFrames, frames, "ctRefChoiceFrameGroup", QStringLiteral("Группа:"));
    ctRefChoiceFrameURL = frame(ctPanelFrames, frames, "ctRefChoiceFrameURL", QStringLiteral("Юр.лицо:"));
    ctRefChoiceFrameSclad = frame(ctPanelFrames, frames, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"));
    ctRefChoiceFrameMOL = frame(ctPanelFrames, frames, "ctRefChoiceFrameMOL", QStringLiteral("МОЛ:"));
    ctRefChoiceFrameKBK = frame(ctPanelFrames, frames, "ctRefChoiceFrameKBK", QStringLiteral("КБК:"));
    ctPanelKagDogIn = new QFrame(ctPanelFrames);
    ctPanelKagDogIn->setObjectName(QStringLiteral("ctPanelKagDogIn"));
    auto* kag = new QVBoxLayout(ctPanelKagDogIn);
    kag->setContentsMargins(0, 0, 0, 0);
    frames->addWidget(ctPanelKagDogIn);
    ctRefChoiceFrameKAGIn = frame(ctPanelKagDogIn, kag, "ctRefChoiceFrameKAGIn", QStringLiteral("Поставщик:"));
    ctRefChoiceFrameDogIn = frame(ctPanelKagDogIn, kag, "ctRefChoiceFrameDogIn", QStringLiteral("Договор:"));
    // These frames need work on entry: a restricted book, or remembered values to compare on
    // leaving. The list must match the one in eventFilter, otherwise a frame is watched but not
    // handled.
    for (TRefChoiceFrame* f : {ctRefChoiceFrameGroup, ctRefChoiceFrameSclad, ctRefChoiceFrameMOL, ctRefChoiceFrameKBK,
                               ctRefChoiceFrameDogIn}) {
        f->ctDBEdit->installEventFilter(this);
        // The choice button takes no focus: pressing it enters the frame as well.
        connect(f->ctSpeedButton, &QAbstractButton::pressed, this, [this, f] { FilterFrameEntered(f); });
    }
    auto combo = [this, v](const char* name, const QString& caption, const QStringList& items) {
        // Label and combo box share a row widget, so hiding the combo box's parent hides the
        // caption with it.
        auto* row = new QWidget(ctPanelFilter);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(caption, row);
        auto* c = new QComboBox(row);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        h->addWidget(label);
        h->addWidget(c, 1);
        v->addWidget(row);
        return c;
    };
    ctDBComboBoxIFin = combo("ctDBComboBoxIFin", QStringLiteral("Источник фин.:"), QStringList{QString()});
    // The list offers just the empty entry, so the financing source has to be typed in.
    ctDBComboBoxIFin->setEditable(true);
    ctDBComboBoxTypeNFA = combo("ctDBComboBoxTypeNFA", QStringLiteral("Тип НФА:"),
                                {QString(), QStringLiteral("ОС"), QStringLiteral("НМА"), QStringLiteral("НПА")});
    ctDBComboBoxCondition = combo("ctDBComboBoxCondition", QStringLiteral("Сост.:"), TRegisterFilter::ConditionTexts());
    ctDBComboBoxAmSposob = combo("ctDBComboBoxAmSposob", QStringLiteral("Сп.ам.:"), TRegisterFilter::DepreciationMethodTexts());
    auto check = [this, v](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, ctPanelFilter);
        c->setObjectName(QString::fromLatin1(name));
        v->addWidget(c);
        return c;
    };
    ctDBCheckBoxZeroCol = check("ctDBCheckBoxZeroCol", QStringLiteral("С нулевыми остатками"));
    ctDBCheckBoxRefresh = check("ctDBCheckBoxRefresh", QStringLiteral("Обновлять выборку"));
    ctDBCheckBoxIsDetInfo = check("ctDBCheckBoxIsDetInfo", QStringLiteral("Подробно"));
    auto* buttons = new QHBoxLayout;
    ctBitBtnSetFormFilter = new TDnButton(ctPanelFilter);
    ctBitBtnSetFormFilter->setObjectName(QStringLiteral("ctBitBtnSetFormFilter"));
    ctBitBtnSetFormFilter->setText(QStringLiteral("Фильтр"));
    ctBitBtnClearFormFilter = new TDnButton(ctPanelFilter);
    ctBitBtnClearFormFilter->setObjectName(QStringLiteral("ctBitBtnClearFormFilter"));
    ctBitBtnClearFormFilter->setText(QStringLiteral("Сброс"));
    connect(ctBitBtnSetFormFilter, &QPushButton::clicked, cmdSetFormFilter, &QAction::trigger);
    connect(ctBitBtnClearFormFilter, &QPushButton::clicked, cmdClearFormFilter, &QAction::trigger);
    buttons->addWidget(ctBitBtnSetFormFilter);
    buttons->addWidget(ctBitBtnClearFormFilter);
    v->addLayout(buttons);
    v->addStretch(1);

    // КБК and financing source belong to budget accounting, supplier and contract to their own
    // option. Hidden controls still exist, so SyncPanelFromRow can fill them without checks.
    const bool budget = Filter->Option(QStringLiteral("_ISBUDJET_")) == QLatin1String("1");
    ctRefChoiceFrameKBK->setVisible(budget);
    ctDBComboBoxIFin->parentWidget()->setVisible(budget);
    ctPanelKagDogIn->setVisible(Filter->Option(QStringLiteral("_ISKAGINSC_")) == QLatin1String("1"));
    for (QComboBox* c : {ctDBComboBoxTypeNFA, ctDBComboBoxCondition, ctDBComboBoxAmSposob})
        c->parentWidget()->setVisible(assets);

    // Panel edits go into the filter row; "Фильтр" applies them.
    auto edited = [this] {
        if (Filter)
            Filter->FormChanged = true;
    };
    // Stores the text of the combo box in the filter row. FUpdatingPanel stops the signals raised
    // while SyncPanelFromRow loads the controls, which would otherwise write the row back and mark
    // it as changed by the user.
    auto bindCombo = [this, edited](QComboBox* c, const char* key) {
        connect(c, &QComboBox::currentTextChanged, this, [this, edited, key](const QString& text) {
            if (!Filter || !Filter->FilterDataSet || FUpdatingPanel)
                return;
            TDnDataSet* row = Filter->FilterDataSet;
            if (row->ctClientDataSet1->State() == cds::DataSetState::Browse)
                row->Edit();
            row->SetFieldValue(QString::fromLatin1(key), cds::Value(text));
            row->Post();
            edited();
        });
    };
    bindCombo(ctDBComboBoxIFin, "_IFIN_");
    bindCombo(ctDBComboBoxTypeNFA, "_TYPENFA_");
    bindCombo(ctDBComboBoxCondition, "_CONDITION_");
    bindCombo(ctDBComboBoxAmSposob, "_AMSPOSOB_");
    auto bindCheck = [this, edited](QCheckBox* c, const char* key) {
        connect(c, &QCheckBox::toggled, this, [this, edited, key](bool on) {
            if (!Filter || !Filter->FilterDataSet || FUpdatingPanel)
                return;
            Filter->SetFlag(key, on);
            edited();
        });
    };
    bindCheck(ctDBCheckBoxZeroCol, "_ISZEROCOL_");
    bindCheck(ctDBCheckBoxRefresh, "_ISREFRESH_");
    // The detail flag has no part in the condition of the cards: it is stored and takes effect at
    // once, without making "Фильтр" available.
    connect(ctDBCheckBoxIsDetInfo, &QCheckBox::toggled, this, [this](bool on) {
        if (!Filter || !Filter->FilterDataSet || FUpdatingPanel)
            return;
        Filter->SetFlag("_ISDETINFO_", on);
        Filter->FilterDataSet->ApplyUpdates();
        ShowDetailPanel();
    });
}

// Adds a price and a unit column that are calculated from the item book rather than stored in the
// cards, and finds the books they need.
void TRegisterForm::InstallPriceColumns()
{
    TDnDataSet* cards = Register->MainDataSet;
    auto column = [cards](const char* name, const char* caption, const char* type, int length, int decimals) {
        // A column already declared is left alone, so a repeated call adds no duplicate.
        if (cards->Columns.FindByName(QString::fromLatin1(name)))
            return;
        TStructureTableCollectionItem c;
        c.Field_Name = QString::fromLatin1(name);
        c.Column = QString::fromUtf8(caption);
        c.Field_Type = QString::fromLatin1(type);
        c.Field_Len = length;
        c.Field_Dec = decimals;
        c.IsColumn = QStringLiteral("1");
        cards->Columns.append(c);
    };
    column("CALC_PR_", "Цена", "N", 15, 2);
    column("CALC_EIZM_", "Ед.изм.", "C", 10, 0);
    // The items: the console's cached book when there is one, else the book read once.
    const bool goods = Register->RegisterKey == QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
    // The console's book is borrowed and must not be deleted here. Only a missing or closed one is
    // replaced by a copy owned by this window.
    if (TAppConsole* console = AppConsole())
        FItems = console->DataSetByName(goods ? QStringLiteral("NomDataSet") : QStringLiteral("MatDataSet"));
    if (!FItems || !FItems->ctClientDataSet1->Active()) {
        FItems = new TDnDataSet(this, Filter->ItemBookKey());
        if (!FItems->IsReady || !FItems->Open()) {
            // Without a book the window still works: CalcPriceColumns then shows a price of 0 and
            // no unit.
            delete FItems;
            FItems = nullptr;
        }
    }
    // The units are one enumeration among those in the book, so its id is needed to open it. A
    // result of 0 leaves the unit column empty.
    const int unitsBook = Register->Services ? Register->Services->ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ")) : 0;
    if (unitsBook > 0) {
        FUnits = new TDnDataSet(this, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), unitsBook);
        if (!FUnits->IsReady || !FUnits->Open()) {
            delete FUnits;
            FUnits = nullptr;
        }
    }
    // Besides filling the columns, this handler is the sign by which ShowPriceColumns knows that
    // they were installed.
    cards->ctClientDataSet1->OnCalcFields = [this](cds::ClientDataSet&) { CalcPriceColumns(); };
}

// Called after each choose request as well as at the start, so it adds a column only when the grid
// does not show it yet.
void TRegisterForm::ShowPriceColumns()
{
    if (!Register || !Register->MainDataSet->ctClientDataSet1->OnCalcFields)
        return;
    for (const QString name : {QStringLiteral("CALC_PR_"), QStringLiteral("CALC_EIZM_")}) {
        bool shown = false;
        for (const TGridColumn& c : ctDBGrid->Columns())
            shown = shown || c.FieldName == name;
        if (!shown)
            ctDBGrid->AddColumn(name, 0);
    }
}

// Runs for the card being calculated: finds its item in FItems, then the item's unit in FUnits. It
// writes to the two calculated fields alone.
void TRegisterForm::CalcPriceColumns()
{
    if (!Register)
        return;
    cds::ClientDataSet* cards = Register->MainDataSet->ctClientDataSet1;
    cds::Field* price = cards->FindField(QStringLiteral("CALC_PR_"));
    cds::Field* unit = cards->FindField(QStringLiteral("CALC_EIZM_"));
    cds::Field* item = cards->FindField(QStringLiteral("IDNOM_"));
    if (!price || !unit || !item)
        return;
    const int itemId = RefIdOf(item->AsValue());
    if (!FItems || itemId == 0
        || !FItems->LocateRecord(QStringLiteral("_ID_"), cds::Value(itemId), true, cds::LocateDefault)) {
        // Both fields are set even when there is no item, so the card shows a definite 0 and an
        // empty unit.
        price->SetValue(cds::Value(0.0));
        unit->SetValue(cds::Value(QString()));
        return;
    }
    cds::Field* cost = cards->FindField(QStringLiteral("ESUMEDSEB_"));
    // Price type, currency, rate and VAT mode are read from the register at the time of
    // calculation; the card adds its own unit cost, or 0 when it has no such column.
    price->SetValue(cds::Value(ReferenceServices()->ItemPrice(FItems, Register->PriceTypeId, Register->IdCur, Register->Curs,
                                                              Register->VatInPrice, -1, cost ? cost->AsValue().toDouble() : 0.0,
                                                              false)));
    // The item book may lack a unit column, so the field is looked for before its value is read.
    const int unitId = FItems->ctClientDataSet1->FindField(QStringLiteral("IDEIZM_"))
                           ? RefIdOf(FItems->GetFieldValue(QStringLiteral("_IDEIZM_")))
                           : 0;
    QString code;
    if (FUnits && unitId != 0 && FUnits->LocateRecord(QStringLiteral("_ID_"), cds::Value(unitId), true, cds::LocateDefault))
        code = FUnits->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
    unit->SetValue(cds::Value(code));
}

// Prepares a frame when the user enters it. Doing this on entry lets the restricted book follow
// the latest values: a warehouse by legal entity (fixed assets), a responsible person by
// warehouse, a contract by supplier.
void TRegisterForm::FilterFrameEntered(TRefChoiceFrame* frame)
{
    if (!Filter || !frame)
        return;
    // Both values are remembered whichever of the two frames is entered, because FilterFrameLeft
    // compares both.
    if (frame == ctRefChoiceFrameGroup || frame == ctRefChoiceFrameKBK) {
        GroupOnEnter = Filter->IdValue(Filter->GroupFieldKey);
        KbkOnEnter = Filter->IdValue(QStringLiteral("_IDKBK_"));
        return;
    }
    if (!frame->Reference)
        return;
    if (frame == ctRefChoiceFrameSclad && Filter->IsAssets())
        frame->Reference->SetOwnerFilter(Filter->IdValue(QStringLiteral("_IDURL_")));
    else if (frame == ctRefChoiceFrameMOL)
        frame->Reference->SetOwnerFilter(Filter->IdValue(QStringLiteral("_IDSCLAD_")));
    else if (frame == ctRefChoiceFrameDogIn) {
        const int supplier = Filter->IdValue(QStringLiteral("_IDKAGIN_"));
        // Without a supplier no contract is offered.
        frame->Reference->SetOwnerFilter(supplier != 0 ? supplier : -99);
    }
}

// In choice mode leaving the group or КБК frame applies a changed value without "Фильтр"; in the
// ordinary list the user applies it by hand.
void TRegisterForm::FilterFrameLeft(TRefChoiceFrame* frame)
{
    if (!Filter || !Register || !Register->ChoiceMode || (frame != ctRefChoiceFrameGroup && frame != ctRefChoiceFrameKBK))
        return;
    // A changed КБК applies at once too, as a changed group does.
    if (Filter->IdValue(Filter->GroupFieldKey) != GroupOnEnter || Filter->IdValue(QStringLiteral("_IDKBK_")) != KbkOnEnter) {
        // The new values become the base for comparison before the filter runs, so leaving again
        // without a change does not apply it twice.
        GroupOnEnter = Filter->IdValue(Filter->GroupFieldKey);
        KbkOnEnter = Filter->IdValue(QStringLiteral("_IDKBK_"));
        ApplyFormFilter(false);
    }
    // With the focus in the grid the user can go straight on and take a card with Enter, which
    // eventFilter handles.
    if (ctDBGrid->isEnabled() && ctDBGrid->isVisible())
        ctDBGrid->setFocus();
}

// Binds the reference frames to the filter row and loads the other controls from it. It is called
// again after the row was changed from outside the panel: by a reset or by a document's
// parameters.
void TRegisterForm::SyncPanelFromRow()
{
    if (!Filter || !Filter->FilterDataSet || !Filter->FilterDataSet->ctClientDataSet1->Active())
        return;
    // Raised for the whole load and lowered in the last line. A return added in between would
    // leave the panel deaf to the user's edits.
    FUpdatingPanel = true;
    TDnDataSet* row = Filter->FilterDataSet;
    struct TBind { TRefChoiceFrame* Frame; QString Key; QString Book; };
    const QList<TBind> binds{{ctRefChoiceFrameGroup, Filter->GroupFieldKey, Filter->ItemBookKey()},
                             {ctRefChoiceFrameURL, QStringLiteral("IDURL_"), QString()},
                             {ctRefChoiceFrameSclad, QStringLiteral("IDSCLAD_"), QString()},
                             {ctRefChoiceFrameMOL, QStringLiteral("IDMOL_"), QString()},
                             {ctRefChoiceFrameKBK, QStringLiteral("IDKBK_"), QString()},
                             {ctRefChoiceFrameKAGIn, QStringLiteral("IDKAGIN_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")},
                             {ctRefChoiceFrameDogIn, QStringLiteral("IDDOGIN_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")}};
    for (const TBind& b : binds) {
        QString column = b.Key;
        // GroupFieldKey carries the leading underscore and the other keys do not; the frames take
        // the plain column, so "_IDMAT_" becomes "IDMAT_".
        if (column.startsWith(QLatin1Char('_')))
            column = column.mid(1);
        // Where no book is named, the column's own description in the row tells which book it
        // refers to.
        const QString book = b.Book.isEmpty() ? row->GetFieldProperty(QStringLiteral("TypeTXT"), column).trimmed() : b.Book;
        b.Frame->RefTableKey = book;
        b.Frame->SetDataSource(row, column);
        // A book the configuration's catalogue does not know leaves its frame unbound.
        if (!book.isEmpty() && Register->Services && Register->Services->ReferenceIdByKind(book) > 0)
            b.Frame->Init(objectName());
        // A reference choice goes into the row through the frame's binding, so all that remains
        // here is to make "Фильтр" available.
        b.Frame->OnChoose = [this](TRefChoiceFrame*) {
            if (Filter)
                Filter->FormChanged = true;
        };
    }
    // When choosing for a document the group frame offers groups and no single items: ELEMENT_ is
    // '0' for a group, as IsGroup tests it.
    if (Register && Register->ChoiceMode && ctRefChoiceFrameGroup->Reference)
        ctRefChoiceFrameGroup->BaseFilter = QStringLiteral("ELEMENT_=") + QStringLiteral("'0'");
    ctDBComboBoxIFin->setCurrentText(Filter->TextValue(QStringLiteral("_IFIN_")));
    // In a combo box that is not editable a text outside its list selects nothing new, and the
    // earlier choice stays.
    ctDBComboBoxTypeNFA->setCurrentText(Filter->TextValue(QStringLiteral("_TYPENFA_")));
    ctDBComboBoxCondition->setCurrentText(Filter->TextValue(QStringLiteral("_CONDITION_")));
    ctDBComboBoxAmSposob->setCurrentText(Filter->TextValue(QStringLiteral("_AMSPOSOB_")));
    ctDBCheckBoxZeroCol->setChecked(Filter->Flag("_ISZEROCOL_"));
    ctDBCheckBoxRefresh->setChecked(Filter->Flag("_ISREFRESH_"));
    ctDBCheckBoxIsDetInfo->setChecked(Filter->Flag("_ISDETINFO_"));
    FUpdatingPanel = false;
}

void TRegisterForm::ApplyFormFilter(bool clear)
{
    if (!Filter)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Filter->ApplyFormFilter(clear);
    QApplication::restoreOverrideCursor();
    BaseFilter = Filter->BaseFilter;
    // A reset empties the row behind the panel's back, so the controls are loaded again. After
    // "Фильтр" they already show what the row holds.
    if (clear)
        SyncPanelFromRow();
    ctDBGrid->SyncFromDataSet();
    FillDetailInfo();
}

// Handles the choose event of a document: the row takes its parameters, the cards are filtered if
// needed, and the controls for the values it decides are locked.
void TRegisterForm::ApplyChooseParameters()
{
    if (!Filter)
        return;
    if (Filter->ApplyChooseParameters())
        SyncPanelFromRow();
    BaseFilter = Filter->BaseFilter;
    ctDBGrid->SyncFromDataSet();
    ShowPriceColumns();
    // The filters the document decides stay as it set them.
    for (TRefChoiceFrame* f : {ctRefChoiceFrameURL, ctRefChoiceFrameSclad, ctRefChoiceFrameMOL})
        f->setEnabled(false);
    // The reset is locked together with these controls, since it would empty the values the
    // document has set.
    ctDBComboBoxTypeNFA->setEnabled(false);
    cmdClearFormFilter->setEnabled(false);
    ctBitBtnClearFormFilter->setEnabled(false);
    // The financing source stays open to the user under this option; group, КБК, supplier and
    // contract are not locked here.
    ctDBComboBoxIFin->setEnabled(Filter->Option(QStringLiteral("_ONLYBTAKT_")) == QLatin1String("1"));
}

// Answers the window that asked for a card; without a caller's name nothing is sent. The id -1
// says that no card was chosen, either by cancel or because the list is empty.
void TRegisterForm::PostChoice(bool cancel)
{
    if (!Register || Register->CallerWindow.trimmed().isEmpty())
        return;
    int id = -1;
    if (!cancel && GridDataSet && GridDataSet->ctClientDataSet1->Active() && !GridDataSet->ctClientDataSet1->IsEmpty())
        id = RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_ID_")));
    PostToWindowNamed(Register->CallerWindow, new TRegisterChosenEvent(id, 0));
}

// A double click chooses or edits depending on the mode. Editing goes through the action, so it is
// blocked along with "Изменить" while changes are unsaved.
void TRegisterForm::EditCurrentRow()
{
    if (Register && Register->ChoiceMode)
        PostChoice(false);
    else
        cmdEdit->trigger();
}

void TRegisterForm::OpenCard(int mode, int cardId)
{
    if (!Register)
        return;
    const bool assets = Register->RegisterKey == kAssetsRegister;
    TReferenceServices* services = ReferenceServices();
    // Without the write right a request to edit becomes a request to view, so the card still opens
    // but read-only.
    if (mode == 1 && services && !services->HasWriteRight(Register->RegisterKey))
        mode = 2;
    const QString className = assets ? QStringLiteral("TRegisterOSElement") : QStringLiteral("TRegisterElement");
    // The name is built from this window's name, the kind and the card id, so asking for the same
    // card again leads to its open window instead of a second one.
    const QString name = MakeWindowName(objectName(), assets ? QStringLiteral("REGISTEROSELEMENT") : QStringLiteral("REGISTERELEMENT"),
                                        QString::number(cardId));
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), name).isEmpty())
        return;
    const TObjectKind* kind = ObjectKindOrReport(className, Register->Title);
    if (!kind)
        return;
    TOpenRequest request;
    request.Owner = Register;
    request.Key = Register->RegisterKey;
    request.Id = cardId;
    request.Number = mode;
    request.WindowName = name;
    request.ReadOnly = mode == 2;
    // Held by a guarded pointer because a failing Show may already have deleted the card; it is
    // deleted below only if it still exists.
    QPointer<QObject> card = kind->Create(request);
    if (!card)
        return;
    if (!kind->Show || !kind->Show(card, request))
        if (card)
            delete card.data();
}

// Opens the movements of the current card. The object has no parent, so each path that does not
// end in a shown window deletes it here.
void TRegisterForm::cmdRegisterObExecute()
{
    if (!Register || !GridDataSet || !GridDataSet->ctClientDataSet1->Active() || GridDataSet->ctClientDataSet1->IsEmpty())
        return;
    const int id = RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_ID_")));
    const bool assets = Register->RegisterKey == kAssetsRegister;
    QPointer<TRegisterOb> ob = assets ? new TRegisterOSOb(nullptr, true, false, id, Register->RegisterKey)
                                      : new TRegisterOb(nullptr, true, false, id, Register->RegisterKey);
    const QString code = assets ? QStringLiteral("REGISTEROSOB_0") : QStringLiteral("REGISTEROB_0");
    // The name has to be set before the check below, which looks for an open window with exactly
    // this name.
    ob->WindowName = MakeWindowName(objectName(), code, QString::number(id));
    ob->SaveFormName = code;
    if (!ob->Valid || ActivateOpenWindow(QString(), QString(), QString(), QString(), ob->WindowName).isEmpty()) {
        delete ob.data();
        return;
    }
    ob->WindowIcon = ImageIndex;
    QString suffix = QLatin1Char(' ') + Text(GridDataSet, "_SHOTCODE_");
    // The item's name is a lookup column and may be absent, in which case the title carries the
    // code alone, without empty brackets.
    if (GridDataSet->ctClientDataSet1->FindField(QStringLiteral("IDDESCR_IDNOM_")))
        suffix += QStringLiteral(" [") + Text(GridDataSet, "_IDDESCR_IDNOM_") + QLatin1Char(']');
    // ShowForm may have deleted the object on failure; the guarded pointer is null then and
    // prevents a second delete.
    if (!ob->ShowForm(suffix) && ob)
        delete ob.data();
}

void TRegisterForm::cmdRefreshExecute()
{
    // Refused while "Записать" is enabled, so re-reading cannot get in the way of corrections not
    // yet written.
    if (GridDataSet && !cmdWrite->isEnabled()) {
        GridDataSet->Refresh();
        ctDBGrid->SyncFromDataSet();
    }
}

void TRegisterForm::cmdSetCurrentGroupExecute()
{
    if (Filter && Filter->SetCurrentGroup()) {
        BaseFilter = Filter->BaseFilter;
        // One field of the row has changed, so moving this frame to the new id is enough and the
        // panel need not be loaded again.
        if (ctRefChoiceFrameGroup)
            ctRefChoiceFrameGroup->SyncToID(Filter->IdValue(Filter->GroupFieldKey));
        ctDBGrid->SyncFromDataSet();
    }
}

void TRegisterForm::cmdSetFColExecute()
{
    if (!Register)
        return;
    QString text = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The box starts with today's date. Cancel ends the command silently, while a text that is no
    // date is reported; in both cases the cards stay untouched.
    if (!InputQuery || !InputQuery(QStringLiteral("Заполнить поле остатками на"), QStringLiteral("Дата в формате дд.мм.гггг"), text))
        return;
    const QDate date = ParseActualQuantityDate(text);
    if (!date.isValid()) {
        ShowMessageBox(QStringLiteral("Неверная дата!"), QStringLiteral("Ошибка"), MB_ICONERROR);
        return;
    }
    TRegisterServices* services = Register->Services;
    // The services pointer is copied into the callback and tested on each call, so the calculation
    // also runs without a status line.
    FillActualQuantity(Register, date, [services](const QString& s) {
        if (services)
            services->StatusText(s);
    });
    ctDBGrid->SyncFromDataSet();
}

QStringList TRegisterForm::ChangeLines() const
{
    return DeltaChangeLines(GridDataSet);
}

void TRegisterForm::cmdWriteExecute()
{
    if (!GridDataSet || !Register)
        return;
    // Posts the row still being edited, so that its change is there when the lines are collected
    // and the updates are sent.
    if (GridDataSet->HasChanges(false) && !GridDataSet->HasChanges(true))
        GridDataSet->Post();
    // Collected before the write, because a successful ApplyUpdates empties the change log the
    // lines are made from. They are logged after it, so a failed write leaves no trace in the
    // protocol.
    const QStringList changes = ChangeLines();
    if (!GridDataSet->ApplyUpdates(false))
        return;
    if (changes.isEmpty())
        return;
    const QString type = Register->RegisterKey == kAssetsRegister                          ? ProtocolText::TypeAsset
                         : Register->RegisterKey == QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА") ? ProtocolText::TypeStockNom
                                                                                     : ProtocolText::TypeStockMat;
    // One row a value: the protocol's description is short.
    for (const QString& change : changes)
        WithSessionProtocol([&](TJournalProtocol* p) {
            p->LogEvent(ProtocolText::EventChange, type, 14, 0, QStringLiteral("Корректировка регистра: ") + change, Register->Title);
        });
}

// Maps a grid column to the key the cards are ordered by. Calculated columns have none. The item's
// name and code use the card's own copies; other lookups use the id column behind them, so
// "IDDESCR_IDMOL_" gives "_IDMOL_" and "ECOL_" gives "_ECOL_".
QString TRegisterForm::SortKeyOfColumn(const QString& fieldName)
{
    if (fieldName.isEmpty() || fieldName == QLatin1String("CALC_PR_") || fieldName == QLatin1String("CALC_EIZM_"))
        return {};
    if (fieldName == QLatin1String("IDDESCR_IDNOM_"))
        return QStringLiteral("_SHOTDESCR_");
    if (fieldName == QLatin1String("IDCODE_IDNOM_"))
        return QStringLiteral("_SHOTCODE_");
    for (const QString prefix : {QStringLiteral("IDCODE_"), QStringLiteral("IDDESCR_")})
        if (fieldName.startsWith(prefix))
            return QLatin1Char('_') + fieldName.mid(prefix.size());
    return QLatin1Char('_') + fieldName;
}

void TRegisterForm::SortByColumn(int index)
{
    cds::Field* field = ctDBGrid->FieldOfIndex(index);
    if (!field || !Register)
        return;
    const QString key = SortKeyOfColumn(field->FieldName());
    // A calculated column skips the ordering, but the title click below still runs for it.
    if (!key.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Register->SetIndexFields(key);
        QApplication::restoreOverrideCursor();
    }
    ctDBGridTitleClick(index);
}

// Describes the current card of the register in lines that depend on its kind: six for fixed
// assets, otherwise four, or five with the supplier line. Lookups that were not opened leave their
// brackets empty.
QString TRegisterForm::DetailInfoText(TRegister* reg, bool supplierOption)
{
    TDnDataSet* s = reg->MainDataSet;
    const bool assets = reg->RegisterKey == kAssetsRegister;
    QStringList lines;
    lines << Text(s, "_SHOTCODE_") + QStringLiteral(" [") + Text(s, "_IDDESCR_IDNOM_") + QStringLiteral("] [")
                 + Text(s, "_IDDESCR_IDGROUP_") + QLatin1Char(']');
    QString place = QStringLiteral("Склад: [") + Text(s, "_IDDESCR_IDSCLAD_") + QStringLiteral("] МОЛ: [")
                    + Text(s, "_IDDESCR_IDMOL_") + QLatin1Char(']');
    if (reg->RegisterKey == QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ")) {
        const QDate d = s->GetFieldValue(QStringLiteral("_DEXPIN_")).toDate();
        // 30.12.1899 is day 0 of the Delphi and OLE date count, that is, a date never filled in,
        // so it is not shown.
        if (d.isValid() && d != QDate(1899, 12, 30))
            place += QStringLiteral(" Вед.в экспл.: [") + d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(']');
    }
    lines << place;
    lines << QStringLiteral("Счет: [") + Text(s, "_IDCODE_IDACC_") + QStringLiteral("] КБК: [") + Text(s, "_IDCODE_IDKBK_")
                 + QStringLiteral("] ИФ: [") + Text(s, "_IFIN_") + QLatin1Char(']');
    if (!assets) {
        if (supplierOption)
            lines << QStringLiteral("Поставщик: [") + Text(s, "_IDDESCR_IDKAGIN_") + QStringLiteral("] Договор: [")
                         + Text(s, "_IDDESCR_IDDOGIN_") + QLatin1Char(']');
        // Unit cost has 6 decimals, quantity 4 and the sum 2, so a small rounding of the price
        // remains visible against the sum.
        lines << QStringLiteral("Цена: [") + Fixed(s, "_ESUMEDSEB_", 6) + QStringLiteral("] Кол-во: [") + Fixed(s, "_ECOL_", 4)
                     + QStringLiteral("] Сумма: [") + Fixed(s, "_ESUMSEB_", 2) + QLatin1Char(']');
    } else {
        const QString state = AssetStateText(Text(s, "_CONDITION_"));
        QString method;
        // The card keeps the code; one outside the table leaves the text empty.
        TRegisterFilter::ConvertDepreciationMethod(Text(s, "_AMSPOSOB_"), false, method);
        lines << QStringLiteral("Состояние: [") + state + QStringLiteral("] Способ амортизации: [") + method
                     + QStringLiteral("] Срок пол.исп.(мес.): [") + Text(s, "_SROKPI_") + QLatin1Char(']');
        lines << QStringLiteral(" Кол-во: [") + Fixed(s, "_ECOL_", 2) + QStringLiteral("] Бал.ст-ть: [") + Fixed(s, "_SUMBS_", 2)
                     + QStringLiteral("] Ст-ть ед.: [") + Fixed(s, "_SUMSE_", 2) + QStringLiteral("] Вос.ст-ть: [")
                     + Fixed(s, "_SUMVS_", 2) + QLatin1Char(']');
        lines << QStringLiteral(" Аморт.: [") + Fixed(s, "_SUMAM_", 2) + QStringLiteral("] Аморт.(т.м.): [") + Fixed(s, "_SUMAMM_", 2)
                     + QStringLiteral("] Ост.ст-ть: [") + Fixed(s, "_SUMOS_", 2) + QStringLiteral("] Спис.ст-ть: [")
                     + Fixed(s, "_SUMSP_", 2) + QLatin1Char(']');
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void TRegisterForm::ShowDetailPanel()
{
    if (!ctPanelDetailInfo || !Filter)
        return;
    const bool assets = Register && Register->RegisterKey == kAssetsRegister;
    // The heights follow the number of lines DetailInfoText makes: 90 for four, 110 for five with
    // the supplier, 130 for six. A line added there needs about 20 more here.
    ctPanelDetailInfo->setFixedHeight(assets ? 130 : Filter->Option(QStringLiteral("_ISKAGINSC_")) == QLatin1String("1") ? 110 : 90);
    ctPanelDetailInfo->setVisible(Filter->FilterDataSet && Filter->FilterDataSet->ctClientDataSet1->Active() && Filter->Flag("_ISDETINFO_"));
    FillDetailInfo();
}

void TRegisterForm::FillDetailInfo()
{
    // Tests isHidden and not isVisible: before the window is first shown isVisible is false for
    // its children, and the text would stay empty after the constructor.
    if (!ctPanelDetailInfo || ctPanelDetailInfo->isHidden() || !Register || !Register->MainDataSet
        || !Register->MainDataSet->ctClientDataSet1->Active())
        return;
    // An empty list clears the text, otherwise the last card would remain described after a filter
    // that finds nothing.
    if (Register->MainDataSet->ctClientDataSet1->IsEmpty()) {
        ctMemoDetailInfo->clear();
        return;
    }
    ctMemoDetailInfo->setPlainText(DetailInfoText(Register, Filter && Filter->Option(QStringLiteral("_ISKAGINSC_")) == QLatin1String("1")));
}

void TRegisterForm::ApplicationEvents1Idle()
{
    TCustomMDIGridForm::ApplicationEvents1Idle();
    // The idle step may come before the constructor has made the actions.
    if (!cmdWrite)
        return;
    // The base window decides whether there is something to write; this copy of its answer steers
    // F2, "Изменить" and "Обновить".
    cmdWrite->setEnabled(cmdCustomGridWrite && cmdCustomGridWrite->isEnabled());
    // F2 goes to "Записать" while there is something to write, to "Установить группу" otherwise.
    cmdWrite->setShortcut(cmdWrite->isEnabled() ? QKeySequence(Qt::Key_F2) : QKeySequence());
    cmdSetCurrentGroup->setShortcut(cmdWrite->isEnabled() ? QKeySequence() : QKeySequence(Qt::Key_F2));
    // Cards do not open for editing while corrections in the grid are unsaved; double click is
    // held back by the same state.
    cmdEdit->setEnabled(!cmdWrite->isEnabled());
    cmdAddElement->setEnabled(false);
    cmdCopy->setEnabled(false);
    cmdDelete->setEnabled(false);
    // Either sign is enough: changes in the row not yet stored, or a panel edit noted in
    // FormChanged.
    const bool rowChanged = Filter && Filter->FilterDataSet && Filter->FilterDataSet->HasChanges();
    cmdSetFormFilter->setEnabled(Filter && (rowChanged || Filter->FormChanged));
    if (ctBitBtnSetFormFilter)
        ctBitBtnSetFormFilter->setEnabled(cmdSetFormFilter->isEnabled());
    if (!FreeEditing && GridDataSet && GridDataSet->ctClientDataSet1->Active()) {
        // Without the privilege the actual quantity is the one column open to correction.
        // Read-only therefore follows the selected column, and it is set on both the cards and the
        // grid so that neither accepts input for another column.
        cds::Field* field = ctDBGrid->SelectedField();
        const bool fcol = field && field->FieldName() == QLatin1String("FCOL_");
        GridDataSet->ctClientDataSet1->SetReadOnly(!fcol);
        ctDBGrid->SetReadOnly(!fcol);
    } else if (FreeEditing && GridDataSet && GridDataSet->ctClientDataSet1->Active()) {
        GridDataSet->ctClientDataSet1->SetReadOnly(false);
        ctDBGrid->SetReadOnly(false);
    }
}

bool TRegisterForm::event(QEvent* e)
{
    // The choose parameters are read from the register when this event arrives, so the sender
    // fills them in before posting it.
    if (e->type() == RegisterChooseEventType) {
        ApplyChooseParameters();
        return true;
    }
    return TCustomMDIGridForm::event(e);
}

bool TRegisterForm::eventFilter(QObject* watched, QEvent* e)
{
    // Focus events of the frames are watched but not consumed: after the loop they go on to the
    // base class, and the edit handles them as usual.
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
        for (TRefChoiceFrame* f : {ctRefChoiceFrameGroup, ctRefChoiceFrameSclad, ctRefChoiceFrameMOL, ctRefChoiceFrameKBK,
                                   ctRefChoiceFrameDogIn})
            if (f && watched == f->ctDBEdit) {
                if (e->type() == QEvent::FocusIn)
                    FilterFrameEntered(f);
                else
                    FilterFrameLeft(f);
                break;
            }
    // In choice mode Enter returns the current card and Esc returns a refusal. Both are consumed,
    // so the grid does not act on the same key.
    if (watched == ctDBGrid && e->type() == QEvent::KeyPress && Register && Register->ChoiceMode) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            PostChoice(false);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            PostChoice(true);
            return true;
        }
    }
    return TCustomMDIGridForm::eventFilter(watched, e);
}

// Registers the window under its class name, so callers can open it by name. The owner passed in
// must be a TRegister for the window to show cards.
void TRegisterForm::Install()
{
    MDIFormFactory().Register(QStringLiteral("TRegisterForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TRegisterForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}
