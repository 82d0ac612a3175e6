#pragma once

#include "storage/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {

/** The three kinds of database file the program keeps, each with a schema history of its own. */
enum class FileKind { Local, Record, Company };

/**
 * The schema history of one kind of database file: step n brings a file from version n (its
 * `PRAGMA user_version`) to n + 1, so the program's version of the kind is the number of steps.
 * A later schema change is one more step here and the new version stamped in the kind's template.
 */
class SchemaUpgrade
{
public:
    /** One step; false with an error text when the file cannot take it. */
    using Step = std::function<bool(Database& database, QString* error)>;

    /** How a file stood against the program's version. */
    enum class Result { Current, Upgraded, TooNew, Failed };

    SchemaUpgrade(QString kindName, QList<Step> steps);

    /** The history of a kind of file as this program knows it. */
    static const SchemaUpgrade& of(FileKind kind);

    /** A step that runs SQL statements in order. */
    static Step sqlStatements(const QStringList& statements);

    int version() const { return int(m_steps.size()); }

    /**
     * Brings a file opened read-write to version() in one transaction, taking the write lock before the
     * version is read again, so that copies of the program opening one shared file upgrade it once.
     * A file newer than the program, or one whose step fails, is left as it was, with the reason as a
     * sentence that does not name the file.
     */
    Result upgrade(Database& database, QString* error = nullptr) const;

    /**
     * Opens a file of this kind read-write (read-only with readOnly) and upgrades it; nullptr with an error
     * text when it cannot be opened or is refused. `refused` tells a refused file (newer, or its upgrade
     * failed: the error is the reason, as upgrade() gives it) from one that did not open, `failure` why one
     * did not open.
     */
    std::unique_ptr<Database> open(const QString& path, OpenMode mode, QString* error = nullptr,
                                   bool* refused = nullptr, OpenFailure* failure = nullptr,
                                   bool readOnly = false) const;

private:
    QString m_kindName;
    QList<Step> m_steps;
};

} // namespace db
