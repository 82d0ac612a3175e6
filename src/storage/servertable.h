#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <memory>
#include <optional>

namespace db {

class ServerConnection;
class RecordsetListener;

/**
 * The rows of a server table or query behind a Recordset, walked and edited as a file's are. Rows are
 * read at open and at requery; text compares without case, as the file's NOCASE columns do, and a table's
 * rows are known by its "rowid" column.
 */
class ServerTable
{
public:
    static std::unique_ptr<ServerTable> openTable(const std::shared_ptr<ServerConnection>& conn,
                                                  const QString& table, bool readOnly, QString* error);
    static std::unique_ptr<ServerTable> openQuery(const std::shared_ptr<ServerConnection>& conn,
                                                  const QString& sql, const QVariantList& params,
                                                  QString* error);

    QString source() const { return m_source; }
    bool isTable() const { return m_isTable; }
    bool isReadOnly() const { return !m_isTable || m_readOnly; }

    bool setIndex(const QString& indexName);
    QString index() const { return m_indexName; }
    bool seek(const QVariant& key);
    bool noMatch() const { return m_noMatch; }
    bool findFrom(int start, const QString& field, const QVariant& value);
    int position() const { return m_pos; }

    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    bool eof() const;
    bool bof() const;
    bool hasCurrent() const;
    int recordCount() const { return int(m_rows.size()); }
    bool setAbsolutePosition(int position);

    QStringList fieldNames() const { return m_names; }
    int fieldIndex(const QString& field) const;
    std::optional<QVariant> value(const QString& field) const;
    QVariant valueAt(int row, int column) const;

    bool addNew();
    bool edit();
    bool setValue(const QString& field, const QVariant& value);
    bool update(QString* error);
    void cancelUpdate();
    bool editing() const { return m_mode != Mode::None; }
    bool deleteCurrent(QString* error);
    bool writeValue(int row, int column, const QVariant& value, QString* error);
    bool deleteRow(int row, QString* error);

    bool requery(QString* error);
    void close();
    bool isOpen() const { return m_conn != nullptr; }
    QString lastError() const { return m_lastError; }
    void setListener(RecordsetListener* listener) { m_listener = listener; }

private:
    enum class Mode { None, Adding, Editing };
    ServerTable() = default;
    bool load(QString* error);
    void sortRows();
    bool before(int a, int b) const;
    bool fail(const QString& text, QString* error = nullptr);
    int rowOfKey(qint64 key) const;

    std::shared_ptr<ServerConnection> m_conn;
    QString m_source;
    QVariantList m_params;
    bool m_isTable = true;
    bool m_readOnly = false;
    QStringList m_names;
    QVector<QVector<QVariant>> m_rows;
    QVector<qint64> m_keys;
    QString m_indexName;
    int m_indexColumn = -1;
    int m_pos = -1;
    bool m_deletedCurrent = false;
    bool m_noMatch = false;
    Mode m_mode = Mode::None;
    QVector<QVariant> m_buffer;
    QVector<bool> m_touched;
    QString m_lastError;
    RecordsetListener* m_listener = nullptr;
};

} // namespace db
