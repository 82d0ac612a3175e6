/*
 * Checks how date-time text becomes a moment and is written back, in several locales and across
 * the clock changes of one time zone. Each slot ending in _data fills a table, and the slot of the
 * same name runs once per row of it. The functions under test are not handed a locale: a test sets
 * the process-wide default before calling them, and cleanup() puts C back. Plain readings go
 * through readDateTime(); the clock-change tests use readDateTimeText(), whose result tells a
 * single moment from a repeated, a skipped and an unreadable one. Those tests also pin the time
 * zone, because their UTC instants are worked out for Copenhagen.
 */
#include "scopedtimezone.h"
#include "toolkit/datetimetext.h"

#include <QLocale>
#include <QTest>

// The one reader and writer of the date-times the user reads and types (the exit question's box,
// the record grid's cells), in several regions.
class TestDateTimeText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each data row, a failed one included, so the locale of one row
    // cannot leak into the next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void reads_data();
    void reads();
    void writesWhatItReads_data();
    void writesWhatItReads();
    void clockChanges_data();
    void clockChanges();
    void repeatedHourWrittenWithOffset_data();
    void repeatedHourWrittenWithOffset();
};

// Each row pairs a locale and a typed text with the clock time it must give. A row for text that
// must be refused leaves the last column empty, and reads() branches on that.
void TestDateTimeText::reads_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // ISO form; empty: not a date and time

    // The written form, the same without seconds, the region's own short and long forms.
    QTest::newRow("C written") << "C"
                               << "21 Dec 2026 11:15:30"
                               << "2026-12-21T11:15:30";
    // Missing seconds are read as zero: 11:00 gives 11:00:00.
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
    // Together with the rows for 26 and 50 this fixes the century: two digits are added to 2000,
    // with no cut-off that would send 99 back to 1999.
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
    // A Danish user writes the time with a colon as often as with a dot, and a two-digit year.
    QTest::newRow("da_DK short with a colon") << "da_DK"
                                              << "21.12.2026 10:30"
                                              << "2026-12-21T10:30:00";
    QTest::newRow("da_DK written with colons") << "da_DK"
                                               << "21.12.2026 10:30:15"
                                               << "2026-12-21T10:30:15";
    QTest::newRow("da_DK two-digit year") << "da_DK"
                                          << "21.12.26 10.31"
                                          << "2026-12-21T10:31:00";
    // Three departures from the written form at once: 26 for 2026, colons for dots, and seconds
    // after a short year. They have to work in combination, not just one at a time.
    QTest::newRow("da_DK two-digit year, colon, seconds") << "da_DK"
                                                          << "21.12.26 10:31:05"
                                                          << "2026-12-21T10:31:05";
    // The colon and the dot are exchangeable in the other direction too: German writes 10:30, yet
    // 10.30 is read as the same time.
    QTest::newRow("de_DE with a dot") << "de_DE"
                                      << "21.12.2026 10.30"
                                      << "2026-12-21T10:30:00";
    // Day comes before month here, while en_US reads 12/21/26 as the same day. 21 cannot be a
    // month, so a reader using the wrong order would find no date.
    QTest::newRow("en_GB two-digit year") << "en_GB"
                                          << "21/12/26 10:30"
                                          << "2026-12-21T10:30:00";
    // A day out of range must fail outright instead of rolling over to 1 January.
    QTest::newRow("da_DK a day that is none") << "da_DK"
                                              << "32.12.26 10.31"
                                              << "";
    // A year has two digits or four. 202 must neither be taken as the year 202 nor be completed to
    // some other year.
    QTest::newRow("da_DK three-digit year") << "da_DK"
                                            << "21.12.202 10.31"
                                            << "";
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
    // The text has the right shape but names a day that February lacks, so it must be refused and
    // not moved into March.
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

// Sets the row's locale, reads the text and compares the clock digits. No time zone is pinned,
// since both sides are compared as local clock time and no row lies near a clock change in the
// tables of this test.
void TestDateTimeText::reads()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Has to come before the call below, which gets only the text and so can learn the region from
    // nowhere but the default locale.
    QLocale::setDefault(QLocale(locale));
    const QDateTime moment = tk::readDateTime(text);
    if (expected.isEmpty()) {
        // On failure the message shows the moment that was wrongly read, which tells more than a
        // bare "false".
        QVERIFY2(!moment.isValid(), qPrintable(moment.toString(Qt::ISODate)));
        return;
    }
    QVERIFY(moment.isValid());
    // The pattern is spelled out so that the result has exactly the form of the expected column,
    // without an offset or milliseconds.
    QCOMPARE(moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), expected);
}

// All rows write the same moment, 2 March 2026 at 17:05:09. Day and month are both below 13, so
// swapping them would still give a valid date: en_US must write 3/2/2026 where en_GB writes
// 02/03/2026, and a mix-up shows as a wrong text.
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
    // The round trip must give back the same instant. With a two-digit year or without the 9
    // seconds, information would already be lost in the text.
    QCOMPARE(tk::readDateTime(tk::formatDateTime(moment)), moment);
}

void TestDateTimeText::clockChanges_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    // Passed as an int, which Qt Test can store and print without the enum being registered as a
    // meta-type.
    QTest::addColumn<int>("kind");        // DateTimeReading::Kind
    QTest::addColumn<QStringList>("utc"); // the moment, or the earlier and the later one, as UTC instants
    using Kind = tk::DateTimeReading::Kind;

    // Europe/Copenhagen: at 01:00 UTC the clocks go from 02:00 to 03:00 on 29 March 2026 and from 03:00
    // back to 02:00 on 25 October 2026.
    QTest::newRow("repeated, no offset") << "C"
                                         << "25 Oct 2026 02:35" << int(Kind::Repeated)
                                         << QStringList{"2026-10-25T00:35:00Z", "2026-10-25T01:35:00Z"};
    // The repeated hour includes its start. 02:00:00 at +02:00 is 00:00 UTC, and an hour later the
    // clock shows 02:00:00 again at +01:00, which is 01:00 UTC. The earlier instant comes first in
    // the list.
    QTest::newRow("repeated hour's first minute")
        << "C"
        << "25 Oct 2026 02:00:00" << int(Kind::Repeated)
        << QStringList{"2026-10-25T00:00:00Z", "2026-10-25T01:00:00Z"};
    // The hour ends just before 03:00:00. That time occurs once, because the clocks jump back at
    // the instant they would first have reached it.
    QTest::newRow("repeated hour's last second")
        << "C"
        << "25 Oct 2026 02:59:59" << int(Kind::Repeated)
        << QStringList{"2026-10-25T00:59:59Z", "2026-10-25T01:59:59Z"};
    // Still summer time: 01:59:59 less two hours falls on the day before in UTC, 23:59:59 on 24
    // October.
    QTest::newRow("before the repeated hour")
        << "C"
        << "25 Oct 2026 01:59:59" << int(Kind::Moment) << QStringList{"2026-10-24T23:59:59Z"};
    // Winter time is in force by now, so one hour is taken off: 03:00 becomes 02:00 UTC.
    QTest::newRow("after the repeated hour")
        << "C"
        << "25 Oct 2026 03:00:00" << int(Kind::Moment) << QStringList{"2026-10-25T02:00:00Z"};
    // A written offset settles which 02:35 is meant, so the kind is Moment and not Repeated: 02:35
    // less 2 hours is 00:35 UTC.
    QTest::newRow("repeated, summer offset")
        << "C"
        << "25 Oct 2026 02:35:00 +02:00" << int(Kind::Moment) << QStringList{"2026-10-25T00:35:00Z"};
    // The other 02:35, an hour later: 02:35 less 1 hour is 01:35 UTC. The seconds may be left out
    // before an offset as well.
    QTest::newRow("repeated, winter offset")
        << "C"
        << "25 Oct 2026 02:35 +01:00" << int(Kind::Moment) << QStringList{"2026-10-25T01:35:00Z"};
    QTest::newRow("offset without colon")
        << "C"
        << "25 Oct 2026 02:35:00 +0100" << int(Kind::Moment) << QStringList{"2026-10-25T01:35:00Z"};
    QTest::newRow("offset after UTC")
        << "C"
        << "25 Oct 2026 02:35:00 UTC+01:00" << int(Kind::Moment) << QStringList{"2026-10-25T01:35:00Z"};
    // The offset is taken off before the rest is read in the region's form, so it keeps its colon
    // even where the time is written with dots.
    QTest::newRow("repeated, Danish, winter offset")
        << "da_DK"
        << "25.10.2026 02.35.00 +01:00" << int(Kind::Moment) << QStringList{"2026-10-25T01:35:00Z"};
    // Here no blank separates the offset from the seconds, and it must be recognised all the same.
    QTest::newRow("repeated, stored form")
        << "C"
        << "2026-10-25 02:35:00+01:00" << int(Kind::Moment) << QStringList{"2026-10-25T01:35:00Z"};
    QTest::newRow("repeated, ISO without offset")
        << "C"
        << "2026-10-25T02:35:00" << int(Kind::Repeated)
        << QStringList{"2026-10-25T00:35:00Z", "2026-10-25T01:35:00Z"};
    QTest::newRow("skipped") << "C"
                             << "29 Mar 2026 02:30" << int(Kind::Skipped) << QStringList{};
    // The gap includes its start: at the instant that would have been 02:00:00 the clock already
    // shows 03:00:00. A skipped time has no instant, hence the empty list.
    QTest::newRow("skipped, first second") << "C"
                                           << "29 Mar 2026 02:00:00" << int(Kind::Skipped) << QStringList{};
    QTest::newRow("skipped, Danish") << "da_DK"
                                     << "29.03.2026 02.30" << int(Kind::Skipped) << QStringList{};
    // The last second of winter time, one hour ahead of UTC. The next second is 01:00:00 UTC and
    // shows as 03:00:00, as the row after this one expects.
    QTest::newRow("before the skipped hour")
        << "C"
        << "29 Mar 2026 01:59:59" << int(Kind::Moment) << QStringList{"2026-03-29T00:59:59Z"};
    QTest::newRow("after the skipped hour")
        << "C"
        << "29 Mar 2026 03:00" << int(Kind::Moment) << QStringList{"2026-03-29T01:00:00Z"};
    // With an offset the text names an instant even though no local clock showed it: 02:30 less 1
    // hour is 01:30 UTC, which Copenhagen clocks show as 03:30.
    QTest::newRow("skipped, with an offset")
        << "C"
        << "29 Mar 2026 02:30 +01:00" << int(Kind::Moment) << QStringList{"2026-03-29T01:30:00Z"};
    // A well-formed offset must not rescue text whose remainder is no date and time.
    QTest::newRow("an offset on no date") << "C"
                                          << "soon +01:00" << int(Kind::NotDateTime) << QStringList{};
}

// Checks the kind first, then what belongs to that kind: the instants, the note on a repeated
// time, or the wording of the problem.
void TestDateTimeText::clockChanges()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QStringList, utc);
    // Declared before the reading and kept to the end of the test, since the notes and problems
    // checked below depend on the zone as well.
    ScopedTimeZone zone("Europe/Copenhagen");
    QLocale::setDefault(QLocale(locale));
    const tk::DateTimeReading reading = tk::readDateTimeText(text);
    // QCOMPARE leaves the test when it fails, so the switch below is entered only with the kind
    // the row expects.
    QCOMPARE(int(reading.kind), kind);
    // Compares instants in UTC, because both moments of a repeated hour have the same local clock
    // time and could not be told apart by it.
    const auto instant = [](const QDateTime& moment) { return moment.toUTC().toString(Qt::ISODate); };
    switch (reading.kind) {
    case tk::DateTimeReading::Kind::Moment:
        // value() gives an empty string when the list is too short, so an incomplete row fails the
        // comparison instead of indexing out of range.
        QCOMPARE(instant(reading.moment), utc.value(0));
        // The simpler reader must agree with the detailed one wherever there is a single answer.
        QCOMPARE(tk::readDateTime(text), reading.moment);
        break;
    case tk::DateTimeReading::Kind::Repeated: {
        QCOMPARE(instant(reading.moment), utc.value(0));
        QCOMPARE(instant(reading.later), utc.value(1));
        // The note names the change and both ways of writing the time.
        const QString note = tk::repeatedTimeNote(reading, reading.later);
        QVERIFY2(note.contains(QStringLiteral("at 03:00 the clocks go back to 02:00")), qPrintable(note));
        QVERIFY2(note.contains(QStringLiteral("taken as the second time")), qPrintable(note));
        // formatDateTime() adds the offset inside the repeated hour, so these two checks look for
        // different texts: for 02:35 one ends in +01:00 and the other in +02:00.
        QVERIFY2(note.contains(tk::formatDateTime(reading.later)), qPrintable(note));
        QVERIFY2(note.contains(tk::formatDateTime(reading.moment)), qPrintable(note));
        break;
    }
    case tk::DateTimeReading::Kind::Skipped: {
        // readDateTime() cannot say why it failed. A skipped time is merely invalid there, and
        // only the reading's kind carries the reason.
        QVERIFY(!tk::readDateTime(text).isValid());
        const QString problem = tk::dateTimeProblem(reading, text);
        QVERIFY2(problem.contains(QStringLiteral("at 02:00 on")), qPrintable(problem));
        QVERIFY2(problem.contains(QStringLiteral("the clocks go forward to 03:00")), qPrintable(problem));
        // A skipped time is a well-formed text, so the user must get the explanation and not the
        // general refusal.
        QVERIFY2(!problem.contains(QStringLiteral("not a date and time")), qPrintable(problem));
        break;
    }
    case tk::DateTimeReading::Kind::NotDateTime:
        QVERIFY(!tk::readDateTime(text).isValid());
        // The whole message is compared, with the user's text quoted exactly as typed, offset
        // included.
        QCOMPARE(tk::dateTimeProblem(reading, text),
                 QStringLiteral("\"%1\" is not a date and time.").arg(text));
        break;
    }
}

// Starts from UTC instants, since the local text alone would not tell the two 02:35 apart. An
// offset is expected only where the clock time occurs twice.
void TestDateTimeText::repeatedHourWrittenWithOffset_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("utc");
    QTest::addColumn<QString>("written");
    QTest::newRow("first 02:35") << "C"
                                 << "2026-10-25T00:35:00Z"
                                 << "25 Oct 2026 02:35:00 +02:00";
    QTest::newRow("second 02:35") << "C"
                                  << "2026-10-25T01:35:00Z"
                                  << "25 Oct 2026 02:35:00 +01:00";
    QTest::newRow("second 02:35, Danish") << "da_DK"
                                          << "2026-10-25T01:35:00Z"
                                          << "25.10.2026 02.35.00 +01:00";
    // 23:35 UTC plus 2 hours is 01:35, one hour before the first 02:35. It occurs once, so an
    // offset would be clutter.
    QTest::newRow("an hour before: no offset") << "C"
                                               << "2026-10-24T23:35:00Z"
                                               << "25 Oct 2026 01:35:00";
    QTest::newRow("an hour after: no offset") << "C"
                                              << "2026-10-25T02:35:00Z"
                                              << "25 Oct 2026 03:35:00";
    // The first instant of summer time. A skipped hour makes no clock time ambiguous, so nothing
    // is added.
    QTest::newRow("the spring change: no offset") << "C"
                                                  << "2026-03-29T01:00:00Z"
                                                  << "29 Mar 2026 03:00:00";
}

void TestDateTimeText::repeatedHourWrittenWithOffset()
{
    QFETCH(QString, locale);
    QFETCH(QString, utc);
    QFETCH(QString, written);
    ScopedTimeZone zone("Europe/Copenhagen");
    QLocale::setDefault(QLocale(locale));
    // Must follow the zone set above, as toLocalTime() converts with the zone in force at the
    // call. The instant stays the same and only its local form changes.
    const QDateTime moment = QDateTime::fromString(utc, Qt::ISODate).toLocalTime();
    QCOMPARE(tk::formatDateTime(moment), written);
    // What is written reads back as the same moment.
    const tk::DateTimeReading reading = tk::readDateTimeText(written);
    // For the 02:35 rows this shows that the written offset is enough: without it the same text
    // would come back as Repeated.
    QCOMPARE(int(reading.kind), int(tk::DateTimeReading::Kind::Moment));
    QCOMPARE(reading.moment, moment);
}

// Only text and dates are handled, so an application object without a GUI is enough and the test
// needs no display.
QTEST_GUILESS_MAIN(TestDateTimeText)
#include "test_datetimetext.moc"
