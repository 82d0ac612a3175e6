#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

/** One prepared SQLite statement on a connection's handle, finalized when it goes out of scope. */
class Statement
{
public:
    Statement(sqlite3* handle, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    /** Binds the values by position; date-times go in their stored form. */
    bool bind(const QVariantList& params);
    /** Steps once: true while a row is there; false at the end or on an error (see failed()). */
    bool next();
    /** Runs the statement to its end; false on an error. */
    bool exec(const QVariantList& params = {});
    bool failed() const { return m_failed; }
    int errorCode() const { return m_code; }
    QString errorText() const { return m_error; }

    int columnCount() const;
    QString columnName(int column) const;
    QString columnDeclType(int column) const;
    QString columnOriginTable(int column) const;
    QString columnOriginName(int column) const;
    QVariant value(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    /** SQLite's storage class of the column in the current row (SQLITE_INTEGER ... SQLITE_NULL). */
    int type(int column) const;
    /** The column's text or blob bytes in the current row, valid until the next step. */
    const char* bytes(int column, int* size) const;
    bool isReadOnly() const;

private:
    void setError();
    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_failed = false;
    bool m_inTransaction = false; ///< a transaction was open on the handle before this statement ran
    int m_code = 0;
    QString m_error;
};

} // namespace db
