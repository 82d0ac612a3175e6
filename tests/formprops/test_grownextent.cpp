/*
 * Checks GrownGridExtent against a table of window sizes, each with a grid start, a margin and the
 * extent wanted. A negative expected value stands for no result, so both outcomes fit in one
 * column of doubles.
 */
#include "formprops/grownextent.h"

#include <QTest>

// The rule by which a window's grid grows with the window.
class TestGrownExtent : public QObject
{
    Q_OBJECT

private slots:
    void grownExtent_data();
    void grownExtent();
};

void TestGrownExtent::grownExtent_data()
{
    QTest::addColumn<double>("window");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("margin");
    QTest::addColumn<double>("expected"); // -1: left alone

    QTest::newRow("grid height at the limit") << 1140.0 + 965 << 1140.0 << 465.0 << -1.0;
    // The extent is window minus start minus margin, rounded, and in these rows it comes back only
    // when above 500: here 966 - 465 = 501, while the 965 of the row before gives exactly 500 and
    // no result.
    QTest::newRow("grid height one above") << 1140.0 + 966 << 1140.0 << 465.0 << 501.0;
    QTest::newRow("grid height well below") << 1500.0 << 1140.0 << 465.0 << -1.0;
    QTest::newRow("design height") << 4335.0 << 1140.0 << 465.0 << 2730.0;
    QTest::newRow("user grid width at the limit") << 7380.0 + 710 << 7380.0 << 210.0 << -1.0;
    QTest::newRow("user grid width one above") << 7380.0 + 711 << 7380.0 << 210.0 << 501.0;
    QTest::newRow("rounded") << 2000.4 << 1000.0 << 465.0 << 535.0;
}

void TestGrownExtent::grownExtent()
{
    QFETCH(double, window);
    QFETCH(double, start);
    QFETCH(double, margin);
    QFETCH(double, expected);
    const std::optional<double> extent = GrownGridExtent(window, start, margin);
    if (expected < 0) {
        QVERIFY(!extent.has_value());
    } else {
        QVERIFY(extent.has_value());
        QCOMPARE(*extent, expected);
    }
}

QTEST_GUILESS_MAIN(TestGrownExtent)
#include "test_grownextent.moc"
