#include "company/settings.h"

#include "company/adminform.h"
#include "company/userform.h"
#include "core/session.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "storage/serverconnection.h"
#include "toolkit/checkbox.h"
#include "toolkit/label.h"
#include "toolkit/platform.h"
#include "toolkit/textbox.h"
#include "toolkit/timer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

const QString kProjects = QStringLiteral("Projects");
const QString kUsers = QStringLiteral("Users");
const QString kJobIdIndex = QStringLiteral("JobID");
const QString kUserIndex = QStringLiteral("User");

constexpr int kMaxInitialsLength = 20;
// Longer than any initials can be, even typed as letters each followed by a few combining marks.
constexpr int kMaxComposableLength = 4 * kMaxInitialsLength;

// Initials name the record database file, an inbox table and a Users column. These would collide
// with the company database's own tables and indexes, or, on a file system that ignores case, with
// the program's own files; the device names cannot be file names on Windows.
const QSet<QString>& ReservedInitials()
{
    static const QSet<QString> reserved = [] {
        QSet<QString> names{QStringLiteral("PROJECTS"), QStringLiteral("USERS"), QStringLiteral("JOBID"),
                            QStringLiteral("USER"),     QStringLiteral("JOBS"),  QStringLiteral("BLANK"),
                            QStringLiteral("KLOKK"),    QStringLiteral("CON"),   QStringLiteral("PRN"),
                            QStringLiteral("AUX"),      QStringLiteral("NUL")};
        for (int i = 1; i <= 9; ++i) {
            names.insert(QStringLiteral("COM") + QString::number(i));
            names.insert(QStringLiteral("LPT") + QString::number(i));
        }
        return names;
    }();
    return reserved;
}

constexpr int kSharedLockWaitMs = 200;

void CloseCompanyDatabase()
{
    CompanyUsers.reset();
    CompanyJobs.reset();
    CompanyDb.reset();
}

// Opens the company file with its job list, read-only when it can be read but not written; on failure
// nothing of the company is left open.
bool OpenCompanyFile(const QString& path, db::OpenMode mode, QString* why = nullptr)
{
    CloseCompanyDatabase();
    bool refused = false;
    db::OpenFailure failure = db::OpenFailure::None;
    auto database = OpenProgramDatabase(path, db::FileKind::Company, mode, &refused, &failure);
    if (!database && failure == db::OpenFailure::ReadOnly)
        database = OpenProgramDatabase(path, db::FileKind::Company, mode, &refused, nullptr, true);
    if (!database) {
        // A file refused for its version has been told of already; for any other failure the engine
        // is asked once more for its reason.
        QString error;
        if (why && !refused) {
            if (db::Database::open(path, mode, false, &error) || error.isEmpty())
                error =
                    QCoreApplication::translate("Settings", "It could not be opened as a company database.");
            *why = error;
        }
        return false;
    }
    auto jobs = database->openTable(kProjects);
    if (!jobs || !jobs->setIndex(kJobIdIndex)) {
        if (why)
            *why = QCoreApplication::translate(
                       "Settings",
                       "The file holds no company job list (its table \"%1\" with the index \"%2\").")
                       .arg(kProjects, kJobIdIndex);
        return false;
    }
    // The windows never wait long for another program's lock on the shared file: a state, a status
    // text or a message that meets one is written by a later poll, and a poll that meets one is skipped.
    if (mode == db::OpenMode::Shared)
        database->setBusyTimeout(kSharedLockWaitMs);
    CompanyDb = std::move(database);
    CompanyJobs = std::move(jobs);
    return true;
}

QVariant FieldOrNull(const db::Recordset& rows, const QString& field)
{
    return rows.value(field).value_or(QVariant());
}

// Adds a row to a table of the local copy with the given fields of another row set's current row.
bool CopyRow(const db::Recordset& from, db::Database& to, const QString& table, const QStringList& fields)
{
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const QString& field : fields) {
        columns << db::quoteIdentifier(field);
        marks << QStringLiteral("?");
        values << FieldOrNull(from, field);
    }
    if (to.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(db::quoteIdentifier(table), columns.join(QStringLiteral(", ")),
                            marks.join(QStringLiteral(", "))),
                   values))
        return true;
    // One row the copy refuses does not stop the others; a full disk or an I/O error, which ends the
    // transaction, stops the copy.
    return to.inTransaction();
}

} // namespace

QString NormalInitials(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Composing takes time that grows with the square of a run of marks to be reordered; a text this
    // long composes into no initials anyway.
    if (trimmed.size() > kMaxComposableLength)
        return trimmed.toUpper();
    // Composed form, so that an Å typed as A and a ring counts as the one letter it shows.
    return trimmed.normalized(QString::NormalizationForm_C).toUpper();
}

QString LoginInitials(const QString& login)
{
    QString initials;
    for (const QChar c : NormalInitials(login)) {
        if (c.isLetterOrNumber() && initials.size() < kMaxInitialsLength)
            initials += c;
    }
    return initials;
}

QString InitialsProblem(const QString& text)
{
    const QString initials = NormalInitials(text);
    if (initials.isEmpty())
        return QCoreApplication::translate("Settings", "Please type your initials.");
    if (initials.size() > kMaxInitialsLength)
        return QCoreApplication::translate("Settings",
                                           "Initials can be at most %1 characters long; \"%2\" has %3.")
            .arg(kMaxInitialsLength)
            .arg(initials.size() > kMaxComposableLength
                     ? initials.left(kMaxInitialsLength) + QStringLiteral("...")
                     : initials)
            .arg(initials.size());
    for (const QChar c : initials) {
        if (!c.isLetterOrNumber())
            return QCoreApplication::translate(
                       "Settings", "Initials can hold letters and digits only, not \"%1\".\n"
                                   "Please type them without blanks, dots, slashes or other signs.")
                .arg(c);
    }
    if (ReservedInitials().contains(initials))
        return QCoreApplication::translate("Settings",
                                           "\"%1\" is a name the program uses for its own files and tables.\n"
                                           "Please type other initials.")
            .arg(initials);
    return QString();
}

bool ValidInitials(const QString& initials)
{
    return InitialsProblem(initials).isEmpty();
}

bool SameFilePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    const QString absA = QDir::cleanPath(QFileInfo(a).absoluteFilePath());
    const QString absB = QDir::cleanPath(QFileInfo(b).absoluteFilePath());
#ifdef Q_OS_WIN
    return absA.compare(absB, Qt::CaseInsensitive) == 0;
#else
    return absA == absB;
#endif
}

void ApplyPollDelay(const Settings& settings, qint32& PollInterval, tk::Timer& RefreshTimer)
{
    PollInterval = settings.pollDelaySeconds() * 1000;
    RefreshTimer.setInterval(PollInterval);
}

bool OpenCompanyDatabase(const QString& path, QString* why)
{
    const bool server = db::isServerUrl(path);
    const bool shared = server || IsNetworkDrive(path);
    EnterpriseOn = false;
    CompanyLocal = false;
    const QString addressProblem = server ? db::serverUrlProblem(path) : QString();
    if (!addressProblem.isEmpty()) {
        CloseCompanyDatabase();
        if (why)
            *why = addressProblem;
        else
            tk::Platform::current().messageBox(addressProblem, tk::MessageIcon::Warning);
        return false;
    }
    if (!OpenCompanyFile(path, shared ? db::OpenMode::Shared : db::OpenMode::Exclusive, why))
        return false;
    CompanyDbPath = path;
    if (CompanyDb->isReadOnly()) {
        // The job list is used as a local company file's is; nothing is written into the file.
        CompanyLocal = true;
        tk::Platform::current().messageBox(
            QCoreApplication::translate(
                "Settings",
                "The company database %1 can be read but not written. Its job list is used as it is, but "
                "no job can be added to it, and the presence and message board is off until the file "
                "can be written.")
                .arg(QDir::toNativeSeparators(path)),
            tk::MessageIcon::Warning);
        return true;
    }
    EnterpriseOn = shared;
    CompanyLocal = !shared;
    return true;
}

QString LoginName()
{
    return tk::Platform::current().loginName().trimmed();
}

namespace {

// The login a Users row belongs to is its FullName, the name a login is compared with; an empty one
// belongs to nobody yet.
QString RowOwner(const db::Recordset& users)
{
    return FieldOrNull(users, QStringLiteral("FullName")).toString().trimmed();
}

bool OwnedBy(const QString& owner, const QString& login)
{
    return owner.compare(login.trimmed(), Qt::CaseInsensitive) == 0;
}

// The initials of the Users row that belongs to login; empty when none does or its User cannot name files
// (found then tells that a row does).
QString InitialsOwnedBy(db::Recordset& users, const QString& login, bool* found = nullptr)
{
    if (found)
        *found = false;
    if (login.trimmed().isEmpty())
        return QString();
    for (bool more = users.moveFirst(); more && !users.eof(); more = users.moveNext()) {
        if (!OwnedBy(RowOwner(users), login))
            continue;
        if (found)
            *found = true;
        const QString initials = FieldOrNull(users, QStringLiteral("User")).toString().toUpper();
        // A row whose User value could not name the user's files is not taken; the user is asked.
        return ValidInitials(initials) && initials == NormalInitials(initials) ? initials : QString();
    }
    return QString();
}

// Whether the Users row of these initials belongs to a login other than this one. The program writes a
// login name there; a name with blanks is a person's, written by hand, and leaves the row to the login
// equal to its initials.
bool TakenByAnother(db::Recordset& users, const QString& initials, const QString& login)
{
    if (!users.seek(initials) || users.noMatch() || !users.hasCurrent())
        return false;
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const QString owner = RowOwner(users);
    return !owner.isEmpty() && !OwnedBy(owner, login) && !owner.contains(blank);
}

std::unique_ptr<db::Recordset> OpenUsers()
{
    if (!CompanyDb)
        return nullptr;
    auto users = CompanyDb->openTable(kUsers);
    if (!users || !users->setIndex(kUserIndex))
        return nullptr;
    return users;
}

} // namespace

bool InitialsTakenByAnother(const QString& initials, const QString& login)
{
    auto users = OpenUsers();
    return users && TakenByAnother(*users, NormalInitials(initials), login);
}

QString InitialsOfLogin(const QString& login)
{
    auto users = OpenUsers();
    return users ? InitialsOwnedBy(*users, login) : QString();
}

QString InitialsClashText(const QString& initials)
{
    return QStringLiteral("The initials \"%1\" belong to another user of the company list.\n"
                          "Please type initials of your own.")
        .arg(initials);
}

bool IdentifyUser(bool* clash)
{
    if (clash)
        *clash = false;
    if (!CompanyDb)
        return false;
    CompanyUsers = CompanyDb->openTable(kUsers);
    if (!CompanyUsers || !CompanyUsers->setIndex(kUserIndex) || CompanyUsers->recordCount() == 0) {
        CompanyUsers.reset();
        return false;
    }
    const QString login = UserName;
    bool usable = false;
    // Initials typed for this login at an earlier start win over a row that merely has its name.
    bool found = false;
    const QString owned = InitialsOwnedBy(*CompanyUsers, login, &found);
    if (!owned.isEmpty()) {
        UserName = owned;
        usable = true;
    } else if (!found && ValidInitials(login) && login == NormalInitials(login)) {
        // Another login's row is not shared: that user is asked for initials of their own.
        const bool taken = TakenByAnother(*CompanyUsers, login, login);
        if (clash)
            *clash = taken;
        usable = !taken;
    }
    CompanyUsers.reset();
    return usable;
}

void AskUserInitials(Session& session, const QString& clashing)
{
    User window(session);
    window.load();
    if (clashing.isEmpty() && UserName.size() <= 10 && ValidInitials(UserName))
        window.UserName->setText(UserName);
    else if (!clashing.isEmpty())
        window.UserName->setText(QString());
    // The box shows whose initials these are; the company list keeps the pair the same way.
    window.FullName->setText(LoginName());
    if (!clashing.isEmpty())
        tk::Platform::current().messageBox(InitialsClashText(clashing), tk::MessageIcon::Warning);
    // The window's OK refuses unusable initials itself; this loop catches a window closed another way.
    for (;;) {
        window.UserName->setFocus();
        window.showModal();
        const QString typed = window.UserName->text();
        QString problem = InitialsProblem(typed);
        if (problem.isEmpty() && InitialsTakenByAnother(typed, LoginName()))
            problem = InitialsClashText(NormalInitials(typed));
        if (problem.isEmpty()) {
            UserName = NormalInitials(typed);
            break;
        }
        if (!NormalInitials(typed).isEmpty())
            tk::Platform::current().messageBox(problem, tk::MessageIcon::Warning);
    }
    window.unload();
}

void StoreInitialsWindow(Session& session)
{
    User window(session);
    window.load();
    window.UserName->setText(UserName);
    window.FullName->setText(LoginName());
    window.unload();
}

void ClaimInitials(Session& session)
{
    const QString login = LoginName();
    // On a program directory on a network drive the start has chosen the user's files by the initials
    // already; elsewhere the initials kept for this login are taken here.
    if (!session.appOnNetwork()) {
        const QString kept = InitialsOfLogin(login);
        if (!kept.isEmpty())
            UserName = kept;
    }
    if (UserName.isEmpty())
        AskUserInitials(session);
    else if (InitialsTakenByAnother(UserName, login))
        AskUserInitials(session, UserName);
}

void RegisterUser()
{
    if (!CompanyDb || !ValidInitials(UserName))
        return;
    const QString me = NormalInitials(UserName);

    if (!CompanyDb->tableExists(me)) {
        db::FieldDef from;
        from.name = QStringLiteral("From");
        from.size = 20;
        from.allowZeroLength = true;
        db::FieldDef message;
        message.name = QStringLiteral("Message");
        message.size = 90;
        message.allowZeroLength = true;
        if (!CompanyDb->createTable(me, {from, message})) {
            // Skipped: another copy may have created it a moment ago; the reopen below shows it either way.
        }
        // Reopened so that every handle sees the new table.
        if (!OpenCompanyFile(CompanyDbPath, db::OpenMode::Shared)) {
            EnterpriseOn = false;
            CompanyLocal = false;
            return;
        }
    }

    const QString login = LoginName();
    CompanyUsers = CompanyDb->openTable(kUsers);
    if (CompanyUsers && CompanyUsers->setIndex(kUserIndex)) {
        const bool found = CompanyUsers->seek(me) && !CompanyUsers->noMatch();
        if (!found && CompanyUsers->addNew()) {
            CompanyUsers->setValue(QStringLiteral("User"), me);
            if (!login.isEmpty())
                CompanyUsers->setValue(QStringLiteral("FullName"), login);
            if (!CompanyUsers->update())
                CompanyUsers->cancelUpdate();
        } else if (found && !login.isEmpty() && RowOwner(*CompanyUsers).isEmpty() && CompanyUsers->edit()) {
            CompanyUsers->setValue(QStringLiteral("FullName"), login);
            if (!CompanyUsers->update())
                CompanyUsers->cancelUpdate(); // skipped: the next start claims the row again
        }
    }
    CompanyUsers.reset();

    if (!CompanyDb->fieldNames(kUsers).contains(me, Qt::CaseInsensitive)) {
        db::FieldDef column;
        column.name = me;
        column.size = 50;
        column.allowZeroLength = true;
        if (!CompanyDb->appendField(kUsers, column)) {
            // Skipped: another copy may have added the column in the meantime.
        }
    }
}

void LoadSettings(AdminForm& admin)
{
    EnterpriseOn = false;
    CompanyLocal = false;
    // A company file opened at start to identify the user is opened again below, in its proper mode.
    CloseCompanyDatabase();
    admin.load();
    Session& session = admin.session();
    // The settings as the window's rows hold them; a window without its table keeps its design, which
    // the settings' defaults are.
    Settings settings =
        LocalDb && admin.PropertyTable ? Settings::read(*LocalDb, CapField, Settings()) : Settings();

    if (ValidInitials(UserName)) {
        UserName = NormalInitials(UserName);
        settings.userName = UserName;
        admin.UserName->setEnabled(false);
    } else {
        const QString stored = NormalInitials(settings.userName);
        UserName = ValidInitials(stored) ? stored : QString();
        admin.UserName->setEnabled(true);
    }

    CompanyDbPath = settings.companyDbPath;
    if (session.newLocalDatabase())
        settings.counter = 0;
    session.setTipsShown(settings.showTips);

    const bool onServer = db::isServerUrl(CompanyDbPath);
    if (onServer || FileExists(CompanyDbPath))
        OpenCompanyDatabase(CompanyDbPath);
    // A server that cannot be reached is met as a missing file is: the local copy serves.
    if (!(onServer ? EnterpriseOn : FileExists(CompanyDbPath))) {
        // The settings window keeps the stored path; only this run falls back to the program directory.
        CompanyDbPath = AppFile(QStringLiteral("Jobs.mdb"));
        const QString blank = AppFile(QStringLiteral("Blank Jobs.mdb"));
        if (!FileExists(CompanyDbPath) && FileExists(blank)) {
            if (!CopyTemplate(blank, CompanyDbPath)) {
                // Skipped: without the file the program runs without a company database.
            }
        }
        if (FileExists(CompanyDbPath))
            OpenCompanyDatabase(CompanyDbPath);
    }
    const QFileInfo company(CompanyDbPath);
    if (!EnterpriseOn && !CompanyLocal && company.exists() && !company.isFile()) {
        // Something there that no database can be: the user would otherwise never learn why the list is
        // empty.
        tk::Platform::current().messageBox(
            QCoreApplication::translate(
                "Settings",
                "The company database %1 is not a regular file (it is a folder, a pipe or a device). "
                "The program goes on without the company job list.")
                .arg(QDir::toNativeSeparators(CompanyDbPath)),
            tk::MessageIcon::Warning);
    }

    if (EnterpriseOn) {
        ClaimInitials(session);
        settings.userName = UserName;
        admin.UserName->setEnabled(false);
        RegisterUser();
    } else if (UserName.isEmpty() && !LoginName().isEmpty() && !ValidInitials(LoginInitials(LoginName()))) {
        // A login of which no initials can be made would otherwise share "NN" with every other such user;
        // the initials typed are kept with the settings for the next start.
        AskUserInitials(session);
        settings.userName = UserName;
    }
    session.setSettings(settings);
    admin.ShowSettings(settings);

    if (UserName.isEmpty())
        UserName = QStringLiteral("NN");

    RecordDb.reset();
    RecordDbPath = AppFile(UserName + QStringLiteral(".mdb"));
    if (!FileExists(RecordDbPath)) {
        if (!CopyTemplate(AppFile(QStringLiteral("blank.mdb")), RecordDbPath, nullptr, FileAccess::Owner)) {
            // Skipped: the open below fails and the program runs without records.
        }
    }
    bool refused = false;
    RecordDb = OpenProgramDatabase(RecordDbPath, db::FileKind::Record, db::OpenMode::Exclusive, &refused);
    // A refused file is not touched at all: no data control binds to it either.
    if (refused)
        RecordDbPath.clear();
}

namespace {

// Builds the local copy of the company job list at path from the template; false with the reason.
bool BuildJobsCopy(const QString& blank, const QString& path, QString* why)
{
    if (!CopyTemplate(blank, path)) {
        *why = QStringLiteral("the template cannot be copied");
        return false;
    }
    auto copy = db::Database::open(path, db::OpenMode::Exclusive, false, why);
    if (!copy)
        return false;
    if (!copy->tableExists(kProjects) || !copy->indexExists(kProjects, kJobIdIndex)) {
        *why = QStringLiteral("the template has no job table");
        return false;
    }
    // One transaction for the whole copy: a commit per row would make the exit take seconds.
    if (!copy->execute(QStringLiteral("SAVEPOINT klokk_copy"), {}, why))
        return false;
    const QStringList jobFields{QStringLiteral("JobID"), QStringLiteral("JobName")};
    if (CompanyJobs) {
        for (bool more = CompanyJobs->moveFirst(); more && !CompanyJobs->eof();
             more = CompanyJobs->moveNext()) {
            if (!CopyRow(*CompanyJobs, *copy, kProjects, jobFields)) {
                *why = copy->lastError();
                return false;
            }
        }
    }
    if (CompanyDb)
        CompanyUsers = CompanyDb->openTable(kUsers);
    if (CompanyUsers && CompanyUsers->setIndex(kUserIndex) && CompanyUsers->recordCount() > 0) {
        const QStringList userFields{QStringLiteral("User"), QStringLiteral("Comment"),
                                     QStringLiteral("State"), QStringLiteral("FullName")};
        for (bool more = CompanyUsers->moveFirst(); more && !CompanyUsers->eof();
             more = CompanyUsers->moveNext()) {
            if (!CopyRow(*CompanyUsers, *copy, kUsers, userFields)) {
                CompanyUsers.reset();
                *why = copy->lastError();
                return false;
            }
        }
    }
    CompanyUsers.reset();
    return copy->execute(QStringLiteral("RELEASE klokk_copy"), {}, why);
}

} // namespace

void CopyCompanyJobsLocally()
{
    const QString copyPath = AppFile(QStringLiteral("Jobs.mdb"));
    const QString blank = AppFile(QStringLiteral("Blank Jobs.mdb"));
    // Without a template the old copy is kept rather than lost.
    if (!FileExists(blank))
        return;
    // The copy must never replace the company database itself.
    if (CompanyDb && SameFilePath(CompanyDb->path(), copyPath))
        return;
    // The job list was read at open; other users may have added jobs since. When the company file
    // cannot be read again, the old copy is kept rather than replaced by a list of unknown age.
    if (CompanyJobs && !CompanyJobs->requery())
        return;
    // Built beside the old copy and put in its place only when complete, so that a full disk or a
    // failing write leaves the old copy whole.
    const QString building = copyPath + QStringLiteral(".new");
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
    QString why;
    bool built = BuildJobsCopy(blank, building, &why);
    if (built) {
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(building).toStdString(),
                                QFile::encodeName(copyPath).toStdString(), error);
        if (error) {
            built = false;
            why = QString::fromLocal8Bit(error.message().c_str());
        }
    }
    if (built)
        return;
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
    tk::Platform::current().messageBox(
        QStringLiteral(
            "The local copy of the company job list (%1) could not be updated: %2. The old copy is "
            "kept.")
            .arg(QDir::toNativeSeparators(copyPath), why),
        tk::MessageIcon::Warning);
}
