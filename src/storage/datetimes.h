#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

namespace db {

/** The stored form of a moment: local wall-clock time with its UTC offset, "yyyy-MM-dd HH:mm:ss+hh:mm". */
QString toStoredDateTime(const QDateTime& moment);
/**
 * Reads the stored form back as local time; an invalid QDateTime when the text is not one.
 * Text without an offset ("yyyy-MM-dd HH:mm:ss", a 'T' instead of the blank, or a date alone)
 * is taken as local wall-clock time.
 */
QDateTime fromStoredDateTime(const QString& text);
/** A stored value as a bound parameter: QDateTime becomes its stored text, everything else passes. */
QVariant toStoredValue(const QVariant& value);

/**
 * Sets the clock the storage layer asks for "now" (the SQL function klokk_week_start() uses it).
 * The program connects it to its platform seam at start; an empty function restores the system clock.
 */
void setClock(std::function<QDateTime()> clock);
/** The present moment as the clock set by setClock() gives it. */
QDateTime currentDateTime();

} // namespace db
