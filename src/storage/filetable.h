#pragma once

#include "storage/rowsource.h"

#include <QVariantList>

#include <memory>

namespace db {

class Connection;
class Recordset;

/**
 * The rows of a table, a view or a query in a database file. A table's rows are known by their rowid,
 * a view's by its column "RowKey"; a view without that column and a query result are read-only. A
 * table reads its keys at open and its rows' values in blocks as they are asked for.
 */
class FileTable final : public RowSource
{
public:
    static std::unique_ptr<FileTable> openTable(const std::shared_ptr<Connection>& conn, const QString& table,
                                                bool isView, bool readOnly, QString* error);
    static std::unique_ptr<FileTable> openQuery(const std::shared_ptr<Connection>& conn, const QString& sql,
                                                const QVariantList& params, QString* error);
    ~FileTable() override;

    /** The record set these rows stand behind: the connection re-reads it when another handle writes. */
    void attach(Recordset* owner);

    QString source() const override;
    bool isTable() const override;
    bool isView() const override;
    bool isReadOnly() const override;

    bool setIndex(const QString& indexName) override;
    QString index() const override;
    bool seek(const QVariant& key) override;
    bool noMatch() const override;
    bool findFirst(const QString& field, const QVariant& value) override;
    bool findNext(const QString& field, const QVariant& value) override;

    bool moveFirst() override;
    bool moveLast() override;
    bool moveNext() override;
    bool movePrevious() override;
    bool eof() const override;
    bool bof() const override;
    bool hasCurrent() const override;
    int recordCount() const override;
    int absolutePosition() const override;
    bool setAbsolutePosition(int position) override;

    QStringList fieldNames() const override;
    int fieldIndex(const QString& field) const override;
    std::optional<QVariant> value(const QString& field) const override;
    QVariant valueAt(int row, int column) const override;
    bool isDateTimeField(int column) const override;

    bool addNew() override;
    bool edit() override;
    bool setValue(const QString& field, const QVariant& value) override;
    bool update(QString* error) override;
    void cancelUpdate() override;
    bool editing() const override;
    bool deleteCurrent(QString* error) override;
    bool writeValue(int row, int column, const QVariant& value, QString* error) override;
    bool deleteRow(int row, QString* error) override;

    bool requery(QString* error) override;
    void close() override;
    bool isOpen() const override;
    QString lastError() const override;
    void setListener(RecordsetListener* listener) override;

    struct Cell;
    struct Impl;

private:
    FileTable();
    /** The first row from start on whose field equals the value becomes current. */
    bool findFrom(int start, const QString& field, const QVariant& value);
    std::unique_ptr<Impl> d;
};

} // namespace db
