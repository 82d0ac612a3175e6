/*
 * Prepares one SQL statement, binds its values, steps it and hands out the columns of the current
 * row. The constructor does the preparing and reports trouble through the failure flag and error
 * text, so callers check isValid() or failed() before reading columns. Values are bound before the
 * first step, and column values count only while next() has returned true. Nothing resets the
 * statement or its failure flag: an object that has failed once goes on reporting failure.
 */
#include "storage/statement.h"

#include "storage/connection.h"
#include "storage/datetimes.h"

#include <sqlite3.h>

namespace db {

Statement::Statement(sqlite3* handle, const QString& sql) : m_handle(handle)
{
    // The error code stays 0 here, so failed() and not errorCode() tells that something went
    // wrong.
    if (!handle) {
        m_failed = true;
        m_error = QStringLiteral("The database is not open.");
        return;
    }
    // From here on the handle that admit returns is used, not the one passed in. When it returns
    // null there is no handle to ask for an error, so the code is set by hand.
    m_handle = Connection::admit(handle, sql, &m_error);
    if (!m_handle) {
        m_failed = true;
        m_code = SQLITE_IOERR;
        return;
    }
    // SQLite turns autocommit off while a transaction is open. It is read before anything runs,
    // because some errors roll the transaction back and setError could no longer find out.
    m_inTransaction = sqlite3_get_autocommit(m_handle) == 0;
    const QByteArray text = sql.toUtf8();
    // Points into text's buffer just past the first statement: "SELECT 1; DELETE FROM t" leaves "
    // DELETE FROM t", while a trailing newline is trimmed away and accepted.
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        setError();
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return;
    }
    // A second statement after the first would be silently ignored by SQLite: refuse it instead.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_failed = true;
        m_code = SQLITE_MISUSE;
        m_error = QStringLiteral("Only one SQL statement can be run at a time.");
        return;
    }
    // For blank text SQLite reports success but leaves the statement null.
    if (!m_stmt) {
        m_failed = true;
        m_code = SQLITE_MISUSE;
        m_error = QStringLiteral("The SQL text holds no statement.");
    }
}

Statement::~Statement()
{
    // Finalizing a null pointer does nothing, so a statement that was never prepared needs no
    // test.
    sqlite3_finalize(m_stmt);
}

void Statement::setError()
{
    m_failed = true;
    // SQLite keeps the error of the latest call on the handle, so setError has to run straight
    // after the call that failed.
    m_code = sqlite3_errcode(m_handle);
    // SQLite, or the connection's commit hook, refuses a change to a file no longer at its path.
    const int extended = sqlite3_extended_errcode(m_handle);
    Connection::noteFailure(m_handle, extended, m_inTransaction);
    if (extended == SQLITE_CONSTRAINT_COMMITHOOK || extended == SQLITE_READONLY_DBMOVED) {
        m_error =
            QStringLiteral("The file %1 has been moved, replaced or deleted while the program was running, "
                           "so the change was not stored.")
                .arg(QString::fromUtf8(sqlite3_db_filename(m_handle, "main")));
        return;
    }
    m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
}

bool Statement::bind(const QVariantList& params)
{
    if (!m_stmt)
        return false;
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    // SQLite treats an unbound parameter as NULL, so too few values would otherwise run without
    // complaint.
    if (expected != params.size()) {
        m_failed = true;
        m_code = SQLITE_RANGE;
        m_error = QStringLiteral("The statement takes %1 parameters, %2 were given.")
                      .arg(expected)
                      .arg(params.size());
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant value = toStoredValue(params[i]);
        int rc = SQLITE_OK;
        // SQLite numbers its parameters from 1, the list from 0.
        const int index = i + 1;
        if (value.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else {
            switch (value.metaType().id()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local buffer
                // is gone by the time the statement is stepped.
                rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate:
                rc = sqlite3_bind_text(m_stmt, index,
                                       value.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                                       SQLITE_TRANSIENT);
                break;
            default: {
                // Any type not named above is bound as its string form. The length is passed
                // along, so a NUL character inside the text does not end it.
                const QByteArray utf8 = value.toString().toUtf8();
                rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setError();
            return false;
        }
    }
    return true;
}

bool Statement::next()
{
    if (!m_stmt)
        return false;
    // SQLITE_DONE also ends in false but is no error, so a loop over next() has to ask failed()
    // afterwards.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        setError();
    return false;
}

bool Statement::exec(const QVariantList& params)
{
    if (!m_stmt)
        return false;
    // Values given to a statement without parameters still go to bind, whose count check refuses
    // them.
    if (!params.isEmpty() || sqlite3_bind_parameter_count(m_stmt) > 0) {
        if (!bind(params))
            return false;
    }
    // Rows are stepped over and dropped; a statement that returns rows is finished only when
    // SQLite reports the end.
    while (next()) {
    }
    return !m_failed;
}

int Statement::columnCount() const
{
    // An invalid statement has 0 columns, so a loop over them does not run.
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::columnDeclType(int column) const
{
    // A column computed by an expression has no declared type; SQLite's null becomes an empty
    // string.
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column));
}

QString Statement::columnOriginTable(int column) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, column));
}

QString Statement::columnOriginName(int column) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    // The type is that of the value in this row, not the declared one, so a column can change type
    // from row to row.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        // The text is fetched before its length, since fetching may convert the value and change
        // the byte count.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return {};
    }
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

int Statement::type(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

const char* Statement::bytes(int column, int* size) const
{
    // Anything but a blob is read as text: the integer 42 gives the bytes "42" and size 2. NULL
    // gives a null pointer and size 0. The size is asked last, after any conversion.
    const char* data = sqlite3_column_type(m_stmt, column) == SQLITE_BLOB
                           ? static_cast<const char*>(sqlite3_column_blob(m_stmt, column))
                           : reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    *size = sqlite3_column_bytes(m_stmt, column);
    return data;
}

bool Statement::isReadOnly() const
{
    return m_stmt && sqlite3_stmt_readonly(m_stmt);
}

} // namespace db
