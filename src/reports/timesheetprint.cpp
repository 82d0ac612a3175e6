/*
 * Draws a timesheet with QPainter on a QPrinter, whose output is a PDF file or a print job. Both
 * entry points set up the printer and hand it to a SheetPainter, which measures the columns first
 * and then draws the heading, the optional chart, the rows and the totals, starting new pages as
 * the rows need them. Positions are in the printer's own pixels. Where CUPS is available, printing
 * means drawing a temporary PDF and submitting that. A failure at any stage returns false with the
 * reason in why.
 */
#include "reports/timesheetprint.h"

#include "toolkit/twips.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

#ifdef KLOKK_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace {

const QString DocumentName = QStringLiteral("Klokk");
// Measuring and drawing must cut JobIDs to the same length, or the job column is sized for other
// text than it shows.
constexpr int JobIdLength = 20;

/** The columns of the table, left to right; the Day column only in Daily Hours. */
struct Columns
{
    double day = 0, job = 0, hours = 0, rounded = 0, description = 0; ///< left edges
    double dayWidth = 0, jobWidth = 0, figureWidth = 0, descriptionWidth = 0;
};

// Keeps references to the printer and the sheet, so both must outlive it. The margins and columns
// are set within paint, and the other drawing methods count on them.
class SheetPainter
{
public:
    SheetPainter(QPrinter& printer, const TimesheetContent& sheet) : m_printer(printer), m_sheet(sheet) {}

    bool paint(QString* why)
    {
        if (!m_painter.begin(&m_printer)) {
            *why = QCoreApplication::translate("TimesheetPrint", "The page could not be started.");
            return false;
        }
        m_painter.setFont(tk::makeFont(QStringLiteral("MS Sans Serif"), 10));
        // Measured for the printer rather than the screen, since all positions are in the
        // printer's pixels.
        const QFontMetricsF fm(m_painter.font(), &m_printer);
        m_line = fm.lineSpacing();
        // Only the width and height are used: the painter's origin already lies at the corner of
        // the printable area.
        m_page = m_printer.pageLayout().paintRectPixels(m_printer.resolution());
        layOut(fm);

        // The sheet begins eight lines down and an inch in, where it always stood; every page keeps
        // those margins, with half an inch at the right and at the foot.
        m_top = 8 * m_line;
        m_bottom = m_page.height() - m_printer.resolution() / 2;
        double y = m_top;
        const QString heading = m_sheet.userName + QStringLiteral("    ") + m_sheet.firstText +
                                QStringLiteral("    ") + m_sheet.lastText;
        cell(m_columns.day, m_right - m_columns.day, y, heading, Qt::AlignLeft);
        y += 2 * m_line;
        if (m_sheet.drawChart) {
            // A third of the page, at most as high as the chart's own proportions ask for its width.
            const double width = m_right - m_columns.day;
            // With 6000 pixels left and a width of 4000, the third (2000) is less than 9/16 of the
            // width (2250) and wins.
            const double height = std::min((m_bottom - y) / 3, width * 9 / 16);
            // Whatever pen, font or transform the chart sets must not carry over to the table.
            m_painter.save();
            m_sheet.drawChart(m_painter, QRectF(m_columns.day, y, width, height));
            m_painter.restore();
            y += height + m_line;
        }
        y = drawHeadings(y);

        double totalHours = 0, totalRounded = 0;
        for (const TimesheetRow& row : m_sheet.rows) {
            totalHours += row.hours;
            totalRounded += row.rounded;
            QTextLayout name(row.jobName, m_painter.font(), &m_printer);
            // The name is broken into lines before anything of the row is drawn, because its
            // height decides on the page break.
            const double nameHeight = layOutName(name);
            const double height = std::max(m_line, nameHeight);
            // A row goes whole onto the next page where it fits there; only a row longer than a page
            // is carried on over pages.
            const bool fitsOnAPage = height <= m_bottom - pageStart();
            // Say a line is 20 high, pages end at 1000 and rows begin at 200. At y 960 a row of 60
            // would end at 1020 and moves to a new page; a row of 900 fits on no page, needs room
            // for one line only and starts right here.
            if (y + (fitsOnAPage ? height : m_line) > m_bottom && !nextPage(&y, why))
                return false;
            if (m_sheet.kind != ReportKinds::HoursTotal)
                cell(m_columns.day, m_columns.dayWidth, y, DayText(row.day), Qt::AlignRight);
            // The column may be narrower than the longest JobID, so the text is also shortened to
            // its width with an ellipsis.
            cell(m_columns.job, m_columns.jobWidth, y,
                 fm.elidedText(row.jobId.left(JobIdLength), Qt::ElideRight, m_columns.jobWidth),
                 Qt::AlignLeft);
            cell(m_columns.hours, m_columns.figureWidth, y, FixedText(row.hours, m_sheet.decimalPoint),
                 Qt::AlignRight);
            cell(m_columns.rounded, m_columns.figureWidth, y, FixedText(row.rounded, m_sheet.decimalPoint),
                 Qt::AlignRight);
            // A row takes up at least one line, which its day, job and figures need.
            double end = y + m_line;
            for (int i = 0; i < name.lineCount(); ++i) {
                const QTextLine line = name.lineAt(i);
                if (y + line.height() > m_bottom) {
                    if (!nextPage(&y, why))
                        return false;
                    // The old end lies near the foot of the page before; kept, it would win the
                    // max below and push the next row far down the new page.
                    end = y;
                }
                // The line adds its own place in the layout when drawn, so that is taken off: a
                // line at 40 in the layout, due at y 500, is drawn from 460 and lands at 500.
                line.draw(&m_painter, QPointF(m_columns.description, y - line.y()));
                y += line.height();
                end = std::max(end, y);
            }
            // Every row is followed by an empty line, as on the sheets filled in by hand.
            y = end + m_line;
        }

        if (y + m_line > m_bottom && !nextPage(&y, why))
            return false;
        // A 144th of an inch, about 4 pixels at 600 dpi, but never thinner than one pixel.
        const double rule = std::max(1.0, m_printer.resolution() / 144.0);
        // The rule sits half a line above the totals, in the empty line left after the last row or
        // the headings.
        m_painter.fillRect(QRectF(m_columns.hours, y - m_line / 2,
                                  m_columns.rounded + m_columns.figureWidth - m_columns.hours, rule),
                           Qt::black);
        cell(m_columns.hours, m_columns.figureWidth, y, FixedText(totalHours, m_sheet.decimalPoint),
             Qt::AlignRight);
        cell(m_columns.rounded, m_columns.figureWidth, y, FixedText(totalRounded, m_sheet.decimalPoint),
             Qt::AlignRight);

        // Ending the painter completes the output, so the document counts as done only if this
        // succeeds.
        if (!m_painter.end()) {
            *why = QCoreApplication::translate("TimesheetPrint", "The document could not be finished.");
            return false;
        }
        return true;
    }

private:
    /** Where the rows of a continuation page begin. */
    double pageStart() const { return m_top + 2 * m_line; }

    /** Breaks a job name into the description column's lines; their height. */
    double layOutName(QTextLayout& name) const
    {
        name.setTextOption(wrapping());
        name.beginLayout();
        double height = 0;
        for (QTextLine line = name.createLine(); line.isValid(); line = name.createLine()) {
            // The width decides how much text the line takes, so it must be set before the height
            // is read.
            line.setLineWidth(m_columns.descriptionWidth);
            // Lines are stacked from 0 down, independent of the page; paint moves them into place.
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        name.endLayout();
        return height;
    }

    static QTextOption wrapping()
    {
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        // A word wider than the column is broken inside rather than running past it.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    }

    // Sets the right margin and the columns from left to right, each edge resting on the one
    // before. It has to run before the first cell is drawn.
    void layOut(const QFontMetricsF& fm)
    {
        const double dpi = m_printer.resolution();
        const double gap = dpi / 4;
        auto widest = [&fm](double least, const QStringList& texts) {
            double width = least;
            for (const QString& text : texts)
                width = std::max(width, fm.horizontalAdvance(text));
            return width;
        };
        QStringList jobs, figures{FixedText(0, m_sheet.decimalPoint)};
        double totalHours = 0, totalRounded = 0;
        for (const TimesheetRow& row : m_sheet.rows) {
            jobs << row.jobId.left(JobIdLength);
            figures << FixedText(row.hours, m_sheet.decimalPoint)
                    << FixedText(row.rounded, m_sheet.decimalPoint);
            totalHours += row.hours;
            totalRounded += row.rounded;
        }
        // The totals are measured too, as they can be wider than any row: 60.00 and 50.00 add up
        // to 110.00.
        figures << FixedText(totalHours, m_sheet.decimalPoint)
                << FixedText(totalRounded, m_sheet.decimalPoint);

        Columns& c = m_columns;
        c.day = dpi;
        c.dayWidth =
            m_sheet.kind == ReportKinds::HoursTotal ? 0 : widest(fm.horizontalAdvance(word("Day")), {"00"});
        // Without a Day column its gap goes as well, and Job starts at the left margin.
        c.job = c.day + (c.dayWidth > 0 ? c.dayWidth + gap : 0);
        c.figureWidth = widest(
            std::max(fm.horizontalAdvance(word("Hours")), fm.horizontalAdvance(word("Rounded"))), figures);
        // However wide the JobIDs, the figures and an inch of description keep their room.
        m_right = m_page.width() - dpi / 2;
        // For Hours Total at 600 dpi, with the right margin at 4500 and figures 400 wide, this
        // leaves 4500 - 600 - 800 - 450 - 600 = 2050 for the JobIDs. The limit never falls below
        // an inch, even when the result is smaller or negative.
        const double jobRoom = m_right - c.job - 2 * c.figureWidth - 3 * gap - dpi;
        c.jobWidth = std::min(widest(fm.horizontalAdvance(word("Job")), jobs), std::max(dpi, jobRoom));
        c.hours = c.job + c.jobWidth + gap;
        c.rounded = c.hours + c.figureWidth + gap;
        c.description = c.rounded + c.figureWidth + gap;
        // The width of the heading is the least, so the name always has a positive width to be
        // broken into.
        c.descriptionWidth = std::max(fm.horizontalAdvance(word("Description")), m_right - c.description);
    }

    static QString word(const char* text) { return QString::fromLatin1(text); }

    double drawHeadings(double y)
    {
        if (m_sheet.kind != ReportKinds::HoursTotal)
            cell(m_columns.day, m_columns.dayWidth, y, word("Day"), Qt::AlignRight);
        cell(m_columns.job, m_columns.jobWidth, y, word("Job"), Qt::AlignLeft);
        cell(m_columns.hours, m_columns.figureWidth, y, word("Hours"), Qt::AlignRight);
        cell(m_columns.rounded, m_columns.figureWidth, y, word("Rounded"), Qt::AlignRight);
        cell(m_columns.description, m_columns.descriptionWidth, y, word("Description"), Qt::AlignLeft);
        // pageStart counts on this same advance of two lines; if only one of them changes, paint
        // misjudges whether a row fits on a page.
        return y + 2 * m_line;
    }

    void cell(double left, double width, double y, const QString& text, Qt::Alignment alignment)
    {
        QTextOption option(alignment | Qt::AlignTop);
        // Cells are one line high, so their text must not wrap.
        option.setWrapMode(QTextOption::NoWrap);
        m_painter.drawText(QRectF(left, y, width, m_line), text, option);
    }

    bool nextPage(double* y, QString* why)
    {
        // On failure y stays as it was and the painter is ended here; callers must return without
        // drawing further.
        if (!m_printer.newPage()) {
            *why = QCoreApplication::translate("TimesheetPrint", "A new page could not be started.");
            m_painter.end();
            return false;
        }
        *y = drawHeadings(m_top);
        return true;
    }

    QPrinter& m_printer;
    const TimesheetContent& m_sheet;
    QPainter m_painter;
    QRectF m_page;
    double m_line = 0;
    double m_top = 0, m_bottom = 0, m_right = 0; ///< the margins' edges on every page
    Columns m_columns;
};

void SetUp(QPrinter& printer, const QString& printerName)
{
    // Only the paper size is taken from the printer. With an empty or unknown name the QPrinter
    // keeps the size it has.
    if (!printerName.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
        if (!info.isNull())
            printer.setPageSize(info.defaultPageSize());
    }
    printer.setDocName(DocumentName);
}

} // namespace

bool WriteTimesheetPdf(const QString& path, const TimesheetContent& sheet, QString* why)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The default printer's paper size is used for the file too, if there is such a printer.
    SetUp(printer, QPrinterInfo::defaultPrinterName());
    QString reason;
    // The bare reason is collected apart and then set into a message that names the file.
    if (!SheetPainter(printer, sheet).paint(&reason)) {
        *why = QCoreApplication::translate("TimesheetPrint", "The file \"%1\" cannot be written. %2")
                   .arg(path, reason);
        return false;
    }
    return true;
}

bool PrintTimesheet(const QString& printerName, const TimesheetContent& sheet, QString* why)
{
#ifdef KLOKK_HAVE_CUPS
    // Qt hands its print file to the queue without looking at the answer; a refusal would go unnoticed.
    // So the sheet is drawn into a file of its own, which is sent, and the queue's answer is read.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *why = QCoreApplication::translate("TimesheetPrint",
                                           "No temporary folder can be made for the print file.");
        return false;
    }
    const QString file = folder.filePath(DocumentName + QStringLiteral(".pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    SetUp(printer, printerName);
    // paint ends its painter before returning true, so the PDF is complete when it is submitted
    // below.
    if (!SheetPainter(printer, sheet).paint(why))
        return false;
    // The result is the job's number, or 0 if the queue refused it. The file has been sent by the
    // time the call returns, so the temporary folder can vanish with this function.
    const int job = cupsPrintFile(printerName.toLocal8Bit().constData(), file.toLocal8Bit().constData(),
                                  DocumentName.toUtf8().constData(), 0, nullptr);
    if (job == 0) {
        *why = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    return true;
#else
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    printer.setOutputFormat(QPrinter::NativeFormat);
    SetUp(printer, printerName);
    return SheetPainter(printer, sheet).paint(why);
#endif
}
