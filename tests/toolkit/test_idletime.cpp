/*
 * Checks idle time at three levels: a function that joins two optional durations, the offscreen
 * platform that has no input idle time, and a lock watch fed by a real bus daemon. The D-Bus test
 * holds both ends in one process: one connection is listened to by the watch, the other owns the
 * screen saver's service name and sends its signals. An empty optional is a result of its own
 * here, distinct from zero milliseconds.
 */
#include "toolkit/idletime.h"

#include "testenv.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

// The desktop's idle time: the rule that joins input idle time and screen lock, and the lock as a
// real D-Bus bus tells it.
class TestIdleTime : public QObject
{
    Q_OBJECT

private slots:
    void combined_data();
    void combined();
    void noIdleTimeOffscreen();
    void screenLockOverDBus();
};

void TestIdleTime::combined_data()
{
    QTest::addColumn<std::optional<qint64>>("input");
    QTest::addColumn<std::optional<qint64>>("locked");
    QTest::addColumn<std::optional<qint64>>("idle");
    const std::optional<qint64> none;
    QTest::newRow("not locked") << std::optional<qint64>(5000) << none << std::optional<qint64>(5000);
    // With both values present the larger one wins, whichever side it is on: 2000 and 90000 give
    // 90000, and so do 90000 and 1000 in the next row.
    QTest::newRow("locked longer than the input idle")
        << std::optional<qint64>(2000) << std::optional<qint64>(90000) << std::optional<qint64>(90000);
    QTest::newRow("locked, input idle longer")
        << std::optional<qint64>(90000) << std::optional<qint64>(1000) << std::optional<qint64>(90000);
    // A lock alone yields no idle time: without an input value the 90000 is dropped and the result
    // stays empty.
    QTest::newRow("no input idle time") << none << std::optional<qint64>(90000) << none;
}

void TestIdleTime::combined()
{
    QFETCH(std::optional<qint64>, input);
    QFETCH(std::optional<qint64>, locked);
    QFETCH(std::optional<qint64>, idle);
    QCOMPARE(tk::combinedIdleMilliseconds(input, locked), idle);
}

void TestIdleTime::noIdleTimeOffscreen()
{
    // The empty results below hold for the offscreen platform, so a run on another one stops here
    // with a clear reason.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    QCOMPARE(tk::inputIdleMilliseconds(), std::optional<qint64>());
    tk::Platform platform;
    QCOMPARE(platform.idleMilliseconds(), std::optional<qint64>());
}

void TestIdleTime::screenLockOverDBus()
{
    // A private session bus, with a second connection in the part of the desktop's screen saver.
    QProcess daemon;
    // With --nofork the daemon stays the direct child of this QProcess, so kill() at the end
    // reaches it. The address goes to descriptor 1, standard output, where readLine() picks it up.
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY2(daemon.waitForStarted(), "dbus-daemon (package dbus-daemon) is needed");
    QVERIFY(daemon.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    QVERIFY(!address.isEmpty());
    {
        // The inner block lets the watch and both connection handles go before the named
        // connections are closed below.
        QDBusConnection program = QDBusConnection::connectToBus(address, QStringLiteral("program"));
        QDBusConnection saver = QDBusConnection::connectToBus(address, QStringLiteral("saver"));
        QVERIFY(program.isConnected() && saver.isConnected());
        // Owning this name is what marks the connection as the screen saver, so it has to come
        // before the first signal.
        QVERIFY(saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        tk::ScreenLockWatch watch(program, nullptr);
        QTest::qWait(200);
        QCOMPARE(watch.lockedForMilliseconds(), std::optional<qint64>());
        // A failing QVERIFY in here records the failure but returns from the lambda only.
        const auto tell = [&](const QString& path, bool active) {
            QDBusMessage signal = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
            signal << active;
            QVERIFY(saver.send(signal));
        };
        tell(QStringLiteral("/org/freedesktop/ScreenSaver"), true);
        // The signal comes back through the daemon and the event loop, so the state is polled, not
        // read at once.
        QVERIFY(waitFor([&] { return watch.lockedForMilliseconds().has_value(); }));
        QTest::qWait(300);
        // The lock told again on the other path counts from the first.
        tell(QStringLiteral("/ScreenSaver"), true);
        // By now about 300 + 100 ms have passed since the first lock. Had the second signal
        // restarted the count, the value would be near 100 and miss the limit of 300.
        QTest::qWait(100);
        QVERIFY(*watch.lockedForMilliseconds() >= 300);
        tell(QStringLiteral("/ScreenSaver"), false);
        QVERIFY(waitFor([&] { return !watch.lockedForMilliseconds().has_value(); }));

        // A signal from another sender than the screen saver is not taken for a lock.
        QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                         QStringLiteral("org.freedesktop.ScreenSaver"),
                                                         QStringLiteral("ActiveChanged"));
        forged << true;
        // Path, interface and member equal those of the real signal; the difference is the sending
        // connection, which does not own the service name.
        QVERIFY(program.send(forged));
        // That nothing happens cannot be polled for, so a fixed wait gives the signal time to
        // arrive.
        QTest::qWait(300);
        QCOMPARE(watch.lockedForMilliseconds(), std::optional<qint64>());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    QDBusConnection::disconnectFromBus(QStringLiteral("saver"));
    daemon.kill();
    daemon.waitForFinished();
}

QTEST_MAIN(TestIdleTime)
#include "test_idletime.moc"
