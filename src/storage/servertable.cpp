/*
 * Holds a copy of the rows of one table or one SELECT and lets a caller walk, search, edit and
 * delete in it as a record set. load() fills the copy through the shared connection; moving and
 * reading then work in memory, while changes go to the server first and reach the copy only when
 * the statement succeeds. m_rows and m_keys run in parallel, and for a table the key is the rowid,
 * by which a record is found again after requery() has reread and sorted the rows. An edit runs
 * from addNew() or edit() through setValue() to update(), or ends in cancelUpdate().
 */
#include "storage/servertable.h"

#include "storage/database.h"
#include "storage/recordset.h"
#include "storage/rowcursor.h"
#include "storage/serverconnection.h"

#include <algorithm>
#include <numeric>

namespace db {

namespace {

bool isText(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString;
}

// The order of an index: empty values first, numbers by value, text without case.
int compareValues(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Only two values that are both not text are compared as numbers. With text on either side
    // both are compared as text, so the number 10 comes before the text "9".
    if (!isText(a) && !isText(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

} // namespace

std::unique_ptr<ServerTable> ServerTable::openTable(const std::shared_ptr<ServerConnection>& conn,
                                                    const QString& table, bool readOnly, QString* error)
{
    std::unique_ptr<ServerTable> set(new ServerTable);
    set->m_conn = conn;
    set->m_source = table;
    set->m_readOnly = readOnly;
    if (!set->load(error))
        return nullptr;
    // load() leaves the position alone, so a new set is put on its first row here, or on -1 when
    // there are no rows.
    set->m_pos = set->m_rows.isEmpty() ? -1 : 0;
    return set;
}

std::unique_ptr<ServerTable> ServerTable::openQuery(const std::shared_ptr<ServerConnection>& conn,
                                                    const QString& sql, const QVariantList& params,
                                                    QString* error)
{
    // Only the first word is looked at, after leading blanks, so a SELECT that starts with a
    // comment or a bracket is refused too.
    if (!sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
        !sql.trimmed().startsWith(QLatin1String("WITH"), Qt::CaseInsensitive)) {
        if (error)
            *error = QStringLiteral("A query record set takes only a SELECT statement.");
        return nullptr;
    }
    std::unique_ptr<ServerTable> set(new ServerTable);
    set->m_conn = conn;
    set->m_source = sql;
    set->m_params = params;
    // Has to be set before load(), which otherwise takes m_source for the name of a table.
    set->m_isTable = false;
    if (!set->load(error))
        return nullptr;
    set->m_pos = set->m_rows.isEmpty() ? -1 : 0;
    return set;
}

// Always returns false, so that a caller can report and leave in one statement. The text is kept
// in m_lastError even when the caller passed no error pointer.
bool ServerTable::fail(const QString& text, QString* error)
{
    m_lastError = text;
    if (error)
        *error = text;
    return false;
}

// Reads into a local result and replaces names, keys and rows only after the statement has
// succeeded, so a failed read leaves the old copy in place. It does not touch m_pos; the callers
// set that afterwards.
bool ServerTable::load(QString* error)
{
    if (!m_conn)
        return fail(QStringLiteral("The record set is closed."), error);
    ServerRows read;
    QString message;
    if (m_isTable) {
        const QStringList names = m_conn->fieldNames(m_source);
        if (names.isEmpty())
            return fail(QStringLiteral("There is no table %1.").arg(m_source), error);
        QStringList quoted;
        for (const QString& name : names)
            quoted << quoteIdentifier(name);
        // The rowid is asked for first, so row[0] is the key and row.mid(1) holds just the fields,
        // with column i of a row belonging to m_names[i].
        if (!m_conn->run(QStringLiteral("SELECT rowid, %1 FROM %2")
                             .arg(quoted.join(QStringLiteral(", ")), quoteIdentifier(m_source)),
                         {}, &read, &message))
            return fail(message, error);
        m_names = names;
        m_keys.clear();
        m_rows.clear();
        for (const auto& row : std::as_const(read.rows)) {
            m_keys << row[0].toLongLong();
            m_rows << row.mid(1);
        }
        sortRows();
    } else {
        if (!m_conn->run(m_source, m_params, &read, &message))
            return fail(message, error);
        m_names = read.names;
        m_rows = read.rows;
        // The rows of a query have no rowid to go by, so they are numbered 0, 1, 2 in the server's
        // order. After a requery such a key finds the same row number, not necessarily the same
        // record.
        m_keys.resize(m_rows.size());
        std::iota(m_keys.begin(), m_keys.end(), qint64(0));
    }
    return true;
}

bool ServerTable::before(int a, int b) const
{
    if (m_indexColumn >= 0) {
        const int order = compareValues(m_rows[a][m_indexColumn], m_rows[b][m_indexColumn]);
        if (order != 0)
            return order < 0;
    }
    // Equal index values, or no index at all, fall back to the rowid, which gives rows with the
    // same value a fixed order from one load to the next.
    return m_keys[a] < m_keys[b];
}

void ServerTable::sortRows()
{
    // Row numbers are sorted instead of the rows, because before() reads m_rows and m_keys while
    // the sort runs and both must end up in the same order. Without an index, keys 7, 3, 5 give
    // the order 1, 2, 0 and so the keys 3, 5, 7.
    QVector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return before(a, b); });
    QVector<QVector<QVariant>> rows;
    QVector<qint64> keys;
    rows.reserve(order.size());
    keys.reserve(order.size());
    for (int i : order) {
        rows << m_rows[i];
        keys << m_keys[i];
    }
    m_rows = std::move(rows);
    m_keys = std::move(keys);
}

int ServerTable::rowOfKey(qint64 key) const
{
    return int(m_keys.indexOf(key));
}

bool ServerTable::setIndex(const QString& indexName)
{
    if (!m_conn)
        return fail(QStringLiteral("The record set is closed."));
    // An empty name goes back to rowid order. This comes before the test for a table, so a query
    // set accepts it as well.
    if (indexName.isEmpty()) {
        m_indexName.clear();
        m_indexColumn = -1;
        return requery(nullptr);
    }
    if (!m_isTable)
        return fail(QStringLiteral("Only a table has indexes."));
    const QString field = m_conn->indexField(m_source, indexName);
    const int column = field.isEmpty() ? -1 : fieldIndex(field);
    if (column < 0)
        return fail(QStringLiteral("The table %1 has no index %2.").arg(m_source, indexName));
    m_indexName = indexName;
    // Sorting by the new column happens in load(), which requery() calls; the current record is
    // then looked up by its key and stays current in its new place.
    m_indexColumn = column;
    return requery(nullptr);
}

// Goes to the first row whose index field equals key, by the same comparison as the sort, so
// "smith" finds "Smith". When nothing matches it returns false with m_noMatch set, and a plain
// miss leaves m_lastError as it was.
bool ServerTable::seek(const QVariant& key)
{
    m_noMatch = true;
    if (!m_conn)
        return fail(QStringLiteral("The record set is closed."));
    if (m_indexColumn < 0)
        return fail(QStringLiteral("Seek needs an index."));
    cancelUpdate();
    // The first pass searches the rows at hand, and only a miss costs a new read and a second
    // pass.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (int row = 0; row < m_rows.size(); ++row) {
            if (compareValues(m_rows[row][m_indexColumn], key) == 0) {
                m_noMatch = false;
                m_pos = row;
                m_deletedCurrent = false;
                return true;
            }
        }
        // Another program may have added the row since the rows were read.
        if (attempt == 0 && !requery(nullptr))
            break;
    }
    return false;
}

// Searches any field, with or without an index, but only in the rows already read. A negative
// start counts as 0, and on a miss the position stays where it was.
bool ServerTable::findFrom(int start, const QString& field, const QVariant& value)
{
    m_noMatch = true;
    const int column = fieldIndex(field);
    if (column < 0)
        return fail(QStringLiteral("There is no field %1.").arg(field));
    for (int row = qMax(start, 0); row < m_rows.size(); ++row) {
        if (compareValues(m_rows[row][column], value) == 0) {
            m_noMatch = false;
            m_pos = row;
            m_deletedCurrent = false;
            return true;
        }
    }
    return false;
}

bool ServerTable::moveFirst()
{
    cancelUpdate();
    if (m_rows.isEmpty())
        return fail(QStringLiteral("No current record."));
    m_pos = 0;
    m_deletedCurrent = false;
    return true;
}

bool ServerTable::moveLast()
{
    cancelUpdate();
    if (m_rows.isEmpty())
        return fail(QStringLiteral("No current record."));
    m_pos = int(m_rows.size()) - 1;
    m_deletedCurrent = false;
    return true;
}

bool ServerTable::moveNext()
{
    // Tested before cancelUpdate(), so a refused move keeps a pending edit, unlike moveFirst() and
    // moveLast(), which drop it in any case.
    if (!cursor::canMoveNext(m_pos, m_deletedCurrent, recordCount()))
        return fail(QStringLiteral("No current record."));
    cancelUpdate();
    // nextRow() needs the deleted flag, because after deleteCurrent() the following row already
    // stands at m_pos. The flag may be cleared only afterwards.
    m_pos = cursor::nextRow(m_pos, m_deletedCurrent, recordCount());
    m_deletedCurrent = false;
    return true;
}

bool ServerTable::movePrevious()
{
    if (m_rows.isEmpty() || bof())
        return fail(QStringLiteral("No current record."));
    cancelUpdate();
    m_pos = cursor::previousRow(m_pos);
    m_deletedCurrent = false;
    return true;
}

bool ServerTable::eof() const
{
    return cursor::eof(m_pos, m_deletedCurrent, recordCount());
}

bool ServerTable::bof() const
{
    return cursor::bof(m_pos, recordCount());
}

bool ServerTable::hasCurrent() const
{
    return cursor::hasCurrent(m_pos, m_deletedCurrent, recordCount());
}

bool ServerTable::setAbsolutePosition(int position)
{
    // Positions count from 0, so with 3 rows 0 to 2 are accepted.
    if (position < 0 || position >= m_rows.size())
        return fail(QStringLiteral("No such record."));
    cancelUpdate();
    m_pos = position;
    m_deletedCurrent = false;
    return true;
}

int ServerTable::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QVariant> ServerTable::value(const QString& field) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        return std::nullopt;
    // While a record is added or edited, the buffer answers, so the caller sees its own unsaved
    // values. No value at all means an unknown field or no current record, which differs from a
    // field that is empty.
    if (m_mode != Mode::None)
        return m_buffer[column];
    if (!hasCurrent())
        return std::nullopt;
    return m_rows[m_pos][column];
}

// Reads the stored rows even during an edit, so unsaved values do not show here. Outside the range
// it gives an empty QVariant.
QVariant ServerTable::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_names.size())
        return {};
    return m_rows[row][column];
}

bool ServerTable::addNew()
{
    if (isReadOnly())
        return fail(QStringLiteral("The record set is read-only."));
    // m_pos is left alone, so after cancelUpdate() the former record is still the current one.
    m_mode = Mode::Adding;
    m_buffer = QVector<QVariant>(m_names.size());
    m_touched = QVector<bool>(m_names.size(), false);
    return true;
}

bool ServerTable::edit()
{
    if (isReadOnly())
        return fail(QStringLiteral("The record set is read-only."));
    if (!hasCurrent())
        return fail(QStringLiteral("No current record."));
    m_mode = Mode::Editing;
    // The edit works on a copy, and the row itself stays unchanged until update() has written and
    // reread it.
    m_buffer = m_rows[m_pos];
    m_touched = QVector<bool>(m_names.size(), false);
    return true;
}

bool ServerTable::setValue(const QString& field, const QVariant& value)
{
    const int column = fieldIndex(field);
    if (m_mode == Mode::None)
        return fail(QStringLiteral("Use AddNew or Edit first."));
    if (column < 0)
        return fail(QStringLiteral("There is no field %1.").arg(field));
    m_buffer[column] = value;
    // Marks the field as set even when the value equals the old one; update() sends just the
    // marked fields.
    m_touched[column] = true;
    return true;
}

// Writes the fields that were set, then reads everything again, since the server may fill in
// defaults and the record may sort elsewhere. When the statement fails the mode and buffer stay,
// so the caller can correct a value and try again or cancel.
bool ServerTable::update(QString* error)
{
    if (m_mode == Mode::None)
        return fail(QStringLiteral("Use AddNew or Edit first."), error);
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_touched[i]) {
            columns << quoteIdentifier(m_names[i]);
            values << m_buffer[i];
        }
    }
    QString message;
    qint64 key = -1;
    if (m_mode == Mode::Adding) {
        ServerRows inserted;
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // Fields that were not set are left out, so that the server's defaults apply to them. With
        // none set, the list of columns would be empty, which SQL does not allow, hence DEFAULT
        // VALUES.
        const QString sql = columns.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING rowid")
                                      .arg(quoteIdentifier(m_source))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING rowid")
                                      .arg(quoteIdentifier(m_source), columns.join(QStringLiteral(", ")),
                                           marks.join(QStringLiteral(", ")));
        if (!m_conn->run(sql, values, &inserted, &message) || inserted.rows.isEmpty())
            return fail(message, error);
        key = inserted.rows[0][0].toLongLong();
    } else {
        key = m_keys[m_pos];
        if (!columns.isEmpty()) {
            QStringList sets;
            for (const QString& column : std::as_const(columns))
                sets << column + QStringLiteral(" = ?");
            // Values are bound by position and the mark for rowid is the last one, so the key has
            // to follow the field values: two changed fields make three values.
            values << key;
            ServerRows changed;
            if (!m_conn->run(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ? RETURNING rowid")
                                 .arg(quoteIdentifier(m_source), sets.join(QStringLiteral(", "))),
                             values, &changed, &message))
                return fail(message, error);
            // An UPDATE that meets no row is no error in SQL; only the missing RETURNING row shows
            // that the record is gone.
            if (changed.rows.isEmpty())
                return fail(QStringLiteral("The record was deleted by another program."), error);
        }
    }
    // The write is done by now, so the edit ends before the rows are read again. Should that read
    // fail, another update() is refused instead of writing a second time.
    m_mode = Mode::None;
    if (!requery(error))
        return false;
    // requery() went back to the record that was current before; this moves to the one just
    // written, which matters after addNew(). If its key is no longer found, the position chosen by
    // requery() stands.
    const int row = rowOfKey(key);
    m_pos = row >= 0 ? row : m_pos;
    m_deletedCurrent = false;
    return true;
}

void ServerTable::cancelUpdate()
{
    m_mode = Mode::None;
    m_buffer.clear();
    m_touched.clear();
}

bool ServerTable::deleteCurrent(QString* error)
{
    if (!hasCurrent())
        return fail(QStringLiteral("No current record."), error);
    const int at = m_pos;
    if (!deleteRow(at, error))
        return false;
    m_pos = at;
    // The following row has moved up to this number. The flag says that it is not the current
    // record yet, until a move or a search clears it.
    m_deletedCurrent = true;
    return true;
}

// Writes one value at once, without the edit buffer and without moving the position. The row keeps
// its place even when the index field changes, until the rows are next loaded and sorted.
bool ServerTable::writeValue(int row, int column, const QVariant& value, QString* error)
{
    if (isReadOnly() || row < 0 || row >= m_rows.size() || column < 0 || column >= m_names.size())
        return fail(QStringLiteral("The value cannot be written."), error);
    QString message;
    if (!m_conn->run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                         .arg(quoteIdentifier(m_source), quoteIdentifier(m_names[column])),
                     {value, m_keys[row]}, nullptr, &message))
        return fail(message, error);
    m_rows[row][column] = value;
    if (m_listener)
        m_listener->rowChanged(row);
    return true;
}

bool ServerTable::deleteRow(int row, QString* error)
{
    if (isReadOnly() || row < 0 || row >= m_rows.size())
        return fail(QStringLiteral("The record cannot be deleted."), error);
    QString message;
    if (!m_conn->run(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_source)),
                     {m_keys[row]}, nullptr, &message))
        return fail(message, error);
    // The listener hears of the removal only once the server has deleted the row, and before the
    // copy changes, so it can still read the row that is about to go.
    if (m_listener)
        m_listener->rowAboutToBeRemoved(row);
    m_rows.removeAt(row);
    m_keys.removeAt(row);
    // Keeps the position on the same record when an earlier row goes: at row 4, deleting row 1
    // makes it 3. When the current row itself is deleted the number stays.
    if (m_pos > row)
        --m_pos;
    if (m_listener)
        m_listener->rowRemoved(row);
    return true;
}

bool ServerTable::requery(QString* error)
{
    // The key has to be taken before load() replaces m_keys; -1 stands for no current record.
    const qint64 current = hasCurrent() ? m_keys[m_pos] : -1;
    if (m_listener)
        m_listener->rowsAboutToBeReset();
    const bool ok = load(error);
    if (ok) {
        const int row = current >= 0 ? rowOfKey(current) : -1;
        // If the record is gone the old row number is kept, but at most one past the last row:
        // position 5 with 3 rows left becomes 3. A set that was empty and now has rows goes from
        // -1 to 0.
        m_pos = row >= 0 ? row : (m_rows.isEmpty() ? -1 : qMin(qMax(m_pos, 0), int(m_rows.size())));
    }
    // Told after a failed load too, so that each announced reset is also ended.
    if (m_listener)
        m_listener->rowsReset();
    return ok;
}

void ServerTable::close()
{
    // A second call does nothing, and the listener is not told again.
    if (!m_conn)
        return;
    cancelUpdate();
    if (m_listener)
        m_listener->rowsAboutToBeReset();
    m_rows.clear();
    m_keys.clear();
    m_pos = -1;
    // Gives up only this set's share of the connection; other holders keep it open.
    m_conn.reset();
    // Told after the connection is gone, so that a listener sees the set closed and lets go of it.
    if (m_listener)
        m_listener->rowsReset();
}

} // namespace db
