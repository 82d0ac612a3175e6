/*
 * Checks the chart of a summary's hours at two levels. barsOfRows feeds made-up rows straight to
 * HoursChartDataOf, with no window or database. The other tests build a SummaryFixture, and all
 * but noSummaryNoChart have summaryOfKnownWeek store one week's records and click a summary
 * button. The chart is then opened over that sheet, and its figures, drawn pixels, pointer texts,
 * saved files, printed sheet or stored settings are compared with hours worked out from the week.
 * Records must be stored before the button is clicked, and the button clicked before openChart;
 * tests that open a chart this way unload it before the summary window.
 */
#include "reports/chart.h"
#include "summaryfixture.h"

#include "formprops/propertyrows.h"
#include "reports/hourschart.h"
#include "reports/timesheet.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/frame.h"
#include "toolkit/label.h"
#include "toolkit/printer.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

/** The week of 14 to 20 December 2026: three jobs on five days. */
void addKnownWeek(SummaryFixture& fixture)
{
    // By job the week gives P100 3.5 + 2 + 4.25 = 9.75 hours, P200 2 + 6.75 = 8.75 and P300 0.5 +
    // 10 = 10.5, together 29. Labels, layers, pointer texts and printed figures expected further
    // down rest on these records, so a change here has to be carried through to them.
    fixture.addRecord("P100", "Shed", "2026-12-14 08:00:00+01:00", "2026-12-14 11:30:00+01:00");
    fixture.addRecord("P200", "Roof", "2026-12-14 12:00:00+01:00", "2026-12-14 14:00:00+01:00");
    fixture.addRecord("P100", "Shed", "2026-12-15 08:00:00+01:00", "2026-12-15 10:00:00+01:00");
    // The 15th has P100 and P300 but no P200, which leaves an empty layer in the middle of its
    // stack.
    fixture.addRecord("P300", "Fence", "2026-12-15 10:30:00+01:00", "2026-12-15 11:00:00+01:00");
    fixture.addRecord("P200", "Roof", "2026-12-16 08:00:00+01:00", "2026-12-16 14:45:00+01:00");
    fixture.addRecord("P100", "Shed", "2026-12-17 13:00:00+01:00", "2026-12-17 17:15:00+01:00");
    fixture.addRecord("P300", "Fence", "2026-12-18 08:00:00+01:00", "2026-12-18 18:00:00+01:00");
}

/** The summary of the known week, of the kind the button gives. */
std::unique_ptr<RepGen> summaryOfKnownWeek(SummaryFixture& fixture, bool daily)
{
    addKnownWeek(fixture);
    auto rep = openSummary(fixture.dir.session);
    // Day box position 14 is the 14th and 20 the 20th; the title checked in openedFromTheSummary
    // shows the period this gives.
    choosePeriod(*rep, 2026, 12, 14, 2026, 12, 20);
    clickButton(daily ? rep->DailyButton : rep->UpdateButton);
    return rep;
}

// Loads and shows the chart itself instead of clicking ChartButton, whose window is modal, so
// control comes straight back to the test. The sheet is the one current at the moment of the call.
std::unique_ptr<Chart> openChart(const RepGen& rep)
{
    auto chart = std::make_unique<Chart>(rep.session(), rep.CurrentSheet());
    chart->load();
    chart->show();
    // Only a warning is possible here: QVERIFY returns without a value, which a function with a
    // result does not allow.
    if (!QTest::qWaitForWindowExposed(chart->widget()))
        qWarning("the chart window is not shown");
    return chart;
}

// Null when the chart has no series or its first one is not a bar series. barsMatchTheSummary
// checks for that before it measures anything.
QAbstractBarSeries* barSeries(const Chart& chart)
{
    const QList<QAbstractSeries*> series = chart.ChartView->chart()->series();
    return series.isEmpty() ? nullptr : qobject_cast<QAbstractBarSeries*>(series.first());
}

/** Where a value of a bar stands in the chart view's viewport, in pixels and their fractions. */
QPointF viewPointF(const Chart& chart, double bar, double hours)
{
    // Goes from the axis value to a position in the chart, then to the scene, then to the
    // viewport. A bar's number is the x value of its middle, so (0, 0) is the foot of the first
    // bar.
    QChart* c = chart.ChartView->chart();
    const QPointF inScene = c->mapToScene(c->mapToPosition(QPointF(bar, hours), barSeries(chart)));
    // The view shows the scene unscaled: only the scroll offset lies between the two.
    return inScene - chart.ChartView->mapToScene(QPoint(0, 0));
}

/** The pixel of the viewport where a value of a bar stands. */
QPoint viewPoint(const Chart& chart, double bar, double hours)
{
    // Rounded to a whole pixel for reading the image and placing the pointer. The scale is
    // measured with viewPointF instead, so that rounding does not add up over many hours.
    return viewPointF(chart, bar, hours).toPoint();
}

/** The length in pixels of the run of colour in column x of image, counted from y upwards. */
int runUpwards(const QImage& image, int x, int y, const QColor& colour)
{
    // Edges are blended into their neighbours: a pixel near the colour counts as the colour.
    auto near = [&colour](QRgb p) {
        // The differences of the three channels are added and must stay below 40: a pixel 10 off
        // in each channel makes 30 and counts, one 15 off makes 45 and does not.
        return std::abs(qRed(p) - colour.red()) + std::abs(qGreen(p) - colour.green()) +
                   std::abs(qBlue(p) - colour.blue()) <
               40;
    };
    // Climbs over pixels of other colours first, such as the blended edge between two layers. If
    // the colour is never met, y ends at 0 and the length is 0. Both x and the starting y must lie
    // inside the image.
    while (y > 0 && !near(image.pixel(x, y)))
        --y;
    int length = 0;
    while (y > 0 && near(image.pixel(x, y))) {
        ++length;
        --y;
    }
    return length;
}

} // namespace

// Qt Test calls a slot ending in _data to fill a table, then runs the slot of the same name once
// for each row; a slot without a table runs once. The class has no fields, so nothing is handed
// from one test to the next through it.
class TestChart : public QObject
{
    Q_OBJECT
private slots:
    void barsOfRows_data();
    void barsOfRows();
    void barsMatchTheSummary_data();
    void barsMatchTheSummary();
    void openedFromTheSummary();
    void noSummaryNoChart();
    void hoverShowsJobDayAndHours_data();
    void hoverShowsJobDayAndHours();
    void saveAs_data();
    void saveAs();
    void saveFailureReported();
    void timesheetCarriesTheChart();
    void tableRowsAndTexts();
};

// Each row gives a kind of report with its timesheet rows and the bars expected of them. The
// totals are sums of the exact hours, not of the rounded ones.
void TestChart::barsOfRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<TimesheetRow>>("rows");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<double>>("totals");
    QTest::addColumn<QStringList>("layers"); // Daily Hours: the jobs from the bottom of each stack

    // The values are day, job ID, hours, rounded hours, job name and month. B has 5.25 hours
    // rounded to 5.5 and its bar must be 5.25. A and C tie at 2 and must keep the order A, C.
    const QList<TimesheetRow> total = {{0, "A", 2.0, 2.0, "a", 0},
                                       {0, "B", 5.25, 5.5, "b", 0},
                                       {0, "C", 2.0, 2.0, "c", 0},
                                       {0, "D", 7.0, 7.0, "d", 0}};
    QTest::newRow("Hours Total: longest first, equal ones in job order")
        << ReportKinds::HoursTotal << total << QStringList{"D", "B", "A", "C"} << QList<double>{7, 5.25, 2, 2}
        << QStringList();
    QTest::newRow("Hours Total: nothing") << ReportKinds::HoursTotal << QList<TimesheetRow>() << QStringList()
                                          << QList<double>() << QStringList();

    // P2 stands before P1 in the rows, yet P1 must be the lower layer. The 5th adds up to 1.5 + 2
    // = 3.5. The 6th has 0.25 hours rounded to 0 and still gets a bar, while days without rows get
    // none.
    const QList<TimesheetRow> daily = {{5, "P2", 1.5, 1.5, "two", 1},
                                       {5, "P1", 2.0, 2.0, "one", 1},
                                       {6, "P1", 0.25, 0.0, "one", 1},
                                       {30, "P3", 3.0, 3.0, "three", 12}};
    QTest::newRow("Daily Hours: a bar per day, jobs stacked in job order")
        << ReportKinds::DailyHours << daily << QStringList{"05.01", "06.01", "30.12"}
        << QList<double>{3.5, 0.25, 3.0} << QStringList{"P1", "P2", "P3"};
    // Grouping by the day number alone would give one bar of 3 hours here instead of bars of 1 and
    // 2.
    const QList<TimesheetRow> sameDayOtherMonth = {{7, "P1", 1.0, 1.0, "one", 3},
                                                   {7, "P1", 2.0, 2.0, "one", 4}};
    QTest::newRow("Daily Hours: the same day of two months is two bars")
        << ReportKinds::DailyHours << sameDayOtherMonth << QStringList{"07.03", "07.04"}
        << QList<double>{1, 2} << QStringList{"P1"};
    // A layer belongs to an ID together with a name, so P1 is listed twice while the day still has
    // one bar of 1 + 2 = 3 hours.
    const QList<TimesheetRow> renamed = {{7, "P1", 1.0, 1.0, "old", 3}, {7, "P1", 2.0, 2.0, "new", 3}};
    QTest::newRow("Daily Hours: a job under two names is two layers")
        << ReportKinds::DailyHours << renamed << QStringList{"07.03"} << QList<double>{3}
        << QStringList{"P1", "P1"};
}

void TestChart::barsOfRows()
{
    QFETCH(int, kind);
    QFETCH(QList<TimesheetRow>, rows);
    QFETCH(QStringList, labels);
    QFETCH(QList<double>, totals);
    QFETCH(QStringList, layers);
    const HoursChartData data = HoursChartDataOf(kind, rows);
    QStringList gotLabels;
    QList<double> gotTotals;
    for (const ChartBar& bar : data.bars) {
        gotLabels << bar.label;
        gotTotals << bar.totalHours;
    }
    QCOMPARE(gotLabels, labels);
    QCOMPARE(gotTotals, totals);
    QStringList gotLayers;
    for (const ChartJob& job : data.jobs)
        gotLayers << job.jobId;
    QCOMPARE(gotLayers, layers);
    // Every row is a segment of one bar, with its own figures: nothing is lost or summed twice.
    int segments = 0;
    for (const ChartBar& bar : data.bars)
        segments += int(bar.segments.size());
    // Equal counts rule out extra or merged segments; the search below then shows that each row is
    // really among them.
    QCOMPARE(segments, int(rows.size()));
    for (const TimesheetRow& row : rows) {
        bool found = false;
        for (int b = 0; b < data.bars.size(); ++b) {
            // Hours Total has an empty job list, so the lower limit of 1 lets the search run once
            // with layer 0. Without it the inner loop would not run and no row would be found.
            for (int j = 0; j < std::max<qsizetype>(1, data.jobs.size()); ++j) {
                const ChartSegment* s = data.segmentOf(j, b);
                if (s && s->jobId == row.jobId && s->jobName == row.jobName && s->hours == row.hours &&
                    s->rounded == row.rounded &&
                    (kind == ReportKinds::HoursTotal || data.bars[b].day == row.day))
                    found = true;
            }
        }
        QVERIFY2(found, qPrintable(row.jobId + QLatin1Char(' ') + row.jobName));
    }
}

void TestChart::barsMatchTheSummary_data()
{
    QTest::addColumn<bool>("daily");
    // The bars left to right, and per bar the hours of each stack layer from the bottom.
    QTest::addColumn<QStringList>("labels");
    // A zero stands for a job without hours on that day. Hours Total has a single layer, so each
    // of its bars is a list of one number.
    QTest::addColumn<QList<QList<double>>>("layers");
    QTest::newRow("Hours Total") << false << QStringList{"P300", "P100", "P200"}
                                 << QList<QList<double>>{{10.5}, {9.75}, {8.75}};
    // Layers P100, P200, P300.
    QTest::newRow("Daily Hours") << true << QStringList{"14.12", "15.12", "16.12", "17.12", "18.12"}
                                 << QList<QList<double>>{
                                        {3.5, 2, 0}, {2, 0, 0.5}, {0, 6.75, 0}, {4.25, 0, 0}, {0, 0, 10}};
}

// Compares the chart with the summary in three steps: its data with the grid's rows, its labels
// with the expected ones, and the height of each drawn layer with the hours it stands for.
void TestChart::barsMatchTheSummary()
{
    QFETCH(bool, daily);
    QFETCH(QStringList, labels);
    QFETCH(QList<QList<double>>, layers);
    SummaryFixture fixture;
    auto rep = summaryOfKnownWeek(fixture, daily);
    auto chart = openChart(*rep);
    const HoursChartData& data = chart->data();

    // The chart's figures are the summary's: each row of its grid is one bar's part.
    const int rows = rep->SumData->recordset()->recordCount();
    // Daily Hours has seven parts, one per record, and Hours Total three, one per job.
    int parts = 0;
    for (int b = 0; b < data.bars.size(); ++b)
        parts += int(data.bars[b].segments.size());
    QCOMPARE(parts, rows);
    for (int row = 0; row < rows; ++row) {
        // The grid holds its hours as text, so a segment's hours are written by ChartFigure with a
        // point before they are compared. Column 0 is read as the day only for Daily Hours.
        const QString job = rep->SummaryGrid->cellText(row, 1);
        const QString hours = rep->SummaryGrid->cellText(row, 2);
        bool found = false;
        for (const ChartBar& bar : data.bars)
            for (const ChartSegment& s : bar.segments)
                if (s.jobId == job && ChartFigure(s.hours, QStringLiteral(".")) == hours &&
                    (!daily || bar.day == rep->SummaryGrid->cellText(row, 0).toInt()))
                    found = true;
        QVERIFY2(found, qPrintable(job + QLatin1Char(' ') + hours));
    }

    QStringList gotLabels;
    for (const ChartBar& bar : data.bars)
        gotLabels << bar.label;
    QCOMPARE(gotLabels, labels);

    // The drawn bars: each layer's height in pixels is its hours on the axis's scale.
    QAbstractBarSeries* series = barSeries(*chart);
    QVERIFY(series);
    const QList<QBarSet*> sets = series->barSets();
    QCOMPARE(int(sets.size()), int(layers.first().size()));
    // The layout may still be under way after the window is exposed. Waiting for a plot area of
    // some height keeps the measurements below from being taken on an unfinished chart.
    QTRY_VERIFY(chart->ChartView->chart()->plotArea().height() > 100);
    // The viewport is grabbed rather than the window, so the image is counted from the same corner
    // as the points viewPoint gives.
    const QImage image = chart->ChartView->viewport()->grab().toImage();
    // Pixel rows grow downwards, so the foot has the larger y. With the foot at 400 and ten hours
    // at 200 the scale is 20 pixels per hour.
    const double pixelsPerHour = (viewPointF(*chart, 0, 0).y() - viewPointF(*chart, 0, 10).y()) / 10;
    // Above 5 pixels per hour even the smallest layer, 0.5 hours, should be more than 2.5 pixels
    // high. A layer that is not drawn at all then falls outside the tolerance below.
    QVERIFY(pixelsPerHour > 5);
    for (int b = 0; b < labels.size(); ++b) {
        const int x = viewPoint(*chart, b, 0).x();
        // Starts one pixel above the foot, so that the axis line itself is not measured.
        int base = viewPoint(*chart, b, 0).y() - 1;
        for (int layer = 0; layer < layers[b].size(); ++layer) {
            const double hours = layers[b][layer];
            QCOMPARE(sets[layer]->at(b), hours);
            if (hours == 0)
                continue;
            const int drawn = runUpwards(image, x, base, sets[layer]->color());
            const double expected = hours * pixelsPerHour;
            // At 20 pixels per hour, 3.5 hours should be 70 pixels, and runs of 68 to 72 pass. The
            // margin takes up blended edges and rounding.
            QVERIFY2(std::abs(drawn - expected) <= 2.5,
                     qPrintable(QStringLiteral("bar %1 layer %2: %3 pixels for %4 hours, %5 expected")
                                    .arg(labels[b])
                                    .arg(layer)
                                    .arg(drawn)
                                    .arg(hours)
                                    .arg(expected)));
            // The next layer is looked for from the top of this one: after 70 pixels counted from
            // row 399 the search goes on at row 329.
            base -= drawn;
        }
    }
    QVERIFY(chart->unload());
    QVERIFY(rep->unload());
}

void TestChart::openedFromTheSummary()
{
    SummaryFixture fixture;
    auto rep = summaryOfKnownWeek(fixture, true);
    QString title;
    // No chart can have -1 bars, so the comparison below fails if the modal window was not a
    // Chart.
    int bars = -1;
    // Must be arranged before the click, since the click does not return while the chart's modal
    // window is open. The window is closed whatever it is, so a wrong one fails the test instead
    // of holding it up.
    whenModal(
        [&](QWidget* modal) {
            auto* chart = dynamic_cast<Chart*>(tk::Form::ofWidget(modal));
            if (chart) {
                title = chart->ChartView->chart()->title();
                bars = int(chart->data().bars.size());
            }
            modal->close();
        },
        rep->widget());
    clickButton(rep->ChartButton);
    QCOMPARE(bars, 5);
    QCOMPARE(title, QStringLiteral("TST: Daily Hours, 2026.12.14 - 2026.12.20 23:59:59"));
    QVERIFY(fixture.platform().messages.isEmpty());
    QVERIFY(rep->unload());
}

// Without a summary the button must give one message and leave no modal window behind.
void TestChart::noSummaryNoChart()
{
    SummaryFixture fixture;
    auto rep = openSummary(fixture.dir.session);
    clickButton(rep->ChartButton);
    QCOMPARE(fixture.platform().messages.size(), 1);
    QVERIFY(fixture.platform().messages[0].contains(QStringLiteral("Hours Total or Daily Hours")));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(rep->unload());
}

void TestChart::hoverShowsJobDayAndHours_data()
{
    QTest::addColumn<bool>("daily");
    QTest::addColumn<int>("bar");
    QTest::addColumn<double>("height"); // where on the bar the pointer rests, in hours
    QTest::addColumn<QString>("text");
    // Bars stand longest first, so bar 1 is P100 after P300's bar 0, and 5 hours lies about
    // halfway up its 9.75.
    QTest::newRow("Hours Total") << false << 1 << 5.0 << "P100 Shed: 9.75 hours (rounded 10.00)";
    // On the 14th P100 fills 0 to 3.5 hours and P200 3.5 to 5.5. A pointer at 1.0 is therefore on
    // the lower part and one at 4.5 on the upper.
    QTest::newRow("Daily Hours, the lower part")
        << true << 0 << 1.0 << "P100 Shed, 14.12: 3.50 hours (rounded 3.50); the day 5.50 hours";
    QTest::newRow("Daily Hours, the upper part")
        << true << 0 << 4.5 << "P200 Roof, 14.12: 2.00 hours (rounded 2.00); the day 5.50 hours";
}

void TestChart::hoverShowsJobDayAndHours()
{
    QFETCH(bool, daily);
    QFETCH(int, bar);
    QFETCH(double, height);
    QFETCH(QString, text);
    SummaryFixture fixture;
    auto rep = summaryOfKnownWeek(fixture, daily);
    auto chart = openChart(*rep);
    QTRY_VERIFY(chart->ChartView->chart()->plotArea().height() > 100);
    // The pointer moves as the window system moves it, over the window.
    QWidget* viewport = chart->ChartView->viewport();
    QWindow* window = chart->widget()->windowHandle();
    QVERIFY(window);
    // The events go to the window, so a point in the viewport is first converted to the window's
    // coordinates.
    auto moveTo = [&](QPoint inViewport) {
        QTest::mouseMove(window, viewport->mapTo(chart->widget(), inViewport));
    };
    // Begins in the corner, away from the bars, so that the next move enters the bar from outside.
    moveTo(QPoint(5, 5));
    moveTo(viewPoint(*chart, bar, height));
    QTRY_COMPARE(chart->HoverLabel->caption(), text);
    // Leaving the bar takes the text away.
    moveTo(QPoint(5, 5));
    QTRY_COMPARE(chart->HoverLabel->caption(), QString());
    QVERIFY(chart->unload());
    QVERIFY(rep->unload());
}

void TestChart::saveAs_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written");
    QTest::newRow("PNG") << "week.png"
                         << "week.png";
    // The capital ending must choose PDF just as a small one would, and the name must be kept as
    // it was typed.
    QTest::newRow("PDF") << "week.PDF"
                         << "week.PDF";
    QTest::newRow("no ending: PNG") << "week"
                                    << "week.png";
}

void TestChart::saveAs()
{
    QFETCH(QString, answer);
    QFETCH(QString, written);
    SummaryFixture fixture;
    auto rep = summaryOfKnownWeek(fixture, true);
    auto chart = openChart(*rep);
    // The answer has to be in place before the click, because the scripted platform gives it in
    // place of a file dialog.
    fixture.platform().saveFileAnswers = {fixture.dir.file(answer)};
    clickButton(chart->SaveButton);
    // The file question only: no word of a failure.
    QCOMPARE(fixture.platform().messages, QStringList{QStringLiteral("Save the chart")});
    const QString path = fixture.dir.file(written);
    QVERIFY(QFile::exists(path));
    if (written.endsWith(QLatin1String(".PDF"))) {
        const QString text = pdfText(path);
        // The words are read as text, so the PDF must hold its labels as text and not only as a
        // picture. If pdftotext does not finish, pdfText gives an empty string and the first word
        // fails.
        for (const char* word : {"P100", "P200", "P300", "14.12", "18.12", "10.00", "Hours"})
            QVERIFY2(text.contains(QLatin1String(word)), word);
    } else {
        QImage image(path);
        QVERIFY(!image.isNull());
        // The PNG is drawn at twice the drawing size in each direction.
        QCOMPARE(image.size(), (ChartDrawingSize() * 2).toSize());
        // Each job's colour is on the image.
        for (int job = 0; job < 3; ++job) {
            // Compared exactly, unlike in runUpwards, since the inside of a bar is unblended.
            // Looking at every second pixel both ways still meets any area that covers a 2 by 2
            // block.
            const QRgb colour = ChartJobColour(job).rgb();
            bool seen = false;
            for (int y = 0; y < image.height() && !seen; y += 2)
                for (int x = 0; x < image.width() && !seen; x += 2)
                    seen = image.pixel(x, y) == colour;
            QVERIFY2(seen, qPrintable(QString::number(job)));
        }
    }
    QVERIFY(chart->unload());
    QVERIFY(rep->unload());
}

void TestChart::saveFailureReported()
{
    SummaryFixture fixture;
    auto rep = summaryOfKnownWeek(fixture, false);
    auto chart = openChart(*rep);
    const QString path = fixture.dir.file(QStringLiteral("no such folder/week.png"));
    fixture.platform().saveFileAnswers = {path};
    clickButton(chart->SaveButton);
    // The first message is the file question and the second the failure, which must name the path.
    // The list keeps growing, so the declined question below is the third.
    QCOMPARE(fixture.platform().messages.size(), 2);
    QVERIFY(fixture.platform().messages[1].contains(path));
    // Declining the file name writes nothing and says nothing more.
    fixture.platform().saveFileAnswers = {QString()};
    clickButton(chart->SaveButton);
    QCOMPARE(fixture.platform().messages.size(), 3);
    QCOMPARE(fixture.platform().messages[2], QStringLiteral("Save the chart"));
    QVERIFY(chart->unload());
    QVERIFY(rep->unload());
}

void TestChart::timesheetCarriesTheChart()
{
    // With a default printer the sheet would go there, and the two PDF files compared below would
    // not be written.
    if (tk::Printer::hasDefaultPrinter())
        QSKIP("a default printer is installed here, so the way without one cannot be taken");
    SummaryFixture fixture;
    auto rep = summaryOfKnownWeek(fixture, true);
    const QString withChart = fixture.dir.file(QStringLiteral("with.pdf"));
    const QString without = fixture.dir.file(QStringLiteral("without.pdf"));
    // One yes and one file name are used per click, in order: PrintCommand on the summary writes
    // the plain sheet, then PrintButton on the chart writes the one with the chart.
    fixture.platform().yesNoAnswers = {true, true};
    fixture.platform().saveFileAnswers = {without, withChart};
    clickButton(rep->PrintCommand);
    auto chart = openChart(*rep);
    clickButton(chart->PrintButton);
    QVERIFY(QFile::exists(without));
    QVERIFY(QFile::exists(withChart));
    const QString plain = pdfText(without);
    const QString charted = pdfText(withChart);
    // The chart's dates stand only on the sheet that carries it, above the table, which is whole.
    QVERIFY(!plain.contains(QLatin1String("14.12")));
    // Positions in the extracted text stand for the order on the page: the user name, then the
    // chart's dates, then the table's Description heading.
    const qsizetype chartAt = charted.indexOf(QLatin1String("14.12"));
    const qsizetype tableAt = charted.indexOf(QLatin1String("Description"));
    QVERIFY(chartAt >= 0);
    QVERIFY(tableAt > chartAt);
    QVERIFY(charted.indexOf(QLatin1String("TST")) < chartAt);
    // Searched only from the table's heading onwards, so the chart's own figures cannot stand in
    // for the table's. The 29.00 is the whole week.
    for (const char* figure : {"03.50", "06.75", "04.25", "10.00", "29.00"})
        QVERIFY2(charted.mid(tableAt).contains(QLatin1String(figure)), figure);
    // pdftotext ends each page with a form feed, so two in a row would mean an empty page.
    QVERIFY(!charted.contains(QLatin1Char('\f') + QStringLiteral("\f")));
    QVERIFY(chart->unload());
    QVERIFY(rep->unload());
}

void TestChart::tableRowsAndTexts()
{
    SummaryFixture fixture;
    auto rep = summaryOfKnownWeek(fixture, false);
    {
        // This first chart is changed, unloaded and destroyed before the table is read, so that
        // what follows sees what was stored and not a window still open.
        auto chart = openChart(*rep);
        chart->setWidth(12000);
        chart->ChartFrame->setTop(900);
        QVERIFY(chart->unload());
    }
    // The window's table holds a row per control with its shipped help in both languages.
    const std::unique_ptr<db::Recordset> table = OpenPropertyTable(*LocalDb, QStringLiteral("Chart"));
    QVERIFY(table);
    QStringList names;
    for (const PropertyRow& row : ReadPropertyRows(*table)) {
        names << row.name;
        // If the table had no SaveButton row these checks would be passed over, and the list of
        // names below would fail instead.
        if (row.name == QLatin1String("SaveButton")) {
            QCOMPARE(row.text(QStringLiteral("CapDanish")).value_or(QString()),
                     QStringLiteral("&Gem som..."));
            QVERIFY(
                row.text(QStringLiteral("HelpEnglish")).value_or(QString()).contains(QLatin1String("PNG")));
            QVERIFY(
                row.text(QStringLiteral("HelpDanish")).value_or(QString()).contains(QLatin1String("PNG")));
        }
    }
    for (const char* name : {"Me", "SaveButton", "PrintButton", "OKButton", "HoverLabel", "ChartFrame"})
        QVERIFY2(names.contains(QLatin1String(name)), name);
    // The place and size the user gave come back at the next opening.
    auto again = openChart(*rep);
    QCOMPARE(again->width(), 12000.0);
    QCOMPARE(again->ChartFrame->top(), 900.0);
    QVERIFY(again->unload());
    QVERIFY(rep->unload());
}

// The moc file is included after it because a class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestChart)
#include "test_chart.moc"
