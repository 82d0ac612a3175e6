#include "app/mainsequence.h"

#include "company/settings.h"
#include "core/jobtext.h"
#include "core/lastactivity.h"
#include "core/session.h"
#include "klokk/awayquery.h"
#include "klokk/ioquery.h"
#include "klokk/klokkrecords.h"
#include "klokk/klokkservice.h"
#include "klokk/klokkwin.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "startup/translations.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/platform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

std::unique_ptr<KlokkWin> g_mainWindow;

// Names the directory the program file lies in, which is where it must run, and the way to start it there.
const char* const kCannotRun = QT_TRANSLATE_NOOP(
    "Main", "Cannot run the program!\nKlokkTime runs in its program directory, %1, which holds the program "
            "file \"%2\" and its blank databases. Start it from the menu entry \"KlokkTime\", or from a "
            "terminal in that directory.");

QString PerUserLocalDb()
{
    return AppFile(UserName + QStringLiteral(" Klokk.mdb"));
}

// A login name or looked-up name names files only when it is acceptable as initials.
bool UsableAsInitials(const QString& name)
{
    return !name.isEmpty() && ValidInitials(name);
}

// A record left open long after the user's last input (a machine switched off with the program running)
// is proposed to close at that input rather than now.
void ProposeForgottenKlokkOut(KlokkWin& win, const QDateTime& klokkIn, IOQuery& question)
{
    if (!LocalDb)
        return;
    const std::optional<QDateTime> input = LastActivity::of(*LocalDb, klokkIn);
    if (!input)
        return;
    const QDateTime now = tk::Platform::current().now();
    const int awayMinutes = win.session().settings().idleMinutesValue();
    const std::optional<QDateTime> at = LastActivity::forgottenKlokkOut(*input, now, awayMinutes);
    if (!at)
        return;
    question.KlokkOutProposal = ToTheSecond(*at);
    question.ActivityNote = IOQuery::tr("Last activity %1").arg(MomentText(*at, now));
}

// Restores the klokk state from the newest record; every step that fails is skipped.
void RestoreKlokkState(KlokkWin& win, KlokkRecords& records)
{
    const std::optional<KlokkRecord> newest = records.newest();
    if (!newest)
        return;
    Session& session = win.session();
    KlokkState state = session.klokkState();
    state.currentJob = newest->entry();
    session.setKlokkState(state);
    win.ShowCurrentJob();
    state.klokkedIn = false;
    if (newest->in.isValid())
        state.lastKlokkInTime = newest->in;
    session.setKlokkState(state);
    if (newest->open) {
        IOQuery question(win, records);
        ProposeForgottenKlokkOut(win, newest->in, question);
        question.load();
        question.showModal();
    }
}

} // namespace

bool FindProgramDirectory()
{
    const QString current = QDir::currentPath();
    const QString exe = tk::Platform::current().executableName();
    if (!exe.isEmpty() && FileExists(QDir(current).filePath(exe))) {
        AppDir = QDir::cleanPath(current);
        DevMode = false;
        return true;
    }
#ifdef Q_OS_WIN
    if (FileExists(QStringLiteral("c:\\winapp\\klokkplay\\klokk.exe"))) {
        AppDir = QStringLiteral("c:\\winapp\\klokk32");
        DevMode = true;
        return true;
    }
#endif
    return false;
}

bool ChooseLocalDatabase(Session& session, QString* error, bool* asked)
{
    LocalDbPath.clear();
    if (asked)
        *asked = false;
    if (session.appOnNetwork()) {
        // The company's Users table may turn a login name into initials (those typed at an earlier start
        // too), and tells when the login's own initials are another login's; so it is asked first.
        bool clash = false;
        const QString login = UserName;
        if (!UserName.isEmpty() && FileExists(AppFile(QStringLiteral("Jobs.mdb")))) {
            OpenCompanyDatabase(AppFile(QStringLiteral("Jobs.mdb")));
            if (IdentifyUser(&clash) && UsableAsInitials(UserName))
                LocalDbPath = PerUserLocalDb();
            else
                UserName = login;
        }
        if (LocalDbPath.isEmpty() && !clash && UsableAsInitials(UserName) && FileExists(PerUserLocalDb()))
            LocalDbPath = PerUserLocalDb();
        if (LocalDbPath.isEmpty()) {
            AskUserInitials(session, clash ? UserName : QString());
            LocalDbPath = PerUserLocalDb();
            if (asked)
                *asked = true;
        }
        if (!FileExists(LocalDbPath))
            return CopyTemplate(AppFile(QStringLiteral("blank Klokk.mdb")), LocalDbPath, error,
                                FileAccess::Owner);
        return true;
    }
    if (FileExists(AppFile(QStringLiteral("Klokk.mdb"))))
        LocalDbPath = AppFile(QStringLiteral("Klokk.mdb"));
    else if ((UserName.isEmpty() || ValidInitials(UserName)) && FileExists(PerUserLocalDb()))
        LocalDbPath = PerUserLocalDb();
    if (LocalDbPath.isEmpty()) {
        LocalDbPath = AppFile(QStringLiteral("Klokk.mdb"));
        if (!CopyTemplate(AppFile(QStringLiteral("blank Klokk.mdb")), LocalDbPath, error))
            return false;
        session.setNewLocalDatabase(true);
    }
    return true;
}

int Main(Session& session)
{
    tk::Platform& platform = tk::Platform::current();
    session.setStartupDone(false);
    // The catalogues lie beside the executable; the program directory is known only afterwards.
    const QString executableDir = QCoreApplication::applicationDirPath();
    ChooseLanguage();
    InstallTranslations({executableDir});
    if (!FindProgramDirectory()) {
        platform.messageBox(QCoreApplication::translate("Main", kCannotRun)
                                .arg(QDir::toNativeSeparators(executableDir), platform.executableName()),
                            tk::MessageIcon::Critical);
        return 1;
    }
    InstallTranslations({AppDir, executableDir});
    session.setNewLocalDatabase(false);
    session.setAppOnNetwork(IsNetworkDrive(AppDir));
    UserName = platform.loginName().trimmed().toUpper();
    // Initials name the user's record file, so a login like "first.last" keeps its letters and digits;
    // a login of which nothing usable remains is asked for initials once the settings are read.
    if (!session.appOnNetwork())
        UserName = LoginInitials(UserName);

    QString error;
    bool asked = false;
    if (!ChooseLocalDatabase(session, &error, &asked)) {
        platform.messageBox(error, tk::MessageIcon::Critical);
        return 1;
    }
    if (!OpenLocalDatabase())
        return 1;
    if (asked)
        StoreInitialsWindow(session);
    LocalJobs = LocalDb->openTable(QStringLiteral("Projects"), &error);
    if (!LocalJobs || !LocalJobs->setIndex(QStringLiteral("JobID"))) {
        platform.messageBox(CannotOpenText(LocalDbPath, LocalJobs ? LocalJobs->lastError() : error),
                            tk::MessageIcon::Critical);
        CloseDatabases();
        return 1;
    }

    g_mainWindow = std::make_unique<KlokkWin>(session);
    KlokkWin& win = *g_mainWindow;
    // A termination request or a logout closes as the window's close does, without asking.
    tk::watchEndRequests([](int unloadMode) {
        if (KlokkWin* main = MainWindow())
            main->EndWithoutQuestions(unloadMode);
    });
    win.load();
    win.show();
    win.refresh();

    session.setCurrentJob(QString(), QString(), QString());
    RestoreKlokkState(win, win.Records());

    win.FillMRUCombo();
    win.FillJobCombo();
    win.FillPersonalCombo();
    win.ShowCurrentJob();

    if (session.klokkedIn())
        win.Set_In();
    else
        win.Set_Out();
    session.setStartupDone(true);
    // Scripts and a second start reach the program on the session bus; without one it runs as before.
    auto* service = new KlokkService(win);
    if (!service->registerOn(QDBusConnection::sessionBus())) {
        // Skipped: no session bus, or another copy of the program serves it already.
    }
    win.Refresh_Enterprise();
    return 0;
}

KlokkWin* MainWindow()
{
    return g_mainWindow.get();
}

void ReleaseMainWindow()
{
    g_mainWindow.reset();
}
