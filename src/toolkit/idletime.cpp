/*
 * Works out how long the user has been idle: the time since the last input as the window system
 * reports it, or the time since the screen locked when that is longer. Platform::idleMilliseconds
 * joins the two. It reads the input time afresh on each call, while a ScreenLockWatch made on
 * first use remembers the start of a lock from D-Bus signals. A lock is therefore timed from the
 * first signal the watch receives, not from one sent before it existed.
 */
#include "toolkit/idletime.h"

#include "toolkit/platform.h"

#include <QDBusConnection>
#include <QGuiApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#if KLOKK_HAVE_XSS
#include <QtGui/qguiapplication_platform.h>
// The X11 headers come last: their macros (None, Status, Bool) would clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace tk {

namespace {

#if KLOKK_HAVE_XSS
std::optional<qint64> x11IdleMilliseconds()
{
    // Only Qt's xcb platform has an X display to ask; on Wayland, for example, the answer is
    // nullopt.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return std::nullopt;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return std::nullopt;
    std::optional<qint64> idle;
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        idle = qint64(info->idle);
    // Xlib allocated the structure, so XFree releases it; a failed query also comes through here,
    // with idle still empty.
    XFree(info);
    return idle;
}
#endif

} // namespace

std::optional<qint64> inputIdleMilliseconds()
{
#if defined(Q_OS_WIN)
    LASTINPUTINFO last{};
    // Windows requires the size to be filled in before the call.
    last.cbSize = sizeof(last);
    if (!GetLastInputInfo(&last))
        return std::nullopt;
    // Both tick counts are 32-bit and wrap after about 49.7 days. Unsigned subtraction stays right
    // across the wrap: 0x100 - 0xFFFFFF00 gives 0x200, or 512 ms.
    return qint64(DWORD(GetTickCount() - last.dwTime));
#elif KLOKK_HAVE_XSS
    return x11IdleMilliseconds();
#else
    return std::nullopt;
#endif
}

std::optional<qint64> combinedIdleMilliseconds(std::optional<qint64> inputIdle,
                                               std::optional<qint64> lockedFor)
{
    if (!inputIdle)
        return std::nullopt;
    // A mouse nudged 5 seconds ago on a screen locked for 10 minutes gives 10 minutes.
    if (lockedFor && *lockedFor > *inputIdle)
        return lockedFor;
    return inputIdle;
}

ScreenSaverInterface::ScreenSaverInterface(const QString& service, const QString& path,
                                           const QDBusConnection& connection, QObject* parent)
    : QDBusAbstractInterface(service, path, service.toLatin1().constData(), connection, parent)
{
}

ScreenLockWatch::ScreenLockWatch(const QDBusConnection& connection, QObject* parent) : QObject(parent)
{
    // Without a bus no lock is ever noted, and the input idle time stands alone.
    if (!connection.isConnected())
        return;
    // KDE and Xfce offer the freedesktop interface under both paths, GNOME its own.
    const struct
    {
        const char* service;
        const char* path;
    } savers[] = {
        {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
        {"org.freedesktop.ScreenSaver", "/ScreenSaver"},
        {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
    };
    for (const auto& saver : savers) {
        auto* interface = new ScreenSaverInterface(QString::fromLatin1(saver.service),
                                                   QString::fromLatin1(saver.path), connection, this);
        connect(interface, &ScreenSaverInterface::ActiveChanged, this, &ScreenLockWatch::screenSaverActive);
        m_interfaces << interface;
    }
}

void ScreenLockWatch::screenSaverActive(bool active)
{
    // One lock may be told on several paths; it counts from the first.
    if (active && !m_lockedSince.isValid())
        m_lockedSince.start();
    else if (!active)
        m_lockedSince.invalidate();
}

std::optional<qint64> ScreenLockWatch::lockedForMilliseconds() const
{
    if (!m_lockedSince.isValid())
        return std::nullopt;
    return m_lockedSince.elapsed();
}

std::optional<qint64> Platform::idleMilliseconds()
{
    // The application owns the watch, so the QPointer turns null when the watch is deleted with
    // it.
    static QPointer<ScreenLockWatch> lock;
    if (!lock && qApp)
        lock = new ScreenLockWatch(QDBusConnection::sessionBus(), qApp);
    return combinedIdleMilliseconds(inputIdleMilliseconds(),
                                    lock ? lock->lockedForMilliseconds() : std::nullopt);
}

} // namespace tk
