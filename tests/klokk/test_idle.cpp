#include "klokkfixture.h"

#include "company/adminform.h"
#include "klokk/idlewatch.h"
#include "toolkit/datetimetext.h"
#include "toolkit/textbox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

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

private:
    static QRadioButton* Option(QWidget* dialog, const QString& caption);
    /** Klokked in at 9:00 with the limit set; the desktop then reports idleMinutes at 9:40. */
    static void AwayFor(KlokkFixture& f, const QString& limit, double idleMinutes);
    static void InputBack(KlokkFixture& f);
};

QRadioButton* TestIdle::Option(QWidget* dialog, const QString& caption)
{
    for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
        if (button->text().remove(QLatin1Char('&')) == caption)
            return button;
    }
    return nullptr;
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
    QTest::addColumn<QTime>("proposed");
    QTest::newRow("below the limit") << 9.99 << false << QTime();
    QTest::newRow("at the limit") << 10.0 << true << QTime(9, 30, 0);
    QTest::newRow("above the limit") << 25.0 << true << QTime(9, 15, 0);
}

void TestIdle::limit()
{
    QFETCH(double, idleMinutes);
    QFETCH(bool, asked);
    QFETCH(QTime, proposed);
    KlokkFixture f;
    QVERIFY(f.ok);
    QString title;
    QString box;
    bool outAtChosen = false;
    ModalAnswers answers({[&](QWidget* dialog) {
        title = dialog->windowTitle();
        box = dialog->findChild<QLineEdit*>()->text();
        outAtChosen = Option(dialog, "Klokk out at:")->isChecked();
        Click(Option(dialog, "Remain klokked in"));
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
        QCOMPARE(title, QStringLiteral("You are klokked IN!"));
        QCOMPARE(box, tk::formatDateTime(QDateTime(QDate(2026, 3, 2), proposed)));
        QVERIFY(outAtChosen);
    }
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    QVERIFY(KlokkFixture::Records().value(0).out.isNull());
}

void TestIdle::answers_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("stillIn");
    QTest::addColumn<QTime>("out");
    // Away from 9:15 (25 minutes at 9:40); back at 9:41.
    QTest::newRow("remain klokked in: the time away counts") << "Remain klokked in" << true << QTime();
    QTest::newRow("klokk out at the start of the time away") << "OK" << false << QTime(9, 15, 0);
    QTest::newRow("klokk out now") << "Klokk out now" << false << QTime(9, 41, 0);
}

void TestIdle::answers()
{
    QFETCH(QString, choice);
    QFETCH(bool, stillIn);
    QFETCH(QTime, out);
    KlokkFixture f;
    QVERIFY(f.ok);
    ModalAnswers answers({[&](QWidget* dialog) {
        if (choice == QLatin1String("OK")) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == QLatin1String("OK"))
                    Click(button);
            }
        } else {
            Click(Option(dialog, choice));
        }
    }});
    AwayFor(f, "10", 25);
    InputBack(f);
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !QApplication::activeModalWidget(); }));
    QCOMPARE(f.dir.session.klokkState().klokkedIn, stillIn);
    QCOMPARE(f.win->caption(), stillIn ? QStringLiteral("7 : Design") : QStringLiteral("TESTER Klokked Out"));
    const QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].in, QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0)));
    QCOMPARE(records[0].out, out.isValid() ? QDateTime(QDate(2026, 3, 2), out) : QDateTime());
    QVERIFY(f.platform().messages.isEmpty());

    // Once answered, the same time away is not asked about again.
    QTest::qWait(1500);
    QCOMPARE(answers.answered(), 1);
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
    QString box;
    ModalAnswers answers({[&](QWidget* dialog) {
        box = dialog->findChild<QLineEdit*>()->text();
        Click(Option(dialog, "Remain klokked in"));
    }});
    // Idle for an hour at 9:40, but klokked in only since 9:00: the question offers 9:00.
    AwayFor(f, "10", 60);
    InputBack(f);
    QVERIFY(waitFor([&] { return answers.answered() == 1; }));
    QCOMPARE(box, tk::formatDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0))));
}

QTEST_MAIN(TestIdle)
#include "test_idle.moc"
