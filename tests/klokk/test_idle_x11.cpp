/*
 * Runs the idle watch against a live X server, with xdotool as a separate process moving the
 * pointer. First the reported idle time alone is measured; then the main window must turn it into
 * a question, and the answer into a klokk-out time. The waits are real, while the time written to
 * the record comes from the fixture's fixed clock.
 */
#include "klokkfixture.h"

#include "klokk/idlewatch.h"
#include "klokk/klokktray.h"
#include "toolkit/idletime.h"
#include "toolkit/textbox.h"

#include "company/adminform.h"

#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>

// Under Xvfb (with a tray on it): the X server's screen-saver extension reports the real idle time,
// input from xdotool ends it, and the main window asks about the time away and shows its tray icon.
class TestIdleX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void realIdleTime();
    void questionAfterRealIdleTime();
    void trayIconOnARealTray();

private:
    static bool MoveMouse(int x);
};

// False when xdotool is missing, crashes or exits with an error, so the caller's QVERIFY stops
// there. Each call in this file names another x than the one before, so the pointer really moves.
bool TestIdleX11::MoveMouse(int x)
{
    return QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(x), "200"}) == 0;
}

void TestIdleX11::initTestCase()
{
    // A failure here makes Qt Test skip every test function, so none of them runs on a platform
    // plugin without an X server.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestIdleX11::realIdleTime()
{
    QVERIFY(MoveMouse(100));
    QTest::qWait(100);
    const std::optional<qint64> fresh = tk::inputIdleMilliseconds();
    QVERIFY2(fresh.has_value(), "the X server's screen-saver extension gives no idle time");
    QVERIFY2(*fresh < 1000, qPrintable(QString::number(*fresh)));
    QTest::qWait(1500);
    const std::optional<qint64> later = tk::inputIdleMilliseconds();
    // The 100 ms of slack covers timer jitter: with 120 ms at first, at least 1520 ms must be
    // reported now.
    QVERIFY(later && *later >= *fresh + 1400);
    QVERIFY(MoveMouse(300));
    QTest::qWait(100);
    QVERIFY(*tk::inputIdleMilliseconds() < 1000);
}

void TestIdleX11::questionAfterRealIdleTime()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.platform().realIdle = true;
    // The settings window offers the setting: this desktop tells its idle time.
    f.win->Admin->unload();
    f.win->Admin->load();
    QVERIFY(f.win->Admin->IdleMinutes->enabled());
    f.win->KlokkIn("7 : Design", false);
    f.platform().clock = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0));
    // Minutes would make a slow test; the limit is the watch's, in milliseconds.
    f.win->AwayWatch->limit = [] { return qint64(1500); };
    QVERIFY(MoveMouse(100));
    QVERIFY(waitFor([&] { return f.win->AwayWatch->AwayStart().isValid(); }, 8000));
    const QDateTime start = f.win->AwayWatch->AwayStart();
    // The start is the fixed clock less the idle time: 1500 ms before 10:00:00 is 09:59:58.5 at
    // the latest. The lower bound leaves room for a late check.
    QVERIFY(start <= QDateTime(QDate(2026, 3, 2), QTime(9, 59, 58, 500)));
    QVERIFY(start >= QDateTime(QDate(2026, 3, 2), QTime(9, 59, 55)));

    // Set up before the pointer moves, since that movement brings up the question.
    ModalAnswers answers({[&](QWidget* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text().remove(QLatin1Char('&')) == QLatin1String("Klokk out when I left"))
                Click(button);
        }
    }});
    QVERIFY(MoveMouse(400));
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !f.dir.session.klokkState().klokkedIn; }, 8000));
    const QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), 1);
    // The record holds whole seconds: a start of 09:59:58.400 is stored as 09:59:58.
    QDateTime expected = start;
    expected.setTime(QTime(start.time().hour(), start.time().minute(), start.time().second()));
    QCOMPARE(records[0].out, expected);
}

void TestIdleX11::trayIconOnARealTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("no tray host runs on this display (the test script starts trayer)");
    KlokkFixture f;
    QVERIFY(f.ok);
    QVERIFY(waitFor([&] { return f.win->Tray->trayIcon()->isVisible(); }));
    QVERIFY(f.win->Tray->trayIcon()->geometry().isValid());
}

QTEST_MAIN(TestIdleX11)
#include "test_idle_x11.moc"
