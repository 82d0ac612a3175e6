/*
 * Defines the program-wide state with its start values and puts it back to them on request.
 * ResetGlobals repeats these initial values by hand, so a changed default or a new variable has to
 * be entered in both places.
 */
#include "startup/globals.h"

#include "startup/translations.h"
#include "storage/database.h"
#include "storage/recordset.h"

QString AppDir;
bool DevMode = false;
QString UserName;

QString LocalDbPath;
QString FormDbPath;
QString RecordDbPath;
QString CompanyDbPath;
// At exit these are destroyed in reverse order of definition, so each record set goes before its
// database.
std::unique_ptr<db::Database> LocalDb;
std::unique_ptr<db::Recordset> LocalJobs;
std::unique_ptr<db::Database> RecordDb;
std::unique_ptr<db::Database> CompanyDb;
std::unique_ptr<db::Recordset> CompanyJobs;
std::unique_ptr<db::Recordset> CompanyUsers;

bool EnterpriseOn = false;
bool CompanyLocal = false;

QString LanguageName = QStringLiteral("English");
QString CapField = QStringLiteral("CapEnglish");
QString TipField = QStringLiteral("TipEnglish");
QString HelpField = QStringLiteral("HelpEnglish");

bool EditMode = false;
quint32 SavedBackColor = 0;
QVector<bool> SavedVisible(201, false);
bool AllShown = false;
double DragX = 0;
double DragY = 0;

void ResetGlobals()
{
    // Record sets are released before the databases they belong to.
    CompanyUsers.reset();
    CompanyJobs.reset();
    LocalJobs.reset();
    CompanyDb.reset();
    RecordDb.reset();
    LocalDb.reset();
    AppDir.clear();
    DevMode = false;
    UserName.clear();
    LocalDbPath.clear();
    FormDbPath.clear();
    RecordDbPath.clear();
    CompanyDbPath.clear();
    EnterpriseOn = CompanyLocal = false;
    LanguageName = QStringLiteral("English");
    CapField = QStringLiteral("CapEnglish");
    TipField = QStringLiteral("TipEnglish");
    HelpField = QStringLiteral("HelpEnglish");
    // Reads LanguageName, so it has to follow the assignment above.
    InstallTranslations({}); // English: takes away the catalogues of an earlier choice
    EditMode = false;
    SavedBackColor = 0;
    // The size argument also brings a resized vector back to 201 entries.
    SavedVisible.fill(false, 201);
    AllShown = false;
    DragX = DragY = 0;
}
