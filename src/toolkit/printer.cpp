/*
 * Collects text lines and renders them in one go. printLine only fills the list; endDoc picks the
 * PDF file or the default printer, lays the lines out with tab stops and page breaks, and empties
 * the list once the document is finished. When it fails the lines stay, so that endDoc can be
 * called again, and error() holds the reason.
 */
#include "toolkit/printer.h"

#include "toolkit/twips.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace tk {

bool Printer::hasDefaultPrinter()
{
    return !defaultPrinterName().isEmpty();
}

QString Printer::defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

void Printer::setPdfFile(const QString& path)
{
    m_pdfFile = path;
}

void Printer::printLine(const QString& text)
{
    // A line may carry its own line ends; each one starts a new printed line.
    QString t = text;
    // Pairs must be reduced first, or "\r\n" would become two line ends. "a\r\nb\r" gives "a", "b"
    // and an empty line; an empty text adds one blank line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lines << t.split(QLatin1Char('\n'));
}

bool Printer::endDoc()
{
    m_error.clear();
    QPrinter printer(QPrinter::HighResolution);
    if (!m_pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdfFile);
    } else {
        // Without a default printer a QPrinter would quietly write a nameless PDF file.
        const QString name = defaultPrinterName();
        if (name.isEmpty()) {
            m_error = QStringLiteral("There is no default printer.");
            return false;
        }
        printer.setPrinterName(name);
        printer.setOutputFormat(QPrinter::NativeFormat);
    }
    printer.setDocName(QStringLiteral("Klokk"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_error = m_pdfFile.isEmpty()
                      ? QStringLiteral("The printer \"%1\" cannot be used.").arg(defaultPrinterName())
                      : QStringLiteral("The file \"%1\" cannot be written.").arg(m_pdfFile);
        return false;
    }
    const QFont font = makeFont(QStringLiteral("MS Sans Serif"), 10);
    painter.setFont(font);
    // Measuring against the printer gives widths and heights in its own dots, the unit of the page
    // size and tab stops.
    const QFontMetricsF fm(painter.font(), &printer);
    const double dpi = printer.resolution();
    // Tab stops every half inch, in the printer's own resolution.
    const double tab = dpi / 2.0;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double lineHeight = fm.lineSpacing();
    double y = 0;
    for (const QString& line : std::as_const(m_lines)) {
        // The test on y keeps a line taller than the page from leaving an empty page before it.
        if (y + lineHeight > page.height() && y > 0) {
            if (!printer.newPage()) {
                m_error = QStringLiteral("The printer refused a new page.");
                painter.end();
                return false;
            }
            y = 0;
        }
        double x = 0;
        const QStringList pieces = line.split(QLatin1Char('\t'));
        for (int i = 0; i < pieces.size(); ++i) {
            // Moves to the next stop strictly to the right. At 1200 dpi stops are 600 apart: x =
            // 700 goes to 1200, and x = 600 also goes to 1200. The small addition makes an x that
            // rounding left just short of a stop count as being on it.
            if (i > 0)
                x = (std::floor(x / tab + 1e-9) + 1) * tab;
            if (!pieces.at(i).isEmpty())
                painter.drawText(QPointF(x, y + fm.ascent()), pieces.at(i));
            x += fm.horizontalAdvance(pieces.at(i));
        }
        y += lineHeight;
    }
    if (!painter.end()) {
        m_error = QStringLiteral("The document could not be finished.");
        return false;
    }
    m_lines.clear();
    return true;
}

} // namespace tk
