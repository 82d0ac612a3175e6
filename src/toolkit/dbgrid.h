#pragma once

#include "toolkit/control.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QTableView;

namespace tk {

class DataWidget;

/** One column of a data-bound grid. */
struct GridColumn
{
    QString caption;
    QString dataField;
    QString numberFormat; ///< "", "General Number", "Fixed"
    double width = 1215;  ///< twips
    int maxLength = 0;    ///< the most characters a text cell takes; 0 for no limit
};

/**
 * "DBGrid": a grid bound to a data control; it shows the control's record set through its columns,
 * writes edits and deletes through when allowed, and shows date-times in the user's regional form.
 */
class DBGrid : public Control
{
public:
    DBGrid(Form* form, const QString& name, int index = -1);
    ~DBGrid() override;
    void bind(DataWidget* data);
    DataWidget* dataSource() const;

    int columnCount() const;
    void setColumns(const QList<GridColumn>& columns);
    GridColumn column(int c) const;
    QList<GridColumn> columns() const;
    void setColumnCaption(int c, const QString& caption);
    void setColumnWidth(int c, double twips);
    void setColumnDataField(int c, const QString& field);
    void setColumnNumberFormat(int c, const QString& format);
    void setColumnHeaders(bool on);
    bool columnHeaders() const;
    void setRowHeight(double twips);
    double rowHeight() const;
    void setAllowAddNew(bool on);
    void setAllowDelete(bool on);
    void setAllowUpdate(bool on);
    bool allowAddNew() const;
    bool allowDelete() const;
    bool allowUpdate() const;
    /** Deletes the selected rows (whole rows selected) when deleting is allowed; false otherwise. */
    bool deleteSelectedRows();
    /** The number of rows shown, the new-row line not counted. */
    int rowCount() const;
    QTableView* view() const;
    /** Re-reads the bound record set into the view. */
    void refresh();
    /** Scrolls by columns and rows (a large row count shows the last rows). */
    void scroll(int cols, int rows);
    int currentRow() const;
    void setCurrentRow(int row);
    /** The grid's text of a cell as shown (formatted). */
    QString cellText(int row, int c) const;
    /** Edits a cell as the user does: the text is read in the column's form and written through. */
    bool setCellText(int row, int c, const QString& text);
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;

    /** The value of a field in a row as the record set holds it; invalid when there is no such field or row.
     */
    QVariant value(int row, const QString& field) const;
    /**
     * Chooses which of the two moments a time typed without an offset into a row's field stands for, when
     * the local clock shows that time twice; without a chooser the earlier is taken. The user is told
     * which was taken.
     */
    using RepeatedTimeChooser = std::function<QDateTime(int row, const QString& field,
                                                        const QDateTime& earlier, const QDateTime& later)>;
    void setRepeatedTimeChooser(RepeatedTimeChooser chooser);

    /** A value in the grid's text form: date-times in the regional form, numbers by format. */
    static QString formatValue(const QVariant& value, const QString& numberFormat);

protected:
    quint32 defaultBackColor() const override { return 0x80000005u; }

private:
    void fitDateTimeColumns();

    friend class GridModel;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tk
