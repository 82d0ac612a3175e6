/*
 * Tests the platform layer first on fixed text and then on the running machine. A mount table
 * written out as a string drives the path lookup, so those results do not depend on real mounts,
 * and a list of type names drives the network check. The last two tests use live objects: a
 * default platform compared with what the system reports, and a scripted one installed as the
 * current platform and then taken out again. That exchange changes state shared by the whole
 * process, so the earlier platform has to be put back.
 */
#include "testenv.h"

#include "storage/datetimes.h"
#include "toolkit/platform.h"
#include "toolkit/twips.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// Fields: id parent major:minor root mount-point options [optional...] - type source super-options
const char* const kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "25 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "30 22 8:2 / /home rw,relatime shared:2 master:7 - btrfs /dev/sda2 rw\n"
    "40 22 0:50 / /mnt/share rw,relatime shared:20 - nfs4 server:/export rw,vers=4.2\n"
    "41 22 0:51 / /mnt/my\\040share rw - cifs //server/share rw\n"
    "42 22 0:52 / /mnt/ssh rw,nosuid - fuse.sshfs user@host:/srv rw\n"
    "43 22 0:53 / /mnt/stack rw - nfs server:/a rw\n"
    "44 43 0:54 / /mnt/stack rw - tmpfs tmpfs rw\n"
    "45 30 0:55 / /home/user/cloud rw - fuse.rclone remote: rw\n"
    "46 22 0:56 /sub /srv/back\\134slash rw - 9p hostshare rw\n"
    "malformed line without enough fields\n";

} // namespace

/** The platform seam: mount table reading, network file system types, the default platform. */
class TestToolkitPlatform : public QObject
{
    Q_OBJECT

private slots:
    // Each row is looked up in the same table, which also holds the malformed last line, so the
    // reader must get past that line. The table's optional fields vary from none to two, as in
    // "shared:2 master:7", so the type cannot be found by counting fields from the left.
    void fileSystemTypeOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::newRow("root") << "/usr/bin/klokk"
                              << "ext4";
        QTest::newRow("the root itself") << "/"
                                         << "ext4";
        QTest::newRow("home") << "/home/user/Klokk.mdb"
                              << "btrfs";
        QTest::newRow("a mount point itself") << "/mnt/share"
                                              << "nfs4";
        QTest::newRow("below a network mount") << "/mnt/share/klokk/Jobs.mdb"
                                               << "nfs4";
        // "/mnt/shared" starts with the text "/mnt/share" but is not below it, so a match has to
        // end at a slash or at the end of the path. What remains is the root mount, ext4.
        QTest::newRow("a longer name is no child") << "/mnt/shared/Jobs.mdb"
                                                   << "ext4";
        // The table writes the blank as the octal escape \040, which must be decoded before the
        // comparison with the path.
        QTest::newRow("escaped blank") << "/mnt/my share/Jobs.mdb"
                                       << "cifs";
        // Guards against cutting the mount point at its escape: "/mnt/my" would then match and
        // give cifs.
        QTest::newRow("escaped blank, other name") << "/mnt/my/Jobs.mdb"
                                                   << "ext4";
        QTest::newRow("sshfs") << "/mnt/ssh/x"
                               << "fuse.sshfs";
        // Two table lines have the mount point /mnt/stack, nfs and then tmpfs. At equal length the
        // later line decides.
        QTest::newRow("the later mount covers the earlier") << "/mnt/stack/x"
                                                            << "tmpfs";
        // The mounts /, /home and /home/user/cloud all contain this path, and the longest gives
        // the type.
        QTest::newRow("longest mount point wins") << "/home/user/cloud/Jobs.mdb"
                                                  << "fuse.rclone";
        // The octal escape \134 stands for one backslash, written doubled in the C++ literal.
        QTest::newRow("escaped backslash") << "/srv/back\\slash/x"
                                           << "9p";
        // The path cleans to /mnt/share/x. Compared as it stands, it would match /home and give
        // btrfs.
        QTest::newRow("unclean path") << "/home/user/../../mnt/share//x"
                                      << "nfs4";
    }

    void fileSystemTypeOfPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QCOMPARE(tk::fileSystemTypeOf(path, QString::fromLatin1(kMountInfo)), type);
    }

    void emptyMountTableKnowsNothing()
    {
        // Without any line not even the root has a type, so the result is empty and no default is
        // made up.
        QCOMPARE(tk::fileSystemTypeOf(QStringLiteral("/x"), QString()), QString());
    }

    void networkFileSystemTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("network");
        // "NFS" is in the list because the check must ignore case.
        for (const char* t : {"nfs", "nfs4", "NFS", "cifs", "smb3", "smbfs", "ceph", "glusterfs", "afs", "9p",
                              "fuse.sshfs", "fuse.rclone", "davfs", "fuse.glusterfs", "lustre"})
            QTest::newRow(t) << QString::fromLatin1(t) << true;
        // "fuse.portal" shows that the fuse prefix alone does not make a type a network one; the
        // part after the dot counts.
        for (const char* t :
             {"ext4", "btrfs", "xfs", "tmpfs", "overlay", "proc", "vfat", "fuse.portal", "squashfs", ""})
            QTest::newRow(*t ? t : "empty") << QString::fromLatin1(t) << false;
    }

    void networkFileSystemTypes()
    {
        QFETCH(QString, type);
        QFETCH(bool, network);
        QCOMPARE(tk::isNetworkFileSystemType(type), network);
    }

    void defaultPlatformAsksTheMachine()
    {
        tk::Platform platform;
        QTemporaryDir dir;
        QVERIFY(!platform.isNetworkPath(dir.path()));
        // Neither the file nor its directories exist, yet the path must still get an answer.
        QVERIFY(!platform.isNetworkPath(dir.filePath(QStringLiteral("not/yet/there.mdb"))));
        // The id command gives the login name from a source independent of the platform class.
        QProcess id;
        id.start(QStringLiteral("id"), {QStringLiteral("-un")});
        QVERIFY(id.waitForFinished());
        QCOMPARE(platform.loginName(), QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed());
        // This ties the test to the name of its own binary: renaming the build target means
        // changing this string.
        QCOMPARE(platform.executableName(), QStringLiteral("test_toolkit_platform"));
        const QSize px = QGuiApplication::primaryScreen()->size();
        // The factor is 15 twips for each pixel, so a screen of 1920 x 1080 gives 28800 x 16200.
        QCOMPARE(platform.screenSizeTwips(), QSize(px.width() * 15, px.height() * 15));
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = platform.now();
        // Clock readings before and after bracket the result, so no tolerance is needed.
        QVERIFY(now >= before && now <= QDateTime::currentDateTime());
        QCOMPARE(tk::Platform::programTitle(), QStringLiteral("Klokk"));
    }

    void installedPlatformIsCurrentAndDrivesTheStorageClock()
    {
        auto scripted = std::make_unique<ScriptedPlatform>();
        // install() takes over the unique_ptr, so this plain pointer is kept to set the clock and
        // compare addresses afterwards.
        ScriptedPlatform* p = scripted.get();
        p->clock = QDateTime(QDate(2025, 12, 24), QTime(15, 0));
        // install() returns the platform it replaces. It must be held, since it is put back below.
        std::unique_ptr<tk::Platform> old = tk::Platform::install(std::move(scripted));
        QCOMPARE(&tk::Platform::current(), p);
        // The storage code's clock follows the installed platform, here a fixed afternoon in 2025.
        QCOMPARE(db::currentDateTime(), p->clock);
        std::unique_ptr<tk::Platform> back = tk::Platform::install(std::move(old));
        // The second exchange hands the scripted platform back, and "back" keeps it alive while p
        // is still compared.
        QCOMPARE(back.get(), p);
        QVERIFY(&tk::Platform::current() != p);
        // The two readings are taken one after the other, so a few seconds are allowed; the
        // scripted date would be far outside.
        QVERIFY(qAbs(db::currentDateTime().secsTo(QDateTime::currentDateTime())) < 5);
    }
};

QTEST_MAIN(TestToolkitPlatform)
#include "test_platform.moc"
