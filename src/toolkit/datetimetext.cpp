#include "toolkit/datetimetext.h"

#include "storage/datetimes.h"

#include <QLocale>
#include <QRegularExpression>

namespace tk {

namespace {

// A two-digit year would read back as one of the 1900s.
QString withFullYear(QString format)
{
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QRegularExpression(QStringLiteral("(?<!y)yy(?!y)")), QStringLiteral("yyyy"));
    return format;
}

QString withSeconds(QString format)
{
    if (format.contains(QLatin1Char('s')))
        return format;
    const QRegularExpression minutes(QStringLiteral("([Hh]{1,2})(\\W)(mm)"));
    const QRegularExpressionMatch m = minutes.match(format);
    if (!m.hasMatch())
        return format;
    return format.insert(m.capturedEnd(3), m.captured(2) + QStringLiteral("ss"));
}

QString withoutSeconds(QString format)
{
    format.remove(QRegularExpression(QStringLiteral("\\W?s{1,2}")));
    return format;
}

QString withoutZone(QString format)
{
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return format;
}

bool hasTime(const QString& format)
{
    return format.contains(QLatin1Char('h'), Qt::CaseInsensitive);
}

QDateTime readAnyForm(const QString& text);

} // namespace

QString dateTimeFormat()
{
    return withSeconds(withFullYear(QLocale().dateTimeFormat(QLocale::ShortFormat)));
}

QString formatDateTime(const QDateTime& moment)
{
    return QLocale().toString(moment, dateTimeFormat());
}

QDateTime readDateTime(const QString& text)
{
    // A record keeps a four-digit year, so a moment outside it is no date and time to the program.
    const QDateTime moment = readAnyForm(text);
    const int year = moment.date().year();
    return year >= 1 && year <= 9999 ? moment : QDateTime();
}

namespace {

QDateTime readAnyForm(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDateTime();
    const QLocale locale;
    const QString written = dateTimeFormat();
    const QString shortFormat = locale.dateTimeFormat(QLocale::ShortFormat);
    const QString longFormat = locale.dateTimeFormat(QLocale::LongFormat);
    const QString formats[] = {written,
                               withoutSeconds(written),
                               withSeconds(shortFormat),
                               withoutSeconds(shortFormat),
                               longFormat,
                               withoutZone(longFormat),
                               withoutSeconds(withoutZone(longFormat)),
                               QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                               QStringLiteral("yyyy-MM-dd HH:mm")};
    for (const QString& format : formats) {
        if (!hasTime(format))
            continue;
        QDateTime moment = locale.toDateTime(trimmed, format);
        if (!moment.isValid())
            continue;
        if (!format.contains(QStringLiteral("yyyy")) && moment.date().year() < 2000)
            moment = moment.addYears(100);
        return moment;
    }
    // The stored form and ISO 8601, with a time: a date alone would read as its midnight.
    if (!trimmed.contains(QLatin1Char(':')))
        return QDateTime();
    if (QDateTime stored = db::fromStoredDateTime(trimmed); stored.isValid())
        return stored;
    if (const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate); iso.isValid())
        return iso.toLocalTime();
    return QDateTime();
}

} // namespace

} // namespace tk
