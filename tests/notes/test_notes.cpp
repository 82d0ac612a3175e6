/*
 * Drives the notes window with simulated clicks and keys against a real local database, then
 * compares the stored rows, the grid, the text boxes and the messages shown to the user. A test
 * first builds the fixture, which opens the global LocalDb in a program directory of its own, then
 * sets the current job in the session, and only then shows the window, because showing is when the
 * job is taken over. Stored rows are read back by a separate query rather than through the window,
 * so a grid that merely looks right does not pass. Effects of grid edits are waited for, while a
 * click on Save is checked at once.
 */
#include "notes/notes.h"

#include "startup/globals.h"
#include "storage/database.h"
#include "storage/datacontrol.h"
#include "storage/recordset.h"
#include "testenv.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/textbox.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

using Note = QPair<QString, QString>; // JobID, Note

// Expected texts of saved notes start with this date, so it has to stay equal to what the scripted
// platform reports as today.
const QString Today = QStringLiteral("2026.03.02"); // the scripted clock's date

/** A program directory with a local database open as the program opens it. */
struct LocalDatabase
{
    // Holds the session and the scripted platform that the window works with, so the fixture has
    // to be declared before the window and outlive it.
    TestProgramDir dir;
    // Full path of the database file; design() expects the data control to be bound to exactly
    // this path.
    QString path;

    LocalDatabase()
    {
        path = dir.file(QStringLiteral("Klokk.mdb"));
        QString error;
        // Ends the whole run on failure. A QVERIFY here would return from the constructor only,
        // and the test would go on without a database.
        if (!openLocalDatabase(dir, QStringLiteral("Klokk.mdb"), &error))
            qFatal("cannot open the local database: %s", qPrintable(error));
    }

    // Binds the values as parameters, so a job with quotes, like the one in
    // positionOnCurrentJob_data(), is stored literally.
    void addNote(const QString& job, const QString& note)
    {
        QString error;
        if (!LocalDb->execute(QStringLiteral("INSERT INTO \"NotesList\" (\"JobID\", \"Note\") VALUES (?, ?)"),
                              {job, note}, &error))
            qFatal("insert failed: %s", qPrintable(error));
    }

    // Reads the table in rowid order, which for the rows added here is the order of insertion, so
    // tests can address notes by index. NULL and an empty text both come back as an empty string,
    // and a query that cannot be opened gives an empty list, just as an empty table does.
    QList<Note> notes() const
    {
        QList<Note> result;
        auto rs = LocalDb->openQuery(
            QStringLiteral("SELECT \"JobID\", \"Note\" FROM \"NotesList\" ORDER BY rowid"));
        if (!rs)
            return result;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            result << Note(rs->value(QStringLiteral("JobID")).value_or(QVariant()).toString(),
                           rs->value(QStringLiteral("Note")).value_or(QVariant()).toString());
        return result;
    }

    ScriptedPlatform& platform() { return dir.platform(); }
};

/** Gives the control's widget the focus as a user would, by clicking into it. */
void clickInto(QWidget* widget)
{
    QWidget* target = widget;
    // A scroll area takes its mouse clicks on the viewport, but the focus ends up on the area
    // itself. That is why the click goes to the target while the wait below asks the widget.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        target = area->viewport();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    // A failure here marks the test as failed but leaves only this helper; the calling test
    // carries on.
    QVERIFY(waitFor([widget] { return widget->hasFocus(); }));
}

/** Replaces the text of a text box by typing, the way a user overwrites it. */
void typeOver(tk::TextBox* box, const QString& text)
{
    clickInto(box->widget());
    // Selecting everything and deleting it first means that an empty text leaves the box empty,
    // which the "empty" row of jobBox_data() relies on.
    QTest::keyClick(box->widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box->widget(), Qt::Key_Delete);
    QTest::keyClicks(box->widget(), text);
}

void click(tk::CommandButton* button)
{
    // The click is delivered before this call returns, so callers check the outcome on the next
    // line without waiting.
    QTest::mouseClick(button->widget(), Qt::LeftButton);
}

QTableView* viewOf(tk::DBGrid* grid)
{
    // Gives null when the grid's widget is not a table view, so callers test the result before
    // using it.
    return qobject_cast<QTableView*>(grid->widget());
}

/** Opens the editor of a grid cell as a double click does and returns it. */
QLineEdit* editCell(tk::DBGrid* grid, int row, int column)
{
    QTableView* view = viewOf(grid);
    if (!view)
        return nullptr;
    // The row may be one past the last note: with one note stored, row 1 is the line for a new
    // note, as addInGrid() uses it.
    const QModelIndex cell = view->model()->index(row, column);
    view->setCurrentIndex(cell);
    view->edit(cell);
    QLineEdit* editor = nullptr;
    // The editor is recognised as the line edit that holds the focus, so the wait lasts until the
    // focus has moved there. If that does not happen in time the result is null, and callers
    // verify it before typing.
    waitFor([&] {
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return editor != nullptr;
    });
    return editor;
}

/** The notes the grid lists, without its line for a new row. */
int gridRows(tk::DBGrid* grid)
{
    return grid->rowCount();
}

/** The JobID of the notes' current row; nullopt when no row is current. */
std::optional<QString> currentJob(Notes& notes)
{
    db::Recordset* rs = notes.NotesData->recordset();
    // Having no recordset and having no current row are reported alike. Both differ from a current
    // note whose job is empty, which gives an empty string rather than nullopt.
    if (!rs || !rs->hasCurrent())
        return std::nullopt;
    return rs->value(QStringLiteral("JobID")).value_or(QVariant()).toString();
}

} // namespace

// Qt Test runs the private slots in the order of declaration and feeds a slot from the one named
// like it with _data added. The object holds no state: each test builds its own database and
// window, so tests can be added or reordered freely.
class TestNotes : public QObject
{
    Q_OBJECT
private slots:
    void design();
    void saveNote_data();
    void saveNote();
    void jobBox_data();
    void jobBox();
    void twoNotesOnOneDay();
    void positionOnCurrentJob_data();
    void positionOnCurrentJob();
    void showingAgainTakesTheCurrentJobAnew();
    void editInGrid();
    void deleteInGrid();
    void addInGrid();
    void refusedGridEdit();
    void failedSaveKeepsText_data();
    void failedSaveKeepsText();
    void missingNotesListAtLoad();
    void modalAndExit();
    void opensForWriting();
    void unloadStoresProperties();
};

void TestNotes::design()
{
    LocalDatabase local;
    local.dir.session.setTipsShown(true);
    Notes notes(local.dir.session);
    // Loading without showing is enough for the names, captions, bindings and places checked
    // first.
    notes.load();
    QCOMPARE(notes.name(), QStringLiteral("Notes"));
    QCOMPARE(notes.caption(), QStringLiteral("Notes"));
    QCOMPARE(notes.controlCount(), 6);
    QCOMPARE(notes.OKButton->caption(), QStringLiteral("&Exit"));
    QCOMPARE(notes.SaveButton->caption(), QStringLiteral("&Save"));
    QCOMPARE(notes.SaveButton->toolTipText(), QStringLiteral("Save textbox in table"));
    QVERIFY(notes.NoteText->multiLine());
    QVERIFY(!notes.JobText->multiLine());
    QCOMPARE(notes.NotesData->data()->recordSource(), QStringLiteral("NotesList"));
    QCOMPARE(notes.NotesData->data()->databaseName(), local.path);
    QVERIFY(!notes.NotesData->data()->isReadOnly());
    QCOMPARE(notes.NotesGrid->dataSource(), notes.NotesData);
    QCOMPARE(notes.NotesGrid->columnCount(), 2);
    QCOMPARE(notes.NotesGrid->column(0).caption, QStringLiteral("JobID"));
    QCOMPARE(notes.NotesGrid->column(0).dataField, QStringLiteral("JobID"));
    QCOMPARE(notes.NotesGrid->column(1).caption, QStringLiteral("Note"));
    QCOMPARE(notes.NotesGrid->column(1).dataField, QStringLiteral("Note"));

    struct Place
    {
        tk::Control* control;
        // Doubles, because QCOMPARE wants the same type on both sides and the controls report
        // their places as double.
        double left, top, width, height;
    };
    // Left, top, width and height as designed. The note box ends where the grid does: 1800 + 7995
    // = 9795, the width of the grid that starts at 0. Moving one of them means adjusting the
    // other.
    const Place places[] = {
        {notes.OKButton, 60, 60, 735, 315},       {notes.SaveButton, 1020, 60, 735, 315},
        {notes.NoteText, 1800, 0, 7995, 735},     {notes.JobText, 60, 420, 1695, 315},
        {notes.NotesData, 2640, 1860, 2475, 375}, {notes.NotesGrid, 0, 780, 9795, 2415},
    };
    for (const Place& p : places) {
        QCOMPARE(p.control->left(), p.left);
        QCOMPARE(p.control->top(), p.top);
        QCOMPARE(p.control->width(), p.width);
        QCOMPARE(p.control->height(), p.height);
    }
    QCOMPARE(notes.width(), 9825.0);
    QCOMPARE(notes.height(), 3165.0);

    // The scroll bar check below means something only in a shown window, since isVisible() is
    // false for any child of a hidden one.
    notes.show();
    QCOMPARE(notes.NotesGrid->rowHeight(), notes.NoteText->height());
    // A row shows as much of a note as the note box does, and both columns fit in the grid.
    QCOMPARE(notes.NotesGrid->column(1).width, notes.NoteText->width());
    QVERIFY(!viewOf(notes.NotesGrid)->horizontalScrollBar()->isVisible());
    // No close box: the window is left by its Exit button.
    const Qt::WindowFlags flags = notes.widget()->windowFlags();
    // With this hint set, the title bar has just the parts that are asked for, so the absence of
    // the two hints below is what removes the close box and the system menu.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
}

void TestNotes::saveNote_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: nothing is stored

    // The two sides of the length limit, this time typed into the box: 50 characters share the
    // line with the date, 51 go below it.
    const QString fifty = QString(50, QLatin1Char('a'));
    const QString fiftyOne = QString(51, QLatin1Char('b'));
    QTest::newRow("spaces only") << QStringLiteral("      ") << QString();
    QTest::newRow("short") << QStringLiteral("Ring the client")
                           << Today + QStringLiteral(" - Ring the client");
    QTest::newRow("50 characters") << fifty << Today + QStringLiteral(" - ") + fifty;
    QTest::newRow("51 characters") << fiftyOne << Today + QStringLiteral("\r\n") + fiftyOne;
    QTest::newRow("52 ending in two spaces")
        << fifty + QStringLiteral("  ") << Today + QStringLiteral(" - ") + fifty;
    QTest::newRow("leading spaces") << QStringLiteral("   late") << Today + QStringLiteral(" - late");
}

void TestNotes::saveNote()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    LocalDatabase local;
    // An older note makes sure that saving appends: the new note has to appear at index 1 and
    // leave this one in place.
    local.addNote(QStringLiteral("OLD"), QStringLiteral("2026.01.01 - an older note"));
    // Has to come before the window is shown, as showing copies the current job into the job box,
    // from where Save takes it.
    ChangeKlokkState(local.dir.session, [&](KlokkState& k) { k.currentJobID = QStringLiteral("J100"); });
    Notes notes(local.dir.session);
    notes.show();

    typeOver(notes.NoteText, typed);
    // Confirms that the box received the text untrimmed, so a difference in the stored note comes
    // from saving and not from typing.
    QCOMPARE(notes.NoteText->text(), typed);
    click(notes.SaveButton);

    const QList<Note> rows = local.notes();
    QVERIFY(local.platform().messages.isEmpty());
    // A note of spaces only is passed over silently: no message, no new row, and the typed spaces
    // stay in the box.
    if (stored.isEmpty()) {
        QCOMPARE(rows.size(), 1);
        QCOMPARE(notes.NoteText->text(), typed);
        QCOMPARE(gridRows(notes.NotesGrid), 1);
        return;
    }
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1), Note(QStringLiteral("J100"), stored));
    // The box is cleared only after a note was stored; failedSaveKeepsText() checks the opposite
    // case.
    QCOMPARE(notes.NoteText->text(), QString());
    // The grid lists the new note beside the old one.
    QCOMPARE(gridRows(notes.NotesGrid), 2);
    QCOMPARE(notes.NotesGrid->cellText(1, 0), QStringLiteral("J100"));
    QCOMPARE(notes.NotesGrid->cellText(1, 1), stored);
    // The note just added also becomes the grid's current row.
    QCOMPARE(notes.NotesGrid->currentRow(), 1);
}

void TestNotes::jobBox_data()
{
    QTest::addColumn<QString>("typedJob");
    QTest::addColumn<QString>("storedJob");
    // Outer spaces of the job are trimmed just like those of the note.
    QTest::newRow("overwritten") << QStringLiteral("  NEW-7 ") << QStringLiteral("NEW-7");
    QTest::newRow("a job that does not exist") << QStringLiteral("nowhere") << QStringLiteral("nowhere");
    // A note without a job is accepted.
    QTest::newRow("empty") << QString() << QString();
    // Both kinds of quotes would break a statement with the job pasted into its text.
    QTest::newRow("quotes") << QStringLiteral("O'Neil \"x\"") << QStringLiteral("O'Neil \"x\"");
}

void TestNotes::jobBox()
{
    QFETCH(QString, typedJob);
    QFETCH(QString, storedJob);

    LocalDatabase local;
    ChangeKlokkState(local.dir.session, [&](KlokkState& k) { k.currentJobID = QStringLiteral("J100"); });
    Notes notes(local.dir.session);
    notes.show();
    QCOMPARE(notes.JobText->text(), QStringLiteral("J100"));

    // The job box then differs from the session's current job J100, so the stored row shows which
    // of the two Save uses: the box.
    typeOver(notes.JobText, typedJob);
    typeOver(notes.NoteText, QStringLiteral("agreed on Friday"));
    click(notes.SaveButton);

    const QList<Note> rows = local.notes();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0), Note(storedJob, Today + QStringLiteral(" - agreed on Friday")));
    QCOMPARE(notes.NoteText->text(), QString());
}

void TestNotes::twoNotesOnOneDay()
{
    LocalDatabase local;
    ChangeKlokkState(local.dir.session, [&](KlokkState& k) { k.currentJobID = QStringLiteral("J100"); });
    Notes notes(local.dir.session);
    notes.show();

    typeOver(notes.NoteText, QStringLiteral("first"));
    click(notes.SaveButton);
    typeOver(notes.NoteText, QStringLiteral("second"));
    click(notes.SaveButton);

    // Same job and same date, yet two rows: saving neither merges notes nor replaces an earlier
    // one.
    const QList<Note> expected = {
        Note(QStringLiteral("J100"), Today + QStringLiteral(" - first")),
        Note(QStringLiteral("J100"), Today + QStringLiteral(" - second")),
    };
    QCOMPARE(local.notes(), expected);
    QCOMPARE(gridRows(notes.NotesGrid), 2);
    QCOMPARE(notes.NotesGrid->cellText(0, 1), expected.at(0).second);
    QCOMPARE(notes.NotesGrid->cellText(1, 1), expected.at(1).second);
}

void TestNotes::positionOnCurrentJob_data()
{
    QTest::addColumn<QStringList>("jobs"); // the stored notes' jobs, in order
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("row"); // the grid's row of the job's first note, -1 for none

    // Pasted between single quotes this would read 'x' OR "JobID" <> '' and match the first row,
    // "A". Compared as a value it matches only itself, in row 2.
    const QString tricky = QStringLiteral("x' OR \"JobID\" <> '");
    // B stands in rows 1 and 3, and the first of them is wanted.
    QTest::newRow("first of two notes") << QStringList{"A", "B", "C", "B"} << QStringLiteral("B") << 1;
    QTest::newRow("the very first row") << QStringList{"B", "A", "B"} << QStringLiteral("B") << 0;
    QTest::newRow("no note of the job") << QStringList{"A", "C"} << QStringLiteral("B") << -1;
    QTest::newRow("no notes at all") << QStringList{} << QStringLiteral("B") << -1;
    // Neither the lower-case "b" nor "B " with a space behind it counts as job B, so rows 0 and 1
    // are passed over.
    QTest::newRow("exact match only") << QStringList{"b", "B ", "B"} << QStringLiteral("B") << 2;
    QTest::newRow("quotes compared as a value") << QStringList{"A", "x", tricky} << tricky << 2;
    // An empty current job is looked up like any other and finds the note whose job is empty.
    QTest::newRow("no current job") << QStringList{"A", ""} << QString() << 1;
}

void TestNotes::positionOnCurrentJob()
{
    QFETCH(QStringList, jobs);
    QFETCH(QString, current);
    QFETCH(int, row);

    LocalDatabase local;
    // The note's text carries its row number, which lets the check below tell two notes of the
    // same job apart.
    for (int i = 0; i < jobs.size(); ++i)
        local.addNote(jobs.at(i), QStringLiteral("note %1").arg(i));
    ChangeKlokkState(local.dir.session, [&](KlokkState& k) { k.currentJobID = current; });
    Notes notes(local.dir.session);
    notes.show();

    QCOMPARE(notes.JobText->text(), current);
    // Positioning never filters: every note of every job stays listed.
    QCOMPARE(gridRows(notes.NotesGrid), int(jobs.size()));
    if (row >= 0) {
        // The grid's row and the recordset's current record are checked separately, because both
        // have to stand on the same note.
        QCOMPARE(notes.NotesGrid->currentRow(), row);
        QCOMPARE(currentJob(notes), std::optional<QString>(current));
        QCOMPARE(notes.NotesData->recordset()->value(QStringLiteral("Note")).value_or(QVariant()).toString(),
                 QStringLiteral("note %1").arg(row));
    } else {
        // Without a match no particular position is demanded. Standing on another job's note or on
        // none will do, as nullopt also differs from the current job.
        QVERIFY(currentJob(notes) != std::optional<QString>(current));
    }
    QVERIFY(local.platform().messages.isEmpty());
}

void TestNotes::showingAgainTakesTheCurrentJobAnew()
{
    LocalDatabase local;
    local.addNote(QStringLiteral("A"), QStringLiteral("note a"));
    local.addNote(QStringLiteral("B"), QStringLiteral("note b"));
    ChangeKlokkState(local.dir.session, [&](KlokkState& k) { k.currentJobID = QStringLiteral("A"); });
    Notes notes(local.dir.session);
    notes.show();
    QCOMPARE(notes.NotesGrid->currentRow(), 0);

    typeOver(notes.JobText, QStringLiteral("typed"));
    typeOver(notes.NoteText, QStringLiteral("half a note"));
    // Exit only hides the window. The controls live on, and that is why the note box can keep its
    // text until the next showing.
    click(notes.OKButton);
    QVERIFY(!notes.visible());
    QVERIFY(notes.isLoaded());

    ChangeKlokkState(local.dir.session, [&](KlokkState& k) { k.currentJobID = QStringLiteral("B"); });
    // Showing again overwrites the job box, so "typed" gives way to "B", and moves the grid to
    // that job's first note.
    notes.show();
    QCOMPARE(notes.JobText->text(), QStringLiteral("B"));
    QCOMPARE(notes.NotesGrid->currentRow(), 1);
    // The window stayed loaded, so the half-typed note is still there.
    QCOMPARE(notes.NoteText->text(), QStringLiteral("half a note"));
}

void TestNotes::editInGrid()
{
    LocalDatabase local;
    local.addNote(QStringLiteral("A"), QStringLiteral("2026.01.05 - first"));
    local.addNote(QStringLiteral("B"), QStringLiteral("2026.01.06 - second"));
    ChangeKlokkState(local.dir.session, [&](KlokkState& k) { k.currentJobID = QStringLiteral("A"); });
    Notes notes(local.dir.session);
    notes.show();

    // Row 1 is not the current job's note, so this also shows that any listed note can be edited,
    // whatever job is current.
    QLineEdit* editor = editCell(notes.NotesGrid, 1, 1);
    QVERIFY(editor);
    // Typing replaces the selection; without it the old text could remain beside the new one.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("2026.01.06 - second, changed"));
    QTest::keyClick(editor, Qt::Key_Return);

    // value(1) gives an empty pair when there is no such row, so the polling cannot run out of
    // range.
    QVERIFY(waitFor(
        [&] { return local.notes().value(1).second == QStringLiteral("2026.01.06 - second, changed"); }));
    const QList<Note> expected = {
        Note(QStringLiteral("A"), QStringLiteral("2026.01.05 - first")),
        Note(QStringLiteral("B"), QStringLiteral("2026.01.06 - second, changed")),
    };
    QCOMPARE(local.notes(), expected);
    QCOMPARE(notes.NotesGrid->cellText(1, 1), expected.at(1).second);
}

void TestNotes::deleteInGrid()
{
    LocalDatabase local;
    local.addNote(QStringLiteral("A"), QStringLiteral("keep"));
    local.addNote(QStringLiteral("B"), QStringLiteral("drop"));
    ChangeKlokkState(local.dir.session, [&](KlokkState& k) { k.currentJobID = QStringLiteral("B"); });
    Notes notes(local.dir.session);
    notes.show();

    QTableView* view = viewOf(notes.NotesGrid);
    QVERIFY(view);
    view->setFocus();
    // The whole row is selected, not just a cell, so that Delete removes the note.
    view->selectRow(1);
    QTest::keyClick(view, Qt::Key_Delete);

    QVERIFY(waitFor([&] { return local.notes().size() == 1; }));
    QCOMPARE(local.notes(), QList<Note>{Note(QStringLiteral("A"), QStringLiteral("keep"))});
    QCOMPARE(gridRows(notes.NotesGrid), 1);
}

void TestNotes::addInGrid()
{
    LocalDatabase local;
    local.addNote(QStringLiteral("A"), QStringLiteral("first"));
    Notes notes(local.dir.session);
    notes.show();

    // The line after the last note takes a new one.
    QLineEdit* editor = editCell(notes.NotesGrid, 1, 0);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("TYPED"));
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(waitFor([&] { return local.notes().size() == 2; }));
    // Leaving the cell with Return stores the new row at once, with the job alone; its note reads
    // back as empty.
    QCOMPARE(local.notes().at(1), Note(QStringLiteral("TYPED"), QString()));
    QCOMPARE(gridRows(notes.NotesGrid), 2);

    // Row 1 has become a stored note by now, so this edit updates it instead of adding a third.
    editor = editCell(notes.NotesGrid, 1, 1);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("typed in the grid"));
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(waitFor([&] { return local.notes().at(1).second == QStringLiteral("typed in the grid"); }));
    // Text entered in the grid is stored as typed, without the date that the Save button puts in
    // front.
    QCOMPARE(local.notes().at(1), Note(QStringLiteral("TYPED"), QStringLiteral("typed in the grid")));
    QVERIFY(local.platform().messages.isEmpty());
}

void TestNotes::refusedGridEdit()
{
    LocalDatabase local;
    local.addNote(QStringLiteral("A"), QStringLiteral("as it was"));
    // The trigger aborts each UPDATE of the table, so the edit fails in the database while reading
    // the notes still works.
    QVERIFY(LocalDb->execute(QStringLiteral("CREATE TRIGGER \"Frozen\" BEFORE UPDATE ON \"NotesList\" "
                                            "BEGIN SELECT RAISE(ABORT, 'notes are frozen'); END")));
    Notes notes(local.dir.session);
    notes.show();

    QLineEdit* editor = editCell(notes.NotesGrid, 0, 1);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("changed"));
    QTest::keyClick(editor, Qt::Key_Return);

    QVERIFY(waitFor([&] { return !local.platform().messages.isEmpty(); }));
    // The user is told the database's own reason, the text given to RAISE.
    QVERIFY(local.platform().messages.at(0).contains(QStringLiteral("frozen")));
    QCOMPARE(local.notes(), QList<Note>{Note(QStringLiteral("A"), QStringLiteral("as it was"))});
    // After the refusal the cell shows the stored text again and not the rejected one.
    QCOMPARE(notes.NotesGrid->cellText(0, 1), QStringLiteral("as it was"));
}

void TestNotes::failedSaveKeepsText_data()
{
    QTest::addColumn<QString>("sabotage");
    // The test appends the path and a closing quote to this, so each entry ends with an opening
    // quote.
    QTest::addColumn<QString>("told"); // the message, after the file's name
    QTest::newRow("table dropped") << QStringLiteral("DROP TABLE \"NotesList\"")
                                   << QStringLiteral(
                                          "The table \"NotesList\" is missing from the local database \"");
    QTest::newRow("table renamed") << QStringLiteral("ALTER TABLE \"NotesList\" RENAME TO \"OldNotes\"")
                                   << QStringLiteral(
                                          "The table \"NotesList\" is missing from the local database \"");
    // Here the table exists and only the insert is refused, so the message must not call the table
    // missing.
    QTest::newRow("value refused") << QStringLiteral(
                                          "CREATE TRIGGER \"NoNotes\" BEFORE INSERT ON \"NotesList\" "
                                          "BEGIN SELECT RAISE(ABORT, 'notes are closed'); END")
                                   << QStringLiteral("The table \"NotesList\" of the local database \"");
}

void TestNotes::failedSaveKeepsText()
{
    QFETCH(QString, sabotage);
    QFETCH(QString, told);

    LocalDatabase local;
    local.addNote(QStringLiteral("A"), QStringLiteral("kept"));
    ChangeKlokkState(local.dir.session, [&](KlokkState& k) { k.currentJobID = QStringLiteral("A"); });
    Notes notes(local.dir.session);
    notes.show();
    QCOMPARE(gridRows(notes.NotesGrid), 1);

    QString error;
    // Done after showing, so the window already has its list open when the table changes
    // underneath it.
    QVERIFY2(LocalDb->execute(sabotage, {}, &error), qPrintable(error));
    typeOver(notes.NoteText, QStringLiteral("must not be lost"));
    click(notes.SaveButton);

    QCOMPARE(local.platform().messages.size(), 1);
    const QString message = local.platform().messages.at(0);
    QVERIFY2(message.contains(told + QDir::toNativeSeparators(FormDbPath) + QLatin1Char('"')),
             qPrintable(message));
    // The raw SQL error must not reach the user.
    QVERIFY2(!message.contains(QStringLiteral("syntax error")), qPrintable(message));
    QCOMPARE(notes.NoteText->text(), QStringLiteral("must not be lost"));
    QCOMPARE(gridRows(notes.NotesGrid), 1); // no half-added row is left in the list
    // Counts the old note wherever it now is: in "OldNotes" after the rename, otherwise in
    // "NotesList". After the drop neither query opens and the count is skipped.
    auto rows = LocalDb->openQuery(QStringLiteral("SELECT count(*) AS n FROM \"OldNotes\""));
    if (!rows)
        rows = LocalDb->openQuery(QStringLiteral("SELECT count(*) AS n FROM \"NotesList\""));
    if (rows)
        QCOMPARE(rows->value(QStringLiteral("n")).value_or(QVariant()).toInt(), 1);

    // Once the table is back in order the same note is stored.
    LocalDb->execute(QStringLiteral("DROP TRIGGER IF EXISTS \"NoNotes\""));
    LocalDb->execute(QStringLiteral("DROP TABLE IF EXISTS \"OldNotes\""));
    // True after the drop and after the rename. The new table starts empty, which is why the last
    // check looks for the saved note and not for a number of rows.
    if (!LocalDb->tableExists(QStringLiteral("NotesList")))
        QVERIFY(
            LocalDb->execute(QStringLiteral("CREATE TABLE \"NotesList\" (\"JobID\" TEXT, \"Note\" TEXT)")));
    // Makes the data control read the table afresh before the second attempt.
    notes.NotesData->data()->refresh();
    click(notes.SaveButton);
    // Still the one message from the first attempt, so the second save raised none.
    QCOMPARE(local.platform().messages.size(), 1);
    QCOMPARE(notes.NoteText->text(), QString());
    QVERIFY(local.notes().contains(Note(QStringLiteral("A"), Today + QStringLiteral(" - must not be lost"))));
}

void TestNotes::missingNotesListAtLoad()
{
    LocalDatabase local;
    // The table has to go before the window is built, so that loading is what meets the gap.
    QVERIFY(LocalDb->execute(QStringLiteral("DROP TABLE \"NotesList\"")));
    ChangeKlokkState(local.dir.session, [&](KlokkState& k) { k.currentJobID = QStringLiteral("A"); });
    Notes notes(local.dir.session);
    notes.show();
    QVERIFY(notes.visible());
    QCOMPARE(notes.JobText->text(), QStringLiteral("A"));
    // Opening stays silent and still fills in the job; the user hears of the table only on trying
    // to save.
    QVERIFY(local.platform().messages.isEmpty());

    typeOver(notes.NoteText, QStringLiteral("nowhere to go"));
    click(notes.SaveButton);
    QCOMPARE(local.platform().messages.size(), 1);
    QVERIFY2(local.platform().messages.at(0).contains(QStringLiteral("The table \"NotesList\" is missing")),
             qPrintable(local.platform().messages.at(0)));
    QCOMPARE(notes.NoteText->text(), QStringLiteral("nowhere to go"));
    // The failed save must not create the table on its own.
    QVERIFY(!LocalDb->tableExists(QStringLiteral("NotesList")));
}

void TestNotes::modalAndExit()
{
    LocalDatabase local;
    local.addNote(QStringLiteral("A"), QStringLiteral("note a"));
    ChangeKlokkState(local.dir.session, [&](KlokkState& k) { k.currentJobID = QStringLiteral("A"); });
    Notes notes(local.dir.session);

    bool wasModal = false;
    // Registered before showModal(), which returns only once the window is closed. The callback
    // therefore has to end with Exit, or the test would hang.
    whenModal([&](QWidget* modal) {
        // Kept in a flag and verified after the window has closed: a failing QVERIFY in here would
        // leave the callback before the click on Exit.
        wasModal = modal == notes.widget() && notes.isModal();
        typeOver(notes.NoteText, QStringLiteral("typed while shown"));
        click(notes.OKButton);
    });
    notes.showModal();
    QVERIFY(wasModal);
    QVERIFY(!notes.visible());
    QVERIFY(notes.isLoaded());
    // Exit does not save the text that was typed.
    QVERIFY(local.notes().size() == 1);

    // Shown again, the loaded window comes back as it was left; Alt+E is its Exit.
    bool typedKept = false;
    whenModal([&](QWidget* modal) {
        typedKept = notes.NoteText->text() == QStringLiteral("typed while shown");
        // The ampersand in the caption "&Exit" makes E the button's Alt key.
        QTest::keyClick(modal, Qt::Key_E, Qt::AltModifier);
    });
    notes.showModal();
    QVERIFY(typedKept);
    QVERIFY(!notes.visible());
}

void TestNotes::unloadStoresProperties()
{
    LocalDatabase local;
    {
        Notes notes(local.dir.session);
        notes.show();
        // The property table is open while the window is loaded, and unload() lets go of it.
        QVERIFY(notes.PropertyTable);
        // Different from the designed 1020, so finding 1110 later proves that it was stored and
        // read back.
        notes.SaveButton->setLeft(1110);
        QVERIFY(notes.unload());
        QVERIFY(!notes.PropertyTable);
    }
    // The table bears the window's name and has one record per control, found by the control's
    // name through the index.
    auto table = LocalDb->openTable(QStringLiteral("Notes"));
    QVERIFY(table);
    QVERIFY(table->setIndex(QStringLiteral("NameIndex")));
    QVERIFY(table->seek(QStringLiteral("SaveButton")));
    QVERIFY(!table->noMatch());
    QCOMPARE(table->value(QStringLiteral("Left")).value_or(QVariant()).toDouble(), 1110.0);

    // The next load brings the place back.
    Notes again(local.dir.session);
    again.load();
    QCOMPARE(again.SaveButton->left(), 1110.0);
}

// Each showing opens with the cursor in the note box, also after Exit had the focus: typed letters
// and spaces go into the note, and nothing closes the window.
void TestNotes::opensForWriting()
{
    LocalDatabase local;
    ChangeKlokkState(local.dir.session, [&](KlokkState& k) { k.currentJobID = QStringLiteral("A"); });
    Notes notes(local.dir.session);
    // The second text starts with a space, which would press Exit if that button still had the
    // focus from the click that ended the first round.
    for (const QString& typed : {QStringLiteral("first note"), QStringLiteral(" and more")}) {
        bool inNoteBox = false;
        bool stayed = false;
        whenModal([&](QWidget* modal) {
            // The widget that gets the keys once the window is active.
            QWidget* keys = modal->focusWidget();
            inNoteBox = keys && keys == notes.NoteText->widget();
            QTest::keyClicks(keys, typed);
            // Noted before the click on Exit, since that hides the window anyway.
            stayed = notes.visible();
            click(notes.OKButton);
        });
        notes.showModal();
        QVERIFY(inNoteBox);
        QVERIFY(stayed);
    }
    // The second text follows the first, so reopening neither clears the box nor selects its
    // content for overwriting.
    QCOMPARE(notes.NoteText->text(), QStringLiteral("first note and more"));
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestNotes)
#include "test_notes.moc"
