/*
 * Defines the interface through which Recordset reaches its rows, whichever storage they come
 * from. A Recordset owns one source and forwards its calls to it, while a listener set here hears
 * of changes in return.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace db {

class RecordsetListener;

/**
 * The rows behind a Recordset, walked like a cursor and edited in place: a file's table, view or query
 * (FileTable) or a server's (ServerTable). Recordset documents what each operation does.
 */
class RowSource
{
public:
    // Virtual because Recordset destroys the source through a pointer to this base.
    virtual ~RowSource() = default;

    virtual QString source() const = 0;
    virtual bool isTable() const = 0;
    virtual bool isView() const = 0;
    virtual bool isReadOnly() const = 0;

    virtual bool setIndex(const QString& indexName) = 0;
    virtual QString index() const = 0;
    virtual bool seek(const QVariant& key) = 0;
    virtual bool noMatch() const = 0;
    virtual bool findFirst(const QString& field, const QVariant& value) = 0;
    virtual bool findNext(const QString& field, const QVariant& value) = 0;

    virtual bool moveFirst() = 0;
    virtual bool moveLast() = 0;
    virtual bool moveNext() = 0;
    virtual bool movePrevious() = 0;
    // Under the rules in rowcursor.h, deleting the last of 5 rows leaves pos 4 and count 4, yet
    // eof is false until the next move.
    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    virtual bool hasCurrent() const = 0;
    virtual int recordCount() const = 0;
    virtual int absolutePosition() const = 0;
    virtual bool setAbsolutePosition(int position) = 0;

    virtual QStringList fieldNames() const = 0;
    virtual int fieldIndex(const QString& field) const = 0;
    virtual std::optional<QVariant> value(const QString& field) const = 0;
    virtual QVariant valueAt(int row, int column) const = 0;
    virtual bool isDateTimeField(int column) const = 0;

    virtual bool addNew() = 0;
    virtual bool edit() = 0;
    virtual bool setValue(const QString& field, const QVariant& value) = 0;
    // The error pointer may be null, as Recordset passes on its own default of nullptr.
    virtual bool update(QString* error) = 0;
    virtual void cancelUpdate() = 0;
    virtual bool editing() const = 0;
    virtual bool deleteCurrent(QString* error) = 0;
    virtual bool writeValue(int row, int column, const QVariant& value, QString* error) = 0;
    virtual bool deleteRow(int row, QString* error) = 0;

    virtual bool requery(QString* error) = 0;
    // Recordset calls this from its destructor too, so it can come a second time.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString lastError() const = 0;
    // Null ends the notifications. RecordsetModel reads recordCount() live, so the count must
    // change between the "about to" call and its counterpart.
    virtual void setListener(RecordsetListener* listener) = 0;
};

} // namespace db
