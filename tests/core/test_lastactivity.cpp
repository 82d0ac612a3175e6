/*
 * Checks that the time of the last input is stored sparingly, survives closing the database, is
 * tied to one klokk-in, and leads to a proposed klokk-out only after a long enough gap. The
 * storage tests each make their own program directory and open a database there; note() writes
 * through that connection and of() reads back by klokk-in time. The proposal rule is tested on
 * plain times, with no database.
 */
#include "core/lastactivity.h"

#include "storage/database.h"
#include "testenv.h"

#include <QtTest>

#include <memory>

// The last input kept in a real local database file, and the rule that turns it into a proposal.
class TestLastActivity : public QObject
{
    Q_OBJECT
private slots:
    void writesAtMostOnceAMinute_data();
    void writesAtMostOnceAMinute();
    void keptAcrossOpenings();
    void onlyTheRecordItBelongsTo();
    void forgottenKlokkOut_data();
    void forgottenKlokkOut();
};

namespace {

// The template is copied only when the file is not there yet, so a second call with the same
// directory opens the data the first one left. A failed copy gives nullptr, which the callers must
// check before use.
std::unique_ptr<db::Database> openLocal(const TestProgramDir& dir)
{
    const QString path = dir.file(QStringLiteral("Klokk.mdb"));
    if (!QFile::exists(path) &&
        !dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")))
        return nullptr;
    return db::Database::open(path, db::OpenMode::Exclusive);
}

} // namespace

// The minute counts from the last write, not from the last input. After a write at 10, an input at
// 69 is 59 seconds on and is dropped, while one at 70 is stored.
void TestLastActivity::writesAtMostOnceAMinute_data()
{
    // Inputs noted one after another, as seconds after 9:00, each with the klokk-in it belongs to (0: the
    // record klokked in at 9:00, 1: one klokked in at 9:05), and the moment stored after the last of them.
    QTest::addColumn<QList<int>>("inputs");
    QTest::addColumn<QList<int>>("records");
    QTest::addColumn<int>("stored");
    QTest::newRow("the first input is written") << QList<int>{10} << QList<int>{0} << 10;
    QTest::newRow("within the minute: the first stays")
        << QList<int>{10, 40, 69} << QList<int>{0, 0, 0} << 10;
    QTest::newRow("a minute on: written") << QList<int>{10, 40, 70} << QList<int>{0, 0, 0} << 70;
    // Inputs at 0 to 179 lead to writes at 0, 60 and 120, so 120 is what remains. The list of
    // records needs the same 180 entries, as both are indexed together.
    QTest::newRow("every second for three minutes") << [] {
        QList<int> seconds;
        for (int s = 0; s < 180; ++s)
            seconds << s;
        return seconds;
    }() << QList<int>(180, 0) << 120;
    QTest::newRow("another record: written at once")
        << QList<int>{10, 300, 301} << QList<int>{0, 1, 1} << 300;
}

void TestLastActivity::writesAtMostOnceAMinute()
{
    QFETCH(QList<int>, inputs);
    QFETCH(QList<int>, records);
    QFETCH(int, stored);
    TestProgramDir dir;
    auto local = openLocal(dir);
    QVERIFY(local);
    const QDateTime nine(QDate(2026, 3, 2), QTime(9, 0));
    const QDateTime klokkIns[] = {nine, nine.addSecs(300)};
    LastActivity activity;
    int writes = 0;
    QDateTime last;
    for (int i = 0; i < inputs.size(); ++i) {
        QVERIFY(activity.note(*local, klokkIns[records[i]], nine.addSecs(inputs[i])));
        // A changed written() is taken as one write; note() returns true for inputs it does not
        // store as well, so its result cannot be counted.
        if (activity.written() != last) {
            ++writes;
            last = activity.written();
        }
    }
    const QDateTime in = klokkIns[records.last()];
    QCOMPARE(LastActivity::of(*local, in), std::optional<QDateTime>(nine.addSecs(stored)));
    // No more writes than one per minute of input and one per record.
    const int minutes = (inputs.last() - inputs.first()) / 60 + 1;
    QVERIFY2(writes <= minutes + 1, qPrintable(QString::number(writes)));
}

void TestLastActivity::keptAcrossOpenings()
{
    TestProgramDir dir;
    const QDateTime in(QDate(2026, 3, 2), QTime(9, 0));
    const QDateTime input(QDate(2026, 3, 2), QTime(17, 42, 10));
    {
        auto local = openLocal(dir);
        QVERIFY(local);
        // The template has no such table. Reading must cope with that and give nullopt, and the
        // first note() has to create the table.
        QVERIFY(!local->tableExists(QStringLiteral("LastActivity")));
        QCOMPARE(LastActivity::of(*local, in), std::nullopt);
        LastActivity activity;
        QVERIFY(activity.note(*local, in, input));
    }
    auto again = openLocal(dir);
    QVERIFY(again);
    QCOMPARE(LastActivity::of(*again, in), std::optional<QDateTime>(input));
}

void TestLastActivity::onlyTheRecordItBelongsTo()
{
    TestProgramDir dir;
    auto local = openLocal(dir);
    QVERIFY(local);
    const QDateTime in(QDate(2026, 3, 2), QTime(9, 0));
    LastActivity activity;
    QVERIFY(activity.note(*local, in, in.addSecs(3600)));
    // The klokk-in must match exactly: one second off finds nothing, and neither does a null time.
    QCOMPARE(LastActivity::of(*local, in.addSecs(1)), std::nullopt);
    QCOMPARE(LastActivity::of(*local, QDateTime()), std::nullopt);
    // Without a klokk-in nothing is noted.
    LastActivity other;
    // A null klokk-in counts as success, and the moment stored for the real record stays as it
    // was.
    QVERIFY(other.note(*local, QDateTime(), in.addSecs(7200)));
    QCOMPARE(LastActivity::of(*local, in), std::optional<QDateTime>(in.addSecs(3600)));
}

// With awayMinutes at 0 the limit is 30 minutes; otherwise awayMinutes itself is the limit. The
// gap must be greater than the limit, so exactly 30 gives no proposal.
void TestLastActivity::forgottenKlokkOut_data()
{
    QTest::addColumn<int>("minutesAgo");
    QTest::addColumn<int>("awayMinutes");
    QTest::addColumn<bool>("proposed");
    QTest::newRow("question off: 30 minutes is not more") << 30 << 0 << false;
    QTest::newRow("question off: 31 minutes") << 31 << 0 << true;
    QTest::newRow("the night") << 14 * 60 << 0 << true;
    QTest::newRow("within the away limit") << 45 << 60 << false;
    QTest::newRow("beyond the away limit") << 61 << 60 << true;
    QTest::newRow("a short limit") << 6 << 5 << true;
    QTest::newRow("input after now (a clock set back)") << -5 << 0 << false;
}

void TestLastActivity::forgottenKlokkOut()
{
    QFETCH(int, minutesAgo);
    QFETCH(int, awayMinutes);
    QFETCH(bool, proposed);
    const QDateTime now(QDate(2026, 3, 3), QTime(8, 0));
    // A negative minutesAgo puts the input after now: -5 gives 08:05 against a now of 08:00. The
    // qint64 widens the number before the multiplication.
    const QDateTime input = now.addSecs(-qint64(minutesAgo) * 60);
    const std::optional<QDateTime> at = LastActivity::forgottenKlokkOut(input, now, awayMinutes);
    QCOMPARE(at.has_value(), proposed);
    // The proposed klokk-out is the last input itself, not now and not the input plus the limit.
    if (proposed)
        QCOMPARE(*at, input);
}

QTEST_MAIN(TestLastActivity)
#include "test_lastactivity.moc"
