/*
 * Drives the settings window through its controls and the local database and checks how the idle
 * minutes are read, stored and greyed out. A test that opens the window first makes its own
 * CompanyFixture, sets the platform's idle time where it matters, and only then loads an
 * AdminForm, because the controls are checked right after loading. Values pass from one form to
 * the next through the AdminForm table of LocalDb, which two of the tests also query or edit
 * directly.
 */
#include "companyfixture.h"

#include "company/idlesetting.h"
#include "toolkit/checkbox.h"
#include "toolkit/label.h"
#include "toolkit/textbox.h"

#include <QTest>

// The settings window's idle minutes: read as whole minutes, stored like every setting, greyed out
// with its reason where the desktop cannot tell the idle time.
class TestIdleSetting : public QObject
{
    Q_OBJECT

private slots:
    void minutes_data();
    void minutes();
    void storedLikeEverySetting();
    void greyedWhereIdleCannotBeRead_data();
    void greyedWhereIdleCannotBeRead();
    void olderWindowGrowsToShowIt();

private:
    static QString StoredTip(const QString& control);
};

// Tells a missing row from a row without a tip: the first gives <no row>, while a NULL and an
// empty TipEnglish both give an empty string. A comparison with an empty QString therefore also
// proves that the control has its row.
QString TestIdleSetting::StoredTip(const QString& control)
{
    auto rows = LocalDb->openQuery(
        QStringLiteral("SELECT \"TipEnglish\" FROM \"AdminForm\" WHERE \"Name\" = ?"), {control});
    if (!rows || !rows->moveFirst())
        return QStringLiteral("<no row>");
    return rows->value(QStringLiteral("TipEnglish")).value_or(QVariant()).toString();
}

void TestIdleSetting::minutes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minutes");
    QTest::newRow("design value") << "0" << 0;
    QTest::newRow("ten") << "10" << 10;
    QTest::newRow("blanks") << " 5 " << 5;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("words") << "ten" << 0;
    QTest::newRow("negative") << "-3" << 0;
    // Not rounded, unlike the poll delay: text that is no whole number counts as 0, which is off.
    QTest::newRow("a fraction") << "2.5" << 0;
    // The upper limit is one week, 7 * 24 * 60 = 10080 minutes, so 100000 is cut down to 10080 and
    // not turned into 0.
    QTest::newRow("more than a week") << "100000" << 7 * 24 * 60;
}

void TestIdleSetting::minutes()
{
    QFETCH(QString, text);
    QFETCH(int, minutes);
    QCOMPARE(IdleMinutesOf(text), minutes);
}

void TestIdleSetting::storedLikeEverySetting()
{
    CompanyFixture f;
    // Zero milliseconds is a reading, unlike std::nullopt, so the box must be enabled.
    f.dir.platform().idleMs = 0;
    f.storeSettings([](AdminForm& admin) {
        QCOMPARE(admin.IdleMinutes->text(), QStringLiteral("0"));
        QVERIFY(admin.IdleMinutes->enabled());
        QVERIFY(admin.IdleLabel->enabled());
        admin.IdleMinutes->setText(QStringLiteral("15"));
    });
    AdminForm admin(f.dir.session);
    admin.load();
    QCOMPARE(admin.IdleMinutes->text(), QStringLiteral("15"));
    QCOMPARE(admin.IdleLabel->caption(), QStringLiteral("Minutes away before asking (0 = off)"));
    admin.unload();
}

void TestIdleSetting::greyedWhereIdleCannotBeRead_data()
{
    QTest::addColumn<bool>("tips");
    QTest::newRow("tool tips off") << false;
    QTest::newRow("tool tips on") << true;
}

void TestIdleSetting::greyedWhereIdleCannotBeRead()
{
    QFETCH(bool, tips);
    CompanyFixture f;
    f.dir.session.setTipsShown(tips);
    f.dir.platform().idleMs = std::nullopt;
    {
        AdminForm admin(f.dir.session);
        admin.load();
        QVERIFY(!admin.IdleMinutes->enabled());
        QVERIFY(!admin.IdleLabel->enabled());
        QCOMPARE(admin.IdleMinutes->toolTipText(), IdleUnavailableTip());
        QCOMPARE(admin.IdleLabel->toolTipText(), IdleUnavailableTip());
        admin.unload();
    }
    // The reason belongs to this desktop: it is not stored as the setting's tip.
    QCOMPARE(StoredTip(QStringLiteral("IdleMinutes")), QString());
    // With a reading again, a new form in the same session must come up enabled and without the
    // tip, so the greyed state must not have been stored at unload either.
    f.dir.platform().idleMs = 1000;
    AdminForm admin(f.dir.session);
    admin.load();
    QVERIFY(admin.IdleMinutes->enabled());
    QCOMPARE(admin.IdleMinutes->toolTipText(), QString());
    admin.unload();
}

void TestIdleSetting::olderWindowGrowsToShowIt()
{
    CompanyFixture f;
    f.storeSettings([](AdminForm& admin) { admin.PollDelay->setText(QStringLiteral("20")); });
    // The table of a program without the setting: its rows are missing and the window has its old height.
    QVERIFY(LocalDb->execute(QStringLiteral(
        "DELETE FROM \"AdminForm\" WHERE \"Name\" IN ('IdleMinutes', 'IdleLabel', 'BoardCheck')")));
    QVERIFY(
        LocalDb->execute(QStringLiteral("UPDATE \"AdminForm\" SET \"Height\" = 3405 WHERE \"Name\" = 'Me'")));
    AdminForm admin(f.dir.session);
    admin.load();
    QCOMPARE(admin.PollDelay->text(), QStringLiteral("20"));
    QCOMPARE(admin.IdleMinutes->text(), QStringLiteral("0"));
    // The bottom edge of a control is its top plus its height; both the window and its inner area
    // must reach that far, or the control would be cut off.
    QVERIFY(admin.height() >= admin.IdleMinutes->top() + admin.IdleMinutes->height());
    QVERIFY(admin.scaleHeight() >= admin.IdleMinutes->top() + admin.IdleMinutes->height());
    QCOMPARE(admin.BoardCheck->value(), 0);
    QVERIFY(admin.scaleHeight() >= admin.BoardCheck->top() + admin.BoardCheck->height());
    // A window stored taller than needed keeps its height.
    admin.unload();
    QVERIFY(
        LocalDb->execute(QStringLiteral("UPDATE \"AdminForm\" SET \"Height\" = 6000 WHERE \"Name\" = 'Me'")));
    AdminForm tall(f.dir.session);
    tall.load();
    QCOMPARE(tall.height(), 6000.0);
    tall.unload();
}

QTEST_MAIN(TestIdleSetting)
#include "test_idlesetting.moc"
