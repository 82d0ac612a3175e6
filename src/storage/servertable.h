/*
 * Keeps the rows of one server table or query in memory and presents them through the RowSource
 * interface. The private constructor leaves openTable and openQuery as the ways in; each returns
 * an owning pointer and takes a string for the error. Reading, searching and editing share one
 * cursor, m_pos, an index into the loaded rows, and one edit mode. The connection is held through
 * a shared pointer, which also serves as the mark of being open.
 */
#pragma once

#include "storage/rowsource.h"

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
class ServerTable final : public RowSource
{
public:
    static std::unique_ptr<ServerTable> openTable(const std::shared_ptr<ServerConnection>& conn,
                                                  const QString& table, bool readOnly, QString* error);
    static std::unique_ptr<ServerTable> openQuery(const std::shared_ptr<ServerConnection>& conn,
                                                  const QString& sql, const QVariantList& params,
                                                  QString* error);

    QString source() const override { return m_source; }
    bool isTable() const override { return m_isTable; }
    // A query's rows are read-only whatever m_readOnly holds; the flag counts for a table alone.
    bool isReadOnly() const override { return !m_isTable || m_readOnly; }

    bool setIndex(const QString& indexName) override;
    QString index() const override { return m_indexName; }
    bool seek(const QVariant& key) override;
    bool noMatch() const override { return m_noMatch; }
    // Both searches below run through here and differ only in the row they start at.
    bool findFrom(int start, const QString& field, const QVariant& value);
    bool findFirst(const QString& field, const QVariant& value) override { return findFrom(0, field, value); }
    // The start is 5 when the cursor is at row 4, and 0 when m_pos is -1, the same as for
    // findFirst.
    bool findNext(const QString& field, const QVariant& value) override
    {
        return findFrom(m_pos + 1, field, value);
    }
    bool isView() const override { return false; }
    bool isDateTimeField(int /*column*/) const override { return false; }
    // The row number is given out only while hasCurrent() holds; at other times the answer is -1,
    // whatever m_pos still contains.
    int absolutePosition() const override { return hasCurrent() ? m_pos : -1; }

    bool moveFirst() override;
    bool moveLast() override;
    bool moveNext() override;
    bool movePrevious() override;
    bool eof() const override;
    bool bof() const override;
    bool hasCurrent() const override;
    // Counts the rows in memory, so no query is run and no move to the last row is needed first.
    int recordCount() const override { return int(m_rows.size()); }
    bool setAbsolutePosition(int position) override;

    QStringList fieldNames() const override { return m_names; }
    int fieldIndex(const QString& field) const override;
    std::optional<QVariant> value(const QString& field) const override;
    QVariant valueAt(int row, int column) const override;

    bool addNew() override;
    bool edit() override;
    bool setValue(const QString& field, const QVariant& value) override;
    bool update(QString* error) override;
    void cancelUpdate() override;
    // True for a row being added as well as for one being changed.
    bool editing() const override { return m_mode != Mode::None; }
    bool deleteCurrent(QString* error) override;
    bool writeValue(int row, int column, const QVariant& value, QString* error) override;
    bool deleteRow(int row, QString* error) override;

    bool requery(QString* error) override;
    void close() override;
    bool isOpen() const override { return m_conn != nullptr; }
    QString lastError() const override { return m_lastError; }
    // The listener is kept as a raw pointer, so it has to outlive its use here or be replaced
    // first.
    void setListener(RecordsetListener* listener) override { m_listener = listener; }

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
