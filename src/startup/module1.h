#pragma once

#include "storage/database.h"
#include "storage/schemaupgrade.h"

#include <QFile>
#include <QString>

#include <memory>

// The start-up module's helpers, shared by every window.

/** True when the file can be opened for reading, or fails to open for a reason other than being missing. */
bool FileExists(const QString& path);
/** True when path lies on a network file system (decided through the platform seam). */
bool IsNetworkDrive(const QString& path);
/** The language of a locale such as "da_DK.UTF-8": "Danish" for Danish, "English" for any other. */
QString LanguageNameOf(const QString& locale);
/** Opens LocalDbPath exclusively as LocalDb and sets the language globals; false after telling the user. */
bool OpenLocalDatabase();
/** "Cannot open " and the path, and the reason on a line of its own when there is one. */
QString CannotOpenText(const QString& path, const QString& reason = {});
/**
 * Opens a database file of its kind (read-write unless readOnly) and brings it to this program's version;
 * nullptr when it cannot be opened, with why in failure. A file refused (newer than the program, or its
 * upgrade failed) is told to the user.
 */
/** Asks the copy of the program running in this desktop session to show its window; false when none answers.
 */
bool RaiseRunningCopy();
std::unique_ptr<db::Database> OpenProgramDatabase(const QString& path, db::FileKind kind, db::OpenMode mode,
                                                  bool* refused = nullptr, db::OpenFailure* failure = nullptr,
                                                  bool readOnly = false);
/** Closes CompanyJobs, RecordDb, CompanyDb and LocalDb, in this order; each step that fails is skipped. */
void CloseDatabases();
/** Days of a month of the Gregorian calendar; 0 for a month outside 1 to 12. */
int DaysInMonth(int year, int month);
/** Who may read and write a file the program creates: anyone the umask lets, or its owner alone. */
enum class FileAccess { Shared, Owner };
/** The permissions a new file asks for: 0666, or 0600 for the owner alone; the umask takes its bits off. */
QFile::Permissions CreationPermissions(FileAccess access);
/**
 * Copies a template file of the program directory into a new file of the given access (never the
 * template's own mode); false with a message for the user when it cannot.
 */
bool CopyTemplate(const QString& from, const QString& to, QString* error = nullptr,
                  FileAccess access = FileAccess::Shared);
/** The path of a file in the program directory. */
QString AppFile(const QString& name);
