// A database on a PostgreSQL server behind the same Database and Recordset as a file.
#include "testserver.h"

#include "storage/database.h"
#include "storage/recordset.h"
#include "storage/serverconnection.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Drives the db layer against a PostgreSQL server with the calls that also serve a file. Qt Test
// runs the slots in the order declared and runs each one that has a _data partner once per row of
// that table. The address, password and SQL translation tests only compare text and need no
// server. Tests that work on a live server ask TestServer::newDatabase for a URL of their own and
// open it through Database::open, so none depends on rows another test left behind. Failures come
// back as a null pointer or false, with the reason in error.
class TestServerStorage : public QObject
{
    Q_OBJECT
private slots:
    void serverUrls_data();
    void serverUrls();
    void passwordTakenOut_data();
    void passwordTakenOut();
    void translatedSql_data();
    void translatedSql();
    void companySchemaStatements();
    void tableHandle_data();
    void tableHandle();
    void unreachableServer();
    void severalHosts_data();
    void severalHosts();
    void urlOptions_data();
    void urlOptions();
    void roleThatMayNotCreateTables();
};

void TestServerStorage::serverUrls_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("problem"); // a word the refusal holds; empty: usable
    QTest::newRow("file") << QStringLiteral("/srv/share/Jobs.mdb") << false << QString();
    QTest::newRow("plain") << QStringLiteral("postgresql://klokk@db.example:5432/company") << true
                           << QString();
    QTest::newRow("short scheme") << QStringLiteral("POSTGRES://klokk@db/company") << true << QString();
    QTest::newRow("option") << QStringLiteral("postgresql://klokk@db/company?sslmode=require") << true
                            << QString();
    // A password makes the URL unusable wherever it stands, but the address still counts as a
    // server, so the second column stays true and only the refusal differs.
    QTest::newRow("password") << QStringLiteral("postgresql://klokk:pw@db/company") << true
                              << QStringLiteral("~/.pgpass");
    QTest::newRow("password option") << QStringLiteral("postgresql://klokk@db/company?password=pw") << true
                                     << QStringLiteral("~/.pgpass");
    QTest::newRow("no database") << QStringLiteral("postgresql://klokk@db:5432/") << true
                                 << QStringLiteral("no database");
    // %3B is a percent-encoded semicolon, so the option's value is a;b once decoded, and that
    // value must be refused.
    QTest::newRow("option with ;") << QStringLiteral("postgresql://klokk@db/company?sslmode=a%3Bb") << true
                                   << QStringLiteral("cannot be used");
    QTest::newRow("several hosts")
        << QStringLiteral("postgresql://anne@h1:5432,h2:5433/klokk?target_session_attrs=read-write") << true
        << QString();
    QTest::newRow("several hosts, password")
        << QStringLiteral("postgresql://anne:pw@h1:5432,h2:5433/klokk?target_session_attrs=read-write")
        << true << QStringLiteral("~/.pgpass");
    QTest::newRow("several hosts, password option")
        << QStringLiteral("postgresql://anne@h1,h2/klokk?target_session_attrs=read-write&password=pw") << true
        << QStringLiteral("~/.pgpass");
    QTest::newRow("several hosts, no database")
        << QStringLiteral("postgresql://anne@h1:5432,h2:5433") << true << QStringLiteral("no database");
    // Recognising an address and finding it usable are separate answers: isServerUrl says true
    // here, and serverUrlProblem then turns the URL down for its option.
    QTest::newRow("unknown option") << QStringLiteral("postgresql://anne@h1/klokk?colour=blue") << true
                                    << QStringLiteral("not a database server address");
}

void TestServerStorage::serverUrls()
{
    QFETCH(QString, location);
    QFETCH(bool, server);
    QFETCH(QString, problem);
    QCOMPARE(db::isServerUrl(location), server);
    // A file location has nothing more to check; what follows applies to URLs alone.
    if (!server)
        return;
    const QString told = db::serverUrlProblem(location);
    if (problem.isEmpty())
        QVERIFY2(told.isEmpty(), qPrintable(told));
    else
        QVERIFY2(told.contains(problem), qPrintable(told));
    // The rows use pw as their password, and neither the refusal nor the URL meant for showing may
    // repeat it. The check runs for rows without a password too, so a new row must not hold those
    // two letters in its host, user or database name.
    QVERIFY(!told.contains(QLatin1String("pw")));
    QVERIFY(!db::withoutPassword(location).contains(QLatin1String("pw")));
}

void TestServerStorage::passwordTakenOut_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    // A URL without a password has to come back unchanged, with its host list, ports and options.
    QTest::newRow("none") << QStringLiteral("postgresql://anne@h1:5432,h2:5433/klokk?sslmode=require")
                          << QStringLiteral("postgresql://anne@h1:5432,h2:5433/klokk?sslmode=require");
    QTest::newRow("in the user") << QStringLiteral("postgresql://anne:pw@h1:5432,h2:5433/klokk")
                                 << QStringLiteral("postgresql://anne@h1:5432,h2:5433/klokk");
    // The password is the first option here, so the question mark must stay and the & behind the
    // password must go, or the remaining option would be malformed.
    QTest::newRow("as an option, among others")
        << QStringLiteral("postgresql://anne@h1,h2/klokk?password=pw&target_session_attrs=read-write")
        << QStringLiteral("postgresql://anne@h1,h2/klokk?target_session_attrs=read-write");
    // With no option left the question mark goes as well, while the short scheme stays as it was
    // written.
    QTest::newRow("as the only option") << QStringLiteral("postgres://anne@h1/klokk?password=pw")
                                        << QStringLiteral("postgres://anne@h1/klokk");
    // A colon with nothing behind it is also an (empty) password and is removed.
    QTest::newRow("empty") << QStringLiteral("postgresql://anne:@h1/klokk")
                           << QStringLiteral("postgresql://anne@h1/klokk");
}

void TestServerStorage::passwordTakenOut()
{
    QFETCH(QString, url);
    QFETCH(QString, shown);
    QCOMPARE(db::withoutPassword(url), shown);
}

void TestServerStorage::translatedSql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("server");
    // SQLite gives an ordinary table a rowid by itself and PostgreSQL does not, so the translation
    // puts an identity column of that name in front of the declared ones. NOCASE becomes the
    // collation klokk_nocase.
    QTest::newRow("nocase column")
        << QStringLiteral("CREATE TABLE \"Users\" (\"User\" TEXT COLLATE NOCASE, \"State\" SMALLINT)")
        << QStringLiteral("CREATE TABLE \"Users\" (rowid bigint GENERATED BY DEFAULT AS IDENTITY "
                          "PRIMARY KEY, \"User\" TEXT COLLATE klokk_nocase, \"State\" SMALLINT)");
    // Each quoted piece holds words that would be translated outside quotes. Single-quoted
    // literals and double-quoted names must pass through untouched, or data and table names would
    // change.
    QTest::newRow("names and literals kept")
        << QStringLiteral("SELECT 'COLLATE NOCASE' AS \"LONGTEXT\" FROM \"BEGIN IMMEDIATE\"")
        << QStringLiteral("SELECT 'COLLATE NOCASE' AS \"LONGTEXT\" FROM \"BEGIN IMMEDIATE\"");
    // IMMEDIATE is SQLite's way of taking the write lock at once; PostgreSQL's BEGIN has no such
    // word, so it is dropped.
    QTest::newRow("write transaction") << QStringLiteral("BEGIN IMMEDIATE") << QStringLiteral("BEGIN");
    QTest::newRow("version") << QStringLiteral("PRAGMA user_version = 3")
                             << QStringLiteral("UPDATE klokk_schema SET version = 3");
    // Two replacements in one statement: LONGTEXT becomes TEXT and the collation is renamed. No
    // rowid is added, since this does not create a table.
    QTest::newRow("memo") << QStringLiteral("ALTER TABLE \"A\" ADD COLUMN \"N\" LONGTEXT COLLATE NOCASE")
                          << QStringLiteral("ALTER TABLE \"A\" ADD COLUMN \"N\" TEXT COLLATE klokk_nocase");
    // A doubled quote inside a quoted name stands for one quote, so the table is called a"b. The
    // name must not be taken to end there, and the rowid column still has to land right after the
    // opening parenthesis.
    QTest::newRow("quoted quote")
        << QStringLiteral("CREATE TABLE \"a\"\"b\" (\"x\" TEXT)")
        << QStringLiteral("CREATE TABLE \"a\"\"b\" (rowid bigint GENERATED BY DEFAULT AS IDENTITY "
                          "PRIMARY KEY, \"x\" TEXT)");
}

void TestServerStorage::translatedSql()
{
    QFETCH(QString, sql);
    QFETCH(QString, server);
    // The comparison is exact, blanks included, so a change in the spacing of the generated SQL
    // shows up here.
    QCOMPARE(db::toServerSql(sql), server);
}

void TestServerStorage::companySchemaStatements()
{
    const QStringList statements = db::schemaStatements(db::companySchemaText());
    // The count follows the company schema text: adding or removing a statement there means
    // changing this number.
    QCOMPARE(statements.size(), 5);
    QVERIFY(statements.first().startsWith(QLatin1String("PRAGMA user_version")));
    // Comments must be gone from the split statements. The search covers the whole statement, so a
    // double hyphen inside a literal would fail it too.
    for (const QString& statement : statements)
        QVERIFY2(!statement.contains(QLatin1String("--")), qPrintable(statement));
}

void TestServerStorage::tableHandle_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("server") << QStringLiteral("server");
}

// The moves, seek, edits and deletes the company side does, alike on both.
void TestServerStorage::tableHandle()
{
    QFETCH(QString, place);
    QTemporaryDir dir;
    QString location = dir.filePath(QStringLiteral("t.db"));
    // newDatabase hands over a database that exists already, while the file has to be created
    // first. From here on both rows run the same steps, so any difference in behaviour between the
    // two fails one of them.
    if (place == QLatin1String("server"))
        location = TestServer::newDatabase();
    else
        QVERIFY(db::Database::create(location));
    QVERIFY(!location.isEmpty());
    QString error;
    auto database = db::Database::open(location, db::OpenMode::Shared, false, &error);
    QVERIFY2(database, qPrintable(error));
    // The 10 is the longest text Name takes; the 11 characters of "elevenchars" further down are
    // chosen to exceed it by one.
    db::FieldDef name{QStringLiteral("Name"), db::FieldType::Text, 10, true, false};
    db::FieldDef count{QStringLiteral("Count"), db::FieldType::Integer, 0, false, false};
    QVERIFY(database->createTable(QStringLiteral("T"), {name, count}, &error));
    QVERIFY2(database->createIndex(QStringLiteral("T"), QStringLiteral("Name"), QStringLiteral("Name"), false,
                                   &error),
             qPrintable(error));
    // The rows go in unsorted, and AA before aa, so that the order read back must come from the
    // index. The two spellings are equal to it and are expected in the order they were added.
    for (const char* n : {"cc", "AA", "bb", "aa"})
        QVERIFY(database->execute(QStringLiteral("INSERT INTO \"T\" (\"Name\", \"Count\") VALUES (?, 1)"),
                                  {QString::fromLatin1(n)}));

    // The table was created as T and is opened as t: table names are found whatever their case.
    auto t = database->openTable(QStringLiteral("t"), &error);
    QVERIFY2(t, qPrintable(error));
    // Just the two declared fields may show; a rowid column like the one toServerSql adds has to
    // stay hidden from callers.
    QCOMPARE(t->fieldNames(), (QStringList{QStringLiteral("Name"), QStringLiteral("Count")}));
    QVERIFY(t->setIndex(QStringLiteral("Name")));
    // Walks the whole table in the order of the current index. It moves t itself and leaves it
    // past the last row, so a caller needs a seek or a move before it can work on a row again.
    auto names = [&] {
        QStringList out;
        for (bool more = t->moveFirst(); more && !t->eof(); more = t->moveNext())
            out << t->value(QStringLiteral("Name"))->toString();
        return out;
    };
    QCOMPARE(names(), (QStringList{QStringLiteral("AA"), QStringLiteral("aa"), QStringLiteral("bb"),
                                   QStringLiteral("cc")}));
    // BB finds the row bb because the index ignores case. Positions count from 0: AA is 0, aa is 1
    // and bb is 2.
    QVERIFY(t->seek(QStringLiteral("BB")));
    QCOMPARE(t->absolutePosition(), 2);
    // A change needs edit before setValue and update after it. The row is still the current one
    // afterwards, which lets the new value be read back without another seek.
    QVERIFY(t->edit());
    QVERIFY(t->setValue(QStringLiteral("Count"), 5));
    QVERIFY(t->update());
    QCOMPARE(t->value(QStringLiteral("Count"))->toInt(), 5);
    // A delete leaves no row current; the next move goes to the row that followed.
    QVERIFY(t->deleteCurrent());
    QVERIFY(!t->hasCurrent());
    QVERIFY(t->moveNext());
    QCOMPARE(t->value(QStringLiteral("Name"))->toString(), QStringLiteral("cc"));
    // A value too long for the field is refused and nothing changes.
    QVERIFY(t->addNew());
    // setValue accepts the overlong text; the length is checked by update, so the refusal is
    // expected there. cancelUpdate then drops the pending row before the handle is used for
    // anything else.
    QVERIFY(t->setValue(QStringLiteral("Name"), QStringLiteral("elevenchars")));
    QVERIFY(!t->update());
    t->cancelUpdate();
    // Another handle's row shows after a requery; a query reads the rows as they are.
    QVERIFY(
        database->execute(QStringLiteral("INSERT INTO \"T\" (\"Name\") VALUES (?)"), {QStringLiteral("ab")}));
    QVERIFY(t->requery());
    // bb was deleted above, ab sorts behind both spellings of aa, and the refused text must not
    // have left a row.
    QCOMPARE(names(), (QStringList{QStringLiteral("AA"), QStringLiteral("aa"), QStringLiteral("ab"),
                                   QStringLiteral("cc")}));
    // The first rows were inserted with a Count of 1, and only ab was added without one, so
    // exactly one row has a null there.
    auto sum =
        database->openQuery(QStringLiteral("SELECT count(*) AS \"N\" FROM \"T\" WHERE \"Count\" IS NULL"));
    QVERIFY(sum);
    // A query's recordset stands on its first row as soon as it is opened, so the value is read
    // without a moveFirst.
    QCOMPARE(sum->value(QStringLiteral("N"))->toInt(), 1);
    // Text compares without case in SQL too, as the company side's lookups by initials need.
    auto same = database->openQuery(QStringLiteral("SELECT count(*) AS \"N\" FROM \"T\" WHERE \"Name\" = ?"),
                                    {QStringLiteral("aA")});
    QVERIFY(same);
    // aA equals both AA and aa, which makes 2; a comparison that minds case would give 0.
    QCOMPARE(same->value(QStringLiteral("N"))->toInt(), 2);
    // openQuery is for statements that return rows and gives a null pointer for a DELETE; changes
    // go through execute.
    QVERIFY(!database->openQuery(QStringLiteral("DELETE FROM \"T\"")));

    // A savepoint outside a transaction begins one, and its release commits it; a failed statement
    // inside is rolled back to the savepoint alone.
    QVERIFY(database->execute(QStringLiteral("SAVEPOINT s")));
    QVERIFY(database->execute(QStringLiteral("INSERT INTO \"T\" (\"Name\") VALUES (?)"),
                              {QStringLiteral("kept")}));
    QVERIFY(database->execute(QStringLiteral("SAVEPOINT inner_one")));
    // There is no table Nowhere, so this statement fails on purpose while both savepoints are
    // open.
    QVERIFY(!database->execute(QStringLiteral("INSERT INTO \"Nowhere\" (\"Name\") VALUES (?)"),
                               {QStringLiteral("x")}));
    // After an error PostgreSQL refuses further statements in the transaction until it is rolled
    // back, at least to a savepoint. The rollback must therefore come before the release. It
    // undoes only what followed inner_one and leaves that savepoint in place, so the release is
    // still needed.
    QVERIFY(database->execute(QStringLiteral("ROLLBACK TO inner_one")));
    QVERIFY(database->execute(QStringLiteral("RELEASE inner_one")));
    QVERIFY(database->execute(QStringLiteral("RELEASE s")));
    QString other = location;
    // A second Database on the same location shows whether the row reached the others once s was
    // released, and is not merely visible inside the first one's transaction.
    auto second = db::Database::open(other, db::OpenMode::Shared, false, &error);
    QVERIFY2(second, qPrintable(error));
    auto kept = second->openQuery(QStringLiteral("SELECT count(*) AS \"N\" FROM \"T\" WHERE \"Name\" = ?"),
                                  {QStringLiteral("kept")});
    QVERIFY(kept);
    QCOMPARE(kept->value(QStringLiteral("N"))->toInt(), 1);
    // An empty text is stored as an empty text, not as an empty value.
    QVERIFY(database->execute(QStringLiteral("UPDATE \"T\" SET \"Name\" = ? WHERE \"Name\" = ?"),
                              {QString(), QStringLiteral("kept")}));
    // In SQL a null never equals '', so a count of 1 shows that the null QString() passed as the
    // parameter was stored as a text of no characters.
    auto empty = second->openQuery(QStringLiteral("SELECT count(*) AS \"N\" FROM \"T\" WHERE \"Name\" = ''"));
    QVERIFY(empty);
    QCOMPARE(empty->value(QStringLiteral("N"))->toInt(), 1);
}

void TestServerStorage::unreachableServer()
{
    QString error;
    // open reports a server it cannot reach by returning a null pointer and filling in error; the
    // text must name that cause.
    QVERIFY(!db::Database::open(TestServer::unreachableUrl(), db::OpenMode::Shared, false, &error));
    QVERIFY2(error.contains(QLatin1String("Cannot reach")), qPrintable(error));
}

void TestServerStorage::severalHosts_data()
{
    QTest::addColumn<QString>("options");
    // The value is appended to the URL as it stands, so a row that has options brings its own
    // question mark.
    QTest::newRow("any") << QString();
    QTest::newRow("the one that writes") << QStringLiteral("?target_session_attrs=read-write");
}

// A URL naming several hosts reaches the first one that answers (and writes, when asked for).
void TestServerStorage::severalHosts()
{
    QFETCH(QString, options);
    const QString url = TestServer::newDatabase();
    QVERIFY(!url.isEmpty());
    const QUrl server(url);
    const QString both = QStringLiteral("postgresql://%1@127.0.0.1:1,%2:%3%4%5")
                             .arg(server.userName(), server.host())
                             .arg(server.port())
                             .arg(server.path(), options);
    // Checked before opening, so that a refused address is not mistaken for a failed connection.
    QVERIFY2(db::serverUrlProblem(both).isEmpty(), qPrintable(db::serverUrlProblem(both)));
    QString error;
    auto database = db::Database::open(both, db::OpenMode::Shared, false, &error);
    QVERIFY2(database, qPrintable(error));
    auto shown = database->openQuery(QStringLiteral("SELECT current_database() AS \"D\""));
    QVERIFY2(shown, qPrintable(database->lastError()));
    // QUrl's path begins with a slash, as in /d, and mid(1) leaves the bare database name.
    QCOMPARE(shown->value(QStringLiteral("D"))->toString(), server.path().mid(1));
}

void TestServerStorage::urlOptions_data()
{
    QTest::addColumn<QString>("query"); // the URL's options
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value"); // what the server says of setting
    // The first two rows fix the limits a connection has when the URL sets none: 1 second for a
    // lock and 1500 milliseconds for a statement. PostgreSQL shows a time in the largest unit that
    // gives a whole number, hence 1s but 1500ms.
    QTest::newRow("none") << QString() << QStringLiteral("lock_timeout") << QStringLiteral("1s");
    QTest::newRow("none, statement limit")
        << QString() << QStringLiteral("statement_timeout") << QStringLiteral("1500ms");
    // Decoded, the option reads -c statement_timeout=4321. A bare number is taken as milliseconds,
    // and it replaces the 1500ms of the row above.
    QTest::newRow("server option with blanks")
        << QStringLiteral("options=-c%20statement_timeout%3D4321") << QStringLiteral("statement_timeout")
        << QStringLiteral("4321ms");
    // Server options from the URL are added to the program's own, not put in their place: the lock
    // limit remains although only the statement limit was given.
    QTest::newRow("the program's own kept beside it")
        << QStringLiteral("options=-c%20statement_timeout%3D4321") << QStringLiteral("lock_timeout")
        << QStringLiteral("1s");
    // Where both set the same thing the URL wins, so 7s is expected and not 1s. The setting asked
    // for is the second of the two, which shows that the text was not cut at a blank.
    QTest::newRow("two server options")
        << QStringLiteral("options=-c%20work_mem%3D5MB%20-c%20lock_timeout%3D7s")
        << QStringLiteral("lock_timeout") << QStringLiteral("7s");
    // %3A is a colon and %5C a backslash. libpq treats blanks and backslashes in a connection
    // string specially, so the value must be quoted and escaped on its way there; the doubled
    // backslash below is a single one in C++.
    QTest::newRow("value with blanks and a backslash")
        << QStringLiteral("application_name=Anne%20at%20C%3A%5Cdesk") << QStringLiteral("application_name")
        << QStringLiteral("Anne at C:\\desk");
}

// Options of the URL reach libpq whole, blanks and all.
void TestServerStorage::urlOptions()
{
    QFETCH(QString, query);
    QFETCH(QString, setting);
    QFETCH(QString, value);
    const QString url = TestServer::newDatabase();
    QVERIFY(!url.isEmpty());
    QString error;
    // The rows hold options without a question mark, and it is added only when there are some.
    auto database = db::Database::open(query.isEmpty() ? url : url + QLatin1Char('?') + query,
                                       db::OpenMode::Shared, false, &error);
    QVERIFY2(database, qPrintable(error));
    auto shown = database->openQuery(QStringLiteral("SELECT current_setting('%1') AS \"V\"").arg(setting));
    QVERIFY2(shown, qPrintable(database->lastError()));
    QCOMPARE(shown->value(QStringLiteral("V"))->toString(), value);
}

// A user's role with the rights to read and write the company's tables, but not to make tables, works on
// a database whose tables exist, and sees every table there, also those it has no right on.
void TestServerStorage::roleThatMayNotCreateTables()
{
    const QString url = TestServer::newDatabase();
    QVERIFY(!url.isEmpty());
    QString error;
    {
        // Opens the database once as the URL's own user and lets go of it at the end of the block.
        // The role below relies on Users being there, as it could not create the table itself.
        auto made = db::Database::open(url, db::OpenMode::Shared, false, &error);
        QVERIFY2(made, qPrintable(error));
    }
    const QString role = TestServer::newLogin(QStringLiteral("writer"));
    QVERIFY(!role.isEmpty());
    // GRANT ON ALL TABLES covers the tables that exist at this moment and no later ones. ZZ is
    // created after it on purpose, so the role has no right on that table; swapping the two steps
    // would defeat the checks on ZZ.
    QVERIFY(TestServer::execute(
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role),
        url));
    QVERIFY(
        TestServer::execute(QStringLiteral("CREATE TABLE \"ZZ\" (\"From\" text, \"Message\" text)"), url));

    auto database = db::Database::open(TestServer::asUser(url, role), db::OpenMode::Shared, false, &error);
    QVERIFY2(database, qPrintable(error));
    // PostgreSQL's information_schema leaves out tables a role has no right on, so a lookup built
    // on it would miss ZZ. The table must be found in any case of letters, listed in its own
    // spelling, and its fields named without the right to read it.
    QVERIFY(database->tableExists(QStringLiteral("Users")));
    QVERIFY(database->tableExists(QStringLiteral("zz")));
    QVERIFY(database->tableNames().contains(QStringLiteral("ZZ")));
    QCOMPARE(database->fieldNames(QStringLiteral("ZZ")), (QStringList{"From", "Message"}));
    // Writing works with the granted rights alone; an identity column needs no separate grant on
    // its sequence.
    QVERIFY2(database->execute(QStringLiteral("INSERT INTO \"Users\" (\"User\") VALUES (?)"),
                               {QStringLiteral("AB")}, &error),
             qPrintable(error));
    // Creating a table must fail for this role, and PostgreSQL's own words must reach the caller
    // through error.
    QVERIFY(!database->createTable(QStringLiteral("YY"),
                                   {{QStringLiteral("A"), db::FieldType::Text, 10, false, false}}, &error));
    QVERIFY2(error.contains(QLatin1String("permission denied for schema public")), qPrintable(error));
}

// Runs on a QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestServerStorage)
#include "test_server.moc"
