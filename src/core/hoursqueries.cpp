#include "core/hoursqueries.h"

#include <QStringList>

namespace {

// A record's length in seconds. The expression is spelt exactly as in the index "KlokkMonthJobs", which
// holds its value, so the queries read it from there instead of computing it per record.
const QString Seconds = QStringLiteral(R"(unixepoch("KlokkOutTime") - unixepoch("KlokkInTime"))");

// The stored times are local wall-clock texts followed by their UTC offset, so their first 19
// characters compare as the local calendar does, and their first 10 are the local date.
//
// The records of the period, walked through "KlokkMonthJobs" month by month, job by job and day by day,
// so that the period is one range of the index and each month's groups come in index order. The month
// and date ranges are implied by the strict ends and are there for the index; the strict ends are
// tested in full only on the period's first and last day.
QString InPeriod()
{
    return QStringLiteral(R"(substr("KlokkInTime", 1, 7) BETWEEN substr(?1, 1, 7) AND substr(?2, 1, 7)
      AND substr("KlokkInTime", 1, 10) BETWEEN substr(?1, 1, 10) AND substr(?2, 1, 10)
      AND (substr("KlokkInTime", 1, 10) > substr(?1, 1, 10) OR substr("KlokkInTime", 1, 19) > ?1)
      AND (substr("KlokkInTime", 1, 10) < substr(?2, 1, 10) OR substr("KlokkInTime", 1, 19) < ?2)
      AND substr("KlokkOutTime", 1, 19) < ?2 AND %1 IS NOT NULL)")
        .arg(Seconds);
}

// The records klokked in after the period but klokked out before its end (out earlier than in), which
// the filter counts as well; the partial index "KlokkBackwards" holds only such records.
QString BackwardsIntoPeriod()
{
    return QStringLiteral(R"("KlokkOutTime" < "KlokkInTime" AND "KlokkInTime" >= ?2
      AND substr("KlokkOutTime", 1, 19) < ?2 AND %1 IS NOT NULL)")
        .arg(Seconds);
}

} // namespace

QString RoundedHoursExpression(const QString& s)
{
    // Whole half hours and the seconds left over, both with the sign of the total (64-bit integers).
    const QString halves = QStringLiteral("(%1 / 1800)").arg(s);
    const QString rest = QStringLiteral("(%1 % 1800)").arg(s);
    return QStringLiteral("((%1 + CASE WHEN 2 * abs(%2) > 1800 OR (2 * abs(%2) = 1800 AND %1 % 2 <> 0)"
                          " THEN (CASE WHEN %3 > 0 THEN 1 ELSE -1 END) ELSE 0 END) / 2.0)")
        .arg(halves, rest, s);
}

QString HoursTotalSql()
{
    return QStringLiteral(R"(SELECT "JobID", "Seconds" / 3600.0 AS "Hours", %1 AS "Rounded", "JobName"
FROM (SELECT "JobID", "JobName", SUM("Seconds") AS "Seconds"
  FROM (SELECT "JobID", "JobName", SUM(%2) AS "Seconds" FROM "Klokk"
      WHERE %3
      GROUP BY substr("KlokkInTime", 1, 7), "JobID", "JobName"
    UNION ALL
    SELECT "JobID", "JobName", %2 FROM "Klokk"
      WHERE %4)
  GROUP BY "JobID", "JobName")
ORDER BY "JobID", "JobName")")
        .arg(RoundedHoursExpression(QStringLiteral(R"("Seconds")")), Seconds, InPeriod(),
             BackwardsIntoPeriod());
}

QString DailyHoursSql()
{
    return QStringLiteral(
               R"(SELECT CAST(substr("Date", 4, 2) AS INTEGER) AS "Day", "JobID", "Seconds" / 3600.0 AS "Hours",
  %1 AS "Rounded", "JobName", CAST(substr("Date", 1, 2) AS INTEGER) AS "Month"
FROM (SELECT "JobID", "JobName", substr("Date", 6, 5) AS "Date", SUM("Seconds") AS "Seconds"
  FROM (SELECT "JobID", "JobName", substr("KlokkInTime", 1, 10) AS "Date", SUM(%2) AS "Seconds" FROM "Klokk"
      WHERE %3
      GROUP BY substr("KlokkInTime", 1, 7), "JobID", "JobName", substr("KlokkInTime", 1, 10)
    UNION ALL
    SELECT "JobID", "JobName", substr("KlokkInTime", 1, 10), %2 FROM "Klokk"
      WHERE %4)
  GROUP BY "JobID", "JobName", substr("Date", 6, 5))
ORDER BY "Date", "JobID", "JobName")")
        .arg(RoundedHoursExpression(QStringLiteral(R"("Seconds")")), Seconds, InPeriod(),
             BackwardsIntoPeriod());
}

QVariantList PeriodParameters(const QDate& fromDate, const QDate& toDate)
{
    return {fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
            toDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")};
}
