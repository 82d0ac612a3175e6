/*
 * Drives a data-bound grid over a real database file and compares what the grid shows with what
 * the file holds. A test calls makeDatabase(), then bind() on a GridForm, which loads the table
 * into the data control before the grid attaches to it. Edits go in through setCellText() or
 * simulated keys and mouse clicks; stored() and storedCount() then open the file anew, so a change
 * that stayed in the grid would not pass. Messages to the user are collected by the platform
 * object of the test directory, where the tests check that a refusal was reported or that nothing
 * was.
 */
#include "testenv.h"

#include "storage/database.h"
#include "storage/datacontrol.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"
#include "toolkit/datawidget.h"
#include "toolkit/datetimetext.h"
#include "toolkit/dbgrid.h"
#include "toolkit/form.h"

#include <QHeaderView>
#include <QLocale>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// The clock-in and clock-out of the first row. 08:00 to 12:30 is 4.5 hours, the value
// makeDatabase() stores beside them.
const QDateTime kIn1(QDate(2026, 3, 2), QTime(8, 0, 0));
const QDateTime kOut1(QDate(2026, 3, 2), QTime(12, 30, 0));

/** A window with a data control and a grid bound to it. */
class GridForm : public tk::Form
{
public:
    GridForm() : tk::Form(QStringLiteral("GridForm"))
    {
        Data = add<tk::DataWidget>(QStringLiteral("Data"));
        Grid = add<tk::DBGrid>(QStringLiteral("Grid"));
        Grid->move(60, 60, 9000, 3000);
        Data->move(60, 3120, 3000, 345);
        move(0, 0, 9500, 4000);
    }
    tk::DataWidget* Data;
    tk::DBGrid* Grid;
};

} // namespace

/** The data-bound grid over a real database file. */
class TestToolkitDBGrid : public QObject
{
    Q_OBJECT

private:
    // Replaced before each test and released after it. m_path points into it and is set by
    // makeDatabase(), so bind() and stored() need that call first.
    std::unique_ptr<TestProgramDir> m_dir;
    QString m_path;

    // Writes two fixed rows that the tests count on: row 0 is P100 with all its fields filled, row
    // 1 is P200 without a clock-out. Extra rows follow them when asked for.
    void makeDatabase(int extraRows = 0)
    {
        m_path = m_dir->file(QStringLiteral("grid.mdb"));
        QString error;
        QVERIFY2(db::Database::create(m_path, &error), qPrintable(error));
        auto database = db::Database::open(m_path, db::OpenMode::Exclusive, false, &error);
        QVERIFY2(database, qPrintable(error));
        QVERIFY(database->execute(QStringLiteral(
            "CREATE TABLE \"Klokk\" (\"RowKey\" INTEGER PRIMARY KEY, \"JobID\" TEXT, \"JobName\" TEXT, "
            "\"KlokkInTime\" DATETIME, \"KlokkOutTime\" DATETIME, \"Hours\" REAL)")));
        // RowKey is left out, so the database numbers the records itself. stored() sorts by that
        // key, which makes its row numbers follow the order of insertion.
        const QString insert =
            QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\", "
                           "\"KlokkOutTime\", \"Hours\") VALUES (?, ?, ?, ?, ?)");
        QVERIFY(database->execute(insert, {QStringLiteral("P100"), QStringLiteral("Planning"),
                                           db::toStoredDateTime(kIn1), db::toStoredDateTime(kOut1), 4.5}));
        // The null clock-out gives the tests both an empty cell to show and a cell to fill in.
        QVERIFY(database->execute(insert, {QStringLiteral("P200"), QStringLiteral("Building"),
                                           db::toStoredDateTime(kIn1.addDays(1)), QVariant(), 7.3}));
        // Starts two days after the first row and steps by a minute, so these times stay later
        // than the fixed ones. Extra record i becomes row 2 + i.
        for (int i = 0; i < extraRows; ++i)
            QVERIFY(database->execute(insert, {QStringLiteral("X%1").arg(i), QStringLiteral("More"),
                                               db::toStoredDateTime(kIn1.addDays(2).addSecs(60 * i)),
                                               QVariant(), 1.0}));
        // The file was opened for exclusive use, so it is closed before the form and the helpers
        // open it again.
        database->close();
    }

    // The order matters: name and source first, then refresh() to open the records, then the grid.
    // The tests address columns by their place in this list: 0 Job, 1 In, 2 Out, 3 Hours. Hours
    // alone has a format.
    void bind(GridForm& f)
    {
        f.Data->data()->setDatabaseName(m_path);
        f.Data->data()->setRecordSource(QStringLiteral("Klokk"));
        QVERIFY2(f.Data->refresh(), qPrintable(f.Data->data()->lastError()));
        f.Grid->bind(f.Data);
        f.Grid->setColumns(
            {{QStringLiteral("Job"), QStringLiteral("JobID"), QString(), 1215},
             {QStringLiteral("In"), QStringLiteral("KlokkInTime"), QString(), 2000},
             {QStringLiteral("Out"), QStringLiteral("KlokkOutTime"), QString(), 2000},
             {QStringLiteral("Hours"), QStringLiteral("Hours"), QStringLiteral("Fixed"), 600}});
    }

    /** A column of a row as the file holds it now, read through a fresh handle. */
    QVariant stored(int row, const QString& field)
    {
        // Failures come back as marker texts instead of ending the test here, so the comparison in
        // the caller fails and prints what went wrong.
        auto database = db::Database::open(m_path, db::OpenMode::Shared);
        if (!database)
            return QStringLiteral("<cannot open>");
        auto rs = database->openQuery(QStringLiteral("SELECT * FROM \"Klokk\" ORDER BY \"RowKey\""));
        // Rows count from 0, as in the grid. In a test with two records, stored(2, ...) therefore
        // finds nothing until a third has been added.
        if (!rs || !rs->setAbsolutePosition(row))
            return QStringLiteral("<no row>");
        // The marker keeps a missing field apart from a field that is there but null, which some
        // tests expect.
        return rs->value(field).value_or(QStringLiteral("<no field>"));
    }

    // Returns -1 when the file or the query cannot be opened, a value no real count can equal.
    int storedCount()
    {
        auto database = db::Database::open(m_path, db::OpenMode::Shared);
        auto rs = database ? database->openQuery(QStringLiteral("SELECT * FROM \"Klokk\"")) : nullptr;
        return rs ? rs->recordCount() : -1;
    }

private slots:
    void init() { m_dir = std::make_unique<TestProgramDir>(); }
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        // The forms are local to the tests and already destroyed here, so nothing of theirs is
        // still using the file when the directory object goes.
        m_dir.reset();
    }

    void showsColumnsByFieldInTheirForms()
    {
        makeDatabase();
        GridForm f;
        bind(f);
        QCOMPARE(f.Grid->columnCount(), 4);
        QCOMPARE(f.Grid->rowCount(), 2);
        QCOMPARE(f.Grid->cellText(0, 0), QStringLiteral("P100"));
        QCOMPARE(f.Grid->cellText(0, 1), tk::formatDateTime(kIn1));
        // The null clock-out of the second row shows as an empty cell.
        QCOMPARE(f.Grid->cellText(1, 2), QString());
        QCOMPARE(f.Grid->cellText(1, 3), QStringLiteral("7.30"));
        QCOMPARE(f.Grid->view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("In"));
        // Widths are given in units of which 15 make a pixel here: 1215 / 15 = 81.
        QCOMPARE(f.Grid->view()->columnWidth(0), 81);
        // The property returns the width as it was set, not one worked back from pixels: 2000 / 15
        // is 133.3, and 133 whole pixels would give only 1995.
        QCOMPARE(f.Grid->prop(QStringLiteral("ColumnWidth"), 1).toDouble(), 2000.0);
        QVERIFY(f.Grid->setProp(QStringLiteral("ColumnCaption"), QStringLiteral("Job id"), 0));
        QCOMPARE(f.Grid->view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Job id"));
        // Property values may arrive as text: "1500" is converted and gives 1500 / 15 = 100
        // pixels.
        QVERIFY(f.Grid->setProp(QStringLiteral("ColumnWidth"), QStringLiteral("1500"), 0));
        QCOMPARE(f.Grid->view()->columnWidth(0), 100);
        f.Grid->setColumnHeaders(false);
        QVERIFY(f.Grid->view()->horizontalHeader()->isHidden());
        f.Grid->setRowHeight(300);
        // Row heights use the same scale, 300 / 15 = 20 pixels, while rowHeight() still answers in
        // the units it was given.
        QCOMPARE(f.Grid->view()->verticalHeader()->defaultSectionSize(), 20);
        QCOMPARE(f.Grid->rowHeight(), 300.0);
        // Without columns of its own the grid shows every field under its name.
        f.Grid->setColumns({});
        // The table has six fields, RowKey included, which the bound columns leave out. RowKey
        // takes place 0, so JobID is found at 1.
        QCOMPARE(f.Grid->columnCount(), 6);
        QCOMPARE(f.Grid->column(1).caption, QStringLiteral("JobID"));
    }

    void numberFormats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("fixed") << QVariant(7.3) << "Fixed"
                               << "7.30";
        QTest::newRow("fixed rounds") << QVariant(123.456) << "Fixed"
                                      << "123.46";
        QTest::newRow("general") << QVariant(7.25) << "General Number"
                                 << "7.25";
        // A large number keeps its decimals and gets neither an exponent nor group separators.
        QTest::newRow("general big") << QVariant(1234567.5) << "General Number"
                                     << "1234567.5";
        // Each 0 in the picture stands for a digit that is always written, so 0.5 is padded on
        // both sides.
        QTest::newRow("picture") << QVariant(0.5) << "00.00"
                                 << "00.50";
        QTest::newRow("none integer") << QVariant(42) << ""
                                      << "42";
        // Null must stay distinguishable from zero, which "Fixed" would show as 0.00.
        QTest::newRow("null") << QVariant() << "Fixed"
                              << "";
        // A value that is no number passes through a number format unchanged.
        QTest::newRow("text") << QVariant(QStringLiteral("x")) << "Fixed"
                              << "x";
    }

    void numberFormats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(tk::DBGrid::formatValue(value, format), text);
    }

    // Tries both ways in, setCellText() and typing into the view, and looks for the result in the
    // file after each. No save call comes between, so an edit has to be written as soon as it is
    // accepted.
    void editsAreWrittenThrough()
    {
        makeDatabase();
        GridForm f;
        bind(f);
        QVERIFY(f.Grid->setCellText(0, 0, QStringLiteral("P150")));
        QCOMPARE(stored(0, QStringLiteral("JobID")).toString(), QStringLiteral("P150"));
        QCOMPARE(f.Grid->cellText(0, 0), QStringLiteral("P150"));
        const QDateTime out(QDate(2026, 3, 3), QTime(17, 15, 0));
        QVERIFY(f.Grid->setCellText(1, 2, tk::formatDateTime(out)));
        QCOMPARE(stored(1, QStringLiteral("KlokkOutTime")).toDateTime(), out);
        QVERIFY(f.Grid->setCellText(1, 3, QStringLiteral("8.5")));
        QCOMPARE(stored(1, QStringLiteral("Hours")).toDouble(), 8.5);
        // Giving a cell back its own text stores nothing new (seconds the short form hides stay).
        const QDateTime withSeconds = stored(0, QStringLiteral("KlokkInTime")).toDateTime();
        QVERIFY(f.Grid->setCellText(0, 1, f.Grid->cellText(0, 1)));
        QCOMPARE(stored(0, QStringLiteral("KlokkInTime")).toDateTime(), withSeconds);
        QVERIFY(m_dir->platform().messages.isEmpty());

        // Typed by the user into the view.
        f.show();
        // Key events depend on the focus, and a widget gets that only once its window is active.
        QVERIFY(QTest::qWaitForWindowActive(f.widget()));
        QTableView* view = f.Grid->view();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(1, 0));
        QTest::keyClick(view, Qt::Key_F2); // F2 opens the editor; a letter alone does not
        // The focus has left the view for the cell's editor. Without this check the keys below
        // could go to the view itself.
        QVERIFY(QApplication::focusWidget() != view);
        // The typed text has to replace P200 as a whole; if it were appended, the stored value
        // would not be just Q9.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Q9"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Retries, because the edit may be committed only after Return has passed through the
        // event loop.
        QTRY_COMPARE(stored(1, QStringLiteral("JobID")).toString(), QStringLiteral("Q9"));
    }

    void anEditThatDoesNotReadIsRefused()
    {
        makeDatabase();
        GridForm f;
        bind(f);
        QVERIFY(!f.Grid->setCellText(0, 2, QStringLiteral("half past")));
        QCOMPARE(stored(0, QStringLiteral("KlokkOutTime")).toDateTime(), kOut1);
        QCOMPARE(m_dir->platform().messages.size(), 1);
        // The message has to name both the rejected text and the caption of its column, so that
        // the user can tell which cell was meant.
        QVERIFY(m_dir->platform().messages.first().contains(QStringLiteral("half past")));
        QVERIFY(m_dir->platform().messages.first().contains(QStringLiteral("Out")));
        QVERIFY(!f.Grid->setCellText(0, 3, QStringLiteral("lots")));
        QCOMPARE(stored(0, QStringLiteral("Hours")).toDouble(), 4.5);
        // The count runs on from the first refusal: one message for "half past" and one for
        // "lots".
        QCOMPARE(m_dir->platform().messages.size(), 2);
        // An emptied date-time is no date-time at all.
        QVERIFY(f.Grid->setCellText(0, 2, QString()));
        // Clearing succeeds and stores null, unlike text that cannot be read, which leaves the old
        // value in place.
        QVERIFY(stored(0, QStringLiteral("KlokkOutTime")).isNull());
        // No updating allowed: nothing can be edited.
        f.Grid->setAllowUpdate(false);
        QVERIFY(!f.Grid->setCellText(0, 0, QStringLiteral("Z")));
        // The view asks the model's flags before it opens an editor, so the ban must show there as
        // well as in setCellText().
        QVERIFY(!(f.Grid->view()->model()->flags(f.Grid->view()->model()->index(0, 0)) & Qt::ItemIsEditable));
        QCOMPARE(stored(0, QStringLiteral("JobID")).toString(), QStringLiteral("P100"));
    }

    void deleteKeyDeletesWhenAllowed()
    {
        makeDatabase();
        GridForm f;
        bind(f);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(f.widget()));
        QTableView* view = f.Grid->view();
        view->setFocus();
        // Delete acts on a selected row, so the whole row is selected and not just a cell made
        // current.
        view->selectRow(1);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(storedCount(), 2); // not allowed
        f.Grid->setAllowDelete(true);
        // Selected again so that the second key press starts from the same state; only the
        // permission differs.
        view->selectRow(1);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(storedCount(), 1);
        QCOMPARE(f.Grid->rowCount(), 1);
        QCOMPARE(stored(0, QStringLiteral("JobID")).toString(), QStringLiteral("P100"));
        // A cell alone is no row: Delete leaves it.
        view->clearSelection();
        view->setCurrentIndex(view->model()->index(0, 1));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(storedCount(), 1);
    }

    void newRowLineAddsARecord()
    {
        makeDatabase();
        GridForm f;
        bind(f);
        // Two counts are compared here: the model's rows include the line for a new record, the
        // grid's rowCount() covers stored records only.
        QCOMPARE(f.Grid->view()->model()->rowCount(), 2);
        f.Grid->setAllowAddNew(true);
        QCOMPARE(f.Grid->view()->model()->rowCount(), 3);
        QCOMPARE(f.Grid->rowCount(), 2);
        // Row 2 is the empty line. Writing to it creates the record, and a fresh empty line
        // appears below, so the model goes from 3 rows to 4.
        QVERIFY(f.Grid->setCellText(2, 0, QStringLiteral("N1")));
        QCOMPARE(storedCount(), 3);
        QCOMPARE(stored(2, QStringLiteral("JobID")).toString(), QStringLiteral("N1"));
        QCOMPARE(f.Grid->rowCount(), 3);
        QCOMPARE(f.Grid->view()->model()->rowCount(), 4);
    }

    // A user fills a new row cell by cell: double-click into the new-row line, type, Tab to the next
    // cell, type, Enter. The record's arrival must not swallow the editor of the next cell.
    void newRowIsFilledCellByCellWithTab()
    {
        makeDatabase();
        GridForm f;
        bind(f);
        f.Grid->setAllowAddNew(true);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(f.widget()));
        QTableView* view = f.Grid->view();
        // visualRect() answers in viewport coordinates, which is why the mouse events below go to
        // the viewport and not to the view.
        const QRect newJob = view->visualRect(view->model()->index(2, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, newJob.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, newJob.center());
        QTRY_VERIFY(QApplication::focusWidget() != view);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("N1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab has committed the first cell, and that alone creates the record, before the other
        // cells are filled.
        QTRY_COMPARE(storedCount(), 3);
        // The next cell of the new record is being edited, so the typing lands there.
        QTRY_VERIFY(QApplication::focusWidget() != view);
        // Still row 2, which is now a stored record: the editor moved one column on and did not
        // slip to the new empty line.
        QCOMPARE(view->currentIndex(), view->model()->index(2, 1));
        QTest::keyClicks(QApplication::focusWidget(), tk::formatDateTime(kIn1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(stored(2, QStringLiteral("KlokkInTime")).toDateTime(), kIn1);
        QCOMPARE(stored(2, QStringLiteral("JobID")).toString(), QStringLiteral("N1"));
        // Still three: the second cell updated the record that the first one created instead of
        // adding another.
        QCOMPARE(storedCount(), 3);
        QVERIFY(m_dir->platform().messages.isEmpty());
    }

    void followsTheDataControlAndScrolls()
    {
        // 100 extra rows and the two fixed ones make 102, so the last row is number 101.
        makeDatabase(100);
        GridForm f;
        bind(f);
        f.show();
        // No keys are sent in this test, so it is enough that the window is shown; it need not be
        // active.
        QVERIFY(QTest::qWaitForWindowExposed(f.widget()));
        db::Recordset* rs = f.Data->recordset();
        QVERIFY(rs);
        QVERIFY(rs->moveLast());
        QCOMPARE(f.Grid->currentRow(), 101);
        QVERIFY(rs->moveFirst());
        QCOMPARE(f.Grid->currentRow(), 0);
        // Choosing a row in the grid moves the record set.
        f.Grid->view()->setCurrentIndex(f.Grid->view()->model()->index(5, 0));
        QCOMPARE(rs->absolutePosition(), 5);
        f.Grid->view()->scrollToTop();
        // Far more rows than there are, so the scroll has to stop at the end of the table. The
        // last row must then be in sight.
        f.Grid->scroll(0, 100000);
        QTableView* view = f.Grid->view();
        const QRect last = view->visualRect(view->model()->index(101, 0));
        QVERIFY(view->viewport()->rect().intersects(last));
        // The data control's write failures are shown to the user.
        emit f.Data->data()->writeFailed(QStringLiteral("The record is locked."));
        QCOMPARE(m_dir->platform().messages, QStringList{"The record is locked."});
    }
};

// Real widgets are shown and focused, so this test needs the full application object.
QTEST_MAIN(TestToolkitDBGrid)
#include "test_dbgrid.moc"
