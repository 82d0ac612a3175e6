#pragma once

#include "storage/database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <ctime>
#include <unistd.h>
#endif

namespace storagetest {

/** The build's template of that name ("blank.mdb", ...), copied into dir as `to`; the copy's path. */
inline QString copyTemplate(const QTemporaryDir& dir, const QString& templateName, const QString& to)
{
    const QString target = dir.filePath(to);
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(KLOKK_PROGRAM_DIR "/") + templateName, target))
        return {};
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

/** A digest of the file's bytes, to show that it was left as it was; empty when it cannot be read. */
inline QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

/** A new empty database file in dir, opened exclusively. */
inline std::unique_ptr<db::Database> createDatabase(const QTemporaryDir& dir, const QString& name,
                                                    db::OpenMode mode = db::OpenMode::Exclusive)
{
    const QString path = dir.filePath(name);
    QString error;
    if (!db::Database::create(path, &error)) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    auto database = db::Database::open(path, mode, false, &error);
    if (!database)
        qWarning("%s", qPrintable(error));
    return database;
}

/** The helper program, started on a file; `asNobody` runs it as an unprivileged user (when we are root). */
class Helper
{
public:
    void start(const QString& path, const QString& mode, const QString& access, const QString& action = {},
               bool asNobody = false)
    {
        QStringList args{path, mode, access};
        if (!action.isEmpty())
            args << action;
#ifdef Q_OS_UNIX
        if (asNobody) {
            m_process.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(3);
            });
        }
#else
        Q_UNUSED(asNobody);
#endif
        m_process.start(QStringLiteral(KLOKK_LOCK_HELPER), args);
    }
    /** The helper's first line: "opened" or "failed: ..." */
    QString firstLine(int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && timer.elapsed() < timeoutMs) {
            if (m_process.state() == QProcess::NotRunning && !m_process.canReadLine())
                break;
            m_process.waitForReadyRead(100);
        }
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    QString rest()
    {
        m_process.waitForFinished(10000);
        return QString::fromLocal8Bit(m_process.readAll()).trimmed();
    }
    void release()
    {
        m_process.write("\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }
    int exitCode() const
    {
        return m_process.exitCode();
    }
    ~Helper()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
    }

private:
    QProcess m_process;
};

/** The tests' time zone, one with summer time, whatever the machine's is. */
inline void useTestTimeZone()
{
    qputenv("TZ", "Europe/Copenhagen");
#ifdef Q_OS_UNIX
    ::tzset();
#endif
}

inline bool runningAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

} // namespace storagetest
