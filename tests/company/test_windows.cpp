// The settings window and the initials window, driven as a user drives them.
#include "companyfixture.h"

#include "company/adminform.h"
#include "company/settings.h"
#include "company/userform.h"
#include "toolkit/checkbox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/commondialog.h"
#include "toolkit/label.h"
#include "toolkit/textbox.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QtTest>

#include <memory>

namespace {

QString TextOf(const tk::Control* c)
{
    const QVariant caption = c->prop(QStringLiteral("Caption"));
    return caption.isValid() ? caption.toString() : c->prop(QStringLiteral("Text")).toString();
}

// The initials window answered once per entry of answers: each is typed into the box after a click
// there ("<keep>" types nothing), then OK is clicked or, every other time, Enter pressed. The box's text
// at each showing is collected in shown.
void AnswerInitials(QStringList answers, std::shared_ptr<QStringList> shown, int round = 0)
{
    if (answers.isEmpty())
        return;
    whenModal([answers, shown, round](QWidget* window) mutable {
        QLineEdit* box = lineEditOf(controlIn(window, QStringLiteral("UserName")));
        tk::Control* ok = controlIn(window, QStringLiteral("Command1"));
        if (!box || !ok)
            return;
        shown->append(box->text());
        const QString answer = answers.takeFirst();
        // The next showing is answered in its turn.
        AnswerInitials(answers, shown, round + 1);
        if (answer != QLatin1String("<keep>")) {
            QTest::mouseClick(box, Qt::LeftButton);
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, answer);
        }
        if (round % 2 == 0)
            QTest::mouseClick(ok->widget(), Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Return);
    });
}

// Types a name into the file dialog's name box as a user does: the dialog active, a click in the
// box, the old name deleted. (Without the focus the dialog rewrites the box from its file list.)
bool TypeFileName(QFileDialog* dialog, QLineEdit* name, const QString& text)
{
    dialog->activateWindow();
    const bool active = QTest::qWaitForWindowActive(dialog);
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_End);
    for (int i = 0; i < 1000 && !name->text().isEmpty(); ++i)
        QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(name, text);
    return active && name->text() == text;
}

struct Place
{
    const char* name;
    const char* type;
    double left, top, width, height;
    const char* text;
    bool visible;
    bool enabled;
};

} // namespace

class TestCompanyWindows : public QObject
{
    Q_OBJECT
private slots:
    void adminFormDesign_data();
    void adminFormDesign();
    void adminFormWindow();
    void adminFormKeepsTheSystemsPlaceUntilShown();
    void userFormDesign_data();
    void userFormDesign();
    void userFormWindow();
    void autoCheckGreyedOnNetwork_data();
    void autoCheckGreyedOnNetwork();
    void askUserInitials_data();
    void askUserInitials();
    void askUserInitialsRemembersLastInitials();
    void askUserInitialsWithoutLocalDatabase();
    void initialsWindowTypesIntoTheBox();
    void initialsWindowClosedOtherwiseAsksAgain_data();
    void initialsWindowClosedOtherwiseAsksAgain();
    void okButton_data();
    void okButton();
    void okReopensAfterAFileThatCannotBeOpened();
    void fileDialogPicksFile_data();
    void fileDialogPicksFile();
    void fileDialogCancel();
    void fileDialogRefusesMissingFile();
};

static const Place kAdminPlaces[] = {
    {"UserLabel", "Label", 120, 180, 1155, 315, "User Name:", true, true},
    {"UserName", "TextBox", 1440, 120, 1515, 315, "", true, false},
    {"Counter", "Label", 3120, 180, 1155, 255, "0", false, true},
    {"OKButton", "CommandButton", 3960, 540, 615, 435, "&OK", true, true},
    {"TipsCheck", "CheckBox", 1440, 600, 1815, 315, "ToolTips", true, true},
    {"EnterpriseMDBLabel", "Label", 540, 1140, 3315, 255, "Location of shared Company Job List", true, true},
    {"EnterpriseMDBText", "TextBox", 60, 1440, 4515, 315, "", true, true},
    {"AdminCheck", "CheckBox", 180, 1980, 4215, 315, "I can add &Jobs to the Company Data Base", true, true},
    {"SuperCheck", "CheckBox", 180, 2340, 4275, 255, "I can change the &STATUS of others", true, true},
    {"AutoCheck", "CheckBox", 180, 2640, 4275, 255, "Auto-&Update local copy of Company Job List", true,
     true},
    {"PollDelay", "TextBox", 180, 3000, 375, 315, "15", true, true},
    {"Label1", "Label", 780, 3060, 3735, 255, "Seconds between message updates", true, true},
};

static const Place kUserPlaces[] = {
    {"Command1", "CommandButton", 120, 120, 612, 375, "&OK", true, true},
    {"UserName", "TextBox", 960, 120, 1515, 372, "", true, true},
    {"FullName", "TextBox", 2640, 120, 3615, 372, "", true, false},
};

static void PlaceRows(const Place* places, int count)
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("loaded");
    for (bool loaded : {false, true}) {
        for (int i = 0; i < count; ++i) {
            const Place& p = places[i];
            QTest::addRow("%s %s", p.name, loaded ? "loaded" : "designed")
                << QString::fromLatin1(p.name) << QString::fromLatin1(p.type) << p.left << p.top << p.width
                << p.height << QString::fromLatin1(p.text) << p.visible << p.enabled << loaded;
        }
    }
}

static void CheckPlace(tk::Form& form)
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, text);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    tk::Control* c = form.find(name);
    QVERIFY(c);
    QCOMPARE(c->typeName(), type);
    QCOMPARE(c->left(), left);
    QCOMPARE(c->top(), top);
    QCOMPARE(c->width(), width);
    QCOMPARE(c->height(), height);
    QCOMPARE(TextOf(c), text);
    QCOMPARE(c->visible(), visible);
    QCOMPARE(c->enabled(), enabled);
}

// The window as designed, or loaded twice: the first load makes the property table from the design,
// the second reads it back.
template <class Window> void CheckDesignedPlace(bool loaded)
{
    CompanyFixture f;
    Window window(f.dir.session);
    if (loaded) {
        window.load();
        window.unload();
        window.load();
    }
    CheckPlace(window);
    if (loaded)
        window.unload();
}

void TestCompanyWindows::adminFormDesign_data()
{
    PlaceRows(kAdminPlaces, int(std::size(kAdminPlaces)));
}

void TestCompanyWindows::adminFormDesign()
{
    QFETCH(bool, loaded);
    CheckDesignedPlace<AdminForm>(loaded);
}

void TestCompanyWindows::adminFormWindow()
{
    CompanyFixture f;
    AdminForm admin(f.dir.session);
    QCOMPARE(admin.name(), QStringLiteral("AdminForm"));
    QCOMPARE(admin.caption(), QStringLiteral("Klokk Administration"));
    QCOMPARE(admin.width(), 4680.0);
    QCOMPARE(admin.height(), 3405.0);
    QVERIFY(admin.keyPreview());
    QVERIFY(!(admin.widget()->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(admin.controlCount(), 16);
    QCOMPARE(admin.control(12)->typeName(), QStringLiteral("CommonDialog"));
    QCOMPARE(admin.control(12)->name(), QStringLiteral("EnterpriseMDBCommonDialog"));
    QCOMPARE(admin.control(13)->name(), QStringLiteral("IdleMinutes"));
    QCOMPARE(admin.control(14)->name(), QStringLiteral("IdleLabel"));
    QCOMPARE(admin.control(15)->name(), QStringLiteral("BoardCheck"));
    QCOMPARE(admin.BoardCheck->caption(), QStringLiteral("Show my klokk on the &board"));
    auto* ok = qobject_cast<QPushButton*>(admin.OKButton->widget());
    QVERIFY(ok);
    QVERIFY(ok->isDefault());
    QCOMPARE(admin.UserLabel->prop(QStringLiteral("Alignment")).toInt(), int(tk::Alignment::Right));
    QCOMPARE(admin.Counter->prop(QStringLiteral("Alignment")).toInt(), int(tk::Alignment::Right));
    QCOMPARE(admin.EnterpriseMDBLabel->prop(QStringLiteral("Alignment")).toInt(), int(tk::Alignment::Center));
    for (tk::CheckBox* check :
         {admin.TipsCheck, admin.AdminCheck, admin.SuperCheck, admin.AutoCheck, admin.BoardCheck})
        QCOMPARE(check->value(), 0);
    QCOMPARE(admin.EnterpriseMDBCommonDialog->dialogTitle, QStringLiteral("Locate Company Data Base"));
    QCOMPARE(admin.EnterpriseMDBCommonDialog->filter, QStringLiteral("*.mdb"));
    QCOMPARE(admin.EnterpriseMDBCommonDialog->fileName, QStringLiteral("Jobs.mdb"));
    QCOMPARE(admin.EnterpriseMDBCommonDialog->defaultExt, QStringLiteral("mdb"));
}

void TestCompanyWindows::adminFormKeepsTheSystemsPlaceUntilShown()
{
    CompanyFixture f;
    const auto storedPlace = [] {
        auto row = LocalDb->openQuery(
            QStringLiteral("SELECT \"Left\", \"Top\" FROM \"AdminForm\" WHERE \"Name\" = 'Me'"));
        if (!row || !row->moveFirst())
            return QStringLiteral("no row");
        return row->value(QStringLiteral("Left")).value_or(QVariant()).toString() + QLatin1Char(',') +
               row->value(QStringLiteral("Top")).value_or(QVariant()).toString();
    };
    // Loaded and closed again without being shown, as in a run in which Admin is not pressed.
    for (int run = 0; run < 2; ++run) {
        AdminForm admin(f.dir.session);
        admin.load();
        QVERIFY2(!admin.widget()->testAttribute(Qt::WA_Moved), "the window was given a place");
        admin.unload();
        QCOMPARE(storedPlace(), QStringLiteral(","));
    }
    // Once shown, the place it had on the screen is kept.
    {
        AdminForm admin(f.dir.session);
        admin.show();
        QVERIFY(QTest::qWaitForWindowExposed(admin.widget()));
        admin.setLeft(1500);
        admin.setTop(1200);
        admin.unload();
    }
    QCOMPARE(storedPlace(), QStringLiteral("1500,1200"));
    AdminForm admin(f.dir.session);
    admin.load();
    QCOMPARE(admin.left(), 1500.0);
    QCOMPARE(admin.top(), 1200.0);
    admin.unload();
}

void TestCompanyWindows::userFormDesign_data()
{
    PlaceRows(kUserPlaces, int(std::size(kUserPlaces)));
}

void TestCompanyWindows::userFormDesign()
{
    QFETCH(bool, loaded);
    CheckDesignedPlace<User>(loaded);
}

void TestCompanyWindows::userFormWindow()
{
    CompanyFixture f;
    User window(f.dir.session);
    QCOMPARE(window.name(), QStringLiteral("User"));
    QCOMPARE(window.caption(), QStringLiteral("Klokk Your Initials, please"));
    QCOMPARE(window.width(), 6420.0);
    QCOMPARE(window.height(), 630.0);
    QVERIFY(window.keyPreview());
    QVERIFY(!(window.widget()->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(window.controlCount(), 3);
    auto* ok = qobject_cast<QPushButton*>(window.Command1->widget());
    QVERIFY(ok);
    QVERIFY(ok->isDefault());
}

void TestCompanyWindows::autoCheckGreyedOnNetwork_data()
{
    QTest::addColumn<bool>("onNetwork");
    QTest::addColumn<int>("stored");
    QTest::newRow("local, unchecked") << false << 0;
    QTest::newRow("local, checked") << false << 1;
    QTest::newRow("network, unchecked") << true << 0;
    QTest::newRow("network, checked") << true << 1;
}

void TestCompanyWindows::autoCheckGreyedOnNetwork()
{
    QFETCH(bool, onNetwork);
    QFETCH(int, stored);
    CompanyFixture f;
    f.storeSettings([&](AdminForm& admin) { admin.AutoCheck->setValue(stored); });
    if (onNetwork)
        f.dir.platform().networkPrefixes << f.dir.path();
    f.dir.session.setAppOnNetwork(IsNetworkDrive(AppDir));
    QCOMPARE(f.dir.session.appOnNetwork(), onNetwork);

    UserName = QStringLiteral("AB");
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    QCOMPARE(admin.AutoCheck->enabled(), !onNetwork);
    QCOMPARE(admin.AutoCheck->value(), stored);
    // The greyed box cannot be clicked.
    admin.show();
    QTest::mouseClick(admin.AutoCheck->widget(), Qt::LeftButton);
    QCOMPARE(admin.AutoCheck->value() != stored, !onNetwork);
    admin.unload();
}

void TestCompanyWindows::askUserInitials_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("shownFirst");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("messages");

    const QString twentyOne(21, QLatin1Char('q'));
    QTest::newRow("short login offered and taken") << "AB" << QStringList{"<keep>"} << "AB"
                                                   << "AB" << 0;
    QTest::newRow("short login replaced") << "AB" << QStringList{"xy"} << "AB"
                                          << "XY" << 0;
    QTest::newRow("ten characters offered") << "ABCDEFGHIJ" << QStringList{"<keep>"} << "ABCDEFGHIJ"
                                            << "ABCDEFGHIJ" << 0;
    QTest::newRow("11-character login not offered") << "ABCDEFGHIJK" << QStringList{"jk"} << ""
                                                    << "JK" << 0;
    QTest::newRow("blanks only ask again") << "" << QStringList{"   ", "", "cd"} << ""
                                           << "CD" << 0;
    QTest::newRow("blanks around are trimmed") << "" << QStringList{"  gh  "} << ""
                                               << "GH" << 0;
    QTest::newRow("unusable login not offered") << "J.DOE" << QStringList{"jd"} << ""
                                                << "JD" << 0;
    QTest::newRow("parent directory refused") << "" << QStringList{"../X", "ok"} << ""
                                              << "OK" << 1;
    QTest::newRow("quote refused") << "" << QStringList{"A\"B", "ok"} << ""
                                   << "OK" << 1;
    QTest::newRow("statement refused") << "" << QStringList{"X; DROP TABLE Users", "ok"} << ""
                                       << "OK" << 1;
    QTest::newRow("21 characters refused") << "" << QStringList{twentyOne, "ok"} << ""
                                           << "OK" << 1;
    QTest::newRow("20 characters taken")
        << "" << QStringList{twentyOne.left(20)} << "" << twentyOne.left(20).toUpper() << 0;
    QTest::newRow("company table refused") << "" << QStringList{"users", "ok"} << ""
                                           << "OK" << 1;
    QTest::newRow("every kind in a row")
        << ""
        << QStringList{"../X", "A\"B", "X; DROP TABLE Users", twentyOne, "   ", QString::fromUtf8("æøå")}
        << "" << QString::fromUtf8("ÆØÅ") << 4;
}

void TestCompanyWindows::askUserInitials()
{
    QFETCH(QString, login);
    QFETCH(QStringList, answers);
    QFETCH(QString, shownFirst);
    QFETCH(QString, result);
    QFETCH(int, messages);

    CompanyFixture f;
    UserName = login;
    auto shown = std::make_shared<QStringList>();
    AnswerInitials(answers, shown);
    AskUserInitials(f.dir.session);

    QCOMPARE(UserName, result);
    QCOMPARE(shown->size(), answers.size());
    QCOMPARE(shown->value(0), shownFirst);
    QCOMPARE(f.dir.platform().messages.size(), messages);
    // The window is gone again.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestCompanyWindows::askUserInitialsRemembersLastInitials()
{
    CompanyFixture f;
    const QString longLogin = QStringLiteral("ABCDEFGHIJK");
    auto shown = std::make_shared<QStringList>();

    UserName = longLogin;
    AnswerInitials({QStringLiteral("mn")}, shown);
    AskUserInitials(f.dir.session);
    QCOMPARE(UserName, QStringLiteral("MN"));

    // The next time a long login name is not offered either: the box shows the initials typed last.
    UserName = longLogin;
    AnswerInitials({QStringLiteral("<keep>")}, shown);
    AskUserInitials(f.dir.session);
    QCOMPARE(UserName, QStringLiteral("MN"));
    // The box comes back as it was typed.
    QCOMPARE(*shown, (QStringList{QString(), QStringLiteral("mn")}));

    // A short login name is offered instead of them.
    UserName = QStringLiteral("PQ");
    AnswerInitials({QStringLiteral("<keep>")}, shown);
    AskUserInitials(f.dir.session);
    QCOMPARE(shown->last(), QStringLiteral("PQ"));
}

void TestCompanyWindows::askUserInitialsWithoutLocalDatabase()
{
    CompanyFixture f;
    // As at start-up on a network directory, before the local database is chosen.
    LocalDb.reset();
    UserName.clear();
    auto shown = std::make_shared<QStringList>();
    AnswerInitials({QStringLiteral("A/B"), QStringLiteral("rs")}, shown);
    AskUserInitials(f.dir.session);
    QCOMPARE(UserName, QStringLiteral("RS"));
    QCOMPARE(f.dir.platform().messages.size(), 1);
    QVERIFY2(f.dir.platform().messages.first().contains(QLatin1String("letters and digits")),
             qPrintable(f.dir.platform().messages.first()));
}

void TestCompanyWindows::initialsWindowTypesIntoTheBox()
{
    CompanyFixture f;
    UserName.clear();
    QStringList focused;
    // Typed straight away, without a click: the keys go where the focus is, each time it is shown.
    const auto typeAtFocus = [&focused](const QString& text) {
        whenModal([&focused, text](QWidget* window) {
            // The keys go to the window once the system has made it the active one.
            if (!QTest::qWaitForWindowActive(window))
                focused << QStringLiteral("<not active>");
            QWidget* focus = QApplication::focusWidget();
            tk::Control* c = tk::Control::ofWidget(focus);
            focused << (c ? c->name() : QStringLiteral("<none>"));
            if (!focus || !window->isAncestorOf(focus)) {
                // Answered all the same, so that a wrong focus fails the test instead of hanging it.
                lineEditOf(controlIn(window, QStringLiteral("UserName")))->setText(QStringLiteral("ZZ"));
                QTest::mouseClick(controlIn(window, QStringLiteral("Command1"))->widget(), Qt::LeftButton);
                return;
            }
            // What was typed before is replaced, as a user marks it and types over it.
            if (auto* edit = qobject_cast<QLineEdit*>(focus))
                edit->selectAll();
            QTest::keyClicks(focus, text);
            QTest::keyClick(focus, Qt::Key_Return);
        });
    };
    typeAtFocus(QStringLiteral("a.b"));
    f.dir.platform().onMessage = [&](const QString&) { typeAtFocus(QStringLiteral("xy")); };
    AskUserInitials(f.dir.session);
    QCOMPARE(focused, (QStringList{QStringLiteral("UserName"), QStringLiteral("UserName")}));
    QCOMPARE(UserName, QStringLiteral("XY"));
    QCOMPARE(f.dir.platform().messages.size(), 1);
}

void TestCompanyWindows::initialsWindowClosedOtherwiseAsksAgain_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("shownAgain");
    QTest::addColumn<QString>("result");
    QTest::newRow("unusable initials") << "A/B" << 1 << "A/B"
                                       << "CD";
    QTest::newRow("blanks") << "  " << 0 << "  "
                            << "CD";
    QTest::newRow("usable initials") << "ef" << 0 << ""
                                     << "EF";
}

void TestCompanyWindows::initialsWindowClosedOtherwiseAsksAgain()
{
    QFETCH(QString, typed);
    QFETCH(int, messages);
    QFETCH(QString, shownAgain);
    QFETCH(QString, result);

    CompanyFixture f;
    UserName.clear();
    auto shown = std::make_shared<QStringList>();
    // Closed by the system (as with Alt+F4) rather than by OK.
    whenModal([&](QWidget* window) {
        lineEditOf(controlIn(window, QStringLiteral("UserName")))->setText(typed);
        window->close();
        // Only a window that comes back is answered again; a stray answer would reach the next test.
        if (!ValidInitials(typed))
            AnswerInitials({QStringLiteral("cd")}, shown);
    });
    AskUserInitials(f.dir.session);
    QCOMPARE(UserName, result);
    QCOMPARE(f.dir.platform().messages.size(), messages);
    QCOMPARE(shown->value(0), shownAgain);
    QCOMPARE(shown->size(), shownAgain.isEmpty() ? 0 : 1);
}

/** A file with a database's name that holds no database. */
static bool WriteNotADatabase(const QString& path)
{
    QFile text(path);
    return text.open(QIODevice::WriteOnly) && text.write("not a database\n") > 0;
}

void TestCompanyWindows::okButton_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("reopened");
    QTest::addColumn<int>("refills");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("byEnter");

    QTest::addColumn<QString>("message"); // what the user is told, empty for nothing

    QTest::newRow("unchanged") << "@/Jobs.mdb" << false << 0 << "local" << false << "";
    QTest::newRow("unchanged, relative") << "Jobs.mdb" << false << 0 << "local" << true << "";
    QTest::newRow("unchanged, dot") << "./Jobs.mdb" << false << 0 << "local" << false << "";
    QTest::newRow("unchanged, parent steps") << "@/net/../Jobs.mdb" << false << 0 << "local" << false << "";
    QTest::newRow("unchanged, relative parent steps")
        << "other/../Jobs.mdb" << false << 0 << "local" << true << "";
    QTest::newRow("network file") << "@/net/Company.mdb" << true << 1 << "shared" << false << "";
    QTest::newRow("network file, relative") << "net/Company.mdb" << true << 1 << "shared" << true << "";
    QTest::newRow("other local file") << "@/other/Company.mdb" << true << 1 << "local" << false << "";
    QTest::newRow("missing file") << "@/net/Gone.mdb" << false << 1 << "local" << false
                                  << "Gone.mdb\" cannot be found";
    QTest::newRow("empty") << "" << false << 1 << "local" << false << "";
    QTest::newRow("not a database") << "@/other/Text.mdb" << true << 1 << "none" << false
                                    << "Text.mdb\" cannot be opened";
    QTest::newRow("a database without jobs")
        << "@/other/Notes.mdb" << true << 1 << "none" << false << "no company job list";
}

void TestCompanyWindows::okButton()
{
    QFETCH(QString, typed);
    QFETCH(bool, reopened);
    QFETCH(int, refills);
    QFETCH(QString, state);
    QFETCH(bool, byEnter);
    QFETCH(QString, message);

    CompanyFixture f;
    f.networkFolder();
    QDir().mkpath(f.dir.file(QStringLiteral("other")));
    QVERIFY(f.makeCompany(f.dir.file(QStringLiteral("net/Company.mdb"))));
    QVERIFY(f.makeCompany(f.dir.file(QStringLiteral("other/Company.mdb"))));
    QVERIFY(QFile::copy(TestProgramDir::buildProgramDir() + QStringLiteral("/blank.mdb"),
                        f.dir.file(QStringLiteral("other/Notes.mdb"))));
    {
        // The record template's version is past the company files' one; at version 1 the file is read as one.
        auto notes =
            db::Database::open(f.dir.file(QStringLiteral("other/Notes.mdb")), db::OpenMode::Exclusive);
        QVERIFY(notes && notes->execute(QStringLiteral("PRAGMA user_version = 1")));
    }
    QVERIFY(WriteNotADatabase(f.dir.file(QStringLiteral("other/Text.mdb"))));
    UserName = QStringLiteral("AB");
    AdminForm admin(f.dir.session);
    int refillCount = 0;
    admin.EnterpriseInit = [&refillCount] { ++refillCount; };
    LoadSettings(admin);
    const QString before = f.dir.file(QStringLiteral("Jobs.mdb"));
    QCOMPARE(CompanyDbPath, before);
    QCOMPARE(StateName(), QStringLiteral("local"));

    typed = At(f, typed);
    whenModal([&](QWidget* window) {
        QCOMPARE(window, admin.widget());
        QLineEdit* path = lineEditOf(admin.EnterpriseMDBText);
        path->setText(typed);
        QTest::mouseClick(admin.AdminCheck->widget(), Qt::LeftButton);
        QTest::mouseClick(admin.SuperCheck->widget(), Qt::LeftButton);
        if (byEnter)
            QTest::keyClick(lineEditOf(admin.PollDelay), Qt::Key_Return);
        else
            QTest::mouseClick(admin.OKButton->widget(), Qt::LeftButton);
    });
    admin.showModal();

    QVERIFY(!admin.visible());
    QVERIFY(f.dir.session.settings().canAddJobs);
    QVERIFY(f.dir.session.settings().canSetOthersStatus);
    QVERIFY(!f.dir.session.settings().autoUpdateJobs);
    QCOMPARE(refillCount, refills);
    QCOMPARE(StateName(), state);
    if (reopened && state != QLatin1String("none"))
        QCOMPARE(CompanyDbPath, typed);
    else
        QCOMPARE(CompanyDbPath, before);
    if (state == QLatin1String("none"))
        QVERIFY(!CompanyDb);
    else
        QVERIFY(CompanyDb && CompanyJobs);
    if (message.isEmpty()) {
        QVERIFY2(f.dir.platform().messages.isEmpty(),
                 qPrintable(f.dir.platform().messages.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(f.dir.platform().messages.size(), 1);
        QVERIFY2(f.dir.platform().messages[0].contains(message), qPrintable(f.dir.platform().messages[0]));
    }
    admin.unload();
}

void TestCompanyWindows::okReopensAfterAFileThatCannotBeOpened()
{
    CompanyFixture f;
    QDir().mkpath(f.dir.file(QStringLiteral("other")));
    QVERIFY(WriteNotADatabase(f.dir.file(QStringLiteral("other/Text.mdb"))));
    UserName = QStringLiteral("AB");
    AdminForm admin(f.dir.session);
    int refillCount = 0;
    admin.EnterpriseInit = [&refillCount] { ++refillCount; };
    LoadSettings(admin);
    const QString good = f.dir.file(QStringLiteral("Jobs.mdb"));
    QCOMPARE(StateName(), QStringLiteral("local"));

    const auto chooseAndOk = [&](const QString& path) {
        whenModal([&](QWidget*) {
            lineEditOf(admin.EnterpriseMDBText)->setText(path);
            QTest::mouseClick(admin.OKButton->widget(), Qt::LeftButton);
        });
        admin.showModal();
    };
    chooseAndOk(f.dir.file(QStringLiteral("other/Text.mdb")));
    QCOMPARE(StateName(), QStringLiteral("none"));
    QCOMPARE(CompanyDbPath, good); // the path of the file that failed is not taken over
    QCOMPARE(f.dir.platform().messages.size(), 1);

    // The good file again: the same path as before, yet the database is opened and the lists refilled.
    chooseAndOk(good);
    QCOMPARE(StateName(), QStringLiteral("local"));
    QVERIFY(CompanyDb && CompanyJobs);
    QCOMPARE(refillCount, 2);
    QCOMPARE(f.dir.platform().messages.size(), 1);
    // With the database open, the same path again changes nothing.
    chooseAndOk(good);
    QCOMPARE(refillCount, 2);
    admin.unload();
}

void TestCompanyWindows::fileDialogPicksFile_data()
{
    QTest::addColumn<QString>("current"); // the path box before the click
    QTest::addColumn<QString>("typed");   // typed into the dialog's file name box
    QTest::addColumn<QString>("picked");

    QTest::newRow("full path") << ""
                               << "@/net/Company.mdb"
                               << "@/net/Company.mdb";
    QTest::newRow("name in the folder of the present setting") << "@/net/Old.mdb"
                                                               << "Company.mdb"
                                                               << "@/net/Company.mdb";
    QTest::newRow("default extension") << "@/net/Old.mdb"
                                       << "Company"
                                       << "@/net/Company.mdb";
    QTest::newRow("proposed name taken") << "@/net/Company.mdb"
                                         << "<keep>"
                                         << "@/net/Jobs.mdb";
}

void TestCompanyWindows::fileDialogPicksFile()
{
    QFETCH(QString, current);
    QFETCH(QString, typed);
    QFETCH(QString, picked);

    CompanyFixture f;
    f.networkFolder();
    QVERIFY(f.makeCompany(f.dir.file(QStringLiteral("net/Company.mdb"))));
    QVERIFY(f.makeCompany(f.dir.file(QStringLiteral("net/Jobs.mdb"))));
    UserName = QStringLiteral("AB");
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    const QString companyBefore = CompanyDbPath;
    current = At(f, current);
    typed = At(f, typed);
    admin.EnterpriseMDBText->setText(current);
    admin.show();

    QString title, proposed, suffix, folder;
    QStringList filters;
    bool existingOnly = false, seen = false, active = true, stayedOpen = false;
    whenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        if (!dialog)
            return;
        seen = true;
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        existingOnly = dialog->fileMode() == QFileDialog::ExistingFile;
        folder = dialog->directory().absolutePath();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return;
        proposed = name->text();
        if (typed != QLatin1String("<keep>")) {
            active = TypeFileName(dialog, name, typed);
        }
        QTest::keyClick(name, Qt::Key_Return);
        // A dialog that did not take the name is closed, so that the test fails instead of waiting.
        stayedOpen = dialog->isVisible();
        if (stayedOpen)
            dialog->reject();
    });
    QTest::mouseClick(lineEditOf(admin.EnterpriseMDBText), Qt::LeftButton);
    QVERIFY(waitFor([&] { return seen && !QApplication::activeModalWidget(); }));

    QVERIFY(active);
    QVERIFY(!stayedOpen);
    QCOMPARE(title, QStringLiteral("Locate Company Data Base"));
    QVERIFY2(filters.join(QLatin1Char(';')).contains(QLatin1String("*.mdb")), qPrintable(filters.join(';')));
    QCOMPARE(suffix, QStringLiteral("mdb"));
    QVERIFY(existingOnly);
    QCOMPARE(proposed, QStringLiteral("Jobs.mdb"));
    if (!current.isEmpty())
        QCOMPARE(folder, f.dir.file(QStringLiteral("net")));
    QCOMPARE(admin.EnterpriseMDBText->text(), At(f, picked));
    // Nothing is opened before OK.
    QCOMPARE(CompanyDbPath, companyBefore);
    QCOMPARE(StateName(), QStringLiteral("local"));
    admin.unload();
}

void TestCompanyWindows::fileDialogCancel()
{
    CompanyFixture f;
    f.networkFolder();
    QVERIFY(f.makeCompany(f.dir.file(QStringLiteral("net/Company.mdb"))));
    UserName = QStringLiteral("AB");
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    const QString current = f.dir.file(QStringLiteral("net/Old.mdb"));
    admin.EnterpriseMDBText->setText(current);
    admin.show();

    for (const bool byEscape : {true, false}) {
        bool seen = false;
        whenModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (!dialog)
                return;
            seen = true;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name)
                TypeFileName(dialog, name, f.dir.file(QStringLiteral("net/Company.mdb")));
            if (byEscape) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
                    if (b->text().remove(QLatin1Char('&')) == QLatin1String("Cancel"))
                        QTest::mouseClick(b, Qt::LeftButton);
                }
            }
        });
        QTest::mouseClick(lineEditOf(admin.EnterpriseMDBText), Qt::LeftButton);
        QVERIFY(waitFor([&] { return seen && !QApplication::activeModalWidget(); }));
        QCOMPARE(admin.EnterpriseMDBText->text(), current);
    }
    admin.unload();
}

void TestCompanyWindows::fileDialogRefusesMissingFile()
{
    CompanyFixture f;
    f.networkFolder();
    UserName = QStringLiteral("AB");
    AdminForm admin(f.dir.session);
    LoadSettings(admin);
    admin.EnterpriseMDBText->setText(QString());
    admin.show();

    bool stayedOpen = false, seen = false;
    QString warning;
    whenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        if (!dialog)
            return;
        seen = true;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return;
        TypeFileName(dialog, name, f.dir.file(QStringLiteral("net/Nowhere.mdb")));
        // The dialog tells why it does not take the name; that notice is closed as a user would.
        whenModal(
            [&](QWidget* notice) {
                for (QLabel* label : notice->findChildren<QLabel*>())
                    warning += label->text();
                QTest::keyClick(notice, Qt::Key_Return);
            },
            dialog);
        QTest::keyClick(name, Qt::Key_Return);
        stayedOpen = dialog->isVisible();
        if (stayedOpen)
            dialog->reject();
    });
    QTest::mouseClick(lineEditOf(admin.EnterpriseMDBText), Qt::LeftButton);
    QVERIFY(waitFor([&] { return seen && !QApplication::activeModalWidget(); }));
    QVERIFY(stayedOpen);
    QVERIFY2(warning.contains(QLatin1String("Nowhere.mdb")), qPrintable(warning));
    QCOMPARE(admin.EnterpriseMDBText->text(), QString());
    admin.unload();
}

QTEST_MAIN(TestCompanyWindows)
#include "test_windows.moc"
