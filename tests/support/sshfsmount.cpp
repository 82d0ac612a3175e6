/*
 * Runs a private sshd on loopback and mounts one of its folders through sshfs, all inside one
 * temporary directory. start() makes the folders, keys and configuration, waits until the port
 * answers and then calls mountExport(), which remount() uses again with the same server, port and
 * key. Both servers stay in the foreground as child processes, so the polling loops can see them
 * exit and report their output. stop() goes backwards: the mount first, then sshfs, then sshd.
 */
#include "sshfsmount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port nobody listens on now.
int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose an unused port, and getsockname() reads back which one it was.
    // The socket is closed before returning, so that sshd can bind the number itself.
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    int port = -1;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool Listening(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(s);
    return ok;
}

bool MountedSshfs(const QString& mountPoint)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The blanks on both sides make the path match as a whole field: when looking for /tmp/x/mnt,
    // a line with /tmp/x/mnt2 does not count.
    const QByteArray needle = QByteArray(" ") + QFile::encodeName(mountPoint) + " ";
    for (const QByteArray& line : table.readAll().split('\n')) {
        if (line.contains(needle) && line.contains(" - fuse.sshfs "))
            return true;
    }
    return false;
}

} // namespace

SshfsMount::SshfsMount() = default;

SshfsMount::~SshfsMount()
{
    // This has to run before the members go: m_dir removes its folder when it is destroyed, and
    // with the mount still up the removal would reach through mnt into the served files.
    stop();
}

bool SshfsMount::fuseAvailable()
{
    // Opening the device tells more than its existence would: the node may be there and still
    // refuse this process, as in a container.
    const int fd = ::open("/dev/fuse", O_RDWR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString SshfsMount::mountPoint() const
{
    return m_dir.filePath(QStringLiteral("mnt"));
}

QString SshfsMount::exportDir() const
{
    return m_dir.filePath(QStringLiteral("export"));
}

// Succeeds only when the program ends in time, normally and with exit code 0. One that cannot be
// started fails too, as waitForFinished() then returns false.
bool SshfsMount::run(const QString& program, const QStringList& arguments, QString* error, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 failed: %2 %3")
                         .arg(program, process.errorString(), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool SshfsMount::start(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir dir(m_dir.path());
    dir.mkpath(QStringLiteral("export"));
    dir.mkpath(QStringLiteral("mnt"));
    const QString hostKey = dir.filePath(QStringLiteral("host_key"));
    const QString clientKey = dir.filePath(QStringLiteral("client_key"));
    for (const QString& key : {hostKey, clientKey}) {
        if (!run(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                  QString(), QStringLiteral("-f"), key},
                 error))
            return false;
    }
    const QString authorized = dir.filePath(QStringLiteral("authorized_keys"));
    QFile::copy(clientKey + QStringLiteral(".pub"), authorized);

    const int port = FreePort();
    const QString config = dir.filePath(QStringLiteral("sshd_config"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1").arg(config);
        return false;
    }
    // The first arg() fills %1, and the call with three values then fills %2 to %4 in one pass, so
    // a percent sign in a path is not taken for another place to fill. StrictModes is off because
    // sshd would otherwise check the permissions of the key file and the folders above it.
    file.write(QStringLiteral(
                   "Port %1\nListenAddress 127.0.0.1\nHostKey %2\nAuthorizedKeysFile %3\nPidFile %4\n"
                   "PasswordAuthentication no\nKbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
                   "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\n"
                   "Subsystem sftp internal-sftp\n")
                   .arg(port)
                   .arg(hostKey, authorized, dir.filePath(QStringLiteral("sshd.pid")))
                   .toLocal8Bit());
    file.close();
    // sshd insists on its privilege separation folder, which only a booted system has made.
    QDir().mkpath(QStringLiteral("/run/sshd"));

    m_sshd = std::make_unique<QProcess>();
    m_sshd->setProcessChannelMode(QProcess::MergedChannels);
    m_sshd->start(QStringLiteral("/usr/sbin/sshd"),
                  {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), config});
    if (!m_sshd->waitForStarted(10000)) {
        *error = QStringLiteral("sshd does not start: %1").arg(m_sshd->errorString());
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // A started process is not yet a listening one. The loop ends early when sshd exits, and
    // otherwise gives up after 10 seconds.
    while (!Listening(port)) {
        if (m_sshd->state() == QProcess::NotRunning || waited.elapsed() > 10000) {
            *error =
                QStringLiteral("sshd does not listen: %1").arg(QString::fromLocal8Bit(m_sshd->readAll()));
            return false;
        }
        QThread::msleep(20);
    }

    m_port = port;
    m_clientKey = clientKey;
    return mountExport(error);
}

bool SshfsMount::mountExport(QString* error)
{
    // reconnect: a session that drops is set up again at the next request, as a share's client does.
    const QString options =
        QStringLiteral("IdentityFile=%1,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,"
                       "BatchMode=yes,allow_other,reconnect")
            .arg(m_clientKey);
    // In the foreground, so that this object knows the process that serves the mount.
    m_sshfs = std::make_unique<QProcess>();
    m_sshfs->setProcessChannelMode(QProcess::MergedChannels);
    m_sshfs->start(QStringLiteral("sshfs"),
                   {QStringLiteral("-f"), QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-o"),
                    options, QStringLiteral("root@127.0.0.1:") + exportDir(), mountPoint()});
    QElapsedTimer waited;
    waited.start();
    // With -f sshfs does not return once it has mounted, so the mount table has to tell when it is
    // ready. An exit before that, or 20 seconds without a mount, is a failure.
    while (!MountedSshfs(mountPoint())) {
        if (m_sshfs->state() == QProcess::NotRunning || waited.elapsed() > 20000) {
            *error = QStringLiteral("sshfs does not mount %1: %2")
                         .arg(mountPoint(), QString::fromLocal8Bit(m_sshfs->readAll()));
            return false;
        }
        QThread::msleep(20);
    }
    // Set only now, so that stop() does not try to unmount after a failed attempt.
    m_mounted = true;
    return true;
}

bool SshfsMount::dropSession()
{
    if (!m_sshfs || m_sshfs->state() == QProcess::NotRunning)
        return false;
    // sshfs starts its ssh detached from itself: it is known by this mount's own key on its command line.
    const QByteArray key = QFile::encodeName(m_clientKey);
    bool killed = false;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int id = entry.toInt(&number);
        if (!number)
            continue;
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(id));
        if (!command.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = command.readAll().split('\0');
        // sshfs carries the same key on its own command line, so the key alone is not enough:
        // "sshfs" neither equals "ssh" nor ends in "/ssh" and is spared.
        const bool ssh = !arguments.isEmpty() && (arguments[0] == "ssh" || arguments[0].endsWith("/ssh"));
        bool ours = false;
        for (const QByteArray& argument : arguments)
            ours = ours || argument.contains(key);
        if (ssh && ours && ::kill(id, SIGKILL) == 0)
            killed = true;
    }
    return killed;
}

bool SshfsMount::remount(QString* error)
{
    // The lazy unmount takes the old entry out of the mount table at once, even with files open,
    // so the poll in mountExport() cannot mistake the old mount for the new one. When it fails,
    // the old sshfs is left running.
    if (!run(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint()},
             error))
        return false;
    m_mounted = false;
    if (m_sshfs && m_sshfs->state() != QProcess::NotRunning) {
        m_sshfs->terminate();
        if (!m_sshfs->waitForFinished(5000))
            m_sshfs->kill();
        m_sshfs->waitForFinished(5000);
    }
    return mountExport(error);
}

void SshfsMount::cutConnection()
{
    if (m_sshfs && m_sshfs->state() != QProcess::NotRunning) {
        // A kill gives sshfs no chance to unmount, so the dead mount stays in the table. m_mounted
        // stays true as well, and stop() or remount() still detaches it.
        m_sshfs->kill();
        m_sshfs->waitForFinished(5000);
    }
}

void SshfsMount::stop()
{
    if (m_mounted) {
        // A plain unmount fails while something on the mount is in use; the lazy one then detaches
        // it anyway.
        if (!run(QStringLiteral("fusermount3"), {QStringLiteral("-u"), mountPoint()}, nullptr))
            run(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint()},
                nullptr);
        m_mounted = false;
    }
    if (m_sshfs && m_sshfs->state() != QProcess::NotRunning) {
        m_sshfs->terminate();
        if (!m_sshfs->waitForFinished(5000))
            m_sshfs->kill();
        m_sshfs->waitForFinished(5000);
    }
    m_sshfs.reset();
    if (m_sshd && m_sshd->state() != QProcess::NotRunning) {
        m_sshd->terminate();
        if (!m_sshd->waitForFinished(5000))
            m_sshd->kill();
        m_sshd->waitForFinished(5000);
    }
    m_sshd.reset();
}
