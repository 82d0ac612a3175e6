// The folders of src/ include one another only as the dependency rule allows.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

/**
 * The dependency rule: each folder of src/ with the folders whose headers it may include besides its own.
 * toolkit and storage know nothing of the program; core (the program's state and rules, no widgets) uses
 * storage only; the program's folders use them, core and the program-wide state (startup); the main window
 * (klokk) calls into company, reports, notes and formprops; app (Main and main.cpp) stands above everything.
 */
const QMap<QString, QStringList>& dependencyRule()
{
    // The lists build on one another: base is part of windows, and windows is part of mainWindow.
    // A folder added to base is thereby allowed to all the folders with windows. No list names ctl
    // or app, so no other folder may include their headers.
    static const QStringList base{QStringLiteral("startup"), QStringLiteral("toolkit"),
                                  QStringLiteral("core"), QStringLiteral("storage")};
    static const QStringList windows = QStringList{QStringLiteral("formprops")} + base;
    static const QStringList mainWindow =
        QStringList{QStringLiteral("company"), QStringLiteral("reports"), QStringLiteral("notes")} + windows;
    static const QMap<QString, QStringList> rule{
        {QStringLiteral("storage"), {}},
        {QStringLiteral("core"), {QStringLiteral("storage")}},
        {QStringLiteral("ctl"), {QStringLiteral("core"), QStringLiteral("storage")}},
        {QStringLiteral("toolkit"), {QStringLiteral("storage")}},
        {QStringLiteral("startup"),
         {QStringLiteral("toolkit"), QStringLiteral("core"), QStringLiteral("storage")}},
        {QStringLiteral("formprops"), base},
        {QStringLiteral("company"), windows},
        {QStringLiteral("reports"), windows},
        {QStringLiteral("notes"), windows},
        {QStringLiteral("klokk"), mainWindow},
        {QStringLiteral("app"), QStringList{QStringLiteral("klokk")} + mainWindow},
    };
    return rule;
}

// Every include of a program header under root that the rule forbids, as "file:line: text".
QStringList ruleBreaches(const QString& root, const QMap<QString, QStringList>& rule)
{
    // Captures the opening quote or bracket and then the path, allowing blanks around the hash
    // sign. For #include "klokk/klokkwin.h" these are the quote and klokk/klokkwin.h.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*(["<])([^">]+)[">])"));
    const QDir top(root);
    QStringList breaches;
    QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = top.relativeFilePath(path);
        // For a file directly under root this is the file's own name, such as main.cpp, which is
        // why placed also asks for a slash.
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        QFile file(path);
        // An unreadable file counts as a breach, so it cannot pass unnoticed.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            breaches << relative + QStringLiteral(": cannot be read");
            continue;
        }
        const bool placed = relative.contains(QLatin1Char('/')) && rule.contains(folder);
        // Reported once for the file. Its includes are still read, but the last check below is
        // left out, as there is no entry to hold them against.
        if (!placed)
            breaches << relative + QStringLiteral(": lies in no folder of the dependency rule");
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            const QRegularExpressionMatch match = include.match(line);
            if (!match.hasMatch())
                continue;
            const bool quoted = match.captured(1) == QLatin1String("\"");
            const QString header = match.captured(2);
            const QString target = header.section(QLatin1Char('/'), 0, 0);
            const QString where = QStringLiteral("%1:%2: %3").arg(relative).arg(number).arg(line.trimmed());
            if (!header.contains(QLatin1Char('/'))) {
                // A system header in angle brackets needs no folder; a program header always names one.
                if (quoted)
                    breaches << where +
                                    QStringLiteral(" (a program header is included as \"folder/header.h\")");
                continue;
            }
            // The first part of "../storage/database.h" is "..", which names no folder, so such
            // paths are refused before the lookup.
            if (header.contains(QLatin1String(".."))) {
                breaches << where + QStringLiteral(" (no relative paths)");
                continue;
            }
            // An unknown folder in angle brackets, as in <sys/stat.h>, belongs to the system and
            // passes; in quotes it is a breach.
            if (!rule.contains(target)) {
                if (quoted)
                    breaches << where + QStringLiteral(" (no such folder in the dependency rule)");
                continue;
            }
            // Includes in angle brackets get here too if they name a folder of the rule, so
            // <toolkit/form.h> in storage is caught like the quoted form.
            if (placed && target != folder && !rule.value(folder).contains(target))
                breaches << where + QStringLiteral(" (%1 may not include %2)").arg(folder, target);
        }
    }
    // The iterator promises no order, so sorting keeps the report the same from run to run.
    breaches.sort();
    return breaches;
}

// A folder that can reach itself through the rule, or an empty text.
QString cycleIn(const QMap<QString, QStringList>& rule)
{
    // A depth-first search: path is the chain being followed right now, and done holds the folders
    // whose whole reach was searched without finding a circle.
    QSet<QString> done;
    QStringList path;
    std::function<QString(const QString&)> visit = [&](const QString& folder) -> QString {
        // Meeting a folder that is still on the chain closes a circle. The part before its first
        // place is cut off: with the chain x, a, b and then a again, the answer is "a -> b -> a".
        if (path.contains(folder))
            return (path.mid(path.indexOf(folder)) << folder).join(QStringLiteral(" -> "));
        if (done.contains(folder))
            return {};
        path << folder;
        // value() gives an empty list for a name that is no key, so such a name simply ends the
        // chain.
        for (const QString& next : rule.value(folder)) {
            if (QString cycle = visit(next); !cycle.isEmpty())
                return cycle;
        }
        // Taken off only after everything it leads to has been visited, so that path holds just
        // the open chain and two ways to the same folder do not look like a circle.
        path.removeLast();
        done.insert(folder);
        return {};
    };
    // Starts from every key, since a circle need not be reachable from the first one.
    for (auto it = rule.cbegin(); it != rule.cend(); ++it) {
        if (QString cycle = visit(it.key()); !cycle.isEmpty())
            return cycle;
    }
    return {};
}

/**
 * The files of one folder as units (a header and its source are one unit, named by the file's base name),
 * each with the units of the same folder whose headers it includes.
 */
QMap<QString, QStringList> unitIncludes(const QString& folderPath, const QString& folder)
{
    // Takes only quoted includes with a folder and the ending .h, giving the folder and the name
    // without its ending.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^"/]+)/([^"]+)\.h")"));
    QMap<QString, QStringList> units;
    const QDir dir(folderPath);
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files)) {
        // Drops only the last ending, so a file a.b.h becomes the unit a.b, the same name the
        // expression above captures from an include.
        const QString unit = info.completeBaseName();
        // Creates the entry even for a file without includes, and gives a header and its source
        // the same list, so their includes are joined.
        QStringList& included = units[unit];
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            const QRegularExpressionMatch match = include.match(QString::fromUtf8(file.readLine()));
            // A source that includes its own header would otherwise be a circle of one unit.
            // Headers of other folders are left out, and a repeated one is listed once.
            if (match.hasMatch() && match.captured(1) == folder && match.captured(2) != unit &&
                !included.contains(match.captured(2)))
                included << match.captured(2);
        }
    }
    return units;
}

// Creates the folders on the way to the file first. True means that all the bytes were accepted.
bool writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// Applies the checks to the real sources and also to small made-up folders, so that a check which
// finds nothing is known to be able to find something.
class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void sourceFoldersFollowTheRule();
    void everyFolderHasItsPlace();
    void ruleHasNoCycle();
    void breachesAreFound_data();
    void breachesAreFound();
    void filesIncludeOneAnotherWithoutCircle_data();
    void filesIncludeOneAnotherWithoutCircle();
    void fileCirclesAreFound_data();
    void fileCirclesAreFound();
};

void TestLayers::sourceFoldersFollowTheRule()
{
    // KLOKK_SOURCE_DIR has to be defined as a string literal by the build, because "/src" is
    // joined to it at compile time.
    const QStringList breaches = ruleBreaches(QStringLiteral(KLOKK_SOURCE_DIR "/src"), dependencyRule());
    QVERIFY2(breaches.isEmpty(), qPrintable(QStringLiteral("\n") + breaches.join(QLatin1Char('\n'))));
}

void TestLayers::everyFolderHasItsPlace()
{
    const QDir src(QStringLiteral(KLOKK_SOURCE_DIR "/src"));
    const QStringList folders = src.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QStringList ruled = dependencyRule().keys();
    ruled.sort();
    // Works both ways: a folder without an entry in the rule fails, and so does an entry whose
    // folder does not exist.
    QCOMPARE(folders, ruled);
}

void TestLayers::ruleHasNoCycle()
{
    QCOMPARE(cycleIn(dependencyRule()), QString());
}

// Each row is a tree of a single file. The rows marked true are made to contain exactly one
// breach.
void TestLayers::breachesAreFound_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("breach");

    QTest::newRow("own folder") << "storage/a.cpp" << QByteArray("#include \"storage/a.h\"\n") << false;
    QTest::newRow("a folder below") << "klokk/a.cpp" << QByteArray("#include \"company/settings.h\"\n")
                                    << false;
    QTest::newRow("system headers") << "toolkit/a.cpp"
                                    << QByteArray("#include <QWidget>\n#include <sys/stat.h>\n") << false;
    QTest::newRow("storage includes toolkit")
        << "storage/a.cpp" << QByteArray("#include \"toolkit/form.h\"\n") << true;
    QTest::newRow("angle brackets") << "storage/a.cpp" << QByteArray("#include <toolkit/form.h>\n") << true;
    QTest::newRow("spaced directive")
        << "notes/a.h" << QByteArray("  #  include \"klokk/klokkwin.h\"\n") << true;
    QTest::newRow("a window includes Main")
        << "klokk/a.cpp" << QByteArray("#include \"app/mainsequence.h\"\n") << true;
    QTest::newRow("sideways") << "reports/a.cpp" << QByteArray("#include \"notes/notes.h\"\n") << true;
    QTest::newRow("no folder") << "klokk/a.cpp" << QByteArray("#include \"klokkwin.h\"\n") << true;
    QTest::newRow("relative path") << "klokk/a.cpp" << QByteArray("#include \"../storage/database.h\"\n")
                                   << true;
    QTest::newRow("unknown folder") << "klokk/a.cpp" << QByteArray("#include \"board/board.h\"\n") << true;
    // In this row and the next the include itself is harmless; the breach is the place where the
    // file lies.
    QTest::newRow("file outside the folders")
        << "main.cpp" << QByteArray("#include <QApplication>\n") << true;
    QTest::newRow("new folder") << "board/a.cpp" << QByteArray("#include <QApplication>\n") << true;
}

void TestLayers::breachesAreFound()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(bool, breach);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(file), text));
    const QStringList breaches = ruleBreaches(dir.path(), dependencyRule());
    // The exact count also fails if one breach were reported twice.
    QCOMPARE(breaches.size(), breach ? 1 : 0);
    if (breach)
        QVERIFY2(breaches.first().startsWith(file), qPrintable(breaches.first()));
}

void TestLayers::filesIncludeOneAnotherWithoutCircle_data()
{
    QTest::addColumn<QString>("folder");
    // The program's own folders above the window toolkit; a window's part files (klokkboard.cpp) include
    // its header, and nothing the window includes includes it back.
    for (const char* folder : {"core", "klokk", "reports", "notes", "app"})
        QTest::newRow(folder) << QString::fromLatin1(folder);
}

void TestLayers::filesIncludeOneAnotherWithoutCircle()
{
    QFETCH(QString, folder);
    // Uses the same search as the folder rule, with units in place of folders.
    QCOMPARE(cycleIn(unitIncludes(QStringLiteral(KLOKK_SOURCE_DIR "/src/") + folder, folder)), QString());
}

void TestLayers::fileCirclesAreFound_data()
{
    QTest::addColumn<QStringList>("files"); // "name|text" pairs in one folder "klokk"
    QTest::addColumn<bool>("circle");

    // The part includes the window but the window does not include the part, so the chain ends
    // there.
    QTest::newRow("window and its part")
        << QStringList{"win.h|", "win.cpp|#include \"klokk/win.h\"\n", "part.cpp|#include \"klokk/win.h\"\n"}
        << false;
    // No single file closes this circle. It appears only because dialog.h and dialog.cpp count as
    // one unit: win leads to dialog and dialog back to win.
    QTest::newRow("a dialog that reaches back")
        << QStringList{"win.h|", "win.cpp|#include \"klokk/dialog.h\"\n", "dialog.h|",
                       "dialog.cpp|#include \"klokk/win.h\"\n"}
        << true;
    QTest::newRow("through a third") << QStringList{"a.cpp|#include \"klokk/b.h\"\n",
                                                    "b.cpp|#include \"klokk/c.h\"\n",
                                                    "c.h|#include \"klokk/a.h\"\n", "a.h|", "b.h|"}
                                     << true;
    // Here company/a.h shares its base name with the unit a, and must not be taken for it.
    QTest::newRow("another folder's header of the same name")
        << QStringList{"a.cpp|#include \"klokk/b.h\"\n", "b.cpp|#include \"company/a.h\"\n"} << false;
}

void TestLayers::fileCirclesAreFound()
{
    QFETCH(QStringList, files);
    QFETCH(bool, circle);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The name goes up to the first bar and everything after it is the text, which may be empty.
    for (const QString& file : files)
        QVERIFY(writeFile(dir.filePath(QStringLiteral("klokk/") + file.section(QLatin1Char('|'), 0, 0)),
                          file.section(QLatin1Char('|'), 1).toUtf8()));
    const QString found =
        cycleIn(unitIncludes(dir.filePath(QStringLiteral("klokk")), QStringLiteral("klokk")));
    QCOMPARE(!found.isEmpty(), circle);
}

// Supplies main() without a GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(TestLayers)
#include "test_layers.moc"
