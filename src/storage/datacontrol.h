#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace db {

class Database;
class Recordset;

/**
 * A data control: a database file, a record source (table, stored query or SQL text with parameters)
 * and the current record set, shared by the code and the grids bound to it through model().
 * It opens its file through the process's shared connection, so it can bind to a file the program
 * already holds exclusively. refresh() reopens the record set; currentChanged() follows the
 * record set's position, and the model follows its rows.
 */
class DataControl : public QObject
{
    Q_OBJECT
public:
    explicit DataControl(QObject* parent = nullptr);
    ~DataControl() override;

    void setDatabaseName(const QString& path);
    QString databaseName() const;
    void setExclusive(bool exclusive);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    /** A table or view name, or a SELECT statement whose ? marks take the parameters. */
    void setRecordSource(const QString& source, const QVariantList& params = {});
    QString recordSource() const;

    /** Opens (or reopens) the record source; false with lastError() when it cannot. */
    bool refresh();
    Recordset* recordset() const; ///< nullptr until a refresh succeeded
    Database* database() const;   ///< the control's handle on its file; nullptr until a refresh opened it
    QString lastError() const;

    bool moveLast();
    bool findFirst(const QString& field, const QVariant& value);

    /** The table model over the record set; edits and row removals are written through. */
    QAbstractTableModel* model() const;

signals:
    void refreshed();
    void currentChanged(int row);
    /** An edit or delete made through the model failed; the grid shows the message. */
    void writeFailed(const QString& message);

private:
    friend class RecordsetModel;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
