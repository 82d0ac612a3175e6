#pragma once

class QApplication;

/**
 * The program's start: finds the program directory and the user, opens the local database,
 * loads the main window and restores the klokk state. Returns 0 when the program is to run its
 * event loop, or the exit code when it must end at once.
 */
int Main();
