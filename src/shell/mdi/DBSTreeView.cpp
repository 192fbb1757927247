/*
 * Fills a tree from a data set whose rows name their parent row by id. Each node carries its row's
 * id and parent id in data roles, and LoadChildren scans the set for rows whose parent is that id.
 * Expanding a node reloads its level, while selecting one moves the set's cursor. The data source
 * and field names must be set before AddRootNode, which loads the first level at once.
 */
#include "shell/mdi/DBSTreeView.h"

#include "platform/cds/uClientDataSet.h"

namespace DBSTreeView {
constexpr int IdRole = Qt::UserRole + 1;
constexpr int ParentRole = Qt::UserRole + 2;
}

int TreeNodeId(const QTreeWidgetItem* node)
{
    return node ? node->data(0, DBSTreeView::IdRole).toInt() : 0;
}

int TreeNodeParentId(const QTreeWidgetItem* node)
{
    return node ? node->data(0, DBSTreeView::ParentRole).toInt() : 0;
}

TDBSTreeView::TDBSTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // AddRootNode loads the level itself and then expands the root; without this test that
        // expansion would load it a second time.
        if (!FLoading)
            CanExpand(item);
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        // The first top-level item is the root, which stands for no row, so selecting it leaves
        // the cursor where it is.
        if (current && current != topLevelItem(0))
            PositionOn(current);
    });
}

void TDBSTreeView::SetDataSource(cds::ClientDataSet* set)
{
    FSet = set;
}

void TDBSTreeView::PositionOn(QTreeWidgetItem* node)
{
    if (FSet && FSet->Active())
        FSet->Locate(IDNode, {cds::Value(TreeNodeId(node))});
}

void TDBSTreeView::LoadChildren(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // The old children go before the set is checked, so a closed set leaves the node empty.
    // Pointers to the deleted items, at any depth, are invalid afterwards.
    qDeleteAll(node->takeChildren());
    if (!FSet || !FSet->Active())
        return;
    const int id = TreeNodeId(node);
    cds::Field* idField = FSet->FindField(IDNode);
    cds::Field* parentField = FSet->FindField(IDParentNode);
    cds::Field* caption = FSet->FindField(DataField);
    if (!idField || !parentField)
        return;
    // The scan and the lookups move the cursor, so bound controls are held still until it is back
    // on its bookmark.
    FSet->DisableControls();
    const cds::Bookmark start = FSet->GetBookmark();
    QList<QTreeWidgetItem*> added;
    for (FSet->First(); !FSet->Eof(); FSet->Next()) {
        // For a node with id 5, rows whose parent field is 5 become its children.
        if (parentField->AsInteger() != id)
            continue;
        auto* child = new QTreeWidgetItem(node);
        child->setText(0, caption ? caption->AsString().trimmed() : QString());
        child->setData(0, DBSTreeView::IdRole, int(idField->AsInteger()));
        child->setData(0, DBSTreeView::ParentRole, int(parentField->AsInteger()));
        added << child;
    }
    // The expansion mark for children that have children of their own (not loaded yet).
    for (QTreeWidgetItem* child : added) {
        // Locate moves the cursor, so it has to wait until the scan is over; inside that loop it
        // would upset Next().
        const bool has = FSet->Locate(IDParentNode, {cds::Value(TreeNodeId(child))});
        child->setChildIndicatorPolicy(has ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
    }
    if (FSet->BookmarkValid(start))
        FSet->GotoBookmark(start);
    FSet->EnableControls();
}

bool TDBSTreeView::CanExpand(QTreeWidgetItem* node)
{
    FLoading = true;
    setUpdatesEnabled(false);
    LoadChildren(node);
    setUpdatesEnabled(true);
    FLoading = false;
    // LoadChildren puts the cursor back on its starting row; this moves it to the row of the node
    // selected after the reload.
    if (QTreeWidgetItem* selected = currentItem())
        PositionOn(selected);
    return true;
}

QTreeWidgetItem* TDBSTreeView::AddRootNode(const QString& caption)
{
    setUpdatesEnabled(false);
    auto* root = new QTreeWidgetItem;
    root->setText(0, caption);
    // Id 0 makes the rows with parent 0 the first level, so it must be set before LoadChildren
    // reads it.
    root->setData(0, DBSTreeView::IdRole, 0);
    root->setData(0, DBSTreeView::ParentRole, 0);
    insertTopLevelItem(0, root);
    FLoading = true;
    LoadChildren(root);
    root->setExpanded(true);
    FLoading = false;
    setUpdatesEnabled(true);
    return root;
}
