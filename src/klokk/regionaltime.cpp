/*
 * Converts date-times to and from the user's regional text: the locale's short form gets a
 * four-digit year and then seconds, and the result is the one format used for writing and the
 * first one tried when reading.
 */
#include "klokk/regionaltime.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// A two-digit year would read back as one of the 1900s.
QString WithFullYear(QString format)
{
    // The lookarounds match exactly two y's, so "dd.MM.yy" becomes "dd.MM.yyyy".
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QRegularExpression(QStringLiteral("(?<!y)yy(?!y)")), QStringLiteral("yyyy"));
    return format;
}

QString WithSeconds(QString format)
{
    if (format.contains(QLatin1Char('s')))
        return format;
    // The separator between hours and minutes is captured and reused before the seconds: "HH.mm"
    // becomes "HH.mm.ss", and "h:mm AP" becomes "h:mm:ss AP". A format without such a pair stays
    // unchanged.
    const QRegularExpression minutes(QStringLiteral("([Hh]{1,2})(\\W)(mm)"));
    const QRegularExpressionMatch m = minutes.match(format);
    if (!m.hasMatch())
        return format;
    return format.insert(m.capturedEnd(3), m.captured(2) + QStringLiteral("ss"));
}

} // namespace

QString RegionalDateTimeFormat()
{
    return WithSeconds(WithFullYear(QLocale().dateTimeFormat(QLocale::ShortFormat)));
}

QString FormatRegionalDateTime(const QDateTime& moment)
{
    return QLocale().toString(moment, RegionalDateTimeFormat());
}

QDateTime ReadRegionalDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDateTime();
    const QLocale locale;
    const QString shortFormat = locale.dateTimeFormat(QLocale::ShortFormat);
    const QStringList formats = {RegionalDateTimeFormat(), WithFullYear(shortFormat),
                                 WithSeconds(shortFormat), shortFormat,
                                 locale.dateTimeFormat(QLocale::LongFormat)};
    // The first format that fits wins, so the written form takes precedence over the looser ones.
    for (const QString& format : formats) {
        QDateTime moment = locale.toDateTime(trimmed, format);
        if (!moment.isValid())
            continue;
        // A two-digit year means this century, not the one the parser assumes.
        if (!format.contains(QStringLiteral("yyyy")) && moment.date().year() < 2000)
            moment = moment.addYears(100);
        return moment;
    }
    QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
    // An ISO date alone parses as midnight; requiring a colon rejects text that names no time.
    if (iso.isValid() && trimmed.contains(QLatin1Char(':')))
        return iso;
    return QDateTime();
}
