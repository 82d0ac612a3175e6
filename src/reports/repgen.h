#pragma once

#include "formprops/propertyform.h"
#include "reports/timesheetprint.h"

#include <QCoreApplication>
#include <QVector>

#include <memory>

class Session;

namespace tk {
class ComboBox;
class CommandButton;
class Control;
class DataWidget;
class DBGrid;
class Label;
class ListBox;
class TextBox;
} // namespace tk

namespace db {
class Recordset;
} // namespace db

/**
 * The summary window ("Klokk Summary"): the user picks the first and last day of a period and gets the
 * hours per job, or per job and day, in a grid, printed as a timesheet or copied to the clipboard.
 * It reopens on the period it showed last.
 */
class RepGen : public PropertyForm
{
    Q_DECLARE_TR_FUNCTIONS(RepGen)

public:
    explicit RepGen(Session& session);
    ~RepGen() override;

    tk::Label* Label1;
    QVector<tk::ListBox*> YearList;  ///< 0: first day's year, 1: last day's year
    QVector<tk::ListBox*> MonthList; ///< 0: first day's month, 1: last day's month
    QVector<tk::ComboBox*> DCombo;   ///< 0: first day, 1: last day ("Last", "First", "2" ... "31")
    tk::Label* Label2;
    tk::TextBox* Text1;
    tk::TextBox* Text2;
    tk::CommandButton* UpdateButton;
    tk::CommandButton* DailyButton;
    tk::CommandButton* ClipCommand;
    tk::CommandButton* PrintCommand;
    tk::CommandButton* ChartButton;
    tk::CommandButton* SaveCommand;
    tk::DataWidget* SumData;
    tk::DBGrid* SummaryGrid;

    /** 0 until a summary has run in this opening, then the kind of the current one (ReportKinds). */
    int ReportKind = 0;
    /** The records of the current summary, read by Print and Copy apart from the grid. */
    std::unique_ptr<db::Recordset> ReportRecords;

    void Form_Load() override;
    void Form_Resize() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    /** Esc closes the window as its close box does: it has no button of its own for that. */
    void Form_KeyDown(int& keyCode, int shift) override;

    void YearList_Click(int Index);
    void MonthList_Click(int Index);
    void UpdateButton_Click();
    void DailyButton_Click();
    void ClipCommand_Click();
    void PrintCommand_Click();
    void ChartButton_Click();
    /** Saves the shown table as CSV or JSON, or the period's records as iCalendar, by the name's ending. */
    void SaveCommand_Click();

    /**
     * The list position of a list box, or the day box position a day box's text stands for (an entry in
     * any case, or a day number); -1 when nothing is selected or the text is no day.
     */
    static int Selection(const tk::Control* control);
    /**
     * Composes the period from the six choosers into the period numbers, dates and date boxes; false, with
     * the user told why, when a day box holds no day.
     */
    bool SetRepDates();

    /** The timesheet of the current summary: its kind, the user, the period's texts and its rows. */
    TimesheetContent CurrentSheet() const;

private:
    /** Widens the year lists and date boxes until their texts show whole in the window's font. */
    void FitChoosersToText();
    void RunSummary(int kind, const QString& sql);
    void ReleaseSummary();
};
