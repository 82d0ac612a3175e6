#pragma once

#include "reports/timesheet.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

class QChart;
class QPainter;

// The summary as bars: Daily Hours one bar per day stacked by job, Hours Total one bar per job, longest
// first. The figures are the summary's own rows; nothing is summed again from the records.

/** One job's part of a bar. */
struct ChartSegment
{
    QString jobId;
    QString jobName;
    double hours = 0;
    double rounded = 0;
};

/** One bar: a day (Daily Hours) or a job (Hours Total). */
struct ChartBar
{
    QString label;
    int day = 0;   ///< Daily Hours only
    int month = 0; ///< Daily Hours only
    QList<ChartSegment> segments;
    double totalHours = 0;
    double totalRounded = 0;
};

/** A job of the chart: one stack layer in Daily Hours (the segments keep its place), one bar in Hours Total.
 */
struct ChartJob
{
    QString jobId;
    QString jobName;
};

/** What the chart of a summary shows. */
struct HoursChartData
{
    int kind = ReportKinds::HoursTotal;
    QList<ChartBar> bars;
    QList<ChartJob> jobs; ///< Daily Hours: the stack layers from the bottom, in job order
    /** Daily Hours: the hours of job j on bar b (0 when the job has no time that day). */
    double hoursOf(int job, int bar) const;
    /** The segment of job j on bar b; nullptr when it has none. */
    const ChartSegment* segmentOf(int job, int bar) const;
};

/** The bars of a summary's rows (as ReadTimesheetRows gives them). */
HoursChartData HoursChartDataOf(int kind, const QList<TimesheetRow>& rows);

/** The text shown while the pointer rests on job j's part of bar b: job, day and hours. */
QString ChartHoverText(const HoursChartData& data, int job, int bar, const QString& decimalPoint);

/** Hours as the summary's grid shows them: two decimals, no leading zero ("7.50"). */
QString ChartFigure(double hours, const QString& decimalPoint);

/** The colour of the n-th job (stack layer) of a chart. */
QColor ChartJobColour(int n);

/**
 * A chart of the data, its title the period. In Daily Hours the series' sets are the jobs in stack
 * order; in Hours Total its one set holds the bars in order.
 */
QChart* MakeHoursChart(const HoursChartData& data, const QString& title, const QString& decimalPoint);

/** The size in pixels a chart is laid out at when it is drawn into a file or onto paper. */
QSizeF ChartDrawingSize();

/** Draws the chart into target, laid out at ChartDrawingSize and scaled to fit. */
void DrawHoursChart(QPainter& painter, const QRectF& target, const HoursChartData& data, const QString& title,
                    const QString& decimalPoint);

/**
 * Writes the chart as a PNG image or a PDF page, by the file's suffix (".pdf" a PDF file, anything else
 * PNG); false and why when the file cannot be written.
 */
bool SaveHoursChart(const QString& path, const HoursChartData& data, const QString& title,
                    const QString& decimalPoint, QString* why);
