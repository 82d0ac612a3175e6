#include "toolkit/form.h"
#include "toolkit/platform.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tk {

namespace {

std::function<void(int)>& endHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

#ifdef Q_OS_UNIX
int g_signalPipe[2] = {-1, -1};

// Only a write is safe inside a signal handler: the window thread reads the signal number and acts.
void onSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (::write(g_signalPipe[1], &byte, 1) < 0) {
        // Nothing can be done here; a full pipe already holds a request to end.
    }
    errno = saved;
}
#endif

} // namespace

void UnattendedPlatform::messageBox(const QString& text, MessageIcon icon)
{
    (void)icon;
    std::fprintf(stderr, "%s: %s\n", qPrintable(programTitle()), qPrintable(text));
}

bool UnattendedPlatform::askYesNo(const QString& text)
{
    messageBox(text);
    return false;
}

QString UnattendedPlatform::askSaveFileName(const QString& title, const QString& filter,
                                            const QString& proposed)
{
    (void)title;
    (void)filter;
    (void)proposed;
    return {};
}

void watchEndRequests(std::function<void(int unloadMode)> handler)
{
    endHandler() = std::move(handler);
#ifdef Q_OS_UNIX
    if (g_signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    for (const int fd : g_signalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    // Lives as long as the application: the requests can come at any time until it ends.
    auto* notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        unsigned char byte = 0;
        while (::read(g_signalPipe[0], &byte, 1) == 1) {
            const int mode = byte == SIGHUP ? UnloadMode::AppWindows : UnloadMode::TaskManager;
            if (endHandler())
                endHandler()(mode);
        }
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
#endif
}

} // namespace tk
