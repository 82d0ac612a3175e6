/*
 * Puts one cursor interface in front of rows that come from a database file or a server. Each
 * operation goes on unchanged to the RowSource in m_rows, which is the only state a set holds
 * itself. The static functions wrap a FileTable or a ServerTable and return null when there are no
 * rows to wrap. The sets they return therefore have a non-null m_rows, which the forwarding
 * methods rely on, as they dereference it without a check.
 */
#include "storage/recordset.h"

#include "storage/filetable.h"
#include "storage/servertable.h"

namespace db {

// Takes over ownership of the rows. They must not be null, because even the destructor calls
// through them.
Recordset::Recordset(std::unique_ptr<RowSource> rows) : m_rows(std::move(rows)) {}

Recordset::~Recordset()
{
    // Runs while m_rows is still alive, since members are destroyed only after this body. It also
    // runs after an explicit close(), so a row source has to accept being closed twice.
    close();
}

std::unique_ptr<Recordset> Recordset::onServer(std::unique_ptr<ServerTable> rows)
{
    if (!rows)
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it and the set is made with
    // new.
    return std::unique_ptr<Recordset>(new Recordset(std::move(rows)));
}

std::unique_ptr<Recordset> Recordset::openTableOn(const std::shared_ptr<Connection>& conn,
                                                  const QString& table, bool isView, bool readOnly,
                                                  QString* error)
{
    std::unique_ptr<FileTable> rows = FileTable::openTable(conn, table, isView, readOnly, error);
    if (!rows)
        return nullptr;
    // The raw pointer is taken before the move, which leaves rows empty; attach() needs a set that
    // exists only after it.
    FileTable* file = rows.get();
    std::unique_ptr<Recordset> set(new Recordset(std::move(rows)));
    // The address passed here stays the same when the returned unique_ptr is moved, because the
    // set lives on the heap and cannot be copied.
    file->attach(set.get());
    return set;
}

std::unique_ptr<Recordset> Recordset::openQueryOn(const std::shared_ptr<Connection>& conn, const QString& sql,
                                                  const QVariantList& params, QString* error)
{
    std::unique_ptr<FileTable> rows = FileTable::openQuery(conn, sql, params, error);
    if (!rows)
        return nullptr;
    // The order is that of openTableOn(): keep the pointer, hand over ownership, then attach.
    FileTable* file = rows.get();
    std::unique_ptr<Recordset> set(new Recordset(std::move(rows)));
    file->attach(set.get());
    return set;
}

QString Recordset::source() const
{
    return m_rows->source();
}

bool Recordset::isTable() const
{
    return m_rows->isTable();
}

bool Recordset::isView() const
{
    return m_rows->isView();
}

bool Recordset::isReadOnly() const
{
    return m_rows->isReadOnly();
}

bool Recordset::setIndex(const QString& indexName)
{
    return m_rows->setIndex(indexName);
}

QString Recordset::index() const
{
    return m_rows->index();
}

bool Recordset::seek(const QVariant& key)
{
    return m_rows->seek(key);
}

bool Recordset::noMatch() const
{
    return m_rows->noMatch();
}

bool Recordset::findFirst(const QString& field, const QVariant& value)
{
    return m_rows->findFirst(field, value);
}

bool Recordset::findNext(const QString& field, const QVariant& value)
{
    return m_rows->findNext(field, value);
}

bool Recordset::moveFirst()
{
    return m_rows->moveFirst();
}

bool Recordset::moveLast()
{
    return m_rows->moveLast();
}

bool Recordset::moveNext()
{
    return m_rows->moveNext();
}

bool Recordset::movePrevious()
{
    return m_rows->movePrevious();
}

bool Recordset::eof() const
{
    return m_rows->eof();
}

bool Recordset::bof() const
{
    return m_rows->bof();
}

bool Recordset::hasCurrent() const
{
    return m_rows->hasCurrent();
}

int Recordset::recordCount() const
{
    return m_rows->recordCount();
}

int Recordset::absolutePosition() const
{
    return m_rows->absolutePosition();
}

bool Recordset::setAbsolutePosition(int position)
{
    return m_rows->setAbsolutePosition(position);
}

QStringList Recordset::fieldNames() const
{
    return m_rows->fieldNames();
}

int Recordset::fieldIndex(const QString& field) const
{
    return m_rows->fieldIndex(field);
}

std::optional<QVariant> Recordset::value(const QString& field) const
{
    return m_rows->value(field);
}

QVariant Recordset::valueAt(int row, int column) const
{
    return m_rows->valueAt(row, column);
}

bool Recordset::isDateTimeField(int column) const
{
    return m_rows->isDateTimeField(column);
}

bool Recordset::addNew()
{
    return m_rows->addNew();
}

bool Recordset::edit()
{
    return m_rows->edit();
}

bool Recordset::setValue(const QString& field, const QVariant& value)
{
    return m_rows->setValue(field, value);
}

bool Recordset::update(QString* error)
{
    return m_rows->update(error);
}

void Recordset::cancelUpdate()
{
    m_rows->cancelUpdate();
}

bool Recordset::editing() const
{
    return m_rows->editing();
}

bool Recordset::deleteCurrent(QString* error)
{
    return m_rows->deleteCurrent(error);
}

bool Recordset::writeValue(int row, int column, const QVariant& value, QString* error)
{
    return m_rows->writeValue(row, column, value, error);
}

bool Recordset::deleteRow(int row, QString* error)
{
    return m_rows->deleteRow(row, error);
}

bool Recordset::requery(QString* error)
{
    return m_rows->requery(error);
}

void Recordset::close()
{
    m_rows->close();
}

bool Recordset::isOpen() const
{
    return m_rows->isOpen();
}

QString Recordset::lastError() const
{
    return m_rows->lastError();
}

void Recordset::setListener(RecordsetListener* listener)
{
    // The listener is handed to the row source, not kept here, so notifications come from the rows
    // directly.
    m_rows->setListener(listener);
}

} // namespace db
