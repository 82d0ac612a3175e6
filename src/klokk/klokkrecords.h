#pragma once

#include "core/jobtext.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class DataControl;
} // namespace db

/**
 * The moment cut to its whole second on the time line, keeping its offset from UTC: the records keep
 * whole seconds, and rebuilding the local time would pick the offset anew in the hour a daylight-saving
 * change repeats.
 */
QDateTime ToTheSecond(const QDateTime& moment);

/**
 * Which of the two moments a time of the hour repeated as the clocks go back stands for, typed into one
 * end of a record whose other end is `other` (invalid when it has none): the one with the other end's
 * offset when that keeps the klokk-in before the klokk-out, else the only one that keeps that order,
 * else the earlier.
 */
QDateTime SettleRepeatedTime(const QDateTime& earlier, const QDateTime& later, const QDateTime& other,
                             bool otherIsKlokkIn);

/**
 * Why the record database at path cannot hold klokk records, in the user's words and naming the file;
 * empty when it can. Checks what can be told without reading the records: the file is there, is a
 * regular database file that can be written, and holds the tables "Klokk" and "OneWeek".
 */
QString RecordDatabaseProblem(const QString& path);

/** One klokk record as the program reads it; the job's parts are cut to fit the lists. */
struct KlokkRecord
{
    QString jobId;
    QString jobName;
    QDateTime in;      ///< invalid when empty or unreadable
    QDateTime out;     ///< invalid while the record is open
    bool open = false; ///< it has a klokk-in time and no klokk-out time
    QString entry() const { return JobEntry(jobId, jobName); }
};

/**
 * The klokk records of the user's record database, through the data control the record grid shows
 * (its record source "OneWeek", newest last). Knows nothing of windows: the main window asks it, tells
 * the user when a write fails, and shows the state. A write that fails changes nothing.
 */
class KlokkRecords
{
public:
    explicit KlokkRecords(db::DataControl& data);

    /** Binds the data control to the record database at path; false when it cannot be used (see problem()).
     */
    bool open(const QString& path);
    /** Why the record database cannot be used, naming the file; empty when it can. */
    QString problem() const { return m_problem; }

    /** The newest record, now the current one; nullopt when there is none. */
    std::optional<KlokkRecord> newest();
    /** The newest record's klokk-in time, read without moving to it; invalid without one. */
    QDateTime newestKlokkInTime() const;
    /** Makes the newest record the current one (the grid then shows it). */
    void showNewest();

    /** Adds an open record of the job, klokked in at the time; false with lastError() when it cannot. */
    bool klokkIn(const JobParts& job, const QDateTime& in);

    enum class KlokkOut { Closed, NoRecord, AlreadyClosed, Failed };
    /**
     * Gives the newest record the klokk-out time when it has none yet (AlreadyClosed leaves a closed
     * record as it is); Failed with lastError() when that cannot be stored (the record is then as it was).
     */
    KlokkOut klokkOutAt(const QDateTime& time);

    /** The distinct job entries of the records, newest first, at most maxEntries. */
    QStringList recentJobs(int maxEntries) const;

    /** Why the last write failed. */
    QString lastError() const { return m_lastError; }

private:
    db::DataControl& m_data;
    QString m_problem;
    QString m_lastError;
};
