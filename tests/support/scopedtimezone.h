#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QtGlobal>

#include <ctime>

/** The process's time zone for one test; the zone it had comes back at the end. */
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray& zone)
        : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

/** An instant written in UTC as ISO 8601 ("2026-10-25T00:35:00"), as a moment of the local clock. */
inline QDateTime Utc(const QString& text)
{
    QDateTime utc = QDateTime::fromString(text, Qt::ISODateWithMs);
    utc.setTimeZone(QTimeZone::utc());
    return utc.toLocalTime();
}
