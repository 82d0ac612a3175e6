#pragma once

#include "storage/recordset.h"

#include <QAbstractTableModel>

namespace db {

class DataControl;

/**
 * The table model of a data control: one column per field (headed by the field's name), one row per
 * record; the raw values are shown and edited, date-times as QDateTime. Edits and row removals are
 * written through the record set at once; a failure is announced by the control's writeFailed().
 */
class RecordsetModel : public QAbstractTableModel, public RecordsetListener
{
    Q_OBJECT
public:
    explicit RecordsetModel(DataControl* control);

    /** Shows another record set (or none); the caller brackets this with beginReset()/endReset(). */
    void setRecordset(Recordset* set);
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    void rowsAboutToBeReset() override;
    void rowsReset() override;
    void rowAboutToBeInserted(int row) override;
    void rowInserted(int row) override;
    void rowAboutToBeRemoved(int row) override;
    void rowRemoved(int row) override;
    void rowChanged(int row) override;
    void currentRowChanged(int row) override;

private:
    DataControl* m_control;
    Recordset* m_set = nullptr;
    QStringList m_fields;
};

} // namespace db
