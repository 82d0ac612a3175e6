#pragma once

#include <QString>
#include <QStringList>

// The program's texts in the user's language: one choice, LanguageName, decides both the property
// tables' caption columns and the catalogues that translate what the program says at run time.

/** Sets LanguageName and the caption, tip and help column names from the platform's locale. */
void ChooseLanguage();

/**
 * Installs the catalogues of LanguageName: the program's own ("klokk_da.qm") and Qt's own
 * ("qtbase_da.qm"), each from the first of directories that has it, Qt's own also from Qt's
 * translations. English
 * needs none; catalogues of an earlier choice are removed. False when a catalogue the language needs
 * is not found (the texts then stay English).
 */
bool InstallTranslations(const QStringList& directories);

/** The file name of the program's catalogue for a language ("klokk_da.qm"); empty for English. */
QString ProgramCatalogueName(const QString& languageName);
