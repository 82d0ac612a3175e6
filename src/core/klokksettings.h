#pragma once

#include <QString>
#include <QtGlobal>

namespace db {
class Database;
} // namespace db

/**
 * The user's settings as typed values: what the settings window "Klokk Administration" shows and keeps
 * in the rows of its property table (one row per control, found by "Name").
 */
struct Settings
{
    QString userName;                ///< the initials kept for the next start (row UserName)
    qint32 counter = 0;              ///< klokk-ins counted so far (the hidden label Counter's caption)
    bool showTips = false;           ///< TipsCheck
    QString companyDbPath;           ///< the company database's path or server address (EnterpriseMDBText)
    bool canAddJobs = false;         ///< AdminCheck
    bool canSetOthersStatus = false; ///< SuperCheck
    bool autoUpdateJobs = false;     ///< AutoCheck
    QString pollDelay = QStringLiteral("15");  ///< seconds between two polls of the board, as typed
    QString idleMinutes = QStringLiteral("0"); ///< minutes away before the question, as typed; 0 is off
    bool showKlokkOnBoard = false; ///< BoardCheck: the board shows the user's klokk while no status is typed

    bool operator==(const Settings&) const = default;

    /** The table the settings window keeps its rows in. */
    static QString tableName();

    /**
     * The settings in the window's rows of database; a row or cell that is missing or does not read
     * keeps the value of fallback. captionColumn is the caption column of the current language
     * ("CapEnglish" ...), from which the counter is read before the English one.
     */
    static Settings read(db::Database& database, const QString& captionColumn, const Settings& fallback);

    /**
     * Writes the settings into the window's rows in one transaction, adding rows that are missing; false,
     * with the reason (when given), when the table cannot take them.
     */
    bool write(db::Database& database, const QString& captionColumn, QString* why = nullptr) const;

    /** The poll delay in whole seconds: the nearest whole number (halves to even); 15 for no positive number.
     */
    int pollDelaySeconds() const;
    /** The idle minutes as a whole number from 1 to a week's minutes; 0 (off) for anything else. */
    int idleMinutesValue() const;
};

/** The poll delay in whole seconds: the nearest whole number (halves to even); 15 for no positive number. */
int PollDelaySeconds(const QString& text);

/** The idle minutes a text stands for: a whole number from 1 up to a week's minutes; 0 (off) for anything
 * else. */
int IdleMinutesOf(const QString& text);

/** The klokk-in counter kept as the Counter caption; 0 when the text is not a whole 32-bit number. */
qint32 CounterValue(const QString& caption);
