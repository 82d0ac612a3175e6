/*
 * Holds the state of one run and tells listeners when it changes. A setter compares the new value
 * with the stored one, returns silently if they are equal, and otherwise stores it before
 * emitting, so a directly connected slot already reads the new value. Partial changes to the
 * settings or klokk state go through a copy and the full setter, which keeps that comparison in
 * one place.
 */
#include "core/session.h"

#include "core/hoursqueries.h"

#include <limits>

Session::Session(QObject* parent) : QObject(parent) {}

Session::~Session() = default;

void Session::setSettings(const Settings& settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    emit settingsChanged();
}

void Session::loadSettings(db::Database& database, const QString& captionColumn)
{
    setSettings(Settings::read(database, captionColumn, m_settings));
}

bool Session::storeSettings(db::Database& database, const QString& captionColumn, QString* why) const
{
    return m_settings.write(database, captionColumn, why);
}

void Session::setTipsShown(bool shown)
{
    if (shown == m_tipsShown)
        return;
    m_tipsShown = shown;
    emit tipsShownChanged();
}

void Session::countKlokkIn()
{
    // At 2147483647 the count stays put and no signal goes out; incrementing further would
    // overflow.
    if (m_settings.counter == std::numeric_limits<qint32>::max())
        return;
    Settings counted = m_settings;
    ++counted.counter;
    setSettings(counted);
}

void Session::setKlokkState(const KlokkState& state)
{
    if (state == m_klokk)
        return;
    m_klokk = state;
    emit klokkStateChanged();
}

void Session::setKlokkedIn(bool klokkedIn)
{
    // Changing m_klokk in place would make the comparison in setKlokkState find no difference and
    // suppress the signal.
    KlokkState state = m_klokk;
    state.klokkedIn = klokkedIn;
    setKlokkState(state);
}

void Session::setCurrentJob(const QString& entry, const QString& id, const QString& name)
{
    // All three job fields change together under one signal, while klokkedIn and lastKlokkInTime
    // carry over.
    KlokkState state = m_klokk;
    state.currentJob = entry;
    state.currentJobID = id;
    state.currentJobName = name;
    setKlokkState(state);
}

void Session::setRecentJobs(const QStringList& entries)
{
    // Setting the list resets the model, and attached views with it, so an equal list must not
    // reach it.
    if (entries == m_recentJobs.stringList())
        return;
    m_recentJobs.setStringList(entries);
    emit recentJobsChanged();
}

void Session::setStartupDone(bool done)
{
    if (done == m_startupDone)
        return;
    m_startupDone = done;
    emit startupDoneChanged();
}

void Session::setAppOnNetwork(bool onNetwork)
{
    if (onNetwork == m_appOnNetwork)
        return;
    m_appOnNetwork = onNetwork;
    emit appOnNetworkChanged();
}

void Session::setNewLocalDatabase(bool made)
{
    if (made == m_newLocalDatabase)
        return;
    m_newLocalDatabase = made;
    emit newLocalDatabaseChanged();
}

void Session::setBoardUsers(const QStringList& users)
{
    // Order counts: the same users rearranged are a change.
    if (users == m_boardUsers)
        return;
    m_boardUsers = users;
    emit boardUsersChanged();
}

void Session::setReportPeriod(const ReportPeriod& period)
{
    if (period == m_period)
        return;
    m_period = period;
    emit reportPeriodChanged();
}

QVariantList Session::reportParameters() const
{
    // Only the two dates matter here; the period's separate year, month and day numbers are not
    // consulted.
    return PeriodParameters(m_period.fromDate, m_period.toDate);
}
