#include "klokkfixture.h"

#include "klokk/klokktray.h"
#include "startup/translations.h"
#include "toolkit/commandbutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>

// The program in the user's language: the texts it sets while it runs, its messages and Qt's own
// dialog buttons, in the real windows under the locale the user has.
class TestLanguages : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowTexts_data();
    void mainWindowTexts();
    void messagesInTheLanguage_data();
    void messagesInTheLanguage();
    void questionButtons_data();
    void questionButtons();
    void languageOfLocale_data();
    void languageOfLocale();
};

namespace {

QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

} // namespace

void TestLanguages::mainWindowTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("outCaption");
    QTest::addColumn<QString>("outButton");
    QTest::addColumn<QString>("inButton");
    QTest::addColumn<QStringList>("trayMenu");
    QTest::addColumn<QString>("trayTip");
    QTest::newRow("English") << "C.UTF-8"
                             << "TESTER Klokked Out"
                             << "Klokk &IN"
                             << "Klokk &OUT" << QStringList{"7 : Design", "Klokk out", "Summary", "Quit"}
                             << "7 : Design\nKlokked in for 0 min";
    QTest::newRow("Danish") << "da_DK.UTF-8"
                            << "TESTER Klokket ud"
                            << "Klokk &IND"
                            << "Klokk &UD" << QStringList{"7 : Design", "Klokk ud", "Oversigt", "Afslut"}
                            << "7 : Design\nKlokket ind i 0 min";
    QTest::newRow("Danish, by LANG=da")
        << "da"
        << "TESTER Klokket ud"
        << "Klokk &IND"
        << "Klokk &UD" << QStringList{"7 : Design", "Klokk ud", "Oversigt", "Afslut"}
        << "7 : Design\nKlokket ind i 0 min";
}

void TestLanguages::mainWindowTexts()
{
    QFETCH(QString, locale);
    QFETCH(QString, outCaption);
    QFETCH(QString, outButton);
    QFETCH(QString, inButton);
    QFETCH(QStringList, trayMenu);
    QFETCH(QString, trayTip);
    KlokkSetup setup;
    setup.locale = locale;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    f.win->Set_Out();
    QCOMPARE(f.win->caption(), outCaption);
    QCOMPARE(f.win->InOutButton->caption(), outButton);

    f.win->KlokkIn(QStringLiteral("7 : Design"), true);
    QCOMPARE(f.win->InOutButton->caption(), inButton);
    QMenu* menu = f.win->Tray->menu();
    menu->popup(QPoint(400, 300)); // filled as it opens
    QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QCOMPARE(menuTexts(menu), trayMenu);
    menu->hide();
    QCOMPARE(f.win->Tray->trayIcon()->toolTip(), trayTip);

    // Klokked out with the big button, as the user does it.
    QTest::mouseClick(f.win->InOutButton->widget(), Qt::LeftButton);
    QCOMPARE(f.win->InOutButton->caption(), outButton);
    QCOMPARE(f.win->caption(), outCaption);
}

void TestLanguages::messagesInTheLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("message");
    QTest::newRow("English") << "C.UTF-8"
                             << "Your klokk records cannot be used: ";
    QTest::newRow("Danish") << "da_DK.UTF-8"
                            << QString::fromUtf8("Dine klokk-registreringer kan ikke bruges: ");
}

void TestLanguages::messagesInTheLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, message);
    KlokkSetup setup;
    setup.locale = locale;
    setup.brokenRecordDb = true;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    QCOMPARE(f.platform().messages.size(), 1);
    QVERIFY2(f.platform().messages.first().startsWith(message), qPrintable(f.platform().messages.first()));
}

void TestLanguages::questionButtons_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("English") << "C.UTF-8" << QStringList{"&Yes", "&No"};
    QTest::newRow("Danish") << "da_DK.UTF-8" << QStringList{"&Ja", "&Nej"};
}

void TestLanguages::questionButtons()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, buttons);
    KlokkSetup setup;
    setup.locale = locale;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    QStringList shown;
    ModalAnswers answers{[&shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No})
            if (QAbstractButton* button = box->button(b))
                shown << button->text();
        box->button(QMessageBox::No)->click();
    }};
    // The real question box of the platform, not the test's scripted answer.
    QVERIFY(!f.platform().tk::Platform::askYesNo(QStringLiteral("Save?")));
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(shown, buttons);
}

void TestLanguages::languageOfLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("Danish") << "da_DK.UTF-8"
                            << "Danish"
                            << "klokk_da.qm";
    QTest::newRow("Danish with modifier") << "da_DK@euro"
                                          << "Danish"
                                          << "klokk_da.qm";
    QTest::newRow("English") << "en_GB.UTF-8"
                             << "English"
                             << "";
    QTest::newRow("German has no catalogue") << "de_DE.UTF-8"
                                             << "English"
                                             << "";
}

void TestLanguages::languageOfLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QString, catalogue);
    TestProgramDir dir;
    dir.platform().locale = locale;
    ChooseLanguage();
    QCOMPARE(LanguageName, language);
    QCOMPARE(CapField, QStringLiteral("Cap") + language);
    QCOMPARE(ProgramCatalogueName(LanguageName), catalogue);
    QVERIFY(InstallTranslations({AppDir}));
    // One choice for both: the catalogue translates exactly when the Danish columns are read.
    const QString out = QCoreApplication::translate("KlokkWin", "Klokk &OUT");
    QCOMPARE(out == QLatin1String("Klokk &OUT"), language == QLatin1String("English"));
    // A directory without the catalogue leaves the texts English and says so.
    QCOMPARE(InstallTranslations({dir.file(QStringLiteral("none"))}), language == QLatin1String("English"));
    QCOMPARE(QCoreApplication::translate("KlokkWin", "Klokk &OUT"), QStringLiteral("Klokk &OUT"));
}

QTEST_MAIN(TestLanguages)
#include "test_languages.moc"
