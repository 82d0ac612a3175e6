// The real program asked to end by the system, on a real X server: a termination request (SIGTERM), the end
// of the session (SIGHUP) and the X server going away. It ends without a question, marks the user off on
// the shared company database (a PostgreSQL server), stores its windows' properties, leaves an open record
// open and closes its files.
#include "testenv.h"
#include "testserver.h"

#include "company/adminform.h"
#include "company/settings.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/textbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kWaitMs = 20000;

// A private X server, on a display number it chooses itself.
class XServer
{
public:
    ~XServer() { stop(); }
    bool start()
    {
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && timer.elapsed() < 10000)
            m_process.waitForReadyRead(200);
        m_display = QLatin1Char(':') + QString::fromLatin1(m_process.readLine()).trimmed();
        return m_display.size() > 1;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// Runs a helper program on the display; its standard output.
QString RunOn(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kWaitMs) {
        if (condition())
            return true;
        QTest::qWait(200);
    }
    return condition();
}

// The company database's place, stored as the settings window stores it.
bool StoreSettings(const QString& localDb, const QString& companyUrl)
{
    ResetGlobals();
    LocalDbPath = FormDbPath = localDb;
    if (!OpenLocalDatabase())
        return false;
    {
        Session session;
        AdminForm admin(session);
        admin.load();
        admin.EnterpriseMDBText->setText(companyUrl);
        admin.unload();
    }
    CloseDatabases();
    return true;
}

// The State of the user's Users row on the server; nullopt while there is none.
std::optional<int> StateOf(const QString& url, const QString& user)
{
    auto company = db::Database::open(url, db::OpenMode::Shared);
    auto row =
        company
            ? company->openQuery(QStringLiteral("SELECT \"State\" FROM \"Users\" WHERE \"User\" = ?"), {user})
            : nullptr;
    if (!row || !row->moveFirst())
        return std::nullopt;
    const std::optional<QVariant> state = row->value(QStringLiteral("State"));
    return state ? std::optional<int>(state->toInt()) : std::nullopt;
}

// A value of a window's own row in its property table, read from a copy of the file (the program holds
// the file itself alone while it runs; a copy holds every change committed).
QVariant StoredWindowValue(const QString& localDb, const QString& table, const QString& column)
{
    const QString copy = localDb + QStringLiteral(".copy");
    QFile::remove(copy);
    if (!QFile::copy(localDb, copy))
        return {};
    QVariant value;
    {
        auto local = db::Database::open(copy, db::OpenMode::Exclusive);
        auto row =
            local ? local->openQuery(
                        QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"Name\" = 'Me'").arg(column, table))
                  : nullptr;
        if (row && row->moveFirst())
            value = row->value(column).value_or(QVariant());
    }
    QFile::remove(copy);
    return value;
}

} // namespace

class TestEndRequests : public QObject
{
    Q_OBJECT

private slots:
    void endsWithoutQuestions_data();
    void endsWithoutQuestions();
};

void TestEndRequests::endsWithoutQuestions_data()
{
    QTest::addColumn<QString>("end");     // "SIGTERM", "SIGHUP" or "display gone"
    QTest::addColumn<bool>("openRecord"); // an open record: the start asks the exit question, left up
    QTest::newRow("termination request") << "SIGTERM" << false;
    QTest::newRow("logout") << "SIGHUP" << false;
    QTest::newRow("termination request at the exit question") << "SIGTERM" << true;
    QTest::newRow("logout at the exit question") << "SIGHUP" << true;
    QTest::newRow("X server gone") << "display gone" << false;
}

void TestEndRequests::endsWithoutQuestions()
{
    QFETCH(QString, end);
    QFETCH(bool, openRecord);
    const QString company = TestServer::newDatabase();
    QVERIFY2(!company.isEmpty(), "the test server is not running (make test starts it)");

    QTemporaryDir dir;
    const QDir program(dir.path());
    const QDir build(TestProgramDir::buildProgramDir());
    for (const QString& file : build.entryList(QDir::Files))
        if (!file.endsWith(QLatin1String(".mdb")) ||
            file.startsWith(QLatin1String("blank"), Qt::CaseInsensitive))
            QVERIFY(QFile::copy(build.filePath(file), program.filePath(file)));
    QVERIFY(QFile::setPermissions(program.filePath(QStringLiteral("klokk")),
                                  QFile::permissions(build.filePath(QStringLiteral("klokk")))));
    const QString localDb = program.filePath(QStringLiteral("Klokk.mdb"));
    QVERIFY(QFile::copy(build.filePath(QStringLiteral("blank Klokk.mdb")), localDb));
    QVERIFY(StoreSettings(localDb, company));
    // The program names the user by the login name of the account the test runs as.
    const QString user = LoginInitials(tk::Platform().loginName().trimmed().toUpper());
    const QString recordDb = program.filePath(user + QStringLiteral(".mdb"));
    const QDateTime in = QDateTime::currentDateTime().addSecs(-3600);
    if (openRecord) {
        QVERIFY(QFile::copy(build.filePath(QStringLiteral("blank.mdb")), recordDb));
        auto records = db::Database::open(recordDb, db::OpenMode::Exclusive);
        QVERIFY(records && records->execute(QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", "
                                                           "\"KlokkInTime\") VALUES ('P1', 'One', ?)"),
                                            {in}));
    }

    XServer x;
    QVERIFY2(x.start(), "Xvfb does not start");
    QProcess klokk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    klokk.setProcessEnvironment(env);
    klokk.setWorkingDirectory(dir.path());
    klokk.setProcessChannelMode(QProcess::MergedChannels);
    klokk.start(program.filePath(QStringLiteral("klokk")), {});
    QVERIFY(klokk.waitForStarted(10000));
    const auto windowShown = [&](const QString& title) {
        return RunOn(x.display(), QStringLiteral("xwininfo"),
                     {QStringLiteral("-root"), QStringLiteral("-tree")})
            .contains(QLatin1Char('"') + title);
    };
    // Only on failure: it ends the program to read all it wrote.
    const auto failWith = [&](const char* what) {
        klokk.kill();
        klokk.waitForFinished(5000);
        return QByteArray(what) + "\n" + klokk.readAll();
    };

    const QString windowId = [&] {
        QString id;
        WaitFor([&] {
            id = RunOn(x.display(), QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(klokk.processId()),
                        QStringLiteral("--name"), QStringLiteral("^Klokk")})
                     .section(QLatin1Char('\n'), 0, 0)
                     .trimmed();
            return !id.isEmpty();
        });
        return id;
    }();
    if (windowId.isEmpty())
        QFAIL(failWith("the main window never showed").constData());
    if (openRecord) {
        if (!WaitFor([&] { return windowShown(QStringLiteral("You are klokked IN!")); }))
            QFAIL(failWith("the exit question never showed").constData());
    } else {
        if (!WaitFor([&] { return StateOf(company, user) == 0; }))
            QFAIL(failWith("the start never marked the user out").constData());
        // A place of the user's own, which only the store at the end can put into the file.
        RunOn(x.display(), QStringLiteral("xdotool"),
              {QStringLiteral("windowmove"), windowId, QStringLiteral("600"), QStringLiteral("500")});
        QTest::qWait(500);
    }
    const double leftBefore =
        StoredWindowValue(localDb, QStringLiteral("KlokkWin"), QStringLiteral("Left")).toDouble();

    const qint64 pid = klokk.processId();
    if (pid <= 0)
        QFAIL(failWith("the program ended by itself").constData());
    if (end == QLatin1String("display gone"))
        x.stop();
    else
        ::kill(pid_t(pid), end == QLatin1String("SIGHUP") ? SIGHUP : SIGTERM);
    if (!klokk.waitForFinished(kWaitMs))
        QFAIL(failWith("the program did not end").constData());
    const QByteArray output = klokk.readAll();
    QVERIFY2(klokk.exitStatus() == QProcess::NormalExit, output.constData());
    if (end != QLatin1String("display gone"))
        QVERIFY2(klokk.exitCode() == 0, output.constData());

    QCOMPARE(StateOf(company, user), std::optional<int>(1));
    // Every file closed: no journal is left beside a database file, and each one is whole.
    QCOMPARE(program.entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden), QStringList{});
    for (const QString& file : program.entryList({QStringLiteral("*.mdb")}, QDir::Files)) {
        auto database = db::Database::open(program.filePath(file), db::OpenMode::Exclusive);
        QVERIFY2(database, qPrintable(file));
        auto check = database->openQuery(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check && check->moveFirst());
        QCOMPARE(check->value(QStringLiteral("integrity_check")).value_or(QVariant()).toString(),
                 QStringLiteral("ok"));
    }
    if (openRecord) {
        auto records = db::Database::open(recordDb, db::OpenMode::Exclusive);
        auto rows =
            records ? records->openQuery(QStringLiteral("SELECT \"KlokkOutTime\" FROM \"Klokk\"")) : nullptr;
        QVERIFY(rows && rows->moveFirst());
        QCOMPARE(rows->recordCount(), 1);
        QVERIFY2(rows->value(QStringLiteral("KlokkOutTime")).value_or(QVariant()).isNull(),
                 "the open record was closed");
    } else if (end != QLatin1String("display gone")) {
        const double leftAfter =
            StoredWindowValue(localDb, QStringLiteral("KlokkWin"), QStringLiteral("Left")).toDouble();
        QVERIFY2(leftAfter > leftBefore,
                 qPrintable(QStringLiteral("Left %1, then %2").arg(leftBefore).arg(leftAfter)));
    }
}

QTEST_MAIN(TestEndRequests)
#include "test_endrequests.moc"
