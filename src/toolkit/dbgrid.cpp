#include "toolkit/dbgrid.h"

#include "storage/datacontrol.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"
#include "toolkit/datawidget.h"
#include "toolkit/datetimetext.h"
#include "toolkit/dbgridimpl.h"
#include "toolkit/gridmodel.h"
#include "toolkit/gridview.h"
#include "toolkit/platform.h"
#include "toolkit/propvalues.h"
#include "toolkit/twips.h"

#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace tk {

namespace {

QLocale plainLocale()
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc;
}

} // namespace

using PropValue::isName;

DBGrid::DBGrid(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("DBGrid"), name, index, new QWidget), d(std::make_unique<Impl>())
{
    // The view replaces the placeholder so that it can know its grid.
    d->view = new GridView(this);
    d->model = new GridModel(this);
    d->model->setParent(d->view);
    d->view->setModel(d->model);
    d->view->setItemDelegate(new LengthDelegate(this, d->view));
    d->view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    d->view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Typing edits a cell only after F2, Enter or a double click, and Tab leaves the grid for the
    // next control, as in Qt's item views: the arrows move between cells.
    d->view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    d->view->setTabKeyNavigation(false);
    d->view->verticalHeader()->setDefaultSectionSize(qMax(16, d->view->fontMetrics().height() + 4));
    d->view->verticalHeader()->setMinimumSectionSize(4);
    d->view->verticalHeader()->setFixedWidth(14);
    d->view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    replaceWidget(d->view);
    d->rowHeight = pixelsToTwips(d->view->verticalHeader()->defaultSectionSize());
    QObject::connect(d->view->selectionModel(), &QItemSelectionModel::currentRowChanged, d->view,
                     [this](const QModelIndex& now) {
                         if (d->following || !now.isValid() || !d->data)
                             return;
                         db::Recordset* rs = d->data->recordset();
                         if (rs && now.row() < rs->recordCount() && rs->absolutePosition() != now.row())
                             rs->setAbsolutePosition(now.row());
                     });
    QObject::connect(d->view, &QTableView::clicked, d->view, [this] { raiseClick(); });
    QObject::connect(d->view, &QTableView::doubleClicked, d->view, [this] { raiseDblClick(); });
    QObject::connect(d->model, &QAbstractItemModel::modelReset, d->view, [this] {
        for (int c = 0; c < d->columns.size(); ++c)
            d->view->setColumnWidth(c, qMax(0, twipsToPixels(d->columns.at(c).width)));
        fitDateTimeColumns();
    });
    QObject::connect(d->model, &QAbstractItemModel::dataChanged, d->view, [this] { fitDateTimeColumns(); });
}

void DBGrid::fitDateTimeColumns()
{
    // A time of the hour the clocks repeat is written with its offset, longer than the column was made
    // for; the column shows it whole while it is there and keeps its own width for the table.
    for (int c = 0; c < d->columns.size(); ++c) {
        if (d->model->kindOf(d->model->sourceColumn(c)) != GridModel::Kind::DateTime)
            continue;
        const int own = qMax(0, twipsToPixels(d->columns.at(c).width));
        d->view->setColumnWidth(c, qMax(own, d->view->contentWidth(c)));
    }
}

DBGrid::~DBGrid()
{
    for (const auto& c : d->dataConnections)
        QObject::disconnect(c);
}

QTableView* DBGrid::view() const
{
    return d->view;
}

void DBGrid::bind(DataWidget* data)
{
    for (const auto& c : d->dataConnections)
        QObject::disconnect(c);
    d->dataConnections.clear();
    d->data = data;
    if (!data) {
        d->model->setSource(nullptr);
        return;
    }
    db::DataControl* dc = data->data();
    d->model->setSource(dc->model());
    d->dataConnections << QObject::connect(dc, &db::DataControl::refreshed, d->view, [this] {
        if (d->data)
            d->model->setSource(d->data->data()->model());
        refresh();
    });
    d->dataConnections << QObject::connect(dc, &db::DataControl::currentChanged, d->view,
                                           [this](int row) { setCurrentRow(row); });
    d->dataConnections << QObject::connect(
        dc, &db::DataControl::writeFailed, d->view,
        [](const QString& message) { Platform::current().messageBox(message, MessageIcon::Warning); });
}

DataWidget* DBGrid::dataSource() const
{
    return d->data;
}

int DBGrid::columnCount() const
{
    return d->model->columnCount();
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    d->model->beginReset();
    d->columns = columns;
    d->model->endReset();
}

QList<GridColumn> DBGrid::columns() const
{
    return d->columns;
}

GridColumn DBGrid::column(int c) const
{
    if (c >= 0 && c < d->columns.size())
        return d->columns.at(c);
    GridColumn col;
    if (c >= 0 && c < columnCount()) {
        col.caption = d->model->caption(c);
        col.dataField = col.caption;
        col.width = pixelsToTwips(d->view->columnWidth(c));
    }
    return col;
}

void DBGrid::setColumnCaption(int c, const QString& caption)
{
    if (c < 0 || c >= d->columns.size())
        return;
    d->columns[c].caption = caption;
    emit d->model->headerDataChanged(Qt::Horizontal, c, c);
}

void DBGrid::setColumnWidth(int c, double twips)
{
    if (c < 0 || c >= d->columns.size())
        return;
    d->columns[c].width = twips;
    d->view->setColumnWidth(c, qMax(0, twipsToPixels(twips)));
}

void DBGrid::setColumnDataField(int c, const QString& field)
{
    if (c < 0 || c >= d->columns.size())
        return;
    d->model->beginReset();
    d->columns[c].dataField = field;
    d->model->endReset();
}

void DBGrid::setColumnNumberFormat(int c, const QString& format)
{
    if (c < 0 || c >= d->columns.size())
        return;
    d->columns[c].numberFormat = format;
    d->view->viewport()->update();
}

void DBGrid::setColumnHeaders(bool on)
{
    d->headers = on;
    d->view->horizontalHeader()->setVisible(on);
}

bool DBGrid::columnHeaders() const
{
    return d->headers;
}

void DBGrid::setRowHeight(double twips)
{
    d->rowHeight = twips;
    d->view->verticalHeader()->setDefaultSectionSize(qMax(4, twipsToPixels(twips)));
}

double DBGrid::rowHeight() const
{
    return d->rowHeight;
}

void DBGrid::setAllowAddNew(bool on)
{
    if (on == d->allowAddNew)
        return;
    d->model->beginReset();
    d->allowAddNew = on;
    d->model->endReset();
}

void DBGrid::setAllowDelete(bool on)
{
    d->allowDelete = on;
}

void DBGrid::setAllowUpdate(bool on)
{
    d->allowUpdate = on;
}

bool DBGrid::allowAddNew() const
{
    return d->allowAddNew;
}

bool DBGrid::allowDelete() const
{
    return d->allowDelete;
}

bool DBGrid::allowUpdate() const
{
    return d->allowUpdate;
}

bool DBGrid::deleteSelectedRows()
{
    QAbstractItemModel* source = d->model->source();
    if (!d->allowDelete || !source)
        return false;
    QList<int> rows;
    for (const QModelIndex& i : d->view->selectionModel()->selectedRows()) {
        if (i.row() < source->rowCount())
            rows << i.row();
    }
    if (rows.isEmpty())
        return false;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    bool all = true;
    for (int r : rows)
        all = source->removeRows(r, 1) && all;
    return all;
}

int DBGrid::rowCount() const
{
    return d->model->sourceRows();
}

void DBGrid::refresh()
{
    d->model->beginReset();
    d->model->endReset();
    if (d->data) {
        if (db::Recordset* rs = d->data->recordset(); rs && rs->hasCurrent())
            setCurrentRow(rs->absolutePosition());
    }
}

void DBGrid::scroll(int cols, int rows)
{
    QTableView* v = d->view;
    const int count = d->model->rowCount();
    if (rows != 0 && count > 0) {
        const int top = qMax(0, v->rowAt(0));
        const int target = std::clamp(top + rows, 0, count - 1);
        if (target == count - 1)
            v->scrollToBottom();
        else
            v->scrollTo(d->model->index(target, 0), QAbstractItemView::PositionAtTop);
    }
    if (cols != 0) {
        QScrollBar* h = v->horizontalScrollBar();
        h->setValue(h->value() + cols * qMax(1, h->singleStep()));
    }
}

int DBGrid::currentRow() const
{
    const QModelIndex i = d->view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DBGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= d->model->rowCount())
        return;
    const int col = qMax(0, d->view->currentIndex().column());
    d->following = true;
    d->view->setCurrentIndex(d->model->index(row, col));
    d->following = false;
}

QString DBGrid::cellText(int row, int c) const
{
    return d->model->index(row, c).data(Qt::DisplayRole).toString();
}

bool DBGrid::setCellText(int row, int c, const QString& text)
{
    const QModelIndex i = d->model->index(row, c);
    if (!i.isValid() || !(d->model->flags(i) & Qt::ItemIsEditable))
        return false;
    return d->model->setData(i, text, Qt::EditRole);
}

QVariant DBGrid::value(int row, const QString& field) const
{
    const QAbstractItemModel* source = d->model->source();
    if (!source || row < 0 || row >= source->rowCount())
        return QVariant();
    for (int c = 0; c < source->columnCount(); ++c) {
        if (source->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                .toString()
                .compare(field, Qt::CaseInsensitive) == 0)
            return source->index(row, c).data(Qt::EditRole);
    }
    return QVariant();
}

void DBGrid::setRepeatedTimeChooser(RepeatedTimeChooser chooser)
{
    d->chooseRepeatedTime = std::move(chooser);
}

QString DBGrid::formatValue(const QVariant& value, const QString& numberFormat)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const int type = value.typeId();
    if (type == QMetaType::QDateTime)
        return formatDateTime(value.toDateTime());
    if (type == QMetaType::QDate)
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    if (GridModel::isNumberType(type)) {
        const double v = value.toDouble();
        const QLocale loc = plainLocale();
        const QString f = numberFormat.trimmed();
        if (f.compare(QLatin1String("Fixed"), Qt::CaseInsensitive) == 0)
            return loc.toString(v, 'f', 2);
        if (f.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0)
            return QLocale().toString(v, 'f', 2);
        if (f.compare(QLatin1String("Percent"), Qt::CaseInsensitive) == 0)
            return loc.toString(v * 100, 'f', 2) + QLatin1Char('%');
        if (!f.isEmpty() && f.count(QLatin1Char('0')) + f.count(QLatin1Char('#')) > 0 &&
            f.count(QLatin1Char('0')) + f.count(QLatin1Char('#')) + f.count(QLatin1Char('.')) == f.size()) {
            // A picture such as "00.00": digits after the point, and zeros before it as the least width.
            const int point = int(f.indexOf(QLatin1Char('.')));
            const int decimals = point < 0 ? 0 : int(f.size()) - point - 1;
            const int minInt = int((point < 0 ? f : f.left(point)).count(QLatin1Char('0')));
            QString s = loc.toString(std::abs(v), 'f', decimals);
            const int intDigits =
                point < 0 || decimals == 0 ? int(s.size()) : int(s.indexOf(loc.decimalPoint()));
            if (intDigits >= 0 && intDigits < minInt)
                s.prepend(QString(minInt - intDigits, QLatin1Char('0')));
            return v < 0 ? QLatin1Char('-') + s : s;
        }
        if (type == QMetaType::Double || type == QMetaType::Float)
            return loc.toString(v, 'g', 15);
        return loc.toString(value.toLongLong());
    }
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

QVariant DBGrid::prop(const QString& name, int sub) const
{
    if (isName(name, "ColumnCount"))
        return columnCount();
    if (isName(name, "ColumnCaption"))
        return (sub >= 0 && sub < columnCount()) ? QVariant(column(sub).caption) : QVariant();
    if (isName(name, "ColumnWidth"))
        return (sub >= 0 && sub < columnCount()) ? QVariant(column(sub).width) : QVariant();
    if (isName(name, "ColumnDataField"))
        return (sub >= 0 && sub < columnCount()) ? QVariant(column(sub).dataField) : QVariant();
    if (isName(name, "ColumnNumberFormat"))
        return (sub >= 0 && sub < columnCount()) ? QVariant(column(sub).numberFormat) : QVariant();
    if (isName(name, "RowHeight"))
        return d->rowHeight;
    if (isName(name, "Row"))
        return qMax(0, currentRow());
    if (isName(name, "Col"))
        return qMax(0, d->view->currentIndex().column());
    if (isName(name, "Text")) {
        const QModelIndex i = d->view->currentIndex();
        return i.isValid() ? i.data(Qt::DisplayRole).toString() : QString();
    }
    if (isName(name, "AllowAddNew"))
        return d->allowAddNew;
    if (isName(name, "AllowDelete"))
        return d->allowDelete;
    if (isName(name, "AllowUpdate"))
        return d->allowUpdate;
    if (isName(name, "ColumnHeaders"))
        return d->headers;
    if (isName(name, "Caption"))
        return d->caption;
    return Control::prop(name, sub);
}

bool DBGrid::setProp(const QString& name, const QVariant& value, int sub)
{
    QString t;
    double n = 0;
    bool b = false;
    int i = 0;
    if (isName(name, "ColumnCaption") || isName(name, "ColumnDataField") ||
        isName(name, "ColumnNumberFormat")) {
        if (sub < 0 || sub >= d->columns.size() || !PropValue::toText(value, &t))
            return false;
        if (isName(name, "ColumnCaption"))
            setColumnCaption(sub, t);
        else if (isName(name, "ColumnDataField"))
            setColumnDataField(sub, t);
        else
            setColumnNumberFormat(sub, t);
        return true;
    }
    if (isName(name, "ColumnWidth")) {
        if (sub < 0 || sub >= d->columns.size() || !PropValue::toNumber(value, &n) || n < 0)
            return false;
        setColumnWidth(sub, n);
        return true;
    }
    if (isName(name, "RowHeight")) {
        if (!PropValue::toNumber(value, &n) || n <= 0)
            return false;
        setRowHeight(n);
        return true;
    }
    if (isName(name, "Row")) {
        if (!PropValue::toInt(value, &i) || i < 0 || (i > 0 && i >= d->model->rowCount()))
            return false;
        setCurrentRow(i);
        return true;
    }
    if (isName(name, "Col")) {
        if (!PropValue::toInt(value, &i) || i < 0 || (i > 0 && i >= columnCount()))
            return false;
        const int row = qMax(0, currentRow());
        if (d->model->rowCount() > 0)
            d->view->setCurrentIndex(d->model->index(row, i));
        return true;
    }
    if (isName(name, "AllowAddNew") || isName(name, "AllowDelete") || isName(name, "AllowUpdate") ||
        isName(name, "ColumnHeaders")) {
        if (!PropValue::toBool(value, &b))
            return false;
        if (isName(name, "AllowAddNew"))
            setAllowAddNew(b);
        else if (isName(name, "AllowDelete"))
            setAllowDelete(b);
        else if (isName(name, "AllowUpdate"))
            setAllowUpdate(b);
        else
            setColumnHeaders(b);
        return true;
    }
    if (isName(name, "Caption")) {
        if (!PropValue::toText(value, &t))
            return false;
        d->caption = t;
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
