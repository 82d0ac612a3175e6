#pragma once

#include "reports/timesheetprint.h"

/**
 * Prints the timesheet on the default printer; without a printer, or when the printer does not take it,
 * the user is asked whether to save it as a PDF file instead, and told when that fails.
 */
void PrintTimesheetOrOfferPdf(const TimesheetContent& sheet);
