#pragma once
// One copy of the real program (board_peer) run by a test, driven by commands on its input.
#include "testenv.h"

#include "company/adminform.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "toolkit/textbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

inline constexpr int kWaitMs = 20000;

// One running program, its program directory of its own and its answers.
class Peer
{
public:
    Peer(const QString& login, const QString& companyPath, int pollSeconds = 1) : m_login(login)
    {
        const QDir dir(m_dir.path());
        const QDir build(TestProgramDir::buildProgramDir());
        for (const QString& file :
             {QStringLiteral("blank Klokk.mdb"), QStringLiteral("blank.mdb"),
              QStringLiteral("Blank Jobs.mdb"), QStringLiteral("In.ico"), QStringLiteral("Out.ico"),
              QStringLiteral("Alert.ico"), QStringLiteral("klokk")})
            QFile::copy(build.filePath(file), dir.filePath(file));
        QFile::copy(build.filePath(QStringLiteral("blank Klokk.mdb")),
                    dir.filePath(QStringLiteral("Klokk.mdb")));
        m_ok = storeSettings(dir.filePath(QStringLiteral("Klokk.mdb")), companyPath, pollSeconds);
    }

    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool ok() const { return m_ok; }

    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(KLOKK_BOARD_PEER), {m_dir.path(), m_login});
        return m_process.waitForStarted(10000) && readLine().startsWith(QLatin1String("ready"));
    }

    /** Sends a command and returns its answer. */
    QString command(const QString& line)
    {
        m_process.write(line.toUtf8() + '\n');
        return readLine();
    }

    /** Asks for the grid until it shows what wanted finds there; the last grid seen goes into seen. */
    bool waitForGrid(const std::function<bool(const QString&)>& wanted, QString* seen)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kWaitMs) {
            *seen = command(QStringLiteral("grid"));
            if (wanted(*seen))
                return true;
            QTest::qWait(200);
        }
        return false;
    }

    bool finish()
    {
        m_process.write("quit\n");
        return m_process.waitForFinished(20000) && m_process.exitCode() == 0;
    }

    QStringList messages() const { return m_messages; }
    QString dir() const { return m_dir.path(); }

private:
    QString readLine()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kWaitMs) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(QLatin1String("message:")))
                    m_messages << line;
                else
                    return line;
            }
            if (m_process.state() == QProcess::NotRunning)
                return QStringLiteral("<ended>");
            m_process.waitForReadyRead(200);
        }
        return QStringLiteral("<no answer>");
    }

    // The company file's place and the poll interval, stored as the settings window stores them.
    static bool storeSettings(const QString& localDb, const QString& companyPath, int pollSeconds)
    {
        ResetGlobals();
        LocalDbPath = FormDbPath = localDb;
        if (!OpenLocalDatabase())
            return false;
        {
            Session session;
            AdminForm admin(session);
            admin.load();
            admin.EnterpriseMDBText->setText(companyPath);
            admin.PollDelay->setText(QString::number(pollSeconds));
            admin.unload();
        }
        CloseDatabases();
        return true;
    }

    QString m_login;
    QTemporaryDir m_dir;
    QProcess m_process;
    bool m_ok = false;
    QStringList m_messages;
};

// The cell texts of the row of user in a grid answer: "initials#colour|text#colour".
inline QString RowIn(const QString& grid, const QString& user)
{
    for (const QString& row : grid.mid(5).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = row.trimmed();
        if (trimmed.startsWith(user + QLatin1Char('#')))
            return trimmed;
    }
    return QString();
}

/**
 * The end of a two-program run: ab klokks out and ends, cd's board shows it out, cd ends. An empty text when
 * all of it happened and neither program showed a message box; else what went wrong.
 */
inline QString EndInTurn(Peer& ab, Peer& cd)
{
    if (const QString answer = ab.command(QStringLiteral("out")); answer != QLatin1String("done out"))
        return QStringLiteral("ab answered out with ") + answer;
    if (!ab.finish())
        return QStringLiteral("ab did not end");
    QString grid;
    if (!cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").startsWith("AB#ff|"); }, &grid))
        return QStringLiteral("cd never showed ab out: ") + grid;
    if (!cd.finish())
        return QStringLiteral("cd did not end");
    if (const QStringList boxes = ab.messages() + cd.messages(); !boxes.isEmpty())
        return QStringLiteral("message boxes: ") + boxes.join(QStringLiteral(" / "));
    return QString();
}
