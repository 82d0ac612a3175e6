#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Database;
class Recordset;
} // namespace db

// The table side of a window's property table: its schema, and all its rows read or written at once
// as plain values. The window side (formproperties.h) turns rows into a window's state and back.

/** One row of a property table: its "Name" and the columns that hold a value. */
struct PropertyRow
{
    QString name;

    /** A column to be written, and when. */
    struct Cell
    {
        QString column; ///< the column's name as given
        QVariant value;
        bool onlyIfNew = false; ///< written only when the row is added
        /**
         * Not written over a stored row whose own value is empty while this one only repeats what
         * that row holds in this column: the fallback shown for a text the row does not have.
         */
        QString fallbackColumn;
    };

    /** The value of a column; nullopt when the row holds none there (or the table lacks the column). */
    std::optional<QVariant> cell(const QString& column) const;
    /** The value as text; nullopt as for cell(). */
    std::optional<QString> text(const QString& column) const;
    /** Sets a column to be written; columns never set keep what the table holds. */
    void set(const QString& column, const QVariant& value);
    /** Sets a column to be written only when the row is added, never over a row the table holds. */
    void setIfNew(const QString& column, const QVariant& value);
    /** Sets a column to be written unless the value is only the row's fallbackColumn shown instead. */
    void setUnlessFallback(const QString& column, const QVariant& value, const QString& fallbackColumn);
    /** Every column set. */
    QList<Cell> cells() const { return m_cells.values(); }

private:
    QHash<QString, Cell> m_cells; ///< by the column's lower-case name
};

/** The name of the index that rows are found by, the table's primary key on "Name". */
extern const QString PropertyNameIndex;

/**
 * Makes sure the window's table can be read and written by name: a missing table is created with its
 * thirteen columns and NameIndex (created is then true); a table without NameIndex gets it when its
 * names allow one. False when the table cannot be used, and the window then keeps its design.
 */
bool EnsurePropertyTable(db::Database& database, const QString& table, bool* created);

/** Adds the caption, tip and help columns of the current language where the table lacks them. */
bool EnsureLanguageColumns(db::Database& database, const QString& table, const db::Recordset& rows);

/** Opens the table in NameIndex order; nullptr when it cannot be opened so. */
std::unique_ptr<db::Recordset> OpenPropertyTable(db::Database& database, const QString& table);

/** Every row of the open table in index order; rows without a name are left out. */
QList<PropertyRow> ReadPropertyRows(const db::Recordset& table);

/**
 * Writes the rows in one transaction: each row is found by name and edited, or added. A column the
 * table lacks or a value it refuses is skipped, and a row the table refuses keeps what it held; false
 * when a row could not be stored at all (the file refused the write).
 */
bool WritePropertyRows(db::Database& database, db::Recordset& table, const QList<PropertyRow>& rows);
