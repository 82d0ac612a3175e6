/*
 * Checks how a job text is cut into id and name, how a filter is taken from a search text and
 * matched against a job, and how the list of recent jobs is walked. Qt Test pairs the slots by
 * name: the one ending in _data fills a table, and its partner runs once for each row, fetching
 * the columns by name. A column whose name or type differs between the two fails only at run time,
 * so both must be changed together. The tests share no state, and the recent-jobs walk gets its
 * rows through a callback, so no database is needed.
 */
#include "core/jobtext.h"

#include <QTest>

#include <vector>

// The job-text rules and the recent-jobs walk.
class TestJobText : public QObject
{
    Q_OBJECT

private slots:
    void splitKlokkIn_data();
    void splitKlokkIn();
    void splitTyped_data();
    void splitTyped();
    void searchFilter_data();
    void searchFilter();
    void filterMatches_data();
    void filterMatches();
    void mostRecent_data();
    void mostRecent();
    void mostRecentSkipsUnreadableRows();
};

// A colon after the first character decides the cut whatever the flag says. Without such a colon,
// addToPersonal decides whether a blank may cut.
void TestJobText::splitKlokkIn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("addToPersonal");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");

    QTest::newRow("entry, personal") << "123 : Design" << true << "123"
                                     << "Design";
    QTest::newRow("entry, not personal") << "123 : Design" << false << "123"
                                         << "Design";
    QTest::newRow("blank, personal") << "123 Design" << true << "123"
                                     << "Design";
    // With neither a colon nor the flag, the whole text becomes the id, blank included, and the
    // name stays empty.
    QTest::newRow("blank, not personal") << "123 Design" << false << "123 Design"
                                         << "";
    // A single word fills both id and name when the flag is set; without the flag the name is left
    // empty, as the next row shows.
    QTest::newRow("one word, personal") << "123" << true << "123"
                                        << "123";
    QTest::newRow("one word, not personal") << "123" << false << "123"
                                            << "";
    QTest::newRow("leading colon, personal") << ":abc" << true << ":abc"
                                             << "";
    QTest::newRow("leading colon, not personal") << ":abc" << false << ":abc"
                                                 << "";
    // Only the first colon is looked at. It stands at position 0, where it cannot cut, and the one
    // at position 2 is not tried. The typed rule differs here: it gives ":a" and "b".
    QTest::newRow("leading colon and later colon") << ":a:b" << true << ":a:b"
                                                   << "";
    QTest::newRow("first colon splits") << "1:2:3" << false << "1"
                                        << "2:3";
    // Trimming belongs to the parts of a cut. A text that is not cut keeps its blanks, so the id
    // is " 42 " with both of them.
    QTest::newRow("no blank trimming of whole text") << " 42 " << false << " 42 "
                                                     << "";
    // The first blank stands at position 0 and does not cut, so the text counts as one word:
    // trimmed, it serves as id and name alike.
    QTest::newRow("leading blank, personal") << " 123 Design" << true << "123 Design"
                                             << "123 Design";
    QTest::newRow("blanks around parts") << "  7 :  Pack  " << false << "7"
                                         << "Pack";
    QTest::newRow("colon without blanks") << "555:Packing" << true << "555"
                                          << "Packing";
    // Only the first blank cuts, so later blanks stay in the name.
    QTest::newRow("several blanks, personal") << "555 Packing boxes" << true << "555"
                                              << "Packing boxes";
}

void TestJobText::splitKlokkIn()
{
    QFETCH(QString, text);
    QFETCH(bool, addToPersonal);
    QFETCH(QString, id);
    QFETCH(QString, name);
    const JobParts parts = SplitKlokkInText(text, addToPersonal);
    QCOMPARE(parts.id, id);
    QCOMPARE(parts.name, name);
}

// The typed rule has no flag: a blank may cut whenever no colon does, and the parts come back
// trimmed.
void TestJobText::splitTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");

    QTest::newRow("entry") << "777 : Test"
                           << "777"
                           << "Test";
    QTest::newRow("blank") << "555 Packing"
                           << "555"
                           << "Packing";
    QTest::newRow("one word") << "555"
                              << "555"
                              << "555";
    // Unlike plain "555", this text holds blanks. The result is an empty name, not the id
    // repeated.
    QTest::newRow("one word between blanks") << " 555 "
                                             << "555"
                                             << "";
    // The search for a colon starts at the second character, so the leading one stays in the id
    // and the one at position 2 cuts.
    QTest::newRow("colon from the second character") << ":a:b"
                                                     << ":a"
                                                     << "b";
    QTest::newRow("leading colon, blank later") << ":abc def"
                                                << ":abc"
                                                << "def";
    QTest::newRow("leading blank") << " 123 Design"
                                   << "123"
                                   << "Design";
    // A colon wins even when a blank comes earlier: the cut falls at position 4, not 2, and the id
    // keeps its blank.
    QTest::newRow("colon before blank") << "12 a:b"
                                        << "12 a"
                                        << "b";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("blanks only") << "   "
                                 << ""
                                 << "";
    // The colon is at position 1 of the untrimmed text, so it cuts and leaves an empty id.
    // Trimming the text first would move it to position 0, where it no longer cuts.
    QTest::newRow("nothing before the colon") << " : x"
                                              << ""
                                              << "x";
}

void TestJobText::splitTyped()
{
    QFETCH(QString, text);
    QFETCH(QString, id);
    QFETCH(QString, name);
    const JobParts parts = SplitTypedJob(text);
    QCOMPARE(parts.id, id);
    QCOMPARE(parts.name, name);
}

// The filter is what stands before the first blank followed by a colon; a text without that pair
// is used whole.
void TestJobText::searchFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filter");
    QTest::newRow("plain") << "12"
                           << "12";
    QTest::newRow("entry form") << "12 : x"
                                << "12";
    QTest::newRow("colon without blank before") << "12: x"
                                                << "12: x";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("first of two") << "a :b :c"
                                  << "a";
}

void TestJobText::searchFilter()
{
    QFETCH(QString, text);
    QFETCH(QString, filter);
    QCOMPARE(SearchFilterOf(text), filter);
}

// The filters are written in upper case because the rule folds only the id and the name. By that
// rule a filter with lower-case letters would find nothing.
void TestJobText::filterMatches_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("matches");
    QTest::newRow("empty filter") << "1"
                                  << "x"
                                  << "" << true;
    QTest::newRow("in id") << "A12B"
                           << "x"
                           << "12" << true;
    QTest::newRow("in name, case") << "1"
                                   << "Packing"
                                   << "PACK" << true;
    QTest::newRow("nowhere") << "1"
                             << "Packing"
                             << "ZZ" << false;
    // The id and the name are searched separately. Joined as "ABCD" they would contain "BC" and
    // give a false match.
    QTest::newRow("not across id and name") << "AB"
                                            << "CD"
                                            << "BC" << false;
    QTest::newRow("danish letters") << "9"
                                    << "Østergade"
                                    << "ØST" << true;
    QTest::newRow("danish letters, lower in name") << "9"
                                                   << "Blåbær"
                                                   << "BÆR" << true;
    // Upper-casing can lengthen a text: "Straße" becomes "STRASSE", which contains "SS". Comparing
    // letter by letter without case would miss this.
    QTest::newRow("sharp s upper-cases to SS") << "9"
                                               << "Straße"
                                               << "SS" << true;
    // Folding changes case only and does not turn Æ into A, so "ÆBLE" does not contain "ABLE".
    QTest::newRow("ascii filter, non-ascii text, no match") << "9"
                                                            << "Æble"
                                                            << "ABLE" << false;
}

void TestJobText::filterMatches()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(bool, matches);
    QCOMPARE(JobMatchesFilter(id, name, filter), matches);
    // The rule is the plain one: upper-case both texts and look for the filter.
    QCOMPARE(JobMatchesFilter(id, name, filter),
             id.toUpper().contains(filter) || name.toUpper().contains(filter));
}

void TestJobText::mostRecent_data()
{
    QTest::addColumn<QStringList>("rows"); // oldest first, as the records lie
    QTest::addColumn<QStringList>("expected");

    QStringList fourteen;
    // arg() replaces both %1 at once, so i = 14 gives "J14 : Job 14".
    for (int i = 1; i <= 14; ++i)
        fourteen << QStringLiteral("J%1 : Job %1").arg(i);
    // Counting from 14 down to 3 gives twelve jobs, the limit that applies when the caller passes
    // none; J2 and J1 fall off.
    QStringList newestTwelve;
    for (int i = 14; i >= 3; --i)
        newestTwelve << QStringLiteral("J%1 : Job %1").arg(i);
    QTest::newRow("fourteen jobs") << fourteen << newestTwelve;
    QTest::newRow("same job twice in a row")
        << QStringList{"A : a", "B : b", "C : c", "C : c"} << QStringList{"C : c", "B : b", "A : a"};
    // From the end the walk meets B, C, A, then B and A again. A job keeps the place of its newest
    // record, and the older repeats are dropped.
    QTest::newRow("repeats further back")
        << QStringList{"A : a", "B : b", "A : a", "C : c", "B : b"} << QStringList{"B : b", "C : c", "A : a"};
    QTest::newRow("no records") << QStringList{} << QStringList{};
    // Fifty rows are far more than the limit, but repeats take up no places in the list, so one
    // entry is left.
    QStringList manyRepeats;
    for (int i = 0; i < 50; ++i)
        manyRepeats << QStringLiteral("X : x");
    QTest::newRow("one job many times") << manyRepeats << QStringList{"X : x"};
}

void TestJobText::mostRecent()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    // The walk starts at the newest row, the last index. For an empty table that is -1, and the
    // callback must not be called then, since rows has nothing at that index.
    const QStringList recent =
        MostRecentJobs(int(rows.size()) - 1, [&](int row) -> std::optional<QString> { return rows.at(row); });
    QCOMPARE(recent, expected);
}

// A row the callback cannot read gives nullopt. It must be passed over without ending the walk and
// without taking a place in the list.
void TestJobText::mostRecentSkipsUnreadableRows()
{
    const QStringList rows = {"A : a", "?", "B : b"};
    std::vector<int> visited;
    const QStringList recent = MostRecentJobs(2, [&](int row) -> std::optional<QString> {
        visited.push_back(row);
        if (rows.at(row) == QLatin1String("?"))
            return std::nullopt;
        return rows.at(row);
    });
    // The extra parentheses keep the comma inside the braces from being taken as a separator
    // between macro arguments.
    QCOMPARE(recent, (QStringList{"B : b", "A : a"}));
    QCOMPARE(visited, (std::vector<int>{2, 1, 0}));
    // The walk stops as soon as the list is full.
    visited.clear();
    QCOMPARE(MostRecentJobs(
                 2,
                 [&](int row) -> std::optional<QString> {
                     visited.push_back(row);
                     return rows.at(row);
                 },
                 1),
             QStringList{"B : b"});
    // With a limit of 1, row 2 fills the list, so rows 1 and 0 must not be read at all.
    QCOMPARE(visited, std::vector<int>{2});
}

QTEST_GUILESS_MAIN(TestJobText)
#include "test_jobtext.moc"
