/*
 * Turns what is picked or typed in the summary window's period choosers into calendar dates, and
 * moments into date box texts and back. A day box text becomes a position in DayBoxPosition, then
 * a day in DayOfDayBox, then a date in ComposeDate; LastDayBoxPosition goes the opposite way. The
 * functions share no state, and text that stands for no day or date gives -1 or nullopt.
 */
#include "reports/reportperiod.h"

#include "startup/module1.h"

#include <QRegularExpression>

namespace {

const QString DateForm = QStringLiteral("yyyy.MM.dd");
const QString TimeForm = QStringLiteral("HH:mm:ss");

} // namespace

QStringList ReportYearEntries(int currentYear)
{
    QStringList years;
    for (int year = FirstReportYear; year <= currentYear + 1; ++year)
        years << QString::number(year);
    return years;
}

QDate ComposeDate(int year, int month, int day)
{
    // Counting on from 1 January carries overflow where QDate(2023, 2, 30) would be invalid: 1
    // February plus 29 days is 2 March 2023.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

int DayOfDayBox(int year, int month, int position)
{
    return position == 0 ? DaysInMonth(year, month) : position;
}

int DayBoxPosition(const QString& text, const QStringList& entries)
{
    const QString typed = text.trimmed();
    for (int position = 0; position < entries.size(); ++position)
        if (typed.compare(entries[position], Qt::CaseInsensitive) == 0)
            return position;
    // Digits only: a sign or a space inside is no day a user means.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    if (!digits.match(typed).hasMatch())
        return -1;
    // "07" gives 7; "0" is refused, since position 0 already means the last day.
    const int day = typed.toInt();
    return day >= 1 && day <= 31 ? day : -1;
}

int LastDayBoxPosition(const QDate& day)
{
    // 28 February is position 0 in 2023 but 28 in 2024.
    return day.day() == DaysInMonth(day.year(), day.month()) ? 0 : day.day();
}

QString PeriodMomentText(const QDateTime& moment)
{
    if (moment.time() == QTime(0, 0))
        return moment.date().toString(DateForm);
    return moment.date().toString(DateForm) + QLatin1Char(' ') + moment.time().toString(TimeForm);
}

std::optional<QDate> ParsePeriodText(const QString& text)
{
    // Date and time are read apart, so that a time the clock skips at a daylight-saving change still reads.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    const QDate date = QDate::fromString(parts[0], DateForm);
    if (!date.isValid())
        return std::nullopt;
    // The time must be well formed but is then dropped.
    if (parts.size() == 2 && !QTime::fromString(parts[1], TimeForm).isValid())
        return std::nullopt;
    return date;
}
