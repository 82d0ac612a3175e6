#include "toolkit/gridview.h"

#include "storage/recordset.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

namespace tk {

QWidget* LengthDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    const int most = index.column() < m_grid->columnCount() ? m_grid->column(index.column()).maxLength : 0;
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && most > 0)
        line->setMaxLength(most);
    return editor;
}

void GridView::commitData(QWidget* editor)
{
    const QModelIndex edited = currentIndex();
    const int rowsBefore = model()->rowCount();
    m_refused = false;
    QTableView::commitData(editor);
    if (m_refused) {
        m_refusedCell = edited;
        return;
    }
    // A value committed on the new-row line adds a record, and the model's reset takes every
    // editor with it; closeEditor then carries the move to the next cell on by itself.
    m_added = model()->rowCount() > rowsBefore && edited.isValid();
    if (m_added) {
        const DataWidget* data = m_grid->dataSource();
        const db::Recordset* rs = data ? data->recordset() : nullptr;
        const int row = rs && rs->hasCurrent() ? rs->absolutePosition() : edited.row();
        m_addedCell = model()->index(row, edited.column());
    }
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_refusedCell.isValid()) {
        // The message about the refused value took the focus from the editor, so the view would
        // not take it back, and the window would give it to its first control on its return:
        // the user stays on the cell, which shows its old value again.
        const QModelIndex cell = m_refusedCell;
        m_refusedCell = QPersistentModelIndex();
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        setCurrentIndex(cell);
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!m_added) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    m_added = false;
    setFocus();
    setCurrentIndex(m_addedCell);
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem)
        return;
    const QModelIndex next =
        moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
    if (!next.isValid())
        return;
    setCurrentIndex(next);
    if (next.flags() & Qt::ItemIsEditable)
        edit(next);
}

void GridView::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier && state() != EditingState) {
        m_grid->deleteSelectedRows();
        e->accept();
        return;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && state() != EditingState && currentIndex().isValid() &&
        (currentIndex().flags() & Qt::ItemIsEditable)) {
        edit(currentIndex());
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    // Columns that overflow only by the vertical scroll bar's width get no horizontal bar: it
    // would cover the last row for a strip of the last column thinner than itself.
    const QScrollBar* vertical = verticalScrollBar();
    const int room = viewport()->width() + (vertical->isVisible() ? vertical->width() : 0);
    const Qt::ScrollBarPolicy wanted =
        horizontalHeader()->length() <= room ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (horizontalScrollBarPolicy() != wanted)
        setHorizontalScrollBarPolicy(wanted);
}

} // namespace tk
