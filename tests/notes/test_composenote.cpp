/*
 * Checks the trimming of spaces and the composing of a dated note as plain functions, with no
 * window involved. Each data slot fills a table of named rows, and the slot of the same base name
 * runs once per row. The date is an argument, so the expected texts do not depend on the day of
 * the run.
 */
#include "notes/composenote.h"

#include <QtTest>

class TestComposeNote : public QObject
{
    Q_OBJECT
private slots:
    void trimSpaces_data();
    void trimSpaces();
    void composeNote_data();
    void composeNote();
};

void TestComposeNote::trimSpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only spaces") << QStringLiteral("     ") << QString();
    QTest::newRow("both ends") << QStringLiteral("  job 7  ") << QStringLiteral("job 7");
    QTest::newRow("inner spaces stay") << QStringLiteral("a   b") << QStringLiteral("a   b");
    // Only the plain space is cut. QString::trimmed() would fail here, since it also strips tabs,
    // line breaks and non-breaking spaces.
    QTest::newRow("tab stays") << QStringLiteral("\tx ") << QStringLiteral("\tx");
    QTest::newRow("line break at end stays") << QStringLiteral(" x\n") << QStringLiteral("x\n");
    QTest::newRow("CR LF inside stays") << QStringLiteral(" a\r\nb ") << QStringLiteral("a\r\nb");
    QTest::newRow("non-breaking space stays") << QStringLiteral("\u00a0x") << QStringLiteral("\u00a0x");
}

void TestComposeNote::trimSpaces()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TrimSpaces(text), trimmed);
}

void TestComposeNote::composeNote_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    // Single digits, so the expected 09 and 04 show the zero padding.
    const QDate day(2000, 9, 4);
    const QString fifty = QString(50, QLatin1Char('x'));
    const QString fiftyOne = QString(51, QLatin1Char('y'));

    QTest::newRow("only spaces store nothing") << day << QStringLiteral("    ") << QString();
    QTest::newRow("empty stores nothing") << day << QString() << QString();
    QTest::newRow("short note") << day << QStringLiteral("call Ann")
                                << QStringLiteral("2000.09.04 - call Ann");
    QTest::newRow("50 characters on one line") << day << fifty << QStringLiteral("2000.09.04 - ") + fifty;
    // One character over the limit: the note moves below the date and the " - " gives way to CR
    // LF.
    QTest::newRow("51 characters on the next line")
        << day << fiftyOne << QStringLiteral("2000.09.04\r\n") + fiftyOne;
    // The length is taken after trimming: 52 typed, 50 left, still one line.
    QTest::newRow("52 ending in two spaces count as 50")
        << day << fifty + QStringLiteral("  ") << QStringLiteral("2000.09.04 - ") + fifty;
    QTest::newRow("52 with a space each side count as 50")
        << day << QStringLiteral(" ") + fifty + QStringLiteral(" ")
        << QStringLiteral("2000.09.04 - ") + fifty;
    // Line feeds at the end are kept and counted: 49 + 2 = 51, so the note goes below the date.
    QTest::newRow("a line break is a character")
        << day << QString(49, QLatin1Char('z')) + QStringLiteral("\n\n")
        << QStringLiteral("2000.09.04\r\n") + QString(49, QLatin1Char('z')) + QStringLiteral("\n\n");
    QTest::newRow("line breaks inside stay")
        << day << QStringLiteral("one\ntwo ") << QStringLiteral("2000.09.04 - one\ntwo");
    // This character takes two UTF-16 units, so QString::size() gives 49 + 2 = 51, while counted
    // as characters it is 50 and stays on one line.
    const QString smile = QStringLiteral("\U0001F600");
    QTest::newRow("a character outside the basic plane counts once")
        << day << QString(49, QLatin1Char('w')) + smile
        << QStringLiteral("2000.09.04 - ") + QString(49, QLatin1Char('w')) + smile;
    QTest::newRow("two-digit month and day")
        << QDate(2026, 1, 2) << QStringLiteral("x") << QStringLiteral("2026.01.02 - x");
    QTest::newRow("end of year") << QDate(1999, 12, 31) << QStringLiteral("x")
                                 << QStringLiteral("1999.12.31 - x");
}

void TestComposeNote::composeNote()
{
    QFETCH(QDate, today);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(ComposeNote(today, typed), stored);
}

// Runs with a QCoreApplication only, so the tested functions must not need widgets.
QTEST_GUILESS_MAIN(TestComposeNote)
#include "test_composenote.moc"
