#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

/** The stored form of a moment: local wall-clock time with its UTC offset, "yyyy-MM-dd HH:mm:ss+hh:mm". */
QString toStoredDateTime(const QDateTime& moment);
/** Reads the stored form back; an invalid QDateTime when the text is not one. */
QDateTime fromStoredDateTime(const QString& text);
/** A stored value as a bound parameter: QDateTime becomes its stored text, everything else passes. */
QVariant toStoredValue(const QVariant& value);

} // namespace db
