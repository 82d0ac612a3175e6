/*
 * Lets the user choose a period and shows the hours in it as a grid, which can be copied, printed,
 * charted or saved. SetRepDates turns the choosers into a period stored in the session, and
 * RunSummary then runs the query with the session's parameters and opens the result twice: through
 * SumData for the grid and as ReportRecords for the other outputs. ReportKind tells whether a
 * summary is held; it is set only once ReportRecords is open, and ReleaseSummary clears both, so
 * the output handlers test it before they read rows.
 */
#include "reports/repgen.h"

#include "core/exchange.h"
#include "core/hoursqueries.h"
#include "core/session.h"
#include "formprops/formproperties.h"
#include "formprops/grownextent.h"
#include "formprops/tableproblem.h"
#include "reports/chart.h"
#include "reports/reportperiod.h"
#include "reports/summaryexport.h"
#include "reports/timesheet.h"
#include "reports/timesheetdelivery.h"
#include "reports/timesheetprint.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/datacontrol.h"
#include "storage/recordset.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/keys.h"
#include "toolkit/label.h"
#include "toolkit/listbox.h"
#include "toolkit/platform.h"
#include "toolkit/printer.h"
#include "toolkit/textbox.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QListView>
#include <QLocale>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// A summary is read from the records once, into a table of the record database's connection, and the
// grid and the timesheet both read that table: one reading for both and the same rows in each.
const QString DropResult = QStringLiteral(R"(DROP TABLE IF EXISTS temp."RepGenResult")");
// The summary's query is appended directly to this text, so it must end in a space after AS.
const QString CreateResult = QStringLiteral(R"(CREATE TEMP TABLE "RepGenResult" AS )");
// Rows get their rowid in the order the summary's query delivered them, so sorting by it keeps
// that order.
const QString ReadResult = QStringLiteral(R"(SELECT * FROM temp."RepGenResult" ORDER BY rowid)");

// The macro only marks the names for translation; MonthEntries looks them up when it runs, by
// which time a translator may be installed.
const char* const MonthNames[] = {QT_TRANSLATE_NOOP("RepGen", "Jan"), QT_TRANSLATE_NOOP("RepGen", "Feb"),
                                  QT_TRANSLATE_NOOP("RepGen", "Mar"), QT_TRANSLATE_NOOP("RepGen", "Apr"),
                                  QT_TRANSLATE_NOOP("RepGen", "May"), QT_TRANSLATE_NOOP("RepGen", "Jun"),
                                  QT_TRANSLATE_NOOP("RepGen", "Jul"), QT_TRANSLATE_NOOP("RepGen", "Aug"),
                                  QT_TRANSLATE_NOOP("RepGen", "Sep"), QT_TRANSLATE_NOOP("RepGen", "Oct"),
                                  QT_TRANSLATE_NOOP("RepGen", "Nov"), QT_TRANSLATE_NOOP("RepGen", "Dec")};

// January is at position 0, so a month number is its position plus one.
QStringList MonthEntries()
{
    QStringList months;
    for (const char* month : MonthNames)
        months << RepGen::tr(month);
    return months;
}

QStringList DayEntries()
{
    // "Last" takes position 0 and "First" position 1, which makes positions 1 to 31 equal to the
    // day number. Form_Load and SetRepDates count on this order.
    QStringList days = {RepGen::tr("Last"), RepGen::tr("First")};
    for (int day = 2; day <= 31; ++day)
        days << QString::number(day);
    return days;
}

tk::GridColumn Column(const QString& caption, const QString& field, const QString& format = QString())
{
    tk::GridColumn column;
    column.caption = caption;
    column.dataField = field;
    column.numberFormat = format;
    return column;
}

// Selects a list position when the list has it; a year outside the lists leaves the list unselected.
void SelectPosition(tk::ListBox* list, int position)
{
    if (position >= 0 && position < list->listCount())
        list->setListIndex(position);
}

void SelectPosition(tk::ComboBox* box, int position)
{
    if (position >= 0 && position < box->listCount())
        box->setListIndex(position);
}

/** The width in twips a list needs to show its longest entry whole, beside its scroll bar when it has one. */
double NeededListWidth(const tk::ListBox* list)
{
    // The cast is unchecked, so the list's widget must be a QListView.
    auto* view = static_cast<QListView*>(list->widget());
    // Polishing applies the final font and style; before the window is shown, the size hints could
    // otherwise be those of another font.
    view->ensurePolished();
    int pixels = view->sizeHintForColumn(0) + 2 * view->frameWidth();
    // The first row's height stands for each row, which holds while the entries share one font. If
    // the rows are taller than the inside of the list, a scroll bar takes up width as well.
    const int rowsHeight = view->model()->rowCount() * view->sizeHintForRow(0);
    if (rowsHeight > tk::twipsToPixels(list->height()) - 2 * view->frameWidth())
        pixels += view->verticalScrollBar()->sizeHint().width();
    return tk::pixelsToTwips(pixels + 1);
}

/** The width in twips a text box needs to show a text whole. */
double NeededTextWidth(const tk::TextBox* box, const QString& text)
{
    QWidget* edit = box->widget();
    edit->ensurePolished();
    // The line edit's frame and its own margin of two pixels on either side, and room for the cursor.
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const int pixels = QFontMetrics(edit->font()).horizontalAdvance(text) + 2 * (frame + 2) + 2;
    return tk::pixelsToTwips(pixels);
}

} // namespace

// Builds the controls at fixed places in twips, then lets FitChoosersToText adjust them to the
// actual font. Of each pair of choosers, index 0 is the start of the period and index 1 its end.
RepGen::RepGen(Session& session) : PropertyForm(session, QStringLiteral("RepGen"))
{
    setCaption(QStringLiteral("Klokk Summary"));
    move(975, 2400, 7365, 5715);
    // Form_KeyDown needs this to see Esc while a control of the form has the focus.
    setKeyPreview(true);

    // Both year lists share these entries; a position plus FirstReportYear is the year, so the
    // first entry must be that year.
    const QStringList years = ReportYearEntries(tk::Platform::current().now().date().year());
    const QStringList days = DayEntries();

    Label1 = add<tk::Label>(QStringLiteral("Label1"));
    Label1->move(0, 96, 516, 204);
    Label1->setCaption(QStringLiteral("From:"));
    Label1->setAlignment(tk::Alignment::Right);

    struct Place
    {
        double left, top, width, height;
    };
    // The year lists are a little wider than first drawn: they hold thirty years now and so need their
    // scroll bar beside four digits. FitChoosersToText widens them further where the font needs it.
    const Place yearPlaces[] = {{540, 48, 576, 2010}, {2556, 48, 579, 2010}};
    const Place monthPlaces[] = {{1152, 48, 492, 2400}, {3168, 60, 492, 2400}};
    const Place dayPlaces[] = {{420, 2100, 732, 315}, {2400, 2100, 732, 315}};
    for (int index = 0; index < 2; ++index) {
        if (index == 1) {
            Label2 = add<tk::Label>(QStringLiteral("Label2"));
            Label2->move(1992, 96, 516, 204);
            Label2->setCaption(QStringLiteral("To:"));
            Label2->setAlignment(tk::Alignment::Right);
        }
        auto* year = add<tk::ListBox>(QStringLiteral("YearList"), index);
        year->move(yearPlaces[index].left, yearPlaces[index].top, yearPlaces[index].width,
                   yearPlaces[index].height);
        year->setItems(years);
        // Attached after the list is filled, since the handler looks the list up in YearList,
        // which does not hold it until the next line.
        year->onClick = [this, index] { YearList_Click(index); };
        YearList << year;

        auto* month = add<tk::ListBox>(QStringLiteral("MonthList"), index);
        month->move(monthPlaces[index].left, monthPlaces[index].top, monthPlaces[index].width,
                    monthPlaces[index].height);
        month->setItems(MonthEntries());
        month->onClick = [this, index] { MonthList_Click(index); };
        MonthList << month;

        auto* day = add<tk::ComboBox>(QStringLiteral("DCombo"), index);
        day->move(dayPlaces[index].left, dayPlaces[index].top, dayPlaces[index].width,
                  dayPlaces[index].height);
        for (const QString& entry : days)
            day->addItem(entry);
        day->setText(QStringLiteral("Day"));
        DCombo << day;
    }

    Text1 = add<tk::TextBox>(QStringLiteral("Text1"));
    Text1->move(4140, 1440, 1020, 300);
    // Form_Load parses what the two date boxes hold to set the first period, so the text must be
    // in the form ParsePeriodText reads.
    Text1->setText(QStringLiteral("1999.01.01"));

    Text2 = add<tk::TextBox>(QStringLiteral("Text2"));
    Text2->move(5280, 1440, 1644, 300);
    Text2->setText(QStringLiteral("1999.12.31 23:59:59"));

    UpdateButton = add<tk::CommandButton>(QStringLiteral("UpdateButton"));
    UpdateButton->move(4320, 180, 2445, 525);
    UpdateButton->setCaption(QStringLiteral("&Hours Total"));
    UpdateButton->setFont(QStringLiteral("MS Sans Serif"), 18);

    DailyButton = add<tk::CommandButton>(QStringLiteral("DailyButton"));
    DailyButton->move(4320, 840, 2445, 525);
    DailyButton->setCaption(QStringLiteral("&Daily Hours"));
    DailyButton->setFont(QStringLiteral("MS Sans Serif"), 18);

    ClipCommand = add<tk::CommandButton>(QStringLiteral("ClipCommand"));
    ClipCommand->move(4680, 1980, 615, 435);
    ClipCommand->setCaption(QStringLiteral("&Copy"));
    ClipCommand->setToolTipText(QStringLiteral("Copy table to clipboard"));

    PrintCommand = add<tk::CommandButton>(QStringLiteral("PrintCommand"));
    PrintCommand->move(5760, 1980, 615, 435);
    PrintCommand->setCaption(QStringLiteral("&Print"));
    PrintCommand->setToolTipText(QStringLiteral("Print timesheet"));

    ChartButton = add<tk::CommandButton>(QStringLiteral("ChartButton"));
    ChartButton->move(4065, 1980, 585, 435);
    // The mnemonic is R, as C is Copy's and H is that of Hours Total.
    ChartButton->setCaption(QStringLiteral("Cha&rt"));
    ChartButton->setToolTipText(QStringLiteral("Show the summary as a chart"));

    SaveCommand = add<tk::CommandButton>(QStringLiteral("SaveCommand"));
    SaveCommand->move(6435, 1980, 750, 435);
    SaveCommand->setCaption(QStringLiteral("&Save..."));
    SaveCommand->setToolTipText(QStringLiteral("Save the table as CSV, JSON or iCalendar"));

    SumData = add<tk::DataWidget>(QStringLiteral("SumData"));
    SumData->move(1380, 3888, 4236, 396);
    SumData->setCaption(QStringLiteral("SumData"));
    SumData->data()->setExclusive(false);
    SumData->data()->setReadOnly(true);

    SummaryGrid = add<tk::DBGrid>(QStringLiteral("SummaryGrid"));
    SummaryGrid->move(120, 2520, 7170, 3150);
    SummaryGrid->bind(SumData);
    // The second argument names a column of the summary's result, so renaming one in the SQL means
    // changing it here too.
    SummaryGrid->setColumns(
        {Column(QStringLiteral("Day"), QStringLiteral("Day"), QStringLiteral("General Number")),
         Column(QStringLiteral("Job"), QStringLiteral("JobID")),
         Column(QStringLiteral("Hours"), QStringLiteral("Hours"), QStringLiteral("Fixed")),
         Column(QStringLiteral("Rounded"), QStringLiteral("Rounded"), QStringLiteral("Fixed")),
         Column(QStringLiteral("Description"), QStringLiteral("JobName"))});
    SummaryGrid->setColumnHeaders(true);
    // The rows are computed sums, so there is no record behind a row that an edit could reach.
    SummaryGrid->setAllowAddNew(false);
    SummaryGrid->setAllowDelete(false);
    SummaryGrid->setAllowUpdate(false);
    SummaryGrid->setProp(QStringLiteral("FontName"), QStringLiteral("MS Sans Serif"));

    // Must follow the creation of the grid, whose right edge limits the date boxes.
    FitChoosersToText();

    UpdateButton->onClick = [this] { UpdateButton_Click(); };
    DailyButton->onClick = [this] { DailyButton_Click(); };
    ClipCommand->onClick = [this] { ClipCommand_Click(); };
    PrintCommand->onClick = [this] { PrintCommand_Click(); };
    ChartButton->onClick = [this] { ChartButton_Click(); };
    SaveCommand->onClick = [this] { SaveCommand_Click(); };
}

RepGen::~RepGen() = default;

// Widens the choosers and date boxes to their longest text and shifts their neighbours. The lists
// grow by the shortfall alone, so calling it again once they fit moves none of them; the
// constructor and Form_Load both call it.
void RepGen::FitChoosersToText()
{
    // The year lists widen to the right; what stands right of them moves over by as much.
    const double fromGrowth = std::max(0.0, NeededListWidth(YearList[0]) - YearList[0]->width());
    YearList[0]->setWidth(YearList[0]->width() + fromGrowth);
    MonthList[0]->setLeft(MonthList[0]->left() + fromGrowth);
    // The first day box stands below the first year list and starts left of its right edge, so it
    // stays where it is.
    for (tk::Control* c : std::initializer_list<tk::Control*>{Label2, YearList[1], DCombo[1]})
        c->setLeft(c->left() + fromGrowth);
    const double toGrowth = std::max(0.0, NeededListWidth(YearList[1]) - YearList[1]->width());
    YearList[1]->setWidth(YearList[1]->width() + toGrowth);
    // This list stands right of both year lists and takes both shifts: if the first grows by 100
    // and the second by 50, it moves by 150 while the controls moved above move by 100.
    MonthList[1]->setLeft(MonthList[1]->left() + fromGrowth + toGrowth);

    // The date boxes widen to the right as far as the grid's right edge, and then to the left.
    const QString widest = PeriodMomentText(QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59)));
    // Measured before either box changes, so that the distance between them survives the move.
    const double gap = Text2->left() - (Text1->left() + Text1->width());
    const double rightEdge = SummaryGrid->left() + SummaryGrid->width();
    Text2->setWidth(std::max(Text2->width(), NeededTextWidth(Text2, widest)));
    // The grid's right edge is at 120 + 7170 = 7290. A second box 2200 wide must then start at
    // 5090 instead of 5280, and with a gap of 120 a first box 1020 wide moves from 4140 to 3950.
    // Narrower texts leave both where they are.
    Text2->setLeft(std::min(Text2->left(), rightEdge - Text2->width()));
    Text1->setWidth(std::max(Text1->width(), NeededTextWidth(Text1, widest.left(10))));
    Text1->setLeft(std::min(Text1->left(), Text2->left() - gap - Text1->width()));
}

void RepGen::Form_Resize()
{
    // The grid fills the window below its top, keeping its left margin at the right and at the foot,
    // so that its last row is never cut off by a frame and more rows show in a larger window.
    const double margin = SummaryGrid->left();
    // GrownGridExtent may give no value, and the grid then keeps its present extent.
    if (const auto h = GrownGridExtent(scaleHeight(), SummaryGrid->top(), margin))
        SummaryGrid->setHeight(*h);
    if (const auto w = GrownGridExtent(scaleWidth(), SummaryGrid->left(), margin))
        SummaryGrid->setWidth(*w);
}

void RepGen::Form_Load()
{
    // Comes before the fitting, which has to work on the restored places.
    LoadFormProperties(*this, PropertyTable, session().tipsShown());
    // A table stored by an earlier version, or edited by hand, may hold places too narrow for the texts.
    FitChoosersToText();

    // Each step that cannot be done is left out and the window still opens.
    const QDate today = tk::Platform::current().now().date();
    ReportPeriod period;
    // A text that cannot be read as a date falls back to today, so the period always has two
    // dates.
    period.fromDate = ParsePeriodText(Text1->text()).value_or(today);
    period.toDate = ParsePeriodText(Text2->text()).value_or(today);
    SumData->data()->setDatabaseName(RecordDbPath);

    period.fromYear = period.fromDate.year();
    period.fromMonth = period.fromDate.month();
    period.fromDay = period.fromDate.day();
    period.toYear = period.toDate.year();
    period.toMonth = period.toDate.month();
    period.toDay = period.toDate.day();
    // The list handlers start from the session's period and change one field of it, so it must be
    // stored before a selection or click can reach them.
    session().setReportPeriod(period);

    SelectPosition(YearList[0], period.fromYear - FirstReportYear);
    SelectPosition(YearList[1], period.toYear - FirstReportYear);
    SelectPosition(MonthList[0], period.fromMonth - 1);
    SelectPosition(MonthList[1], period.toMonth - 1);
    // The day number is itself the position, because entry 0 is "Last".
    SelectPosition(DCombo[0], period.fromDay);
    SelectPosition(DCombo[1], period.toDay);
    // An end on the month's last day is shown as "Last": 31 December selects position 0, not 31.
    // Choosing another month afterwards then still means that month's end.
    if (period.toDay == DaysInMonth(period.toYear, period.toMonth))
        SelectPosition(DCombo[1], 0);

    // No summary has been made yet, so copying and printing do nothing, and charting and saving
    // ask for one first.
    ReportKind = ReportKinds::None;
    Form_Resize();
}

// Stores the form's properties as it closes. cancel is left alone, so this form never refuses to
// close.
void RepGen::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)cancel;
    (void)unloadMode;
    SaveFormProperties(*this, PropertyTable, session().tipsShown());
}

void RepGen::Form_Unload(int& cancel)
{
    (void)cancel;
    // The temporary table belongs to the record database's connection, not to the form, and would
    // otherwise stay until that connection closes.
    ReleaseSummary();
}

void RepGen::Form_KeyDown(int& keyCode, int shift)
{
    // The base class goes first and may change keyCode, so the test below sees what it left.
    PropertyForm::Form_KeyDown(keyCode, shift);
    // An open day list takes its Esc itself.
    if (keyCode == tk::Vk::Escape && shift == 0 && !QApplication::activePopupWidget()) {
        // Clearing the code marks the key as used before the form begins to unload.
        keyCode = 0;
        unload(tk::UnloadMode::ControlMenu);
    }
}

// Changes the year number alone; fromDate and toDate keep the values of the last run until
// SetRepDates composes them anew. MonthList_Click works the same way.
void RepGen::YearList_Click(int Index)
{
    ReportPeriod period = session().reportPeriod();
    (Index == 0 ? period.fromYear : period.toYear) = Selection(YearList[Index]) + FirstReportYear;
    session().setReportPeriod(period);
}

void RepGen::MonthList_Click(int Index)
{
    ReportPeriod period = session().reportPeriod();
    (Index == 0 ? period.fromMonth : period.toMonth) = Selection(MonthList[Index]) + 1;
    session().setReportPeriod(period);
}

// Gives the chosen position, or -1 for a list whose index cannot be read. A day box is judged by
// its text, since a typed day need not have changed the list index.
int RepGen::Selection(const tk::Control* control)
{
    // What a day box shows is what it means, however the focus left it and however it was typed.
    if (const auto* box = dynamic_cast<const tk::ComboBox*>(control)) {
        QStringList entries;
        for (int position = 0; position < box->listCount(); ++position)
            entries << box->list(position);
        return DayBoxPosition(box->text(), entries);
    }
    bool ok = false;
    // The index is read as a named property because the parameter is a plain Control, which lets
    // one function serve the year and month lists.
    const int position = control->prop(QStringLiteral("ListIndex")).toInt(&ok);
    return ok ? position : -1;
}

// Checks the day boxes, then stores the period and shows its bounds in the text boxes. On a bad
// day it reports the first one found, puts the focus there and returns false with the session's
// period and both texts unchanged.
bool RepGen::SetRepDates()
{
    for (int index = 0; index < 2; ++index) {
        // Position 0 is valid here: it is "Last".
        if (Selection(DCombo[index]) >= 0)
            continue;
        const char* problem =
            index == 0
                ? QT_TRANSLATE_NOOP("RepGen", "The first day of the period, \"%1\", is no day.\n\n"
                                              "Type a day of the month from 1 to 31, %2 or %3, or pick one "
                                              "from the list.")
                : QT_TRANSLATE_NOOP("RepGen", "The last day of the period, \"%1\", is no day.\n\n"
                                              "Type a day of the month from 1 to 31, %2 or %3, or pick one "
                                              "from the list.");
        // Markers %2 and %3 get the list's own words for the first and last day, so the message
        // matches the entries. They are filled in one pass, so a typed "%2" appears as typed.
        tk::Platform::current().messageBox(
            QCoreApplication::translate("RepGen", problem)
                .arg(DCombo[index]->text(), DCombo[index]->list(1), DCombo[index]->list(0)),
            tk::MessageIcon::Warning);
        DCombo[index]->setFocus();
        return false;
    }
    // Starts from an empty period, not the session's, so that the fields are all taken from the
    // choosers as they stand now.
    ReportPeriod period;
    period.fromYear = Selection(YearList[0]) + FirstReportYear;
    period.toYear = Selection(YearList[1]) + FirstReportYear;
    period.fromMonth = Selection(MonthList[0]) + 1;
    period.toMonth = Selection(MonthList[1]) + 1;
    // The year and month are passed along because the meaning of "Last" depends on them.
    period.fromDay = DayOfDayBox(period.fromYear, period.fromMonth, Selection(DCombo[0]));
    period.toDay = DayOfDayBox(period.toYear, period.toMonth, Selection(DCombo[1]));
    period.fromDate = ComposeDate(period.fromYear, period.fromMonth, period.fromDay);
    period.toDate = ComposeDate(period.toYear, period.toMonth, period.toDay);
    // Has to be stored before RunSummary, which takes the query's parameters from the session.
    session().setReportPeriod(period);
    Text1->setText(PeriodMomentText(QDateTime(period.fromDate, QTime(0, 0))));
    // The end is shown as the last second of the day, since the period includes that day.
    Text2->setText(PeriodMomentText(QDateTime(period.toDate, QTime(23, 59, 59))));
    return true;
}

void RepGen::UpdateButton_Click()
{
    // If a day is wrong, nothing further runs and the summary made earlier stays available.
    if (!SetRepDates())
        return;
    RunSummary(ReportKinds::HoursTotal, HoursTotalSql());
}

void RepGen::DailyButton_Click()
{
    if (!SetRepDates())
        return;
    RunSummary(ReportKinds::DailyHours, DailyHoursSql());
}

// Runs one summary and leaves either an open ReportRecords with its kind set, or a message and
// ReportKind None. The failures, a missing database, a failed refresh and a failed query, all end
// in a null ReportRecords, which is tested once below.
void RepGen::RunSummary(int kind, const QString& sql)
{
    // The previous result must go first: its table has the same name, so creating the new one
    // would fail while it exists.
    ReleaseSummary();
    const QVariantList params = session().reportParameters();
    QString error;
    if (!RecordDb) {
        error = tr("It could not be opened when the program started.");
    } else {
        // Without a table of its own (a record database open read-only) the summary is read twice.
        const bool held = RecordDb->execute(CreateResult + sql, params);
        // The parameters are bound while the table is being filled, so reading it back takes none;
        // the direct query needs them each time it runs.
        const QString source = held ? ReadResult : sql;
        const QVariantList sourceParams = held ? QVariantList() : params;
        SumData->data()->setRecordSource(source, sourceParams);
        if (!SumData->data()->refresh())
            error = SumData->data()->lastError();
        else
            ReportRecords = RecordDb->openQuery(source, sourceParams, &error);
    }
    SummaryGrid->refresh();
    if (!ReportRecords) {
        tk::Platform::current().messageBox(
            tr("The summary could not be made.\n%1")
                .arg(TableProblem(RecordDb.get(), RecordDbPath, tr("record database"),
                                  QStringLiteral("Klokk"), error)),
            tk::MessageIcon::Warning);
        return;
    }
    // Set last, so that a kind other than None guarantees an open ReportRecords.
    ReportKind = kind;
}

// Can be called with nothing held: the reset has no effect then and the statement drops the table
// only if it exists.
void RepGen::ReleaseSummary()
{
    ReportKind = ReportKinds::None;
    // The query is closed before the table is dropped, because SQLite refuses to drop a table that
    // a statement is still reading.
    ReportRecords.reset();
    if (RecordDb && !RecordDb->execute(DropResult)) {
        // The table of a summary that cannot be dropped is replaced by the next one or goes with the
        // connection.
    }
}

void RepGen::ClipCommand_Click()
{
    // Without a summary there are no records to read, and the clipboard keeps what it had.
    if (ReportKind == ReportKinds::None)
        return;
    const QString text = TimesheetClipboardText(ReportKind, UserName, Text1->text(), Text2->text(),
                                                ReadTimesheetRows(ReportRecords.get(), ReportKind),
                                                QLocale::system().decimalPoint());
    tk::Clipboard::clear();
    tk::Clipboard::setText(text);
}

// Gathers the summary into one value for printing, charting and saving. Callers must first check
// that ReportKind is not None, since the rows are read through ReportRecords. The bounds are the
// texts in the date boxes at the time of the call.
TimesheetContent RepGen::CurrentSheet() const
{
    TimesheetContent sheet;
    sheet.kind = ReportKind;
    sheet.userName = UserName;
    sheet.firstText = Text1->text();
    sheet.lastText = Text2->text();
    sheet.rows = ReadTimesheetRows(ReportRecords.get(), ReportKind);
    sheet.decimalPoint = QLocale::system().decimalPoint();
    return sheet;
}

void RepGen::PrintCommand_Click()
{
    if (ReportKind == ReportKinds::None)
        return;
    PrintTimesheetOrOfferPdf(CurrentSheet());
}

void RepGen::ChartButton_Click()
{
    if (ReportKind == ReportKinds::None) {
        tk::Platform::current().messageBox(
            tr("The chart shows the summary: choose Hours Total or Daily Hours first."));
        return;
    }
    // The chart lives on the stack and showModal holds this function until it closes, so the form
    // outlasts its window.
    Chart chart(session(), CurrentSheet());
    chart.showModal();
}

// Saves the summary as CSV or JSON, or the period's single records as iCalendar, going by the
// suffix of the chosen name. Cancelling the dialog gives an empty path and ends it silently.
void RepGen::SaveCommand_Click()
{
    tk::Platform& platform = tk::Platform::current();
    if (ReportKind == ReportKinds::None) {
        platform.messageBox(tr("Choose Hours Total or Daily Hours first: the table they show is saved."));
        return;
    }
    const QString path = platform.askSaveFileName(
        tr("Save the table"), tr("CSV (*.csv);;JSON (*.json);;iCalendar, the period's records (*.ics)"),
        QDir(AppDir).filePath(ReportKind == ReportKinds::DailyHours ? QStringLiteral("Daily Hours.csv")
                                                                    : QStringLiteral("Hours Total.csv")));
    if (path.isEmpty())
        return;
    const QString format = SummaryFileFormat(path);
    if (format.isEmpty()) {
        platform.messageBox(
            tr("Choose a name that ends in .csv, .json or .ics, which says the form to save."));
        return;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // an existing file of that name as it was.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written && format == QLatin1String("ics")) {
        exchange::RecordWriter writer(file, exchange::Format::ICalendar);
        // These are the dates SetRepDates stored for the summary on show; clicks in the year or
        // month lists since then have not altered them.
        const ReportPeriod& period = session().reportPeriod();
        // The steps run from left to right and stop at the first failure, so finish closes the
        // calendar only after the whole period has been written.
        written = RecordDb &&
                  exchange::forEachRecord(*RecordDb, period.fromDate, period.toDate,
                                          [&](const exchange::Record& record) { writer.write(record); }) &&
                  writer.finish();
    } else if (written) {
        const QByteArray text =
            format == QLatin1String("csv") ? SummaryCsv(CurrentSheet()) : SummaryJson(CurrentSheet());
        // A partial write counts as a failure, just as an error does.
        written = file.write(text) == text.size();
    }
    // commit is tried only when the content was written in full; otherwise the temporary file is
    // discarded as file goes out of scope.
    if (!written || !file.commit())
        platform.messageBox(tr("The table could not be saved as %1: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()),
                            tk::MessageIcon::Warning);
}
