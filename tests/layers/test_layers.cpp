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
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*(["<])([^">]+)[">])"));
    const QDir top(root);
    QStringList breaches;
    QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = top.relativeFilePath(path);
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            breaches << relative + QStringLiteral(": cannot be read");
            continue;
        }
        const bool placed = relative.contains(QLatin1Char('/')) && rule.contains(folder);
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
            if (header.contains(QLatin1String(".."))) {
                breaches << where + QStringLiteral(" (no relative paths)");
                continue;
            }
            if (!rule.contains(target)) {
                if (quoted)
                    breaches << where + QStringLiteral(" (no such folder in the dependency rule)");
                continue;
            }
            if (placed && target != folder && !rule.value(folder).contains(target))
                breaches << where + QStringLiteral(" (%1 may not include %2)").arg(folder, target);
        }
    }
    breaches.sort();
    return breaches;
}

// A folder that can reach itself through the rule, or an empty text.
QString cycleIn(const QMap<QString, QStringList>& rule)
{
    QSet<QString> done;
    QStringList path;
    std::function<QString(const QString&)> visit = [&](const QString& folder) -> QString {
        if (path.contains(folder))
            return (path.mid(path.indexOf(folder)) << folder).join(QStringLiteral(" -> "));
        if (done.contains(folder))
            return {};
        path << folder;
        for (const QString& next : rule.value(folder)) {
            if (QString cycle = visit(next); !cycle.isEmpty())
                return cycle;
        }
        path.removeLast();
        done.insert(folder);
        return {};
    };
    for (auto it = rule.cbegin(); it != rule.cend(); ++it) {
        if (QString cycle = visit(it.key()); !cycle.isEmpty())
            return cycle;
    }
    return {};
}

bool writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void sourceFoldersFollowTheRule();
    void everyFolderHasItsPlace();
    void ruleHasNoCycle();
    void breachesAreFound_data();
    void breachesAreFound();
};

void TestLayers::sourceFoldersFollowTheRule()
{
    const QStringList breaches = ruleBreaches(QStringLiteral(KLOKK_SOURCE_DIR "/src"), dependencyRule());
    QVERIFY2(breaches.isEmpty(), qPrintable(QStringLiteral("\n") + breaches.join(QLatin1Char('\n'))));
}

void TestLayers::everyFolderHasItsPlace()
{
    const QDir src(QStringLiteral(KLOKK_SOURCE_DIR "/src"));
    const QStringList folders = src.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QStringList ruled = dependencyRule().keys();
    ruled.sort();
    QCOMPARE(folders, ruled);
}

void TestLayers::ruleHasNoCycle()
{
    QCOMPARE(cycleIn(dependencyRule()), QString());
}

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
    QCOMPARE(breaches.size(), breach ? 1 : 0);
    if (breach)
        QVERIFY2(breaches.first().startsWith(file), qPrintable(breaches.first()));
}

QTEST_GUILESS_MAIN(TestLayers)
#include "test_layers.moc"
