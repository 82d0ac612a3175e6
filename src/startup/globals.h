#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace db {
class Database;
class Recordset;
} // namespace db

// The program-wide state: set at start, read by every window, alive for the whole run.

extern QString AppDir;   ///< the program directory, no trailing separator
extern bool DevMode;     ///< running from the development location
extern QString UserName; ///< the user's initials (at first the login name), upper case

extern QString LocalDbPath;
extern QString FormDbPath;
extern QString RecordDbPath;
extern QString CompanyDbPath;
extern std::unique_ptr<db::Database> LocalDb;
extern std::unique_ptr<db::Recordset> LocalJobs; ///< local Projects, index JobID
extern std::unique_ptr<db::Database> RecordDb;
extern std::unique_ptr<db::Database> CompanyDb;
extern std::unique_ptr<db::Recordset> CompanyJobs;  ///< company Projects, index JobID
extern std::unique_ptr<db::Recordset> CompanyUsers; ///< company Users, index User; opened per operation

extern bool EnterpriseOn; ///< company database open from a network file system: shared, board active
extern bool CompanyLocal; ///< company database open from a local drive, exclusively: job list only

extern QString LanguageName;
extern QString CapField;
extern QString TipField;
extern QString HelpField;

// Edit mode, one set for the whole program.
extern bool EditMode;
extern quint32 SavedBackColor;     ///< the back colour of the window in edit mode, from before
extern QVector<bool> SavedVisible; ///< its controls' visibility from before, by position 0 to 200
extern bool AllShown;              ///< every control is shown for the layout editor
extern double DragX;               ///< where a left-button press on a window's background began, twips
extern double DragY;

/** Puts every program-wide value back to its state before start (tests start each case from it). */
void ResetGlobals();
