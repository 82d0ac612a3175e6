// The read entries of an import added to the record file in one transaction, and the summary of what was
// done: the half of recordimport.h after the files are read.
#include "core/exchange.h"
#include "core/recordimport.h"
#include "storage/database.h"
#include "storage/datetimes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

namespace exchange {

namespace {

// Marks the end of the open record. The overlap message compares against it, since such a span has
// no real end to print.
constexpr qint64 kEndOfTime = std::numeric_limits<qint64>::max();

QString tr(const char* text, const char* comment = nullptr, int n = -1)
{
    return QCoreApplication::translate("exchange", text, comment, n);
}

QString timeShown(qint64 secs)
{
    return isoText(QDateTime::fromSecsSinceEpoch(secs));
}

} // namespace

// Entries are tested against the stored records, then against one another, and the survivors are
// written under one savepoint. A refusal over bad entries and a dry run both return before
// anything is written. Problems found while parsing are carried over and count towards a refusal
// too.
ImportResult importEntries(db::Database& records, const ParsedFile& parsed, const ImportOptions& options)
{
    ImportResult result;
    result.problems = parsed.problems;

    struct Span
    {
        qint64 start;
        qint64 end;
        qint64 rowKey;
    };
    std::vector<Span> existing;
    {
        QSqlQuery query(records.connection());
        query.setForwardOnly(true);
        if (!query.exec(
                QStringLiteral("SELECT unixepoch(\"KlokkInTime\"), unixepoch(\"KlokkOutTime\"), "
                               "\"RowKey\" FROM \"Klokk\" WHERE unixepoch(\"KlokkInTime\") IS NOT NULL"))) {
            result.refused = true;
            result.error = query.lastError().text();
            return result;
        }
        qint64 newestStart = std::numeric_limits<qint64>::min();
        qsizetype newest = -1;
        bool newestOpen = false;
        while (query.next()) {
            const qint64 start = query.value(0).toLongLong();
            // unixepoch gives NULL for a missing klokk-out and also for a text it cannot read, so
            // both count as open here.
            const bool open = query.value(1).isNull();
            const qint64 end = open ? start : query.value(1).toLongLong();
            // With equal starts the row read later wins. This one row alone may be treated as
            // still running; an older row without a klokk-out stays a single moment at its
            // klokk-in.
            if (start >= newestStart) {
                newestStart = start;
                newest = qsizetype(existing.size());
                newestOpen = open;
            }
            // A record that ends before it begins is held as a moment at its start, so no span has
            // a negative length.
            existing.push_back({start, std::max(start, end), query.value(2).toLongLong()});
        }
        // The open record runs on until it is klokked out: nothing may be put after its klokk-in.
        if (newest >= 0 && newestOpen)
            existing[size_t(newest)].end = kEndOfTime;
    }
    // The sort has to follow the marking of the open record, because newest is an index in reading
    // order. The binary search below needs ascending starts.
    std::sort(existing.begin(), existing.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    // reach[k] is the latest end among spans 0 to k. Spans 9-17 and 10-11 give 17 and 17, so an
    // entry 12-13 is still found to overlap although the span just before it ended at 11.
    std::vector<qint64> reach(existing.size());
    for (size_t k = 0; k < existing.size(); ++k)
        reach[k] = std::max(existing[k].end, k > 0 ? reach[k - 1] : std::numeric_limits<qint64>::min());

    std::vector<qsizetype> good;
    good.reserve(size_t(parsed.entries.size()));
    for (qsizetype e = 0; e < parsed.entries.size(); ++e) {
        const ImportEntry& entry = parsed.entries.at(e);
        // The records that begin before the entry ends; one of them overlaps it when it reaches past its
        // start.
        const auto upto =
            std::lower_bound(existing.begin(), existing.end(), std::max(entry.end, entry.start + 1),
                             [](const Span& span, qint64 value) { return span.start < value; });
        // k counts the spans that begin before the entry ends. An entry of zero length is searched
        // as if it lasted one second, so a record beginning in that same second is found as well.
        size_t k = size_t(upto - existing.begin());
        // Touching is allowed: after a record 9-10 an entry starting at 10 passes, because 10 > 10
        // is false.
        if (k > 0 && reach[k - 1] > entry.start) {
            // Steps back to the span the message will name. reach has shown that one exists, so
            // the loop stops with k at least 1.
            while (k > 0 && existing[k - 1].end <= entry.start)
                --k;
            const Span& span = existing[k - 1];
            result.problems.append(
                {entry.line, span.end == kEndOfTime
                                 ? tr("overlaps the open record klokked in at %1").arg(timeShown(span.start))
                                 : tr("overlaps the record from %1 to %2")
                                       .arg(timeShown(span.start), timeShown(span.end))});
            continue;
        }
        good.push_back(e);
    }
    std::stable_sort(good.begin(), good.end(), [&](qsizetype a, qsizetype b) {
        return parsed.entries.at(a).start < parsed.entries.at(b).start;
    });
    std::vector<qsizetype> kept;
    kept.reserve(good.size());
    // The latest end among the entries kept so far; a dropped entry does not move it. Of 9-11,
    // 10-13 and 12-14 the second is dropped and the third kept, as 12 is not before 11.
    qint64 reached = std::numeric_limits<qint64>::min();
    int reachedLine = 0;
    for (const qsizetype e : good) {
        const ImportEntry& entry = parsed.entries.at(e);
        if (entry.start < reached) {
            result.problems.append({entry.line, tr("overlaps the entry on line %1").arg(reachedLine)});
            continue;
        }
        kept.push_back(e);
        if (entry.end > reached) {
            reached = entry.end;
            reachedLine = entry.line;
        }
    }
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
    // Leaves error empty, which is how describeImport tells unusable entries from a failed write.
    if (!result.problems.isEmpty() && !options.skipBad) {
        result.refused = true;
        return result;
    }
    // The totals are made before the write, so a dry run reports the same figures as a real one.
    for (const qsizetype e : kept) {
        const ImportEntry& entry = parsed.entries.at(e);
        if (result.added == 0 || entry.start < result.first)
            result.first = entry.start;
        if (result.added == 0 || entry.end > result.last)
            result.last = entry.end;
        result.seconds += entry.end - entry.start;
        ++result.added;
    }
    if (options.dryRun || kept.empty())
        return result;

    QString error;
    // A savepoint also works inside a transaction that is already open, where BEGIN would fail.
    if (!records.execute(QStringLiteral("SAVEPOINT klokk_import"), {}, &error)) {
        result = ImportResult{true, error, 0, 0, 0, 0, result.problems};
        return result;
    }
    bool written = true;
    {
        // The block destroys the statement before the savepoint is released or rolled back, so its
        // error text is copied out first.
        QSqlQuery insert(records.connection());
        written =
            insert.prepare(QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\", "
                                          "\"KlokkOutTime\") VALUES (?, ?, ?, ?)"));
        for (size_t k = 0; written && k < kept.size(); ++k) {
            const ImportEntry& entry = parsed.entries.at(kept[k]);
            insert.bindValue(0, entry.jobId);
            insert.bindValue(1, entry.jobName);
            insert.bindValue(2, db::toStoredDateTime(QDateTime::fromSecsSinceEpoch(entry.start)));
            insert.bindValue(3, db::toStoredDateTime(QDateTime::fromSecsSinceEpoch(entry.end)));
            written = insert.exec();
        }
        if (!written)
            error = insert.lastError().text();
    }
    if (written && records.execute(QStringLiteral("RELEASE klokk_import"), {}, &error))
        return result;
    // The file goes in whole or not at all.
    if (records.inTransaction()) {
        // ROLLBACK TO undoes the inserts but leaves the savepoint open, so RELEASE must follow. No
        // error is collected here, which keeps the first reason for the message.
        if (!records.execute(QStringLiteral("ROLLBACK TO klokk_import"), {}, nullptr) ||
            !records.execute(QStringLiteral("RELEASE klokk_import"), {}, nullptr)) {
            // Skipped: a transaction SQLite ended itself after the error is gone already.
        }
    }
    return ImportResult{true, error, 0, 0, 0, 0, result.problems};
}

QString describeImport(const ImportResult& result, const ImportOptions& options, const QString& fileName)
{
    QStringList lines;
    const QString hours = hoursText(result.seconds);
    if (result.refused && !result.error.isEmpty()) {
        // Passing both texts in one arg call keeps a "%2" inside a file name from being taken for
        // a placeholder.
        lines << tr("%1: nothing was added, since the records could not be written: %2")
                     .arg(fileName, result.error);
    } else if (result.refused) {
        lines << tr("%1: nothing was added, since these entries cannot be added:").arg(fileName);
    } else if (result.added == 0) {
        lines << tr("%1: there is nothing to add.").arg(fileName);
    } else {
        if (result.added == 1) {
            const QString what = options.dryRun ? tr("%1: would add 1 record, %2 hours, from %3 to %4.")
                                                : tr("%1: added 1 record, %2 hours, from %3 to %4.");
            lines << what.arg(fileName, hours, timeShown(result.first), timeShown(result.last));
        } else {
            const QString what = options.dryRun ? tr("%1: would add %2 records, %3 hours, from %4 to %5.")
                                                : tr("%1: added %2 records, %3 hours, from %4 to %5.");
            lines << what.arg(fileName, QString::number(result.added), hours, timeShown(result.first),
                              timeShown(result.last));
        }
    }
    if (!result.refused && !result.problems.isEmpty())
        lines << (options.dryRun ? tr("These entries would be left out:")
                                 : tr("These entries were left out:"));
    for (const ImportProblem& problem : result.problems)
        lines << tr("  line %1: %2").arg(problem.line).arg(problem.text);
    return lines.join(QLatin1Char('\n'));
}

} // namespace exchange
