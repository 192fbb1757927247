// The list of the reference-book window: its rows read for the current group (or all of them in
// list mode), the current row's state and icon, the group tree (a group chosen or found, rows and
// folders dragged onto it), the sort order of a clicked column and the columns fitted to their
// contents.

#include "windows/references/uReferenceForm.h"

#include "windows/references/uRefFormCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefFilterPanel.h"
#include "windows/references/uRefListFilters.h"
#include "windows/references/uRefTreeMove.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/DBSTreeView.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QDate>

using namespace RefFormCommon;

// ---------------------------------------------------------------------------------------------
// The list

void TReferenceForm::RebuildList()
{
    // FRebuilding stops a nested call, and it also makes ctListDataSourceDataChange ignore the row
    // changes caused by reopening. Both ways out below must clear it and enable the controls
    // again, or the list would stop responding.
    if (!Book || !Book->MainDataSet || FRebuilding)
        return;
    FRebuilding = true;
    TDnDataSet* set = Book->MainDataSet;
    set->SetControlsEnabled(false);
    try {
        // Conditions accumulate through AddCondition, so those of the previous reading are dropped
        // first.
        set->Condition.clear();
        const QString key = Key(Book);
        const bool fio = UserOption(QStringLiteral("_ISKRONFIO_")) == QLatin1String("1");
        // Outside list mode the usual order is by element_, then lvl_, then code_, which puts
        // folders (element_ 0) ahead of elements and higher levels ahead of lower ones. For the
        // payroll cards the user option replaces the code with the description.
        if (IsChart())
            Book->SetIndexFields(QStringLiteral("_nobalance_;code_"));
        else if (key == QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"))
            Book->SetIndexFields(ListMode() ? (fio ? QStringLiteral("_descr_") : QStringLiteral("_code_"))
                                            : (fio ? QStringLiteral("_element_; lvl_; descr_") : QStringLiteral("_element_; lvl_; code_")));
        else
            Book->SetIndexFields(ListMode() ? QStringLiteral("_code_") : QStringLiteral("_element_; lvl_; code_"));
        // The current id has to be read before Open replaces the rows. It is sought again in list
        // mode only, since in group mode the rows belong to the chosen group.
        const int remembered = set->ctClientDataSet1->Active() ? set->GetCurrentId(false) : 0;
        if (!ListMode())
            Book->AddCondition(QStringLiteral("(parent_= ") + QString::number(CurrentGroupID) + QLatin1Char(')'));
        // The selection of the panel's filter row.
        RefListFilters::TContractPeriod period;
        bool validContracts = false;
        if (FilterPanel) {
            for (const QString& c : RefListFilters::PanelSelection(key, FilterPanel->Values(), QDate::currentDate()))
                Book->AddCondition(c);
            // ApplyStaffFilter compares the panel with this value to decide whether the list must
            // be read again.
            FListDepartment = FilterPanel->Id(QStringLiteral("IDKPP_"));
            validContracts = RefListFilters::ValidContractsPeriod(key, FilterPanel->Values(), QDate::currentDate(), &period);
        }
        // An OwnerId of 0 and a RefOwnerId of -1 mean no restriction; other values narrow the
        // query.
        if (Book->OwnerId != 0)
            Book->AddCondition(QStringLiteral("(owner_ = ") + QString::number(Book->OwnerId) + QLatin1Char(')'));
        if (Book->RefOwnerId != -1)
            Book->AddCondition(QStringLiteral("(refowner_ = ") + QString::number(Book->RefOwnerId) + QLatin1Char(')'));
        // Conditions added after Open would miss this reading. The period filter and the parent
        // groups follow it because they work on the rows just read.
        Book->Open();
        SetContractPeriodFilter(validContracts, period);
        if (!ListMode())
            Book->IncludeParentGroups(CurrentGroupID);
        if (ListMode() && remembered > 0)
            set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(remembered)), true);
    } catch (const std::exception& e) {
        // The state is restored before the message box opens, because the window goes on handling
        // events while it waits.
        set->SetControlsEnabled(true);
        FRebuilding = false;
        ShowMessageBox(QString::fromUtf8(e.what()), QStringLiteral("Ошибка"), MB_ICONERROR);
        return;
    }
    set->SetControlsEnabled(true);
    FRebuilding = false;
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::SetContractPeriodFilter(bool on, const RefListFilters::TContractPeriod& period)
{
    cds::ClientDataSet* rows = Book->MainDataSet->ctClientDataSet1;
    // WMReload uses the same handler slot. When no period filter was set here, the method leaves
    // at once and does not remove a register window's selection.
    if (!on && !ContractPeriodFiltered)
        return;
    ContractPeriodFiltered = on;
    if (!on) {
        rows->OnFilterRecord = nullptr;
        // Filtering stays on when there is filter text, so removing the period does not lift the
        // other filter.
        rows->SetFiltered(!rows->Filter().isEmpty());
        return;
    }
    // Folders pass: the tree keeps its groups, the elements are chosen by their period.
    rows->OnFilterRecord = [period](const cds::ClientDataSet& row) {
        const cds::Field* element = row.FindField(QStringLiteral("ELEMENT_"));
        if (element && element->AsString().trimmed() == QLatin1String("0"))
            return true;
        const cds::Field* begins = row.FindField(QStringLiteral("BPERDOG_"));
        const cds::Field* ends = row.FindField(QStringLiteral("EPERDOG_"));
        // A missing date column is passed on as empty text.
        return RefListFilters::ContractValidIn(begins ? begins->AsString() : QString(), ends ? ends->AsString() : QString(), period);
    };
    rows->SetFiltered(true);
}

int TReferenceForm::RowLevel()
{
    return RefIdOf(Book->GetFieldValue(QStringLiteral("_LVL_")));
}

void TReferenceForm::ctListDataSourceDataChange()
{
    if (!Book || !Book->MainDataSet || FRebuilding)
        return;
    cds::ClientDataSet* set = Book->MainDataSet->ctClientDataSet1;
    if (!set->Active() || set->IsEmpty()) {
        // An empty list has no current row, so the flags are cleared rather than left describing
        // the previous one.
        ctPanelDescr->setText(QString());
        RowIsGroup = RowIsUp = false;
        return;
    }
    // Code 12 with the description "Склад" is shown as " 12 [Склад]".
    QString text = QLatin1Char(' ') + Book->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QStringLiteral(" [")
                   + Book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']');
    ctPanelDescr->setText(text);
    Book->GetCurrentItem(false);
    RowIsGroup = !RefFlagOf(Book->GetFieldValue(QStringLiteral("_ELEMENT_")));
    // The rows of the open group and of the groups above it have a level no deeper than
    // GroupLevel. With GroupLevel 2, folders at levels 1 and 2 count as up and a folder at level 3
    // does not. List mode has no open group, so no row counts as up.
    RowIsUp = RowIsGroup && RowLevel() <= GroupLevel && !ListMode();
}

QString TReferenceForm::RowIconName(bool group, bool deleted, bool up) const
{
    // For a group, up is tested before deleted, so an open group that is marked deleted still
    // shows the open icon.
    if (group)
        return up ? IconGroupOpen : (deleted ? IconGroupDeleted : IconGroup);
    return deleted ? IconElementDeleted : IconElement;
}

QString TReferenceForm::IconOfRow()
{
    return RowIconName(RowIsGroup, RefFlagOf(Book->GetFieldValue(QStringLiteral("_DEL_"))), RowIsUp);
}

void TReferenceForm::SelectTreeGroup(QTreeWidgetItem* node)
{
    if (!node || ListMode())
        return;
    // The icon name is kept in the item's data, so the node being left gets its closed icon back
    // before CurrentNode changes.
    if (CurrentNode)
        CurrentNode->setData(0, Qt::UserRole + 10, IconGroup);
    CurrentNode = node;
    CurrentNode->setData(0, Qt::UserRole + 10, IconGroupOpen);
    const int id = TreeNodeId(node);
    // The root node stands for the whole book and gives group 0. GroupLevel also stays 0 when the
    // group is not found in the tree's dataset.
    CurrentGroupID = node->parent() ? id : 0;
    GroupLevel = 0;
    if (CurrentGroupID != 0 && Book->OpenGroupTree()
        && Book->GroupTree->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(CurrentGroupID)), true))
        GroupLevel = RefIdOf(Book->GroupTree->GetFieldValue(QStringLiteral("_LVL_")));
    RebuildList();
}

void TReferenceForm::cmdListModeExecute()
{
    if (!Book)
        return;
    Book->ListMode = cmdListMode->isChecked();
    RebuildList();
}

void TReferenceForm::cmdFindInTreeExecute()
{
    if (!Book || !Book->OpenGroupTree())
        return;
    // A folder is looked for itself, an element through its parent folder.
    int start = RowIsGroup ? Book->GetCurrentItem(false) : RefIdOf(Book->GetFieldValue(QStringLiteral("_PARENT_")));
    QList<int> chain;
    // The limit ends the walk even if the parent links form a loop.
    int guard = 0;
    while (start != 0 && ++guard < 10000) {
        if (!Book->GroupTree->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(start)), true))
            return;
        // Prepending puts the topmost group first: for an element in folder 7, whose parent is 3,
        // the chain is 3, 7. A link that cannot be located ends the method before the tree is
        // touched.
        chain.prepend(start);
        start = RefIdOf(Book->GroupTree->GetFieldValue(QStringLiteral("_PARENT_")));
    }
    QTreeWidgetItem* root = ctTreeView->topLevelItemCount() ? ctTreeView->topLevelItem(0) : nullptr;
    if (!root)
        return;
    ctTreeView->collapseAll();
    QTreeWidgetItem* node = root;
    for (int id : chain) {
        // SetUpTreeNodes adds just the root, so CanExpand is called before a node's children are
        // searched.
        ctTreeView->CanExpand(node);
        node->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < node->childCount(); ++i)
            if (TreeNodeId(node->child(i)) == id)
                next = node->child(i);
        // If a group has no node, the deepest one found becomes current.
        if (!next)
            break;
        node = next;
    }
    ctTreeView->setCurrentItem(node);
    CurrentNode = node;
    ctTreeView->setFocus();
}

QString TReferenceForm::SortOrderFor(const QString& fieldName) const
{
    const QString key = Key(Book);
    QString field = fieldName;
    const bool lookup = field.startsWith(QLatin1String("IDCODE_"), Qt::CaseInsensitive)
                        || field.startsWith(QLatin1String("IDDESCR_"), Qt::CaseInsensitive);
    // Lookup columns are decided before the mode is tested, so their order is the same in list and
    // group mode. IDDESCR_IDKAG_ in the task journal gives _IDDESCR_IDKAG_;BDATE_;EDATEP_, and in
    // other books _IDDESCR_IDKAG_;CODE_.
    if (lookup) {
        if (key == QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ЗАДАЧ")) {
            if (field.endsWith(QLatin1String("IDKAG_"), Qt::CaseInsensitive))
                return QLatin1Char('_') + field + QStringLiteral(";BDATE_;EDATEP_");
            if (field.endsWith(QLatin1String("IDSOTR_"), Qt::CaseInsensitive))
                return QLatin1Char('_') + field + QStringLiteral(";IDKAG_;BDATE_;EDATEP_");
            // An empty order tells SortByColumn to leave the sorting as it is.
            return QString();
        }
        return QLatin1Char('_') + field + QStringLiteral(";CODE_");
    }
    if (ListMode())
        return QLatin1Char('_') + field;
    if (IsChart())
        return QStringLiteral("_nobalance_;") + field;
    if (key == QStringLiteral("СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ") || key == QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ")) {
        // The two account columns complete each other: sorting by one orders rows with equal
        // values by the other.
        if (field.compare(QLatin1String("DEBST_"), Qt::CaseInsensitive) == 0)
            return QLatin1Char('_') + field + QStringLiteral(";CREDST_");
        if (field.compare(QLatin1String("CREDST_"), Qt::CaseInsensitive) == 0)
            return QLatin1Char('_') + field + QStringLiteral(";DEBST_");
        return QLatin1Char('_') + field;
    }
    return QStringLiteral("_element_; lvl_; ") + field;
}

void TReferenceForm::SortByColumn(int index)
{
    cds::Field* f = ctDBGrid->FieldOfIndex(index);
    if (!f || !Book)
        return;
    const QString order = SortOrderFor(f->FieldName());
    if (order.isEmpty())
        return;
    // The id is taken before the order changes, so the same record can be made current in its new
    // place.
    const int id = Book->GetCurrentItem(false);
    Book->SetIndexFields(order);
    if (id > 0)
        Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    TCustomMDIGridForm::ctDBGridTitleClick(index);
    ctDBGrid->SyncFromDataSet();
}

// ---------------------------------------------------------------------------------------------
// Fitting the columns

void TReferenceForm::cmdCheckWidthColumnExecute()
{
    AutoFitGridColumns();
    // In a maximized window the columns are fitted but the frame keeps its size.
    if (IsMaximized())
        return;
    const int n = ctDBGrid->ColumnCount();
    if (n == 0)
        return;
    QList<int> widths;
    int sum = 0;
    for (int i = 1; i <= n; ++i) {
        widths << ctDBGrid->ColumnWidth(i);
        sum += widths.last();
    }
    // The grid gets at least 300 for its columns plus 44, but no more than its present width.
    // Columns summing to 200 give 344 in a grid 700 wide; columns summing to 900 give 700 and are
    // then fitted into 656.
    const int gridWidth = qMin(qMax(sum, 300) + 44, ctDBGrid->width());
    widths = RefListFilters::FittedColumnWidths(widths, 300, gridWidth - 44);
    for (int i = 1; i <= n; ++i)
        ctDBGrid->SetColumnWidth(i, widths[i - 1]);
    const int treeWidth = ctTreeView->isVisible() ? ctTreeView->width() + ctSplitter->handleWidth() : 0;
    // Inside an MDI subwindow it is the frame that has to be resized. The difference between its
    // width and the form's is added so that the contents get the width worked out above.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const int chrome = frame->width() - width();
    frame->resize(10 + treeWidth + gridWidth + chrome, frame->height());
}

// ---------------------------------------------------------------------------------------------
// Moving rows in the tree, going to a code

bool TReferenceForm::ctTreeViewDragOver() const
{
    return Book && !Book->ListMode && ctTreeView->currentItem() != nullptr;
}

void TReferenceForm::ctTreeViewDragDrop(QTreeWidgetItem* node)
{
    // Dropping on the root gives target 0, the top level. A drop outside any node is passed on as
    // hasNode false, because 0 alone could not tell the two apart.
    MoveCurrentRowTo(node != nullptr, node && node->parent() ? TreeNodeId(node) : 0);
}

void TReferenceForm::MoveCurrentRowTo(bool hasNode, int targetId)
{
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active() || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return;
    if (!hasNode) {
        ShowMessageBox(QStringLiteral("Не задана папка-приемник!"), QStringLiteral("Контроль"), MB_ICONERROR);
        return;
    }
    if (Book->MainDataSet->ctClientDataSet1->ReadOnly() || ProtectedBook)
        return;
    const int id = Book->GetCurrentItem(false);
    const bool folder = !RefFlagOf(Book->GetFieldValue(QStringLiteral("_ELEMENT_")));
    if (!folder) {
        if (ShowMessageBox(QStringLiteral("Поместить элемент в новую папку?"), QStringLiteral("Контроль"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // An element already in the target folder needs no move.
        if (RefIdOf(Book->GetFieldValue(QStringLiteral("_PARENT_"))) == targetId)
            return;
    }
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return;
    const TRefMoveResult result = folder ? RefTreeMove::MoveFolder(Book, id, targetId) : RefTreeMove::MoveElement(Book, id, targetId);
    if (result.Kind == TRefMoveResult::Refused || result.Kind == TRefMoveResult::Failed) {
        ShowMessageBox(result.Text, result.Caption, MB_ICONERROR);
        return;
    }
    // An outcome that is neither an error nor a move ends without a message and leaves the list
    // alone.
    if (result.Kind != TRefMoveResult::Moved || !Book)
        return;
    Book->RefreshAll();
    if (folder) {
        // RebuildList reads these two fields, so they are set first. After a folder move the list
        // shows the target group; after an element move it stays in the group that was open.
        CurrentGroupID = targetId;
        GroupLevel = result.TargetLevel;
        RebuildList();
        // The tree shows the folder under its new parent.
        SetUpTreeNodes();
    } else if (!ListMode()) {
        // RefreshAll has read the rows again, so the parent groups are added once more, as
        // RebuildList does after Open.
        Book->IncludeParentGroups(CurrentGroupID);
    }
    Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::SetUpTreeNodes()
{
    if (!Book->OpenGroupTree())
        return;
    Book->GroupTree->Refresh();
    ctTreeView->clear();
    // clear() deletes the tree's items, including the one CurrentNode pointed to, so it is set to
    // the new root straight away.
    CurrentNode = ctTreeView->AddRootNode(Book->Title);
    if (CurrentNode)
        CurrentNode->setData(0, Qt::UserRole + 10, IconGroupOpen);
}

void TReferenceForm::WMLocateByCode(const QString& code)
{
    // The refresh comes first so that a record added since the last reading can be found. It also
    // takes place when the code is empty.
    cmdRefreshExecute();
    if (!Book || code.isEmpty())
        return;
    if (Book->MainDataSet->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, 0))
        ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}
