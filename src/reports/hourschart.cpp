/*
 * Groups summary rows into bars and draws them with Qt Charts. HoursChartDataOf builds the data,
 * MakeHoursChart turns it into a chart, and DrawHoursChart lays that chart out in a temporary
 * scene and renders it to a painter, which SaveHoursChart supplies for either a PDF page or an
 * image. A part of the chart is addressed by a pair of indices, job (the set) and bar (the
 * category), so the order of the sets must stay the order of the data's jobs.
 */
#include "reports/hourschart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Id and name together identify a job, so one id under two names makes two stack layers. segmentOf
// compares the same two fields and must change along with this.
bool sameJob(const ChartJob& job, const TimesheetRow& row)
{
    return job.jobId == row.jobId && job.jobName == row.jobName;
}

/** A top for the hour axis: a whole number of hours above the highest bar, at least one. */
double AxisTop(const HoursChartData& data)
{
    // With a highest bar of 7.5 hours the top is ceil(8.25) = 9. With no bars, or bars of zero
    // length, the lower limit of 1 keeps the axis range from collapsing.
    double highest = 0;
    for (const ChartBar& bar : data.bars)
        highest = std::max(highest, bar.totalHours);
    return std::max(1.0, std::ceil(highest * 1.1));
}

} // namespace

double HoursChartData::hoursOf(int job, int bar) const
{
    // A missing segment counts as 0, so MakeHoursChart can ask for each job on each day.
    const ChartSegment* segment = segmentOf(job, bar);
    return segment ? segment->hours : 0;
}

const ChartSegment* HoursChartData::segmentOf(int job, int bar) const
{
    // The indices may come from pointer events, so they are checked here and callers need no check
    // of their own.
    if (bar < 0 || bar >= bars.size())
        return nullptr;
    // The returned pointer leads into this list and is valid only while the bars are neither
    // changed nor destroyed.
    const ChartBar& b = bars[bar];
    // Hours Total has a single set, so the job index must be 0; jobs stays empty for this kind and
    // cannot be consulted.
    if (kind == ReportKinds::HoursTotal)
        return job == 0 && !b.segments.isEmpty() ? &b.segments.first() : nullptr;
    if (job < 0 || job >= jobs.size())
        return nullptr;
    // A day holds segments just for the jobs worked on it, so a job's place in jobs is not its
    // place here and it is looked up by id and name.
    for (const ChartSegment& segment : b.segments)
        if (segment.jobId == jobs[job].jobId && segment.jobName == jobs[job].jobName)
            return &segment;
    return nullptr;
}

// Hours Total turns each row into a bar of its own. Daily Hours gathers neighbouring rows of one
// day into a bar: rows of 2.5 and 5 hours on the same day give one bar of 7.5 with two segments.
HoursChartData HoursChartDataOf(int kind, const QList<TimesheetRow>& rows)
{
    HoursChartData data;
    data.kind = kind;
    const QString decimalPoint = QStringLiteral(".");
    if (kind == ReportKinds::HoursTotal) {
        for (const TimesheetRow& row : rows) {
            ChartBar bar;
            bar.label = row.jobId;
            bar.segments << ChartSegment{row.jobId, row.jobName, row.hours, row.rounded};
            bar.totalHours = row.hours;
            bar.totalRounded = row.rounded;
            data.bars << bar;
        }
        // Longest first; jobs of equal length keep the summary's job order.
        std::stable_sort(data.bars.begin(), data.bars.end(),
                         [](const ChartBar& a, const ChartBar& b) { return a.totalHours > b.totalHours; });
        return data;
    }

    for (const TimesheetRow& row : rows) {
        if (std::none_of(data.jobs.cbegin(), data.jobs.cend(),
                         [&row](const ChartJob& job) { return sameJob(job, row); }))
            data.jobs << ChartJob{row.jobId, row.jobName};
        // The rows come in order of month and day: a new day begins a new bar.
        if (data.bars.isEmpty() || data.bars.last().day != row.day || data.bars.last().month != row.month) {
            // The label is filled in after the loop; day and month are what the next row is
            // compared with.
            ChartBar bar;
            bar.day = row.day;
            bar.month = row.month;
            data.bars << bar;
        }
        // Taken after the append above, which may move the list's elements and would leave an
        // earlier reference dangling.
        ChartBar& bar = data.bars.last();
        bar.segments << ChartSegment{row.jobId, row.jobName, row.hours, row.rounded};
        bar.totalHours += row.hours;
        bar.totalRounded += row.rounded;
    }
    // Sorting after the bars are built is harmless because segments carry the job's id and name,
    // not an index. Without it the layers would follow the order in which jobs first appear.
    std::sort(data.jobs.begin(), data.jobs.end(), [](const ChartJob& a, const ChartJob& b) {
        return a.jobId != b.jobId ? a.jobId < b.jobId : a.jobName < b.jobName;
    });
    for (ChartBar& bar : data.bars)
        bar.label = DayText(bar.day) + QLatin1Char('.') + DayText(bar.month);
    return data;
}

QString ChartHoverText(const HoursChartData& data, int job, int bar, const QString& decimalPoint)
{
    const ChartSegment* segment = data.segmentOf(job, bar);
    if (!segment)
        return QString();
    const QString hours = ChartFigure(segment->hours, decimalPoint);
    const QString rounded = ChartFigure(segment->rounded, decimalPoint);
    if (data.kind == ReportKinds::HoursTotal)
        return QCoreApplication::translate("Chart", "%1 %2: %3 hours (rounded %4)")
            .arg(segment->jobId, segment->jobName, hours, rounded);
    // segmentOf found a segment, so bar is known to be in range.
    const ChartBar& b = data.bars[bar];
    // A single arg call with several strings replaces the markers in one pass, so a job name
    // containing "%1" is left as it is.
    return QCoreApplication::translate("Chart", "%1 %2, %3: %4 hours (rounded %5); the day %6 hours")
        .arg(segment->jobId, segment->jobName, b.label, hours, rounded,
             ChartFigure(b.totalHours, decimalPoint));
}

QString ChartFigure(double hours, const QString& decimalPoint)
{
    // QString::number writes a point whatever the locale, so one replacement suffices: 7.5 with a
    // comma gives "7,50".
    return QString::number(hours, 'f', 2).replace(QLatin1Char('.'), decimalPoint);
}

QColor ChartJobColour(int n)
{
    // Distinct hues that stay apart in print; more jobs than colours go round again.
    static const QColor colours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e),
                                     QColor(0x2c, 0xa0, 0x2c), QColor(0xd6, 0x27, 0x28),
                                     QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                     QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f),
                                     QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf)};
    constexpr int count = int(sizeof colours / sizeof colours[0]);
    // The second addition and modulo keep negative numbers in range: 12 gives colour 2 and -1
    // gives colour 9.
    return colours[((n % count) + count) % count];
}

// The chart is returned without a parent, so the caller must take ownership, as DrawHoursChart
// does by adding it to a scene.
QChart* MakeHoursChart(const HoursChartData& data, const QString& title, const QString& decimalPoint)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    // DrawHoursChart renders immediately after building, so the bars must have their full height
    // at once.
    chart->setAnimationOptions(QChart::NoAnimation);
    QStringList categories;
    QAbstractBarSeries* series = nullptr;
    if (data.kind == ReportKinds::HoursTotal) {
        series = new QBarSeries;
        auto* set = new QBarSet(QCoreApplication::translate("Chart", "Hours"));
        set->setColor(ChartJobColour(0));
        set->setPen(Qt::NoPen);
        for (const ChartBar& bar : data.bars) {
            *set << bar.totalHours;
            categories << bar.label + QStringLiteral("<br>") + ChartFigure(bar.totalHours, decimalPoint);
        }
        series->append(set);
        chart->legend()->hide();
    } else {
        series = new QStackedBarSeries;
        // Set j belongs to jobs[j]; the colours and segmentOf rely on this numbering.
        for (int j = 0; j < data.jobs.size(); ++j) {
            auto* set = new QBarSet(data.jobs[j].jobId);
            set->setColor(ChartJobColour(j));
            set->setPen(Qt::NoPen);
            // Zeros are added too, because a set's values are matched to the categories by
            // position.
            for (int b = 0; b < data.bars.size(); ++b)
                *set << data.hoursOf(j, b);
            series->append(set);
        }
        // Each day's total stands under its date.
        for (const ChartBar& bar : data.bars)
            categories << bar.label + QStringLiteral("<br>") + ChartFigure(bar.totalHours, decimalPoint);
        chart->legend()->setAlignment(Qt::AlignRight);
    }
    series->setBarWidth(0.7);
    // The series and each axis must belong to the chart before attachAxis can join them.
    chart->addSeries(series);

    auto* days = new QBarCategoryAxis;
    days->append(categories);
    chart->addAxis(days, Qt::AlignBottom);
    series->attachAxis(days);
    auto* hours = new QValueAxis;
    const double top = AxisTop(data);
    hours->setRange(0, top);
    // Whole hours, every one, two or five of them, so that no tick falls between two hours.
    hours->setTickType(QValueAxis::TicksDynamic);
    hours->setTickAnchor(0);
    // A top of 9 gives a tick each hour, 18 every two, 45 every five, and 88 every ceil(8.8) = 9
    // hours.
    hours->setTickInterval(top <= 10 ? 1 : top <= 20 ? 2 : top <= 50 ? 5 : std::ceil(top / 10));
    hours->setLabelFormat(QStringLiteral("%.0f"));
    hours->setTitleText(QCoreApplication::translate("Chart", "Hours"));
    chart->addAxis(hours, Qt::AlignLeft);
    series->attachAxis(hours);
    return chart;
}

QSizeF ChartDrawingSize()
{
    return QSizeF(960, 540);
}

void DrawHoursChart(QPainter& painter, const QRectF& target, const HoursChartData& data, const QString& title,
                    const QString& decimalPoint)
{
    QGraphicsScene scene;
    QChart* chart = MakeHoursChart(data, title, decimalPoint);
    // The scene takes ownership of the chart and deletes it when this function returns.
    scene.addItem(chart);
    const QRectF source(QPointF(0, 0), ChartDrawingSize());
    // A fixed layout size gives the same proportions of text and bars on paper and in an image;
    // only the rendering scales.
    chart->setGeometry(source);
    chart->setBackgroundRoundness(0);
    scene.setSceneRect(source);
    scene.render(&painter, target, source, Qt::KeepAspectRatio);
}

// why must point to a string; it is written only on failure.
bool SaveHoursChart(const QString& path, const HoursChartData& data, const QString& title,
                    const QString& decimalPoint, QString* why)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        QPdfWriter pdf(path);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        pdf.setTitle(title);
        QPainter painter;
        if (!painter.begin(&pdf)) {
            *why = QCoreApplication::translate("Chart", "The file \"%1\" cannot be written.").arg(path);
            return false;
        }
        // The painter's origin already lies inside the page margins, so just the size of the paint
        // rectangle is used, starting from 0, 0.
        DrawHoursChart(painter,
                       QRectF(QPointF(0, 0), pdf.pageLayout().paintRectPixels(pdf.resolution()).size()), data,
                       title, decimalPoint);
        // Ending the painter finishes the PDF, so its result counts towards success.
        if (!painter.end()) {
            *why = QCoreApplication::translate("Chart", "The file \"%1\" cannot be written.").arg(path);
            return false;
        }
        return true;
    }
    // Twice the drawing size, so that the image stays sharp on a page or a large screen.
    QImage image((ChartDrawingSize() * 2).toSize(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        DrawHoursChart(painter, QRectF(QPointF(0, 0), QSizeF(image.size())), data, title, decimalPoint);
    }
    // The format is named, so a path with another suffix or none still gets PNG data.
    if (!image.save(path, "PNG")) {
        *why = QCoreApplication::translate("Chart", "The file \"%1\" cannot be written.").arg(path);
        return false;
    }
    return true;
}
