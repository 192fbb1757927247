/*
 * Edits the rows that one part of a reporting form keeps for one journal row. The owner report
 * supplies the journal row id and the part key, and the constructor opens the data set on that
 * pair, so reading, inserting and filling all work on the same slice of the table. Commands change
 * the rows through DataRows and then call SyncFromDataSet so that the grid follows.
 * cmdWriteExecute sends pending changes to the database, and the idle handler switches the
 * commands by edit state, pending changes and part key. Without an owner report DataRows stays
 * null and the row commands do nothing.
 */
#include "windows/extreports/uVNODataForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/vno/uVNOSettlementFill.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/journals/uInterchange.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// The one table behind the parts of the forms; CONNECT_ and FORMID_ tell whose rows they are.
const QString kFormData = QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ");

// The entries are compared as substrings, so "IDKAG_" also admits lookup columns such as
// IDCODE_IDKAG_ and IDDESCR_IDKAG_. A new column of form 125 has to be named here to be shown at
// all.
const QStringList& Names125()
{
    static const QStringList names = {
        QStringLiteral("IDKAG_"),  QStringLiteral("KVNR_"),    QStringLiteral("IDKORPPP_"), QStringLiteral("KOROKATO_"),
        QStringLiteral("KOREB_"),  QStringLiteral("IDPPP_"),   QStringLiteral("IDFKR_"),    QStringLiteral("IDKCSR_"),
        QStringLiteral("IDKVR_"),  QStringLiteral("IDKIF_"),   QStringLiteral("IDKD_"),     QStringLiteral("IDKOSGU_"),
        QStringLiteral("IDACCBS_"), QStringLiteral("SUMMDT_"), QStringLiteral("SUMMCT_"),   QStringLiteral("SUMNMDT_"),
        QStringLiteral("SUMNMCT_"), QStringLiteral("IDACCKS_"), QStringLiteral("IDKORKOGU_")};
    return names;
}

const QStringList& Names169()
{
    static const QStringList names = {QStringLiteral("IDKAG_"),  QStringLiteral("IDPPP_"),  QStringLiteral("IDFKR_"),
                                      QStringLiteral("IDKCSR_"), QStringLiteral("IDKVR_"),  QStringLiteral("IDKIF_"),
                                      QStringLiteral("IDKD_"),   QStringLiteral("IDKOSGU_"), QStringLiteral("IDACCBS_"),
                                      QStringLiteral("SUMZ_"),   QStringLiteral("SUMPZ_"),  QStringLiteral("YEAR_"),
                                      QStringLiteral("KAGNAME_"), QStringLiteral("REASON_")};
    return names;
}

const QStringList& Names725()
{
    static const QStringList names = {QStringLiteral("IDKAG_"),   QStringLiteral("KVNR_"),    QStringLiteral("IDKOSGU_"),
                                      QStringLiteral("IDACCBS_"), QStringLiteral("SUMMDT_"),  QStringLiteral("SUMMCT_"),
                                      QStringLiteral("SUMNMDT_"), QStringLiteral("SUMNMCT_"), QStringLiteral("IDACCKS_"),
                                      QStringLiteral("IDKORKOGU_")};
    return names;
}

void SetDataStatusText(const QString& text)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(text);
}

}  // namespace

// Works on names only, without a window or a data set. Part "125_2" given ID_, IDKAG_,
// IDCODE_IDKAG_ and IDKD_ returns IDKAG_ and IDCODE_IDKAG_: ID_ matches no entry of the list, and
// IDKD_ is hidden for that part. The order of fieldNames is kept, not the order of the list.
QStringList TVNODataForm::PartColumns(const QString& partKey, const QStringList& fieldNames)
{
    const QStringList* names = partKey.contains(QLatin1String("125"))   ? &Names125()
                               : partKey.contains(QLatin1String("169")) ? &Names169()
                               : partKey.contains(QLatin1String("725")) ? &Names725()
                                                                        : nullptr;
    // A key of no listed form, an empty one included, shows the fields unfiltered.
    if (!names)
        return fieldNames;
    // The income part shows no expense or source codes, the expense part no income or source
    // code, the source part no income or expense codes: neither their ids nor their lookups.
    QStringList hidden;
    if (partKey == QLatin1String("125_1"))
        hidden = {QStringLiteral("IDKIF_"), QStringLiteral("IDFKR_"), QStringLiteral("IDKCSR_"), QStringLiteral("IDKVR_")};
    else if (partKey == QLatin1String("125_2"))
        hidden = {QStringLiteral("IDKIF_"), QStringLiteral("IDKD_")};
    else if (partKey == QLatin1String("125_3"))
        hidden = {QStringLiteral("IDKD_"), QStringLiteral("IDFKR_"), QStringLiteral("IDKCSR_"), QStringLiteral("IDKVR_")};
    // A hidden code is matched whole or as the tail after an underscore, so IDKIF_ also takes
    // IDCODE_IDKIF_ with it.
    auto isHidden = [&hidden](const QString& field) {
        for (const QString& h : hidden)
            if (field == h || field.endsWith(QLatin1Char('_') + h))
                return true;
        return false;
    };
    QStringList shown;
    for (const QString& field : fieldNames) {
        if (isHidden(field))
            continue;
        // The search stops at the first match, so a field that contains two of the names is still
        // listed once.
        for (const QString& name : *names)
            if (field.contains(name)) {
                shown << field;
                break;
            }
    }
    return shown;
}

// The order of the steps matters: actions and button first, then the data set with its insert
// handler and conditions, then the saved settings, and the part's columns last, because they are
// built from the fields of the opened set.
TVNODataForm::TVNODataForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                           const QString& saveFormName, QWidget* parent)
    : TCustomMDIGridForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, saveFormName, 0, parent)
{
    // Gives null when the owner is no TVNOReport; the block that creates DataRows is then skipped.
    Report = qobject_cast<TVNOReport*>(ownerAggregate);
    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    cmdAddElement = AddWindowAction(ctActionManager, "cmdAddElement", QStringLiteral("Добавить строку"), QStringLiteral("Ins"), "ELTINSERT");
    cmdCopy = AddWindowAction(ctActionManager, "cmdCopy", QStringLiteral("Копировать строку"), QStringLiteral("F9"), "ELTCOPY");
    cmdDelete = AddWindowAction(ctActionManager, "cmdDelete", QStringLiteral("Удалить строку"), QString(), "ELTDELETE");
    cmdColumnsSetup = AddWindowAction(ctActionManager, "cmdColumnsSetup", QStringLiteral("Настроить колонки"), QString(), nullptr);
    cmdClear = AddWindowAction(ctActionManager, "cmdClear", QStringLiteral("Очистить таблицу"), QString(), nullptr);
    cmdWrite = AddWindowAction(ctActionManager, "cmdWrite", QStringLiteral("Записать"), QStringLiteral("F2"), nullptr);
    cmdClose = AddWindowAction(ctActionManager, "cmdClose", QStringLiteral("Закрыть"), QStringLiteral("Esc"), nullptr);
    cmdRefresh = AddWindowAction(ctActionManager, "cmdRefresh", QStringLiteral("Обновить"), QString(), "REFRESH");
    cmdAdd30404 = AddWindowAction(ctActionManager, "cmdAdd30404", QStringLiteral("Заполнить 304.04"), QString(), nullptr);
    // Stays off until an idle pass finds a part of form 125 in FormPartKey.
    cmdAdd30404->setEnabled(false);
    connect(cmdAddElement, &QAction::triggered, this, &TVNODataForm::cmdAddElementExecute);
    connect(cmdCopy, &QAction::triggered, this, &TVNODataForm::cmdCopyExecute);
    connect(cmdDelete, &QAction::triggered, this, &TVNODataForm::cmdDeleteExecute);
    connect(cmdColumnsSetup, &QAction::triggered, this, &TVNODataForm::cmdColumnsSetupExecute);
    connect(cmdClear, &QAction::triggered, this, &TVNODataForm::cmdClearExecute);
    connect(cmdWrite, &QAction::triggered, this, [this] { cmdWriteExecute(); });
    // Esc is the shortcut here, so the window must not close while a cell is being edited;
    // otherwise the close goes through the base window's own exit action.
    connect(cmdClose, &QAction::triggered, this, [this] {
        if (!ctDBGrid->IsEditing())
            cmdCustomGridExit->trigger();
    });
    connect(cmdRefresh, &QAction::triggered, this, &TVNODataForm::cmdRefreshExecute);
    connect(cmdAdd30404, &QAction::triggered, this, &TVNODataForm::cmdAdd30404Execute);
    QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    menu->addActions({cmdAddElement, cmdCopy, cmdDelete, cmdRefresh});
    menu->addSeparator();
    menu->addActions({cmdColumnsSetup, cmdClear, cmdAdd30404});
    menu->addSeparator();
    menu->addActions({cmdWrite, cmdClose});
    ctActionToolBar->addActions({cmdAddElement, cmdCopy, cmdDelete, cmdRefresh});
    ArrangeToolBars();

    ctDnButtonAdd30404 = new TDnButton(ctPanelBottom);
    ctDnButtonAdd30404->setObjectName(QStringLiteral("ctDnButtonAdd30404"));
    ctDnButtonAdd30404->setText(cmdAdd30404->text());
    ctDnButtonAdd30404->hide();
    // The button only forwards to the action, so a disabled cmdAdd30404 makes the click do
    // nothing. The button starts hidden and the idle handler shows it.
    connect(ctDnButtonAdd30404, &QPushButton::clicked, cmdAdd30404, &QAction::trigger);
    if (auto* bottom = qobject_cast<QBoxLayout*>(ctPanelBottom->layout()))
        bottom->insertWidget(0, ctDnButtonAdd30404);

    if (Report) {
        JournalRowId = Report->JournalRowId;
        FormPartKey = Report->property("FormKind").toString();
        DataRows = new TDnDataSet(this, kFormData, -1, true, false);
        if (DataRows->IsReady) {
            // Every new row belongs to the journal row and the part the window shows, however it is
            // added: by "Добавить строку" or by the grid itself (a row appended below the last one).
            auto defaults = std::move(DataRows->ctClientDataSet1->AfterInsert);
            // The handler installed by the data set is moved out and called first, so its defaults
            // stay in force and the two key fields written after it have the last word.
            DataRows->ctClientDataSet1->AfterInsert = [this, defaults = std::move(defaults)](cds::ClientDataSet& set) {
                if (defaults)
                    defaults(set);
                // The data layer takes a column name with an underscore in front: CONNECT_ is
                // addressed as "_CONNECT_".
                DataRows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(qint64(JournalRowId)));
                DataRows->SetFieldValue(QStringLiteral("_FORMID_"), cds::Value(FormPartKey));
            };
            // Both conditions have to stand before Open, or the rows of other journal rows and
            // parts would be read too. They use the same values the insert handler writes, so a
            // new row is found again on the next reading.
            DataRows->AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(qint64(JournalRowId)));
            DataRows->AddFieldCondition(QStringLiteral("_FORMID_"), cds::Value(FormPartKey));
            DataRows->Open();
            SetGridDataSet(DataRows);
        }
    }
    SetGridReadOnlyDesign(false);
    connect(ctDBGrid, &TDnDBGrid::EditButtonClicked, this, &TVNODataForm::ctDBGridEditButtonClick);
    if (!LoadFormSettings(saveFormName))
        FitToMainPanel();
    // Comes after the settings are loaded, so the columns of the part replace whatever columns the
    // grid had by then.
    ApplyPartColumns();
    ctDBGrid->SyncFromDataSet();
}

TVNODataForm::~TVNODataForm()
{
    // Runs before the base destructor, while the grid and the window state still exist to be
    // saved.
    SaveFormSettings(SaveFormName);
}

void TVNODataForm::ApplyPartColumns()
{
    if (!DataRows || !DataRows->ctClientDataSet1)
        return;
    QStringList fields;
    cds::ClientDataSet* set = DataRows->ctClientDataSet1;
    for (int i = 0; i < set->FieldCount(); ++i)
        fields << set->Fields(i)->FieldName();
    // The columns are rebuilt from nothing, so calling this again does not double them.
    ctDBGrid->ClearColumns();
    for (const QString& f : PartColumns(FormPartKey, fields))
        ctDBGrid->AddColumn(f, 0);
}

void TVNODataForm::cmdAddElementExecute()
{
    // A refused insert leaves the grid as it was. The new row gets its journal row and part from
    // the AfterInsert handler and is not posted here, so the user can go on filling it.
    if (!DataRows || !DataRows->Insert())
        return;
    ctDBGrid->SyncFromDataSet();
}

void TVNODataForm::cmdCopyExecute()
{
    if (!DataRows || DataRows->RecordCount() == 0)
        return;
    cds::ClientDataSet* set = DataRows->ctClientDataSet1;
    // The values are collected before Insert, because afterwards the current record is the new
    // empty row and no longer the one to copy.
    QList<QPair<QString, cds::Value>> values;
    for (int i = 0; i < set->FieldCount(); ++i) {
        cds::Field* f = set->Fields(i);
        // ID_ is left out so that the copy does not take the identity of its source, and lookup
        // fields are left out because only data fields hold values of their own. The key gets the
        // leading underscore SetFieldValue expects.
        if (f->Kind() == cds::FieldKind::Data && f->FieldName() != QLatin1String("ID_"))
            values.append({QLatin1Char('_') + f->FieldName(), f->AsValue()});
    }
    if (!DataRows->Insert())
        return;
    for (const auto& [key, value] : values)
        DataRows->SetFieldValue(key, value);
    DataRows->Post();
    ctDBGrid->SyncFromDataSet();
}

void TVNODataForm::cmdDeleteExecute()
{
    if (DataRows && DataRows->RecordCount() > 0)
        DataRows->MarkDeleted(QStringLiteral("1"), true);
    ctDBGrid->SyncFromDataSet();
}

void TVNODataForm::cmdClearExecute()
{
    if (!DataRows ||
        ShowMessageBox(QStringLiteral("Удалить все данные из таблицы?"), QStringLiteral("Предупреждение"),
                       MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // Row by row through the data layer: its rights and protocol hold, and a refusal keeps them.
    DataRows->ctClientDataSet1->First();
    // The loop relies on each successful MarkDeleted taking a row out of RecordCount. A refusal
    // returns false and ends it, with the remaining rows still in place.
    while (DataRows->RecordCount() > 0 && DataRows->MarkDeleted(QStringLiteral("1"), true)) {
    }
    // Runs after a refusal as well, so the rows already marked by then are written.
    cmdWriteExecute();
}

// With nothing pending the result is true and ApplyUpdates is not called, so callers can treat
// true as "the table holds what the grid shows".
bool TVNODataForm::cmdWriteExecute()
{
    if (!DataRows)
        return false;
    ApplicationEvents1Idle();
    // A refused write keeps the pending changes: the user corrects them and writes again.
    const bool ok = !DataRows->HasChanges() || DataRows->ApplyUpdates(false);
    ctDBGrid->SyncFromDataSet();
    // Run by hand so that the commands match the state left by the write at once, without waiting
    // for the event loop to become idle.
    ApplicationEvents1Idle();
    return ok;
}

void TVNODataForm::cmdRefreshExecute()
{
    // Rows are not read again over pending changes, which would lose what was typed.
    if (!DataRows || DataRows->HasChanges())
        return;
    DataRows->Refresh();
    ctDBGrid->SyncFromDataSet();
}

void TVNODataForm::cmdColumnsSetupExecute()
{
    SetupGridColumns();
    // The set of columns is fixed by the part, so it is built again after the setup dialog.
    ApplyPartColumns();
}

// The fill is given only the journal row id and the part key, not DataRows. That is why pending
// rows are written before it and the set is read again after it.
void TVNODataForm::cmdAdd30404Execute()
{
    if (!DataRows || !FormPartKey.contains(QLatin1String("125")))
        return;
    // What was typed goes first, so that nothing of it is lost.
    if (DataRows->HasChanges() && !cmdWriteExecute())
        return;
    TVNOSettlementFill fill;
    fill.JournalRowId = JournalRowId;
    fill.PartKey = FormPartKey;
    // The status text gets repainted during a long fill, while user input is held back so that no
    // click or key can start another command in the middle of it.
    fill.OnStatus = [](const QString& text) {
        SetDataStatusText(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The question is asked only when there are rows that could hold earlier data; an empty table
    // goes straight to the fill.
    if (DataRows->RecordCount() > 0)
        fill.ReplaceEarlier = ShowMessageBox(QStringLiteral("Удалить данные по счету 304.04?"), windowTitle(),
                                             MB_YESNO | MB_ICONQUESTION) == IDYES;
    else
        fill.ReplaceEarlier = false;
    const bool ok = fill.Run();
    SetDataStatusText(QString());
    // Done after a failed fill too, since the rows in memory date from before the run. The error
    // is shown last, over the grid already brought up to date.
    DataRows->Refresh();
    ctDBGrid->SyncFromDataSet();
    if (!ok)
        ShowMessageBox(fill.Error, windowTitle(), MB_ICONERROR);
}

void TVNODataForm::ctDBGridEditButtonClick()
{
    if (!DataRows || DataRows->RecordCount() == 0)
        return;
    cds::Field* field = ctDBGrid->SelectedField();
    const QString name = field ? field->FieldName() : QString();
    // Decided before the choice: the counterparty can be picked from its code column or its
    // description column, and both stand for IDKAG_.
    const bool counterparty = name == QLatin1String("IDCODE_IDKAG_") || name == QLatin1String("IDDESCR_IDKAG_");
    // The id is kept from before the dialog, because the choice overwrites it in the row and
    // TakeCounterparty needs both values.
    const int before = int(DataRows->GetFieldValue(QStringLiteral("_IDKAG_")).toInt());
    ChooseGridCellReference(ctDBGrid, DataRows, false);
    if (counterparty)
        TakeCounterparty(before);
}

void TVNODataForm::TakeCounterparty(int before)
{
    const int id = int(DataRows->GetFieldValue(QStringLiteral("_IDKAG_")).toInt());
    // Choosing the same counterparty again keeps codes the user corrected by hand, and an emptied
    // one brings nothing. With before 12, a row now holding 12 or 0 returns here, while 15 goes on
    // to read record 15.
    if (id == before || id == 0)
        return;
    // A short-lived set without an owner, closed when the method returns. When the reference
    // cannot be opened or lacks the id, the row keeps its former values.
    TDnDataSet kag(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    if (!kag.IsReady)
        return;
    kag.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)));
    if (!kag.Open() || kag.RecordCount() == 0)
        return;
    // The choice may have left the row posted, so it is put into edit state again before its
    // fields are set.
    DataRows->Edit();
    if (FormPartKey.contains(QLatin1String("125"))) {
        DataRows->SetFieldValue(QStringLiteral("_KVNR_"), kag.GetFieldValue(QStringLiteral("_OKPO_")));
        DataRows->SetFieldValue(QStringLiteral("_KOROKATO_"), kag.GetFieldValue(QStringLiteral("_OKATO_")));
    } else if (FormPartKey.contains(QLatin1String("169"))) {
        DataRows->SetFieldValue(QStringLiteral("_KAGNAME_"), kag.GetFieldValue(QStringLiteral("_DESCRPRNT_")));
    }
    DataRows->Post();
    ctDBGrid->SyncFromDataSet();
}

void TVNODataForm::ApplicationEvents1Idle()
{
    // The base pass comes first, because the write and close commands below copy the state it
    // gives to the base window's actions.
    TCustomMDIGridForm::ApplicationEvents1Idle();
    cmdWrite->setEnabled(cmdCustomGridWrite->isEnabled());
    cmdClose->setEnabled(cmdCustomGridExit->isEnabled());
    // Clearing and refreshing wait until pending changes are written; without a data set the
    // commands count as having nothing to write.
    const bool nothingToWrite = !DataRows || !DataRows->HasChanges();
    cmdClear->setEnabled(nothingToWrite);
    cmdRefresh->setEnabled(nothingToWrite);
    // Adding, copying and deleting would move or remove the row under an open cell editor.
    const bool rowCommands = !ctDBGrid->IsEditing();
    cmdDelete->setEnabled(rowCommands);
    cmdAddElement->setEnabled(rowCommands);
    cmdCopy->setEnabled(rowCommands);
    const bool fill = FormPartKey.contains(QLatin1String("125"));
    cmdAdd30404->setEnabled(fill);
    ctDnButtonAdd30404->setVisible(fill);
}

void TVNODataForm::Install()
{
    // The factory calls this with the owner from its parameters; that owner has to be a TVNOReport
    // for the window to get any rows.
    MDIFormFactory().Register(QStringLiteral("TVNODataForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TVNODataForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}
