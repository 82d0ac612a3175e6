#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <memory>
#include <optional>

namespace db {

class Connection;
class RowSource;
class ServerTable;

/** Told of every change to a record set's rows and position, so that a model over it stays in step. */
class RecordsetListener
{
public:
    virtual ~RecordsetListener() = default;
    virtual void rowsAboutToBeReset() {}
    virtual void rowsReset() {}
    virtual void rowAboutToBeInserted(int /*row*/) {}
    virtual void rowInserted(int /*row*/) {}
    virtual void rowAboutToBeRemoved(int /*row*/) {}
    virtual void rowRemoved(int /*row*/) {}
    virtual void rowChanged(int /*row*/) {}
    virtual void currentRowChanged(int /*row*/) {}
};

/**
 * A table handle or a query result with a current position, walked like a cursor.
 * Rows are read when the set is opened or refreshed; edits are written through at once.
 * Date-time fields read as QDateTime and accept QDateTime values.
 *
 * A table's rows are known by their rowid, a view's by its column "RowKey"; a view without
 * that column and a query result are read-only. After AddNew and Update the new row is current;
 * after a delete no row is current until the next move, and MoveNext goes to the row that
 * followed the deleted one. A record set keeps its file open until it is closed.
 */
class Recordset
{
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    QString source() const; ///< table or view name, or the query text
    bool isTable() const;   ///< opened as a table handle (editable unless read-only)
    bool isView() const;    ///< a table handle on a view
    bool isReadOnly() const;

    /** Chooses the index by name: rows are then in its order and seek() searches its field. An empty name
     *  goes back to the order of the rows' keys. */
    bool setIndex(const QString& indexName);
    QString index() const;
    /** Makes the row whose index field equals the key current ("=" seek); noMatch() tells when none. */
    bool seek(const QVariant& key);
    bool noMatch() const;
    /** Makes the first row whose field equals the value current, compared as a value (text by the
     *  field's collation); noMatch() tells when none, and the position then stays. */
    bool findFirst(const QString& field, const QVariant& value);
    /** As findFirst(), searching from the row after the current one. */
    bool findNext(const QString& field, const QVariant& value);

    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    bool eof() const;
    bool bof() const;
    bool hasCurrent() const;
    int recordCount() const;
    int absolutePosition() const; ///< 0-based, -1 when there is no current row
    bool setAbsolutePosition(int position);

    QStringList fieldNames() const;
    int fieldIndex(const QString& field) const; ///< -1 when missing (case-insensitive)
    /** The field of the current row; nullopt when the field is missing or no row is current; a null value
     * when empty. */
    std::optional<QVariant> value(const QString& field) const;
    QVariant valueAt(int row, int column) const; ///< fast access for bulk reading and models
    bool isDateTimeField(int column) const;

    bool addNew();
    bool edit();
    bool setValue(const QString& field, const QVariant& value);
    /** Stores the row begun by addNew() or edit(). */
    bool update(QString* error = nullptr);
    void cancelUpdate();
    bool editing() const;
    bool deleteCurrent(QString* error = nullptr);
    /** Writes one field of a given row at once (the bound grids' edits). */
    bool writeValue(int row, int column, const QVariant& value, QString* error = nullptr);
    bool deleteRow(int row, QString* error = nullptr);

    /** Re-reads the rows, keeping the current position where it can. */
    bool requery(QString* error = nullptr);
    void close();
    bool isOpen() const;
    QString lastError() const;

    /** One listener (a model) is told of changes; nullptr to stop. */
    void setListener(RecordsetListener* listener);

private:
    friend class Database;
    explicit Recordset(std::unique_ptr<RowSource> rows);
    static std::unique_ptr<Recordset> openTableOn(const std::shared_ptr<Connection>& conn,
                                                  const QString& table, bool isView, bool readOnly,
                                                  QString* error);
    static std::unique_ptr<Recordset> openQueryOn(const std::shared_ptr<Connection>& conn, const QString& sql,
                                                  const QVariantList& params, QString* error);
    static std::unique_ptr<Recordset> onServer(std::unique_ptr<ServerTable> rows);
    std::unique_ptr<RowSource> m_rows; // a file's (FileTable) or a server's (ServerTable)
};

} // namespace db
