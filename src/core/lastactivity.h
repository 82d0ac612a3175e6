#pragma once

#include <QDateTime>

#include <optional>

namespace db {
class Database;
} // namespace db

/**
 * The moment of the user's last input while klokked in, kept in the local database so that a record
 * left open (a machine switched off with the program running) can be closed at it at the next start.
 * It lives in a one-row table "LastActivity" that the program makes when it first writes, as it makes
 * the windows' property tables: no template change, no schema version, nothing older versions read.
 */
class LastActivity
{
public:
    /** The time away after which an open record is taken as forgotten when the away question is off. */
    static constexpr int DefaultAwayMinutes = 30;

    /**
     * The moment to propose for closing a record still open at start: the last input, when it lies more
     * than the away minutes (DefaultAwayMinutes when 0, the away question being off) before now.
     */
    static std::optional<QDateTime> forgottenKlokkOut(const QDateTime& lastInput, const QDateTime& now,
                                                      int awayMinutes);

public:
    /** Least time between two writes of the moment for the same record. */
    static constexpr qint64 WriteIntervalSecs = 60;

    /**
     * Notes input at `input` while klokked in on the record klokked in at `klokkIn`. Writes when the
     * record is another than the one last written, or the input is a minute or more after the moment
     * last written; false only when a write was due and failed.
     */
    bool note(db::Database& local, const QDateTime& klokkIn, const QDateTime& input);

    /** The last input written for the record klokked in at klokkIn; nullopt for none or another record's. */
    static std::optional<QDateTime> of(db::Database& local, const QDateTime& klokkIn);

    /** The moment last written by this object (invalid before its first write). */
    QDateTime written() const { return m_writtenInput; }

private:
    QDateTime m_writtenKlokkIn;
    QDateTime m_writtenInput;
};
