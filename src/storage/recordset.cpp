#include "storage/recordset.h"

#include "storage/connection.h"
#include "storage/database.h"
#include "storage/datetimes.h"
#include "storage/rowcursor.h"
#include "storage/servertable.h"
#include "storage/statement.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace db {

namespace {

enum class Kind { Table, View, Query };
enum class ColumnKind { Other, Text, Integer, Real, Boolean, DateTime };
enum class EditMode { None, Adding, Editing };

// The kind follows SQLite's affinity rules, with date-times and flags told apart by their declared names.
ColumnKind kindOfDeclType(const QString& declared)
{
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return ColumnKind::DateTime;
    if (type.contains(QLatin1String("BOOL")) || type.contains(QLatin1String("YESNO")))
        return ColumnKind::Boolean;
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

QString foldAscii(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return folded;
}

// SQLite's notion of equality for two values, with text compared by the column's collation.
bool sameValue(const QVariant& a, const QVariant& b, bool noCase)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime) {
        const QDateTime x =
            a.metaType().id() == QMetaType::QDateTime ? a.toDateTime() : fromStoredDateTime(a.toString());
        const QDateTime y =
            b.metaType().id() == QMetaType::QDateTime ? b.toDateTime() : fromStoredDateTime(b.toString());
        return x.isValid() && y.isValid() && x == y;
    }
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    const QString x = a.toString();
    const QString y = b.toString();
    return noCase ? foldAscii(x) == foldAscii(y) : x == y;
}

// One stored value, kept compact: numbers in place, text and blobs as UTF-8 bytes in a shared arena.
struct Cell
{
    qint64 payload = 0; // the integer, the double's bits, or the offset in the arena
    quint32 size = 0;
    quint8 type = SQLITE_NULL;
};

} // namespace

struct Recordset::Impl
{
    std::shared_ptr<Connection> conn;
    Recordset* owner = nullptr;
    Kind kind = Kind::Table;
    QString source;
    QVariantList params;
    bool readOnly = false;

    QStringList names;
    QVector<ColumnKind> kinds;
    QVector<bool> noCase;
    QString rowidAlias; // tables: the name by which the rowid is selected
    int keyColumn = -1; // views: the column "RowKey"

    int cols = 0;
    static constexpr int BlockRows = 256;
    mutable QVector<Cell> cells;
    mutable QByteArray arena;
    mutable QVector<bool> loaded; // per row: its values are in cells
    QVector<qint64> keys;
    mutable QHash<qint64, int> rowOfKey;
    mutable bool rowOfKeyValid = false;

    int pos = -1;
    bool deletedCurrent = false;
    bool noMatch = false;

    QString indexName;
    QString physicalIndex;
    QStringList indexColumns;
    QStringList indexCollations;
    QVector<bool> indexDesc;

    EditMode mode = EditMode::None;
    QVector<QVariant> buffer;
    QVector<bool> touched;

    QString lastError;
    RecordsetListener* listener = nullptr;

    sqlite3* handle() const { return conn ? conn->handle() : nullptr; }
    int rowCount() const { return cols > 0 ? int(keys.size()) : 0; }
    bool editable() const
    {
        return conn && !readOnly && kind != Kind::Query && (kind == Kind::Table || keyColumn >= 0);
    }

    bool fail(const QString& text, QString* error = nullptr)
    {
        lastError = text;
        if (error)
            *error = text;
        return false;
    }

    QString keyExpression() const
    {
        return kind == Kind::Table ? rowidAlias : quoteIdentifier(names.value(keyColumn));
    }

    QString selectList() const
    {
        QStringList quoted;
        quoted.reserve(names.size());
        for (const QString& name : names)
            quoted << quoteIdentifier(name);
        return quoted.join(QStringLiteral(", "));
    }

    QString orderBy() const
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
    QString loadSql() const
    {
        if (kind == Kind::View)
            return QStringLiteral("SELECT %1 FROM %2").arg(selectList(), quoteIdentifier(source));
        return source;
    }

    QString collationOf(const QString& table, const QString& column) const
    {
        const char* type = nullptr;
        const char* collation = nullptr;
        int notNull = 0, primary = 0, autoinc = 0;
        const QByteArray t = table.toUtf8();
        const QByteArray c = column.toUtf8();
        if (sqlite3_table_column_metadata(handle(), nullptr, t.constData(), c.constData(), &type, &collation,
                                          &notNull, &primary, &autoinc) != SQLITE_OK)
            return {};
        return QString::fromUtf8(collation);
    }

    // Reads one value into a compact cell, its bytes going to the arena.
    static Cell readCell(const Statement& statement, int column, QByteArray& into)
    {
        Cell cell;
        cell.type = quint8(statement.type(column));
        switch (cell.type) {
        case SQLITE_INTEGER:
            cell.payload = statement.int64(column);
            break;
        case SQLITE_FLOAT: {
            const double real = statement.real(column);
            std::memcpy(&cell.payload, &real, sizeof real);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            int size = 0;
            const char* data = statement.bytes(column, &size);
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
    void describeColumns(const Statement& statement, int first, QStringList* newNames,
                         QVector<ColumnKind>* newKinds, QVector<bool>* newNoCase) const
    {
        const int count = statement.columnCount() - first;
        for (int i = 0; i < count; ++i) {
            *newNames << statement.columnName(first + i);
            if (kind == Kind::Query) {
                *newKinds << ColumnKind::Other;
                *newNoCase << false;
            } else {
                *newKinds << kindOfDeclType(statement.columnDeclType(first + i));
                const QString table = kind == Kind::Table ? source : statement.columnOriginTable(first + i);
                const QString column =
                    kind == Kind::Table ? newNames->last() : statement.columnOriginName(first + i);
                *newNoCase << (!table.isEmpty() &&
                               collationOf(table, column)
                                       .compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0);
            }
        }
    }

    // A table reads only its keys, in order; the rows' values are read in blocks when first asked for,
    // so that a large table opens fast. On a failure the rows held so far stay as they were.
    bool loadKeys(QString* error)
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
        const QStringList oldNames = names;
        names = tableColumns;
        Statement describe(handle(),
                           QStringLiteral("SELECT %1 FROM %2").arg(selectList(), quoteIdentifier(source)));
        Statement order(
            handle(),
            QStringLiteral("SELECT %1 FROM %2%3").arg(rowidAlias, quoteIdentifier(source), orderBy()));
        if (!describe.isValid() || !order.isValid()) {
            names = oldNames;
            return fail(describe.isValid() ? order.errorText() : describe.errorText(), error);
        }
        QStringList newNames;
        QVector<ColumnKind> newKinds;
        QVector<bool> newNoCase;
        describeColumns(describe, 0, &newNames, &newKinds, &newNoCase);
        QVector<qint64> newKeys;
        while (order.next())
            newKeys.append(order.int64(0));
        if (order.failed()) {
            names = oldNames;
            return fail(order.errorText(), error);
        }
        names = newNames;
        kinds = newKinds;
        noCase = newNoCase;
        cols = int(names.size());
        keys = std::move(newKeys);
        cells = QVector<Cell>(keys.size() * cols);
        loaded = QVector<bool>(keys.size(), false);
        arena.clear();
        rowOfKeyValid = false;
        return true;
    }

    bool load(QString* error)
    {
        if (kind == Kind::Table)
            return loadKeys(error);
        Statement statement(handle(), loadSql());
        if (!statement.isValid())
            return fail(statement.errorText(), error);
        if (kind == Kind::Query) {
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
            newKeys.append(newKeyColumn >= 0 ? statement.int64(newKeyColumn) : serial++);
        }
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
        loaded = QVector<bool>(keys.size(), true);
        rowOfKeyValid = false;
        return true;
    }

    // Reads the block of table rows around `row` whose values were not read yet.
    void ensureLoaded(int row) const
    {
        if (loaded[row])
            return;
        const int start = row - row % BlockRows;
        const int end = qMin(start + BlockRows, rowCount());
        QHash<qint64, int> rowOf;
        QVariantList ids;
        QStringList marks;
        for (int r = start; r < end; ++r) {
            if (!loaded[r]) {
                rowOf.insert(keys[r], r);
                ids << keys[r];
                marks << QStringLiteral("?");
            }
        }
        Statement statement(handle(), QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                                          .arg(rowidAlias, selectList(), quoteIdentifier(source),
                                               marks.join(QLatin1Char(','))));
        if (statement.bind(ids)) {
            while (statement.next()) {
                const int r = rowOf.value(statement.int64(0), -1);
                if (r < 0)
                    continue;
                for (int i = 0; i < cols; ++i)
                    cells[qsizetype(r) * cols + i] = readCell(statement, 1 + i, arena);
            }
        }
        // A row another program deleted meanwhile reads as empty.
        for (auto it = rowOf.cbegin(); it != rowOf.cend(); ++it)
            loaded[it.value()] = true;
    }

    int rowForKey(qint64 key) const
    {
        if (!rowOfKeyValid) {
            rowOfKey.clear();
            rowOfKey.reserve(keys.size());
            for (int i = int(keys.size()) - 1; i >= 0; --i)
                rowOfKey.insert(keys[i], i);
            rowOfKeyValid = true;
        }
        return rowOfKey.value(key, -1);
    }

    QVariant cellValue(const Cell& cell) const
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

    Cell makeCell(const QVariant& value)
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

    QVector<QVariant> rowValues(int row) const
    {
        ensureLoaded(row);
        QVector<QVariant> data(cols);
        for (int i = 0; i < cols; ++i)
            data[i] = cellValue(cells[qsizetype(row) * cols + i]);
        return data;
    }

    QVariant convert(int column, const QVariant& raw) const
    {
        if (raw.isNull())
            return {};
        switch (kinds[column]) {
        case ColumnKind::DateTime:
            if (raw.metaType().id() == QMetaType::QString) {
                const QDateTime moment = fromStoredDateTime(raw.toString());
                if (moment.isValid())
                    return moment;
            }
            return raw;
        case ColumnKind::Boolean:
            return isNumber(raw) ? QVariant(raw.toLongLong() != 0) : raw;
        default:
            return raw;
        }
    }

    // The value as the column stores it; false with a message when it cannot hold it.
    bool toColumnValue(int column, const QVariant& value, QVariant* out, QString* message) const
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
                if (text.isEmpty()) {
                    *out = QVariant();
                    return true;
                }
                moment = fromStoredDateTime(text);
                if (!moment.isValid())
                    moment = QDateTime::fromString(text, Qt::ISODate);
            }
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
            if (!ok || !std::isfinite(number)) {
                *message = QStringLiteral("The value \"%1\" is not a number for the field %2.")
                               .arg(value.toString(), field);
                return false;
            }
            if (kinds[column] == ColumnKind::Integer)
                *out = qlonglong(std::llround(number));
            else
                *out = number;
            return true;
        }
        case ColumnKind::Boolean: {
            if (isNumber(value)) {
                *out = value.toDouble() != 0 ? 1 : 0;
                return true;
            }
            const QString text = value.toString().trimmed().toLower();
            if (text.isEmpty()) {
                *out = QVariant();
                return true;
            }
            if (text == QLatin1String("true") || text == QLatin1String("yes") ||
                text == QLatin1String("-1") || text == QLatin1String("1")) {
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
    bool readRow(qint64 key, QVector<QVariant>* row, QString* error)
    {
        Statement statement(handle(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                          .arg(selectList(), quoteIdentifier(source), keyExpression()));
        if (!statement.bind({key}))
            return fail(statement.errorText(), error);
        if (!statement.next())
            return statement.failed() ? fail(statement.errorText(), error) : false;
        row->resize(cols);
        for (int i = 0; i < cols; ++i)
            (*row)[i] = statement.value(i);
        return true;
    }

    // Where a table row belongs in the current order: the number of rows sorting before it; -1 when unknown.
    int positionOf(qint64 key)
    {
        if (kind != Kind::Table || indexColumns.size() > 1)
            return -1;
        QString sql;
        if (indexColumns.isEmpty()) {
            sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 < ?1")
                      .arg(quoteIdentifier(source), rowidAlias);
        } else {
            const QString c = QStringLiteral("a.") + quoteIdentifier(indexColumns[0]);
            const QString collate = indexCollations[0].isEmpty()
                                        ? QString()
                                        : QStringLiteral(" COLLATE ") + quoteIdentifier(indexCollations[0]);
            const QString id = QStringLiteral("a.") + rowidAlias;
            QString cond;
            if (!indexDesc[0])
                cond =
                    QStringLiteral(
                        "CASE WHEN n.v IS NULL THEN (%1 IS NULL AND %2 < ?1) ELSE (%1 IS NULL OR %1 < n.v%3 "
                        "OR (%1 = n.v%3 AND %2 < ?1)) END")
                        .arg(c, id, collate);
            else
                cond =
                    QStringLiteral("CASE WHEN n.v IS NULL THEN (%1 IS NOT NULL OR %2 < ?1) ELSE (%1 > n.v%3 "
                                   "OR (%1 = n.v%3 AND %2 < ?1)) END")
                        .arg(c, id, collate);
            sql = QStringLiteral(
                      "SELECT count(*) FROM %1 AS a, (SELECT %2 AS v FROM %1 WHERE %3 = ?1) AS n WHERE %4")
                      .arg(quoteIdentifier(source), quoteIdentifier(indexColumns[0]), rowidAlias, cond);
        }
        Statement statement(handle(), sql);
        if (!statement.bind({key}) || !statement.next())
            return -1;
        return int(qBound(qint64(0), statement.int64(0), qint64(rowCount())));
    }

    void insertRow(int at, qint64 key, const QVector<QVariant>& row)
    {
        if (listener)
            listener->rowAboutToBeInserted(at);
        cells.insert(qsizetype(at) * cols, cols, Cell());
        for (int i = 0; i < cols; ++i)
            cells[qsizetype(at) * cols + i] = makeCell(row[i]);
        loaded.insert(at, true);
        keys.insert(at, key);
        rowOfKeyValid = false;
        if (pos >= at)
            ++pos;
        if (listener)
            listener->rowInserted(at);
    }

    void removeRow(int row)
    {
        if (listener)
            listener->rowAboutToBeRemoved(row);
        cells.remove(qsizetype(row) * cols, cols);
        loaded.remove(row);
        keys.remove(row);
        rowOfKeyValid = false;
        if (row == pos && !deletedCurrent)
            deletedCurrent = true;
        else if (row < pos)
            --pos;
        if (listener)
            listener->rowRemoved(row);
    }

    void setRow(int row, const QVector<QVariant>& data)
    {
        for (int i = 0; i < cols; ++i)
            cells[qsizetype(row) * cols + i] = makeCell(data[i]);
        loaded[row] = true;
        if (listener)
            listener->rowChanged(row);
    }

    void setCurrent(int row)
    {
        const bool changed = row != pos || deletedCurrent;
        pos = row;
        deletedCurrent = false;
        if (changed && listener)
            listener->currentRowChanged(row);
    }

    // After a table row's key field changed, the row moves to where the index puts it.
    int reposition(int row, bool keyFieldChanged)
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
        const QVector<QVariant> data = rowValues(row);
        const bool wasCurrent = row == pos && !deletedCurrent;
        const bool wasDeleted = deletedCurrent;
        removeRow(row);
        deletedCurrent = wasDeleted;
        insertRow(target, key, data);
        if (wasCurrent)
            setCurrent(target);
        return target;
    }

    void cancelEdit()
    {
        mode = EditMode::None;
        buffer.clear();
        touched.clear();
    }

    bool reload(QString* error)
    {
        const bool had = pos >= 0 && pos < rowCount() && !deletedCurrent;
        const qint64 currentKey = had ? keys[pos] : 0;
        const int oldPos = pos;
        cancelEdit();
        if (listener)
            listener->rowsAboutToBeReset();
        const bool ok = load(error);
        int newPos = -1;
        if (rowCount() > 0) {
            newPos = had ? rowForKey(currentKey) : -1;
            if (newPos < 0)
                newPos = qBound(0, oldPos, rowCount() - 1);
        }
        pos = newPos;
        deletedCurrent = false;
        if (listener) {
            listener->rowsReset();
            listener->currentRowChanged(pos);
        }
        return ok;
    }
};

Recordset::Recordset() : d(std::make_unique<Impl>())
{
    d->owner = this;
}

Recordset::~Recordset()
{
    close();
}

std::unique_ptr<Recordset> Recordset::onServer(std::unique_ptr<ServerTable> rows)
{
    if (!rows)
        return nullptr;
    std::unique_ptr<Recordset> set(new Recordset);
    set->s = std::move(rows);
    return set;
}

std::unique_ptr<Recordset> Recordset::openTableOn(const std::shared_ptr<Connection>& conn,
                                                  const QString& table, bool isView, bool readOnly,
                                                  QString* error)
{
    std::unique_ptr<Recordset> set(new Recordset);
    Impl& d = *set->d;
    d.conn = conn;
    d.kind = isView ? Kind::View : Kind::Table;
    d.source = table;
    d.readOnly = readOnly || conn->isReadOnly();
    {
        Statement info(conn->handle(), QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        info.bind({table});
        while (info.next())
            d.names << info.value(0).toString();
        if (info.failed() || d.names.isEmpty()) {
            if (error)
                *error = info.failed() ? info.errorText()
                                       : QStringLiteral("The table %1 has no fields.").arg(table);
            return nullptr;
        }
    }
    if (!isView) {
        for (const char* alias : {"rowid", "_rowid_", "oid"}) {
            if (!d.names.contains(QLatin1String(alias), Qt::CaseInsensitive)) {
                d.rowidAlias = QLatin1String(alias);
                break;
            }
        }
        if (d.rowidAlias.isEmpty()) {
            if (error)
                *error = QStringLiteral("The table %1 has fields named rowid, _rowid_ and oid.").arg(table);
            return nullptr;
        }
    }
    if (!d.load(error))
        return nullptr;
    d.pos = d.rowCount() > 0 ? 0 : -1;
    conn->addRecordset(set.get());
    return set;
}

std::unique_ptr<Recordset> Recordset::openQueryOn(const std::shared_ptr<Connection>& conn, const QString& sql,
                                                  const QVariantList& params, QString* error)
{
    std::unique_ptr<Recordset> set(new Recordset);
    Impl& d = *set->d;
    d.conn = conn;
    d.kind = Kind::Query;
    d.source = sql;
    d.params = params;
    d.readOnly = true;
    if (!d.load(error))
        return nullptr;
    d.pos = d.rowCount() > 0 ? 0 : -1;
    conn->addRecordset(set.get());
    return set;
}

QString Recordset::source() const
{
    if (s)
        return s->source();
    return d->source;
}

bool Recordset::isTable() const
{
    if (s)
        return s->isTable();
    return d->kind != Kind::Query;
}

bool Recordset::isView() const
{
    if (s)
        return false;
    return d->kind == Kind::View;
}

bool Recordset::isReadOnly() const
{
    if (s)
        return s->isReadOnly();
    return !d->editable();
}

bool Recordset::setIndex(const QString& indexName)
{
    if (s)
        return s->setIndex(indexName);
    if (!d->conn)
        return d->fail(QStringLiteral("The record set is closed."));
    if (indexName.isEmpty()) {
        d->indexName.clear();
        d->physicalIndex.clear();
        d->indexColumns.clear();
        d->indexCollations.clear();
        d->indexDesc.clear();
        return d->reload(nullptr);
    }
    if (d->kind != Kind::Table)
        return d->fail(QStringLiteral("Only a table has indexes."));
    QString physical;
    {
        Statement list(d->handle(), QStringLiteral("SELECT name FROM pragma_index_list(?)"));
        list.bind({d->source});
        const QString qualified = d->source + QLatin1Char('.') + indexName;
        while (list.next()) {
            const QString name = list.value(0).toString();
            if (name.compare(qualified, Qt::CaseInsensitive) == 0 ||
                name.compare(indexName, Qt::CaseInsensitive) == 0) {
                physical = name;
                if (name.compare(qualified, Qt::CaseInsensitive) == 0)
                    break;
            }
        }
    }
    if (physical.isEmpty())
        return d->fail(QStringLiteral("The table %1 has no index %2.").arg(d->source, indexName));
    QStringList columns, collations;
    QVector<bool> desc;
    {
        Statement info(d->handle(), QStringLiteral("SELECT name, \"desc\", coll FROM pragma_index_xinfo(?) "
                                                   "WHERE \"key\" = 1 ORDER BY seqno"));
        info.bind({physical});
        while (info.next()) {
            if (info.value(0).isNull())
                return d->fail(QStringLiteral("The index %1 is on an expression.").arg(indexName));
            columns << info.value(0).toString();
            desc << (info.value(1).toInt() != 0);
            collations << info.value(2).toString();
        }
        if (info.failed())
            return d->fail(info.errorText());
    }
    if (columns.isEmpty())
        return d->fail(QStringLiteral("The index %1 has no fields.").arg(indexName));
    d->indexName = indexName;
    d->physicalIndex = physical;
    d->indexColumns = columns;
    d->indexCollations = collations;
    d->indexDesc = desc;
    return d->reload(nullptr);
}

QString Recordset::index() const
{
    if (s)
        return s->index();
    return d->indexName;
}

bool Recordset::seek(const QVariant& key)
{
    if (s)
        return s->seek(key);
    d->noMatch = true;
    if (!d->conn)
        return d->fail(QStringLiteral("The record set is closed."));
    if (d->indexColumns.isEmpty())
        return d->fail(QStringLiteral("Seek needs an index."));
    d->cancelEdit();
    const QString column = d->indexColumns[0];
    const int columnIndex = fieldIndex(column);
    QVariant stored;
    QString message;
    if (columnIndex < 0 || !d->toColumnValue(columnIndex, key, &stored, &message)) {
        d->lastError = message;
        return false;
    }
    const QString collate = d->indexCollations[0].isEmpty()
                                ? QString()
                                : QStringLiteral(" COLLATE ") + quoteIdentifier(d->indexCollations[0]);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Statement statement(d->handle(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
                                             .arg(d->rowidAlias, quoteIdentifier(d->source),
                                                  quoteIdentifier(column), collate));
        if (!statement.bind({stored}))
            return d->fail(statement.errorText());
        int best = -1;
        bool found = false;
        while (statement.next()) {
            found = true;
            const int row = d->rowForKey(statement.int64(0));
            if (row >= 0 && (best < 0 || row < best))
                best = row;
        }
        if (statement.failed())
            return d->fail(statement.errorText());
        if (best >= 0) {
            d->noMatch = false;
            d->setCurrent(best);
            return true;
        }
        // Another program added the row since the rows were read: read them again once.
        if (!found || attempt == 1 || !d->reload(nullptr))
            break;
    }
    return false;
}

bool Recordset::noMatch() const
{
    if (s)
        return s->noMatch();
    return d->noMatch;
}

bool Recordset::findFirst(const QString& field, const QVariant& value)
{
    if (s)
        return s->findFrom(0, field, value);
    const int column = fieldIndex(field);
    d->noMatch = true;
    if (column < 0)
        return d->fail(QStringLiteral("There is no field %1.").arg(field));
    for (int row = 0; row < d->rowCount(); ++row) {
        if (sameValue(valueAt(row, column), value, d->noCase[column])) {
            d->cancelEdit();
            d->noMatch = false;
            d->setCurrent(row);
            return true;
        }
    }
    return false;
}

bool Recordset::findNext(const QString& field, const QVariant& value)
{
    if (s)
        return s->findFrom(s->position() + 1, field, value);
    const int column = fieldIndex(field);
    d->noMatch = true;
    if (column < 0)
        return d->fail(QStringLiteral("There is no field %1.").arg(field));
    const int start = d->deletedCurrent ? d->pos : d->pos + 1;
    for (int row = qMax(0, start); row < d->rowCount(); ++row) {
        if (sameValue(valueAt(row, column), value, d->noCase[column])) {
            d->cancelEdit();
            d->noMatch = false;
            d->setCurrent(row);
            return true;
        }
    }
    return false;
}

bool Recordset::moveFirst()
{
    if (s)
        return s->moveFirst();
    d->cancelEdit();
    if (d->rowCount() == 0)
        return d->fail(QStringLiteral("No current record."));
    d->setCurrent(0);
    return true;
}

bool Recordset::moveLast()
{
    if (s)
        return s->moveLast();
    d->cancelEdit();
    if (d->rowCount() == 0)
        return d->fail(QStringLiteral("No current record."));
    d->setCurrent(d->rowCount() - 1);
    return true;
}

bool Recordset::moveNext()
{
    if (s)
        return s->moveNext();
    if (!cursor::canMoveNext(d->pos, d->deletedCurrent, d->rowCount()))
        return d->fail(QStringLiteral("No current record."));
    d->cancelEdit();
    d->setCurrent(cursor::nextRow(d->pos, d->deletedCurrent, d->rowCount()));
    return true;
}

bool Recordset::movePrevious()
{
    if (s)
        return s->movePrevious();
    if (d->rowCount() == 0 || bof())
        return d->fail(QStringLiteral("No current record."));
    d->cancelEdit();
    d->setCurrent(cursor::previousRow(d->pos));
    return true;
}

bool Recordset::eof() const
{
    if (s)
        return s->eof();
    return cursor::eof(d->pos, d->deletedCurrent, d->rowCount());
}

bool Recordset::bof() const
{
    if (s)
        return s->bof();
    return cursor::bof(d->pos, d->rowCount());
}

bool Recordset::hasCurrent() const
{
    if (s)
        return s->hasCurrent();
    return cursor::hasCurrent(d->pos, d->deletedCurrent, d->rowCount());
}

int Recordset::recordCount() const
{
    if (s)
        return s->recordCount();
    return d->rowCount();
}

int Recordset::absolutePosition() const
{
    if (s)
        return s->hasCurrent() ? s->position() : -1;
    return hasCurrent() ? d->pos : -1;
}

bool Recordset::setAbsolutePosition(int position)
{
    if (s)
        return s->setAbsolutePosition(position);
    if (position < 0 || position >= d->rowCount())
        return d->fail(QStringLiteral("There is no row %1.").arg(position));
    d->cancelEdit();
    d->setCurrent(position);
    return true;
}

QStringList Recordset::fieldNames() const
{
    if (s)
        return s->fieldNames();
    return d->names;
}

int Recordset::fieldIndex(const QString& field) const
{
    if (s)
        return s->fieldIndex(field);
    for (int i = 0; i < d->names.size(); ++i) {
        if (d->names[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QVariant> Recordset::value(const QString& field) const
{
    if (s)
        return s->value(field);
    const int column = fieldIndex(field);
    if (column < 0)
        return std::nullopt;
    if (d->mode != EditMode::None)
        return d->convert(column, d->buffer[column]);
    if (!hasCurrent())
        return std::nullopt;
    return valueAt(d->pos, column);
}

QVariant Recordset::valueAt(int row, int column) const
{
    if (s)
        return s->valueAt(row, column);
    if (row < 0 || row >= d->rowCount() || column < 0 || column >= d->cols)
        return {};
    d->ensureLoaded(row);
    return d->convert(column, d->cellValue(d->cells[qsizetype(row) * d->cols + column]));
}

bool Recordset::isDateTimeField(int column) const
{
    if (s) {
        (void)column;
        return false;
    }
    return column >= 0 && column < d->kinds.size() && d->kinds[column] == ColumnKind::DateTime;
}

bool Recordset::addNew()
{
    if (s)
        return s->addNew();
    if (!d->editable())
        return d->fail(QStringLiteral("The record set is read-only."));
    d->mode = EditMode::Adding;
    d->buffer = QVector<QVariant>(d->cols);
    d->touched = QVector<bool>(d->cols, false);
    return true;
}

bool Recordset::edit()
{
    if (s)
        return s->edit();
    if (!d->editable())
        return d->fail(QStringLiteral("The record set is read-only."));
    if (!hasCurrent())
        return d->fail(QStringLiteral("No current record."));
    d->mode = EditMode::Editing;
    d->buffer = d->rowValues(d->pos);
    d->touched = QVector<bool>(d->cols, false);
    return true;
}

bool Recordset::setValue(const QString& field, const QVariant& value)
{
    if (s)
        return s->setValue(field, value);
    if (d->mode == EditMode::None)
        return d->fail(QStringLiteral("Use AddNew or Edit before setting %1.").arg(field));
    const int column = fieldIndex(field);
    if (column < 0)
        return d->fail(QStringLiteral("There is no field %1.").arg(field));
    QVariant stored;
    QString message;
    if (!d->toColumnValue(column, value, &stored, &message))
        return d->fail(message);
    d->buffer[column] = stored;
    d->touched[column] = true;
    return true;
}

bool Recordset::update(QString* error)
{
    if (s)
        return s->update(error);
    if (d->mode == EditMode::None)
        return d->fail(QStringLiteral("Use AddNew or Edit before Update."), error);
    QStringList columns;
    QVariantList params;
    bool keyFieldChanged = false;
    for (int i = 0; i < d->cols; ++i) {
        if (!d->touched[i])
            continue;
        columns << quoteIdentifier(d->names[i]);
        params << d->buffer[i];
        if (d->indexColumns.contains(d->names[i], Qt::CaseInsensitive))
            keyFieldChanged = true;
    }
    const QString target = quoteIdentifier(d->source);
    if (d->mode == EditMode::Adding) {
        QString sql;
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target);
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(target, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        Statement statement(d->handle(), sql);
        if (!statement.exec(params))
            return d->fail(statement.errorText(), error);
        d->cancelEdit();
        if (d->kind == Kind::View) {
            const QSet<qint64> before(d->keys.begin(), d->keys.end());
            d->reload(nullptr);
            for (int row = d->rowCount() - 1; row >= 0; --row) {
                if (!before.contains(d->keys[row])) {
                    d->setCurrent(row);
                    break;
                }
            }
            return true;
        }
        const qint64 key = sqlite3_last_insert_rowid(d->handle());
        QVector<QVariant> row;
        const int at = d->positionOf(key);
        if (at < 0 || !d->readRow(key, &row, nullptr)) {
            d->reload(nullptr);
            const int found = d->rowForKey(key);
            if (found >= 0)
                d->setCurrent(found);
            return true;
        }
        d->insertRow(at, key, row);
        d->setCurrent(at);
        return true;
    }
    // Editing.
    const int rowIndex = d->pos;
    if (!hasCurrent())
        return d->fail(QStringLiteral("No current record."), error);
    const qint64 key = d->keys[rowIndex];
    if (columns.isEmpty()) {
        d->cancelEdit();
        return true;
    }
    QStringList assignments;
    for (const QString& column : columns)
        assignments << column + QStringLiteral(" = ?");
    params << key;
    Statement statement(d->handle(),
                        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(target, assignments.join(QStringLiteral(", ")), d->keyExpression()));
    if (!statement.exec(params))
        return d->fail(statement.errorText(), error);
    if (d->kind == Kind::Table && sqlite3_changes(d->handle()) == 0) {
        d->cancelEdit();
        return d->fail(QStringLiteral("The row has been deleted by another program."), error);
    }
    QVector<QVariant> row;
    if (!d->readRow(key, &row, nullptr))
        row = d->buffer;
    d->cancelEdit();
    d->setRow(rowIndex, row);
    d->reposition(rowIndex, keyFieldChanged);
    return true;
}

void Recordset::cancelUpdate()
{
    if (s)
        return s->cancelUpdate();
    d->cancelEdit();
}

bool Recordset::editing() const
{
    if (s)
        return s->editing();
    return d->mode != EditMode::None;
}

bool Recordset::deleteCurrent(QString* error)
{
    if (s)
        return s->deleteCurrent(error);
    if (!hasCurrent())
        return d->fail(QStringLiteral("No current record."), error);
    return deleteRow(d->pos, error);
}

bool Recordset::writeValue(int row, int column, const QVariant& value, QString* error)
{
    if (s)
        return s->writeValue(row, column, value, error);
    if (!d->editable())
        return d->fail(QStringLiteral("The record set is read-only."), error);
    if (row < 0 || row >= d->rowCount() || column < 0 || column >= d->cols)
        return d->fail(QStringLiteral("There is no such field or row."), error);
    QVariant stored;
    QString message;
    if (!d->toColumnValue(column, value, &stored, &message))
        return d->fail(message, error);
    const qint64 key = d->keys[row];
    Statement statement(d->handle(), QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                         .arg(quoteIdentifier(d->source), quoteIdentifier(d->names[column]),
                                              d->keyExpression()));
    if (!statement.exec({stored, key}))
        return d->fail(statement.errorText(), error);
    if (d->kind == Kind::Table && sqlite3_changes(d->handle()) == 0)
        return d->fail(QStringLiteral("The row has been deleted by another program."), error);
    QVector<QVariant> data;
    if (!d->readRow(key, &data, nullptr)) {
        data = d->rowValues(row);
        data[column] = stored;
    }
    if (d->mode != EditMode::None && row == d->pos)
        d->cancelEdit();
    d->setRow(row, data);
    d->reposition(row, d->indexColumns.contains(d->names[column], Qt::CaseInsensitive));
    return true;
}

bool Recordset::deleteRow(int row, QString* error)
{
    if (s)
        return s->deleteRow(row, error);
    if (!d->editable())
        return d->fail(QStringLiteral("The record set is read-only."), error);
    if (row < 0 || row >= d->rowCount())
        return d->fail(QStringLiteral("There is no row %1.").arg(row), error);
    Statement statement(
        d->handle(),
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoteIdentifier(d->source), d->keyExpression()));
    if (!statement.exec({d->keys[row]}))
        return d->fail(statement.errorText(), error);
    if (row == d->pos)
        d->cancelEdit();
    d->removeRow(row);
    return true;
}

bool Recordset::requery(QString* error)
{
    if (s)
        return s->requery(error);
    if (!d->conn)
        return d->fail(QStringLiteral("The record set is closed."), error);
    return d->reload(error);
}

void Recordset::close()
{
    if (s)
        return s->close();
    if (!d->conn)
        return;
    d->conn->removeRecordset(this);
    d->cancelEdit();
    if (d->listener)
        d->listener->rowsAboutToBeReset();
    d->cells.clear();
    d->arena.clear();
    d->loaded.clear();
    d->keys.clear();
    d->rowOfKeyValid = false;
    d->pos = -1;
    d->conn.reset();
    if (d->listener)
        d->listener->rowsReset();
}

bool Recordset::isOpen() const
{
    if (s)
        return s->isOpen();
    return d->conn != nullptr;
}

QString Recordset::lastError() const
{
    if (s)
        return s->lastError();
    return d->lastError;
}

void Recordset::setListener(RecordsetListener* listener)
{
    if (s)
        return s->setListener(listener);
    d->listener = listener;
}

} // namespace db
