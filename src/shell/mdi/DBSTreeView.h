#pragma once
// TDBSTreeView: a tree over a self-referencing data set (the group tree of the reference-book
// window). Children are loaded one level per expansion; selecting a node positions the data set
// on the node's row.

#include <QPointer>
#include <QTreeWidget>

namespace cds { class ClientDataSet; }

class TDBSTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TDBSTreeView(QWidget* parent = nullptr);

    QString DataField;      // the caption of a node
    QString IDNode = QStringLiteral("ID_");
    QString IDParentNode = QStringLiteral("PARENT_");
    QString ViewField;      // kept, not used
    void SetDataSource(cds::ClientDataSet* set);
    cds::ClientDataSet* GetDataSource() const { return FSet; }

    // Adds the root (id 0) first in the tree, loads its children and expands it.
    QTreeWidgetItem* AddRootNode(const QString& caption);
    // Loads the children of a node (replacing those it had).
    void LoadChildren(QTreeWidgetItem* node);
    // The expansion check: the node's children are (re)loaded.
    bool CanExpand(QTreeWidgetItem* node);

private:
    void PositionOn(QTreeWidgetItem* node);
    QPointer<cds::ClientDataSet> FSet;
    bool FLoading = false;
};

// The id in a node's record; 0 for none.
int TreeNodeId(const QTreeWidgetItem* node);
int TreeNodeParentId(const QTreeWidgetItem* node);
