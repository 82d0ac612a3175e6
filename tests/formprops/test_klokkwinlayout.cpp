/*
 * Runs the main window twice on one program directory to prove that a control's changed place and
 * size, and the window's own position, survive a restart. The first window is loaded, altered and
 * unloaded, which also closes the global database; the second is built after the file has been
 * opened again, so the layout has to come back from what was stored.
 */
#include "testenv.h"

#include "klokk/klokkwin.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/control.h"

#include <QTest>

#include <memory>

class TestKlokkWinLayout : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ResetGlobals(); }
    void restoresMovedAndResizedControlAfterRestart_data();
    void restoresMovedAndResizedControlAfterRestart();
};

void TestKlokkWinLayout::restoresMovedAndResizedControlAfterRestart_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("klokk button") << "InOutButton";
    QTest::newRow("settings button") << "AdmButton";
    QTest::newRow("search box") << "TextUtil";
}

void TestKlokkWinLayout::restoresMovedAndResizedControlAfterRestart()
{
    QFETCH(QString, control);
    TestProgramDir dir;
    UserName = QStringLiteral("TESTER");
    QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
    QVERIFY(openLocalAsStart(dir));

    double designed[4] = {};
    {
        KlokkWin first(dir.session);
        first.load();
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(first.widget()));
        tk::Control* c = first.find(control);
        QVERIFY(c);
        designed[0] = c->left();
        designed[1] = c->top();
        designed[2] = c->width();
        designed[3] = c->height();
        // 45.5 is no whole number of pixels at 15 twips each, so the comparison after the restart
        // also shows that fractions are kept and not rounded to pixels.
        c->move(designed[0] + 735, designed[1] + 45.5, designed[2] + 300, designed[3] + 120);
        first.move(2010, 1230, first.width(), first.height());
        QVERIFY(first.unload());
    }
    QVERIFY(!LocalDb); // the closing window closed the databases

    QVERIFY(openLocalAsStart(dir));
    KlokkWin second(dir.session);
    // Before load() the control still has its designed place, which shows that loading, not
    // construction, applies the stored layout.
    QCOMPARE(second.find(control)->left(), designed[0]);
    second.load();
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(second.widget()));
    tk::Control* c = second.find(control);
    QCOMPARE(c->left(), designed[0] + 735);
    QCOMPARE(c->top(), designed[1] + 45.5);
    QCOMPARE(c->width(), designed[2] + 300);
    QCOMPARE(c->height(), designed[3] + 120);
    QCOMPARE(second.left(), 2010.0);
    QCOMPARE(second.top(), 1230.0);
}

QTEST_MAIN(TestKlokkWinLayout)
#include "test_klokkwinlayout.moc"
