#pragma once

#include "toolkit/control.h"

namespace tk {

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
    QString text() const;           ///< the cell at Row, Col
    void setText(const QString& text);
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    quint32 cellBackColor() const;  ///< of the cell at Row, Col
    void setCellBackColor(quint32 bgr);
    double colWidth(int col) const; ///< twips
    void setColWidth(int col, double twips);
    QString formatString() const;
    void setFormatString(const QString& format);
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;
};

} // namespace tk
