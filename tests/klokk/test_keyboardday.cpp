#include "klokkfixture.h"

#include "company/adminform.h"
#include "notes/notes.h"
#include "reports/repgen.h"
#include "reports/timesheet.h"
#include "toolkit/checkbox.h"
#include "toolkit/control.h"
#include "toolkit/listbox.h"
#include "toolkit/printer.h"
#include "toolkit/textbox.h"

#include <QComboBox>

// A day at the main window with the keyboard alone: every key goes to the control that has the focus.
class TestKeyboardDay : public QObject
{
    Q_OBJECT

private slots:
    void keyboardOnlyDay();
};

namespace {

// The control of the window that holds the keyboard focus; empty when no control has it.
QString FocusedControl()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (const tk::Control* c = tk::Control::ofWidget(w))
            return c->name();
    }
    return QString();
}

// Like a user, each key waits until a widget has the focus (a closed list hands it back a moment later).
[[nodiscard]] bool Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 2000))
        return false;
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    return true;
}

[[nodiscard]] bool Type(const QString& text)
{
    if (!QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 2000))
        return false;
    QTest::keyClicks(QApplication::focusWidget(), text);
    return true;
}

QString Rows(const QList<StoredRecord>& records)
{
    QStringList rows;
    for (const StoredRecord& r : records)
        rows << QStringLiteral("%1 %2 %3-%4")
                    .arg(r.id, r.name, r.in.toString(QStringLiteral("dd hh:mm")),
                         r.out.isValid() ? r.out.toString(QStringLiteral("dd hh:mm"))
                                         : QStringLiteral("open"));
    return rows.join(QStringLiteral("; "));
}

// A list opened by its key is up and takes the keys, as the user sees it before pressing on.
bool OpenedList()
{
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
        return false;
    return QTest::qWaitForWindowActive(QApplication::activePopupWidget());
}

// The list is gone and the window is active again. The offscreen platform has no window manager, and
// a list's window hidden there may still count as the active one: the window is then given back the
// activation, as a window manager does when a list closes.
bool ListClosed(QWidget* window)
{
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000))
        return false;
    QTest::qWait(100);
    QWidget* active = QApplication::activeWindow();
    if (active && active != window && !active->isVisible())
        window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

void TestKeyboardDay::keyboardOnlyDay()
{
    KlokkSetup setup;
    setup.personalJobs = {"P100|Design", "P200|Support"};
    setup.companyJobs = {"C10|Alpha", "C20|Beta", "C30|Gamma"};
    const QDate yesterday(2026, 3, 1);
    setup.records = {
        {"M1", "Old one", QDateTime(yesterday, QTime(8, 0)), QDateTime(yesterday, QTime(9, 0))},
        {"M2", "Old two", QDateTime(yesterday, QTime(9, 0)), QDateTime(yesterday, QTime(10, 0))}};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    QVERIFY(f.active);
    const QDateTime start = f.platform().clock;
    const auto at = [&](int minutes) { return start.addSecs(60 * minutes); };
    const auto later = [&](int minutes) { f.platform().clock = at(minutes); };
    QList<StoredRecord> expected = setup.records;
    const auto recordsAre = [&] { return Rows(KlokkFixture::Records()) == Rows(expected); };
    QTRY_COMPARE(FocusedControl(), QStringLiteral("InOutButton"));

    // The personal list: Tab to it, F4 opens it, the arrows walk it, Enter klokks in.
    for (int i = 0; i < 5; ++i)
        QVERIFY(Press(Qt::Key_Tab));
    QCOMPARE(FocusedControl(), QStringLiteral("PersonalCombo"));
    QVERIFY(Press(Qt::Key_F4));
    QVERIFY(OpenedList());
    QVERIFY(Press(Qt::Key_Home));
    QVERIFY(Press(Qt::Key_Down));
    QVERIFY(Press(Qt::Key_Return));
    QVERIFY(ListClosed(f.win->widget()));
    expected << StoredRecord{"P200", "Support", at(0), {}};
    QTRY_VERIFY2(recordsAre(), qPrintable(Rows(KlokkFixture::Records())));
    QVERIFY(f.dir.session.klokkState().klokkedIn);

    // The twelve recent jobs, back by Shift+Tab: the oldest at the list's end changes the job.
    later(30);
    for (int i = 0; i < 3; ++i)
        QVERIFY(Press(Qt::Key_Tab, Qt::ShiftModifier));
    QCOMPARE(FocusedControl(), QStringLiteral("MRUCombo"));
    QVERIFY(Press(Qt::Key_F4));
    QVERIFY(OpenedList());
    QVERIFY(Press(Qt::Key_End));
    QVERIFY(Press(Qt::Key_Return));
    QVERIFY(ListClosed(f.win->widget()));
    expected.last().out = at(30);
    expected << StoredRecord{"M1", "Old one", at(30), {}};
    QTRY_VERIFY2(recordsAre(), qPrintable(Rows(KlokkFixture::Records())));

    // The company list through the search box: Down enters the list, the arrows pass entries
    // without klokking in on them, Enter chooses.
    later(60);
    for (int i = 0; i < 6; ++i)
        QVERIFY(Press(Qt::Key_Tab));
    QCOMPARE(FocusedControl(), QStringLiteral("TextUtil"));
    QVERIFY(Type(QStringLiteral("a")));
    QCOMPARE(f.win->JobCombo->listCount(), 3);
    QVERIFY(Press(Qt::Key_Down));
    QTRY_COMPARE(FocusedControl(), QStringLiteral("JobCombo"));
    QVERIFY(f.win->JobCombo->visible());
    QVERIFY(Press(Qt::Key_Down));
    QTest::qWait(50);
    QVERIFY2(recordsAre(), qPrintable(Rows(KlokkFixture::Records())));
    QVERIFY(Press(Qt::Key_Return));
    expected.last().out = at(60);
    expected << StoredRecord{"C20", "Beta", at(60), {}};
    QTRY_VERIFY2(recordsAre(), qPrintable(Rows(KlokkFixture::Records())));
    QTRY_VERIFY(!f.win->JobCombo->visible());
    QCOMPARE(FocusedControl(), QStringLiteral("InOutButton"));

    // Klokk out by the klokk button's access key (keys on a focused button are swallowed).
    later(90);
    QVERIFY(Press(Qt::Key_O, Qt::AltModifier));
    expected.last().out = at(90);
    QTRY_VERIFY2(recordsAre(), qPrintable(Rows(KlokkFixture::Records())));
    QVERIFY(!f.dir.session.klokkState().klokkedIn);

    // The summary by its access key: Daily Hours and Copy by theirs, Esc closes it.
    {
        bool reported = false;
        ModalAnswers answers({[&](QWidget* window) {
            auto* rep = dynamic_cast<RepGen*>(tk::Form::ofWidget(window));
            QVERIFY(rep);
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == window);
            // The period, list by list: this year's March from its first to its last day.
            for (int end = 0; end < 2; ++end) {
                QCOMPARE(FocusedControl(), QStringLiteral("YearList"));
                QVERIFY(Press(Qt::Key_End));
                QVERIFY(Press(Qt::Key_Up));
                QVERIFY(Press(Qt::Key_Tab));
                QCOMPARE(FocusedControl(), QStringLiteral("MonthList"));
                QVERIFY(Press(Qt::Key_Home));
                QVERIFY(Press(Qt::Key_Down));
                QVERIFY(Press(Qt::Key_Down));
                QVERIFY(Press(Qt::Key_Tab));
                QCOMPARE(FocusedControl(), QStringLiteral("DCombo"));
                QVERIFY(Press(Qt::Key_Tab));
            }
            QVERIFY(Press(Qt::Key_D, Qt::AltModifier));
            QTRY_COMPARE(rep->ReportKind, int(ReportKinds::DailyHours));
            QVERIFY(Press(Qt::Key_C, Qt::AltModifier));
            QTRY_VERIFY(!tk::Clipboard::text().isEmpty());
            reported = true;
            QVERIFY(Press(Qt::Key_Escape));
        }});
        tk::Clipboard::clear();
        QVERIFY(Press(Qt::Key_S, Qt::AltModifier));
        QTRY_COMPARE(answers.answered(), 1);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(reported);
        const QString sheet = tk::Clipboard::text();
        // Each job of each day in March, the day's records klokked by keys among them, and the total.
        for (const char* line : {"01\tM1 ", "01\tM2 ", "02\tC20 ", "02\tM1 ", "02\tP200 "})
            QVERIFY2(sheet.contains(QLatin1String(line)), qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral("\t03.50\t03.50")), qPrintable(sheet));
    }
    QTRY_COMPARE(QApplication::activeWindow(), f.win->widget());
    QVERIFY(!FocusedControl().isEmpty());
    QVERIFY(recordsAre());

    // A note: the window opens writing, Alt+S saves the note, Alt+E closes the window.
    {
        ModalAnswers answers({[&](QWidget* window) {
            QTRY_COMPARE(FocusedControl(), QStringLiteral("NoteText"));
            QCOMPARE(QApplication::focusWidget()->window(), window);
            QVERIFY(Type(QStringLiteral("Planned the release")));
            QVERIFY(Press(Qt::Key_S, Qt::AltModifier));
            auto* notes = dynamic_cast<Notes*>(tk::Form::ofWidget(window));
            QVERIFY(notes);
            // Saved, the note leaves the box.
            QTRY_VERIFY(notes->NoteText->text().isEmpty());
            QVERIFY(Press(Qt::Key_E, Qt::AltModifier));
        }});
        QVERIFY(Press(Qt::Key_N, Qt::AltModifier));
        QTRY_COMPARE(answers.answered(), 1);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }
    {
        auto notes = LocalDb->openQuery(QStringLiteral("SELECT \"JobID\", \"Note\" FROM \"NotesList\""));
        QVERIFY(notes && notes->moveFirst() && !notes->eof());
        QCOMPARE(notes->value(QStringLiteral("JobID")).value_or(QVariant()).toString(),
                 QStringLiteral("C20"));
        QVERIFY(notes->value(QStringLiteral("Note"))
                    .value_or(QVariant())
                    .toString()
                    .contains(QStringLiteral("Planned the release")));
        QVERIFY(!notes->moveNext() || notes->eof());
    }
    QTRY_COMPARE(QApplication::activeWindow(), f.win->widget());
    QVERIFY(recordsAre());

    // The settings: Alt+U turns the automatic update of the company list over, Enter is OK.
    const bool autoUpdate = f.dir.session.settings().autoUpdateJobs;
    {
        ModalAnswers answers({[&](QWidget* window) {
            auto* admin = dynamic_cast<AdminForm*>(tk::Form::ofWidget(window));
            QVERIFY(admin);
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == window);
            const int checked = admin->AutoCheck->value();
            QVERIFY(Press(Qt::Key_U, Qt::AltModifier));
            QTRY_VERIFY(admin->AutoCheck->value() != checked);
            QVERIFY(Press(Qt::Key_Return));
        }});
        QVERIFY(Press(Qt::Key_A, Qt::AltModifier));
        QTRY_COMPARE(answers.answered(), 1);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }
    QCOMPARE(f.dir.session.settings().autoUpdateJobs, !autoUpdate);
    QTRY_COMPARE(QApplication::activeWindow(), f.win->widget());

    // Back to work and out again by the klokk button's access keys.
    later(120);
    QVERIFY(Press(Qt::Key_I, Qt::AltModifier));
    expected << StoredRecord{"C20", "Beta", at(120), {}};
    QTRY_VERIFY2(recordsAre(), qPrintable(Rows(KlokkFixture::Records())));
    QTRY_COMPARE(FocusedControl(), QStringLiteral("InOutButton"));
    later(150);
    QVERIFY(Press(Qt::Key_O, Qt::AltModifier));
    expected.last().out = at(150);
    QTRY_VERIFY2(recordsAre(), qPrintable(Rows(KlokkFixture::Records())));
    QVERIFY(!f.dir.session.klokkState().klokkedIn);
}

QTEST_MAIN(TestKeyboardDay)
#include "test_keyboardday.moc"
