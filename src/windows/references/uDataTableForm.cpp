/*
 * Builds a window over the raw rows of one table and drives three separate paths: editing, client
 * filtering and free queries. The constructor lays out the controls, takes the table key from the
 * owner's current row and opens the data set; if that fails the pointer stays null, and the
 * handlers that use it test for that. Edits wait in the client data set until they are written,
 * while a deletion goes straight to the database and is then mirrored in the window. Query results
 * fill a grid of their own and leave the table's rows alone. The idle handler derives the state of
 * the commands from the data set and the panel.
 */
#include "windows/references/uDataTableForm.h"

#include "core/data/uDataStorage.h"
#include "core/data/uDnCustomAggregate.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/references/uRawQuery.h"

#include <QAction>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace uDataTableForm {

const QString kDeleteTitle = QStringLiteral("Режим удаления");

// The action is added to the widget as well as parented to it, because a shortcut works only for
// an action that some widget holds. The context limits the key to this window and its children, so
// several open windows can each have their own F2 without making it ambiguous.
QAction* NewAction(QWidget* owner, const char* name, const QString& caption, const QKeySequence& key)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    return action;
}

}  // namespace uDataTableForm

using namespace uDataTableForm;

TDataTableForm::TDataTableForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                               const QString& saveFormName, QWidget* parent)
    : TCustomMDIGridForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, QString(), 0, parent)
{
    // The window deletes itself on closing, so a pointer to it must not be used after that; the
    // data set is its child and goes with it.
    setAttribute(Qt::WA_DeleteOnClose);
    ctBitBtnOK->hide();

    // The query panel above the grid, hidden at first.
    ctPanelFilter = new QWidget(ctPanelMain);
    ctPanelFilter->setObjectName(QStringLiteral("ctPanelFilter"));
    auto* filterRow = new QHBoxLayout(ctPanelFilter);
    filterRow->setContentsMargins(0, 0, 0, 0);
    ctEditFilter = new QLineEdit(ctPanelFilter);
    ctEditFilter->setObjectName(QStringLiteral("ctEditFilter"));
    ctDnButtonExecute = new TDnButton(ctPanelFilter);
    ctDnButtonExecute->setObjectName(QStringLiteral("ctDnButtonExecute"));
    ctDnButtonExecute->setText(QStringLiteral("Выполнить"));
    filterRow->addWidget(ctEditFilter, 1);
    filterRow->addWidget(ctDnButtonExecute);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    ctPageControl = new QTabWidget(ctPanelMain);
    ctPageControl->setObjectName(QStringLiteral("ctPageControl"));
    ctMemoSQLText1 = new QPlainTextEdit(QStringLiteral("select * from"), ctPageControl);
    ctMemoSQLText1->setObjectName(QStringLiteral("ctMemoSQLText1"));
    ctMemoSQLText2 = new QPlainTextEdit(ctPageControl);
    ctMemoSQLText2->setObjectName(QStringLiteral("ctMemoSQLText2"));
    for (QPlainTextEdit* memo : {ctMemoSQLText1, ctMemoSQLText2})
        memo->setFont(fixed);
    ctPageControl->addTab(ctMemoSQLText1, QStringLiteral("Запрос 1"));
    ctPageControl->addTab(ctMemoSQLText2, QStringLiteral("Запрос 2"));
    ctGridQuery = new QTableWidget(ctPanelMain);
    ctGridQuery->setObjectName(QStringLiteral("ctGridQuery"));
    // The cells only display query results; nothing typed here could reach the database.
    ctGridQuery->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ctSplitter = new QSplitter(Qt::Vertical, ctPanelMain);
    ctSplitter->setObjectName(QStringLiteral("ctSplitter"));
    ctSplitter->addWidget(ctPageControl);
    ctSplitter->addWidget(ctGridQuery);
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        // Positions 0 and 1 put the filter row first and the splitter under it, both ahead of what
        // the panel's layout already holds.
        main->insertWidget(0, ctPanelFilter);
        main->insertWidget(1, ctSplitter);
    }
    // The list type is spelled out because the two pointers have different classes and a plain
    // braced list would not compile.
    for (QWidget* w : std::initializer_list<QWidget*>{ctPanelFilter, ctSplitter})
        w->hide();

    // The bottom panel: the result line, "Записать" and "Закрыть"; a double click shows the query panel.
    ctLabelResult = new QLabel(ctPanelBottom);
    ctLabelResult->setObjectName(QStringLiteral("ctLabelResult"));
    ctLabelResult->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ctBitBtnWrite = new TDnButton(ctPanelBottom);
    ctBitBtnWrite->setObjectName(QStringLiteral("ctBitBtnWrite"));
    ctBitBtnWrite->setText(QStringLiteral("Записать"));
    ctBitBtnExit = new TDnButton(ctPanelBottom);
    ctBitBtnExit->setObjectName(QStringLiteral("ctBitBtnExit"));
    ctBitBtnExit->setText(QStringLiteral("Закрыть"));
    // A layout is created only when the panel has none, since a widget accepts just one.
    if (!ctPanelBottom->layout())
        new QHBoxLayout(ctPanelBottom);
    if (auto* bottom = qobject_cast<QBoxLayout*>(ctPanelBottom->layout())) {
        bottom->insertWidget(0, ctLabelResult, 1);
        bottom->addWidget(ctBitBtnWrite);
        bottom->addWidget(ctBitBtnExit);
    }
    if (ctBitBtnCancel)
        ctBitBtnCancel->hide();
    // The label covers part of the panel, so both are watched and a double click on either one
    // counts.
    ctPanelBottom->installEventFilter(this);
    ctLabelResult->installEventFilter(this);

    cmdWrite = NewAction(this, "cmdWrite", QStringLiteral("Записать"), QKeySequence(Qt::Key_F2));
    cmdExit = NewAction(this, "cmdExit", QStringLiteral("Закрыть"), QKeySequence());
    cmdExecute = NewAction(this, "cmdExecute", QStringLiteral("Выполнить"), QKeySequence(Qt::Key_F9));
    cmdDelete = NewAction(this, "cmdDelete", QStringLiteral("Удалить"), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    connect(cmdWrite, &QAction::triggered, this, &TDataTableForm::cmdWriteExecute);
    connect(cmdExit, &QAction::triggered, this, &QWidget::close);
    // The lambda drops the signal's "checked" argument, which would otherwise arrive as the filter
    // parameter. F9 thus leaves the choice between filter and query to the focus, while the button
    // beside the filter edit and Enter in that edit pass true and always mean the filter.
    connect(cmdExecute, &QAction::triggered, this, [this] { cmdExecuteExecute(); });
    connect(cmdDelete, &QAction::triggered, this, &TDataTableForm::cmdDeleteExecute);
    connect(ctBitBtnWrite, &QPushButton::clicked, cmdWrite, &QAction::trigger);
    connect(ctBitBtnExit, &QPushButton::clicked, cmdExit, &QAction::trigger);
    connect(ctDnButtonExecute, &QPushButton::clicked, this, [this] { cmdExecuteExecute(true); });
    connect(ctEditFilter, &QLineEdit::returnPressed, this, [this] { cmdExecuteExecute(true); });

    auto* owner = qobject_cast<TDnCustomAggregate*>(ownerAggregate);
    // Without an owner that has an open main data set there is no row to take a key from; the
    // window still opens, but without table rows.
    if (!owner || !owner->MainDataSet || !owner->MainDataSet->ctClientDataSet1->Active())
        return;
    TableKey = owner->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
    if (TableKey.isEmpty())
        return;
    // Every row of the table: no restriction by mode, date or user while it is read, and the
    // chart read from the database rather than from its copy.
    TAppConsole* console = AppConsole();
    const bool wasUnrestricted = console && console->NoRestrictionsOn;
    const bool wasSnapshot = console && console->ChartSnapshot;
    if (console) {
        console->NoRestrictionsOn = true;
        console->ChartSnapshot = false;
    }
    // Both flags belong to the console, which outlives this window, so the guard puts the previous
    // values back on each way out: a failed open, an exception or the normal end. They stay
    // changed until the constructor finishes, so the grid's first synchronisation still runs under
    // them.
    auto restore = qScopeGuard([&] {
        if (console) {
            console->NoRestrictionsOn = wasUnrestricted;
            console->ChartSnapshot = wasSnapshot;
        }
    });
    TableDataSet = new TDnDataSet(this, TableKey, -1, false, false);
    // A data set that is not ready or does not open is deleted at once and the pointer cleared, so
    // a non-null pointer after construction means an opened table.
    if (!TableDataSet->IsReady || !TableDataSet->Open()) {
        delete TableDataSet;
        TableDataSet = nullptr;
        return;
    }
    // The read-only state is copied from the owner once, here; a later change on the owner's side
    // does not reach this window. It goes to the data set and to the grid's design alike, so the
    // two agree.
    const bool readOnly = owner->MainDataSet->ctClientDataSet1->ReadOnly();
    TableDataSet->ctClientDataSet1->SetReadOnly(readOnly);
    SetGridReadOnlyDesign(readOnly);
    SetGridDataSet(TableDataSet);
    ctDBGrid->SyncFromDataSet();
    ApplicationEvents1Idle();
}

bool TDataTableForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == ctPanelBottom || watched == ctLabelResult) && event->type() == QEvent::MouseButtonDblClick) {
        ctPanelBottomDblClick();
        // The event is consumed, so a double click on the label does not travel on to the panel
        // and toggle the query panel a second time.
        return true;
    }
    return TCustomMDIGridForm::eventFilter(watched, event);
}

bool TDataTableForm::QueryPanelShown() const
{
    // This asks for the explicit hidden state rather than visibility, so the answer is also right
    // while the window itself is not yet on screen.
    return !ctPanelFilter->isHidden();
}

// Toggles the filter row and the splitter together, as the filter row alone stands for the state
// of both. Showing them returns to the first query tab and puts the cursor there, so that F9 then
// runs a query and not the filter.
void TDataTableForm::ctPanelBottomDblClick()
{
    const bool show = !QueryPanelShown();
    ctPanelFilter->setVisible(show);
    ctSplitter->setVisible(show);
    if (show) {
        ctPageControl->setCurrentIndex(0);
        ctMemoSQLText1->setFocus();
    }
}

void TDataTableForm::ApplicationEvents1Idle()
{
    TCustomMDIGridForm::ApplicationEvents1Idle();
    const bool changes = TableDataSet && TableDataSet->HasChanges();
    cmdWrite->setEnabled(changes);
    ctBitBtnWrite->setEnabled(changes);
    const bool hasId = TableDataSet && TableDataSet->ctClientDataSet1->FindField(QStringLiteral("ID_"));
    // Deleting is barred while edits are unsaved, because the deletion ends in a refresh or in a
    // merge of the change log, and either would take the pending edits out of the log. It also
    // needs an ID_ column, a writable set and at least one row, which the delete handler relies
    // on.
    cmdDelete->setEnabled(!changes && hasId && !TableDataSet->ctClientDataSet1->ReadOnly() && TableDataSet->RecordCount() > 0);
    cmdExecute->setEnabled(QueryPanelShown());
}

void TDataTableForm::cmdWriteExecute()
{
    if (!TableDataSet || !TableDataSet->HasChanges())
        return;
    // Refused records are listed one to a line. The commands are then re-evaluated, so writing
    // stays enabled if changes are still pending.
    if (!TableDataSet->ApplyUpdates(false) && !TableDataSet->RefusedRecords.isEmpty())
        ShowMessageBox(QStringLiteral("Изменения не записаны:\r\n") + TableDataSet->RefusedRecords.join(QStringLiteral("\r\n")),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
    ApplicationEvents1Idle();
}

void TDataTableForm::cmdExecuteExecute(bool filter)
{
    if (!QueryPanelShown())
        return;
    if (filter || ctEditFilter->hasFocus())
        ApplyClientFilter();
    else
        RunQuery();
}

void TDataTableForm::ApplyClientFilter()
{
    if (!TableDataSet)
        return;
    cds::ClientDataSet* rows = TableDataSet->ctClientDataSet1;
    const QString text = ctEditFilter->text().trimmed();
    // The old filter is switched off before its text is replaced, so the new text is not evaluated
    // halfway through. An empty text therefore simply leaves the filter off.
    rows->SetFiltered(false);
    rows->SetFilter(text);
    if (text.isEmpty())
        return;
    try {
        rows->SetFiltered(true);
    } catch (const std::exception& e) {
        // A filter the data set cannot read leaves every row shown.
        rows->SetFiltered(false);
        rows->SetFilter(QString());
        ShowMessageBox(QStringLiteral("Ошибка в условии отбора:\r\n") + QString::fromUtf8(e.what()), QStringLiteral("Ошибка"), MB_ICONERROR);
    }
    ctDBGrid->SyncFromDataSet();
}

void TDataTableForm::RunQuery()
{
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    // The right is checked at each run and not when the panel opens, so the panel can be shown to
    // any user but a query needs full rights.
    if (!console->HasFullRights()) {
        ShowMessageBox(QStringLiteral("Запросы выполняет только администратор!"), QStringLiteral("Контроль"), MB_ICONERROR);
        return;
    }
    auto* memo = ctPageControl->currentIndex() == 0 ? ctMemoSQLText1 : ctMemoSQLText2;
    const TRawQueryResult result = RunRawQuery(*console, memo->toPlainText());
    if (!result.Ok) {
        ShowMessageBox(result.Error, QStringLiteral("Ошибка"), MB_ICONERROR);
        return;
    }
    // Clearing removes the items and headers but keeps the old dimensions, so the column and row
    // counts are set next. They must precede the filling, because an item placed outside the
    // current size is not accepted. A failed query returns above and leaves the previous result on
    // display.
    ctGridQuery->clear();
    ctGridQuery->setColumnCount(int(result.Columns.size()));
    ctGridQuery->setHorizontalHeaderLabels(result.Columns);
    ctGridQuery->setRowCount(int(result.Rows.size()));
    for (int r = 0; r < int(result.Rows.size()); ++r)
        for (int c = 0; c < int(result.Rows[size_t(r)].size()); ++c)
            ctGridQuery->setItem(r, c, new QTableWidgetItem(result.Rows[size_t(r)][c]));
    ctLabelResult->setText(result.ResultLine());
}

void TDataTableForm::cmdDeleteExecute()
{
    // The state is recomputed first because the row, the pending edits or the row count may have
    // changed since the last idle pass. An enabled command then guarantees the conditions the code
    // below depends on.
    ApplicationEvents1Idle();
    if (!TableDataSet || !cmdDelete->isEnabled())
        return;
    if (ShowMessageBox(QStringLiteral("Удалить информацию?"), kDeleteTitle, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TAppConsole* console = AppConsole();
    cds::ClientDataSet* rows = TableDataSet->ctClientDataSet1;
    // The id is read while the cursor stands on the chosen row; the cursor must not move before
    // the local deletion further down, which removes the current row.
    const qint64 id = rows->FieldByName(QStringLiteral("ID_"))->AsInteger();
    // The row goes through the table's own connection, its id bound (Firebird) or written by the
    // data layer's quoting routine (dBASE).
    try {
        // The result tells whether this call opened the transaction. If it did not, finishing is
        // left to whoever opened it. If the finish fails, the method returns with the row still
        // displayed.
        const bool own = console->StartTransaction();
        if (TableDataSet->StorageKind == QLatin1String("INTERBASE"))
            console->Storage()->ExecSQLParams(QStringLiteral("DELETE FROM %1 WHERE ID_ = ?").arg(TableDataSet->TableName), {QVariant(id)});
        else
            console->Storage()->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ = %2").arg(TableDataSet->TableName, SqlText::Value(cds::Value(id))));
        if (own && !console->FinishTransaction())
            return;
    } catch (const std::exception& e) {
        // The transaction is marked as failed before it is finished, so that the finish does not
        // commit. The window's copy has not been touched yet and still shows the row.
        console->MarkTransactionFailed();
        console->FinishTransaction();
        ShowMessageBox(QStringLiteral("Запись не удалена:\r\n") + QString::fromUtf8(e.what()), QStringLiteral("Ошибка"), MB_ICONERROR);
        return;
    }
    // The count still includes the deleted row, since the window's copy has not changed yet. With
    // 2999 rows the table is reread without a question; with 3000 the user is asked, and only a
    // refusal takes the local branch.
    if (TableDataSet->RecordCount() >= 3000
        && ShowMessageBox(QStringLiteral("Обновить выборку?"), kDeleteTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // Only the window's copy loses the row; nothing is written back.
        const bool readOnly = rows->ReadOnly();
        rows->SetReadOnly(false);
        rows->Delete();
        // Merging the log makes the removal part of the base data. Otherwise it would remain a
        // pending change, and the next write would send a deletion for a row that is already gone.
        rows->MergeChangeLog();
        rows->SetReadOnly(readOnly);
    } else {
        TableDataSet->Refresh();
    }
    ctDBGrid->SyncFromDataSet();
    ApplicationEvents1Idle();
}

void TDataTableForm::Register()
{
    // The string is the key under which the factory finds this creator. The form shows itself
    // before it is returned, and the caller must not delete it, as it does so on closing.
    MDIFormFactory().Register(QStringLiteral("TDataTableForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TDataTableForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}
