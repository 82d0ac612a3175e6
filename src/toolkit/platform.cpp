/*
 * Answers what the program asks of the machine and the user through one replaceable Platform
 * object. current() creates the default one on first use and install() swaps it; both make sure
 * that the storage layer's clock reads from it. On systems other than Windows the network check
 * climbs to an existing path, finds the mount holding it in the mount table and looks its type up
 * in a fixed set. The message boxes take the form layer's dialog owner as their parent.
 */
#include "toolkit/platform.h"

#include "storage/datetimes.h"
#include "toolkit/form.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSet>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace tk {

namespace {

// Being local to the function, the pointer is built on the first call, so the order in which
// static objects are initialized does not matter.
std::unique_ptr<Platform>& slot()
{
    static std::unique_ptr<Platform> platform;
    return platform;
}

// The storage layer's "now" (the week of the record view) is the platform's.
void hookStorageClock()
{
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // The platform is looked up at each call rather than captured, so hooking once is enough
        // even when install() replaces it later.
        db::setClock([] { return Platform::current().now(); });
    }
}

QWidget* dialogParent()
{
    return Form::dialogOwner();
}

// Only closing the main window ends the program; a box never does, whatever else is open.
void keepProgramOnClose(QWidget* box)
{
    box->setAttribute(Qt::WA_QuitOnClose, false);
}

// Mount table fields escape blanks, tabs, new lines and backslashes as \ooo.
QString unescapeMountField(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // The escape needs three characters after the backslash. In "a\040b" the digits 040 are
        // octal for 32, a blank, giving "a b"; i moves by 3 here and by 1 in the loop header.
        // Anything that is not a valid octal number is kept as it stands.
        if (field.at(i) == QLatin1Char('\\') && i + 3 < field.size()) {
            const QString oct = field.mid(i + 1, 3);
            bool ok = false;
            const int code = oct.toInt(&ok, 8);
            if (ok && oct.size() == 3) {
                out += QChar(char16_t(code));
                i += 3;
                continue;
            }
        }
        out += field.at(i);
    }
    return out;
}

// The added slash keeps "/mnt/data2" from counting as inside "/mnt/data". The root needs its own
// case, since appending a slash to it would give "//", which no clean path starts with.
bool holds(const QString& mountPoint, const QString& path)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

Platform::~Platform() = default;

QDateTime Platform::now() const
{
    return QDateTime::currentDateTime();
}

QString Platform::loginName() const
{
#ifdef Q_OS_WIN
    wchar_t buffer[257];
    DWORD size = 257;
    // On success size counts the terminating null as well, which must not become part of the name.
    if (GetUserNameW(buffer, &size) && size > 0)
        return QString::fromWCharArray(buffer, int(size) - 1);
    return QString();
#else
    // The name comes from the account database by effective user id, so changing an environment
    // variable such as USER does not alter it.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString();
#endif
}

bool Platform::isNetworkPath(const QString& path) const
{
#ifdef Q_OS_WIN
    const QString abs = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Two leading backslashes mark a share path, which has no drive letter to ask about.
    if (abs.startsWith(QLatin1String("\\\\")))
        return true;
    // The drive query wants the root with its trailing backslash, such as "C:\", which is the
    // first three characters.
    const QString root = abs.left(3);
    return GetDriveTypeW(reinterpret_cast<const wchar_t*>(root.utf16())) == DRIVE_REMOTE;
#else
    // The path itself may not exist yet: its nearest existing parent decides.
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QString probe = info.absoluteFilePath();
    while (!QFileInfo::exists(probe) && probe != QLatin1String("/"))
        probe = QFileInfo(probe).absolutePath();
    // Resolving symbolic links makes a local link to a network folder count by its target. The
    // result is empty if the path cannot be resolved, and then the unresolved path is used below.
    const QString canonical = QFileInfo(probe).canonicalFilePath();
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    // Without a readable mount table the path counts as local.
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(mounts.readAll());
    return isNetworkFileSystemType(fileSystemTypeOf(canonical.isEmpty() ? probe : canonical, text));
#endif
}

QSize Platform::screenSizeTwips() const
{
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    // With no application object or no screen, 1024 by 768 pixels at 15 twips each are assumed,
    // giving 15360 by 11520 twips.
    if (!screen)
        return QSize(1024 * 15, 768 * 15);
    const QSize px = screen->size();
    const double t = twipsPerPixel();
    return QSize(int(px.width() * t), int(px.height() * t));
}

QRect Platform::availableScreenTwips() const
{
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    // The fallback has nothing to subtract panels from, so it is the whole assumed screen at the
    // origin.
    if (!screen)
        return QRect(QPoint(), screenSizeTwips());
    const QRect px = screen->availableGeometry();
    const double t = twipsPerPixel();
    return QRect(int(px.x() * t), int(px.y() * t), int(px.width() * t), int(px.height() * t));
}

QString Platform::messagesLocale() const
{
    // An empty variable counts as unset, as the C library takes it.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // With LC_ALL set but empty, LC_MESSAGES unset and LANG at "de_DE.UTF-8", the loop passes
        // the first two and returns the last.
        QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QString Platform::executableName() const
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void Platform::messageBox(const QString& text, MessageIcon icon)
{
    QMessageBox::Icon i = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::Information:
        i = QMessageBox::Information;
        break;
    case MessageIcon::Warning:
        i = QMessageBox::Warning;
        break;
    case MessageIcon::Critical:
        i = QMessageBox::Critical;
        break;
    case MessageIcon::Question:
        i = QMessageBox::Question;
        break;
    case MessageIcon::None:
        break;
    }
    QMessageBox box(i, programTitle(), text, QMessageBox::Ok, dialogParent());
    keepProgramOnClose(&box);
    box.exec();
}

bool Platform::askYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::Question, programTitle(), text, QMessageBox::Yes | QMessageBox::No,
                    dialogParent());
    keepProgramOnClose(&box);
    // Enter answers Yes, while Escape or closing the box yields No, the only button with a
    // negative role.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString Platform::askSaveFileName(const QString& title, const QString& filter, const QString& proposed)
{
    return QFileDialog::getSaveFileName(dialogParent(), title, proposed, filter);
}

// The reference stays valid only as long as the object does: after install() the old platform
// belongs to the caller of install(), so the reference should be fetched anew rather than kept.
Platform& Platform::current()
{
    std::unique_ptr<Platform>& p = slot();
    if (!p) {
        p = std::make_unique<Platform>();
        hookStorageClock();
    }
    return *p;
}

std::unique_ptr<Platform> Platform::install(std::unique_ptr<Platform> platform)
{
    // The old platform is moved out before the slot is overwritten, so it survives and goes to the
    // caller, who destroys it by dropping the result. Installing a null pointer leaves the slot
    // empty, and the next current() creates the default again.
    std::unique_ptr<Platform> old = std::move(slot());
    slot() = std::move(platform);
    hookStorageClock();
    return old;
}

QString Platform::programTitle()
{
    return QStringLiteral("Klokk");
}

bool isNetworkFileSystemType(const QString& type)
{
    static const QSet<QString> network = {
        QStringLiteral("nfs"),
        QStringLiteral("nfs4"),
        QStringLiteral("cifs"),
        QStringLiteral("smb3"),
        QStringLiteral("smbfs"),
        QStringLiteral("smb"),
        QStringLiteral("ncpfs"),
        QStringLiteral("ncp"),
        QStringLiteral("ceph"),
        QStringLiteral("glusterfs"),
        QStringLiteral("afs"),
        QStringLiteral("openafs"),
        QStringLiteral("9p"),
        QStringLiteral("coda"),
        QStringLiteral("davfs"),
        QStringLiteral("lustre"),
        QStringLiteral("gpfs"),
        QStringLiteral("beegfs"),
        QStringLiteral("orangefs"),
        QStringLiteral("pvfs2"),
        QStringLiteral("ocfs2"),
        QStringLiteral("gfs2"),
        QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.davfs"),
        QStringLiteral("fuse.glusterfs"),
        QStringLiteral("fuse.ceph"),
        QStringLiteral("fuse.cephfs"),
        QStringLiteral("fuse.s3fs"),
        QStringLiteral("fuse.gcsfuse"),
        QStringLiteral("fuse.smbnetfs"),
        QStringLiteral("fuse.curlftpfs"),
        QStringLiteral("fuse.lizardfs"),
        QStringLiteral("fuse.moosefs"),
        QStringLiteral("fuse.mfs"),
        QStringLiteral("fuse.juicefs"),
        QStringLiteral("fuse.seaweedfs"),
        QStringLiteral("fuse.beegfs"),
        QStringLiteral("fuse.onedriver"),
        QStringLiteral("sshfs"),
        QStringLiteral("rclone"),
        QStringLiteral("vboxsf"),
        QStringLiteral("virtiofs"),
        QStringLiteral("vmhgfs"),
        QStringLiteral("fuse.vmhgfs-fuse"),
    };
    const QString t = type.trimmed().toLower();
    // Apart from the nfs prefix the match is exact, ignoring case and outer blanks, so each
    // "fuse." type has to be listed by its full name; one that is not listed counts as local.
    return network.contains(t) || t.startsWith(QLatin1String("nfs"));
}

// Returns a null string when no line of the table holds the path.
QString fileSystemTypeOf(const QString& path, const QString& mountInfoText)
{
    const QString p = QDir::cleanPath(path);
    QString bestType;
    // Starting below zero lets the first matching mount win whatever its length. For "/mnt/x/f"
    // the root scores 1 and "/mnt/x" scores 6, so the latter's type is returned.
    int bestLength = -1;
    const QStringList lines = mountInfoText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 7)
            continue;
        // The number of optional fields varies, so the type is found from the lone dash, searched
        // from index 6 to skip the fixed fields. In "36 35 0:45 / /mnt/x rw shared:1 - nfs4 srv:/x
        // rw" the dash is field 7 and the type field 8.
        const int dash = int(fields.indexOf(QStringLiteral("-"), 6));
        if (dash < 0 || dash + 1 >= fields.size())
            continue;
        const QString mountPoint = QDir::cleanPath(unescapeMountField(fields.at(4)));
        if (!holds(mountPoint, p))
            continue;
        // The longest mount point holding the path wins; of equal ones the later mount is on top.
        if (mountPoint.size() >= bestLength) {
            bestLength = int(mountPoint.size());
            bestType = unescapeMountField(fields.at(dash + 1));
        }
    }
    return bestType;
}

void doEvents()
{
    QCoreApplication::sendPostedEvents();
    // User input is handled too, so event handlers can run inside this call and callers must
    // expect their state to have changed on return. It does not wait for new events once none are
    // pending.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace tk
