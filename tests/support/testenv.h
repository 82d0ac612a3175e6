#pragma once

#include "core/session.h"
#include "toolkit/platform.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>

/**
 * The platform as a test scripts it: a settable clock, login name, network paths and screen size,
 * and message boxes and questions answered from queues while every text shown is recorded.
 */
class ScriptedPlatform : public tk::Platform
{
public:
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0));
    bool clockRuns = false; ///< when true each now() adds one second, so times differ
    bool clockReal = false; ///< when true the clock goes on from clock as real time passes
    QString login = QStringLiteral("tester");
    QStringList networkPrefixes; ///< paths beginning with one of these lie on a network
    QSize screen = QSize(1280 * 15, 1024 * 15);
    QRect available; ///< the part of the screen windows may take; empty: the whole screen
    QString executable = QStringLiteral("klokk");
    QString locale = QStringLiteral("C.UTF-8"); ///< the user's locale, as LC_ALL, LC_MESSAGES or LANG give it
    std::optional<qint64> idleMs;               ///< the desktop's idle time; none: the desktop does not tell
    bool realIdle = false; ///< read the real desktop's idle time instead (runs under Xvfb)

    QStringList messages;          ///< every message box and question text, in order
    std::deque<bool> yesNoAnswers; ///< answers for askYesNo; an empty queue answers No
    std::deque<QString> saveFileAnswers;
    /** Shows the real message boxes (still recording their texts), for what a box itself does. */
    bool realBoxes = false;
    /** Runs inside each message box, as if the user looked at it (may be empty). */
    std::function<void(const QString&)> onMessage;

    QDateTime now() const override;
    QString loginName() const override { return login; }
    bool isNetworkPath(const QString& path) const override;
    QSize screenSizeTwips() const override { return screen; }
    QRect availableScreenTwips() const override
    {
        return available.isEmpty() ? QRect(QPoint(), screen) : available;
    }
    QString executableName() const override { return executable; }
    QString messagesLocale() const override { return locale; }
    std::optional<qint64> idleMilliseconds() override
    {
        return realIdle ? tk::Platform::idleMilliseconds() : idleMs;
    }
    void messageBox(const QString& text, tk::MessageIcon icon) override;
    bool askYesNo(const QString& text) override;
    QString askSaveFileName(const QString& title, const QString& filter, const QString& proposed) override;

private:
    mutable int m_ticks = 0;
    mutable QElapsedTimer m_realTime;
};

/**
 * A fresh program directory for one test: the three templates and the icons of the build are copied
 * into a temporary directory, the program-wide state is reset, AppDir points there, a fresh Session is
 * made and a ScriptedPlatform is installed. Everything dies with the fixture.
 */
class TestProgramDir
{
public:
    TestProgramDir();
    ~TestProgramDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const; ///< path of a file in the directory
    ScriptedPlatform& platform() { return *m_platform; }
    /** The run of the program the test's windows show, fresh for each fixture. */
    Session session;
    /** Copies a template of the build ("blank Klokk.mdb", ...) to a file of this directory. */
    bool copyTemplate(const QString& templateName, const QString& to) const;
    /** The build's program directory, where the templates and icons are made. */
    static QString buildProgramDir();

private:
    QTemporaryDir m_dir;
    ScriptedPlatform* m_platform;
    QString m_oldCurrent;
};

/**
 * Opens the local database name of dir (made from "blank Klokk.mdb" when missing) exclusively into
 * LocalDb, as the program does, with LocalDbPath and FormDbPath pointing at it; false when it cannot.
 */
bool openLocalDatabase(const TestProgramDir& dir, const QString& name = QStringLiteral("Klokk.mdb"),
                       QString* error = nullptr);
/**
 * Opens dir's "Klokk.mdb" the way the start does (OpenLocalDatabase, with the language of the platform's
 * locale) and its Projects table into LocalJobs; false when either fails.
 */
bool openLocalAsStart(const TestProgramDir& dir);
/** Opens the record database name of dir (made from "blank.mdb" when missing) exclusively into RecordDb. */
bool openRecordDatabase(const TestProgramDir& dir, const QString& name, QString* error = nullptr);

/** Changes the settings in force of session as change says. */
inline void ChangeSettings(Session& session, const std::function<void(Settings&)>& change)
{
    Settings settings = session.settings();
    change(settings);
    session.setSettings(settings);
}

/** Changes the klokk state of session as change says. */
inline void ChangeKlokkState(Session& session, const std::function<void(KlokkState&)>& change)
{
    KlokkState state = session.klokkState();
    change(state);
    session.setKlokkState(state);
}

/** Puts session back as a new run of the program finds it: default settings, no tips, no period. */
inline void StartAfresh(Session& session)
{
    session.setSettings(Settings());
    session.setTipsShown(false);
    session.setReportPeriod(ReportPeriod());
    session.setKlokkState(KlokkState());
    session.setStartupDone(false);
    session.setAppOnNetwork(false);
    session.setNewLocalDatabase(false);
}

/** Waits (processing events) until cond() holds or the time runs out; true when it holds. */
bool waitFor(const std::function<bool()>& cond, int timeoutMs = 5000);
/**
 * Answers the next modal window from a timer: polls QApplication::activeModalWidget() and, once one
 * other than `except` is up, runs action with it. Returns at once; the action runs later.
 */
void whenModal(const std::function<void(class QWidget*)>& action, class QWidget* except = nullptr);
