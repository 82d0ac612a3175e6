#include "testenv.h"

#include "app/mainsequence.h"
#include "company/adminform.h"
#include "klokk/klokkwin.h"
#include "notes/notes.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/checkbox.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/listbox.h"
#include "toolkit/textbox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

/** Makes at path the bad file of a kind, from a good database file good of the same place. */
bool makeBadFile(const QString& path, const QString& kind, const QString& good)
{
    QFile::remove(path);
    const QByteArray p = QFile::encodeName(path);
    if (kind == QLatin1String("directory"))
        return QDir().mkdir(path);
    if (kind == QLatin1String("named pipe"))
        return ::mkfifo(p.constData(), 0600) == 0;
    if (kind == QLatin1String("dangling symlink"))
        return QFile::link(path + QStringLiteral(".gone"), path);
    QByteArray bytes;
    if (kind == QLatin1String("truncated")) {
        QFile f(good);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        bytes = f.readAll();
        bytes.truncate(bytes.size() / 2 + 100);
    } else if (kind == QLatin1String("random bytes")) {
        bytes.resize(8192);
        QRandomGenerator rng(16);
        for (char& c : bytes)
            c = char(rng.generate());
    } else if (kind == QLatin1String("text file")) {
        bytes = "JobID;JobName\n100;Design\n";
    } else if (kind == QLatin1String("no tables")) {
        if (!db::Database::create(path))
            return false;
        auto other = db::Database::open(path, db::OpenMode::Exclusive);
        return other && other->execute(QStringLiteral("CREATE TABLE Other (A TEXT)"));
    } else if (kind != QLatin1String("zero bytes")) {
        return false;
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/** What is at path: its bytes, or its kind when it is not a regular file. */
QByteArray contentOf(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "<missing>";
    if (S_ISDIR(st.st_mode))
        return "<directory>";
    if (S_ISFIFO(st.st_mode))
        return "<fifo>";
    if (S_ISLNK(st.st_mode))
        return "<symlink to " + QFile::encodeName(QFile::symLinkTarget(path)) + ">";
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void click(tk::Control* control)
{
    QWidget* w = control->widget();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

/** Types text into a box of the window as a user does: a click into it, select all, the keys. */
void typeInto(tk::Control* control, const QString& text)
{
    QWidget* target = control->widget();
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit())
        target = combo->lineEdit();
    else if (QLineEdit* edit = target->findChild<QLineEdit*>(); edit && !qobject_cast<QLineEdit*>(target))
        target = edit;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Backspace);
    QTest::keyClicks(target, text);
}

/** The klokk records as "JobID|in|out" texts, "-" for an open record. */
QStringList records()
{
    QStringList out;
    if (!RecordDb)
        return {QStringLiteral("<no record database>")};
    auto rs = RecordDb->openQuery(
        QStringLiteral("SELECT JobID, KlokkInTime, KlokkOutTime FROM Klokk ORDER BY rowid"));
    if (!rs)
        return {QStringLiteral("<query failed>")};
    for (bool more = rs->moveFirst(); more && !rs->eof(); more = rs->moveNext()) {
        const QVariant out_ = rs->value(QStringLiteral("KlokkOutTime")).value_or(QVariant());
        out << rs->value(QStringLiteral("JobID")).value_or(QVariant()).toString() + QLatin1Char('|') +
                   rs->value(QStringLiteral("KlokkInTime")).value_or(QVariant()).toString() +
                   QLatin1Char('|') + (out_.isNull() ? QStringLiteral("-") : out_.toString());
    }
    return out;
}

/** PRAGMA integrity_check of an open database: "ok" when sound. */
QString integrity(db::Database& database)
{
    auto rs = database.openQuery(QStringLiteral("PRAGMA integrity_check"));
    if (!rs || !rs->moveFirst())
        return QStringLiteral("<cannot check>");
    return rs->value(rs->fieldNames().value(0)).value_or(QVariant()).toString();
}

/** PRAGMA integrity_check of a file no one holds. */
QString integrityOfFile(const QString& path)
{
    auto database = db::Database::open(path, db::OpenMode::Exclusive, true);
    return database ? integrity(*database) : QStringLiteral("<cannot open>");
}

/** Types a job into the search box and leaves it, as a new company job is made; the first message then. */
QString typeCompanyJob(KlokkWin& win, const QString& job, ScriptedPlatform& platform, int waitMs)
{
    typeInto(win.TextUtil, job);
    click(win.PersonalCombo);
    waitFor([&] { return !platform.messages.isEmpty(); }, waitMs);
    return platform.messages.value(0, QStringLiteral("<nothing told>"));
}

/** Starts the program and klokks in through its window on a typed job; the window, or nullptr. */
KlokkWin* startKlokkedIn(Session& session, const QString& job)
{
    if (Main(session) != 0 || !MainWindow())
        return nullptr;
    KlokkWin* win = MainWindow();
    win->show();
    win->widget()->activateWindow();
    if (!QTest::qWaitForWindowActive(win->widget()))
        return nullptr;
    typeInto(win->PersonalCombo, job);
    click(win->InOutButton); // leaving the box klokks in; the click itself then klokks out
    click(win->InOutButton); // and in again, on the same job from the recent list
    return win;
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void recordDatabaseBecomesReadOnly();
    void programDirectoryFillsUp();
    void localDatabaseReplacedByText();
    void propertiesThatCannotBeStoredAreTold();
    void companyDatabaseVanishes();
    void companyDatabaseLockedPastBusyTimeout();
    void badFileAtEveryDatabasePath_data();
    void badFileAtEveryDatabasePath();
};

void TestFaults::cleanup()
{
    ReleaseMainWindow();
    CloseDatabases();
}

// The local database refuses writes by the time the program closes (made so with PRAGMA query_only, as
// above): each window whose place, size and settings cannot be stored is named to the user, and the
// file keeps what it held.
void TestFaults::propertiesThatCannotBeStoredAreTold()
{
    TestProgramDir dir;
    QCOMPARE(Main(dir.session), 0);
    KlokkWin* win = MainWindow();
    QVERIFY(win);
    constexpr double width = 15015; // a width the window has not had, so that a store would show
    win->setWidth(width);
    const QString caption = win->caption();
    QVERIFY(LocalDb->execute(QStringLiteral("PRAGMA query_only = ON")));
    QVERIFY(win->unload());

    const QString told = dir.platform().messages.join(QLatin1Char('\n'));
    QVERIFY2(
        told.contains(QStringLiteral("\"%1\" (its place, size, texts and settings) could not be stored in %2")
                          .arg(caption, QDir::toNativeSeparators(dir.file(QStringLiteral("Klokk.mdb"))))),
        qPrintable(told));
    auto local = db::Database::open(dir.file(QStringLiteral("Klokk.mdb")), db::OpenMode::Exclusive);
    QVERIFY(local);
    auto row = local->openQuery(QStringLiteral("SELECT \"Width\" FROM \"KlokkWin\" WHERE \"Name\" = 'Me'"));
    QVERIFY(row && row->moveFirst());
    QVERIFY(row->value(QStringLiteral("Width")).value_or(QVariant()).toDouble() != width);
}

// The record database refuses writes while the program runs (a file turned read-only under it). The
// process runs as root here, which no file mode stops, and an open file keeps the mode it was opened
// with, so the connection is made read-only with PRAGMA query_only: SQLite then refuses every write
// as it does for a read-only file.
void TestFaults::recordDatabaseBecomesReadOnly()
{
    TestProgramDir dir;
    dir.platform().clockRuns = true;
    KlokkWin* win = startKlokkedIn(dir.session, QStringLiteral("P1 : First"));
    QVERIFY(win);
    QVERIFY(dir.session.klokkState().klokkedIn);
    const QStringList before = records();
    QCOMPARE(before.size(), 2);
    QVERIFY(RecordDb->execute(QStringLiteral("PRAGMA query_only = ON")));

    // A klokk-in on another job: nothing can be stored, the user is told and stays where he was.
    typeInto(win->PersonalCombo, QStringLiteral("P2 : Second"));
    click(win->InOutButton);
    QVERIFY2(!dir.platform().messages.isEmpty(), "the user is not told that nothing was stored");
    QVERIFY2(dir.platform().messages.join('\n').contains(QStringLiteral("could not be stored")),
             qPrintable(dir.platform().messages.join('\n')));
    QCOMPARE(records(), before);
    QVERIFY(MainWindow());
    // The open record could not be closed, so the user is still klokked in on it.
    QVERIFY(dir.session.klokkState().klokkedIn);
    QCOMPARE(dir.session.klokkState().currentJob, QStringLiteral("P1 : First"));
    QCOMPARE(win->caption(), QStringLiteral("P1 : First"));

    // Writable again: the program goes on, with every record it had.
    QVERIFY(RecordDb->execute(QStringLiteral("PRAGMA query_only = OFF")));
    dir.platform().messages.clear();
    typeInto(win->PersonalCombo, QStringLiteral("P3 : Third"));
    click(win->TextUtil);
    QTRY_COMPARE(dir.session.klokkState().currentJob, QStringLiteral("P3 : Third"));
    const QStringList after = records();
    QCOMPARE(after.mid(0, 1), before.mid(0, 1));
    QVERIFY(after.size() > before.size());
    QCOMPARE(after.last().section('|', 0, 0), QStringLiteral("P3"));
    QCOMPARE(integrity(*RecordDb), QStringLiteral("ok"));
}

// The program directory fills up: a file-size limit (RLIMIT_FSIZE) at the record database's size.
void TestFaults::programDirectoryFillsUp()
{
    TestProgramDir dir;
    dir.platform().clockRuns = true;
    KlokkWin* win = startKlokkedIn(dir.session, QStringLiteral("P1 : First"));
    QVERIFY(win);
    click(win->InOutButton);
    QVERIFY(!dir.session.klokkState().klokkedIn);

    struct rlimit old
    {
    };
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = old;
    full.rlim_cur = rlim_t(QFileInfo(RecordDbPath).size());
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &full), 0);

    // Klokk in and out with the big button until the file cannot grow.
    int shownIn = 0;
    for (int i = 0; i < 400 && dir.platform().messages.isEmpty(); ++i) {
        click(win->InOutButton);
        if (dir.session.klokkState().klokkedIn)
            ++shownIn;
        if (dir.session.klokkState().klokkedIn)
            click(win->InOutButton);
    }
    const QStringList told = dir.platform().messages;
    const QStringList stored = records();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);

    QVERIFY2(!told.isEmpty(), "the file never filled up");
    QVERIFY2(told.first().contains(QStringLiteral("could not be stored")), qPrintable(told.first()));
    QVERIFY(!dir.session.klokkState().klokkedIn);
    // Every klokk-in the window showed is stored, closed, and nothing else.
    QCOMPARE(stored.size(), 2 + shownIn);
    for (const QString& record : stored)
        QVERIFY2(!record.endsWith(QStringLiteral("|-")), qPrintable(record));
    QCOMPARE(integrity(*RecordDb), QStringLiteral("ok"));

    // Room again: the next klokk-in is stored.
    dir.platform().messages.clear();
    click(win->InOutButton);
    QVERIFY(dir.session.klokkState().klokkedIn);
    QCOMPARE(records().size(), stored.size() + 1);
    QVERIFY(dir.platform().messages.isEmpty());
}

// The local database is replaced by a file that is no database while the program holds it: a note
// saved then would go into the replaced file, which no one can open again.
void TestFaults::localDatabaseReplacedByText()
{
    TestProgramDir dir;
    KlokkWin* win = startKlokkedIn(dir.session, QStringLiteral("P1 : First"));
    QVERIFY(win);
    const QString local = LocalDbPath;
    const QString text = dir.file(QStringLiteral("letter.txt"));
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Dear colleague, this is no database.\n");
    }
    QVERIFY(::rename(QFile::encodeName(text).constData(), QFile::encodeName(local).constData()) == 0);

    // A new personal job cannot go into the file, which the program still holds under its old name.
    typeInto(win->PersonalCombo, QStringLiteral("P2 : Second"));
    click(win->TextUtil);
    QTRY_COMPARE(dir.session.klokkState().currentJob, QStringLiteral("P2 : Second"));
    QVERIFY2(dir.platform().messages.join('\n').contains(QStringLiteral("moved, replaced or deleted")),
             qPrintable(dir.platform().messages.join('\n')));
    QCOMPARE(records().last().section('|', 0, 0), QStringLiteral("P2"));
    dir.platform().messages.clear();

    bool noteLeft = false;
    whenModal(
        [&](QWidget*) {
            Notes* notes = win->NotesWindow.get();
            typeInto(notes->NoteText, QStringLiteral("A note that has nowhere to go"));
            click(notes->SaveButton);
            noteLeft = notes->NoteText->text() == QLatin1String("A note that has nowhere to go");
            click(notes->OKButton);
        },
        win->widget());
    click(win->NotesButton);
    QVERIFY(waitFor([&] { return !QApplication::activeModalWidget(); }));
    QVERIFY2(dir.platform().messages.join('\n').contains(QStringLiteral("could not be saved")),
             qPrintable(dir.platform().messages.join('\n')));
    QVERIFY2(noteLeft, "the note is gone from its box");

    // The klokk records live in their own file and go on.
    click(win->InOutButton);
    QVERIFY(!dir.session.klokkState().klokkedIn);
    QVERIFY(records().last().section('|', 0, 0) == QStringLiteral("P2") && !records().last().endsWith("|-"));
    QVERIFY(MainWindow());
    QVERIFY(win->unload()); // the window stores its layout into the replaced file, which refuses it
    ReleaseMainWindow();
    CloseDatabases();
    QFile f(local);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("Dear colleague, this is no database.\n"));
}

// The company database (the job list, here on the local drive) is moved away while the program runs:
// a job typed for the company list cannot go into it, and the moved file keeps every job it had.
void TestFaults::companyDatabaseVanishes()
{
    TestProgramDir dir;
    QVERIFY(dir.copyTemplate(QStringLiteral("Blank Jobs.mdb"), QStringLiteral("Jobs.mdb")));
    {
        auto company = db::Database::open(dir.file(QStringLiteral("Jobs.mdb")), db::OpenMode::Exclusive);
        QVERIFY(company && company->execute(QStringLiteral(
                               "INSERT INTO Projects (JobID, JobName) VALUES ('C1', 'Kept')")));
    }
    KlokkWin* win = startKlokkedIn(dir.session, QStringLiteral("P1 : First"));
    QVERIFY(win);
    QVERIFY(CompanyLocal);
    const QString moved = dir.file(QStringLiteral("moved Jobs.mdb"));
    QVERIFY(QFile::rename(dir.file(QStringLiteral("Jobs.mdb")), moved));

    const QString told = typeCompanyJob(*win, QStringLiteral("C2 : New company job"), dir.platform(), 2000);
    QVERIFY2(told.contains(QStringLiteral("moved, replaced or deleted")), qPrintable(told));
    QVERIFY(MainWindow());
    QVERIFY(dir.session.klokkState().klokkedIn);
    QCOMPARE(dir.session.klokkState().currentJob, QStringLiteral("P1 : First"));

    ReleaseMainWindow();
    CloseDatabases();
    QCOMPARE(integrityOfFile(moved), QStringLiteral("ok"));
    auto company = db::Database::open(moved, db::OpenMode::Exclusive, true);
    QVERIFY(company);
    auto jobs = company->openQuery(QStringLiteral("SELECT JobID FROM Projects ORDER BY JobID"));
    QVERIFY(jobs && jobs->moveFirst());
    QCOMPARE(jobs->value(QStringLiteral("JobID")).value_or(QVariant()).toString(), QStringLiteral("C1"));
    QVERIFY(!jobs->moveNext() || jobs->eof());
}

// The shared company database is locked by another program longer than the busy timeout.
void TestFaults::companyDatabaseLockedPastBusyTimeout()
{
    TestProgramDir dir;
    dir.platform().networkPrefixes << dir.path();
    const QString jobs = dir.file(QStringLiteral("Jobs.mdb"));
    QVERIFY(dir.copyTemplate(QStringLiteral("Blank Jobs.mdb"), QStringLiteral("Jobs.mdb")));
    {
        auto company = db::Database::open(jobs, db::OpenMode::Shared);
        QVERIFY(company);
        QVERIFY(
            company->execute(QStringLiteral("INSERT INTO Projects (JobID, JobName) VALUES ('C1', 'Kept')")));
        QVERIFY(company->execute(
            QStringLiteral("INSERT INTO Users (User, FullName, State) VALUES ('TESTER', 'Tess Ter', 0)")));
    }
    KlokkWin* win = startKlokkedIn(dir.session, QStringLiteral("P1 : First"));
    QVERIFY(win);
    QVERIFY(EnterpriseOn);
    // The right to add company jobs, given in the settings window.
    whenModal(
        [&](QWidget*) {
            click(win->Admin->AdminCheck);
            click(win->Admin->OKButton);
        },
        win->widget());
    click(win->AdmButton);
    QVERIFY(waitFor([&] { return !QApplication::activeModalWidget(); }));
    QVERIFY(dir.session.settings().canAddJobs);
    win->widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win->widget()));

    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {jobs});
    QVERIFY(holder.waitForStarted());
    // A writer that holds its transaction open: others may read, no one else may write.
    holder.write("BEGIN IMMEDIATE;\nSELECT 'locked';\n");
    QVERIFY(waitFor([&] { return holder.readAllStandardOutput().contains("locked"); }));

    // The busy timeout runs out while the program waits to write.
    const QString told = typeCompanyJob(*win, QStringLiteral("C2 : New company job"), dir.platform(), 15000);
    QVERIFY2(told.contains(QStringLiteral("could not be added")), qPrintable(told));
    QVERIFY(MainWindow());
    QCOMPARE(dir.session.klokkState().currentJob, QStringLiteral("P1 : First"));

    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());

    // The lock gone, the job goes in, and the klokk records never waited for the company file.
    dir.platform().messages.clear();
    QCOMPARE(typeCompanyJob(*win, QStringLiteral("C3 : Later company job"), dir.platform(), 500),
             QStringLiteral("<nothing told>"));
    QVERIFY(CompanyJobs && CompanyJobs->seek(QStringLiteral("C3")) && !CompanyJobs->noMatch());
    QCOMPARE(records().first().section('|', 0, 0), QStringLiteral("P1"));
    QCOMPARE(integrity(*CompanyDb), QStringLiteral("ok"));
}

void TestFaults::badFileAtEveryDatabasePath_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("kind");
    const struct
    {
        const char* file;
        const char* templateName;
    } places[] = {
        {"Klokk.mdb", "blank Klokk.mdb"}, {"TESTER.mdb", "blank.mdb"}, {"Jobs.mdb", "Blank Jobs.mdb"}};
    for (const auto& place : places)
        for (const char* kind : {"zero bytes", "truncated", "random bytes", "text file", "no tables",
                                 "directory", "named pipe", "dangling symlink"})
            QTest::addRow("%s, %s", place.file, kind) << place.file << place.templateName << kind;
}

void TestFaults::badFileAtEveryDatabasePath()
{
    QFETCH(QString, file);
    QFETCH(QString, templateName);
    QFETCH(QString, kind);
    TestProgramDir dir;
    const QString path = dir.file(file);
    QVERIFY(makeBadFile(path, kind, TestProgramDir::buildProgramDir() + QLatin1Char('/') + templateName));
    const QByteArray before = contentOf(path);

    // Opening a named pipe waits for a writer. A writer keeps trying to come; it gets in only while
    // someone has the pipe open for reading, that is while the program waits on it.
    std::atomic<bool> done = false;
    std::atomic<bool> waitedOn = false;
    std::thread writer;
    if (kind == QLatin1String("named pipe")) {
        writer = std::thread([&done, &waitedOn, p = QFile::encodeName(path)] {
            while (!done) {
                const int fd = ::open(p.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    waitedOn = true;
                    ::close(fd);
                }
                ::usleep(20 * 1000);
            }
        });
    }
    const int code = Main(dir.session);
    done = true;
    if (writer.joinable())
        writer.join();
    QVERIFY2(!waitedOn, "the program waited on the named pipe");

    const QStringList& told = dir.platform().messages;
    for (const QString& message : told)
        QVERIFY2(message.contains(path), qPrintable(message));
    if (file == QLatin1String("Klokk.mdb")) {
        // Without its local database the program cannot run: it says so and ends.
        QCOMPARE(code, 1);
        QVERIFY(!MainWindow());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("Cannot ")), qPrintable(told.first()));
    } else {
        // Without its record or company database it runs on; a record file it cannot use is told at once.
        QCOMPARE(code, 0);
        if (file == QLatin1String("TESTER.mdb"))
            QCOMPARE(told.size(), 1);
        QVERIFY(MainWindow());
        QCOMPARE(MainWindow()->caption(), QStringLiteral("TESTER Klokked Out"));
        ReleaseMainWindow();
    }
    CloseDatabases();
    QCOMPARE(contentOf(path), before);
}

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
