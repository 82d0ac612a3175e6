#include "startup/module1.h"

#include "startup/globals.h"
#include "startup/translations.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/platform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    // Asked of the file system only: opening a named pipe to look would wait for a writer for ever.
    // A file that is there but refuses to be read counts as missing.
    return info.isReadable();
}

bool IsNetworkDrive(const QString& path)
{
    if (path.isEmpty())
        return false;
    return tk::Platform::current().isNetworkPath(path);
}

QString AppFile(const QString& name)
{
    return AppDir + QLatin1Char('/') + name;
}

QFile::Permissions CreationPermissions(FileAccess access)
{
    if (access == FileAccess::Owner)
        return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    return db::Database::kNewFilePermissions;
}

bool CopyTemplate(const QString& from, const QString& to, QString* error, FileAccess access)
{
    QFile source(from);
    if (!QFileInfo(from).isFile()) {
        if (error)
            *error = QCoreApplication::translate(
                         "Module1", "The blank database \"%1\" is missing from the program directory %2.")
                         .arg(QFileInfo(from).fileName(),
                              QDir::toNativeSeparators(QFileInfo(from).absolutePath()));
        return false;
    }
    const QFileInfo target(to);
    if (target.exists() || target.isSymLink()) {
        if (error)
            *error = QCoreApplication::translate(
                         "Module1", "Cannot create %1 from \"%2\": %3 of that name is in the way.\n"
                                    "Move it away or rename it, then start the program again.")
                         .arg(QDir::toNativeSeparators(to), QFileInfo(from).fileName(),
                              target.isDir() ? QCoreApplication::translate("Module1", "a folder")
                              : target.isFile()
                                  ? QCoreApplication::translate("Module1", "a file that cannot be read")
                                  : QCoreApplication::translate("Module1",
                                                                "something that is not a regular file"));
        return false;
    }
    // Written under a name of its own and renamed when whole, so that a copy cut off by a kill or a full
    // disk never stands as the file. The new file asks for its own permissions: a template's mode says
    // nothing of who may read the user's data.
    const QString partial =
        target.absolutePath() +
        QStringLiteral("/.%1.%2.new").arg(target.fileName()).arg(QCoreApplication::applicationPid());
    QFile::remove(partial);
    QFile copy(partial);
    QString failure;
    if (!source.open(QIODevice::ReadOnly)) {
        failure = source.errorString();
    } else if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, CreationPermissions(access))) {
        failure = copy.errorString();
    } else {
        while (failure.isEmpty() && !source.atEnd()) {
            const QByteArray chunk = source.read(1 << 16);
            if (chunk.isEmpty())
                failure = source.errorString();
            else if (copy.write(chunk) != chunk.size())
                failure = copy.errorString();
        }
        copy.close();
        if (failure.isEmpty() && copy.error() != QFileDevice::NoError)
            failure = copy.errorString();
    }
    if (failure.isEmpty() && !QFile::rename(partial, to))
        failure = QCoreApplication::translate("Module1", "the finished copy could not be renamed into place");
    if (!failure.isEmpty()) {
        QFile::remove(partial);
        if (error)
            *error = QCoreApplication::translate(
                         "Module1",
                         "Cannot create %1 from \"%2\": %3.\nCheck that the program directory is writable.")
                         .arg(QDir::toNativeSeparators(to), QFileInfo(from).fileName(), failure);
        return false;
    }
    return true;
}

QString LanguageNameOf(const QString& locale)
{
    // The language is the part before the territory, the code set and the modifier: "da" in
    // "da_DK.UTF-8@euro".
    const qsizetype end = locale.indexOf(QRegularExpression(QStringLiteral("[_.@-]")));
    const QString language = locale.left(end).trimmed();
    if (language.compare(QLatin1String("da"), Qt::CaseInsensitive) == 0 ||
        language.compare(QLatin1String("danish"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Danish");
    return QStringLiteral("English");
}

bool OpenLocalDatabase()
{
    ChooseLanguage();
    FormDbPath = LocalDbPath;

    const db::SchemaUpgrade& schema = db::SchemaUpgrade::of(db::FileKind::Local);
    QString error;
    bool refused = false;
    db::OpenFailure failure = db::OpenFailure::None;
    LocalDb = schema.open(FormDbPath, db::OpenMode::Exclusive, &error, &refused, &failure);
    if (LocalDb)
        return true;
    if (!refused && !QFileInfo::exists(FormDbPath)) {
        // The file vanished since it was chosen: start with an empty database.
        const FileAccess access = QFileInfo(FormDbPath).fileName() == QLatin1String("Klokk.mdb")
                                      ? FileAccess::Shared
                                      : FileAccess::Owner;
        if (db::Database::create(FormDbPath, &error, CreationPermissions(access)))
            LocalDb = schema.open(FormDbPath, db::OpenMode::Exclusive, &error, &refused, &failure);
        if (LocalDb)
            return true;
    }
    // The user's own database is held by one copy of the program at a time, so a second start meets it
    // held: that is told as what it is.
    if (failure == db::OpenFailure::InUse) {
        // The copy that holds the file shows its window instead, when it answers on the session bus.
        if (RaiseRunningCopy())
            return false;
        error = QCoreApplication::translate("Module1", "KlokkTime is already running: another copy of the "
                                                       "program holds this file. Use the window of the copy "
                                                       "that runs.");
    }
    tk::Platform::current().messageBox(CannotOpenText(FormDbPath, error), tk::MessageIcon::Critical);
    return false;
}

bool RaiseRunningCopy()
{
    QDBusMessage raise = QDBusMessage::createMethodCall(
        QStringLiteral("org.klokktime.KlokkTime"), QStringLiteral("/KlokkTime"),
        QStringLiteral("org.klokktime.KlokkTime1"), QStringLiteral("Raise"));
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    return bus.call(raise, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

QString CannotOpenText(const QString& path, const QString& reason)
{
    QString text = QCoreApplication::translate("Module1", "Cannot open %1").arg(path);
    if (!reason.isEmpty())
        text += QStringLiteral(":\n") + reason;
    return text;
}

std::unique_ptr<db::Database> OpenProgramDatabase(const QString& path, db::FileKind kind, db::OpenMode mode,
                                                  bool* refused, db::OpenFailure* failure, bool readOnly)
{
    QString error;
    bool schemaRefused = false;
    auto database = db::SchemaUpgrade::of(kind).open(path, mode, &error, &schemaRefused, failure, readOnly);
    if (schemaRefused)
        tk::Platform::current().messageBox(CannotOpenText(path, error), tk::MessageIcon::Critical);
    if (refused)
        *refused = schemaRefused;
    return database;
}

void CloseDatabases()
{
    CompanyJobs.reset();
    CompanyUsers.reset();
    if (RecordDb)
        RecordDb->close();
    RecordDb.reset();
    if (CompanyDb)
        CompanyDb->close();
    CompanyDb.reset();
    LocalJobs.reset();
    if (LocalDb)
        LocalDb->close();
    LocalDb.reset();
}

int DaysInMonth(int year, int month)
{
    switch (month) {
    case 2:
        return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    default:
        return 0;
    }
}
