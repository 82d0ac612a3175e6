#pragma once

#include "toolkit/control.h"

#include <QColor>
#include <QList>

class QTableWidget;
class QTableWidgetItem;

namespace tk {

/** The longest tip a cell shows, in characters; a longer text is cut and ends in "…". */
constexpr int kTipLength = 300;
/** text as a tip: whole up to kTipLength, else cut there on a character boundary with "…" added. */
QString ReadableTip(const QString& text);

/**
 * "MSFlexGrid": a grid of text cells with per-cell back colours. Row 0 is the fixed header row.
 * FormatString: texts joined by "|", each may start with "<", "^" or ">" for its alignment.
 */
class FlexGrid : public Control
{
public:
    FlexGrid(Form* form, const QString& name, int index = -1);
    int rows() const;
    void setRows(int rows);
    int cols() const;
    void setCols(int cols);
    int row() const;
    void setRow(int row);
    int col() const;
    void setCol(int col);
    QString text() const; ///< the cell at Row, Col
    void setText(const QString& text);
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    quint32 cellBackColor() const; ///< of the cell at Row, Col
    void setCellBackColor(quint32 bgr);
    QString cellToolTip() const; ///< of the cell at Row, Col
    /** The tip shown while the mouse rests on the cell at Row, Col (a text too long for the cell). */
    void setCellToolTip(const QString& text);
    /** The last column takes whatever width the grid has beyond the others (its ColWidth is then ignored). */
    void setLastColumnFills(bool on);
    double colWidth(int col) const; ///< twips
    void setColWidth(int col, double twips);
    /** Makes a column as wide as the widest text in it, its header's included. */
    void fitColWidthToText(int col);
    QString formatString() const;
    void setFormatString(const QString& format);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);
    /** The alignment of a column: 0 left, 1 right, 2 centre (as the format string's "<", ">", "^"). */
    int colAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    double rowHeight(int row) const; ///< twips
    void setRowHeight(int row, double twips);
    /** The row and column of the cell under the mouse at the last press. */
    int mouseRow() const { return m_mouseRow; }
    int mouseCol() const { return m_mouseCol; }
    QTableWidget* table() const;
    /** The sub of prop("TextMatrix", sub): the row and column of the cell in one number. */
    static int cellSub(int row, int col) { return (row << 16) | (col & 0xFFFF); }
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;

protected:
    quint32 defaultBackColor() const override { return 0x80000005u; }

private:
    QTableWidgetItem* cell(int row, int col, bool create) const;
    void styleFixed();
    void applyColumnFill();
    QColor fixedColor() const;
    void paintFixed(QTableWidgetItem* item) const;
    int m_row = 1, m_col = 0;
    int m_fixedRows = 1, m_fixedCols = 0;
    int m_mouseRow = -1, m_mouseCol = -1;
    bool m_lastColumnFills = false;
    QString m_formatString;
    QList<int> m_alignments;
};

} // namespace tk
