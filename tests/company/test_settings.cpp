// The settings, the company database and the record database as the main window's load finds them.
#include "companyfixture.h"

#include "company/adminform.h"
#include "company/settings.h"
#include "toolkit/checkbox.h"
#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/printer.h"
#include "toolkit/textbox.h"
#include "toolkit/timer.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QtTest>

namespace {

// Gives one "name|type" text for each column, in the order the table holds them, so that two calls
// can be compared to show that a later start changed nothing. The table name is put into the SQL
// between apostrophes as it stands and must not contain one itself.
QStringList TableFields(db::Database& database, const QString& table)
{
    return CompanyFixture::rows(
        database, QStringLiteral("SELECT name, type FROM pragma_table_info('%1') ORDER BY cid").arg(table));
}

// Answers the initials window with text, typed into its box after a click there.
void AnswerInitials(const QString& text)
{
    // Has to be set up before the call that opens the window, because that call does not return
    // until the window is answered. The text is captured by value, as the lambda runs after this
    // function has returned.
    whenModal([text](QWidget* window) {
        QLineEdit* box = lineEditOf(controlIn(window, QStringLiteral("UserName")));
        tk::Control* ok = controlIn(window, QStringLiteral("Command1"));
        if (!box || !ok)
            return;
        QTest::mouseClick(box, Qt::LeftButton);
        // Emptied first, so that the typed text stands alone whatever the window offered in the
        // box.
        box->clear();
        QTest::keyClicks(box, text);
        QTest::mouseClick(ok->widget(), Qt::LeftButton);
    });
}

} // namespace

// The functions under test work on globals: UserName goes in and may come out changed, while
// CompanyDb, CompanyJobs, CompanyDbPath, RecordDb and RecordDbPath hold the result. A test
// therefore makes its CompanyFixture first, puts files and stored settings in place, sets
// UserName, and only then calls LoadSettings or the single function it is about. Where a second
// start is played, the form is unloaded first so that its settings are stored, and restart comes
// before the next form.
class TestCompanySettings : public QObject
{
    Q_OBJECT
private slots:
    void companyStates_data();
    void companyStates();
    void openCompanyDatabase_data();
    void openCompanyDatabase();
    void failedOpenClosesThePreviousCompany();
    void identifyUser_data();
    void identifyUser();
    void identifyUserWithoutCompany();
    void userNameAndRecordDatabase_data();
    void userNameAndRecordDatabase();
    void recordDatabaseKeepsItsRecords();
    void sharedStateWithoutInitialsAsksForThem();
    void fallbackKeepsStoredPath();
    void flagsFromSettings_data();
    void flagsFromSettings();
    void counter_data();
    void counter();
    void settingsSurviveRestart();
    void firstAndSecondRegistration();
    void twoUsersRegister();
    void registrationKeepsExistingRow();
    void registrationWithDanishInitials();
    void registrationRefusesUnusableInitials_data();
    void registrationRefusesUnusableInitials();
    void localCopyRebuiltAndUsedWhenSharedFileIsGone();
    void localCopyReplacesOldCopy();
    void localCopyHoldsJobsAddedWhileRunning();
    void localCopyWithoutUsers();
    void localCopyKeptWithoutTemplate();
    void localCopyNeverReplacesTheCompanyFile();
    void applyPollDelay_data();
    void applyPollDelay();
    void newerFilesAreToldAndLeftAlone_data();
    void newerFilesAreToldAndLeftAlone();
    void passwordNeverStandsInTheBox();
};

void TestCompanySettings::companyStates_data()
{
    QTest::addColumn<QString>("stored");    // the stored company path
    QTest::addColumn<QString>("setup");     // which files are there before the start
    QTest::addColumn<bool>("appOnNetwork"); // the program directory lies on a network file system
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("companyPath");
    QTest::addColumn<bool>("jobsInAppDir");

    // With no path stored, the company file is Jobs.mdb in the program directory, and it is made
    // from Blank Jobs.mdb when it is not there.
    QTest::newRow("first run, template there") << ""
                                               << "" << false << "local"
                                               << "@/Jobs.mdb" << true;
    // Without the template nothing can be made, so the state is none, yet CompanyDbPath still
    // names the file that was wanted.
    QTest::newRow("first run, no template") << ""
                                            << "no template" << false << "none"
                                            << "@/Jobs.mdb" << false;
    QTest::newRow("stored file on network") << "@/net/Company.mdb"
                                            << "company" << false << "shared"
                                            << "@/net/Company.mdb" << false;
    QTest::newRow("stored file on local disk") << "@/other/Company.mdb"
                                               << "company" << false << "local"
                                               << "@/other/Company.mdb" << false;
    // The three rows of a missing file show the fallback: the local Jobs.mdb is used if it is
    // there, made from the template if not, and given up only when the template is missing as
    // well.
    QTest::newRow("stored file gone, local copy there") << "@/net/Company.mdb"
                                                        << "copy" << false << "local"
                                                        << "@/Jobs.mdb" << true;
    QTest::newRow("stored file gone, no copy") << "@/net/Company.mdb"
                                               << "" << false << "local"
                                               << "@/Jobs.mdb" << true;
    QTest::newRow("stored file gone, no copy, no template") << "@/net/Company.mdb"
                                                            << "no template" << false << "none"
                                                            << "@/Jobs.mdb" << false;
    // A file that is there but cannot serve is not replaced by the fallback. The state is none,
    // the path stays on the stored file and no Jobs.mdb is made, unlike in the rows where the file
    // is gone.
    QTest::newRow("stored file is no database") << "@/other/Company.mdb"
                                                << "broken" << false << "none"
                                                << "@/other/Company.mdb" << false;
    // This file is a copy of blank.mdb, a proper database but without the Projects table, so
    // opening it succeeds and only the job list cannot be found.
    QTest::newRow("stored file lacks Projects") << "@/other/Company.mdb"
                                                << "record file" << false << "none"
                                                << "@/other/Company.mdb" << false;
    // Whether a file is shared depends on where it lies and not on whether its path was stored:
    // the Jobs.mdb just made from the template is shared too when the program directory is on the
    // network.
    QTest::newRow("program directory on network") << ""
                                                  << "" << true << "shared"
                                                  << "@/Jobs.mdb" << true;
    // The path is used as it was stored, not turned into an absolute one, so CompanyDbPath must
    // come out relative as well.
    QTest::newRow("relative stored path") << "other/Company.mdb"
                                          << "company" << false << "local"
                                          << "other/Company.mdb" << false;
}

// Builds the files a row asks for, stores the path as an earlier run would have, and then performs
// one start. The checks cover the state, the path really used, the path still shown in the box and
// whether Jobs.mdb came into being.
void TestCompanySettings::companyStates()
{
    QFETCH(QString, stored);
    QFETCH(QString, setup);
    QFETCH(bool, appOnNetwork);
    QFETCH(QString, state);
    QFETCH(QString, companyPath);
    QFETCH(bool, jobsInAppDir);

    CompanyFixture f;
    f.networkFolder();
    QDir().mkpath(f.dir.file(QStringLiteral("other")));
    // Two things are told about the program directory: the platform must report its files as lying
    // on the network, and the session must have its own flag.
    if (appOnNetwork)
        f.dir.platform().networkPrefixes << f.dir.path();
    f.dir.session.setAppOnNetwork(appOnNetwork);
    stored = At(f, stored);
    // The stored text itself may be relative, and it stays so in the settings; the file has to be
    // created at the place it points to, for which the absolute form is used.
    const QString storedFile = QFileInfo(stored).absoluteFilePath();
    if (setup == QLatin1String("no template"))
        QVERIFY(QFile::remove(f.dir.file(QStringLiteral("Blank Jobs.mdb"))));
    if (setup == QLatin1String("company"))
        QVERIFY(f.makeCompany(storedFile));
    if (setup == QLatin1String("copy"))
        QVERIFY(f.makeCompany(f.dir.file(QStringLiteral("Jobs.mdb"))));
    if (setup == QLatin1String("broken")) {
        QFile file(storedFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("This is not a database file, only text that looks like one by its name.\n");
    }
    if (setup == QLatin1String("record file"))
        QVERIFY(QFile::copy(f.dir.file(QStringLiteral("blank.mdb")), storedFile));
    // Written before UserName is set and the form under test exists, so the path reaches
    // LoadSettings only through the stored settings.
    f.storeSettings([&](AdminForm& admin) { admin.EnterpriseMDBText->setText(stored); });

    // Known initials keep the initials window away; in the shared state LoadSettings would
    // otherwise stop and wait for an answer.
    UserName = QStringLiteral("AB");
    AdminForm admin(f.dir.session);
    LoadSettings(admin);

    QCOMPARE(StateName(), state);
    QCOMPARE(CompanyDbPath, At(f, companyPath));
    QCOMPARE(QFile::exists(f.dir.file(QStringLiteral("Jobs.mdb"))), jobsInAppDir);
    // The box keeps the stored path even where the local copy was opened in its place; otherwise
    // unloading would store the fallback and the shared file would be forgotten.
    QCOMPARE(admin.EnterpriseMDBText->text(), stored);
    if (state == QLatin1String("none")) {
        QVERIFY(!CompanyDb);
        QVERIFY(!CompanyJobs);
    } else {
        QVERIFY(CompanyDb);
        QVERIFY(CompanyJobs);
        QCOMPARE(CompanyJobs->index(), QStringLiteral("JobID"));
        // A file on the network is opened for sharing with colleagues, a local one for this
        // program alone.
        QCOMPARE(CompanyDb->mode(),
                 state == QLatin1String("shared") ? db::OpenMode::Shared : db::OpenMode::Exclusive);
    }
    // The record database is there whatever the company state.
    QVERIFY(RecordDb);
    QCOMPARE(RecordDbPath, f.dir.file(QStringLiteral("AB.mdb")));
    admin.unload();
}

void TestCompanySettings::openCompanyDatabase_data()
{
    QTest::addColumn<QString>("file"); // made from the company template unless "missing" or "record"
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");

    QTest::newRow("network file") << "@/net/Jobs.mdb"
                                  << "company"
                                  << "shared";
    QTest::newRow("network file in a sub-folder") << "@/net/deep/er/Jobs.mdb"
                                                  << "company"
                                                  << "shared";
    QTest::newRow("local file") << "@/Jobs.mdb"
                                << "company"
                                << "local";
    // The folder netx begins with the same letters as net, but a file in it is not inside the
    // network folder and has to count as local.
    QTest::newRow("local file next to the network folder") << "@/netx/Jobs.mdb"
                                                           << "company"
                                                           << "local";
    QTest::newRow("missing network file") << "@/net/Gone.mdb"
                                          << "missing"
                                          << "none";
    QTest::newRow("missing local file") << "@/Gone.mdb"
                                        << "missing"
                                        << "none";
    // Made from blank.mdb, so it opens as a database but holds no Projects table; that is refused
    // just as a missing file is.
    QTest::newRow("file without Projects") << "@/Other.mdb"
                                           << "record"
                                           << "none";
    QTest::newRow("empty path") << ""
                                << "missing"
                                << "none";
}

void TestCompanySettings::openCompanyDatabase()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, state);

    CompanyFixture f;
    f.networkFolder();
    file = At(f, file);
    if (kind != QLatin1String("missing"))
        QDir().mkpath(QFileInfo(file).absolutePath());
    if (kind == QLatin1String("company"))
        QVERIFY(f.makeCompany(file));
    if (kind == QLatin1String("record"))
        QVERIFY(QFile::copy(f.dir.file(QStringLiteral("blank.mdb")), file));

    // A value no row uses as a path, so that it can be seen whether the call wrote to
    // CompanyDbPath. Only a successful open may do so; after a failure the old text must still
    // stand there.
    CompanyDbPath = QStringLiteral("before");
    OpenCompanyDatabase(file);

    QCOMPARE(StateName(), state);
    if (state == QLatin1String("none")) {
        QCOMPARE(CompanyDbPath, QStringLiteral("before"));
        QVERIFY(!CompanyDb);
        QVERIFY(!CompanyJobs);
    } else {
        QCOMPARE(CompanyDbPath, file);
        QVERIFY(CompanyDb && CompanyJobs);
        QCOMPARE(CompanyDb->mode(),
                 state == QLatin1String("shared") ? db::OpenMode::Shared : db::OpenMode::Exclusive);
        QCOMPARE(CompanyJobs->source(), QStringLiteral("Projects"));
        QCOMPARE(CompanyJobs->index(), QStringLiteral("JobID"));
    }
}

// A failed open does not bring the previous company back. The databases and the state are cleared,
// but CompanyDbPath keeps naming the last file that was opened with success.
void TestCompanySettings::failedOpenClosesThePreviousCompany()
{
    CompanyFixture f;
    const QString good = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(good));
    OpenCompanyDatabase(good);
    QCOMPARE(StateName(), QStringLiteral("shared"));

    OpenCompanyDatabase(f.dir.file(QStringLiteral("blank.mdb")));
    QCOMPARE(StateName(), QStringLiteral("none"));
    QCOMPARE(CompanyDbPath, good);
    QVERIFY(!CompanyDb);
    QVERIFY(!CompanyJobs);

    // The same file opened again, now from a local folder's point of view: exclusive.
    f.dir.platform().networkPrefixes.clear();
    // The file is now opened exclusively, which needs the earlier shared connection to be gone;
    // the failed open in between has closed it.
    OpenCompanyDatabase(good);
    QCOMPARE(StateName(), QStringLiteral("local"));
    QCOMPARE(CompanyDb->mode(), db::OpenMode::Exclusive);
}

void TestCompanySettings::identifyUser_data()
{
    QTest::addColumn<QStringList>("users"); // "User|FullName", "<null>" for an empty value
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("userName");

    // An empty Users table identifies nobody, so the result is false although JDOE would be usable
    // as initials. The row named neither has the same login and a table with one stranger in it,
    // and there the login is accepted as it is.
    QTest::newRow("empty Users") << QStringList() << "JDOE" << false << "JDOE";
    QTest::newRow("login is a User") << QStringList{"AB|Anne Berg", "JDOE|John Doe"} << "JDOE" << true
                                     << "JDOE";
    QTest::newRow("login is a User in lower case")
        << QStringList{"jdoe|John Doe"} << "JDOE" << true << "JDOE";
    // The login is compared with FullName without regard to case, and the User of that row becomes
    // UserName: the login JDOE with the row JD|jdoe gives JD.
    QTest::newRow("login is a full name") << QStringList{"AB|Anne Berg", "JD|jdoe"} << "JDOE" << true << "JD";
    QTest::newRow("full name gives upper case") << QStringList{"jd|JDoe"} << "JDOE" << true << "JD";
    QTest::newRow("neither") << QStringList{"AB|Anne Berg"} << "JDOE" << true << "JDOE";
    QTest::newRow("first full name wins") << QStringList{"JD|jdoe", "XY|JDOE"} << "JDOE" << true << "JD";
    // NULL and empty full names are both passed over, so the search goes on to the third row and
    // gives CC.
    QTest::newRow("empty full names never match")
        << QStringList{"AA|<null>", "BB|", "CC|jdoe", "DD|"} << "JDOE" << true << "CC";
    // An empty login must not match the empty full names; if it did, AA would be taken as the
    // user's initials.
    QTest::newRow("empty full names and empty login") << QStringList{"AA|<null>", "BB|"} << "" << false << "";
    // Initials typed for a login at an earlier start (its name as FullName) are its initials at every start.
    QTest::newRow("kept initials win over the login's own")
        << QStringList{"AB|jdoe", "JDOE|<null>"} << "JDOE" << true << "AB";
    // Two logins are not merged: a row that another login's name owns is not taken.
    QTest::newRow("login is another login's User") << QStringList{"JDOE|j.doe"} << "JDOE" << false << "JDOE";
    // The row JDOE|John Doe above is accepted for the login JDOE, while JDOE|x and JDOE|j.doe are
    // refused. In these rows a full name of two words leaves the initials free for the login, and
    // a single other word claims them for someone else.
    QTest::newRow("login is another login's User, other rows")
        << QStringList{"AB|x", "JDOE|x"} << "JDOE" << false << "JDOE";
    QTest::newRow("login is a User without full name")
        << QStringList{"JDOE|<null>", "AB|Anne Berg"} << "JDOE" << true << "JDOE";
    QTest::newRow("login is a User named by the login in other case")
        << QStringList{"JDOE|jDoe"} << "JDOE" << true << "JDOE";
    // Outside input: a login name or a Users row that cannot name the user's files is not taken.
    QTest::newRow("login not usable, no match") << QStringList{"AB|Anne Berg"} << "J.DOE" << false << "J.DOE";
    // The login itself need not be usable when a row gives its initials: J.DOE could not name a
    // table or a file, but the JD found through the full name can.
    QTest::newRow("login not usable, full name gives initials")
        << QStringList{"JD|j.doe"} << "J.DOE" << true << "JD";
    QTest::newRow("login not usable, is a User") << QStringList{"J.DOE|John"} << "J.DOE" << false << "J.DOE";
    // The matching row settles the matter even if its User is unusable. The result is false and
    // UserName stays at the login; the search does not go on to accept JDOE by itself, as it would
    // with no matching row.
    QTest::newRow("row gives parent directory") << QStringList{"../X|jdoe"} << "JDOE" << false << "JDOE";
    QTest::newRow("row gives quote") << QStringList{"A\"B|jdoe"} << "JDOE" << false << "JDOE";
    QTest::newRow("row gives statement")
        << QStringList{"X; DROP TABLE Users|jdoe"} << "JDOE" << false << "JDOE";
    QTest::newRow("row gives 21 characters")
        << QStringList{"ABCDEFGHIJKLMNOPQRSTU|jdoe"} << "JDOE" << false << "JDOE";
    QTest::newRow("row gives blanks") << QStringList{"   |jdoe"} << "JDOE" << false << "JDOE";
    QTest::newRow("row gives no User") << QStringList{"<null>|jdoe"} << "JDOE" << false << "JDOE";
    QTest::newRow("row gives a company table") << QStringList{"Users|jdoe"} << "JDOE" << false << "JDOE";
    QTest::newRow("login of 21 characters")
        << QStringList{"AB|x"} << "ABCDEFGHIJKLMNOPQRSTU" << false << "ABCDEFGHIJKLMNOPQRSTU";
    QTest::newRow("Danish initials") << QStringList{QString::fromUtf8("ÆØ|jdoe")} << "JDOE" << true
                                     << QString::fromUtf8("ÆØ");
}

// Fills the Users table from the row's texts before the company is opened, sets the login as
// UserName and lets IdentifyUser replace it. On a false result the expected name is the login
// unchanged.
void TestCompanySettings::identifyUser()
{
    QFETCH(QStringList, users);
    QFETCH(QString, login);
    QFETCH(bool, result);
    QFETCH(QString, userName);

    CompanyFixture f;
    const QString company = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(company));
    QVERIFY(CompanyFixture::fillCompany(company, [&](db::Database& d) {
        for (const QString& row : users) {
            const QStringList parts = row.split(QLatin1Char('|'));
            // Keeps SQL NULL and an empty text apart: "AA|<null>" stores NULL as the full name,
            // while "BB|" splits into BB and an empty string and stores that.
            const auto value = [](const QString& s) {
                return s == QLatin1String("<null>") ? QVariant() : QVariant(s);
            };
            QVERIFY(CompanyFixture::addUser(d, value(parts.value(0)), value(parts.value(1))));
        }
    }));
    OpenCompanyDatabase(company);
    QVERIFY(CompanyDb);

    UserName = login;
    QCOMPARE(IdentifyUser(), result);
    QCOMPARE(UserName, userName);
    // The Users table is open only during the search and must be closed again when the call
    // returns, whether or not someone was found.
    QVERIFY(!CompanyUsers);
    // The rows were only read.
    QCOMPARE(CompanyFixture::rows(*CompanyDb, QStringLiteral("SELECT count(*) FROM \"Users\"")),
             QStringList{QString::number(users.size())});
}

// Two ways of having nobody to look up, with no company open at all and with a company lacking the
// Users table. Both must give false and leave UserName alone.
void TestCompanySettings::identifyUserWithoutCompany()
{
    CompanyFixture f;
    UserName = QStringLiteral("JDOE");
    QVERIFY(!IdentifyUser());
    QCOMPARE(UserName, QStringLiteral("JDOE"));

    // A company file whose Users table is missing cannot identify anyone either.
    const QString company = f.dir.file(QStringLiteral("NoUsers.mdb"));
    QVERIFY(f.makeCompany(company));
    QVERIFY(CompanyFixture::fillCompany(
        company, [](db::Database& d) { QVERIFY(d.execute(QStringLiteral("DROP TABLE \"Users\""))); }));
    // The missing Users table does not stop the file from being opened; only Projects is needed
    // for that.
    OpenCompanyDatabase(company);
    QVERIFY(CompanyDb);
    QVERIFY(!IdentifyUser());
    QCOMPARE(UserName, QStringLiteral("JDOE"));
}

void TestCompanySettings::userNameAndRecordDatabase_data()
{
    QTest::addColumn<QString>("before"); // UserName when the main window loads
    QTest::addColumn<QString>("stored"); // the settings window's stored UserName box
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("boxEnabled");

    // Usable initials known at the start come first and lock the box. Failing that, the stored
    // ones are taken, and failing those too, NN; in both of these cases the box stays open for the
    // user to type in.
    QTest::newRow("known initials") << "AB"
                                    << ""
                                    << "AB" << false;
    QTest::newRow("known initials replace stored ones") << "AB"
                                                        << "CD"
                                                        << "AB" << false;
    QTest::newRow("none known, none stored") << ""
                                             << ""
                                             << "NN" << true;
    // Stored initials are brought into normal form before use, so cd gives CD and the record
    // database is CD.mdb.
    QTest::newRow("none known, stored ones taken") << ""
                                                   << "cd"
                                                   << "CD" << true;
    QTest::newRow("Danish initials") << QString::fromUtf8("ÆØ") << "" << QString::fromUtf8("ÆØ") << false;
    // Outside input naming a file: refused, so the record database keeps to the program directory.
    QTest::newRow("login with parent directory") << "../X"
                                                 << ""
                                                 << "NN" << true;
    // A refused login counts as no login at all, so the search goes on with the stored initials
    // and gives EF.
    QTest::newRow("login with parent directory, stored ones taken") << "../X"
                                                                    << "EF"
                                                                    << "EF" << true;
    QTest::newRow("login with a quote") << "A\"B"
                                        << ""
                                        << "NN" << true;
    QTest::newRow("login of 21 characters") << "ABCDEFGHIJKLMNOPQRSTU"
                                            << ""
                                            << "NN" << true;
    QTest::newRow("stored statement") << ""
                                      << "X; DROP TABLE Users"
                                      << "NN" << true;
    QTest::newRow("stored parent directory") << ""
                                             << "../../X"
                                             << "NN" << true;
    QTest::newRow("stored blanks") << ""
                                   << "   "
                                   << "NN" << true;
}

void TestCompanySettings::userNameAndRecordDatabase()
{
    QFETCH(QString, before);
    QFETCH(QString, stored);
    QFETCH(QString, after);
    QFETCH(bool, boxEnabled);

    CompanyFixture f;
    f.storeSettings([&](AdminForm& admin) { admin.UserName->setText(stored); });
    // Taken after the settings are stored and before LoadSettings runs, so the difference found
    // later is the work of LoadSettings alone.
    const QStringList filesBefore = QDir(f.dir.path()).entryList(QDir::Files);
    // Other programs may keep databases beside the test directory; none may be added there.
    const QStringList outsideBefore =
        QDir(f.dir.path() + QStringLiteral("/..")).entryList({QStringLiteral("*.mdb")}, QDir::Files);

    UserName = before;
    AdminForm admin(f.dir.session);
    LoadSettings(admin);

    QCOMPARE(UserName, after);
    QCOMPARE(admin.UserName->enabled(), boxEnabled);
    if (!boxEnabled)
        QCOMPARE(admin.UserName->text(), after);
    QCOMPARE(StateName(), QStringLiteral("local"));
    // The file name is the accepted initials and nothing else, which is why a text such as ../X
    // has to be refused before this point.
    QCOMPARE(RecordDbPath, f.dir.file(after + QStringLiteral(".mdb")));
    QVERIFY(RecordDb);
    QCOMPARE(RecordDb->mode(), db::OpenMode::Exclusive);
    QVERIFY(RecordDb->tableExists(QStringLiteral("Klokk")));
    QVERIFY(RecordDb->tableExists(QStringLiteral("OneWeek")));
    // Only the record database and the company file are new, and nothing appeared outside the directory
    // (the journals of the files held open, written to at open, go when the files close).
    QStringList expected = filesBefore;
    // Journals may come and go while the databases are open, so they are left out on both sides of
    // the comparison.
    expected.removeIf([](const QString& name) { return name.endsWith(QLatin1String("-journal")); });
    // Jobs.mdb is expected in every row, because no company path is stored and the local file is
    // made from its template.
    expected << after + QStringLiteral(".mdb") << QStringLiteral("Jobs.mdb");
    expected.sort();
    QStringList filesAfter = QDir(f.dir.path()).entryList(QDir::Files);
    filesAfter.removeIf([](const QString& name) { return name.endsWith(QLatin1String("-journal")); });
    // Both lists are put in the order of QString's own comparison, since the order that entryList
    // gives may differ from it.
    filesAfter.sort();
    QCOMPARE(filesAfter, expected);
    QCOMPARE(QDir(f.dir.path() + QStringLiteral("/..")).entryList({QStringLiteral("*.mdb")}, QDir::Files),
             outsideBefore);
    admin.unload();
}

void TestCompanySettings::recordDatabaseKeepsItsRecords()
{
    CompanyFixture f;
    QVERIFY(f.dir.copyTemplate(QStringLiteral("blank.mdb"), QStringLiteral("AB.mdb")));
    {
        // The block closes this exclusive connection before LoadSettings opens the same file
        // exclusively.
        auto records = db::Database::open(f.dir.file(QStringLiteral("AB.mdb")), db::OpenMode::Exclusive);
        QVERIFY(records);
        QVERIFY(
            records->execute(QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\", \"JobName\") VALUES (?, ?)"),
                             {QStringLiteral("J1"), QStringLiteral("Job one")}));
    }
    UserName = QStringLiteral("AB");
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    QVERIFY(RecordDb);
    // An existing record database is opened and not overwritten by the template, so the record
    // entered before the start must still be there.
    QCOMPARE(CompanyFixture::rows(*RecordDb, QStringLiteral("SELECT \"JobID\", \"JobName\" FROM \"Klokk\"")),
             QStringList{QStringLiteral("J1|Job one")});

    // Without its template a missing record database is not made; the program goes on without it.
    admin.unload();
    QVERIFY(f.restart(QStringLiteral("CD")));
    // Removed only now, as the first half of the test copied AB.mdb from it; the user CD has no
    // record database yet, so this start would need the template.
    QVERIFY(QFile::remove(f.dir.file(QStringLiteral("blank.mdb"))));
    AdminForm again(f.dir.session);
    LoadSettings(again);
    // The path is set even though the file could not be made, so the path alone does not tell that
    // a record database is open; RecordDb does.
    QCOMPARE(RecordDbPath, f.dir.file(QStringLiteral("CD.mdb")));
    QVERIFY(!RecordDb);
    QVERIFY(!QFile::exists(RecordDbPath));
    again.unload();
}

void TestCompanySettings::sharedStateWithoutInitialsAsksForThem()
{
    CompanyFixture f;
    const QString company = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(company));
    f.storeSettings([&](AdminForm& admin) { admin.EnterpriseMDBText->setText(company); });

    // No initials are known and the company is shared, which is the case where the program cannot
    // go on with NN and has to ask.
    UserName.clear();
    // Set up ahead of LoadSettings, which opens the window and waits there. The blanks and small
    // letters show that the answer is brought into normal form: " ef " becomes EF.
    AnswerInitials(QStringLiteral(" ef "));
    AdminForm admin(f.dir.session);
    LoadSettings(admin);

    QCOMPARE(UserName, QStringLiteral("EF"));
    QCOMPARE(StateName(), QStringLiteral("shared"));
    QCOMPARE(admin.UserName->text(), QStringLiteral("EF"));
    // Initials given in the window count as known from then on, so the box is locked just as it is
    // for a login that was recognised.
    QVERIFY(!admin.UserName->enabled());
    // The inbox table shows that registration ran after the question was answered, with the new
    // initials and not with an empty name.
    QVERIFY(CompanyDb->tableExists(QStringLiteral("EF")));
    QCOMPARE(RecordDbPath, f.dir.file(QStringLiteral("EF.mdb")));
    QVERIFY(RecordDb);
    admin.unload();
}

void TestCompanySettings::fallbackKeepsStoredPath()
{
    CompanyFixture f;
    // Only the folder is made here and not the file, so the first start has to fall back to the
    // local Jobs.mdb.
    const QString stored = f.networkFolder() + QStringLiteral("/Company.mdb");
    f.storeSettings([&](AdminForm& admin) { admin.EnterpriseMDBText->setText(stored); });

    UserName = QStringLiteral("AB");
    {
        AdminForm admin(f.dir.session);
        LoadSettings(admin);
        QCOMPARE(CompanyDbPath, f.dir.file(QStringLiteral("Jobs.mdb")));
        QCOMPARE(StateName(), QStringLiteral("local"));
        QCOMPARE(admin.EnterpriseMDBText->text(), stored);
        admin.unload();
    }
    // The next run still looks for the stored file first: once it is back, it is used.
    QVERIFY(f.restart(QStringLiteral("AB")));
    // The local Jobs.mdb from the first start is still there as well; the stored file must win
    // over it as soon as it can be reached.
    QVERIFY(f.makeCompany(stored));
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    QCOMPARE(admin.EnterpriseMDBText->text(), stored);
    QCOMPARE(CompanyDbPath, stored);
    QCOMPARE(StateName(), QStringLiteral("shared"));
    admin.unload();
}

void TestCompanySettings::flagsFromSettings_data()
{
    QTest::addColumn<int>("tips");
    QTest::addColumn<int>("admin");
    QTest::addColumn<int>("super");
    QTest::addColumn<int>("autoUpdate");
    QTest::addColumn<int>("board");

    // Besides none and all, each box is set alone in one row. Two flags read from each other's
    // boxes would pass the first two rows but fail in these.
    QTest::newRow("none") << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("all") << 1 << 1 << 1 << 1 << 1;
    QTest::newRow("tips only") << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("add jobs only") << 0 << 1 << 0 << 0 << 0;
    QTest::newRow("status of others only") << 0 << 0 << 1 << 0 << 0;
    QTest::newRow("auto-update only") << 0 << 0 << 0 << 1 << 0;
    QTest::newRow("klokk on the board only") << 0 << 0 << 0 << 0 << 1;
    // A check box has a third value, 2 for greyed. A flag is set for any value but 0, so comparing
    // with 1 would give the wrong answer here.
    QTest::newRow("greyed counts as set") << 2 << 2 << 2 << 2 << 2;
}

void TestCompanySettings::flagsFromSettings()
{
    QFETCH(int, tips);
    QFETCH(int, admin);
    QFETCH(int, super);
    QFETCH(int, autoUpdate);
    QFETCH(int, board);

    CompanyFixture f;
    f.storeSettings([&](AdminForm& form) {
        // A box that was never touched must start cleared, so the board option is off until the
        // user chooses it.
        QCOMPARE(form.BoardCheck->value(), 0);
        form.TipsCheck->setValue(tips);
        form.AdminCheck->setValue(admin);
        form.SuperCheck->setValue(super);
        form.AutoCheck->setValue(autoUpdate);
        form.BoardCheck->setValue(board);
    });
    UserName = QStringLiteral("AB");
    AdminForm form(f.dir.session);
    LoadSettings(form);
    QCOMPARE(f.dir.session.tipsShown(), tips != 0);
    QCOMPARE(f.dir.session.settings().canAddJobs, admin != 0);
    QCOMPARE(f.dir.session.settings().canSetOthersStatus, super != 0);
    QCOMPARE(f.dir.session.settings().autoUpdateJobs, autoUpdate != 0);
    QCOMPARE(f.dir.session.settings().showKlokkOnBoard, board != 0);
    form.unload();
}

void TestCompanySettings::counter_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("newLocal");
    QTest::addColumn<int>("count");

    // A negative number means that no settings are stored before the start, as on a first run.
    QTest::newRow("first run") << -1 << false << 0;
    QTest::newRow("carried over") << 57 << false << 57;
    // The count belongs to the old local database: when that was made anew, the stored 57 is
    // dropped and counting starts at 0.
    QTest::newRow("new local database restarts it") << 57 << true << 0;
    // The run adds 3, and 2147483644 + 3 = 2147483647 is the largest 32-bit value, so the sum can
    // be stored and read back without overflow.
    QTest::newRow("largest the run can add to") << 2147483644 << false << 2147483644;
}

void TestCompanySettings::counter()
{
    QFETCH(int, stored);
    QFETCH(bool, newLocal);
    QFETCH(int, count);

    CompanyFixture f;
    if (stored >= 0) {
        // The running counter is stored along with the settings. It is then set to 0, so the
        // number found after LoadSettings can only have come from the stored settings.
        f.setCounter(stored);
        f.storeSettings([](AdminForm&) {});
        f.setCounter(0);
    }
    f.dir.session.setNewLocalDatabase(newLocal);
    UserName = QStringLiteral("AB");
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    QCOMPARE(f.counter(), count);
    // The caption carries the counter from one run to the next. It holds the number as plain text
    // on a label that is not shown to the user.
    QCOMPARE(admin.Counter->caption(), QString::number(count));
    QVERIFY(!admin.Counter->visible());

    // Klokk-ins of this run go back into the counter when the window unloads.
    f.setCounter(f.counter() + 3);
    admin.unload();
    QVERIFY(f.restart(QStringLiteral("AB")));
    AdminForm again(f.dir.session);
    LoadSettings(again);
    // The count as it stood at unload is carried over: 57 comes back as 60, and the row with the
    // new local database, restarted at 0, comes back as 3.
    QCOMPARE(f.counter(), count + 3);
    again.unload();
}

void TestCompanySettings::settingsSurviveRestart()
{
    CompanyFixture f;
    const QString company = f.networkFolder() + QStringLiteral("/Company.mdb");
    QVERIFY(f.makeCompany(company));

    UserName = QStringLiteral("AB");
    {
        AdminForm admin(f.dir.session);
        LoadSettings(admin);
        // No path has been stored yet, so this run works on the local file. The company path typed
        // below is used at the next start and is checked there.
        QCOMPARE(StateName(), QStringLiteral("local"));
        admin.TipsCheck->setValue(1);
        admin.AdminCheck->setValue(1);
        admin.SuperCheck->setValue(0);
        admin.AutoCheck->setValue(1);
        admin.EnterpriseMDBText->setText(company);
        admin.PollDelay->setText(QStringLiteral("20"));
        f.setCounter(41);
        // The form may refuse to unload, in which case nothing could be relied on to be stored;
        // the rest of the test needs it to have closed.
        QVERIFY(admin.unload());
    }

    QVERIFY(f.restart(QStringLiteral("AB")));
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    QVERIFY(f.dir.session.tipsShown());
    QVERIFY(f.dir.session.settings().canAddJobs);
    // One of the four options is left off on purpose, to show that a cleared box is carried over
    // as well and not only the ticked ones.
    QVERIFY(!f.dir.session.settings().canSetOthersStatus);
    QVERIFY(f.dir.session.settings().autoUpdateJobs);
    QCOMPARE(CompanyDbPath, company);
    QCOMPARE(StateName(), QStringLiteral("shared"));
    QCOMPARE(admin.PollDelay->text(), QStringLiteral("20"));
    QCOMPARE(f.counter(), 41);
    QCOMPARE(admin.UserName->text(), QStringLiteral("AB"));
    admin.unload();
}

// Registration makes three things in a shared company file: an inbox table named after the
// initials, a row in Users, and a column in Users with the same name as the table. The first start
// has to make all of them, and the second has to find them and change nothing.
void TestCompanySettings::firstAndSecondRegistration()
{
    CompanyFixture f;
    const QString company = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(company));
    QVERIFY(CompanyFixture::fillCompany(company, [](db::Database& d) {
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("100"), QStringLiteral("Office")));
    }));
    f.storeSettings([&](AdminForm& admin) { admin.EnterpriseMDBText->setText(company); });

    UserName = QStringLiteral("AB");
    QStringList tables, users, userFields, inboxFields;
    {
        AdminForm admin(f.dir.session);
        LoadSettings(admin);
        QCOMPARE(StateName(), QStringLiteral("shared"));
        QVERIFY(CompanyDb->tableExists(QStringLiteral("AB")));
        inboxFields = TableFields(*CompanyDb, QStringLiteral("AB"));
        QCOMPARE(CompanyDb->fieldNames(QStringLiteral("AB")),
                 (QStringList{QStringLiteral("From"), QStringLiteral("Message")}));
        QCOMPARE(inboxFields.size(), 2);
        // The declared type carries the greatest length, 20 for the sender and 90 for the message.
        // TableFields gives name and type as one text, so looking for the number in it is enough.
        QVERIFY2(inboxFields[0].contains(QLatin1String("20")), qPrintable(inboxFields[0]));
        QVERIFY2(inboxFields[1].contains(QLatin1String("90")), qPrintable(inboxFields[1]));
        // Zero-length texts are allowed in the inbox.
        QVERIFY(
            CompanyDb->execute(QStringLiteral("INSERT INTO \"AB\" (\"From\", \"Message\") VALUES ('', '')")));
        // Emptied again so that the inbox is left as registration made it.
        QVERIFY(CompanyDb->execute(QStringLiteral("DELETE FROM \"AB\"")));

        users = CompanyFixture::rows(
            *CompanyDb,
            QStringLiteral("SELECT \"User\", \"FullName\", \"State\", \"Comment\" FROM \"Users\""));
        // The new row holds the initials and a full name, while State and Comment stay NULL until
        // something is entered there.
        QCOMPARE(users, QStringList{QStringLiteral("AB|tester|<null>|<null>")});
        userFields = TableFields(*CompanyDb, QStringLiteral("Users"));
        // The user's column is added behind those of the template, so it is the last one; its
        // declared length is 50.
        QCOMPARE(CompanyDb->fieldNames(QStringLiteral("Users")).last(), QStringLiteral("AB"));
        QVERIFY2(userFields.last().contains(QLatin1String("50")), qPrintable(userFields.last()));
        // The column must take an empty text as well as NULL, so it may carry no rule against
        // either. Ending with NULL leaves no text behind in it.
        QVERIFY(CompanyDb->execute(QStringLiteral("UPDATE \"Users\" SET \"AB\" = ''")));
        QVERIFY(CompanyDb->execute(QStringLiteral("UPDATE \"Users\" SET \"AB\" = NULL")));

        // The company file was opened again after the table was made: shared, with its job list.
        QCOMPARE(CompanyDb->mode(), db::OpenMode::Shared);
        QVERIFY(CompanyJobs);
        QCOMPARE(CompanyJobs->index(), QStringLiteral("JobID"));
        // The seek uses the index selected on the job list, so it also proves that JobID was set
        // again when the file was reopened.
        QVERIFY(CompanyJobs->seek(QStringLiteral("100")));
        QCOMPARE(CompanyJobs->value(QStringLiteral("JobName")).value_or(QVariant()).toString(),
                 QStringLiteral("Office"));
        // Recorded at the end of the first start, with the inbox and the new column in place, as
        // the measure for the second one.
        tables = CompanyDb->tableNames();
        admin.unload();
    }

    QVERIFY(f.restart(QStringLiteral("AB")));
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    QCOMPARE(StateName(), QStringLiteral("shared"));
    // A second registration that added a table, a column or a row would show in one of these four
    // comparisons.
    QCOMPARE(CompanyDb->tableNames(), tables);
    QCOMPARE(TableFields(*CompanyDb, QStringLiteral("AB")), inboxFields);
    QCOMPARE(TableFields(*CompanyDb, QStringLiteral("Users")), userFields);
    QCOMPARE(CompanyFixture::rows(
                 *CompanyDb,
                 QStringLiteral("SELECT \"User\", \"FullName\", \"State\", \"Comment\" FROM \"Users\"")),
             users);
    admin.unload();
}

void TestCompanySettings::twoUsersRegister()
{
    CompanyFixture f;
    const QString company = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(company));
    // RegisterUser works on the open company and on UserName, so both have to be set before it is
    // called; no settings window is needed for it.
    OpenCompanyDatabase(company);
    UserName = QStringLiteral("AB");
    RegisterUser();
    UserName = QStringLiteral("CD");
    RegisterUser();
    // Registration opens the company file again, so it has to be open after the second call too,
    // or the checks below would have nothing to read.
    QVERIFY(CompanyDb);
    QVERIFY(CompanyDb->tableExists(QStringLiteral("AB")));
    QVERIFY(CompanyDb->tableExists(QStringLiteral("CD")));
    const QStringList fields = CompanyDb->fieldNames(QStringLiteral("Users"));
    // Columns are added at the end, one for each user, so the last two stand in the order of
    // registration.
    QCOMPARE(fields.mid(fields.size() - 2), (QStringList{QStringLiteral("AB"), QStringLiteral("CD")}));
    QCOMPARE(
        CompanyFixture::rows(*CompanyDb, QStringLiteral("SELECT \"User\" FROM \"Users\" ORDER BY \"User\"")),
        (QStringList{QStringLiteral("AB"), QStringLiteral("CD")}));
}

// The row holds ab in small letters and the user is AB. They count as the same person, so no
// second row is added and the name, state and comment stay as they are; only the missing table and
// column are made.
void TestCompanySettings::registrationKeepsExistingRow()
{
    CompanyFixture f;
    const QString company = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(company));
    QVERIFY(CompanyFixture::fillCompany(company, [](db::Database& d) {
        QVERIFY(CompanyFixture::addUser(d, QStringLiteral("ab"), QStringLiteral("Anne Berg"), 1,
                                        QStringLiteral("Away")));
    }));
    OpenCompanyDatabase(company);
    UserName = QStringLiteral("AB");
    RegisterUser();
    QCOMPARE(CompanyFixture::rows(
                 *CompanyDb,
                 QStringLiteral("SELECT \"User\", \"FullName\", \"State\", \"Comment\" FROM \"Users\"")),
             QStringList{QStringLiteral("ab|Anne Berg|1|Away")});
    QVERIFY(CompanyDb->tableExists(QStringLiteral("AB")));
    QVERIFY(CompanyDb->fieldNames(QStringLiteral("Users")).contains(QStringLiteral("AB")));
}

void TestCompanySettings::registrationWithDanishInitials()
{
    CompanyFixture f;
    const QString company = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(company));
    OpenCompanyDatabase(company);
    const QString initials = QString::fromUtf8("ÆØÅ");
    UserName = initials;
    RegisterUser();
    // The second call must find the first one's table, column and row. SQLite by itself matches
    // letters without regard to case for ASCII only, which is why names outside ASCII have a test
    // of their own.
    RegisterUser();
    QVERIFY(CompanyDb->tableExists(initials));
    QCOMPARE(CompanyDb->fieldNames(QStringLiteral("Users")).count(initials), 1);
    QCOMPARE(CompanyFixture::rows(*CompanyDb, QStringLiteral("SELECT \"User\" FROM \"Users\"")),
             QStringList{initials});
}

void TestCompanySettings::registrationRefusesUnusableInitials_data()
{
    QTest::addColumn<QString>("initials");
    // The first five rows break the rule for initials by their characters or their length. The
    // last two are made of letters only, but would clash with the names of the Users table and its
    // User index.
    QTest::newRow("parent directory") << "../X";
    QTest::newRow("quote") << "A\"B";
    QTest::newRow("statement") << "X; DROP TABLE Users";
    QTest::newRow("21 characters") << "ABCDEFGHIJKLMNOPQRSTU";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("the Users table") << "USERS";
    QTest::newRow("the User index") << "USER";
}

void TestCompanySettings::registrationRefusesUnusableInitials()
{
    QFETCH(QString, initials);
    CompanyFixture f;
    const QString company = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(company));
    OpenCompanyDatabase(company);
    // Taken while the file is as the template made it; a refused registration must leave the
    // tables and the columns of Users exactly like this.
    const QStringList tables = CompanyDb->tableNames();
    const QStringList userFields = CompanyDb->fieldNames(QStringLiteral("Users"));

    UserName = initials;
    RegisterUser();
    QVERIFY(CompanyDb);
    QCOMPARE(CompanyDb->tableNames(), tables);
    QCOMPARE(CompanyDb->fieldNames(QStringLiteral("Users")), userFields);
    QCOMPARE(CompanyFixture::rows(*CompanyDb, QStringLiteral("SELECT count(*) FROM \"Users\"")),
             QStringList{"0"});
    // Refusing the initials is no reason to let go of the company: it stays open in the shared
    // state.
    QCOMPARE(StateName(), QStringLiteral("shared"));
}

void TestCompanySettings::localCopyRebuiltAndUsedWhenSharedFileIsGone()
{
    CompanyFixture f;
    const QString company = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(company));
    // Jobs and users are entered out of order on purpose, 200 before 100 and CD before BB, so that
    // the order of the copy can be told from the order of entry.
    QVERIFY(CompanyFixture::fillCompany(company, [](db::Database& d) {
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("200"), QStringLiteral("Workshop")));
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("100"), QStringLiteral("Office")));
        QVERIFY(CompanyFixture::addUser(d, QStringLiteral("CD"), QStringLiteral("Carl Dahl"), 0,
                                        QStringLiteral("Lunch")));
        QVERIFY(CompanyFixture::addUser(d, QStringLiteral("BB"), QVariant(), 1, QVariant()));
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
        QVERIFY(f.dir.session.settings().autoUpdateJobs);
        // While the shared file can be reached no local Jobs.mdb is made; the copy comes into
        // being only on the way out.
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("Jobs.mdb"))));
        // The exit of the main window: settings stored, the copy rebuilt, every database closed.
        admin.unload();
        // The order matters: the copy is read from the company that is still open, so it has to be
        // made before CloseDatabases, after which there would be nothing to copy from.
        CopyCompanyJobsLocally();
        CloseDatabases();
    }

    const QString copyPath = f.dir.file(QStringLiteral("Jobs.mdb"));
    QVERIFY(QFile::exists(copyPath));
    {
        auto copy = db::Database::open(copyPath, db::OpenMode::Exclusive);
        QVERIFY(copy);
        // Sorted by rowid, which follows the order of insertion, so the result shows that the jobs
        // were copied by JobID, 100 before 200.
        QCOMPARE(CompanyFixture::rows(
                     *copy, QStringLiteral("SELECT \"JobID\", \"JobName\" FROM \"Projects\" ORDER BY rowid")),
                 (QStringList{QStringLiteral("100|Office"), QStringLiteral("200|Workshop")}));
        // The users are written in the order of User as well. AB is among them because the start
        // registered that user in the shared file, and a NULL has to stay NULL and not turn into
        // an empty text.
        QCOMPARE(
            CompanyFixture::rows(
                *copy,
                QStringLiteral(
                    "SELECT \"User\", \"FullName\", \"State\", \"Comment\" FROM \"Users\" ORDER BY rowid")),
            (QStringList{QStringLiteral("AB|tester|<null>|<null>"), QStringLiteral("BB|<null>|1|<null>"),
                         QStringLiteral("CD|Carl Dahl|0|Lunch")}));
        // Neither inboxes nor per-user columns are copied.
        QVERIFY(!copy->tableExists(QStringLiteral("AB")));
        QVERIFY(!copy->fieldNames(QStringLiteral("Users")).contains(QStringLiteral("AB")));
    }

    // The next start cannot reach the shared file: the local copy serves, exclusively, board off.
    QVERIFY(QFile::remove(company));
    QVERIFY(f.restart(QStringLiteral("AB")));
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    QCOMPARE(StateName(), QStringLiteral("local"));
    QCOMPARE(CompanyDbPath, copyPath);
    QCOMPARE(CompanyDb->mode(), db::OpenMode::Exclusive);
    // The box still names the missing shared file, so a later start will look for it again.
    QCOMPARE(admin.EnterpriseMDBText->text(), company);
    QVERIFY(CompanyJobs->seek(QStringLiteral("200")));
    QCOMPARE(CompanyJobs->value(QStringLiteral("JobName")).value_or(QVariant()).toString(),
             QStringLiteral("Workshop"));
    // Exactly the two jobs that were copied: falling back uses the copy as it is and does not
    // start from an empty template.
    QCOMPARE(CompanyJobs->recordCount(), 2);
    // In the local state nobody is registered.
    QVERIFY(!CompanyDb->tableExists(QStringLiteral("AB")));
    admin.unload();
}

// The copy is replaced as a whole and not merged: the job and the user that stood only in the old
// copy must be gone, and only what the company file holds may be there.
void TestCompanySettings::localCopyReplacesOldCopy()
{
    CompanyFixture f;
    const QString copyPath = f.dir.file(QStringLiteral("Jobs.mdb"));
    QVERIFY(f.makeCompany(copyPath));
    QVERIFY(CompanyFixture::fillCompany(copyPath, [](db::Database& d) {
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("OLD"), QStringLiteral("Old job")));
        QVERIFY(CompanyFixture::addUser(d, QStringLiteral("OLD"), QStringLiteral("Old user")));
    }));
    const QString company = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(company));
    QVERIFY(CompanyFixture::fillCompany(company, [](db::Database& d) {
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("NEW"), QStringLiteral("New job")));
        QVERIFY(CompanyFixture::addUser(d, QStringLiteral("NEW"), QStringLiteral("New user"), 0,
                                        QStringLiteral("In")));
    }));
    OpenCompanyDatabase(company);
    QCOMPARE(StateName(), QStringLiteral("shared"));
    CopyCompanyJobsLocally();

    // Opened exclusively while the company is still open, so CopyCompanyJobsLocally must have let
    // go of the new copy before it returned.
    auto copy = db::Database::open(copyPath, db::OpenMode::Exclusive);
    QVERIFY(copy);
    QCOMPARE(CompanyFixture::rows(*copy, QStringLiteral("SELECT \"JobID\", \"JobName\" FROM \"Projects\"")),
             QStringList{QStringLiteral("NEW|New job")});
    QCOMPARE(
        CompanyFixture::rows(
            *copy, QStringLiteral("SELECT \"User\", \"FullName\", \"State\", \"Comment\" FROM \"Users\"")),
        QStringList{QStringLiteral("NEW|New user|0|In")});
    // The company file is untouched and still open.
    QVERIFY(CompanyJobs);
    QCOMPARE(CompanyJobs->recordCount(), 1);
}

void TestCompanySettings::localCopyHoldsJobsAddedWhileRunning()
{
    CompanyFixture f;
    const QString company = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(company));
    QVERIFY(CompanyFixture::fillCompany(company, [](db::Database& d) {
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("100"), QStringLiteral("Office")));
    }));
    OpenCompanyDatabase(company);
    QCOMPARE(StateName(), QStringLiteral("shared"));
    // Counted once before the other program writes, so that a job list that kept its first reading
    // would be found out by the copy below.
    QCOMPARE(CompanyJobs->recordCount(), 1);

    // A colleague's copy of the program adds a job while this one runs.
    QProcess colleague;
    // A process of its own gives a real second user of the file, with its own connection and
    // locks. The test needs the sqlite3 command line program to be installed where it can be
    // found.
    colleague.start(QStringLiteral("sqlite3"),
                    {company, QStringLiteral("INSERT INTO \"Projects\" (\"JobID\", \"JobName\") "
                                             "VALUES ('300', 'Garden')")});
    QVERIFY(colleague.waitForFinished(20000));
    // The exit code is checked because a failed insert would otherwise look like a fault in the
    // copy. That the insert works at all also shows that the shared opening does not lock others
    // out.
    QCOMPARE(colleague.exitCode(), 0);

    CopyCompanyJobsLocally();
    auto copy = db::Database::open(f.dir.file(QStringLiteral("Jobs.mdb")), db::OpenMode::Exclusive);
    QVERIFY(copy);
    // Job 300 was never seen by this program's own start; it reaches the copy only if the jobs are
    // read from the file at the moment of copying.
    QCOMPARE(CompanyFixture::rows(
                 *copy, QStringLiteral("SELECT \"JobID\", \"JobName\" FROM \"Projects\" ORDER BY rowid")),
             (QStringList{QStringLiteral("100|Office"), QStringLiteral("300|Garden")}));
}

// A Users table without rows is no obstacle: the jobs are copied all the same, the copy gets an
// empty Users table, and CompanyUsers is closed again afterwards.
void TestCompanySettings::localCopyWithoutUsers()
{
    CompanyFixture f;
    const QString company = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(company));
    QVERIFY(CompanyFixture::fillCompany(company, [](db::Database& d) {
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("1"), QStringLiteral("One")));
    }));
    OpenCompanyDatabase(company);
    CopyCompanyJobsLocally();
    QVERIFY(!CompanyUsers);
    auto copy = db::Database::open(f.dir.file(QStringLiteral("Jobs.mdb")), db::OpenMode::Exclusive);
    QVERIFY(copy);
    QCOMPARE(CompanyFixture::rows(*copy, QStringLiteral("SELECT \"JobID\", \"JobName\" FROM \"Projects\"")),
             QStringList{QStringLiteral("1|One")});
    QCOMPARE(CompanyFixture::rows(*copy, QStringLiteral("SELECT count(*) FROM \"Users\"")), QStringList{"0"});
}

void TestCompanySettings::localCopyKeptWithoutTemplate()
{
    CompanyFixture f;
    const QString copyPath = f.dir.file(QStringLiteral("Jobs.mdb"));
    QVERIFY(f.makeCompany(copyPath));
    QVERIFY(CompanyFixture::fillCompany(copyPath, [](db::Database& d) {
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("KEEP"), QStringLiteral("Kept job")));
    }));
    const QString company = f.networkFolder() + QStringLiteral("/Jobs.mdb");
    QVERIFY(f.makeCompany(company));
    OpenCompanyDatabase(company);
    // Removed only after both company files have been made from it. A new copy cannot be begun
    // without the template, so the old one must not be deleted or emptied first; an outdated copy
    // is better than none.
    QVERIFY(QFile::remove(f.dir.file(QStringLiteral("Blank Jobs.mdb"))));
    CopyCompanyJobsLocally();
    auto copy = db::Database::open(copyPath, db::OpenMode::Exclusive);
    QVERIFY(copy);
    QCOMPARE(CompanyFixture::rows(*copy, QStringLiteral("SELECT \"JobID\" FROM \"Projects\"")),
             QStringList{"KEEP"});
}

void TestCompanySettings::localCopyNeverReplacesTheCompanyFile()
{
    CompanyFixture f;
    // A company file that is the program directory's Jobs.mdb, reached as a network path.
    const QString company = f.dir.file(QStringLiteral("Jobs.mdb"));
    QVERIFY(f.makeCompany(company));
    QVERIFY(CompanyFixture::fillCompany(company, [](db::Database& d) {
        QVERIFY(CompanyFixture::addJob(d, QStringLiteral("1"), QStringLiteral("One")));
        QVERIFY(CompanyFixture::addUser(d, QStringLiteral("AB"), QStringLiteral("Anne")));
    }));
    // The file itself is entered as a network prefix and not its folder, so that this one file
    // counts as shared while the rest of the program directory stays local.
    f.dir.platform().networkPrefixes << company;
    OpenCompanyDatabase(company);
    QCOMPARE(StateName(), QStringLiteral("shared"));
    // Source and target are the same file here. Replacing the target by an empty template would
    // destroy the company's only data, so the call has to notice this and leave the file alone.
    CopyCompanyJobsLocally();
    QVERIFY(CompanyJobs);
    QCOMPARE(CompanyFixture::rows(*CompanyDb, QStringLiteral("SELECT \"JobID\" FROM \"Projects\"")),
             QStringList{"1"});
    QCOMPARE(CompanyFixture::rows(*CompanyDb, QStringLiteral("SELECT \"User\" FROM \"Users\"")),
             QStringList{"AB"});
}

void TestCompanySettings::applyPollDelay_data()
{
    // The interval is in milliseconds, the delay in seconds. The seconds are rounded before they
    // are multiplied, so 2.5 gives 2 and then 2000, not 2500.
    QTest::addColumn<QString>("delay");
    QTest::addColumn<int>("interval");
    QTest::newRow("designed") << "15" << 15000;
    QTest::newRow("twenty") << "20" << 20000;
    QTest::newRow("2.5 to even") << "2.5" << 2000;
    QTest::newRow("3.5 to even") << "3.5" << 4000;
    QTest::newRow("zero") << "0" << 15000;
    QTest::newRow("negative") << "-5" << 15000;
    QTest::newRow("empty") << "" << 15000;
    QTest::newRow("not a number") << "soon" << 15000;
    // The delay is held at 1073741 seconds, which gives 1073741000 milliseconds; 99999999 seconds
    // would not fit the timer's 32-bit number at all.
    QTest::newRow("too long for the timer") << "99999999" << 1073741000;
}

void TestCompanySettings::applyPollDelay()
{
    QFETCH(QString, delay);
    QFETCH(int, interval);
    CompanyFixture f;
    AdminForm admin(f.dir.session);
    admin.load();
    admin.PollDelay->setText(delay);
    // The window's OK puts what it holds in force.
    admin.OKButton_Click();
    tk::Form host(QStringLiteral("Host"));
    auto* timer = host.add<tk::Timer>(QStringLiteral("RefreshTimer"));
    // A value no delay can give, so that a call that failed to write the interval would be
    // noticed.
    qint32 pollInterval = -1;
    ApplyPollDelay(f.dir.session.settings(), pollInterval, *timer);
    QCOMPARE(pollInterval, interval);
    QCOMPARE(timer->interval(), interval);
    // Twice the interval, as while the main window is minimised, is still one the timer takes.
    QVERIFY(timer->setInterval(2 * pollInterval));
    admin.unload();
}

void TestCompanySettings::newerFilesAreToldAndLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("record database") << "record";
    QTest::newRow("company database on a network drive") << "shared";
    QTest::newRow("company database on a local drive") << "local";
}

// A file marked with a higher version than the program knows must be refused with one message and
// not be written to, whether it is the record database, opened through LoadSettings, or a company
// file opened directly.
void TestCompanySettings::newerFilesAreToldAndLeftAlone()
{
    QFETCH(QString, kind);
    CompanyFixture f;
    const bool record = kind == QLatin1String("record");
    const QString path = record ? f.dir.file(QStringLiteral("AB.mdb"))
                                : (kind == QLatin1String("shared") ? f.networkFolder() : f.dir.path()) +
                                      QStringLiteral("/Jobs.mdb");
    QVERIFY(QFile::copy(f.dir.file(record ? QStringLiteral("blank.mdb") : QStringLiteral("Blank Jobs.mdb")),
                        path));
    // QFile::copy takes the permissions of the source along, so the copy of a read-only template
    // could not be written to by the lines below.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    {
        auto file = db::Database::open(path, db::OpenMode::Exclusive);
        QVERIFY(file);
        // One insert serves both kinds of file: a company file has Projects and takes the first, a
        // record database lacks that table, fails there and takes the second.
        QVERIFY(file->execute(QStringLiteral("INSERT INTO \"Projects\" (\"JobID\") VALUES ('J1')")) ||
                file->execute(QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\") VALUES ('J1')")));
        // The version is set last, as a file marked like this may no longer be opened through the
        // program's own code, and the block then closes the connection.
        QVERIFY(file->execute(QStringLiteral("PRAGMA user_version = 99")));
    }
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    // Read after the connection is closed, so that everything written above is in the file and any
    // later difference comes from the attempt to open it.
    const QByteArray bytes = before.readAll();
    before.close();

    if (record) {
        UserName = QStringLiteral("AB");
        AdminForm admin(f.dir.session);
        LoadSettings(admin);
        QVERIFY(!RecordDb);
        // Nothing binds to the refused file later either.
        QVERIFY(RecordDbPath.isEmpty());
        admin.unload();
    } else {
        OpenCompanyDatabase(path);
        // Unlike a company file that is gone, one of a newer version is not replaced by anything:
        // the state is none.
        QCOMPARE(StateName(), QStringLiteral("none"));
        QVERIFY(!CompanyDb);
    }
    const QStringList& messages = f.dir.platform().messages;
    // One refusal gives one message. Several attempts to open the same file, each with its own
    // message, would fail here.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("Cannot open ") + path + QStringLiteral(":\n")) &&
                 messages.first().contains(QStringLiteral("newer version of KlokkTime")),
             qPrintable(messages.first()));
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Compared byte by byte, so even a change of the header or the version number would be seen.
    QCOMPARE(after.readAll(), bytes);
}

QTEST_MAIN(TestCompanySettings)
void TestCompanySettings::passwordNeverStandsInTheBox()
{
    CompanyFixture f;
    AdminForm admin(f.dir.session);
    admin.show();
    // The keys go to the real QLineEdit inside the control, which must be on the screen before it
    // can be relied on to take them like a user's typing.
    QVERIFY(QTest::qWaitForWindowExposed(admin.widget()));
    auto* box = qobject_cast<QLineEdit*>(admin.EnterpriseMDBText->widget());
    QVERIFY(box);
    box->clear();
    // Typed key by key: the password's first letter is taken out with the colon, and the user is told.
    QTest::keyClicks(box, QStringLiteral("postgresql://anne:s"));
    QCOMPARE(box->text(), QStringLiteral("postgresql://anne"));
    QCOMPARE(f.dir.platform().messages.size(), 1);
    QVERIFY2(f.dir.platform().messages.first().contains(QLatin1String("~/.pgpass")),
             qPrintable(f.dir.platform().messages.first()));
    // Typing goes on after the user name as if nothing had happened. The colon now stands behind a
    // host and leads to the port 5432, so it stays, and no second message comes up.
    QTest::keyClicks(box, QStringLiteral("@h1:5432/klokk"));
    QCOMPARE(box->text(), QStringLiteral("postgresql://anne@h1:5432/klokk"));
    QCOMPARE(f.dir.platform().messages.size(), 1);
    // Pasted whole, it is gone at once.
    tk::Clipboard::setText(QStringLiteral("postgresql://anne:secret@h1:5432/klokk"));
    // Select all and paste replaces the whole address in one step, so the password arrives
    // complete and not letter by letter.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("postgresql://anne@h1:5432/klokk"));
    // One more message for the paste, two in all: the user is told each time something is taken
    // out.
    QCOMPARE(f.dir.platform().messages.size(), 2);
    // The message may explain what was removed but must not repeat it, or the password would be
    // shown on the screen after all.
    QVERIFY(!f.dir.platform().messages.join(u'\n').contains(QLatin1String("secret")));
    admin.unload();
}

#include "test_settings.moc"
