/*
 * Drives the main window through its widgets: resizing, klokking in and out, editing the grid of
 * records, and closing with or without the question to a user who is still klokked in. Time and
 * messages come from the scripted platform, so a test sets the clock, acts, and then compares
 * stored times to the second. Dialogs run their own event loop, so their answers are registered
 * before the action that opens them. Unloading the main window closes the databases held in
 * globals, and several tests then open the same files again to see what was stored. The last test
 * does without the fixture and starts the program three times on one directory.
 */
#include "klokkfixture.h"
#include "scopedtimezone.h"

#include "app/mainsequence.h"
#include "company/adminform.h"
#include "company/message.h"
#include "formprops/help.h"
#include "notes/notes.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datawidget.h"
#include "toolkit/datetimetext.h"
#include "toolkit/dbgrid.h"
#include "toolkit/flexgrid.h"
#include "toolkit/form.h"
#include "toolkit/printer.h"
#include "toolkit/textbox.h"
#include "toolkit/timer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>

// The main window's life, its grid of records and the exit question, through the real windows.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void resizeLimits_data();
    void resizeLimits();
    void closingWhileOut();
    void closingWhileIn();
    void closingWithAnotherWindowOpen_data();
    void closingWithAnotherWindowOpen();
    void exitQuestion_data();
    void exitQuestion();
    void exitQuestionTimeThatDoesNotRead();
    void exitQuestionAcrossClockChange_data();
    void exitQuestionAcrossClockChange();
    void exitQuestionOkWithNoChoice();
    void exitQuestionAfterNewJob();
    void gridEditAndDelete();
    void gridRefusesNonDateEdit();
    void gridClockChanges_data();
    void gridClockChanges();
    void gridDanishForms_data();
    void gridDanishForms();
    void gridTextsKeepTheirLength_data();
    void gridTextsKeepTheirLength();
    void gridRowClickedStaysCurrent_data();
    void gridRowClickedStaysCurrent();
    void klokkOutAfterGridDelete();
    void adminButtonAppliesPollDelay();
    void notesButtonKeepsOneWindow();
    void summaryButtonShowsSummary();
    void minimisedDoublesPollInterval();
    void fullRun();

private:
    // These helpers find widgets as a user would, by caption or kind, because the dialogs reach
    // the tests as plain QWidgets.
    static QRadioButton* Option(QWidget* dialog, const QString& caption);
    static QLineEdit* TimeBox(QWidget* dialog);
    static QPushButton* OkButton(QWidget* dialog);
    static QTableView* GridView(KlokkWin& win);
    static QTableView* GridWithThreeRecords(KlokkFixture& f);
    static bool TypeIntoCell(QTableView& view, const QModelIndex& cell, const QString& text);
};

// The access key marker is removed before comparing, so callers give the caption as it is read.
// Without a match the result is nullptr.
QRadioButton* TestMainWindow::Option(QWidget* dialog, const QString& caption)
{
    for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
        if (button->text().remove(QLatin1Char('&')) == caption)
            return button;
    }
    return nullptr;
}

// Takes the first line edit found, so it fits a dialog with a single text box; a second one would
// make the result ambiguous.
QLineEdit* TestMainWindow::TimeBox(QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>();
}

// The text is compared as it stands, so a button with an access key marker in its "OK" would not
// be found.
QPushButton* TestMainWindow::OkButton(QWidget* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("OK"))
            return button;
    }
    return nullptr;
}

// The grid's widget may be the table view itself or a container around it; both are handled, and
// nullptr means that there is no view.
QTableView* TestMainWindow::GridView(KlokkWin& win)
{
    if (auto* view = qobject_cast<QTableView*>(win.KlokkGrid->widget()))
        return view;
    return win.KlokkGrid->widget()->findChild<QTableView*>();
}

// Klokks in on three jobs one after another; the grid then, or nullptr when it does not show them.
QTableView* TestMainWindow::GridWithThreeRecords(KlokkFixture& f)
{
    // A fixture that failed to start also ends in nullptr, so callers need just the one check on
    // the view.
    if (!f.ok)
        return nullptr;
    // The clock is set running before the first record is made.
    f.platform().clockRuns = true;
    f.win->KlokkIn("1 : One", false);
    f.win->KlokkIn("2 : Two", false);
    f.win->KlokkIn("3 : Three", false);
    QTableView* view = GridView(*f.win);
    // The row count is checked here, so the callers can address rows 0 to 2 without further tests.
    return view && view->model()->rowCount() == 3 ? view : nullptr;
}

// Opens the cell's editor, types over its text and presses Return; false when no editor opened.
bool TestMainWindow::TypeIntoCell(QTableView& view, const QModelIndex& cell, const QString& text)
{
    // Callers give the view the focus or click into it first. The result says that an editor
    // opened, not that the text was accepted, so what was stored has to be checked separately.
    view.setCurrentIndex(cell);
    view.edit(cell);
    QWidget* editor = QApplication::focusWidget();
    // When editing starts, the focus moves from the view to the editor. Focus still on the view,
    // or nowhere, means that the cell did not open.
    if (!editor || editor == &view)
        return false;
    // Selecting the old text makes the typed keys replace it instead of adding to it.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    return true;
}

// The rows come in pairs around a limit, 15 apart. For KlokkGrid's height, 960 below its top would
// leave 960 - 465 = 495 and the old extent stays, while 975 leaves 510 and is applied. UserGrid's
// width works alike with 210 taken off: 705 leaves 495 and is not applied, 720 leaves 510.
void TestMainWindow::resizeLimits_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("dimension");
    QTest::addColumn<double>("windowExtent");
    QTest::addColumn<double>("expected"); // -1: the grid keeps its extent

    // KlokkGrid's top is 1140 and UserGrid's 60, UserGrid's left 7380; extents are whole pixels.
    QTest::newRow("KlokkGrid at its limit") << "KlokkGrid"
                                            << "Height" << 1140.0 + 960 << -1.0;
    QTest::newRow("KlokkGrid above its limit") << "KlokkGrid"
                                               << "Height" << 1140.0 + 975 << 510.0;
    // 4335 - 1140 - 465 = 2730, well above the limit.
    QTest::newRow("KlokkGrid at design height") << "KlokkGrid"
                                                << "Height" << 4335.0 << 2730.0;
    QTest::newRow("UserGrid height at its limit") << "UserGrid"
                                                  << "Height" << 60.0 + 960 << -1.0;
    QTest::newRow("UserGrid height above its limit") << "UserGrid"
                                                     << "Height" << 60.0 + 975 << 510.0;
    QTest::newRow("UserGrid width at its limit") << "UserGrid"
                                                 << "Width" << 7380.0 + 705 << -1.0;
    QTest::newRow("UserGrid width above its limit") << "UserGrid"
                                                    << "Width" << 7380.0 + 720 << 510.0;
    // 13845 - 7380 - 210 = 6255.
    QTest::newRow("UserGrid width at design width") << "UserGrid"
                                                    << "Width" << 13845.0 << 6255.0;
}

void TestMainWindow::resizeLimits()
{
    QFETCH(QString, grid);
    QFETCH(QString, dimension);
    QFETCH(double, windowExtent);
    QFETCH(double, expected);
    KlokkFixture f;
    QVERIFY(f.ok);
    KlokkWin& win = *f.win;
    tk::Control* control = win.find(grid);
    QVERIFY(control);
    const bool height = dimension == QLatin1String("Height");

    // First a large window, so that the grid has a known extent to keep or lose.
    win.move(win.left(), win.top(), 15000, 6000);
    QVERIFY(waitFor([&] { return win.width() == 15000 && win.height() == 6000; }));
    // The window reports its new size first; the short wait lets the event loop finish the resize
    // before the grid is measured.
    QTest::qWait(20);
    const double before = height ? control->height() : control->width();
    // The starting extents are 6000 - 1140 - 465 = 4395 and 6000 - 60 - 465 = 5475 in height, and
    // 15000 - 7380 - 210 = 7410 in width. They differ from the expected values in the rows, so a
    // kept extent cannot be confused with a new one.
    QCOMPARE(before, height ? 6000 - (grid == QLatin1String("KlokkGrid") ? 1140.0 : 60.0) - 465
                            : 15000 - 7380.0 - 210);
    // Just the dimension under test changes, so the other one cannot cause a difference.
    if (height)
        win.setHeight(windowExtent);
    else
        win.setWidth(windowExtent);
    QVERIFY(waitFor([&] { return (height ? win.height() : win.width()) == windowExtent; }));
    QTest::qWait(20);
    const double after = height ? control->height() : control->width();
    // A negative expectation means that the grid must still have the extent it had in the large
    // window.
    QCOMPARE(after, expected < 0 ? before : expected);
    // The record grid's width stays as loaded.
    QCOMPARE(win.KlokkGrid->width(), 7215.0);
}

void TestMainWindow::closingWhileOut()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn("1 : One", false);
    f.win->KlokkOut();
    // An empty list of answers: no dialog is expected, and the count after closing confirms it.
    ModalAnswers answers({});
    QVERIFY(f.win->unload());
    QCOMPARE(answers.answered(), 0);
    // Both timers must be off, since a tick after this point would find the databases closed.
    QVERIFY(!f.win->RefreshTimer->enabled());
    QVERIFY(!f.win->BlinkTimer->enabled());
    // Every database is closed; the window's and the settings window's properties are stored.
    QVERIFY(!LocalDb && !RecordDb && !CompanyDb && !CompanyJobs);
    // Exclusive mode fits here because the program's own connections are gone by now.
    auto local = db::Database::open(f.dir.file("Klokk.mdb"), db::OpenMode::Exclusive);
    QVERIFY(local);
    QVERIFY(local->tableExists("KlokkWin"));
    QVERIFY(local->tableExists("AdminForm"));
    auto me = local->openQuery("SELECT \"Name\" FROM \"KlokkWin\" WHERE \"Name\" = ?", {"Me"});
    QVERIFY(me && me->recordCount() == 1);
    // One klokk-in leaves the counter at 1, as fullRun finds 2 after two. It is kept as the
    // caption of a control, in the column of the language in use, which is English here.
    auto counter =
        local->openQuery("SELECT \"CapEnglish\" FROM \"AdminForm\" WHERE \"Name\" = ?", {"Counter"});
    QVERIFY(counter && counter->moveFirst());
    QCOMPARE(counter->value("CapEnglish").value_or(QVariant()).toString(), QStringLiteral("1"));
}

void TestMainWindow::closingWhileIn()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn("1 : One", false);
    QString title;
    // "Klokk out now" closes the dialog by itself, so no OK follows.
    ModalAnswers answers({[&](QWidget* dialog) {
        title = dialog->windowTitle();
        Click(Option(dialog, "Klokk out now"));
    }});
    // The fixture's clock starts at 9:00, so an hour more gives the ten o'clock expected in the
    // record.
    f.platform().clock = f.platform().clock.addSecs(3600);
    QVERIFY(f.win->unload());
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(title, QStringLiteral("You are klokked IN!"));
    QVERIFY(!RecordDb);
    auto records = db::Database::open(f.dir.file("TESTER.mdb"), db::OpenMode::Exclusive);
    QVERIFY(records);
    auto rows = records->openQuery("SELECT \"KlokkOutTime\" FROM \"Klokk\"");
    QVERIFY(rows && rows->moveFirst());
    QCOMPARE(MomentOf(rows->value("KlokkOutTime").value_or(QVariant())),
             QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));
}

void TestMainWindow::closingWithAnotherWindowOpen_data()
{
    QTest::addColumn<QString>("window"); // the window open when the main window closes, by its table
    QTest::newRow("help") << "Help";
    QTest::newRow("summary") << "RepGen";
    QTest::newRow("notes") << "Notes";
    QTest::newRow("message") << "Message";
    QTest::newRow("status") << "Status";
}

void TestMainWindow::closingWithAnotherWindowOpen()
{
    QFETCH(QString, window);
    KlokkSetup setup;
    // The shared company state is needed for the message and status windows, and EnterpriseOn is
    // checked below to make sure that it took effect.
    setup.company = KlokkSetup::Company::Shared;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    QVERIFY(EnterpriseOn);
    constexpr double width = 7005; // a width no window has by design, so that its store shows

    // The program's own event loop runs, as in use: its end asks every window still open to close.
    QTimer::singleShot(0, [&] {
        // The help window does not block, so the main window can be closed on the next lines. The
        // other windows are modal and take the path through whenModal.
        if (window == QLatin1String("Help")) {
            ShowHelpText(*f.win, QStringLiteral("A help text"));
            HelpWindow()->setWidth(width);
            f.win->widget()->close();
            return;
        }
        // Registered before the window is opened, because the calls below do not return while it
        // is up. The main window is then closed from inside the modal loop.
        whenModal([&](QWidget* modal) {
            tk::Form* form = tk::Form::ofWidget(modal);
            // A failed check leaves just this lambda. The main window then stays open, and the
            // timer below has to end the loop.
            QVERIFY(form && form->name() == window);
            form->setWidth(width);
            f.win->widget()->close();
        });
        if (window == QLatin1String("RepGen"))
            Click(f.win->SummaryButton->widget());
        else if (window == QLatin1String("Notes"))
            Click(f.win->NotesButton->widget());
        else if (window == QLatin1String("Message"))
            f.win->MessageWindow->showModal();
        else
            f.win->SetUserStatus(UserName);
    });
    // A loop that never ends fails the test; the timer dies with it, so that it never ends a later loop.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // exit(1) makes exec return 1, which the comparison below tells apart from the 0 of a normal
    // end.
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    giveUp.start(10000);
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(!LocalDb && !RecordDb && !CompanyDb);
    QCOMPARE(f.platform().messages, QStringList{});
    auto local = db::Database::open(f.dir.file("Klokk.mdb"), db::OpenMode::Exclusive);
    QVERIFY(local);
    // The table has the window's name, and its 'Me' row holds the window's own properties. The
    // unusual width found there shows that the window was stored as it was closed, not as it was
    // first made.
    auto row =
        local->openQuery(QStringLiteral("SELECT \"Width\" FROM \"%1\" WHERE \"Name\" = 'Me'").arg(window));
    QVERIFY2(row && row->moveFirst(), qPrintable(window));
    QCOMPARE(row->value("Width").value_or(QVariant()).toDouble(), width);
}

void TestMainWindow::exitQuestion_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("typed"); // typed into the time box first, when not empty
    QTest::addColumn<bool>("stillIn");
    QTest::addColumn<QString>("expectedOut");
    QTest::addColumn<QStringList>("messages");

    // Klokked in at 9:00; the question opens at 12:00 and is answered at 12:30.
    QTest::newRow("OK at once closes at the time of opening")
        << "OK"
        << "" << false << "2026-03-02 12:00:00" << QStringList{};
    // Takes the time of the click, 12:30, where OK takes the time in the box, 12:00. The half hour
    // between them tells the two apart.
    QTest::newRow("klokk out now") << "Klokk out now"
                                   << "" << false << "2026-03-02 12:30:00" << QStringList{};
    QTest::newRow("remain klokked in") << "Remain klokked in"
                                       << "" << true << "" << QStringList{};
    // 13:15 lies after the 12:30 at which the question is answered. The time is stored all the
    // same; the message merely tells the user.
    QTest::newRow("a time in the future")
        << "OK"
        << "2026-03-02 13:15:00" << false << "2026-03-02 13:15:00"
        << QStringList{"You are klokking out in the FUTURE! (but that's ok)"};
    // 8:00 lies before the klokk-in at 9:00, and this too is stored, with a message.
    QTest::newRow("a time before klokking in")
        << "OK"
        << "2026-03-02 08:00:00" << false << "2026-03-02 08:00:00"
        << QStringList{"You are klokking out EARLIER than IN! (if I could turn back time...)"};
    // This option does not end the dialog, so the test finishes with "Remain klokked in" and the
    // record stays open despite the typed time.
    QTest::newRow("a typed time, then Klokk out at:") << "Klokk out at:"
                                                      << "2026-03-02 11:00:00" << true << "" << QStringList{};
}

void TestMainWindow::exitQuestion()
{
    QFETCH(QString, choice);
    QFETCH(QString, typed);
    QFETCH(bool, stillIn);
    QFETCH(QString, expectedOut);
    QFETCH(QStringList, messages);
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn("1 : One", false);
    f.platform().clock = QDateTime(QDate(2026, 3, 2), QTime(12, 0, 0));

    bool stayedOpen = false;
    ModalAnswers answers({[&](QWidget* dialog) {
        // The box is filled with the time at which the question opened, and the option that uses
        // it is chosen from the start. That is why OK alone closes the record at 12:00.
        QCOMPARE(TimeBox(dialog)->text(), tk::formatDateTime(QDateTime(QDate(2026, 3, 2), QTime(12, 0, 0))));
        QVERIFY(Option(dialog, "Klokk out at:")->isChecked());
        QCOMPARE(dialog->findChildren<QRadioButton*>().size(), 3);
        // The clock moves on while the dialog is open, so the time of opening and the time of the
        // answer differ.
        f.platform().clock = QDateTime(QDate(2026, 3, 2), QTime(12, 30, 0));
        if (!typed.isEmpty()) {
            QLineEdit* box = TimeBox(dialog);
            box->selectAll();
            // The row's time is typed in the program's own form, as a user would see it; the row
            // itself uses a fixed form that is easier to read.
            QTest::keyClicks(box, tk::formatDateTime(QDateTime::fromString(typed, "yyyy-MM-dd HH:mm:ss")));
            QVERIFY(Option(dialog, "Klokk out at:")->isChecked());
        }
        if (choice == QLatin1String("OK")) {
            Click(OkButton(dialog));
        } else {
            Click(Option(dialog, choice));
        }
        if (choice == QLatin1String("Klokk out at:")) {
            // It only selects; the dialog waits for OK.
            QTest::qWait(50);
            // Kept for a check after unload, together with the rest of the outcome. The click
            // after it closes the dialog, without which unload would not return.
            stayedOpen = dialog->isVisible();
            Click(Option(dialog, "Remain klokked in"));
        }
    }});
    QVERIFY(f.win->unload());
    QCOMPARE(answers.answered(), 1);
    if (choice == QLatin1String("Klokk out at:"))
        QVERIFY(stayedOpen);
    QCOMPARE(f.platform().messages, messages);

    auto records = db::Database::open(f.dir.file("TESTER.mdb"), db::OpenMode::Exclusive);
    QVERIFY(records);
    auto rows = records->openQuery("SELECT \"KlokkOutTime\" FROM \"Klokk\"");
    QVERIFY(rows && rows->moveFirst());
    QCOMPARE(rows->recordCount(), 1);
    // A record without a klokk-out time gives a null moment, which is how the rows that stay
    // klokked in are recognised.
    const QDateTime out = MomentOf(rows->value("KlokkOutTime").value_or(QVariant()));
    if (stillIn) {
        QVERIFY(out.isNull());
        QVERIFY(f.dir.session.klokkState().klokkedIn);
    } else {
        QCOMPARE(out, QDateTime::fromString(expectedOut, "yyyy-MM-dd HH:mm:ss"));
        QVERIFY(!f.dir.session.klokkState().klokkedIn);
    }
}

void TestMainWindow::exitQuestionTimeThatDoesNotRead()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn("1 : One", false);
    f.platform().clock = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0));
    bool stillOpen = false;
    bool stillUnstored = false;
    // The first answer cannot be read as a time. It must give a message, keep the dialog open and
    // leave both the record and the state as they were; the second answer, 9:45, then goes
    // through.
    ModalAnswers answers({[&](QWidget* dialog) {
        QLineEdit* box = TimeBox(dialog);
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("half past ten"));
        Click(OkButton(dialog));
        QTest::qWait(50);
        stillOpen = dialog->isVisible();
        // Looked at between the two answers, because afterwards the record is closed in either
        // case.
        stillUnstored = f.dir.session.klokkState().klokkedIn && KlokkFixture::Records().value(0).out.isNull();
        box->selectAll();
        // 9:45 lies between the klokk-in at 9:00 and the clock's 10:00, so it gives no message of
        // its own and the count below stays at one.
        QTest::keyClicks(box, tk::formatDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 45, 0))));
        Click(OkButton(dialog));
    }});
    f.win->unload();
    QCOMPARE(answers.answered(), 1);
    QVERIFY(stillOpen);
    QVERIFY(stillUnstored);
    QCOMPARE(f.platform().messages.size(), 1);
    QVERIFY2(f.platform().messages[0].contains(QLatin1String("is not a date and time")),
             qPrintable(f.platform().messages[0]));
    auto records = db::Database::open(f.dir.file("TESTER.mdb"), db::OpenMode::Exclusive);
    auto rows = records->openQuery("SELECT \"KlokkOutTime\" FROM \"Klokk\"");
    QVERIFY(rows && rows->moveFirst());
    QCOMPARE(MomentOf(rows->value("KlokkOutTime").value_or(QVariant())),
             QDateTime(QDate(2026, 3, 2), QTime(9, 45, 0)));
}

void TestMainWindow::exitQuestionAcrossClockChange_data()
{
    QTest::addColumn<QString>("in"); // UTC instants of the klokk-in and of the clock at the question
    QTest::addColumn<QString>("now");
    QTest::addColumn<QStringList>("typed"); // typed in turn, each answered with OK
    QTest::addColumn<QString>("told");      // a part of the first message
    QTest::addColumn<QString>("stored");    // the klokk-out time as stored
    // In Copenhagen the klokk-in is at 01:30 and the question comes at 03:40. The clocks pass over
    // 02:30, so it is refused with a message, while 03:30 exists and is stored with the summer
    // offset.
    QTest::newRow("a time the clocks skip, then one after")
        << "2026-03-29T00:30:00"
        << "2026-03-29T01:40:00" << QStringList{"29 Mar 2026 02:30", "29 Mar 2026 03:30"}
        << "at 02:00 on 29 Mar 2026 the clocks go forward to 03:00"
        << "2026-03-29 03:30:00+02:00";
    // The klokk-in is 02:20 in the second pass of the repeated hour. A 02:35 in the first pass
    // would be 00:35 UTC, before the klokk-in at 01:20, so the second is taken: 01:35 UTC, offset
    // +01:00.
    QTest::newRow("a repeated time after an in of the second hour")
        << "2026-10-25T01:20:00"
        << "2026-10-25T01:50:00" << QStringList{"25 Oct 2026 02:35"} << "taken as the second time"
        << "2026-10-25 02:35:00+01:00";
}

void TestMainWindow::exitQuestionAcrossClockChange()
{
    QFETCH(QString, in);
    QFETCH(QString, now);
    QFETCH(QStringList, typed);
    QFETCH(QString, told);
    QFETCH(QString, stored);
    // Set before the fixture, so that the program starts in this zone; as the older local object
    // it is also destroyed after the fixture.
    ScopedTimeZone zone("Europe/Copenhagen");
    KlokkFixture f;
    QVERIFY(f.ok);
    f.platform().clock = Utc(in);
    f.win->KlokkIn("1 : One", false);
    f.platform().clock = Utc(now);
    ModalAnswers answers({[&](QWidget* dialog) {
        QLineEdit* box = TimeBox(dialog);
        // Each refused text leaves the dialog open for the next one; the last text in a row is the
        // one that closes it.
        for (const QString& text : typed) {
            box->selectAll();
            QTest::keyClicks(box, text);
            Click(OkButton(dialog));
            QTest::qWait(50);
        }
    }});
    f.win->unload();
    QCOMPARE(answers.answered(), 1);
    QVERIFY(!f.platform().messages.isEmpty());
    QVERIFY2(f.platform().messages[0].contains(told), qPrintable(f.platform().messages[0]));
    auto records = db::Database::open(f.dir.file("TESTER.mdb"), db::OpenMode::Exclusive);
    auto rows = records->openQuery("SELECT \"KlokkOutTime\" FROM \"Klokk\"");
    QVERIFY(rows && rows->moveFirst());
    // The stored text is compared and not a moment, so that its offset is checked too.
    QCOMPARE(rows->value("KlokkOutTime").value_or(QVariant()).toString(), stored);
}

void TestMainWindow::exitQuestionOkWithNoChoice()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn("1 : One", false);
    bool openAfterFirstOk = false;
    ModalAnswers answers({[&](QWidget* dialog) {
        for (QRadioButton* option : dialog->findChildren<QRadioButton*>()) {
            // Qt does not let the checked button of an exclusive group be unchecked, so
            // exclusiveness is switched off for the moment in which the choice is cleared.
            option->setAutoExclusive(false);
            option->setChecked(false);
            option->setAutoExclusive(true);
        }
        Click(OkButton(dialog));
        QTest::qWait(50);
        // With nothing chosen, the first OK merely selects "Klokk out at:" again and keeps the
        // dialog open. The second OK then klokks out.
        openAfterFirstOk = dialog->isVisible() && Option(dialog, "Klokk out at:")->isChecked();
        Click(OkButton(dialog));
    }});
    f.win->unload();
    QVERIFY(openAfterFirstOk);
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
}

void TestMainWindow::exitQuestionAfterNewJob()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn("1 : One", false);
    // Puts the first klokk-in's nine o'clock into the shared state. Measured against that value,
    // ten o'clock would be no cause for a message; against the second klokk-in at eleven it is.
    ChangeKlokkState(f.dir.session, [&](KlokkState& k) { k.lastKlokkInTime = f.platform().clock; });
    f.platform().clock = QDateTime(QDate(2026, 3, 2), QTime(11, 0, 0));
    f.win->KlokkIn("2 : Two", false);
    // Ten o'clock is after the first klokk-in but before the new record's.
    ModalAnswers answers({[&](QWidget* dialog) {
        QLineEdit* box = TimeBox(dialog);
        box->selectAll();
        QTest::keyClicks(box, tk::formatDateTime(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0))));
        Click(OkButton(dialog));
    }});
    f.win->unload();
    QCOMPARE(f.platform().messages,
             QStringList{"You are klokking out EARLIER than IN! (if I could turn back time...)"});
}

void TestMainWindow::gridEditAndDelete()
{
    KlokkFixture f;
    QTableView* view = GridWithThreeRecords(f);
    QVERIFY(view);
    // The columns are job, klokk-in time, klokk-out time and description, numbered from 0; the
    // grid tests address cells by these numbers.
    QCOMPARE(view->model()->columnCount(), 4);
    QCOMPARE(view->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Description"));
    // Times are shown in the regional form.
    const QDateTime shownIn = tk::readDateTime(f.win->KlokkGrid->cellText(0, 1));
    QVERIFY2(shownIn.isValid(), qPrintable(f.win->KlokkGrid->cellText(0, 1)));
    QCOMPARE(shownIn.date(), KlokkFixture::Records()[0].in.date());
    QCOMPARE(shownIn.time().hour(), KlokkFixture::Records()[0].in.time().hour());
    QCOMPARE(shownIn.time().minute(), KlokkFixture::Records()[0].in.time().minute());

    // Edit the description of the first row by typing into the grid.
    const QModelIndex cell = view->model()->index(0, 3);
    view->setFocus();
    QVERIFY(TypeIntoCell(*view, cell, QStringLiteral("Office work")));
    // The edit is carried to the database by way of the event loop, so the stored record is polled
    // instead of read at once.
    QVERIFY(waitFor([] { return KlokkFixture::Records()[0].name == QLatin1String("Office work"); }));

    // Edit a klokk-out time in the regional form.
    const QDateTime newOut(QDate(2026, 3, 2), QTime(9, 30, 0));
    const QModelIndex outCell = view->model()->index(0, 2);
    QVERIFY(TypeIntoCell(*view, outCell, QLocale().toString(newOut, QLocale::ShortFormat)));
    QVERIFY(waitFor([&] {
        return KlokkFixture::Records()[0].out.isValid() &&
               KlokkFixture::Records()[0].out.time().hour() == 9 &&
               KlokkFixture::Records()[0].out.time().minute() == 30;
    }));
    // Both edits were valid, so neither may have led to a message.
    QVERIFY(f.platform().messages.isEmpty());

    // Delete the second row: it is gone from the record database.
    view->setCurrentIndex(view->model()->index(1, 0));
    // The row is selected as a whole before Delete is pressed, so that the key applies to the
    // record and not to a single cell.
    view->selectRow(1);
    QTest::keyClick(view, Qt::Key_Delete);
    QVERIFY(waitFor([] { return KlokkFixture::Records().size() == 2; }));
    // The job "3 : Three" is stored as id "3" and name "Three". Finding id 3 in second place shows
    // that the middle record went and its neighbours stayed.
    QCOMPARE(KlokkFixture::Records()[1].id, QStringLiteral("3"));
    QCOMPARE(view->model()->rowCount(), 2);
    QVERIFY(!f.win->KlokkGrid->prop("AllowAddNew").toBool());
}

void TestMainWindow::gridRowClickedStaysCurrent_data()
{
    QTest::addColumn<bool>("repaint");
    QTest::newRow("focus moved by clicks") << false;
    QTest::newRow("window repainted before typing") << true;
}

void TestMainWindow::gridRowClickedStaysCurrent()
{
    QFETCH(bool, repaint);
    KlokkFixture f;
    QTableView* view = GridWithThreeRecords(f);
    QVERIFY(view);

    // Another control first, then one click into the first row's description.
    Click(f.win->MRUCombo->widget());
    QTest::qWait(20);
    const QRect cell = view->visualRect(view->model()->index(0, 3));
    QVERIFY(cell.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QVERIFY(waitFor([&] { return view->hasFocus(); }));
    // One row also forces a repaint between the click and the typing, which must not move the
    // current row.
    if (repaint)
        f.win->widget()->repaint();
    QTest::qWait(20);
    QCOMPARE(view->currentIndex().row(), 0);
    // F2 opens the current cell without naming it, so the text lands wherever the grid believes
    // the current row to be.
    QTest::keyClick(view, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != view);
    QTest::keyClicks(editor, QStringLiteral("X"));
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(waitFor([] { return KlokkFixture::Records()[0].name == QLatin1String("X"); }));
    // If the current row had moved, the "X" would be in one of these two records.
    QCOMPARE(KlokkFixture::Records()[2].name, QStringLiteral("Three"));
    QCOMPARE(KlokkFixture::Records()[1].name, QStringLiteral("Two"));
}

void TestMainWindow::gridTextsKeepTheirLength_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("Job typed") << 0 << false;
    QTest::newRow("Description typed") << 3 << false;
    QTest::newRow("Description pasted") << 3 << true;
}

void TestMainWindow::gridTextsKeepTheirLength()
{
    QFETCH(int, column);
    QFETCH(bool, pasted);
    KlokkFixture f;
    QTableView* view = GridWithThreeRecords(f);
    QVERIFY(view);
    const QRect cell = view->visualRect(view->model()->index(0, column));
    QVERIFY(cell.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The double click opens the editor as a user would, without the call to edit() that
    // TypeIntoCell makes.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // Ten letters thirty times are 300 characters, 45 more than the field keeps.
    const QString text = QStringLiteral("abcdefghij").repeated(30);
    // Pasting brings the whole text in one step, while typing adds it key by key; both must stop
    // at the same length.
    if (pasted) {
        tk::Clipboard::setText(text);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(editor, text);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    const auto stored = [&] {
        const StoredRecord r = KlokkFixture::Records()[0];
        return column == 0 ? r.id : r.name;
    };
    QVERIFY2(waitFor([&] { return stored().size() == 255; }), qPrintable(QString::number(stored().size())));
    // The beginning is kept and the end cut: 25 whole groups of ten and then "abcde".
    QCOMPARE(stored(), text.left(255));
}

void TestMainWindow::gridRefusesNonDateEdit()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn("1 : One", false);
    const QDateTime in = KlokkFixture::Records()[0].in;
    QTableView* view = GridView(*f.win);
    QVERIFY(view);
    const QModelIndex cell = view->model()->index(0, 1);
    view->setFocus();
    QVERIFY(TypeIntoCell(*view, cell, QStringLiteral("yesterday-ish")));
    // The message is awaited first. Reading the record earlier would prove little, as the edit
    // might not have been handled yet.
    QVERIFY(waitFor([&] { return !f.platform().messages.isEmpty(); }));
    QCOMPARE(KlokkFixture::Records()[0].in, in);
    QCOMPARE(KlokkFixture::Records().size(), 1);
}

void TestMainWindow::gridClockChanges_data()
{
    // Europe/Copenhagen: at 01:00 UTC the clocks go from 02:00 to 03:00 on 29 March 2026 and from 03:00
    // back to 02:00 on 25 October 2026.
    QTest::addColumn<QString>("in"); // UTC instants of the clock at klokk-in and klokk-out (empty: open)
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("shown"); // the grid's in and out cells before the edit
    QTest::addColumn<int>("column");        // 1 KlokkInTime, 2 KlokkOutTime
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // the field's stored text after the edit
    QTest::addColumn<QString>("told");   // a part of the one message shown; empty: none

    // 02:35 is 00:35 UTC in the first pass and 01:35 in the second. The klokk-in at 01:20 UTC
    // leaves just the second as a time after it.
    QTest::newRow("02:35 into a record of the second hour")
        << "2026-10-25T01:20:00"
        << "2026-10-25T01:50:00" << QStringList{"25 Oct 2026 02:20:00 +01:00", "25 Oct 2026 02:50:00 +01:00"}
        << 2 << "25 Oct 2026 02:35"
        << "2026-10-25 02:35:00+01:00"
        << "taken as the second time";
    // Here the klokk-in is at 00:10 UTC, so both meanings of 02:35 come after it, and the first is
    // taken.
    QTest::newRow("02:35 into a record of the first hour")
        << "2026-10-25T00:10:00"
        << "2026-10-25T00:50:00" << QStringList{"25 Oct 2026 02:10:00 +02:00", "25 Oct 2026 02:50:00 +02:00"}
        << 2 << "25 Oct 2026 02:35"
        << "2026-10-25 02:35:00+02:00"
        << "taken as the first time";
    // A typed klokk-in is measured against the klokk-out at 01:20 UTC. The second 02:30 would be
    // 01:30 UTC, after it, so the first is taken.
    QTest::newRow("a record across the change, its in typed")
        << "2026-10-25T00:40:02"
        << "2026-10-25T01:20:00" << QStringList{"25 Oct 2026 02:40:02 +02:00", "25 Oct 2026 02:20:00 +01:00"}
        << 1 << "25 Oct 2026 02:30:00"
        << "2026-10-25 02:30:00+02:00"
        << "taken as the first time";
    // The typed offset settles which 02:45 is meant. Nothing had to be chosen, so no message is
    // expected.
    QTest::newRow("typed with its offset")
        << "2026-10-25T00:10:00"
        << "2026-10-25T00:50:00" << QStringList{"25 Oct 2026 02:10:00 +02:00", "25 Oct 2026 02:50:00 +02:00"}
        << 2 << "25 Oct 2026 02:45:00 +01:00"
        << "2026-10-25 02:45:00+01:00"
        << "";
    // With no klokk-out to measure against, the earlier of the two meanings is taken, though the
    // record had been made in the second hour.
    QTest::newRow("an open record's in: the earlier")
        << "2026-10-25T01:20:00"
        << "" << QStringList{"25 Oct 2026 02:20:00 +01:00", ""} << 1 << "25 Oct 2026 02:05"
        << "2026-10-25 02:05:00+02:00"
        << "taken as the first time";
    // From 03:00 on each clock time occurs once, so the cells carry no offset and 03:45 needs no
    // message.
    QTest::newRow("outside the repeated hour no offset is shown")
        << "2026-10-25T02:10:00"
        << "2026-10-25T03:00:00" << QStringList{"25 Oct 2026 03:10:00", "25 Oct 2026 04:00:00"} << 2
        << "25 Oct 2026 03:45"
        << "2026-10-25 03:45:00+01:00"
        << "";
    // 02:30 does not exist on this day. The edit is refused, so the stored text expected here is
    // the old klokk-in, 01:30.
    QTest::newRow("a time the clocks skip")
        << "2026-03-29T00:30:00"
        << "2026-03-29T01:30:00" << QStringList{"29 Mar 2026 01:30:00", "29 Mar 2026 03:30:00"} << 1
        << "29 Mar 2026 02:30"
        << "2026-03-29 01:30:00+01:00"
        << "at 02:00 on 29 Mar 2026 the clocks go forward to 03:00";
}

void TestMainWindow::gridClockChanges()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QStringList, shown);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, told);
    ScopedTimeZone zone("Europe/Copenhagen");
    KlokkFixture f;
    QVERIFY(f.ok);
    f.platform().clock = Utc(in);
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    // A row without an out time leaves the record open, so its second time cell is empty.
    if (!out.isEmpty()) {
        f.platform().clock = Utc(out);
        QVERIFY(f.win->KlokkOut());
    }
    QTableView* view = GridView(*f.win);
    QVERIFY(view);
    QCOMPARE(view->model()->rowCount(), 1);
    QCOMPARE(f.win->KlokkGrid->cellText(0, 1), shown[0]);
    QCOMPARE(f.win->KlokkGrid->cellText(0, 2), shown[1]);
    // Each time shows whole, its offset too.
    for (int c = 1; c <= 2; ++c) {
        // The text's width plus the margin at either side. The offset makes these texts longer
        // than usual, and a narrower column would cut off the part that tells the two hours apart.
        const int needed = view->fontMetrics().horizontalAdvance(shown[c - 1]) +
                           2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view);
        QVERIFY2(view->columnWidth(c) >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(view->columnWidth(c)).arg(needed)));
    }

    view->setFocus();
    QVERIFY(TypeIntoCell(*view, view->model()->index(0, column), typed));
    const QString field = column == 1 ? QStringLiteral("KlokkInTime") : QStringLiteral("KlokkOutTime");
    // Reads the column's raw text, because two stored times with equal clock readings may differ
    // in their offset alone.
    const auto storedText = [&] {
        auto rows = RecordDb->openQuery(QStringLiteral("SELECT \"%1\" FROM \"Klokk\"").arg(field));
        return rows && rows->moveFirst() ? rows->value(field).value_or(QVariant()).toString() : QString();
    };
    // Tries again until the edit has reached the database or the time runs out. For a refused edit
    // the old value matches at once, and the wait for the message below does the rest.
    QTRY_COMPARE(storedText(), stored);
    if (told.isEmpty()) {
        QVERIFY2(f.platform().messages.isEmpty(), qPrintable(f.platform().messages.join(QLatin1Char('\n'))));
    } else {
        QTRY_COMPARE(f.platform().messages.size(), 1);
        QVERIFY2(f.platform().messages[0].contains(told), qPrintable(f.platform().messages[0]));
    }
    // The grid shows what is stored, and what it shows reads back as the same moment.
    const QDateTime moment = db::fromStoredDateTime(stored);
    // Moments are compared, so 02:35 at +01:00 and 02:35 at +02:00 are not equal; a cell that
    // dropped its offset in the repeated hour could not be told from the other reading.
    QTRY_COMPARE(tk::readDateTime(f.win->KlokkGrid->cellText(0, column)), moment);
    const StoredRecord record = KlokkFixture::Records()[0];
    QCOMPARE(column == 1 ? record.in : record.out, moment);
}

void TestMainWindow::gridDanishForms_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // the klokk-out time stored after the edit; empty: refused
    // The Danish form writes the time with full stops, yet a colon must be understood as well.
    QTest::newRow("a colon in the time") << "21.12.2026 10:30"
                                         << "2026-12-21 10:30:00+01:00";
    // The year 26 has to be read as 2026.
    QTest::newRow("a two-digit year") << "21.12.26 10.31"
                                      << "2026-12-21 10:31:00+01:00";
    QTest::newRow("as the grid writes it") << "21.12.2026 10.32.05"
                                           << "2026-12-21 10:32:05+01:00";
    QTest::newRow("no date and time") << "i morgen"
                                      << "";
}

void TestMainWindow::gridDanishForms()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    ScopedTimeZone zone("Europe/Copenhagen");
    // Restores the default locale when the function is left, also by a failing check, so that
    // later tests do not read and write dates in Danish form.
    struct RegionBack
    {
        ~RegionBack() { QLocale::setDefault(QLocale::c()); }
    } regionBack;
    QLocale::setDefault(QLocale(QStringLiteral("da_DK")));
    KlokkSetup setup;
    // The language of the texts comes from this setting, while the form of dates follows the
    // default QLocale above; the test needs both to be Danish.
    setup.locale = QStringLiteral("da_DK.UTF-8");
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    f.platform().clock = Utc(QStringLiteral("2026-12-21T07:00:00"));
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    f.platform().clock = Utc(QStringLiteral("2026-12-21T08:00:00"));
    QVERIFY(f.win->KlokkOut());
    QTableView* view = GridView(*f.win);
    QVERIFY(view);
    // 08:00 UTC is 09:00 in Copenhagen in December. This value must also still be stored after the
    // refused edit.
    QCOMPARE(f.win->KlokkGrid->cellText(0, 2), QStringLiteral("21.12.2026 09.00.00"));
    // Emptied so that the counts below concern the edit alone.
    f.platform().messages.clear();

    view->setFocus();
    QVERIFY(TypeIntoCell(*view, view->model()->index(0, 2), typed));
    const auto storedOut = [] {
        auto rows = RecordDb->openQuery(QStringLiteral("SELECT \"KlokkOutTime\" FROM \"Klokk\""));
        return rows && rows->moveFirst()
                   ? rows->value(QStringLiteral("KlokkOutTime")).value_or(QVariant()).toString()
                   : QString();
    };
    if (!stored.isEmpty()) {
        QTRY_COMPARE(storedOut(), stored);
        QVERIFY2(f.platform().messages.isEmpty(), qPrintable(f.platform().messages.join(QLatin1Char('\n'))));
        return;
    }
    // From here on the row is the refused text, "i morgen".
    QTRY_COMPARE(f.platform().messages.size(), 1);
    // The refusal is Danish throughout, the column's name too.
    const QString message = f.platform().messages[0];
    QVERIFY2(message.contains(QString::fromUtf8("\"i morgen\" er ikke en dato og et klokkeslæt.")),
             qPrintable(message));
    QVERIFY2(message.contains(QString::fromUtf8("beholder sin værdi")), qPrintable(message));
    // Leftover English words would show a message put together from translated and untranslated
    // parts; the last entry is the field's name in the database.
    for (const char* english : {"is not", "keeps", "value", "KlokkOutTime"})
        QVERIFY2(!message.contains(QLatin1String(english)), qPrintable(message));
    QCOMPARE(storedOut(), QStringLiteral("2026-12-21 09:00:00+01:00"));
}

void TestMainWindow::klokkOutAfterGridDelete()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.platform().clockRuns = true;
    f.win->KlokkIn("1 : One", false);
    f.win->KlokkOut();
    f.win->KlokkIn("2 : Two", false);
    // At this point record 1 is closed and record 2 open, and the open one is deleted while the
    // state still says klokked in.
    QTableView* view = GridView(*f.win);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(1, 0));
    view->selectRow(1);
    QTest::keyClick(view, Qt::Key_Delete);
    QVERIFY(waitFor([] { return KlokkFixture::Records().size() == 1; }));
    // Remembered before klokking out, as that is the value which must not be overwritten.
    const QDateTime firstOut = KlokkFixture::Records()[0].out;
    // The record that is last now was closed already and keeps its klokk-out time.
    f.win->KlokkOut();
    QCOMPARE(KlokkFixture::Records()[0].out, firstOut);
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
}

void TestMainWindow::adminButtonAppliesPollDelay()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    ModalAnswers answers({[&](QWidget* dialog) {
        // Makes sure that the dialog that came up is the window's own settings form before its
        // controls are used.
        QCOMPARE(dialog, f.win->Admin->widget());
        f.win->Admin->PollDelay->setText(QStringLiteral("20"));
        Click(f.win->Admin->OKButton->widget());
    }});
    Click(f.win->AdmButton->widget());
    // The click on OK and the closing of the form are separate steps, so both are awaited before
    // the results are read.
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !f.win->Admin->visible(); }));
    // The delay is typed in seconds and kept in milliseconds: 20 gives 20000. The timer takes on
    // the new interval even though it is not running.
    QCOMPARE(f.win->PollInterval, 20000);
    QCOMPARE(f.win->RefreshTimer->interval(), 20000);
    QVERIFY(!f.win->RefreshTimer->enabled()); // not in the shared state
}

void TestMainWindow::notesButtonKeepsOneWindow()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    // One answer for each opening; each presses OK in the notes window that the main window owns.
    ModalAnswers answers({[&](QWidget*) { Click(f.win->NotesWindow->OKButton->widget()); },
                          [&](QWidget*) { Click(f.win->NotesWindow->OKButton->widget()); }});
    Click(f.win->NotesButton->widget());
    QVERIFY(waitFor([&] { return answers.answered() == 1; }));
    // The address is kept to compare after the second opening: the window is hidden in between and
    // must be the same object, still loaded.
    Notes* first = f.win->NotesWindow.get();
    QVERIFY(first);
    QVERIFY(waitFor([&] { return !first->visible(); }));
    Click(f.win->NotesButton->widget());
    QVERIFY(waitFor([&] { return answers.answered() == 2 && !first->visible(); }));
    QCOMPARE(f.win->NotesWindow.get(), first);
    QVERIFY(first->isLoaded());
    // Closing the main window unloads the notes window too. The object itself is still owned by
    // the main window, so the pointer can be asked afterwards.
    f.win->unload();
    QVERIFY(!first->isLoaded());
}

void TestMainWindow::summaryButtonShowsSummary()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    QString title;
    ModalAnswers answers({[&](QWidget* dialog) {
        title = dialog->windowTitle();
        // Closed like any window by its user; without it the modal loop would go on.
        dialog->close();
    }});
    Click(f.win->SummaryButton->widget());
    // The answer counts as given while the dialog may still be closing, so the wait also covers
    // the end of the modal state.
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !QApplication::activeModalWidget(); }));
    QVERIFY(!title.isEmpty());
    QVERIFY(f.win->widget()->isVisible());
}

void TestMainWindow::minimisedDoublesPollInterval()
{
    KlokkSetup setup;
    // The refresh timer runs in the shared state, in contrast to adminButtonAppliesPollDelay,
    // where it stays off.
    setup.company = KlokkSetup::Company::Shared;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    QVERIFY(EnterpriseOn);
    QVERIFY(f.win->RefreshTimer->enabled());
    QCOMPARE(f.win->PollInterval, 15000);
    f.win->setWindowState(tk::WindowState::Minimized);
    // Called directly, so the check does not depend on when a resize event for the new window
    // state arrives.
    f.win->Form_Resize();
    QCOMPARE(f.win->RefreshTimer->interval(), 30000);
    f.win->setWindowState(tk::WindowState::Normal);
    f.win->Form_Resize();
    // 15000 doubles to 30000 while minimised and must come back to 15000; a doubling applied to
    // the last interval instead would grow with each change.
    QCOMPARE(f.win->RefreshTimer->interval(), 15000);
}

void TestMainWindow::fullRun()
{
    TestProgramDir dir;
    ScriptedPlatform& platform = dir.platform();
    platform.clock = QDateTime(QDate(2026, 3, 2), QTime(8, 0, 0));
    // The database layer gets the scripted clock as well. The lambda refers to the local platform
    // object, so it has to be taken out again before that object goes.
    db::setClock([&] { return platform.clock; });
    struct ClockGuard
    {
        ~ClockGuard() { db::setClock({}); }
    } clockGuard;
    // Made after the clock's guard and therefore destroyed before it: if a check fails halfway,
    // the main window is released while the clock and the directory still exist.
    struct WindowGuard
    {
        ~WindowGuard() { ReleaseMainWindow(); }
    } windowGuard;
    // Stands for a fresh start of the program: globals and session are reset, so what a later run
    // knows must come from the files in the directory. The result is that of Main, or -1 when the
    // window does not become active, which the typed keys need.
    auto startProgram = [&] {
        ResetGlobals();
        StartAfresh(dir.session);
        AppDir.clear();
        const int code = Main(dir.session);
        if (KlokkWin* win = MainWindow()) {
            win->widget()->activateWindow();
            if (!QTest::qWaitForWindowActive(win->widget()))
                return -1;
        }
        return code;
    };
    // Unload may ask its question, so callers that close while klokked in register an answer
    // first. The window is released afterwards.
    auto finishProgram = [&] {
        KlokkWin* win = MainWindow();
        if (win)
            win->unload();
        ReleaseMainWindow();
    };

    // First start: nothing recorded, no question.
    {
        ModalAnswers answers({});
        QCOMPARE(startProgram(), 0);
        KlokkWin* win = MainWindow();
        QVERIFY(win);
        QVERIFY(dir.session.startupDone());
        QVERIFY(!dir.session.klokkState().klokkedIn);
        QCOMPARE(win->caption(), QStringLiteral("TESTER Klokked Out"));
        // Klokk in on a job typed into the personal list, change job, klokk out, close.
        QComboBox* personal = qobject_cast<QComboBox*>(win->PersonalCombo->widget());
        QVERIFY(personal && personal->lineEdit());
        Click(personal->lineEdit());
        personal->lineEdit()->selectAll();
        QTest::keyClicks(personal->lineEdit(), QStringLiteral("10 : Design"));
        // The clock moves on between the typing and the click, so the expected 8:05 shows that
        // leaving the list klokks in, not typing into it.
        platform.clock = QDateTime(QDate(2026, 3, 2), QTime(8, 5, 0));
        // A click on the grid takes the focus away from the list, which is what makes the typed
        // job count.
        Click(win->KlokkGrid->widget());
        QVERIFY(waitFor([&] { return dir.session.klokkState().klokkedIn; }));
        QCOMPARE(win->caption(), QStringLiteral("10 : Design"));
        platform.clock = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0));
        // Changing the job while klokked in closes the first record at 10:00 and opens the second
        // at the same moment, as the final table shows.
        win->KlokkIn(QStringLiteral("20 : Build"), true);
        platform.clock = QDateTime(QDate(2026, 3, 2), QTime(12, 0, 0));
        Click(win->InOutButton->widget());
        QVERIFY(!dir.session.klokkState().klokkedIn);
        finishProgram();
        QCOMPARE(answers.answered(), 0);
    }
    // Second start: the state comes back from the newest record (closed: no question).
    {
        ModalAnswers answers({});
        platform.clock = QDateTime(QDate(2026, 3, 2), QTime(13, 0, 0));
        QCOMPARE(startProgram(), 0);
        KlokkWin* win = MainWindow();
        QVERIFY(!dir.session.klokkState().klokkedIn);
        // The state was reset at the start, so this job can only have come from the stored
        // records.
        QCOMPARE(dir.session.klokkState().currentJob, QStringLiteral("20 : Build"));
        QCOMPARE(win->MRUCombo->text(), QStringLiteral("20 : Build"));
        QCOMPARE(win->MRUCombo->listCount(), 2);
        QCOMPARE(win->PersonalCombo->listCount(), 2);
        QCOMPARE(win->PersonalCombo->text(), QStringLiteral("20 : Build"));
        QCOMPARE(dir.session.settings().counter, 2);
        // Klokk in again and close while klokked in: the question, remain klokked in.
        Click(win->InOutButton->widget());
        QVERIFY(dir.session.klokkState().klokkedIn);
        QCOMPARE(answers.answered(), 0);
        // A second set of answers for the closing alone; the outer one stays at zero and so
        // confirms that the start asked nothing.
        ModalAnswers question({[&](QWidget* dialog) { Click(Option(dialog, "Remain klokked in")); }});
        finishProgram();
        QCOMPARE(question.answered(), 1);
    }
    // Third start: the newest record is still open, so the question comes at start.
    {
        platform.clock = QDateTime(QDate(2026, 3, 2), QTime(15, 0, 0));
        QString label;
        // Here the question comes up inside Main, so the answer must be registered before
        // startProgram is called.
        ModalAnswers answers({[&](QWidget* dialog) {
            for (QLabel* l : dialog->findChildren<QLabel*>())
                label += l->text();
            // OK accepts the time at which the question opened, so the record left open at 13:00
            // ends at 15:00.
            Click(OkButton(dialog));
        }});
        QCOMPARE(startProgram(), 0);
        QCOMPARE(answers.answered(), 1);
        QVERIFY(label.contains(QLatin1String("20 : Build")));
        QVERIFY(!dir.session.klokkState().klokkedIn);
        QCOMPARE(MainWindow()->caption(), QStringLiteral("TESTER Klokked Out"));
        finishProgram();
    }
    // What the three runs left in the record database.
    auto records = db::Database::open(dir.file("TESTER.mdb"), db::OpenMode::Exclusive);
    QVERIFY(records);
    auto rows = records->openQuery("SELECT \"JobID\", \"JobName\", \"KlokkInTime\", \"KlokkOutTime\" FROM "
                                   "\"Klokk\" ORDER BY \"RowKey\"");
    QVERIFY(rows);
    // Three records match the three entries below, which also keeps the index within the list in
    // the loop.
    QCOMPARE(rows->recordCount(), 3);
    // Job, name, klokk-in and klokk-out by the scripted clock. The order is that in which the
    // records were made, as the query sorts by RowKey.
    const QList<std::tuple<QString, QString, QTime, QTime>> expected = {
        {"10", "Design", QTime(8, 5), QTime(10, 0)},
        {"20", "Build", QTime(10, 0), QTime(12, 0)},
        {"20", "Build", QTime(13, 0), QTime(15, 0)},
    };
    int i = 0;
    for (bool more = rows->moveFirst(); more && !rows->eof(); more = rows->moveNext(), ++i) {
        QCOMPARE(rows->value("JobID").value_or(QVariant()).toString(), std::get<0>(expected[i]));
        QCOMPARE(rows->value("JobName").value_or(QVariant()).toString(), std::get<1>(expected[i]));
        QCOMPARE(MomentOf(rows->value("KlokkInTime").value_or(QVariant())).time(), std::get<2>(expected[i]));
        QCOMPARE(MomentOf(rows->value("KlokkOutTime").value_or(QVariant())).time(), std::get<3>(expected[i]));
    }
}

// The test needs a QApplication for its widgets, and this macro creates it before the tests run.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
