// The session's typed settings through the settings window's rows of a real database file, and the
// session's signals.
#include "testenv.h"

#include "core/hoursqueries.h"
#include "core/klokksettings.h"
#include "core/session.h"
#include "storage/database.h"
#include "storage/recordset.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

// The SQL in addRow and stored spells this name out again, so a new name has to be put there too.
const QString Table = QStringLiteral("AdminForm");

/** A cell of a row as the test writes it: null stands for a cell left empty. */
struct RawRow
{
    QString name;
    // Holds the check and text settings; the counter is kept in the two caption cells instead.
    QVariant value;
    QVariant capEnglish;
    QVariant capDanish;
};

} // namespace

// QtTest calls init and cleanup around each test function and each of its data rows, so no test
// sees the rows of another. The copied template has no settings table: a test that needs rows
// calls makeTable first, and a test that leaves it out sees the database without the table.
class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void readTakesRowsAsTheWindowDoes_data();
    void readTakesRowsAsTheWindowDoes();
    void writeLeavesCellsThatReadTheSame_data();
    void writeLeavesCellsThatReadTheSame();
    void readWithoutTableKeepsFallback();
    void writeWithoutTableFails();

    void settingsSignalOnlyOnChange();
    void loadSettingsSignals();
    void counterStopsAtItsLargest();
    void tipsShownSignals();
    void reportPeriodSignalsAndParameters();
    void klokkStateSignals();
    void recentJobsSignals();
    void boardUsersSignals();
    void startFactsSignal_data();
    void startFactsSignal();

private:
    bool makeTable();
    bool addRow(const RawRow& row);
    QVariant stored(const QString& name, const QString& column);

    // Declared before m_db so that, if cleanup does not run, the database is still destroyed
    // first, while its directory is there.
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<db::Database> m_db;
};

// When one of the checks here fails, QtTest skips the test function, so the tests may use m_db
// without looking at it. The handle is opened exclusively, and the tests pass this same handle to
// Settings and Session instead of opening the file again.
void TestSession::init()
{
    m_dir = std::make_unique<TestProgramDir>();
    QVERIFY(m_dir->copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
    QString error;
    m_db =
        db::Database::open(m_dir->file(QStringLiteral("Klokk.mdb")), db::OpenMode::Exclusive, false, &error);
    QVERIFY2(m_db, qPrintable(error));
}

void TestSession::cleanup()
{
    // The database is closed before the directory holding its file is let go.
    m_db.reset();
    m_dir.reset();
}

// Returns false as soon as one step fails; the index is not tried when the table could not be
// made. The caller has to check the result, since the rows added later depend on it.
bool TestSession::makeTable()
{
    // Makes the columns that a test may leave empty. Name gets other flags below, and each row the
    // tests add has a name.
    const auto text = [](const char* name) {
        return db::FieldDef{QString::fromLatin1(name), db::FieldType::Text, 0, true, false};
    };
    return m_db->createTable(Table,
                             {db::FieldDef{QStringLiteral("Name"), db::FieldType::Text, 0, false, false},
                              text("Value"), text("CapEnglish"), text("CapDanish")}) &&
           m_db->createIndex(Table, QStringLiteral("NameIndex"), QStringLiteral("Name"), true);
}

// The values are bound, not written into the SQL, which keeps the difference between an empty cell
// and an empty text: {} in a RawRow is an invalid QVariant and is bound as null, while QString()
// is bound as text. The cases of readTakesRowsAsTheWindowDoes rely on that difference.
bool TestSession::addRow(const RawRow& row)
{
    return m_db->execute(
        QStringLiteral("INSERT INTO \"AdminForm\" (\"Name\", \"Value\", \"CapEnglish\", \"CapDanish\") "
                       "VALUES (?, ?, ?, ?)"),
        {row.name, row.value, row.capEnglish, row.capDanish});
}

// Reads one cell as it lies in the table, past the interpretation of Settings::read. A column name
// cannot be bound as a parameter, so it is quoted and put into the SQL, while the row's name is
// bound.
QVariant TestSession::stored(const QString& name, const QString& column)
{
    auto rows = m_db->openQuery(QStringLiteral("SELECT %1 AS Cell FROM \"AdminForm\" WHERE \"Name\" = ?")
                                    .arg(db::quoteIdentifier(column)),
                                {name});
    // A failed query or an absent row gives a text that no test expects, so that it cannot be
    // mistaken for an empty cell.
    if (!rows || !rows->moveFirst() || rows->eof())
        return QStringLiteral("<no row>");
    return rows->value(QStringLiteral("Cell")).value_or(QVariant());
}

void TestSession::roundTrip_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("captionColumn");
    QTest::addColumn<bool>("withRows"); // the rows are there already, holding other values

    // Gives each setting it names a value of its own, so that a value written under the wrong name
    // shows up when the settings are compared.
    Settings every;
    every.userName = QStringLiteral("ÅSE");
    every.counter = 4711;
    every.showTips = true;
    every.companyDbPath = QStringLiteral("/srv/share/Firma Jobs.mdb");
    every.canAddJobs = true;
    every.canSetOthersStatus = true;
    every.autoUpdateJobs = true;
    every.pollDelay = QStringLiteral("7.5");
    every.idleMinutes = QStringLiteral("20");
    Settings largest = every;
    // 2147483647, the upper end of the counter's range, must come back from its text unchanged.
    // The company database is a URL here instead of a path, and is stored as plain text all the
    // same.
    largest.counter = std::numeric_limits<qint32>::max();
    largest.companyDbPath = QStringLiteral("postgresql://klokk@db.example:5432/jobs");
    // An empty text is a value too: it has to replace the 99 that the test puts into PollDelay and
    // must not come back as the default.
    Settings empty;
    empty.pollDelay.clear();
    empty.idleMinutes.clear();

    QTest::newRow("defaults into new rows") << Settings() << QStringLiteral("CapEnglish") << false;
    QTest::newRow("every setting into new rows") << every << QStringLiteral("CapEnglish") << false;
    QTest::newRow("every setting over other rows") << every << QStringLiteral("CapEnglish") << true;
    QTest::newRow("defaults over other rows") << Settings() << QStringLiteral("CapEnglish") << true;
    QTest::newRow("largest counter, Danish") << largest << QStringLiteral("CapDanish") << true;
    QTest::newRow("empty texts") << empty << QStringLiteral("CapEnglish") << true;
}

// Writes the settings and reads them back with default settings as the fallback. A setting that
// was not stored would therefore come back as its default, or as what the row held before, and the
// comparison would fail wherever that differs from the value written.
void TestSession::roundTrip()
{
    QFETCH(Settings, settings);
    QFETCH(QString, captionColumn);
    QFETCH(bool, withRows);
    QVERIFY(makeTable());
    if (withRows) {
        // All of these checks start from the opposite of showTips, not of their own setting. For
        // the settings where all four are true, each cell starts at 0 and has to be changed.
        for (const char* name : {"TipsCheck", "AdminCheck", "SuperCheck", "AutoCheck"})
            QVERIFY(addRow({QString::fromLatin1(name),
                            settings.showTips ? QStringLiteral("0") : QStringLiteral("1"),
                            {},
                            {}}));
        // The two languages hold different numbers. Had write put the counter into the other
        // column, the read would give 12 or 13 instead of the new value.
        QVERIFY(addRow({QStringLiteral("Counter"), {}, QStringLiteral("12"), QStringLiteral("13")}));
        // The other text settings get no row here, so one write has to change existing rows and
        // add new ones.
        QVERIFY(addRow({QStringLiteral("PollDelay"), QStringLiteral("99"), {}, {}}));
        // The table also holds rows of the window's other controls, which write must pass over.
        QVERIFY(addRow({QStringLiteral("OKButton"), {}, QStringLiteral("&OK"), {}}));
    }
    QString why;
    QVERIFY2(settings.write(*m_db, captionColumn, &why), qPrintable(why));
    QCOMPARE(Settings::read(*m_db, captionColumn, Settings()), settings);
    // A row that holds no setting is left alone.
    if (withRows)
        QCOMPARE(stored(QStringLiteral("OKButton"), QStringLiteral("CapEnglish")).toString(),
                 QStringLiteral("&OK"));
    // Written again, nothing changes.
    QVERIFY(settings.write(*m_db, captionColumn));
    QCOMPARE(Settings::read(*m_db, captionColumn, Settings()), settings);
}

void TestSession::readTakesRowsAsTheWindowDoes_data()
{
    QTest::addColumn<QList<RawRow>>("rows");
    QTest::addColumn<QString>("captionColumn");
    QTest::addColumn<Settings>("expected");

    Settings fallback; // what the test passes as the values of what does not read
    // Builds the expected settings from the defaults, which are also the fallback the test gives
    // to read. A case then names only what its rows change.
    const auto with = [](auto change) {
        Settings s;
        change(s);
        return s;
    };
    QTest::newRow("no rows") << QList<RawRow>{} << QStringLiteral("CapEnglish") << fallback;
    // A check cell knows three values: 0 is clear, 1 is set, and 2 is greyed, which a yes-or-no
    // setting takes as set.
    QTest::newRow("greyed check counts as set")
        << QList<RawRow>{{QStringLiteral("AdminCheck"), QStringLiteral("2"), {}, {}}}
        << QStringLiteral("CapEnglish") << with([](Settings& s) { s.canAddJobs = true; });
    // Blanks around the number and a decimal part of zero do not matter: the cell counts as 1.
    QTest::newRow("check written as a decimal")
        << QList<RawRow>{{QStringLiteral("SuperCheck"), QStringLiteral(" 1.0 "), {}, {}}}
        << QStringLiteral("CapEnglish") << with([](Settings& s) { s.canSetOthersStatus = true; });
    // 3 is a number but no check state, and yes is no number at all. Neither counts as clear; both
    // leave the setting as the fallback has it.
    QTest::newRow("check that is no check value keeps the fallback")
        << QList<RawRow>{{QStringLiteral("AutoCheck"), QStringLiteral("3"), {}, {}},
                         {QStringLiteral("TipsCheck"), QStringLiteral("yes"), {}, {}}}
        << QStringLiteral("CapEnglish") << fallback;
    QTest::newRow("empty check cell keeps the fallback")
        << QList<RawRow>{{QStringLiteral("TipsCheck"), {}, {}, {}}} << QStringLiteral("CapEnglish")
        << fallback;
    // Unlike a check cell, a text cell keeps its blanks. An empty text is taken as the value,
    // where a null cell would keep the fallback.
    QTest::newRow("text taken as it stands")
        << QList<RawRow>{{QStringLiteral("PollDelay"), QStringLiteral(" 30 "), {}, {}},
                         {QStringLiteral("IdleMinutes"), QString(), {}, {}}}
        << QStringLiteral("CapEnglish") << with([](Settings& s) {
               s.pollDelay = QStringLiteral(" 30 ");
               s.idleMinutes = QString();
           });
    QTest::newRow("null text keeps the fallback")
        << QList<RawRow>{{QStringLiteral("EnterpriseMDBText"), {}, {}, {}}} << QStringLiteral("CapEnglish")
        << fallback;
    // The counter is read from the caption column passed in, so the Danish 8 wins over the English
    // 5.
    QTest::newRow("counter from the current language")
        << QList<RawRow>{{QStringLiteral("Counter"), {}, QStringLiteral("5"), QStringLiteral("8")}}
        << QStringLiteral("CapDanish") << with([](Settings& s) { s.counter = 8; });
    // The Danish caption is an empty text, so the English 5 is used.
    QTest::newRow("counter falls back to English")
        << QList<RawRow>{{QStringLiteral("Counter"), {}, QStringLiteral("5"), QString()}}
        << QStringLiteral("CapDanish") << with([](Settings& s) { s.counter = 5; });
    // The expected settings are the defaults, whose counter is 0 as well.
    QTest::newRow("counter that is no number is 0")
        << QList<RawRow>{{QStringLiteral("Counter"), {}, QStringLiteral("many"), {}}}
        << QStringLiteral("CapEnglish") << fallback;
    // Row names are compared with regard to case, so this row does not set canAddJobs.
    QTest::newRow("name in another case is another control's")
        << QList<RawRow>{{QStringLiteral("admincheck"), QStringLiteral("1"), {}, {}}}
        << QStringLiteral("CapEnglish") << fallback;
}

// Each row is checked as it is added, with the database's own error text, so that a row that
// cannot be stored is not taken for a wrong reading.
void TestSession::readTakesRowsAsTheWindowDoes()
{
    QFETCH(QList<RawRow>, rows);
    QFETCH(QString, captionColumn);
    QFETCH(Settings, expected);
    QVERIFY(makeTable());
    for (const RawRow& row : rows)
        QVERIFY2(addRow(row), qPrintable(m_db->lastError()));
    QCOMPARE(Settings::read(*m_db, captionColumn, Settings()), expected);
}

// The cases hold a raw cell, the setting written over it and the raw cell expected afterwards. A
// cell is rewritten only when it does not already read as the setting: 2 reads as set, so writing
// true leaves it at 2 and writing false makes it 0.
void TestSession::writeLeavesCellsThatReadTheSame_data()
{
    QTest::addColumn<QString>("storedValue");
    QTest::addColumn<bool>("canAddJobs");
    QTest::addColumn<QString>("afterwards");

    QTest::newRow("greyed stays greyed when set") << QStringLiteral("2") << true << QStringLiteral("2");
    QTest::newRow("greyed becomes clear when cleared") << QStringLiteral("2") << false << QStringLiteral("0");
    // Reads as set already, so it is not tidied up to 1.
    QTest::newRow("decimal stays when set") << QStringLiteral("1.0") << true << QStringLiteral("1.0");
    // x reads as neither set nor clear, so even a cleared setting has to be written.
    QTest::newRow("no check value is written over") << QStringLiteral("x") << false << QStringLiteral("0");
}

// Compares the raw cell through stored. Settings::read would not do, since it gives true for 1,
// 1.0 and 2 alike and so hides whether the cell was rewritten.
void TestSession::writeLeavesCellsThatReadTheSame()
{
    QFETCH(QString, storedValue);
    QFETCH(bool, canAddJobs);
    QFETCH(QString, afterwards);
    QVERIFY(makeTable());
    QVERIFY(addRow({QStringLiteral("AdminCheck"), storedValue, {}, {}}));
    Settings settings;
    settings.canAddJobs = canAddJobs;
    QVERIFY(settings.write(*m_db, QStringLiteral("CapEnglish")));
    QCOMPARE(stored(QStringLiteral("AdminCheck"), QStringLiteral("Value")).toString(), afterwards);
}

void TestSession::readWithoutTableKeepsFallback()
{
    // The values differ from the defaults, so that returning fresh Settings instead of the
    // fallback would be noticed.
    Settings fallback;
    fallback.userName = QStringLiteral("KEPT");
    fallback.counter = 3;
    QCOMPARE(Settings::read(*m_db, QStringLiteral("CapEnglish"), fallback), fallback);
}

void TestSession::writeWithoutTableFails()
{
    QString why;
    QVERIFY(!Settings().write(*m_db, QStringLiteral("CapEnglish"), &why));
    // The failed write must not leave a table behind that it made on the way.
    QVERIFY(!m_db->tableExists(Table));
}

// A new session holds default settings, so setting the defaults is no change. The signal follows
// from comparing values: an equal copy set a second time stays silent.
void TestSession::settingsSignalOnlyOnChange()
{
    Session session;
    QSignalSpy changed(&session, &Session::settingsChanged);
    session.setSettings(Settings());
    QCOMPARE(changed.count(), 0);
    Settings other;
    other.idleMinutes = QStringLiteral("10");
    session.setSettings(other);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(session.settings().idleMinutesValue(), 10);
    session.setSettings(other);
    QCOMPARE(changed.count(), 1);
}

// loadSettings takes the settings in force as the fallback for what the table does not hold. That
// is why the user name survives, although the only row is AutoCheck, and why a second load of the
// same row finds nothing changed and sends no signal.
void TestSession::loadSettingsSignals()
{
    QVERIFY(makeTable());
    QVERIFY(addRow({QStringLiteral("AutoCheck"), QStringLiteral("1"), {}, {}}));
    Session session;
    Settings before;
    before.userName = QStringLiteral("AB");
    session.setSettings(before);
    QSignalSpy changed(&session, &Session::settingsChanged);
    session.loadSettings(*m_db, QStringLiteral("CapEnglish"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(session.settings().autoUpdateJobs);
    // What the rows do not hold stays as it was in force.
    QCOMPARE(session.settings().userName, QStringLiteral("AB"));
    session.loadSettings(*m_db, QStringLiteral("CapEnglish"));
    QCOMPARE(changed.count(), 1);

    Settings changedSettings = session.settings();
    changedSettings.counter = 9;
    session.setSettings(changedSettings);
    // There was no Counter row until now, so storing has to add it, with the number in the caption
    // column and not in Value.
    QVERIFY(session.storeSettings(*m_db, QStringLiteral("CapEnglish")));
    QCOMPARE(stored(QStringLiteral("Counter"), QStringLiteral("CapEnglish")).toString(), QStringLiteral("9"));
}

// The signals add up as 0 to 1, then setSettings, then the step to 2147483647, which makes 3. The
// last countKlokkIn would overflow the qint32, so it leaves the counter alone and, as nothing
// changed, sends no signal.
void TestSession::counterStopsAtItsLargest()
{
    Session session;
    QSignalSpy changed(&session, &Session::settingsChanged);
    session.countKlokkIn();
    QCOMPARE(session.settings().counter, 1);
    QCOMPARE(changed.count(), 1);
    Settings almost;
    almost.counter = std::numeric_limits<qint32>::max() - 1;
    session.setSettings(almost);
    session.countKlokkIn();
    QCOMPARE(session.settings().counter, std::numeric_limits<qint32>::max());
    QCOMPARE(changed.count(), 3);
    session.countKlokkIn();
    QCOMPARE(session.settings().counter, std::numeric_limits<qint32>::max());
    QCOMPARE(changed.count(), 3);
}

// tipsShown is a state of the session apart from Settings::showTips, starts as false and has a
// signal of its own.
void TestSession::tipsShownSignals()
{
    Session session;
    QSignalSpy changed(&session, &Session::tipsShownChanged);
    QVERIFY(!session.tipsShown());
    session.setTipsShown(false);
    QCOMPARE(changed.count(), 0);
    session.setTipsShown(true);
    QVERIFY(session.tipsShown());
    QCOMPARE(changed.count(), 1);
    // The setting itself is another matter: the tips shown stay as they are until set.
    Settings off;
    session.setSettings(off);
    QVERIFY(session.tipsShown());
}

// The period is set both as numbers and as dates. The parameters are compared with ones built from
// the dates alone, and the first of them is the text of the start day at midnight.
void TestSession::reportPeriodSignalsAndParameters()
{
    Session session;
    QSignalSpy changed(&session, &Session::reportPeriodChanged);
    ReportPeriod period;
    period.fromYear = 2001;
    period.fromMonth = 3;
    period.fromDay = 1;
    period.toYear = 2001;
    period.toMonth = 3;
    period.toDay = 31;
    period.fromDate = QDate(2001, 3, 1);
    period.toDate = QDate(2001, 3, 31);
    session.setReportPeriod(period);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(session.reportPeriod(), period);
    session.setReportPeriod(period);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(session.reportParameters(), PeriodParameters(period.fromDate, period.toDate));
    QCOMPARE(session.reportParameters().value(0).toString(), QStringLiteral("2001-03-01 00:00:00"));
}

// Job text, ID and name are set in one call and give one signal together. Setting the same job
// again, or the klokked-in state it already has, gives none.
void TestSession::klokkStateSignals()
{
    Session session;
    QSignalSpy changed(&session, &Session::klokkStateChanged);
    session.setKlokkedIn(false);
    QCOMPARE(changed.count(), 0);
    session.setCurrentJob(QStringLiteral("7 : Design"), QStringLiteral("7"), QStringLiteral("Design"));
    QCOMPARE(changed.count(), 1);
    session.setKlokkedIn(true);
    QCOMPARE(changed.count(), 2);
    QVERIFY(session.klokkedIn());
    QCOMPARE(session.klokkState().currentJob, QStringLiteral("7 : Design"));
    QCOMPARE(session.klokkState().currentJobID, QStringLiteral("7"));
    QCOMPARE(session.klokkState().currentJobName, QStringLiteral("Design"));
    session.setCurrentJob(QStringLiteral("7 : Design"), QStringLiteral("7"), QStringLiteral("Design"));
    QCOMPARE(changed.count(), 2);
    // Changing a copy and setting it whole keeps the job and the klokked-in state; only the time
    // differs, and that is enough for a signal.
    KlokkState state = session.klokkState();
    state.lastKlokkInTime = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    session.setKlokkState(state);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(session.klokkState(), state);
}

// The same jobs are seen as a plain list and as rows of a model, in the order given. Clearing the
// list has to empty the model as well.
void TestSession::recentJobsSignals()
{
    Session session;
    QSignalSpy changed(&session, &Session::recentJobsChanged);
    const QStringList jobs{QStringLiteral("2 : Two"), QStringLiteral("1 : One")};
    session.setRecentJobs(jobs);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(session.recentJobEntries(), jobs);
    QCOMPARE(session.recentJobs().rowCount(), 2);
    QCOMPARE(session.recentJobs().index(1).data().toString(), QStringLiteral("1 : One"));
    session.setRecentJobs(jobs);
    QCOMPARE(changed.count(), 1);
    session.setRecentJobs({});
    QCOMPARE(changed.count(), 2);
    QCOMPARE(session.recentJobs().rowCount(), 0);
}

void TestSession::boardUsersSignals()
{
    Session session;
    QSignalSpy changed(&session, &Session::boardUsersChanged);
    session.setBoardUsers({});
    QCOMPARE(changed.count(), 0);
    session.setBoardUsers({QStringLiteral("AB"), QStringLiteral("CD")});
    QCOMPARE(changed.count(), 1);
    session.setBoardUsers({QStringLiteral("AB"), QStringLiteral("CD")});
    QCOMPARE(changed.count(), 1);
    // The same users in another order count as a change, since the order is part of what is kept.
    session.setBoardUsers({QStringLiteral("CD"), QStringLiteral("AB")});
    QCOMPARE(changed.count(), 2);
    QCOMPARE(session.boardUsers(), QStringList({QStringLiteral("CD"), QStringLiteral("AB")}));
}

using FlagGetter = bool (Session::*)() const;
using FlagSetter = void (Session::*)(bool);
using FlagSignal = void (Session::*)();

// Each row names the getter, setter and signal of one flag, so a further flag of this kind needs
// only another row. The explicit conversions give each cell the very type its column was declared
// with, as QtTest demands.
void TestSession::startFactsSignal_data()
{
    QTest::addColumn<FlagGetter>("get");
    QTest::addColumn<FlagSetter>("set");
    QTest::addColumn<FlagSignal>("changed");
    QTest::newRow("start-up done") << FlagGetter(&Session::startupDone)
                                   << FlagSetter(&Session::setStartupDone)
                                   << FlagSignal(&Session::startupDoneChanged);
    QTest::newRow("program on a network")
        << FlagGetter(&Session::appOnNetwork) << FlagSetter(&Session::setAppOnNetwork)
        << FlagSignal(&Session::appOnNetworkChanged);
    QTest::newRow("new local database")
        << FlagGetter(&Session::newLocalDatabase) << FlagSetter(&Session::setNewLocalDatabase)
        << FlagSignal(&Session::newLocalDatabaseChanged);
}

// Goes through false, true, true, false on a flag that starts as false. Only the two real changes
// are signalled, so the count runs 0, 1, 1, 2.
void TestSession::startFactsSignal()
{
    QFETCH(FlagGetter, get);
    QFETCH(FlagSetter, set);
    QFETCH(FlagSignal, changed);
    Session session;
    QSignalSpy spy(&session, changed);
    QVERIFY(!(session.*get)());
    (session.*set)(false);
    QCOMPARE(spy.count(), 0);
    (session.*set)(true);
    QVERIFY((session.*get)());
    QCOMPARE(spy.count(), 1);
    (session.*set)(true);
    QCOMPARE(spy.count(), 1);
    (session.*set)(false);
    QVERIFY(!(session.*get)());
    QCOMPARE(spy.count(), 2);
}

// Runs with a QCoreApplication only, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
