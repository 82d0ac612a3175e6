/*
 * Presents a Recordset to Qt's item views and turns its notifications into model signals. Reads go
 * straight to the set, and only the field names are cached, in m_fields. Edits and removals go to
 * the set, whose listener callbacks then drive the begin/end calls and dataChanged. Refused writes
 * and moves of the current row are announced through the DataControl, which is also the model's
 * QObject parent.
 */
#include "storage/recordsetmodel.h"

#include "storage/datacontrol.h"

namespace db {

RecordsetModel::RecordsetModel(DataControl* control) : QAbstractTableModel(control), m_control(control) {}

void RecordsetModel::setRecordset(Recordset* set)
{
    // The previous set must still exist at this point, so a caller has to switch the model over
    // before destroying it.
    if (m_set)
        m_set->setListener(nullptr);
    m_set = set;
    m_fields = set ? set->fieldNames() : QStringList();
    if (m_set)
        m_set->setListener(this);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() || !m_set ? 0 : m_set->recordCount();
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!m_set || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_set->valueAt(index.row(), index.column());
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_fields.value(section);
    // Row headers count from 1: section 0 shows 1.
    return section + 1;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_set && !m_set->isReadOnly() && !m_control->isReadOnly())
        result |= Qt::ItemIsEditable;
    return result;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_set || !index.isValid() || role != Qt::EditRole)
        return false;
    QString error;
    if (m_control->isReadOnly() || m_set->isReadOnly()) {
        emit m_control->writeFailed(QStringLiteral("The data is read-only."));
        return false;
    }
    // No dataChanged is emitted here; that is left to rowChanged(), which the set calls as its
    // listener.
    if (!m_set->writeValue(index.row(), index.column(), value, &error)) {
        emit m_control->writeFailed(error);
        return false;
    }
    return true;
}

bool RecordsetModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (!m_set || parent.isValid() || row < 0 || count <= 0 || row + count > m_set->recordCount())
        return false;
    if (m_control->isReadOnly() || m_set->isReadOnly()) {
        emit m_control->writeFailed(QStringLiteral("The data is read-only."));
        return false;
    }
    // Deletes from the last row up, so the numbers of the rows still to go do not shift: row 2
    // with count 3 deletes 4, 3, then 2. If one fails, the rows already deleted stay deleted.
    for (int r = row + count - 1; r >= row; --r) {
        QString error;
        if (!m_set->deleteRow(r, &error)) {
            emit m_control->writeFailed(error);
            return false;
        }
    }
    return true;
}

void RecordsetModel::rowsAboutToBeReset()
{
    beginResetModel();
}

void RecordsetModel::rowsReset()
{
    // The names are read again before the reset ends, because views ask for columns and headers as
    // soon as it does.
    m_fields = m_set ? m_set->fieldNames() : QStringList();
    endResetModel();
}

void RecordsetModel::rowAboutToBeInserted(int row)
{
    beginInsertRows(QModelIndex(), row, row);
}

void RecordsetModel::rowInserted(int)
{
    endInsertRows();
}

void RecordsetModel::rowAboutToBeRemoved(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
}

void RecordsetModel::rowRemoved(int)
{
    endRemoveRows();
}

void RecordsetModel::rowChanged(int row)
{
    // Without fields the last column would be 0 - 1 = -1, which gives no valid index, so nothing
    // is emitted.
    if (!m_fields.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_fields.size()) - 1),
                         {Qt::DisplayRole, Qt::EditRole});
}

void RecordsetModel::currentRowChanged(int row)
{
    emit m_control->currentChanged(row);
}

} // namespace db
