/*
 * Drives the layout editing and the F1 help of property windows with simulated keys and mouse
 * presses, against a database copied from a template. Apart from the two tests on locales, a test
 * opens Setup, builds an EditWin in its session and shows it, then presses, drags or types and
 * compares the controls, the globals and the stored cells. The layout editor is modal, so a test's
 * work in it runs as a callback while the press that opened it is still being handled. Windows,
 * help closer and database are locals destroyed in reverse order, while edit mode, drag start and
 * open database are globals that cleanup resets between tests.
 */
#include "testenv.h"

#include "formprops/formkeys.h"
#include "formprops/formproperties.h"
#include "formprops/genedit.h"
#include "formprops/help.h"
#include "formprops/propertyform.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/checkbox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/form.h"
#include "toolkit/frame.h"
#include "toolkit/keys.h"
#include "toolkit/label.h"
#include "toolkit/line.h"
#include "toolkit/optionbutton.h"
#include "toolkit/textbox.h"
#include "toolkit/twips.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The SQL in setHelp and in editorCaptionIsStoredInTheLanguage spells this table name out again,
// so a change here must be made there too.
const QString Table = QStringLiteral("EditWin");

/** A window with frames, a frame in a frame, an option array member, twins and a stack of labels. */
class EditWin : public PropertyForm
{
public:
    // Builds the 17 designed controls, whose places are the fixed numbers the tests compute with.
    // extraLabels adds more behind them, to push the control count past 200. Coordinates are
    // twips, and those of a control in a frame count from that frame.
    explicit EditWin(Session& session, int extraLabels = 0) : PropertyForm(session, Table)
    {
        setCaption(QStringLiteral("Edit test"));
        // The window has to see keys before the focused control does: tests press F1 and Ctrl+E
        // inside NameText and expect its text to stay "typed".
        setKeyPreview(true);
        move(1500, 1500, 9000, 6000);
        Outer = add<tk::Frame>(QStringLiteral("Boxes"), 0);
        Outer->setCaption(QStringLiteral("Group"));
        Outer->move(600, 600, 4000, 2400);
        InsideButton = add<tk::CommandButton>(QStringLiteral("InsideButton"), -1, Outer);
        InsideButton->setCaption(QStringLiteral("Save"));
        InsideButton->move(300, 450, 1500, 495);
        // Counts real clicks, so that a test can prove that a press in edit mode did not reach the
        // button.
        InsideButton->onClick = [this] { ++clicks; };
        FrameLabel = add<tk::Label>(QStringLiteral("FrameLabel"), -1, Outer);
        FrameLabel->setCaption(QStringLiteral("In the frame"));
        FrameLabel->move(300, 1200, 1500, 300);
        // A second member of the array Boxes, placed inside the first. Its corner is at 600 + 2000
        // = 2600 and 600 + 1200 = 1800 on the window, the offsets that
        // overlayStandsOverControlInFrames expects for InnerCheck.
        Inner = add<tk::Frame>(QStringLiteral("Boxes"), 1, Outer);
        Inner->move(2000, 1200, 1800, 1000);
        InnerCheck = add<tk::CheckBox>(QStringLiteral("InnerCheck"), -1, Inner);
        InnerCheck->setCaption(QStringLiteral("Inner"));
        InnerCheck->move(150, 300, 1200, 300);
        // A single member with index 3, so its row name is "Options(3)" although no lower members
        // exist.
        Option = add<tk::OptionButton>(QStringLiteral("Options"), 3);
        Option->setCaption(QStringLiteral("Third"));
        Option->move(5000, 600, 1800, 300);
        NameText = add<tk::TextBox>(QStringLiteral("NameText"));
        NameText->move(5000, 1100, 2000, 315);
        NameText->setText(QStringLiteral("typed"));
        // Two labels with the same rectangle have equal areas, which makes the order of the
        // controls decide between them.
        for (int i : {0, 1}) {
            auto* twin = add<tk::Label>(QStringLiteral("Twin"), i);
            twin->setCaption(i == 0 ? QStringLiteral("first") : QStringLiteral("second"));
            twin->move(5000, 1700, 1500, 300);
        }
        EdgeLabel = add<tk::Label>(QStringLiteral("EdgeLabel"));
        EdgeLabel->setCaption(QStringLiteral("Edge"));
        // With its left at 0, a move to the left would leave the client area, while a move down
        // has room.
        EdgeLabel->move(0, 4500, 1500, 300);
        HiddenLabel = add<tk::Label>(QStringLiteral("HiddenLabel"));
        HiddenLabel->setCaption(QStringLiteral("Hidden"));
        HiddenLabel->move(5000, 2300, 1500, 300);
        HiddenLabel->setVisible(false);
        // Five labels under one point, the last the smallest: only the first four take part.
        for (int i = 0; i < 5; ++i) {
            // The sizes shrink from 2000 x 900 for Stack(0) to 1400 x 600 for Stack(3) and 1200 x
            // 500 for Stack(4), all from the same corner. If the fifth hit counted, Stack(4) would
            // win as the smallest.
            auto* s = add<tk::Label>(QStringLiteral("Stack"), i);
            s->setCaption(QStringLiteral("Stack %1").arg(i));
            s->move(6000, 3000, 2000 - 200 * i, 900 - 100 * i);
        }
        Rule = add<tk::Line>(QStringLiteral("Rule"));
        // The height 5205 is 347 whole pixels, so a press converted from twips lands exactly on
        // the line.
        Rule->setPoints(1000, 5205, 4000, 5205);
        for (int i = 0; i < extraLabels; ++i) {
            auto* extra = add<tk::Label>(QStringLiteral("Extra"), i);
            extra->move(7500, 300, 300, 200);
        }
    }

    void Form_Load() override { LoadFormProperties(*this, PropertyTable, session().tipsShown()); }
    // Saving on the way out is what lets tests read changed places and captions from the table
    // after unload().
    void Form_QueryUnload(int&, int) override
    {
        SaveFormProperties(*this, PropertyTable, session().tipsShown());
    }

    tk::Frame* Outer;
    tk::Frame* Inner;
    tk::CommandButton* InsideButton;
    tk::Label* FrameLabel;
    tk::CheckBox* InnerCheck;
    tk::OptionButton* Option;
    tk::TextBox* NameText;
    tk::Label* EdgeLabel;
    tk::Label* HiddenLabel;
    tk::Line* Rule;
    int clicks = 0;
};

/** A second window, with a hidden label of its own. */
class OtherWin : public PropertyForm
{
public:
    // Stands at 12000, to the right of EditWin, which ends at 1500 + 9000 = 10500, so the two do
    // not overlap by design. It does not save on closing; the test that needs this calls
    // SaveFormProperties itself.
    explicit OtherWin(Session& session) : PropertyForm(session, QStringLiteral("OtherWin"))
    {
        setKeyPreview(true);
        move(12000, 1500, 4000, 3000);
        Hidden = add<tk::Label>(QStringLiteral("Hidden"));
        Hidden->move(100, 100, 1000, 300);
        Hidden->setVisible(false);
    }
    void Form_Load() override { LoadFormProperties(*this, PropertyTable, session().tipsShown()); }
    tk::Label* Hidden;
};

// Converts a point in twips to the whole pixels that Qt's mouse functions take, at 15 twips a
// pixel: 300, 195 becomes 20, 13. Values that are no multiple of 15 lose their remainder, so exact
// comparisons need multiples.
QPoint px(double twipsX, double twipsY)
{
    return QPoint(tk::twipsToPixels(twipsX), tk::twipsToPixels(twipsY));
}

/** The help window goes with the test's database. */
struct HelpCloser
{
    // Declare it after Setup and before the window. It is then destroyed after the window but
    // before the database, which the help window needs to store its state when it unloads.
    ~HelpCloser()
    {
        if (HelpWindow())
            HelpWindow()->unload();
    }
};

/** A program directory whose local database is open the way the start opens it. */
struct Setup
{
    // The locale is set before the database is opened, and the default keeps the tests in English
    // whatever the machine uses. The copy must succeed before the opening is tried; ok stays false
    // if either fails, and tests check it before they build a window.
    explicit Setup(const QString& locale = QStringLiteral("C.UTF-8"))
    {
        dir.platform().locale = locale;
        LocalDbPath = dir.file(QStringLiteral("Klokk.mdb"));
        ok = dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")) &&
             OpenLocalDatabase();
    }
    // Owns the directory and the session that the windows are built with, so a Setup has to
    // outlive its windows and stand before them in a test.
    TestProgramDir dir;
    bool ok = false;
};

// Loads before showing, so the stored properties are applied by the time the window appears. Then
// it waits until the window is active, since focus checks and key presses depend on that; false
// means it did not become active in time.
bool showWindow(tk::Form& win)
{
    win.load();
    win.show();
    win.widget()->activateWindow();
    return QTest::qWaitForWindowActive(win.widget());
}

/** Writes help texts into the open table of the window and lets its table read them. */
void setHelp(const QString& row, const QVariant& english, const QVariant& danish)
{
    // An UPDATE adds no rows, so call this after the window has been shown, when its table exists.
    // The values bind in the order of the question marks: English, Danish, row name. A null
    // QVariant stores a missing text, which is not the same as an empty one.
    LocalDb->execute(
        QStringLiteral("UPDATE \"EditWin\" SET \"HelpEnglish\" = ?, \"HelpDanish\" = ? WHERE \"Name\" = ?"),
        {english, danish, row});
    LocalDb->refreshCache();
}

// Gives null when the open modal form is something other than the layout editor, so callers test
// the result before using it.
GenEdit* openEditor()
{
    return dynamic_cast<GenEdit*>(tk::Form::ofWidget(QApplication::activeModalWidget()));
}

/** The widget of the overlay that takes the mouse, and a point of the overlay (in twips) on it. */
std::pair<QWidget*, QPoint> overlayAt(GenEdit& editor, double x, double y)
{
    // A text edit takes its mouse events on the viewport inside its frame, not on the outer
    // widget. The point is moved into the viewport's coordinates: if the viewport starts 1 pixel
    // in, 20, 10 becomes 19, 9.
    QWidget* w = editor.EditOverlay->widget();
    QPoint p = px(x, y);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        p = area->viewport()->mapFrom(w, p);
        w = area->viewport();
    }
    return {w, p};
}

/** Drags the overlay from one of its points to another (twips of the overlay, as pressed). */
void dragOverlay(GenEdit& editor, QPointF from, QPointF to)
{
    // Both ends are given in coordinates of the overlay before it moves. A drag from 300, 150 to
    // 450, 210 goes from pixel 20, 10 to 30, 14, which is 150 twips right and 60 down.
    auto [w, p] = overlayAt(editor, from.x(), from.y());
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    auto [w2, p2] = overlayAt(editor, to.x(), to.y());
    QTest::mouseMove(w2, p2);
    QTest::mouseRelease(w2, Qt::LeftButton, {}, p2);
}

/**
 * Presses the window in edit mode at a point of its client area (twips) on the widget there, and
 * runs inEditor with the layout editor while it is open. False when no editor opened.
 */
bool pressInEditMode(EditWin& win, QWidget* target, QPoint at, const std::function<void(GenEdit&)>& inEditor)
{
    // The callback has to be set up before the press, because the modal editor keeps the press
    // from returning until it closes. A check that fails in inEditor leaves just that function;
    // the caller goes on with what follows.
    bool opened = false;
    whenModal([&](QWidget*) {
        if (GenEdit* editor = openEditor()) {
            opened = true;
            inEditor(*editor);
            // A check that failed inside left the editor open: it must not keep the test waiting.
            if (editor->visible())
                editor->hide();
        }
    });
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    (void)win;
    // opened is read at once, so the editor must have come up during the press or release; what is
    // waited for is its closing.
    return opened && waitFor([] { return !QApplication::activeModalWidget(); });
}

void enterEditMode(tk::Form& win)
{
    QTest::keyClick(win.widget(), Qt::Key_E, Qt::ControlModifier);
}

} // namespace

// Functions with a partner ending in _data run once for each row it adds, with the values taken by
// QFETCH.
class TestEditMode : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each row too, when the locals of the test are already gone. Without it a test
    // that stopped early in edit mode could leave its mouse capture, EditMode or DragX to the next
    // one.
    void cleanup()
    {
        tk::Form::releaseCapture();
        ResetGlobals();
    }

    void languageOfLocale_data();
    void languageOfLocale();
    void localeVariablesInOrder_data();
    void localeVariablesInOrder();

    void f1ShowsHelpOfFocusedControl_data();
    void f1ShowsHelpOfFocusedControl();
    void helpTextFallsBackOnlyFromAnotherLanguage_data();
    void helpTextFallsBackOnlyFromAnotherLanguage();
    void helpWindowKeepsPlaceSizeAndText();
    void helpTextFollowsWindowSize_data();
    void helpTextFollowsWindowSize();

    void ctrlEEntersEditModeWithCtrlAlone_data();
    void ctrlEEntersEditModeWithCtrlAlone();
    void keysLeftAloneKeepTheirCode();
    void escRestoresHiddenControlAndColour();
    void positionsAbove200KeepTheirVisibility();
    void captureTurnsControlPressIntoEditor();
    void closingInEditModeEndsIt();
    void secondWindowNeverGetsFirstWindowsState();

    void dragMovesWindowByBackground_data();
    void dragMovesWindowByBackground();

    void editorChoosesSmallestControl_data();
    void editorChoosesSmallestControl();
    void overlayStandsOverControlInFrames_data();
    void overlayStandsOverControlInFrames();
    void grabZonesAndSizeLimit_data();
    void grabZonesAndSizeLimit();
    void pointerShowsGrabZone_data();
    void pointerShowsGrabZone();
    void refusedMoveOnOneAxisKeepsTheOther();
    void twoLineCaptionAfterEnterAndTab();
    void editorCaptionIsStoredInTheLanguage_data();
    void editorCaptionIsStoredInTheLanguage();
    void escDropsChangeAndEndsEditMode();
    void textBoxShowsTextButTakesOnlyPlace();
    void lineShowsAsStripAndKeepsItsEnds();
};

// Names other than Danish, the unset one included, must come out as English.
void TestEditMode::languageOfLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("Danish") << "da_DK.UTF-8"
                            << "Danish";
    QTest::newRow("Danish, bare") << "da"
                                  << "Danish";
    QTest::newRow("Danish with modifier") << "da_DK@euro"
                                          << "Danish";
    // Here the part before the underscore is the whole word, not the code "da", so a comparison
    // with the two letters alone would miss it.
    QTest::newRow("Danish, Windows name") << "Danish_Denmark.1252"
                                          << "Danish";
    QTest::newRow("English") << "en_GB.UTF-8"
                             << "English";
    QTest::newRow("German") << "de_DE.UTF-8"
                            << "English";
    QTest::newRow("C") << "C.UTF-8"
                       << "English";
    QTest::newRow("unset") << ""
                           << "English";
    // Guards against a plain prefix test: "dak" begins with "da" but is a different language code.
    QTest::newRow("starts like Danish") << "dak_XX"
                                        << "English";
}

void TestEditMode::languageOfLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QCOMPARE(LanguageNameOf(locale), language);
}

void TestEditMode::localeVariablesInOrder_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("locale");
    QTest::newRow("LC_ALL first") << "en_US.UTF-8"
                                  << "da_DK.UTF-8"
                                  << "da_DK.UTF-8"
                                  << "en_US.UTF-8";
    // An empty variable has to be passed over like an absent one, so that the search goes on to
    // the next.
    QTest::newRow("then LC_MESSAGES") << ""
                                      << "da_DK.UTF-8"
                                      << "en_US.UTF-8"
                                      << "da_DK.UTF-8";
    QTest::newRow("then LANG") << ""
                               << ""
                               << "da_DK.UTF-8"
                               << "da_DK.UTF-8";
    QTest::newRow("none") << ""
                          << ""
                          << ""
                          << "";
}

void TestEditMode::localeVariablesInOrder()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(QString, locale);
    // The environment belongs to the whole process, so the value found here is kept for putting
    // back.
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", lcAll.toUtf8());
    qputenv("LC_MESSAGES", lcMessages.toUtf8());
    qputenv("LANG", lang.toUtf8());
    const QString got = tk::Platform().messagesLocale();
    // The variables are dealt with before the comparison, because a failing QCOMPARE returns at
    // once and would leave the test's values to later tests.
    qputenv("LC_ALL", saved);
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANG");
    QCOMPARE(got, locale);
}

void TestEditMode::f1ShowsHelpOfFocusedControl_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown");
    QTest::newRow("array member") << "Options(3)" << int(Qt::NoModifier) << "help of the third option";
    QTest::newRow("text box") << "NameText" << int(Qt::NoModifier) << "help of the name";
    // With a modifier held, F1 must ignore the focused control and show the text of the row "Me",
    // which stands for the window itself.
    QTest::newRow("Shift: the window") << "Options(3)" << int(Qt::ShiftModifier) << "help of the window";
    QTest::newRow("Ctrl: the window") << "NameText" << int(Qt::ControlModifier) << "help of the window";
    QTest::newRow("Alt: the window") << "NameText" << int(Qt::AltModifier) << "help of the window";
}

void TestEditMode::f1ShowsHelpOfFocusedControl()
{
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);
    Setup setup;
    QVERIFY(setup.ok);
    HelpCloser closer;
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    setHelp(QStringLiteral("Me"), QStringLiteral("help of the window"), QVariant());
    setHelp(QStringLiteral("Options(3)"), QStringLiteral("help of the third option"), QVariant());
    setHelp(QStringLiteral("NameText"), QStringLiteral("help of the name"), QVariant());

    // FindControlIndex turns a row name such as "Options(3)" into the position that control()
    // takes.
    QWidget* target = win.control(FindControlIndex(win, focus))->widget();
    QTest::mouseClick(target, Qt::LeftButton);
    // Checked before F1, so that a click that failed to move the focus is not mistaken for a wrong
    // help text.
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));

    QVERIFY(HelpWindow() && HelpWindow()->visible());
    QCOMPARE(HelpWindow()->HelpText->text(), shown);
    // The calling window keeps the focus, on the same control, and the help stands beside it.
    QTest::qWait(100);
    // The short wait lets late activation events arrive first; a help window that took the focus
    // after a delay would otherwise go unnoticed.
    QCOMPARE(QApplication::activeWindow(), win.widget());
    QCOMPARE(QApplication::focusWidget(), target);
    // The help starts where the calling window ends: by the design of EditWin at 1500 + 9000 =
    // 10500 twips.
    QCOMPARE(HelpWindow()->left(), win.left() + win.width());
    QCOMPARE(HelpWindow()->top(), win.top());
}

void TestEditMode::helpTextFallsBackOnlyFromAnotherLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("english");
    QTest::addColumn<QVariant>("danish");
    QTest::addColumn<QString>("shown"); // empty: nothing is shown
    // Null is a missing text, while QVariant("") is a text that is there and empty. Danish goes on
    // to English for the first and not for the second; English has no fallback.
    const QVariant none;
    QTest::newRow("English text") << "C" << QVariant("English help") << QVariant("Dansk hjælp")
                                  << "English help";
    QTest::newRow("English empty") << "C" << QVariant("") << QVariant("Dansk hjælp") << "";
    QTest::newRow("English missing, no fallback to Danish") << "C" << none << QVariant("Dansk hjælp") << "";
    QTest::newRow("Danish text") << "da_DK.UTF-8" << QVariant("English help") << QVariant("Dansk hjælp")
                                 << "Dansk hjælp";
    QTest::newRow("Danish empty: no fallback")
        << "da_DK.UTF-8" << QVariant("English help") << QVariant("") << "";
    QTest::newRow("Danish missing: English")
        << "da_DK.UTF-8" << QVariant("English help") << none << "English help";
    QTest::newRow("both missing") << "da_DK.UTF-8" << none << none << "";
}

void TestEditMode::helpTextFallsBackOnlyFromAnotherLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, english);
    QFETCH(QVariant, danish);
    QFETCH(QString, shown);
    Setup setup(locale);
    QVERIFY(setup.ok);
    HelpCloser closer;
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    setHelp(QStringLiteral("NameText"), english, danish);
    QTest::mouseClick(win.NameText->widget(), Qt::LeftButton);
    QTest::keyClick(win.NameText->widget(), Qt::Key_F1);
    if (shown.isEmpty()) {
        // Both outcomes are right when there is nothing to show: the help window was not made, or
        // it is hidden.
        QVERIFY(!HelpWindow() || !HelpWindow()->visible());
    } else {
        QVERIFY(HelpWindow() && HelpWindow()->visible());
        QCOMPARE(HelpWindow()->HelpText->text(), shown);
    }
    // F1 is consumed either way: the text box did not get it.
    QCOMPARE(win.NameText->text(), QStringLiteral("typed"));
}

void TestEditMode::helpWindowKeepsPlaceSizeAndText()
{
    Setup setup;
    QVERIFY(setup.ok);
    HelpCloser closer;
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    setHelp(QStringLiteral("NameText"), QStringLiteral("first text"), QVariant());
    QTest::mouseClick(win.NameText->widget(), Qt::LeftButton);
    QTest::keyClick(win.NameText->widget(), Qt::Key_F1);
    Help* help = HelpWindow();
    QVERIFY(help && help->visible());
    help->move(3000, 2400, 6000, 4500);
    // The text keeps a margin of 260 twips in width and 545 in height, so 6000 x 4500 leaves 5740
    // x 3955. The new size reaches the text through events, hence the wait.
    QVERIFY(waitFor([&] { return help->HelpText->width() == 6000 - 260; }));
    help->widget()->close(); // the close box unloads it, which stores it
    // Unloading leaves the object alive, so the same pointer is loaded again further down.
    QVERIFY(!help->isLoaded());

    // Shown again from another window: its place, size and last text come back from its table.
    setHelp(QStringLiteral("Me"), QStringLiteral("window text"), QVariant());
    // Loading without F1 shows what the help's own table kept, before a new text takes the place
    // of the old.
    help->load();
    QCOMPARE(help->HelpText->text(), QStringLiteral("first text"));
    QCOMPARE(help->left(), 3000.0);
    QCOMPARE(help->top(), 2400.0);
    QTest::keyClick(win.widget(), Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(help->visible());
    QCOMPARE(help->width(), 6000.0);
    QCOMPARE(help->height(), 4500.0);
    // The stored place wins over the place beside the calling window, which a help window without
    // a stored place gets.
    QCOMPARE(help->left(), 3000.0);
    QCOMPARE(help->HelpText->text(), QStringLiteral("window text"));
    QCOMPARE(help->HelpText->height(), 4500.0 - 545);
}

void TestEditMode::helpTextFollowsWindowSize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("textWidth");
    QTest::addColumn<double>("textHeight");
    QTest::newRow("larger") << 7500.0 << 6000.0 << 7240.0 << 5455.0;
    QTest::newRow("smaller") << 3000.0 << 1500.0 << 2740.0 << 955.0;
    // Near the limit just 1200 - 260 = 940 by 600 - 545 = 55 twips remain, which is still a
    // positive size.
    QTest::newRow("the smallest window") << 1200.0 << 600.0 << 940.0 << 55.0;
}

void TestEditMode::helpTextFollowsWindowSize()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, textWidth);
    QFETCH(double, textHeight);
    Setup setup;
    QVERIFY(setup.ok);
    HelpCloser closer;
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    // Goes straight to the function that shows a text, so no help has to be stored first.
    ShowHelpText(win, QStringLiteral("some help"));
    Help* help = HelpWindow();
    QVERIFY(help && help->visible());
    // Left and top are passed back as they are, so this changes the size alone.
    help->move(help->left(), help->top(), width, height);
    QVERIFY(waitFor([&] { return help->width() == width && help->height() == height; }));
    QCOMPARE(help->HelpText->width(), textWidth);
    QCOMPARE(help->HelpText->height(), textHeight);
}

void TestEditMode::ctrlEEntersEditModeWithCtrlAlone_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("entered");
    QTest::newRow("Ctrl+E") << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Shift+E") << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Alt+E") << int(Qt::ControlModifier | Qt::AltModifier) << false;
    QTest::newRow("E") << int(Qt::NoModifier) << false;
}

void TestEditMode::ctrlEEntersEditModeWithCtrlAlone()
{
    QFETCH(int, modifiers);
    QFETCH(bool, entered);
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    // Read before the key, since entering edit mode replaces the colour with 0xE0E0E0.
    const quint32 colour = win.backColor();
    QTest::mouseClick(win.NameText->widget(), Qt::LeftButton);
    QTest::keyClick(win.NameText->widget(), Qt::Key_E, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(EditMode, entered);
    QCOMPARE(InEditMode(win), entered);
    QCOMPARE(win.backColor(), entered ? quint32(0xE0E0E0) : colour);
    QCOMPARE(QWidget::mouseGrabber() == win.widget(), entered);
    // A consumed Ctrl+E types nothing; a plain E reaches the text box.
    if (entered)
        QCOMPARE(win.NameText->text(), QStringLiteral("typed"));
    // The click hits the middle of a box 2000 twips wide, beyond the end of the short text, so the
    // caret stands last and the letter is appended.
    if (modifiers == Qt::NoModifier)
        QCOMPARE(win.NameText->text(), QStringLiteral("typede"));
}

void TestEditMode::keysLeftAloneKeepTheirCode()
{
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    // HandleFormKey is called directly to see its contract: a key it uses gives true and sets code
    // to 0, a key it leaves gives false and keeps code, so that the key can go on to the control.
    int code = tk::Vk::Escape;
    QVERIFY(!HandleFormKey(win, win.PropertyTable.get(), code, 0));
    QCOMPARE(code, int(tk::Vk::Escape)); // Esc outside edit mode
    code = 69;
    QVERIFY(HandleFormKey(win, win.PropertyTable.get(), code, tk::ShiftBit::Ctrl));
    QCOMPARE(code, 0);
    code = 69;
    // False does not mean that nothing happened: the second Ctrl+E leaves edit mode on and the
    // window still holds the mouse afterwards.
    QVERIFY(!HandleFormKey(win, win.PropertyTable.get(), code, tk::ShiftBit::Ctrl));
    QCOMPARE(code, 69); // Ctrl+E in edit mode only takes the mouse again
    QVERIFY(InEditMode(win));
    QCOMPARE(QWidget::mouseGrabber(), win.widget());
}

void TestEditMode::escRestoresHiddenControlAndColour()
{
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    const quint32 colour = win.backColor();
    enterEditMode(win);
    QVERIFY(InEditMode(win));

    // A press on bare background shows every control, the next one the visibility from before.
    const QPoint background = px(7500, 5400);
    // The point 7500, 5400 is clear of the controls: Stack(0) ends at 8000, 3900, EdgeLabel at
    // height 4800, and Rule stops at 4000 from the left.
    QTest::mouseClick(win.widget(), Qt::LeftButton, {}, background);
    QVERIFY(win.HiddenLabel->visible());
    QVERIFY(AllShown);
    QTest::mouseClick(win.widget(), Qt::LeftButton, {}, background);
    QVERIFY(!win.HiddenLabel->visible());
    // The third press leaves the hidden label shown, so the check after Esc proves that leaving
    // edit mode restores it. After two presses it would have been hidden already.
    QTest::mouseClick(win.widget(), Qt::LeftButton, {}, background);
    QVERIFY(win.HiddenLabel->visible());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QWidget::mouseGrabber(), win.widget());

    QTest::keyClick(win.widget(), Qt::Key_Escape);
    QVERIFY(!EditMode);
    QVERIFY(!win.HiddenLabel->visible());
    QCOMPARE(win.backColor(), colour);
    QVERIFY(!QWidget::mouseGrabber());
    QCOMPARE(win.mousePointer(), 0);
}

void TestEditMode::positionsAbove200KeepTheirVisibility()
{
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session, 200);
    // The 17 designed controls and 200 extra ones make 217, positions 0 to 216. That puts last
    // beyond position 200, with 150 well below it.
    QVERIFY(win.controlCount() > 205);
    const int last = win.controlCount() - 1;
    // Both are hidden before the window loads, so that hidden is their state when edit mode
    // begins.
    win.control(150)->setVisible(false);
    win.control(last)->setVisible(false);
    QVERIFY(showWindow(win));
    enterEditMode(win);
    QTest::mouseClick(win.widget(), Qt::LeftButton, {}, px(7500, 5400));
    QVERIFY(win.control(150)->visible());
    QVERIFY(win.control(last)->visible());
    QTest::keyClick(win.widget(), Qt::Key_Escape);
    QVERIFY(!win.control(150)->visible()); // position 150 was saved
    QVERIFY(win.control(last)->visible()); // beyond position 200 nothing was saved
    QVERIFY(!win.HiddenLabel->visible());
}

void TestEditMode::captureTurnsControlPressIntoEditor()
{
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    enterEditMode(win);
    tk::Control* chosen = nullptr;
    // The 10, 10 here are pixels of the button itself, not twips of the window.
    QVERIFY(pressInEditMode(win, win.InsideButton->widget(), QPoint(10, 10), [&](GenEdit& editor) {
        chosen = editor.EditControl;
        QVERIFY(!win.InsideButton->visible()); // hidden under the overlay
        QTest::keyClick(editor.EditOverlay->widget(), Qt::Key_Tab);
    }));
    QCOMPARE(chosen, win.InsideButton);
    QCOMPARE(win.clicks, 0); // the press was the window's, not the button's
    QVERIFY(win.InsideButton->visible());
    QVERIFY(InEditMode(win)); // Tab keeps edit mode on
    // Once the editor has closed, the window must hold the mouse again, or the next press would go
    // to a control instead of choosing it.
    QCOMPARE(QWidget::mouseGrabber(), win.widget());
}

void TestEditMode::closingInEditModeEndsIt()
{
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    const quint32 colour = win.backColor();
    enterEditMode(win);
    QTest::mouseClick(win.widget(), Qt::LeftButton, {}, px(7500, 5400));
    QVERIFY(win.HiddenLabel->visible());
    // Unloads while the hidden label is still shown and the colour changed, the state that has to
    // be undone on the way out. The window object remains, so its properties can be read
    // afterwards.
    QVERIFY(win.unload());
    QVERIFY(!EditMode);
    QCOMPARE(win.backColor(), colour);
    QVERIFY(!win.HiddenLabel->visible());
    QVERIFY(!QWidget::mouseGrabber());
}

// EditMode and AllShown are single globals, so edit mode belongs to one window at a time. This
// test moves it between two windows and checks that colour and visibility go back to the window
// they came from.
void TestEditMode::secondWindowNeverGetsFirstWindowsState()
{
    Setup setup;
    QVERIFY(setup.ok);
    EditWin first(setup.dir.session);
    QVERIFY(showWindow(first));
    const quint32 firstColour = first.backColor();
    enterEditMode(first);
    QTest::mouseClick(first.widget(), Qt::LeftButton, {}, px(7500, 5400)); // shows the hidden label

    OtherWin second(setup.dir.session);
    // A colour different from the first window's and from the 0xE0E0E0 of edit mode shows whose
    // colour was put back.
    second.setBackColor(0x00FF00);
    QVERIFY(showWindow(second));
    QTest::keyClick(second.widget(), Qt::Key_Escape);
    QVERIFY(InEditMode(first)); // Esc in another window leaves edit mode alone
    QCOMPARE(second.backColor(), quint32(0x00FF00));
    QVERIFY(second.Hidden->visible() == false);
    // Called directly because OtherWin does not save on closing; the window also stays open for
    // the rest of the test.
    SaveFormProperties(second, second.PropertyTable,
                       setup.dir.session.tipsShown()); // its closing does not end the first's edit mode
    QVERIFY(InEditMode(first));

    // Ctrl+E there moves edit mode: the first window gets its own state back, the second keeps its own.
    enterEditMode(second);
    QVERIFY(InEditMode(second));
    QCOMPARE(first.backColor(), firstColour);
    QVERIFY(!first.HiddenLabel->visible());
    QTest::keyClick(second.widget(), Qt::Key_Escape);
    QCOMPARE(second.backColor(), quint32(0x00FF00));
    QVERIFY(!second.Hidden->visible());
}

void TestEditMode::dragMovesWindowByBackground_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    // 300,195 to 450,255 twips: 20,13 to 30,17 pixels.
    QTest::newRow("left button") << int(Qt::LeftButton) << 150.0 << 60.0;
    // The right button must neither move the window nor record where a drag began.
    QTest::newRow("right button") << int(Qt::RightButton) << 0.0 << 0.0;
}

void TestEditMode::dragMovesWindowByBackground()
{
    QFETCH(int, button);
    QFETCH(double, dx);
    QFETCH(double, dy);
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    const double left = win.left();
    const double top = win.top();
    const auto b = Qt::MouseButton(button);
    // The point 300, 195 is bare background, above and to the left of the first frame at 600, 600.
    // Edit mode is off here.
    QTest::mousePress(win.widget(), b, {}, px(300, 195));
    // The start is kept in twips: pixel 20 times 15 is 300. For the right button the value stays
    // at the 0 it had before.
    QCOMPARE(DragX, b == Qt::LeftButton ? 300.0 : 0.0);
    QTest::mouseMove(win.widget(), px(450, 255));
    QTest::mouseRelease(win.widget(), b, {}, px(450, 255));
    QCOMPARE(win.left(), left + dx);
    QCOMPARE(win.top(), top + dy);
}

void TestEditMode::editorChoosesSmallestControl_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("chosen");
    // The point 1200, 1200 is in the frame and in the button. The button wins with 1500 x 495 =
    // 742500 against 4000 x 2400 = 9600000.
    QTest::newRow("button in frame") << 600.0 + 600 << 600.0 + 600 << "InsideButton";
    QTest::newRow("frame outside the button") << 600.0 + 3500 << 600.0 + 300 << "Boxes(0)";
    QTest::newRow("equal areas: the earlier") << 5500.0 << 1800.0 << "Twin(0)";
    // All five labels lie under this point. Of the first four, Stack(3) is the smallest with 1400
    // x 600 = 840000; Stack(4) would have 600000 but comes fifth.
    QTest::newRow("only four hits count") << 6100.0 << 3100.0 << "Stack(3)";
    QTest::newRow("check in a frame in a frame") << 600.0 + 2000 + 300 << 600.0 + 1200 + 400 << "InnerCheck";
}

void TestEditMode::editorChoosesSmallestControl()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, chosen);
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    enterEditMode(win);
    QString got;
    // The press goes to whatever widget lies there; the capture hands it to the window.
    QWidget* target = win.widget()->childAt(px(x, y));
    // childAt gives null where no child widget lies, and the window itself is pressed then.
    if (!target)
        target = win.widget();
    // Qt's test functions take points relative to the widget pressed, so the window's point is
    // converted to the target's own coordinates.
    const QPoint at = target->mapFrom(win.widget(), px(x, y));
    QVERIFY(pressInEditMode(win, target, at, [&](GenEdit& editor) {
        got = editor.EditControl ? editor.EditControl->rowName() : QString();
        QTest::keyClick(editor.widget(), Qt::Key_Escape);
    }));
    QCOMPARE(got, chosen);
    QVERIFY(!EditMode); // Esc ended edit mode
    // section cuts "Twin(0)" down to "Twin", as find takes a name without an index. The control
    // hidden under the overlay has to be visible again.
    QVERIFY(win.find(chosen.section('(', 0, 0))->visible());
}

void TestEditMode::overlayStandsOverControlInFrames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("offsetX");
    QTest::addColumn<double>("offsetY");
    QTest::newRow("label in a frame") << "FrameLabel" << 600.0 << 600.0;
    QTest::newRow("check in a frame in a frame") << "InnerCheck" << 2600.0 << 1800.0;
    QTest::newRow("option on the window") << "Options(3)" << 0.0 << 0.0;
}

void TestEditMode::overlayStandsOverControlInFrames()
{
    QFETCH(QString, control);
    QFETCH(double, offsetX);
    QFETCH(double, offsetY);
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    tk::Control* c = win.control(FindControlIndex(win, control));
    const double left = c->left();
    const double top = c->top();
    // The editor is a window of its own placed on the screen, so its expected place starts from
    // the client area's corner in screen pixels.
    const QPoint origin = win.widget()->mapToGlobal(QPoint(0, 0));
    enterEditMode(win);
    QRectF placed;
    QVERIFY(pressInEditMode(win, c->widget(), QPoint(5, 5), [&](GenEdit& editor) {
        // Taken before the drag, which changes it.
        placed = editor.editorRect();
        QCOMPARE(QRectF(editor.widget()->geometry()),
                 QRectF(px(placed.left(), placed.top()),
                        QSize(tk::twipsToPixels(placed.width()), tk::twipsToPixels(placed.height()))));
        dragOverlay(editor, {300, 150}, {450, 210}); // 10 and 4 pixels: 150 and 60 twips
        QTest::keyClick(editor.EditOverlay->widget(), Qt::Key_Tab);
    }));
    QCOMPARE(placed.left(), tk::pixelsToTwips(origin.x()) + offsetX + left);
    QCOMPARE(placed.top(), tk::pixelsToTwips(origin.y()) + offsetY + top);
    // InnerCheck goes from 150 to 300 in its frame. A result counted from the window would be 2600
    // more.
    QCOMPARE(c->left(), left + 150); // written back relative to its own frame
    QCOMPARE(c->top(), top + 60);
    QVERIFY(c->visible());
}

void TestEditMode::grabZonesAndSizeLimit_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("pressX"); // twips from the overlay's right edge
    QTest::addColumn<double>("toX");    // twips of the overlay
    QTest::addColumn<double>("width");  // after Tab; -1 for the designed width
    QTest::addColumn<bool>("moves");    // the press grabbed the inside, so the drag moved it
    QTest::newRow("button: 120-twip zone") << "InsideButton" << 100.0 << 900.0 << 900.0 << false;
    // The press is at pixel 93, or 1395 twips, 105 from the right edge: outside this label's
    // 80-twip zone, though inside a button's 120. The drag therefore moves the label and leaves
    // its width.
    QTest::newRow("label: 80-twip zone, so a move") << "FrameLabel" << 100.0 << 900.0 << -1.0 << true;
    QTest::newRow("label: inside its zone") << "FrameLabel" << 45.0 << 900.0 << 900.0 << false;
    QTest::newRow("not above 120: no change") << "InsideButton" << 45.0 << 105.0 << -1.0 << false;
    QTest::newRow("just above 120") << "InsideButton" << 45.0 << 135.0 << 135.0 << false;
    // A size beyond the client area is refused as a whole; the width stays as designed and is not
    // cut to fit.
    QTest::newRow("stops short of the client edge") << "InsideButton" << 45.0 << 20000.0 << -1.0 << false;
}

void TestEditMode::grabZonesAndSizeLimit()
{
    QFETCH(QString, control);
    QFETCH(double, pressX);
    QFETCH(double, toX);
    QFETCH(double, width);
    QFETCH(bool, moves);
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    tk::Control* c = win.control(FindControlIndex(win, control));
    const double left = c->left();
    const double designed = c->width();
    // Mouse positions are whole pixels.
    const double from = tk::pixelsToTwips(tk::twipsToPixels(designed - pressX));
    const double to = tk::pixelsToTwips(tk::twipsToPixels(toX));
    enterEditMode(win);
    QVERIFY(pressInEditMode(win, c->widget(), QPoint(5, 5), [&](GenEdit& editor) {
        // Height 150 stays clear of the top and bottom zones of both controls, so just the
        // horizontal zone decides.
        dragOverlay(editor, {from, 150}, {to, 150});
        QTest::keyClick(editor.EditOverlay->widget(), Qt::Key_Tab);
    }));
    // When the right edge is grabbed it goes to the pointer, not by the distance dragged: from
    // 1395 to 900 the width becomes 900, not 1500 - 495 = 1005.
    QCOMPARE(c->width(), width < 0 ? designed : width);
    // The moved label ends at 300 + 900 - 1395 = -195 in its frame. That is allowed, as it still
    // stands at 600 - 195 = 405 on the window.
    QCOMPARE(c->left(), moves ? left + to - from : left);
}

void TestEditMode::pointerShowsGrabZone_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("pointer"); // 9 left-right, 7 up-down, 0 the default
    // The button is 1500 x 495 twips, the label 1500 x 300.
    QTest::newRow("button, 105 from the right") << "InsideButton" << 1395.0 << 240.0 << 9;
    QTest::newRow("label, 105 from the right") << "FrameLabel" << 1395.0 << 150.0 << 0;
    QTest::newRow("label, 45 from the right") << "FrameLabel" << 1455.0 << 150.0 << 9;
    QTest::newRow("button, 105 from the bottom") << "InsideButton" << 600.0 << 390.0 << 7;
    QTest::newRow("left edge") << "InsideButton" << 45.0 << 240.0 << 9;
    QTest::newRow("top edge") << "InsideButton" << 600.0 << 45.0 << 7;
    // The point is 45 twips from the left and 300 - 255 = 45 from the bottom, so both zones match
    // and the order of the tests decides.
    QTest::newRow("bottom edge before left edge") << "FrameLabel" << 45.0 << 255.0 << 7;
    QTest::newRow("inside") << "InsideButton" << 600.0 << 240.0 << 0;
}

void TestEditMode::pointerShowsGrabZone()
{
    QFETCH(QString, control);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, pointer);
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    tk::Control* c = win.control(FindControlIndex(win, control));
    enterEditMode(win);
    // Not one of the expected pointers, so a callback that did not run cannot pass for a right
    // answer.
    int shown = -1;
    QVERIFY(pressInEditMode(win, c->widget(), QPoint(5, 5), [&](GenEdit& editor) {
        auto [w, p] = overlayAt(editor, x, y);
        // A move without a button held is a hover, not a drag. sendEvent delivers it before it
        // returns, so the pointer can be read on the next line.
        QMouseEvent hover(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &hover);
        shown = editor.mousePointer();
        QTest::keyClick(editor.widget(), Qt::Key_Escape);
    }));
    QCOMPARE(shown, pointer);
}

void TestEditMode::refusedMoveOnOneAxisKeepsTheOther()
{
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    enterEditMode(win);
    bool accepted = true;
    QVERIFY(pressInEditMode(win, win.EdgeLabel->widget(), QPoint(5, 5), [&](GenEdit& editor) {
        dragOverlay(editor, {600, 150}, {450, 300}); // left past the client edge, and down
        // After the drag the overlay still stands at the left edge, so even one more pixel, 15
        // twips, must be refused and reported as false.
        accepted = editor.MoveOverlay(-15, 0);
        QTest::keyClick(editor.EditOverlay->widget(), Qt::Key_Tab);
    }));
    QVERIFY(!accepted);
    QCOMPARE(win.EdgeLabel->left(), 0.0);
    // The drag asked for 150 left and 150 down. Refusing the whole move would lose the part that
    // was allowed.
    QCOMPARE(win.EdgeLabel->top(), 4500.0 + 150);
}

void TestEditMode::twoLineCaptionAfterEnterAndTab()
{
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    enterEditMode(win);
    QVERIFY(pressInEditMode(win, win.InsideButton->widget(), QPoint(5, 5), [&](GenEdit& editor) {
        QWidget* typing = editor.EditOverlay->widget();
        // A button's caption is edited in EditText[3], a left-aligned label's in EditText[0].
        // Return must add a line here, not close the editor.
        QCOMPARE(editor.EditOverlay, editor.EditText[3]);
        QTest::keyClick(typing, Qt::Key_Return);
        QTest::keyClicks(typing, QStringLiteral("now"));
        QTest::keyClick(typing, Qt::Key_Tab);
    }));
    QCOMPARE(win.InsideButton->caption(), QStringLiteral("Save\nnow"));
}

void TestEditMode::editorCaptionIsStoredInTheLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("otherColumn");
    QTest::addColumn<bool>("typeCaption");
    QTest::newRow("English, caption typed") << "C.UTF-8"
                                            << "CapEnglish"
                                            << "CapDanish" << true;
    QTest::newRow("English, only moved") << "C.UTF-8"
                                         << "CapEnglish"
                                         << "CapDanish" << false;
    QTest::newRow("Danish, caption typed") << "da_DK.UTF-8"
                                           << "CapDanish"
                                           << "CapEnglish" << true;
    QTest::newRow("Danish, only moved") << "da_DK.UTF-8"
                                        << "CapDanish"
                                        << "CapEnglish" << false;
}

void TestEditMode::editorCaptionIsStoredInTheLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, column);
    QFETCH(QString, otherColumn);
    QFETCH(bool, typeCaption);
    Setup setup(locale);
    QVERIFY(setup.ok);
    // A column name cannot be bound as a value, so it is put into the statement, and the alias v
    // lets one name read whichever column was chosen. A missing row or a null cell gives an
    // invalid QVariant.
    auto stored = [](const QString& col) {
        auto rs = LocalDb->openQuery(
            QStringLiteral("SELECT %1 AS v FROM \"EditWin\" WHERE \"Name\" = 'InsideButton'").arg(col));
        return rs && rs->moveFirst() ? rs->value(QStringLiteral("v")).value_or(QVariant()) : QVariant();
    };
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    // Read once the window is up, because loading is what makes the table.
    const QVariant before = stored(column);
    const QVariant other = stored(otherColumn);
    // A caption the program set while running is offered in the editor like any other.
    win.InsideButton->setCaption(QStringLiteral("Busy"));
    const double left = win.InsideButton->left();
    enterEditMode(win);
    QVERIFY(pressInEditMode(win, win.InsideButton->widget(), QPoint(5, 5), [&](GenEdit& editor) {
        QWidget* typing = editor.EditOverlay->widget();
        if (typeCaption)
            QTest::keyClicks(typing, QStringLiteral(" now"));
        QVERIFY(editor.MoveOverlay(120, 0));
        QTest::keyClick(typing, Qt::Key_Tab);
    }));
    QCOMPARE(win.InsideButton->left(), left + 120);
    // Unloading saves the window, so the cells are compared after it.
    QVERIFY(win.unload());
    QCOMPARE(stored(QStringLiteral("Left")).toDouble(), left + 120);
    // With only a move, the caption "Busy" that the program set must not reach the table; the cell
    // keeps its earlier value. Once the user types, the whole text "Busy now" is stored.
    QCOMPARE(stored(column), typeCaption ? QVariant(QStringLiteral("Busy now")) : before);
    QCOMPARE(stored(otherColumn), other);
}

void TestEditMode::escDropsChangeAndEndsEditMode()
{
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    const quint32 colour = win.backColor();
    enterEditMode(win);
    QVERIFY(pressInEditMode(win, win.FrameLabel->widget(), QPoint(5, 5), [&](GenEdit& editor) {
        QCOMPARE(editor.EditOverlay, editor.EditText[0]); // a left-aligned label
        QTest::keyClicks(editor.EditOverlay->widget(), QStringLiteral(" changed"));
        dragOverlay(editor, {300, 150}, {600, 150});
        // Both a typed caption and a move are pending at this point, and Esc has to drop the two
        // together.
        QTest::keyClick(editor.EditOverlay->widget(), Qt::Key_Escape);
    }));
    QCOMPARE(win.FrameLabel->caption(), QStringLiteral("In the frame"));
    QCOMPARE(win.FrameLabel->left(), 300.0);
    QVERIFY(win.FrameLabel->visible());
    QVERIFY(!EditMode);
    QCOMPARE(win.backColor(), colour);
    QVERIFY(!QWidget::mouseGrabber());
}

void TestEditMode::textBoxShowsTextButTakesOnlyPlace()
{
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    enterEditMode(win);
    QString shown;
    QVERIFY(pressInEditMode(win, win.NameText->widget(), QPoint(5, 5), [&](GenEdit& editor) {
        // A text box's text is data, not part of the layout, so it is shown in a label that takes
        // no typing.
        QCOMPARE(editor.EditOverlay, editor.EditLabel);
        shown = editor.EditLabel->caption();
        QTest::keyClicks(editor.widget(), QStringLiteral("xyz"));
        // The drag is vertical and starts 150 twips down in a box 315 high, so it moves the box by
        // 150 instead of sizing it.
        dragOverlay(editor, {300, 150}, {300, 300});
        QTest::keyClick(editor.widget(), Qt::Key_Tab);
    }));
    QCOMPARE(shown, QStringLiteral("typed"));
    QCOMPARE(win.NameText->text(), QStringLiteral("typed"));
    QCOMPARE(win.NameText->top(), 1100.0 + 150);
}

void TestEditMode::lineShowsAsStripAndKeepsItsEnds()
{
    Setup setup;
    QVERIFY(setup.ok);
    EditWin win(setup.dir.session);
    QVERIFY(showWindow(win));
    enterEditMode(win);
    QRectF strip;
    tk::Control* chosen = nullptr;
    QWidget* target = win.widget()->childAt(px(2000, 5205));
    if (!target)
        target = win.widget();
    QVERIFY(pressInEditMode(win, target, target->mapFrom(win.widget(), px(2000, 5205)), [&](GenEdit& editor) {
        chosen = editor.EditControl;
        strip = editor.editorRect();
        dragOverlay(editor, {1500, 20}, {1650, 20});
        QTest::keyClick(editor.widget(), Qt::Key_Tab);
    }));
    QCOMPARE(chosen, win.Rule);
    QCOMPARE(strip.width(), 3000.0);
    // A level line has no height of its own, so the editor gives it a strip of 40 twips to be seen
    // and grabbed.
    QCOMPARE(strip.height(), 40.0);
    // The strip was dragged 150 twips to the right and accepted with Tab, yet the ends must stay:
    // the editor does not write a place back to a line.
    QCOMPARE(win.Rule->x1(), 1000.0);
    QCOMPARE(win.Rule->x2(), 4000.0);
}

// Supplies main with a QApplication and runs the class. The moc file is included after it because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestEditMode)
#include "test_editmode.moc"
