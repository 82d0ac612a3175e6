#pragma once

#include "core/klokksettings.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringListModel>
#include <QVariantList>

namespace db {
class Database;
} // namespace db

/**
 * The period of the summaries: the first and the last day as the summary window's choosers give them.
 * The numbers keep a "Last" choice as the actual day.
 */
struct ReportPeriod
{
    int fromYear = 0;
    int toYear = 0;
    int fromMonth = 0;
    int toMonth = 0;
    int fromDay = 0;
    int toDay = 0;
    QDate fromDate;
    QDate toDate;

    bool operator==(const ReportPeriod&) const = default;
};

/** Whether the user is klokked in, and on which job. */
struct KlokkState
{
    bool klokkedIn = false;
    QString currentJob;        ///< the job as the lists show it, "id : name"
    QString currentJobID;      ///< its JobID
    QString currentJobName;    ///< its JobName
    QDateTime lastKlokkInTime; ///< the newest record's klokk-in time, for an open record without one

    bool operator==(const KlokkState&) const = default;
};

/**
 * One run of the program without its windows: how it started, the user's settings, the klokk state, the
 * recent jobs, the presence board's users and the summaries' period. The
 * windows, the tray and the idle watch show it and follow its signals; every change is signalled.
 */
class Session : public QObject
{
    Q_OBJECT

public:
    explicit Session(QObject* parent = nullptr);
    ~Session() override;

    /** The settings in force. */
    const Settings& settings() const { return m_settings; }
    /** Puts settings in force; signals settingsChanged when they differ from those in force. */
    void setSettings(const Settings& settings);
    /**
     * Reads the settings from the settings window's rows in database (captionColumn as for
     * Settings::read), the settings in force standing in for what does not read, and puts them in force.
     */
    void loadSettings(db::Database& database, const QString& captionColumn);
    /** Writes the settings in force into the settings window's rows; false, with why, when they could not be.
     */
    bool storeSettings(db::Database& database, const QString& captionColumn, QString* why = nullptr) const;
    /**
     * Whether the windows show their tips in this run: the tips setting as it stood at the start (a change
     * in the settings window shows from the next start).
     */
    bool tipsShown() const { return m_tipsShown; }
    void setTipsShown(bool shown);
    /** Counts one klokk-in (the counter stops at the largest number it can hold). */
    void countKlokkIn();

    /** Whether the user is klokked in, and on which job. */
    const KlokkState& klokkState() const { return m_klokk; }
    bool klokkedIn() const { return m_klokk.klokkedIn; }
    /** Sets the klokk state; signals klokkStateChanged when it differs. */
    void setKlokkState(const KlokkState& state);
    void setKlokkedIn(bool klokkedIn);
    /** Sets the current job (the list entry, its JobID and JobName). */
    void setCurrentJob(const QString& entry, const QString& id, const QString& name);

    /** The recent jobs, newest first, as the main window's recent-jobs list offers them. */
    QStringListModel& recentJobs() { return m_recentJobs; }
    QStringList recentJobEntries() const { return m_recentJobs.stringList(); }
    /** Sets the recent jobs; signals recentJobsChanged when they differ. */
    void setRecentJobs(const QStringList& entries);

    /** The start has ended: the windows act on what the user does from now on. */
    bool startupDone() const { return m_startupDone; }
    void setStartupDone(bool done);
    /** The program directory lies on a network file system (one local database per user there). */
    bool appOnNetwork() const { return m_appOnNetwork; }
    void setAppOnNetwork(bool onNetwork);
    /** The shared local database was made from its template in this start. */
    bool newLocalDatabase() const { return m_newLocalDatabase; }
    void setNewLocalDatabase(bool made);

    /** The users the presence board shows, in its order, as upper-case initials. */
    const QStringList& boardUsers() const { return m_boardUsers; }
    /** Sets the board's users; signals boardUsersChanged when they differ. */
    void setBoardUsers(const QStringList& users);

    /** The period of the summaries. */
    const ReportPeriod& reportPeriod() const { return m_period; }
    /** Sets the period; signals reportPeriodChanged when it differs. */
    void setReportPeriod(const ReportPeriod& period);
    /** The two parameters of the hour queries for the period (core/hoursqueries.h). */
    QVariantList reportParameters() const;

signals:
    void settingsChanged();
    void tipsShownChanged();
    void reportPeriodChanged();
    void klokkStateChanged();
    void recentJobsChanged();
    void boardUsersChanged();
    void startupDoneChanged();
    void appOnNetworkChanged();
    void newLocalDatabaseChanged();

private:
    Settings m_settings;
    bool m_tipsShown = false;
    ReportPeriod m_period;
    KlokkState m_klokk;
    QStringListModel m_recentJobs;
    QStringList m_boardUsers;
    bool m_startupDone = false;
    bool m_appOnNetwork = false;
    bool m_newLocalDatabase = false;
};
