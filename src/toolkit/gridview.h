#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableView>

namespace tk {

class DBGrid;

/** Cell editors that take no more characters than their column keeps. */
class LengthDelegate : public QStyledItemDelegate
{
public:
    LengthDelegate(DBGrid* grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    DBGrid* m_grid;
};

/** The data grid's table view: deletes the selected rows with the Delete key, edits a cell on Enter. */
class GridView : public QTableView
{
public:
    explicit GridView(DBGrid* grid) : m_grid(grid) {}
    /** The value being committed was refused, and the user told. */
    void noteRefused() { m_refused = true; }
    /** The width a column needs to show its texts whole. */
    int contentWidth(int column) const { return sizeHintForColumn(column); }

protected:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* e) override;
    void updateGeometries() override;

private:
    DBGrid* m_grid;
    bool m_added = false;
    bool m_refused = false;
    QPersistentModelIndex m_addedCell;
    QPersistentModelIndex m_refusedCell;
};

} // namespace tk
