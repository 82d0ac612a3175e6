// A `klokkctl status` round trip while the program runs: the real program started offscreen in a scratch
// program directory on a private session bus, then klokkctl run again and again against it, each run
// timed from its start to its end. The limit is 50 ms.
// Run: make bench (or build/bench/exchange/bench_klokkctl [rounds])
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kBuilt = QStringLiteral(KLOKK_PROGRAM_DIR);

// Asks the process to end, and kills it if it is still there after five seconds. The wait after
// the kill lets the process be gone before its QProcess is destroyed. One that has already ended
// is left alone, so the error paths can call this too.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 50;
    QProcess daemon;
    // With --nofork the daemon stays this program's own child, so that stop can end it.
    // --print-address=1 makes it write its address to standard output, where it is read below.
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!daemon.waitForStarted() || !daemon.waitForReadyRead(5000)) {
        std::fprintf(stderr, "dbus-daemon (package dbus-daemon) is needed\n");
        return 1;
    }
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    QTemporaryDir dir;
    QTemporaryDir runtime;
    // The runtime directory is for the owner alone, as the XDG rules require of XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const char* name :
         {"blank Klokk.mdb", "blank.mdb", "Blank Jobs.mdb", "In.ico", "Out.ico", "Alert.ico"})
        QFile::copy(kBuilt + QLatin1Char('/') + QLatin1String(name), dir.filePath(QLatin1String(name)));
    QFile::link(kBuilt + QStringLiteral("/klokk"), dir.filePath(QStringLiteral("klokk")));

    // The program and each klokkctl get this same environment, so they meet on the private bus and
    // not on the user's own. The bench's own environment is unchanged, which is why it connects by
    // address below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.start(dir.filePath(QStringLiteral("klokk")), {});
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("bench"));
    QElapsedTimer waited;
    waited.start();
    // The program counts as ready when its name is on the bus. The loop asks every 20 ms for up to
    // 20 seconds.
    while (!bus.interface()->isServiceRegistered(QStringLiteral("org.klokktime.KlokkTime")) &&
           waited.elapsed() < 20000)
        QThread::msleep(20);
    // The loop also ends when time runs out, so the name is asked for once more to tell the two
    // cases apart.
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.klokktime.KlokkTime"))) {
        std::fprintf(stderr, "the program did not come onto the session bus\n");
        stop(program);
        stop(daemon);
        return 1;
    }

    std::vector<qint64> times;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        // A new process each round keeps the cost of starting klokkctl in the figure, as a user at
        // a shell would meet it.
        QProcess klokkctl;
        klokkctl.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        klokkctl.start(kBuilt + QStringLiteral("/klokkctl"),
                       {QStringLiteral("--dir"), dir.path(), QStringLiteral("status")});
        klokkctl.waitForFinished(10000);
        // The time is taken in microseconds before the answer is checked, so the check costs
        // nothing here. A failed run stays among the times and is counted as a failure as well.
        times.push_back(timer.nsecsElapsed() / 1000);
        if (klokkctl.exitCode() != 0 || !klokkctl.readAllStandardOutput().startsWith("Klokked out."))
            ++failures;
    }
    // The program is stopped first, while the bus it is connected to still exists.
    stop(program);
    stop(daemon);
    std::sort(times.begin(), times.end());
    // With an even number of rounds this is the upper of the two middle values: for 50 rounds it
    // is times[25], the 26th fastest. Dividing by 1000 turns microseconds into milliseconds.
    const double median = times[times.size() / 2] / 1000.0;
    const double worst = times.back() / 1000.0;
    std::printf(
        "klokkctl status round trip with the program running, %d rounds: median %.1f ms, slowest %.1f ms "
        "(limit 50)%s%s\n",
        rounds, median, worst, median <= 50 ? "" : "  OVER",
        failures ? qPrintable(QStringLiteral("  %1 runs did not answer as expected").arg(failures)) : "");
    // Only the median is held to the limit; the slowest run is just printed. A single unexpected
    // answer fails the bench, however fast the runs were.
    return median <= 50 && failures == 0 ? 0 : 1;
}
