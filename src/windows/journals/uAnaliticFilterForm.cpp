/*
 * Runs the dialog that edits the analytics filter of an accounting list window. The caption picks
 * the work table, and the table's key picks the column names, so one dialog serves two tables with
 * different columns. The constructor makes sure an opened table has a row and binds the account
 * and analytics frame to it. Applying saves that row and posts a notice to the owner window, which
 * reads the filter from the table; resetting saves a zeroed row and leaves the dialog open.
 */
#include "windows/journals/uAnaliticFilterForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "windows/journals/uAccountingListForm.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QVBoxLayout>

TSetFilterOnSubcontoForm::TSetFilterOnSubcontoForm(QWidget* ownerWindow, const QString& caption)
    : TCustomMDIForm(nullptr, caption, -1, QString(), QStringLiteral("SetFilterOnSubcontoForm"), QString(), 0),
      OwnerWindow(ownerWindow)
{
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    if (ControlBar1)
        ControlBar1->hide();
    TableKey = WorkTableKey(caption);
    WorkTable = new TDnDataSet(this, TableKey);
    // The frame edits an existing row, so an empty table first gets a zeroed one. A row left from
    // earlier use is kept, and the dialog then opens with those conditions.
    if (WorkTable->IsReady && WorkTable->Open() && WorkTable->ctClientDataSet1->IsEmpty()) {
        WorkTable->Insert();
        ZeroWorkRow();
        WorkTable->Post();
    }
    auto* main = new QVBoxLayout(ctPanelMain);
    ctAnalitFrameAccount = new TAnalitFrame(ctPanelMain);
    ctAnalitFrameAccount->setObjectName(QStringLiteral("ctAnalitFrameAccount"));
    main->addWidget(ctAnalitFrameAccount);
    QStringList analits;
    for (int n = 1; n <= 5; ++n)
        analits << AnalyticsColumn(TableKey, n);
    ctAnalitFrameAccount->SetDataSource(WorkTable, AccountColumn(TableKey), analits);
    Account = new TAccount(this);
    // Without a console or its chart of accounts the frame is not initialised and no account is
    // bound to it, though the dialog still opens.
    if (AppConsole() && AppConsole()->ChartOfAccounts()) {
        ctAnalitFrameAccount->Init(objectName());
        ctAnalitFrameAccount->BindAccount(Account);
        ctAnalitFrameAccount->SetAllowGroups(true);
    }

    auto* bottom = new QHBoxLayout(ctPanelBottom);
    bottom->setContentsMargins(8, 2, 3, 2);
    auto* list = new QObject(this);
    list->setObjectName(QStringLiteral("ActionList1"));
    // The button passes its click to the action, so a click and a shortcut run the same slot. The
    // reference b is the member pointer itself, which is how cmdBitBtnOK and its siblings get set.
    auto make = [this, list, bottom](const char* action, const char* button, const QString& caption, const QString& hint,
                                     TDnButton*& b) {
        auto* a = new QAction(caption, list);
        a->setObjectName(QString::fromLatin1(action));
        a->setToolTip(hint);
        b = new TDnButton(ctPanelBottom);
        b->setObjectName(QString::fromLatin1(button));
        b->setText(caption);
        b->setToolTip(hint);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        bottom->addWidget(b);
        return a;
    };
    cmdOk = make("cmdOk", "cmdBitBtnOK", QStringLiteral("Применить"), QStringLiteral("Установить фильтр"), cmdBitBtnOK);
    cmdExit = make("cmdExit", "cmdBitBtnCancel", QStringLiteral("Закрыть"), QStringLiteral("Закрыть"), cmdBitBtnCancel);
    bottom->addStretch();
    cmdReset = make("cmdReset", "cmdBitBtnReset", QStringLiteral("Сброс"), QStringLiteral("Очистить условия фильтрации"),
                    cmdBitBtnReset);
    cmdExit->setShortcut(QKeySequence(Qt::Key_Escape));
    cmdExit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action's parent is a plain QObject, so Escape works only once the action is added to a
    // widget; the context then limits it to this form and its children.
    addAction(cmdExit);
    connect(cmdOk, &QAction::triggered, this, &TSetFilterOnSubcontoForm::cmdOkExecute);
    connect(cmdExit, &QAction::triggered, this, &QWidget::close);
    connect(cmdReset, &QAction::triggered, this, &TSetFilterOnSubcontoForm::cmdResetExecute);
    if (!LoadFormSettings())
        FitToMainPanel();
}

TSetFilterOnSubcontoForm::~TSetFilterOnSubcontoForm()
{
    // Done runs while the frame still exists: Qt deletes the form's children later, in the base
    // destructor.
    ctAnalitFrameAccount->Done();
    SaveFormSettings();
}

QString TSetFilterOnSubcontoForm::WorkTableKey(const QString& caption)
{
    return caption.contains(QStringLiteral("регистра")) ? QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_БИ")
                                                         : QStringLiteral("РАБОЧАЯ.ФИЛЬТР_СУБКОНТО");
}

QString TSetFilterOnSubcontoForm::AccountColumn(const QString& tableKey)
{
    return tableKey == QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_БИ") ? QStringLiteral("IDACC_") : QStringLiteral("IDACCDT_");
}

QString TSetFilterOnSubcontoForm::AnalyticsColumn(const QString& tableKey, int n)
{
    // For n = 3 this gives IDANL3_ in the register's table and IDANL3DT_ in the other.
    return (tableKey == QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_БИ") ? QStringLiteral("IDANL%1_") : QStringLiteral("IDANL%1DT_")).arg(n);
}

void TSetFilterOnSubcontoForm::ZeroWorkRow()
{
    // Values are addressed with a leading underscore (_IDACCDT_, _IDANL1DT_), whereas
    // SetDataSource is given the bare column names.
    WorkTable->SetFieldValue(QLatin1Char('_') + AccountColumn(TableKey), cds::Value(0), true);
    for (int n = 1; n <= 5; ++n)
        WorkTable->SetFieldValue(QLatin1Char('_') + AnalyticsColumn(TableKey, n), cds::Value(0), true);
}

void TSetFilterOnSubcontoForm::cmdOkExecute()
{
    // The row is saved before the owner is told, because the owner takes the filter from the table
    // and not from this dialog.
    if (WorkTable->IsReady) {
        if (WorkTable->HasChanges(false))
            WorkTable->Post();
        WorkTable->ApplyUpdates();
    }
    // The QPointer is null here if the owner window was destroyed while the dialog was open.
    if (OwnerWindow)
        PostSubcontoFilterApply(OwnerWindow);
    close();
}

void TSetFilterOnSubcontoForm::cmdResetExecute()
{
    if (!WorkTable->IsReady || WorkTable->ctClientDataSet1->IsEmpty())
        return;
    WorkTable->Edit();
    ZeroWorkRow();
    WorkTable->Post();
    // The owner is not told of a reset, so its list keeps the filter in force until "Применить" is
    // pressed.
    WorkTable->ApplyUpdates();
    if (ctAnalitFrameAccount->ctAccountFrame)
        ctAnalitFrameAccount->ctAccountFrame->SyncToID(0);
    ctAnalitFrameAccount->UpdateAnalitControls();
}
