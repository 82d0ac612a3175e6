#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>

namespace tk {

class DBGrid;

/** The grid's columns over the data control's model: fields by name, values in the grid's text form. */
class GridModel : public QAbstractTableModel
{
public:
    /** What a field's values are, as far as the grid reads and writes them. */
    enum class Kind { Unknown, Text, Number, DateTime };
    /** Whether values of that type are numbers, which the grid right-aligns and writes by format. */
    static bool isNumberType(int typeId);

    explicit GridModel(DBGrid* grid) : m_grid(grid) {}

    void setSource(QAbstractItemModel* source);
    QAbstractItemModel* source() const { return m_source; }
    void remap();
    int sourceColumn(int c) const { return (c >= 0 && c < m_map.size()) ? m_map.at(c) : -1; }
    int sourceRows() const { return m_source ? m_source->rowCount() : 0; }
    Kind kindOf(int sourceCol) const;
    QString caption(int c) const;
    QString numberFormat(int c) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void beginReset() { beginResetModel(); }
    void endReset()
    {
        remap();
        endResetModel();
    }

private:
    DBGrid* m_grid;
    QPointer<QAbstractItemModel> m_source;
    QList<int> m_map;
    mutable QHash<int, Kind> m_kinds;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tk
