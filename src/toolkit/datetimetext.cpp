#include "toolkit/datetimetext.h"

#include "storage/datetimes.h"

#include <QCoreApplication>
#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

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

QString withTimeSeparator(QString format, QChar separator)
{
    static const QRegularExpression time(QStringLiteral("([Hh]{1,2})[:.](mm)(?:[:.](ss))?"));
    const QRegularExpressionMatch m = time.match(format);
    if (!m.hasMatch())
        return format;
    QString written = m.captured(1) + separator + m.captured(2);
    if (m.capturedLength(3) > 0)
        written += separator + m.captured(3);
    return format.replace(m.capturedStart(), m.capturedLength(), written);
}

// The ways a user writes a form of the region: with either separator in the time, ":" or ".", and with
// a two-digit year where the region writes four.
QStringList typedVariants(const QString& format)
{
    QStringList variants;
    QString shortYear = format;
    shortYear.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    for (const QString& year : {format, shortYear}) {
        for (const QString& variant :
             {year, withTimeSeparator(year, QLatin1Char(':')), withTimeSeparator(year, QLatin1Char('.'))}) {
            if (!variants.contains(variant))
                variants << variant;
        }
    }
    return variants;
}

bool hasTime(const QString& format)
{
    return format.contains(QLatin1Char('h'), Qt::CaseInsensitive);
}

constexpr qint64 HalfDayMs = 12LL * 3600 * 1000;

// The moments of the local clock that show a date and time: one, two in the hour repeated as the clocks
// go back, none in the hour skipped as they go forward. Earliest first.
QList<QDateTime> momentsShowing(const QDate& date, const QTime& time)
{
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    QList<int> offsets;
    for (const qint64 probe : {wall - HalfDayMs, wall, wall + HalfDayMs}) {
        const int offset = QDateTime::fromMSecsSinceEpoch(probe).offsetFromUtc();
        if (!offsets.contains(offset))
            offsets << offset;
    }
    QList<QDateTime> moments;
    for (const int offset : offsets) {
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(wall - offset * 1000LL);
        if (moment.offsetFromUtc() == offset && moment.date() == date && moment.time() == time)
            moments << moment;
    }
    std::sort(moments.begin(), moments.end());
    return moments;
}

/** The clock change nearest a date and time: the wall-clock time it leaves and the one it goes to. */
struct ClockChange
{
    QTime from, to;
};

ClockChange clockChangeNear(const QDate& date, const QTime& time)
{
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const int before = QDateTime::fromMSecsSinceEpoch(wall - HalfDayMs).offsetFromUtc();
    // The first second of the new offset, found by halving the half day after the probe before.
    qint64 low = wall - HalfDayMs;
    qint64 high = wall + HalfDayMs;
    while (high - low > 1000) {
        const qint64 middle = low + (high - low) / 2;
        if (QDateTime::fromMSecsSinceEpoch(middle).offsetFromUtc() == before)
            low = middle;
        else
            high = middle;
    }
    const QDateTime change = QDateTime::fromMSecsSinceEpoch(high);
    const qint64 changeMs = (high / 1000) * 1000;
    return {QDateTime::fromMSecsSinceEpoch(changeMs + before * 1000LL, Qt::UTC).time(),
            QDateTime::fromMSecsSinceEpoch(changeMs + change.offsetFromUtc() * 1000LL, Qt::UTC).time()};
}

QString offsetText(int seconds)
{
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString clockTime(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

/** A date and a time read from text with no offset; invalid ones when the text is none in any form. */
struct WallTime
{
    QDate date;
    QTime time;
};

WallTime readWallTime(const QString& text)
{
    const QLocale locale;
    const QString written = dateTimeFormat();
    const QString shortFormat = locale.dateTimeFormat(QLocale::ShortFormat);
    const QString longFormat = locale.dateTimeFormat(QLocale::LongFormat);
    QStringList formats;
    for (const QString& regional :
         {written, withoutSeconds(written), withSeconds(shortFormat), withoutSeconds(shortFormat)})
        formats << typedVariants(regional);
    formats << longFormat << withoutZone(longFormat) << withoutSeconds(withoutZone(longFormat))
            << QStringLiteral("yyyy-MM-dd HH:mm:ss") << QStringLiteral("yyyy-MM-dd HH:mm")
            << QStringLiteral("yyyy-MM-ddTHH:mm:ss") << QStringLiteral("yyyy-MM-ddTHH:mm");
    for (const QString& format : formats) {
        if (!hasTime(format))
            continue;
        // A time the local clock skips reads as no moment, but its date and time are still read.
        const QDateTime read = locale.toDateTime(text, format);
        QDate date = read.date();
        if (!date.isValid() || !read.time().isValid())
            continue;
        if (!format.contains(QStringLiteral("yyyy")) && date.year() < 2000)
            date = date.addYears(100);
        return {date, read.time()};
    }
    return {};
}

DateTimeReading readAnyForm(const QString& text)
{
    DateTimeReading reading;
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return reading;

    // An offset after the time names one moment, whatever the local clock does then.
    static const QRegularExpression offset(
        QStringLiteral("^(.*\\S)\\s+(?:UTC|GMT)?([+-])([01][0-9]|2[0-3]):?([0-5][0-9])$"));
    if (const QRegularExpressionMatch m = offset.match(trimmed); m.hasMatch()) {
        const WallTime wall = readWallTime(m.captured(1));
        if (!wall.date.isValid())
            return reading;
        const int seconds = (m.captured(3).toInt() * 60 + m.captured(4).toInt()) * 60 *
                            (m.captured(2) == QLatin1String("-") ? -1 : 1);
        reading.kind = DateTimeReading::Kind::Moment;
        reading.moment = QDateTime(wall.date, wall.time, Qt::OffsetFromUTC, seconds).toLocalTime();
        return reading;
    }

    if (const WallTime wall = readWallTime(trimmed); wall.date.isValid()) {
        const QList<QDateTime> moments = momentsShowing(wall.date, wall.time);
        reading.date = wall.date;
        reading.time = wall.time;
        if (moments.isEmpty()) {
            reading.kind = DateTimeReading::Kind::Skipped;
        } else {
            reading.kind =
                moments.size() == 1 ? DateTimeReading::Kind::Moment : DateTimeReading::Kind::Repeated;
            reading.moment = moments.first();
            reading.later = moments.size() > 1 ? moments.last() : QDateTime();
        }
        return reading;
    }
    // The stored form and ISO 8601 with an offset written on; a date alone would read as its midnight.
    if (!trimmed.contains(QLatin1Char(':')))
        return reading;
    QDateTime moment = db::fromStoredDateTime(trimmed);
    if (!moment.isValid())
        moment = QDateTime::fromString(trimmed, Qt::ISODate).toLocalTime();
    if (moment.isValid()) {
        reading.kind = DateTimeReading::Kind::Moment;
        reading.moment = moment;
    }
    return reading;
}

} // namespace

QString dateTimeFormat()
{
    return withSeconds(withFullYear(QLocale().dateTimeFormat(QLocale::ShortFormat)));
}

QString formatDateTime(const QDateTime& moment)
{
    QString text = QLocale().toString(moment, dateTimeFormat());
    if (moment.timeSpec() != Qt::LocalTime || momentsShowing(moment.date(), moment.time()).size() < 2)
        return text;
    return text + QLatin1Char(' ') + offsetText(moment.offsetFromUtc());
}

DateTimeReading readDateTimeText(const QString& text)
{
    // A record keeps a four-digit year, so a moment outside it is no date and time to the program.
    DateTimeReading reading = readAnyForm(text);
    const int year =
        reading.kind == DateTimeReading::Kind::Moment || reading.kind == DateTimeReading::Kind::Repeated
            ? reading.moment.date().year()
            : reading.date.year();
    if (reading.kind != DateTimeReading::Kind::NotDateTime && (year < 1 || year > 9999))
        return DateTimeReading();
    return reading;
}

QDateTime readDateTime(const QString& text)
{
    const DateTimeReading reading = readDateTimeText(text);
    return reading.kind == DateTimeReading::Kind::Skipped ? QDateTime() : reading.moment;
}

QString dateTimeProblem(const DateTimeReading& reading, const QString& text)
{
    if (reading.kind != DateTimeReading::Kind::Skipped)
        return QCoreApplication::translate("DateTimeText", "\"%1\" is not a date and time.").arg(text);
    const ClockChange change = clockChangeNear(reading.date, reading.time);
    return QCoreApplication::translate("DateTimeText",
                                       "\"%1\" is not on the clock: at %2 on %3 the clocks go forward to %4, "
                                       "so the times from %2 to %4 do not come that day.")
        .arg(text, clockTime(change.from), QLocale().toString(reading.date, QLocale::ShortFormat),
             clockTime(change.to));
}

QString repeatedTimeNote(const DateTimeReading& reading, const QDateTime& chosen)
{
    const ClockChange change = clockChangeNear(reading.date, reading.time);
    const bool first = chosen == reading.moment;
    const QDateTime other = first ? reading.later : reading.moment;
    const QString bare = QLocale().toString(chosen, dateTimeFormat());
    const char* note =
        first ? QT_TRANSLATE_NOOP("DateTimeText",
                                  "%1 comes twice that day: at %2 the clocks go back to %3. It is "
                                  "taken as the first time, %4; type %5 to mean the second.")
              : QT_TRANSLATE_NOOP("DateTimeText",
                                  "%1 comes twice that day: at %2 the clocks go back to %3. It is "
                                  "taken as the second time, %4; type %5 to mean the first.");
    return QCoreApplication::translate("DateTimeText", note)
        .arg(bare, clockTime(change.from), clockTime(change.to), formatDateTime(chosen),
             formatDateTime(other));
}

} // namespace tk
