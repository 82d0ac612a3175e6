#pragma once

#include "formprops/propertyform.h"
#include "reports/hourschart.h"
#include "reports/timesheetprint.h"

#include <QCoreApplication>

class QChartView;

namespace tk {
class CommandButton;
class Frame;
class Label;
} // namespace tk

/**
 * The chart window ("Klokk Chart"): the summary shown in the summary window as bars, saved as a PNG or
 * PDF file or printed on the first page of the timesheet.
 */
class Session;

class Chart : public PropertyForm
{
    Q_DECLARE_TR_FUNCTIONS(Chart)

public:
    /** The chart of the summary the sheet holds (its kind, period and rows). */
    Chart(Session& session, const TimesheetContent& sheet);
    ~Chart() override;

    tk::CommandButton* SaveButton;
    tk::CommandButton* PrintButton;
    tk::CommandButton* OKButton;
    tk::Label* HoverLabel;
    tk::Frame* ChartFrame;
    /** The chart itself, filling ChartFrame. */
    QChartView* ChartView = nullptr;

    void Form_Load() override;
    void Form_Resize() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void SaveButton_Click();
    void PrintButton_Click();
    void OKButton_Click();

    /** The bars shown. */
    const HoursChartData& data() const { return m_data; }
    /** The chart's title: user, summary and period. */
    QString title() const;
    /** Shows (status true) or clears the text of job's part of bar as the pointer enters or leaves it. */
    void BarHovered(bool status, int job, int bar);

private:
    TimesheetContent m_sheet;
    HoursChartData m_data;
};
