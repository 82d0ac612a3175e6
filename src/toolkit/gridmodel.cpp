/*
 * Presents a source item model to the grid under the grid's own columns, with an extra line at the
 * end when adding is allowed. A map from grid column to source column, rebuilt on each reset, is
 * what reading, flags and writing all go through. Values go out as formatted text; an edit comes
 * back as text, is converted by the column's kind, and is then written to the source model or, on
 * the extra line, added as a record through the recordset. Columns, permissions and the recordset
 * are read from the grid's private data at each call.
 */
#include "toolkit/gridmodel.h"

#include "storage/recordset.h"
#include "toolkit/datawidget.h"
#include "toolkit/datetimetext.h"
#include "toolkit/dbgrid.h"
#include "toolkit/dbgridimpl.h"
#include "toolkit/gridview.h"
#include "toolkit/platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace tk {

namespace {

bool isDateType(int typeId)
{
    return typeId == QMetaType::QDateTime || typeId == QMetaType::QDate;
}

/** The text cut to at most `most` characters (none when 0), never between a surrogate pair. */
QString cutToLength(const QString& text, int most)
{
    if (most <= 0 || text.size() <= most)
        return text;
    // Example: with most 3, a text of a, b and an emoji has the emoji's high surrogate at position
    // 2, so only "ab" is kept rather than half a character.
    return text.left(text.at(most - 1).isHighSurrogate() ? most - 1 : most);
}

} // namespace

// Bool and the char types are not in the list, so such values get no right alignment and do not
// make a column a number column.
bool GridModel::isNumberType(int typeId)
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

void GridModel::setSource(QAbstractItemModel* source)
{
    // Setting the same source again must not reset the model, which would cost the views their
    // selection and open editors.
    if (source == m_source)
        return;
    beginResetModel();
    for (const auto& c : m_connections)
        QObject::disconnect(c);
    // The handles are kept so that exactly the old source's signals can be dropped; otherwise it
    // would go on resetting this model after being replaced.
    m_connections.clear();
    m_source = source;
    if (source) {
        // Inserted, removed or rearranged rows and columns are all turned into a full reset,
        // because they can shift the column map and the new-row line. The begin and end signals
        // come in pairs, which keeps beginResetModel and endResetModel balanced.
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
                                              // A changed value can settle a kind that was Unknown
                                              // or alter one found earlier, so the kinds are
                                              // worked out anew.
                                              m_kinds.clear();
                                              // The change is announced for the whole width of the
                                              // rows, since a source column may stand at another
                                              // grid position, at several or at none.
                                              emit dataChanged(index(tl.row(), 0),
                                                               index(br.row(), qMax(0, columnCount() - 1)));
                                          });
    }
    // Runs after m_source is set, because endReset rebuilds the map from it before the views are
    // told to read again.
    endReset();
}

// Fills m_map with one entry per grid column. Example: source headers ID, Name, City and grid
// columns City, name, Foo give 2, 1, -1; the -1 column shows empty cells and cannot be edited.
// Without grid columns the source's columns are taken one to one.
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
        // The recordset may know the field under a name the header does not show. Its index is
        // used only within the source's column count, as it serves directly as a source column.
        if (found < 0 && rs && !col.dataField.isEmpty()) {
            const int f = rs->fieldIndex(col.dataField);
            if (f >= 0 && f < sourceCols)
                found = f;
        }
        m_map << found;
    }
}

// Finds the kind once per source column and keeps it, Unknown included, until remap or a data
// change clears the cache.
GridModel::Kind GridModel::kindOf(int sourceCol) const
{
    if (!m_source || sourceCol < 0)
        return Kind::Unknown;
    const auto it = m_kinds.constFind(sourceCol);
    if (it != m_kinds.constEnd())
        return it.value();
    Kind kind = Kind::Unknown;
    // The recordset's own word on date fields comes before the values, so such a column counts as
    // DateTime even when it is empty or its values have another type.
    if (db::Recordset* rs = m_grid->d->data ? m_grid->d->data->recordset() : nullptr;
        rs && rs->isDateTimeField(sourceCol))
        kind = Kind::DateTime;
    // The first telling value decides, and the search ends after 500 rows to bound the cost on
    // large tables. Null strings tell nothing, so a column holding only those stays Unknown.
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
    // A configured column's caption is returned even when empty; the source's header stands in
    // only where no column is configured.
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
    // Example: 10 records with adding allowed give 11 rows, and row 10 is the new-row line, which
    // has no counterpart in the source.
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
    // The new-row line and columns without a source field are blank; this check also keeps rows
    // the source does not have from being asked of it.
    if (index.row() >= m_source->rowCount() || s < 0)
        return QVariant();
    const QVariant v = m_source->index(index.row(), s).data(Qt::EditRole);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Editing starts from the same formatted text that is shown, which lets setData recognise
        // an unchanged cell by comparing texts.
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
        // The source has no index for the new-row line, so there allowAddNew alone decides; an
        // existing row needs both allowUpdate and the source's consent.
        const Qt::ItemFlags sf = newRow ? Qt::ItemIsEditable : m_source->index(index.row(), s).flags();
        if (sf & Qt::ItemIsEditable)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

// Converts the text first and writes only when that succeeded, so a refused value leaves the
// source untouched. Returns true only for an unchanged or a stored value.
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
    // Messages name the column as the user sees it, falling back to the source header when the
    // caption is empty, whereas the record is written by the source's field name.
    const QString columnName = caption(index.column()).isEmpty()
                                   ? m_source->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString()
                                   : caption(index.column());
    const QString field = m_source->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
    // Stays an invalid QVariant when a date or number cell is emptied, and is passed on as such.
    QVariant stored;
    QString repeatedNote;
    switch (kindOf(s)) {
    case Kind::DateTime:
        if (!text.trimmed().isEmpty()) {
            const DateTimeReading reading = readDateTimeText(text);
            if (reading.kind == DateTimeReading::Kind::NotDateTime ||
                reading.kind == DateTimeReading::Kind::Skipped) {
                // The refusal is noted for the view, whose closeEditor then keeps the user on this
                // cell instead of moving on.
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
                // Only an answer equal to reading.later selects the later moment; any other
                // answer, or no chooser at all, gives reading.moment.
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
            // The user's locale is tried first, so "2,5" reads as 2.5 where the comma is the
            // decimal sign; the plain form with a point is tried only if that fails.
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
    // Unknown columns are handled here too, so their input is stored as text.
    default:
        // Text set in code (a paste, a script) is held to the column's length as typing is.
        stored = cutToLength(text, m_grid->column(index.column()).maxLength);
        break;
    }
    if (newRow) {
        // A value typed into the new-row line adds a record holding it.
        db::Recordset* rs = m_grid->d->data ? m_grid->d->data->recordset() : nullptr;
        QString error;
        // The steps run in this order and stop at the first failure. Only update fills in the
        // error text, so failures before it get the general message.
        if (!rs || rs->isReadOnly() || !rs->addNew() || !rs->setValue(field, stored) || !rs->update(&error)) {
            // A record begun by addNew but not completed is dropped, so the recordset is not left
            // in the middle of an edit.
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
    // Shown only after the value is stored, so a failed write is not followed by a note about the
    // time chosen.
    if (!repeatedNote.isEmpty())
        Platform::current().messageBox(repeatedNote, MessageIcon::Information);
    return true;
}

} // namespace tk
