#include "klokkfixture.h"

#include "klokk/ioquery.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/dbgrid.h"
#include "toolkit/label.h"
#include "toolkit/textbox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

// The main window and the exit question used as a person uses them: the wheel, message boxes that
// appear while another program is active, typing, long texts.
class TestWindowUse : public QObject
{
    Q_OBJECT

private slots:
    void wheelOverClosedListDoesNothing_data();
    void wheelOverClosedListDoesNothing();
    void messageBoxWithoutActiveWindowKeepsProgram();
    void searchBoxKeepsPunctuation_data();
    void searchBoxKeepsPunctuation();

private:
    static void Wheel(QWidget* widget, int notches);
};

// One wheel event per notch with the pointer at the combo box's centre. The text part under the
// pointer passes a wheel on to its box; an event sent here is not passed on, so it goes to the box.
void TestWindowUse::Wheel(QWidget* box, int notches)
{
    const QPoint centre = box->rect().center();
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(QPointF(centre), QPointF(box->mapToGlobal(centre)), QPoint(),
                          QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
    }
}

void TestWindowUse::wheelOverClosedListDoesNothing_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("notches");
    QTest::addColumn<bool>("focused"); // the list was clicked into first
    for (const char* list : {"PersonalCombo", "MRUCombo"}) {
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

void TestWindowUse::wheelOverClosedListDoesNothing()
{
    QFETCH(QString, list);
    QFETCH(int, notches);
    QFETCH(bool, focused);
    KlokkSetup setup;
    setup.personalJobs = {"1|One", "2|Two", "3|Three"};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    for (const char* job : {"1 : One", "2 : Two", "3 : Three"})
        f.win->KlokkIn(QString::fromLatin1(job), false);
    for (bool in : {true, false}) {
        if (!in)
            Click(f.win->InOutButton->widget());
        QCOMPARE(KlokkedIn, in);
        auto* combo = f.win->findAs<tk::ComboBox>(list);
        QVERIFY(combo);
        QWidget* box = combo->widget();
        if (focused)
            Click(qobject_cast<QComboBox*>(box)->lineEdit());
        const int records = int(KlokkFixture::Records().size());
        const QString text = combo->text();
        const QString job = CurrentJob;
        Wheel(box, notches);
        QTest::qWait(20);
        QCOMPARE(combo->text(), text);
        QCOMPARE(int(KlokkFixture::Records().size()), records);
        QCOMPARE(CurrentJob, job);
        QCOMPARE(KlokkedIn, in);
    }
}

void TestWindowUse::messageBoxWithoutActiveWindowKeepsProgram()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    f.platform().realBoxes = true;
    auto* view = qobject_cast<QTableView*>(f.win->KlokkGrid->widget());
    QVERIFY(view);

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
        const QModelIndex cell = view->model()->index(0, 2);
        Click(view->viewport());
        view->setCurrentIndex(cell);
        view->edit(cell);
        QWidget* editor = QApplication::focusWidget();
        if (editor && editor != view)
            QTest::keyClicks(editor, QStringLiteral("garbage"));
        // Another program's window becomes the active one: the cell's text is taken as it stands.
        QApplication::setActiveWindow(nullptr);
        QTimer::singleShot(500, qApp, [&] {
            done = true;
            QCoreApplication::exit(7);
        });
    });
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

void TestWindowUse::searchBoxKeepsPunctuation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("apostrophe, brackets, tilde") << "O'Neil [x] ~a" << "O'Neil [x] ~a";
    QTest::newRow("backquote and braces") << "a`b {c} \"d\"" << "a`b {c} \"d\"";
    QTest::newRow("Danish letters") << "æ ø å" << "Æ Ø Å";
    QTest::newRow("Danish capitals") << "Æ Ø Å" << "Æ Ø Å";
    QTest::newRow("signs and digits") << "12:30 #4+5% ;=,." << "12:30 #4+5% ;=,.";
}

void TestWindowUse::searchBoxKeepsPunctuation()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    KlokkFixture f;
    QVERIFY(f.ok);
    Click(f.win->TextUtil->widget());
    QVERIFY(waitFor([&] { return f.win->TextUtil->hasFocus(); }));
    QTest::keyClicks(f.win->TextUtil->widget(), typed);
    QCOMPARE(f.win->TextUtil->text(), shown);
}

QTEST_MAIN(TestWindowUse)
#include "test_windowuse.moc"
