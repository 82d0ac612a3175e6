/*
 * Drives the main window and the exit question with synthetic clicks, keys and wheel events, then
 * checks both what is shown and what is stored. Each test builds its own KlokkFixture, and most
 * klokk in on a job or two first so that there are records to disturb. Dialogs that block their
 * caller are answered by callbacks given to ModalAnswers, which must therefore exist before the
 * call that opens the dialog. Time is read from the fixture's clock, which tests move by hand to
 * get exact expected moments. Results come from the session's klokk state, from
 * KlokkFixture::Records(), or from the record file reopened after the window has unloaded.
 */
#include "klokkfixture.h"

#include "formprops/editmode.h"
#include "formprops/formproperties.h"
#include "formprops/genedit.h"
#include "klokk/ioquery.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datetimetext.h"
#include "toolkit/dbgrid.h"
#include "toolkit/label.h"
#include "toolkit/textbox.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

// The main window and the exit question used as a person uses them: the wheel, message boxes that
// appear while another program is active, typing, long texts.
class TestWindowUse : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds tests through these private slots. A slot ending in _data fills a table first,
    // and the slot of the same name without the ending then runs once for each row.
    void wheelOverClosedListDoesNothing_data();
    void wheelOverClosedListDoesNothing();
    void messageBoxWithoutActiveWindowKeepsProgram();
    void searchBoxKeepsPunctuation_data();
    void searchBoxKeepsPunctuation();
    void exitQuestionShowsWholeTime_data();
    void exitQuestionShowsWholeTime();
    void exitQuestionTakesTimeWithoutSeconds();
    void exitQuestionJobOnOneLine();
    void exitQuestionFirstOkAfterRemain_data();
    void exitQuestionFirstOkAfterRemain();
    void longJobShowsItsStartInLists();
    void gridShowsItsLastRow_data();
    void gridShowsItsLastRow();
    void klokkOutAfterGridChangeKeepsClosedRecord_data();
    void klokkOutAfterGridChangeKeepsClosedRecord();
    void tabLeavesGrids();
    void gridEditsOnlyWhenAsked_data();
    void gridEditsOnlyWhenAsked();
    void windowOverEditModeTakesClicks_data();
    void windowOverEditModeTakesClicks();

private:
    static void Wheel(QWidget* widget, int notches);
};

// One wheel event per notch with the pointer at the combo box's centre. The text part under the
// pointer passes a wheel on to its box; an event sent here is not passed on, so it goes to the box.
void TestWindowUse::Wheel(QWidget* box, int notches)
{
    const QPoint centre = box->rect().center();
    // The sign of notches gives the direction and its size the number of events: -3 sends three
    // events of -120 each.
    for (int i = 0; i < std::abs(notches); ++i) {
        // Qt counts wheel angles in eighths of a degree, so 120 is 15 degrees, one step of an
        // ordinary mouse wheel.
        QWheelEvent wheel(QPointF(centre), QPointF(box->mapToGlobal(centre)), QPoint(),
                          QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent() delivers before it returns, so the event may live on the stack.
        QApplication::sendEvent(box, &wheel);
    }
}

// Two lists, three wheel movements and two focus states give twelve rows.
void TestWindowUse::wheelOverClosedListDoesNothing_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("notches");
    QTest::addColumn<bool>("focused"); // the list was clicked into first
    for (const char* list : {"PersonalCombo", "MRUCombo"}) {
        // A list standing on its first or last entry could not move one way even if it obeyed the
        // wheel, so both directions are tried.
        for (int notches : {-1, 1, -3}) {
            for (bool focused : {false, true}) {
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 notches%3")
                                             .arg(QLatin1String(list))
                                             .arg(notches)
                                             .arg(focused ? QStringLiteral(", focused") : QString())))
                    << QString::fromLatin1(list) << notches << focused;
            }
        }
    }
}

// Turning the wheel over a closed list must leave its text, the number of records, the current job
// and the klokked-in state as they were.
void TestWindowUse::wheelOverClosedListDoesNothing()
{
    QFETCH(QString, list);
    QFETCH(int, notches);
    QFETCH(bool, focused);
    KlokkSetup setup;
    // A job is set up as "number|name" and appears in the program as "number : name".
    setup.personalJobs = {"1|One", "2|Two", "3|Three"};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    for (const char* job : {"1 : One", "2 : Two", "3 : Three"})
        f.win->KlokkIn(QString::fromLatin1(job), false);
    // The first pass runs while klokked in, the second after a click on the button has klokked
    // out. The order matters, because the jobs above leave the program klokked in.
    for (bool in : {true, false}) {
        if (!in)
            Click(f.win->InOutButton->widget());
        QCOMPARE(f.dir.session.klokkState().klokkedIn, in);
        auto* combo = f.win->findAs<tk::ComboBox>(list);
        QVERIFY(combo);
        QWidget* box = combo->widget();
        if (focused)
            Click(qobject_cast<QComboBox*>(box)->lineEdit());
        // Taken after the click into the list and right before the wheel, so that a change made by
        // the click is not blamed on the wheel.
        const int records = int(KlokkFixture::Records().size());
        const QString text = combo->text();
        const QString job = f.dir.session.klokkState().currentJob;
        Wheel(box, notches);
        // Lets the event loop run for a moment, so that work the wheel only queued would also show
        // in the comparisons.
        QTest::qWait(20);
        QCOMPARE(combo->text(), text);
        QCOMPARE(int(KlokkFixture::Records().size()), records);
        QCOMPARE(f.dir.session.klokkState().currentJob, job);
        QCOMPARE(f.dir.session.klokkState().klokkedIn, in);
    }
}

// A message box raised while no window of the program is active must get the main window as its
// parent, and closing it must not end the event loop.
void TestWindowUse::messageBoxWithoutActiveWindowKeepsProgram()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    // The box's parent and its effect on the event loop are what is tested, so a real QMessageBox
    // has to appear.
    f.platform().realBoxes = true;
    auto* view = qobject_cast<QTableView*>(f.win->KlokkGrid->widget());
    QVERIFY(view);

    // The callbacks below write these by reference, and they are checked after exec() has
    // returned.
    QWidget* boxParent = nullptr;
    bool answered = false;
    bool done = false;
    ModalAnswers answers({[&](QWidget* box) {
        boxParent = box->parentWidget();
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            answered = true;
            Click(message->button(QMessageBox::Ok));
        }
    }});
    // Within the program's own event loop, as the user meets it: a typed time that does not read is
    // refused after another program's window became the active one.
    QTimer::singleShot(0, qApp, [&] {
        // Column 2 holds the klokk-out time. The only record is still open, so this cell has no
        // time yet and must have none at the end.
        const QModelIndex cell = view->model()->index(0, 2);
        Click(view->viewport());
        view->setCurrentIndex(cell);
        view->edit(cell);
        // If no editor opened, focus is still on the grid and nothing is typed; no box then
        // appears and the check on answered fails.
        QWidget* editor = QApplication::focusWidget();
        if (editor && editor != view)
            QTest::keyClicks(editor, QStringLiteral("garbage"));
        // Another program's window becomes the active one: the cell's text is taken as it stands.
        QApplication::setActiveWindow(nullptr);
        // Started only once the focus change has been handled. Half a second leaves room for a box
        // that comes late, and the unusual exit code 7 tells this planned end from an ordinary
        // quit, which returns 0.
        QTimer::singleShot(500, qApp, [&] {
            done = true;
            QCoreApplication::exit(7);
        });
    });
    // Blocks until something ends the loop. If that was the closing of the box and not the timer,
    // done is still false.
    const int code = QApplication::exec();
    QVERIFY(answered);
    QVERIFY2(done, "closing the message box ended the program");
    QCOMPARE(code, 7);
    QCOMPARE(boxParent, f.win->widget());
    QVERIFY(f.platform().messages.size() == 1);
    // The program is whole: the record is as it was and the window closes with its full sequence.
    QVERIFY(f.win->isLoaded());
    QVERIFY(!KlokkFixture::Records().constFirst().out.isValid());
    QVERIFY(LocalDb && RecordDb);
}

// In each row both texts are the same: no typed character may be dropped, replaced or taken as a
// command.
void TestWindowUse::searchBoxKeepsPunctuation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("apostrophe, brackets, tilde") << "O'Neil [x] ~a"
                                                 << "O'Neil [x] ~a";
    QTest::newRow("backquote and braces") << "a`b {c} \"d\""
                                          << "a`b {c} \"d\"";
    QTest::newRow("Danish letters") << "æ ø å"
                                    << "æ ø å";
    QTest::newRow("Danish capitals") << "Æ Ø Å"
                                     << "Æ Ø Å";
    QTest::newRow("signs and digits") << "12:30 #4+5% ;=,."
                                      << "12:30 #4+5% ;=,.";
}

void TestWindowUse::searchBoxKeepsPunctuation()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    KlokkFixture f;
    QVERIFY(f.ok);
    Click(f.win->TextUtil->widget());
    // Focus may arrive a little after the click, so the test waits for it before typing.
    QVERIFY(waitFor([&] { return f.win->TextUtil->hasFocus(); }));
    QTest::keyClicks(f.win->TextUtil->widget(), typed);
    QCOMPARE(f.win->TextUtil->text(), shown);
}

void TestWindowUse::exitQuestionShowsWholeTime_data()
{
    QTest::addColumn<double>("storedWidth"); // Texts(0)'s width in the window's table; 0: designed
    QTest::newRow("designed") << 0.0;
    QTest::newRow("stored narrow") << 900.0;
    QTest::newRow("stored as designed") << 1590.0;
}

// The proposed klokk-out time must be readable in full at the designed width and also when the
// window's table holds another width for the box.
void TestWindowUse::exitQuestionShowsWholeTime()
{
    QFETCH(double, storedWidth);
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    if (storedWidth > 0) {
        // This first question is loaded only to have its properties saved, which gives the table a
        // Texts(0) row for the UPDATE to change. The question under test is created afterwards and
        // so loads with the changed width.
        IOQuery first(*f.win, f.win->Records());
        first.load();
        SaveFormProperties(first, first.PropertyTable, f.dir.session.tipsShown());
        QVERIFY(LocalDb->execute(QStringLiteral("UPDATE \"IOQuery\" SET \"Width\" = ? WHERE \"Name\" = ?"),
                                 {storedWidth, QStringLiteral("Texts(0)")}));
    }
    IOQuery question(*f.win, f.win->Records());
    question.load();
    QLineEdit* box = question.Texts[0]->lineEdit();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("2 Mar 2026 09:00:00"));
    question.show();
    // Sizes are read only once the window is on screen, when layout and fonts have settled.
    QVERIFY(QTest::qWaitForWindowExposed(question.widget()));
    // The whole text fits inside the box's frame and margins...
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    // The frame counts on both sides and 4 pixels are kept for the inner margins. With a frame of
    // 1, a text 120 pixels wide needs a box of at least 126.
    QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) + 2 * frame + 4 <= box->width(),
             qPrintable(QString::number(box->width())));
    // ...the box lies within the window, and the OK button is not covered.
    const QRect boxRect = box->geometry();
    // geometry() is relative to the parent widget, so these comparisons hold only while the box
    // and the button lie directly on the question's own widget.
    QVERIFY(question.widget()->rect().contains(boxRect));
    QWidget* ok = question.Commands[0]->widget();
    QVERIFY(!boxRect.intersects(ok->geometry()));
    QVERIFY(question.widget()->rect().contains(ok->geometry()));
    question.hide();
}

// A klokk-out time typed without seconds must be accepted without a message and stored with the
// seconds at zero.
void TestWindowUse::exitQuestionTakesTimeWithoutSeconds()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    // Klokked in at 09:00 with the clock now at 12:00, the typed 11:00 differs from both, so
    // finding it in the record proves that it came from the box.
    f.platform().clock = QDateTime(QDate(2026, 3, 2), QTime(12, 0, 0));
    ModalAnswers answers({[&](QWidget* dialog) {
        auto* box = dialog->findChild<QLineEdit*>();
        Click(box);
        // Ctrl+A selects the proposed time, so that the typing replaces it instead of adding to
        // it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("2 Mar 2026 11:00"));
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("OK"))
                Click(button);
        }
    }});
    // Unloading the window opens the exit question and returns after it has been answered; true
    // means that the window really closed.
    QVERIFY(f.win->unload());
    QCOMPARE(answers.answered(), 1);
    QVERIFY2(f.platform().messages.isEmpty(), qPrintable(f.platform().messages.join(QLatin1Char('\n'))));
    // The window has unloaded, so the result is read straight from the record file.
    auto records = db::Database::open(f.dir.file(QStringLiteral("TESTER.mdb")), db::OpenMode::Exclusive);
    QVERIFY(records);
    auto rows = records->openQuery(QStringLiteral("SELECT \"KlokkOutTime\" FROM \"Klokk\""));
    QVERIFY(rows && rows->moveFirst());
    QCOMPARE(MomentOf(rows->value(QStringLiteral("KlokkOutTime")).value_or(QVariant())),
             QDateTime(QDate(2026, 3, 2), QTime(11, 0, 0)));
}

void TestWindowUse::exitQuestionFirstOkAfterRemain_data()
{
    // With 0 the clock stands still between the two questions, the case where both would propose
    // the very same moment.
    QTest::addColumn<int>("seconds"); // from the question answered "Remain klokked in" to the exit
    QTest::newRow("the same second") << 0;
    QTest::newRow("half a minute later") << 30;
}

// After "Remain klokked in", the next question proposes the klokk-out again: one OK klokks out,
// however soon it comes.
void TestWindowUse::exitQuestionFirstOkAfterRemain()
{
    QFETCH(int, seconds);
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    // Looks through QAbstractButton, the common base of radio and push buttons, so that one helper
    // serves both the choice and OK.
    const auto clickNamed = [](QWidget* dialog, const QString& text) {
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text() == text)
                Click(button);
        }
    };
    {
        // The inner block destroys this question and its ModalAnswers before the next pair is set
        // up, so the second dialog is answered by the second callback alone.
        IOQuery question(*f.win, f.win->Records());
        ModalAnswers answers(
            {[&](QWidget* dialog) { clickNamed(dialog, QStringLiteral("Remain klokked in")); }});
        question.load();
        question.showModal();
        QCOMPARE(answers.answered(), 1);
    }
    // Remaining klokked in must have left the record open, otherwise the check at the end would
    // prove nothing.
    QVERIFY(KlokkFixture::Records().constFirst().out.isValid() == false);
    f.platform().clock = f.platform().clock.addSecs(seconds);
    int oks = 0;
    // A second OK is given only so that the question closes when the first did nothing.
    ModalAnswers answers({[&](QWidget* dialog) {
        clickNamed(dialog, QStringLiteral("OK"));
        ++oks;
        // Gives the first OK time to close the dialog. One that is still visible afterwards did
        // not take it, and oks then becomes 2.
        QTest::qWait(50);
        if (dialog->isVisible()) {
            clickNamed(dialog, QStringLiteral("OK"));
            ++oks;
        }
    }});
    QVERIFY(f.win->unload());
    QCOMPARE(oks, 1);
    auto records = db::Database::open(f.dir.file(QStringLiteral("TESTER.mdb")), db::OpenMode::Exclusive);
    QVERIFY(records);
    auto rows = records->openQuery(QStringLiteral("SELECT \"KlokkOutTime\" FROM \"Klokk\""));
    QVERIFY(rows && rows->moveFirst());
    // The stored time is that of the moved clock, not the one the first question had proposed.
    QCOMPARE(MomentOf(rows->value(QStringLiteral("KlokkOutTime")).value_or(QVariant())), f.platform().clock);
}

// The question's label must show a job that is far too long on a single line, shortened at its
// end, while its caption keeps the whole text.
void TestWindowUse::exitQuestionJobOnOneLine()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    // The 17 characters repeated 12 times make 204; trimming the last space leaves 203, and the
    // number in front brings the job to 210.
    const QString job =
        QStringLiteral("4711 : ") + QString(QStringLiteral("Long description ")).repeated(12).trimmed();
    f.win->KlokkIn(job, false);
    IOQuery question(*f.win, f.win->Records());
    question.load();
    question.show();
    QVERIFY(QTest::qWaitForWindowExposed(question.widget()));
    tk::Label& label = *question.Labels[0];
    auto* shown = qobject_cast<QLabel*>(label.widget());
    QVERIFY(shown);
    QCOMPARE(label.caption(), job);
    // One line, cut at its end: the start of the job shows, an ellipsis says there is more.
    const QString text = label.shownText();
    QVERIFY2(text.endsWith(QChar(0x2026)), qPrintable(text));
    QVERIFY(text.startsWith(QStringLiteral("4711 : Long")));
    QVERIFY(!text.contains(QLatin1Char('\n')));
    // Measured with the label's own font against the area inside its frame, so the shortened text
    // must really fit and not merely end in an ellipsis.
    QVERIFY(shown->fontMetrics().horizontalAdvance(text) <= shown->contentsRect().width());
    QVERIFY(!shown->wordWrap());
    question.hide();
}

// Both lists must show the beginning of a job whose text is wider than their box.
void TestWindowUse::longJobShowsItsStartInLists()
{
    KlokkSetup setup;
    const QString name = QString(QStringLiteral("Long description ")).repeated(12).trimmed();
    setup.personalJobs = {QStringLiteral("4711|") + name, QStringLiteral("1|One")};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    // The entry picked in the personal list (its click), which klokks in on it.
    f.win->PersonalCombo->setListIndex(1);
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    QCOMPARE(f.dir.session.klokkState().currentJob, QStringLiteral("4711 : ") + name);
    for (tk::ComboBox* list : {f.win->PersonalCombo, f.win->MRUCombo}) {
        QLineEdit* line = qobject_cast<QComboBox*>(list->widget())->lineEdit();
        QCOMPARE(line->text(), f.dir.session.klokkState().currentJob);
        // Guards the next check: if the text fitted, the cursor position would say nothing about
        // which part is visible.
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) > line->width());
        // A line edit scrolls to keep its cursor in view, so a cursor at 0 means that the start of
        // the text is showing.
        QVERIFY2(line->cursorPosition() == 0, qPrintable(list->name()));
    }
}

void TestWindowUse::gridShowsItsLastRow_data()
{
    QTest::addColumn<int>("records");
    for (int records : {5, 9, 10, 12, 30})
        QTest::newRow(qPrintable(QStringLiteral("%1 records").arg(records))) << records;
}

// However many records there are, the newest must be fully visible in the grid without scrolling
// by hand.
void TestWindowUse::gridShowsItsLastRow()
{
    QFETCH(int, records);
    KlokkFixture f;
    QVERIFY(f.ok);
    // Each klokk-in comes a minute after the one before and adds one record, so the last row
    // belongs to the job with the highest number.
    for (int i = 1; i <= records; ++i) {
        f.platform().clock = f.platform().clock.addSecs(60);
        f.win->KlokkIn(QStringLiteral("%1 : Job %1").arg(i), false);
    }
    auto* view = qobject_cast<QTableView*>(f.win->KlokkGrid->widget());
    QVERIFY(view);
    // Gives the grid time to finish its layout and scrolling before positions are read.
    QTest::qWait(50);
    const int last = view->model()->rowCount() - 1;
    QCOMPARE(last + 1, records);
    // The newest record's row is wholly inside the part of the grid that shows rows, and no
    // horizontal scroll bar covers it.
    const QRect row = view->visualRect(view->model()->index(last, 0));
    QVERIFY(row.isValid());
    // The viewport leaves out headers and scroll bars, and contains() wants the whole rectangle,
    // so a row cut in half fails.
    QVERIFY(view->viewport()->rect().contains(row));
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    // Columns really wider than the grid still get their scroll bar.
    f.win->KlokkGrid->setColumnWidth(3, 4000);
    QVERIFY(waitFor([&] { return view->horizontalScrollBar()->isVisible(); }));
}

void TestWindowUse::klokkOutAfterGridChangeKeepsClosedRecord_data()
{
    QTest::addColumn<bool>("deleteOpenRow"); // otherwise a klokk-out time is typed into it
    QTest::newRow("open record deleted") << true;
    QTest::newRow("klokk-out typed into the open record") << false;
}

// The user closes or removes the open record in the grid, then presses Klokk OUT: no record that is
// already closed gets a new klokk-out time.
void TestWindowUse::klokkOutAfterGridChangeKeepsClosedRecord()
{
    QFETCH(bool, deleteOpenRow);
    KlokkFixture f;
    QVERIFY(f.ok);
    // In seconds from start, the first record runs from 0 to 600 and the second opens at 600. The
    // typed klokk-out is 900 and the button is pressed at 1200, so a closed record that was
    // written again would show 1200.
    const QDateTime start = f.platform().clock;
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    f.platform().clock = start.addSecs(600);
    f.win->KlokkIn(QStringLiteral("2 : Two"), false);
    f.platform().clock = start.addSecs(1200);
    QCOMPARE(KlokkFixture::Records().size(), 2);
    auto* view = qobject_cast<QTableView*>(f.win->KlokkGrid->widget());
    QVERIFY(view);
    const QDateTime typedOut = start.addSecs(900);
    if (deleteOpenRow) {
        // The row's small box at its left selects the row; Delete removes it.
        QHeaderView* rows = view->verticalHeader();
        // Row 1 is the second record, the open one. The point is the middle of its section, in the
        // header viewport's own coordinates.
        QTest::mouseClick(
            rows->viewport(), Qt::LeftButton, {},
            QPoint(rows->width() / 2, rows->sectionViewportPosition(1) + rows->sectionSize(1) / 2));
        QTest::keyClick(view, Qt::Key_Delete);
        // Deleting may finish after the key press has returned, so the count is polled.
        QTRY_COMPARE(KlokkFixture::Records().size(), 1);
    } else {
        const QRect cell = view->visualRect(view->model()->index(1, 2));
        // A single click selects the cell before the double click opens its editor.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        // Focus leaving the grid itself shows that the cell's editor is open and will take the
        // keys.
        QTRY_VERIFY(QApplication::focusWidget() != view);
        QTest::keyClicks(QApplication::focusWidget(), tk::formatDateTime(typedOut));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(KlokkFixture::Records().value(1).out, typedOut);
    }
    // The session still counts as klokked in although no open record is left. This mismatch is
    // what the button has to cope with.
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    Click(qobject_cast<QPushButton*>(f.win->InOutButton->widget()));
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
    const QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), deleteOpenRow ? 1 : 2);
    // The first record keeps the time at which the second klokk-in closed it.
    QCOMPARE(records.at(0).out, start.addSecs(600));
    if (!deleteOpenRow)
        QCOMPARE(records.at(1).out, typedOut);
    QVERIFY(f.platform().messages.isEmpty());
}

// Tab and Shift+Tab walk the window's controls in their order, through the record grid and the board
// and out of them again; the arrows move between a grid's cells.
void TestWindowUse::tabLeavesGrids()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    // Keys below go to the focus widget, which exists only while a window of the program is
    // active.
    QVERIFY(f.active);
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    f.platform().clock = f.platform().clock.addSecs(60);
    f.win->KlokkIn(QStringLiteral("2 : Two"), false);
    auto* view = qobject_cast<QAbstractItemView*>(f.win->KlokkGrid->widget());
    QVERIFY(view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    QVERIFY(f.win->KlokkGrid->hasFocus());
    // The right arrow moves from column 0 to column 1 and stays in the grid, unlike Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QVERIFY(f.win->KlokkGrid->hasFocus());
    QCOMPARE(view->currentIndex().column(), 1);
    // Focus often sits in an inner widget, such as the line edit of a list, so the search climbs
    // the parents until one belongs to a control.
    const auto focusName = [] {
        QWidget* w = QApplication::focusWidget();
        for (; w; w = w->parentWidget()) {
            if (const tk::Control* c = tk::Control::ofWidget(w))
                return c->name();
        }
        return QStringLiteral("nothing");
    };
    QStringList forward;
    // The start is a cell in the middle of the record grid, so the first Tab must already leave it
    // and not step to the next cell.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << focusName();
    }
    QCOMPARE(forward, QStringList({"MRUCombo", "SummaryButton", "UserGrid", "PersonalCombo", "AdmButton",
                                   "NotesButton", "TextUtil"}));
    QStringList backward;
    // One step more than forward: going back from TextUtil passes the starting grid and ends on
    // the button before it, so Shift+Tab is shown to enter and leave that grid too.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        backward << focusName();
    }
    QCOMPARE(backward, QStringList({"NotesButton", "AdmButton", "PersonalCombo", "UserGrid", "SummaryButton",
                                    "MRUCombo", "KlokkGrid", "InOutButton"}));
    // Passing through the lists klokked in on nothing.
    QCOMPARE(f.dir.session.klokkState().currentJob, QStringLiteral("2 : Two"));
    QCOMPARE(KlokkFixture::Records().size(), 2);
}

void TestWindowUse::gridEditsOnlyWhenAsked_data()
{
    QTest::addColumn<int>("key"); // pressed before typing; 0: none
    QTest::addColumn<bool>("edits");
    QTest::newRow("typing alone") << 0 << false;
    QTest::newRow("F2") << int(Qt::Key_F2) << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
}

// Letters typed on a record's cell change it only after F2 or Enter opened its editor.
void TestWindowUse::gridEditsOnlyWhenAsked()
{
    QFETCH(int, key);
    QFETCH(bool, edits);
    KlokkFixture f;
    QVERIFY(f.ok);
    QVERIFY(f.active);
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    auto* view = qobject_cast<QTableView*>(f.win->KlokkGrid->widget());
    QVERIFY(view);
    // Column 3 holds the job's description, here "One".
    const QModelIndex description = view->model()->index(0, 3);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(description).center());
    QCOMPARE(view->currentIndex(), description);
    if (key != 0)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // These go to the editor if the key opened one, otherwise to the grid. An opened editor must
    // have its old text selected, since the result expected is "Xy" and not "OneXy".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Xy"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(50);
    QCOMPARE(description.data().toString(), edits ? QStringLiteral("Xy") : QStringLiteral("One"));
    QVERIFY(f.win->KlokkGrid->hasFocus());
}

// Supplies main() with a QApplication. The slots defined further down run as well, because Qt goes
// by the declarations in the class.
QTEST_MAIN(TestWindowUse)
#include "test_windowuse.moc"

void TestWindowUse::windowOverEditModeTakesClicks_data()
{
    QTest::addColumn<bool>("exitQuestion"); // false: the summary through its access key
    QTest::newRow("summary") << false;
    QTest::newRow("exit question") << true;
}

// In edit mode the main window grabs the mouse and would receive clicks meant for other windows. A
// window opened over it must get the mouse for itself, and no grab may be left once it closes.
void TestWindowUse::windowOverEditModeTakesClicks()
{
    QFETCH(bool, exitQuestion);
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    QTest::keyClick(f.win->widget(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(InEditMode(*f.win));
    // Without this grab at the start the rest of the test would pass for no reason.
    QVERIFY(QWidget::mouseGrabber() == f.win->widget());

    bool pressed = false;
    bool mouseFree = false;
    bool editorOpened = false;
    // A layout editor opened instead (the click reached the window below) is closed unanswered.
    QTimer editorCloser;
    // The timer also fires inside a dialog's own event loop, so an editor opened by mistake is
    // closed within about 50 ms and cannot hang the test.
    editorCloser.setInterval(50);
    QObject::connect(&editorCloser, &QTimer::timeout, [&] {
        if (auto* editor = dynamic_cast<GenEdit*>(tk::Form::ofWidget(QApplication::activeModalWidget()))) {
            editorOpened = true;
            editor->hide();
        }
    });
    editorCloser.start();
    ModalAnswers answers({[&](QWidget* dialog) {
        // Read before any click, so it shows the state that the opened window itself brought
        // about.
        mouseFree = QWidget::mouseGrabber() != f.win->widget();
        QPushButton* button = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            // text() returns the caption with its access key mark, hence the ampersand.
            if (b->text() == (exitQuestion ? QLatin1String("OK") : QLatin1String("&Daily Hours")))
                button = b;
        }
        QVERIFY(button);
        // Counts the button's own signal, so pressed becomes true only if the click really reached
        // it.
        QSignalSpy clicked(button, &QPushButton::clicked);
        Click(button);
        pressed = clicked.count() == 1;
        // The summary stays open after its button is pressed, whereas OK closes the exit question.
        if (!exitQuestion)
            dialog->close();
    }});
    if (exitQuestion) {
        QVERIFY(f.win->unload());
    } else {
        // Alt+S opens the summary. It may be answered and closed after the key press returns, so
        // both are polled.
        QTest::keyClick(f.win->widget(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(answers.answered(), 1);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }
    QVERIFY(!editorOpened);
    QVERIFY(mouseFree);
    QVERIFY(pressed);
    QCOMPARE(answers.answered(), 1);
    QVERIFY(!QWidget::mouseGrabber());
    if (!exitQuestion) {
        // The window below stays in edit mode; Ctrl+E there takes the mouse again.
        QVERIFY(InEditMode(*f.win));
        QTest::keyClick(f.win->widget(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(QWidget::mouseGrabber() == f.win->widget());
        // The check of the record below concerns only the exit question, because the summary
        // leaves the user klokked in.
        return;
    }
    // OK klokked out: the record is closed.
    auto records = db::Database::open(f.dir.file(QStringLiteral("TESTER.mdb")), db::OpenMode::Exclusive);
    QVERIFY(records);
    auto rows = records->openQuery(QStringLiteral("SELECT \"KlokkOutTime\" FROM \"Klokk\""));
    QVERIFY(rows && rows->moveFirst());
    QVERIFY(MomentOf(rows->value(QStringLiteral("KlokkOutTime")).value_or(QVariant())).isValid());
}
