/*
 * Checks the text forms in which column widths and column headers are kept: widths end with ";"
 * and headers with "|". Parsing and writing are first tested apart, each against a table of texts
 * and results, and then the written widths are parsed back and compared with the originals. Parsed
 * widths are optional numbers, so the parsing test turns them into one text to compare them in a
 * single step.
 */
#include "formprops/formproperties.h"

#include <QTest>

namespace {

// A parsed width list as text: the numbers joined by ",", "-" for a piece that gives no number.
QString shown(const QVector<std::optional<double>>& widths)
{
    QStringList parts;
    for (const std::optional<double>& w : widths)
        parts << (w ? QString::number(*w) : QStringLiteral("-"));
    return parts.join(QLatin1Char(','));
}

} // namespace

class TestPropertyLists : public QObject
{
    Q_OBJECT

private slots:
    void parseWidthList_data();
    void parseWidthList();
    void parseHeaderList_data();
    void parseHeaderList();
    void widthListText_data();
    void widthListText();
    void widthListRoundTrip_data();
    void widthListRoundTrip();
};

void TestPropertyLists::parseWidthList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QString>("expected");

    QTest::newRow("as written") << " 1215; 2000; 600;" << 21 << "1215,2000,600";
    // Reading stops at the first character that cannot continue the number, so "12x" still gives
    // 12. The pieces "abc" and the blank one give no number but keep their places in the list, so
    // the 12 stays third.
    QTest::newRow("hand-edited garbage") << "abc;; 12x;" << 21 << "-,-,12";
    // Blanks are skipped wherever they stand, so digits on both sides of one join into a single
    // number.
    QTest::newRow("blanks inside a number") << " 1 2 1 5;" << 21 << "1215";
    QTest::newRow("tabs and line breaks are blanks") << "\t12\n0;" << 21 << "120";
    QTest::newRow("negative fraction") << "-30.5;" << 21 << "-30.5";
    QTest::newRow("plus sign") << "+40;" << 21 << "40";
    QTest::newRow("leading point") << ".5;" << 21 << "0.5";
    QTest::newRow("trailing point") << "5.;" << 21 << "5";
    QTest::newRow("exponent") << "1e3;" << 21 << "1000";
    QTest::newRow("exponent with D") << "1D2;" << 21 << "100";
    // An exponent counts only when at least one digit follows it; otherwise the number ends before
    // the letter.
    QTest::newRow("exponent without digits stops") << "7e;" << 21 << "7";
    QTest::newRow("exponent sign without digits stops") << "7e+;" << 21 << "7";
    QTest::newRow("second point stops") << "1.2.3;" << 21 << "1.2";
    QTest::newRow("sign alone") << "-;" << 21 << "-";
    QTest::newRow("point alone") << ".;" << 21 << "-";
    // 1e999 is beyond the range of a double, and the piece then counts as giving no number, not as
    // infinity.
    QTest::newRow("number too large") << "1e999;" << 21 << "-";
    QTest::newRow("non-ASCII digits are no digits") << QString::fromUtf8("\u0661\u0662;") << 21 << "-";
    // A piece counts only when its ";" is there: the 200 has none and is lost. Whoever writes such
    // a list must therefore end the last number with a separator too, as WidthListText does.
    QTest::newRow("text after the last separator is dropped") << " 100; 200" << 21 << "100";
    QTest::newRow("no separator at all") << "100" << 21 << "";
    QTest::newRow("empty") << "" << 21 << "";
    QTest::newRow("at most maxCount") << "1;2;3;" << 2 << "1,2";
    QTest::newRow("maxCount zero") << "1;2;" << 0 << "";
}

void TestPropertyLists::parseWidthList()
{
    QFETCH(QString, text);
    QFETCH(int, maxCount);
    QFETCH(QString, expected);
    QCOMPARE(shown(ParseWidthList(text, maxCount)), expected);
}

void TestPropertyLists::parseHeaderList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("as written") << "Job|Hours|Description|" << 21
                                << QStringList{"Job", "Hours", "Description"};
    // Headers follow the same rule as widths: "Description" has no closing "|" and is dropped.
    QTest::newRow("no final separator") << "Job|Hours|Description" << 21 << QStringList{"Job", "Hours"};
    QTest::newRow("empty pieces") << "a||b|" << 21 << QStringList{"a", "", "b"};
    QTest::newRow("one empty piece") << "|" << 21 << QStringList{""};
    QTest::newRow("at most maxCount") << "a|b|c|" << 2 << QStringList{"a", "b"};
    QTest::newRow("empty") << "" << 21 << QStringList{};
    QTest::newRow("quotes and letters kept")
        << QString::fromUtf8("\"Æ\"|'Ø'|Å|") << 21 << QStringList{"\"Æ\"", "'Ø'", "Å"};
}

void TestPropertyLists::parseHeaderList()
{
    QFETCH(QString, text);
    QFETCH(int, maxCount);
    QFETCH(QStringList, expected);
    QCOMPARE(ParseHeaderList(text, maxCount), expected);
}

void TestPropertyLists::widthListText_data()
{
    QTest::addColumn<QVector<double>>("widths");
    QTest::addColumn<QString>("expected");

    QTest::newRow("three columns") << QVector<double>{1215, 2000, 600} << " 1215; 2000; 600;";
    // A number of zero or more gets a blank in front, while a minus sign takes the place of that
    // blank, hence "-15;" but " 0;".
    QTest::newRow("negative, zero, fraction") << QVector<double>{-15, 0, 12.5} << "-15; 0; 12.5;";
    QTest::newRow("negative zero") << QVector<double>{-0.0} << " 0;";
    QTest::newRow("large, not in exponent form") << QVector<double>{1000000} << " 1000000;";
    QTest::newRow("none") << QVector<double>{} << "";
}

void TestPropertyLists::widthListText()
{
    QFETCH(QVector<double>, widths);
    QFETCH(QString, expected);
    QCOMPARE(WidthListText(widths), expected);
}

void TestPropertyLists::widthListRoundTrip_data()
{
    QTest::addColumn<QVector<double>>("widths");
    QTest::newRow("whole twips") << QVector<double>{1215, 2000, 600, 0};
    QTest::newRow("fractions and negatives") << QVector<double>{0.1, -7.25, 1234.5678, 1e-7};
    // Twenty-one is also the maxCount passed when parsing back, so a full list must return without
    // losing its last column.
    QTest::newRow("twenty-one columns") << QVector<double>(21, 999);
}

void TestPropertyLists::widthListRoundTrip()
{
    QFETCH(QVector<double>, widths);
    const QVector<std::optional<double>> back = ParseWidthList(WidthListText(widths), 21);
    QCOMPARE(back.size(), widths.size());
    for (int i = 0; i < widths.size(); ++i) {
        QVERIFY(back[i].has_value());
        // QCOMPARE allows doubles a small relative tolerance, so this does not demand equality to
        // the last bit. The size check before the loop keeps the index inside the parsed list.
        QCOMPARE(*back[i], widths[i]);
    }
}

QTEST_GUILESS_MAIN(TestPropertyLists)
#include "test_propertylists.moc"
