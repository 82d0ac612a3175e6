/*
 * Drives the real main window by clicks, keys and direct calls, and checks what the user then sees
 * against what the databases and the session hold. Each test builds its own KlokkFixture from a
 * KlokkSetup, acts on the window and compares captions, lists, settings, messages and stored
 * records. The fixture's clock stands still unless a test sets clockRuns or moves it, so a test
 * that needs two different times must ask for them. Reactions that may come later through the
 * event loop are awaited with waitFor before they are checked. RecordDb, LocalDb and CompanyDb are
 * global, so the tests look straight into the databases the window is using.
 */
#include "klokkfixture.h"
#include "scopedtimezone.h"

#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/listbox.h"
#include "toolkit/textbox.h"
#include "toolkit/timer.h"

#include "core/jobtext.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QTimeZone>

#include <ctime>
#include <limits>

#include <sqlite3.h>

// Klokking in and out and choosing the job, through the real main window.
class TestKlokkWin : public QObject
{
    Q_OBJECT

private slots:
    // A function ending in _data fills a table of rows, and Qt Test calls the function of the same
    // name once for each row.
    void designedWindow();
    void splitRules_data();
    void splitRules();
    void emptyTextKlokksOut();
    void changingJobsWhileIn();
    void counterStopsAtItsLargest();
    void klokkOutStoredBeforeShown();
    void daylightSavingChanges_data();
    void daylightSavingChanges();
    void inOutButton();
    void fourteenJobsInARow();
    void sameJobTwice();
    void jobAlreadyRecentSelectedWhereItStands();
    void typedIntoPersonalList_data();
    void typedIntoPersonalList();
    void typedIntoRecentList();
    void searchBox_data();
    void searchBox();
    void searchTextEqualToCurrentJobDoesNotRefill();
    void emptySearchBoxShowsEveryJobAfterAKlokkIn();
    void companyListPlacedUnderSearchBox();
    void companyListFollowsItsTable();
    void newCompanyJob_data();
    void newCompanyJob();
    void escapeTwice();
    void doubleClickEmptySearchBox();
    void arrowsDoNothingInLists_data();
    void arrowsDoNothingInLists();
    void typingLettersInListsWorks();
    void keysSwallowedOnButtons();
    void clicksBeforeStartupDoNothing();
    void recordThatCannotBeStored();
    void veryLongJobText_data();
    void veryLongJobText();
    void klokkOutThatCannotBeStored_data();
    void klokkOutThatCannotBeStored();
    void noCompanyDatabase();
    void companyFileThatCannotBeWritten_data();
    void companyFileThatCannotBeWritten();

private:
    static QStringList ListOf(const tk::ComboBox* combo);
    static QStringList ListOf(const tk::ListBox* list);
    static void FocusSearchBox(KlokkWin& win);
    static void TypeInto(QWidget* widget, const QString& text);
};

QStringList TestKlokkWin::ListOf(const tk::ComboBox* combo)
{
    // Copies the entries in the order shown, so that a test compares the whole list at once and a
    // wrong order fails as well as a wrong entry.
    QStringList items;
    for (int i = 0; i < combo->listCount(); ++i)
        items << combo->list(i);
    return items;
}

QStringList TestKlokkWin::ListOf(const tk::ListBox* list)
{
    QStringList items;
    for (int i = 0; i < list->listCount(); ++i)
        items << list->list(i);
    return items;
}

void TestKlokkWin::FocusSearchBox(KlokkWin& win)
{
    // A real click, because gaining the focus is what makes the window show the company list. The
    // wait lets the focus arrive before the test types.
    Click(win.TextUtil->widget());
    QVERIFY(waitFor([&] { return win.TextUtil->hasFocus(); }));
}

void TestKlokkWin::TypeInto(QWidget* widget, const QString& text)
{
    // An editable combo box takes its keys in an inner line edit, so clicks and keys go there;
    // other widgets get them directly.
    QWidget* target = widget;
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        target = combo->lineEdit();
    Click(target);
    // Selects and deletes the old text first, so that the text typed replaces it. The focus stays
    // in the field, and leaving it, which is what klokks in, is left to the test.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Backspace);
    QTest::keyClicks(target, text);
}

void TestKlokkWin::designedWindow()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    KlokkWin& win = *f.win;
    struct Place
    {
        // The common base class, so that text boxes, lists and buttons can stand in one table.
        tk::Control* control;
        double left, top, width, height;
    };
    // The three fields on the left stand 360 apart, at 60, 420 and 780. The large button beside
    // them is 1035 high and ends level with the last field: 60 + 1035 = 780 + 315 = 1095.
    const Place places[] = {
        {win.TextUtil, 60, 60, 4215, 315},        {win.PersonalCombo, 60, 420, 4215, 315},
        {win.MRUCombo, 60, 780, 4215, 315},       {win.InOutButton, 4440, 60, 1155, 1035},
        {win.SummaryButton, 5820, 60, 1200, 315}, {win.NotesButton, 5820, 420, 1215, 315},
        {win.AdmButton, 5820, 780, 1215, 315},    {win.KlokkList, 4080, 3840, 3075, 345},
    };
    for (const Place& p : places) {
        QCOMPARE(p.control->left(), p.left);
        QCOMPARE(p.control->top(), p.top);
        QCOMPARE(p.control->width(), p.width);
        QCOMPARE(p.control->height(), p.height);
    }
    QCOMPARE(win.KlokkGrid->columnCount(), 4);
    const QStringList captions = {"Job", "KlokkInTime", "KlokkOutTime", "Description"};
    // Which column shows which field; the first is captioned Job but shows the JobID, and the name
    // comes last, under Description.
    const QStringList fields = {"JobID", "KlokkInTime", "KlokkOutTime", "JobName"};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(win.KlokkGrid->column(c).caption, captions[c]);
        QCOMPARE(win.KlokkGrid->column(c).dataField, fields[c]);
    }
    // The company list is hidden until the search box gets the focus.
    QVERIFY(!win.JobCombo->visible());
    QVERIFY(win.keyPreview());
    // The load leaves the window klokked out.
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
    QCOMPARE(win.InOutButton->caption(), QStringLiteral("Klokk &IN"));
    QCOMPARE(win.backColor(), quint32(0x000000FF));
    QCOMPARE(win.caption(), QStringLiteral("TESTER Klokked Out"));
    QCOMPARE(win.IconName, QStringLiteral("Out"));
    // The timer belongs to the shared company database; here the company database is a local one.
    QVERIFY(!win.RefreshTimer->enabled());
    QVERIFY(win.JobCombo->enabled()); // a local company database is open
}

void TestKlokkWin::splitRules_data()
{
    // A row gives the text klokked in on, whether the job is to join the personal list, and the ID
    // and name that must end up in the record.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("addToPersonal");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("personalRow"); // empty when the personal table gains no row

    // A text with " : " in it is split there, whether or not the job joins the personal list; the
    // flag decides only about the personal row.
    QTest::newRow("entry, personal") << "123 : Design" << true << "123"
                                     << "Design"
                                     << "123|Design";
    QTest::newRow("entry, not personal") << "123 : Design" << false << "123"
                                         << "Design"
                                         << "";
    // A blank splits the text only when the job is to join the personal list. In the next row,
    // without that, the whole "123 Design" is the ID and the name stays empty.
    QTest::newRow("blank, personal") << "123 Design" << true << "123"
                                     << "Design"
                                     << "123|Design";
    QTest::newRow("blank, not personal") << "123 Design" << false << "123 Design"
                                         << ""
                                         << "";
    // A single word serves as both ID and name, and the personal list gets "123|123".
    QTest::newRow("one word, personal") << "123" << true << "123"
                                        << "123"
                                        << "123|123";
    // Nothing stands before the colon that could be an ID, so the text is kept whole as the ID,
    // with an empty name.
    QTest::newRow("leading colon, personal") << ":abc" << true << ":abc"
                                             << ""
                                             << ":abc|";
    QTest::newRow("leading colon, not personal") << ":abc" << false << ":abc"
                                                 << ""
                                                 << "";
    // The setup already holds this job in the personal list, so it must not be added a second
    // time.
    QTest::newRow("known personal job") << "1 : Office" << true << "1"
                                        << "Office"
                                        << "";
}

void TestKlokkWin::splitRules()
{
    QFETCH(QString, text);
    QFETCH(bool, addToPersonal);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, personalRow);
    KlokkSetup setup;
    // One job is there from the start, to tell a row that was added from the rows that were there,
    // and for the row that klokks in on a known job.
    setup.personalJobs = {"1|Office"};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    f.win->KlokkIn(text, addToPersonal);

    const QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].id, id);
    QCOMPARE(records[0].name, name);
    // Exact equality works because the clock stands still in this test. The missing end below is
    // what marks a record as open.
    QCOMPARE(records[0].in, f.platform().clock);
    QVERIFY(records[0].out.isNull());
    QStringList expectedPersonal = {"1|Office"};
    if (!personalRow.isEmpty())
        expectedPersonal << personalRow;
    // Both sides are sorted, since the order of rows in the personal table is not what is tested.
    expectedPersonal.sort();
    QStringList personal = KlokkFixture::Jobs(LocalDb.get());
    personal.sort();
    QCOMPARE(personal, expectedPersonal);
    if (!personalRow.isEmpty())
        QVERIFY(ListOf(f.win->PersonalCombo).contains(id + " : " + name));
    // The recent-jobs list renews the current job into entry form.
    QCOMPARE(f.dir.session.klokkState().currentJob, id + " : " + name);
    QCOMPARE(f.win->MRUCombo->list(0), f.dir.session.klokkState().currentJob);
    QCOMPARE(f.win->PersonalCombo->text(), f.dir.session.klokkState().currentJob);
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    QCOMPARE(f.win->caption(), f.dir.session.klokkState().currentJob);
    QCOMPARE(f.win->InOutButton->caption(), QStringLiteral("Klokk &OUT"));
    QCOMPARE(f.win->backColor(), quint32(0x00008000));
    QCOMPARE(f.win->IconName, QStringLiteral("In"));
    QCOMPARE(f.dir.session.settings().counter, 1);
}

void TestKlokkWin::emptyTextKlokksOut()
{
    KlokkFixture f;
    // With a running clock the end lies later than the start, which the strict comparison below
    // needs.
    f.platform().clockRuns = true;
    f.win->KlokkIn("5 : Five", false);
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    // An empty text is no job: while klokked in it ends the open record instead of starting
    // another.
    f.win->KlokkIn(QString(), false);
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
    const QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), 1);
    QVERIFY(records[0].out.isValid());
    QVERIFY(records[0].out > records[0].in);
    // The counter goes up at a klokk-in only, so it is still 1 after the klokk-out.
    QCOMPARE(f.dir.session.settings().counter, 1);
    QCOMPARE(f.win->caption(), QStringLiteral("TESTER Klokked Out"));
}

void TestKlokkWin::changingJobsWhileIn()
{
    KlokkFixture f;
    f.platform().clockRuns = true;
    f.win->KlokkIn("1 : One", true);
    // No klokk-out in between: choosing another job closes the open record and opens the next one
    // in the same call.
    f.win->KlokkIn("2 : Two", true);
    const QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].id, QStringLiteral("1"));
    QVERIFY(records[0].out.isValid());
    QVERIFY(records[1].out.isNull());
    // Both taken from the clock, the old record's end first.
    QVERIFY(records[0].out > records[0].in);
    // Strictly later, because start and end are two separate readings of a running clock; with the
    // clock standing still they would be equal.
    QVERIFY(records[1].in > records[0].out);
    QCOMPARE(f.dir.session.settings().counter, 2);
    QCOMPARE(f.dir.session.klokkState().currentJob, QStringLiteral("2 : Two"));
    // The newest job stands first in the recent list.
    QCOMPARE(ListOf(f.win->MRUCombo), (QStringList{"2 : Two", "1 : One"}));
}

// The counter comes from the settings table, which may hold any 32-bit number.
void TestKlokkWin::counterStopsAtItsLargest()
{
    KlokkFixture f;
    // At 2147483647 one more step would overflow a signed 32-bit number. The counter has to stay
    // there, and the klokk-in itself must still be stored.
    ChangeSettings(f.dir.session, [](Settings& s) { s.counter = std::numeric_limits<qint32>::max(); });
    f.win->KlokkIn("1 : One", true);
    QCOMPARE(KlokkFixture::Records().size(), 1);
    QCOMPARE(f.dir.session.settings().counter, std::numeric_limits<qint32>::max());
}

namespace {

// SQLite calls a plain function, so what it sees is collected outside the test object.
QStringList g_captionsAtStore;

// Runs inside the UPDATE that stores the klokk-out, and so catches the caption the window shows at
// that very moment. The window comes in as the user data given at registration. No result is set,
// so the SQL function returns NULL.
void NoteCaption(sqlite3_context* context, int, sqlite3_value**)
{
    g_captionsAtStore << static_cast<KlokkWin*>(sqlite3_user_data(context))->caption();
}

} // namespace

// A program killed between showing a klokk-out and storing it would leave the user believing in a
// klokk-out the records do not hold: the window may show it only once it is stored.
void TestKlokkWin::klokkOutStoredBeforeShown()
{
    KlokkFixture f;
    f.win->KlokkIn("1 : One", true);
    // Qt hands out the driver's handle as a QVariant that holds a sqlite3 pointer, so constData()
    // points to that pointer and has to be followed once more. It must be the connection the
    // window writes through, since the function is known only there.
    sqlite3* handle = *static_cast<sqlite3* const*>(RecordDb->connection().driver()->handle().constData());
    QCOMPARE(sqlite3_create_function_v2(handle, "note_caption", 0, SQLITE_UTF8, f.win.get(), NoteCaption,
                                        nullptr, nullptr, nullptr),
             SQLITE_OK);
    // A temporary trigger belongs to this one connection, like the function it calls. It fires
    // only when KlokkOutTime is updated, so the klokk-in above and other writes leave no note.
    QVERIFY(RecordDb->execute(QStringLiteral("CREATE TEMP TRIGGER NoteCaption AFTER UPDATE OF KlokkOutTime "
                                             "ON Klokk BEGIN SELECT note_caption(); END")));
    // The list is global, so it is emptied just before the click that is measured.
    g_captionsAtStore.clear();
    QTest::mouseClick(f.win->InOutButton->widget(), Qt::LeftButton);
    // One entry, and it is still the job: the klokk-out was written once, and at that time the
    // window did not yet show it.
    QCOMPARE(g_captionsAtStore, QStringList{"1 : One"});
    QCOMPARE(f.win->caption(), QStringLiteral("TESTER Klokked Out"));
    QVERIFY(KlokkFixture::Records().at(0).out.isValid());
}

void TestKlokkWin::daylightSavingChanges_data()
{
    // The times have fractions of a second to show that they are cut and not rounded: 00:59:30.600
    // is stored as second 30, although rounding would give 31.
    QTest::addColumn<QString>("in"); // UTC instants of the clock: klokk in, change job, klokk out
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("stored"); // KlokkInTime and KlokkOutTime of both records, as stored

    // Europe/Copenhagen: at 01:00 UTC the clock goes from 02:00 to 03:00 in March, from 03:00 back to 02:00
    // in October.
    QTest::newRow("spring forward") << "2026-03-29T00:59:30.600"
                                    << "2026-03-29T01:00:30.250"
                                    << "2026-03-29T01:10:00.900"
                                    << QStringList{"2026-03-29 01:59:30+01:00", "2026-03-29 03:00:30+02:00",
                                                   "2026-03-29 03:00:30+02:00", "2026-03-29 03:10:00+02:00"};
    // In October the first record seems to end before it starts, 02:59:30 to 02:00:30. The stored
    // offsets, +02:00 and then +01:00, are what keeps the two in order, one minute apart.
    QTest::newRow("fall back") << "2026-10-25T00:59:30.600"
                               << "2026-10-25T01:00:30.250"
                               << "2026-10-25T01:10:00.900"
                               << QStringList{"2026-10-25 02:59:30+02:00", "2026-10-25 02:00:30+01:00",
                                              "2026-10-25 02:00:30+01:00", "2026-10-25 02:10:00+01:00"};
}

void TestKlokkWin::daylightSavingChanges()
{
    QFETCH(QString, in);
    QFETCH(QString, change);
    QFETCH(QString, out);
    QFETCH(QStringList, stored);
    // Made before the fixture and so destroyed after it: the window lives in this zone from start
    // to end.
    ScopedTimeZone zone("Europe/Copenhagen");
    KlokkSetup setup;
    setup.personalJobs = {"1|One", "2|Two"};
    KlokkFixture f(setup);
    QVERIFY(f.ok);

    f.platform().clock = Utc(in);
    TypeInto(f.win->PersonalCombo->widget(), QStringLiteral("1 : One"));
    // Tab takes the focus out of the list, and that is what klokks in on the typed job.
    QTest::keyClick(f.win->PersonalCombo->widget(), Qt::Key_Tab);
    QVERIFY(waitFor([&] { return f.dir.session.klokkState().klokkedIn; }));
    f.platform().clock = Utc(change);
    TypeInto(f.win->PersonalCombo->widget(), QStringLiteral("2 : Two"));
    QTest::keyClick(f.win->PersonalCombo->widget(), Qt::Key_Tab);
    // The program is already klokked in at this point, so the second record is awaited and not the
    // state.
    QVERIFY(waitFor([] { return KlokkFixture::Records().size() == 2; }));
    QCOMPARE(f.win->caption(), QStringLiteral("2 : Two"));
    QCOMPARE(f.dir.session.klokkState().currentJob, QStringLiteral("2 : Two"));
    // The grid ends with the newest record.
    QCOMPARE(f.win->KlokkGrid->cellText(1, 0), QStringLiteral("2"));

    f.platform().clock = Utc(out);
    Click(f.win->InOutButton->widget());
    QVERIFY(!f.dir.session.klokkState().klokkedIn);

    // Read as raw text, because the offset written to the table is what is tested here.
    auto rows = RecordDb->openQuery(
        QStringLiteral("SELECT \"KlokkInTime\", \"KlokkOutTime\" FROM \"Klokk\" ORDER BY \"RowKey\""));
    QStringList texts;
    // A query that failed gives a null pointer and the loop does not start; the empty list then
    // fails the comparison below. A value that cannot be read becomes an empty text.
    for (bool more = rows && rows->moveFirst(); more && !rows->eof(); more = rows->moveNext()) {
        texts << rows->value(QStringLiteral("KlokkInTime")).value_or(QVariant()).toString()
              << rows->value(QStringLiteral("KlokkOutTime")).value_or(QVariant()).toString();
    }
    QCOMPARE(texts, stored);
    const QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), 2);
    // These comparisons go by instant and not by wall clock, so they hold in October too.
    for (const StoredRecord& record : records)
        QVERIFY(record.in <= record.out);
    // Compared in whole seconds, since the fraction of the clock is not stored.
    QCOMPARE(records[0].out.toSecsSinceEpoch(), Utc(change).toSecsSinceEpoch());
    QCOMPARE(records[1].out.toSecsSinceEpoch(), Utc(out).toSecsSinceEpoch());
}

void TestKlokkWin::inOutButton()
{
    KlokkFixture f;
    f.platform().clockRuns = true;
    // Out, with an empty recent-jobs text: nothing.
    f.win->MRUCombo->setText(QString());
    Click(f.win->InOutButton->widget());
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
    QVERIFY(KlokkFixture::Records().isEmpty());

    f.win->MRUCombo->setText(QStringLiteral("8 : Eight"));
    Click(f.win->InOutButton->widget());
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    QCOMPARE(KlokkFixture::Records().size(), 1);
    // The button klokks in without adding the job to the personal list.
    QVERIFY(KlokkFixture::Jobs(LocalDb.get()).isEmpty());

    // The same button, pressed while klokked in, klokks out: the record count stays at 1 and the
    // record gets its end.
    Click(f.win->InOutButton->widget());
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
    QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), 1);
    QVERIFY(records[0].out.isValid());
    QCOMPARE(f.win->InOutButton->caption(), QStringLiteral("Klokk &IN"));

    // In again on the job the recent-jobs list shows.
    Click(f.win->InOutButton->widget());
    records = KlokkFixture::Records();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[1].id, QStringLiteral("8"));
    QCOMPARE(records[1].name, QStringLiteral("Eight"));
}

void TestKlokkWin::fourteenJobsInARow()
{
    KlokkSetup setup;
    // Numbers padded to two digits, J01 to J14, so that the order by ID is also the order by
    // number and row i of the list is job i + 1.
    for (int i = 1; i <= 14; ++i)
        setup.companyJobs << QStringLiteral("J%1|Job %1").arg(i, 2, 10, QLatin1Char('0'));
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    f.platform().clockRuns = true;
    QCOMPARE(f.win->JobCombo->listCount(), 14);
    for (int i = 0; i < 14; ++i) {
        // Each round starts anew from the search box, because the list closes and the search text
        // empties after each klokk-in.
        FocusSearchBox(*f.win);
        QVERIFY(f.win->JobCombo->visible());
        QVERIFY(ClickRow(f.win->JobCombo->widget(), i));
        const QString expected = QStringLiteral("J%1 : Job %1").arg(i + 1, 2, 10, QLatin1Char('0'));
        // Awaited by the name of the job, not by the klokked-in state, which is already true from
        // the second round on.
        QVERIFY2(waitFor([&] { return f.dir.session.klokkState().currentJob == expected; }),
                 qPrintable(f.dir.session.klokkState().currentJob));
        QVERIFY(waitFor([&] { return !f.win->JobCombo->visible(); }));
        QVERIFY(f.win->TextUtil->text().isEmpty());
    }
    QStringList newestFirst;
    // The recent list keeps 12 jobs: J14 down to J03 are there, and J01 and J02 have dropped off
    // the end.
    for (int i = 14; i >= 3; --i)
        newestFirst << QStringLiteral("J%1 : Job %1").arg(i, 2, 10, QLatin1Char('0'));
    QCOMPARE(ListOf(f.win->MRUCombo), newestFirst);
    const QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), 14);
    // Each klokk-in closed the record before it, so of the 14 records only the last is open.
    for (int i = 0; i < 13; ++i)
        QVERIFY(records[i].out.isValid());
    QVERIFY(records[13].out.isNull());
    QCOMPARE(f.dir.session.settings().counter, 14);
    // Jobs taken from the company list join the personal list.
    QCOMPARE(KlokkFixture::Jobs(LocalDb.get()).size(), 14);
    QCOMPARE(f.win->PersonalCombo->listCount(), 14);
}

void TestKlokkWin::sameJobTwice()
{
    KlokkFixture f;
    // Gives the records different times, as a real row of klokk-ins would have.
    f.platform().clockRuns = true;
    for (const char* job : {"A : a", "B : b", "C : c"})
        f.win->KlokkIn(QString::fromLatin1(job), true);
    Click(f.win->InOutButton->widget()); // out
    Click(f.win->InOutButton->widget()); // in again on C
    // Three klokk-ins and the one again on C make four records, but the recent list still holds C
    // once.
    QCOMPARE(KlokkFixture::Records().size(), 4);
    QCOMPARE(KlokkFixture::Records().last().id, QStringLiteral("C"));
    QCOMPARE(ListOf(f.win->MRUCombo), (QStringList{"C : c", "B : b", "A : a"}));
    QCOMPARE(f.win->MRUCombo->listIndex(), 0);
}

void TestKlokkWin::jobAlreadyRecentSelectedWhereItStands()
{
    KlokkFixture f;
    f.platform().clockRuns = true;
    for (const char* job : {"A : a", "B : b", "C : c"})
        f.win->KlokkIn(QString::fromLatin1(job), true);
    QCOMPARE(ListOf(f.win->MRUCombo), (QStringList{"C : c", "B : b", "A : a"}));
    // Picking A in the recent-jobs list klokks in on it and leaves the order alone.
    f.win->MRUCombo->setListIndex(2);
    QCOMPARE(f.dir.session.klokkState().currentJob, QStringLiteral("A : a"));
    QCOMPARE(KlokkFixture::Records().size(), 4);
    // A job that is already in the recent list keeps its place. Only the selection moves, to index
    // 2.
    QCOMPARE(ListOf(f.win->MRUCombo), (QStringList{"C : c", "B : b", "A : a"}));
    QCOMPARE(f.win->MRUCombo->listIndex(), 2);
    // The remembered text follows the klokk-in, so that the job now current counts as the text the
    // list started from.
    QCOMPARE(f.win->MRUTextOnFocus, QStringLiteral("A : a"));
    // Picking the current job again does nothing.
    f.win->MRUCombo->setListIndex(2);
    // No fifth record, although the index was set again: the chosen job is the current one.
    QCOMPARE(KlokkFixture::Records().size(), 4);
}

void TestKlokkWin::typedIntoPersonalList_data()
{
    // Three ways to finish typing; each must klokk in once and store the same job.
    QTest::addColumn<int>("leaveBy"); // 0 Tab, 1 Enter, 2 a click on the record grid
    QTest::newRow("tab") << 0;
    QTest::newRow("enter") << 1;
    QTest::newRow("click elsewhere") << 2;
}

void TestKlokkWin::typedIntoPersonalList()
{
    QFETCH(int, leaveBy);
    KlokkSetup setup;
    setup.personalJobs = {"1|Office"};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    QWidget* combo = f.win->PersonalCombo->widget();
    TypeInto(combo, QStringLiteral("555 Packing"));
    QCOMPARE(f.win->PersonalCombo->text(), QStringLiteral("555 Packing"));
    QVERIFY(KlokkFixture::Records().isEmpty()); // typing alone klokks nothing
    // Keys go to the inner line edit, which holds the focus while the user types. The fallback is
    // the widget itself.
    QWidget* edit = qobject_cast<QComboBox*>(combo) ? qobject_cast<QComboBox*>(combo)->lineEdit() : combo;
    if (leaveBy == 0)
        QTest::keyClick(edit, Qt::Key_Tab);
    else if (leaveBy == 1)
        QTest::keyClick(edit, Qt::Key_Return);
    else
        Click(f.win->KlokkGrid->widget());
    QVERIFY(waitFor([&] { return f.dir.session.klokkState().klokkedIn; }));

    // The typed text has no colon, but a job that joins the personal list is also split at a
    // blank: 555 and Packing.
    QCOMPARE(KlokkFixture::Jobs(LocalDb.get()), (QStringList{"1|Office", "555|Packing"}));
    QVERIFY(ListOf(f.win->PersonalCombo).contains(QStringLiteral("555 : Packing")));
    QCOMPARE(f.win->MRUCombo->list(0), QStringLiteral("555 : Packing"));
    const QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].id, QStringLiteral("555"));
    QCOMPARE(records[0].name, QStringLiteral("Packing"));
    QCOMPARE(f.dir.session.klokkState().currentJob, QStringLiteral("555 : Packing"));
    QCOMPARE(f.win->caption(), QStringLiteral("555 : Packing"));
}

void TestKlokkWin::typedIntoRecentList()
{
    KlokkFixture f;
    // The recent list treats typed text like the personal list does: leaving it klokks in.
    TypeInto(f.win->MRUCombo->widget(), QStringLiteral("42 : Answer"));
    Click(f.win->KlokkGrid->widget());
    QVERIFY(waitFor([&] { return f.dir.session.klokkState().klokkedIn; }));
    // Unlike a klokk-in by the button, a job typed here does join the personal list.
    QCOMPARE(KlokkFixture::Jobs(LocalDb.get()), QStringList{"42|Answer"});
    QCOMPARE(KlokkFixture::Records().size(), 1);
    QCOMPARE(f.win->MRUCombo->list(0), QStringLiteral("42 : Answer"));
}

void TestKlokkWin::searchBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    // The text may stand anywhere in ID or name: 12 is found inside the IDs 012 and 412 and inside
    // the name Box 12.
    const QStringList twelve = {"012 : Alpha", "300 : Box 12", "412 : Delta"};
    QTest::newRow("12") << "12" << twelve;
    // The search uses only the part before " :", so a whole entry typed out still finds its ID.
    QTest::newRow("12 : x filters by 12") << "12 : x" << twelve;
    QTest::newRow("lower case name") << "box" << QStringList{"300 : Box 12", "500 : Boxes"};
    QTest::newRow("nothing") << "zz" << QStringList{};
    const QStringList aeroe = {"702 : Kørsel på Ærø", "703 : ÆRØ FÆRGE"};
    // Upper and lower case must also match beyond the ASCII letters: ærø has to find ÆRØ FÆRGE,
    // and the other way round.
    QTest::newRow("Danish lower case finds both cases") << "ærø" << aeroe;
    QTest::newRow("Danish capitals find both cases") << "ÆRØ" << aeroe;
    QTest::newRow("Danish mixed case") << "kØrSeL" << QStringList{"702 : Kørsel på Ærø"};
    // Without a search text the list shows all seven jobs, ordered by ID and not in the mixed
    // order the setup adds them.
    QTest::newRow("emptied") << "" << QStringList{"012 : Alpha",    "300 : Box 12", "412 : Delta",
                                                  "500 : Boxes",    "600 : Other",  "702 : Kørsel på Ærø",
                                                  "703 : ÆRØ FÆRGE"};
}

void TestKlokkWin::searchBox()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    KlokkSetup setup;
    setup.companyJobs = {"600|Other", "012|Alpha",         "300|Box 12",   "412|Delta",
                         "500|Boxes", "702|Kørsel på Ærø", "703|ÆRØ FÆRGE"};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    FocusSearchBox(*f.win);
    // One character is typed and removed before the real text. In the row with an empty text
    // nothing else would change the box, and the list would not be filled again.
    QTest::keyClicks(f.win->TextUtil->widget(), QStringLiteral("1"));
    QTest::keyClick(f.win->TextUtil->widget(), Qt::Key_Backspace);
    QTest::keyClicks(f.win->TextUtil->widget(), typed);
    QCOMPARE(f.win->TextUtil->text(), typed);
    QCOMPARE(ListOf(f.win->JobCombo), shown);
    // SearchText holds what is really searched for: "12 : x" leaves "12".
    QCOMPARE(f.win->SearchText, typed.section(QStringLiteral(" :"), 0, 0));
    QVERIFY(KlokkFixture::Records().isEmpty());
}

void TestKlokkWin::searchTextEqualToCurrentJobDoesNotRefill()
{
    KlokkSetup setup;
    setup.companyJobs = {"1|One", "2|Two"};
    KlokkFixture f(setup);
    f.win->KlokkIn("1 : One", false);
    FocusSearchBox(*f.win);
    // Gives the list a filter that differs from the current job, so that a refill would be
    // visible.
    QTest::keyClicks(f.win->TextUtil->widget(), QStringLiteral("2"));
    QCOMPARE(ListOf(f.win->JobCombo), QStringList{"2 : Two"});
    // Set in one go, since typing would pass through texts such as "1" that are not the current
    // job and would refill the list.
    f.win->TextUtil->setText(QStringLiteral("1 : One"));
    // The text of the current job is not taken as a search: the old filter and the list it gave
    // both stay.
    QCOMPARE(f.win->SearchText, QStringLiteral("2"));
    QCOMPARE(ListOf(f.win->JobCombo), QStringList{"2 : Two"});
}

void TestKlokkWin::emptySearchBoxShowsEveryJobAfterAKlokkIn()
{
    KlokkSetup setup;
    setup.companyJobs = {"600|Other", "012|Alpha", "300|Box 12", "412|Delta", "500|Boxes"};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    FocusSearchBox(*f.win);
    // Leaves one job of five in the list, so that a filter that lived on after the klokk-in would
    // show at the end.
    QTest::keyClicks(f.win->TextUtil->widget(), QStringLiteral("box 1"));
    QCOMPARE(ListOf(f.win->JobCombo), QStringList{"300 : Box 12"});
    QVERIFY(ClickRow(f.win->JobCombo->widget(), 0));
    QVERIFY(waitFor([&] { return f.dir.session.klokkState().currentJob == QLatin1String("300 : Box 12"); }));
    QVERIFY(waitFor([&] { return !f.win->JobCombo->visible(); }));
    // The box is emptied by the klokk-in. The next focus must then show all five jobs and not the
    // one found before.
    QCOMPARE(f.win->TextUtil->text(), QString());
    FocusSearchBox(*f.win);
    QVERIFY(f.win->JobCombo->visible());
    QCOMPARE(ListOf(f.win->JobCombo),
             (QStringList{"012 : Alpha", "300 : Box 12", "412 : Delta", "500 : Boxes", "600 : Other"}));
}

void TestKlokkWin::companyListPlacedUnderSearchBox()
{
    KlokkSetup setup;
    setup.companyJobs = {"1|One"};
    KlokkFixture f(setup);
    f.win->setHeight(4335);
    // Resizing a window can take effect later, and the height of the list is worked out from the
    // height of the window.
    QVERIFY(waitFor([&] { return f.win->height() == 4335; }));
    FocusSearchBox(*f.win);
    QVERIFY(f.win->JobCombo->visible());
    // The list starts where the search box ends, 60 + 315 = 375, and leaves 350 free at the bottom
    // of the window: 4335 - 375 - 350 = 3610.
    QCOMPARE(f.win->JobCombo->top(), 60.0 + 315);
    QCOMPARE(f.win->JobCombo->left(), 60.0);
    QCOMPARE(f.win->JobCombo->width(), 4215.0);
    QCOMPARE(f.win->JobCombo->height(), 4335.0 - 375 - 350);
    // When the focus goes to the grid the list hides again, with nothing typed and so nothing
    // klokked.
    Click(f.win->KlokkGrid->widget());
    QVERIFY(waitFor([&] { return !f.win->JobCombo->visible(); }));
}

void TestKlokkWin::companyListFollowsItsTable()
{
    KlokkSetup setup;
    setup.companyJobs = {"1|One", "2|Two"};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    QCOMPARE(ListOf(f.win->JobCombo), (QStringList{"1 : One", "2 : Two"}));
    // A row added to the open table shows at the next refill.
    QVERIFY(CompanyJobs->addNew() && CompanyJobs->setValue("JobID", "3") &&
            CompanyJobs->setValue("JobName", "Three") && CompanyJobs->update());
    f.win->FillJobCombo();
    QCOMPARE(ListOf(f.win->JobCombo), (QStringList{"1 : One", "2 : Two", "3 : Three"}));
    // The count is brought up to date by the refill and includes the new row.
    QCOMPARE(f.win->KnownJobCount, 3);
    // So does a table opened anew, as the poll and the settings window do it.
    CompanyDb->execute("UPDATE \"Projects\" SET \"JobName\" = ? WHERE \"JobID\" = ?", {"Uno", "1"});
    CompanyJobs = CompanyDb->openTable("Projects");
    // The index puts the rows in order of JobID, and a table opened anew has to be given it again.
    QVERIFY(CompanyJobs && CompanyJobs->setIndex("JobID"));
    f.win->FillJobCombo();
    QCOMPARE(ListOf(f.win->JobCombo), (QStringList{"1 : Uno", "2 : Two", "3 : Three"}));
    // Only the new name Uno contains "un", so a match also proves that the search reads the
    // changed table and not names kept from before.
    f.win->SearchText = QStringLiteral("un");
    f.win->FillJobCombo();
    QCOMPARE(ListOf(f.win->JobCombo), QStringList{"1 : Uno"});
}

void TestKlokkWin::newCompanyJob_data()
{
    QTest::addColumn<int>("company");
    QTest::addColumn<bool>("canAddJobs");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name"); // typed as "id : name"
    QTest::addColumn<bool>("added");
    // The right to add jobs is switched off here, yet the job is added: the right counts only for
    // a shared database.
    QTest::newRow("local company database") << int(KlokkSetup::Company::Local) << false << "777"
                                            << "Test" << true;
    QTest::newRow("shared, may add jobs") << int(KlokkSetup::Company::Shared) << true << "777"
                                          << "Test" << true;
    // The only row that must be refused: a shared list and no right to add to it.
    QTest::newRow("shared, may not add jobs") << int(KlokkSetup::Company::Shared) << false << "777"
                                              << "Test" << false;
    // The search ignores case, but a new job has to be stored with the letters exactly as typed.
    QTest::newRow("Danish letters as typed, local") << int(KlokkSetup::Company::Local) << false << "702"
                                                    << "Kørsel på Ærø" << true;
    QTest::newRow("Danish letters as typed, shared") << int(KlokkSetup::Company::Shared) << true << "æøå"
                                                     << "blåbærgrød ÆØÅ" << true;
}

void TestKlokkWin::newCompanyJob()
{
    QFETCH(int, company);
    QFETCH(bool, canAddJobs);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(bool, added);
    KlokkSetup setup;
    setup.company = KlokkSetup::Company(company);
    setup.companyJobs = {"100|Hundred"};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    // The two globals tell the kinds of company database apart, and never are both set here.
    QCOMPARE(EnterpriseOn, setup.company == KlokkSetup::Company::Shared);
    QCOMPARE(CompanyLocal, setup.company == KlokkSetup::Company::Local);
    // Changed after the window has loaded, so the right is read when the job is added and not once
    // at start.
    ChangeSettings(f.dir.session, [&](Settings& s) { s.canAddJobs = canAddJobs; });

    const QString entry = id + QStringLiteral(" : ") + name;
    FocusSearchBox(*f.win);
    QTest::keyClicks(f.win->TextUtil->widget(), entry);
    QCOMPARE(f.win->TextUtil->text(), entry);
    // The typed entry matches no job, so the list is empty and leaving the box means a new job.
    QCOMPARE(f.win->JobCombo->listCount(), 0);
    // Leaving the search box is what adds the job or refuses it.
    Click(f.win->KlokkGrid->widget());
    QVERIFY(waitFor([&] { return !f.win->JobCombo->visible(); }));
    // Gives later events time to run. In the refused case nothing changes that could be awaited,
    // so a late klokk-in or message would otherwise be missed.
    QTest::qWait(50);

    const QStringList companyJobs = KlokkFixture::Jobs(CompanyDb.get());
    if (added) {
        QCOMPARE(companyJobs, (QStringList{"100|Hundred", id + QLatin1Char('|') + name}));
        QVERIFY(f.platform().messages.isEmpty());
        QCOMPARE(ListOf(f.win->JobCombo), (QStringList{"100 : Hundred", entry}));
        QVERIFY(f.win->TextUtil->text().isEmpty());
        QVERIFY(f.win->SearchText.isEmpty());
        QVERIFY(f.dir.session.klokkState().klokkedIn);
        QCOMPARE(f.dir.session.klokkState().currentJob, entry);
        QCOMPARE(KlokkFixture::Records().size(), 1);
        QCOMPARE(KlokkFixture::Records()[0].id, id);
        QCOMPARE(KlokkFixture::Records()[0].name, name);
        // A job taken from the company list joins the personal list.
        QCOMPARE(KlokkFixture::Jobs(LocalDb.get()), QStringList{id + QLatin1Char('|') + name});
    } else {
        QCOMPARE(companyJobs, QStringList{"100|Hundred"});
        // Exactly this one message, and the typed text stays in the box; no record is made and the
        // company list is unchanged.
        QCOMPARE(f.platform().messages,
                 QStringList{"Use Admin button to get access to the Enterprise Job list"});
        QVERIFY(!f.dir.session.klokkState().klokkedIn);
        QVERIFY(KlokkFixture::Records().isEmpty());
        QCOMPARE(f.win->TextUtil->text(), entry);
    }
}

void TestKlokkWin::escapeTwice()
{
    KlokkFixture f;
    FocusSearchBox(*f.win);
    QTest::keyClicks(f.win->TextUtil->widget(), QStringLiteral("abc"));
    // The first Escape only empties the box and the search, and the focus stays. On the empty box
    // a second one moves the focus to the Klokk button.
    QTest::keyClick(f.win->TextUtil->widget(), Qt::Key_Escape);
    QVERIFY(f.win->TextUtil->text().isEmpty());
    QVERIFY(f.win->TextUtil->hasFocus());
    QVERIFY(f.win->SearchText.isEmpty());
    QTest::keyClick(f.win->TextUtil->widget(), Qt::Key_Escape);
    QVERIFY(waitFor([&] { return f.win->InOutButton->hasFocus(); }));
    // Moving to the button must not press it.
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
}

void TestKlokkWin::doubleClickEmptySearchBox()
{
    KlokkFixture f;
    FocusSearchBox(*f.win);
    QTest::keyClicks(f.win->TextUtil->widget(), QStringLiteral("x"));
    // With text in the box a double click leaves the focus where it is; only on an empty box does
    // it lead to the Klokk button.
    QTest::mouseDClick(f.win->TextUtil->widget(), Qt::LeftButton);
    QVERIFY(f.win->TextUtil->hasFocus());
    f.win->TextUtil->setText(QString());
    QTest::mouseDClick(f.win->TextUtil->widget(), Qt::LeftButton);
    QVERIFY(waitFor([&] { return f.win->InOutButton->hasFocus(); }));
}

void TestKlokkWin::arrowsDoNothingInLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("key");
    // Three lists times four keys give twelve rows, named for instance "MRUCombo Down".
    for (const char* list : {"PersonalCombo", "MRUCombo", "JobCombo"}) {
        for (const auto& [name, key] : {std::pair{"Up", Qt::Key_Up}, std::pair{"Down", Qt::Key_Down},
                                        std::pair{"Left", Qt::Key_Left}, std::pair{"Right", Qt::Key_Right}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(list), QLatin1String(name))))
                << QString::fromLatin1(list) << int(key);
        }
    }
}

void TestKlokkWin::arrowsDoNothingInLists()
{
    QFETCH(QString, list);
    QFETCH(int, key);
    KlokkSetup setup;
    setup.personalJobs = {"1|One", "2|Two", "3|Three"};
    setup.companyJobs = {"1|One", "2|Two", "3|Three"};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    // Three klokk-ins fill the recent list, so that there are entries an arrow key could move to.
    for (const char* job : {"1 : One", "2 : Two", "3 : Three"})
        f.win->KlokkIn(QString::fromLatin1(job), false);
    // Klokked out before the keys are pressed, so that a klokk-in caused by an arrow shows in the
    // state as well as in the number of records.
    Click(f.win->InOutButton->widget()); // out
    const int records = int(KlokkFixture::Records().size());

    QWidget* target = nullptr;
    tk::Control* control = f.win->find(list);
    QVERIFY(control);
    // The company list can be seen only after the search box has had the focus, so it is opened
    // that way first and then given the focus itself.
    if (list == QLatin1String("JobCombo")) {
        FocusSearchBox(*f.win);
        f.win->JobCombo->widget()->setFocus();
        target = f.win->JobCombo->widget();
    } else {
        auto* combo = qobject_cast<QComboBox*>(control->widget());
        QVERIFY(combo);
        // The key has to go to the widget that holds the focus, which in an editable combo box is
        // the line edit inside it.
        target = combo->lineEdit() ? static_cast<QWidget*>(combo->lineEdit()) : combo;
        Click(target);
    }
    QVERIFY(waitFor([&] { return control->hasFocus(); }));
    // Read by property name through the common base class, so that the same lines serve all three
    // lists.
    const QString textBefore = control->prop(QStringLiteral("Text")).toString();
    const int indexBefore = control->prop(QStringLiteral("ListIndex")).toInt();
    QTest::keyClick(target, Qt::Key(key));
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(control->prop(QStringLiteral("ListIndex")).toInt(), indexBefore);
    QCOMPARE(control->prop(QStringLiteral("Text")).toString(), textBefore);
    QCOMPARE(int(KlokkFixture::Records().size()), records);
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
}

void TestKlokkWin::typingLettersInListsWorks()
{
    KlokkFixture f;
    QWidget* combo = f.win->PersonalCombo->widget();
    // The other side of the arrow test: letters must still get through to both lists.
    TypeInto(combo, QStringLiteral("Abc"));
    QCOMPARE(f.win->PersonalCombo->text(), QStringLiteral("Abc"));
    TypeInto(f.win->MRUCombo->widget(), QStringLiteral("Xyz"));
    QCOMPARE(f.win->MRUCombo->text(), QStringLiteral("Xyz"));
}

void TestKlokkWin::keysSwallowedOnButtons()
{
    KlokkFixture f;
    // A job stands ready in the recent list, so a key that did press the button would klokk in and
    // be noticed.
    f.win->MRUCombo->setText(QStringLiteral("1 : One"));
    f.win->InOutButton->setFocus();
    QVERIFY(waitFor([&] { return f.win->InOutButton->hasFocus(); }));
    // Space normally presses a focused button in Qt; here it must not, and neither must Enter or a
    // letter.
    QTest::keyClick(f.win->InOutButton->widget(), Qt::Key_Space);
    QTest::keyClick(f.win->InOutButton->widget(), Qt::Key_Return);
    QTest::keyClick(f.win->InOutButton->widget(), Qt::Key_K);
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
    QVERIFY(KlokkFixture::Records().isEmpty());
    // Tab still moves on.
    QTest::keyClick(f.win->InOutButton->widget(), Qt::Key_Tab);
    QVERIFY(waitFor([&] { return !f.win->InOutButton->hasFocus(); }));
}

void TestKlokkWin::clicksBeforeStartupDoNothing()
{
    KlokkSetup setup;
    setup.personalJobs = {"1|One", "2|Two"};
    KlokkFixture f(setup);
    // Set back after the load, so that the window meets the events below as it would while still
    // starting.
    f.dir.session.setStartupDone(false);
    // After startup this same step klokks in; before it, both the changed selection and the raised
    // click must be ignored.
    f.win->PersonalCombo->setListIndex(1);
    f.win->MRUCombo->setText(QStringLiteral("2 : Two"));
    f.win->MRUCombo->raiseClick();
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
    QVERIFY(KlokkFixture::Records().isEmpty());
}

void TestKlokkWin::recordThatCannotBeStored()
{
    KlokkSetup setup;
    // The window loads all the same, but without a record database: RecordDb stays null.
    setup.brokenRecordDb = true;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    QVERIFY(!RecordDb);
    // Told at start which file cannot be used.
    QCOMPARE(f.platform().messages.size(), 1);
    QVERIFY2(f.platform().messages[0].contains(f.dir.file("TESTER.mdb")),
             qPrintable(f.platform().messages[0]));
    f.win->MRUCombo->setText(QStringLiteral("1 : One"));
    Click(f.win->InOutButton->widget());
    // One message from the start and one from the refused klokk-in. The second gives the reason as
    // well.
    QCOMPARE(f.platform().messages.size(), 2);
    QVERIFY2(f.platform().messages[1].contains(QLatin1String("could not be stored")),
             qPrintable(f.platform().messages[1]));
    QVERIFY2(f.platform().messages[1].contains(QLatin1String("is not a database file")),
             qPrintable(f.platform().messages[1]));
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
    QCOMPARE(f.win->caption(), QStringLiteral("TESTER Klokked Out"));
    QCOMPARE(f.win->InOutButton->caption(), QStringLiteral("Klokk &IN"));
    // The counter does not move for a klokk-in that was not stored, and button and caption still
    // say klokked out.
    QCOMPARE(f.dir.session.settings().counter, 0);
    // The program goes on: another try is refused the same way, and closing still works.
    Click(f.win->InOutButton->widget());
    QCOMPARE(f.platform().messages.size(), 3);
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
    // Unloading closes the databases, which can be seen from LocalDb being null, even though one
    // of them never opened.
    f.win->unload();
    QVERIFY(!LocalDb);
}

void TestKlokkWin::veryLongJobText_data()
{
    // Three ways for an overlong job to come in: from the clipboard, from the company's table and
    // from an older record.
    QTest::addColumn<QString>("source");
    QTest::newRow("100,000 letters pasted into the personal list") << "pasted";
    QTest::newRow("a company job of 40,000 characters") << "company";
    QTest::newRow("a stored record with a JobID of 40,000 characters") << "stored";
}

void TestKlokkWin::veryLongJobText()
{
    QFETCH(QString, source);
    const QString longText(source == QLatin1String("pasted") ? 100000 : 40000, QLatin1Char('x'));
    KlokkSetup setup;
    if (source == QLatin1String("company"))
        setup.companyJobs = {QStringLiteral("7|") + longText};
    // The record ends at 08:30 and is therefore closed, so the program starts klokked out and the
    // button can klokk in.
    if (source == QLatin1String("stored"))
        setup.records = {{longText, QStringLiteral("Long"), QDateTime(QDate(2026, 3, 2), QTime(8, 0, 0)),
                          QDateTime(QDate(2026, 3, 2), QTime(8, 30, 0))}};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    f.platform().clockRuns = true;
    // 1 in the row with a stored record and 0 in the others, so the later counts are given
    // relative to it.
    const int before = KlokkFixture::Records().size();

    if (source == QLatin1String("pasted")) {
        QApplication::clipboard()->setText(longText);
        QLineEdit* line = qobject_cast<QComboBox*>(f.win->PersonalCombo->widget())->lineEdit();
        Click(line);
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        // A line edit cuts a paste at its own maximum length, so only the arrival of some text is
        // checked and not its size.
        QVERIFY(!line->text().isEmpty());
        QTest::keyClick(line, Qt::Key_Tab);
    } else if (source == QLatin1String("company")) {
        FocusSearchBox(*f.win);
        QVERIFY(ClickRow(f.win->JobCombo->widget(), 0));
    } else {
        // The recent list already shows the job of the stored record, and the button klokks in on
        // it.
        Click(f.win->InOutButton->widget());
    }
    QVERIFY(waitFor([&] { return f.dir.session.klokkState().klokkedIn; }));
    QTest::qWait(50);
    const QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), before + 1);
    const StoredRecord& made = records.last();
    QVERIFY(made.out.isNull());
    // The job is cut once, to a length every list shows whole, and the lists agree with the record.
    QVERIFY(made.id.size() <= 255 && made.name.size() <= 255);
    // In the company row the ID is the short 7 and the name is the long part; in the other rows
    // the text itself must begin the ID.
    QVERIFY(made.id.startsWith(QLatin1String(source == QLatin1String("company") ? "7" : "xxx")));
    // Built from the stored ID and name, so lists, caption and session are measured against the
    // record. A text cut differently in one place would fail here.
    QCOMPARE(f.dir.session.klokkState().currentJob, JobEntry(made.id, made.name));
    QCOMPARE(f.win->MRUCombo->text(), f.dir.session.klokkState().currentJob);
    QCOMPARE(f.win->caption(), f.dir.session.klokkState().currentJob);

    // Klokk OUT ends it, and the next Klokk IN makes one record again.
    Click(f.win->InOutButton->widget());
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
    Click(f.win->InOutButton->widget());
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    QTest::qWait(50);
    // One more record and not two: the cut text is still recognised as the same job when the
    // button is pressed again.
    QCOMPARE(KlokkFixture::Records().size(), before + 2);
}

void TestKlokkWin::klokkOutThatCannotBeStored_data()
{
    // Both actions have to close the open record first, and that is the write the trigger refuses.
    QTest::addColumn<QString>("action");
    QTest::newRow("Klokk OUT button") << "button";
    QTest::newRow("another job chosen") << "job";
}

void TestKlokkWin::klokkOutThatCannotBeStored()
{
    QFETCH(QString, action);
    KlokkSetup setup;
    setup.personalJobs = {"1|One", "2|Two"};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    f.platform().clockRuns = true;
    f.win->MRUCombo->setText(QStringLiteral("1 : One"));
    Click(f.win->InOutButton->widget());
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    // From here on the record database refuses every change of a record, as a full disk does.
    QVERIFY(RecordDb->execute(QStringLiteral("CREATE TRIGGER \"full\" BEFORE UPDATE ON \"Klokk\" "
                                             "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")));

    if (action == QLatin1String("button")) {
        Click(f.win->InOutButton->widget());
    } else {
        TypeInto(f.win->PersonalCombo->widget(), QStringLiteral("2 : Two"));
        // Leaving the field asks for a change to job 2, which must not begin while job 1 cannot be
        // ended.
        QTest::keyClick(f.win->PersonalCombo->widget(), Qt::Key_Tab);
    }
    QVERIFY(waitFor([&] { return !f.platform().messages.isEmpty(); }));
    QCOMPARE(f.platform().messages.size(), 1);
    // One message for one attempt, and it says what the window goes on showing: the old job, still
    // open.
    QVERIFY2(f.platform().messages[0].contains(QLatin1String("still klokked in")),
             qPrintable(f.platform().messages[0]));
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    QCOMPARE(f.win->caption(), QStringLiteral("1 : One"));
    QCOMPARE(f.win->InOutButton->caption(), QStringLiteral("Klokk &OUT"));
    QCOMPARE(f.win->backColor(), quint32(0x00008000));
    const QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), 1);
    QVERIFY(records[0].out.isNull());
    // Only the first klokk-in is counted; the job change that failed adds nothing.
    QCOMPARE(f.dir.session.settings().counter, 1);

    // Once the records can be written again, Klokk OUT closes the open record.
    QVERIFY(RecordDb->execute(QStringLiteral("DROP TRIGGER \"full\"")));
    // The program has kept the open record in mind through the failure, so the same button now
    // ends it.
    Click(f.win->InOutButton->widget());
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
    QVERIFY(KlokkFixture::Records()[0].out.isValid());
}

void TestKlokkWin::noCompanyDatabase()
{
    KlokkSetup setup;
    setup.company = KlokkSetup::Company::None;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    // Without a company database both globals are off and the company list is disabled.
    QVERIFY(!EnterpriseOn && !CompanyLocal);
    QVERIFY(!f.win->JobCombo->enabled());
    FocusSearchBox(*f.win);
    // With a company database this text would be taken as a new job when the box is left. Here it
    // leads to no message and no klokk-in.
    QTest::keyClicks(f.win->TextUtil->widget(), QStringLiteral("9 : Nine"));
    QCOMPARE(f.win->JobCombo->listCount(), 0);
    Click(f.win->KlokkGrid->widget());
    QTest::qWait(50);
    QVERIFY(f.platform().messages.isEmpty());
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
}

void TestKlokkWin::companyFileThatCannotBeWritten_data()
{
    QTest::addColumn<int>("company");
    // Run for both kinds: neither a local nor a shared file that cannot be written may stop the
    // program from listing its jobs.
    QTest::newRow("local") << int(KlokkSetup::Company::Local);
    QTest::newRow("shared") << int(KlokkSetup::Company::Shared);
}

// The company file as a share gives it to a user who may only read it: on a read-only mount. Its jobs
// are listed, the user is told once why nothing can be added and why there is no board.
void TestKlokkWin::companyFileThatCannotBeWritten()
{
    QFETCH(int, company);
    KlokkSetup setup;
    setup.company = KlokkSetup::Company(company);
    setup.companyJobs = {"100|Hundred", "200|Two hundred"};
    QString mounted;
    // Called before the window loads, so the program meets the file read-only from its first
    // opening on.
    setup.beforeLoad = [&](TestProgramDir& dir) {
        const QString file = dir.file(QStringLiteral("Jobs.mdb"));
        // A bind mount of the file on itself is made first and then remounted read-only. Mounting
        // takes special rights; without them this returns early, and the check on mounted below
        // fails the test.
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), file, file}) != 0)
            return;
        // Noted before the remount, so that the file is unmounted at the end even if the second
        // step fails.
        mounted = file;
        QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), file});
    };
    KlokkFixture f(setup);
    // Runs at each way out of the test, a failed check included, and before the fixture is
    // destroyed because it was declared later. Window and databases close first, so that nothing
    // holds the file; -l detaches the mount even if something still does.
    auto unmount = qScopeGuard([&] {
        f.win.reset();
        CloseDatabases();
        if (!mounted.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mounted});
    });
    QVERIFY2(!mounted.isEmpty(), "the company file could not be mounted read-only");
    // Tells whether the remount took effect; otherwise the checks below would run against a file
    // that can be written.
    QVERIFY(!QFileInfo(mounted).isWritable());
    QVERIFY(f.ok);

    QCOMPARE(ListOf(f.win->JobCombo), (QStringList{"100 : Hundred", "200 : Two hundred"}));
    QVERIFY(f.win->JobCombo->enabled());
    // One message for the whole start, naming the file and both consequences: no new jobs and no
    // board.
    QCOMPARE(f.platform().messages.size(), 1);
    QVERIFY2(f.platform().messages[0].contains(mounted) &&
                 f.platform().messages[0].contains(QLatin1String("can be read but not written")) &&
                 f.platform().messages[0].contains(QLatin1String("no job can be added")) &&
                 f.platform().messages[0].contains(QLatin1String("board is off")),
             qPrintable(f.platform().messages[0]));
    // The board is off: no poll, no colleagues, no state written.
    QVERIFY(!EnterpriseOn);
    QVERIFY(!f.win->RefreshTimer->enabled());
    QCOMPARE(f.dir.session.boardUsers().size(), 0);

    // A job typed that the list does not hold is refused with the reason, and nothing is klokked.
    const QString entry = QStringLiteral("777 : Test");
    FocusSearchBox(*f.win);
    QTest::keyClicks(f.win->TextUtil->widget(), entry);
    Click(f.win->KlokkGrid->widget());
    QVERIFY(waitFor([&] { return !f.win->JobCombo->visible(); }));
    QTest::qWait(50);
    QCOMPARE(KlokkFixture::Jobs(CompanyDb.get()), (QStringList{"100|Hundred", "200|Two hundred"}));
    // The second message comes from leaving the search box, and the company's table still holds
    // its two jobs.
    QCOMPARE(f.platform().messages.size(), 2);
    QCOMPARE(f.platform().messages[1], QStringLiteral("The company database can be read but not written, so "
                                                      "the job \"777\" cannot be added to its job list."));
    QVERIFY(!f.dir.session.klokkState().klokkedIn);

    // A job of the list is klokked as always, and the program says nothing more.
    f.win->MRUCombo->setText(QStringLiteral("200 : Two hundred"));
    Click(f.win->InOutButton->widget());
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    // A klokk-in writes to the record database and not to the company file, so it goes through
    // without a third message.
    QCOMPARE(f.platform().messages.size(), 2);
}

// Creates the application with its event loop and clipboard and runs the slots above; the moc file
// follows because the test class is declared in this source file.
QTEST_MAIN(TestKlokkWin)
#include "test_klokkwin.moc"
