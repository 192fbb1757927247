/*
 * Runs the window of a document journal: a grid over the journal's MainDataSet with commands that
 * open, post, mark, print, filter and exchange its documents. Commands take the current row
 * through CurrentId and CurrentKindId, and build a TDocument where they need the whole document.
 * ApplicationEvents1Idle sets which commands are enabled, and many commands call it first because
 * they test that state. The kind, legal entity and sector filters are kept in the journal, and
 * SetListFilter joins them with one passing clause. Replaceable routes carry the file choice, the
 * report run and the entry on a basis.
 */
#include "windows/journals/uJournalDocForm.h"

#include "windows/journals/uDocRegister.h"
#include "windows/journals/uInterchange.h"
#include "windows/journals/uItogSumForm.h"
#include "windows/journals/uPaymentControl.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "docforms/base/uDocBasis.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "reports/fill/uDNReport.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "engine/documents/uJournalEntries.h"
#include "engine/documents/uPrintDocument.h"
#include "platform/cds/uCdsTableModel.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uWindowBusy.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QMenu>
#include <QSet>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>

namespace uJournalDocForm {

const QString kImportJournal = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ_ИМПОРТА");
const QString kAssetJournal = QStringLiteral("ЖУРНАЛ.ОС");
const QString kAllKinds = QStringLiteral("Все документы");
const QString kDamaged = QStringLiteral("ВНИМАНИЕ! Документ поврежден и должен быть помечен для удаления!");

// The text is trimmed so that flags can be compared directly with "1", whatever padding the column
// brings.
QString JfText(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

int JfInt(const cds::Value& v)
{
    return RefIdOf(v);
}

// An empty text stands for an unset option as well as for a missing console, so a caller compares
// with the exact value that switches a feature on, as deletion does with "1".
QString UserOption(const QString& key)
{
    TAppConsole* c = AppConsole();
    return c ? DataLayer::ValueText(c->UserOptionByKey(key)).trimmed() : QString();
}

// Without a data context the text is empty and toInt of it gives 0, so the interchange code then
// takes the branch for an _ORGTYPE_ of 0.
QString GeneralOption(const QString& key)
{
    TDnDataContext* ctx = DnDataContext();
    return ctx ? ctx->GeneralOption(key).trimmed() : QString();
}

// Without a console no period limits the date. OpenDocument answers a false by falling back to
// viewing, whereas posting and deletion stop.
bool InPeriod(const QDate& date)
{
    TAppConsole* c = AppConsole();
    return !c || c->CheckDateInPeriod(true, false, date, false);
}

// The kinds catalogue row of an id (the catalogue's cursor moved there); false when not found.
bool LocateKind(int kindId)
{
    TDnDataSet* kinds = DocumentKinds();
    return kinds && kindId > 0 && kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(kindId), true);
}

// Looks the kind up in the shared catalogue and so moves its cursor; a caller that stands on a row
// of DocumentKinds cannot rely on that position afterwards. An unknown or non-positive id gives an
// empty text, which posting, deletion and loading take as a reason to stop.
QString KindText(int kindId)
{
    return LocateKind(kindId) ? JfText(DocumentKinds()->GetFieldValue(QStringLiteral("_KIND_"))) : QString();
}

QString KindTitle(int kindId)
{
    return LocateKind(kindId) ? JfText(DocumentKinds()->GetFieldValue(QStringLiteral("_DESCR_"))) : QString();
}

// The user's write right on a document kind; a refusal is told with the rights message.
bool CheckKindWriteRight(const QString& kind)
{
    if (ReferenceServices()->HasWriteRight(kind))
        return true;
    ShowMessageBoxStr(QStringLiteral("Вы не имеете прав изменения информации!"), QStringLiteral("Контроль прав доступа"),
                      MB_ICONERROR);
    return false;
}

// Gives null when the session's protocol is missing or of another type. Posting and deletion test
// for null and then work without a log, with -1 as the row number.
TJournalProtocol* Protocol()
{
    return dynamic_cast<TJournalProtocol*>(ShellServices()->SessionProtocol());
}

}  // namespace uJournalDocForm

using namespace uJournalDocForm;

// ---------------------------------------------------------------------------------------------
// Creation

TJournalDocForm::TJournalDocForm(TJournalDoc* journal, const QString& caption, QWidget* parent)
    : TCustomMDIGridForm(journal, caption, journal ? journal->WindowIcon : 0, journal ? journal->WindowName : QString(),
                         journal ? journal->SaveFormName : QString(), QString(), 0, parent)
    , Journal(journal)
{
    // The window deletes itself when it is closed, so the code that opens it must not delete it
    // and must not keep a plain pointer to it past the closing.
    setAttribute(Qt::WA_DeleteOnClose);
    ToggleFields = QStringLiteral("[ISAKTPER_][ISAKTPOL_]");
    Chosen = false;
    IconNotPosted = ImageIndexByName(QStringLiteral("DOCNPOST"));
    IconPosted = ImageIndexByName(QStringLiteral("DOCPOST"));
    IconDeleted = ImageIndexByName(QStringLiteral("DOCDEL"));
    // The actions are made before the journal is tested, so they exist even in a window without a
    // journal. The buttons, the filters and the kind list need the journal and are set up after
    // the test.
    SetUpActions();
    if (!Journal || !Journal->MainDataSet)
        return;
    // The window follows its journal: when the journal is destroyed, the window is deleted from
    // the event loop. The destructor handles the opposite direction.
    connect(Journal, &QObject::destroyed, this, [this] { deleteLater(); });

    WriteRight = ReferenceServices()->HasWriteRight(Journal->RightsKey());
    TDnDataSet* set = Journal->MainDataSet;
    SetGridDataSet(set);
    // The index order and the starting end are both set before Open, because they decide which
    // rows the first reading brings: the last ones by date, time and number.
    Journal->SetIndexFields(QStringLiteral("_docdate_;doctime_;docnum_"));
    // The window opens on the last documents: they are read first, earlier ones as needed.
    set->OpenListOn(TDnDataSet::TListStart::LastRows);
    Journal->Open();
    ctDBGrid->SetDataSet(set->ctClientDataSet1);
    // Draws the state icon of one row. The values are read through the grid's model by row number,
    // because the painted row need not be the current one, and moving the dataset's cursor while
    // painting would change the current document. A field without a column gives an empty text,
    // which StateIconName takes as a flag that is not set.
    ctDBGrid->MarkerPainter = [this](QPainter* painter, const QRect& rect, int row) {
        cds::TableModel* model = ctDBGrid->Model();
        if (!model || !Journal || !Journal->MainDataSet)
            return;
        cds::ClientDataSet* rows = Journal->MainDataSet->ctClientDataSet1;
        auto value = [&](const QString& name) {
            const int column = model->ColumnOfField(rows->FindField(name));
            return column < 0 ? QString() : model->data(model->index(row, column), Qt::EditRole).toString().trimmed();
        };
        if (TAppConsole* console = AppConsole()) {
            painter->fillRect(rect, console->FormColor().isValid() ? console->FormColor() : QColor(Qt::white));
            const QString name = StateIconName(value(QStringLiteral("ISPOST_")), value(QStringLiteral("DEL_")));
            console->AppIcons.Icon(ImageIndexByName(name))
                .paint(painter, rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop);
        }
    };

    // The user's default legal entity and sector replace "all" when the window opens.
    if (TAppConsole* console = AppConsole()) {
        if (Journal->LegalEntityFilter == -1)
            Journal->LegalEntityFilter = console->DefaultLegalEntityId;
        if (Journal->SectorFilter == -1)
            Journal->SectorFilter = console->DefaultUaId;
    }
    // Zero is not a filter value here. A filter of -1 whose default is 0 has just become 0 and now
    // returns to -1, while a default of 7 stays 7. Left at 0 it would make BuildFilter add
    // "(IDURL_=0)" or "(IDUA_=0)" and hide the rows that have a value.
    if (Journal->LegalEntityFilter == 0)
        Journal->LegalEntityFilter = -1;
    if (Journal->SectorFilter == 0)
        Journal->SectorFilter = -1;
    // The filter is set before the position is chosen, so that the cursor lands on a row that the
    // filter still shows. A PositionId of -1 asks for the last row, which fits the opening on the
    // last rows above.
    SetListFilter();
    if (Journal->PositionId == -1)
        Journal->Last();
    else
        Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(Journal->PositionId), true);
    // Saved settings win; the window is fitted to the main panel only when there are none to load.
    if (!LoadFormSettings())
        FitToMainPanel();
    // The buttons must exist before SetUpInterchange runs below, because it shows some of them and
    // gives one the Tag that the idle handler compares.
    SetUpButtons();
    SetUpKindCombo();
    const QString key = Journal->JournalKey;
    const bool paymentJournal = key.isEmpty() || key == kAssetJournal || key == QStringLiteral("ЖУРНАЛ.МАТЕРИАЛЫ")
                                || key == QStringLiteral("ЖУРНАЛ.НОМЕНКЛАТУРА");
    const bool writable = !set->ctClientDataSet1->ReadOnly();
    // Payment control needs both a journal from this group, where an empty key counts too, and a
    // client dataset that can be written. This class's idle handler does not set these two
    // actions, so it leaves the state given here as it is.
    cmdCheckOplata->setEnabled(paymentJournal && writable);
    cmdSetOplata->setEnabled(paymentJournal && writable);
    cmdCheckOplata->setProperty("Allowed", paymentJournal && writable);
    if (IsInterchangeJournal())
        SetUpInterchange();
    cmdCheckInDocument->setEnabled(key == kAssetJournal);
    ctDBGrid->SyncFromDataSet();
    ctDBGrid->installEventFilter(this);
}

// In choice mode the journal stays alive, since closeEvent has left the outcome of the choice in
// it, and only the window's name leaves SelectionWindows. Otherwise the journal goes with its
// window. It is deleted later, from the event loop, because its own code may still be on the call
// stack.
TJournalDocForm::~TJournalDocForm()
{
    SaveFormSettings();
    if (Journal && Journal->ChoiceMode)
        ReferenceServices()->SelectionWindows.removeAll(objectName());
    else if (Journal)
        Journal->deleteLater();
}

// Has to run before a journal is to open its window or a document is entered on the basis of
// another. Until then EnterDocumentOnBasis only tells the user that the command is not available.
// The factory returns the form it made, which frees itself on closing.
void TJournalDocForm::Register()
{
    TJournalDoc::SetWindowFactory([](TJournalDoc& journal, const QString& caption) -> QObject* {
        auto* form = new TJournalDocForm(&journal, caption);
        form->ShowInMainWindow();
        return form;
    });
    // "Ввести на основании" of the list opens the new document in its form, filled from the chosen one.
    EnterOnBasisRoute() = [](TDocument* document) { EnterDocOsn(document, false); };
}

// Creates the actions, connects them and places them in the menu, the popup and the tool bar. An
// action is the same object wherever it appears, so one change of its enabled state in the idle
// handler shows in the menu, the popup, the tool bar and on a bottom button tied to it.
void TJournalDocForm::SetUpActions()
{
    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    auto make = [this](QAction*& a, const char* name, const QString& text, const QKeySequence& keys = {},
                       const char* icon = nullptr) {
        a = new QAction(text, ctActionManager);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            // The shortcut acts only while the focus is in this window or one of its children. It
            // depends on addAction below, which ties the action to the window; an action merely
            // owned by ctActionManager would have no widget against which the focus could be
            // tested.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        if (icon) {
            a->setProperty("IconName", QString::fromLatin1(icon));
            if (TAppConsole* console = AppConsole())
                a->setIcon(console->AppIcons.Icon(ImageIndexByName(QString::fromLatin1(icon))));
        }
        addAction(a);
    };
    make(cmdAddElement, "cmdAddElement", QStringLiteral("Новый документ"), QKeySequence(Qt::Key_Insert), "ELTINSERT");
    make(cmdEdit, "cmdEdit", QStringLiteral("Изменить"), QKeySequence(Qt::Key_F4), "ELTEDIT");
    make(cmdView, "cmdView", QStringLiteral("Просмотр"));
    make(cmdCopy, "cmdCopy", QStringLiteral("Копировать документ"), QKeySequence(Qt::Key_F9), "ELTCOPY");
    make(cmdDelete, "cmdDelete", QStringLiteral("Удалить/отменить удаление"), QKeySequence(Qt::Key_Delete), "ELTDELETE");
    make(cmdRefresh, "cmdRefresh", QStringLiteral("Обновить"), QKeySequence(Qt::Key_F12), "REFRESH");
    make(cmdMakeActions, "cmdMakeActions", QStringLiteral("Провести/отменить проведение"), QKeySequence(Qt::Key_F3),
         "TECHNICAL");
    make(cmdEntries, "cmdEntries", QStringLiteral("Проводки документа"), QKeySequence(Qt::Key_F6), "JURENT");
    make(cmdDocOsn, "cmdDocOsn", QStringLiteral("Ввести на основании"));
    make(cmdLinkedDoc, "cmdLinkedDoc", QStringLiteral("Связанные документы"));
    make(cmdPrint, "cmdPrint", QStringLiteral("Печать"), QKeySequence(Qt::Key_F5), "PRINTER");
    make(cmdPrintReestr, "cmdPrintReestr", QStringLiteral("Ресстр документов"), QKeySequence(Qt::ALT | Qt::Key_F5));
    make(cmdPrintBuhSpravka, "cmdPrintBuhSpravka", QStringLiteral("Бухгалтерская справка"),
         QKeySequence(Qt::CTRL | Qt::Key_F5));
    make(cmdFilter, "cmdFilter", QStringLiteral("Установить фильтр"), {}, "FILTERSET");
    make(cmdFilterQuick, "cmdFilterQuick", QStringLiteral("Быстрый фильтр"), {}, "FILTERFAST");
    make(cmdGetURL, "cmdGetURL", QStringLiteral("Выбрать юридическое лицо"), {}, "FLTRURL");
    make(cmdGetUA, "cmdGetUA", QStringLiteral("Выбрать сектор"), {}, "FLTRUA");
    make(cmdClearFilter, "cmdClearFilter", QStringLiteral("Отменить фильтр"), {}, "FILTERCLEAR");
    make(cmdSorting, "cmdSorting", QStringLiteral("Сортировать"));
    make(cmdColumnsSetup, "cmdColumnsSetup", QStringLiteral("Настроить колонки"));
    make(cmdAbout, "cmdAbout", QStringLiteral("Описание"));
    make(cmdFind, "cmdFind", QStringLiteral("Искать"), QKeySequence(Qt::CTRL | Qt::Key_F7), "FIND");
    make(cmdFindNext, "cmdFindNext", QStringLiteral("Повторить поиск"), QKeySequence(Qt::Key_F7), "FINDFORWARD");
    make(cmdFindCustom, "cmdFindCustom", QStringLiteral("Искать с продолжением"), QKeySequence(Qt::SHIFT | Qt::Key_F7));
    make(cmdCheckWidthColumn, "cmdCheckWidthColumn", QStringLiteral("Авторазмер колонок"),
         QKeySequence(Qt::SHIFT | Qt::Key_F1), "AUTOCOLWIDTH");
    make(cmdCheckOplata, "cmdCheckOplata", QStringLiteral("Контроль оплаты"), {}, "CHECKOPL");
    make(cmdSetOplata, "cmdSetOplata", QStringLiteral("Не оплаченные документы"), {}, "JURKASSA");
    cmdSetOplata->setToolTip(QStringLiteral("Оплачено/не оплачено/Все документы"));
    make(cmdCheckInDocument, "cmdCheckInDocument", QStringLiteral("Анализ использования в документах"),
         QKeySequence(Qt::Key_F8), "SMARTSEARCH");
    cmdCheckInDocument->setToolTip(QStringLiteral("Анализ использования ОС в документах"));
    make(cmdWrite, "cmdWrite", QStringLiteral("Записать"), QKeySequence(Qt::Key_F2));
    make(cmdExit, "cmdExit", QStringLiteral("Закрыть"));
    make(cmdChoose, "cmdChoose", QStringLiteral("Выбрать"));
    make(cmdGetReportDI, "cmdGetReportDI", QStringLiteral("Отчет"));
    cmdGetReportDI->setToolTip(QStringLiteral("Сформировать отчет"));
    make(cmdReportKind, "cmdReportKind", QStringLiteral("..."));
    cmdReportKind->setToolTip(QStringLiteral("Тип отчета"));
    make(cmdUploadDoc, "cmdUploadDoc", QStringLiteral("Выгрузить"));
    make(cmdLoad, "cmdLoad", QStringLiteral("Загрузить"));
    make(cmdCheckVNO, "cmdCheckVNO", QStringLiteral("Контр. соотношения"));
    cmdLinkedDoc->setEnabled(false);
    cmdAbout->setEnabled(false);

    connect(cmdAddElement, &QAction::triggered, this, &TJournalDocForm::cmdAddElementExecute);
    connect(cmdEdit, &QAction::triggered, this, &TJournalDocForm::cmdEditExecute);
    connect(cmdView, &QAction::triggered, this, [this] {
        if (CurrentId() > 0)
            OpenDocument(domView, CurrentKindId(), CurrentId());
    });
    connect(cmdCopy, &QAction::triggered, this, &TJournalDocForm::cmdCopyExecute);
    connect(cmdDelete, &QAction::triggered, this, &TJournalDocForm::cmdDeleteExecute);
    connect(cmdRefresh, &QAction::triggered, this, &TJournalDocForm::cmdRefreshExecute);
    connect(cmdMakeActions, &QAction::triggered, this, &TJournalDocForm::cmdMakeActionsExecute);
    connect(cmdEntries, &QAction::triggered, this, &TJournalDocForm::cmdEntriesExecute);
    connect(cmdDocOsn, &QAction::triggered, this, &TJournalDocForm::cmdDocOsnExecute);
    connect(cmdPrint, &QAction::triggered, this, &TJournalDocForm::cmdPrintExecute);
    connect(cmdPrintReestr, &QAction::triggered, this, &TJournalDocForm::cmdPrintReestrExecute);
    connect(cmdPrintBuhSpravka, &QAction::triggered, this, &TJournalDocForm::cmdPrintBuhSpravkaExecute);
    // BaseFilter is computed anew before the form opens, because the kind combo and the two
    // choosers may have changed the fixed clauses since it was last set.
    connect(cmdFilter, &QAction::triggered, this, [this] {
        BaseFilter = BuildFilter();
        ShowFilterForm();
    });
    connect(cmdFilterQuick, &QAction::triggered, this, &TJournalDocForm::cmdFilterQuickExecute);
    connect(cmdGetURL, &QAction::triggered, this, &TJournalDocForm::cmdGetURLExecute);
    connect(cmdGetUA, &QAction::triggered, this, &TJournalDocForm::cmdGetUAExecute);
    connect(cmdClearFilter, &QAction::triggered, this, &TJournalDocForm::cmdClearFilterExecute);
    connect(cmdSorting, &QAction::triggered, this, [this] { SortByColumn(ctDBGrid->SelectedIndex()); });
    connect(cmdColumnsSetup, &QAction::triggered, this, &TCustomMDIGridForm::SetupGridColumns);
    auto openFind = [this](bool withDirection) {
        ctFindDialog->SetHideUpDown(!withDirection);
        CanClose = false;
        ctFindDialogShow();
        ctFindDialog->show();
    };
    connect(cmdFind, &QAction::triggered, this, [openFind] { openFind(false); });
    connect(cmdFindCustom, &QAction::triggered, this, [openFind] { openFind(true); });
    // Repeats the search at once with the text the dialog still holds, and opens the dialog when
    // that text is empty.
    connect(cmdFindNext, &QAction::triggered, this, [this, openFind] {
        if (ctFindDialog->FindText().isEmpty()) {
            ctFindDialog->Tag = 1;
            openFind(false);
        } else {
            ctFindDialogFind();
        }
    });
    connect(ctFindDialog, &TDnFindDialog::Find, this, [this] {
        if (Journal)
            Journal->GetCurrentItem(false);
    });
    connect(cmdCheckWidthColumn, &QAction::triggered, this, [this] {
        AutoFitGridColumns();
        FitToGridColumns();
    });
    connect(cmdCheckOplata, &QAction::triggered, this, &TJournalDocForm::cmdCheckOplataExecute);
    connect(cmdSetOplata, &QAction::triggered, this, &TJournalDocForm::cmdSetOplataExecute);
    connect(cmdCheckInDocument, &QAction::triggered, this, &TJournalDocForm::cmdCheckInDocumentExecute);
    connect(cmdWrite, &QAction::triggered, this, &TCustomMDIGridForm::cmdCustomGridWriteExecute);
    connect(cmdExit, &QAction::triggered, this, &QWidget::close);
    connect(cmdChoose, &QAction::triggered, this, &TJournalDocForm::cmdChooseExecute);
    connect(cmdGetReportDI, &QAction::triggered, this, [this] { cmdGetReportDIExecute(nullptr); });
    connect(cmdReportKind, &QAction::triggered, this, &TJournalDocForm::cmdReportKindExecute);
    connect(cmdUploadDoc, &QAction::triggered, this, &TJournalDocForm::cmdUploadDocExecute);
    connect(cmdLoad, &QAction::triggered, this, &TJournalDocForm::cmdLoadExecute);
    connect(cmdCheckVNO, &QAction::triggered, this, &TJournalDocForm::cmdCheckVNOExecute);
    // The inherited handler is taken off the title click because SortByColumn calls it itself near
    // its end. With both connected, ctDBGridTitleClick would run twice for one click, once of them
    // without regard to the new index.
    disconnect(ctDBGrid, &TDnDBGrid::TitleClicked, this, &TCustomMDIGridForm::ctDBGridTitleClick);
    connect(ctDBGrid, &TDnDBGrid::TitleClicked, this, &TJournalDocForm::SortByColumn);
    connect(ctDBGrid, &QAbstractItemView::doubleClicked, this, [this] { EditCurrentRow(); });
    // The two inherited buttons lose whatever the base class tied to their clicks and trigger the
    // actions instead, so that a click follows the same path as the key or the menu command.
    disconnect(ctBitBtnOK, &QPushButton::clicked, nullptr, nullptr);
    disconnect(ctBitBtnCancel, &QPushButton::clicked, nullptr, nullptr);
    connect(ctBitBtnOK, &QPushButton::clicked, cmdWrite, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdExit, &QAction::trigger);

    // The menu "Действия", in its rows and groups, and the tool bar.
    if (ctActionMainMenuBar) {
        QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
        menu->setObjectName(QStringLiteral("mnuActions"));
        const QList<QList<QAction*>> groups = {
            {cmdAddElement, cmdEdit, cmdView, cmdCopy, cmdDelete, cmdRefresh},
            {cmdMakeActions, cmdEntries, cmdDocOsn, cmdLinkedDoc},
            {cmdPrint, cmdPrintReestr, cmdPrintBuhSpravka},
            {cmdFilter, cmdFilterQuick, cmdGetURL, cmdGetUA, cmdClearFilter, cmdSorting, cmdColumnsSetup},
            {cmdAbout},
            {cmdFind, cmdFindNext, cmdFindCustom}};
        ctPopupMenu = CreateGridPopupMenu();
        // A separator goes before each group but the first, in the menu and in the popup alike:
        // six groups give five separators in each.
        for (int g = 0; g < groups.size(); ++g) {
            if (g > 0) {
                menu->addSeparator();
                ctPopupMenu->addSeparator();
            }
            menu->addActions(groups[g]);
            ctPopupMenu->addActions(groups[g]);
        }
    }
    if (ctActionToolBar) {
        const QList<QList<QAction*>> groups = {
            {cmdAddElement, cmdEdit, cmdCopy, cmdDelete},
            {cmdRefresh, cmdCheckWidthColumn},
            {cmdFind, cmdFindNext},
            {cmdPrint},
            {cmdFilter, cmdFilterQuick, cmdClearFilter},
            {cmdMakeActions, cmdEntries},
            {cmdGetURL, cmdGetUA, cmdCheckOplata, cmdSetOplata},
            {cmdCheckInDocument}};
        for (int g = 0; g < groups.size(); ++g) {
            if (g > 0)
                ctActionToolBar->addSeparator();
            ctActionToolBar->addActions(groups[g]);
        }
        ctComboBoxDoc = new QComboBox(ctActionToolBar);
        ctComboBoxDoc->setObjectName(QStringLiteral("ctComboBoxDoc"));
        ctComboBoxDoc->setMaxVisibleItems(20);
        ctComboBoxDoc->setMinimumWidth(260);
        ctActionToolBar->addSeparator();
        ctActionToolBar->addWidget(ctComboBoxDoc);
    } else {
        // Without a tool bar the combo is still made, as a child of the window, because
        // SetUpKindCombo and ctComboBoxDocChange use it without a test for null.
        ctComboBoxDoc = new QComboBox(this);
        ctComboBoxDoc->setObjectName(QStringLiteral("ctComboBoxDoc"));
    }
    // The activated signal comes only from a choice by the user. Filling the combo or setting its
    // index from code, as SetUpKindCombo does, therefore leaves KindFilter and the list as they
    // are.
    connect(ctComboBoxDoc, &QComboBox::activated, this, [this](int) { ctComboBoxDocChange(); });
    ctComboBoxDoc->installEventFilter(this);
}

void TJournalDocForm::SetUpButtons()
{
    auto* bottom = qobject_cast<QHBoxLayout*>(ctPanelBottom->layout());
    // An index below zero puts the button before the last item of the layout: with four items it
    // goes in at 3 and the next one at 4, so these buttons stand in the order of the calls. The
    // changed signal carries later changes of the action's enabled state to the button; the state
    // at the moment of creation is not copied.
    auto button = [this, bottom](TDnButton*& b, const char* name, QAction* action, int at) {
        b = new TDnButton(ctPanelBottom);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(action->text());
        b->setToolTip(action->toolTip());
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, b, [action, b] { b->setEnabled(action->isEnabled()); });
        bottom->insertWidget(at < 0 ? bottom->count() - 1 : at, b);
    };
    button(ctBitBtnChoose, "ctBitBtnChoose", cmdChoose, 2);
    button(ctBitBtngetReportDI, "ctBitBtngetReportDI", cmdGetReportDI, -1);
    button(ctDnButtonReportKind, "ctDnButtonReportKind", cmdReportKind, -1);
    button(ctDnButtonUpload, "ctDnButtonUpload", cmdUploadDoc, -1);
    button(ctDnButtonLoad, "ctDnButtonLoad", cmdLoad, -1);
    button(ctDnButtonCheckVNO, "ctDnButtonCheckVNO", cmdCheckVNO, -1);
    bottom->setSpacing(3);
    // These buttons belong to the interchange journal and stay hidden in the others.
    // SetUpInterchange shows those that fit the organisation, and the idle handler decides on
    // ctDnButtonCheckVNO.
    for (TDnButton* b : {ctBitBtngetReportDI, ctDnButtonReportKind, ctDnButtonUpload, ctDnButtonLoad, ctDnButtonCheckVNO})
        b->hide();
    if (!Journal->ChoiceMode) {
        cmdChoose->setEnabled(false);
        ctBitBtnChoose->hide();
    }
}

// Lists the kinds this journal offers as "title=id" lines, for the combo, for the choice of a new
// document's kind and for finding the id of a chosen title. A ConnectId other than -1 limits them
// to the kinds with that IDJURDOC_. In the interchange journal three kinds are left out when
// _ORGTYPE_ is not 0.
QStringList TJournalDocForm::KindLines()
{
    TDnDataSet* kinds = DocumentKinds();
    if (!kinds || !Journal)
        return {};
    QString filter = QStringLiteral("(element_ <> 0)");
    if (Journal->ConnectId != -1)
        filter += QStringLiteral(" and (IDJURDOC_=") + QString::number(Journal->ConnectId) + QLatin1Char(')');
    if (IsInterchangeJournal() && GeneralOption(QStringLiteral("_ORGTYPE_")).toInt() != 0)
        filter += QStringLiteral("and(KIND_ <> 'ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА')")
                  + QStringLiteral("and(KIND_ <> 'ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ')and(KIND_ <> 'ДИ_ВНО')");
    return kinds->GetValueList(QStringLiteral("_DESCR_"), filter, QStringLiteral("_ID_"));
}

void TJournalDocForm::SetUpKindCombo()
{
    ctComboBoxDoc->clear();
    // In choice mode the combo shows just the kind that is being chosen from and is locked, so the
    // user cannot leave the kind the caller asked for.
    if (Journal->ChoiceMode) {
        ctComboBoxDoc->addItem(KindTitle(Journal->KindFilter), Journal->KindFilter);
        ctComboBoxDoc->setCurrentIndex(0);
        ctComboBoxDoc->setEnabled(false);
        return;
    }
    ctComboBoxDoc->addItem(kAllKinds, -1);
    for (const QString& line : KindLines()) {
        // The last "=" separates the id, because a title may contain the sign itself: "Счет
        // A=B=12" gives the title "Счет A=B" and the id 12.
        const int eq = line.lastIndexOf(QLatin1Char('='));
        ctComboBoxDoc->addItem(line.left(eq), line.mid(eq + 1).toInt());
    }
    ctComboBoxDoc->setCurrentIndex(0);
}

// ---------------------------------------------------------------------------------------------
// The list

QString TJournalDocForm::StateIconName(const QString& posted, const QString& deleted)
{
    // Posted is tested first, so a row with both flags shows the posted icon. That agrees with the
    // idle handler, which still lets such a document be unposted.
    if (posted.trimmed() == QLatin1String("1"))
        return QStringLiteral("DOCPOST");
    if (deleted.trimmed() == QLatin1String("1"))
        return QStringLiteral("DOCDEL");
    return QStringLiteral("DOCNPOST");
}

// Builds the lasting part of the filter from three values held in the journal and also rewrites
// the window title, so calling it is not free of effects. For legal entity and sector, -1 adds
// nothing, -2 selects the rows with 0, and another value selects that id: KindFilter 5, legal
// entity -2 and sector -1 give "(IDCODE_=5) and (IDURL_=0)".
QString TJournalDocForm::BuildFilter()
{
    if (!Journal)
        return {};
    QStringList clauses;
    if (Journal->KindFilter != -1)
        clauses << QStringLiteral("(IDCODE_=") + QString::number(Journal->KindFilter) + QLatin1Char(')');
    if (Journal->LegalEntityFilter != -1 && Journal->LegalEntityFilter != -2)
        clauses << QStringLiteral("(IDURL_=") + QString::number(Journal->LegalEntityFilter) + QLatin1Char(')');
    if (Journal->SectorFilter != -1 && Journal->SectorFilter != -2)
        clauses << QStringLiteral("(IDUA_=") + QString::number(Journal->SectorFilter) + QLatin1Char(')');
    if (Journal->LegalEntityFilter == -2)
        clauses << QStringLiteral("(IDURL_=0)");
    if (Journal->SectorFilter == -2)
        clauses << QStringLiteral("(IDUA_=0)");
    // The caption names the legal entity shown.
    QString caption = windowTitle();
    // The old suffix is cut off before a new one is added, otherwise the title would grow with
    // each filtering. With no legal entity chosen, or one missing from the console's book, the
    // title stays without a suffix. The lookup moves the cursor of that shared book.
    const int at = caption.indexOf(QStringLiteral(" [Юр.лицо: "));
    if (at >= 0)
        caption = caption.left(at);
    if (TAppConsole* console = AppConsole())
        if (TDnDataSet* entities = console->DataSetByName(QStringLiteral("URLDataSet")))
            if (Journal->LegalEntityFilter > 0
                && entities->LocateRecord(QStringLiteral("_ID_"), cds::Value(Journal->LegalEntityFilter), true))
                caption += QStringLiteral(" [Юр.лицо: ") + JfText(entities->GetFieldValue(QStringLiteral("_DESCR_"))) +
                           QLatin1Char(']');
    setWindowTitle(caption);
    return clauses.join(QStringLiteral(" and "));
}

// The clause passed in holds only until the next call, since just the three journal values are
// kept. "(DOCNUM_=7)" with KindFilter 5 and no other filter gives "(DOCNUM_=7) and (IDCODE_=5)",
// and a later call without a clause leaves "(IDCODE_=5)". After filtering, the grid and the
// journal's current item have to be brought in line, because the cursor may stand on another row.
void TJournalDocForm::SetListFilter(const QString& clause)
{
    if (!Journal)
        return;
    const QString fixed = BuildFilter();
    QString filter = clause;
    if (!fixed.isEmpty())
        filter = filter.isEmpty() ? fixed : filter + QStringLiteral(" and ") + fixed;
    Journal->MainDataSet->SetFilter(filter, QStringLiteral("and"));
    ctDBGrid->SyncFromDataSet();
    Journal->GetCurrentItem(false);
}

// Finds the id of the chosen title in a fresh list of kinds. KindFilter is set to -1 first, so a
// title that is no longer listed ends as all kinds and not as the former filter. In choice mode
// the kind is fixed and the method does nothing.
void TJournalDocForm::ctComboBoxDocChange()
{
    if (!Journal || Journal->ChoiceMode)
        return;
    const QString text = ctComboBoxDoc->currentText();
    Journal->KindFilter = -1;
    if (text != kAllKinds)
        for (const QString& line : KindLines()) {
            const int eq = line.lastIndexOf(QLatin1Char('='));
            if (line.left(eq) == text) {
                Journal->KindFilter = line.mid(eq + 1).toInt();
                break;
            }
        }
    SetListFilter();
}

// The current kind, legal entity and sector have to be in BaseFilter before the inherited method
// applies the filter, and the grid is synchronised after it, once the visible rows are known.
void TJournalDocForm::ApplyFilter()
{
    BaseFilter = BuildFilter();
    TCustomMDIGridForm::ApplyFilter();
    ctDBGrid->SyncFromDataSet();
}

// Turns a grid column into an index order. A name made of IDCODE_ or IDDESCR_ and another field's
// name is sorted by that field: IDDESCR_IDKAG_ gives "_IDKAG_;DOCDATE_;DOCTIME_;DOCNUM_". The
// prefix alone is not cut, so IDCODE_ gives "_IDCODE_;DOCDATE_;DOCTIME_;DOCNUM_". The further keys
// order rows that share the first value. An empty name gives an empty order, on which SortByColumn
// stops.
QString TJournalDocForm::SortOrderFor(const QString& fieldName)
{
    const QString name = fieldName.toUpper();
    if (name.isEmpty())
        return {};
    for (const QString& prefix : {QStringLiteral("IDCODE_"), QStringLiteral("IDDESCR_")})
        if (name.startsWith(prefix) && name.size() > prefix.size())
            return QLatin1Char('_') + name.mid(prefix.size()) + QStringLiteral(";DOCDATE_;DOCTIME_;DOCNUM_");
    if (name == QLatin1String("DOCDATE_"))
        return QStringLiteral("_DOCDATE_;DOCTIME_;DOCNUM_");
    if (name == QLatin1String("DOCNUM_"))
        return QStringLiteral("_DOCNUM_;DOCDATE_;DOCTIME_");
    if (name == QLatin1String("INPDATE_"))
        return QStringLiteral("_INPDATE_;INPTIME_");
    if (name == QLatin1String("SFTYPE_") || name == QLatin1String("SFDATE_"))
        return QStringLiteral("_SFTYPE_;SFDATE_;SFNUM_");
    return QLatin1Char('_') + name + QStringLiteral(";DOCDATE_;DOCTIME_;DOCNUM_");
}

// The current document is remembered by id and found again after the change of index, because the
// new order puts other rows at the old position. An id of 0 means there is no row to return to.
// The inherited title handler runs last, when the new order is already in force.
void TJournalDocForm::SortByColumn(int index)
{
    cds::Field* field = ctDBGrid->FieldOfIndex(index);
    if (!field || !Journal)
        return;
    const QString order = SortOrderFor(field->FieldName());
    if (order.isEmpty())
        return;
    const int id = CurrentId();
    Journal->SetIndexFields(order);
    if (id > 0)
        Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true);
    ctDBGridTitleClick(index);
    ctDBGrid->SyncFromDataSet();
}

// Zero means that there is no current document, whether the journal is missing, its dataset is
// closed or the list is empty. CurrentKindId and CurrentText rely on this test before they read a
// field, and commands compare the result with 0 in the same way.
int TJournalDocForm::CurrentId()
{
    if (!Journal || !Journal->MainDataSet->ctClientDataSet1->Active() || Journal->MainDataSet->ctClientDataSet1->IsEmpty())
        return 0;
    return JfInt(Journal->GetFieldValue(QStringLiteral("_ID_")));
}

int TJournalDocForm::CurrentKindId()
{
    return CurrentId() > 0 ? JfInt(Journal->GetFieldValue(QStringLiteral("_IDCODE_"))) : 0;
}

QString TJournalDocForm::CurrentText(const QString& key)
{
    return CurrentId() > 0 ? JfText(Journal->GetFieldValue(key)) : QString();
}

// The special treatment of interchange documents hangs on this one comparison of the journal key:
// their buttons, the narrower list of kinds, and printing by way of reports.
bool TJournalDocForm::IsInterchangeJournal() const
{
    return Journal && Journal->JournalKey == kImportJournal;
}

// In choice mode a double click chooses the row. Elsewhere, or when choosing is disabled at the
// moment, it opens the row for editing. The states are recomputed first so that both tests see the
// current row.
void TJournalDocForm::EditCurrentRow()
{
    ApplicationEvents1Idle();
    if (Journal && Journal->ChoiceMode && cmdChoose->isEnabled())
        cmdChooseExecute();
    else if (cmdEdit->isEnabled())
        cmdEditExecute();
}

// Recomputes the enabled states from the current row, the write right and pending changes.
// Commands also call it directly before they test isEnabled, since a key can arrive after the row
// has changed and before the states have been brought up to date.
void TJournalDocForm::ApplicationEvents1Idle()
{
    TCustomMDIGridForm::ApplicationEvents1Idle();
    if (!Journal || !Journal->MainDataSet)
        return;
    const bool pending = Journal->MainDataSet->HasChanges();
    cmdWrite->setEnabled(cmdCustomGridWrite->isEnabled());
    const QStringList& choosers = ReferenceServices()->SelectionWindows;
    // Of several open choice windows only the one that is last in SelectionWindows may choose, so
    // nested choices are finished from the inside out.
    cmdChoose->setEnabled(Journal->ChoiceMode && !choosers.isEmpty() && choosers.last() == objectName());
    cmdAddElement->setEnabled(WriteRight && !pending);
    cmdCopy->setEnabled(WriteRight && !pending);
    cmdEdit->setEnabled(!pending);
    cmdEntries->setEnabled(!pending);
    const bool posted = CurrentText(QStringLiteral("_ISPOST_")) == QLatin1String("1");
    const bool deleted = CurrentText(QStringLiteral("_DEL_")) == QLatin1String("1");
    // A document marked as deleted cannot be posted, but one that is marked and posted at once can
    // still be unposted. Given the right and no pending changes, only "marked and not posted"
    // disables the command.
    cmdMakeActions->setEnabled(WriteRight && !pending && (!deleted || posted));
    cmdDocOsn->setEnabled(!pending);
    cmdUploadDoc->setEnabled(posted);
    // A posted document is not deleted, but the command stays at hand: it says why.
    cmdDelete->setEnabled(WriteRight && !ctFindDialog->isVisible());
    // While a cell is being edited, the Delete key has to reach the cell editor and not this
    // command, so the shortcut is lifted for that time.
    cmdDelete->setShortcut(ctDBGrid->IsEditing() ? QKeySequence() : QKeySequence(Qt::Key_Delete));
    // The button is visible only while the list is filtered to the kind whose id SetUpInterchange
    // stored in Tag.
    if (ctDnButtonCheckVNO && IsInterchangeJournal())
        ctDnButtonCheckVNO->setVisible(Journal->KindFilter == ctDnButtonCheckVNO->property("Tag").toInt());
    ReturnFocusToGrid();
}

// Gives the grid the focus when it rests on nothing that takes input, so that the keys keep
// working on the list. The early returns name what may keep it: the kind combo in use, another
// window, the grid with its editor, input fields, buttons and lists, and the bottom panel. As this
// runs from the idle handler, a widget missing from these tests would lose the focus while the
// user works in it.
void TJournalDocForm::ReturnFocusToGrid()
{
    if (KindComboInUse || !ctDBGrid)
        return;
    QWidget* focused = QApplication::focusWidget();
    // The focus in another window is that window's.
    if (focused && focused != this && !isAncestorOf(focused))
        return;
    if (focused && (focused == ctDBGrid || ctDBGrid->isAncestorOf(focused)))
        return;
    // The open list of a combo sits in a private Qt class without a public header, so it can be
    // recognised only by its class name.
    if (focused && (qobject_cast<QLineEdit*>(focused) || qobject_cast<QAbstractSpinBox*>(focused)
                    || qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused)
                    || qobject_cast<QComboBox*>(focused) || qobject_cast<QAbstractButton*>(focused)
                    || qobject_cast<QAbstractItemView*>(focused) || focused->inherits("QComboBoxPrivateContainer")))
        return;
    if (focused && ctPanelBottom && (focused == ctPanelBottom || ctPanelBottom->isAncestorOf(focused)))
        return;
    ctDBGrid->setFocus();
}

// Keeps KindComboInUse true for the time the kind combo has the focus, which ReturnFocusToGrid
// reads. The event is not consumed; it goes on to the base class in either case.
bool TJournalDocForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ctComboBoxDoc) {
        if (event->type() == QEvent::FocusIn)
            KindComboInUse = true;
        else if (event->type() == QEvent::FocusOut)
            KindComboInUse = false;
    }
    return TCustomMDIGridForm::eventFilter(watched, event);
}

// The inherited handler decides first, as a refused close must leave the choice untouched.
// cmdChooseExecute raises Chosen before it closes the window, so a real choice keeps its
// CurrentId. The name leaves SelectionWindows already here, because the window itself is deleted
// only later and would block the choice window beneath it until then.
void TJournalDocForm::closeEvent(QCloseEvent* e)
{
    TCustomMDIGridForm::closeEvent(e);
    if (!e->isAccepted())
        return;
    // Closing without choosing: the choice reports that nothing was chosen.
    if (Journal && Journal->MainDataSet && !Chosen)
        Journal->MainDataSet->CurrentId = -1;
    if (Journal && Journal->ChoiceMode)
        ReferenceServices()->SelectionWindows.removeAll(objectName());
}

// ---------------------------------------------------------------------------------------------
// Opening documents

bool TJournalDocForm::OpenDocument(int mode, int kindId, int documentId)
{
    if (!Journal)
        return false;
    // Editing turns into viewing when the write right is missing or the current row's date lies
    // outside the period, so the document can still be read. New documents and copies are not
    // tested for either here.
    if (mode == domEdit && !WriteRight)
        mode = domView;
    if (mode == domEdit && !InPeriod(Journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate()))
        mode = domView;
    // Only an existing document has an id to look for among the open windows; a new document or a
    // copy is looked for as 0.
    const QString id = QString::number(mode == domEdit || mode == domView ? documentId : 0);
    if (ActivateOpenWindow(objectName(), QStringLiteral("DOCUMENT"), id, QString()).isEmpty())
        return false;
    TDocument* document = TDocument::CreateByKindId(Journal, kindId, documentId, true, false);
    if (!document || !document->Loaded) {
        delete document;
        return false;
    }
    // A document must have one journal record and at most one header row. With duplicates it would
    // be unclear which record is being edited, so the document is reported and freed instead of
    // opened. New documents and copies are exempt, and a count of 0 passes this test.
    if ((mode == domEdit || mode == domView)
        && (document->JournalRecord->RecordCount() > 1 || (document->Header && document->Header->RecordCount() >= 2))) {
        ReportDamagedDocument(document->JournalRecord);
        delete document;
        return false;
    }
    document->WindowIcon = Journal->WindowIcon;
    if (!OpenDocumentForm(document, mode)) {
        // A form that failed to open has freed the document itself only when its creator threw.
        if (!document->parent() || document->parent() == Journal.data())
            delete document;
        return false;
    }
    return true;
}

void TJournalDocForm::ReportDamagedDocument(TDnDataSet* journalRecords)
{
    // Each record becomes a line of number and date, then "=" and the title of its kind, which
    // ShowItogSum splits into two columns. An unknown kind gets a substitute text so that its row
    // is not left without one. The warning comes first, and the list follows only if there is
    // something in it.
    QStringList lines;
    journalRecords->First();
    while (journalRecords->Fetch()) {
        const int kind = JfInt(journalRecords->GetFieldValue(QStringLiteral("_IDCODE_")));
        QString title = KindTitle(kind);
        if (title.isEmpty())
            title = QStringLiteral("тип документа не определен");
        lines << JfText(journalRecords->GetFieldValue(QStringLiteral("_DOCNUM_"))) + QStringLiteral(" от ") +
                     journalRecords->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(DnShortDateFormat) +
                     QLatin1Char('=') + title;
    }
    ShowMessageBox(kDamaged, QStringLiteral("Контроль"), MB_ICONWARNING);
    if (!lines.isEmpty())
        ShowItogSum(lines, QStringLiteral("Документы для удаления"), QStringLiteral("Номер и дата документа"),
                    QStringLiteral("Тип документа"), 0, 0);
}

void TJournalDocForm::cmdAddElementExecute()
{
    ApplicationEvents1Idle();
    if (!Journal || !cmdAddElement->isEnabled())
        return;
    // With the list filtered to one kind, that kind is taken without a question. Otherwise the
    // user chooses from KindLines, and the answer is the id as text: "12" becomes kind 12, while
    // an empty answer ends the command.
    int kind = Journal->KindFilter;
    if (kind == -1) {
        const QString chosen = ReferenceServices()->ChooseValueFromList(KindLines(), QStringLiteral("Новый документ"));
        if (chosen.isEmpty())
            return;
        kind = chosen.toInt();
    }
    if (kind > 0)
        OpenDocument(domNew, kind, 0);
}

void TJournalDocForm::cmdEditExecute()
{
    ApplicationEvents1Idle();
    if (!cmdEdit->isEnabled() || CurrentId() <= 0)
        return;
    OpenDocument(domEdit, CurrentKindId(), CurrentId());
}

// Unlike editing, copying has no fallback to viewing, since its result is a new document. The idle
// handler has already put the write right into the state of cmdCopy that is tested here.
void TJournalDocForm::cmdCopyExecute()
{
    ApplicationEvents1Idle();
    if (!cmdCopy->isEnabled() || CurrentId() <= 0)
        return;
    OpenDocument(domCopy, CurrentKindId(), 0);
}

void TJournalDocForm::cmdRefreshExecute()
{
    // Nothing is re-read while changes are pending. Otherwise the current document is remembered
    // by id, because the new reading may bring rows added or removed ahead of it.
    if (!Journal || Journal->MainDataSet->HasChanges())
        return;
    const int id = CurrentId();
    Journal->Refresh();
    if (id > 0)
        Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true);
    ctDBGrid->SyncFromDataSet();
}

void TJournalDocForm::cmdChooseExecute()
{
    ApplicationEvents1Idle();
    if (!Journal || !Journal->ChoiceMode || !cmdChoose->isEnabled())
        return;
    // The order is required: the journal takes the current row as its item, both Chosen flags are
    // raised, and only then the window closes. With the flag still false, closeEvent would set
    // CurrentId to -1 and the choice would be lost.
    Journal->GetCurrentItem(false);
    Chosen = true;
    Journal->Chosen = true;
    close();
}

// ---------------------------------------------------------------------------------------------
// Posting, deletion marks

void TJournalDocForm::cmdMakeActionsExecute()
{
    // The refusals come before the document is loaded and leave it untouched: the period, an
    // unknown kind, the right on the kind, the use of the asset when a posting is undone in the
    // asset journal, and the user's answer. The document is then made without an owner and held by
    // a unique_ptr, so that each later way out frees it.
    ApplicationEvents1Idle();
    if (!Journal || !cmdMakeActions->isEnabled())
        return;
    const int id = CurrentId();
    if (id <= 0)
        return;
    if (!InPeriod(Journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate()))
        return;
    const bool toPost = CurrentText(QStringLiteral("_ISPOST_")) != QLatin1String("1");
    const int kindId = CurrentKindId();
    const QString kind = KindText(kindId);
    if (kind.isEmpty())
        return;
    if (!CheckKindWriteRight(kind))
        return;
    if (!toPost && Journal->JournalKey == kAssetJournal && !AnalyseAssetUsage(true))
        return;
    if (toPost) {
        if (ShowMessageBox(QStringLiteral("Провести документ?"), QStringLiteral("Режим проведения"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    } else if (ShowMessageBox(QStringLiteral("Отменить проведение документа?"), QStringLiteral("Режим отмены проведения"),
                              MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    std::unique_ptr<TDocument> document(TDocument::CreateByKindId(nullptr, kindId, id, false, false));
    if (!document || !document->Loaded)
        return;
    if (document->JournalRecord->RecordCount() == 0) {
        // Deleted by another user meanwhile: the list is read again.
        cmdRefreshExecute();
        return;
    }
    // Duplicates stop only the posting. Undoing is let through, so that a damaged document that is
    // already posted can be unposted and then marked as deleted, which the deletion refuses for
    // posted ones.
    if (toPost && (document->JournalRecord->RecordCount() > 1 || (document->Header && document->Header->RecordCount() > 1))) {
        ShowMessageBox(kDamaged, QStringLiteral("Контроль"), MB_ICONWARNING);
        return;
    }
    {
        // The window is busy while the document is posted, and not after, however the posting ends.
        const TWindowBusy busy(this);
        TJournalProtocol* protocol = Protocol();
        // The first entry is written before the work and the second only after success, carrying
        // the row number of the first. An entry without its partner thus shows a posting or an
        // undoing that did not complete.
        const int row = protocol ? protocol->LogDocumentEvent({document->JournalRecord, kind, -1}, 6, 1, -1) : -1;
        const bool done = document->Post(toPost);
        if (done && protocol)
            protocol->LogDocumentEvent({}, 7, 1, row);
        // The list shows the document's journal record as it is now, without a pending change.
        TDnDataSet* list = Journal->MainDataSet;
        if (list->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateDefault)) {
            document->JournalRecord->Refresh();
            // With logging left on, the copied record would count as a pending change: the idle
            // handler would then disable adding, editing and posting, and the refresh would refuse
            // to run. Logging is needed again right after the copy for the deletion mark, which is
            // sent as a change.
            list->ctClientDataSet1->SetLogChanges(false);
            list->CopyRecordFrom(document->JournalRecord, false, true, false, false, false, false, false, true);
            list->ctClientDataSet1->SetLogChanges(true);
        }
        document.reset();
    }
    Journal->GetCurrentItem(false);
    ctDBGrid->viewport()->update();
}

void TJournalDocForm::cmdDeleteExecute()
{
    ApplicationEvents1Idle();
    if (!Journal || !cmdDelete->isEnabled())
        return;
    const int id = CurrentId();
    if (id <= 0)
        return;
    if (!InPeriod(Journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate()))
        return;
    if (CurrentText(QStringLiteral("_ISPOST_")) == QLatin1String("1")) {
        ShowMessageBox(QStringLiteral("Документ проведен, удалить его нельзя. Сначала отмените проведение документа."),
                       QStringLiteral("Режим удаления"), MB_ICONWARNING);
        return;
    }
    const int kindId = CurrentKindId();
    const QString kind = KindText(kindId);
    // The kind's own write right, as posting asks it.
    if (kind.isEmpty() || !CheckKindWriteRight(kind))
        return;
    // One command serves both directions: a marked document is restored, an unmarked one is
    // deleted. The flag chooses the question, the action and the value written to the protocol.
    const bool marked = CurrentText(QStringLiteral("_DEL_")) == QLatin1String("1");
    if (marked) {
        if (ShowMessageBox(QStringLiteral("Восстановить информацию?"), QStringLiteral("Режим восстановления"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    } else if (ShowMessageBox(QStringLiteral("Удалить информацию?"), QStringLiteral("Режим удаления"),
                              MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    // A failure can come as false or as an exception, and both end with the message and a re-read
    // list. A mark that failed is cancelled before that, because cmdRefreshExecute returns at once
    // while changes are pending and the list would keep showing the mark.
    try {
        TJournalProtocol* protocol = Protocol();
        const int row =
            protocol ? protocol->LogDocumentEvent({Journal->MainDataSet, kind, -1}, 4, marked ? 0 : 1, -1) : -1;
        bool ok = false;
        // The document is removed for good only when the user's option _ISDELDOC_ is "1";
        // otherwise it just gets the mark and can be restored. A marked document does not come
        // this way even with the option set, since for it the command means restoring.
        if (!marked && UserOption(QStringLiteral("_ISDELDOC_")) == QLatin1String("1")) {
            ok = DeleteDocumentPhysically(id, kindId);
        } else {
            // The mark is written at once; a row gone meanwhile is reported and the list re-read.
            ok = marked ? Journal->Undelete() : Journal->MarkDeleted(QStringLiteral("1"), false);
            ok = ok && Journal->ApplyUpdates(false);
            if (!ok)
                Journal->MainDataSet->CancelUpdates();
        }
        if (ok && protocol)
            protocol->LogDocumentEvent({}, 5, marked ? 0 : 1, row);
        if (!ok) {
            ShowMessageBox(QStringLiteral("Ошибка удаления информации!"), QStringLiteral("Режим удаления"), MB_ICONERROR);
            cmdRefreshExecute();
        }
    } catch (const std::exception&) {
        Journal->MainDataSet->CancelUpdates();
        ShowMessageBox(QStringLiteral("Ошибка удаления информации!"), QStringLiteral("Режим удаления"), MB_ICONERROR);
        cmdRefreshExecute();
    }
    ctDBGrid->viewport()->update();
}

// Journal record, header, rows and extra tables go in one transaction: a failure leaves all of
// them in place.
bool TJournalDocForm::DeleteDocumentPhysically(int id, int kindId)
{
    std::unique_ptr<TDocument> document(TDocument::CreateByKindId(nullptr, kindId, id, false, false));
    if (!document || !document->Loaded || document->JournalRecord->RecordCount() == 0)
        return false;
    TDnDataContext* ctx = DnDataContext();
    // Only a transaction opened here is finished here. When StartTransaction returns false, a
    // failure is still marked in the context, so that an enclosing transaction, if there is one,
    // can take it into account.
    const bool own = ctx && ctx->StartTransaction();
    bool ok = true;
    const QString where = QStringLiteral(" WHERE CONNECT_=") + QString::number(id);
    // The dependent tables go before the journal record, to which they refer through CONNECT_: for
    // id 42 they are deleted with CONNECT_=42 and the record with ID_=42. A document kind without
    // one of these sets has a null there, which is skipped. After the first failure no further
    // statement runs.
    for (TDnDataSet* set : {document->Rows, document->Header, document->Extra1, document->Extra2, document->Extra3}) {
        if (!set || !ok)
            continue;
        set->ctClientDataSet1->Close();
        ok = set->ExecSQL(QStringLiteral("DELETE FROM ") + set->TableName + where);
    }
    TDnDataSet* record = document->JournalRecord;
    record->ctClientDataSet1->Close();
    if (ok)
        ok = record->ExecSQL(QStringLiteral("DELETE FROM ") + record->TableName + QStringLiteral(" WHERE ID_=") +
                             QString::number(id));
    if (!ok && ctx)
        ctx->MarkTransactionFailed();
    // FinishTransaction stands to the left of &&, so it runs even when ok is already false. The
    // other way round, a failed deletion would leave the transaction open.
    if (own)
        ok = ctx->FinishTransaction() && ok;
    if (ok) {
        // The row leaves the list without a change to send.
        TDnDataSet* list = Journal->MainDataSet;
        if (list->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateDefault)) {
            list->ctClientDataSet1->SetLogChanges(false);
            list->ctClientDataSet1->Delete();
            list->ctClientDataSet1->SetLogChanges(true);
        }
        ctDBGrid->SyncFromDataSet();
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Entries, printing, entering on the basis

void TJournalDocForm::cmdEntriesExecute()
{
    ApplicationEvents1Idle();
    const int id = CurrentId();
    if (!cmdEntries->isEnabled() || id <= 0)
        return;
    auto* entries = new TJournalEntries(Journal, id, true, false);
    entries->WindowName = MakeWindowName(objectName(), QStringLiteral("JURENTRIES"), QString::number(id));
    entries->SaveFormName = QStringLiteral("JURENTRIES_DOCUMENT");
    // The tests run from left to right, and the first that fails deletes the object: the entries
    // are not loaded, no window name comes back, or the form is not shown. The object is kept only
    // when the form is up, so the name has to be set before this line.
    if (!entries->Loaded || ActivateOpenWindow(QString(), QString(), QString(), QString(), entries->WindowName).isEmpty()
        || !entries->ShowForm())
        delete entries;
}

void TJournalDocForm::cmdDocOsnExecute()
{
    ApplicationEvents1Idle();
    const int id = CurrentId();
    if (!cmdDocOsn->isEnabled() || id <= 0)
        return;
    // The document lives only for this call. The route receives a plain pointer and must take over
    // what it needs before it returns.
    std::unique_ptr<TDocument> document(TDocument::CreateByKindId(nullptr, CurrentKindId(), id, true, false));
    if (document && document->Loaded)
        EnterDocumentOnBasis(document.get());
}

void TJournalDocForm::cmdPrintExecute()
{
    // In the interchange journal printing means the report of the document's kind, the same as the
    // report button gives.
    if (IsInterchangeJournal()) {
        cmdGetReportDIExecute(nullptr);
        return;
    }
    const int id = CurrentId();
    if (id <= 0)
        return;
    TPrintDocument printer;
    printer.Print(id, CurrentKindId(), JfInt(Journal->GetFieldValue(QStringLiteral("_IDHOPER_"))));
}

void TJournalDocForm::cmdPrintReestrExecute()
{
    if (!Journal)
        return;
    const int id = CurrentId();
    // Controls are switched off while the register works with the journal and switched on again on
    // both ways out; an exception that skipped this would leave the grid without updates.
    // Afterwards the cursor returns to the document that was current before.
    Journal->MainDataSet->SetControlsEnabled(false);
    try {
        PrintDocumentRegister(*Journal);
    } catch (...) {
        Journal->MainDataSet->SetControlsEnabled(true);
        throw;
    }
    Journal->MainDataSet->SetControlsEnabled(true);
    if (id > 0)
        Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true);
    ctDBGrid->SyncFromDataSet();
}

void TJournalDocForm::cmdPrintBuhSpravkaExecute()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    if (CurrentText(QStringLiteral("_ISPOST_")) != QLatin1String("1")) {
        ShowMessageBox(QStringLiteral("Печать справки возможна только по проведенному документу"), windowTitle(),
                       MB_ICONERROR);
        return;
    }
    // The posted flag has been read from the list row, so an unposted document is refused before
    // anything is loaded.
    std::unique_ptr<TDocument> document(TDocument::CreateByKindId(nullptr, CurrentKindId(), id, true, true));
    if (document && document->Loaded)
        document->PrintEntriesCertificate();
}

// ---------------------------------------------------------------------------------------------
// Filters

void TJournalDocForm::cmdFilterQuickExecute()
{
    // Filters the list to the rows that share the value of the selected cell. For the column
    // IDDESCR_IDKAG_ on a row with 15 in IDKAG_, the prefix is cut and the clause is
    // "(IDKAG_=15)"; a string value is quoted. An earlier quick filter is replaced, while kind,
    // legal entity and sector stay in force.
    cds::Field* field = ctDBGrid->SelectedField();
    if (!Journal || !field || CurrentId() <= 0)
        return;
    QString name = field->FieldName().toUpper();
    for (const QString& prefix : {QStringLiteral("IDCODE_"), QStringLiteral("IDDESCR_")})
        if (name.startsWith(prefix) && name.size() > prefix.size()) {
            name = name.mid(prefix.size());
            break;
        }
    // What is left of the name after the cut may match no field of the dataset. The filter then
    // stays as it was.
    cds::Field* source = Journal->MainDataSet->ctClientDataSet1->FindField(name);
    if (!source)
        return;
    const cds::Value value = source->AsValue();
    QString text;
    if (value.isNull())
        text = QStringLiteral("null");
    else if (source->DataType() == cds::FieldType::String)
        text = SqlText::Quote(DataLayer::ValueText(value));
    else
        text = DataLayer::ValueText(value);
    SetListFilter(QLatin1Char('(') + name + QLatin1Char('=') + text + QLatin1Char(')'));
}

namespace uJournalDocForm {

// The chooser of a legal entity or sector filter: "all" first, the console's book, "none" last;
// the chosen id, or -1 when cancelled.
int ChooseFilterValue(const QString& all, const QString& cachedSet, const QString& none, const QString& caption)
{
    // Each line carries its id after the "=", so the two fixed entries answer with -1 and -2 just
    // as an entry of the book answers with its own id, and BuildFilter can tell them apart.
    // Without a console or the book, the two fixed entries are still offered.
    QStringList lines{all};
    if (TAppConsole* console = AppConsole())
        if (TDnDataSet* book = console->DataSetByName(cachedSet))
            lines << book->GetValueList(QStringLiteral("_DESCR_"), QStringLiteral("(element_ <> 0)"), QStringLiteral("_ID_"));
    lines << none;
    const QString chosen = ReferenceServices()->ChooseValueFromList(lines, caption);
    return chosen.isEmpty() ? -1 : chosen.toInt();
}

}  // namespace uJournalDocForm

void TJournalDocForm::cmdGetURLExecute()
{
    if (!Journal)
        return;
    // The answer goes straight into the filter value, so a cancelled choice, which comes back as
    // -1, shows the documents of all legal entities.
    Journal->LegalEntityFilter =
        ChooseFilterValue(QStringLiteral("ВСЕ ЮРИДИЧЕСКИЕ ЛИЦА=-1"), QStringLiteral("URLDataSet"),
                          QStringLiteral("ЮР.ЛИЦА НЕ ОПРЕДЕЛЕНЫ=-2"), QStringLiteral("Выбрать юридическое лицо"));
    SetListFilter();
}

void TJournalDocForm::cmdGetUAExecute()
{
    if (!Journal)
        return;
    Journal->SectorFilter = ChooseFilterValue(QStringLiteral("ВСЕ СЕКТОРЫ=-1"), QStringLiteral("UADataSet"),
                                              QStringLiteral("СЕКТОР НЕ ОПРЕДЕЛЕН=-2"), QStringLiteral("Выбрать сектор"));
    SetListFilter();
}

// Without a clause SetListFilter puts just the fixed part in place. This drops a quick filter, a
// payment clause or the conditions of the filter form, while the chosen kind, legal entity and
// sector remain.
void TJournalDocForm::cmdClearFilterExecute()
{
    SetListFilter();
}

// ---------------------------------------------------------------------------------------------
// Payment control and fixed-asset usage

void TJournalDocForm::cmdCheckOplataExecute()
{
    if (!Journal || !cmdCheckOplata->isEnabled())
        return;
    if (ShowMessageBox(QStringLiteral("Проанализировать оплату документов?"), QStringLiteral("Контроль оплаты"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    RunPaymentControl(*Journal);
    ctDBGrid->SyncFromDataSet();
    ctDBGrid->viewport()->update();
}

void TJournalDocForm::cmdSetOplataExecute()
{
    if (!Journal || !cmdSetOplata->isEnabled())
        return;
    // The next payment state is worked out from the filter text in force, so the window keeps no
    // state of its own for it. A text left in the dataset while filtering is off does not count
    // and is passed on as empty. The new clause replaces the passing one, and SetListFilter adds
    // the fixed ones.
    const QString current = Journal->MainDataSet->ctClientDataSet1->Filtered()
                                ? Journal->MainDataSet->ctClientDataSet1->Filter()
                                : QString();
    SetListFilter(NextPaymentClause(current));
}

void TJournalDocForm::cmdCheckInDocumentExecute()
{
    if (cmdCheckInDocument->isEnabled())
        AnalyseAssetUsage(false);
}

// Without a current document the answer is true, that is, no objection. In warnMode a false makes
// cmdMakeActionsExecute give up the undoing of a posting, whereas cmdCheckInDocumentExecute does
// not use the result.
bool TJournalDocForm::AnalyseAssetUsage(bool warnMode)
{
    if (!Journal || CurrentId() <= 0)
        return true;
    return AnalyseAssetUsageOf(*Journal, warnMode);
}

// ---------------------------------------------------------------------------------------------
// Interchange documents

namespace uJournalDocForm {

// The report keys of the report engine with the parameters each is given.
enum class TDiParams { NoParty, PartyYear, PartyMonth, YearOnly, External, None };

// Decides by the report key which parameters RunInterchangeReport fills in. The keys are compared
// whole, so a new report has to be entered here; until then it falls to None and the command ends
// without running anything.
TDiParams DiParamsOf(const QString& key)
{
    static const QStringList noParty = {QStringLiteral("ОТЧЕТ.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА"),
                                        QStringLiteral("ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ")};
    static const QStringList partyYear = {
        QStringLiteral("ОТЧЕТ.ДИ_ФР_СМЕТА"),           QStringLiteral("ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ"),
        QStringLiteral("ОТЧЕТ.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"),  QStringLiteral("ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ"),
        QStringLiteral("ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ"), QStringLiteral("ОТЧЕТ.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ"),
        QStringLiteral("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО"), QStringLiteral("ОТЧЕТ.ДИ_КХ_РАСЧЕТ")};
    if (noParty.contains(key))
        return TDiParams::NoParty;
    if (partyYear.contains(key))
        return TDiParams::PartyYear;
    if (key == QStringLiteral("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ"))
        return TDiParams::PartyMonth;
    if (key == QStringLiteral("ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ"))
        return TDiParams::YearOnly;
    if (key == QStringLiteral("ОТЧЕТ.ДИ_ВНО"))
        return TDiParams::External;
    return TDiParams::None;
}

}  // namespace uJournalDocForm

// Holds the function that runs a report. It is one for all journal windows and can be replaced
// through the returned reference. On false RunInterchangeReport deletes the report; on true it
// lets go of the pointer, so a replacement that returns true takes on the duty of freeing the
// report.
std::function<bool(TDNReport&)>& TJournalDocForm::RunReportRoute()
{
    // The report runs with its parameter form (not in batch); a test may take the report over.
    static std::function<bool(TDNReport&)> route = [](TDNReport& report) {
        return report.Execute(MakeWindowName(QStringLiteral("REPORT"), report.ReportKey), false);
    };
    return route;
}

void TJournalDocForm::SetUpInterchange()
{
    TDnDataSet* kinds = DocumentKinds();
    // Here -500 is an id that matches no kind: if ДИ_ВНО is missing from the catalogue, the idle
    // handler finds no agreement with KindFilter and the button stays hidden.
    int vno = -500;
    if (kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ДИ_ВНО")), true))
        vno = JfInt(kinds->GetFieldValue(QStringLiteral("_ID_")));
    ctDnButtonCheckVNO->setProperty("Tag", vno);
    // An _ORGTYPE_ other than 0 gets the upload button, and 0 or an unset option gets the load
    // button, so one of the two directions is offered and not both.
    const bool subordinate = GeneralOption(QStringLiteral("_ORGTYPE_")).toInt() != 0;
    (subordinate ? ctDnButtonUpload : ctDnButtonLoad)->show();
    ctBitBtngetReportDI->show();
    ctDnButtonReportKind->show();
    if (TAppConsole* console = AppConsole()) {
        ctBitBtngetReportDI->setIcon(console->AppIcons.Icon(21));
        ctDnButtonUpload->setIcon(console->AppIcons.Icon(37));
        ctDnButtonLoad->setIcon(console->AppIcons.Icon(38));
        ctDnButtonCheckVNO->setIcon(console->AppIcons.Icon(39));
    }
    BuildReportKindMenu();
}

// Makes a hidden menu item for each print form and each document kind linked to it. The item's
// status tip holds the report key, which cmdGetReportDIExecute reads, and its Tag the kind's id,
// which cmdReportKindExecute compares. If one of the two references cannot be opened, the menu
// exists but stays empty.
void TJournalDocForm::BuildReportKindMenu()
{
    if (!ctPopupMenuReportKind) {
        ctPopupMenuReportKind = new QMenu(this);
        ctPopupMenuReportKind->setObjectName(QStringLiteral("ctPopupMenuReportKind"));
    }
    TDnDataSet forms(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"));
    if (!forms.IsReady)
        return;
    // The print forms of the interchange reports: keys that begin with "ОТЧЕТ.ДИ_" and go on (the
    // pattern's "_" matches any character, so each key is checked again below).
    forms.AddCondition(QStringLiteral("KIND_ like 'ОТЧЕТ.ДИ_%'"), true);
    if (!forms.Open() || forms.RecordCount() == 0)
        return;
    TDnDataSet links(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ"));
    if (!links.IsReady || !links.Open())
        return;
    forms.First();
    while (forms.Fetch()) {
        const QString key = JfText(forms.GetFieldValue(QStringLiteral("_KIND_")));
        // The prefix "ОТЧЕТ.ДИ_" has 9 characters, so a key of that length has nothing after it
        // and names no report.
        if (!key.startsWith(QStringLiteral("ОТЧЕТ.ДИ_")) || key.size() <= 9)
            continue;
        // One open set of links serves all the forms by being filtered anew for each: for the form
        // with id 12 the filter reads "OWNER_ =12".
        links.SetFilter(QStringLiteral("OWNER_ =") + QString::number(JfInt(forms.GetFieldValue(QStringLiteral("_ID_")))));
        links.First();
        // a form linked to a kind for ordinary and for budget accounting is offered once
        QSet<int> kindsOffered;
        while (links.Fetch()) {
            if (kindsOffered.contains(JfInt(links.GetFieldValue(QStringLiteral("_IDDOC_")))))
                continue;
            // A form linked to the kinds 7, 7 and 9 gets two items, with Tag 7 and Tag 9. The set
            // starts empty for each form, so another form linked to 7 still gets an item of its
            // own.
            kindsOffered.insert(JfInt(links.GetFieldValue(QStringLiteral("_IDDOC_"))));
            auto* item = ctPopupMenuReportKind->addAction(JfText(forms.GetFieldValue(QStringLiteral("_DESCR_"))));
            item->setToolTip(key);
            item->setStatusTip(key);
            item->setProperty("Tag", JfInt(links.GetFieldValue(QStringLiteral("_IDDOC_"))));
            item->setVisible(false);
            connect(item, &QAction::triggered, this, [this, item] { cmdGetReportDIExecute(item); });
        }
    }
}

// The menu holds the items of all kinds, and here those of the current document's kind are made
// visible and the rest hidden. Without a current document the kind is 0 and nothing is offered. In
// a window that is not visible the items are prepared but the menu does not open.
void TJournalDocForm::cmdReportKindExecute()
{
    if (!ctPopupMenuReportKind)
        return;
    const int kind = CurrentKindId();
    for (QAction* item : ctPopupMenuReportKind->actions())
        item->setVisible(kind > 0 && item->property("Tag").toInt() == kind);
    if (isVisible())
        ctPopupMenuReportKind->popup(ctDnButtonReportKind->mapToGlobal(QPoint(0, ctDnButtonReportKind->height())));
}

// An item of the kind menu brings its own report key and title. Without one, the key is derived
// from the document's kind: "ДИ_ФР_СМЕТА" gives "ОТЧЕТ.ДИ_ФР_СМЕТА", which is one of the keys
// DiParamsOf knows.
void TJournalDocForm::cmdGetReportDIExecute(QAction* item)
{
    if (item) {
        RunInterchangeReport(item->statusTip(), item->text());
        return;
    }
    const int kind = CurrentKindId();
    if (!LocateKind(kind))
        return;
    RunInterchangeReport(QStringLiteral("ОТЧЕТ.") + KindText(kind), KindTitle(kind));
}

// Fills a report's parameters from the current journal row and runs it. The external form goes
// through TVNOReport, the others through TDNReport and RunReportRoute. A key unknown to DiParamsOf
// ends the method before a report is created.
void TJournalDocForm::RunInterchangeReport(const QString& reportKey, const QString& title)
{
    const int id = CurrentId();
    if (!Journal || id <= 0)
        return;
    const TDiParams kind = DiParamsOf(reportKey);
    const QDate date = Journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    const int party = JfInt(Journal->GetFieldValue(QStringLiteral("_IDKAG_")));
    if (kind == TDiParams::None)
        return;
    if (kind == TDiParams::External) {
        if (ActivateOpenWindow(QStringLiteral("VNOREPORT"), QStringLiteral("0"), QString(), QString()).isEmpty())
            return;
        // The form is the highest idform_ among the document's rows. If the table is not ready or
        // the query fails, it stays 0; an empty result is converted from a null value.
        int form = 0;
        TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ВНО"));
        if (rows.IsReady && rows.ExecSQL(QStringLiteral("select max(idform_) as idform_ from ") + rows.TableName +
                                         QStringLiteral(" where connect_ = ") + QString::number(id)))
            form = JfInt(rows.ctClientDataSet1->IsEmpty() ? cds::Value()
                                                        : rows.ctClientDataSet1->Fields(0)->AsValue());
        // This report lives on the stack, so ShowForm has to be done with it by the time it
        // returns. Record and the title are filled in before that call, and both ends of the
        // period are the document's date.
        TVNOReport report(nullptr, id, form, QStringLiteral("REP9001"), reportKey);
        if (!report.Loaded)
            return;
        report.Record = {{QStringLiteral("BDATE_"), date},
                         {QStringLiteral("EDATE_"), date},
                         {QStringLiteral("IDKAG_"), party},
                         {QStringLiteral("IDFORM_"), form}};
        report.PrintTitle = QStringLiteral("Внешняя отчетность");
        report.ShowForm(1);
        return;
    }
    // Unlike the external report, this one is made on the heap, because it outlives the method
    // once it has been run. It is deleted here if it does not load, has no parameter set or is not
    // run.
    auto* report = new TDNReport(nullptr, reportKey, title, 0, false);
    report->SourceDocumentId = JfInt(Journal->GetFieldValue(QStringLiteral("_IDDOCOSN_")));
    if (!report->Loaded || !report->DataSet2) {
        delete report;
        ShowObjectNotAvailable(title.isEmpty() ? reportKey : title);
        return;
    }
    TDnDataSet* params = report->DataSet2;
    // The parameters are kept in one record, which is added when the set is empty and changed in
    // place when the report has brought one along.
    if (params->RecordCount() == 0)
        params->Insert();
    else
        params->Edit();
    switch (kind) {
    case TDiParams::NoParty:
        params->SetFieldValue(QStringLiteral("_IDPODVUCH_"), cds::Value(0));
        break;
    // The period ends on the document's date and begins with its year: a document of 17 May covers
    // 1 January to 17 May. PartyMonth begins on 1 May instead, and YearOnly takes the yearly
    // period without setting _IDKAG_.
    case TDiParams::PartyYear:
        params->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(party));
        params->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(date.year(), 1, 1)));
        params->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(date));
        break;
    case TDiParams::PartyMonth:
        params->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(party));
        params->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(date.year(), date.month(), 1)));
        params->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(date));
        break;
    case TDiParams::YearOnly:
        params->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(date.year(), 1, 1)));
        params->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(date));
        break;
    default:
        break;
    }
    // The record has to be posted before the run; until then the values sit in a record that is
    // still being edited.
    params->Post();
    if (!RunReportRoute()(*report))
        delete report;
}

void TJournalDocForm::cmdUploadDocExecute()
{
    ApplicationEvents1Idle();
    const int id = CurrentId();
    // The idle handler enables the upload only for a posted document, so this test also keeps
    // unposted ones from being written out.
    if (!cmdUploadDoc->isEnabled() || id <= 0)
        return;
    std::unique_ptr<TDocument> document(new TDocument(nullptr, QString(), id, false, false));
    TUpLoadDocument writer;
    // There are three outcomes: a success names the folder and the file, a failure shows the
    // writer's own text, and a cancelled choice is passed over in silence.
    if (writer.Upload(document.get()))
        ShowMessageBox(QStringLiteral("Документ успешно выгружен!\r\n") + writer.Folder + writer.FileName,
                       QStringLiteral("Выгрузка"), MB_ICONINFORMATION);
    else if (!writer.Cancelled)
        ShowMessageBox(QStringLiteral("В ходе загрузки произошла ошибка!\r\n") + writer.ErrorText,
                       QStringLiteral("Выгрузка"), MB_ICONERROR);
}

// The choice of a file can be replaced through this reference, for instance to load without a
// dialog. An empty name means that nothing was chosen, and the load then ends.
std::function<QString(QWidget*)>& TJournalDocForm::OpenFileRoute()
{
    static std::function<QString(QWidget*)> route = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Выбор файла"));
    };
    return route;
}

void TJournalDocForm::cmdLoadExecute()
{
    // The file is read as a document of the current row's kind, so the user has to stand on a
    // document of that kind first. With an empty list the command does nothing.
    const QString kind = KindText(CurrentKindId());
    if (kind.isEmpty())
        return;
    const QString file = OpenFileRoute()(this);
    if (file.isEmpty())
        return;
    TLoadDocument reader(Journal);
    if (!reader.LoadFromFile(file, kind) && !reader.Cancelled)
        ShowMessageBox(QStringLiteral("В ходе загрузки произошла ошибка\r\n") + reader.ErrorText,
                       QStringLiteral("Выгрузка"), MB_ICONERROR);
    // The list is re-read after a failure too. The refresh returns to the row that was current
    // before, so the loaded document has to be located after it; earlier the list would not yet
    // contain the new row.
    cmdRefreshExecute();
    if (reader.DocumentId > 0 && Journal)
        Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(reader.DocumentId), true);
}

void TJournalDocForm::cmdCheckVNOExecute()
{
    if (ActivateOpenWindow(QStringLiteral("VNOCheckForm"), QString(), QString(), QString()).isEmpty())
        return;
    // The window is opened for the _IDKAG_ of the current row; without a journal a null value is
    // converted in its place.
    TVNOCheckForm::Open(QStringLiteral("Контрольные соотношения форм внешней отчетности"),
                        JfInt(Journal ? Journal->GetFieldValue(QStringLiteral("_IDKAG_")) : cds::Value()));
}

// ---------------------------------------------------------------------------------------------
// Entering on the basis of another document

std::function<void(TDocument*)>& TJournalDocForm::EnterOnBasisRoute()
{
    // The route is empty until Register fills it, or until other code assigns one through this
    // reference.
    static std::function<void(TDocument*)> route;
    return route;
}

// The route is tested before the call, because calling an empty std::function throws. The document
// stays the caller's: it is passed on as a plain pointer and not freed here.
void TJournalDocForm::EnterDocumentOnBasis(TDocument* document)
{
    if (EnterOnBasisRoute())
        EnterOnBasisRoute()(document);
    else
        ShowObjectNotAvailable(QStringLiteral("Ввод на основании"));
}
