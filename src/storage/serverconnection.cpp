#include "storage/serverconnection.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

namespace db {

namespace {

// A server that does not answer keeps the program from starting for at most this long.
constexpr int ConnectTimeoutSeconds = 5;
// A statement waits this long for another program's lock, as a shared file's busy timeout does.
constexpr int LockTimeoutMs = 5000;

// SQLite's NOCASE as a collation of the server's: text compares, sorts and is found without case.
constexpr const char* ServerNoCase = "klokk_nocase";

QAtomicInt connectionSerial;

// Connection failures carry no SQLSTATE or one of class 08 (connection) or 57P (shutdown, crash).
bool lostConnection(const QSqlError& error)
{
    const QString state = error.nativeErrorCode();
    return error.type() == QSqlError::ConnectionError || state.isEmpty() ||
           state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"));
}

// Applies replace to the parts of sql outside quoted names and literals.
QString mapUnquoted(const QString& sql, const std::function<QString(const QString&)>& replace)
{
    QString out;
    QString plain;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c != u'"' && c != u'\'') {
            plain += c;
            ++i;
            continue;
        }
        out += replace(plain);
        plain.clear();
        qsizetype end = i + 1;
        for (;;) {
            end = sql.indexOf(c, end);
            if (end < 0) {
                end = sql.size();
                break;
            }
            if (end + 1 < sql.size() && sql[end + 1] == c) {
                end += 2;
                continue;
            }
            ++end;
            break;
        }
        out += sql.mid(i, end - i);
        i = end;
    }
    return out + replace(plain);
}

// A value as libpq's connection string takes it whole: quoted, with its quotes and backslashes escaped.
QString conninfoValue(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// The program's own connection settings, then the URL's options, which win over them; the URL's server
// options (-c name=value) are added to the program's, so that its lock timeout holds unless they name it.
QString connectOptions(const QUrl& url)
{
    QString serverOptions =
        QStringLiteral("-c client_min_messages=warning -c lock_timeout=%1").arg(LockTimeoutMs);
    QStringList options{QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutSeconds),
                        QStringLiteral("application_name=KlokkTime")};
    for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (item.first == QLatin1String("options"))
            serverOptions += QLatin1Char(' ') + item.second;
        else
            options << item.first + QLatin1Char('=') + conninfoValue(item.second);
    }
    options << QStringLiteral("options=") + conninfoValue(serverOptions);
    return options.join(QLatin1Char(';'));
}

} // namespace

bool isServerUrl(const QString& location)
{
    const QString text = location.trimmed();
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString serverUrlProblem(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!isServerUrl(url) || !parsed.isValid())
        return QStringLiteral("\"%1\" is not a database server address. It is written as "
                              "postgresql://user@host:port/database.")
            .arg(withoutPassword(url));
    if (!parsed.password().isEmpty() || parsed.userInfo().contains(QLatin1Char(':')) ||
        QUrlQuery(parsed).hasQueryItem(QStringLiteral("password")))
        return QStringLiteral(
            "The database server address holds a password. KlokkTime never keeps a password: "
            "write the address without it (postgresql://user@host:port/database) and put the "
            "password into your ~/.pgpass file.");
    if (parsed.path().mid(1).isEmpty())
        return QStringLiteral("The database server address %1 names no database. It is written as "
                              "postgresql://user@host:port/database.")
            .arg(url.trimmed());
    for (const auto& item : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded)) {
        if (item.second.contains(QLatin1Char(';')) || item.second.contains(QLatin1Char('\'')) ||
            !QRegularExpression(QStringLiteral("^[a-z_]+$")).match(item.first).hasMatch())
            return QStringLiteral("The database server address %1 holds an option that cannot be used: %2.")
                .arg(url.trimmed(), item.first);
    }
    return {};
}

QString withoutPassword(const QString& url)
{
    QUrl parsed(url.trimmed());
    if (!isServerUrl(url) || !parsed.isValid())
        return url.contains(QLatin1Char('@')) ? QStringLiteral("(an address that cannot be read)") : url;
    QUrlQuery query(parsed);
    if (parsed.password().isEmpty() && !parsed.userInfo().contains(QLatin1Char(':')) &&
        !query.hasQueryItem(QStringLiteral("password")))
        return url;
    parsed.setUserInfo(parsed.userName());
    query.removeAllQueryItems(QStringLiteral("password"));
    parsed.setQuery(query);
    return parsed.toString();
}

QString toServerSql(const QString& sql)
{
    static const QRegularExpression noCase(QStringLiteral("\\bCOLLATE\\s+NOCASE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression longText(QStringLiteral("\\b(LONGTEXT|DATETIME)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression beginImmediate(QStringLiteral("^\\s*BEGIN\\s+IMMEDIATE\\b"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userVersion(
        QStringLiteral("^\\s*PRAGMA\\s+user_version\\s*=\\s*(\\d+)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createTable(
        QStringLiteral(
            "^(\\s*CREATE\\s+TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?(\"(?:[^\"]|\"\")*\"|\\w+)\\s*\\()"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = mapUnquoted(sql, [](const QString& plain) {
        QString text = plain;
        text.replace(noCase, QStringLiteral("COLLATE ") + QLatin1String(ServerNoCase));
        text.replace(longText, QStringLiteral("TEXT"));
        return text;
    });
    out.replace(beginImmediate, QStringLiteral("BEGIN"));
    out.replace(userVersion, QStringLiteral("UPDATE klokk_schema SET version = \\1"));
    out.replace(createTable,
                QStringLiteral("\\1rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "));
    return out;
}

QStringList schemaStatements(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    }
    QStringList statements;
    for (const QString& statement : lines.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
        if (!statement.trimmed().isEmpty())
            statements << statement.trimmed();
    }
    return statements;
}

ServerConnection::~ServerConnection()
{
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

std::shared_ptr<ServerConnection> ServerConnection::open(const QString& url, const QString& schemaText,
                                                         QString* error)
{
    const QString problem = serverUrlProblem(url);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return nullptr;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        if (error)
            *error = QStringLiteral(
                "Qt's PostgreSQL driver (QPSQL, Debian package libqt6sql6-psql) is not installed.");
        return nullptr;
    }
    std::shared_ptr<ServerConnection> conn(new ServerConnection);
    conn->m_url = url.trimmed();
    conn->m_name = QStringLiteral("klokk-server-%1").arg(connectionSerial.fetchAndAddRelaxed(1));
    conn->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn->m_name);
    const QUrl parsed(conn->m_url);
    if (!parsed.host().isEmpty())
        conn->m_db.setHostName(parsed.host());
    if (parsed.port() > 0)
        conn->m_db.setPort(parsed.port());
    conn->m_db.setDatabaseName(parsed.path().mid(1));
    if (!parsed.userName().isEmpty())
        conn->m_db.setUserName(parsed.userName());
    conn->m_db.setConnectOptions(connectOptions(parsed));
    if (!conn->connect(error) || !conn->initialise(schemaText, error))
        return nullptr;
    return conn;
}

bool ServerConnection::connect(QString* error)
{
    if (m_db.isOpen())
        m_db.close();
    m_inTransaction = false;
    m_outerSavepoint.clear();
    if (m_db.open()) {
        m_broken = false;
        return true;
    }
    m_broken = true;
    if (error)
        *error =
            QStringLiteral("Cannot reach the database server %1: %2").arg(m_url, m_db.lastError().text());
    return false;
}

// A database without the company tables gets them, under a lock, so that two programs starting
// against one new database create them once.
bool ServerConnection::initialise(const QString& schemaText, QString* error)
{
    if (!tableName(QStringLiteral("klokk_schema")).isEmpty() &&
        !tableName(QStringLiteral("Projects")).isEmpty())
        return true;
    auto rollBack = [this] {
        if (!run(QStringLiteral("ROLLBACK"))) {
            // Nothing to do: the connection is gone, and with it the transaction.
        }
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Two programs creating the lock table at one moment: one fails and tries once more.
        if (run(QStringLiteral("CREATE TABLE IF NOT EXISTS klokk_schema (version integer NOT NULL)"), {},
                nullptr, error))
            break;
        if (attempt == 1)
            return false;
    }
    if (!run(QStringLiteral("BEGIN"), {}, nullptr, error))
        return false;
    ServerRows rows;
    if (!run(QStringLiteral("LOCK TABLE klokk_schema IN EXCLUSIVE MODE"), {}, nullptr, error) ||
        !run(QStringLiteral("SELECT version FROM klokk_schema"), {}, &rows, error) ||
        (rows.rows.isEmpty() &&
         !run(QStringLiteral("INSERT INTO klokk_schema (version) VALUES (0)"), {}, nullptr, error))) {
        rollBack();
        return false;
    }
    if (!run(QStringLiteral("CREATE COLLATION IF NOT EXISTS %1 (provider = icu, locale = 'und-u-ks-level2', "
                            "deterministic = false)")
                 .arg(QLatin1String(ServerNoCase)),
             {}, nullptr, error)) {
        rollBack();
        return false;
    }
    if (tableName(QStringLiteral("Projects")).isEmpty() && tableName(QStringLiteral("Users")).isEmpty()) {
        for (const QString& statement : schemaStatements(schemaText)) {
            if (!run(statement, {}, nullptr, error)) {
                rollBack();
                return false;
            }
        }
    }
    if (!run(QStringLiteral("COMMIT"), {}, nullptr, error)) {
        rollBack();
        return false;
    }
    return true;
}

bool ServerConnection::run(const QString& sql, const QVariantList& params, ServerRows* rows, QString* error)
{
    if (m_broken && !connect(error))
        return false;
    // SQLite lets a savepoint begin a transaction, which its release then commits; PostgreSQL wants a BEGIN.
    static const QRegularExpression command(QStringLiteral("^\\s*(\\w+)(?:\\s+(\\w+))?(?:\\s+(\\w+))?"));
    const QRegularExpressionMatch words = command.match(sql);
    const QString verb = words.captured(1).toUpper();
    const QString second = words.captured(2).toUpper();
    const QString savepoint = verb == QLatin1String("RELEASE") && second == QLatin1String("SAVEPOINT")
                                  ? words.captured(3)
                                  : words.captured(2);
    if (verb == QLatin1String("SAVEPOINT") && !m_inTransaction) {
        if (!execute(QStringLiteral("BEGIN"), {}, nullptr, error))
            return false;
        m_outerSavepoint = savepoint;
    }
    if (!execute(sql, params, rows, error))
        return false;
    if (verb == QLatin1String("RELEASE") && !m_outerSavepoint.isEmpty() &&
        savepoint.compare(m_outerSavepoint, Qt::CaseInsensitive) == 0) {
        m_outerSavepoint.clear();
        return execute(QStringLiteral("COMMIT"), {}, nullptr, error);
    }
    return true;
}

bool ServerConnection::execute(const QString& sql, const QVariantList& params, ServerRows* rows,
                               QString* error)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    const QString text = toServerSql(sql);
    bool ok;
    if (params.isEmpty()) {
        ok = query.exec(text);
    } else {
        ok = query.prepare(text);
        for (const QVariant& value : params) {
            // Qt's driver sends a null text as NULL; SQLite, and so the program, store it as an empty text.
            const bool nullText = value.metaType().id() == QMetaType::QString && value.toString().isNull();
            query.addBindValue(nullText ? QVariant(QStringLiteral("")) : value);
        }
        ok = ok && query.exec();
    }
    if (!ok) {
        const QSqlError failure = query.lastError();
        if (lostConnection(failure)) {
            m_broken = true;
            m_inTransaction = false;
            m_outerSavepoint.clear();
        }
        if (error)
            *error = failure.text();
        return false;
    }
    static const QRegularExpression begins(QStringLiteral("^\\s*(BEGIN|START)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ends(QStringLiteral("^\\s*(COMMIT|END|ABORT|ROLLBACK\\s*;?\\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (begins.match(sql).hasMatch())
        m_inTransaction = true;
    else if (ends.match(sql).hasMatch()) {
        m_inTransaction = false;
        m_outerSavepoint.clear();
    }
    if (rows) {
        rows->names.clear();
        rows->rows.clear();
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            rows->names << record.fieldName(i);
        while (query.next()) {
            QVector<QVariant> row(record.count());
            for (int i = 0; i < record.count(); ++i)
                row[i] = query.value(i);
            rows->rows << row;
        }
    }
    return true;
}

// Tables are looked up in the catalogue, which shows every table, rather than in information_schema,
// which hides those the role has no right on: a table that is there is never made again.
QString ServerConnection::tableName(const QString& name)
{
    ServerRows rows;
    if (!run(QStringLiteral(
                 "SELECT relname FROM pg_class WHERE relnamespace = current_schema()::regnamespace AND "
                 "relkind IN ('r', 'p', 'v', 'm', 'f') AND lower(relname) = lower(?) ORDER BY relname <> ? "
                 "LIMIT 1"),
             {name, name}, &rows) ||
        rows.rows.isEmpty())
        return {};
    return rows.rows[0][0].toString();
}

QStringList ServerConnection::tableNames()
{
    ServerRows rows;
    QStringList names;
    if (run(QStringLiteral(
                "SELECT relname FROM pg_class WHERE relnamespace = current_schema()::regnamespace AND "
                "relkind IN ('r', 'p', 'v', 'm', 'f') AND relname <> 'klokk_schema' ORDER BY relname"),
            {}, &rows)) {
        for (const auto& row : std::as_const(rows.rows))
            names << row[0].toString();
    }
    return names;
}

QStringList ServerConnection::fieldNames(const QString& table)
{
    ServerRows rows;
    QStringList names;
    if (run(QStringLiteral(
                "SELECT a.attname FROM pg_attribute a JOIN pg_class t ON t.oid = a.attrelid WHERE "
                "t.relnamespace = current_schema()::regnamespace AND t.relname = ? AND a.attnum > 0 AND "
                "NOT a.attisdropped AND a.attname <> 'rowid' ORDER BY a.attnum"),
            {table}, &rows)) {
        for (const auto& row : std::as_const(rows.rows))
            names << row[0].toString();
    }
    return names;
}

QString ServerConnection::indexField(const QString& table, const QString& indexName)
{
    ServerRows rows;
    if (!run(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_class x ON x.oid = i.indexrelid "
                            "JOIN pg_class t ON t.oid = i.indrelid JOIN pg_attribute a ON a.attrelid = t.oid "
                            "AND a.attnum = i.indkey[0] WHERE t.relname = ? AND t.relnamespace = "
                            "current_schema()::regnamespace AND lower(x.relname) IN (lower(?), lower(?))"),
             {table, table + QLatin1Char('.') + indexName, indexName}, &rows) ||
        rows.rows.isEmpty())
        return {};
    return rows.rows[0][0].toString();
}

int ServerConnection::schemaVersion(QString* error)
{
    ServerRows rows;
    if (!run(QStringLiteral("SELECT version FROM klokk_schema"), {}, &rows, error))
        return -1;
    return rows.rows.isEmpty() ? 0 : rows.rows[0][0].toInt();
}

} // namespace db
