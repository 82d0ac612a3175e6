/*
 * Gives one set of operations over two kinds of storage, a local SQLite file and a PostgreSQL
 * server. The static open picks one by the form of the path and fills either m_conn or m_server;
 * the other methods mostly test for the server first, then for the file, and treat a handle with
 * neither as closed. Schema changes are built as SQL text with quoted names and go through
 * execute, where the handle's read-only flag is enforced. openTable, openQuery, execute and the
 * schema changes keep the text of their last failure in m_lastError and copy it to the caller's
 * pointer when there is one.
 */
#include "storage/database.h"

#include "storage/connection.h"
#include "storage/recordset.h"
#include "storage/serverconnection.h"
#include "storage/servertable.h"
#include "storage/statement.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace db {

// Doubling the inner quotes keeps the whole name one identifier: a"b becomes "a""b".
QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The same doubling with single quotes: it's becomes 'it''s'.
QString quoteLiteral(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The parts are appended in a fixed order: name, type, collation, NOT NULL, checks. An optional
// Text field Name of size 20 that refuses zero length gives "Name" VARCHAR(20) COLLATE NOCASE
// CHECK (length("Name") <= 20) CHECK ("Name" <> '').
QString columnDefinition(const FieldDef& field)
{
    const QString name = quoteIdentifier(field.name);
    QString type;
    bool text = false;
    switch (field.type) {
    case FieldType::Boolean:
        type = QStringLiteral("BOOLEAN");
        break;
    case FieldType::Integer:
        type = QStringLiteral("SMALLINT");
        break;
    case FieldType::Long:
        type = QStringLiteral("INTEGER");
        break;
    case FieldType::Single:
        type = QStringLiteral("REAL");
        break;
    case FieldType::DateTime:
        type = QStringLiteral("DATETIME");
        break;
    case FieldType::Text:
        type = field.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(field.size) : QStringLiteral("TEXT");
        text = true;
        break;
    case FieldType::Memo:
        type = QStringLiteral("LONGTEXT");
        text = true;
        break;
    }
    QString definition = name + QLatin1Char(' ') + type;
    if (text)
        definition += QStringLiteral(" COLLATE NOCASE");
    if (field.required)
        definition += QStringLiteral(" NOT NULL");
    // SQLite does not enforce the width in VARCHAR(n), so the check does it. A null passes, since
    // a CHECK fails only when its result is false.
    if (field.type == FieldType::Text && field.size > 0)
        definition += QStringLiteral(" CHECK (length(%1) <= %2)").arg(name).arg(field.size);
    // Null passes this check as well: an optional field may be left without a value but cannot
    // hold ''.
    if (text && !field.allowZeroLength)
        definition += QStringLiteral(" CHECK (%1 <> '')").arg(name);
    return definition;
}

namespace {

// Index NameIndex of table Parts becomes Parts.NameIndex. createIndex, indexExists and
// isPrimaryIndex must all take the name from here, or an index made by one would not be found by
// the others.
QString physicalIndexName(const QString& table, const QString& indexName)
{
    return table + QLatin1Char('.') + indexName;
}

// These texts end up as trigger names in the file, and isPrimaryIndex finds a primary index by the
// insert one. With other wording, primary indexes in existing files would no longer be recognised.
QString requiredTrigger(const QString& physical, bool onInsert)
{
    return physical +
           (onInsert ? QStringLiteral(" required on insert") : QStringLiteral(" required on update"));
}

} // namespace

Database::~Database() = default;

std::unique_ptr<Database> Database::open(const QString& path, OpenMode mode, bool readOnly, QString* error,
                                         OpenFailure* failure)
{
    // Reset first, so that a variable used for several opens does not keep the cause of an earlier
    // failure.
    if (failure)
        *failure = OpenFailure::None;
    if (isServerUrl(path)) {
        auto server = ServerConnection::open(path, companySchemaText(), error);
        if (!server) {
            // A failed server open has no finer kind; the cause is in the error text alone.
            if (failure)
                *failure = OpenFailure::Other;
            return nullptr;
        }
        // The constructor is private, so std::make_unique cannot be used here.
        std::unique_ptr<Database> database(new Database);
        database->m_server = std::move(server);
        database->m_mode = OpenMode::Shared;
        // The server connection is not told about read-only. The flag lives in this handle, where
        // execute checks it and openTable passes it on to the table.
        database->m_readOnly = readOnly;
        return database;
    }
    QString message;
    auto conn = Connection::acquire(path, mode, readOnly, &message, failure);
    if (!conn) {
        if (error)
            *error = message;
        return nullptr;
    }
    std::unique_ptr<Database> database(new Database);
    database->m_conn = std::move(conn);
    // The connection may be shared with handles that were opened differently, so mode and flag are
    // kept per handle.
    database->m_mode = mode;
    database->m_readOnly = readOnly;
    return database;
}

void Database::closeAllFiles()
{
    Connection::closeAll();
}

// Works in three steps: claim the path with a new empty file, let SQLite open that file, then make
// SQLite write to it. Nothing stays open afterwards; the caller opens the file separately.
bool Database::create(const QString& path, QString* error, QFile::Permissions permissions)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("The file %1 exists already.").arg(shown);
        return false;
    }
    {
        // Made here rather than by SQLite, which would give every new file 0644 whatever is asked.
        QFile file(path);
        // NewOnly covers the moment after the exists check: if another process makes the file in
        // between, this open fails and leaves that file as it is.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions)) {
            if (error)
                *error = QStringLiteral("Cannot create %1: %2").arg(shown, file.errorString());
            return false;
        }
    }
    // The QFile was closed at the end of its block. On POSIX systems, closing another descriptor
    // of the file later would drop the locks SQLite holds on it.
    sqlite3* handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString message;
    if (rc == SQLITE_OK) {
        // Writing a table and dropping it again gives the file a real header.
        for (const char* sql :
             {"PRAGMA journal_mode=DELETE", "CREATE TABLE klokk_new (a)", "DROP TABLE klokk_new"}) {
            // The loop stops at the first error, so rc and the handle's error text belong to the
            // statement that failed.
            rc = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                break;
        }
    }
    // The text belongs to the handle and has to be copied before the close. The handle is null
    // only when SQLite could not allocate it.
    if (rc != SQLITE_OK)
        message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
    // Needed after a failed open too, since SQLite usually returns a handle even then; a null
    // handle is accepted.
    sqlite3_close(handle);
    if (rc != SQLITE_OK) {
        // Reached only after NewOnly succeeded, so the file removed is the one made by this call.
        QFile::remove(path);
        if (error)
            *error = QStringLiteral("Cannot create %1: %2").arg(shown, message);
        return false;
    }
    return true;
}

QString Database::path() const
{
    if (m_server)
        return m_server->url();
    return m_conn ? m_conn->path() : QString();
}

OpenMode Database::mode() const
{
    return m_mode;
}

bool Database::isReadOnly() const
{
    return m_readOnly;
}

bool Database::isOpen() const
{
    return m_conn != nullptr || m_server != nullptr;
}

bool Database::isServer() const
{
    return m_server != nullptr;
}

// Gives up this handle's share only; the connection lives on while others hold it. Later calls
// find both pointers null and answer as closed, and a second close does nothing.
void Database::close()
{
    m_conn.reset();
    m_server.reset();
}

// execute and openTable do not clear the text when they succeed, so it says something only right
// after a failed call.
QString Database::lastError() const
{
    return m_lastError;
}

QSqlDatabase Database::connection() const
{
    if (m_server)
        return m_server->database();
    // A closed handle gives a default QSqlDatabase, which is not valid.
    return m_conn ? m_conn->database() : QSqlDatabase();
}

bool Database::tableExists(const QString& name) const
{
    if (m_server)
        return !m_server->tableName(name).isEmpty();
    if (!m_conn)
        return false;
    Statement statement(m_conn->handle(),
                        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') "
                                       "AND name = ? COLLATE NOCASE"));
    // False means no such table, but also a lookup that failed; openTable tells the two apart.
    return statement.bind({name}) && statement.next();
}

QStringList Database::tableNames() const
{
    if (m_server)
        return m_server->tableNames();
    QStringList names;
    if (!m_conn)
        return names;
    // In LIKE an underscore matches any character, so it is escaped; otherwise a table named
    // sqliteXdata would be hidden along with SQLite's own. The order is by character code, so
    // Zebra comes before apple.
    Statement statement(m_conn->handle(),
                        QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                       "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    while (statement.next())
        names << statement.value(0).toString();
    return names;
}

QStringList Database::fieldNames(const QString& table) const
{
    if (m_server)
        return m_server->fieldNames(m_server->tableName(table));
    QStringList names;
    if (!m_conn)
        return names;
    Statement statement(m_conn->handle(), QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    statement.bind({table});
    while (statement.next())
        names << statement.value(0).toString();
    return names;
}

bool Database::indexExists(const QString& table, const QString& indexName) const
{
    if (m_server)
        return !m_server->indexField(m_server->tableName(table), indexName).isEmpty();
    if (!m_conn)
        return false;
    const QString physical = physicalIndexName(table, indexName);
    Statement statement(m_conn->handle(), QStringLiteral("SELECT name FROM pragma_index_list(?)"));
    statement.bind({table});
    while (statement.next()) {
        const QString name = statement.value(0).toString();
        // Either name counts: for NameIndex on Parts, both Parts.NameIndex and a plain NameIndex
        // match, so an index not named by createIndex is found as well.
        if (name.compare(physical, Qt::CaseInsensitive) == 0 ||
            name.compare(indexName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Accepts two forms: a primary key declared with the table, asked for as PrimaryKey, or a unique
// index accompanied by the insert trigger that createIndex makes.
bool Database::isPrimaryIndex(const QString& table, const QString& indexName) const
{
    if (!m_conn)
        return false;
    const QString physical = physicalIndexName(table, indexName);
    bool unique = false;
    {
        Statement statement(m_conn->handle(),
                            QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?)"));
        statement.bind({table});
        while (statement.next()) {
            const QString name = statement.value(0).toString();
            // The origin pk marks the index behind a declared PRIMARY KEY. SQLite names that index
            // itself, so the name asked for is compared with PrimaryKey and not with the row's
            // name.
            if (statement.value(2).toString() == QLatin1String("pk") &&
                indexName.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0)
                return true;
            if (name.compare(physical, Qt::CaseInsensitive) == 0)
                unique = statement.value(1).toInt() != 0;
        }
    }
    if (!unique)
        return false;
    // Being unique is not enough, since a unique index in SQLite admits many nulls. The insert
    // trigger stands for both triggers, because createIndex makes them together or not at all.
    Statement trigger(m_conn->handle(),
                      QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ? "
                                     "COLLATE NOCASE AND tbl_name = ? COLLATE NOCASE"));
    return trigger.bind({requiredTrigger(physical, true), table}) && trigger.next();
}

std::unique_ptr<Recordset> Database::openTable(const QString& table, QString* error)
{
    auto fail = [&](const QString& text) -> std::unique_ptr<Recordset> {
        m_lastError = text;
        if (error)
            *error = text;
        return nullptr;
    };
    if (m_server) {
        const QString name = m_server->tableName(table);
        if (name.isEmpty())
            return fail(QStringLiteral("There is no table %1.").arg(table));
        QString message;
        auto set = Recordset::onServer(ServerTable::openTable(m_server, name, m_readOnly, &message));
        return set ? std::move(set) : fail(message);
    }
    if (!m_conn)
        return fail(QStringLiteral("The database is closed."));
    QString name;
    bool isView = false;
    {
        Statement statement(m_conn->handle(),
                            QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN "
                                           "('table', 'view') AND name = ? COLLATE NOCASE"));
        if (statement.bind({table}) && statement.next()) {
            // The stored spelling replaces the caller's: asking for parts opens Parts.
            name = statement.value(0).toString();
            isView = statement.value(1).toString() == QLatin1String("view");
        }
        // Without this test a lookup that failed, on a locked file for instance, would be reported
        // as a missing table.
        if (statement.failed())
            return fail(statement.errorText());
    }
    if (name.isEmpty())
        return fail(QStringLiteral("There is no table %1.").arg(table));
    QString message;
    auto set = Recordset::openTableOn(m_conn, name, isView, m_readOnly, &message);
    if (!set)
        return fail(message);
    return set;
}

std::unique_ptr<Recordset> Database::openQuery(const QString& sql, const QVariantList& params, QString* error)
{
    // The text for a handle with neither connection; in the other cases the open call gets the
    // variable for its own message.
    QString message = QStringLiteral("The database is closed.");
    std::unique_ptr<Recordset> set;
    if (m_server)
        set = Recordset::onServer(ServerTable::openQuery(m_server, sql, params, &message));
    else if (m_conn)
        set = Recordset::openQueryOn(m_conn, sql, params, &message);
    if (!set) {
        m_lastError = message;
        if (error)
            *error = message;
    }
    return set;
}

bool Database::execute(const QString& sql, const QVariantList& params, QString* error)
{
    auto fail = [&](const QString& text) {
        m_lastError = text;
        if (error)
            *error = text;
        return false;
    };
    if (m_server) {
        QString message;
        // The server case judges by the text: after trimming, only a statement that begins with
        // SELECT, in any case, gets through, so a WITH query is refused. The file case below asks
        // the prepared statement instead.
        if (m_readOnly && !sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            return fail(QStringLiteral("The database is open read-only."));
        return m_server->run(sql, params, nullptr, &message) || fail(message);
    }
    if (!m_conn)
        return fail(QStringLiteral("The database is closed."));
    Statement statement(m_conn->handle(), sql);
    // While the connection is cut off by an I/O error, its own text names the cause better than
    // the statement that could not be prepared.
    if (!statement.isValid())
        return fail(m_conn->isBroken() ? m_conn->errorText() : statement.errorText());
    // Checked between preparing and running, so a refused statement has changed nothing.
    if (m_readOnly && !statement.isReadOnly())
        return fail(QStringLiteral("The database is open read-only."));
    if (!statement.exec(params))
        return fail(statement.errorText());
    return true;
}

bool Database::createTable(const QString& name, const QList<FieldDef>& fields, QString* error)
{
    // SQLite would reject an empty column list with a bare syntax error.
    if (fields.isEmpty()) {
        m_lastError = QStringLiteral("A table needs at least one field.");
        if (error)
            *error = m_lastError;
        return false;
    }
    QStringList definitions;
    for (const FieldDef& field : fields)
        definitions << columnDefinition(field);
    return execute(QStringLiteral("CREATE TABLE %1 (%2)")
                       .arg(quoteIdentifier(name), definitions.join(QStringLiteral(", "))),
                   {}, error);
}

bool Database::appendField(const QString& table, const FieldDef& field, QString* error)
{
    // Compared without case, as SQLite treats Name and NAME as one column. A missing table has an
    // empty field list, passes this check and is reported by ALTER TABLE.
    if (fieldNames(table).contains(field.name, Qt::CaseInsensitive)) {
        m_lastError = QStringLiteral("The table %1 has a field %2 already.").arg(table, field.name);
        if (error)
            *error = m_lastError;
        return false;
    }
    return execute(
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdentifier(table), columnDefinition(field)),
        {}, error);
}

// Checks come first, then the SQL is built. On a file, the index and, for a primary one, its two
// triggers are created inside one savepoint, so a failure at any of them leaves none behind.
bool Database::createIndex(const QString& table, const QString& indexName, const QString& field, bool primary,
                           QString* error)
{
    auto fail = [&](const QString& text) {
        m_lastError = text;
        if (error)
            *error = text;
        return false;
    };
    if (!m_conn && !m_server)
        return fail(QStringLiteral("The database is closed."));
    if (!fieldNames(table).contains(field, Qt::CaseInsensitive))
        return fail(QStringLiteral("The table %1 has no field %2.").arg(table, field));
    if (indexExists(table, indexName))
        return fail(QStringLiteral("The table %1 has an index %2 already.").arg(table, indexName));
    const QString physical = physicalIndexName(table, indexName);
    const QString quotedTable = quoteIdentifier(table);
    const QString quotedField = quoteIdentifier(field);
    const QString create = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                               .arg(primary ? QStringLiteral("UNIQUE ") : QString(),
                                    quoteIdentifier(physical), quotedTable, quotedField);
    // PostgreSQL can make an existing column NOT NULL, so no triggers are needed there.
    if (m_server) {
        return execute(create, {}, error) &&
               (!primary || execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL")
                                        .arg(quotedTable, quotedField),
                                    {}, error));
    }
    if (primary) {
        // The triggers see only later writes and the unique index accepts nulls, so rows that
        // already hold a null must be looked for beforehand. One such row is enough to refuse.
        Statement nulls(
            m_conn->handle(),
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1").arg(quotedTable, quotedField));
        if (nulls.next())
            return fail(
                QStringLiteral("The field %1 of a primary index cannot hold an empty value.").arg(field));
    }
    QStringList statements{create};
    if (primary) {
        // ABORT undoes the statement that fired the trigger and hands this text back as its error.
        const QString raise =
            QStringLiteral("SELECT RAISE(ABORT, %1);")
                .arg(quoteLiteral(QStringLiteral("The field %1 of %2 is required.").arg(field, table)));
        // The arg call with several strings replaces all markers in one pass, so a table name that
        // contains %3 is not filled in again.
        statements << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN NEW.%3 IS NULL BEGIN %4 END")
                          .arg(quoteIdentifier(requiredTrigger(physical, true)), quotedTable, quotedField,
                               raise);
        // UPDATE OF limits the trigger to statements that set this field; updates of other fields
        // do not run it.
        statements << QStringLiteral(
                          "CREATE TRIGGER %1 BEFORE UPDATE OF %3 ON %2 WHEN NEW.%3 IS NULL BEGIN %4 END")
                          .arg(quoteIdentifier(requiredTrigger(physical, false)), quotedTable, quotedField,
                               raise);
    }
    QString message;
    // A savepoint works inside a transaction the caller has open, where BEGIN would fail, and
    // starts one when there is none.
    if (!execute(QStringLiteral("SAVEPOINT klokk_index"), {}, &message))
        return fail(message);
    for (const QString& sql : statements) {
        if (!execute(sql, {}, &message)) {
            // ROLLBACK TO undoes the work but keeps the savepoint, and without the RELEASE a
            // transaction would stay open. fail runs last, so m_lastError ends with the error of
            // the original statement even if one of these two fails.
            execute(QStringLiteral("ROLLBACK TO klokk_index"));
            execute(QStringLiteral("RELEASE klokk_index"));
            return fail(message);
        }
    }
    // Without an outer transaction this is the commit and can fail like one; inside one, the
    // changes wait for the caller's commit.
    if (!execute(QStringLiteral("RELEASE klokk_index"), {}, &message))
        return fail(message);
    return true;
}

void Database::refreshCache()
{
    // A server's record sets read their rows when opened: there is no cache to refresh.
    if (m_conn)
        m_conn->requeryAll();
}

void Database::setBusyTimeout(int ms)
{
    // On a server or after close the call does nothing.
    if (m_conn)
        m_conn->setBusyTimeout(ms);
}

bool Database::inTransaction() const
{
    if (m_server)
        return m_server->inTransaction();
    // SQLite turns autocommit off while a transaction or savepoint is open. The handle is tested
    // first because it is null while the connection is cut off, which counts as no transaction.
    return m_conn && m_conn->handle() && sqlite3_get_autocommit(m_conn->handle()) == 0;
}

bool Database::notify(const QString& channel, QString* error)
{
    return !m_server || m_server->notify(channel, error);
}

bool Database::listen(const QString& channel, QObject* context, std::function<void()> changed)
{
    return m_server && m_server->listen(channel, context, std::move(changed));
}

// Returns -1 when the handle is closed or a file's version cannot be read. 0 is a real answer: a
// file whose user_version was never set.
int Database::schemaVersion() const
{
    if (m_server)
        return m_server->schemaVersion(&m_lastError);
    if (!m_conn)
        return -1;
    Statement statement(m_conn->handle(), QStringLiteral("PRAGMA user_version"));
    if (statement.next())
        return statement.value(0).toInt();
    m_lastError = statement.errorText();
    return -1;
}

} // namespace db
