/*
 * Drives the report window RepGen as a user would and compares what it shows, stores, copies and
 * prints with fixed expectations. A typical test builds a SummaryFixture, opens the window with
 * openSummary, sets the choosers with choosePeriod and clicks UpdateButton or DailyButton; copying
 * and printing come after that, since they do nothing before a query. Questions and file dialogs
 * take scripted answers from fixture.platform(), which also collects the messages to be checked.
 * Printed sheets are read back through the external program pdftotext, as plain text or as words
 * with their places. The database globals and the clipboard are shared by the whole process, so a
 * test must unload its window and leave no clipboard text behind.
 */
#include "reports/repgen.h"
#include "summaryfixture.h"

#include "reports/reportperiod.h"
#include "reports/timesheetprint.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/datacontrol.h"
#include "storage/recordset.h"
#include "testenv.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/label.h"
#include "toolkit/listbox.h"
#include "toolkit/printer.h"
#include "toolkit/textbox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

/** A word pdftotext found on a page, with its box in points and its page from 0. */
struct PdfWord
{
    // The text stands as pdftotext wrote it between its tags: an ampersand in a word would still
    // be in its escaped form, so a comparison must not expect the plain character.
    QString text;
    // Measured from the top left corner of the page, so yMin is the upper edge of a word and yMax
    // the lower one. The checks on page margins depend on this direction.
    double xMin, yMin, xMax, yMax;
    int page = 0;
};

/** The words of a PDF file with their places, and the width and height of its first page. */
QList<PdfWord> pdfWords(const QString& path, double* pageWidth, double* pageHeight = nullptr)
{
    // When pdftotext is not installed or takes longer than a minute, waitForFinished gives false
    // and the list is empty, with the page size left untouched. Callers therefore start their
    // sizes at 0 and check that they became greater.
    QProcess p;
    // The option -bbox makes pdftotext write one tag for each page and each word with its box, and
    // the last argument sends this to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // The raw strings carry the delimiter x because the patterns themselves hold a closing bracket
    // followed by a quote, which would end a raw string without a delimiter.
    const QRegularExpression page(QStringLiteral(R"x(<page width="([0-9.]+)" height="([0-9.]+)")x"));
    // A match without success yields empty captures, and those convert to 0, so a page width of 0
    // tells the caller that no page was found in the output.
    const QRegularExpressionMatch first = page.match(html);
    *pageWidth = first.captured(1).toDouble();
    // The height is for callers that check margins at the foot of the page; the others leave the
    // pointer null.
    if (pageHeight)
        *pageHeight = first.captured(2).toDouble();
    // Groups 1 to 4 are the box in the order of PdfWord's fields, group 5 the text. The text may
    // be empty but cannot run into the next tag, because it stops at the first opening bracket.
    const QRegularExpression word(QStringLiteral(
        R"x(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)x"));
    QList<PdfWord> words;
    // Cutting at the page tag puts the document's head into piece 0 and page n into piece n. Three
    // pages give four pieces, so the loop starts at 1 and stores n - 1 as the page number.
    const QStringList pages = html.split(QStringLiteral("<page "));
    for (qsizetype n = 1; n < pages.size(); ++n) {
        for (auto it = word.globalMatch(pages[n]); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            words << PdfWord{m.captured(5),
                             m.captured(1).toDouble(),
                             m.captured(2).toDouble(),
                             m.captured(3).toDouble(),
                             m.captured(4).toDouble(),
                             int(n - 1)};
        }
    }
    return words;
}

} // namespace

// Holds no state of its own: each slot builds what it needs, so a slot can be run alone. Qt Test
// calls the private slots in the order declared here. A slot whose name ends in _data fills a
// table, and the slot of the same name without that ending runs once for each of its rows, reading
// them with QFETCH.
class TestRepGen : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void design_data();
    void design();
    void choosersShowTheirTextsWhole_data();
    void choosersShowTheirTextsWhole();
    void designLists();
    void firstOpening();
    void reopening_data();
    void reopening();
    void periodComposition_data();
    void periodComposition();
    void lastThenAnotherMonth();
    void typedDay_data();
    void typedDay();
    void everyDayOfEveryMonth_data();
    void everyDayOfEveryMonth();
    void typedFirstDayPrinted();
    void typedDateTexts();
    void hoursTotalGrid();
    void dailyHoursGrid();
    void clipboard_data();
    void clipboard();
    void headingShowsTypedText();
    void nothingBeforeAQuery();
    void printIntoPdf();
    void printedColumnsLineUp_data();
    void printedColumnsLineUp();
    void gridFillsTheWindow_data();
    void gridFillsTheWindow();
    void controlsLieApart();
    void longDescriptionCarriesOn_data();
    void longDescriptionCarriesOn();
    void printDeclined();
    void printFailureReported();
    void failingQueryReported_data();
    void failingQueryReported();
    void modalShowReturnsOnClose();
};

// Qt Test calls this after each test function and after each data row. Without it, text copied by
// one test would still be there for the next one to find.
void TestRepGen::cleanup()
{
    tk::Clipboard::clear();
}

// One row for each control as it is drawn. An index of -1 marks a control that is not part of an
// array, and find takes the same value.
void TestRepGen::design_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QRectF>("place"); // left, top, width, height in twips
    QTest::addColumn<bool>("fitted");  // widened or moved over to show its texts in the platform's font

    QTest::newRow("Label1") << "Label1" << -1 << "Label" << QRectF(0, 96, 516, 204) << false;
    QTest::newRow("YearList(0)") << "YearList" << 0 << "ListBox" << QRectF(540, 48, 576, 2010) << true;
    QTest::newRow("MonthList(0)") << "MonthList" << 0 << "ListBox" << QRectF(1152, 48, 492, 2400) << true;
    QTest::newRow("DCombo(0)") << "DCombo" << 0 << "ComboBox" << QRectF(420, 2100, 732, 315) << false;
    QTest::newRow("Label2") << "Label2" << -1 << "Label" << QRectF(1992, 96, 516, 204) << true;
    QTest::newRow("YearList(1)") << "YearList" << 1 << "ListBox" << QRectF(2556, 48, 579, 2010) << true;
    QTest::newRow("MonthList(1)") << "MonthList" << 1 << "ListBox" << QRectF(3168, 60, 492, 2400) << true;
    QTest::newRow("DCombo(1)") << "DCombo" << 1 << "ComboBox" << QRectF(2400, 2100, 732, 315) << true;
    QTest::newRow("Text1") << "Text1" << -1 << "TextBox" << QRectF(4140, 1440, 1020, 300) << true;
    QTest::newRow("Text2") << "Text2" << -1 << "TextBox" << QRectF(5280, 1440, 1644, 300) << true;
    QTest::newRow("UpdateButton") << "UpdateButton" << -1 << "CommandButton" << QRectF(4320, 180, 2445, 525)
                                  << false;
    QTest::newRow("DailyButton") << "DailyButton" << -1 << "CommandButton" << QRectF(4320, 840, 2445, 525)
                                 << false;
    QTest::newRow("ClipCommand") << "ClipCommand" << -1 << "CommandButton" << QRectF(4680, 1980, 615, 435)
                                 << false;
    QTest::newRow("PrintCommand") << "PrintCommand" << -1 << "CommandButton" << QRectF(5760, 1980, 615, 435)
                                  << false;
    QTest::newRow("ChartButton") << "ChartButton" << -1 << "CommandButton" << QRectF(4065, 1980, 585, 435)
                                 << false;
    // SumData lies wholly under SummaryGrid: it spans 1380 to 5616 across and 3888 to 4284 down,
    // the grid 120 to 7290 and 2520 to 5670. This is why controlsLieApart leaves data controls
    // out.
    QTest::newRow("SumData") << "SumData" << -1 << "Data" << QRectF(1380, 3888, 4236, 396) << false;
    QTest::newRow("SummaryGrid") << "SummaryGrid" << -1 << "DBGrid" << QRectF(120, 2520, 7170, 3150) << false;
}

// Compares one control with its drawn place. Top and height must match exactly for each row; left
// and width may differ for the rows marked as fitted, because their width depends on the
// platform's font. The window is constructed directly, not through openSummary, so no stored place
// takes part.
void TestRepGen::design()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, type);
    QFETCH(QRectF, place);
    QFETCH(bool, fitted);
    SummaryFixture fixture;
    RepGen rep(fixture.dir.session);
    tk::Control* control = rep.find(name, index);
    QVERIFY(control);
    QCOMPARE(control->typeName(), type);
    QCOMPARE(control->index(), index);
    QCOMPARE(control->top(), place.top());
    QCOMPARE(control->height(), place.height());
    if (fitted) {
        // Never narrower than drawn, and moved no further than the widening needs.
        QVERIFY(control->width() >= place.width());
        // A twip is 1/1440 inch, so 1000 twips are about 0.7 inch. The bound leaves room for
        // controls pushed aside by widened neighbours but still catches one that ended up
        // elsewhere.
        QVERIFY2(std::abs(control->left() - place.left()) <= 1000,
                 qPrintable(QString::number(control->left())));
    } else {
        QCOMPARE(control->left(), place.left());
        QCOMPARE(control->width(), place.width());
    }
}

// The second row covers a user whose local database already holds the narrow places: stored values
// must not undo the widening.
void TestRepGen::choosersShowTheirTextsWhole_data()
{
    QTest::addColumn<bool>("narrowTable");
    QTest::newRow("as designed") << false;
    QTest::newRow("a table stored by an earlier build") << true;
}

// Measures, in pixels of the real font, whether the lists and date boxes show their texts uncut,
// and then whether the widened controls still keep clear of one another. Fixed widths could not be
// compared here, since the font differs between platforms.
void TestRepGen::choosersShowTheirTextsWhole()
{
    QFETCH(bool, narrowTable);
    SummaryFixture fixture;
    if (narrowTable) {
        {
            // Opening and unloading once stores the window's rows in the table "RepGen"; the
            // UPDATE statements below need these rows to exist. The inner block ends the window's
            // life before the table is changed, so that it cannot write its own places over the
            // narrow ones.
            auto rep = openSummary(fixture.dir.session);
            QVERIFY(rep->unload());
        }
        // The places an earlier build stored: lists too narrow for four digits beside a scroll bar.
        const QList<QPair<QString, QRectF>> places = {
            {QStringLiteral("YearList(0)"), QRectF(540, 48, 576, 2010)},
            {QStringLiteral("MonthList(0)"), QRectF(1152, 48, 492, 2400)},
            {QStringLiteral("Label2"), QRectF(1992, 96, 516, 204)},
            {QStringLiteral("YearList(1)"), QRectF(2556, 48, 579, 2010)},
            {QStringLiteral("MonthList(1)"), QRectF(3168, 60, 492, 2400)},
            {QStringLiteral("DCombo(1)"), QRectF(2400, 2100, 732, 315)},
            {QStringLiteral("Text1"), QRectF(4140, 1440, 1020, 300)},
            {QStringLiteral("Text2"), QRectF(5280, 1440, 1644, 300)}};
        // These are the eight controls that design_data marks as fitted, with the same numbers as
        // drawn there. An array member is stored under its name with the index in brackets, such
        // as YearList(0).
        for (const auto& [name, place] : places)
            QVERIFY(LocalDb->execute(
                QStringLiteral("UPDATE \"RepGen\" SET \"Left\" = ?, \"Top\" = ?, \"Width\" = ?, "
                               "\"Height\" = ? WHERE \"Name\" = ?"),
                {place.left(), place.top(), place.width(), place.height(), name}));
    }
    auto rep = openSummary(fixture.dir.session);
    // The lists read their stored places on opening, so the measuring is done on a second window,
    // opened after any change to the table.
    for (tk::ListBox* list : {rep->YearList[0], rep->YearList[1], rep->MonthList[0], rep->MonthList[1]}) {
        auto* view = qobject_cast<QListView*>(list->widget());
        QVERIFY(view);
        for (int row = 0; row < list->listCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            QStyleOptionViewItem option;
            option.initFrom(view);
            // initFrom takes the palette, state and font metrics from the view but does not fill
            // the item's font, so it is set by hand. Otherwise the delegate would measure with the
            // application's default font.
            option.font = view->font();
            const int needed = view->itemDelegate()->sizeHint(option, index).width();
            // The viewport leaves out the frame and the scroll bar. Comparing with the list's full
            // width would pass even where the scroll bar covers the last digit of a year.
            QVERIFY2(needed <= view->viewport()->width(),
                     qPrintable(QStringLiteral("%1 \"%2\": %3 pixels in a viewport of %4")
                                    .arg(list->rowName(), list->list(row))
                                    .arg(needed)
                                    .arg(view->viewport()->width())));
        }
    }
    // The widest moments the date boxes show: the box does not scroll to show the end of the text.
    const QString moments[] = {QStringLiteral("2000.12.31"), QStringLiteral("2000.12.31 23:59:59")};
    // Measures the room through the cursor. With the cursor at the end and then at the start, the
    // distance between the two places is the full text width if everything fits. If it does not,
    // the box scrolls to keep the cursor in sight, both places lie inside the box, and the
    // distance comes out smaller than the text.
    tk::TextBox* boxes[] = {rep->Text1, rep->Text2};
    for (int i = 0; i < 2; ++i) {
        QLineEdit* edit = qobject_cast<QLineEdit*>(boxes[i]->widget());
        QVERIFY(edit);
        edit->setText(moments[i]);
        edit->setCursorPosition(int(moments[i].size()));
        const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        edit->setCursorPosition(0);
        const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        QVERIFY2(end - start >= edit->fontMetrics().horizontalAdvance(moments[i]),
                 qPrintable(QStringLiteral("%1 shows %2 of %3 pixels")
                                .arg(moments[i])
                                .arg(end - start)
                                .arg(edit->fontMetrics().horizontalAdvance(moments[i]))));
    }
    // The widened controls still stand apart, inside the window.
    const QList<tk::Control*> top = {rep->Label1,      rep->YearList[0],  rep->MonthList[0], rep->Label2,
                                     rep->YearList[1], rep->MonthList[1], rep->UpdateButton, rep->Text1,
                                     rep->Text2,       rep->DCombo[0],    rep->DCombo[1],    rep->ClipCommand,
                                     rep->PrintCommand};
    // Looks at each ordered pair, so an overlap is found whichever control comes first, and a
    // control is not compared with itself. Edges that merely touch do not count as an
    // intersection: as drawn, DCombo(0) ends at 420 + 732 = 1152, just where MonthList(0) begins.
    for (tk::Control* a : top) {
        QVERIFY(a->left() >= 0 && a->left() + a->width() <= rep->scaleWidth());
        for (tk::Control* b : top) {
            const QRectF ra(a->left(), a->top(), a->width(), a->height());
            const QRectF rb(b->left(), b->top(), b->width(), b->height());
            QVERIFY2(a == b || !ra.intersects(rb),
                     qPrintable(a->rowName() + QStringLiteral(" overlaps ") + b->rowName()));
        }
    }
    QVERIFY(rep->unload());
}

// Checks the window as constructed, before any opening fills in a period: size, captions, list
// contents, default texts and grid columns.
void TestRepGen::designLists()
{
    SummaryFixture fixture; // the scripted clock stands in 2026
    RepGen rep(fixture.dir.session);
    QCOMPARE(rep.name(), QStringLiteral("RepGen"));
    QCOMPARE(rep.caption(), QStringLiteral("Klokk Summary"));
    QCOMPARE(rep.left(), 975.0);
    QCOMPARE(rep.top(), 2400.0);
    QCOMPARE(rep.width(), 7365.0);
    QCOMPARE(rep.height(), 5715.0);
    QVERIFY(rep.keyPreview());
    for (int i = 0; i < 2; ++i) {
        // An entry's position is its year less 1998: 2007 stands at 9 and 2027 at 29, one year
        // past the clock's 2026. The positions expected in reopening_data rest on this.
        QCOMPARE(rep.YearList[i]->listCount(), 30);
        QCOMPARE(rep.YearList[i]->list(0), QStringLiteral("1998"));
        QCOMPARE(rep.YearList[i]->list(9), QStringLiteral("2007"));
        QCOMPARE(rep.YearList[i]->list(29), QStringLiteral("2027"));
        QCOMPARE(rep.MonthList[i]->listCount(), 12);
        QCOMPARE(rep.MonthList[i]->list(0), QStringLiteral("Jan"));
        QCOMPARE(rep.MonthList[i]->list(11), QStringLiteral("Dec"));
        // Entry 0 is "Last" and entry 1 "First"; from 2 on the position equals the day. So
        // position and day agree for 1 to 31, and 0 is free to mean the last day of the month.
        QCOMPARE(rep.DCombo[i]->listCount(), 32);
        QCOMPARE(rep.DCombo[i]->list(0), QStringLiteral("Last"));
        QCOMPARE(rep.DCombo[i]->list(1), QStringLiteral("First"));
        QCOMPARE(rep.DCombo[i]->list(2), QStringLiteral("2"));
        QCOMPARE(rep.DCombo[i]->list(31), QStringLiteral("31"));
        // "Day" is not one of the entries. It is a placeholder that opening the window replaces,
        // as firstOpening shows.
        QCOMPARE(rep.DCombo[i]->text(), QStringLiteral("Day"));
        // The boxes must accept typing, which typedDay and everyDayOfEveryMonth depend on; both
        // reach into the line edit that an uneditable combo box would not have.
        QVERIFY(qobject_cast<QComboBox*>(rep.DCombo[i]->widget())->isEditable());
    }
    QCOMPARE(rep.Label1->caption(), QStringLiteral("From:"));
    QCOMPARE(rep.Label2->caption(), QStringLiteral("To:"));
    // These two texts decide the period of a window opened for the first time, since opening sets
    // the choosers from them.
    QCOMPARE(rep.Text1->text(), QStringLiteral("1999.01.01"));
    QCOMPARE(rep.Text2->text(), QStringLiteral("1999.12.31 23:59:59"));
    QCOMPARE(rep.UpdateButton->caption(), QStringLiteral("&Hours Total"));
    QCOMPARE(rep.DailyButton->caption(), QStringLiteral("&Daily Hours"));
    QCOMPARE(rep.UpdateButton->prop(QStringLiteral("FontSize")).toDouble(), 18.0);
    QCOMPARE(rep.DailyButton->prop(QStringLiteral("FontSize")).toDouble(), 18.0);
    QCOMPARE(rep.ClipCommand->caption(), QStringLiteral("&Copy"));
    QCOMPARE(rep.ClipCommand->toolTipText(), QStringLiteral("Copy table to clipboard"));
    QCOMPARE(rep.PrintCommand->caption(), QStringLiteral("&Print"));
    QCOMPARE(rep.PrintCommand->toolTipText(), QStringLiteral("Print timesheet"));
    QCOMPARE(rep.SumData->caption(), QStringLiteral("SumData"));
    QVERIFY(rep.SumData->data()->isReadOnly());
    // With no record source the data control has nothing to show by itself; its records arrive
    // with a click on one of the two query buttons.
    QVERIFY(rep.SumData->data()->recordSource().isEmpty());

    // Captions and fields differ in two places: "Job" shows JobID and "Description" shows JobName.
    // The three lists run in parallel by column, so a new column needs an entry in each.
    const QStringList captions = {"Day", "Job", "Hours", "Rounded", "Description"};
    const QStringList fields = {"Day", "JobID", "Hours", "Rounded", "JobName"};
    // "General Number" shows a day as 5 rather than 5.00, while "Fixed" gives two decimals, such
    // as 7.30. The clipboard has its own form with leading zeros.
    const QStringList formats = {"General Number", "", "Fixed", "Fixed", ""};
    QCOMPARE(rep.SummaryGrid->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(rep.SummaryGrid->column(c).caption, captions[c]);
        QCOMPARE(rep.SummaryGrid->column(c).dataField, fields[c]);
        QCOMPARE(rep.SummaryGrid->column(c).numberFormat, formats[c]);
    }
}

// Opens the window with nothing stored before and follows the default texts into the choosers and
// the session's period.
void TestRepGen::firstOpening()
{
    SummaryFixture fixture;
    auto rep = openSummary(fixture.dir.session);
    // The default texts: 1 January 1999 to 31 December 1999.
    QCOMPARE(rep->YearList[0]->listIndex(), 1);
    QCOMPARE(rep->MonthList[0]->listIndex(), 0);
    QCOMPARE(rep->DCombo[0]->listIndex(), 1);
    QCOMPARE(rep->DCombo[0]->text(), QStringLiteral("First"));
    QCOMPARE(rep->YearList[1]->listIndex(), 1);
    QCOMPARE(rep->MonthList[1]->listIndex(), 11);
    // 31 December is the last day of its month, so the second box shows "Last" (entry 0) instead
    // of 31, while 1 January shows as "First" (entry 1).
    QCOMPARE(rep->DCombo[1]->listIndex(), 0);
    QCOMPARE(rep->DCombo[1]->text(), QStringLiteral("Last"));
    QCOMPARE(fixture.dir.session.reportPeriod().fromDate, QDate(1999, 1, 1));
    QCOMPARE(fixture.dir.session.reportPeriod().toDate, QDate(1999, 12, 31));
    // Kind 0 stands for no report made yet; 1 is set by Hours Total and 2 by Daily Hours.
    QCOMPARE(rep->ReportKind, 0);
    QVERIFY(!rep->ReportRecords);
    // Opening already gives the data control its database, but not a query, so the path is set
    // while the recordset is still null.
    QCOMPARE(rep->SumData->data()->databaseName(), RecordDbPath);
    QVERIFY(!rep->SumData->recordset()); // the grid is empty until a query runs
    QVERIFY(rep->unload());
}

// Each row gives the two stored texts and where the six choosers must stand after reopening. Years
// count from 1998 and months from 0, so February 2000 is 2 and 1. Only the second day box turns
// the last day of a month into "Last"; the first box keeps its number.
void TestRepGen::reopening_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QList<int>>(
        "positions"); // YearList(0), MonthList(0), DCombo(0), YearList(1), MonthList(1), DCombo(1)

    QTest::newRow("29 February 2000 reopens as Last")
        << "2000.02.01"
        << "2000.02.29 23:59:59" << QList<int>{2, 1, 1, 2, 1, 0};
    QTest::newRow("28 February 2000 reopens as 28") << "2000.02.01"
                                                    << "2000.02.28 23:59:59" << QList<int>{2, 1, 1, 2, 1, 28};
    QTest::newRow("28 February 2001 reopens as Last")
        << "2001.02.01"
        << "2001.02.28 23:59:59" << QList<int>{3, 1, 1, 3, 1, 0};
    // The same date gives two answers: 2001 is 3 and April is 3 on both sides, but the day is
    // entry 30 in the first box and entry 0 in the second, because April has 30 days.
    QTest::newRow("30 April: last Last, first 30") << "2001.04.30"
                                                   << "2001.04.30 23:59:59" << QList<int>{3, 3, 30, 3, 3, 0};
    QTest::newRow("the first day is never Last") << "2001.01.31"
                                                 << "2001.02.27 23:59:59" << QList<int>{3, 0, 31, 3, 1, 27};
    QTest::newRow("this year is in the lists") << "2026.01.01"
                                               << "2026.12.31 23:59:59" << QList<int>{28, 0, 1, 28, 11, 0};
    QTest::newRow("a date text without time") << "2003.07.15"
                                              << "2003.07.16" << QList<int>{5, 6, 15, 5, 6, 16};
    // Today is the scripted clock's day. The positions 28, 2 and 2 read back as 1998 + 28 = 2026,
    // March, day 2, so these numbers must change if the fixture's clock does.
    QTest::newRow("a text that is no date means today") << "soon"
                                                        << "later" << QList<int>{28, 2, 2, 28, 2, 2};
    // An unknown year leaves its list without a selection, -1, while month and day are still set
    // from the text: 5 May gives 4 and 5.
    QTest::newRow("a year outside the lists selects none") << "1990.05.05"
                                                           << "2031.06.06" << QList<int>{-1, 4, 5, -1, 5, 6};
}

// Writes texts into one window, unloads it and opens a second one on the same session. The texts
// must come back letter for letter, even those that are no dates; only the choosers interpret
// them.
void TestRepGen::reopening()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QList<int>, positions);
    SummaryFixture fixture;
    {
        auto rep = openSummary(fixture.dir.session);
        rep->Text1->setText(first);
        rep->Text2->setText(last);
        // The unloading stores the texts, so it has to succeed before the second window opens. The
        // mode given is that of a window closed from its system menu.
        QVERIFY(rep->unload(tk::UnloadMode::ControlMenu));
    }
    auto rep = openSummary(fixture.dir.session);
    QCOMPARE(rep->Text1->text(), first);
    QCOMPARE(rep->Text2->text(), last);
    const QList<int> shown = {rep->YearList[0]->listIndex(),  rep->MonthList[0]->listIndex(),
                              rep->DCombo[0]->listIndex(),    rep->YearList[1]->listIndex(),
                              rep->MonthList[1]->listIndex(), rep->DCombo[1]->listIndex()};
    QCOMPARE(shown, positions);
    QVERIFY(rep->unload());
}

// Months count from 1 here, unlike list positions. In the day boxes 0 means "Last" and any other
// number is the day itself.
void TestRepGen::periodComposition_data()
{
    QTest::addColumn<QList<int>>("choice"); // from year, month, day box; to year, month, day box
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("a whole year") << QList<int>{2001, 1, 1, 2001, 12, 0} << "2001.01.01"
                                  << "2001.12.31 23:59:59";
    // April has 30 days, so 31 is counted on from the first of the month and lands on 1 May. A day
    // too large is not cut back to the month's end.
    QTest::newRow("31 with April gives 1 May") << QList<int>{2001, 4, 1, 2001, 4, 31} << "2001.04.01"
                                               << "2001.05.01 23:59:59";
    QTest::newRow("Last of February 2000") << QList<int>{2000, 2, 1, 2000, 2, 0} << "2000.02.01"
                                           << "2000.02.29 23:59:59";
    QTest::newRow("Last as the first day") << QList<int>{2000, 2, 0, 2000, 3, 0} << "2000.02.29"
                                           << "2000.03.31 23:59:59";
    // February 2001 has 28 days, so day 30 runs two days over and becomes 2 March.
    QTest::newRow("30 of February carries into March") << QList<int>{2001, 2, 30, 2001, 3, 5} << "2001.03.02"
                                                       << "2001.03.05 23:59:59";
    QTest::newRow("next year") << QList<int>{2027, 12, 31, 2027, 12, 0} << "2027.12.31"
                               << "2027.12.31 23:59:59";
}

// Chooses a period, runs Hours Total and reads the composed texts. The end text has the time
// 23:59:59 so that the last day counts in full. In the session, fromDay keeps the chosen number
// even where the date carries over: 30 stays 30 although the text says 2 March.
void TestRepGen::periodComposition()
{
    QFETCH(QList<int>, choice);
    QFETCH(QString, first);
    QFETCH(QString, last);
    SummaryFixture fixture;
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, choice[0], choice[1], choice[2], choice[3], choice[4], choice[5]);
    clickButton(rep->UpdateButton);
    QCOMPARE(rep->Text1->text(), first);
    QCOMPARE(rep->Text2->text(), last);
    QCOMPARE(rep->ReportKind, 1);
    // A "Last" choice is kept as the actual day.
    QCOMPARE(fixture.dir.session.reportPeriod().fromDay,
             choice[2] == 0 ? DaysInMonth(choice[0], choice[1]) : choice[2]);
    QVERIFY(rep->unload());
}

// "Last" must be worked out when the query runs, not when it is picked. It is picked here for
// February 2000, which would give 29; after the month changes to June the end has to be the 30th.
void TestRepGen::lastThenAnotherMonth()
{
    SummaryFixture fixture;
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2000, 1, 1, 2000, 2, 0);
    // clickEntry counts entries from 0, so 5 is June, which the session holds as month 6.
    clickEntry(rep->MonthList[1], 5);
    QCOMPARE(fixture.dir.session.reportPeriod().toMonth, 6); // the click keeps the number in step
    clickButton(rep->DailyButton);
    QCOMPARE(rep->Text2->text(), QStringLiteral("2000.06.30 23:59:59"));
    QCOMPARE(fixture.dir.session.reportPeriod().toDate, QDate(2000, 6, 30));
    QCOMPARE(rep->ReportKind, 2);
    QVERIFY(rep->unload());
}

// Each row is typed into the first day box while the choosers stand at March 2001. The accepted
// texts are day numbers, with or without a leading zero or blanks around them, and the words First
// and Last in any case tried here.
void TestRepGen::typedDay_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>(
        "press"); // "click": Hours Total clicked; "alt": Alt+H in the box; "tab": Tab, then a click
    QTest::addColumn<QString>("first"); // empty: the text is refused and no query runs
    QTest::newRow("an entry's text, clicked") << "8"
                                              << "click"
                                              << "2001.03.08";
    QTest::newRow("an entry's text, Alt+H") << "8"
                                            << "alt"
                                            << "2001.03.08";
    QTest::newRow("an entry's text, Tab away") << "8"
                                               << "tab"
                                               << "2001.03.08";
    QTest::newRow("Last typed, clicked") << "Last"
                                         << "click"
                                         << "2001.03.31";
    QTest::newRow("Last typed, Alt+H") << "Last"
                                       << "alt"
                                       << "2001.03.31";
    // No entry of the list reads "1", because "First" takes that place. The typed number must
    // therefore be understood as a day, not just looked up among the entries.
    QTest::newRow("1, the day First stands for, clicked") << "1"
                                                          << "click"
                                                          << "2001.03.01";
    QTest::newRow("01, Alt+H") << "01"
                               << "alt"
                               << "2001.03.01";
    QTest::newRow("a leading zero, clicked") << "08"
                                             << "click"
                                             << "2001.03.08";
    QTest::newRow("another case, Alt+H") << "first"
                                         << "alt"
                                         << "2001.03.01";
    QTest::newRow("last in capitals, Tab away") << "LAST"
                                                << "tab"
                                                << "2001.03.31";
    QTest::newRow("spaces around, clicked") << " 21 "
                                            << "click"
                                            << "2001.03.21";
    // Refused texts are tried along all three ways to the button, because each one leaves the box
    // differently.
    QTest::newRow("no day at all, Tab away") << "soon"
                                             << "tab"
                                             << "";
    QTest::newRow("day 0, clicked") << "0"
                                    << "click"
                                    << "";
    QTest::newRow("day 32, Alt+H") << "32"
                                   << "alt"
                                   << "";
    QTest::newRow("a sign, clicked") << "-1"
                                     << "click"
                                     << "";
}

// Types a day and starts the query by click, by Alt+H or after Tab, twice over. An accepted text
// gives the expected first day without a message; a refused one gives a message and leaves the
// report kind and the date text as they were.
void TestRepGen::typedDay()
{
    QFETCH(QString, typed);
    QFETCH(QString, press);
    QFETCH(QString, first);
    SummaryFixture fixture;
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2001, 3, 1, 2001, 3, 0);
    // Alt+H reaches the button only in the active window.
    rep->widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rep->widget()));
    QLineEdit* edit = qobject_cast<QComboBox*>(rep->DCombo[0]->widget())->lineEdit();
    QVERIFY(edit);
    // The same input twice in a row means the same both times, whatever the box selected before.
    for (int round = 0; round < 2; ++round) {
        // The click gives the box the focus, and Ctrl+A selects what is there, so that the typed
        // text replaces it. Without this the second round would add its characters to those of the
        // first.
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, typed);
        QCOMPARE(rep->DCombo[0]->text(), typed);
        // Marks that a query would overwrite. Without resetting them, the second round could pass
        // on the result of the first one although its own click did nothing.
        rep->Text1->setText(QStringLiteral("before"));
        rep->ReportKind = 0;
        fixture.platform().messages.clear();
        if (press == QLatin1String("alt")) {
            // H is the access key in the caption "&Hours Total". The key goes to the edit, so the
            // day box never loses the focus before the query starts.
            QTest::keyClick(edit, Qt::Key_H, Qt::AltModifier);
        } else {
            if (press == QLatin1String("tab"))
                QTest::keyClick(edit, Qt::Key_Tab);
            clickButton(rep->UpdateButton);
        }
        if (first.isEmpty()) {
            // A button pressed by its access key clicks a moment later.
            QTRY_COMPARE(fixture.platform().messages.size(), 1);
            const QString message = fixture.platform().messages[0];
            QVERIFY2(message.contains(QStringLiteral("\"%1\", is no day").arg(typed)), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("from 1 to 31, First or Last")), qPrintable(message));
            QCOMPARE(rep->ReportKind, 0);
            QCOMPARE(rep->Text1->text(), QStringLiteral("before"));
            // After a refusal the focus is in the day box again, even when Tab had moved it away,
            // so the user can correct the text at once.
            QVERIFY(edit->hasFocus());
            continue;
        }
        // Polls until the kind changes, because the click by access key arrives only after the
        // event loop has run for a moment.
        QTRY_COMPARE(rep->ReportKind, 1);
        QVERIFY(fixture.platform().messages.isEmpty());
        QVERIFY2(rep->Text1->text() == first,
                 qPrintable(QStringLiteral("round %1: %2").arg(round).arg(rep->Text1->text())));
    }
    QVERIFY(rep->unload());
}

// A leap year and a common year, twelve months each, give 24 rows, so both lengths of February are
// covered.
void TestRepGen::everyDayOfEveryMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    for (const int year : {2024, 2026})
        for (int month = 1; month <= 12; ++month)
            QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(year).arg(month))) << year << month;
}

// Runs each way of naming a day through both boxes: 1 for the picked "Last", 3 for each of 31
// days, 4 spellings of First and 3 of Last, 101 queries a month in a single window. Texts, session
// and copied heading must agree on the same day each time.
void TestRepGen::everyDayOfEveryMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    SummaryFixture fixture;
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, year, month, 1, year, month, 0);
    const QDate firstOfMonth(year, month, 1);

    // Each choice stands for a day counted from the first of the month; a day past the month's end
    // carries into the next month, as the entries "29" to "31" do.
    struct Choice
    {
        int picked; // the entry picked from the list, or -1 when the text is typed
        QString typed;
        int day;
    };
    QList<Choice> choices;
    choices << Choice{0, QString(), firstOfMonth.daysInMonth()};
    for (int day = 1; day <= 31; ++day) {
        // Each day is tried as a list entry, as a plain number and with a zero in front. The zero
        // is added to two-digit days as well, so "031" has to mean 31.
        choices << Choice{day, QString(), day} << Choice{-1, QString::number(day), day}
                << Choice{-1, QStringLiteral("0%1").arg(day), day};
    }
    for (const char* typed : {"First", "first", "FIRST", " 1"})
        choices << Choice{-1, QString::fromLatin1(typed), 1};
    for (const char* typed : {"Last", "last", "LAST"})
        choices << Choice{-1, QString::fromLatin1(typed), firstOfMonth.daysInMonth()};

    for (const Choice& choice : choices) {
        // Both boxes get the same choice, so the period is a single day and one expected date
        // serves for its beginning and its end.
        for (tk::ComboBox* box : rep->DCombo) {
            if (choice.picked >= 0) {
                box->setListIndex(choice.picked);
                continue;
            }
            QLineEdit* edit = qobject_cast<QComboBox*>(box->widget())->lineEdit();
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, choice.typed);
        }
        clickButton(rep->UpdateButton);
        // Counting on from the first gives the carried date by itself: choice 31 in February 2026
        // is 1 February plus 30 days, 3 March.
        const QDate day = firstOfMonth.addDays(choice.day - 1);
        const QString what = choice.picked >= 0 ? QStringLiteral("entry %1").arg(choice.picked)
                                                : QStringLiteral("typed \"%1\"").arg(choice.typed);
        QVERIFY2(fixture.platform().messages.isEmpty(), qPrintable(what));
        QVERIFY2(rep->Text1->text() == day.toString(QStringLiteral("yyyy.MM.dd")),
                 qPrintable(what + QStringLiteral(": ") + rep->Text1->text()));
        QVERIFY2(rep->Text2->text() == day.toString(QStringLiteral("yyyy.MM.dd 23:59:59")),
                 qPrintable(what + QStringLiteral(": ") + rep->Text2->text()));
        QCOMPARE(fixture.dir.session.reportPeriod().fromDate, day);
        QCOMPARE(fixture.dir.session.reportPeriod().toDate, day);
        // The timesheet's heading is the period shown.
        clickButton(rep->ClipCommand);
        QVERIFY2(tk::Clipboard::text().startsWith(
                     QStringLiteral("TST\t%1\t%2\r\n").arg(rep->Text1->text(), rep->Text2->text())),
                 qPrintable(what));
    }
    QVERIFY(rep->unload());
}

// Follows a typed "1" through to the printed sheet: the heading must begin with 1 November, and no
// date in October may appear anywhere on it.
void TestRepGen::typedFirstDayPrinted()
{
    // With a default printer the sheet would go there without the question and the file name that
    // the scripted answers are meant for, and paper would be printed.
    if (tk::Printer::hasDefaultPrinter())
        QSKIP("a default printer is installed here, so the way without one cannot be taken");
    SummaryFixture fixture;
    const QString pdf = fixture.dir.file(QStringLiteral("november.pdf"));
    // Two answers are used in turn: yes to the question whether to make a file when there is no
    // printer, then the file's name. Both must be set before Print is clicked.
    fixture.platform().yesNoAnswers = {true};
    fixture.platform().saveFileAnswers = {pdf};
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2026, 11, 1, 2026, 11, 30);
    QLineEdit* edit = qobject_cast<QComboBox*>(rep->DCombo[0]->widget())->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("1"));
    clickButton(rep->UpdateButton);
    clickButton(rep->PrintCommand);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("2026.11.01")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2026.11.30 23:59:59")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("2026.10")), qPrintable(text));
    QVERIFY(rep->unload());
}

// The date boxes show the period but do not choose it. A date typed there is lost with the next
// query, while the same typing after a query does reach the heading, as headingShowsTypedText
// shows.
void TestRepGen::typedDateTexts()
{
    SummaryFixture fixture;
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2001, 3, 1, 2001, 3, 0);
    rep->Text1->setText(QStringLiteral("2005.05.05"));
    clickButton(rep->UpdateButton);
    // The choosers make the period; the query overwrites the typed text.
    QCOMPARE(rep->Text1->text(), QStringLiteral("2001.03.01"));
    QCOMPARE(fixture.dir.session.reportPeriod().fromDate, QDate(2001, 3, 1));
    QVERIFY(rep->unload());
}

// Checks the sums per job. 8:00 to 15:18 is 7 hours 18 minutes, shown as 7.30 and rounded to the
// nearest half hour as 7.50. The third record lies in April and must not appear in the report for
// March.
void TestRepGen::hoursTotalGrid()
{
    SummaryFixture fixture;
    fixture.addRecord("P100", "Shed", "2001-03-05 08:00:00+01:00", "2001-03-05 15:18:00+01:00");
    fixture.addRecord("P200", "Roof", "2001-03-06 08:00:00+01:00", "2001-03-06 09:00:00+01:00");
    fixture.addRecord("P300", "Later", "2001-04-06 08:00:00+02:00", "2001-04-06 09:00:00+02:00");
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2001, 3, 1, 2001, 3, 0);
    clickButton(rep->UpdateButton);
    QCOMPARE(rep->ReportKind, 1);
    QVERIFY(rep->ReportRecords);
    QCOMPARE(rep->ReportRecords->recordCount(), 2);
    db::Recordset* shown = rep->SumData->recordset();
    QVERIFY(shown);
    QCOMPARE(shown->recordCount(), 2);
    // The grid moves through a recordset of its own, separate from ReportRecords, so scrolling the
    // grid does not shift the position in the other one.
    QVERIFY(shown != rep->ReportRecords.get());
    // A sum over several days belongs to no single day, so the Day column stays empty in this kind
    // of report.
    QCOMPARE(rep->SummaryGrid->cellText(0, 0), QString());
    QCOMPARE(rep->SummaryGrid->cellText(0, 1), QStringLiteral("P100"));
    QCOMPARE(rep->SummaryGrid->cellText(0, 2), QStringLiteral("7.30"));
    QCOMPARE(rep->SummaryGrid->cellText(0, 3), QStringLiteral("7.50"));
    QCOMPARE(rep->SummaryGrid->cellText(0, 4), QStringLiteral("Shed"));
    QCOMPARE(rep->SummaryGrid->cellText(1, 1), QStringLiteral("P200"));
    QCOMPARE(rep->SummaryGrid->cellText(1, 2), QStringLiteral("1.00"));
    QVERIFY(rep->unload());
}

// The rows come in order of the day's number, not of the date: 5 January 2001 stands before 30
// December 2000 because 5 is less than 30.
void TestRepGen::dailyHoursGrid()
{
    SummaryFixture fixture;
    fixture.addRecord("P1", "Dec", "2000-12-30 08:00:00+01:00", "2000-12-30 09:00:00+01:00");
    fixture.addRecord("P1", "Jan", "2001-01-05 08:00:00+01:00", "2001-01-05 10:30:00+01:00");
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2000, 12, 1, 2001, 1, 0);
    clickButton(rep->DailyButton);
    QCOMPARE(rep->ReportKind, 2);
    db::Recordset* shown = rep->SumData->recordset();
    QVERIFY(shown);
    QCOMPARE(shown->recordCount(), 2);
    QCOMPARE(rep->SummaryGrid->cellText(0, 0), QStringLiteral("5"));
    QCOMPARE(rep->SummaryGrid->cellText(0, 4), QStringLiteral("Jan"));
    QCOMPARE(rep->SummaryGrid->cellText(0, 2), QStringLiteral("2.50"));
    QCOMPARE(rep->SummaryGrid->cellText(1, 0), QStringLiteral("30"));
    QCOMPARE(rep->SummaryGrid->cellText(1, 4), QStringLiteral("Dec"));
    // Pressing a button again replaces the result.
    clickButton(rep->UpdateButton);
    QCOMPARE(rep->ReportKind, 1);
    // Both records carry the job P1 but different names, and Hours Total keeps them as two rows:
    // the name counts for the grouping as well as the job.
    QCOMPARE(rep->SumData->recordset()->recordCount(), 2);
    QCOMPARE(rep->SummaryGrid->cellText(0, 0), QString());
    QVERIFY(rep->unload());
}

// Spells out the copied text to the last blank. The job is filled up with blanks to 20 characters,
// hours have two digits before the point, lines end in CR and LF, and a blank line follows the
// heading. The totals line has blanks in place of the job and ends after the rounded hours, with
// no tab for a name.
void TestRepGen::clipboard_data()
{
    QTest::addColumn<bool>("daily");
    QTest::addColumn<QString>("text");
    const QString heading = QStringLiteral("TST\t2001.03.01\t2001.03.31 23:59:59\r\n\r\n");
    QTest::newRow("Hours Total") << false
                                 << heading + QStringLiteral("P100") + QString(16, QLatin1Char(' ')) +
                                        QStringLiteral("\t07.30\t07.50\tShed\r\n") +
                                        QString(20, QLatin1Char(' ')) + QStringLiteral("\t07.30\t07.50\r\n");
    // Daily Hours puts a two-digit day and a tab before the job; the totals line has two blanks
    // there. Its sums are 2.30 + 2.00 + 3.00 = 7.30 and, rounded, 2.50 + 2.00 + 3.00 = 7.50.
    QTest::newRow("Daily Hours") << true
                                 << heading + QStringLiteral("05\tP100") + QString(16, QLatin1Char(' ')) +
                                        QStringLiteral("\t02.30\t02.50\tShed\r\n") +
                                        QStringLiteral("06\tP100") + QString(16, QLatin1Char(' ')) +
                                        QStringLiteral("\t02.00\t02.00\tShed\r\n") +
                                        QStringLiteral("07\tP100") + QString(16, QLatin1Char(' ')) +
                                        QStringLiteral("\t03.00\t03.00\tShed\r\n") + QStringLiteral("  \t") +
                                        QString(20, QLatin1Char(' ')) + QStringLiteral("\t07.30\t07.50\r\n");
}

// Three days of one job make one row in Hours Total and three in Daily Hours, with the same totals
// in both.
void TestRepGen::clipboard()
{
    QFETCH(bool, daily);
    QFETCH(QString, text);
    SummaryFixture fixture;
    fixture.addRecord("P100", "Shed", "2001-03-05 08:00:00+01:00", "2001-03-05 10:18:00+01:00");
    fixture.addRecord("P100", "Shed", "2001-03-06 08:00:00+01:00", "2001-03-06 10:00:00+01:00");
    fixture.addRecord("P100", "Shed", "2001-03-07 08:00:00+01:00", "2001-03-07 11:00:00+01:00");
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2001, 3, 1, 2001, 3, 0);
    clickButton(daily ? rep->DailyButton : rep->UpdateButton);
    clickButton(rep->ClipCommand);
    QCOMPARE(tk::Clipboard::text(), text);
    // Copying again starts from the first record and gives the same text; the grid is left alone.
    rep->SumData->data()->moveLast();
    clickButton(rep->ClipCommand);
    QCOMPARE(tk::Clipboard::text(), text);
    // Positions count from 0, so the last of n records is n - 1. Had the copying walked through
    // the grid's own recordset, the position would have moved.
    QCOMPARE(rep->SumData->recordset()->absolutePosition(), rep->SumData->recordset()->recordCount() - 1);
    QVERIFY(rep->unload());
}

// The heading takes the texts standing in the boxes at the moment of copying, whatever they say.
// The period holds no records, and the copy still has its heading and a totals line of zeros.
void TestRepGen::headingShowsTypedText()
{
    SummaryFixture fixture;
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2001, 3, 1, 2001, 3, 0);
    clickButton(rep->UpdateButton);
    rep->Text2->setText(QStringLiteral("end of March"));
    clickButton(rep->ClipCommand);
    QCOMPARE(tk::Clipboard::text(), QStringLiteral("TST\t2001.03.01\tend of March\r\n\r\n") +
                                        QString(20, QLatin1Char(' ')) + QStringLiteral("\t00.00\t00.00\r\n"));
    QVERIFY(rep->unload());
}

// The record lies within the default period of 1999, so a query would find it. What keeps Copy and
// Print quiet is that no query has run, not a lack of data.
void TestRepGen::nothingBeforeAQuery()
{
    SummaryFixture fixture;
    fixture.addRecord("P100", "Shed", "1999-03-05 08:00:00+01:00", "1999-03-05 10:18:00+01:00");
    tk::Clipboard::setText(QStringLiteral("kept"));
    auto rep = openSummary(fixture.dir.session);
    clickButton(rep->ClipCommand);
    QCOMPARE(tk::Clipboard::text(), QStringLiteral("kept"));
    // The answers are there so that a print that did go ahead would leave a file behind and fail
    // the test, instead of stopping at the question.
    fixture.platform().yesNoAnswers = {true};
    fixture.platform().saveFileAnswers = {fixture.dir.file(QStringLiteral("early.pdf"))};
    clickButton(rep->PrintCommand);
    QVERIFY(fixture.platform().messages.isEmpty());
    QVERIFY(!QFile::exists(fixture.dir.file(QStringLiteral("early.pdf"))));
    QVERIFY(rep->unload());
}

// Prints two jobs into a file and looks for the heading, the rows and the totals: 7.30 + 1.00 =
// 8.30 hours and 7.50 + 1.00 = 8.50 rounded.
void TestRepGen::printIntoPdf()
{
    if (tk::Printer::hasDefaultPrinter())
        QSKIP("a default printer is installed here, so the way without one cannot be taken");
    SummaryFixture fixture;
    fixture.addRecord("P100", "Shed", "2001-03-05 08:00:00+01:00", "2001-03-05 15:18:00+01:00");
    fixture.addRecord("LONGJOBIDENTIFIER-12345", "Roof", "2001-03-06 08:00:00+01:00",
                      "2001-03-06 09:00:00+01:00");
    const QString pdf = fixture.dir.file(QStringLiteral("timesheet.pdf"));
    fixture.platform().yesNoAnswers = {true};
    fixture.platform().saveFileAnswers = {pdf};
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2001, 3, 1, 2001, 3, 0);
    clickButton(rep->UpdateButton);
    clickButton(rep->PrintCommand);
    QCOMPARE(fixture.platform().messages.size(), 2); // the question and the file name asked for
    QVERIFY(fixture.platform().messages[0].contains(QStringLiteral("No printer")));
    QVERIFY(QFile::exists(pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("TST")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("2001.03.01")));
    QVERIFY(text.contains(QStringLiteral("2001.03.31 23:59:59")));
    QVERIFY(text.contains(QStringLiteral("P100")));
    QVERIFY(text.contains(QStringLiteral("07.30")));
    QVERIFY(text.contains(QStringLiteral("07.50")));
    QVERIFY(text.contains(QStringLiteral("Shed")));
    // The job is cut to 20 characters on the sheet. The name has 23, so it ends after "-12"; the
    // next line makes sure that not even one more character is printed.
    QVERIFY(text.contains(QStringLiteral("LONGJOBIDENTIFIER-12")));
    QVERIFY(!text.contains(QStringLiteral("LONGJOBIDENTIFIER-123")));
    QVERIFY(text.contains(QStringLiteral("08.30"))); // the total hours
    QVERIFY(text.contains(QStringLiteral("08.50"))); // the total rounded
    QVERIFY(rep->widget()->isVisible());
    QVERIFY(rep->unload());
}

void TestRepGen::printedColumnsLineUp_data()
{
    QTest::addColumn<bool>("daily");
    QTest::newRow("Hours Total") << false;
    QTest::newRow("Daily Hours") << true;
}

// Prints jobs of very different widths, among them an empty one and wide letters, and checks that
// the number columns still end at the same place. Blanks as used in the clipboard text would not
// line up in a proportional font, so the right edges of the printed words are measured.
void TestRepGen::printedColumnsLineUp()
{
    QFETCH(bool, daily);
    if (tk::Printer::hasDefaultPrinter())
        QSKIP("a default printer is installed here, so the way without one cannot be taken");
    SummaryFixture fixture;
    // Row n has n hours and a quarter: hours "0n.25", rounded "0n.00" (a half rounds to the even whole).
    const QStringList jobs = {QString(),
                              QStringLiteral("P"),
                              QStringLiteral("P100"),
                              QString(12, QLatin1Char('W')),
                              QString(20, QLatin1Char('W')),
                              QStringLiteral("LONGJOBIDENTIFIER-12345")};
    const QString longName =
        QStringLiteral("A job name far too long for one line of the sheet, %1 ").repeated(4);
    // Row n starts at 8:00 and ends at 8 + n o'clock and a quarter, on day n of March: row 6 ends
    // at 14:15. The fourth row gets the long name, in which arg fills the marker in all four
    // repeats at once.
    for (int n = 1; n <= jobs.size(); ++n)
        fixture.addRecord(
            jobs[n - 1], n == 4 ? longName.arg(n) : QStringLiteral("Job%1").arg(n),
            QStringLiteral("2001-03-0%1 08:00:00+01:00").arg(n),
            QStringLiteral("2001-03-0%1 %2:15:00+01:00").arg(n).arg(8 + n, 2, 10, QLatin1Char('0')));
    const QString pdf = fixture.dir.file(QStringLiteral("timesheet.pdf"));
    fixture.platform().yesNoAnswers = {true};
    fixture.platform().saveFileAnswers = {pdf};
    // The lambda runs on the spot, and the window is gone when it returns, before the file is
    // read. The clipboard is read within it, after printing, so the text also shows that printing
    // left the clipboard alone.
    const QString clipboardBefore = [&] {
        auto rep = openSummary(fixture.dir.session);
        choosePeriod(*rep, 2001, 3, 1, 2001, 3, 0);
        clickButton(daily ? rep->DailyButton : rep->UpdateButton);
        clickButton(rep->ClipCommand);
        clickButton(rep->PrintCommand);
        const QString text = tk::Clipboard::text();
        // Not wrapped in QVERIFY, because that macro returns without a value on failure and the
        // lambda has to return a QString.
        rep->unload();
        return text;
    }();
    QVERIFY(QFile::exists(pdf));

    double pageWidth = 0;
    const QList<PdfWord> words = pdfWords(pdf, &pageWidth);
    QVERIFY(pageWidth > 0);
    const auto rightEdgesOf = [&words](const QRegularExpression& pattern) {
        QList<double> edges;
        for (const PdfWord& w : words)
            if (pattern.match(w.text).hasMatch())
                edges << w.xMax;
        return edges;
    };
    // The total of the hours is 1 + 2 + 3 + 4 + 5 + 6 = 21 and six quarters, 22.50; the rounded
    // column adds up to 21.00. Each pattern takes in its column's heading and total too, since
    // they must line up with the rows.
    const QList<double> hours =
        rightEdgesOf(QRegularExpression(QStringLiteral("^0[1-6]\\.25$|^Hours$|^22\\.50$")));
    const QList<double> rounded =
        rightEdgesOf(QRegularExpression(QStringLiteral("^0[1-6]\\.00$|^Rounded$|^21\\.00$")));
    QCOMPARE(hours.size(), 8); // the heading, six rows and the total
    QCOMPARE(rounded.size(), 8);
    for (const QList<double>& column : {hours, rounded}) {
        const auto [least, most] = std::minmax_element(column.begin(), column.end());
        // Half a point is less than the width of any digit in a readable font, so a column filled
        // up with blanks would not pass by luck.
        QVERIFY2(*most - *least < 0.5,
                 qPrintable(QStringLiteral("right edges from %1 to %2").arg(*least).arg(*most)));
    }
    QVERIFY(rounded.first() > hours.first());
    // The long name is wrapped inside the page, and no word runs off it.
    int nameWords = 0;
    for (const PdfWord& w : words) {
        QVERIFY2(w.xMax <= pageWidth, qPrintable(w.text));
        // The word "sheet," occurs once in each of the four repeats. Finding it four times shows
        // that the wrapped lines were all printed and nothing was cut at the margin.
        if (w.text == QLatin1String("sheet,"))
            ++nameWords;
    }
    QCOMPARE(nameWords, 4);
    const auto found = [&words](const QString& text) {
        return std::any_of(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
    };
    QVERIFY(found(QString(20, QLatin1Char('W'))));
    QVERIFY(found(QStringLiteral("LONGJOBIDENTIFIER-12")));
    QVERIFY(!found(QStringLiteral("LONGJOBIDENTIFIER-12345")));
    // The clipboard text keeps its blanks and tabs.
    QVERIFY(clipboardBefore.contains(QString(12, QLatin1Char('W')) + QString(8, QLatin1Char(' ')) +
                                     QStringLiteral("\t04.25\t04.00\t")));
    QVERIFY(clipboardBefore.contains(QStringLiteral("P") + QString(18, QLatin1Char(' ')) +
                                     QStringLiteral("\t02.25")));
}

// A default QSizeF is not valid, and the test takes that as a sign to leave the window at its
// designed size.
void TestRepGen::gridFillsTheWindow_data()
{
    QTest::addColumn<QSizeF>("size"); // the window's, in twips; empty for the designed size
    QTest::newRow("as designed") << QSizeF();
    QTest::newRow("larger") << QSizeF(9600, 8400);
    QTest::newRow("smaller") << QSizeF(7000, 5000);
}

// Resizes the window, fills the grid with a row for each day of February 2001 and checks that the
// grid keeps the same margin at the right and at the foot as it has at the left.
void TestRepGen::gridFillsTheWindow()
{
    QFETCH(QSizeF, size);
    SummaryFixture fixture;
    for (int day = 1; day <= 28; ++day)
        fixture.addRecord(QStringLiteral("P%1").arg(day), QStringLiteral("Job"),
                          QStringLiteral("2001-02-%1 08:00:00+01:00").arg(day, 2, 10, QLatin1Char('0')),
                          QStringLiteral("2001-02-%1 09:00:00+01:00").arg(day, 2, 10, QLatin1Char('0')));
    auto rep = openSummary(fixture.dir.session);
    if (size.isValid()) {
        rep->setWidth(size.width());
        rep->setHeight(size.height());
        // The platform may carry out a change of size later, so the test waits for it. The
        // tolerance of 16 twips is just over one pixel at 96 dots per inch (15 twips), which
        // allows for rounding to whole pixels.
        QVERIFY(waitFor([&] { return std::abs(rep->width() - size.width()) < 16; }));
    }
    choosePeriod(*rep, 2001, 2, 1, 2001, 2, 0);
    clickButton(rep->DailyButton);
    tk::DBGrid* grid = rep->SummaryGrid;
    const double margin = grid->left();
    QVERIFY2(
        waitFor([&] { return std::abs(grid->top() + grid->height() + margin - rep->scaleHeight()) < 16; }),
        qPrintable(QStringLiteral("grid %1 + %2 in a window %3 high")
                       .arg(grid->top())
                       .arg(grid->height())
                       .arg(rep->scaleHeight())));
    QVERIFY(std::abs(grid->left() + grid->width() + margin - rep->scaleWidth()) < 16);
    // The last row shown lies wholly inside the window.
    QWidget* view = grid->widget();
    // Translates the grid's corner into the window's coordinates, as the widget may lie inside
    // other widgets and its own position would then be relative to those.
    const QRect inWindow(view->mapTo(rep->widget(), QPoint(0, 0)), view->size());
    QVERIFY(rep->widget()->rect().contains(inWindow));
    QVERIFY(rep->unload());
}

void TestRepGen::controlsLieApart()
{
    // Every shown control can be seen and reached whole: none covers another, none lies past the edge.
    SummaryFixture fixture;
    auto rep = openSummary(fixture.dir.session);
    QWidget* window = rep->widget();
    struct Shown
    {
        QString name;
        QRect place;
    };
    QList<Shown> shown;
    // Walks through all controls of the opened window, so a control added later is checked without
    // a change here, unlike the fixed list in choosersShowTheirTextsWhole.
    for (int position = 0; position < rep->controlCount(); ++position) {
        tk::Control* control = rep->control(position);
        QWidget* widget = control->widget();
        // The grid's data control lies under the grid by design; the grid is what is seen.
        if (!widget || !widget->isVisible() || widget == window || dynamic_cast<tk::DataWidget*>(control))
            continue;
        const QString name = control->index() < 0
                                 ? control->name()
                                 : QStringLiteral("%1(%2)").arg(control->name()).arg(control->index());
        const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
        QVERIFY2(window->rect().contains(place), qPrintable(name));
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            // A caption is read whole: its text fits inside the button's frame.
            const QString text = button->text().remove(QLatin1Char('&'));
            // The ampersand only marks the access key and takes no room, so it is removed before
            // measuring. The 8 pixels are an allowance for the button's frame.
            QVERIFY2(button->fontMetrics().horizontalAdvance(text) + 8 <= button->width(), qPrintable(name));
        }
        shown.append({name, place});
    }
    // Guards the test against passing on nothing: had the window not been shown, the list would be
    // empty and the loops below would find no fault.
    QVERIFY(shown.size() > 10);
    for (qsizetype a = 0; a < shown.size(); ++a)
        for (qsizetype b = a + 1; b < shown.size(); ++b)
            QVERIFY2(!shown[a].place.intersects(shown[b].place),
                     qPrintable(shown[a].name + QStringLiteral(" covers ") + shown[b].name));
    QVERIFY(rep->unload());
}

// The two kinds lay out their rows differently, Daily Hours with a day column, so the page breaks
// are tried for both.
void TestRepGen::longDescriptionCarriesOn_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("Hours Total") << int(ReportKinds::HoursTotal);
    QTest::newRow("Daily Hours") << int(ReportKinds::DailyHours);
}

// Calls WriteTimesheetPdf directly, with no window or database, on a description that needs
// several pages. It checks that no word is lost or doubled at a page break, that each page keeps
// its margins and column headings, and that the next row and the totals come on the last page.
void TestRepGen::longDescriptionCarriesOn()
{
    QFETCH(int, kind);
    // A description of 40,000 characters from an older file: numbered words, so that a lost or
    // doubled piece shows, followed by a short row that must come after it.
    QStringList words;
    QString longName;
    // Each word takes 7 characters with its blank, so the loop stops after 5715 words, at 40,005
    // characters. The fixed five digits keep all words equally long.
    for (int n = 1; longName.size() < 40000; ++n) {
        words << QStringLiteral("w%1").arg(n, 5, 10, QLatin1Char('0'));
        longName += words.last() + QLatin1Char(' ');
    }
    TimesheetContent sheet;
    sheet.kind = kind;
    sheet.userName = QStringLiteral("TST");
    sheet.firstText = QStringLiteral("2026.11.01");
    sheet.lastText = QStringLiteral("2026.11.30 23:59:59");
    sheet.rows = {TimesheetRow{3, QStringLiteral("P100"), 7.3, 7.5, longName},
                  TimesheetRow{4, QStringLiteral("P200"), 1, 1, QStringLiteral("Afterwards")}};
    TestProgramDir dir;
    const QString pdf = dir.file(QStringLiteral("long.pdf"));
    QString why;
    QVERIFY2(WriteTimesheetPdf(pdf, sheet, &why), qPrintable(why));

    double pageWidth = 0, pageHeight = 0;
    const QList<PdfWord> printed = pdfWords(pdf, &pageWidth, &pageHeight);
    QVERIFY(pageWidth > 0 && pageHeight > 0);
    QStringList found;
    int pages = 0;
    QMap<int, double> topOfPage, bottomOfPage, leftOfPage;
    for (const PdfWord& w : printed) {
        // Only the numbered words begin with a small w; headings, jobs and "Afterwards" do not, so
        // the list found can be compared with the words directly.
        if (w.text.startsWith(QLatin1Char('w')))
            found << w.text;
        pages = std::max(pages, w.page + 1);
        // The map needs the check with contains for the least values: a missing entry would read
        // as 0 and stay the minimum. For the greatest value below, 0 is a fitting start.
        topOfPage[w.page] = topOfPage.contains(w.page) ? std::min(topOfPage[w.page], w.yMin) : w.yMin;
        bottomOfPage[w.page] = std::max(bottomOfPage.value(w.page), w.yMax);
        leftOfPage[w.page] = leftOfPage.contains(w.page) ? std::min(leftOfPage[w.page], w.xMin) : w.xMin;
        // Half an inch at the right, and more: the printable area lies inside the paper's edge.
        QVERIFY2(
            w.xMax <= pageWidth - 36,
            qPrintable(QStringLiteral("%1 ends at %2 of %3 points").arg(w.text).arg(w.xMax).arg(pageWidth)));
    }
    // Every word once, in order, however many pages it took.
    QCOMPARE(found, words);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    for (int page = 0; page < pages; ++page) {
        // The continuation pages may start up to 20 points away from the first, so they need the
        // same top margin but not the same first line.
        QVERIFY2(std::abs(topOfPage[page] - topOfPage[0]) < 20 || (page == 0),
                 qPrintable(QStringLiteral("page %1 starts at %2, the first at %3")
                                .arg(page + 1)
                                .arg(topOfPage[page])
                                .arg(topOfPage[0])));
        // There are 72 points to an inch: the print keeps more than an inch free at the top and
        // the left, and at least half an inch at the foot.
        QVERIFY2(topOfPage[page] > 72, qPrintable(QString::number(topOfPage[page])));
        QVERIFY2(bottomOfPage[page] <= pageHeight - 36, qPrintable(QString::number(bottomOfPage[page])));
        QVERIFY2(leftOfPage[page] > 72, qPrintable(QString::number(leftOfPage[page])));
    }
    // Each continuation page repeats the column headings; the next row and the totals follow.
    const auto onPage = [&printed](const QString& text, int page) {
        return std::any_of(printed.begin(), printed.end(),
                           [&](const PdfWord& w) { return w.text == text && w.page == page; });
    };
    for (int page = 0; page < pages; ++page)
        QVERIFY2(onPage(QStringLiteral("Description"), page), qPrintable(QString::number(page + 1)));
    QVERIFY(onPage(QStringLiteral("Afterwards"), pages - 1));
    QVERIFY(onPage(QStringLiteral("08.30"), pages - 1));
}

// Covers both ways of backing out, saying no to the question and giving no file name. The messages
// count up over both tries: one question at first, then a question and a file dialog, three in
// all.
void TestRepGen::printDeclined()
{
    if (tk::Printer::hasDefaultPrinter())
        QSKIP("a default printer is installed here, so the way without one cannot be taken");
    SummaryFixture fixture;
    const QString pdf = fixture.dir.file(QStringLiteral("timesheet.pdf"));
    fixture.platform().yesNoAnswers = {false};
    // A usable name is set although the answer is no, so a print that ignored the answer would
    // create the file and be noticed.
    fixture.platform().saveFileAnswers = {pdf};
    auto rep = openSummary(fixture.dir.session);
    clickButton(rep->UpdateButton);
    clickButton(rep->PrintCommand);
    QCOMPARE(fixture.platform().messages.size(), 1);
    QVERIFY(!QFile::exists(pdf));
    // A file name not given prints nothing either.
    fixture.platform().yesNoAnswers = {true};
    // An empty name is what a file dialog gives when it is cancelled.
    fixture.platform().saveFileAnswers = {QString()};
    clickButton(rep->PrintCommand);
    QCOMPARE(fixture.platform().messages.size(), 3);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(rep->unload());
}

// The folder in the file name does not exist, so writing must fail after both questions were
// answered. The failure is told as a third message and the window goes on working.
void TestRepGen::printFailureReported()
{
    if (tk::Printer::hasDefaultPrinter())
        QSKIP("a default printer is installed here, so the way without one cannot be taken");
    SummaryFixture fixture;
    fixture.platform().yesNoAnswers = {true};
    fixture.platform().saveFileAnswers = {fixture.dir.file(QStringLiteral("no such folder/timesheet.pdf"))};
    auto rep = openSummary(fixture.dir.session);
    clickButton(rep->UpdateButton);
    clickButton(rep->PrintCommand);
    QCOMPARE(fixture.platform().messages.size(), 3);
    QVERIFY2(fixture.platform().messages[2].contains(QStringLiteral("could not be printed")),
             qPrintable(fixture.platform().messages[2]));
    // The window stays usable.
    clickButton(rep->ClipCommand);
    QVERIFY(tk::Clipboard::text().startsWith(QStringLiteral("TST\t")));
    QVERIFY(rep->unload());
}

// The second column is the beginning of the explanation; the test adds the path of the record
// database and the closing quote, which are not known until the fixture runs.
void TestRepGen::failingQueryReported_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("told");
    QTest::newRow("the Klokk table is missing")
        << "drop"
        << "The table \"Klokk\" is missing from the record database \"";
    QTest::newRow("no record database is open") << "close"
                                                << "The record database \"";
}

// A good query comes first, so that the failing one has something to clear: kind and records must
// go back to the state before any query, or Copy would hand out the old report as if it were the
// new one.
void TestRepGen::failingQueryReported()
{
    QFETCH(QString, breakage);
    QFETCH(QString, told);
    SummaryFixture fixture;
    fixture.addRecord("P100", "Shed", "1999-03-05 08:00:00+01:00", "1999-03-05 10:18:00+01:00");
    auto rep = openSummary(fixture.dir.session);
    clickButton(rep->UpdateButton);
    QCOMPARE(rep->ReportKind, 1);
    if (breakage == QLatin1String("drop")) {
        QVERIFY(RecordDb->execute(QStringLiteral("DROP VIEW \"OneWeek\"")));
        QVERIFY(RecordDb->execute(QStringLiteral("DROP TABLE \"Klokk\"")));
    } else {
        // Closes the global record database while the window is open. RecordDbPath keeps its
        // value, which is why the message can still name the file.
        RecordDb.reset();
    }
    clickButton(rep->DailyButton);
    QCOMPARE(fixture.platform().messages.size(), 1);
    QVERIFY2(fixture.platform().messages[0].contains(QStringLiteral("could not be made")),
             qPrintable(fixture.platform().messages[0]));
    QVERIFY2(fixture.platform().messages[0].contains(told + QDir::toNativeSeparators(RecordDbPath) +
                                                     QLatin1Char('"')),
             qPrintable(fixture.platform().messages[0]));
    QCOMPARE(rep->ReportKind, 0);
    QVERIFY(!rep->ReportRecords);
    // Copy then does nothing, and the window stays usable.
    tk::Clipboard::setText(QStringLiteral("kept"));
    clickButton(rep->ClipCommand);
    QCOMPARE(tk::Clipboard::text(), QStringLiteral("kept"));
    clickButton(rep->UpdateButton);
    // A second try is reported again, with its own message; the first failure does not silence the
    // later ones.
    QCOMPARE(fixture.platform().messages.size(), 2);
    QVERIFY(rep->widget()->isVisible());
    QVERIFY(rep->unload());
}

// Shows the window modally and closes it from within. The callback has to be registered first,
// because showModal does not return until the window is closed.
void TestRepGen::modalShowReturnsOnClose()
{
    SummaryFixture fixture;
    RepGen rep(fixture.dir.session);
    bool closed = false;
    whenModal([&](QWidget* modal) {
        // Comparing the widgets proves that it was the report window that became modal, not a
        // message box that happened to open.
        closed = modal == rep.widget();
        modal->close();
    });
    rep.showModal();
    QVERIFY(closed);
    QVERIFY(!rep.isLoaded());
    // Closing stored the window's properties, the date texts among them.
    auto table =
        LocalDb->openQuery(QStringLiteral("SELECT \"Value\" FROM \"RepGen\" WHERE \"Name\" = 'Text2'"));
    QVERIFY(table);
    QCOMPARE(table->recordCount(), 1);
    // A missing value becomes an empty text here and fails the comparison, instead of ending the
    // test with an exception.
    QCOMPARE(table->value(QStringLiteral("Value")).value_or(QVariant()).toString(),
             QStringLiteral("1999.12.31 23:59:59"));
}

// Provides main with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT declared in a source file has its meta-object code compiled along
// with it, after the class definition.
QTEST_MAIN(TestRepGen)
#include "test_repgen.moc"
