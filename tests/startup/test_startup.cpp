/*
 * Checks how the program starts: which local, record and company databases it picks or makes, how
 * it settles the user's initials, and what it says when a file cannot be used. Each test builds a
 * program directory of its own, sets the login, clock and network places on its platform object,
 * and then calls Main or the single steps of the start. Modal windows block the start, so their
 * answers must be arranged before the call. The results are read from the globals, the session,
 * the collected messages and the files themselves, and cleanup() puts the globals back between
 * runs.
 */
#include "testenv.h"

#include "app/mainsequence.h"
#include "company/adminform.h"
#include "core/lastactivity.h"
#include "klokk/klokkwin.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datetimetext.h"
#include "toolkit/textbox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers the initials window: types the text into its enabled box and presses OK.
void answerInitials(const QString& initials)
{
    // The text is captured by value because the lambda runs later, when the modal window is up and
    // this function has returned.
    whenModal([initials](QWidget* modal) {
        for (QLineEdit* edit : modal->findChildren<QLineEdit*>()) {
            // The first enabled box gets the text. Selecting everything first makes the typed
            // initials replace a proposal in the box instead of being added to it.
            if (edit->isEnabled()) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, initials);
                break;
            }
        }
        // The caption is compared with its mnemonic sign, so this finds "&OK" but not a button
        // captioned "OK".
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("&OK"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
}

// Adds a user to the company file with State 0. The values are bound to the placeholders, so
// quotes in a name need no escaping. False means that the file could not be opened or the row not
// inserted.
bool addUserRow(const QString& companyFile, const QString& user, const QString& fullName)
{
    auto company = db::Database::open(companyFile, db::OpenMode::Shared);
    return company &&
           company->execute(
               QStringLiteral("INSERT INTO \"Users\" (\"User\", \"FullName\", \"State\") VALUES (?, ?, 0)"),
               {user, fullName});
}

// Stores one record through the program's own table layer. An invalid out time leaves KlokkOutTime
// unset, which is what makes the record an open one. The job name is fixed, so job P100 shows up
// later as "P100 : Design".
bool addRecord(const QString& recordFile, const QString& job, const QDateTime& in, const QDateTime& out)
{
    auto records = db::Database::open(recordFile, db::OpenMode::Exclusive);
    if (!records)
        return false;
    auto table = records->openTable(QStringLiteral("Klokk"));
    if (!table || !table->addNew())
        return false;
    table->setValue(QStringLiteral("JobID"), job);
    table->setValue(QStringLiteral("JobName"), QStringLiteral("Design"));
    table->setValue(QStringLiteral("KlokkInTime"), in);
    if (out.isValid())
        table->setValue(QStringLiteral("KlokkOutTime"), out);
    return table->update();
}

// Makes a directory unwritable while it lives (files in it stay writable), also for root: the immutable
// attribute. Cleared again before the directory is removed.
class UnwritableDirectory
{
public:
    ~UnwritableDirectory() { setImmutable(false); }
    bool lock(const QString& path)
    {
        // The path must be kept before setImmutable() is called, as that reads it from the member.
        m_path = path;
        m_locked = setImmutable(true);
        // The attribute may be accepted and yet not hold, so a real file creation decides. If the
        // probe can be made, the lock has failed; m_locked stays true then, so the destructor
        // still clears the attribute.
        QFile probe(path + QStringLiteral("/probe"));
        if (m_locked && probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            return false;
        }
        return m_locked;
    }

private:
    // Sets or clears the attribute on the directory and tells whether that worked. Clearing does
    // nothing unless lock() had set it, so a directory that was never locked is not touched. Linux
    // allows the change only to a privileged process; elsewhere the result is false and the caller
    // skips its test.
    bool setImmutable(bool on)
    {
        if (m_path.isEmpty() || (!on && !m_locked))
            return false;
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        // The flags are read first and written back with one bit changed, so the directory's other
        // attributes survive.
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    QString m_path;
    bool m_locked = false;
};

// Puts a directory on a small file system of its own and fills it up while it lives: the files there stay
// as they were, and nothing more can be written. The process's current directory moves onto the mount.
class FullDisk
{
public:
    ~FullDisk()
    {
        if (!m_mounted)
            return;
        // The process must leave the mount before it goes, or its current directory would stay on
        // the detached file system. MNT_DETACH takes the mount out of the tree even while
        // something there is still open.
        QDir::setCurrent(QStringLiteral("/"));
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool fill(const QString& path)
    {
        m_path = path;
        // A mount hides what the directory held, so the files are read into memory first and
        // written again on the new file system.
        QHash<QString, QByteArray> files;
        for (const QString& name : QDir(path).entryList(QDir::Files)) {
            QFile f(path + QLatin1Char('/') + name);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            files.insert(name, f.readAll());
        }
        // Mounting needs privileges; without them the directory stays as it was, and false lets
        // the caller skip the test.
        if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=1m") != 0)
            return false;
        // Set at once, so that the destructor also unmounts when one of the later steps fails.
        m_mounted = true;
        // A process that was already in the directory would go on seeing the one beneath the
        // mount, so it enters the path anew.
        QDir::setCurrent(path);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile f(path + QLatin1Char('/') + it.key());
            if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
                return false;
        }
        // Takes what room is left. With a size of 1 MiB at most 256 blocks of 4096 bytes fit,
        // fewer with the copied files there.
        QFile filler(path + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        // QFile buffers its writes, so a write alone can succeed on a full disk; the flush makes
        // the failure show and ends the loop.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }

private:
    QString m_path;
    bool m_mounted = false;
};

// A program that waits for a named pipe waits for ever; from two seconds on this writes into the pipe
// now and then, so that such a wait ends and the test can fail instead of hanging.
class PipeFeeder
{
public:
    explicit PipeFeeder(const QString& path)
    {
        // An empty path means that there is no pipe to feed: no thread is started, and the
        // destructor finds nothing to join.
        if (path.isEmpty())
            return;
        const QByteArray name = QFile::encodeName(path);
        m_thread = std::thread([this, name] {
            const auto start = std::chrono::steady_clock::now();
            while (!m_stop) {
                // The short sleep also bounds how long the destructor has to wait for the thread
                // to see m_stop.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // These two seconds must stay longer than the time limit in notARegularFile(), or
                // a start that waited for the pipe could be freed early enough to pass.
                if (std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
                    continue;
                // Opened without blocking, a pipe that nobody reads gives an error at once. The
                // thread therefore does not hang itself and tries again in the next round.
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    const QByteArray junk(4096, 'j');
                    if (::write(fd, junk.constData(), size_t(junk.size())) < 0) {
                        // Nobody read it; the next round tries again.
                    }
                    ::close(fd);
                }
            }
        });
    }
    ~PipeFeeder()
    {
        // The flag comes before the join, or the loop would not end. A std::thread destroyed while
        // still joinable would end the whole test program.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

} // namespace

// QtTest calls each test once for every row of the _data function that shares its name, and
// cleanup() after each of these runs, also after a failed one. A test must therefore not count on
// anything an earlier row left behind.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void choosesLocalDatabase_data();
    void choosesLocalDatabase();
    void refusesToRunOutsideItsDirectory();
    void cannotOpenLocalDatabase_data();
    void cannotOpenLocalDatabase();
    void notARegularFile_data();
    void notARegularFile();
    void unusableRecordDatabase_data();
    void unusableRecordDatabase();
    void loginNamesBecomeInitials_data();
    void loginNamesBecomeInitials();
    void initialsAcrossStarts_data();
    void initialsAcrossStarts();
    void missingTemplateEndsWithAMessage();
    void restoresStateFromNewestRecord_data();
    void restoresStateFromNewestRecord();
    void forgottenKlokkOut_data();
    void forgottenKlokkOut();
    void createdFilesTakeTheUmask_data();
    void createdFilesTakeTheUmask();
    void fileExists();
    void daysInMonth_data();
    void daysInMonth();
};

// Main leaves its window and open databases in globals so that the tests can look at them. They
// are let go here, the window before the databases, because a check that fails returns from the
// test at once and would skip any tidying at its end.
void TestStartup::cleanup()
{
    ReleaseMainWindow();
    CloseDatabases();
}

void TestStartup::choosesLocalDatabase_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QStringList>("present"); // local database files there before the start
    QTest::addColumn<QString>("companyUser"); // a Users row "USER|FULL NAME" in Jobs.mdb, "" for none
    QTest::addColumn<QString>("typed");       // initials typed when asked, "" when no question expected
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("newLocal");

    // The only kind of start in this table that counts as having a new local database is one that
    // makes the shared name Klokk.mdb; the per-user files made on a network do not.
    QTest::newRow("local, nothing there: Klokk.mdb made") << false << "ab" << QStringList{} << ""
                                                          << ""
                                                          << "Klokk.mdb" << true;
    QTest::newRow("local, Klokk.mdb wins over per-user")
        << false << "ab" << QStringList{"Klokk.mdb", "AB Klokk.mdb"} << ""
        << ""
        << "Klokk.mdb" << false;
    QTest::newRow("local, per-user file accepted") << false << "ab" << QStringList{"AB Klokk.mdb"} << ""
                                                   << ""
                                                   << "AB Klokk.mdb" << false;
    // An empty login leaves nothing before the space, so the per-user name becomes " Klokk.mdb"
    // with a leading blank.
    QTest::newRow("local, empty login: blank-named file") << false << "" << QStringList{" Klokk.mdb"} << ""
                                                          << ""
                                                          << " Klokk.mdb" << false;
    // Upper-cased, this login would point to the file "X Klokk.mdb" in the folder SUB. That file
    // exists, and still the plain Klokk.mdb must be made.
    QTest::newRow("local, login unusable as initials ignored")
        << false << "sub/x" << QStringList{"SUB/X Klokk.mdb"} << ""
        << ""
        << "Klokk.mdb" << true;
    QTest::newRow("network, per-user file exists") << true << "ab" << QStringList{"AB Klokk.mdb"} << ""
                                                   << ""
                                                   << "AB Klokk.mdb" << false;
    // The login AB is not among the users, so the typed initials win and name the file.
    QTest::newRow("network, empty Users: asked") << true << "ab" << QStringList{} << ""
                                                 << "cd"
                                                 << "CD Klokk.mdb" << false;
    // The login matches a FullName despite the different case, and the initials of that row are
    // taken without a question.
    QTest::newRow("network, full name gives initials")
        << true << "john smith" << QStringList{} << "JS|John Smith"
        << ""
        << "JS Klokk.mdb" << false;
    QTest::newRow("network, login is a user") << true << "ab" << QStringList{} << "AB|Anne Berg"
                                              << ""
                                              << "AB Klokk.mdb" << false;
    QTest::newRow("network, empty login: asked") << true << "" << QStringList{} << ""
                                                 << "ef"
                                                 << "EF Klokk.mdb" << false;
    // The login is no usable user name and must not be taken for the user X either, so the
    // initials are asked for.
    QTest::newRow("network, hostile login: asked") << true << "x; drop table users" << QStringList{} << "X|x"
                                                   << "gh"
                                                   << "GH Klokk.mdb" << false;
}

void TestStartup::choosesLocalDatabase()
{
    QFETCH(bool, network);
    QFETCH(QString, login);
    QFETCH(QStringList, present);
    QFETCH(QString, companyUser);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(bool, newLocal);

    TestProgramDir dir;
    dir.platform().login = login;
    // The platform treats paths under these prefixes as network places, which makes the temporary
    // directory count as a share.
    if (network)
        dir.platform().networkPrefixes << dir.path();
    // Needed for the row whose file name holds a slash: the template can only be copied to "SUB/X
    // Klokk.mdb" when the folder exists.
    QDir().mkpath(dir.file(QStringLiteral("SUB")));
    for (const QString& name : present)
        QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), name));
    QVERIFY(dir.copyTemplate(QStringLiteral("Blank Jobs.mdb"), QStringLiteral("Jobs.mdb")));
    if (!companyUser.isEmpty())
        QVERIFY(addUserRow(dir.file(QStringLiteral("Jobs.mdb")), companyUser.section('|', 0, 0),
                           companyUser.section('|', 1)));
    // The answer is arranged only for rows that expect the question. It has to be in place before
    // ChooseLocalDatabase(), which does not return while the window is up.
    if (!typed.isEmpty())
        answerInitials(typed);

    // These steps are taken one by one instead of through Main, so that the choice can be checked
    // alone. The order matters: the program directory fills AppDir, which the network check reads,
    // and the choice uses both that result and UserName.
    QVERIFY(FindProgramDirectory());
    dir.session.setAppOnNetwork(IsNetworkDrive(AppDir));
    UserName = login.trimmed().toUpper();
    QString error;
    QVERIFY2(ChooseLocalDatabase(dir.session, &error), qPrintable(error));
    QCOMPARE(QFileInfo(LocalDbPath).fileName(), expected);
    QVERIFY(QFileInfo::exists(LocalDbPath));
    QCOMPARE(dir.session.newLocalDatabase(), newLocal);
    // Opening the chosen file and finding a table in it shows that it is a working database, not
    // just a name that exists.
    QVERIFY(OpenLocalDatabase());
    QVERIFY(LocalDb->tableExists(QStringLiteral("Projects")));
}

void TestStartup::refusesToRunOutsideItsDirectory()
{
    TestProgramDir dir;
    // Without the program file in it, the directory no longer counts as the program's own.
    QVERIFY(QFile::remove(dir.file(QStringLiteral("klokk"))));
    QCOMPARE(Main(dir.session), 1);
    QCOMPARE(dir.platform().messages.size(), 1);
    const QString message = dir.platform().messages.first();
    // The directory of the running program file and the menu entry that starts it there.
    QVERIFY2(
        message.contains(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QLatin1Char(',')),
        qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("menu entry \"KlokkTime\"")), qPrintable(message));
    // Wording from Windows shortcuts and program files would not help a user here.
    QVERIFY2(!message.contains(QStringLiteral("Start In")) && !message.contains(QStringLiteral(".EXE")),
             qPrintable(message));
    // The refusal comes before any database is opened or made.
    QVERIFY(!LocalDb);
    QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("Klokk.mdb"))));
}

// The kind chooses how cannotOpenLocalDatabase() spoils the file or its surroundings; the reason
// is the part of the message that must tell that case from the others.
void TestStartup::cannotOpenLocalDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a database") << "garbage"
                                    << "is not a database file";
    QTest::newRow("held by a copy of the program that runs") << "locked"
                                                             << "KlokkTime is already running";
    QTest::newRow("written by a newer version") << "newer"
                                                << "newer version of KlokkTime";
    QTest::newRow("its journal cannot be created") << "journal"
                                                   << "-journal is in the way of its journal";
    QTest::newRow("the program directory cannot be written") << "folder"
                                                             << "that holds it cannot be written";
    QTest::newRow("the disk is full") << "full"
                                      << "the disk that holds it is full";
}

void TestStartup::cannotOpenLocalDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestProgramDir dir;
    // Both helpers are declared after the program directory and so are destroyed before it. The
    // attribute is cleared and the mount taken away by the time the directory removes itself.
    UnwritableDirectory readOnlyDir;
    FullDisk fullDisk;
    const QString path = dir.file(QStringLiteral("Klokk.mdb"));
    QProcess holder;
    QByteArray before;
    if (kind == QLatin1String("garbage")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("This is a letter, not a database.\n");
        f.close();
    } else if (kind == QLatin1String("journal")) {
        QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
        // SQLite puts its rollback journal beside the database under this name. A folder there
        // makes it impossible to create the file.
        QVERIFY(QDir().mkdir(path + QStringLiteral("-journal")));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
        if (!readOnlyDir.lock(dir.path()))
            QSKIP("the program directory cannot be made unwritable here");
    } else if (kind == QLatin1String("full")) {
        QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
        if (!fullDisk.fill(dir.path()))
            QSKIP("no small file system can be mounted here");
    } else if (kind == QLatin1String("newer")) {
        QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
        auto local = db::Database::open(path, db::OpenMode::Exclusive);
        // SQLite keeps this number in the file for the application to use. The program must refuse
        // a number above the ones it knows instead of working on a layout it may not understand.
        QVERIFY(local && local->execute(QStringLiteral("PRAGMA user_version = 99")));
    } else {
        QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
        // The "locked" row: a second process plays the running copy and holds the file until its
        // input is closed.
        holder.start(QStringLiteral("sqlite3"), {path});
        QVERIFY(holder.waitForStarted());
        holder.write("PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\nSELECT 'locked';\n");
        // The word is printed only after the transaction has begun, so from here on the lock is
        // known to be held. Calling Main sooner could find the file still free.
        QVERIFY(waitFor([&] { return holder.readAllStandardOutput().contains("locked"); }));
    }
    {
        // Taken after the file is prepared and just before the start, for the comparison at the
        // end.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }

    QCOMPARE(Main(dir.session), 1);
    const QString message = dir.platform().messages.value(0);
    // The message has to open with the full path on a line of its own; the reason may stand
    // anywhere after it.
    QVERIFY2(message.startsWith(QStringLiteral("Cannot open ") + path + QStringLiteral(":\n")) &&
                 message.contains(reason),
             qPrintable(message));
    QVERIFY(!MainWindow());
    // A file that cannot be used must be left byte for byte as it was, so that nothing in it is
    // lost.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);

    if (holder.state() == QProcess::Running) {
        // The end of its input makes sqlite3 quit, which also gives up the lock.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished());
    }
}

// Only the local database is essential to a start. With an unusable record or company database the
// program tells about it and still runs, which the column "runs" expresses.
void TestStartup::notARegularFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind"); // "pipe" or "folder"
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("told"); // part of the first message, which also names the file

    QTest::newRow("local database a named pipe") << "Klokk.mdb"
                                                 << "pipe" << false << "Cannot open ";
    QTest::newRow("local database a folder") << "Klokk.mdb"
                                             << "folder" << false << "a folder of that name is in the way";
    QTest::newRow("record database a named pipe") << "TESTER.mdb"
                                                  << "pipe" << true << "not a regular file";
    QTest::newRow("company database a named pipe") << "Jobs.mdb"
                                                   << "pipe" << true << "not a regular file";
}

void TestStartup::notARegularFile()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(bool, runs);
    QFETCH(QString, told);
    TestProgramDir dir;
    const QString path = dir.file(file);
    if (kind == QLatin1String("pipe"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(path));
    // The feeder is declared after the program directory, so its thread has stopped before the
    // directory with the pipe is removed.
    PipeFeeder feeder(kind == QLatin1String("pipe") ? path : QString());

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Main(dir.session), runs ? 0 : 1);
    // Nothing waited for the pipe (the feeder only starts writing into it after two seconds).
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!dir.platform().messages.isEmpty());
    QVERIFY2(dir.platform().messages[0].contains(told) && dir.platform().messages[0].contains(path),
             qPrintable(dir.platform().messages[0]));
    QCOMPARE(MainWindow() != nullptr, runs);
    // The start must not replace what stood in the way: a folder is still a folder, and a pipe has
    // not become one.
    QCOMPARE(QFileInfo(path).isDir(), kind == QLatin1String("folder"));
}

void TestStartup::unusableRecordDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why"); // a pattern of the reason given

    // A zero-byte file has no version either, so it is refused as no record database at all.
    QTest::newRow("zero bytes") << "empty"
                                << "no KlokkTime record database";
    // The cut file still begins like a database, so the damage may be reported in either of two
    // ways; the pattern accepts both.
    QTest::newRow("truncated") << "truncated"
                               << "malformed|not a database";
    QTest::newRow("random bytes") << "random"
                                  << "is not a database file";
    QTest::newRow("no Klokk table") << "noKlokk"
                                    << "has no table \"Klokk\"";
    QTest::newRow("no OneWeek") << "noOneWeek"
                                << "has no table \"OneWeek\"";
    QTest::newRow("a folder") << "folder"
                              << "is a folder";
    QTest::newRow("its journal cannot be created") << "journal"
                                                   << "-journal is in the way of its journal";
}

// A spoilt record database does not stop the start, unlike a spoilt local one. The test goes
// through the start with its single message and then through an attempt to klokk in, which must
// fail without changing the state.
void TestStartup::unusableRecordDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    TestProgramDir dir;
    const QString path = dir.file(QStringLiteral("TESTER.mdb"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("empty") || kind == QLatin1String("random")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("random")) {
            // The bytes come from a formula, so each run gets the same ones: 13 at index 0, 151 at
            // index 1, from 7932 % 251. The file therefore does not begin with SQLite's header
            // text.
            QByteArray bytes(8192, 0);
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7919 + 13) % 251);
            f.write(bytes);
        }
    } else {
        QVERIFY(dir.copyTemplate(QStringLiteral("blank.mdb"), QStringLiteral("TESTER.mdb")));
        if (kind == QLatin1String("truncated")) {
            // Keeps the first 4096 bytes only, so the header survives while the pages after it are
            // gone.
            QVERIFY(QFile::resize(path, 4096));
        } else if (kind == QLatin1String("journal")) {
            QVERIFY(QDir().mkdir(path + QStringLiteral("-journal")));
        } else {
            auto records = db::Database::open(path, db::OpenMode::Exclusive);
            QVERIFY(records);
            // The view goes in both remaining cases. In the row "noKlokk" the table is missing as
            // well, and the expected message names the table, so the table has to be looked for
            // first.
            QVERIFY(records->execute(QStringLiteral("DROP VIEW \"OneWeek\"")));
            if (kind == QLatin1String("noKlokk"))
                QVERIFY(records->execute(QStringLiteral("DROP TABLE \"Klokk\"")));
        }
    }

    QCOMPARE(Main(dir.session), 0);
    QVERIFY(MainWindow());
    // A reference, not a copy: the message from the klokk-in below has to show up in the same
    // list.
    QStringList& messages = dir.platform().messages;
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(path) && messages[0].contains(QRegularExpression(why)),
             qPrintable(messages[0]));

    // The program goes on: a klokk-in is refused with the same reason, and nothing is made of the file.
    MainWindow()->MRUCombo->setText(QStringLiteral("1 : One"));
    QTest::mouseClick(MainWindow()->InOutButton->widget(), Qt::LeftButton);
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages[1].contains(QLatin1String("could not be stored")), qPrintable(messages[1]));
    QVERIFY(!dir.session.klokkState().klokkedIn);
    QCOMPARE(QFileInfo(path).isDir(), kind == QLatin1String("folder"));
}

// Points, hyphens and apostrophes are dropped and the letters are upper-cased. A question comes up
// only when a login that is not empty gives nothing usable.
void TestStartup::loginNamesBecomeInitials_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("typed"); // initials typed when asked; "" when nothing is asked
    QTest::addColumn<QString>("user");

    QTest::newRow("a.b") << "a.b"
                         << ""
                         << "AB";
    QTest::newRow("x-y") << "x-y"
                         << ""
                         << "XY";
    QTest::newRow("o'neil") << "o'neil"
                            << ""
                            << "ONEIL";
    QTest::newRow("first.last") << "first.last"
                                << ""
                                << "FIRSTLAST";
    // Initials are cut to 20 characters, so the letters u to y are lost.
    QTest::newRow("25 characters") << "abcdefghijklmnopqrstuvwxy"
                                   << ""
                                   << "ABCDEFGHIJKLMNOPQRST";
    QTest::newRow("Danish letters kept") << "søren.ø"
                                         << ""
                                         << "SØRENØ";
    QTest::newRow("nothing usable: asked") << "..."
                                           << "qq"
                                           << "QQ";
    // The record file would be called KLOKK.mdb, which differs from the local database Klokk.mdb
    // only in case.
    QTest::newRow("a name of the program's own: asked") << "klokk"
                                                        << "kl"
                                                        << "KL";
    // An empty login does not lead to a question here; the user becomes NN.
    QTest::newRow("empty login") << ""
                                 << ""
                                 << "NN";
}

void TestStartup::loginNamesBecomeInitials()
{
    QFETCH(QString, login);
    QFETCH(QString, typed);
    QFETCH(QString, user);
    TestProgramDir dir;
    dir.platform().login = login;
    bool asked = false;
    if (!typed.isEmpty()) {
        // Two reactions to the same window: this one only notes that the question came, the next
        // one answers it. Both must be set before Main.
        whenModal([&asked](QWidget*) { asked = true; });
        answerInitials(typed);
    }
    QCOMPARE(Main(dir.session), 0);
    QCOMPARE(asked, !typed.isEmpty());
    QCOMPARE(UserName, user);
    // The record database is named after the settled initials, not after the login.
    QCOMPARE(RecordDbPath, dir.file(user + QStringLiteral(".mdb")));
    QVERIFY(RecordDb);
}

// Each row is a series of starts in one program directory. Once a login has its initials, a later
// start must find them again without asking, and two logins must not end up sharing them.
void TestStartup::initialsAcrossStarts_data()
{
    QTest::addColumn<QString>("place"); // "network": the program directory on a share; "local" with
                                        // the company file on a share; "alone": no shared company
    QTest::addColumn<QStringList>(
        "starts"); // "login|typed" one start after the other; typed "" for no question
    QTest::addColumn<QString>("initials");  // the last start's initials
    QTest::addColumn<QStringList>("users"); // the company's Users rows "User|FullName" at the end
    QTest::addColumn<int>("clashes");       // how often a user was told that initials are another's

    QTest::newRow("share: typed initials kept")
        << "network" << QStringList{"root|ah", "root|", "root|"} << "AH" << QStringList{"AH|root"} << 0;
    // The first login types the initials that the second one would get from its own name. The
    // second is told so, picks others, and from then on both get their own back.
    QTest::newRow("share: the same initials from a second login")
        << "network" << QStringList{"a.hansen|ahansen", "ahansen|aha", "ahansen|", "a.hansen|"} << "AHANSEN"
        << QStringList{"AHA|ahansen", "AHANSEN|a.hansen"} << 1;
    // The login "ah" would be AH, but root already holds that by typing it. The Users row ties the
    // initials to the login in FullName.
    QTest::newRow("share: a login named as another's typed initials")
        << "network" << QStringList{"root|ah", "ah|ah2", "ah|", "root|"} << "AH"
        << QStringList{"AH|root", "AH2|ah"} << 1;
    // Here no initials are typed at first: a.hansen becomes AHANSEN by dropping the point, which
    // is also what the login ahansen would give.
    QTest::newRow("shared company: login initials of another login")
        << "local" << QStringList{"a.hansen|", "ahansen|aha", "ahansen|", "a.hansen|"} << "AHANSEN"
        << QStringList{"AHA|ahansen", "AHANSEN|a.hansen"} << 1;
    // Without a shared company there are no Users rows to compare, so the expected list is empty;
    // the typed initials must still be found again by the second start.
    QTest::newRow("no shared company: typed initials kept")
        << "alone" << QStringList{"...|qq", "...|"} << "QQ" << QStringList{} << 0;
}

void TestStartup::initialsAcrossStarts()
{
    QFETCH(QString, place);
    QFETCH(QStringList, starts);
    QFETCH(QString, initials);
    QFETCH(QStringList, users);
    QFETCH(int, clashes);

    TestProgramDir dir;
    QString company = dir.file(QStringLiteral("Jobs.mdb"));
    if (place == QLatin1String("network")) {
        dir.platform().networkPrefixes << dir.path();
        QVERIFY(dir.copyTemplate(QStringLiteral("Blank Jobs.mdb"), QStringLiteral("Jobs.mdb")));
    } else if (place == QLatin1String("local")) {
        // Only this subfolder counts as a network place. The program directory stays local while
        // its company database is shared.
        QVERIFY(QDir().mkpath(dir.file(QStringLiteral("share"))));
        dir.platform().networkPrefixes << dir.file(QStringLiteral("share"));
        company = dir.file(QStringLiteral("share/Jobs.mdb"));
        QVERIFY(QFile::copy(dir.file(QStringLiteral("Blank Jobs.mdb")), company));
        // The settings name the shared file, as the settings window stores them.
        QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
        // OpenLocalDatabase() opens the file this global names. The databases are closed again
        // below so that the first Main opens them itself.
        LocalDbPath = dir.file(QStringLiteral("Klokk.mdb"));
        QVERIFY(OpenLocalDatabase());
        AdminForm admin(dir.session);
        admin.load();
        admin.EnterpriseMDBText->setText(company);
        admin.unload();
        CloseDatabases();
    }

    int told = 0;
    for (const QString& start : starts) {
        // "root|ah" is the login root typing ah, while "root|" has an empty second part and
        // expects no question.
        const QString login = start.section(QLatin1Char('|'), 0, 0);
        const QString typed = start.section(QLatin1Char('|'), 1);
        dir.platform().login = login;
        dir.platform().messages.clear();
        bool asked = false;
        if (!typed.isEmpty()) {
            whenModal([&asked](QWidget*) { asked = true; });
            answerInitials(typed);
        }
        QCOMPARE(Main(dir.session), 0);
        QCOMPARE(asked, !typed.isEmpty());
        // Counted over all starts of the row, since the messages are cleared before each one.
        told += int(dir.platform().messages.filter(QStringLiteral("belong to another user")).size());
        // Every start of a login, typed initials or not, goes on as the user it was the first time.
        QVERIFY(MainWindow());
        QVERIFY(QFileInfo::exists(dir.file(UserName + QStringLiteral(".mdb"))));
        // Ends the run the way a user would, by unloading the window, so that the next start of
        // the loop has to open its files again.
        QVERIFY(MainWindow()->unload());
        ReleaseMainWindow();
        CloseDatabases();
    }
    QCOMPARE(UserName, initials);
    QCOMPARE(told, clashes);

    if (users.isEmpty())
        return;
    auto shared = db::Database::open(company, db::OpenMode::Shared);
    QVERIFY(shared);
    // Builds each row in the form of the expected list. A missing full name becomes an empty text,
    // as joining with NULL would make the whole value NULL, and the sorting makes the comparison
    // independent of the order of insertion.
    auto rows = shared->openQuery(QStringLiteral(
        "SELECT \"User\" || '|' || coalesce(\"FullName\", '') AS \"Row\" FROM \"Users\" ORDER BY \"User\""));
    QVERIFY(rows);
    QStringList found;
    for (bool more = rows->moveFirst(); more && !rows->eof(); more = rows->moveNext())
        found << rows->value(QStringLiteral("Row")).value_or(QVariant()).toString();
    QCOMPARE(found, users);
    // One inbox per user: nobody reads another's messages.
    for (const QString& row : users)
        QVERIFY(shared->tableExists(row.section(QLatin1Char('|'), 0, 0)));
}

// The local database is made from its template, so a start with neither of them cannot go on. The
// single message has to name the missing file.
void TestStartup::missingTemplateEndsWithAMessage()
{
    TestProgramDir dir;
    QVERIFY(QFile::remove(dir.file(QStringLiteral("blank Klokk.mdb"))));
    QCOMPARE(Main(dir.session), 1);
    QCOMPARE(dir.platform().messages.size(), 1);
    QVERIFY2(dir.platform().messages.first().contains(QStringLiteral("blank Klokk.mdb")),
             qPrintable(dir.platform().messages.first()));
    QVERIFY(!MainWindow());
}

void TestStartup::restoresStateFromNewestRecord_data()
{
    QTest::addColumn<QString>("newest"); // "none", "closed", "open"
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("klokkedIn");
    QTest::addColumn<QString>("currentJob");
    QTest::newRow("no record") << "none" << false << false << "";
    QTest::newRow("closed record") << "closed" << false << false << "P100 : Design";
    QTest::newRow("open record, remain in") << "open" << true << true << "P100 : Design";
}

// Puts at most one record into the database before the start and checks the state that the program
// derives from it: the current job comes from a closed record as well, but only an open one leaves
// the user klokked in.
void TestStartup::restoresStateFromNewestRecord()
{
    QFETCH(QString, newest);
    QFETCH(bool, asked);
    QFETCH(bool, klokkedIn);
    QFETCH(QString, currentJob);

    TestProgramDir dir;
    const QDateTime now = dir.platform().clock;
    QVERIFY(dir.copyTemplate(QStringLiteral("blank.mdb"), QStringLiteral("TESTER.mdb")));
    // Both records begin an hour before the platform's clock. The closed one ended ten minutes
    // ago; the open one gets an invalid out time.
    if (newest != QLatin1String("none"))
        QVERIFY(addRecord(dir.file(QStringLiteral("TESTER.mdb")), QStringLiteral("P100"), now.addSecs(-3600),
                          newest == QLatin1String("closed") ? now.addSecs(-600) : QDateTime()));
    bool questionShown = false;
    if (asked) {
        whenModal([&questionShown](QWidget* modal) {
            questionShown = modal->windowTitle() == QLatin1String("You are klokked IN!");
            for (QRadioButton* option : modal->findChildren<QRadioButton*>())
                if (option->text() == QLatin1String("Remain klokked in"))
                    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(5, option->height() / 2));
        });
    }

    QCOMPARE(Main(dir.session), 0);
    QVERIFY(MainWindow());
    QCOMPARE(questionShown, asked);
    QCOMPARE(dir.session.klokkState().klokkedIn, klokkedIn);
    QCOMPARE(dir.session.klokkState().currentJob, currentJob);
    QCOMPARE(MainWindow()->PersonalCombo->text(), currentJob);
    QVERIFY(dir.session.startupDone());
    QCOMPARE(QFileInfo(LocalDbPath).fileName(), QStringLiteral("Klokk.mdb"));
    QCOMPARE(RecordDbPath, dir.file(QStringLiteral("TESTER.mdb")));
    // The klokk-in time must be the one stored in the record, not the time of the start.
    if (newest == QLatin1String("open"))
        QCOMPARE(dir.session.klokkState().lastKlokkInTime, now.addSecs(-3600));
}

void TestStartup::forgottenKlokkOut_data()
{
    // Klokked in yesterday at 8:00; the program starts today at 8:00, the away question off.
    QTest::addColumn<int>("inputSecsAgo"); // the last input kept, before now; -1 for none
    QTest::addColumn<bool>("otherRecord"); // the input kept belongs to an earlier record
    QTest::addColumn<bool>("proposed");
    QTest::addColumn<QString>("note");
    // 14 h 18 min before 8:00 is 17:42 the day before. After such a gap that time is proposed for
    // the klokk-out.
    QTest::newRow("the night: last input 17:42 yesterday")
        << (14 * 3600 + 18 * 60) << false << true << "Last activity 17:42 yesterday";
    // Input at 7:50 is too recent to count as a forgotten klokk-out, so the current time stands in
    // the box.
    QTest::newRow("left for ten minutes") << 600 << false << false << "";
    QTest::newRow("nothing kept") << -1 << false << false << "";
    // The input is 14 hours old, long enough for a proposal, but it was kept for another record
    // and must be ignored.
    QTest::newRow("an earlier record's input") << (14 * 3600) << true << false << "";
}

void TestStartup::forgottenKlokkOut()
{
    QFETCH(int, inputSecsAgo);
    QFETCH(bool, otherRecord);
    QFETCH(bool, proposed);
    QFETCH(QString, note);
    TestProgramDir dir;
    // A fixed clock keeps "yesterday" and the expected texts the same on each run.
    dir.platform().clock = QDateTime(QDate(2026, 3, 3), QTime(8, 0));
    const QDateTime now = dir.platform().clock;
    const QDateTime in = now.addDays(-1);
    QVERIFY(dir.copyTemplate(QStringLiteral("blank.mdb"), QStringLiteral("TESTER.mdb")));
    QVERIFY(addRecord(dir.file(QStringLiteral("TESTER.mdb")), QStringLiteral("P100"), in, QDateTime()));
    // For -1 this is one second after now, but then it is neither stored nor expected.
    const QDateTime input = now.addSecs(-inputSecsAgo);
    if (inputSecsAgo >= 0) {
        QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
        auto local = db::Database::open(dir.file(QStringLiteral("Klokk.mdb")), db::OpenMode::Exclusive);
        QVERIFY(local);
        LastActivity activity;
        // The input is kept together with the klokk-in time of its record, which is how the start
        // can tell whose it is. The other record here began one day earlier.
        QVERIFY(activity.note(*local, otherRecord ? in.addSecs(-86400) : in, input));
    }
    QString box;
    QString shownNote;
    // The variables can be captured by reference because the window comes up inside Main, while
    // they still exist. Everything is read before OK is clicked, as the click closes the window.
    whenModal([&](QWidget* modal) {
        if (auto* text = modal->findChild<QLineEdit*>())
            box = text->text();
        for (QLabel* label : modal->findChildren<QLabel*>())
            if (label->text().startsWith(QLatin1String("Last activity")))
                shownNote = label->text();
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("OK"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    QCOMPARE(Main(dir.session), 0);
    // Without a proposal the box holds the current time, and the same value must later be found in
    // the record.
    const QDateTime expected = proposed ? input : now;
    QCOMPARE(box, tk::formatDateTime(expected));
    QCOMPARE(shownNote, note);
    // OK klokks out at the time in the box.
    QVERIFY(!dir.session.klokkState().klokkedIn);
    auto records = RecordDb->openQuery(QStringLiteral("SELECT \"KlokkOutTime\" FROM \"Klokk\""));
    QVERIFY(records && records->moveFirst());
    QCOMPARE(db::fromStoredDateTime(
                 records->value(QStringLiteral("KlokkOutTime")).value_or(QVariant()).toString()),
             expected);
}

// The modes are octal. New files do not inherit the template's mode: a shared file gets 0666 less
// the umask, so 022 gives 0644 and 007 gives 0660. The record database is 0600 throughout, and so
// is the local database on a network, where each user has one.
void TestStartup::createdFilesTakeTheUmask_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("templateMode");
    QTest::addColumn<QString>("localName");
    QTest::addColumn<int>("localMode");
    QTest::addColumn<int>("recordMode");
    QTest::addColumn<int>("companyMode");
    QTest::newRow("umask 022, templates 0666") << false << 022 << 0666 << "Klokk.mdb" << 0644 << 0600 << 0644;
    QTest::newRow("umask 077, templates 0644") << false << 077 << 0644 << "Klokk.mdb" << 0600 << 0600 << 0600;
    QTest::newRow("umask 002, templates 0600") << false << 002 << 0600 << "Klokk.mdb" << 0664 << 0600 << 0664;
    QTest::newRow("network, umask 022, templates 0666")
        << true << 022 << 0666 << "AB Klokk.mdb" << 0600 << 0600 << 0644;
    QTest::newRow("network, umask 007, templates 0444")
        << true << 007 << 0444 << "AB Klokk.mdb" << 0600 << 0600 << 0660;
}

void TestStartup::createdFilesTakeTheUmask()
{
    QFETCH(bool, network);
    QFETCH(int, mask);
    QFETCH(int, templateMode);
    QFETCH(QString, localName);
    QFETCH(int, localMode);
    QFETCH(int, recordMode);
    QFETCH(int, companyMode);

    TestProgramDir dir;
    if (network)
        dir.platform().networkPrefixes << dir.path();
    for (const char* name : {"blank Klokk.mdb", "blank.mdb", "Blank Jobs.mdb"})
        QCOMPARE(::chmod(QFile::encodeName(dir.file(QLatin1String(name))).constData(), mode_t(templateMode)),
                 0);
    // On a network the new company database knows no users, so the initials are asked for.
    if (network)
        answerInitials(QStringLiteral("ab"));
    // The umask belongs to the whole process. It is put back right after Main and before the
    // result is checked, since a failing check returns at once and would leave it changed for
    // later tests.
    const mode_t oldMask = ::umask(mode_t(mask));
    const int started = Main(dir.session);
    ::umask(oldMask);
    QCOMPARE(started, 0);

    const QString record = network ? QStringLiteral("AB.mdb") : QStringLiteral("TESTER.mdb");
    QCOMPARE(RecordDbPath, dir.file(record));
    // A journal takes the mode of its database file: one is made here by a write left open.
    QVERIFY(RecordDb->execute(QStringLiteral("BEGIN IMMEDIATE")));
    // SQLite creates the journal only when a transaction first changes something; beginning one is
    // not enough.
    QVERIFY(RecordDb->execute(QStringLiteral("DELETE FROM \"Klokk\"")));
    const QString journal = RecordDbPath + QStringLiteral("-journal");
    QVERIFY(QFileInfo::exists(journal));
    // Gives the permission bits without the file type, or -1 when the file cannot be examined,
    // which matches none of the expected modes.
    const auto modeOf = [](const QString& path) {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // Has to be read before the rollback, which undoes the deletion and finishes with the journal.
    const int journalMode = modeOf(journal);
    QVERIFY(RecordDb->execute(QStringLiteral("ROLLBACK")));

    // Compared as octal text so that a failure shows 644 and not the decimal 420.
    QCOMPARE(QString::number(modeOf(dir.file(localName)), 8), QString::number(localMode, 8));
    QCOMPARE(QString::number(modeOf(dir.file(record)), 8), QString::number(recordMode, 8));
    QCOMPARE(QString::number(journalMode, 8), QString::number(recordMode, 8));
    QCOMPARE(QString::number(modeOf(dir.file(QStringLiteral("Jobs.mdb"))), 8),
             QString::number(companyMode, 8));
    // No half-made copy is left beside the files.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".*.new")}, QDir::Hidden | QDir::Files),
             QStringList{});
}

// Only a file counts: a folder, an empty path and a path through folders that do not exist all
// give false.
void TestStartup::fileExists()
{
    TestProgramDir dir;
    QVERIFY(FileExists(dir.file(QStringLiteral("blank.mdb"))));
    QVERIFY(!FileExists(dir.file(QStringLiteral("nothing.mdb"))));
    QVERIFY(!FileExists(dir.path()));
    QVERIFY(!FileExists(QString()));
    QVERIFY(!FileExists(dir.file(QStringLiteral("no/such/dir/file"))));
}

// The years cover the Gregorian rule: 2024 is a leap year, 1900 and 2100 are not although
// divisible by 4, and 2000 is because 400 divides it. A month outside 1 to 12 gives 0 days.
void TestStartup::daysInMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::newRow("Jan") << 2026 << 1 << 31;
    QTest::newRow("Apr") << 2026 << 4 << 30;
    QTest::newRow("Feb 2024") << 2024 << 2 << 29;
    QTest::newRow("Feb 2026") << 2026 << 2 << 28;
    QTest::newRow("Feb 1900") << 1900 << 2 << 28;
    QTest::newRow("Feb 2000") << 2000 << 2 << 29;
    QTest::newRow("Feb 2100") << 2100 << 2 << 28;
    QTest::newRow("month 13") << 2001 << 13 << 0;
    QTest::newRow("month 0") << 2001 << 0 << 0;
}

void TestStartup::daysInMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QCOMPARE(DaysInMonth(year, month), days);
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
