/*
 * Edits, in a grid window, the rows of a table that belong to the current record of a reference
 * book. The owner's id is read once at construction; it filters the data set and is stamped on
 * each added row. Writing posts the open row, saves through the grid form and judges success by
 * whether changes remain. The row commands test ctDataSet, which stays null when the owner has no
 * data or the table does not open. The currency variant opens its rows by date and, before
 * closing, carries the last one into the currency's record, so it depends on that order.
 */
#include "windows/elementforms/uDocNumeratorForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>

TDocNumeratorForm::TDocNumeratorForm(TReferenceCustom* owner, const QString& caption, const QString& windowName,
                                     const QString& saveFormName, const QString& tableKey, const QString& ownerColumn,
                                     const QString& orderKey)
    : TCustomMDIGridForm(owner, caption, -1, windowName, saveFormName, QString(), 0), FOwner(owner), FOwnerColumn(ownerColumn)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // An action's shortcut works only once the action is added to a widget, hence addAction. The
    // context limits Insert, Delete, F4 and F2 to this window and its children, so other open
    // windows can use the same keys.
    auto action = [this](const char* name, const QString& text, const QKeySequence& key, auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    cmdAdd = action("cmdAdd", QStringLiteral("Добавить"), QKeySequence(Qt::Key_Insert), [this] { cmdAddExecute(); });
    cmdEdit = action("cmdEdit", QStringLiteral("Изменить"), QKeySequence(Qt::Key_F4), [this] { cmdEditExecute(); });
    cmdDelete = action("cmdDelete", QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete), [this] { cmdDeleteExecute(); });
    cmdWrite = action("cmdWrite", QStringLiteral("Записать"), QKeySequence(Qt::Key_F2), [this] { cmdWriteExecute(); });
    cmdExit = action("cmdExit", QStringLiteral("Закрыть"), QKeySequence(), [this] { close(); });
    cmdColumnsSetup = action("cmdColumnsSetup", QStringLiteral("Настроить колонки"), QKeySequence(), [this] { SetupGridColumns(); });

    // The actions are created above this return, so they exist even in a window that ends up
    // without data.
    if (!owner || !owner->MainDataSet)
        return;
    // The id is fixed here: the window goes on showing this owner's rows even if the book moves to
    // another record.
    FOwnerId = owner->MainDataSet->GetFieldValue(QStringLiteral("_ID_")).toInt();
    ctDataSet = new TDnDataSet(this, tableKey, -1, true, false);
    if (!ctDataSet->IsReady) {
        delete ctDataSet;
        ctDataSet = nullptr;
        return;
    }
    // Condition and order are set before Open, so that they apply to the rows it fetches. An owner
    // column "IDCUR_" gives the key "_IDCUR_".
    ctDataSet->AddFieldCondition(QLatin1Char('_') + ownerColumn, cds::Value(qint64(FOwnerId)));
    if (!orderKey.isEmpty())
        ctDataSet->SetOrderBy(orderKey);
    ctDataSet->SetFetchAll(true);
    if (!ctDataSet->Open()) {
        delete ctDataSet;
        ctDataSet = nullptr;
        return;
    }
    SetGridDataSet(ctDataSet);
    ctDBGrid->SyncFromDataSet();
}

TDocNumeratorForm::~TDocNumeratorForm() = default;

// The form class must accept owner, caption, window name and layout name in that order; part
// serves both to find an open window and as the layout name.
template <class Form>
Form* TDocNumeratorForm::Open(TReferenceCustom* owner, const QString& formName, const QString& part, const QString& caption)
{
    const QString windowName = ActivateOpenWindow(formName, part, QString(), QString());
    if (windowName.isEmpty())
        return nullptr;  // already open: brought to the front
    auto* form = new Form(owner, caption, windowName, part);
    form->ShowInMainWindow();
    return form;
}

// The template's body lives in this source file, so each form class opened from elsewhere needs
// its own instantiation here; without it the program does not link.
template TDocNumeratorForm* TDocNumeratorForm::Open<TDocNumeratorForm>(TReferenceCustom*, const QString&, const QString&, const QString&);
template TCurCursForm* TDocNumeratorForm::Open<TCurCursForm>(TReferenceCustom*, const QString&, const QString&, const QString&);

// The owner's id is set at once, so the new row belongs to the same owner as the rows shown.
// FillNewRow comes after it and can add further defaults. The row is posted by a later write or
// close.
void TDocNumeratorForm::cmdAddExecute()
{
    if (!ctDataSet || ctDataSet->ctClientDataSet1->ReadOnly())
        return;
    ctDataSet->Insert();
    ctDataSet->SetFieldValue(QLatin1Char('_') + FOwnerColumn, cds::Value(qint64(FOwnerId)), true);
    FillNewRow();
    ctDBGrid->SyncFromDataSet();
}

void TDocNumeratorForm::cmdEditExecute()
{
    if (ctDataSet && !ctDataSet->ctClientDataSet1->ReadOnly() && !ctDataSet->ctClientDataSet1->IsEmpty())
        ctDataSet->Edit();
}

void TDocNumeratorForm::cmdDeleteExecute()
{
    if (!ctDataSet || ctDataSet->ctClientDataSet1->ReadOnly() || ctDataSet->ctClientDataSet1->IsEmpty())
        return;
    if (ShowMessageBox(QStringLiteral("Удалить информацию?"), QStringLiteral("Режим удаления"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    bool removed = false;
    try {
        removed = ctDataSet->MarkDeleted(QStringLiteral("1"), true);
    } catch (const std::exception&) {
        removed = false;
    }
    if (!removed)
        ShowMessageBox(QStringLiteral("Ошибка удаления информации!"), QStringLiteral("Режим удаления"), MB_ICONERROR);
    ctDBGrid->SyncFromDataSet();
}

// A row still being edited is posted first, otherwise its values would miss the write. The grid's
// write gives no result here, so success means that no changes are left; only then does RowsSaved
// run.
bool TDocNumeratorForm::cmdWriteExecute()
{
    if (!ctDataSet)
        return false;
    if (ctDataSet->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ctDataSet->Post();
    cmdCustomGridWriteExecute();
    const bool saved = !ctDataSet->HasChanges();
    if (saved)
        RowsSaved();
    return saved;
}

bool TDocNumeratorForm::FormCloseQuery()
{
    if (!TCustomMDIForm::FormCloseQuery())
        return false;
    // Unsaved rows are never dropped without a question.
    if (ctDataSet && ctDataSet->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ctDataSet->Post();
    // The row posted just above is now among the changes, so an unfinished row raises the question
    // too. Cancel keeps the window open, Yes closes it only after a successful write, and No drops
    // the changes.
    if (ctDataSet && ctDataSet->HasChanges()) {
        const int answer = AskSaveChanges(windowTitle());
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES && !cmdWriteExecute())
            return false;
        if (answer == IDNO)
            ctDataSet->CancelUpdates();
    }
    return true;
}

// The write command is enabled when the grid form's own one is, or when the data set holds unsaved
// changes.
void TDocNumeratorForm::ApplicationEvents1Idle()
{
    TCustomMDIGridForm::ApplicationEvents1Idle();
    if (cmdWrite && cmdCustomGridWrite)
        cmdWrite->setEnabled(cmdCustomGridWrite->isEnabled() || (ctDataSet && ctDataSet->HasChanges()));
}

// ---------------------------------------------------------------------------------------------

TCurCursForm::TCurCursForm(TReferenceCustom* owner, const QString& caption, const QString& windowName, const QString& saveFormName)
    : TDocNumeratorForm(owner, caption, windowName, saveFormName, QStringLiteral("П_РЕКВИЗИТЫ.ВАЛЮТА"), QStringLiteral("IDCUR_"),
                        QStringLiteral("_CURSDATE_"))
{
}

// A new rate starts with the currency's current _KRATN_, so it needs typing only when it differs.
void TCurCursForm::FillNewRow()
{
    if (FOwner && FOwner->MainDataSet)
        ctDataSet->SetFieldValue(QStringLiteral("_KRATN_"), FOwner->MainDataSet->GetFieldValue(QStringLiteral("_KRATN_")), true);
}

// The console's shared rates are read again after a save, so that their readers see the new rows.
// A console without that data set is passed over.
void TCurCursForm::RowsSaved()
{
    if (TAppConsole* console = AppConsole())
        if (TDnDataSet* rates = console->DataSetByName(QStringLiteral("CurCursDataSet")))
            rates->Refresh();
}

// Copies the newest rate, its date and _KRATN_ into the currency's record and tells whether
// anything changed. The record is only posted here, not saved.
bool TCurCursForm::TakeLatestRate()
{
    if (!ctDataSet || !FOwner || !FOwner->MainDataSet)
        return false;
    TDnDataSet* currency = FOwner->MainDataSet;
    if (ctDataSet->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ctDataSet->Post();
    // A currency without rates keeps what it has.
    if (ctDataSet->ctClientDataSet1->IsEmpty() || currency->ctClientDataSet1->ReadOnly())
        return false;
    // The rows were opened in order of _CURSDATE_, so the last carries the latest date: of rates
    // for 1, 5 and 9 March the one for 9 March is taken.
    ctDataSet->Last();
    const cds::Value rate = ctDataSet->GetFieldValue(QStringLiteral("_CURS_"));
    const cds::Value date = ctDataSet->GetFieldValue(QStringLiteral("_CURSDATE_"));
    // When rate and date already agree, the record is not put into edit, so closing the window
    // does not mark the currency as changed.
    if (currency->GetFieldValue(QStringLiteral("_CURS_")).toDouble() == rate.toDouble()
        && currency->GetFieldValue(QStringLiteral("_DATECURS_")).toDate() == date.toDate())
        return false;
    currency->Edit();
    currency->SetFieldValue(QStringLiteral("_CURS_"), rate, true);
    currency->SetFieldValue(QStringLiteral("_DATECURS_"), date, true);
    currency->SetFieldValue(QStringLiteral("_KRATN_"), ctDataSet->GetFieldValue(QStringLiteral("_KRATN_")), true);
    currency->Post();
    return true;
}

bool TCurCursForm::FormCloseQuery()
{
    // The result is not needed: false only says that the currency was left as it was, and closing
    // goes on either way.
    TakeLatestRate();
    return TDocNumeratorForm::FormCloseQuery();
}
