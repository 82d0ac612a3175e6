/*
 * Derives the language from the platform's locale and installs the matching Qt translators.
 * ChooseLanguage sets LanguageName, which InstallTranslations reads, so a new choice takes effect
 * in the catalogues only after both have run in that order. The installed translators live in one
 * static holder, emptied at each installation.
 */
#include "startup/translations.h"

#include "startup/globals.h"
#include "startup/module1.h"
#include "toolkit/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

/** The catalogues installed on the application, owned for as long as they are installed. */
struct InstalledCatalogues
{
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> qt;

    void remove()
    {
        // Each translator is taken off the application while it still exists, then deleted.
        for (std::unique_ptr<QTranslator>* t : {&program, &qt}) {
            if (*t)
                QCoreApplication::removeTranslator(t->get());
            t->reset();
        }
    }
};

InstalledCatalogues& installed()
{
    static InstalledCatalogues catalogues;
    return catalogues;
}

// Empty means that no catalogue is needed, which holds for every name but "Danish".
QString languageCode(const QString& languageName)
{
    return languageName == QLatin1String("Danish") ? QStringLiteral("da") : QString();
}

std::unique_ptr<QTranslator> loadFirst(const QString& fileName, const QStringList& directories)
{
    for (const QString& directory : directories) {
        // An empty directory would make the load look in the current directory.
        if (directory.isEmpty())
            continue;
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(fileName, directory) && QCoreApplication::installTranslator(translator.get()))
            return translator;
    }
    return nullptr;
}

} // namespace

void ChooseLanguage()
{
    LanguageName = LanguageNameOf(tk::Platform::current().messagesLocale());
    // For "Danish" the columns become CapDanish, TipDanish and HelpDanish.
    CapField = QStringLiteral("Cap") + LanguageName;
    TipField = QStringLiteral("Tip") + LanguageName;
    HelpField = QStringLiteral("Help") + LanguageName;
}

QString ProgramCatalogueName(const QString& languageName)
{
    const QString code = languageCode(languageName);
    return code.isEmpty() ? QString() : QStringLiteral("klokk_") + code + QStringLiteral(".qm");
}

bool InstallTranslations(const QStringList& directories)
{
    InstalledCatalogues& catalogues = installed();
    // Done before the early return, so that a change to English drops the Danish catalogues.
    catalogues.remove();
    const QString code = languageCode(LanguageName);
    if (code.isEmpty())
        return true;
    catalogues.program = loadFirst(ProgramCatalogueName(LanguageName), directories);
    // Qt's own directory comes last, so a copy in the given directories wins.
    catalogues.qt = loadFirst(QStringLiteral("qtbase_") + code + QStringLiteral(".qm"),
                              directories + QStringList{QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    // On false, a catalogue that was found stays installed.
    return catalogues.program && catalogues.qt;
}
