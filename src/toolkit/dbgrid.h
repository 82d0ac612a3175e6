#pragma once

#include "toolkit/control.h"

#include <QString>

namespace tk {

class DataWidget;

/** One column of a data-bound grid. */
struct GridColumn
{
    QString caption;
    QString dataField;
    QString numberFormat; ///< "", "General Number", "Fixed"
    double width = 1215;  ///< twips
};

/**
 * "DBGrid": a grid bound to a data control; it shows the control's record set through its columns,
 * writes edits and deletes through when allowed, and shows date-times in the user's regional form.
 */
class DBGrid : public Control
{
public:
    DBGrid(Form* form, const QString& name, int index = -1);
    void bind(DataWidget* data);
    DataWidget* dataSource() const;

    int columnCount() const;
    void setColumns(const QList<GridColumn>& columns);
    GridColumn column(int c) const;
    void setColumnCaption(int c, const QString& caption);
    void setColumnWidth(int c, double twips);
    void setColumnHeaders(bool on);
    void setRowHeight(double twips);
    double rowHeight() const;
    void setAllowAddNew(bool on);
    void setAllowDelete(bool on);
    void setAllowUpdate(bool on);
    /** Re-reads the bound record set into the view. */
    void refresh();
    /** Scrolls by columns and rows (a large row count shows the last rows). */
    void scroll(int cols, int rows);
    int currentRow() const;
    void setCurrentRow(int row);
    /** The grid's text of a cell as shown (formatted). */
    QString cellText(int row, int c) const;
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;
};

} // namespace tk
