#pragma once

// The inside of FileTable, shared by its two source files: the rows as read, the current position,
// the index in use and the row being edited.

#include "storage/filetable.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <sqlite3.h>

namespace db {

class Connection;
class Statement;

/** Two values equal as SQLite compares them, text by the column's collation (NOCASE folding ASCII only). */
bool SameStoredValue(const QVariant& a, const QVariant& b, bool noCase);

// One stored value, kept compact: numbers in place, text and blobs as UTF-8 bytes in a shared arena.
struct FileTable::Cell
{
    qint64 payload = 0; // the integer, the double's bits, or the offset in the arena
    quint32 size = 0;
    quint8 type = SQLITE_NULL;
};

struct FileTable::Impl
{
    enum class Kind { Table, View, Query };
    enum class ColumnKind { Other, Text, Integer, Real, Boolean, DateTime };
    enum class EditMode { None, Adding, Editing };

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

    sqlite3* handle() const;
    int rowCount() const;
    bool editable() const;
    bool fail(const QString& text, QString* error = nullptr);
    QString keyExpression() const;
    QString selectList() const;
    QString orderBy() const;
    // What a view or a query reads; tables read their keys and then blocks of rows.
    QString loadSql() const;
    QString collationOf(const QString& table, const QString& column) const;
    // Reads one value into a compact cell, its bytes going to the arena.
    static Cell readCell(const Statement& statement, int column, QByteArray& into);
    // The columns as a statement over them describes them.
    void describeColumns(const Statement& statement, int first, QStringList* newNames,
                         QVector<ColumnKind>* newKinds, QVector<bool>* newNoCase) const;
    // A table reads only its keys, in order; the rows' values are read in blocks when first asked for,
    // so that a large table opens fast. On a failure the rows held so far stay as they were.
    bool loadKeys(QString* error);
    bool load(QString* error);
    // Reads the block of table rows around `row` whose values were not read yet.
    void ensureLoaded(int row) const;
    int rowForKey(qint64 key) const;
    QVariant cellValue(const Cell& cell) const;
    Cell makeCell(const QVariant& value);
    QVector<QVariant> rowValues(int row) const;
    QVariant convert(int column, const QVariant& raw) const;
    // The value as the column stores it; false with a message when it cannot hold it.
    bool toColumnValue(int column, const QVariant& value, QVariant* out, QString* message) const;
    // Reads one row again by its key; false when it is no longer there.
    bool readRow(qint64 key, QVector<QVariant>* row, QString* error);
    // Where a table row belongs in the current order: the number of rows sorting before it; -1 when unknown.
    int positionOf(qint64 key);
    void insertRow(int at, qint64 key, const QVector<QVariant>& row);
    void removeRow(int row);
    void setRow(int row, const QVector<QVariant>& data);
    void setCurrent(int row);
    // After a table row's key field changed, the row moves to where the index puts it.
    int reposition(int row, bool keyFieldChanged);
    void cancelEdit();
    bool reload(QString* error);
};

} // namespace db
