/*
 * Turns the text of a Timewarrior export, a CSV table or an iCalendar file into entries of a job
 * with start and end in UTC seconds. Each reader splits its format into intervals, rows or events,
 * remembers the line each began on, and passes what it read to one shared check. That check
 * appends either an entry or a problem, so one bad item does not lose the others. Problems with a
 * file's basic shape, such as a wrong beginning or missing headings, end the reading early.
 * Nothing is stored here: the caller gets both lists.
 */
#include "core/recordimport.h"

#include "core/exchange.h"
#include "core/jobtext.h"
#include "storage/database.h"
#include "storage/datetimes.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>

namespace exchange {

namespace {

// The count n picks the plural form of a translation; -1 means the text has none.
QString tr(const char* text, const char* comment = nullptr, int n = -1)
{
    return QCoreApplication::translate("exchange", text, comment, n);
}

// Counts the days from 1970-01-01 in the Gregorian calendar by arithmetic alone. The year is taken
// to begin in March, so that a leap day is its last day and does not shift the months. For
// 1970-01-01 the year becomes 1969, in era 4 as year 369 and day 306; 4 * 146097 + 135080 - 719468
// gives 0.
qint64 daysFromCivil(int year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    // Integer division rounds toward zero; taking off 399 first makes negative years round down,
    // so yearOfEra stays from 0 to 399.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Reads exactly count digits, or gives -1 when the text is too short or holds anything else. Signs
// and blanks are therefore refused, which a general number conversion might let through: "07"
// gives 7, "7Z" gives -1.
int digitsAt(QByteArrayView text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text.at(pos + i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The outcome of parseBasic. The other fields mean something only when valid is set, since a text
// may fail after its date was already filled in.
struct BasicTime
{
    QDate date;
    QTime time;
    bool utc = false;
    bool dateOnly = false;
    bool valid = false;
};

// "yyyymmddThhmmss" with an optional "Z", or a date alone "yyyymmdd".
BasicTime parseBasic(QByteArrayView text)
{
    BasicTime parsed;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 4, 2);
    const int day = digitsAt(text, 6, 2);
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return parsed;
    parsed.date = QDate(year, month, day);
    // Eight characters are a date alone; the callers decide whether that will do, and the time
    // stays null.
    if (text.size() == 8) {
        parsed.dateOnly = true;
        parsed.valid = true;
        return parsed;
    }
    if (text.size() < 15 || text.at(8) != 'T')
        return parsed;
    const int hour = digitsAt(text, 9, 2);
    const int minute = digitsAt(text, 11, 2);
    const int second = digitsAt(text, 13, 2);
    // QTime accepts seconds from 0 to 59, so a leap second written as 60 makes the text invalid.
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return parsed;
    parsed.time = QTime(hour, minute, second);
    if (text.size() == 16 && text.at(15) == 'Z')
        parsed.utc = true;
    else if (text.size() != 15)
        return parsed;
    // Reached only with exactly 15 characters, or 16 ending in "Z". Any other tail, such as an
    // offset, has returned above with valid still false.
    parsed.valid = true;
    return parsed;
}

// Works on plain numbers without a time zone: 1970-01-02 at 00:01:00 gives 1 * 86400 + 60 = 86460.
qint64 utcSeconds(const QDate& date, const QTime& time)
{
    return daysFromCivil(date.year(), date.month(), date.day()) * 86400 + time.msecsSinceStartOfDay() / 1000;
}

// Quotes a value from the file for a message, cut to its first 40 characters so that a broken file
// cannot fill the message with its content.
QString shownValue(const QString& value)
{
    return QStringLiteral("\"") + (value.size() > 40 ? value.left(40) + QStringLiteral("...") : value) +
           QStringLiteral("\"");
}

// Checks an entry's times and adds it, or the problem with it, to the parse.
void addEntry(ParsedFile& parsed, ImportEntry entry, bool hasEnd)
{
    if (entry.jobId.isEmpty() && entry.jobName.isEmpty()) {
        parsed.problems.append({entry.line, tr("has no job")});
        return;
    }
    // Must come before the comparison of the times, because the end holds no real moment when
    // there is none.
    if (!hasEnd) {
        parsed.problems.append({entry.line, tr("is open-ended: it has no end")});
        return;
    }
    // Equal times pass, so an entry of zero length is kept.
    if (entry.end < entry.start) {
        parsed.problems.append({entry.line, tr("ends before it starts")});
        return;
    }
    // Job texts taken straight from tags or CSV fields are cut here; for those already cut by
    // splitEntryText this changes nothing.
    entry.jobId = FitJobPart(entry.jobId);
    entry.jobName = FitJobPart(entry.jobName);
    parsed.entries.append(entry);
}

// ---- Timewarrior -------------------------------------------------------------------------------------

void readTimewarriorInterval(ParsedFile& parsed, const QJsonObject& interval, int line)
{
    ImportEntry entry;
    entry.line = line;
    const QJsonValue start = interval.value(QLatin1String("start"));
    if (!start.isString()) {
        parsed.problems.append({line, tr("has no start")});
        return;
    }
    const QByteArray startText = start.toString().toLatin1();
    const BasicTime begin = parseBasic(startText);
    // Only a full time ending in "Z" is accepted. A local time or a date alone is reported and not
    // guessed at.
    if (!begin.valid || !begin.utc) {
        parsed.problems.append(
            {line, tr("has a start that is no time: %1").arg(shownValue(start.toString()))});
        return;
    }
    entry.start = utcSeconds(begin.date, begin.time);
    const QJsonValue end = interval.value(QLatin1String("end"));
    // A missing end marks an interval still running, which addEntry reports as open-ended. An end
    // that is there but is null, a number or unreadable is a different problem and is named here.
    if (!end.isUndefined()) {
        const BasicTime finish = parseBasic(end.toString().toLatin1());
        if (!end.isString() || !finish.valid || !finish.utc) {
            parsed.problems.append(
                {line, tr("has an end that is no time: %1").arg(shownValue(end.toString()))});
            return;
        }
        entry.end = utcSeconds(finish.date, finish.time);
    }
    // Tags that are blank or not texts are passed over, so they count neither as the job nor
    // towards the number of tags.
    QStringList tags;
    for (const QJsonValue& tag : interval.value(QLatin1String("tags")).toArray()) {
        if (tag.isString() && !tag.toString().trimmed().isEmpty())
            tags << tag.toString().trimmed();
    }
    if (tags.isEmpty()) {
        parsed.problems.append({line, tr("has no tags, so no job")});
        return;
    }
    if (tags.size() == 1) {
        // A lone tag "12:Design" gives both parts. A lone tag "Design" becomes identifier and
        // description alike, and an annotation, when there is one, then replaces the description.
        splitEntryText(tags.first(), &entry.jobId, &entry.jobName);
        const QString annotation = interval.value(QLatin1String("annotation")).toString().trimmed();
        if (!tags.first().contains(QLatin1Char(':')) && !annotation.isEmpty())
            entry.jobName = annotation;
    } else {
        // The first tag is the identifier and the others form the description: "acme", "web",
        // "fix" give "acme" and "web fix". The identifier has to be taken out first, since the
        // join uses what is left. An annotation is not used here.
        entry.jobId = tags.takeFirst();
        entry.jobName = tags.join(QLatin1Char(' '));
    }
    addEntry(parsed, entry, !end.isUndefined());
}

// ---- CSV ---------------------------------------------------------------------------------------------

struct CsvRow
{
    // The line the row begins on, which differs from its number among the rows when quoted fields
    // hold line breaks or blank lines were dropped.
    int line = 0;
    QStringList fields;
};

// Splits RFC 4180 text into rows; a quote left open is a problem at the line its field began on.
QList<CsvRow> csvRows(const QByteArray& text, char separator, QList<ImportProblem>* problems)
{
    QList<CsvRow> rows;
    CsvRow row;
    QByteArray field;
    int line = 1;
    row.line = 1;
    bool quoted = false;
    // Stays set until the field ends, so that a quote after an empty quoted stretch does not open
    // a second one.
    bool wasQuoted = false;
    int quoteLine = 0;
    // Skips a UTF-8 byte order mark; otherwise a quoted first heading would not begin with its
    // quote and would be read as plain text.
    qsizetype i = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto endField = [&] {
        row.fields << QString::fromUtf8(field);
        field.clear();
        wasQuoted = false;
    };
    const auto endRow = [&] {
        endField();
        // An empty line is a single empty field and is dropped. A line of separators alone has
        // several fields and stays a row.
        const bool blank = row.fields.size() == 1 && row.fields.first().isEmpty();
        if (!blank)
            rows.append(row);
        row = CsvRow();
    };
    for (; i < text.size(); ++i) {
        const char c = text.at(i);
        if (quoted) {
            if (c == '"') {
                // Two quotes inside a quoted field stand for one, so the second is skipped; a
                // single quote ends the quoted part.
                if (i + 1 < text.size() && text.at(i + 1) == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Line breaks inside quotes belong to the field but still count, or every later
                // problem would name too low a line.
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at its very beginning; in a"b it is an ordinary
        // character.
        if (c == '"' && field.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            quoteLine = line;
        } else if (c == separator) {
            endField();
        } else if (c == '\r') {
            // A line break is CRLF or LF alone.
        } else if (c == '\n') {
            endRow();
            ++line;
            // Set after endRow, which has just replaced the row with a fresh one whose line is 0.
            row.line = line;
        } else {
            field += c;
        }
    }
    // The unfinished row is discarded, since the open quote may have swallowed everything after
    // it. The rows completed before it are still returned.
    if (quoted) {
        problems->append({quoteLine, tr("has a quote that is never closed")});
        return rows;
    }
    // The last row need not end in a line break.
    if (!field.isEmpty() || !row.fields.isEmpty())
        endRow();
    return rows;
}

// Reduces a heading to its letters and digits in lower case, so "Job ID", "job_id" and "JobID" all
// give "jobid".
QString headingKey(const QString& heading)
{
    QString key;
    for (const QChar c : heading) {
        if (c.isLetterOrNumber())
            key += c.toLower();
    }
    return key;
}

enum class Column { JobId, JobName, Job, Start, End };

// Accepts the headings of several kinds of export. The keys of the table must be written as
// headingKey makes them, or they are never found.
std::optional<Column> columnOf(const QString& heading)
{
    static const QHash<QString, Column> known{
        {QStringLiteral("jobid"), Column::JobId},      {QStringLiteral("id"), Column::JobId},
        {QStringLiteral("project"), Column::JobId},    {QStringLiteral("jobname"), Column::JobName},
        {QStringLiteral("name"), Column::JobName},     {QStringLiteral("description"), Column::JobName},
        {QStringLiteral("activity"), Column::JobName}, {QStringLiteral("job"), Column::Job},
        {QStringLiteral("task"), Column::Job},         {QStringLiteral("summary"), Column::Job},
        {QStringLiteral("start"), Column::Start},      {QStringLiteral("starttime"), Column::Start},
        {QStringLiteral("begin"), Column::Start},      {QStringLiteral("from"), Column::Start},
        {QStringLiteral("in"), Column::Start},         {QStringLiteral("klokkintime"), Column::Start},
        {QStringLiteral("end"), Column::End},          {QStringLiteral("endtime"), Column::End},
        {QStringLiteral("stop"), Column::End},         {QStringLiteral("to"), Column::End},
        {QStringLiteral("out"), Column::End},          {QStringLiteral("klokkouttime"), Column::End},
    };
    const auto found = known.constFind(headingKey(heading));
    if (found == known.constEnd())
        return std::nullopt;
    return *found;
}

// ---- iCalendar ---------------------------------------------------------------------------------------

struct ContentLine
{
    int line = 0;
    QByteArray name;
    QHash<QByteArray, QByteArray> params;
    QByteArray value;
};

QList<ContentLine> contentLines(const QByteArray& text)
{
    QList<ContentLine> lines;
    QByteArray logical;
    int logicalLine = 0;
    int number = 0;
    // Takes the collected logical line apart and empties it. Being empty, it makes a further call
    // do nothing, as happens on blank lines and before the first line.
    const auto finish = [&] {
        if (logical.isEmpty())
            return;
        ContentLine content;
        content.line = logicalLine;
        // The value begins at the first colon outside a quoted parameter value.
        qsizetype colon = -1;
        bool inQuotes = false;
        for (qsizetype i = 0; i < logical.size(); ++i) {
            if (logical.at(i) == '"')
                inQuotes = !inQuotes;
            else if (logical.at(i) == ':' && !inQuotes) {
                colon = i;
                break;
            }
        }
        const QByteArray head = colon < 0 ? logical : logical.left(colon);
        content.value = colon < 0 ? QByteArray() : logical.mid(colon + 1);
        const QList<QByteArray> parts = head.split(';');
        content.name = parts.first().trimmed().toUpper();
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const qsizetype equals = parts.at(i).indexOf('=');
            QByteArray value = parts.at(i).mid(equals + 1);
            // Quotes around a parameter value are not part of it: TZID="Europe/Oslo" must give the
            // bare name for the zone to be found.
            if (value.startsWith('"') && value.endsWith('"') && value.size() >= 2)
                value = value.mid(1, value.size() - 2);
            content.params.insert(parts.at(i).left(equals).trimmed().toUpper(), value);
        }
        lines.append(content);
        logical.clear();
    };
    for (const QByteArray& raw : text.split('\n')) {
        ++number;
        QByteArray physical = raw;
        if (physical.endsWith('\r'))
            physical.chop(1);
        // A line that begins with a blank or tab continues the one before, and only that one
        // character is dropped. Joining bytes rather than decoded text mends a UTF-8 character
        // that the folding cut in two.
        if (!physical.isEmpty() && (physical.at(0) == ' ' || physical.at(0) == '\t')) {
            logical += physical.mid(1);
            continue;
        }
        // Only a line that is no continuation shows that the one before it is complete, so that
        // one is finished here and the last one after the loop.
        finish();
        logical = physical;
        logicalLine = number;
    }
    finish();
    return lines;
}

// A backslash gives the character after it, or a line break for n and N; one at the very end is
// kept as it is. Decoding waits until the bytes are complete.
QString icalUnescape(const QByteArray& value)
{
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value.at(++i);
            out += (next == 'n' || next == 'N') ? '\n' : next;
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

// An iCalendar DURATION ("PT1H30M", "P1DT2H", "P2W") in seconds; nullopt when it is none.
std::optional<qint64> icalDuration(QByteArrayView text)
{
    qsizetype i = 0;
    int sign = 1;
    if (i < text.size() && (text.at(i) == '+' || text.at(i) == '-'))
        sign = text.at(i++) == '-' ? -1 : 1;
    if (i >= text.size() || text.at(i++) != 'P')
        return std::nullopt;
    qint64 total = 0;
    // Set by "T" and never cleared: weeks and days count only before it, hours, minutes and
    // seconds only after it. So "PT5M" is five minutes, while "P5M" is refused.
    bool inTime = false;
    bool any = false;
    while (i < text.size()) {
        if (text.at(i) == 'T') {
            inTime = true;
            ++i;
            continue;
        }
        qint64 number = 0;
        qsizetype digits = 0;
        // At most nine digits are read, which keeps each product within 64 bits. A tenth digit is
        // then taken for the unit and refused.
        while (i < text.size() && text.at(i) >= '0' && text.at(i) <= '9' && digits < 9) {
            number = number * 10 + (text.at(i++) - '0');
            ++digits;
        }
        if (digits == 0 || i >= text.size())
            return std::nullopt;
        const char unit = text.at(i++);
        if (!inTime && unit == 'W')
            total += number * 7 * 86400;
        else if (!inTime && unit == 'D')
            total += number * 86400;
        else if (inTime && unit == 'H')
            total += number * 3600;
        else if (inTime && unit == 'M')
            total += number * 60;
        else if (inTime && unit == 'S')
            total += number;
        else
            return std::nullopt;
        // Refuses "P" and "PT", which name no amount. "PT1H30M" passes with 3600 + 1800 = 5400.
        any = true;
    }
    if (!any)
        return std::nullopt;
    return sign * total;
}

// A DTSTART or DTEND in UTC seconds: "Z" is UTC, a TZID names the zone, neither is the local clock.
std::optional<qint64> icalMoment(const ContentLine& content, QString* problem)
{
    // An event marked as a date, or whose value is a date alone as checked below, has no hours
    // that could be imported, so it is reported instead of becoming whole days.
    if (content.params.value("VALUE").toUpper() == "DATE") {
        *problem = tr("lasts whole days, not a stretch of time");
        return std::nullopt;
    }
    const QByteArray value = content.value.trimmed();
    const BasicTime parsed = parseBasic(value);
    if (!parsed.valid) {
        *problem = tr("has a %1 that is no time: %2")
                       .arg(QString::fromLatin1(content.name), shownValue(QString::fromUtf8(value)));
        return std::nullopt;
    }
    if (parsed.dateOnly) {
        *problem = tr("lasts whole days, not a stretch of time");
        return std::nullopt;
    }
    // Tested before the zone, so a "Z" wins over a TZID given beside it.
    if (parsed.utc)
        return utcSeconds(parsed.date, parsed.time);
    const QByteArray zoneId = content.params.value("TZID");
    if (!zoneId.isEmpty()) {
        const QTimeZone zone(zoneId);
        // An unknown zone is a problem of the event; falling back to the local clock would
        // silently shift its hours.
        if (!zone.isValid()) {
            *problem = tr("names a time zone this computer does not know: %1")
                           .arg(shownValue(QString::fromUtf8(zoneId)));
            return std::nullopt;
        }
        return QDateTime(parsed.date, parsed.time, zone).toSecsSinceEpoch();
    }
    return QDateTime(parsed.date, parsed.time).toSecsSinceEpoch();
}

} // namespace

std::optional<ImportFormat> importFormatNamed(const QString& name)
{
    const QString lower = name.trimmed().toLower();
    if (lower == QLatin1String("timewarrior") || lower == QLatin1String("timew"))
        return ImportFormat::Timewarrior;
    if (lower == QLatin1String("csv"))
        return ImportFormat::Csv;
    if (lower == QLatin1String("ics") || lower == QLatin1String("ical") ||
        lower == QLatin1String("icalendar"))
        return ImportFormat::ICalendar;
    return std::nullopt;
}

void splitEntryText(const QString& text, QString* id, QString* name)
{
    // The first colon splits the text unless it comes first: "12: Design" gives "12" and "Design",
    // while ":x" and "Design" become both parts whole. "12:" leaves the description empty. Only
    // the first colon counts, so a description may hold others.
    const QString trimmed = text.trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon >= 1) {
        *id = FitJobPart(trimmed.left(colon).trimmed());
        *name = FitJobPart(trimmed.mid(colon + 1).trimmed());
    } else {
        *id = FitJobPart(trimmed);
        *name = FitJobPart(trimmed);
    }
}

ParsedFile parseImport(const QByteArray& text, ImportFormat format)
{
    switch (format) {
    case ImportFormat::Timewarrior:
        return parseTimewarrior(text);
    case ImportFormat::Csv:
        return parseCsv(text);
    case ImportFormat::ICalendar:
        return parseICalendar(text);
    }
    // Reached only for a value outside the enumeration.
    return {};
}

ParsedFile parseTimewarrior(const QByteArray& text)
{
    ParsedFile parsed;
    int line = 1;
    qsizetype i = 0;
    const qsizetype size = text.size();
    // Moves past white space between elements and keeps the line count right, which the problems
    // are named by.
    const auto skipBlanks = [&] {
        while (i < size &&
               (text.at(i) == ' ' || text.at(i) == '\t' || text.at(i) == '\r' || text.at(i) == '\n')) {
            if (text.at(i) == '\n')
                ++line;
            ++i;
        }
    };
    skipBlanks();
    if (i >= size || text.at(i) != '[') {
        parsed.problems.append({line, tr("is not a Timewarrior export: it does not begin with \"[\"")});
        return parsed;
    }
    ++i;
    // Each element of the array is read on its own, so that a bad one is named by its line and the
    // others still count.
    for (;;) {
        skipBlanks();
        if (i >= size) {
            parsed.problems.append({line, tr("ends before the closing \"]\"")});
            return parsed;
        }
        if (text.at(i) == ']')
            break;
        // Commas are merely skipped, so a trailing or doubled one is not reported.
        if (text.at(i) == ',') {
            ++i;
            continue;
        }
        // Remembered now, because the scan below moves line on through an element that spans
        // several.
        const int elementLine = line;
        const qsizetype begin = i;
        // Brackets are counted only outside strings, so the comma and brackets in
        // {"tags":["a],b"]} do not end the element early.
        int depth = 0;
        bool inString = false;
        for (; i < size; ++i) {
            const char c = text.at(i);
            if (c == '\n')
                ++line;
            if (inString) {
                // Steps over the escaped character, so that \" does not end the string.
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
                continue;
            }
            if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    break;
                // The bracket that brings the depth back to 0 belongs to the element, so the
                // position moves past it before the element is cut out.
                if (--depth == 0) {
                    ++i;
                    break;
                }
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        QJsonParseError error;
        const QJsonDocument element = QJsonDocument::fromJson(text.mid(begin, i - begin), &error);
        if (error.error != QJsonParseError::NoError || !element.isObject()) {
            parsed.problems.append({elementLine, tr("is not an interval of a Timewarrior export")});
            continue;
        }
        readTimewarriorInterval(parsed, element.object(), elementLine);
    }
    ++i;
    skipBlanks();
    if (i < size)
        parsed.problems.append({line, tr("has text after the closing \"]\"")});
    return parsed;
}

ParsedFile parseCsv(const QByteArray& text)
{
    ParsedFile parsed;
    const qsizetype firstBreak = text.indexOf('\n');
    const QByteArray firstLine = text.left(firstBreak < 0 ? text.size() : firstBreak);
    // Spreadsheets in many European locales write a semicolon between fields.
    const char separator = !firstLine.contains(',') && firstLine.contains(';') ? ';' : ',';
    const QList<CsvRow> rows = csvRows(text, separator, &parsed.problems);
    if (rows.isEmpty()) {
        // With no rows but a problem already noted, an unclosed quote swallowed the heading, and a
        // second message would only hide the cause.
        if (parsed.problems.isEmpty())
            parsed.problems.append({1, tr("has no heading line")});
        return parsed;
    }
    QHash<Column, int> columns;
    for (int c = 0; c < rows.first().fields.size(); ++c) {
        const std::optional<Column> column = columnOf(rows.first().fields.at(c));
        // When two headings mean the same column, the leftmost is used.
        if (column && !columns.contains(*column))
            columns.insert(*column, c);
    }
    const bool hasJob =
        columns.contains(Column::JobId) || columns.contains(Column::Job) || columns.contains(Column::JobName);
    if (!columns.contains(Column::Start) || !columns.contains(Column::End) || !hasJob) {
        parsed.problems.append(
            {rows.first().line, tr("has no heading of the columns needed: a job (\"JobID\", \"JobName\" or "
                                   "\"Job\"), \"Start\" and \"End\"")});
        return parsed;
    }
    const auto field = [&](const CsvRow& row, Column column) {
        // A column the file lacks and a row too short to reach it both read as an empty text, so
        // short rows need no check of their own.
        const int c = columns.value(column, -1);
        return c >= 0 && c < row.fields.size() ? row.fields.at(c).trimmed() : QString();
    };
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows.at(r);
        ImportEntry entry;
        entry.line = row.line;
        // With an identifier column the two parts are taken as they stand, the description from
        // "JobName" or else from "Job". Without one, a single text has to supply both and is split
        // at its colon.
        if (columns.contains(Column::JobId)) {
            entry.jobId = field(row, Column::JobId);
            entry.jobName =
                columns.contains(Column::JobName) ? field(row, Column::JobName) : field(row, Column::Job);
        } else {
            splitEntryText(columns.contains(Column::Job) ? field(row, Column::Job)
                                                         : field(row, Column::JobName),
                           &entry.jobId, &entry.jobName);
        }
        const QString startText = field(row, Column::Start);
        const QDateTime start = parseIsoMoment(startText);
        if (!start.isValid()) {
            parsed.problems.append(
                {row.line, startText.isEmpty()
                               ? tr("has no start")
                               : tr("has a start that is no time: %1").arg(shownValue(startText))});
            continue;
        }
        entry.start = start.toSecsSinceEpoch();
        const QString endText = field(row, Column::End);
        const QDateTime end = parseIsoMoment(endText);
        // An empty end passes here on purpose: addEntry then reports the row as open-ended, not as
        // holding an unreadable time.
        if (!endText.isEmpty() && !end.isValid()) {
            parsed.problems.append({row.line, tr("has an end that is no time: %1").arg(shownValue(endText))});
            continue;
        }
        entry.end = end.isValid() ? end.toSecsSinceEpoch() : 0;
        addEntry(parsed, entry, end.isValid());
    }
    // csvRows notes an unclosed quote before any row is looked at, so its problem would stand
    // ahead of those from earlier lines. The stable sort keeps problems of one line in the order
    // found.
    std::stable_sort(parsed.problems.begin(), parsed.problems.end(),
                     [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
    return parsed;
}

ParsedFile parseICalendar(const QByteArray& text)
{
    ParsedFile parsed;
    const QList<ContentLine> lines = contentLines(text);
    if (lines.isEmpty() || lines.first().name != "BEGIN" ||
        lines.first().value.trimmed().toUpper() != "VCALENDAR") {
        parsed.problems.append({lines.isEmpty() ? 1 : lines.first().line,
                                tr("is not an iCalendar file: it does not begin with BEGIN:VCALENDAR")});
        return parsed;
    }
    bool inEvent = false;
    int depth = 0; // components nested inside the event (alarms), whose properties are not the event's
    int eventLine = 0;
    // Holds the first problem of the current event. While it is set the event's other properties
    // are skipped, so each event reports one problem, when it closes.
    QString problem;
    // Plain values with flags: GCC takes optionals refilled in a loop for unset ones.
    qint64 start = 0;
    qint64 end = 0;
    qint64 duration = 0;
    bool hasStart = false;
    bool hasEnd = false;
    bool hasDuration = false;
    QString summary;
    QString category;
    for (const ContentLine& content : lines) {
        const QByteArray component = content.value.trimmed().toUpper();
        // Everything outside an event, such as the calendar's own properties and time zone
        // definitions, is passed over.
        if (!inEvent) {
            if (content.name == "BEGIN" && component == "VEVENT") {
                inEvent = true;
                depth = 0;
                eventLine = content.line;
                problem.clear();
                // Nothing may carry over from the event before; the plain values need no reset, as
                // they are read only when their flag is set.
                hasStart = hasEnd = hasDuration = false;
                summary.clear();
                category.clear();
            }
            continue;
        }
        if (content.name == "BEGIN") {
            ++depth;
            continue;
        }
        if (content.name == "END") {
            // Ends a nested component such as an alarm; only at depth 0 does the event itself end.
            if (depth > 0) {
                --depth;
                continue;
            }
            inEvent = false;
            if (!problem.isEmpty()) {
                parsed.problems.append({eventLine, problem});
                continue;
            }
            if (!hasStart) {
                parsed.problems.append({eventLine, tr("has no DTSTART")});
                continue;
            }
            ImportEntry entry;
            entry.line = eventLine;
            entry.start = start;
            splitEntryText(summary, &entry.jobId, &entry.jobName);
            // Without a colon in the summary the category names the job: category "Acme" and
            // summary "Design" give "Acme" and "Design". A summary "12: Design" keeps its own
            // split, whatever the category.
            if (!summary.contains(QLatin1Char(':')) && !category.isEmpty()) {
                entry.jobId = FitJobPart(category);
                entry.jobName = FitJobPart(summary.trimmed());
            }
            // Worked out only when the event closes, since DURATION may stand before DTSTART. An
            // end given outright wins over a duration; a start of 1000 with "PT1H30M" ends at
            // 6400.
            entry.end = hasEnd ? end : (hasDuration ? start + duration : 0);
            addEntry(parsed, entry, hasEnd || hasDuration);
            continue;
        }
        // An alarm can have a DURATION or SUMMARY of its own, which must not replace the event's.
        if (depth > 0 || !problem.isEmpty())
            continue;
        if (content.name == "DTSTART") {
            const std::optional<qint64> moment = icalMoment(content, &problem);
            hasStart = moment.has_value();
            start = moment.value_or(0);
        } else if (content.name == "DTEND") {
            const std::optional<qint64> moment = icalMoment(content, &problem);
            hasEnd = moment.has_value();
            end = moment.value_or(0);
        } else if (content.name == "DURATION") {
            const std::optional<qint64> length = icalDuration(content.value.trimmed());
            hasDuration = length.has_value();
            duration = length.value_or(0);
            if (!hasDuration)
                problem =
                    tr("has a DURATION that is none: %1").arg(shownValue(QString::fromUtf8(content.value)));
        } else if (content.name == "SUMMARY") {
            summary = icalUnescape(content.value);
        } else if (content.name == "CATEGORIES") {
            // The first of several categories, which are separated by unescaped commas.
            QByteArray first = content.value;
            for (qsizetype i = 0; i < first.size(); ++i) {
                // Steps over an escaped character, so "Work\,home,Other" is cut at the second
                // comma and unescaped to "Work,home". Unescaping first would make the two commas
                // look alike.
                if (first.at(i) == '\\') {
                    ++i;
                } else if (first.at(i) == ',') {
                    first.truncate(i);
                    break;
                }
            }
            category = icalUnescape(first).trimmed();
        }
    }
    // The text ended inside an event, which is reported and not added, as its properties may be
    // incomplete.
    if (inEvent)
        parsed.problems.append({eventLine, tr("has no END:VEVENT")});
    return parsed;
}

} // namespace exchange
