#include "storage/serverconnection.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <libpq-fe.h>
#include <sys/socket.h>

namespace db {

namespace {

// A server that does not answer keeps a window waiting for at most this long (libpq's least).
constexpr int ConnectTimeoutSeconds = 2;
// No round trip keeps a window waiting longer than this: the server's own limits below end a slow
// statement first, and a server that does not answer at all has its connection cut then.
constexpr int RoundTripLimitMs = 2000;
constexpr int StatementTimeoutMs = 1500;
// A statement waits this long for another program's lock; what meets one is written by a later poll.
constexpr int LockTimeoutMs = 1000;
// After a server did not answer, statements fail at once for this long instead of each waiting.
constexpr qint64 QuietAfterTimeoutMs = 5000;

/**
 * Cuts a round trip to the server that takes longer than its limit, by shutting the connection's
 * socket down. A server whose processes are stopped still has its kernel accept and acknowledge what
 * is sent, so neither TCP keepalives nor a user timeout end that wait; this is the one thread beside
 * the window's, and it touches nothing but that socket.
 */
class RoundTripWatch
{
public:
    static RoundTripWatch& instance()
    {
        static RoundTripWatch watch;
        return watch;
    }
    void arm(int socket, int ms)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_socket = socket;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        m_armed = true;
        m_fired = false;
        m_wake.notify_one();
    }
    /** Ends the watch of the round trip; true when it was cut. */
    bool disarm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
        return m_fired;
    }

private:
    RoundTripWatch() : m_thread([this] { watch(); }) {}
    ~RoundTripWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            if (!m_armed) {
                m_wake.wait(lock);
                continue;
            }
            if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_armed &&
                std::chrono::steady_clock::now() >= m_deadline) {
                // The socket stays open (the window's thread closes it), so its number cannot be reused.
                ::shutdown(m_socket, SHUT_RDWR);
                m_fired = true;
                m_armed = false;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_armed = false;
    bool m_fired = false;
    bool m_quit = false;
    std::thread m_thread;
};

PGconn* libpqOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the type after the struct behind libpq's typedef.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

int socketOf(const QSqlDatabase& db)
{
    PGconn* conn = libpqOf(db);
    return conn ? PQsocket(conn) : -1;
}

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
QString connectOptions(const ServerUrlParts& parts)
{
    QString serverOptions =
        QStringLiteral("-c client_min_messages=warning -c lock_timeout=%1 -c statement_timeout=%2")
            .arg(LockTimeoutMs)
            .arg(StatementTimeoutMs);
    // Keepalives and a user timeout end a connection whose network went away.
    QStringList options{QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutSeconds),
                        QStringLiteral("application_name=KlokkTime"),
                        QStringLiteral("keepalives=1"),
                        QStringLiteral("keepalives_idle=5"),
                        QStringLiteral("keepalives_interval=2"),
                        QStringLiteral("keepalives_count=2"),
                        QStringLiteral("tcp_user_timeout=%1").arg(RoundTripLimitMs * 2)};
    for (const auto& [keyword, value] : parts) {
        if (keyword == QLatin1String("options"))
            serverOptions += QLatin1Char(' ') + value;
        else if (keyword != QLatin1String("host") && keyword != QLatin1String("dbname") &&
                 keyword != QLatin1String("user"))
            options << keyword + QLatin1Char('=') + conninfoValue(value);
    }
    options << QStringLiteral("options=") + conninfoValue(serverOptions);
    return options.join(QLatin1Char(';'));
}

} // namespace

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
    m_notifier.reset();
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
    // Several hosts (and their ports, among the options) go to libpq as lists, which it tries in turn.
    const ServerUrlParts parts = serverUrlParts(conn->m_url).value_or(ServerUrlParts());
    for (const auto& [keyword, value] : parts) {
        if (keyword == QLatin1String("host"))
            conn->m_db.setHostName(value);
        else if (keyword == QLatin1String("dbname"))
            conn->m_db.setDatabaseName(value);
        else if (keyword == QLatin1String("user"))
            conn->m_db.setUserName(value);
    }
    conn->m_db.setConnectOptions(connectOptions(parts));
    if (!conn->connect(error) || !conn->initialise(schemaText, error))
        return nullptr;
    return conn;
}

bool ServerConnection::connect(QString* error)
{
    m_notifier.reset();
    if (m_db.isOpen())
        m_db.close();
    m_inTransaction = false;
    m_outerSavepoint.clear();
    if (m_db.open()) {
        m_broken = false;
        if (!m_channel.isEmpty() && !startListening()) {
            // Not told for now: the poll still finds every change, and the next connection listens again.
        }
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
    if (m_broken && QDateTime::currentMSecsSinceEpoch() < m_quietUntilMs) {
        if (error)
            *error = m_quietReason;
        return false;
    }
    if (m_broken) {
        QElapsedTimer connecting;
        connecting.start();
        if (!connect(error)) {
            // A connect that waited out its time: the server is there but does not answer.
            if (connecting.elapsed() >= RoundTripLimitMs - 100)
                beQuiet(error ? *error : QString());
            return false;
        }
    }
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
    const int socket = socketOf(m_db);
    if (socket >= 0)
        RoundTripWatch::instance().arm(socket, RoundTripLimitMs);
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
    const bool cut = socket >= 0 && RoundTripWatch::instance().disarm();
    if (!ok || cut) {
        const QSqlError failure = query.lastError();
        if (cut || lostConnection(failure))
            markBroken();
        const QString reason =
            cut ? QStringLiteral("The database server %1 did not answer within %2 seconds.")
                      .arg(withoutPassword(m_url))
                      .arg(RoundTripLimitMs / 1000)
                : failure.text();
        if (cut)
            beQuiet(reason);
        if (error)
            *error = reason;
        return false;
    }
    if (m_notifier)
        takeNotifications();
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

void ServerConnection::markBroken()
{
    // libpq may have closed the socket already; its number must not be watched once it can be reused.
    m_notifier.reset();
    m_broken = true;
    m_inTransaction = false;
    m_outerSavepoint.clear();
}

bool ServerConnection::notify(const QString& channel, QString* error)
{
    return run(QStringLiteral("NOTIFY \"%1\"").arg(QString(channel).replace(u'"', QStringLiteral("\"\""))),
               {}, nullptr, error);
}

bool ServerConnection::listen(const QString& channel, QObject* context, std::function<void()> changed)
{
    if (m_channel == channel && m_context == context && (m_notifier || m_broken))
        return m_notifier != nullptr;
    m_notifier.reset();
    m_channel = channel;
    m_context = context;
    m_changed = std::move(changed);
    if (!m_tellGuard)
        m_tellGuard = std::make_unique<QObject>();
    return !m_broken && startListening();
}

bool ServerConnection::startListening()
{
    m_notifier.reset();
    if (!execute(
            QStringLiteral("LISTEN \"%1\"").arg(QString(m_channel).replace(u'"', QStringLiteral("\"\""))), {},
            nullptr, nullptr))
        return false;
    const int socket = socketOf(m_db);
    if (socket < 0)
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_tellGuard.get(),
                     [this] { readNotifications(); });
    return true;
}

// Between statements the socket holds only notifications, or the end of a connection that went away.
void ServerConnection::readNotifications()
{
    PGconn* conn = libpqOf(m_db);
    if (!conn || PQconsumeInput(conn) == 0 || PQstatus(conn) != CONNECTION_OK) {
        markBroken();
        tellChanged();
        return;
    }
    takeNotifications();
}

void ServerConnection::takeNotifications()
{
    PGconn* conn = libpqOf(m_db);
    if (!conn)
        return;
    const int own = PQbackendPID(conn);
    bool foreign = false;
    while (PGnotify* notice = PQnotifies(conn)) {
        foreign = foreign || notice->be_pid != own;
        PQfreemem(notice);
    }
    if (foreign)
        tellChanged();
}

// Queued, so that the caller never runs inside a statement of its own; several notices make one call.
void ServerConnection::tellChanged()
{
    if (m_tellQueued || !m_changed || !m_context || !m_tellGuard)
        return;
    m_tellQueued = true;
    QMetaObject::invokeMethod(
        m_tellGuard.get(),
        [this] {
            m_tellQueued = false;
            if (m_context && m_changed)
                m_changed();
        },
        Qt::QueuedConnection);
}

void ServerConnection::beQuiet(const QString& reason)
{
    m_quietUntilMs = QDateTime::currentMSecsSinceEpoch() + QuietAfterTimeoutMs;
    m_quietReason = reason;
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
