/*
 * Converts moments to and from the text form used in storage, and supplies the storage layer's
 * current time. Writing builds the text digit by digit from local time; reading checks the text at
 * fixed positions and returns an invalid QDateTime at the first mismatch. The clock is a single
 * process-wide function that setClock() replaces and currentDateTime() calls.
 */
#include "storage/datetimes.h"

namespace db {

namespace {

std::function<QDateTime()>& clockFunction()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// Fills the digits from the right and pads with zeros: 7 at width 2 gives "07". The value must not
// be negative, the width must not exceed the 8 places of the buffer, and digits beyond the width
// are dropped.
void appendNumber(QString& out, int value, int width)
{
    QChar digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

// Reads `count` digits at `pos`; -1 when one of them is not a digit.
int readNumber(QStringView text, qsizetype pos, int count)
{
    // Text that is too short also gives -1, so callers can test the result instead of the length.
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

QString toStoredDateTime(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    const QDateTime local = moment.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    QString out;
    out.reserve(25);
    appendNumber(out, date.year(), 4);
    out += u'-';
    appendNumber(out, date.month(), 2);
    out += u'-';
    appendNumber(out, date.day(), 2);
    out += u' ';
    appendNumber(out, time.hour(), 2);
    out += u':';
    appendNumber(out, time.minute(), 2);
    out += u':';
    appendNumber(out, time.second(), 2);
    // The sign is written before the absolute value is taken: -12600 seconds is -210 minutes,
    // which gives '-', then 03 and 30.
    int offset = local.offsetFromUtc() / 60;
    out += offset < 0 ? u'-' : u'+';
    offset = qAbs(offset);
    appendNumber(out, offset / 60, 2);
    out += u':';
    appendNumber(out, offset % 60, 2);
    return out;
}

QDateTime fromStoredDateTime(const QString& input)
{
    const QStringView text = QStringView(input).trimmed();
    const int year = readNumber(text, 0, 4);
    const int month = readNumber(text, 5, 2);
    const int day = readNumber(text, 8, 2);
    // The numbers are tested first: a day that could be read proves at least 10 characters, so
    // indexes 4 and 7 exist.
    if (year < 0 || month < 0 || day < 0 || text[4] != u'-' || text[7] != u'-')
        return {};
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    if (text.size() == 10)
        return QDateTime(date, QTime(0, 0));
    if (text.size() < 19 || (text[10] != u' ' && text[10] != u'T') || text[13] != u':' || text[16] != u':')
        return {};
    const int hour = readNumber(text, 11, 2);
    const int minute = readNumber(text, 14, 2);
    const int second = readNumber(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0)
        return {};
    QTime time(hour, minute, second);
    if (!time.isValid())
        return {};
    qsizetype pos = 19;
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        int millis = 0;
        int digits = 0;
        while (pos < text.size() && text[pos].isDigit()) {
            if (digits < 3) {
                millis = millis * 10 + (text[pos].unicode() - u'0');
                ++digits;
            }
            ++pos;
        }
        // Scales short fractions to milliseconds: ".5" reads as 5 with one digit and becomes 500.
        // Digits after the third are skipped, not rounded.
        while (digits++ < 3)
            millis *= 10;
        time = time.addMSecs(millis);
    }
    if (pos == text.size())
        return QDateTime(date, time);
    int offsetSeconds = 0;
    if (text[pos] == u'Z' && pos + 1 == text.size()) {
        offsetSeconds = 0;
    } else if ((text[pos] == u'+' || text[pos] == u'-') && pos + 6 == text.size() && text[pos + 3] == u':') {
        const int hours = readNumber(text, pos + 1, 2);
        const int minutes = readNumber(text, pos + 4, 2);
        if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59)
            return {};
        offsetSeconds = (hours * 60 + minutes) * 60 * (text[pos] == u'-' ? -1 : 1);
    } else {
        return {};
    }
    // The seconds since the epoch are computed by hand: much faster than going through a time zone.
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    // The offset is subtracted to reach UTC. For 1970-01-02 01:00:00+01:00, 86400 - 3600 gives
    // 82800 seconds; adding the 3600000 ms of the time of day gives 86400000 ms, midnight UTC.
    const qint64 msecs = (days * 86400 - offsetSeconds) * 1000 + time.msecsSinceStartOfDay();
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

QVariant toStoredValue(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        // An invalid moment becomes a null value rather than an empty text.
        return moment.isValid() ? QVariant(toStoredDateTime(moment)) : QVariant();
    }
    return value;
}

void setClock(std::function<QDateTime()> clock)
{
    clockFunction() = std::move(clock);
}

QDateTime currentDateTime()
{
    const auto& clock = clockFunction();
    return clock ? clock() : QDateTime::currentDateTime();
}

} // namespace db
