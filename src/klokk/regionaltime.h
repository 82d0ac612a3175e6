#pragma once

#include <QDateTime>
#include <QString>

// Date-times as the user writes and reads them: the regional short form, with a four-digit year and
// seconds, so that a time written out reads back to the same second.

/** The regional date-and-time format used for writing (QDateTime format characters). */
QString RegionalDateTimeFormat();

/** A date-time written in the regional form. */
QString FormatRegionalDateTime(const QDateTime& moment);

/**
 * A date-time read from text written in the regional form (also accepted: the form without seconds,
 * the regional short and long forms, and ISO 8601). An invalid QDateTime when it does not read as a
 * date together with a time.
 */
QDateTime ReadRegionalDateTime(const QString& text);
