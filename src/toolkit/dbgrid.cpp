#include "toolkit/dbgrid.h"

#include "storage/datacontrol.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"
#include "toolkit/datawidget.h"
#include "toolkit/datetimetext.h"
#include "toolkit/platform.h"
#include "toolkit/propvalues.h"
#include "toolkit/twips.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace tk {

namespace {

enum class Kind { Unknown, Text, Number, DateTime };

bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isDateType(int typeId)
{
    return typeId == QMetaType::QDateTime || typeId == QMetaType::QDate;
}

QLocale plainLocale()
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc;
}

/** The text cut to at most `most` characters (none when 0), never between a surrogate pair. */
QString cutToLength(const QString& text, int most)
{
    if (most <= 0 || text.size() <= most)
        return text;
    return text.left(text.at(most - 1).isHighSurrogate() ? most - 1 : most);
}

/** Cell editors that take no more characters than their column keeps. */
class LengthDelegate : public QStyledItemDelegate
{
public:
    LengthDelegate(DBGrid* grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const int most =
            index.column() < m_grid->columnCount() ? m_grid->column(index.column()).maxLength : 0;
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && most > 0)
            line->setMaxLength(most);
        return editor;
    }

private:
    DBGrid* m_grid;
};

/** A view that deletes the selected rows with the Delete key. */
class GridView : public QTableView
{
public:
    explicit GridView(DBGrid* grid) : m_grid(grid) {}
    /** The value being committed was refused, and the user told. */
    void noteRefused() { m_refused = true; }
    /** The width a column needs to show its texts whole. */
    int contentWidth(int column) const { return sizeHintForColumn(column); }

protected:
    void commitData(QWidget* editor) override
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

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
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

    void keyPressEvent(QKeyEvent* e) override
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

    void updateGeometries() override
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

private:
    DBGrid* m_grid;
    bool m_added = false;
    bool m_refused = false;
    QPersistentModelIndex m_addedCell;
    QPersistentModelIndex m_refusedCell;
};

} // namespace

/** The grid's columns over the data control's model: fields by name, values in the grid's text form. */
class GridModel : public QAbstractTableModel
{
public:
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

struct DBGrid::Impl
{
    GridView* view = nullptr;
    GridModel* model = nullptr;
    DataWidget* data = nullptr;
    QList<GridColumn> columns;
    bool allowAddNew = false;
    bool allowDelete = false;
    bool allowUpdate = true;
    bool headers = true;
    double rowHeight = 0;
    bool following = false; // the grid is following the data control's current row
    QString caption;
    QList<QMetaObject::Connection> dataConnections;
    DBGrid::RepeatedTimeChooser chooseRepeatedTime;
};

void GridModel::setSource(QAbstractItemModel* source)
{
    if (source == m_source)
        return;
    beginResetModel();
    for (const auto& c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        auto begin = [this] { beginResetModel(); };
        auto end = [this] { endReset(); };
        m_connections << QObject::connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin)
                      << QObject::connect(source, &QAbstractItemModel::modelReset, this, end)
                      << QObject::connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin)
                      << QObject::connect(source, &QAbstractItemModel::rowsInserted, this, end)
                      << QObject::connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin)
                      << QObject::connect(source, &QAbstractItemModel::rowsRemoved, this, end)
                      << QObject::connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, begin)
                      << QObject::connect(source, &QAbstractItemModel::columnsInserted, this, end)
                      << QObject::connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin)
                      << QObject::connect(source, &QAbstractItemModel::columnsRemoved, this, end)
                      << QObject::connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin)
                      << QObject::connect(source, &QAbstractItemModel::layoutChanged, this, end)
                      << QObject::connect(source, &QAbstractItemModel::dataChanged, this,
                                          [this](const QModelIndex& tl, const QModelIndex& br) {
                                              m_kinds.clear();
                                              emit dataChanged(index(tl.row(), 0),
                                                               index(br.row(), qMax(0, columnCount() - 1)));
                                          });
    }
    endReset();
}

void GridModel::remap()
{
    m_kinds.clear();
    m_map.clear();
    if (!m_source)
        return;
    const QList<GridColumn>& columns = m_grid->d->columns;
    const int sourceCols = m_source->columnCount();
    if (columns.isEmpty()) {
        for (int c = 0; c < sourceCols; ++c)
            m_map << c;
        return;
    }
    db::Recordset* rs = m_grid->d->data ? m_grid->d->data->recordset() : nullptr;
    for (const GridColumn& col : columns) {
        int found = -1;
        for (int c = 0; c < sourceCols && found < 0; ++c) {
            if (m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                    .toString()
                    .compare(col.dataField, Qt::CaseInsensitive) == 0)
                found = c;
        }
        if (found < 0 && rs && !col.dataField.isEmpty()) {
            const int f = rs->fieldIndex(col.dataField);
            if (f >= 0 && f < sourceCols)
                found = f;
        }
        m_map << found;
    }
}

Kind GridModel::kindOf(int sourceCol) const
{
    if (!m_source || sourceCol < 0)
        return Kind::Unknown;
    const auto it = m_kinds.constFind(sourceCol);
    if (it != m_kinds.constEnd())
        return it.value();
    Kind kind = Kind::Unknown;
    if (db::Recordset* rs = m_grid->d->data ? m_grid->d->data->recordset() : nullptr;
        rs && rs->isDateTimeField(sourceCol))
        kind = Kind::DateTime;
    const int rows = qMin(m_source->rowCount(), 500);
    for (int r = 0; r < rows && kind == Kind::Unknown; ++r) {
        const QVariant v = m_source->index(r, sourceCol).data(Qt::EditRole);
        if (!v.isValid())
            continue;
        // A typed null still tells the field's type.
        if (isDateType(v.typeId()))
            kind = Kind::DateTime;
        else if (isNumberType(v.typeId()))
            kind = Kind::Number;
        else if (!v.isNull() && v.typeId() == QMetaType::QString)
            kind = Kind::Text;
    }
    m_kinds.insert(sourceCol, kind);
    return kind;
}

QString GridModel::caption(int c) const
{
    const QList<GridColumn>& columns = m_grid->d->columns;
    if (c >= 0 && c < columns.size())
        return columns.at(c).caption;
    const int s = sourceColumn(c);
    return (m_source && s >= 0) ? m_source->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString()
                                : QString();
}

QString GridModel::numberFormat(int c) const
{
    const QList<GridColumn>& columns = m_grid->d->columns;
    return (c >= 0 && c < columns.size()) ? columns.at(c).numberFormat : QString();
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_source)
        return 0;
    return m_source->rowCount() + (m_grid->d->allowAddNew ? 1 : 0);
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_grid->d->columns.isEmpty())
        return int(m_grid->d->columns.size());
    return m_source ? m_source->columnCount() : 0;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_source)
        return QVariant();
    const int s = sourceColumn(index.column());
    if (index.row() >= m_source->rowCount() || s < 0)
        return QVariant();
    const QVariant v = m_source->index(index.row(), s).data(Qt::EditRole);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return DBGrid::formatValue(v, numberFormat(index.column()));
    case Qt::TextAlignmentRole:
        if (isNumberType(v.typeId()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return caption(section);
    // Record selectors: the new-row line is marked.
    if (m_grid->d->allowAddNew && section == sourceRows())
        return QStringLiteral("*");
    return QString();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int s = sourceColumn(index.column());
    if (s < 0 || !m_source)
        return f;
    const bool newRow = index.row() >= m_source->rowCount();
    if (newRow ? m_grid->d->allowAddNew : m_grid->d->allowUpdate) {
        const Qt::ItemFlags sf = newRow ? Qt::ItemIsEditable : m_source->index(index.row(), s).flags();
        if (sf & Qt::ItemIsEditable)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_source)
        return false;
    const int s = sourceColumn(index.column());
    if (s < 0)
        return false;
    const bool newRow = index.row() >= m_source->rowCount();
    if (!newRow && data(index, Qt::DisplayRole) == value)
        return true; // nothing changed; keep the stored value exactly as it is
    if (newRow ? !m_grid->d->allowAddNew : !m_grid->d->allowUpdate)
        return false;
    const QString text = value.toString();
    const QString columnName = caption(index.column()).isEmpty()
                                   ? m_source->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString()
                                   : caption(index.column());
    const QString field = m_source->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
    QVariant stored;
    QString repeatedNote;
    switch (kindOf(s)) {
    case Kind::DateTime:
        if (!text.trimmed().isEmpty()) {
            const DateTimeReading reading = readDateTimeText(text);
            if (reading.kind == DateTimeReading::Kind::NotDateTime ||
                reading.kind == DateTimeReading::Kind::Skipped) {
                m_grid->d->view->noteRefused();
                Platform::current().messageBox(QCoreApplication::translate("DBGrid", "%1 %2 keeps its value.")
                                                   .arg(dateTimeProblem(reading, text), columnName),
                                               MessageIcon::Warning);
                return false;
            }
            QDateTime moment = reading.moment;
            if (reading.kind == DateTimeReading::Kind::Repeated) {
                if (m_grid->d->chooseRepeatedTime)
                    moment = m_grid->d->chooseRepeatedTime(index.row(), field, reading.moment, reading.later);
                if (moment != reading.later)
                    moment = reading.moment;
                repeatedNote = repeatedTimeNote(reading, moment);
            }
            stored = moment;
        }
        break;
    case Kind::Number:
        if (!text.trimmed().isEmpty()) {
            bool ok = false;
            double d = QLocale().toDouble(text.trimmed(), &ok);
            if (!ok)
                d = text.trimmed().toDouble(&ok);
            if (!ok) {
                m_grid->d->view->noteRefused();
                Platform::current().messageBox(
                    QCoreApplication::translate("DBGrid", "\"%1\" is not a number. %2 keeps its value.")
                        .arg(text, columnName),
                    MessageIcon::Warning);
                return false;
            }
            stored = d;
        }
        break;
    default:
        // Text set in code (a paste, a script) is held to the column's length as typing is.
        stored = cutToLength(text, m_grid->column(index.column()).maxLength);
        break;
    }
    if (newRow) {
        // A value typed into the new-row line adds a record holding it.
        db::Recordset* rs = m_grid->d->data ? m_grid->d->data->recordset() : nullptr;
        QString error;
        if (!rs || rs->isReadOnly() || !rs->addNew() || !rs->setValue(field, stored) || !rs->update(&error)) {
            if (rs && rs->editing())
                rs->cancelUpdate();
            Platform::current().messageBox(error.isEmpty() ? QStringLiteral("A new row cannot be added here.")
                                                           : error,
                                           MessageIcon::Warning);
            return false;
        }
    } else if (!m_source->setData(m_source->index(index.row(), s), stored, Qt::EditRole)) {
        return false;
    }
    if (!repeatedNote.isEmpty())
        Platform::current().messageBox(repeatedNote, MessageIcon::Information);
    return true;
}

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
        if (d->model->kindOf(d->model->sourceColumn(c)) != Kind::DateTime)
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
    if (isNumberType(type)) {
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
