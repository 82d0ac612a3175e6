#pragma once

#include "core/exchange.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Database;
enum class OpenFailure;
} // namespace db

// The user's record database read and written without the windows, for the command line when the program
// does not run. The file is held alone while it is open, as the program holds it.

namespace exchange {

/** Opens a record database exclusively, its schema brought up to date; nullptr with the reason. */
std::unique_ptr<db::Database> openRecordFile(const QString& path, QString* error = nullptr,
                                             db::OpenFailure* failure = nullptr);

/** The newest klokk record by its real klokk-in moment. */
struct NewestRecord
{
    QString jobId;
    QString jobName;
    QDateTime in;
    QDateTime out; ///< invalid while open
    bool open = false;
};

/** The newest record; nullopt when there is none (or it cannot be read, with error set). */
std::optional<NewestRecord> newestRecord(db::Database& records, QString* error = nullptr);

/** Adds an open record of the job klokked in at the moment, closing an open one there first; one
 * transaction. */
bool klokkInRecord(db::Database& records, const QString& jobId, const QString& jobName, const QDateTime& at,
                   QString* error = nullptr);

enum class KlokkOutResult { Closed, NotKlokkedIn, BeforeKlokkIn, Failed };
/** Gives the open newest record its klokk-out moment; a moment before its klokk-in is refused. */
KlokkOutResult klokkOutRecord(db::Database& records, const QDateTime& at, QString* error = nullptr);

/** The distinct job entries ("ID : Name") of the records, newest first, at most maxEntries. */
QStringList recentJobEntries(db::Database& records, int maxEntries, QString* error = nullptr);

/** What a summary groups by. */
enum class ReportBy { Job, Day };

/** One line of a summary: a job's hours, or a job's hours on one day. */
struct HoursRow
{
    QDate day; ///< null when the summary is by job
    QString jobId;
    QString jobName;
    qint64 seconds = 0;
};

/**
 * The hours of the closed records klokked in and out on the days from to to, per job (in job order) or per
 * day and job (in order of day, then job); false with the reason when the records cannot be read.
 */
bool hoursReport(db::Database& records, const QDate& from, const QDate& to, ReportBy by,
                 QList<HoursRow>* rows, QString* error = nullptr);

/** A summary as text with aligned columns and a total, as CSV (RFC 4180, headings) or as JSON. */
QByteArray reportText(const QList<HoursRow>& rows, ReportBy by);
QByteArray reportCsv(const QList<HoursRow>& rows, ReportBy by);
QByteArray reportJson(const QList<HoursRow>& rows, ReportBy by);

} // namespace exchange
