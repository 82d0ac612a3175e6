#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

class QTimer;

/**
 * Watches the desktop's idle time (through the platform) while watching() holds: it tells onInput the
 * moment of the last input, and once the idle time has reached limit() milliseconds (above 0) and input
 * comes back, ask() runs with the moment the idle time began.
 */
class IdleWatch : public QObject
{
public:
    IdleWatch(std::function<bool()> watching, std::function<qint64()> limit,
              std::function<void(const QDateTime& awayStart)> ask);
    ~IdleWatch() override;

    /** One look at the idle time; the watch's timer runs it every second. */
    void Poll();
    /** Ends the watch for good, as the program closes. */
    void Stop();
    /** When the present time away began; invalid while the user is not away. */
    QDateTime AwayStart() const { return m_awayStart; }

    std::function<bool()> watching;
    std::function<qint64()> limit;
    /** Told, at each look while watching, the moment of the last input the desktop reports. */
    std::function<void(const QDateTime& lastInput)> onInput;

private:
    std::function<void(const QDateTime&)> m_ask;
    QTimer* m_timer;
    QDateTime m_awayStart;
    bool m_asking = false;
};
