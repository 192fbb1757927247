/*
 * Shows the register of accounting totals in a grid with a side panel of analytics, monthly
 * turnovers and balances, and lets users with sufficient rights correct it.
 * InstallBookkeepingTotalsWindow registers how the totals object is created and shown; the form
 * then works on that object's dataset and deletes the object when it is destroyed. Cursor moves
 * only raise DetailsPending, and the idle handler refills the panel. The row editor works on the
 * same dataset as the grid, so its edits are pending changes there until cmdWriteExecute applies
 * them, and cancelling has to put the old values back.
 */
#include "windows/journals/uTotalsForm.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uImages.h"
#include "core/util/uWindowNames.h"
#include "windows/journals/uNewChartOpeningEntries.h"
#include "windows/references/uAnalitFrame.h"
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
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

namespace uTotalsForm {

// One key serves the read check before opening, the write check for corrections and the protocol
// rows.
const QString kRightsKey = QStringLiteral("РЕГИСТР.БУХИТОГИ");

// The columns the row editor can change, without the leading underscore that GetFieldValue and
// SetFieldValue expect; the editor adds it when it takes its snapshot.
QStringList EditableColumns()
{
    QStringList names{QStringLiteral("IDACC_"), QStringLiteral("SALDOB_")};
    for (int n = 1; n <= 5; ++n)
        names << QStringLiteral("IDANL%1_").arg(n);
    return names;
}

// Writes a protocol row through the session's protocol, or a protocol of its own.
void WriteProtocolRow(const QString& description)
{
    // Looks among the console's children for a protocol that is currently writing; if several are,
    // the last one found is used.
    TAppConsole* console = AppConsole();
    TCustomJournalProtocol* session = nullptr;
    if (console)
        for (TCustomJournalProtocol* p : console->findChildren<TCustomJournalProtocol*>())
            if (p->Writing)
                session = p;
    if (session) {
        session->LogEvent(ProtocolText::EventChange, kRightsKey, 14, 0, description, QStringLiteral("Бухгалтерские итоги"));
        return;
    }
    // With no session protocol a temporary one is opened for this single row, and the row is
    // skipped when it does not open.
    TJournalProtocol own(nullptr, false, false, true);
    if (own.IsOpened())
        own.LogEvent(ProtocolText::EventChange, kRightsKey, 14, 0, description, QStringLiteral("Бухгалтерские итоги"));
}

}  // namespace uTotalsForm

using namespace uTotalsForm;

void TBookkeepingTotalsForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TBookkeepingTotalsForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TBookkeepingTotalsForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName, p.FileName, p.Tag);
        form->ShowInMainWindow();
        return form;
    });
}

void InstallBookkeepingTotalsWindow()
{
    // The window class has to be known to the factory because Show below creates the form by that
    // name.
    TBookkeepingTotalsForm::Register();
    TObjectKind kind;
    kind.Create = [](const TOpenRequest& request) -> QObject* {
        Q_UNUSED(request);
        auto* totals = new TBookkeepingTotals(nullptr, true, false);
        // Show uses this name both to find an open window and to name the new one, which keeps the
        // register to a single window.
        totals->WindowName = QStringLiteral("REGBITOG");
        return totals;
    };
    // Returns true only when a new window was created. Activating a window that is already open
    // returns false, as do a failed load and a missing read right.
    kind.Show = [](QObject* object, const TOpenRequest& request) {
        auto* totals = qobject_cast<TBookkeepingTotals*>(object);
        if (!totals || !totals->Loaded)
            return false;
        if (IsMDIChildOpen(totals->WindowName)) {
            ActivateOpenWindow(totals->WindowName, QString(), QString(), QString());
            return false;
        }
        TReferenceServices* services = ReferenceServices();
        if (services && !services->CheckReadRight(kRightsKey))
            return false;
        return MDIFormFactory().CreateForm(QStringLiteral("TBookkeepingTotalsForm"), totals, QStringLiteral("Бухгалтерские итоги"),
                                           request.ImageIndex, totals->WindowName, QStringLiteral("BookkeepingTotalsForm"),
                                           QString()) != nullptr;
    };
    RegisterObjectKind(QStringLiteral("TBookkeepingTotals"), kind);
}

TBookkeepingTotalsForm::TBookkeepingTotalsForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                               const QString& windowName, const QString& saveFormName,
                                               const QString& fileName, int dnMDITag, QWidget* parent)
    : TAccountingListForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, fileName, dnMDITag, parent)
{
    // The cast gives null for any other kind of owner, so the rest of the form checks Totals
    // before using it.
    Totals = qobject_cast<TBookkeepingTotals*>(ownerAggregate);
    TReferenceServices* services = ReferenceServices();
    // Correcting takes both the write right for the register and full rights. When there are no
    // reference services to ask, correction is allowed.
    CorrectionAllowed = !services || (services->HasWriteRight(kRightsKey) && services->HasFullRights());

    SubcontoTableKey = QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_БИ");
    SubcontoAnyPosition = true;
    SetUpSidePanel(376);
    auto* side = new QVBoxLayout(ctPanelEntries);
    ctPanelDebet = new QFrame(ctPanelEntries);
    ctPanelDebet->setObjectName(QStringLiteral("ctPanelDebet"));
    ctPanelDebet->setFrameShape(QFrame::StyledPanel);
    auto* analytics = new QVBoxLayout(ctPanelDebet);
    ctStaticTextDTCaption = MakeText(ctPanelDebet, QStringLiteral("ctStaticTextDTCaption"), QStringLiteral(" Аналитика"), true);
    analytics->addWidget(ctStaticTextDTCaption);
    for (int n = 0; n < 5; ++n) {
        // Array indexes run from 0 to 4 while object names and captions run from 1 to 5. These
        // captions are the initial text; ShowRowDetails passes the labels on to be filled for the
        // current row.
        ctStaticTextDTSc[size_t(n)] =
            MakeText(ctPanelDebet, QStringLiteral("ctStaticTextDTSc%1").arg(n + 1), QStringLiteral("Аналитика %1").arg(n + 1));
        analytics->addWidget(ctStaticTextDTSc[size_t(n)]);
    }
    side->addWidget(ctPanelDebet);
    ctPanelOborot = new QFrame(ctPanelEntries);
    ctPanelOborot->setObjectName(QStringLiteral("ctPanelOborot"));
    ctPanelOborot->setFrameShape(QFrame::StyledPanel);
    auto* turnovers = new QGridLayout(ctPanelOborot);
    turnovers->addWidget(MakeText(ctPanelOborot, QStringLiteral("ctStaticTextOborotCaption"), QStringLiteral(" Обороты"), true), 0, 0, 1, 4);
    turnovers->addWidget(MakeText(ctPanelOborot, QStringLiteral("ctStaticTextOborotDebetHead"), QStringLiteral("Дебет")), 1, 1);
    turnovers->addWidget(MakeText(ctPanelOborot, QStringLiteral("ctStaticTextOborotCreditHead"), QStringLiteral("Кредит")), 1, 2);
    turnovers->addWidget(MakeText(ctPanelOborot, QStringLiteral("ctStaticTextSaldoHead"), QStringLiteral("Сальдо")), 1, 3);
    // Index 0 is the row above the months, where ShowRowDetails puts the opening balance. Month m
    // sits in grid row m + 2, so month 1 is in row 3 and month 12 in row 14. The balance of month
    // 12 is bold, like the opening one.
    for (int m = 0; m <= 12; ++m) {
        const bool bold = m == 0;
        if (m > 0)
            turnovers->addWidget(MakeText(ctPanelOborot, QStringLiteral("ctStaticTextOborotMonth%1").arg(m), QString::number(m)), m + 2, 0);
        ctStaticTextOborotDebet[size_t(m)] = MakeText(ctPanelOborot, QStringLiteral("ctStaticTextOborotDebet%1").arg(m), QString(), bold);
        ctStaticTextOborotCredit[size_t(m)] = MakeText(ctPanelOborot, QStringLiteral("ctStaticTextOborotCredit%1").arg(m), QString(), bold);
        ctStaticTextSaldo[size_t(m)] = MakeText(ctPanelOborot, QStringLiteral("ctStaticTextSaldo%1").arg(m), QString(), bold || m == 12);
        for (QLabel* l : {ctStaticTextOborotDebet[size_t(m)], ctStaticTextOborotCredit[size_t(m)], ctStaticTextSaldo[size_t(m)]})
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        turnovers->addWidget(ctStaticTextOborotDebet[size_t(m)], m + 2, 1);
        turnovers->addWidget(ctStaticTextOborotCredit[size_t(m)], m + 2, 2);
        turnovers->addWidget(ctStaticTextSaldo[size_t(m)], m + 2, 3);
    }
    side->addWidget(ctPanelOborot);
    side->addStretch();

    ctDBGrid->MarkerPainter = [](QPainter* painter, const QRect& rect, int) {
        const QPixmap pixmap = LoadGraphicsImage(QStringLiteral("ENUMERATOR"), true);
        if (!pixmap.isNull())
            painter->drawPixmap(rect.left() + 2, rect.top(), pixmap.scaled(16, 16, Qt::KeepAspectRatio));
    };

    TAppConsole* console = AppConsole();
    if (Totals && Totals->MainDataSet) {
        TDnDataSet* set = Totals->MainDataSet;
        // The sort fields and the lower bound on the period are set before Open is called below.
        set->SetIndexFields(QStringLiteral("_PERIOD_;IDACC_"));
        const QDate from = console ? console->UserOptionByKey(QStringLiteral("_BDATEBI_")).toDate() : QDate();
        // A date in 1900 or earlier counts as not set and adds no condition.
        if (from.isValid() && from.year() > 1900)
            set->AddFieldCondition(QStringLiteral("_PERIOD_"), cds::Value(from), QStringLiteral(">="), QStringLiteral("and"), false);
        if (!set->ctClientDataSet1->Active())
            set->Open();
        SetGridDataSet(set);
        if (console) {
            Totals->LegalEntityFilter = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFURL_")));
            Totals->SectorFilter = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFUA_")));
        }
        // An unset default becomes -1, the same value that LegalEntity() and Sector() give when
        // there are no totals.
        if (Totals->LegalEntityFilter == 0)
            Totals->LegalEntityFilter = -1;
        if (Totals->SectorFilter == 0)
            Totals->SectorFilter = -1;
        // Must follow the replacement of 0 above, so that the console gets the same value the form
        // filters by.
        if (console)
            console->JournalLegalEntityId = Totals->LegalEntityFilter;
        // Called once both filter values are final.
        SetClientFilter();
        // Only a flag is raised here. Moving quickly through many rows then costs one refill of
        // the panel at the next idle call instead of one per row.
        connect(set->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) { DetailsPending = true; });
    }
    if (!LoadFormSettings())
        FitToMainPanel();
    ctPanelBottom->setFixedHeight(30);
    // Labels beyond the deepest analytics level are hidden: with a level of 3, labels 4 and 5
    // disappear.
    const int maxLevel = MaxAnalyticsLevel();
    for (int n = 1; n <= 5; ++n)
        if (n > maxLevel)
            ctStaticTextDTSc[size_t(n - 1)]->hide();

    MakeSharedActions(QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6), QStringLiteral("Установка фильтра регистра"));
    cmdEdit = MakeAction("cmdEdit", QStringLiteral("Изменить"), QKeySequence(Qt::Key_F4), "");
    cmdNewSaldo = MakeAction("cmdNewSaldo", QStringLiteral("Перенос сальдо"), QKeySequence(Qt::CTRL | Qt::Key_F5), "");

    connect(cmdEdit, &QAction::triggered, this, &TBookkeepingTotalsForm::cmdEditExecute);
    connect(cmdWrite, &QAction::triggered, this, &TBookkeepingTotalsForm::cmdWriteExecute);
    // Removes every existing connection of the OK button, so a click runs cmdWriteExecute alone
    // and only once.
    disconnect(ctBitBtnOK, nullptr, nullptr, nullptr);
    connect(ctBitBtnOK, &QPushButton::clicked, this, &TBookkeepingTotalsForm::cmdWriteExecute);
    connect(cmdNewSaldo, &QAction::triggered, this, &TBookkeepingTotalsForm::cmdNewSaldoExecute);

    QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    menu->addAction(cmdRefresh);
    menu->addSeparator();
    menu->addActions({cmdSetSubconto, cmdClearSubconto});
    menu->addSeparator();
    menu->addActions({cmdFilter, cmdFilterQuick, cmdGetURL, cmdGetUA, cmdClearFilter, cmdSorting, cmdColumnsSetup});
    menu->addSeparator();
    menu->addActions({cmdFind, cmdFindNext, cmdFindCustom});
    menu->addSeparator();
    menu->addAction(cmdEdit);
    // Copies the finished menu, so an action has to be added to the menu above this line to appear
    // in the popup as well.
    TWindowServices::FillPopupMenu(ctPopupMenu, menu->actions());
    ctActionToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ctActionToolBar->addAction(cmdRefresh);
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdFind, cmdFindNext});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdFilter, cmdFilterQuick, cmdClearFilter});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdSetSubconto, cmdClearSubconto});
    ctActionToolBar->addSeparator();
    ctActionToolBar->addActions({cmdGetURL, cmdGetUA});
    ArrangeToolBars();

    // Only a user allowed to correct the register edits the grid and writes.
    SetGridReadOnlyDesign(!CorrectionAllowed);
    // Without the right to correct, the button is hidden altogether; otherwise it starts disabled
    // and the idle handler enables it when there are changes.
    ctBitBtnOK->setVisible(CorrectionAllowed);
    ctBitBtnOK->setEnabled(false);
    cmdEdit->setEnabled(CorrectionAllowed);
    // The flag is set by hand because the first row is shown without waiting for a cursor move;
    // the direct idle call then fills the panel and sets the action states.
    DetailsPending = true;
    ApplicationEvents1Idle();
}

// The form owns the totals object. The dataset's signals are disconnected first, because Qt would
// drop them only in the QObject destructor, after this body, and a cursor signal sent during the
// delete could still reach the form.
TBookkeepingTotalsForm::~TBookkeepingTotalsForm()
{
    SaveFormSettings();
    if (Totals) {
        if (Totals->MainDataSet)
            Totals->MainDataSet->ctClientDataSet1->disconnect(this);
        delete Totals.data();
    }
}

// Returns a reference, so an assignment through it changes the filter of the totals object itself.
// Without totals it refers to a static that starts at -1.
int& TBookkeepingTotalsForm::LegalEntity()
{
    static int none = -1;
    return Totals ? Totals->LegalEntityFilter : none;
}

int& TBookkeepingTotalsForm::Sector()
{
    static int none = -1;
    return Totals ? Totals->SectorFilter : none;
}

// Recomputes the action states on each idle call and does the panel refill that cursor moves have
// asked for.
void TBookkeepingTotalsForm::ApplicationEvents1Idle()
{
    TAccountingListForm::ApplicationEvents1Idle();
    // Idle calls can come before the actions exist; nothing below may run until then.
    if (!cmdWrite)
        return;
    // Read before EnableAllActions, so that call cannot influence the answer.
    const bool unsaved = cmdCustomGridWrite->isEnabled();
    EnableAllActions();
    cmdWrite->setEnabled(unsaved && CorrectionAllowed);
    ctBitBtnOK->setEnabled(unsaved && CorrectionAllowed);
    cmdEdit->setEnabled(CorrectionAllowed && !IsFindShown);
    // Runs after the enabling above, so what it disables during a search stays disabled.
    DisableActionsWhileFinding();
    if (DetailsPending)
        ShowRowDetails();
}

// Fills the analytics texts, the twelve months and the opening balance from the grid's current
// row. With an empty grid the account id is 0 and the figures are blanked, so nothing of an
// earlier row remains.
void TBookkeepingTotalsForm::ShowRowDetails()
{
    // Cleared before the early return, so an inactive dataset does not cause a new attempt on
    // every idle call.
    DetailsPending = false;
    if (!Totals || !GridDataSet || !GridDataSet->ctClientDataSet1->Active())
        return;
    cds::ClientDataSet* c = GridDataSet->ctClientDataSet1;
    const bool any = !c->IsEmpty();
    const int accountId = any ? RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_IDACC_"))) : 0;
    TAccount* account = Totals->Account;
    if (account) {
        // The account is switched to the row's account before the texts are requested, since
        // ShowAnalyticsTexts below works with this same object.
        account->SetAccountId(accountId);
        account->CreateSubcontoReferences(accountId, objectName());
    }
    // Zero-initialised: a row without an account passes five zero ids.
    std::array<int, 5> values{};
    for (int n = 0; n < 5; ++n)
        if (accountId)
            values[size_t(n)] = RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_IDANL%1_").arg(n + 1)));
    ShowAnalyticsTexts(account, accountId, values, ctStaticTextDTSc);
    // The display format of the first debit turnover is used for all figures of the panel. If that
    // field is missing, is not a Float or has no format, cds::FormatFloat is used instead.
    cds::Field* first = c->FindField(u"OBDT1_");
    const bool numeric = first && first->DataType() == cds::FieldType::Float;
    auto format = [first, numeric](double value) {
        if (numeric && !first->displayFormat.isEmpty())
            return cds::FormatNumber(value, first->displayFormat);
        return cds::FormatFloat(value);
    };
    for (int m = 1; m <= 12; ++m) {
        ctStaticTextOborotDebet[size_t(m)]->setText(any ? format(GridDataSet->GetFieldValue(QStringLiteral("_OBDT%1_").arg(m)).toDouble()) : QString());
        ctStaticTextOborotCredit[size_t(m)]->setText(any ? format(GridDataSet->GetFieldValue(QStringLiteral("_OBCT%1_").arg(m)).toDouble()) : QString());
        // Turnovers are read from their columns, but the balance at the end of a month is
        // calculated for each m by TotalsBalanceAtMonth.
        ctStaticTextSaldo[size_t(m)]->setText(any ? format(TotalsBalanceAtMonth(Totals, GridDataSet, m)) : QString());
    }
    // The opening balance goes to index 0, the row above month 1.
    ctStaticTextSaldo[0]->setText(any ? format(GridDataSet->GetFieldValue(QStringLiteral("_SALDOB_")).toDouble()) : QString());
}

// Sorts the dataset by the clicked column, then brings the grid in line with the new order and
// passes the click on to ctDBGridTitleClick.
void TBookkeepingTotalsForm::SortByColumn(int index)
{
    cds::Field* f = ctDBGrid->FieldOfIndex(index);
    if (!f || !GridDataSet)
        return;
    const QString name = f->FieldName().toUpper();
    // The period is sorted together with the account, as when the form opens, so rows of one
    // period stay ordered. Other columns sort by the column that IdColumnOf returns for them, with
    // the underscore put in front.
    GridDataSet->SetIndexFields(name == QLatin1String("PERIOD_") ? QStringLiteral("_PERIOD_;IDACC_")
                                                                 : QLatin1Char('_') + IdColumnOf(name));
    ctDBGrid->SyncFromDataSet();
    ctDBGridTitleClick(index);
}

void TBookkeepingTotalsForm::cmdRefreshExecute()
{
    RereadKeepingRow();
    // Set by hand because the values may have changed even when the cursor ends on the same row.
    DetailsPending = true;
}

bool TBookkeepingTotalsForm::SubcontoFilterRecord() const
{
    // A register row has one account and one set of analytics, so a single side is checked, unlike
    // an entry with its debit and credit; %1 stands for the analytic's number.
    return SubcontoSideAdmits(QStringLiteral("IDACC_"), QStringLiteral("IDANL%1_"));
}

// Opens the editor for the current row. The window name is built from the form's own name, so each
// totals window has one editor at most and a second call activates it.
void TBookkeepingTotalsForm::cmdEditExecute()
{
    if (!CorrectionAllowed || !GridDataSet || GridDataSet->ctClientDataSet1->IsEmpty())
        return;
    const QString name = MakeWindowName(objectName(), QStringLiteral("00"));
    if (IsMDIChildOpen(name)) {
        ActivateOpenWindow(objectName(), QStringLiteral("00"), QString(), QString());
        return;
    }
    auto* editor = new TBookkeepingTotalsEditForm(this, name);
    // The editor deletes itself when closed; no pointer to it is kept here.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->ShowInMainWindow();
}

QStringList TBookkeepingTotalsForm::ChangeDescription() const
{
    return DeltaChangeLines(GridDataSet);
}

// Writes the pending corrections and records them in the protocol. Returns false when there is no
// dataset, no right to correct, or the update fails.
bool TBookkeepingTotalsForm::cmdWriteExecute()
{
    if (!GridDataSet)
        return false;
    // Checked here as well as in the action states, so the rule also holds when the method is
    // called directly.
    if (!CorrectionAllowed) {
        ShowMessageBoxStr(QStringLiteral("Вы не имеете прав изменения информации!"), QStringLiteral("Контроль прав доступа"),
                          MB_ICONERROR);
        return false;
    }
    // Posting comes first so that a row still being edited is included in both the change list and
    // the update.
    if (GridDataSet->HasChanges(false) && !GridDataSet->HasChanges(true))
        GridDataSet->Post();
    // The list describes pending changes, so it has to be taken before ApplyUpdates. The protocol
    // row is written only after the update has succeeded, and only if there was something to list.
    const QStringList changes = ChangeDescription();
    if (!GridDataSet->ApplyUpdates(false))
        return false;
    if (!changes.isEmpty())
        WriteProtocolRow(QStringLiteral("Корректировка бухгалтерских итогов:\r\n") + changes.join(QStringLiteral("\r\n")));
    DetailsPending = true;
    return true;
}

void TBookkeepingTotalsForm::cmdNewSaldoExecute()
{
    if (!Totals || !GridDataSet)
        return;
    // An id of 0 marks an empty grid, and the search for the old row is then skipped.
    const int id = GridDataSet->ctClientDataSet1->IsEmpty() ? 0 : GridDataSet->GetCurrentId();
    // Controls are disabled while the opening entries are built and the row is found again, so the
    // grid does not follow the cursor in between.
    GridDataSet->ctClientDataSet1->DisableControls();
    BuildNewChartOpeningEntries(Totals);
    if (id > 0)
        GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id));
    GridDataSet->ctClientDataSet1->EnableControls();
}

// ---------------------------------------------------------------------------------------------
// The row editor

TBookkeepingTotalsEditForm::TBookkeepingTotalsEditForm(TBookkeepingTotalsForm* owner, const QString& windowName)
    : TCustomMDIForm(nullptr, QStringLiteral("Редактирование"), -1, windowName, QStringLiteral("BookkeepingTotalsEditForm"),
                     QString(), 0),
      OwnerForm(owner)
{
    if (ControlBar1)
        ControlBar1->hide();
    // The editor uses the grid's dataset directly and keeps no copy of the row.
    TDnDataSet* set = owner ? owner->GridDataSet : nullptr;
    if (set) {
        // Everything needed for cancelling is recorded before any control can change the row: its
        // id, whether the dataset already had pending changes, and the seven editable values.
        RowId = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
        FHadChanges = set->HasChanges(false);
        for (const QString& column : EditableColumns())
            FSnapshot << std::make_pair(QLatin1Char('_') + column, set->GetFieldValue(QLatin1Char('_') + column));
    }
    auto* main = new QVBoxLayout(ctPanelMain);
    ctAnalitFrameAccount = new TAnalitFrame(ctPanelMain);
    ctAnalitFrameAccount->setObjectName(QStringLiteral("ctAnalitFrameAccount"));
    main->addWidget(ctAnalitFrameAccount);
    QStringList analits;
    for (int n = 1; n <= 5; ++n)
        analits << QStringLiteral("IDANL%1_").arg(n);
    // The frame is bound to the columns of the shared dataset, so account and analytics choices
    // belong to the grid's row and are undone in closeEvent.
    if (set)
        ctAnalitFrameAccount->SetDataSource(set, QStringLiteral("IDACC_"), analits);
    Account = new TAccount(this);
    if (AppConsole() && AppConsole()->ChartOfAccounts()) {
        ctAnalitFrameAccount->Init(objectName());
        ctAnalitFrameAccount->BindAccount(Account);
        ctAnalitFrameAccount->SetAllowGroups(true);
    }
    auto* saldo = new QHBoxLayout();
    saldo->addWidget(new QLabel(QStringLiteral("Сальдо на начало:"), ctPanelMain));
    ctDBEditSaldoB = new QLineEdit(ctPanelMain);
    ctDBEditSaldoB->setObjectName(QStringLiteral("ctDBEditSaldoB"));
    if (set)
        ctDBEditSaldoB->setText(DataLayer::ValueText(set->GetFieldValue(QStringLiteral("_SALDOB_"))));
    // Writes the opening balance when the field is left. setText clears the modified flag, so only
    // text typed by the user gets through, and a repeated signal after a successful write does
    // nothing.
    connect(ctDBEditSaldoB, &QLineEdit::editingFinished, this, [this] {
        TDnDataSet* s = OwnerForm ? OwnerForm->GridDataSet : nullptr;
        if (!s || !ctDBEditSaldoB->isModified())
            return;
        bool ok = false;
        const double value = ctDBEditSaldoB->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            return;
        s->Edit();
        s->SetFieldValue(QStringLiteral("_SALDOB_"), cds::Value(value));
        s->Post();
        ctDBEditSaldoB->setModified(false);
    });
    saldo->addWidget(ctDBEditSaldoB);
    main->addLayout(saldo);
    auto* bottom = new QHBoxLayout(ctPanelBottom);
    auto* list = new QObject(this);
    list->setObjectName(QStringLiteral("ActionList1"));
    cmdBitBtnOK = new TDnButton(ctPanelBottom);
    cmdBitBtnOK->setObjectName(QStringLiteral("cmdBitBtnOK"));
    cmdBitBtnOK->setText(QStringLiteral("Применить"));
    cmdBitBtnOK->setToolTip(QStringLiteral("Установить фильтр"));
    cmdBitBtnCancel = new TDnButton(ctPanelBottom);
    cmdBitBtnCancel->setObjectName(QStringLiteral("cmdBitBtnCancel"));
    cmdBitBtnCancel->setText(QStringLiteral("Отменить"));
    cmdBitBtnCancel->setToolTip(QStringLiteral("Отменить установку фильтра"));
    bottom->addWidget(cmdBitBtnOK);
    bottom->addWidget(cmdBitBtnCancel);
    bottom->addStretch();
    auto* esc = new QAction(list);
    esc->setObjectName(QStringLiteral("cmdExit"));
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape works only while the focus is inside this editor, so it does not close the editor
    // from another window.
    esc->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(esc);
    connect(esc, &QAction::triggered, this, &TBookkeepingTotalsEditForm::cmdExitExecute);
    connect(cmdBitBtnOK, &QPushButton::clicked, this, &TBookkeepingTotalsEditForm::cmdOkExecute);
    connect(cmdBitBtnCancel, &QPushButton::clicked, this, &TBookkeepingTotalsEditForm::cmdExitExecute);
    if (!LoadFormSettings())
        FitToMainPanel();
}

TBookkeepingTotalsEditForm::~TBookkeepingTotalsEditForm()
{
    // The frame is still alive here, since Qt deletes child widgets only in the base destructor.
    ctAnalitFrameAccount->Done();
    SaveFormSettings();
}

// The editor belongs to one row. When the grid moves to another row or its dataset is gone, it
// closes as if cancelled; FClosing stops this once closing has begun.
void TBookkeepingTotalsEditForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    TDnDataSet* set = OwnerForm ? OwnerForm->GridDataSet : nullptr;
    if (!FClosing && (!set || RefIdOf(set->GetFieldValue(QStringLiteral("_ID_"))) != RowId))
        cmdExitExecute();
}

void TBookkeepingTotalsEditForm::cmdOkExecute()
{
    // Raised by hand so that a balance typed just before is written even if the field never lost
    // the focus; an unmodified field is ignored by the handler.
    ctDBEditSaldoB->editingFinished();
    // Must be set before close(), because closeEvent reads it to decide whether to restore the
    // row.
    Accepted = true;
    close();
}

void TBookkeepingTotalsEditForm::cmdExitExecute()
{
    Accepted = false;
    close();
}

// The base class decides first whether the window may close. After that the restoring runs at most
// once, guarded by FClosing.
void TBookkeepingTotalsEditForm::closeEvent(QCloseEvent* e)
{
    TCustomMDIForm::closeEvent(e);
    if (!e->isAccepted() || FClosing)
        return;
    FClosing = true;
    TDnDataSet* set = OwnerForm ? OwnerForm->GridDataSet : nullptr;
    // Accepted edits simply stay in the dataset as pending changes, to be applied later by the
    // owner's cmdWriteExecute.
    if (Accepted || !set)
        return;
    // Only what the editor changed goes back: earlier edits of the grid stay.
    if (!FHadChanges) {
        // CancelUpdates drops all pending changes of the dataset, which is right only because
        // there were none when the editor opened.
        set->CancelUpdates();
    } else if (set->LocateRecord(QStringLiteral("_ID_"), cds::Value(RowId))) {
        // The dataset already held changes, so only this row's snapshot is restored. If another
        // row had a corrected balance before the editor opened, that correction survives the
        // cancel.
        bool differs = false;
        for (const auto& [key, value] : FSnapshot)
            differs = differs || !(set->GetFieldValue(key) == value);
        // An unchanged row is not put into edit mode, so cancelling without any edits posts
        // nothing.
        if (differs) {
            set->Edit();
            for (const auto& [key, value] : FSnapshot)
                set->SetFieldValue(key, value, true);
            set->Post();
        }
    }
    // Cancelling may have moved the cursor, so the grid is put back on the edited row and the
    // owner is told to refill its panel.
    set->LocateRecord(QStringLiteral("_ID_"), cds::Value(RowId));
    if (OwnerForm)
        OwnerForm->DetailsPending = true;
}
