/*
 * Gives a movable current row over the rows of a table, view or query, and writes changes back
 * with SQL. Opening loads the rows and stands on the first one; moves, searches and seeks then
 * change the position in the loaded rows. Edits take one of two paths: addNew() or edit(), then
 * setValue() and update(), which collect values in a buffer, or writeValue() and deleteRow(),
 * which write at once by row number. After a write the loaded rows are adjusted to match the file,
 * and row keys tie the two together.
 */
#include "storage/filetable.h"

#include "storage/connection.h"
#include "storage/database.h"
#include "storage/filetableimpl.h"
#include "storage/recordset.h"
#include "storage/rowcursor.h"
#include "storage/statement.h"

#include <QSet>

namespace db {

using Kind = FileTable::Impl::Kind;
using ColumnKind = FileTable::Impl::ColumnKind;
using EditMode = FileTable::Impl::EditMode;

FileTable::FileTable() : d(std::make_unique<Impl>()) {}

FileTable::~FileTable()
{
    // close() returns at once when the connection is already gone, so an earlier explicit close
    // does no harm.
    close();
}

std::unique_ptr<FileTable> FileTable::openTable(const std::shared_ptr<Connection>& conn, const QString& table,
                                                bool isView, bool readOnly, QString* error)
{
    std::unique_ptr<FileTable> rows(new FileTable);
    Impl& d = *rows->d;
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
        // A field named like one of SQLite's row id names hides it, so the first name not used by
        // a field is taken. A table with a field "RowID" is addressed by _rowid_. The comparison
        // ignores case because SQLite does.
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
    return rows;
}

std::unique_ptr<FileTable> FileTable::openQuery(const std::shared_ptr<Connection>& conn, const QString& sql,
                                                const QVariantList& params, QString* error)
{
    std::unique_ptr<FileTable> rows(new FileTable);
    Impl& d = *rows->d;
    d.conn = conn;
    d.kind = Kind::Query;
    d.source = sql;
    d.params = params;
    // Query results have no row key alias chosen for them, so they are marked read-only whatever
    // the connection allows.
    d.readOnly = true;
    if (!d.load(error))
        return nullptr;
    d.pos = d.rowCount() > 0 ? 0 : -1;
    return rows;
}

void FileTable::attach(Recordset* owner)
{
    // The owner is registered with the connection here, not when the rows are opened; close()
    // removes the same pointer again.
    d->owner = owner;
    if (d->conn)
        d->conn->addRecordset(owner);
}

QString FileTable::source() const
{
    return d->source;
}

bool FileTable::isTable() const
{
    // True for views as well; only a query gives false. isView() tells the two apart.
    return d->kind != Kind::Query;
}

bool FileTable::isView() const
{
    return d->kind == Kind::View;
}

bool FileTable::isReadOnly() const
{
    return !d->editable();
}

// Finds the index in the file, reads its fields and reloads the rows. An empty name drops the
// current index.
bool FileTable::setIndex(const QString& indexName)
{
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
            // An index may be stored as "Table.Index" or under its plain name. For index ByDate of
            // table Orders, "Orders.ByDate" wins and ends the search, while a plain "ByDate" is
            // kept as a fallback and the search goes on.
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
        // The filter on key leaves out the extra columns, such as the row id, that SQLite adds at
        // the end of an index.
        Statement info(d->handle(), QStringLiteral("SELECT name, \"desc\", coll FROM pragma_index_xinfo(?) "
                                                   "WHERE \"key\" = 1 ORDER BY seqno"));
        info.bind({physical});
        while (info.next()) {
            // SQLite gives no column name for an expression, and seek() and update() work with the
            // names of the index fields.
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
    // The fields are assigned together once all checks have passed, so a failed lookup leaves the
    // previous index in force.
    d->indexName = indexName;
    d->physicalIndex = physical;
    d->indexColumns = columns;
    d->indexCollations = collations;
    d->indexDesc = desc;
    return d->reload(nullptr);
}

QString FileTable::index() const
{
    return d->indexName;
}

// Looks up the key in the file by the first field of the index and moves to the matching loaded
// row. noMatch is set at the start, so each failing exit leaves it true. A pending edit is dropped
// before the lookup, even if nothing is found.
bool FileTable::seek(const QVariant& key)
{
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
    // Using the collation of the index makes equality mean the same as in the index, and SQLite
    // needs a matching collation to use that index for the lookup.
    const QString collate = d->indexCollations[0].isEmpty()
                                ? QString()
                                : QStringLiteral(" COLLATE ") + quoteIdentifier(d->indexCollations[0]);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Statement statement(d->handle(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
                                             .arg(d->rowidAlias, quoteIdentifier(d->source),
                                                  quoteIdentifier(column), collate));
        if (!statement.bind({stored}))
            return d->fail(statement.errorText());
        // The statement has no ORDER BY, so the matches may come in any order. Keeping the lowest
        // row number makes the result the first match in the loaded order: with matches at rows 7
        // and 4, row 4 becomes current.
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

bool FileTable::noMatch() const
{
    return d->noMatch;
}

bool FileTable::findFirst(const QString& field, const QVariant& value)
{
    return findFrom(0, field, value);
}

bool FileTable::findNext(const QString& field, const QVariant& value)
{
    // After a deletion, pos already names the next row to look at, so the search must include it.
    // With pos 3 it starts at row 3 after a deletion and at row 4 otherwise.
    return findFrom(d->deletedCurrent ? d->pos : d->pos + 1, field, value);
}

// Scans the loaded rows one by one and needs no index. Only a match cancels a pending edit and
// moves the position; a search without a match leaves both as they were.
bool FileTable::findFrom(int start, const QString& field, const QVariant& value)
{
    const int column = fieldIndex(field);
    d->noMatch = true;
    if (column < 0)
        return d->fail(QStringLiteral("There is no field %1.").arg(field));
    for (int row = qMax(0, start); row < d->rowCount(); ++row) {
        if (SameStoredValue(valueAt(row, column), value, d->noCase[column])) {
            d->cancelEdit();
            d->noMatch = false;
            d->setCurrent(row);
            return true;
        }
    }
    return false;
}

bool FileTable::moveFirst()
{
    d->cancelEdit();
    if (d->rowCount() == 0)
        return d->fail(QStringLiteral("No current record."));
    d->setCurrent(0);
    return true;
}

bool FileTable::moveLast()
{
    // Unlike in moveNext(), the edit is cancelled before the check, so it is lost even when there
    // are no rows to move to.
    d->cancelEdit();
    if (d->rowCount() == 0)
        return d->fail(QStringLiteral("No current record."));
    d->setCurrent(d->rowCount() - 1);
    return true;
}

bool FileTable::moveNext()
{
    // The check comes first, so a refused move keeps the pending edit.
    if (!cursor::canMoveNext(d->pos, d->deletedCurrent, d->rowCount()))
        return d->fail(QStringLiteral("No current record."));
    d->cancelEdit();
    d->setCurrent(cursor::nextRow(d->pos, d->deletedCurrent, d->rowCount()));
    return true;
}

bool FileTable::movePrevious()
{
    if (d->rowCount() == 0 || bof())
        return d->fail(QStringLiteral("No current record."));
    d->cancelEdit();
    d->setCurrent(cursor::previousRow(d->pos));
    return true;
}

bool FileTable::eof() const
{
    return cursor::eof(d->pos, d->deletedCurrent, d->rowCount());
}

bool FileTable::bof() const
{
    return cursor::bof(d->pos, d->rowCount());
}

bool FileTable::hasCurrent() const
{
    return cursor::hasCurrent(d->pos, d->deletedCurrent, d->rowCount());
}

int FileTable::recordCount() const
{
    return d->rowCount();
}

int FileTable::absolutePosition() const
{
    return hasCurrent() ? d->pos : -1;
}

bool FileTable::setAbsolutePosition(int position)
{
    if (position < 0 || position >= d->rowCount())
        return d->fail(QStringLiteral("There is no row %1.").arg(position));
    d->cancelEdit();
    d->setCurrent(position);
    return true;
}

QStringList FileTable::fieldNames() const
{
    return d->names;
}

int FileTable::fieldIndex(const QString& field) const
{
    for (int i = 0; i < d->names.size(); ++i) {
        if (d->names[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// An empty optional means an unknown field or no current record, which differs from a field that
// holds null. During an edit the value comes from the buffer, so callers see what they have set
// before it is saved; after addNew() the unset fields read as null.
std::optional<QVariant> FileTable::value(const QString& field) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        return std::nullopt;
    if (d->mode != EditMode::None)
        return d->convert(column, d->buffer[column]);
    if (!hasCurrent())
        return std::nullopt;
    return valueAt(d->pos, column);
}

QVariant FileTable::valueAt(int row, int column) const
{
    if (row < 0 || row >= d->rowCount() || column < 0 || column >= d->cols)
        return {};
    d->ensureLoaded(row);
    // The cells lie in one flat array, row after row: with 5 columns, row 2 and column 3 is cell
    // 13. The cast widens the product so that it cannot overflow an int. ensureLoaded() has to run
    // before the cell is read.
    return d->convert(column, d->cellValue(d->cells[qsizetype(row) * d->cols + column]));
}

bool FileTable::isDateTimeField(int column) const
{
    return column >= 0 && column < d->kinds.size() && d->kinds[column] == ColumnKind::DateTime;
}

bool FileTable::addNew()
{
    if (!d->editable())
        return d->fail(QStringLiteral("The record set is read-only."));
    // The position does not change here, and any earlier unsaved edit is replaced without being
    // written.
    d->mode = EditMode::Adding;
    d->buffer = QVector<QVariant>(d->cols);
    d->touched = QVector<bool>(d->cols, false);
    return true;
}

bool FileTable::edit()
{
    if (!d->editable())
        return d->fail(QStringLiteral("The record set is read-only."));
    if (!hasCurrent())
        return d->fail(QStringLiteral("No current record."));
    d->mode = EditMode::Editing;
    // The whole row is copied so that value() can answer for each field, but all fields start
    // untouched, so update() writes just those set afterwards.
    d->buffer = d->rowValues(d->pos);
    d->touched = QVector<bool>(d->cols, false);
    return true;
}

bool FileTable::setValue(const QString& field, const QVariant& value)
{
    if (d->mode == EditMode::None)
        return d->fail(QStringLiteral("Use AddNew or Edit before setting %1.").arg(field));
    const int column = fieldIndex(field);
    if (column < 0)
        return d->fail(QStringLiteral("There is no field %1.").arg(field));
    QVariant stored;
    QString message;
    // The value is converted to the column's form before the buffer is changed, so a rejected
    // value leaves the edit as it was.
    if (!d->toColumnValue(column, value, &stored, &message))
        return d->fail(message);
    d->buffer[column] = stored;
    d->touched[column] = true;
    return true;
}

// Writes the buffer as an INSERT or an UPDATE, depending on the mode, and then brings the loaded
// rows in line. If the statement fails, the edit stays pending, so the caller can correct a value
// and call again.
bool FileTable::update(QString* error)
{
    if (d->mode == EditMode::None)
        return d->fail(QStringLiteral("Use AddNew or Edit before Update."), error);
    QStringList columns;
    QVariantList params;
    bool keyFieldChanged = false;
    // Only touched fields go into the statement. A new row thus gets the file's defaults for the
    // others, and an edited row does not overwrite fields that another program changed meanwhile.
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
            // SQLite does not accept an empty field list, so a row with no fields set needs this
            // form.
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
            // Inserts into a view run through INSTEAD OF triggers, and SQLite restores the last
            // insert row id when a trigger ends, so it cannot identify the row. The old keys are
            // copied before the reload replaces them: with 1, 2, 5 before and 1, 2, 5, 6 after,
            // the row with key 6 becomes current.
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
        // If the new row cannot be placed or read on its own, all rows are read again. The insert
        // has already succeeded, so the result is true even if the row is not found afterwards.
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
    // Nothing was set, so the edit ends without a write.
    if (columns.isEmpty()) {
        d->cancelEdit();
        return true;
    }
    QStringList assignments;
    for (const QString& column : columns)
        assignments << column + QStringLiteral(" = ?");
    // The key is bound last because its mark follows all assignments: two fields give the order
    // first value, second value, key.
    params << key;
    Statement statement(d->handle(),
                        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(target, assignments.join(QStringLiteral(", ")), d->keyExpression()));
    if (!statement.exec(params))
        return d->fail(statement.errorText(), error);
    // No changed row means that the key is gone from the table. Views are left out of this test
    // because SQLite does not count changes that INSTEAD OF triggers take over.
    if (d->kind == Kind::Table && sqlite3_changes(d->handle()) == 0) {
        d->cancelEdit();
        return d->fail(QStringLiteral("The row has been deleted by another program."), error);
    }
    QVector<QVariant> row;
    // The row is read back because triggers and column types can store something other than what
    // was sent. The buffer is the fallback, so it has to be copied before cancelEdit() ends the
    // edit.
    if (!d->readRow(key, &row, nullptr))
        row = d->buffer;
    d->cancelEdit();
    d->setRow(rowIndex, row);
    // A changed index field can alter the row's place in the order, which the flag passes on.
    d->reposition(rowIndex, keyFieldChanged);
    return true;
}

void FileTable::cancelUpdate()
{
    d->cancelEdit();
}

bool FileTable::editing() const
{
    return d->mode != EditMode::None;
}

bool FileTable::deleteCurrent(QString* error)
{
    if (!hasCurrent())
        return d->fail(QStringLiteral("No current record."), error);
    return deleteRow(d->pos, error);
}

// Writes one field of any loaded row directly, without edit() and without making that row current
// first.
bool FileTable::writeValue(int row, int column, const QVariant& value, QString* error)
{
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
        // If the row cannot be read back, its loaded values are used with the new value put in.
        data = d->rowValues(row);
        data[column] = stored;
    }
    // A buffer begun while this row was current no longer matches it, so that edit is dropped. An
    // edit with another row current stays pending.
    if (d->mode != EditMode::None && row == d->pos)
        d->cancelEdit();
    d->setRow(row, data);
    d->reposition(row, d->indexColumns.contains(d->names[column], Qt::CaseInsensitive));
    return true;
}

bool FileTable::deleteRow(int row, QString* error)
{
    if (!d->editable())
        return d->fail(QStringLiteral("The record set is read-only."), error);
    if (row < 0 || row >= d->rowCount())
        return d->fail(QStringLiteral("There is no row %1.").arg(row), error);
    Statement statement(
        d->handle(),
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoteIdentifier(d->source), d->keyExpression()));
    // The number of deleted rows is not checked: a row that another program has already removed
    // counts as deleted and leaves the loaded rows too.
    if (!statement.exec({d->keys[row]}))
        return d->fail(statement.errorText(), error);
    // The test must come before removeRow(), while row and pos still refer to the same numbering.
    if (row == d->pos)
        d->cancelEdit();
    d->removeRow(row);
    return true;
}

bool FileTable::requery(QString* error)
{
    if (!d->conn)
        return d->fail(QStringLiteral("The record set is closed."), error);
    return d->reload(error);
}

void FileTable::close()
{
    if (!d->conn)
        return;
    // The owner is removed first, because that needs the connection which is released further
    // down.
    if (d->owner)
        d->conn->removeRecordset(d->owner);
    d->cancelEdit();
    // The listener is told before the rows go and again when they are gone. By the second call the
    // set is empty and isOpen() is false.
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

bool FileTable::isOpen() const
{
    return d->conn != nullptr;
}

QString FileTable::lastError() const
{
    return d->lastError;
}

void FileTable::setListener(RecordsetListener* listener)
{
    // The pointer is kept as given and used again by close(), which the destructor calls too. A
    // listener that goes away earlier must be replaced or set to null first.
    d->listener = listener;
}

} // namespace db
