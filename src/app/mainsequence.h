#pragma once

#include <QString>

class KlokkWin;
class Session;

/**
 * The program's start, for the run session: finds the program directory and the user, chooses and opens the
 * local database, loads the main window and restores the klokk state from the newest record. Returns 0 when
 * the program is to run its event loop, or the exit code when it must end at once (the user has been told
 * why).
 */
int Main(Session& session);

/** Finds the program directory from the current directory; false when the program runs from elsewhere. */
bool FindProgramDirectory();
/**
 * Chooses the user's local database file (creating it from its template when missing) into LocalDbPath;
 * asked (when given) tells whether the user typed initials for it.
 */
bool ChooseLocalDatabase(Session& session, QString* error, bool* asked = nullptr);

/** The main window while the program runs; nullptr before Main and after ReleaseMainWindow. */
KlokkWin* MainWindow();
/** Destroys the main window (the program's end, and between test cases). */
void ReleaseMainWindow();
