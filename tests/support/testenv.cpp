/*
 * Builds the surroundings a test runs in: a scripted platform with its own clock, recorded texts
 * and queued answers, and a temporary program directory filled from the build. The fixture resets
 * the globals, installs the platform and makes its directory the current one; its destructor
 * resets them again and puts a plain platform and the old directory back. The open functions then
 * put databases of that directory into the program's globals, so the fixture has to exist first.
 */
#include "testenv.h"

#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/recordset.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <memory>

QDateTime ScriptedPlatform::now() const
{
    // clockReal wins when both flags are set. The timer starts at the first call, not when the
    // flag is set, so that call returns about clock itself.
    if (clockReal) {
        if (!m_realTime.isValid())
            m_realTime.start();
        return clock.addMSecs(m_realTime.elapsed());
    }
    if (!clockRuns)
        return clock;
    // The first call returns clock unchanged and the next one a second more: 9:00:00, then
    // 9:00:01. The count goes on when a test sets clock anew, so after these two calls a clock of
    // 10:00:00 gives 10:00:02.
    return clock.addSecs(m_ticks++);
}

bool ScriptedPlatform::isNetworkPath(const QString& path) const
{
    const QString abs = QDir::cleanPath(QDir(path).absolutePath());
    for (const QString& prefix : networkPrefixes) {
        const QString p = QDir::cleanPath(QDir(prefix).absolutePath());
        // The added slash keeps a prefix /net/a from matching /net/ab.
        if (abs == p || abs.startsWith(p + QLatin1Char('/')))
            return true;
    }
    return false;
}

void ScriptedPlatform::messageBox(const QString& text, tk::MessageIcon icon)
{
    // Recorded before onMessage runs, so the callback already finds its own text last in messages.
    messages << text;
    if (onMessage)
        onMessage(text);
    if (realBoxes)
        tk::Platform::messageBox(text, icon);
}

bool ScriptedPlatform::askYesNo(const QString& text)
{
    messages << text;
    if (onMessage)
        onMessage(text);
    if (yesNoAnswers.empty())
        return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

QString ScriptedPlatform::askSaveFileName(const QString& title, const QString&, const QString&)
{
    messages << title;
    if (saveFileAnswers.empty())
        return QString();
    const QString answer = saveFileAnswers.front();
    saveFileAnswers.pop_front();
    return answer;
}

QString TestProgramDir::buildProgramDir()
{
    return QStringLiteral(KLOKK_PROGRAM_DIR);
}

TestProgramDir::TestProgramDir()
{
    ResetGlobals();
    const QString src = buildProgramDir();
    for (const char* name : {"blank Klokk.mdb", "blank.mdb", "Blank Jobs.mdb", "In.ico", "Out.ico",
                             "Alert.ico", "klokk_da.qm", "qtbase_da.qm"})
        QFile::copy(src + QLatin1Char('/') + QLatin1String(name), file(QLatin1String(name)));
    // The program knows its directory by its own executable file there.
    QFile exe(file(QStringLiteral("klokk")));
    if (exe.open(QIODevice::WriteOnly))
        exe.close();
    auto platform = std::make_unique<ScriptedPlatform>();
    // The plain pointer is taken before the move hands the platform over; it is good only while
    // that platform stays installed.
    m_platform = platform.get();
    tk::Platform::install(std::move(platform));
    m_oldCurrent = QDir::currentPath();
    QDir::setCurrent(path());
    AppDir = path();
}

TestProgramDir::~TestProgramDir()
{
    ResetGlobals();
    // The test must leave the directory before m_dir, destroyed after this body, removes it.
    QDir::setCurrent(m_oldCurrent);
    tk::Platform::install(std::make_unique<tk::Platform>());
}

QString TestProgramDir::file(const QString& name) const
{
    return m_dir.path() + QLatin1Char('/') + name;
}

bool TestProgramDir::copyTemplate(const QString& templateName, const QString& to) const
{
    return QFile::copy(buildProgramDir() + QLatin1Char('/') + templateName, file(to));
}

namespace {

/** Opens dir's file name, copied from templateName first when missing, exclusively into target. */
bool openFromTemplate(const TestProgramDir& dir, const QString& templateName, const QString& name,
                      std::unique_ptr<db::Database>& target, QString* error)
{
    // A file already there is opened as it is, so a test can prepare or reopen one. The check is
    // needed because QFile::copy() does not overwrite and would fail.
    if (!QFile::exists(dir.file(name)) && !dir.copyTemplate(templateName, name)) {
        if (error)
            *error = QStringLiteral("cannot copy the template ") + templateName;
        return false;
    }
    target = db::Database::open(dir.file(name), db::OpenMode::Exclusive, false, error);
    return target != nullptr;
}

} // namespace

bool openLocalDatabase(const TestProgramDir& dir, const QString& name, QString* error)
{
    LocalDbPath = FormDbPath = dir.file(name);
    return openFromTemplate(dir, QStringLiteral("blank Klokk.mdb"), name, LocalDb, error);
}

bool openLocalAsStart(const TestProgramDir& dir)
{
    LocalDbPath = dir.file(QStringLiteral("Klokk.mdb"));
    if (!OpenLocalDatabase())
        return false;
    LocalJobs = LocalDb->openTable(QStringLiteral("Projects"));
    return LocalJobs && LocalJobs->setIndex(QStringLiteral("JobID"));
}

bool openRecordDatabase(const TestProgramDir& dir, const QString& name, QString* error)
{
    RecordDbPath = dir.file(name);
    return openFromTemplate(dir, QStringLiteral("blank.mdb"), name, RecordDb, error);
}

bool waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the time, so one that already holds gives true even with a
    // timeout of 0.
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void whenModal(const std::function<void(QWidget*)>& action, QWidget* except)
{
    auto* timer = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, action, except, started] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != except && modal->isVisible()) {
            // Stopped before the action, which may run an event loop of its own in which the timer
            // would fire again.
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (started->elapsed() > 10000) {
            // After 10 seconds without a window the timer gives up and the action does not run.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}
