#include "klokkfixture.h"

#include "company/adminform.h"
#include "company/message.h"
#include "company/settings.h"
#include "formprops/help.h"
#include "klokk/ioquery.h"
#include "startup/translations.h"
#include "toolkit/checkbox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/dbgrid.h"
#include "toolkit/listbox.h"
#include "toolkit/platform.h"
#include "toolkit/textbox.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <optional>

namespace {

struct StoredPlace
{
    double left = -1, top = -1, width = -1, height = -1;
};

/** The window row of a window's property table in the local database file. */
std::optional<StoredPlace> StoredWindowPlace(const QString& path, const QString& window)
{
    auto local = db::Database::open(path, db::OpenMode::Exclusive);
    if (!local)
        return std::nullopt;
    auto row =
        local->openQuery(QStringLiteral("SELECT \"Left\", \"Top\", \"Width\", \"Height\" FROM \"%1\" WHERE "
                                        "\"Name\" = 'Me'")
                             .arg(window));
    if (!row || !row->moveFirst())
        return std::nullopt;
    auto number = [&](const char* column) {
        return row->value(QLatin1String(column)).value_or(QVariant()).toDouble();
    };
    return StoredPlace{number("Left"), number("Top"), number("Width"), number("Height")};
}

/** Clicks the centre of a widget with the X server's own pointer, as the user's mouse does. */
bool XClick(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                              QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

/** Waits until the window manager has framed the window and stopped moving it. */
bool AtRest(QWidget* window)
{
    if (!waitFor([&] { return window->isVisible() && window->frameGeometry().size() != window->size(); }))
        return false;
    return waitFor([&] {
        const QRect before = window->frameGeometry();
        QTest::qWait(200);
        return window->frameGeometry() == before;
    });
}

/** The window manager has put its frame around the window. */
bool Framed(const QWidget* window)
{
    return window->isVisible() && window->frameGeometry().size() != window->size();
}

/** The values of a window's X property, as xprop lists them after its "=". */
QStringList XProperty(const QWidget* window, const QString& property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), property});
    if (!xprop.waitForFinished(5000))
        return {};
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    const qsizetype equals = out.indexOf(QLatin1Char('='));
    if (equals < 0)
        return {};
    QStringList values = out.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& v : values)
        v = v.trimmed();
    return values;
}

/** The actions the window manager allows on a window (_NET_WM_ALLOWED_ACTIONS). */
QStringList AllowedActions(const QWidget* window)
{
    return XProperty(window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
}

/** The Motif hints a window asks its manager for: flags, functions, decorations, input mode, status. */
QList<uint> MotifHints(const QWidget* window)
{
    QList<uint> values;
    for (const QString& v : XProperty(window, QStringLiteral("_MOTIF_WM_HINTS")))
        values << v.toUInt(nullptr, 0);
    return values;
}

} // namespace

// The windows under a real window manager (openbox on a private Xvfb): frames, title bars, and the
// stored sizes that include the frame.
class TestWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeRoundTrips_data();
    void sizeRoundTrips();
    void exitQuestionTitleBar();
    void refusedGridTimeKeepsCell_data();
    void settingsCloseFromTitleBar();
    void helpStaysAboveCaller();
    void messageCloseFromTitleBar();
    void refusedGridTimeKeepsCell();
    void initialsWindowShowsWhole_data();
    void initialsWindowShowsWhole();

private:
    /** One start of the program on dir's files: the window is shown, framed and closed untouched. */
    static void StartAndClose(Session& session, const QString& window, bool* ok);
};

void TestWindowManager::initialsWindowShowsWhole_data()
{
    QTest::addColumn<bool>("localDatabase"); // the start asks before the local database is open, or after
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("caption");
    QTest::newRow("before the local database, Danish") << false << "da_DK.UTF-8"
                                                       << "Klokk Dine initialer, tak";
    QTest::newRow("with the local database, Danish") << true << "da_DK.UTF-8"
                                                     << "Klokk Dine initialer, tak";
    QTest::newRow("with the local database, English") << true << "C.UTF-8"
                                                      << "Klokk Your Initials, please";
}

void TestWindowManager::initialsWindowShowsWhole()
{
    QFETCH(bool, localDatabase);
    QFETCH(QString, locale);
    QFETCH(QString, caption);
    TestProgramDir dir;
    dir.platform().locale = locale;
    ChooseLanguage();
    if (localDatabase) {
        QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
        LocalDbPath = dir.file(QStringLiteral("Klokk.mdb"));
        QVERIFY(OpenLocalDatabase());
    }
    QString title;
    QString help;
    bool whole = false;
    QString seen;
    ModalAnswers answers({[&](QWidget* window) {
        QVERIFY(waitFor([&] { return Framed(window); }));
        QTest::qWait(300);
        title = window->windowTitle();
        // Every control lies inside the framed window's client area, with room around it.
        whole = true;
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (child->parentWidget() != window || !child->isVisible())
                continue;
            const QRect place = child->geometry();
            if (!window->rect().contains(place)) {
                whole = false;
                seen += QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7; ")
                            .arg(child->objectName())
                            .arg(place.x())
                            .arg(place.y())
                            .arg(place.width())
                            .arg(place.height())
                            .arg(window->width())
                            .arg(window->height());
            }
        }
        // Shift+F1 shows the window's own help.
        QTest::keyClick(window, Qt::Key_F1, Qt::ShiftModifier);
        if (Help* shown = HelpWindow())
            help = shown->HelpText->text();
        auto* edit = window->findChildren<QLineEdit*>().value(0);
        QVERIFY(edit);
        QTest::keyClicks(edit, QStringLiteral("ab"));
        for (QPushButton* button : window->findChildren<QPushButton*>())
            QTest::mouseClick(button, Qt::LeftButton);
    }});
    UserName.clear();
    AskUserInitials(dir.session);
    QCOMPARE(UserName, QStringLiteral("AB"));
    QCOMPARE(title, caption);
    QVERIFY2(whole, qPrintable(seen));
    QVERIFY2(help.contains(locale.startsWith(QLatin1String("da")) ? QStringLiteral("initialer")
                                                                  : QStringLiteral("initials")),
             qPrintable(help));
    if (!localDatabase)
        return;
    // The window keeps its table in the local database, with the shipped texts.
    auto table = LocalDb->openQuery(
        QStringLiteral("SELECT \"CapDanish\", \"HelpEnglish\" FROM \"User\" WHERE \"Name\" = 'Me'"));
    QVERIFY(table && table->moveFirst());
    QCOMPARE(table->value(QStringLiteral("CapDanish")).value_or(QVariant()).toString(),
             QStringLiteral("Klokk Dine initialer, tak"));
}

void TestWindowManager::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestWindowManager::StartAndClose(Session& session, const QString& window, bool* ok)
{
    *ok = false;
    LocalDbPath = QDir::current().filePath(QStringLiteral("Klokk.mdb"));
    QVERIFY(OpenLocalDatabase());
    LocalJobs = LocalDb->openTable(QStringLiteral("Projects"));
    KlokkWin win(session);
    win.load();
    win.show();
    QVERIFY(waitFor([&] { return Framed(win.widget()); }));
    if (window == QLatin1String("IOQuery")) {
        ChangeKlokkState(session, [&](KlokkState& k) { k.currentJob = QStringLiteral("1 : One"); });
        bool framed = false;
        bool jobShown = false;
        ModalAnswers answers({[&](QWidget* dialog) {
            framed = waitFor([&] { return Framed(dialog); });
            // A person answers once the window has come to rest; under load the manager may still be
            // placing it a moment after the frame is on.
            waitFor([&] {
                const QRect before = dialog->frameGeometry();
                QTest::qWait(200);
                return dialog->frameGeometry() == before;
            });
            // The job line shows whole inside the framed window.
            const auto* job = dialog->findChild<QLabel*>();
            jobShown = job && waitFor([&] { return dialog->rect().contains(job->geometry()); });
            for (QRadioButton* option : dialog->findChildren<QRadioButton*>()) {
                if (option->text().remove(QLatin1Char('&')) == QLatin1String("Klokk out now"))
                    Click(option);
            }
        }});
        IOQuery question(win, win.Records());
        question.load();
        question.showModal();
        QCOMPARE(answers.answered(), 1);
        QVERIFY(framed);
        QVERIFY(jobShown);
        QVERIFY(!question.isLoaded());
    }
    // Closed as the user closes it, by its frame's close box.
    win.widget()->close();
    QVERIFY(!win.isLoaded());
    QVERIFY(!LocalDb);
    *ok = true;
}

void TestWindowManager::sizeRoundTrips_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("growsToContent"); // the first start may make the window taller once
    QTest::newRow("main window") << "KlokkWin" << 765.0 << 1575.0 << 13845.0 << 4335.0 << false;
    // The designed height holds the job line only without a title bar.
    QTest::newRow("exit question") << "IOQuery" << 1830.0 << 1635.0 << 5745.0 << 1785.0 << true;
}

void TestWindowManager::sizeRoundTrips()
{
    QFETCH(QString, window);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, growsToContent);
    TestProgramDir dir;
    UserName = QStringLiteral("TESTER");
    QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
    // The first start stores the designed place and size; every later one must store what it loaded.
    double firstHeight = -1;
    for (int start = 1; start <= 3; ++start) {
        bool ok = false;
        StartAndClose(dir.session, window, &ok);
        QVERIFY(ok);
        const std::optional<StoredPlace> stored =
            StoredWindowPlace(dir.file(QStringLiteral("Klokk.mdb")), window);
        QVERIFY(stored);
        QCOMPARE(stored->left, left);
        QCOMPARE(stored->top, top);
        QCOMPARE(stored->width, width);
        if (start == 1) {
            firstHeight = stored->height;
            if (growsToContent)
                QVERIFY(stored->height >= height);
            else
                QCOMPARE(stored->height, height);
        }
        QCOMPARE(stored->height, firstHeight);
    }
}

void TestWindowManager::exitQuestionTitleBar()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    QStringList actions;
    QList<uint> motif;
    int titleBar = 0;
    bool stayedAfterClose = false;
    bool stayedAfterMinimise = false;
    ModalAnswers answers({[&](QWidget* dialog) {
        if (waitFor([&] { return Framed(dialog); })) {
            titleBar = dialog->geometry().top() - dialog->frameGeometry().top();
            actions = AllowedActions(dialog);
            motif = MotifHints(dialog);
            // The manager's close button, and its minimise button, as the user presses them.
            QProcess::execute(QStringLiteral("wmctrl"),
                              {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(dialog->winId())});
            QTest::qWait(300);
            stayedAfterClose = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
            dialog->showMinimized();
            QTest::qWait(300);
            stayedAfterMinimise = waitFor([&] { return dialog->isVisible() && !dialog->isMinimized(); });
        }
        for (QRadioButton* option : dialog->findChildren<QRadioButton*>()) {
            if (option->text().remove(QLatin1Char('&')) == QLatin1String("Remain klokked in"))
                Click(option);
        }
    }});
    IOQuery question(*f.win, f.win->Records());
    question.load();
    question.showModal();
    QCOMPARE(answers.answered(), 1);
    // A title bar shows the caption...
    QVERIFY2(titleBar > 10, qPrintable(QString::number(titleBar)));
    // ...and the window asks any manager for no minimise, maximise or close (Motif functions; "all"
    // would allow them).
    QCOMPARE(motif.size(), 5);
    QVERIFY(motif[0] & 0x1u);
    QCOMPARE(motif[1] & (0x1u | 0x8u | 0x10u | 0x20u), 0u);
    // Openbox keeps a close and a minimise button on every window (it lets no hint remove them), but
    // it offers no maximise or sizing on a window of fixed size...
    QVERIFY(!actions.isEmpty());
    for (const char* action :
         {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(action)), action);
    // ...and its close and minimise leave the question up, with the record still open.
    QVERIFY(stayedAfterClose);
    QVERIFY(stayedAfterMinimise);
    QCOMPARE(KlokkFixture::Records().size(), 1);
    QVERIFY(!KlokkFixture::Records().constFirst().out.isValid());
    QVERIFY(f.dir.session.klokkState().klokkedIn);
}

void TestWindowManager::refusedGridTimeKeepsCell_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("endKey");
    QTest::newRow("a time without its date, Enter") << "17:05" << int(Qt::Key_Return);
    QTest::newRow("garbage, Enter") << "garbage" << int(Qt::Key_Return);
    QTest::newRow("garbage, Tab") << "garbage" << int(Qt::Key_Tab);
}

// A klokk-out time typed into the grid that does not read is refused; once the message is answered
// and the manager has made the main window active again, the user is back in the cell, which shows
// its old value, and the next click on the grid changes nothing.
void TestWindowManager::refusedGridTimeKeepsCell()
{
    QFETCH(QString, typed);
    QFETCH(int, endKey);
    KlokkSetup setup;
    setup.companyJobs = {QStringLiteral("7|Seven"), QStringLiteral("8|Eight")};
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    QVERIFY(f.active);
    const QDateTime start = f.platform().clock;
    f.win->KlokkIn(QStringLiteral("1 : One"), false);
    f.platform().clock = start.addSecs(600);
    f.win->KlokkIn(QStringLiteral("2 : Two"), false);
    f.platform().clock = start.addSecs(1200);
    const QList<StoredRecord> before = KlokkFixture::Records();
    QCOMPARE(before.size(), 2);
    f.platform().realBoxes = true;
    auto* view = qobject_cast<QTableView*>(f.win->KlokkGrid->widget());
    QVERIFY(view);
    const QModelIndex cell = view->model()->index(0, 2);
    const QString oldText = cell.data().toString();
    QVERIFY(!oldText.isEmpty());

    int boxes = 0;
    ModalAnswers answers({[&](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            ++boxes;
            waitFor([&] { return Framed(message) && message->isActiveWindow(); });
            Click(message->button(QMessageBox::Ok));
        }
    }});
    const QPoint centre = view->visualRect(cell).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != view);
    QWidget* editor = QApplication::focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key(endKey));
    QTRY_COMPARE(boxes, 1);
    QVERIFY(f.platform().messages.value(0).contains(QStringLiteral("is not a date and time")));
    QVERIFY(waitFor([&] { return QApplication::activeWindow() == f.win->widget(); }));
    QTest::qWait(200);
    // Back in the edited cell, which shows its old value; the company list stays closed.
    QCOMPARE(QApplication::focusWidget(), view);
    QCOMPARE(view->currentIndex(), cell);
    QCOMPARE(cell.data().toString(), oldText);
    QVERIFY(!f.win->JobCombo->widget()->isVisible());
    // The next click on the grid klokks in on nothing.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, 0)).center());
    QTest::qWait(200);
    const QList<StoredRecord> after = KlokkFixture::Records();
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(after.at(i).id, before.at(i).id);
        QCOMPARE(after.at(i).out, before.at(i).out);
    }
    QCOMPARE(f.dir.session.klokkState().currentJob, QStringLiteral("2 : Two"));
    QCOMPARE(boxes, 1);
}

// The settings window's close box in its title bar takes the settings and closes it, as OK does.
void TestWindowManager::settingsCloseFromTitleBar()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    QVERIFY(AtRest(f.win->widget()));
    QVERIFY(!f.dir.session.settings().autoUpdateJobs);
    bool closed = false;
    ModalAnswers answers({[&](QWidget* dialog) {
        QVERIFY(AtRest(dialog));
        QVERIFY(XClick(f.win->Admin->AutoCheck->widget()));
        QVERIFY(waitFor([&] { return f.win->Admin->AutoCheck->value() != 0; }));
        QProcess::execute(QStringLiteral("wmctrl"),
                          {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(dialog->winId())});
        closed = waitFor([&] { return !dialog->isVisible(); }, 3000);
        if (!closed)
            Click(qobject_cast<QPushButton*>(f.win->Admin->OKButton->widget()));
    }});
    QVERIFY(XClick(f.win->AdmButton->widget()));
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !f.win->Admin->visible(); }));
    QVERIFY(closed);
    QVERIFY(f.dir.session.settings().autoUpdateJobs);
    // The main window works on.
    QVERIFY(f.win->isLoaded());
    QVERIFY(waitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
}

// The help window that F1 brings stays above the window that asked, also once that window is raised
// again, so its text is never covered.
void TestWindowManager::helpStaysAboveCaller()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    QVERIFY(AtRest(f.win->widget()));
    QVERIFY(XClick(f.win->TextUtil->widget()));
    QVERIFY(waitFor([&] { return f.win->TextUtil->hasFocus(); }));
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F1")});
    QVERIFY(waitFor([] { return HelpWindow() && HelpWindow()->visible(); }));
    QWidget* help = HelpWindow()->widget();
    QVERIFY(AtRest(help));
    const auto stacking = [&] {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        xprop.waitForFinished(5000);
        const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
        QList<qulonglong> ids;
        for (const QString& v : out.mid(out.indexOf(QLatin1Char('#')) + 1).split(QLatin1Char(',')))
            ids << v.trimmed().toULongLong(nullptr, 16);
        return ids;
    };
    const auto helpAbove = [&] {
        const QList<qulonglong> ids = stacking();
        const qsizetype main = ids.indexOf(qulonglong(f.win->widget()->winId()));
        const qsizetype over = ids.indexOf(qulonglong(help->winId()));
        return main >= 0 && over > main;
    };
    QVERIFY(waitFor(helpAbove));
    // The user brings the main window to the front, as a click on its title bar does.
    QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"),
                                                 QString::number(f.win->widget()->winId())});
    QTest::qWait(500);
    QVERIFY(helpAbove());
    QVERIFY(help->isVisible());
    // The help window lies on the screen, and its text can be clicked into and read by the keyboard.
    QVERIFY(help->screen()->availableGeometry().contains(help->frameGeometry()));
    QVERIFY(XClick(HelpWindow()->HelpText->widget()));
    QVERIFY(waitFor([] { return HelpWindow()->HelpText->hasFocus(); }));
}

// The Message window's close box in its title bar closes it as Cancel does, the queue kept as it is.
void TestWindowManager::messageCloseFromTitleBar()
{
    KlokkFixture f;
    QVERIFY(f.ok);
    QVERIFY(AtRest(f.win->widget()));
    Message& window = *f.win->MessageWindow;
    window.MessageText->setText(QStringLiteral("Not this one"));
    bool closed = false;
    ModalAnswers answers({[&](QWidget* dialog) {
        QVERIFY(AtRest(dialog));
        QProcess::execute(QStringLiteral("wmctrl"),
                          {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(dialog->winId())});
        closed = waitFor([&] { return !dialog->isVisible(); }, 3000);
        if (!closed)
            window.hide();
    }});
    window.showModal();
    QCOMPARE(answers.answered(), 1);
    QVERIFY(closed);
    QCOMPARE(window.MessageText->text(), QString());
    QVERIFY(f.win->isLoaded());
}

QTEST_MAIN(TestWindowManager)
#include "test_windowmanager.moc"
