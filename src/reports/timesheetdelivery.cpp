/*
 * Brings a timesheet to paper, or to a PDF file if that fails. Having no default printer and a
 * failed print job both lead to the same yes/no question, differing only in its wording. A yes
 * leads on to the file name and WriteTimesheetPdf.
 */
#include "reports/timesheetdelivery.h"

#include "startup/globals.h"
#include "toolkit/platform.h"
#include "toolkit/printer.h"

#include <QCoreApplication>
#include <QDir>

void PrintTimesheetOrOfferPdf(const TimesheetContent& sheet)
{
    tk::Platform& platform = tk::Platform::current();
    const QString printer = tk::Printer::defaultPrinterName();
    QString why;
    QString question;
    if (printer.isEmpty()) {
        question = QCoreApplication::translate(
            "RepGen", "No printer is installed.\n\nSave the timesheet as a PDF file instead?");
    } else {
        if (PrintTimesheet(printer, sheet, &why))
            return;
        // Both texts go into one arg call, so a "%2" inside a printer name is not taken for a
        // placeholder.
        question =
            QCoreApplication::translate("RepGen", "The timesheet did not reach the printer \"%1\":\n%2\n\n"
                                                  "Save the timesheet as a PDF file instead?")
                .arg(printer, why);
    }
    if (!platform.askYesNo(question))
        return;
    const QString file =
        platform.askSaveFileName(QCoreApplication::translate("RepGen", "Save the timesheet as a PDF file"),
                                 QCoreApplication::translate("RepGen", "PDF files (*.pdf)"),
                                 QDir(AppDir).filePath(QStringLiteral("Timesheet.pdf")));
    // No name chosen ends the delivery without a message; only a failed write is reported.
    if (file.isEmpty())
        return;
    if (!WriteTimesheetPdf(file, sheet, &why))
        platform.messageBox(
            QCoreApplication::translate("RepGen", "The timesheet could not be printed into a file:\n%1")
                .arg(why),
            tk::MessageIcon::Warning);
}
