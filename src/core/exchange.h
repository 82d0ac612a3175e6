#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

namespace db {
class Database;
} // namespace db

// Klokk records out of the record database, as CSV, JSON or iCalendar for other programs.

namespace exchange {

/** One closed klokk record as it leaves the program. */
struct Record
{
    qint64 rowKey = 0;
    QString jobId;
    QString jobName;
    QDateTime in;  ///< local time with its offset
    QDateTime out; ///< local time with its offset
    /** The record's real length in seconds (across a daylight-saving change too). */
    qint64 seconds() const { return in.secsTo(out); }
};

/** The three forms records and summaries are written in. */
enum class Format { Csv, Json, ICalendar };

/** The format a user names ("csv", "json", "ics"), nullopt for another name. */
std::optional<Format> formatNamed(const QString& name);

/** A moment as ISO 8601 with its UTC offset, to the second ("2026-03-02T09:00:00+01:00"). */
QString isoText(const QDateTime& moment);

/**
 * Reads a moment written as ISO 8601: with an offset or "Z" it is that instant, without one a time of the
 * local clock; a blank instead of the "T" and the program's stored form are read too. Invalid when the text
 * is none of these.
 */
QDateTime parseIsoMoment(const QString& text);

/** Hours as a number with at most four decimals and no trailing zeros ("1.5", "0.0003", "8"). */
QString hoursText(qint64 seconds);

/**
 * Walks the closed records klokked in on the days from to to of the local calendar, in order of their
 * real klokk-in moment; an open record, or one whose times cannot be read or run backwards, is left out.
 * False with the reason when the records cannot be read.
 */
bool forEachRecord(db::Database& records, const QDate& from, const QDate& to,
                   const std::function<void(const Record&)>& each, QString* error = nullptr);

/**
 * Writes records one by one to a device in one of the formats: CSV (RFC 4180, a heading line, hours as
 * numbers), JSON (an array, one object per line) or iCalendar (one VEVENT per record, the job as SUMMARY
 * and the instants in UTC). Output is buffered; finish() writes what is left and closes the form.
 */
class RecordWriter
{
public:
    RecordWriter(QIODevice& device, Format format);
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    void write(const Record& record);
    /** Ends the form; false when the device did not take everything. */
    bool finish();
    int count() const { return m_count; }

private:
    void flushIfFull();

    QIODevice& m_device;
    Format m_format;
    QByteArray m_buffer;
    QByteArray m_stamp;
    int m_count = 0;
    bool m_failed = false;
    bool m_finished = false;
};

/** A CSV field as RFC 4180 wants it: quoted when it holds a comma, a quote or a line break. */
QByteArray csvField(const QString& text);
/** A text value of iCalendar, its backslashes, semicolons, commas and line breaks escaped. */
QByteArray icalText(const QString& text);
/** Folds an iCalendar content line at 75 octets (never inside a UTF-8 character) and ends it with CRLF. */
QByteArray icalLine(const QByteArray& line);

} // namespace exchange
