/*
 * Starts a private D-Bus daemon, puts the real main window on it as a service and drives that
 * window from outside. Calls come from the klokkctl program, from a second bus connection in this
 * process, or from a second start of the program; replies are then compared with the stored
 * records and the window. The bus lives for the whole run, while window, service and time zone are
 * made anew for each test. Caller and service share one thread, so a test that waits for an answer
 * must keep the event loop turning, which is why the waits on calls and programs go through
 * waitFor.
 */
#include "klokkfixture.h"
#include "scopedtimezone.h"

#include "klokk/klokkservice.h"
#include "toolkit/commandbutton.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// What one run of klokkctl left behind. The code stays -1 when the program crashed or did not end
// in time, so a comparison with 0 or 1 cannot pass by accident.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Every method and signal of the interface in an introspection text, as "method Name(s in, b out)".
QStringList Members(const QString& xml)
{
    // A pull parser with three pieces of state: whether the wanted interface is open, the method
    // or signal being read, and its arguments so far. The entry is written at the closing tag,
    // since only then are its arguments complete.
    QStringList members;
    QXmlStreamReader reader(xml);
    bool inInterface = false;
    QString member;
    QStringList arguments;
    while (!reader.atEnd()) {
        reader.readNext();
        const QString name = reader.name().toString();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.isStartElement() && name == QLatin1String("interface")) {
            // An introspection also lists the standard D-Bus interfaces of the object. Their
            // members must not enter the list, because the committed file is compared on the
            // service's own interface alone.
            inInterface = attributes.value(QLatin1String("name")) == KlokkService::InterfaceName;
        } else if (reader.isEndElement() && name == QLatin1String("interface")) {
            inInterface = false;
        } else if (inInterface && reader.isStartElement() &&
                   (name == QLatin1String("method") || name == QLatin1String("signal"))) {
            member = name + QLatin1Char(' ') + attributes.value(QLatin1String("name")).toString();
            arguments.clear();
        } else if (inInterface && reader.isStartElement() && name == QLatin1String("arg")) {
            // An argument without a direction counts as an output, the D-Bus default for signals.
            // A method's input is listed as one only when it says direction="in".
            const QString direction = attributes.hasAttribute(QLatin1String("direction"))
                                          ? attributes.value(QLatin1String("direction")).toString()
                                          : QStringLiteral("out");
            // Names are left out: the live introspection gives a method's return value none.
            arguments << attributes.value(QLatin1String("type")).toString() + QLatin1Char(' ') + direction;
        } else if (inInterface && reader.isEndElement() &&
                   (name == QLatin1String("method") || name == QLatin1String("signal"))) {
            // The inputs, then the outputs: the live introspection puts a method's return value first.
            QStringList inputs = arguments.filter(QStringLiteral(" in"));
            // An argument reads "s in" or "s out", and the filter looks for the direction with its
            // leading blank. It keeps the order within each group, so two inputs of different
            // types that change places still show as a difference.
            inputs += arguments.filter(QStringLiteral(" out"));
            members << member + QLatin1Char('(') + inputs.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }
    // A parse error also ends the loop above. The single entry returned then differs from a real
    // member list, and the failed comparison prints the parser's reason.
    if (reader.hasError())
        return {QStringLiteral("not XML: ") + reader.errorString()};
    // Sorted, so that the order of declaration in the two texts does not matter.
    members.sort();
    return members;
}

} // namespace

// The program on a private session bus: klokkctl and other callers drive the real main window.
class TestKlokkService : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these four by name: initTestCase and cleanupTestCase run once around the whole
    // class, init and cleanup around each test function and each row of its data.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void introspectionIsTheCommittedInterface();
    void klokkctlDrivesTheWindow();
    void badCallsChangeNothing_data();
    void badCallsChangeNothing();
    void hoursAndBoard();
    void importThroughTheProgram();
    void secondStartRaisesTheWindow();

private:
    Run klokkctl(const QStringList& arguments);
    QDBusMessage call(const QString& method, const QVariantList& arguments = {});

    QProcess m_daemon;
    // Declared before the fixture, so that it also outlives the fixture when the test object is
    // destroyed.
    std::unique_ptr<ScopedTimeZone> m_zone;
    std::unique_ptr<KlokkFixture> m_fixture;
    // Set anew by init; the tests use it only to listen to StateChanged.
    KlokkService* m_service = nullptr;
};

void TestKlokkService::initTestCase()
{
    // With --nofork the daemon stays the child process that cleanupTestCase kills, and
    // --print-address=1 makes it write its address to standard output, where it is read below.
    m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon (package dbus-daemon) is needed");
    QVERIFY(m_daemon.waitForReadyRead(5000));
    const QByteArray address = m_daemon.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Before the first use of the session bus, so that the program and klokkctl both meet this one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // sessionBus() is one shared connection for the whole process, so this first call settles
    // which bus init registers the service on.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestKlokkService::cleanupTestCase()
{
    // Waits after the kill, so that the QProcess is not destroyed while its child still runs.
    m_daemon.kill();
    m_daemon.waitForFinished();
}

void TestKlokkService::init()
{
    // The zone comes before the fixture because the fixture's clock is set in local time. The
    // expected texts carry +01:00, Copenhagen's offset on 2 March.
    m_zone = std::make_unique<ScopedTimeZone>("Europe/Copenhagen");
    KlokkSetup setup;
    setup.companyJobs = {QStringLiteral("7|Company job")};
    m_fixture = std::make_unique<KlokkFixture>(setup);
    QVERIFY(m_fixture->ok);
    m_service = new KlokkService(*m_fixture->win);
    // Registered on the shared connection of this process; cleanup has to take name and path off
    // it again, or the next test's registration would meet them.
    QVERIFY(m_service->registerOn(QDBusConnection::sessionBus()));
}

void TestKlokkService::cleanup()
{
    // Name and object path go before the window, so that no call arrives at a window being torn
    // down. The rest follows in the reverse order of init, the time zone last.
    QDBusConnection::sessionBus().unregisterService(KlokkService::ServiceName);
    QDBusConnection::sessionBus().unregisterObject(KlokkService::ObjectPath);
    m_fixture.reset();
    m_zone.reset();
}

Run TestKlokkService::klokkctl(const QStringList& arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral(KLOKK_PROGRAM_DIR "/klokkctl"));
    // Each run names the fixture's directory and user before the test's own arguments, so klokkctl
    // is set on the same data as the window under test.
    process.setArguments(QStringList{QStringLiteral("--dir"), m_fixture->dir.path(), QStringLiteral("--user"),
                                     QStringLiteral("TESTER")} +
                         arguments);
    // start() returns at once. A blocking wait for the end of the process would stop the event
    // loop here, and klokkctl would wait for an answer that this same thread has to give.
    process.start();
    Run run;
    // The program answers from this process's event loop, so it runs while klokkctl waits.
    if (!waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000))
        return run;
    // The exit code means something only after a normal end, so a crash is reported as -1, like a
    // run that timed out.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Sends one call to the service and gives back the reply or the error message as it came. The
// connection named "caller" is opened at the first use and found again by that name later.
QDBusMessage TestKlokkService::call(const QString& method, const QVariantList& arguments)
{
    // A second connection, as another program on the bus has.
    QDBusConnection caller = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                           QStringLiteral("caller"));
    QDBusMessage message = QDBusMessage::createMethodCall(KlokkService::ServiceName, KlokkService::ObjectPath,
                                                          KlokkService::InterfaceName, method);
    message.setArguments(arguments);
    // Asynchronous for the same reason as in klokkctl(): the service answers from this thread, so
    // a blocking call would hold up its own answer.
    QDBusPendingCall pending = caller.asyncCall(message, 10000);
    waitFor([&] { return pending.isFinished(); }, 10000);
    // After a timeout the call may still be unfinished; its reply is then an invalid message,
    // which is neither a reply nor an error and so fails the type checks of the callers.
    return pending.reply();
}

void TestKlokkService::introspectionIsTheCommittedInterface()
{
    // Asked on purpose on the program's own interface, which has no such method; the last check of
    // this test expects the error.
    const QDBusMessage reply = call(QStringLiteral("Introspect"));
    QFile committed(QStringLiteral(KLOKK_SERVICE_XML));
    QVERIFY(committed.open(QIODevice::ReadOnly));
    // The introspection of an object is asked on its standard interface, not on the program's.
    QDBusConnection caller = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                           QStringLiteral("caller"));
    QDBusPendingCall pending = caller.asyncCall(QDBusMessage::createMethodCall(
        KlokkService::ServiceName, KlokkService::ObjectPath,
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")));
    QVERIFY(waitFor([&] { return pending.isFinished(); }));
    // value(0) of an error reply without arguments gives an empty text. That is not XML, so the
    // comparison below fails instead of the test crashing.
    const QString live = pending.reply().arguments().value(0).toString();
    const QStringList members = Members(QString::fromUtf8(committed.readAll()));
    // Guards the comparison: if the interface were not found in either text, two empty lists would
    // be equal and the test would prove nothing.
    QVERIFY(members.size() > 10);
    QCOMPARE(Members(live), members);
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage); // no such method on the program's interface
}

void TestKlokkService::klokkctlDrivesTheWindow()
{
    KlokkWin& win = *m_fixture->win;
    // The spy counts the signal where it is emitted, in this process. The exact sizes below
    // therefore also say that one change of state gives one signal, not two.
    QSignalSpy changes(m_service, &KlokkService::StateChanged);
    Run run = klokkctl({QStringLiteral("status")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("Klokked out.\n"));

    run = klokkctl({QStringLiteral("in"), QStringLiteral("123 : Design")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("Klokked in on 123 : Design at 2026-03-02T09:00:00+01:00.\n"));
    // The window shows it at once, and listeners heard of it.
    QCOMPARE(win.InOutButton->caption(), QStringLiteral("Klokk &OUT"));
    QCOMPARE(win.widget()->windowTitle(), QStringLiteral("123 : Design"));
    QCOMPARE(changes.size(), 1);
    // The signal carries the new state, the job and the time it started, in that order and with
    // the same time text klokkctl prints.
    QCOMPARE(changes.first(), (QVariantList{true, QStringLiteral("123 : Design"),
                                            QStringLiteral("2026-03-02T09:00:00+01:00")}));
    QCOMPARE(KlokkFixture::Records().size(), 1);

    // The clock has to pass 10:30 before the klokk-out at 10:30 below, because a time in the
    // future is refused.
    m_fixture->platform().clock = QDateTime(QDate(2026, 3, 2), QTime(11, 0));
    run = klokkctl({QStringLiteral("jobs")});
    // Only the job klokked in on is listed; the fixture's company job 7 does not appear.
    QCOMPARE(run.out, QStringLiteral("123 : Design\n"));
    run = klokkctl(
        {QStringLiteral("out"), QStringLiteral("--at"), QStringLiteral("2026-03-02T10:30:00+01:00")});
    QCOMPARE(run.code, 0);
    // The hours follow the time given, not the clock: 09:00 to 10:30 is 1.5 hours, although the
    // clock stands at 11:00.
    QCOMPARE(run.out,
             QStringLiteral("Klokked out of 123 : Design at 2026-03-02T10:30:00+01:00 (1.5 hours).\n"));
    QCOMPARE(win.InOutButton->caption(), QStringLiteral("Klokk &IN"));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.last().value(0).toBool(), false);
    const QList<StoredRecord> records = KlokkFixture::Records();
    // Still one record: klokking out fills in the end of the open record and adds none.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().out, QDateTime(QDate(2026, 3, 2), QTime(10, 30)));
    // With nothing open the service refuses, and klokkctl passes that on as exit code 1 and a line
    // on standard error.
    run = klokkctl({QStringLiteral("out")});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.err, QStringLiteral("klokkctl: Not klokked in.\n"));
}

void TestKlokkService::badCallsChangeNothing_data()
{
    // The test function opens a job at 09:00 and sets the clock to 10:00 before it makes the call
    // of a row, so the rows are to be read against these two times.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("klokk in on nothing")
        << "KlokkIn" << QVariantList{QStringLiteral("  ")} << "A job is needed to klokk in.";
    QTest::newRow("out at no time") << "KlokkOutAt" << QVariantList{QStringLiteral("teatime")}
                                    << "\"teatime\" is no time; write it as 2026-03-02T17:00:00+01:00.";
    // Two hours after the clock's 10:00. The next row, 08:00, fails at the other end, one hour
    // before the klokk-in.
    QTest::newRow("out in the future")
        << "KlokkOutAt" << QVariantList{QStringLiteral("2026-03-02T12:00:00+01:00")}
        << "2026-03-02T12:00:00+01:00 lies in the future.";
    QTest::newRow("out before the klokk-in")
        << "KlokkOutAt" << QVariantList{QStringLiteral("2026-03-02T08:00:00+01:00")}
        << "2026-03-02T08:00:00+01:00 lies before the klokk-in at 2026-03-02T09:00:00+01:00.";
    QTest::newRow("hours of no date")
        << "HoursPerJob" << QVariantList{QStringLiteral("March"), QStringLiteral("2026-03-31")}
        << "\"March\" is no date; write it as 2026-03-02.";
    QTest::newRow("period backwards")
        << "HoursPerJobAndDay" << QVariantList{QStringLiteral("2026-03-31"), QStringLiteral("2026-03-01")}
        << "The period's first day 2026-03-31 lies after its last 2026-03-01.";
    // Both dates are good here, so it is the format alone that is refused.
    QTest::newRow("export in another format")
        << "Export"
        << QVariantList{QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"), QStringLiteral("xlsx")}
        << "The format is csv, json or ics, not \"xlsx\".";
    QTest::newRow("import of an open entry")
        << "Import"
        << QVariantList{QStringLiteral("Job,Start,End\n1 : A,2026-03-01T08:00:00+01:00,\n"),
                        QStringLiteral("csv"), false, false}
        << "the file: nothing was added, since these entries cannot be added:\n  line 2: is open-ended: it "
           "has no end";
}

void TestKlokkService::badCallsChangeNothing()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, error);
    // An open job is needed for the klokk-out rows, and it gives the checks at the end a state
    // that a bad call could spoil.
    m_fixture->win->KlokkIn(QStringLiteral("5 : Five"), false);
    m_fixture->platform().clock = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    const QList<StoredRecord> before = KlokkFixture::Records();
    // Made after the klokk-in above, so that the signal of that klokk-in is not counted.
    QSignalSpy changes(m_service, &KlokkService::StateChanged);
    const QDBusMessage reply = call(method, arguments);
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    // The service's own error name. A call the bus itself turned down, for a wrong method name or
    // argument type, would carry another one.
    QCOMPARE(reply.errorName(), KlokkService::ErrorName);
    QCOMPARE(reply.errorMessage(), error);
    QCOMPARE(KlokkFixture::Records().size(), before.size());
    QCOMPARE(KlokkFixture::Records().last().out, before.last().out);
    QCOMPARE(m_fixture->win->InOutButton->caption(), QStringLiteral("Klokk &OUT"));
    QCOMPARE(changes.size(), 0);
}

void TestKlokkService::hoursAndBoard()
{
    KlokkWin& win = *m_fixture->win;
    // Job 1 runs from 09:00 to 09:45, 0.75 hours. Klokking in on job 2 ends it at the same moment,
    // and job 2 runs to 12:00, 2.25 hours.
    win.KlokkIn(QStringLiteral("1 : A"), false);
    m_fixture->platform().clock = QDateTime(QDate(2026, 3, 2), QTime(9, 45));
    win.KlokkIn(QStringLiteral("2 : B"), false);
    m_fixture->platform().clock = QDateTime(QDate(2026, 3, 2), QTime(12, 0));
    QVERIFY(win.KlokkOut());
    Run run = klokkctl({QStringLiteral("report"), QStringLiteral("--from"), QStringLiteral("2026-03-01"),
                        QStringLiteral("--to"), QStringLiteral("2026-03-31"), QStringLiteral("--format"),
                        QStringLiteral("csv")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("JobID,JobName,Hours\r\n1,A,0.75\r\n2,B,2.25\r\n"));
    run = klokkctl({QStringLiteral("report"), QStringLiteral("--from"), QStringLiteral("2026-03-01"),
                    QStringLiteral("--to"), QStringLiteral("2026-03-31"), QStringLiteral("--by"),
                    QStringLiteral("day"), QStringLiteral("--format"), QStringLiteral("csv")});
    QCOMPARE(run.out,
             QStringLiteral("Day,JobID,JobName,Hours\r\n2026-03-02,1,A,0.75\r\n2026-03-02,2,B,2.25\r\n"));
    // First and last day are the same and the records of that day still come out, so the period
    // includes both its ends.
    run = klokkctl({QStringLiteral("export"), QStringLiteral("--from"), QStringLiteral("2026-03-02"),
                    QStringLiteral("--to"), QStringLiteral("2026-03-02"), QStringLiteral("--format"),
                    QStringLiteral("csv")});
    QCOMPARE(run.out, QStringLiteral("JobID,JobName,Start,End,Hours\r\n"
                                     "1,A,2026-03-02T09:00:00+01:00,2026-03-02T09:45:00+01:00,0.75\r\n"
                                     "2,B,2026-03-02T09:45:00+01:00,2026-03-02T12:00:00+01:00,2.25\r\n"));
    // The board's users of the company database the program has open (a local one here).
    const QDBusMessage users = call(QStringLiteral("BoardUsers"));
    QCOMPARE(users.type(), QDBusMessage::ReplyMessage);
    const QJsonArray board = QJsonDocument::fromJson(users.arguments().value(0).toString().toUtf8()).array();
    QVERIFY(CompanyDb);
    auto rows = CompanyDb->openQuery(QStringLiteral("SELECT count(*) FROM \"Users\""));
    QVERIFY(rows);
    // Compared with a count from the table itself, so the test does not depend on how many users
    // the fixture creates.
    QCOMPARE(board.size(), rows->valueAt(0, 0).toInt());
}

void TestKlokkService::importThroughTheProgram()
{
    KlokkWin& win = *m_fixture->win;
    QFile file(m_fixture->dir.file(QStringLiteral("tw.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[\n{\"start\":\"20260301T080000Z\",\"end\":\"20260301T093000Z\",\"tags\":[\"Tw\","
               "\"imported\"]}\n]\n");
    file.close();
    const QStringList arguments{QStringLiteral("import"), file.fileName(), QStringLiteral("--format"),
                                QStringLiteral("timewarrior")};
    // The dry run goes first: it must report the record and leave the table empty, so that the
    // real import still finds room.
    Run run = klokkctl(arguments + QStringList{QStringLiteral("--dry-run")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("the file: would add 1 record, 1.5 hours")),
             qPrintable(run.out));
    QVERIFY(KlokkFixture::Records().isEmpty());
    run = klokkctl(arguments);
    QCOMPARE(run.code, 0);
    QCOMPARE(KlokkFixture::Records().size(), 1);
    // The window's recent jobs show the record at once.
    QCOMPARE(win.MRUCombo->list(0), QStringLiteral("Tw : imported"));
    // The same file once more: its entry now overlaps the record it made itself, and nothing is
    // added.
    run = klokkctl(arguments);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("line 2: overlaps the record from 2026-03-01T09:00:00+01:00")),
             qPrintable(run.err));
    QCOMPARE(KlokkFixture::Records().size(), 1);
}

void TestKlokkService::secondStartRaisesTheWindow()
{
    // The real program started a second time in the same directory: its local database is held by this
    // window, so it asks this window to show itself and ends without a message box (which would wait
    // for an answer that never comes).
    QWidget* window = m_fixture->win->widget();
    // Minimized first, so that a change back can be seen as the work of the second start.
    window->showMinimized();
    QVERIFY(waitFor([&] { return window->isMinimized(); }));
    // The program runs only from its directory, which holds its executable.
    const QString program = m_fixture->dir.file(QStringLiteral("klokk"));
    // The fixture's stand-in for the executable makes way for the real one.
    QFile::remove(program);
    // QFile::link does not replace an existing file, so the file of that name had to go first.
    QVERIFY(QFile::link(QStringLiteral(KLOKK_PROGRAM_DIR "/klokk"), program));
    // The child process inherits the bus address that initTestCase put in the environment, and so
    // it meets this window's service.
    QProcess second;
    second.setWorkingDirectory(m_fixture->dir.path());
    second.start(program, {});
    QVERIFY(second.waitForStarted());
    QVERIFY2(waitFor([&] { return second.state() == QProcess::NotRunning; }, 20000),
             "the second start did not end: it shows a message box");
    QVERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
}

// The macro creates the application object that the real window needs. The moc file is included
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestKlokkService)
#include "test_klokkservice.moc"
