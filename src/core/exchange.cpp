/*
 * Reads finished time records of a date range and turns records into CSV, JSON or iCalendar bytes.
 * forEachRecord hands its callback one checked record at a time, and RecordWriter formats a record
 * into a buffer that goes to the device in large pieces. The opening text is buffered on
 * construction and the closing text in finish, so output is complete only after finish has run. A
 * failed device write is remembered and reported by finish, not by write.
 */
#include "core/exchange.h"

#include "storage/database.h"
#include "storage/datetimes.h"

#include <QSqlError>
#include <QSqlQuery>

namespace exchange {

namespace {

// A threshold rather than a limit: the record that crosses it is still buffered whole, which is
// why the constructor reserves twice as much.
constexpr qsizetype kFlushSize = 1 << 16;

// Fills from the right with leading zeros, so 7 at width 2 gives "07". The value must not be
// negative and width at most 20; digits beyond the width are dropped.
void appendDigits(QByteArray& out, qint64 value, int width)
{
    char digits[20];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

// The civil date of a count of days since 1970-01-01 (proleptic Gregorian), without a time zone lookup.
void civilFromDays(qint64 days, int* year, int* month, int* day)
{
    // Counts from 1 March of year 0, so that a leap day falls at the end of its year. Day 0
    // becomes 719468: era 4, yearOfEra 369, dayOfYear 306, mp 10, which gives 1 January 1970.
    days += 719468;
    // Division truncates toward zero, so negative counts are shifted first to round down; dayOfEra
    // then stays within 0 to 146096.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0; January and February come out as 10 and 11 and belong to the
    // next calendar year, hence the 1 added below.
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    *day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    *month = int(mp < 10 ? mp + 3 : mp - 9);
    *year = int(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

// Seconds since the epoch as the wall clock reads them: "yyyy-MM-ddTHH:mm:ss", or "yyyyMMddTHHmmss" basic.
void appendWallClock(QByteArray& out, qint64 secs, bool basic)
{
    qint64 days = secs / 86400;
    qint64 rest = secs % 86400;
    // Moments before 1970 leave a negative remainder: -1 second becomes day -1 with 86399 seconds,
    // 1969-12-31T23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days, &year, &month, &day);
    appendDigits(out, year, 4);
    if (!basic)
        out += '-';
    appendDigits(out, month, 2);
    if (!basic)
        out += '-';
    appendDigits(out, day, 2);
    out += 'T';
    appendDigits(out, rest / 3600, 2);
    if (!basic)
        out += ':';
    appendDigits(out, rest / 60 % 60, 2);
    if (!basic)
        out += ':';
    appendDigits(out, rest % 60, 2);
}

// Adding the offset to the UTC seconds yields the local clock reading. The sign is written apart
// because appendDigits takes no negative value: -12600 seconds gives 210 minutes and "-03:30".
void appendIso(QByteArray& out, const QDateTime& moment)
{
    const int offset = moment.offsetFromUtc();
    appendWallClock(out, moment.toSecsSinceEpoch() + offset, false);
    const int minutes = offset < 0 ? -offset / 60 : offset / 60;
    out += offset < 0 ? '-' : '+';
    appendDigits(out, minutes / 60, 2);
    out += ':';
    appendDigits(out, minutes % 60, 2);
}

void appendUtcBasic(QByteArray& out, const QDateTime& moment)
{
    appendWallClock(out, moment.toSecsSinceEpoch(), true);
    out += 'Z';
}

// Works on UTF-8 bytes; those of multi-byte characters pass through unchanged.
void appendJsonString(QByteArray& out, const QString& text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would be escaped as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Gives -1 as soon as a character is not an ASCII digit. The caller must make sure that pos +
// count lies within the text.
int digitsOf(const QString& text, qsizetype pos, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(pos + i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The stored form read as the wall clock with its own offset: no time zone lookup, which for a million
// records would cost more than all the rest.
QDateTime storedMoment(const QString& text)
{
    // Accepts the 25-character layout "2026-03-02 09:00:00+01:00"; text of another shape, or with
    // impossible numbers, goes to db::fromStoredDateTime below.
    if (text.size() == 25 && text.at(10) == u' ' && (text.at(19) == u'+' || text.at(19) == u'-') &&
        text.at(22) == u':') {
        const int year = digitsOf(text, 0, 4);
        const int month = digitsOf(text, 5, 2);
        const int day = digitsOf(text, 8, 2);
        const int hour = digitsOf(text, 11, 2);
        const int minute = digitsOf(text, 14, 2);
        const int second = digitsOf(text, 17, 2);
        const int offsetHours = digitsOf(text, 20, 2);
        const int offsetMinutes = digitsOf(text, 23, 2);
        if (year >= 0 && month >= 0 && day >= 0 && hour >= 0 && minute >= 0 && second >= 0 &&
            offsetHours >= 0 && offsetMinutes >= 0 && QDate::isValid(year, month, day) &&
            QTime::isValid(hour, minute, second)) {
            // The sign applies to hours and minutes together: "-03:30" is -12600 seconds.
            const int offset = (text.at(19) == u'-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
            return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::OffsetFromUTC, offset);
        }
    }
    return db::fromStoredDateTime(text);
}

QString entryText(const Record& record)
{
    return record.jobId + QStringLiteral(" : ") + record.jobName;
}

} // namespace

std::optional<Format> formatNamed(const QString& name)
{
    const QString lower = name.trimmed().toLower();
    if (lower == QLatin1String("csv"))
        return Format::Csv;
    if (lower == QLatin1String("json"))
        return Format::Json;
    if (lower == QLatin1String("ics") || lower == QLatin1String("ical") ||
        lower == QLatin1String("icalendar"))
        return Format::ICalendar;
    return std::nullopt;
}

QString isoText(const QDateTime& moment)
{
    if (!moment.isValid())
        return QString();
    QByteArray out;
    appendIso(out, moment);
    return QString::fromLatin1(out);
}

// Returns an invalid QDateTime for text it cannot read. Text without an offset is taken as local
// time; a moment with an offset or "Z" is converted to local time.
QDateTime parseIsoMoment(const QString& text)
{
    QString iso = text.trimmed();
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    // A blank before the offset, as in the stored form "2026-03-02 09:00:00 +01:00", is no part of ISO 8601.
    if (iso.size() > 19 && iso.at(19) == QLatin1Char(' '))
        iso.remove(19, 1);
    // 16 characters are "yyyy-MM-ddTHH:mm". A bare date must be refused here, since Qt would read
    // it as midnight.
    if (iso.size() < 16 || iso.at(10) != QLatin1Char('T'))
        return QDateTime();
    const QDateTime moment = QDateTime::fromString(iso, Qt::ISODate);
    if (!moment.isValid())
        return moment;
    if (moment.timeSpec() == Qt::LocalTime)
        return moment;
    return moment.toLocalTime();
}

// Integer arithmetic rounds to four decimals, 1800 being half the divisor; seconds must not be
// negative. 3780 seconds give 10500, so the fraction 500 shrinks to 5 at width 2 and the padding
// restores its zero: "1.05".
QString hoursText(qint64 seconds)
{
    const qint64 tenThousandths = (seconds * 10000 + 1800) / 3600;
    QString text = QString::number(tenThousandths / 10000);
    qint64 fraction = tenThousandths % 10000;
    if (fraction == 0)
        return text;
    int width = 4;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --width;
    }
    return text + QLatin1Char('.') + QString::number(fraction).rightJustified(width, QLatin1Char('0'));
}

// Both dates are inclusive. False means the query failed, possibly after some records were already
// handed over. Records without an end time are left out by the query.
bool forEachRecord(db::Database& records, const QDate& from, const QDate& to,
                   const std::function<void(const Record&)>& each, QString* error)
{
    QSqlQuery query(records.connection());
    query.setForwardOnly(true);
    // The stored text begins with the local date, so the period is a range of the index on KlokkInTime.
    if (!query.prepare(QStringLiteral(
            "SELECT \"RowKey\", \"JobID\", \"JobName\", \"KlokkInTime\", \"KlokkOutTime\" FROM \"Klokk\" "
            "WHERE \"KlokkInTime\" >= ? AND \"KlokkInTime\" < ? AND \"KlokkOutTime\" IS NOT NULL "
            "ORDER BY unixepoch(\"KlokkInTime\"), \"KlokkInTime\", \"RowKey\""))) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    query.addBindValue(from.toString(Qt::ISODate));
    // The bound is the day after, compared as text: with to at 2026-03-02, a stored "2026-03-02
    // 23:59:59" sorts below "2026-03-03" and is included.
    query.addBindValue(to.addDays(1).toString(Qt::ISODate));
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // One object is reused for all rows, so a callback that keeps a record must copy it.
    Record record;
    while (query.next()) {
        record.rowKey = query.value(0).toLongLong();
        record.jobId = query.value(1).toString();
        record.jobName = query.value(2).toString();
        record.in = storedMoment(query.value(3).toString());
        record.out = storedMoment(query.value(4).toString());
        // Unreadable times and an end before the start are skipped without an error, which keeps
        // durations from being negative for hoursText.
        if (!record.in.isValid() || !record.out.isValid() || record.out < record.in)
            continue;
        each(record);
    }
    // next() also returns false on a read error, so the end of the rows is told from a failure
    // here.
    if (query.lastError().isValid()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    return true;
}

// Quotes a field only when it holds a comma, quote or line break, and doubles inner quotes: a"b
// becomes "a""b".
QByteArray csvField(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    bool quote = false;
    for (const char c : utf8) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    }
    if (!quote)
        return utf8;
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Escapes a text value for iCalendar. Carriage returns are dropped, so a CR LF pair becomes a
// single \n escape.
QByteArray icalText(const QString& text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ';':
            out += "\\;";
            break;
        case ',':
            out += "\\,";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Folds a content line at 75 bytes, not characters, and ends it with CR LF. A plain line of 160
// bytes is split into 75, 74 and 11.
QByteArray icalLine(const QByteArray& line)
{
    QByteArray out;
    qsizetype start = 0;
    int limit = 75;
    while (line.size() - start > limit) {
        qsizetype cut = start + limit;
        // Never between the bytes of one UTF-8 character: continuation bytes are 10xxxxxx.
        while (cut > start && (static_cast<unsigned char>(line.at(cut)) & 0xc0) == 0x80)
            --cut;
        out += line.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        limit = 74; // the blank that starts a continuation line counts
    }
    out += line.mid(start);
    out += "\r\n";
    return out;
}

RecordWriter::RecordWriter(QIODevice& device, Format format) : m_device(device), m_format(format)
{
    m_buffer.reserve(kFlushSize * 2);
    switch (m_format) {
    case Format::Csv:
        m_buffer += "JobID,JobName,Start,End,Hours\r\n";
        break;
    case Format::Json:
        m_buffer += '[';
        break;
    case Format::ICalendar:
        m_buffer += "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//KlokkTime//KlokkTime records//EN\r\n";
        // Taken once, so the events of one export share the same DTSTAMP.
        appendUtcBasic(m_stamp, db::currentDateTime());
        break;
    }
}

// Completes the output if the caller did not, but the result is lost here; call finish to learn of
// a failure. The device must outlive the writer.
RecordWriter::~RecordWriter()
{
    if (!m_finished)
        finish();
}

// Must not be called after finish, because the closing text has already been written by then.
void RecordWriter::write(const Record& record)
{
    const qint64 seconds = record.seconds();
    switch (m_format) {
    case Format::Csv:
        m_buffer += csvField(record.jobId);
        m_buffer += ',';
        m_buffer += csvField(record.jobName);
        m_buffer += ',';
        appendIso(m_buffer, record.in);
        m_buffer += ',';
        appendIso(m_buffer, record.out);
        m_buffer += ',';
        m_buffer += hoursText(seconds).toLatin1();
        m_buffer += "\r\n";
        break;
    case Format::Json:
        // The separator goes before a record, so no comma is left after the last one.
        m_buffer += m_count == 0 ? "\n" : ",\n";
        m_buffer += "{\"jobId\":";
        appendJsonString(m_buffer, record.jobId);
        m_buffer += ",\"jobName\":";
        appendJsonString(m_buffer, record.jobName);
        m_buffer += ",\"start\":\"";
        appendIso(m_buffer, record.in);
        m_buffer += "\",\"end\":\"";
        appendIso(m_buffer, record.out);
        m_buffer += "\",\"hours\":";
        m_buffer += hoursText(seconds).toLatin1();
        m_buffer += '}';
        break;
    case Format::ICalendar: {
        m_buffer += "BEGIN:VEVENT\r\n";
        // Row key and UTC start form the UID, so exporting an unchanged record again gives the
        // same one, while a changed start gives another.
        QByteArray uid = "UID:klokk-" + QByteArray::number(record.rowKey) + '-';
        appendUtcBasic(uid, record.in);
        uid += "@klokktime";
        m_buffer += icalLine(uid);
        m_buffer += "DTSTAMP:" + m_stamp + "\r\n";
        m_buffer += "DTSTART:";
        appendUtcBasic(m_buffer, record.in);
        m_buffer += "\r\nDTEND:";
        appendUtcBasic(m_buffer, record.out);
        m_buffer += "\r\n";
        // Escape first, then fold: escaping lengthens the text, so the line length is known only
        // afterwards.
        m_buffer += icalLine("SUMMARY:" + icalText(entryText(record)));
        m_buffer += "END:VEVENT\r\n";
        break;
    }
    }
    ++m_count;
    flushIfFull();
}

void RecordWriter::flushIfFull()
{
    if (m_buffer.size() < kFlushSize)
        return;
    // A short write counts as a failure. The buffer is emptied regardless, so memory stays
    // bounded, and m_failed is not reset by later successful writes.
    if (m_device.write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
}

bool RecordWriter::finish()
{
    // A repeated call writes nothing and returns the first outcome, which also lets the destructor
    // follow an explicit call.
    if (m_finished)
        return !m_failed;
    m_finished = true;
    switch (m_format) {
    case Format::Csv:
        break;
    case Format::Json:
        // With no records this closes the opening bracket directly, giving "[]".
        m_buffer += m_count == 0 ? "]\n" : "\n]\n";
        break;
    case Format::ICalendar:
        m_buffer += "END:VCALENDAR\r\n";
        break;
    }
    if (m_device.write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

} // namespace exchange
