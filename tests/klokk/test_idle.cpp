#include "klokkfixture.h"

#include "company/adminform.h"
#include "core/lastactivity.h"
#include "klokk/awayquery.h"
#include "klokk/idlewatch.h"
#include "scopedtimezone.h"
#include "toolkit/datetimetext.h"
#include "toolkit/label.h"
#include "toolkit/textbox.h"

#include <QPushButton>

// The question after time away, with the desktop's idle time scripted through the platform and the
// watch running on its own timer in the real main window.
class TestIdle : public QObject
{
    Q_OBJECT

private slots:
    void limit_data();
    void limit();
    void answers_data();
    void answers();
    void noQuestion_data();
    void noQuestion();
    void awayFromBeforeTheKlokkIn();
    void awayText_data();
    void awayText();
    void lastInputKept_data();
    void lastInputKept();

private:
    static QPushButton* Button(QWidget* dialog, const QString& caption);
    static QString AwayLabelOf(QWidget* dialog);
    /** Klokked in at 9:00 with the limit set; the desktop then reports idleMinutes at 9:40. */
    static void AwayFor(KlokkFixture& f, const QString& limit, double idleMinutes);
    static void InputBack(KlokkFixture& f);
};

QPushButton* TestIdle::Button(QWidget* dialog, const QString& caption)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text().remove(QLatin1Char('&')) == caption)
            return button;
    }
    return nullptr;
}

QString TestIdle::AwayLabelOf(QWidget* dialog)
{
    auto* question = dynamic_cast<AwayQuery*>(tk::Form::ofWidget(dialog));
    return question ? question->AwayLabel->caption() : QStringLiteral("(not the away question)");
}

void TestIdle::AwayFor(KlokkFixture& f, const QString& limit, double idleMinutes)
{
    f.win->Admin->IdleMinutes->setText(limit);
    f.win->Admin->OKButton_Click(); // the settings window's OK puts the limit in force
    f.platform().idleMs = 0;
    f.win->KlokkIn("7 : Design", false);
    f.platform().clock = QDateTime(QDate(2026, 3, 2), QTime(9, 40, 0));
    f.platform().idleMs = qint64(idleMinutes * 60 * 1000);
    // Two looks of the watch's own timer while the desktop reports it.
    QTest::qWait(1300);
}

void TestIdle::InputBack(KlokkFixture& f)
{
    f.platform().clock = QDateTime(QDate(2026, 3, 2), QTime(9, 41, 0));
    f.platform().idleMs = 400;
}

void TestIdle::limit_data()
{
    QTest::addColumn<double>("idleMinutes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("away");
    QTest::newRow("below the limit") << 9.99 << false << QString();
    QTest::newRow("at the limit") << 10.0 << true << "Away since 09:30, 11 min";
    QTest::newRow("above the limit") << 25.0 << true << "Away since 09:15, 26 min";
}

void TestIdle::limit()
{
    QFETCH(double, idleMinutes);
    QFETCH(bool, asked);
    QFETCH(QString, away);
    KlokkFixture f;
    QVERIFY(f.ok);
    QString title;
    QString label;
    ModalAnswers answers({[&](QWidget* dialog) {
        title = dialog->windowTitle();
        label = AwayLabelOf(dialog);
        Click(Button(dialog, "Keep the time: I was working"));
    }});
    AwayFor(f, "10", idleMinutes);
    // Nothing is asked while the user is still away.
    QCOMPARE(answers.answered(), 0);
    QCOMPARE(f.win->AwayWatch->AwayStart().isValid(), asked);
    InputBack(f);
    if (asked)
        QVERIFY(waitFor([&] { return answers.answered() == 1 && !QApplication::activeModalWidget(); }));
    else
        QTest::qWait(1500);
    QCOMPARE(answers.answered(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(title, QStringLiteral("You were away"));
        QCOMPARE(label, away);
    }
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    QVERIFY(KlokkFixture::Records().value(0).out.isNull());
}

void TestIdle::answers_data()
{
    QTest::addColumn<QString>("button");
    // Moments as UTC texts, read in the test's own time zone.
    QTest::addColumn<QString>("inText");        // klokked in
    QTest::addColumn<QString>("awayStartText"); // the last input before the time away
    QTest::addColumn<QString>("backText");      // input again
    QTest::addColumn<QString>("away");          // what the question says
    // Moments in UTC; the clock is Copenhagen's, with its daylight-saving changes on 29 March and
    // 25 October 2026.
    struct Stretch
    {
        const char* name;
        const char* in;
        const char* awayStart;
        const char* back;
        const char* away;
    };
    const Stretch stretches[] = {
        {"a morning", "2026-03-02T08:00:00", "2026-03-02T08:15:00", "2026-03-02T08:41:00",
         "Away since 09:15, 26 min"},
        {"across midnight", "2026-03-02T21:00:00", "2026-03-02T22:40:00", "2026-03-02T23:20:00",
         "Away since 23:40 yesterday, 40 min"},
        {"across the spring change", "2026-03-29T00:00:00", "2026-03-29T00:45:00", "2026-03-29T01:10:00",
         "Away since 01:45, 25 min"},
        {"across the autumn change", "2026-10-25T00:10:00", "2026-10-25T00:40:00", "2026-10-25T01:20:00",
         "Away since 02:40, 40 min"},
    };
    const char* const buttons[] = {"Keep the time: I was working", "Drop the time away and go on",
                                   "Klokk out when I left"};
    for (const Stretch& stretch : stretches) {
        for (const char* button : buttons) {
            QTest::addRow("%s: %s", stretch.name, button)
                << QString::fromLatin1(button) << QString::fromLatin1(stretch.in)
                << QString::fromLatin1(stretch.awayStart) << QString::fromLatin1(stretch.back)
                << QString::fromLatin1(stretch.away);
        }
    }
}

void TestIdle::answers()
{
    QFETCH(QString, button);
    QFETCH(QString, inText);
    QFETCH(QString, awayStartText);
    QFETCH(QString, backText);
    QFETCH(QString, away);
    const ScopedTimeZone copenhagen("Europe/Copenhagen");
    const QDateTime in = Utc(inText);
    const QDateTime awayStart = Utc(awayStartText);
    const QDateTime back = Utc(backText);
    KlokkFixture f;
    QVERIFY(f.ok);
    QString label;
    ModalAnswers answers({[&](QWidget* dialog) {
        label = AwayLabelOf(dialog);
        Click(Button(dialog, button));
    }});
    f.win->Admin->IdleMinutes->setText(QStringLiteral("10"));
    f.win->Admin->OKButton_Click(); // the settings window's OK puts the limit in force
    f.platform().idleMs = 0;
    f.platform().clock = in;
    f.win->KlokkIn("7 : Design", false);
    // A minute before the user is back, the desktop has been idle since the start of the time away.
    const QDateTime stillAway = back.addSecs(-60);
    f.platform().clock = stillAway;
    f.platform().idleMs = awayStart.msecsTo(stillAway);
    QTest::qWait(1300);
    QCOMPARE(answers.answered(), 0);
    f.platform().clock = back;
    f.platform().idleMs = 400;
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !QApplication::activeModalWidget(); }));
    QCOMPARE(label, away);

    const QList<StoredRecord> records = KlokkFixture::Records();
    QVERIFY(!records.isEmpty());
    QCOMPARE(records[0].id, QStringLiteral("7"));
    // Moments compare as instants: a time of the repeated autumn hour stored without its offset would
    // come back an hour off.
    QCOMPARE(records[0].in, in);
    if (button.startsWith(QLatin1String("Keep"))) {
        // The time away counts: the record stays open.
        QCOMPARE(records.size(), 1);
        QVERIFY(records[0].out.isNull());
        QVERIFY(f.dir.session.klokkState().klokkedIn);
    } else if (button.startsWith(QLatin1String("Drop"))) {
        // Out when the user left, in again on the same job when back.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].out, awayStart);
        QCOMPARE(records[1].id, QStringLiteral("7"));
        QCOMPARE(records[1].name, QStringLiteral("Design"));
        QCOMPARE(records[1].in, back);
        QVERIFY(records[1].out.isNull());
        QVERIFY(f.dir.session.klokkState().klokkedIn);
        QCOMPARE(f.win->caption(), QStringLiteral("7 : Design"));
    } else {
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].out, awayStart);
        QVERIFY(!f.dir.session.klokkState().klokkedIn);
        QCOMPARE(f.win->caption(), QStringLiteral("TESTER Klokked Out"));
    }
    QVERIFY(f.platform().messages.isEmpty());

    // Once answered, the same time away is not asked about again.
    QTest::qWait(1500);
    QCOMPARE(answers.answered(), 1);
}

void TestIdle::awayText_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    const QDate day(2026, 3, 2);
    QTest::newRow("minutes") << QDateTime(day, QTime(16, 3)) << QDateTime(day, QTime(16, 8, 59))
                             << "Away since 16:03, 5 min";
    QTest::newRow("hours") << QDateTime(day, QTime(13, 0)) << QDateTime(day, QTime(15, 7))
                           << "Away since 13:00, 2 h 7 min";
    QTest::newRow("yesterday") << QDateTime(day.addDays(-1), QTime(17, 42)) << QDateTime(day, QTime(8, 2))
                               << "Away since 17:42 yesterday, 14 h 20 min";
    QTest::newRow("days ago") << QDateTime(day.addDays(-3), QTime(17, 42)) << QDateTime(day, QTime(17, 42))
                              << "Away since 2026.02.27 17:42, 72 h 0 min";
}

void TestIdle::awayText()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QCOMPARE(AwayText(start, now), text);
}

void TestIdle::noQuestion_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("klokkedOut");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("0 is off") << "0" << false << false;
    QTest::newRow("no number is off") << "soon" << false << false;
    QTest::newRow("klokked out") << "10" << true << false;
    QTest::newRow("no idle time from the desktop") << "10" << false << true;
}

void TestIdle::noQuestion()
{
    QFETCH(QString, limit);
    QFETCH(bool, klokkedOut);
    QFETCH(bool, unreadable);
    KlokkFixture f;
    QVERIFY(f.ok);
    ModalAnswers answers({});
    f.win->Admin->IdleMinutes->setText(limit);
    f.win->Admin->OKButton_Click(); // the settings window's OK puts the limit in force
    f.win->KlokkIn("7 : Design", false);
    if (klokkedOut)
        f.win->KlokkOut();
    f.platform().idleMs = unreadable ? std::nullopt : std::optional<qint64>(60 * 60 * 1000);
    QTest::qWait(1300);
    QVERIFY(!f.win->AwayWatch->AwayStart().isValid());
    f.platform().idleMs = unreadable ? std::nullopt : std::optional<qint64>(100);
    QTest::qWait(1500);
    QCOMPARE(answers.answered(), 0);
}

void TestIdle::awayFromBeforeTheKlokkIn()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    QString label;
    ModalAnswers answers({[&](QWidget* dialog) {
        label = AwayLabelOf(dialog);
        Click(Button(dialog, "Klokk out when I left"));
    }});
    // Idle for an hour at 9:40, but klokked in only since 9:00: the time away began at 9:00.
    AwayFor(f, "10", 60);
    InputBack(f);
    QVERIFY(waitFor([&] { return answers.answered() == 1; }));
    QCOMPARE(label, QStringLiteral("Away since 09:00, 41 min"));
    QVERIFY(waitFor([&] { return !f.dir.session.klokkState().klokkedIn; }));
    QCOMPARE(KlokkFixture::Records().value(0).out, QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0)));
}

void TestIdle::lastInputKept_data()
{
    QTest::addColumn<QString>("limit");
    QTest::newRow("away question on") << "10";
    QTest::newRow("away question off") << "0";
}

void TestIdle::lastInputKept()
{
    QFETCH(QString, limit);
    KlokkFixture f;
    QVERIFY(f.ok);
    ModalAnswers answers({});
    f.win->Admin->IdleMinutes->setText(limit);
    f.win->Admin->OKButton_Click();
    const QDateTime in = f.platform().clock;
    f.platform().idleMs = 0;
    f.win->KlokkIn("7 : Design", false);
    // Input at 9:20:00 (idle two seconds at 9:20:02): kept for this record.
    f.platform().clock = in.addSecs(20 * 60 + 2);
    f.platform().idleMs = 2000;
    QVERIFY(waitFor([&] { return LastActivity::of(*LocalDb, in).has_value(); }));
    QCOMPARE(*LastActivity::of(*LocalDb, in), in.addSecs(20 * 60));
    // Half a minute later the file is left alone; a minute later it holds the new moment.
    f.platform().clock = in.addSecs(20 * 60 + 30);
    f.platform().idleMs = 0;
    QTest::qWait(1300);
    QCOMPARE(*LastActivity::of(*LocalDb, in), in.addSecs(20 * 60));
    f.platform().clock = in.addSecs(21 * 60 + 5);
    QVERIFY(waitFor(
        [&] { return LastActivity::of(*LocalDb, in) == std::optional<QDateTime>(in.addSecs(21 * 60 + 5)); }));
    // Klokked out, nothing more is kept.
    QVERIFY(f.win->KlokkOut());
    f.platform().clock = in.addSecs(40 * 60);
    QTest::qWait(1300);
    QCOMPARE(*LastActivity::of(*LocalDb, in), in.addSecs(21 * 60 + 5));
    QCOMPARE(answers.answered(), 0);
}

QTEST_MAIN(TestIdle)
#include "test_idle.moc"
