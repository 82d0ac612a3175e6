#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

/**
 * A real network file system for tests and benchmarks: a private sshd on a free loopback port with
 * key-only login, and an sshfs mount of a folder it serves (type "fuse.sshfs" in the mount table).
 * Everything is set up by start() and torn down by the destructor.
 */
class SshfsMount
{
public:
    SshfsMount();
    ~SshfsMount();
    SshfsMount(const SshfsMount&) = delete;
    SshfsMount& operator=(const SshfsMount&) = delete;

    /** Whether this machine can mount FUSE file systems at all. */
    static bool fuseAvailable();

    /** Starts sshd and mounts its export; false with the reason when it cannot. */
    bool start(QString* error);
    /** Unmounts and stops sshd (also done by the destructor). */
    void stop();
    /** Ends the sshfs process serving the mount, as a network that goes away: the files stop answering. */
    void cutConnection();
    /** Kills the ssh session under the mount; sshfs sets up a new one at the next request. */
    bool dropSession();
    /** Unmounts lazily (files held open stay on the old mount) and mounts the export again. */
    bool remount(QString* error);

    QString mountPoint() const; ///< the mounted folder (on fuse.sshfs)
    QString exportDir() const;  ///< the same folder as the server sees it, on the local disk

private:
    bool run(const QString& program, const QStringList& arguments, QString* error, int timeoutMs = 20000);
    bool mountExport(QString* error);

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_sshd;
    std::unique_ptr<QProcess> m_sshfs;
    bool m_mounted = false;
    int m_port = 0;
    QString m_clientKey;
};
