/*
 * Drives the program's windows with real key and mouse events to check what they share: help on
 * F1, edit mode on Ctrl+E, dragging by the background, and a property table per window that holds
 * captions, help texts, positions and values. Two tests run over nine window names and get each
 * window through shippedWindow(); the other two start the main window several times on one program
 * directory to see which changes come back. The database is the global LocalDb, so it has to be
 * open before a window is loaded or storedCell() is called, and unloading the main window closes
 * it.
 */
#include "../klokk/klokkfixture.h"

#include "company/adminform.h"
#include "company/message.h"
#include "company/status.h"
#include "company/userform.h"
#include "formprops/designtexts.h"
#include "formprops/editmode.h"
#include "formprops/formproperties.h"
#include "formprops/genedit.h"
#include "formprops/help.h"
#include "klokk/ioquery.h"
#include "notes/notes.h"
#include "reports/repgen.h"
#include "toolkit/commandbutton.h"
#include "toolkit/controlkinds.h"
#include "toolkit/dbgrid.h"
#include "toolkit/textbox.h"
#include "toolkit/twips.h"

#include <QAbstractScrollArea>
#include <QLineEdit>

namespace {

/** The help window goes with the test's database. */
struct HelpCloser
{
    // A failed QVERIFY returns from the test at once, so the window is unloaded here, where every
    // way out of the test passes.
    ~HelpCloser()
    {
        if (HelpWindow())
            HelpWindow()->unload();
    }
};

// Gives an empty string when the window ships no text for the row. A test that compares against
// this result should therefore also know that it is not empty, as is checked for the "Me" rows.
QString shippedHelp(const QString& window, const QString& row, bool danish = false)
{
    for (const DesignText& t : DesignTextsOf(window))
        if (t.row == row)
            return danish ? t.helpDanish : t.helpEnglish;
    return QString();
}

/** A point of the window's client area with no control on it. */
QPoint backgroundPoint(const tk::Form& win)
{
    const QWidget* w = win.widget();
    // Searches from the bottom left upwards in steps of 7 pixels. The second childAt() looks at
    // the point 10 to the right and 4 down, where the drag made from here ends, so neither end
    // lies on a control. (-1, -1) means that no such point was found.
    for (int y = w->height() - 3; y > 2; y -= 7)
        for (int x = 3; x < w->width() - 30; x += 7)
            if (!w->childAt(x, y) && !w->childAt(x + 10, y + 4))
                return QPoint(x, y);
    return QPoint(-1, -1);
}

/** One cell of a window's property table, read straight from the file. */
QVariant storedCell(const QString& table, const QString& row, const QString& column)
{
    // A placeholder can stand for a value but not for a table or column name, so those two are put
    // into the text as quoted identifiers.
    auto rows = LocalDb->openQuery(QStringLiteral("SELECT %1 FROM %2 WHERE \"Name\" = ?")
                                       .arg(db::quoteIdentifier(column), db::quoteIdentifier(table)),
                                   {row});
    if (!rows || !rows->moveFirst())
        return QVariant();
    // A missing row and an empty cell both come back as a null QVariant, so the caller cannot tell
    // them apart.
    return rows->value(column).value_or(QVariant());
}

/** The program's window of that name, made (into owned) when the main window does not hold it. */
tk::Form* shippedWindow(KlokkFixture& fx, const QString& window, std::unique_ptr<tk::Form>& owned)
{
    // The result is a plain pointer with three kinds of owner: the main window for itself and its
    // Admin form, owned for the windows made here, and the help module for the help window, which
    // exists only once a text has been shown. The caller must keep both the fixture and owned
    // alive while using it. An unknown name gives null.
    tk::Form* win = nullptr;
    if (window == QLatin1String("KlokkWin"))
        win = fx.win.get();
    else if (window == QLatin1String("IOQuery"))
        owned = std::make_unique<IOQuery>(*fx.win, fx.win->Records());
    else if (window == QLatin1String("RepGen"))
        owned = std::make_unique<RepGen>(fx.dir.session);
    else if (window == QLatin1String("AdminForm"))
        win = fx.win->Admin.get();
    else if (window == QLatin1String("User"))
        owned = std::make_unique<User>(fx.dir.session);
    else if (window == QLatin1String("Notes"))
        owned = std::make_unique<Notes>(fx.dir.session);
    else if (window == QLatin1String("Message"))
        owned = std::make_unique<Message>(fx.dir.session);
    else if (window == QLatin1String("Status"))
        owned = std::make_unique<Status>(fx.dir.session);
    else if (window == QLatin1String("Help")) {
        ShowHelpText(*fx.win, QStringLiteral("start"));
        win = HelpWindow();
    }
    return owned ? owned.get() : win;
}

bool showMain(KlokkWin& win)
{
    // Loading comes first because it applies the stored captions and positions. The wait matters
    // because activation is asynchronous, and the tests send keys and check focus right after this
    // call.
    win.load();
    win.show();
    win.widget()->activateWindow();
    return QTest::qWaitForWindowActive(win.widget());
}

GenEdit* openEditor()
{
    // The cast gives null when the modal window is of another kind, so a caller can tell that the
    // editor did not open.
    return dynamic_cast<GenEdit*>(tk::Form::ofWidget(QApplication::activeModalWidget()));
}

} // namespace

class TestWindowCustomise : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // A test that stops between a mouse press and its release could leave the capture set, and
        // the next data row would then start with it. QtTest calls this after every row, failed or
        // not.
        tk::Form::releaseCapture();
        ResetGlobals();
    }
    void everyWindowForwardsItsEvents_data();
    void everyWindowForwardsItsEvents();
    void everyKeptRowIsOfARegisteredKind_data();
    void everyKeptRowIsOfARegisteredKind();
    void editedButtonComesBackAfterRestart();
    void mainWindowInDanish();
};

void TestWindowCustomise::everyWindowForwardsItsEvents_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("focus"); // a control that takes the focus by a click
    QTest::addColumn<bool>("drags");
    QTest::newRow("KlokkWin") << "KlokkWin"
                              << "TextUtil" << true;
    QTest::newRow("IOQuery") << "IOQuery"
                             << "Texts(0)" << true;
    QTest::newRow("RepGen") << "RepGen"
                            << "Text1" << true;
    QTest::newRow("AdminForm") << "AdminForm"
                               << "PollDelay" << true;
    QTest::newRow("User") << "User"
                          << "UserName" << true;
    QTest::newRow("Notes") << "Notes"
                           << "NoteText" << true;
    // The help window is the one window here that must stay where it is when its background is
    // dragged.
    QTest::newRow("Help") << "Help"
                          << "HelpText" << false;
    QTest::newRow("Message") << "Message"
                             << "MessageText" << true;
    QTest::newRow("Status") << "Status"
                            << "StatusCombo" << true;
}

void TestWindowCustomise::everyWindowForwardsItsEvents()
{
    QFETCH(QString, window);
    QFETCH(QString, focus);
    QFETCH(bool, drags);
    KlokkFixture fx;
    QVERIFY(fx.ok && fx.active);
    // Declared after the fixture and so destroyed before it: the help window is gone by the time
    // the fixture is taken down.
    HelpCloser closer;
    std::unique_ptr<tk::Form> owned;
    tk::Form* win = shippedWindow(fx, window, owned);
    QVERIFY(win);
    win->load();
    win->show();
    win->widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win->widget()));
    // A tool window counts as active while its owner is; the offscreen platform never moves the focus
    // to one, which a window manager does on a click (test_windowmanager helpStaysAboveCaller).
    if (win->widget()->windowType() == Qt::Tool && QApplication::activeWindow() != win->widget())
        QApplication::setActiveWindow(win->widget());
    // PropertyForm is a separate type from tk::Form as far as this pointer knows, so the dynamic
    // cast both reaches the property table and proves that the window has one.
    auto* props = dynamic_cast<PropertyForm*>(win);
    QVERIFY(props && props->PropertyTable);

    // Every row the window ships a text for is a row of its table, and the window's own has help.
    const QList<DesignText> shipped = DesignTextsOf(window);
    QVERIFY(!shipped.isEmpty());
    // "Me" names the window itself and so has no control index; any other name that finds no
    // control is a shipped text that could never be shown.
    for (const DesignText& t : shipped)
        QVERIFY2(FindControlIndex(*win, t.row) >= 0 || t.row == QLatin1String("Me"), qPrintable(t.row));
    QVERIFY(!shippedHelp(window, QStringLiteral("Me")).isEmpty());
    QVERIFY(!shippedHelp(window, QStringLiteral("Me"), true).isEmpty());
    QCOMPARE(storedCell(window, QStringLiteral("Me"), QStringLiteral("HelpEnglish")).toString(),
             shippedHelp(window, QStringLiteral("Me")));

    // F1 on a focused control, then with Shift on the window itself.
    tk::Control* focused = win->control(FindControlIndex(*win, focus));
    QVERIFY(focused);
    // The click goes where a user clicks: the text part of a box made of several widgets.
    QWidget* focusWidget = focused->widget();
    // A scroll area gets its mouse events through its viewport, so a click sent to the area itself
    // would miss the text.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(focusWidget))
        focusWidget = area->viewport();
    else if (focusWidget->focusPolicy() == Qt::NoFocus && focusWidget->findChild<QLineEdit*>())
        focusWidget = focusWidget->findChild<QLineEdit*>();
    QTest::mouseClick(focusWidget, Qt::LeftButton);
    QVERIFY(focused->hasFocus());
    // Hidden first, so that the visible() check below proves that F1 brought it up. When Help is
    // itself the window under test it has to stay on show to receive the keys.
    if (HelpWindow() && window != QLatin1String("Help"))
        HelpWindow()->hide();
    // The keys reach the window while one of its controls has the focus, as in use.
    QWidget* keys = QApplication::focusWidget();
    QTest::keyClick(keys, Qt::Key_F1);
    QVERIFY(HelpWindow() && HelpWindow()->visible());
    QCOMPARE(HelpWindow()->HelpText->text(), shippedHelp(window, focus));
    // Sent to the widget remembered before the first F1, because showing the help window may have
    // moved the focus.
    QTest::keyClick(keys, Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(HelpWindow() && HelpWindow()->visible());
    QCOMPARE(HelpWindow()->HelpText->text(), shippedHelp(window, QStringLiteral("Me")));

    // Ctrl+E and Esc.
    QTest::keyClick(keys, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(InEditMode(*win));
    QCOMPARE(win->backColor(), quint32(0xE0E0E0));
    QTest::keyClick(keys, Qt::Key_Escape);
    QVERIFY(!EditMode);

    // A left-button drag on the background.
    const QPoint at = backgroundPoint(*win);
    QVERIFY(at.x() >= 0);
    const double left = win->left();
    const double top = win->top();
    QTest::mousePress(win->widget(), Qt::LeftButton, {}, at);
    QTest::mouseMove(win->widget(), at + QPoint(10, 4));
    QTest::mouseRelease(win->widget(), Qt::LeftButton, {}, at + QPoint(10, 4));
    // The mouse moved 10 pixels right and 4 down; at 15 twips a pixel that is 150 and 60.
    QCOMPARE(win->left(), left + (drags ? 150 : 0));
    QCOMPARE(win->top(), top + (drags ? 60 : 0));
    // Only a window made for this test is unloaded here; the main window, its Admin form and the
    // help window are left to their own owners.
    if (owned)
        owned->unload();
}

void TestWindowCustomise::everyKeptRowIsOfARegisteredKind_data()
{
    QTest::addColumn<QString>("window");
    for (const char* window :
         {"KlokkWin", "IOQuery", "RepGen", "AdminForm", "User", "Notes", "Help", "Message", "Status"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void TestWindowCustomise::everyKeptRowIsOfARegisteredKind()
{
    QFETCH(QString, window);
    KlokkFixture fx;
    QVERIFY(fx.ok && fx.active);
    HelpCloser closer;
    std::unique_ptr<tk::Form> owned;
    tk::Form* win = shippedWindow(fx, window, owned);
    QVERIFY(win);
    // Loading the window makes its table from its designed state.
    win->load();
    auto rows = LocalDb->openQuery(
        QStringLiteral("SELECT \"Name\", \"Value\" FROM %1").arg(db::quoteIdentifier(window)));
    QVERIFY(rows && rows->moveFirst());
    int controlRows = 0;
    for (; !rows->eof(); rows->moveNext()) {
        const QString name = rows->value(QStringLiteral("Name")).value_or(QVariant()).toString();
        if (name == QLatin1String("Me"))
            continue;
        const int position = FindControlIndex(*win, name);
        // Checked before the position is used, since a row that names no control would give a
        // negative index.
        QVERIFY2(position >= 0, qPrintable(name));
        const tk::Control& c = *win->control(position);
        const tk::ControlKind* kind = tk::ControlKinds::find(c.typeName());
        QVERIFY2(kind, qPrintable(name + QLatin1Char(' ') + c.typeName()));
        // The row holds a value exactly where the kind keeps one that is never empty.
        const QVariant value = rows->value(QStringLiteral("Value")).value_or(QVariant());
        // A kind that keeps Text passes either way, because its text may be empty and the cell
        // then null.
        if (kind->value == tk::KeptValue::None)
            QVERIFY2(value.isNull(), qPrintable(name));
        else if (kind->value != tk::KeptValue::Text)
            QVERIFY2(!value.isNull(), qPrintable(name));
        ++controlRows;
    }
    // A row for every control the window has.
    QCOMPARE(controlRows, win->controlCount());
    if (owned)
        owned->unload();
}

void TestWindowCustomise::editedButtonComesBackAfterRestart()
{
    TestProgramDir dir;
    UserName = QStringLiteral("TESTER");
    QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
    QVERIFY(openLocalAsStart(dir));
    double left = 0;
    double top = 0;
    {
        KlokkWin first(dir.session);
        QVERIFY(showMain(first));
        left = first.AdmButton->left();
        top = first.AdmButton->top();
        QTest::keyClick(first.widget(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(InEditMode(first));
        bool edited = false;
        // Set up before the press, because the press opens a modal editor and this code has to run
        // while it is open. A QVERIFY in here would only leave the lambda, so success is passed
        // out through the flag, which stays false if the wrong window or the wrong control came
        // up.
        whenModal([&](QWidget*) {
            GenEdit* editor = openEditor();
            if (!editor || editor->EditControl != first.AdmButton)
                return;
            auto* area = static_cast<QAbstractScrollArea*>(editor->EditOverlay->widget());
            QWidget* vp = area->viewport();
            QTest::keyClicks(area, QStringLiteral(" it"));
            // The point is chosen in the area's coordinates, but the events go to its viewport,
            // whose origin can differ by the frame and margins.
            const QPoint from = vp->mapFrom(area, QPoint(20, 10));
            QTest::mousePress(vp, Qt::LeftButton, {}, from);
            // As in the background drag, 10 and 4 pixels make 150 and 60 twips, the shift expected
            // of the button after the restart.
            QTest::mouseMove(vp, from + QPoint(10, 4));
            QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(10, 4));
            QTest::keyClick(area, Qt::Key_Tab);
            edited = true;
        });
        QTest::mousePress(first.AdmButton->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(first.AdmButton->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(edited);
        QVERIFY(!first.Admin->visible()); // the press opened the editor, not the settings
        QCOMPARE(first.AdmButton->caption(), QStringLiteral("&Admin it"));
        QTest::keyClick(first.widget(), Qt::Key_Escape);
        QVERIFY(!EditMode);
        QVERIFY(first.unload());
    }
    QVERIFY(!LocalDb);

    // The same directory is opened again, so the caption and place checked below come from the
    // table that the first window left behind.
    QVERIFY(openLocalAsStart(dir));
    KlokkWin second(dir.session);
    QVERIFY(showMain(second));
    QCOMPARE(second.AdmButton->caption(), QStringLiteral("&Admin it"));
    QCOMPARE(second.AdmButton->left(), left + 150);
    QCOMPARE(second.AdmButton->top(), top + 60);
}

void TestWindowCustomise::mainWindowInDanish()
{
    TestProgramDir dir;
    HelpCloser closer;
    UserName = QStringLiteral("TESTER");
    // Set before the database is opened, because openLocalAsStart() is where the language and the
    // names of the caption and help columns are settled, as the three checks after it show.
    dir.platform().locale = QStringLiteral("da_DK.UTF-8");
    QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
    QVERIFY(openLocalAsStart(dir));
    QCOMPARE(LanguageName, QStringLiteral("Danish"));
    QCOMPARE(CapField, QStringLiteral("CapDanish"));
    QCOMPARE(HelpField, QStringLiteral("HelpDanish"));
    {
        KlokkWin win(dir.session);
        QVERIFY(showMain(win));
        QCOMPARE(win.SummaryButton->caption(), QStringLiteral("&Oversigt"));
        QCOMPARE(win.NotesButton->caption(), QStringLiteral("&Noter"));
        QCOMPARE(win.KlokkGrid->column(1).caption, QStringLiteral("Klokket ind"));
        // The design's English texts are kept as the English ones.
        QCOMPARE(storedCell(QStringLiteral("KlokkWin"), QStringLiteral("SummaryButton"),
                            QStringLiteral("CapEnglish"))
                     .toString(),
                 QStringLiteral("&Summary"));

        QTest::mouseClick(win.TextUtil->widget(), Qt::LeftButton);
        QTest::keyClick(win.TextUtil->widget(), Qt::Key_F1);
        QVERIFY(HelpWindow() && HelpWindow()->visible());
        QCOMPARE(HelpWindow()->HelpText->text(),
                 shippedHelp(QStringLiteral("KlokkWin"), QStringLiteral("TextUtil"), true));
        // The comparison above would also hold if the Danish text were just a copy of the English
        // one; a Danish word in it rules that out.
        QVERIFY(HelpWindow()->HelpText->text().contains(QStringLiteral("Søgefelt")));
        HelpWindow()->unload();
        QVERIFY(win.unload());
    }

    // Texts entered in the table afterwards are never overwritten by the program.
    {
        // Exclusive access needs the program's own connection closed, which the unload above has
        // done. The braces close this connection in turn before openLocalAsStart() opens the file
        // again.
        auto file = db::Database::open(dir.file(QStringLiteral("Klokk.mdb")), db::OpenMode::Exclusive);
        QVERIFY(file);
        QVERIFY(file->execute(
            QStringLiteral("UPDATE \"KlokkWin\" SET \"CapDanish\" = 'Mine noter', \"HelpDanish\" = "
                           "'Egen hjælp' WHERE \"Name\" = 'NotesButton'")));
    }
    QVERIFY(openLocalAsStart(dir));
    {
        KlokkWin win(dir.session);
        QVERIFY(showMain(win));
        QCOMPARE(win.NotesButton->caption(), QStringLiteral("Mine noter"));
        QVERIFY(win.unload());
    }
    // The unload closed the database, and storedCell() needs it open. Reading the cell after a
    // whole run of the window shows that loading and unloading left the entered help text alone.
    QVERIFY(openLocalAsStart(dir));
    QCOMPARE(
        storedCell(QStringLiteral("KlokkWin"), QStringLiteral("NotesButton"), QStringLiteral("HelpDanish"))
            .toString(),
        QStringLiteral("Egen hjælp"));

    // The same file for an English user: the English captions.
    dir.platform().locale = QStringLiteral("en_GB.UTF-8");
    // No window was unloaded since the last opening, so nothing has closed the databases; they are
    // dropped by hand before the file is opened under the other locale.
    LocalDb.reset();
    LocalJobs.reset();
    QVERIFY(openLocalAsStart(dir));
    QCOMPARE(LanguageName, QStringLiteral("English"));
    KlokkWin english(dir.session);
    QVERIFY(showMain(english));
    QCOMPARE(english.SummaryButton->caption(), QStringLiteral("&Summary"));
    // The same column read "Klokket ind" above: both languages live in one table, and the locale
    // only decides which column is shown.
    QCOMPARE(english.KlokkGrid->column(1).caption, QStringLiteral("KlokkInTime"));
}

QTEST_MAIN(TestWindowCustomise)
#include "test_windowcustomise.moc"
