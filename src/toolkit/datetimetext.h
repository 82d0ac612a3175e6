#pragma once

#include <QDateTime>
#include <QString>

// Date-times as the user writes and reads them, in every window: the regional short form with a
// four-digit year and seconds, so that a time written out reads back to the same second. A time of the
// hour the clocks repeat when they go back is written with its UTC offset and reads back with it.

namespace tk {

/** The regional date-and-time format written for the user (QDateTime format characters). */
QString dateTimeFormat();

/** A date-time written in the regional form, followed by its UTC offset when the local clock shows it twice.
 */
QString formatDateTime(const QDateTime& moment);

/** What a text the user wrote reads as on the local clock. */
struct DateTimeReading
{
    enum class Kind {
        NotDateTime, ///< no date together with a time
        Moment,      ///< one moment
        Repeated,    ///< a time the clock shows twice as it goes back, written without an offset
        Skipped,     ///< a time the clock skips as it goes forward, written without an offset
    };
    Kind kind = Kind::NotDateTime;
    QDateTime moment; ///< Moment: the moment; Repeated: the earlier of the two
    QDateTime later;  ///< Repeated: the later of the two
    QDate date;       ///< Repeated, Skipped: the date and time as written
    QTime time;
};

/**
 * Reads a date-time the user wrote: the written form, also without seconds, and the regional short
 * form, each with ":" or "." between hours and minutes and with a four- or two-digit year (one of 2000
 * to 2099); the regional long form, ISO 8601 and the stored form; each with or without a UTC offset
 * ("+01:00") after it.
 */
DateTimeReading readDateTimeText(const QString& text);

/**
 * The moment a text stands for: readDateTimeText's moment, the earlier one of a repeated time; an invalid
 * QDateTime when the text is no date and time or a time the clock skips.
 */
QDateTime readDateTime(const QString& text);

/** Why a reading is no moment, in a sentence: no date and time, or a time the clocks skip. */
QString dateTimeProblem(const DateTimeReading& reading, const QString& text);

/** Tells which of the two moments a repeated time was taken as, and how to write the other. */
QString repeatedTimeNote(const DateTimeReading& reading, const QDateTime& chosen);

} // namespace tk
