/*
 * Shows a timesheet's hours as a bar chart in a window that can also save and print it. The
 * constructor derives the chart data from the timesheet once and builds the view from it;
 * hovering, saving and printing later read the same data. Saving and printing are handed that data
 * rather than the view on screen. The frame around the view follows the window's size.
 */
#include "reports/chart.h"

#include "core/session.h"
#include "formprops/formproperties.h"
#include "formprops/grownextent.h"
#include "reports/timesheetdelivery.h"
#include "startup/globals.h"
#include "toolkit/commandbutton.h"
#include "toolkit/frame.h"
#include "toolkit/label.h"
#include "toolkit/platform.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLocale>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The frame keeps these margins to the window's client area at the right and at the foot.
constexpr double FrameMargin = 120;

// Any kind other than DailyHours is named as a total.
QString KindName(int kind)
{
    return kind == ReportKinds::DailyHours ? Chart::tr("Daily Hours") : Chart::tr("Hours Total");
}

} // namespace

// The chart data is computed from the parameter, not from m_sheet, so it does not depend on the
// order in which the members are initialised.
Chart::Chart(Session& session, const TimesheetContent& sheet)
    : PropertyForm(session, QStringLiteral("Chart")), m_sheet(sheet),
      m_data(HoursChartDataOf(sheet.kind, sheet.rows))
{
    setCaption(QStringLiteral("Klokk Chart"));
    move(1200, 1200, 10800, 7200);
    setKeyPreview(true);

    SaveButton = add<tk::CommandButton>(QStringLiteral("SaveButton"));
    SaveButton->move(120, 120, 1215, 375);
    SaveButton->setCaption(QStringLiteral("&Save as..."));
    SaveButton->setToolTipText(QStringLiteral("Save the chart as a PNG image or a PDF file"));

    PrintButton = add<tk::CommandButton>(QStringLiteral("PrintButton"));
    PrintButton->move(1440, 120, 1215, 375);
    PrintButton->setCaption(QStringLiteral("&Print"));
    PrintButton->setToolTipText(QStringLiteral("Print the timesheet with the chart on its first page"));

    OKButton = add<tk::CommandButton>(QStringLiteral("OKButton"));
    OKButton->move(2760, 120, 1215, 375);
    OKButton->setCaption(QStringLiteral("&Close"));
    OKButton->setCancel(true);

    HoverLabel = add<tk::Label>(QStringLiteral("HoverLabel"));
    HoverLabel->move(4140, 180, 6420, 255);
    HoverLabel->setSingleLine(true);

    ChartFrame = add<tk::Frame>(QStringLiteral("ChartFrame"));
    ChartFrame->move(120, 600, 10440, 6000);

    ChartView = new QChartView(MakeHoursChart(m_data, title(), m_sheet.decimalPoint));
    ChartView->setRenderHint(QPainter::Antialiasing);
    // The layout makes the frame's group box the Qt parent of the view, which then deletes it. The
    // cast is unchecked and relies on the frame's widget being a QGroupBox.
    auto* layout = new QVBoxLayout(static_cast<QGroupBox*>(ChartFrame->widget()));
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ChartView);
    // A chart without series gets no hover handling. The cast below is unchecked, so
    // MakeHoursChart has to put a bar series first.
    const QList<QAbstractSeries*> series = ChartView->chart()->series();
    if (!series.isEmpty()) {
        const QList<QBarSet*> sets = static_cast<QAbstractBarSeries*>(series.first())->barSets();
        // The index of the bar set is passed on as the job index, so the sets must stand in the
        // same order as the jobs in m_data. With ChartView as context, the connections end with
        // the view.
        for (int job = 0; job < sets.size(); ++job)
            QObject::connect(sets[job], &QBarSet::hovered, ChartView,
                             [this, job](bool status, int bar) { BarHovered(status, job, bar); });
    }

    SaveButton->onClick = [this] { SaveButton_Click(); };
    PrintButton->onClick = [this] { PrintButton_Click(); };
    OKButton->onClick = [this] { OKButton_Click(); };
}

Chart::~Chart() = default;

QString Chart::title() const
{
    // The four texts are filled in by one arg call, so a user name containing "%2" is not itself
    // taken as a placeholder.
    return QStringLiteral("%1: %2, %3 - %4")
        .arg(m_sheet.userName, KindName(m_sheet.kind), m_sheet.firstText, m_sheet.lastText);
}

void Chart::Form_Load()
{
    LoadFormProperties(*this, PropertyTable, session().tipsShown());
    // Run after the properties are loaded, so the frame fits whatever window size they leave.
    Form_Resize();
}

// Height and width are decided separately; when GrownGridExtent gives no value, that dimension
// keeps its present size.
void Chart::Form_Resize()
{
    // The chart fills the window below the buttons; it grows and shrinks with the window.
    if (const auto h = GrownGridExtent(scaleHeight(), ChartFrame->top(), FrameMargin))
        ChartFrame->setHeight(*h);
    if (const auto w = GrownGridExtent(scaleWidth(), ChartFrame->left(), FrameMargin))
        ChartFrame->setWidth(*w);
}

// Leaves cancel untouched, so this window never refuses to close.
void Chart::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)cancel;
    (void)unloadMode;
    SaveFormProperties(*this, PropertyTable, session().tipsShown());
}

// When the pointer leaves a bar, status is false and the empty text both clears the label and
// hides the tooltip.
void Chart::BarHovered(bool status, int job, int bar)
{
    const QString text = status ? ChartHoverText(m_data, job, bar, m_sheet.decimalPoint) : QString();
    HoverLabel->setCaption(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), text, ChartView);
}

void Chart::SaveButton_Click()
{
    tk::Platform& platform = tk::Platform::current();
    QString file = platform.askSaveFileName(tr("Save the chart"), tr("PNG images (*.png);;PDF files (*.pdf)"),
                                            QDir(AppDir).filePath(QStringLiteral("Chart.png")));
    if (file.isEmpty())
        return;
    // A name typed without an extension is saved as PNG: "hours" becomes "hours.png", while
    // "hours.pdf" is kept.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".png");
    QString why;
    if (!SaveHoursChart(file, m_data, title(), m_sheet.decimalPoint, &why))
        platform.messageBox(tr("The chart could not be saved:\n%1").arg(why), tk::MessageIcon::Warning);
}

void Chart::PrintButton_Click()
{
    // The drawing callback is set on a copy, so m_sheet itself stays without a chart.
    TimesheetContent sheet = m_sheet;
    const HoursChartData data = m_data;
    const QString heading = title();
    const QString decimalPoint = m_sheet.decimalPoint;
    // Everything is captured by value, so the callback does not depend on this window still
    // existing when it is called.
    sheet.drawChart = [data, heading, decimalPoint](QPainter& painter, const QRectF& target) {
        DrawHoursChart(painter, target, data, heading, decimalPoint);
    };
    PrintTimesheetOrOfferPdf(sheet);
}

void Chart::OKButton_Click()
{
    unload();
}
