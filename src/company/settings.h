#pragma once

#include "core/klokksettings.h"

#include <QString>
#include <QtGlobal>

// The company database, the user's initials, the settings and the record database. These work on
// the program-wide state of startup/globals.h and the settings window's session.

class AdminForm;
class Session;
namespace tk {
class Timer;
} // namespace tk

/**
 * Opens the company database at path with its Projects table: shared when the file lies on a network
 * file system (EnterpriseOn), exclusively otherwise (CompanyLocal). On any failure both flags are false,
 * no company database is left open, CompanyDbPath keeps its value and why (when given) says what failed;
 * why stays empty for a file whose version was refused, which the user has been told of already.
 */
bool OpenCompanyDatabase(const QString& path, QString* why = nullptr);

/**
 * Turns the login name in UserName into the user's initials through the company Users table: the row
 * that belongs to the login (its FullName is the login) gives them, else the login itself when no other
 * login's row has it. True when the table holds at least one row and UserName then holds usable initials;
 * clash (when given) tells whether the login's own initials belong to another login.
 */
bool IdentifyUser(bool* clash = nullptr);

/**
 * Shows the initials window until the user has typed usable initials that belong to no other login of
 * the company list, which go into UserName. With clashing, the user is first told that those initials
 * are another user's.
 */
void AskUserInitials(Session& session, const QString& clashing = QString());

/** The login name of the user running the program, trimmed. */
QString LoginName();

/** Whether the open company database's Users row of these initials belongs to another login. */
bool InitialsTakenByAnother(const QString& initials, const QString& login);

/** The initials of the open company database's Users row that belongs to login; empty when none. */
QString InitialsOfLogin(const QString& login);

/** What a user is told when the initials belong to another login of the company list. */
QString InitialsClashText(const QString& initials);

/** Gives the initials window its table in the local database, with the initials typed before it was open. */
void StoreInitialsWindow(Session& session);

/**
 * Settles the user's initials in a shared company database before registering: the initials kept for
 * this login, and other initials asked for when these belong to another login.
 */
void ClaimInitials(Session& session);

/**
 * Loads the settings window and reads the settings from its rows into its session, finds and opens the
 * company database, registers the user in a shared one and opens the user's record database as RecordDb.
 */
void LoadSettings(AdminForm& admin);

/**
 * Creates the user's inbox table, Users row and Users column in the shared company database when missing,
 * and gives a row that belongs to nobody the login name as its FullName, so that the initials are found
 * again at the next start.
 */
void RegisterUser();

/** Rebuilds "Jobs.mdb" in the program directory from the company's Projects and Users rows. */
void CopyCompanyJobsLocally();

/** Sets PollInterval (milliseconds) and the poll timer's interval from the poll delay of the settings. */
void ApplyPollDelay(const Settings& settings, qint32& PollInterval, tk::Timer& RefreshTimer);

/**
 * Whether a text can be the user's initials: after trimming and upper-casing, 1 to 20 letters and digits,
 * and not a name the program's own files and company tables already use.
 */
bool ValidInitials(const QString& initials);

/**
 * Initials made of a login name: its letters and digits, upper case, at most 20 of them
 * ("first.last" gives "FIRSTLAST"); empty when none remain.
 */
QString LoginInitials(const QString& login);

/** The initials as the program keeps them: trimmed and upper case. */
QString NormalInitials(const QString& text);

/** Why a typed text cannot be the user's initials, in the user's words; empty when it can. */
QString InitialsProblem(const QString& text);

/** Whether two paths name the same file once made absolute (relative parts and ".." resolved). */
bool SameFilePath(const QString& a, const QString& b);
