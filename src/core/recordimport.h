#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace db {
class Database;
} // namespace db

// Klokk records brought in from other time recorders: Timewarrior's export, CSV with headings and
// iCalendar events. A file goes in whole, in one transaction, or not at all.

namespace exchange {

/** The forms a file to import can have. */
enum class ImportFormat { Timewarrior, Csv, ICalendar };

/** The import format a user names ("timewarrior", "csv", "ics"), nullopt for another name. */
std::optional<ImportFormat> importFormatNamed(const QString& name);

/** One stretch of work read from a file, at the line where it begins. */
struct ImportEntry
{
    int line = 0;
    QString jobId;
    QString jobName;
    qint64 start = 0; ///< seconds since the epoch (UTC)
    qint64 end = 0;
};

/** An entry that cannot be added, with the line it begins on and why. */
struct ImportProblem
{
    int line = 0;
    QString text;
};

/** What a file holds: its good entries in file order and the problems met reading it. */
struct ParsedFile
{
    QList<ImportEntry> entries;
    QList<ImportProblem> problems;
};

/** Reads a file's text in the given format. */
ParsedFile parseImport(const QByteArray& text, ImportFormat format);
ParsedFile parseTimewarrior(const QByteArray& text);
ParsedFile parseCsv(const QByteArray& text);
ParsedFile parseICalendar(const QByteArray& text);

struct ImportOptions
{
    bool dryRun = false;  ///< check everything, write nothing
    bool skipBad = false; ///< add the good entries and leave out the bad ones instead of refusing the file
};

/** What an import did, or with a dry run would do. */
struct ImportResult
{
    bool refused = false;          ///< nothing was added: the file has bad entries, or the write failed
    QString error;                 ///< why the write failed; empty when it did not
    int added = 0;                 ///< records added (or that would be)
    qint64 seconds = 0;            ///< their length together
    qint64 first = 0;              ///< the earliest klokk-in added, seconds since the epoch
    qint64 last = 0;               ///< the latest klokk-out added
    QList<ImportProblem> problems; ///< every bad entry, in order of line
};

/**
 * Adds the parsed entries to the record database as klokk records (JobID, JobName, KlokkInTime,
 * KlokkOutTime in the stored form of the local clock, to the second) in one transaction. An entry that
 * overlaps another entry of the file or a record already there (the newest record, while open, reaching
 * to the end of time) is bad, as are those the parse found; with bad entries the file is refused unless
 * skipBad is set. Touching ends do not overlap.
 */
ImportResult importEntries(db::Database& records, const ParsedFile& parsed, const ImportOptions& options);

/** The import's outcome in a few lines for the user, naming every bad entry by its line. */
QString describeImport(const ImportResult& result, const ImportOptions& options, const QString& fileName);

/** The job of a text written as a job entry ("123 : Design"), cut at its first ":"; without one the text
 * is both identifier and description. */
void splitEntryText(const QString& text, QString* id, QString* name);

} // namespace exchange
