#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

/** How klokkctl ends, as a shell sees it. */
enum class CtlExit {
    Done = 0,    ///< the command did what it says
    Refused = 1, ///< the command could not be done: nothing to klokk out, a file refused, a write failed
    Usage = 2,   ///< the command line is wrong
    InUse = 3,   ///< the program runs and holds the files, and cannot be reached
};

/**
 * Runs one klokkctl command line (without the program's name): what it prints goes to out, every error to
 * err. The records are the user's record database in the program directory, opened alone as the program
 * opens it.
 */
int RunKlokkctl(const QStringList& arguments, QTextStream& out, QTextStream& err);

/** The --help text. */
QString KlokkctlUsage();
