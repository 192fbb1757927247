// A table model over a client data set, for grids: one row per visible record (in the
// set's index order and filter), one column per visible field. Sorting and filtering go
// through the set itself (SetIndexFieldNames, SetFilter), never through a proxy copy.
// Rows are read on demand, so sets of any size scroll without per-row objects.
#pragma once

#include "platform/cds/uClientDataSet.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QPointer>

namespace cds {

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(ClientDataSet *set, QObject *parent = nullptr);

    ClientDataSet *DataSet() const { return m_set; }
    Field *FieldOfColumn(int column) const;
    int ColumnOfField(const Field *field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Sets that fetch on demand grow as the view scrolls.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // DisplayRole: the field's display text; EditRole: its edit text;
    // TextAlignmentRole: the field's alignment.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Editing a cell moves the set to the row, edits, sets the text and posts; a refused
    // value leaves the record unchanged and returns false (the error text in LastError).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Sorting orders the set itself by the column's field.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const QString &LastError() const { return m_lastError; }

private:
    void RebuildColumns();
    QPointer<ClientDataSet> m_set;
    std::vector<int> m_columns;  // field index per model column
    QString m_lastError;
};

}  // namespace cds
