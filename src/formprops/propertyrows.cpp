/*
 * Sets up a window's property table and moves its rows between the table and PropertyRow lists.
 * The table first gets its name index and is then opened with that index set, since writing seeks
 * rows by name; reading walks them by number. Beside its value, a cell carries the condition for
 * writing it, which is settled only once the write knows whether the row exists.
 */
#include "formprops/propertyrows.h"

#include "startup/globals.h"
#include "storage/database.h"
#include "storage/recordset.h"

const QString PropertyNameIndex = QStringLiteral("NameIndex");

// Null and invalid values count as absent, so a missing column and a cell without a value look the
// same to the caller.
std::optional<QVariant> PropertyRow::cell(const QString& column) const
{
    const auto it = m_cells.constFind(column.toLower());
    if (it == m_cells.constEnd() || it->value.isNull() || !it->value.isValid())
        return std::nullopt;
    return it->value;
}

std::optional<QString> PropertyRow::text(const QString& column) const
{
    const std::optional<QVariant> v = cell(column);
    if (!v)
        return std::nullopt;
    return v->toString();
}

// The lower-case key makes CapEnglish and capenglish one cell, so a later call replaces the value
// and also the write condition an earlier one gave.
void PropertyRow::set(const QString& column, const QVariant& value)
{
    m_cells.insert(column.toLower(), {column, value, false, QString()});
}

void PropertyRow::setIfNew(const QString& column, const QVariant& value)
{
    m_cells.insert(column.toLower(), {column, value, true, QString()});
}

// The fallback is kept as a column name, because only the write knows whether to compare with the
// stored row or with this one.
void PropertyRow::setUnlessFallback(const QString& column, const QVariant& value,
                                    const QString& fallbackColumn)
{
    m_cells.insert(column.toLower(), {column, value, false, fallbackColumn});
}

namespace {

QList<db::FieldDef> PropertyTableFields()
{
    using db::FieldType;
    auto text = [](const char* name, bool zeroLength) {
        return db::FieldDef{QString::fromLatin1(name), FieldType::Text, 0, zeroLength, false};
    };
    auto memo = [](const char* name) {
        return db::FieldDef{QString::fromLatin1(name), FieldType::Memo, 0, true, false};
    };
    auto single = [](const char* name) {
        return db::FieldDef{QString::fromLatin1(name), FieldType::Single, 0, false, false};
    };
    return {text("Name", false),     text("Value", true),      text("CapEnglish", true),
            text("CapDanish", true), text("TipEnglish", true), text("TipDanish", true),
            memo("HelpEnglish"),     memo("HelpDanish"),       single("Left"),
            single("Top"),           single("Width"),          single("Height"),
            text("Tag", true)};
}

/**
 * A table of the window's name made by hand may lack the index that rows are found by; it gets the
 * index when its names allow one (every row named, no name twice), and is otherwise left as it is.
 */
bool AddNameIndex(db::Database& database, const QString& table)
{
    if (!database.fieldNames(table).contains(QStringLiteral("Name"), Qt::CaseInsensitive))
        return false;
    const QString unnamed =
        QStringLiteral("SELECT COUNT(*) AS Unnamed FROM %1 WHERE \"Name\" IS NULL OR \"Name\" = ''")
            .arg(db::quoteIdentifier(table));
    std::unique_ptr<db::Recordset> count = database.openQuery(unnamed);
    if (!count || !count->moveFirst())
        return false;
    const std::optional<QVariant> n = count->value(QStringLiteral("Unnamed"));
    count->close();
    // One unnamed row, null or empty, is enough to leave the table without the index; repeated
    // names are left for createIndex to refuse.
    if (!n || n->toInt() != 0)
        return false;
    return database.createIndex(table, PropertyNameIndex, QStringLiteral("Name"), true);
}

} // namespace

// created turns true only when both table and index were made. If only the index step fails, a
// later call finds the table and takes the second path, where an empty table has no unnamed rows
// and the index is tried again.
bool EnsurePropertyTable(db::Database& database, const QString& table, bool* created)
{
    *created = false;
    if (!database.tableExists(table)) {
        *created = database.createTable(table, PropertyTableFields()) &&
                   database.createIndex(table, PropertyNameIndex, QStringLiteral("Name"), true);
        return *created;
    }
    return database.indexExists(table, PropertyNameIndex) || AddNameIndex(database, table);
}

// With LanguageName "German" and only CapGerman present, TipGerman and HelpGerman are appended and
// the result is true. False means that nothing was lacking or that no append worked.
bool EnsureLanguageColumns(db::Database& database, const QString& table, const db::Recordset& rows)
{
    const QList<db::FieldDef> columns = {
        {QStringLiteral("Cap") + LanguageName, db::FieldType::Text, 0, true, false},
        {QStringLiteral("Tip") + LanguageName, db::FieldType::Text, 0, true, false},
        {QStringLiteral("Help") + LanguageName, db::FieldType::Memo, 0, true, false},
    };
    bool added = false;
    for (const db::FieldDef& column : columns) {
        if (rows.fieldIndex(column.name) >= 0)
            continue;
        if (database.appendField(table, column))
            added = true;
    }
    return added;
}

std::unique_ptr<db::Recordset> OpenPropertyTable(db::Database& database, const QString& table)
{
    std::unique_ptr<db::Recordset> rs = database.openTable(table);
    if (!rs)
        return nullptr;
    // A table without the index is closed and refused, because WriteEach could not seek in it.
    if (!rs->setIndex(PropertyNameIndex)) {
        rs->close();
        return nullptr;
    }
    rs->moveFirst();
    return rs;
}

QList<PropertyRow> ReadPropertyRows(const db::Recordset& table)
{
    const QStringList columns = table.fieldNames();
    const int nameColumn = table.fieldIndex(QStringLiteral("Name"));
    QList<PropertyRow> rows;
    if (nameColumn < 0)
        return rows;
    const int count = table.recordCount();
    rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        const QVariant name = table.valueAt(r, nameColumn);
        // A row without a name could not be found again on a write, so the list may be shorter
        // than count.
        if (name.isNull() || !name.isValid())
            continue;
        PropertyRow row;
        row.name = name.toString();
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = table.valueAt(r, c);
            if (v.isValid() && !v.isNull())
                row.set(columns[c], v);
        }
        rows << row;
    }
    return rows;
}

namespace {

QString storedText(const db::Recordset& table, const QString& column)
{
    const std::optional<QVariant> v = table.value(column);
    return v && v->isValid() && !v->isNull() ? v->toString() : QString();
}

/**
 * Whether a cell only repeats the fallback shown for want of the row's own text: the one stored in
 * the found row, or the one the added row is given.
 */
bool isFallback(const db::Recordset& table, const PropertyRow& row, const PropertyRow::Cell& cell, bool found)
{
    if (cell.fallbackColumn.isEmpty())
        return false;
    // A row being added has nothing stored, so the comparison stays inside it: CapDanish "File"
    // with the fallback CapEnglish "File" is not written.
    if (!found)
        return cell.value.toString() == row.text(cell.fallbackColumn).value_or(QString());
    // Text of the row's own keeps the cell writable: over a stored CapDanish "Fil", the value
    // "File" is written even when CapEnglish is "File"; over an empty CapDanish it is skipped.
    return storedText(table, cell.column).isEmpty() &&
           cell.value.toString() == storedText(table, cell.fallbackColumn);
}

// A row that cannot be begun or updated makes the result false without stopping the rest; a
// refused single cell does not count as a failure.
bool WriteEach(db::Recordset& table, const QList<PropertyRow>& rows)
{
    bool stored = true;
    for (const PropertyRow& row : rows) {
        const bool found = table.seek(row.name) && !table.noMatch() && table.hasCurrent();
        if (!(found ? table.edit() : table.addNew())) {
            stored = false;
            continue;
        }
        if (!table.setValue(QStringLiteral("Name"), row.name)) {
            // Skipped: a found row has its name already.
        }
        for (const PropertyRow::Cell& cell : row.cells()) {
            if ((found && cell.onlyIfNew) || isFallback(table, row, cell, found))
                continue;
            if (!table.setValue(cell.column, cell.value)) {
                // Skipped: the row keeps its old value there (or none).
            }
        }
        if (!table.update()) {
            table.cancelUpdate(); // the row keeps what it held before
            stored = false;
        }
    }
    return stored;
}

} // namespace

bool WritePropertyRows(db::Database& database, db::Recordset& table, const QList<PropertyRow>& rows)
{
    // One transaction for the whole window: a commit per row makes a save slow, on a share very slow.
    const QString savepoint = QStringLiteral("klokk_properties");
    if (!database.execute(QStringLiteral("SAVEPOINT ") + savepoint))
        return WriteEach(table, rows);
    const bool stored = WriteEach(table, rows);
    if (database.execute(QStringLiteral("RELEASE ") + savepoint))
        return stored;
    // Rows left inside an open transaction would be lost when the file closes: they are written again
    // one by one.
    database.execute(QStringLiteral("ROLLBACK TO ") + savepoint);
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so it is released too;
    // otherwise the second write would still sit inside it.
    database.execute(QStringLiteral("RELEASE ") + savepoint);
    // Read again before the second write, whose seeks must go by the rows left after the rollback.
    table.requery();
    return WriteEach(table, rows);
}
