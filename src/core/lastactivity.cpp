/*
 * Keeps the moment of the last input for one open record in a single database row and proposes it
 * as the klokk-out when that record was left open. The writer remembers what it last stored, so
 * frequent input costs about one write a minute. The reader returns the moment only for the same
 * klokk-in, and the caller then weighs it against the time away.
 */
#include "core/lastactivity.h"

#include "storage/database.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"

namespace {

const QString CreateTable = QStringLiteral(
    R"(CREATE TABLE IF NOT EXISTS "LastActivity" ("Row" INTEGER PRIMARY KEY CHECK ("Row" = 1), )"
    R"("KlokkInTime" TEXT, "LastInput" TEXT))");
const QString WriteRow = QStringLiteral(
    R"(INSERT OR REPLACE INTO "LastActivity" ("Row", "KlokkInTime", "LastInput") VALUES (1, ?, ?))");
const QString ReadRow =
    QStringLiteral(R"(SELECT "KlokkInTime", "LastInput" FROM "LastActivity" WHERE "Row" = 1)");

} // namespace

bool LastActivity::note(db::Database& local, const QDateTime& klokkIn, const QDateTime& input)
{
    if (!klokkIn.isValid() || !input.isValid())
        return true;
    const bool sameRecord = m_writtenKlokkIn.isValid() && m_writtenKlokkIn == klokkIn;
    // Last written at 10:00:00, input at 10:00:59 is skipped and input at 10:01:00 is written.
    // Input earlier than the written moment gives a negative difference and is skipped too.
    if (sameRecord && m_writtenInput.secsTo(input) < WriteIntervalSecs)
        return true;
    if (!local.execute(CreateTable) ||
        !local.execute(WriteRow, {db::toStoredDateTime(klokkIn), db::toStoredDateTime(input)}))
        return false;
    // Remembered only after the write succeeded, so after a failure the next input tries again.
    m_writtenKlokkIn = klokkIn;
    m_writtenInput = input;
    return true;
}

std::optional<QDateTime> LastActivity::of(db::Database& local, const QDateTime& klokkIn)
{
    if (!klokkIn.isValid() || !local.tableExists(QStringLiteral("LastActivity")))
        return std::nullopt;
    const std::unique_ptr<db::Recordset> row = local.openQuery(ReadRow);
    if (!row || !row->moveFirst() || row->eof())
        return std::nullopt;
    const QDateTime in =
        db::fromStoredDateTime(row->value(QStringLiteral("KlokkInTime")).value_or(QVariant()).toString());
    const QDateTime input =
        db::fromStoredDateTime(row->value(QStringLiteral("LastInput")).value_or(QVariant()).toString());
    // Another record's activity says nothing about this one.
    if (!in.isValid() || !input.isValid() || in.toSecsSinceEpoch() != klokkIn.toSecsSinceEpoch())
        return std::nullopt;
    return input;
}

std::optional<QDateTime> LastActivity::forgottenKlokkOut(const QDateTime& lastInput, const QDateTime& now,
                                                         int awayMinutes)
{
    // With 0 minutes the limit is 30 * 60 = 1800 seconds; exactly 1800 seconds away does not yet
    // count as forgotten.
    const qint64 limitSecs = qint64(awayMinutes > 0 ? awayMinutes : DefaultAwayMinutes) * 60;
    if (!lastInput.isValid() || !now.isValid() || lastInput.secsTo(now) <= limitSecs)
        return std::nullopt;
    return lastInput;
}
