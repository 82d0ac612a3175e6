#pragma once

#include <QDateTime>
#include <QString>

// Date-times as the user writes and reads them, in every window: the regional short form with a
// four-digit year and seconds, so that a time written out reads back to the same second.

namespace tk {

/** The regional date-and-time format written for the user (QDateTime format characters). */
QString dateTimeFormat();

/** A date-time written in the regional form. */
QString formatDateTime(const QDateTime& moment);

/**
 * A date-time read from text the user wrote: the written form, also without seconds, the regional
 * short form (a two-digit year is one of 2000 to 2099) and long form, ISO 8601 and the stored form.
 * An invalid QDateTime when the text is not a date together with a time.
 */
QDateTime readDateTime(const QString& text);

} // namespace tk
