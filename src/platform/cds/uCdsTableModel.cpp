/*
 * Presents a client data set to Qt views by translating model columns into field indexes and model
 * rows into record ids. The visible columns are kept as a list of field indexes, which cell,
 * column header, edit and sort requests go through. The set's signals drive the refresh: a change
 * of the whole set resets the model and rebuilds the list, while a change of one record repaints
 * one row. The set is held by a weak pointer, so it can go away before the model does. Errors
 * thrown by edits and sorts are caught and their text is kept for LastError.
 */
#include "platform/cds/uCdsTableModel.h"

namespace cds {

TableModel::TableModel(ClientDataSet *set, QObject *parent) : QAbstractTableModel(parent), m_set(set) {
    RebuildColumns();
    if (!set) return;
    connect(set, &ClientDataSet::DataSetChanged, this, [this] {
        // The list must change between begin and end, because views drop their stored indexes on
        // the reset.
        beginResetModel();
        RebuildColumns();
        endResetModel();
    });
    connect(set, &ClientDataSet::RecordChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount() && !m_columns.empty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    // The QPointer already reads null when this signal arrives, so rowCount gives 0. The handler
    // clears the columns itself and calls nothing on the dying set.
    connect(set, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_columns.clear();
        endResetModel();
    });
}

void TableModel::RebuildColumns() {
    m_columns.clear();
    if (!m_set) return;
    for (int i = 0; i < m_set->FieldCount(); ++i)
        if (m_set->Fields(i)->visible) m_columns.push_back(i);
}

Field *TableModel::FieldOfColumn(int column) const {
    if (!m_set || column < 0 || column >= int(m_columns.size())) return nullptr;
    // The list is a snapshot, so a stored index can lie past the end if the set lost fields since
    // the last rebuild.
    if (m_columns[std::size_t(column)] >= m_set->FieldCount()) return nullptr;
    return m_set->Fields(m_columns[std::size_t(column)]);
}

int TableModel::ColumnOfField(const Field *field) const {
    if (!field) return -1;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == field->Index()) return int(i);
    // A field that is not visible has no column and ends here too.
    return -1;
}

int TableModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || !m_set) return 0;
    return m_set->VisibleCount();
}

bool TableModel::canFetchMore(const QModelIndex &parent) const {
    // a set reading from its end reads its earlier rows at the top (the grid asks for them)
    return !parent.isValid() && m_set && m_set->Active() && !m_set->AllFetched() && !m_set->ReadingFromEnd();
}

void TableModel::fetchMore(const QModelIndex &parent) {
    if (parent.isValid() || !m_set) return;
    const int before = m_set->VisibleCount();
    if (!m_set->FetchNextPacket()) return;
    const int after = m_set->VisibleCount();
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        endInsertRows();
    }
}

int TableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const {
    Field *f = FieldOfColumn(index.column());
    // A non-null field also proves that m_set is alive, since FieldOfColumn returns null without a
    // set.
    if (!f || !m_set->Active()) return {};
    const qint64 id = m_set->RecordIdAt(index.row());
    if (id < 0) return {};
    try {
        switch (role) {
        case Qt::DisplayRole: return f->DisplayTextOfRecord(id);
        case Qt::EditRole: return f->EditTextOfRecord(id);
        case Qt::TextAlignmentRole: return QVariant::fromValue(f->alignment);
        default: return {};
        }
    } catch (const Error &) {
        // An error while building the text gives an empty cell, as Qt's painting code does not
        // expect exceptions.
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    Field *f = FieldOfColumn(section);
    if (!f) return {};
    return f->displayLabel.isEmpty() ? f->FieldName() : f->displayLabel;
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    Field *f = FieldOfColumn(index.column());
    if (f && m_set && !m_set->ReadOnly() && !f->readOnly && f->Kind() == FieldKind::Data) fl |= Qt::ItemIsEditable;
    return fl;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !m_set) return false;
    Field *f = FieldOfColumn(index.column());
    if (!f) return false;
    m_lastError.clear();
    try {
        // Record numbers start at 1 and model rows at 0, so row 0 is record 1.
        m_set->SetRecNo(index.row() + 1);
        m_set->Edit();
        f->SetText(value.toString());
        m_set->Post();
        return true;
    } catch (const Error &e) {
        m_lastError = e.message();
        // Cancel is called only if the failure left the set in an edit state; an error from
        // SetRecNo may come before any edit began.
        if (m_set->State() == DataSetState::Edit || m_set->State() == DataSetState::Insert) m_set->Cancel();
        return false;
    }
}

void TableModel::sort(int column, Qt::SortOrder order) {
    Field *f = FieldOfColumn(column);
    if (!f || f->Kind() != FieldKind::Data || !m_set) return;
    m_lastError.clear();
    try {
        if (order == Qt::AscendingOrder) {
            m_set->SetIndexFieldNames(f->FieldName());
        } else {
            // A plain field list gives ascending order, so descending order needs a named index
            // that lists the field in descFields as well.
            IndexDef def;
            def.name = QStringLiteral("_TableModelSort");
            def.fields = f->FieldName();
            def.descFields = f->FieldName();
            m_set->AddIndex(def);
            m_set->SetIndexName(def.name);
        }
    } catch (const Error &e) {
        m_lastError = e.message();
    }
}

}  // namespace cds
