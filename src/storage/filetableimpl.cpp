/*
 * Holds the rows of a table, view or query in memory and maps them to and from SQLite. The arrays
 * keys, loaded and cells run in parallel by row, with cols cells to a row, and text and blob cells
 * point into one byte arena by offset. load fills them at once for a view or query; for a table it
 * fills only the keys, and ensureLoaded fetches values later. Values leave through cellValue and
 * convert and are prepared by toColumnValue and makeCell. insertRow, removeRow and setRow change
 * only the held rows and tell the listener; the statements run here only read the database.
 */
#include "storage/filetableimpl.h"

#include "storage/connection.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"
#include "storage/statement.h"

#include <cmath>
#include <cstring>

namespace db {

using Kind = FileTable::Impl::Kind;
using ColumnKind = FileTable::Impl::ColumnKind;
using EditMode = FileTable::Impl::EditMode;

namespace {

// The kind follows SQLite's affinity rules, with date-times and flags told apart by their declared names.
ColumnKind kindOfDeclType(const QString& declared)
{
    // The order of the tests decides names that match more than one. DATETIME and TIMESTAMP are
    // caught here, before the affinity tests below.
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return ColumnKind::DateTime;
    if (type.contains(QLatin1String("BOOL")) || type.contains(QLatin1String("YESNO")))
        return ColumnKind::Boolean;
    // INT is tested before CHAR, as SQLite does, so CHARINT is an Integer. What matches no test,
    // such as BLOB, NUMERIC or an empty declaration, ends as Other.
    if (type.contains(QLatin1String("INT")))
        return ColumnKind::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")))
        return ColumnKind::Text;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return ColumnKind::Real;
    return ColumnKind::Other;
}

// Goes by the type the variant holds, not by its content: a Bool counts as a number, the string
// "5" does not.
bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Moves only A to Z, by 32 code points ('A' 65 becomes 'a' 97), and leaves letters such as 'Ä'
// alone. QString::toLower would fold those too and find matches that SQLite's NOCASE does not.
QString foldAscii(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return folded;
}

} // namespace

bool SameStoredValue(const QVariant& a, const QVariant& b, bool noCase)
{
    // Two nulls count as equal here, unlike with the SQL operator =, and a null never equals a
    // value.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // One date-time is enough to compare both as date-times, the other side being parsed from its
    // stored text. Text that does not parse matches nothing.
    if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime) {
        const QDateTime x =
            a.metaType().id() == QMetaType::QDateTime ? a.toDateTime() : fromStoredDateTime(a.toString());
        const QDateTime y =
            b.metaType().id() == QMetaType::QDateTime ? b.toDateTime() : fromStoredDateTime(b.toString());
        return x.isValid() && y.isValid() && x == y;
    }
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    // What is left is compared as text, so a number and a string match when the number's text is
    // the same, as with 5 and "5".
    const QString x = a.toString();
    const QString y = b.toString();
    return noCase ? foldAscii(x) == foldAscii(y) : x == y;
}

sqlite3* FileTable::Impl::handle() const
{
    return conn ? conn->handle() : nullptr;
}

// Gives 0 until a load has set cols, so a record set without columns has no rows either.
int FileTable::Impl::rowCount() const
{
    return cols > 0 ? int(keys.size()) : 0;
}

// A view can be edited only if it has a "RowKey" column to find its rows by. A query never can, as
// its keys are mere serial numbers.
bool FileTable::Impl::editable() const
{
    return conn && !readOnly && kind != Kind::Query && (kind == Kind::Table || keyColumn >= 0);
}

// Returns false in every case, so that a caller can record the message and leave in one statement.
// The text stays in lastError even when no error pointer is given.
bool FileTable::Impl::fail(const QString& text, QString* error)
{
    lastError = text;
    if (error)
        *error = text;
    return false;
}

QString FileTable::Impl::keyExpression() const
{
    return kind == Kind::Table ? rowidAlias : quoteIdentifier(names.value(keyColumn));
}

QString FileTable::Impl::selectList() const
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString& name : names)
        quoted << quoteIdentifier(name);
    return quoted.join(QStringLiteral(", "));
}

// The rowid comes last, always ascending, to make the order total: rows with equal index values
// keep a fixed sequence. positionOf counts by the same rule, so the two must be changed together.
// The three index lists run in parallel.
QString FileTable::Impl::orderBy() const
{
    if (kind != Kind::Table)
        return {};
    QStringList terms;
    for (int i = 0; i < indexColumns.size(); ++i) {
        QString term = quoteIdentifier(indexColumns[i]);
        if (!indexCollations[i].isEmpty())
            term += QStringLiteral(" COLLATE ") + quoteIdentifier(indexCollations[i]);
        if (indexDesc[i])
            term += QStringLiteral(" DESC");
        terms << term;
    }
    terms << rowidAlias;
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

// What a view or a query reads; tables read their keys and then blocks of rows.
QString FileTable::Impl::loadSql() const
{
    if (kind == Kind::View)
        return QStringLiteral("SELECT %1 FROM %2").arg(selectList(), quoteIdentifier(source));
    return source;
}

QString FileTable::Impl::collationOf(const QString& table, const QString& column) const
{
    const char* type = nullptr;
    const char* collation = nullptr;
    int notNull = 0, primary = 0, autoinc = 0;
    const QByteArray t = table.toUtf8();
    const QByteArray c = column.toUtf8();
    // The null database name lets SQLite search all attached databases. For a view the call fails,
    // and the empty result then means that no collation is known.
    if (sqlite3_table_column_metadata(handle(), nullptr, t.constData(), c.constData(), &type, &collation,
                                      &notNull, &primary, &autoinc) != SQLITE_OK)
        return {};
    return QString::fromUtf8(collation);
}

// Reads one value into a compact cell, its bytes going to the arena.
FileTable::Cell FileTable::Impl::readCell(const Statement& statement, int column, QByteArray& into)
{
    Cell cell;
    cell.type = quint8(statement.type(column));
    switch (cell.type) {
    // The default branch needs no payload, since the cell's type already says null.
    case SQLITE_INTEGER:
        cell.payload = statement.int64(column);
        break;
    case SQLITE_FLOAT: {
        const double real = statement.real(column);
        // The double's eight bytes are copied into the integer payload unchanged; an assignment
        // would convert the number and lose its fraction.
        std::memcpy(&cell.payload, &real, sizeof real);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        int size = 0;
        const char* data = statement.bytes(column, &size);
        // The offset must be taken before the append. With 10 bytes in the arena, "abc" gets
        // payload 10 and size 3, and the arena grows to 13. An offset stays good when the arena
        // reallocates, where a pointer would not.
        cell.payload = into.size();
        cell.size = quint32(size);
        into.append(data, size);
        break;
    }
    default:
        break;
    }
    return cell;
}

// The columns as a statement over them describes them.
void FileTable::Impl::describeColumns(const Statement& statement, int first, QStringList* newNames,
                                      QVector<ColumnKind>* newKinds, QVector<bool>* newNoCase) const
{
    const int count = statement.columnCount() - first;
    for (int i = 0; i < count; ++i) {
        *newNames << statement.columnName(first + i);
        // A query's columns stay Other, so convert hands their values out as stored, with no
        // date-time or flag made of them.
        if (kind == Kind::Query) {
            *newKinds << ColumnKind::Other;
            *newNoCase << false;
        } else {
            *newKinds << kindOfDeclType(statement.columnDeclType(first + i));
            // A table's own names serve directly. A view's column must be traced to the table
            // column it comes from, because only that one has a collation to look up; without an
            // origin table it counts as case-sensitive.
            const QString table = kind == Kind::Table ? source : statement.columnOriginTable(first + i);
            const QString column =
                kind == Kind::Table ? newNames->last() : statement.columnOriginName(first + i);
            *newNoCase << (!table.isEmpty() &&
                           collationOf(table, column).compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) ==
                               0);
        }
    }
}

// A table reads only its keys, in order; the rows' values are read in blocks when first asked for,
// so that a large table opens fast. On a failure the rows held so far stay as they were.
bool FileTable::Impl::loadKeys(QString* error)
{
    QStringList tableColumns;
    {
        Statement info(handle(), QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        info.bind({source});
        while (info.next())
            tableColumns << info.value(0).toString();
        if (info.failed() || tableColumns.isEmpty())
            return fail(info.failed() ? info.errorText()
                                      : QStringLiteral("There is no table %1.").arg(source),
                        error);
    }
    // selectList reads names, so the new columns are put there before the statements are built.
    // The failure exits below must put the old names back, or they would no longer fit the cells
    // still held.
    const QStringList oldNames = names;
    names = tableColumns;
    Statement describe(handle(),
                       QStringLiteral("SELECT %1 FROM %2").arg(selectList(), quoteIdentifier(source)));
    Statement order(
        handle(), QStringLiteral("SELECT %1 FROM %2%3").arg(rowidAlias, quoteIdentifier(source), orderBy()));
    // describe is only prepared, never stepped: its columns are wanted, not its rows.
    if (!describe.isValid() || !order.isValid()) {
        names = oldNames;
        return fail(describe.isValid() ? order.errorText() : describe.errorText(), error);
    }
    QStringList newNames;
    QVector<ColumnKind> newKinds;
    QVector<bool> newNoCase;
    describeColumns(describe, 0, &newNames, &newKinds, &newNoCase);
    // The keys gather in a local list, so a read that breaks off halfway leaves the held keys
    // whole.
    QVector<qint64> newKeys;
    while (order.next())
        newKeys.append(order.int64(0));
    if (order.failed()) {
        names = oldNames;
        return fail(order.errorText(), error);
    }
    // Nothing below reports a failure, so the new state replaces the old as a whole.
    names = newNames;
    kinds = newKinds;
    noCase = newNoCase;
    cols = int(names.size());
    keys = std::move(newKeys);
    // All cells start as null and loaded as false. At 16 bytes a cell, 1000 rows of 5 columns take
    // 80,000 bytes before any value is read.
    cells = QVector<Cell>(keys.size() * cols);
    loaded = QVector<bool>(keys.size(), false);
    arena.clear();
    rowOfKeyValid = false;
    return true;
}

bool FileTable::Impl::load(QString* error)
{
    if (kind == Kind::Table)
        return loadKeys(error);
    Statement statement(handle(), loadSql());
    if (!statement.isValid())
        return fail(statement.errorText(), error);
    if (kind == Kind::Query) {
        // Checked before the first step, so a statement that would write is refused without having
        // run.
        if (!statement.isReadOnly())
            return fail(QStringLiteral("A query record set takes only a SELECT statement."), error);
        if (!statement.bind(params))
            return fail(statement.errorText(), error);
    }
    const int count = statement.columnCount();
    QStringList newNames;
    QVector<ColumnKind> newKinds;
    QVector<bool> newNoCase;
    describeColumns(statement, 0, &newNames, &newKinds, &newNoCase);
    int newKeyColumn = -1;
    // The name is matched without regard to case and the first match wins. For a query the loop
    // does not run and the key column stays -1.
    for (int i = 0; kind == Kind::View && i < newNames.size(); ++i) {
        if (newNames[i].compare(QLatin1String("RowKey"), Qt::CaseInsensitive) == 0) {
            newKeyColumn = i;
            break;
        }
    }
    QVector<Cell> newCells;
    QByteArray newArena;
    QVector<qint64> newKeys;
    qint64 serial = 0;
    while (statement.next()) {
        for (int i = 0; i < count; ++i)
            newCells.append(readCell(statement, i, newArena));
        // Without a key column the rows are numbered 0, 1, 2 and so on, so a key then says only
        // where the row stood at this load.
        newKeys.append(newKeyColumn >= 0 ? statement.int64(newKeyColumn) : serial++);
    }
    // The members are still untouched at this point, so after a failure the earlier rows remain
    // usable.
    if (statement.failed())
        return fail(statement.errorText(), error);
    names = newNames;
    kinds = newKinds;
    noCase = newNoCase;
    keyColumn = newKeyColumn;
    cols = count;
    cells = std::move(newCells);
    arena = std::move(newArena);
    keys = std::move(newKeys);
    // Marking all rows as loaded keeps ensureLoaded from ever running its rowid query on a view or
    // a query.
    loaded = QVector<bool>(keys.size(), true);
    rowOfKeyValid = false;
    return true;
}

// Reads the block of table rows around `row` whose values were not read yet.
void FileTable::Impl::ensureLoaded(int row) const
{
    // The row must lie within 0 and rowCount() - 1; it is not checked here.
    if (loaded[row])
        return;
    // Blocks start at multiples of 256: row 700 gives 700 - 188 = 512, and the block ends before
    // row 768 or at the last row held.
    const int start = row - row % BlockRows;
    const int end = qMin(start + BlockRows, rowCount());
    QHash<qint64, int> rowOf;
    QVariantList ids;
    QStringList marks;
    for (int r = start; r < end; ++r) {
        // Rows already loaded are left out, so values set by insertRow or setRow are not read
        // again.
        if (!loaded[r]) {
            rowOf.insert(keys[r], r);
            ids << keys[r];
            marks << QStringLiteral("?");
        }
    }
    // One parameter per key makes at most 256, well inside SQLite's limit on bound parameters. The
    // rowid is selected first because IN returns rows in no promised order; rowOf then finds the
    // place of each.
    Statement statement(
        handle(), QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                      .arg(rowidAlias, selectList(), quoteIdentifier(source), marks.join(QLatin1Char(','))));
    if (statement.bind(ids)) {
        while (statement.next()) {
            const int r = rowOf.value(statement.int64(0), -1);
            if (r < 0)
                continue;
            // The values start at statement column 1, after the rowid.
            for (int i = 0; i < cols; ++i)
                cells[qsizetype(r) * cols + i] = readCell(statement, 1 + i, arena);
        }
    }
    // A row another program deleted meanwhile reads as empty.
    for (auto it = rowOf.cbegin(); it != rowOf.cend(); ++it)
        loaded[it.value()] = true;
}

int FileTable::Impl::rowForKey(qint64 key) const
{
    // The map is built on the first lookup after a change. Code that alters keys must clear
    // rowOfKeyValid, as the loads, insertRow and removeRow do, or lookups would give stale rows.
    if (!rowOfKeyValid) {
        rowOfKey.clear();
        rowOfKey.reserve(keys.size());
        // Walking backwards lets the first row win when a key repeats, since a later insert
        // replaces an earlier one: keys 7, 9, 7 map 7 to row 0.
        for (int i = int(keys.size()) - 1; i >= 0; --i)
            rowOfKey.insert(keys[i], i);
        rowOfKeyValid = true;
    }
    return rowOfKey.value(key, -1);
}

// Text and blobs are copied out of the arena, so a returned value stays good after the arena grows
// or is cleared.
QVariant FileTable::Impl::cellValue(const Cell& cell) const
{
    switch (cell.type) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(cell.payload));
    case SQLITE_FLOAT: {
        double real = 0;
        std::memcpy(&real, &cell.payload, sizeof real);
        return QVariant(real);
    }
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(arena.constData() + cell.payload, qsizetype(cell.size)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(arena.constData() + cell.payload, qsizetype(cell.size)));
    default:
        return {};
    }
}

// Text and blobs are appended to the arena. The bytes of a cell that gets replaced stay there
// unused until the next successful load starts a fresh arena.
FileTable::Cell FileTable::Impl::makeCell(const QVariant& value)
{
    Cell cell;
    if (value.isNull() || !value.isValid())
        return cell;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        cell.type = SQLITE_INTEGER;
        cell.payload = value.toLongLong();
        return cell;
    case QMetaType::Double:
    case QMetaType::Float: {
        cell.type = SQLITE_FLOAT;
        const double real = value.toDouble();
        std::memcpy(&cell.payload, &real, sizeof real);
        return cell;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        cell.type = SQLITE_BLOB;
        cell.payload = arena.size();
        cell.size = quint32(bytes.size());
        arena.append(bytes);
        return cell;
    }
    default: {
        const QByteArray bytes = toStoredValue(value).toString().toUtf8();
        cell.type = SQLITE_TEXT;
        cell.payload = arena.size();
        cell.size = quint32(bytes.size());
        arena.append(bytes);
        return cell;
    }
    }
}

// Gives the values as stored, without convert, so that they can go back through makeCell
// unchanged.
QVector<QVariant> FileTable::Impl::rowValues(int row) const
{
    ensureLoaded(row);
    QVector<QVariant> data(cols);
    for (int i = 0; i < cols; ++i)
        data[i] = cellValue(cells[qsizetype(row) * cols + i]);
    return data;
}

QVariant FileTable::Impl::convert(int column, const QVariant& raw) const
{
    if (raw.isNull())
        return {};
    switch (kinds[column]) {
    case ColumnKind::DateTime:
        if (raw.metaType().id() == QMetaType::QString) {
            const QDateTime moment = fromStoredDateTime(raw.toString());
            // Text that does not parse as a date-time is handed out as it is, so the stored
            // content stays visible.
            if (moment.isValid())
                return moment;
        }
        return raw;
    case ColumnKind::Boolean:
        // Any number other than 0 is true, so both 1 and -1 are; text in such a column is passed
        // on unchanged.
        return isNumber(raw) ? QVariant(raw.toLongLong() != 0) : raw;
    default:
        return raw;
    }
}

// The value as the column stores it; false with a message when it cannot hold it.
bool FileTable::Impl::toColumnValue(int column, const QVariant& value, QVariant* out, QString* message) const
{
    const QString& field = names[column];
    if (value.isNull() || !value.isValid()) {
        *out = QVariant();
        return true;
    }
    const int type = value.metaType().id();
    switch (kinds[column]) {
    case ColumnKind::DateTime: {
        QDateTime moment;
        if (type == QMetaType::QDateTime) {
            moment = value.toDateTime();
        } else if (type == QMetaType::QDate) {
            moment = QDateTime(value.toDate(), QTime(0, 0));
        } else if (type == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            // Blank text clears the field to null; the number and flag columns below do the same.
            if (text.isEmpty()) {
                *out = QVariant();
                return true;
            }
            moment = fromStoredDateTime(text);
            if (!moment.isValid())
                moment = QDateTime::fromString(text, Qt::ISODate);
        }
        // Also reached by values of other types, such as a plain number, for which moment was
        // never set.
        if (!moment.isValid()) {
            *message = QStringLiteral("The value \"%1\" is not a date and time for the field %2.")
                           .arg(value.toString(), field);
            return false;
        }
        *out = toStoredDateTime(moment);
        return true;
    }
    case ColumnKind::Integer:
    case ColumnKind::Real: {
        if (type == QMetaType::Bool) {
            *out = value.toBool() ? 1 : 0;
            return true;
        }
        double number = 0;
        bool ok = true;
        if (isNumber(value)) {
            // Whole numbers skip the double, which holds only 53 bits exactly: 9007199254740993
            // would come out as 9007199254740992.
            if (kinds[column] == ColumnKind::Integer && type != QMetaType::Double &&
                type != QMetaType::Float) {
                *out = value.toLongLong();
                return true;
            }
            number = value.toDouble();
        } else {
            const QString text = value.toString().trimmed();
            if (text.isEmpty()) {
                *out = QVariant();
                return true;
            }
            number = text.toDouble(&ok);
        }
        // The text "inf" or "nan" parses without an error, so finiteness needs its own test.
        if (!ok || !std::isfinite(number)) {
            *message = QStringLiteral("The value \"%1\" is not a number for the field %2.")
                           .arg(value.toString(), field);
            return false;
        }
        // llround rounds halves away from zero: 2.5 is stored as 3 and -2.5 as -3.
        if (kinds[column] == ColumnKind::Integer)
            *out = qlonglong(std::llround(number));
        else
            *out = number;
        return true;
    }
    case ColumnKind::Boolean: {
        // Flags are stored as 1 or 0 only, so a -1 given for true becomes 1.
        if (isNumber(value)) {
            *out = value.toDouble() != 0 ? 1 : 0;
            return true;
        }
        const QString text = value.toString().trimmed().toLower();
        if (text.isEmpty()) {
            *out = QVariant();
            return true;
        }
        if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("-1") ||
            text == QLatin1String("1")) {
            *out = 1;
            return true;
        }
        if (text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("0")) {
            *out = 0;
            return true;
        }
        *message = QStringLiteral("The value \"%1\" is not true or false for the field %2.")
                       .arg(value.toString(), field);
        return false;
    }
    case ColumnKind::Text:
    case ColumnKind::Other:
        break;
    }
    *out = toStoredValue(value);
    return true;
}

// Reads one row again by its key; false when it is no longer there.
bool FileTable::Impl::readRow(qint64 key, QVector<QVariant>* row, QString* error)
{
    Statement statement(handle(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                      .arg(selectList(), quoteIdentifier(source), keyExpression()));
    if (!statement.bind({key}))
        return fail(statement.errorText(), error);
    // A missing row returns false with error and lastError left as they were; only a failed read
    // sets a message.
    if (!statement.next())
        return statement.failed() ? fail(statement.errorText(), error) : false;
    row->resize(cols);
    for (int i = 0; i < cols; ++i)
        (*row)[i] = statement.value(i);
    return true;
}

// Where a table row belongs in the current order: the number of rows sorting before it; -1 when unknown.
int FileTable::Impl::positionOf(qint64 key)
{
    // An order over several index columns is not worked out here; callers must take -1 as unknown.
    if (kind != Kind::Table || indexColumns.size() > 1)
        return -1;
    QString sql;
    // In rowid order the place is the count of smaller rowids: with 2, 5 and 9 held, key 5 gives
    // 1.
    if (indexColumns.isEmpty()) {
        sql =
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2 < ?1").arg(quoteIdentifier(source), rowidAlias);
    } else {
        const QString c = QStringLiteral("a.") + quoteIdentifier(indexColumns[0]);
        const QString collate = indexCollations[0].isEmpty()
                                    ? QString()
                                    : QStringLiteral(" COLLATE ") + quoteIdentifier(indexCollations[0]);
        const QString id = QStringLiteral("a.") + rowidAlias;
        QString cond;
        // SQLite sorts nulls first ascending and last descending, but a comparison with null is
        // never true, so nulls need their own terms. Ascending, with null, 'a', 'b' stored and a
        // new 'b' of the highest rowid, all three count and the place is 3. A new null would count
        // only the nulls of lower rowid. Descending, it counts all values that are not null as
        // well.
        if (!indexDesc[0])
            cond = QStringLiteral(
                       "CASE WHEN n.v IS NULL THEN (%1 IS NULL AND %2 < ?1) ELSE (%1 IS NULL OR %1 < n.v%3 "
                       "OR (%1 = n.v%3 AND %2 < ?1)) END")
                       .arg(c, id, collate);
        else
            cond = QStringLiteral("CASE WHEN n.v IS NULL THEN (%1 IS NOT NULL OR %2 < ?1) ELSE (%1 > n.v%3 "
                                  "OR (%1 = n.v%3 AND %2 < ?1)) END")
                       .arg(c, id, collate);
        // n is the single row whose place is sought, read from the database, so the row must be
        // written before this is asked. All marks are replaced in one pass, so a percent sign in a
        // name is not taken for one.
        sql = QStringLiteral(
                  "SELECT count(*) FROM %1 AS a, (SELECT %2 AS v FROM %1 WHERE %3 = ?1) AS n WHERE %4")
                  .arg(quoteIdentifier(source), quoteIdentifier(indexColumns[0]), rowidAlias, cond);
    }
    Statement statement(handle(), sql);
    if (!statement.bind({key}) || !statement.next())
        return -1;
    // The count covers the table as it is now, which another program may have changed since the
    // keys were read. The bound keeps the result a valid place to insert at.
    return int(qBound(qint64(0), statement.int64(0), qint64(rowCount())));
}

// Takes at from 0 to rowCount(), the latter appending, and a row of cols values. The two listener
// calls must enclose the change to all three arrays.
void FileTable::Impl::insertRow(int at, qint64 key, const QVector<QVariant>& row)
{
    if (listener)
        listener->rowAboutToBeInserted(at);
    cells.insert(qsizetype(at) * cols, cols, Cell());
    for (int i = 0; i < cols; ++i)
        cells[qsizetype(at) * cols + i] = makeCell(row[i]);
    loaded.insert(at, true);
    keys.insert(at, key);
    rowOfKeyValid = false;
    // Keeps the current row the same record: with pos 3, an insert at 1 or at 3 itself moves it to
    // 4. A pos of -1 stays.
    if (pos >= at)
        ++pos;
    if (listener)
        listener->rowInserted(at);
}

void FileTable::Impl::removeRow(int row)
{
    if (listener)
        listener->rowAboutToBeRemoved(row);
    cells.remove(qsizetype(row) * cols, cols);
    loaded.remove(row);
    keys.remove(row);
    rowOfKeyValid = false;
    // When the current row goes, pos keeps its number and now points at the row that followed, or
    // one past the end; deletedCurrent records that there is no current record. If that following
    // row is removed too, pos still stays. Removing an earlier row moves pos down by one.
    if (row == pos && !deletedCurrent)
        deletedCurrent = true;
    else if (row < pos)
        --pos;
    if (listener)
        listener->rowRemoved(row);
}

// Replaces the values in place; key and position stay, so a change to the index field needs
// reposition as well.
void FileTable::Impl::setRow(int row, const QVector<QVariant>& data)
{
    for (int i = 0; i < cols; ++i)
        cells[qsizetype(row) * cols + i] = makeCell(data[i]);
    loaded[row] = true;
    if (listener)
        listener->rowChanged(row);
}

void FileTable::Impl::setCurrent(int row)
{
    // After a deletion the same number stands for another record, so the listener must hear of it
    // even though row equals pos.
    const bool changed = row != pos || deletedCurrent;
    pos = row;
    deletedCurrent = false;
    if (changed && listener)
        listener->currentRowChanged(row);
}

// After a table row's key field changed, the row moves to where the index puts it.
int FileTable::Impl::reposition(int row, bool keyFieldChanged)
{
    if (kind != Kind::Table || !keyFieldChanged)
        return row;
    const qint64 key = keys[row];
    const int wanted = positionOf(key);
    if (wanted < 0)
        return row;
    // The count leaves the row itself out: it is the row's place among the others.
    const int target = qMin(wanted, rowCount() - 1);
    if (target == row)
        return row;
    // The values must be taken out before removeRow drops the cells. This also loads the row if it
    // was not read yet.
    const QVector<QVariant> data = rowValues(row);
    const bool wasCurrent = row == pos && !deletedCurrent;
    const bool wasDeleted = deletedCurrent;
    removeRow(row);
    // removeRow takes a current row for deleted, but here it is only moving, so the flag is put
    // back. With pos 1 and row 1 going to 3, pos is still 1 after both steps and setCurrent then
    // moves it to 3.
    deletedCurrent = wasDeleted;
    insertRow(target, key, data);
    if (wasCurrent)
        setCurrent(target);
    return target;
}

// Drops the buffered values only; the held rows and the database are not touched.
void FileTable::Impl::cancelEdit()
{
    mode = EditMode::None;
    buffer.clear();
    touched.clear();
}

bool FileTable::Impl::reload(QString* error)
{
    const bool had = pos >= 0 && pos < rowCount() && !deletedCurrent;
    // The key must be saved before load replaces the keys; it is the only way to find the same
    // record again if rows were added or removed before it.
    const qint64 currentKey = had ? keys[pos] : 0;
    const int oldPos = pos;
    // A pending edit is given up even if the load then fails.
    cancelEdit();
    if (listener)
        listener->rowsAboutToBeReset();
    const bool ok = load(error);
    int newPos = -1;
    // The record is looked up by its key first; if it is gone, the old position is kept within
    // range: 9 with 6 rows left becomes 5. A set that had no position goes to row 0. After a
    // failed load the same search runs over the old rows.
    if (rowCount() > 0) {
        newPos = had ? rowForKey(currentKey) : -1;
        if (newPos < 0)
            newPos = qBound(0, oldPos, rowCount() - 1);
    }
    pos = newPos;
    deletedCurrent = false;
    // The listener is told in any case, also after a failure or with pos unchanged, since it was
    // already warned of the reset.
    if (listener) {
        listener->rowsReset();
        listener->currentRowChanged(pos);
    }
    return ok;
}

} // namespace db
