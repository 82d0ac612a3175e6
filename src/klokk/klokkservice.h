#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

class KlokkWin;

/**
 * The program on the session bus (org.klokktime.KlokkTime, object /KlokkTime, interface
 * org.klokktime.KlokkTime1 as src/klokk/org.klokktime.KlokkTime1.xml describes it). Every call that writes
 * goes through the main window's own operations, so the window shows it at once; bad input gets an error
 * reply and changes nothing.
 */
class KlokkService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.klokktime.KlokkTime1")

public:
    static const QString ServiceName;
    static const QString ObjectPath;
    static const QString InterfaceName;
    static const QString ErrorName;

    /** Serves the window; a child of its widget, so that it ends with it. */
    explicit KlokkService(KlokkWin& win);
    /** Registers on the bus; false (and nothing served) when the bus is away or the name is taken. */
    bool registerOn(QDBusConnection bus);

public slots:
    void KlokkIn(const QString& job);
    void KlokkOut();
    void KlokkOutAt(const QString& time);
    bool State(QString& job, QString& since);
    QStringList RecentJobs();
    QString HoursPerJob(const QString& from, const QString& to);
    QString HoursPerJobAndDay(const QString& from, const QString& to);
    QString BoardUsers();
    QString RecordDatabase();
    QString Export(const QString& from, const QString& to, const QString& format);
    QString Import(const QString& text, const QString& format, bool dryRun, bool skipBad);
    void Raise();

signals:
    void StateChanged(bool klokkedIn, const QString& job, const QString& since);

private:
    bool refuse(const QString& why);
    bool recordsReady();
    QString hours(const QString& from, const QString& to, bool byDay);
    void stateShown();

    KlokkWin& m_win;
    bool m_lastIn = false;
    QString m_lastJob;
};
