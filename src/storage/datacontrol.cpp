/*
 * Keeps a file name, open options and a record source, and turns them into an open record set
 * shown through one table model. The setters only store their values; nothing is opened or changed
 * until refresh() reads them. refresh() then opens or reuses the database, opens the source on it
 * and hands the set to the model, between one begin and one end of a model reset. The database is
 * kept from one refresh to the next while its settings still match, but the record set is always
 * opened anew.
 */
#include "storage/datacontrol.h"

#include "storage/database.h"
#include "storage/recordset.h"
#include "storage/recordsetmodel.h"

namespace db {

struct DataControl::Impl
{
    QString databaseName;
    bool exclusive = false;
    bool readOnly = false;
    QString source;
    QVariantList params;
    // Members are destroyed in reverse order, so the set goes before the database it was opened
    // from.
    std::unique_ptr<Database> database;
    std::unique_ptr<Recordset> set;
    RecordsetModel* model = nullptr;
    QString lastError;
};

DataControl::DataControl(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->model = new RecordsetModel(this);
}

DataControl::~DataControl()
{
    // The member d is destroyed before the QObject base deletes its children, so the model must
    // let go of the set here, while it still exists.
    d->model->setRecordset(nullptr);
}

void DataControl::setDatabaseName(const QString& path)
{
    d->databaseName = path;
}

QString DataControl::databaseName() const
{
    return d->databaseName;
}

void DataControl::setExclusive(bool exclusive)
{
    d->exclusive = exclusive;
}

void DataControl::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

bool DataControl::isReadOnly() const
{
    return d->readOnly;
}

void DataControl::setRecordSource(const QString& source, const QVariantList& params)
{
    d->source = source;
    d->params = params;
}

QString DataControl::recordSource() const
{
    return d->source;
}

bool DataControl::refresh()
{
    const OpenMode mode = d->exclusive ? OpenMode::Exclusive : OpenMode::Shared;
    d->model->beginReset();
    // The model drops its pointer before the set is destroyed, and the set goes before the
    // database may be replaced below.
    d->model->setRecordset(nullptr);
    d->set.reset();
    // Every return goes through this lambda, so beginReset() always gets its endReset(). After a
    // failure the set is null and the model stays empty.
    auto finish = [&](bool ok, const QString& error) {
        d->lastError = error;
        d->model->setRecordset(d->set.get());
        d->model->endReset();
        if (ok) {
            emit refreshed();
            emit currentChanged(d->set->absolutePosition());
        }
        return ok;
    };
    if (d->databaseName.isEmpty())
        return finish(false, QStringLiteral("The data control has no database."));
    // A handle opened with another path, mode or read-only flag cannot be reused; it is released
    // before the new one is opened.
    if (d->database && (d->database->path() != d->databaseName || d->database->mode() != mode ||
                        d->database->isReadOnly() != d->readOnly))
        d->database.reset();
    QString error;
    if (!d->database) {
        d->database = Database::open(d->databaseName, mode, d->readOnly, &error);
        if (!d->database)
            return finish(false, error);
    }
    if (d->source.trimmed().isEmpty())
        return finish(false, QStringLiteral("The data control has no record source."));
    // With parameters the source is always run as a query, even if a table has that name.
    if (d->params.isEmpty() && d->database->tableExists(d->source))
        d->set = d->database->openTable(d->source, &error);
    else
        d->set = d->database->openQuery(d->source, d->params, &error);
    if (!d->set)
        return finish(false, error);
    return finish(true, QString());
}

Recordset* DataControl::recordset() const
{
    return d->set.get();
}

Database* DataControl::database() const
{
    return d->database.get();
}

QString DataControl::lastError() const
{
    return d->lastError;
}

bool DataControl::moveLast()
{
    if (!d->set) {
        d->lastError = QStringLiteral("The data control is not open.");
        return false;
    }
    return d->set->moveLast();
}

bool DataControl::findFirst(const QString& field, const QVariant& value)
{
    if (!d->set) {
        d->lastError = QStringLiteral("The data control is not open.");
        return false;
    }
    return d->set->findFirst(field, value);
}

QAbstractTableModel* DataControl::model() const
{
    return d->model;
}

} // namespace db
