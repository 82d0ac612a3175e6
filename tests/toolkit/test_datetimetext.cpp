#include "toolkit/datetimetext.h"

#include <QLocale>
#include <QTest>

// The one reader and writer of the date-times the user reads and types (the exit question's box,
// the record grid's cells), in several regions.
class TestDateTimeText : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void reads_data();
    void reads();
    void writesWhatItReads_data();
    void writesWhatItReads();
};

void TestDateTimeText::reads_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // ISO form; empty: not a date and time

    // The written form, the same without seconds, the region's own short and long forms.
    QTest::newRow("C written") << "C"
                               << "21 Dec 2026 11:15:30"
                               << "2026-12-21T11:15:30";
    QTest::newRow("C without seconds") << "C"
                                       << "21 Dec 2026 11:00"
                                       << "2026-12-21T11:00:00";
    QTest::newRow("C long") << "C"
                            << "Monday, 21 December 2026 11:15:30"
                            << "2026-12-21T11:15:30";
    QTest::newRow("C blanks around") << "C"
                                     << "  21 Dec 2026 11:15:30 "
                                     << "2026-12-21T11:15:30";
    QTest::newRow("en_US written") << "en_US"
                                   << "12/21/2026 5:05:09 PM"
                                   << "2026-12-21T17:05:09";
    QTest::newRow("en_US short, two-digit year") << "en_US"
                                                 << "12/21/26 5:05 PM"
                                                 << "2026-12-21T17:05:00";
    QTest::newRow("en_US two-digit year 99") << "en_US"
                                             << "12/21/99 5:05 PM"
                                             << "2099-12-21T17:05:00";
    QTest::newRow("en_US two-digit year 50") << "en_US"
                                             << "12/21/50 5:05 PM"
                                             << "2050-12-21T17:05:00";
    QTest::newRow("da_DK written") << "da_DK"
                                   << "21.12.2026 17.05.09"
                                   << "2026-12-21T17:05:09";
    QTest::newRow("da_DK short") << "da_DK"
                                 << "21.12.2026 17.05"
                                 << "2026-12-21T17:05:00";
    QTest::newRow("de_DE written") << "de_DE"
                                   << "21.12.2026 17:05:09"
                                   << "2026-12-21T17:05:09";
    QTest::newRow("de_DE short, two-digit year") << "de_DE"
                                                 << "21.12.26 17:05"
                                                 << "2026-12-21T17:05:00";
    // The program's own forms read in every region.
    QTest::newRow("ISO with blank") << "de_DE"
                                    << "2026-12-21 17:05:09"
                                    << "2026-12-21T17:05:09";
    QTest::newRow("ISO without seconds") << "en_US"
                                         << "2026-12-21 17:05"
                                         << "2026-12-21T17:05:00";
    QTest::newRow("ISO with T") << "C"
                                << "2026-12-21T17:05:09"
                                << "2026-12-21T17:05:09";
    // Not a date and time.
    QTest::newRow("empty") << "C"
                           << ""
                           << "";
    QTest::newRow("words") << "C"
                           << "tomorrow"
                           << "";
    QTest::newRow("garbage") << "da_DK"
                             << "garbage"
                             << "";
    QTest::newRow("date without a time") << "C"
                                         << "21 Dec 2026"
                                         << "";
    QTest::newRow("short date without a time") << "en_US"
                                               << "12/21/26"
                                               << "";
    QTest::newRow("ISO date without a time") << "C"
                                             << "2026-12-21"
                                             << "";
    QTest::newRow("time without a date") << "C"
                                         << "17:05:09"
                                         << "";
    QTest::newRow("impossible day") << "C"
                                    << "31 Feb 2026 10:00:00"
                                    << "";
    // A record keeps a four-digit year; a year before the first or past 9999 cannot be stored.
    QTest::newRow("negative year") << "C"
                                   << "-2026-12-21 08:30:00"
                                   << "";
    QTest::newRow("year 10000") << "C"
                                << "10000-12-21 08:30:00"
                                << "";
}

void TestDateTimeText::reads()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QLocale::setDefault(QLocale(locale));
    const QDateTime moment = tk::readDateTime(text);
    if (expected.isEmpty()) {
        QVERIFY2(!moment.isValid(), qPrintable(moment.toString(Qt::ISODate)));
        return;
    }
    QVERIFY(moment.isValid());
    QCOMPARE(moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), expected);
}

void TestDateTimeText::writesWhatItReads_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("written");
    QTest::newRow("C") << "C"
                       << "2 Mar 2026 17:05:09";
    QTest::newRow("en_US") << "en_US"
                           << "3/2/2026 5:05:09 PM";
    QTest::newRow("da_DK") << "da_DK"
                           << "02.03.2026 17.05.09";
    QTest::newRow("de_DE") << "de_DE"
                           << "02.03.2026 17:05:09";
    QTest::newRow("en_GB") << "en_GB"
                           << "02/03/2026 17:05:09";
}

void TestDateTimeText::writesWhatItReads()
{
    QFETCH(QString, locale);
    QFETCH(QString, written);
    QLocale::setDefault(QLocale(locale));
    const QDateTime moment(QDate(2026, 3, 2), QTime(17, 5, 9));
    // A four-digit year and the seconds, so that the text reads back to the same second.
    QCOMPARE(tk::formatDateTime(moment), written);
    QCOMPARE(tk::readDateTime(tk::formatDateTime(moment)), moment);
}

QTEST_GUILESS_MAIN(TestDateTimeText)
#include "test_datetimetext.moc"
