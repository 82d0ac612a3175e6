#include "storage/connection.h"

#include "storage/datetimes.h"
#include "storage/recordset.h"
#include "storage/statement.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace db {

namespace {

// Once the lock is held nobody else can write, so only a shared file ever waits this long.
constexpr int BusyTimeoutMs = 5000;
// An exclusive open waits only briefly for another program's write to end before it gives up.
constexpr int ExclusiveOpenTimeoutMs = 1000;

QHash<QString, std::weak_ptr<Connection>>& registry()
{
    static QHash<QString, std::weak_ptr<Connection>> connections;
    return connections;
}

QString registryKey(const QString& canonical)
{
#ifdef Q_OS_WIN
    return canonical.toLower();
#else
    return canonical;
#endif
}

// The file's identity, so that a file deleted and copied anew under the same name gets a new connection.
void fileIdentity(const QString& path, quint64 id[2])
{
    id[0] = id[1] = 0;
#ifdef Q_OS_UNIX
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        id[0] = quint64(info.st_dev);
        id[1] = quint64(info.st_ino);
    }
#else
    Q_UNUSED(path);
#endif
}

// A change to a file that another program moved, replaced or deleted while it was open would go
// into a file no one can open again: the commit is refused, and the statement fails.
int refuseCommitToMovedFile(void* handle)
{
    int moved = 0;
    if (sqlite3_file_control(static_cast<sqlite3*>(handle), "main", SQLITE_FCNTL_HAS_MOVED, &moved) !=
        SQLITE_OK)
        return 0;
    return moved ? 1 : 0;
}

void weekStartFunction(sqlite3_context* context, int, sqlite3_value**)
{
    const QByteArray text = toStoredDateTime(currentDateTime().addDays(-7)).toUtf8();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

int connectionCounter = 0;

// Why the first write to a file that opened failed, in words that name the cause.
QString WriteTestFailure(const QString& path, int code, const QString& engineText, OpenFailure* kind)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    if (code == SQLITE_FULL) {
        *kind = OpenFailure::DiskFull;
        return QStringLiteral("%1 cannot be written: the disk that holds it is full.").arg(shown);
    }
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        *kind = OpenFailure::InUse;
        return QStringLiteral("%1 is in use by another program.").arg(shown);
    }
    const bool refusedWrite =
        code == SQLITE_CANTOPEN || code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_IOERR;
    if (refusedWrite && !QFileInfo(QFileInfo(path).absolutePath()).isWritable()) {
        *kind = OpenFailure::FolderNotWritable;
        return QStringLiteral(
                   "%1 cannot be written: the folder %2 that holds it cannot be written (its journal "
                   "is made there).")
            .arg(shown, folder);
    }
    *kind = OpenFailure::Other;
    return QStringLiteral("%1 cannot be written (%2).").arg(shown, engineText);
}

QHash<sqlite3*, Connection*>& connectionsByHandle()
{
    static QHash<sqlite3*, Connection*> byHandle;
    return byHandle;
}

// Errors after which the handle no longer reaches the file as it is: a network share that dropped
// its session or was mounted anew answers the old file descriptors with errors, or SQLite reads them
// as damage, until the file is opened again.
bool cutOffFromFile(int extendedCode)
{
    const int primary = extendedCode & 0xff;
    return primary == SQLITE_IOERR || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
           primary == SQLITE_CANTOPEN || extendedCode == SQLITE_CONSTRAINT_COMMITHOOK ||
           extendedCode == SQLITE_READONLY_DBMOVED;
}

// The first three words of a statement, upper-cased.
QStringList leadingWords(const QString& sql)
{
    return sql.simplified().section(QLatin1Char(' '), 0, 2).toUpper().split(QLatin1Char(' '));
}

// A failed reopen is tried again no sooner than this, so that a poll on a share that is still away
// does not try once for each of its statements.
constexpr qint64 ReopenRetryMs = 1000;

} // namespace

std::shared_ptr<Connection> Connection::acquire(const QString& path, OpenMode mode, bool readOnly,
                                                QString* error, OpenFailure* failure)
{
    const auto failWith = [failure](OpenFailure kind) {
        if (failure)
            *failure = kind;
    };
    failWith(OpenFailure::None);
    const QFileInfo info(path);
    if (!info.exists()) {
        if (error)
            *error = QStringLiteral("The file %1 does not exist.").arg(QDir::toNativeSeparators(path));
        failWith(OpenFailure::Missing);
        return nullptr;
    }
    const QString key = registryKey(info.canonicalFilePath());
    auto& connections = registry();
    if (auto existing = connections.value(key).lock()) {
        quint64 id[2];
        fileIdentity(existing->m_canonical, id);
        if (id[0] == existing->m_fileId[0] && id[1] == existing->m_fileId[1]) {
            if (!readOnly && existing->m_readOnly) {
                if (error)
                    *error = QStringLiteral("The file %1 is read-only.").arg(QDir::toNativeSeparators(path));
                failWith(OpenFailure::ReadOnly);
                return nullptr;
            }
            if (mode == OpenMode::Exclusive && !existing->m_exclusive &&
                !existing->takeExclusiveLock(error)) {
                failWith(OpenFailure::InUse);
                return nullptr;
            }
            return existing;
        }
    }
    std::shared_ptr<Connection> conn(new Connection);
    if (!conn->open(path, mode, readOnly, error, failure))
        return nullptr;
    conn->registerHandle();
    connections.insert(key, conn);
    return conn;
}

void Connection::registerHandle()
{
    connectionsByHandle().insert(m_handle, this);
    m_tables.clear();
    Statement tables(m_handle,
                     QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"));
    while (tables.next())
        m_tables << tables.value(0).toString();
    Statement version(m_handle, QStringLiteral("PRAGMA user_version"));
    m_version = version.next() ? version.value(0).toInt() : 0;
}

sqlite3* Connection::admit(sqlite3* handle, const QString& sql, QString* why)
{
    Connection* conn = connectionsByHandle().value(handle);
    if (!conn)
        return handle;
    if (!conn->m_broken) {
        if (sqlite3_get_autocommit(handle) &&
            sql.trimmed().startsWith(QLatin1String("SAVEPOINT"), Qt::CaseInsensitive))
            conn->m_outerSavepoint = leadingWords(sql).value(1);
        return handle;
    }
    if (conn->m_brokenInTransaction) {
        // What the transaction did before the error is gone with it: nothing of it may be committed
        // later, so its statements fail until the program ends it.
        const QStringList words = leadingWords(sql);
        const QString verb = words.value(0);
        const QString savepoint =
            words.value(1) == QLatin1String("SAVEPOINT") ? words.value(2) : words.value(1);
        const bool ends = verb == QLatin1String("COMMIT") || verb == QLatin1String("END") ||
                          (verb == QLatin1String("ROLLBACK") && words.value(1) != QLatin1String("TO")) ||
                          (verb == QLatin1String("RELEASE") && !conn->m_outerSavepoint.isEmpty() &&
                           savepoint == conn->m_outerSavepoint);
        if (ends) {
            conn->m_brokenInTransaction = false;
            conn->m_outerSavepoint.clear();
        }
        if (why)
            *why = conn->m_brokenError;
        return nullptr;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now < conn->m_nextReopenMs) {
        if (why)
            *why = conn->m_brokenError;
        return nullptr;
    }
    QString error;
    if (!conn->reopen(&error)) {
        conn->m_nextReopenMs = now + ReopenRetryMs;
        if (!error.isEmpty())
            conn->m_brokenError = error;
        if (why)
            *why = conn->m_brokenError;
        return nullptr;
    }
    return conn->m_handle;
}

void Connection::noteFailure(sqlite3* handle, int extendedCode, bool inTransaction)
{
    Connection* conn = connectionsByHandle().value(handle);
    if (!conn || conn->m_broken || !cutOffFromFile(extendedCode))
        return;
    conn->m_broken = true;
    conn->m_brokenInTransaction = inTransaction;
    if (!inTransaction)
        conn->m_outerSavepoint.clear();
    conn->m_nextReopenMs = 0;
    conn->m_brokenError =
        QStringLiteral("The connection to %1 was lost (%2); it is opened again once the file can be reached.")
            .arg(QDir::toNativeSeparators(conn->m_path), QString::fromUtf8(sqlite3_errstr(extendedCode)));
}

bool Connection::reopen(QString* error)
{
    // The old handle is closed first: on the same mount its locks (an exclusive file's above all)
    // would keep the new one out.
    closeHandle();
    Connection fresh;
    if (!fresh.open(m_path, m_mode, m_readOnly, error))
        return false;
    fresh.registerHandle();
    connectionsByHandle().remove(fresh.m_handle);
    if (!sameDatabase(fresh, error))
        return false;
    std::swap(m_name, fresh.m_name);
    std::swap(m_handle, fresh.m_handle);
    std::swap(m_fileId, fresh.m_fileId);
    if (m_busyTimeoutMs >= 0)
        sqlite3_busy_timeout(m_handle, m_busyTimeoutMs);
    m_broken = false;
    m_brokenInTransaction = false;
    m_outerSavepoint.clear();
    m_brokenError.clear();
    registerHandle();
    return true;
}

sqlite3* Connection::handle()
{
    // A reopen that failed left no handle: the next statement tries again, once a second at most.
    if (!m_handle && m_broken && !m_brokenInTransaction) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now >= m_nextReopenMs && !reopen(nullptr))
            m_nextReopenMs = now + ReopenRetryMs;
    }
    return m_handle;
}

void Connection::closeHandle()
{
    if (connectionsByHandle().value(m_handle) == this)
        connectionsByHandle().remove(m_handle);
    m_handle = nullptr;
    if (m_name.isEmpty())
        return;
    {
        QSqlDatabase qdb = QSqlDatabase::database(m_name, false);
        qdb.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
}

bool Connection::sameDatabase(const Connection& fresh, QString* error) const
{
    // A share's files carry no identity of their own across a new mount, so the file is known by
    // what it holds: a file put in its place (a blank or an older copy) lacks tables it had.
    bool same = fresh.m_version == m_version;
    for (const QString& table : m_tables) {
        if (!same)
            break;
        same = fresh.m_tables.contains(table, Qt::CaseInsensitive);
    }
    if (!same && error)
        *error = QStringLiteral("The file %1 is no longer the database the program opened (its tables or its "
                                "version differ), so nothing more is written to it.")
                     .arg(QDir::toNativeSeparators(m_path));
    return same;
}

bool Connection::open(const QString& path, OpenMode mode, bool readOnly, QString* error, OpenFailure* failure)
{
    m_mode = mode;
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    OpenFailure kind = OpenFailure::Other;
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        if (failure)
            *failure = kind;
        return false;
    };
    kind = OpenFailure::NotARegularFile;
    if (info.isDir())
        return fail(QStringLiteral("%1 is a folder, not a database file.").arg(shown));
    // A named pipe or a device would make SQLite wait for data that never comes.
    if (!info.isFile())
        return fail(
            QStringLiteral("%1 is not a regular file (it is a pipe, a socket or a device), so it cannot "
                           "be a database file.")
                .arg(shown));
    // SQLite reads a journal beside the file at the first read and makes one at the first write.
    const QFileInfo journal(path + QStringLiteral("-journal"));
    if (journal.exists() && !journal.isFile())
        return fail(QStringLiteral("%1 cannot be used: %2 is in the way of its journal.")
                        .arg(shown, QDir::toNativeSeparators(journal.filePath())));
    kind = OpenFailure::Other;
    m_path = path;
    m_canonical = info.canonicalFilePath();
    fileIdentity(m_canonical, m_fileId);
    // A read-only handle still gets a writable connection when it can, so that a later
    // read-write handle in this process can share it.
    m_readOnly = readOnly && !info.isWritable();

    m_name = QStringLiteral("klokk-storage-%1").arg(++connectionCounter);
    QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // The URI's mode keeps SQLite from creating a file that is missing.
    QString uri = QUrl::fromLocalFile(m_canonical).toString(QUrl::FullyEncoded);
    uri += m_readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw");
    qdb.setDatabaseName(uri);
    QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
    if (m_readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    qdb.setConnectOptions(options);
    if (!qdb.open())
        return fail(QStringLiteral("Cannot open %1: %2").arg(shown, qdb.lastError().text()));
    const QVariant handle = qdb.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3* const*>(handle.constData());
    if (!m_handle)
        return fail(QStringLiteral("Cannot open %1: the SQLite driver gives no handle.").arg(shown));

    sqlite3_commit_hook(m_handle, refuseCommitToMovedFile, m_handle);
    sqlite3_create_function_v2(m_handle, "klokk_week_start", 0,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               weekStartFunction, nullptr, nullptr, nullptr);

    if (mode == OpenMode::Exclusive) {
        sqlite3_busy_timeout(m_handle, ExclusiveOpenTimeoutMs);
        if (!run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), error))
            return fail(error ? *error : QString());
    }
    {
        Statement check(m_handle, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        check.next();
        if (check.failed()) {
            const int code = check.errorCode() & 0xff;
            if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
                kind = OpenFailure::NotADatabase;
                return fail(QStringLiteral("%1 is not a database file.").arg(shown));
            }
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
                kind = OpenFailure::InUse;
                return fail(QStringLiteral("%1 is in use by another program.").arg(shown));
            }
            return fail(QStringLiteral("Cannot open %1: %2").arg(shown, check.errorText()));
        }
    }
    if (!readOnly && sqlite3_db_readonly(m_handle, "main") == 1) {
        kind = OpenFailure::ReadOnly;
        return fail(QStringLiteral("The file %1 is read-only.").arg(shown));
    }
    if (sqlite3_db_readonly(m_handle, "main") == 1)
        m_readOnly = true;
    if (!m_readOnly) {
        // The rollback journal: WAL is not safe on network file systems. A file another
        // program holds in WAL mode stays as it is.
        Statement journal(m_handle, QStringLiteral("PRAGMA journal_mode=DELETE"));
        journal.next();
    }
    if (mode == OpenMode::Exclusive) {
        m_exclusive = true;
        if (!m_readOnly && !run(QStringLiteral("BEGIN EXCLUSIVE"), nullptr)) {
            kind = OpenFailure::InUse;
            return fail(QStringLiteral("%1 is in use by another program.").arg(shown));
        }
        // A real write, rolled back: a file that can be written in a folder that cannot gets no
        // journal, and every later write would fail.
        if (!m_readOnly) {
            Statement write(m_handle, QStringLiteral("CREATE TABLE \"klokk write test\" (a)"));
            write.next();
            if (write.failed()) {
                const int code = write.errorCode() & 0xff;
                const QString writeError = write.errorText();
                run(QStringLiteral("ROLLBACK"), nullptr);
                return fail(WriteTestFailure(path, code, writeError, &kind));
            }
        }
        if (!m_readOnly && !run(QStringLiteral("ROLLBACK"), error))
            return fail(error ? *error : QString());
        sqlite3_busy_timeout(m_handle, BusyTimeoutMs);
        // A file held alone keeps its pages cached between statements; a larger cache keeps the
        // indexes that the summaries walk in memory (32 MB at most, taken only as pages are read).
        run(QStringLiteral("PRAGMA cache_size=-32768"), nullptr);
    }
    return true;
}

void Connection::setBusyTimeout(int ms)
{
    m_busyTimeoutMs = ms;
    if (m_handle)
        sqlite3_busy_timeout(m_handle, ms);
}

bool Connection::takeExclusiveLock(QString* error)
{
    if (!run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), error))
        return false;
    bool locked = true;
    if (m_readOnly) {
        Statement read(m_handle, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        read.next();
        locked = !read.failed();
    } else {
        locked = run(QStringLiteral("BEGIN EXCLUSIVE"), nullptr) && run(QStringLiteral("COMMIT"), nullptr);
    }
    if (!locked) {
        run(QStringLiteral("PRAGMA locking_mode=NORMAL"), nullptr);
        if (error)
            *error = QStringLiteral("%1 is in use by another program.").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    m_exclusive = true;
    return true;
}

bool Connection::run(const QString& sql, QString* error)
{
    Statement statement(m_handle, sql);
    if (statement.exec())
        return true;
    if (error)
        *error = statement.errorText();
    return false;
}

void Connection::closeAll()
{
    for (const std::weak_ptr<Connection>& weak : std::as_const(registry()))
        if (const std::shared_ptr<Connection> conn = weak.lock())
            conn->closeHandle();
}

Connection::~Connection()
{
    auto& connections = registry();
    const QString key = registryKey(m_canonical);
    auto it = connections.find(key);
    if (it != connections.end() && it->expired())
        connections.erase(it);
    closeHandle();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void Connection::addRecordset(Recordset* set)
{
    m_recordsets.append(set);
}

void Connection::removeRecordset(Recordset* set)
{
    m_recordsets.removeAll(set);
}

void Connection::requeryAll()
{
    // A copy: a listener may open or close record sets while one is re-read.
    const QList<Recordset*> sets = m_recordsets;
    for (Recordset* set : sets) {
        if (m_recordsets.contains(set))
            set->requery();
    }
}

QString Connection::errorText() const
{
    if (m_broken && !m_brokenError.isEmpty())
        return m_brokenError;
    return m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString();
}

} // namespace db
