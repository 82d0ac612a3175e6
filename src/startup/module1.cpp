#include "startup/module1.h"

#include "startup/globals.h"
#include "startup/translations.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/platform.h"

#include <QCoreApplication>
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

bool CopyTemplate(const QString& from, const QString& to, QString* error)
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
    if (!source.copy(to)) {
        if (error)
            *error = QCoreApplication::translate(
                         "Module1",
                         "Cannot create %1 from \"%2\": %3.\nCheck that the program directory is writable.")
                         .arg(QDir::toNativeSeparators(to), QFileInfo(from).fileName(), source.errorString());
        return false;
    }
    // A template copied from a read-only installation must still be writable as the user's file.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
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
    LocalDb = schema.open(FormDbPath, db::OpenMode::Exclusive, &error, &refused);
    if (LocalDb)
        return true;
    if (!refused && !QFileInfo::exists(FormDbPath)) {
        // The file vanished since it was chosen: start with an empty database.
        if (db::Database::create(FormDbPath, &error))
            LocalDb = schema.open(FormDbPath, db::OpenMode::Exclusive, &error, &refused);
        if (LocalDb)
            return true;
    }
    tk::Platform::current().messageBox(CannotOpenText(FormDbPath, refused ? error : QString()),
                                       tk::MessageIcon::Critical);
    return false;
}

QString CannotOpenText(const QString& path, const QString& reason)
{
    QString text = QCoreApplication::translate("Module1", "Cannot open %1").arg(path);
    if (!reason.isEmpty())
        text += QStringLiteral(":\n") + reason;
    return text;
}

std::unique_ptr<db::Database> OpenProgramDatabase(const QString& path, db::FileKind kind, db::OpenMode mode,
                                                  bool* refused)
{
    QString error;
    bool schemaRefused = false;
    auto database = db::SchemaUpgrade::of(kind).open(path, mode, &error, &schemaRefused);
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
