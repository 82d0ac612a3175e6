/*
 * Runs a real main window's tray icon, tool tip and menu and checks what they lead to in the
 * window, the session's state and the stored records. Apart from the plain tool tip text test,
 * each test builds its own KlokkFixture, so no klokked-in state carries over. Menu clicks go
 * through Choose, which only sends the click, so callers then wait for its effect with waitFor.
 * Where an entry or button brings up a modal dialog, a ModalAnswers handler is set up first to
 * answer it. Elapsed time comes from moving the fixture platform's clock by hand.
 */
#include "klokkfixture.h"

#include "company/adminform.h"
#include "klokk/klokktray.h"
#include "toolkit/commandbutton.h"
#include "toolkit/printer.h"

#include <QAction>
#include <QMenu>
#include <QRadioButton>
#include <QSystemTrayIcon>

// The tray icon and its menu, through the real main window. Offscreen has no tray, so the menu is
// opened as the tray would open it and its entries are clicked there.
class TestTray : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data before its namesake, which then runs once for each row
    // added there.
    void toolTipText_data();
    void toolTipText();
    void noTrayNoIcon();
    void mirrorsWindow();
    void menuListsRecentJobs();
    void recentJobEntries_data();
    void recentJobEntries();
    void klokkOutEntry();
    void summaryEntry();
    void quitEntryRunsTheClosing();
    void menuGreyedWhileDialogOpen();
    void clickShowsWindow();

private:
    static QStringList EntryTexts(QMenu* menu);
    static QAction* Entry(QMenu* menu, const QString& text);
    static bool Choose(QMenu* menu, const QString& text);
};

// Writes a separator as "-", so one list comparison checks the texts, their order and the grouping
// together.
QStringList TestTray::EntryTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Returns the first action whose raw text matches exactly, or null if there is none. Raw text
// includes the mnemonic escapes, so a job with "&" in its name must be looked up with "&&".
QAction* TestTray::Entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Opens the menu as the tray does and clicks the entry, as the user would.
bool TestTray::Choose(QMenu* menu, const QString& text)
{
    menu->popup(QPoint(400, 300));
    if (!waitFor([&] { return menu->isVisible(); }))
        return false;
    QAction* action = Entry(menu, text);
    // A missing or greyed entry counts as a refusal. The menu is hidden first so that its popup
    // does not stay open over the rest of the test.
    if (!action || !action->isEnabled()) {
        menu->hide();
        return false;
    }
    // actionGeometry is in the menu's own coordinates, so the click goes to the menu widget. True
    // means only that the click was sent, not that the entry's work is done.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    return true;
}

void TestTray::toolTipText_data()
{
    QTest::addColumn<bool>("in");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("tip");
    // While klokked out the seconds play no part: 500 is passed, yet only the klokked-out text is
    // expected.
    QTest::newRow("out") << false << qint64(500) << "TESTER Klokked Out";
    QTest::newRow("just in") << true << qint64(59) << "7 : Design\nKlokked in for 0 min";
    // 3599 seconds is one short of an hour. Started minutes are dropped rather than rounded up, so
    // this stays at 59 min.
    QTest::newRow("minutes") << true << qint64(59 * 60 + 59) << "7 : Design\nKlokked in for 59 min";
    QTest::newRow("an hour") << true << qint64(3600) << "7 : Design\nKlokked in for 1 h 00 min";
    // 93900 seconds: the hours run on past 24 instead of turning into days, and the minutes are
    // padded to two digits.
    QTest::newRow("over a day") << true << qint64(26 * 3600 + 5 * 60)
                                << "7 : Design\nKlokked in for 26 h 05 min";
    // A negative count stands for an unknown klokk-in time; the tip then leaves the duration out.
    QTest::newRow("no klokk-in time") << true << qint64(-1) << "7 : Design\nKlokked in";
}

void TestTray::toolTipText()
{
    QFETCH(bool, in);
    QFETCH(qint64, seconds);
    QFETCH(QString, tip);
    QCOMPARE(TrayToolTip(in, QStringLiteral("7 : Design"), seconds, QStringLiteral("TESTER Klokked Out")),
             tip);
}

void TestTray::noTrayNoIcon()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    QVERIFY(f.win->Tray);
    // The precondition for the next check: on a platform with a tray the test stops here.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(!f.win->Tray->trayIcon()->isVisible());
    // The window itself is as it always was.
    QVERIFY(f.win->widget()->isVisible());
}

void TestTray::mirrorsWindow()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    QSystemTrayIcon* tray = f.win->Tray->trayIcon();
    // QIcon has no equality operator, so icons are compared by the pixels they render at 32 by 32.
    const auto image = [](const QIcon& icon) { return icon.pixmap(32, 32).toImage(); };
    // Kept to show that the icon differs while klokked in and returns to this very image after
    // klokking out.
    const QImage out = image(tray->icon());
    QCOMPARE(out, image(f.win->widget()->windowIcon()));
    QCOMPARE(tray->toolTip(), QStringLiteral("TESTER Klokked Out"));

    f.win->KlokkIn("7 : Design", false);
    QCOMPARE(f.win->IconName, QStringLiteral("In"));
    QCOMPARE(image(tray->icon()), image(f.win->widget()->windowIcon()));
    QVERIFY(image(tray->icon()) != out);
    QCOMPARE(tray->toolTip(), QStringLiteral("7 : Design\nKlokked in for 0 min"));
    // 3920 seconds in all: 1 h 05 min, with the last 20 seconds dropped.
    f.platform().clock = f.platform().clock.addSecs(65 * 60 + 20);
    // Called directly so that the tip can be read at once after the clock is moved.
    f.win->Tray->UpdateToolTip();
    QCOMPARE(tray->toolTip(), QStringLiteral("7 : Design\nKlokked in for 1 h 05 min"));

    // Whatever icon the window shows (the board's alert too), the tray shows it.
    f.win->setIcon(tk::loadIcon(AppFile(QStringLiteral("Alert.ico"))));
    QCOMPARE(image(tray->icon()), image(f.win->widget()->windowIcon()));

    f.win->KlokkOut();
    QCOMPARE(image(tray->icon()), out);
    QCOMPARE(tray->toolTip(), QStringLiteral("TESTER Klokked Out"));
}

void TestTray::menuListsRecentJobs()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    QMenu* menu = f.win->Tray->menu();
    menu->popup(QPoint(400, 300));
    QVERIFY(waitFor([&] { return menu->isVisible(); }));
    // With no recent jobs the list has no leading separator either; it starts straight at the
    // fixed entries.
    QCOMPARE(EntryTexts(menu), (QStringList{"Klokk out", "Summary", "-", "Quit"}));
    QVERIFY(!Entry(menu, "Klokk out")->isEnabled());
    menu->hide();

    // Two jobs more than the menu shows, to exercise its limit. A single arg call fills both %1
    // places, giving "14 : Job & 14" for the last.
    for (int i = 1; i <= 14; ++i)
        f.win->KlokkIn(QStringLiteral("%1 : Job & %1").arg(i), true);
    menu->popup(QPoint(400, 300));
    QVERIFY(waitFor([&] { return menu->isVisible(); }));
    QStringList expected;
    // Newest first and twelve at most: 14 down to 3, with jobs 1 and 2 fallen off. The "&" is
    // doubled because a menu takes a single one as a mnemonic mark.
    for (int i = 14; i >= 3; --i)
        expected << QStringLiteral("%1 : Job && %1").arg(i);
    expected << "-"
             << "Klokk out"
             << "Summary"
             << "-"
             << "Quit";
    QCOMPARE(EntryTexts(menu), expected);
    // The check mark belongs to the current job alone, here the one klokked in on last.
    QVERIFY(Entry(menu, "14 : Job && 14")->isChecked());
    QVERIFY(!Entry(menu, "13 : Job && 13")->isChecked());
    QVERIFY(Entry(menu, "Klokk out")->isEnabled());
    menu->hide();
}

void TestTray::recentJobEntries_data()
{
    QTest::addColumn<bool>("inFirst");
    QTest::addColumn<QString>("entry");
    // The number of records expected after the click, counting the two made beforehand; job is the
    // id expected in the last of them.
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("job");

    // Records of "1 : One" then "2 : Two" exist.
    QTest::newRow("another job while in") << true << "1 : One" << 3 << "1";
    QTest::newRow("the current job while in changes nothing") << true << "2 : Two" << 2 << "2";
    QTest::newRow("another job while out") << false << "1 : One" << 3 << "1";
    QTest::newRow("the current job while out klokks in again") << false << "2 : Two" << 3 << "2";
}

void TestTray::recentJobEntries()
{
    QFETCH(bool, inFirst);
    QFETCH(QString, entry);
    QFETCH(int, records);
    QFETCH(QString, job);
    KlokkFixture f;
    QVERIFY(f.ok);
    f.platform().clockRuns = true;
    f.win->KlokkIn("1 : One", false);
    f.win->KlokkIn("2 : Two", false);
    if (!inFirst)
        f.win->KlokkOut();

    QVERIFY(Choose(f.win->Tray->menu(), entry));
    QVERIFY(waitFor([&] { return KlokkFixture::Records().size() == records; }));
    const QList<StoredRecord> stored = KlokkFixture::Records();
    QCOMPARE(stored.size(), records);
    // The stored id is the part of the entry before " : ", so "1 : One" gives "1".
    QCOMPARE(stored.last().id, job);
    // In all four rows the user ends up klokked in, so the last record must still be open.
    QVERIFY(stored.last().out.isNull());
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    QCOMPARE(f.dir.session.klokkState().currentJob, entry);
    QCOMPARE(f.win->MRUCombo->text(), entry);
    QCOMPARE(f.win->caption(), entry);
    // The job taken from the recent list went into the personal list, as the window's list does it.
    QCOMPARE(KlokkFixture::Jobs(LocalDb.get()).contains(QStringLiteral("1|One")), records == 3 && job == "1");
}

void TestTray::klokkOutEntry()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn("1 : One", false);
    f.platform().clock = f.platform().clock.addSecs(1800);
    QVERIFY(Choose(f.win->Tray->menu(), "Klokk out"));
    QVERIFY(waitFor([&] { return !f.dir.session.klokkState().klokkedIn; }));
    const QList<StoredRecord> stored = KlokkFixture::Records();
    QCOMPARE(stored.size(), 1);
    // The fixture's clock starts at 09:00 on this day; 1800 seconds later is 09:30.
    QCOMPARE(stored[0].out, QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0)));
    QCOMPARE(f.win->InOutButton->caption(), QStringLiteral("Klokk &IN"));
    // Klokked out, the entry cannot be chosen.
    QVERIFY(!Choose(f.win->Tray->menu(), "Klokk out"));
}

void TestTray::summaryEntry()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    // Minimised beforehand, so that the last check shows the entry itself brought the window up.
    f.win->widget()->showMinimized();
    QString title;
    ModalAnswers answers({[&](QWidget* dialog) {
        title = dialog->windowTitle();
        dialog->close();
    }});
    QVERIFY(Choose(f.win->Tray->menu(), "Summary"));
    // The answer is counted apart from the dialog's end, so both are awaited before the title and
    // window are checked.
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !QApplication::activeModalWidget(); }));
    QVERIFY(!title.isEmpty());
    // The summary belongs to the window, which comes up with it.
    QVERIFY(!f.win->widget()->isMinimized());
}

void TestTray::quitEntryRunsTheClosing()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn("1 : One", false);
    f.platform().clock = f.platform().clock.addSecs(3600);
    QString title;
    // Quitting while klokked in raises the exit question; choosing this option lets the closing go
    // on with the record ended.
    ModalAnswers answers({[&](QWidget* dialog) {
        title = dialog->windowTitle();
        for (QRadioButton* option : dialog->findChildren<QRadioButton*>()) {
            if (option->text() == QLatin1String("Klokk out now"))
                Click(option);
        }
    }});
    QVERIFY(Choose(f.win->Tray->menu(), "Quit"));
    QVERIFY(waitFor([&] { return !f.win->isLoaded(); }));
    QCOMPARE(title, QStringLiteral("You are klokked IN!"));
    QVERIFY(!f.win->widget()->isVisible());
    QVERIFY(!f.win->Tray->trayIcon()->isVisible());
    // The whole closing ran: the record is closed, the settings stored, every database closed.
    QVERIFY(!LocalDb && !RecordDb);
    // The program's own handles are gone by now, so the files are opened afresh to read what
    // really reached the disk.
    auto records = db::Database::open(f.dir.file("TESTER.mdb"), db::OpenMode::Exclusive);
    QVERIFY(records);
    auto rows = records->openQuery("SELECT \"KlokkOutTime\" FROM \"Klokk\"");
    QVERIFY(rows && rows->moveFirst());
    // One hour after the 09:00 start, the moment at which the question was answered.
    QCOMPARE(MomentOf(rows->value("KlokkOutTime").value_or(QVariant())),
             QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));
    auto local = db::Database::open(f.dir.file("Klokk.mdb"), db::OpenMode::Exclusive);
    // The settings window's table in the local database is the trace that its settings were
    // stored.
    QVERIFY(local && local->tableExists("AdminForm"));
}

void TestTray::menuGreyedWhileDialogOpen()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn("1 : One", false);
    QStringList enabledWhileOpen;
    ModalAnswers answers({[&](QWidget* dialog) {
        QMenu* menu = f.win->Tray->menu();
        menu->popup(QPoint(400, 300));
        if (waitFor([&] { return menu->isVisible(); })) {
            for (QAction* action : menu->actions()) {
                // Separators are actions too and may count as enabled, so they are left out of the
                // list.
                if (action->isEnabled() && !action->isSeparator())
                    enabledWhileOpen << action->text();
            }
            menu->hide();
        }
        // Closes the settings window, which ends the modal state so that the entries can be tried
        // again below.
        Click(f.win->Admin->OKButton->widget());
        (void)dialog;
    }});
    Click(f.win->AdmButton->widget());
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !QApplication::activeModalWidget(); }));
    QCOMPARE(enabledWhileOpen, QStringList());
    // The greying must end with the dialog: the same menu now takes a click and klokks out.
    QVERIFY(Choose(f.win->Tray->menu(), "Klokk out"));
    QVERIFY(waitFor([&] { return !f.dir.session.klokkState().klokkedIn; }));
}

void TestTray::clickShowsWindow()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->widget()->showMinimized();
    QVERIFY(waitFor([&] { return f.win->widget()->isMinimized(); }));
    // There is no icon to click offscreen, so the signal a click would send is emitted by hand.
    emit f.win->Tray->trayIcon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(waitFor([&] { return !f.win->widget()->isMinimized() && f.win->widget()->isVisible(); }));
    // The second case: a hidden window, unlike a minimised one, has to be shown again.
    f.win->widget()->hide();
    emit f.win->Tray->trayIcon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(waitFor([&] { return f.win->widget()->isVisible(); }));
}

// Supplies main with a QApplication, which the widgets need. The moc include follows because the
// Q_OBJECT class is declared in this source file rather than in a header.
QTEST_MAIN(TestTray)
#include "test_tray.moc"
