// The shared company database as a file on a network file system and as a database on a PostgreSQL
// server: every case runs on both.
#include "companyfixture.h"
#include "testserver.h"

#include "company/adminform.h"
#include "company/settings.h"
#include "toolkit/checkbox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/textbox.h"

#include <QApplication>
#include <QTest>
#include <QUrl>
#include <QtTest>

#include <signal.h>
#include <sys/resource.h>

namespace {

// A new, empty shared company database of the kind named by place ("file" or "server").
QString SharedCompany(CompanyFixture& f, const QString& place)
{
    if (place == QLatin1String("server"))
        return TestServer::newDatabase();
    const QString file = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    return f.makeCompany(file) ? file : QString();
}

void AddPlaces()
{
    QTest::addColumn<QString>("place");
}

QString Field(const db::Recordset& rows, const QString& field)
{
    return rows.value(field).value_or(QVariant()).toString();
}

} // namespace

class TestSharedCompany : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void registrationAndJobList_data();
    void registrationAndJobList();
    void identifyUser_data();
    void identifyUser();
    void twoUsersRegister_data();
    void twoUsersRegister();
    void localCopyServesWhenSharedIsGone_data();
    void localCopyServesWhenSharedIsGone();
    void fullDiskKeepsTheOldLocalCopy_data();
    void fullDiskKeepsTheOldLocalCopy();
    void newServerDatabaseGetsCompanyTables();
    void passwordInAddressIsRefused_data();
    void passwordInAddressIsRefused();
    void settingsWindowNeverKeepsPassword();
    void lostConnectionComesBack();
};

void TestSharedCompany::initTestCase()
{
    QVERIFY2(TestServer::available(), "the test server is not running (make test starts it)");
}

void TestSharedCompany::registrationAndJobList_data()
{
    AddPlaces();
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("server") << QStringLiteral("server");
}

void TestSharedCompany::registrationAndJobList()
{
    QFETCH(QString, place);
    CompanyFixture f;
    const QString company = SharedCompany(f, place);
    QVERIFY(!company.isEmpty());
    QVERIFY(CompanyFixture::fillCompany(company, [](db::Database& d) {
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("b200"), QStringLiteral("Workshop")));
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("A100"), QStringLiteral("Office")));
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("a150"), QStringLiteral("Stores")));
    }));
    f.storeSettings([&](AdminForm& admin) { admin.EnterpriseMDBText->setText(company); });

    UserName = QStringLiteral("AB");
    QStringList tables;
    QStringList userFields;
    {
        AdminForm admin(f.dir.session);
        LoadSettings(admin);
        QCOMPARE(StateName(), QStringLiteral("shared"));
        QCOMPARE(CompanyDbPath, company);
        QCOMPARE(CompanyDb->mode(), db::OpenMode::Shared);
        QCOMPARE(CompanyDb->fieldNames(QStringLiteral("AB")),
                 (QStringList{QStringLiteral("From"), QStringLiteral("Message")}));
        QCOMPARE(CompanyDb->fieldNames(QStringLiteral("Users")).last(), QStringLiteral("AB"));
        QCOMPARE(CompanyFixture::rows(
                     *CompanyDb,
                     QStringLiteral("SELECT \"User\", \"FullName\", \"State\", \"Comment\" FROM \"Users\"")),
                 QStringList{QStringLiteral("AB|tester|<null>|<null>")});
        // Zero-length texts are allowed, over-long ones refused, in the inbox and the user's column.
        QVERIFY(CompanyDb->execute(QStringLiteral("INSERT INTO \"AB\" (\"From\", \"Message\") VALUES (?, ?)"),
                                   {QString(""), QString("")}));
        QVERIFY(
            !CompanyDb->execute(QStringLiteral("INSERT INTO \"AB\" (\"From\", \"Message\") VALUES (?, ?)"),
                                {QString(21, QLatin1Char('x')), QString()}));
        QVERIFY(CompanyDb->execute(QStringLiteral("UPDATE \"Users\" SET \"AB\" = ?"), {QString("")}));
        QVERIFY(!CompanyDb->execute(QStringLiteral("UPDATE \"Users\" SET \"AB\" = ?"),
                                    {QString(51, QLatin1Char('x'))}));

        // The job list in the order of its index, text compared without case, and found by seek.
        QVERIFY(CompanyJobs);
        QCOMPARE(CompanyJobs->index(), QStringLiteral("JobID"));
        QStringList ids;
        for (bool more = CompanyJobs->moveFirst(); more && !CompanyJobs->eof();
             more = CompanyJobs->moveNext())
            ids << Field(*CompanyJobs, QStringLiteral("JobID"));
        QCOMPARE(ids, (QStringList{QStringLiteral("A100"), QStringLiteral("a150"), QStringLiteral("b200")}));
        QVERIFY(CompanyJobs->seek(QStringLiteral("B200")));
        QVERIFY(!CompanyJobs->noMatch());
        QCOMPARE(Field(*CompanyJobs, QStringLiteral("JobName")), QStringLiteral("Workshop"));
        QVERIFY(!CompanyJobs->seek(QStringLiteral("C300")));
        QVERIFY(CompanyJobs->noMatch());
        // A job added through the handle, as a user with the right to add jobs does, is there at once.
        QVERIFY(CompanyJobs->addNew());
        QVERIFY(CompanyJobs->setValue(QStringLiteral("JobID"), QStringLiteral("a120")));
        QVERIFY(CompanyJobs->setValue(QStringLiteral("JobName"), QStringLiteral("Yard")));
        QVERIFY(CompanyJobs->update());
        QCOMPARE(Field(*CompanyJobs, QStringLiteral("JobName")), QStringLiteral("Yard"));
        QCOMPARE(CompanyJobs->absolutePosition(), 1);
        QCOMPARE(CompanyJobs->recordCount(), 4);
        tables = CompanyDb->tableNames();
        userFields = CompanyDb->fieldNames(QStringLiteral("Users"));
        admin.unload();
    }

    // A second start registers nothing anew.
    QVERIFY(f.restart(QStringLiteral("AB")));
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    QCOMPARE(StateName(), QStringLiteral("shared"));
    QCOMPARE(CompanyDb->tableNames(), tables);
    QCOMPARE(CompanyDb->fieldNames(QStringLiteral("Users")), userFields);
    QCOMPARE(CompanyFixture::rows(*CompanyDb, QStringLiteral("SELECT \"User\" FROM \"Users\"")),
             QStringList{QStringLiteral("AB")});
    admin.unload();
}

void TestSharedCompany::identifyUser_data()
{
    AddPlaces();
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("usersThere");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("initials");
    for (const QString& place : {QStringLiteral("file"), QStringLiteral("server")}) {
        const QByteArray p = place.toUtf8();
        QTest::newRow(p + ": initials")
            << place << QStringLiteral("CD") << true << true << QStringLiteral("CD");
        QTest::newRow(p + ": full name")
            << place << QStringLiteral("CARL DAHL") << true << true << QStringLiteral("CD");
        QTest::newRow(p + ": neither")
            << place << QStringLiteral("ZZ") << true << true << QStringLiteral("ZZ");
        QTest::newRow(p + ": no users")
            << place << QStringLiteral("CD") << false << false << QStringLiteral("CD");
    }
}

void TestSharedCompany::identifyUser()
{
    QFETCH(QString, place);
    QFETCH(QString, login);
    QFETCH(bool, usersThere);
    QFETCH(bool, result);
    QFETCH(QString, initials);
    CompanyFixture f;
    const QString company = SharedCompany(f, place);
    QVERIFY(!company.isEmpty());
    QVERIFY(CompanyFixture::fillCompany(company, [&](db::Database& d) {
        if (usersThere) {
            QVERIFY(CompanyFixture::addUser(d, QStringLiteral("AB"), QVariant()));
            QVERIFY(CompanyFixture::addUser(d, QStringLiteral("cd"), QStringLiteral("Carl Dahl")));
        }
    }));
    OpenCompanyDatabase(company);
    QCOMPARE(StateName(), QStringLiteral("shared"));
    UserName = login;
    QCOMPARE(IdentifyUser(), result);
    QCOMPARE(UserName, initials);
}

void TestSharedCompany::twoUsersRegister_data()
{
    registrationAndJobList_data();
}

void TestSharedCompany::twoUsersRegister()
{
    QFETCH(QString, place);
    CompanyFixture f;
    const QString company = SharedCompany(f, place);
    QVERIFY(!company.isEmpty());
    OpenCompanyDatabase(company);
    // Initials that SQL would read as a keyword or a number still name their own table and column.
    for (const QString& user : {QStringLiteral("AB"), QStringLiteral("SELECT"), QStringLiteral("42")}) {
        UserName = user;
        RegisterUser();
    }
    QCOMPARE(StateName(), QStringLiteral("shared"));
    for (const QString& user : {QStringLiteral("AB"), QStringLiteral("SELECT"), QStringLiteral("42")}) {
        QVERIFY2(CompanyDb->tableExists(user), qPrintable(user));
        QVERIFY2(CompanyDb->fieldNames(QStringLiteral("Users")).contains(user), qPrintable(user));
    }
    QCOMPARE(
        CompanyFixture::rows(*CompanyDb, QStringLiteral("SELECT \"User\" FROM \"Users\" ORDER BY \"User\"")),
        (QStringList{QStringLiteral("42"), QStringLiteral("AB"), QStringLiteral("SELECT")}));
}

void TestSharedCompany::localCopyServesWhenSharedIsGone_data()
{
    registrationAndJobList_data();
}

void TestSharedCompany::localCopyServesWhenSharedIsGone()
{
    QFETCH(QString, place);
    CompanyFixture f;
    const QString company = SharedCompany(f, place);
    QVERIFY(!company.isEmpty());
    QVERIFY(CompanyFixture::fillCompany(company, [](db::Database& d) {
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("200"), QStringLiteral("Workshop")));
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("100"), QStringLiteral("Office")));
        QVERIFY(CompanyFixture::addUser(d, QStringLiteral("CD"), QStringLiteral("Carl Dahl"), 0,
                                        QStringLiteral("Lunch")));
    }));
    f.storeSettings([&](AdminForm& admin) {
        admin.EnterpriseMDBText->setText(company);
        admin.AutoCheck->setValue(1);
    });
    UserName = QStringLiteral("AB");
    {
        AdminForm admin(f.dir.session);
        LoadSettings(admin);
        QCOMPARE(StateName(), QStringLiteral("shared"));
        admin.unload();
        CopyCompanyJobsLocally();
        CloseDatabases();
    }
    const QString copyPath = f.dir.file(QStringLiteral("Jobs.mdb"));
    {
        auto copy = db::Database::open(copyPath, db::OpenMode::Exclusive);
        QVERIFY(copy);
        QCOMPARE(CompanyFixture::rows(
                     *copy, QStringLiteral("SELECT \"JobID\", \"JobName\" FROM \"Projects\" ORDER BY rowid")),
                 (QStringList{QStringLiteral("100|Office"), QStringLiteral("200|Workshop")}));
        QCOMPARE(
            CompanyFixture::rows(
                *copy,
                QStringLiteral(
                    "SELECT \"User\", \"FullName\", \"State\", \"Comment\" FROM \"Users\" ORDER BY rowid")),
            (QStringList{QStringLiteral("AB|tester|<null>|<null>"), QStringLiteral("CD|Carl Dahl|0|Lunch")}));
        QVERIFY(!copy->tableExists(QStringLiteral("AB")));
    }

    // The next start cannot reach the shared database: the local copy serves, the board is off.
    QString gone = company;
    if (place == QLatin1String("server"))
        gone = TestServer::unreachableUrl();
    else
        QVERIFY(QFile::remove(company));
    QVERIFY(f.restart(QStringLiteral("AB")));
    f.storeSettings([&](AdminForm& admin) { admin.EnterpriseMDBText->setText(gone); });
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    QCOMPARE(StateName(), QStringLiteral("local"));
    QCOMPARE(CompanyDbPath, copyPath);
    QCOMPARE(admin.EnterpriseMDBText->text(), gone);
    QVERIFY(CompanyJobs->seek(QStringLiteral("200")));
    QCOMPARE(Field(*CompanyJobs, QStringLiteral("JobName")), QStringLiteral("Workshop"));
    QVERIFY(f.dir.platform().messages.isEmpty());
    admin.unload();
}

void TestSharedCompany::fullDiskKeepsTheOldLocalCopy_data()
{
    registrationAndJobList_data();
}

// The program directory fills up (a file-size limit, RLIMIT_FSIZE) while the local copy of 3,000 company
// jobs is rebuilt at exit: the old copy stays whole and the user is told.
void TestSharedCompany::fullDiskKeepsTheOldLocalCopy()
{
    QFETCH(QString, place);
    CompanyFixture f;
    const QString company = SharedCompany(f, place);
    QVERIFY(!company.isEmpty());
    QVERIFY(CompanyFixture::fillCompany(company, [](db::Database& d) {
        QVERIFY(d.execute(QStringLiteral("BEGIN")));
        for (int i = 0; i < 3000; ++i)
            QVERIFY(CompanyFixture::addJob(d, QString::number(10000 + i),
                                           QStringLiteral("Job number %1").arg(i)));
        QVERIFY(d.execute(QStringLiteral("COMMIT")));
    }));
    f.storeSettings([&](AdminForm& admin) { admin.EnterpriseMDBText->setText(company); });
    UserName = QStringLiteral("AB");
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    QCOMPARE(StateName(), QStringLiteral("shared"));
    CopyCompanyJobsLocally();
    const QString copyPath = f.dir.file(QStringLiteral("Jobs.mdb"));
    QFile before(copyPath);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    QVERIFY(CompanyFixture::addJob(*CompanyDb, QStringLiteral("99999"), QStringLiteral("The newest")));

    struct rlimit limit
    {
    };
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const struct rlimit unlimited = limit;
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(old.size() / 2);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    CopyCompanyJobsLocally();
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    ::signal(SIGXFSZ, oldHandler);
    admin.unload();
    CloseDatabases();

    QFile after(copyPath);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QVERIFY2(after.readAll() == old, "the old copy was changed");
    const QStringList left = QDir(f.dir.path()).entryList({QStringLiteral("Jobs.mdb*")});
    QVERIFY2(left == QStringList{QStringLiteral("Jobs.mdb")}, qPrintable(left.join(QLatin1Char(' '))));
    auto copy = db::Database::open(copyPath, db::OpenMode::Exclusive, true);
    QVERIFY(copy);
    QCOMPARE(CompanyFixture::rows(*copy, QStringLiteral("SELECT count(*) FROM \"Projects\"")),
             QStringList{QStringLiteral("3000")});
    const QStringList told = f.dir.platform().messages;
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("The old copy is kept")), qPrintable(told.first()));
}

void TestSharedCompany::newServerDatabaseGetsCompanyTables()
{
    CompanyFixture f;
    const QString url = TestServer::newDatabase();
    QVERIFY(!url.isEmpty());
    const QString file = f.dir.file(QStringLiteral("company.mdb"));
    QVERIFY(f.makeCompany(file));
    auto fromFile = db::Database::open(file, db::OpenMode::Shared);
    QVERIFY(fromFile);

    // Two programs meeting the new database at once create its tables once.
    QString error;
    auto first = db::Database::open(url, db::OpenMode::Shared, false, &error);
    QVERIFY2(first, qPrintable(error));
    auto second = db::Database::open(url, db::OpenMode::Shared, false, &error);
    QVERIFY2(second, qPrintable(error));
    QCOMPARE(second->tableNames(), (QStringList{QStringLiteral("Projects"), QStringLiteral("Users")}));
    for (const QString& table : {QStringLiteral("Projects"), QStringLiteral("Users")})
        QCOMPARE(second->fieldNames(table), fromFile->fieldNames(table));
    QVERIFY(second->indexExists(QStringLiteral("Projects"), QStringLiteral("JobID")));
    QVERIFY(second->indexExists(QStringLiteral("Users"), QStringLiteral("User")));
    QCOMPARE(second->schemaVersion(), fromFile->schemaVersion());
    QVERIFY(second->isServer());
    QVERIFY(!fromFile->isServer());
}

void TestSharedCompany::passwordInAddressIsRefused_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("user:password") << QStringLiteral("postgresql://klokk:secret@127.0.0.1:5432/company");
    QTest::newRow("empty password") << QStringLiteral("postgresql://klokk:@127.0.0.1:5432/company");
    QTest::newRow("password option") << QStringLiteral(
        "postgres://klokk@127.0.0.1:5432/company?password=secret");
}

void TestSharedCompany::passwordInAddressIsRefused()
{
    QFETCH(QString, url);
    CompanyFixture f;
    QVERIFY(f.makeCompany(f.dir.file(QStringLiteral("local.mdb"))));
    OpenCompanyDatabase(f.dir.file(QStringLiteral("local.mdb")));
    QCOMPARE(StateName(), QStringLiteral("local"));
    OpenCompanyDatabase(url);
    // Told once, in words that name the password file and never the password; nothing stays open.
    QCOMPARE(f.dir.platform().messages.size(), 1);
    const QString told = f.dir.platform().messages.first();
    QVERIFY2(told.contains(QLatin1String("password")) && told.contains(QLatin1String("~/.pgpass")),
             qPrintable(told));
    QVERIFY2(!told.contains(QLatin1String("secret")), qPrintable(told));
    QCOMPARE(StateName(), QStringLiteral("none"));
    QVERIFY(!CompanyDb && !CompanyJobs);

    // The settings window stores the address without the password.
    f.storeSettings([&](AdminForm& admin) { admin.EnterpriseMDBText->setText(url); });
    const QString stored =
        CompanyFixture::rows(*LocalDb, QStringLiteral("SELECT * FROM \"AdminForm\"")).join(u'\n');
    QVERIFY(!stored.contains(QLatin1String("secret")));
    QVERIFY(stored.contains(QLatin1String("127.0.0.1:5432/company")));
}

void TestSharedCompany::settingsWindowNeverKeepsPassword()
{
    CompanyFixture f;
    const QString url = TestServer::newDatabase();
    QVERIFY(!url.isEmpty());
    QUrl withPassword(url);
    withPassword.setPassword(QStringLiteral("secret"));
    UserName = QStringLiteral("AB");
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    QCOMPARE(StateName(), QStringLiteral("local"));

    QString shownAfterRefusal;
    bool openAfterRefusal = false;
    whenModal([&](QWidget* window) {
        QCOMPARE(window, admin.widget());
        // The password is refused as it reaches the box, before OK.
        lineEditOf(admin.EnterpriseMDBText)->setText(withPassword.toString());
        openAfterRefusal = admin.visible();
        shownAfterRefusal = admin.EnterpriseMDBText->text();
        QTest::mouseClick(admin.OKButton->widget(), Qt::LeftButton);
    });
    admin.showModal();
    QVERIFY(openAfterRefusal);
    QCOMPARE(shownAfterRefusal, url);
    QCOMPARE(f.dir.platform().messages.size(), 1);
    // OK takes the address without the password: the server's database is open, shared.
    QCOMPARE(StateName(), QStringLiteral("shared"));
    QCOMPARE(CompanyDbPath, url);
    admin.unload();
}

void TestSharedCompany::lostConnectionComesBack()
{
    CompanyFixture f;
    const QString url = TestServer::newDatabase();
    QVERIFY(!url.isEmpty());
    OpenCompanyDatabase(url);
    QCOMPARE(StateName(), QStringLiteral("shared"));
    UserName = QStringLiteral("AB");
    RegisterUser();
    QVERIFY(TestServer::dropConnections(url));
    // The statement that meets the lost connection fails; the next one connects again.
    QVERIFY(!CompanyDb->execute(QStringLiteral("UPDATE \"Users\" SET \"State\" = 1")));
    QVERIFY(CompanyDb->execute(QStringLiteral("UPDATE \"Users\" SET \"State\" = 1")));
    auto users = CompanyDb->openTable(QStringLiteral("Users"));
    QVERIFY(users && users->setIndex(QStringLiteral("User")) && users->seek(QStringLiteral("AB")));
    QCOMPARE(users->value(QStringLiteral("State")).value_or(QVariant()).toInt(), 1);
}

QTEST_MAIN(TestSharedCompany)
#include "test_sharedcompany.moc"
