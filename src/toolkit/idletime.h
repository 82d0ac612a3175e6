#pragma once

#include <QDBusAbstractInterface>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>

#include <optional>

class QDBusConnection;

namespace tk {

/**
 * Milliseconds since the last keyboard or mouse input the window system saw: from the X server's
 * screen-saver extension on X11, from the system on Windows; nullopt where it cannot be read.
 */
std::optional<qint64> inputIdleMilliseconds();

/**
 * The idle time of a desktop whose screen may be locked: the input idle time, or the time since the
 * lock when that is longer; nullopt without an input idle time.
 */
std::optional<qint64> combinedIdleMilliseconds(std::optional<qint64> inputIdle,
                                               std::optional<qint64> lockedFor);

/** One screen saver's D-Bus object, whose ActiveChanged signal tells that the screen locks or unlocks. */
class ScreenSaverInterface : public QDBusAbstractInterface
{
    Q_OBJECT
public:
    ScreenSaverInterface(const QString& service, const QString& path, const QDBusConnection& connection,
                         QObject* parent);

signals:
    void ActiveChanged(bool active);
};

/** Follows the desktop's screen lock through the freedesktop (and GNOME) screen-saver signal on a bus. */
class ScreenLockWatch : public QObject
{
public:
    ScreenLockWatch(const QDBusConnection& connection, QObject* parent);

    /** How long the screen has been locked; nullopt while it is not. */
    std::optional<qint64> lockedForMilliseconds() const;

private:
    void screenSaverActive(bool active);

    QList<ScreenSaverInterface*> m_interfaces;
    QElapsedTimer m_lockedSince;
};

} // namespace tk
