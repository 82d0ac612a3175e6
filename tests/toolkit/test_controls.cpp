/*
 * Checks how the toolkit's controls behave when code sets them and when a user's mouse and keys
 * act on them. Apart from the colour and font checks, a test makes its own ToolkitForm, drives its
 * controls, then compares their values, the number of onClick and onChange calls and the Qt
 * widgets underneath. Two tests are table driven: the function ending in _data fills the rows and
 * its namesake runs once for each. The tests share only m_dir, which is renewed around each run,
 * so none relies on another's result. Where input is simulated the form is shown first, and for
 * keys it must also be the active window.
 */
#include "testenv.h"
#include "toolkitform.h"

#include "toolkit/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(QVariant)

/** The kinds of controls: properties by name, option groups, lists, combo boxes and the text grid. */
class TestToolkitControls : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can build it and cleanup() can destroy it around a single
    // run, rather than once for the whole test object.
    std::unique_ptr<TestProgramDir> m_dir;

private slots:
    // Qt Test calls this before each test function and before each row of a table-driven one, so a
    // row gets a new TestProgramDir too.
    void init() { m_dir = std::make_unique<TestProgramDir>(); }
    // Runs after a failed test as well, because a failing QVERIFY or QCOMPARE only returns from
    // the test function.
    void cleanup() { m_dir.reset(); }

    // A row writes value to a property and reads it back. The sub column is the index for
    // properties that need one, such as a grid column, and -1 for the others. For a refused write,
    // readBack is what the property held before, so the row also proves that a bad value changes
    // nothing.
    void propertiesByName_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("sub");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("readBack");

        // An invalid QVariant with two uses: in the value column it is a null being written, in
        // the readBack column it says that the control has no such property to read.
        const QVariant none;
        // Positions given as text are converted: "1215" goes in and the number 1215.0 comes out.
        QTest::newRow("Left as text") << "Text1"
                                      << "Left" << -1 << QVariant("1215") << true << QVariant(1215.0);
        QTest::newRow("Left as number") << "Text1"
                                        << "Left" << -1 << QVariant(300) << true << QVariant(300.0);
        // Text1 stands at 120 on a new form, so reading 120.0 here and in the null row shows that
        // the refused write left the position alone.
        QTest::newRow("Left not a number") << "Text1"
                                           << "Left" << -1 << QVariant("abc") << false << QVariant(120.0);
        QTest::newRow("Left null") << "Text1"
                                   << "Left" << -1 << none << false << QVariant(120.0);
        QTest::newRow("Width negative") << "Text1"
                                        << "Width" << -1 << QVariant(-5) << false << QVariant(1815.0);
        QTest::newRow("name without case") << "Text1"
                                           << "left" << -1 << QVariant(60) << true << QVariant(60.0);
        QTest::newRow("Text of a text box") << "Text1"
                                            << "Text" << -1 << QVariant("15") << true << QVariant("15");
        QTest::newRow("number as text") << "Text1"
                                        << "Text" << -1 << QVariant(15) << true << QVariant("15");
        // A text box has no Caption at all: the write is refused and the read gives an invalid
        // value, unlike a refused value for a property that exists.
        QTest::newRow("Caption of a text box") << "Text1"
                                               << "Caption" << -1 << QVariant("x") << false << none;
        QTest::newRow("Tag") << "Text1"
                             << "Tag" << -1 << QVariant("note") << true << QVariant("note");
        // The null is refused, yet Tag still reads as an empty text and not as an invalid value,
        // since the property itself exists.
        QTest::newRow("Tag null") << "Text1"
                                  << "Tag" << -1 << none << false << QVariant("");
        QTest::newRow("ToolTipText") << "Command1"
                                     << "ToolTipText" << -1 << QVariant("Tip") << true << QVariant("Tip");
        QTest::newRow("ToolTipText of a line") << "Line1"
                                               << "ToolTipText" << -1 << QVariant("Tip") << false << none;
        // A line is placed by its end points, so Left is refused while X2 in the next row is
        // taken.
        QTest::newRow("Left of a line") << "Line1"
                                        << "Left" << -1 << QVariant(10) << false << none;
        QTest::newRow("X2 of a line") << "Line1"
                                      << "X2" << -1 << QVariant("4000") << true << QVariant(4000.0);
        QTest::newRow("BorderColor") << "Line1"
                                     << "BorderColor" << -1 << QVariant(255) << true << QVariant(255u);
        // A timer has no place on the form: Width and Visible can be neither set nor read, while
        // its own Interval can.
        QTest::newRow("Width of a timer") << "Timer1"
                                          << "Width" << -1 << QVariant(100) << false << none;
        QTest::newRow("Visible of a timer") << "Timer1"
                                            << "Visible" << -1 << QVariant(true) << false << none;
        QTest::newRow("Interval") << "Timer1"
                                  << "Interval" << -1 << QVariant("250") << true << QVariant(250);
        QTest::newRow("Interval negative") << "Timer1"
                                           << "Interval" << -1 << QVariant(-1) << false << QVariant(0);
        QTest::newRow("Visible False") << "Command1"
                                       << "Visible" << -1 << QVariant("False") << true << QVariant(false);
        // -1 is the number Visual Basic uses for True, so it has to be accepted as well as the
        // words and bool values.
        QTest::newRow("Visible -1") << "Command1"
                                    << "Visible" << -1 << QVariant(-1) << true << QVariant(true);
        QTest::newRow("Visible nonsense") << "Command1"
                                          << "Visible" << -1 << QVariant("maybe") << false << QVariant(true);
        QTest::newRow("Enabled 0") << "Check1"
                                   << "Enabled" << -1 << QVariant(0) << true << QVariant(false);
        QTest::newRow("check Value 1") << "Check1"
                                       << "Value" << -1 << QVariant("1") << true << QVariant(1);
        QTest::newRow("check Value 2") << "Check1"
                                       << "Value" << -1 << QVariant(2) << true << QVariant(2);
        // A check box takes 0, 1 and 2 (greyed). 3 is the first number above that range, and the
        // box stays at 0.
        QTest::newRow("check Value 3") << "Check1"
                                       << "Value" << -1 << QVariant(3) << false << QVariant(0);
        QTest::newRow("option Value True") << "Options"
                                           << "Value" << -1 << QVariant("True") << true << QVariant(true);
        QTest::newRow("option Value -1") << "Options"
                                         << "Value" << -1 << QVariant(-1) << true << QVariant(true);
        QTest::newRow("option Value bool") << "Options"
                                           << "Value" << -1 << QVariant(true) << true << QVariant(true);
        // Only recognised forms of true and false are taken; "yes" is refused and the option stays
        // cleared.
        QTest::newRow("option Value odd") << "Options"
                                          << "Value" << -1 << QVariant("yes") << false << QVariant(false);
        QTest::newRow("Caption of a label") << "Label1"
                                            << "Caption" << -1 << QVariant("Hi") << true << QVariant("Hi");
        QTest::newRow("Alignment") << "Label1"
                                   << "Alignment" << -1 << QVariant(1) << true << QVariant(1);
        QTest::newRow("Alignment out of range") << "Label1"
                                                << "Alignment" << -1 << QVariant(7) << false << QVariant(0);
        // Colours may come as Visual Basic hex text, with &H before and & after the digits. The
        // value is in blue-green-red order, so 0xFF0000 is pure blue.
        QTest::newRow("BackColor hex text")
            << "Label1"
            << "BackColor" << -1 << QVariant("&H00FF0000&") << true << QVariant(0xFF0000u);
        // The refused text leaves the default, which has its high bit set: that marks a system
        // colour taken from the palette rather than a fixed blue-green-red value.
        QTest::newRow("default BackColor")
            << "Text1"
            << "BackColor" << -1 << QVariant("x") << false << QVariant(0x80000005u);
        QTest::newRow("FontSize") << "Frames"
                                  << "FontSize" << -1 << QVariant("12") << true << QVariant(12.0);
        QTest::newRow("FontBold") << "Command1"
                                  << "FontBold" << -1 << QVariant(true) << true << QVariant(true);
        QTest::newRow("FontName") << "Label1"
                                  << "FontName" << -1 << QVariant("MS Sans Serif") << true
                                  << QVariant("MS Sans Serif");
        QTest::newRow("Caption of a frame") << "Frames"
                                            << "Caption" << -1 << QVariant("G") << true << QVariant("G");
        QTest::newRow("combo Text") << "Combo1"
                                    << "Text" << -1 << QVariant("typed") << true << QVariant("typed");
        QTest::newRow("combo Caption") << "Combo1"
                                       << "Caption" << -1 << QVariant("x") << false << none;
        // The combo box of a new form has no entries, so 5 is out of range and the index stays at
        // -1, meaning none selected.
        QTest::newRow("combo ListIndex out") << "Combo1"
                                             << "ListIndex" << -1 << QVariant(5) << false << QVariant(-1);
        // Here sub names the column: the width of column 1 is written and read. The next row uses
        // column 9, which does not exist, so both the write and the read fail.
        QTest::newRow("ColWidth") << "Grid1"
                                  << "ColWidth" << 1 << QVariant("600") << true << QVariant(600.0);
        QTest::newRow("ColWidth of no column") << "Grid1"
                                               << "ColWidth" << 9 << QVariant(600) << false << none;
        QTest::newRow("FormatString")
            << "Grid1"
            << "FormatString" << -1 << QVariant("<A|^B") << true << QVariant("<A|^B");
        QTest::newRow("Rows") << "Grid1"
                              << "Rows" << -1 << QVariant("5") << true << QVariant(5);
        // The row is refused rather than moved to the nearest valid one: the current row stays 1.
        QTest::newRow("Row out of range") << "Grid1"
                                          << "Row" << -1 << QVariant(9) << false << QVariant(1);
        QTest::newRow("grid Caption") << "Grid1"
                                      << "Caption" << -1 << QVariant("x") << false << none;
        QTest::newRow("DBGrid Row 0") << "DBGrid1"
                                      << "Row" << -1 << QVariant(0) << true << QVariant(0);
        QTest::newRow("DBGrid RowHeight") << "DBGrid1"
                                          << "RowHeight" << -1 << QVariant("240") << true << QVariant(240.0);
        QTest::newRow("DBGrid caption of no column")
            << "DBGrid1"
            << "ColumnCaption" << 3 << QVariant("x") << false << none;
        QTest::newRow("Data RecordSource")
            << "Data1"
            << "RecordSource" << -1 << QVariant("OneWeek") << true << QVariant("OneWeek");
        QTest::newRow("Data Caption") << "Data1"
                                      << "Caption" << -1 << QVariant("List") << true << QVariant("List");
        QTest::newRow("dialog FileName")
            << "Dialog1"
            << "FileName" << -1 << QVariant("Jobs.mdb") << true << QVariant("Jobs.mdb");
        QTest::newRow("dialog Visible") << "Dialog1"
                                        << "Visible" << -1 << QVariant(true) << false << none;
        QTest::newRow("dialog Flags") << "Dialog1"
                                      << "Flags" << -1 << QVariant(0x1004) << true << QVariant(0x1004);
        // Reading works but writing does not, so the read must still give the control's own name.
        QTest::newRow("Name is read only") << "Text1"
                                           << "Name" << -1 << QVariant("Other") << false << QVariant("Text1");
        QTest::newRow("unknown property") << "Text1"
                                          << "Bogus" << -1 << QVariant(1) << false << none;
    }

    // Each row gets a new form, so a value written by one row cannot hide a fault in the next, and
    // the starting values named in the table hold.
    void propertiesByName()
    {
        QFETCH(QString, control);
        QFETCH(QString, property);
        QFETCH(int, sub);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QVariant, readBack);
        ToolkitForm f;
        tk::Control* c = f.find(control);
        QVERIFY(c);
        // The result of setProp is compared with the expected answer in both directions: a bad
        // value that is taken fails the row just as a good one that is refused.
        QCOMPARE(c->setProp(property, value, sub), accepted);
        const QVariant read = c->prop(property, sub);
        // Validity is compared first, so a property that can unexpectedly be read, or not be read,
        // fails here; the values are compared only when there is one to expect.
        QCOMPARE(read.isValid(), readBack.isValid());
        if (readBack.isValid())
            QCOMPARE(read, readBack);
    }

    // The four options form two groups, 0 and 1 outside the frame and 2 and 3 inside it. Selecting
    // one clears only the others with the same container.
    void optionGroupsFollowTheirContainers()
    {
        ToolkitForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(f.widget()));
        QVector<int> clicks(4, 0);
        // The index is captured by value because the handlers outlive the loop variable; the
        // counters are captured by reference so that the test sees them change.
        for (int i = 0; i < 4; ++i)
            f.Options[i]->onClick = [&clicks, i] { ++clicks[i]; };
        // Writes the state of all four options as one text, so "0110" means that 1 and 2 are
        // selected. One comparison then shows both the option that changed and those that must
        // not.
        auto values = [&] {
            QString s;
            for (auto* o : f.Options)
                s += o->value() ? QLatin1Char('1') : QLatin1Char('0');
            return s;
        };
        f.Options[0]->setValue(true);
        f.Options[2]->setValue(true);
        QCOMPARE(values(), QStringLiteral("1010"));
        // Selecting option 1 clears option 0 but leaves option 2, which is in the other group.
        f.Options[1]->setValue(true);
        QCOMPARE(values(), QStringLiteral("0110"));
        // Option 0 was selected once and then cleared by its neighbour; its count is still 1, so
        // being cleared raises no Click.
        QCOMPARE(clicks, (QVector<int>{1, 1, 1, 0}));
        // Setting a selected option again raises nothing; code can clear every option of a group.
        f.Options[1]->setValue(true);
        QCOMPARE(clicks[1], 1);
        f.Options[1]->setValue(false);
        QCOMPARE(values(), QStringLiteral("0010"));
        // A user's click selects and clears the others; a click on the selected one keeps it.
        QTest::mouseClick(f.Options[3]->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
        QCOMPARE(values(), QStringLiteral("0001"));
        QCOMPARE(clicks[3], 1);
        // This differs from code: setting a selected option again raised nothing, but the user's
        // second click counts, taking clicks[3] from 1 to 2 with the values unchanged.
        QTest::mouseClick(f.Options[3]->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
        QCOMPARE(values(), QStringLiteral("0001"));
        QCOMPARE(clicks[3], 2);
        // Moving an option into the frame makes it one of the frame's group.
        QVERIFY(f.Options[0]->setContainer(f.Frames0));
        // Option 0 now clears option 3 across the old border between the groups, giving "1000".
        // Had it kept its old group, the result would be "1001".
        f.Options[0]->setValue(true);
        QCOMPARE(values(), QStringLiteral("1000"));
    }

    void checkBoxClicksWhenItsValueChanges()
    {
        ToolkitForm f;
        int clicks = 0;
        f.Check1->onClick = [&] { ++clicks; };
        f.Check1->setValue(1);
        // Setting the value it already has must not raise Click, so the count stays at 1.
        f.Check1->setValue(1);
        QCOMPARE(clicks, 1);
        f.Check1->setValue(2);
        QCOMPARE(f.Check1->value(), 2);
        f.show();
        QTest::mouseClick(f.Check1->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
        QCOMPARE(f.Check1->value(), 0); // a greyed box is cleared by a click
        QTest::mouseClick(f.Check1->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
        QCOMPARE(f.Check1->value(), 1);
        // The four are the real changes: 0 to 1 and 1 to 2 in code, then 2 to 0 and 0 to 1 by the
        // mouse.
        QCOMPARE(clicks, 4);
    }

    void textBoxChangesAndLines()
    {
        ToolkitForm f;
        int changes = 0;
        f.Text1->onChange = [&] { ++changes; };
        f.Text1->setText(QStringLiteral("abc"));
        QCOMPARE(changes, 1);
        f.show();
        // Keyboard focus belongs to the active window, so being merely visible is not enough
        // before setFocus() and typing.
        QVERIFY(QTest::qWaitForWindowActive(f.widget()));
        f.Text1->setFocus();
        // A text set in code shows from its start, where typing goes.
        QTest::keyClicks(f.Text1->widget(), QStringLiteral("de"));
        // One change for the text set in code and one for each typed letter, 1 + 2.
        QCOMPARE(changes, 3);
        QCOMPARE(f.Text1->text(), QStringLiteral("deabc"));
        f.Text1->setText(QStringLiteral("abc"));
        // Setting the text put the caret back at the start, so End is needed for the letters to
        // land behind "abc".
        QTest::keyClick(f.Text1->widget(), Qt::Key_End);
        QTest::keyClicks(f.Text1->widget(), QStringLiteral("de"));
        QCOMPARE(f.Text1->text(), QStringLiteral("abcde"));
        // After the switch the control has a multi-line editor. The text, the position and the way
        // back from widget to control must all carry over, which the next lines check.
        f.Text1->setMultiLine(true);
        QVERIFY(f.Text1->textEdit());
        QCOMPARE(f.Text1->text(), QStringLiteral("abcde"));
        QCOMPARE(f.Text1->left(), 120.0);
        QCOMPARE(tk::Control::ofWidget(f.Text1->widget()), f.Text1);
        f.Text1->setText(QStringLiteral("one\r\ntwo"));
        // The editor holds plain line feeds while the control's text uses carriage return and line
        // feed, so the text is converted on the way in and again on the way out.
        QCOMPARE(f.Text1->textEdit()->toPlainText(), QStringLiteral("one\ntwo"));
        QCOMPARE(f.Text1->text(), QStringLiteral("one\r\ntwo"));
        // The sum leaves no room for a change raised by setMultiLine(): switching the editor does
        // not count as changing the text.
        QCOMPARE(changes, 7); // abc, d, e, abc, d, e, the two lines
        f.Text1->setLocked(true);
        QVERIFY(f.Text1->textEdit()->isReadOnly());
    }

    void comboBoxSortsSelectsAndTypes()
    {
        ToolkitForm f;
        int clicks = 0, changes = 0;
        f.Combo1->onClick = [&] { ++clicks; };
        f.Combo1->onChange = [&] { ++changes; };
        f.Combo1->setSorted(true);
        f.Combo1->setText(QStringLiteral("start"));
        // Setting the text above may raise Change; from here only what the added entries and later
        // steps raise is counted.
        changes = 0;
        for (const char* item : {"b : Beta", "A : Alpha", "c : Gamma", "a : alpha"})
            f.Combo1->addItem(QString::fromLatin1(item));
        QCOMPARE(f.Combo1->listCount(), 4);
        QStringList order;
        for (int i = 0; i < f.Combo1->listCount(); ++i)
            order << f.Combo1->list(i);
        // Sorting ignores case, otherwise "a : alpha" would come after "b : Beta" or all capitals
        // would come first. The two alpha entries are equal in that order and stay as they were
        // added.
        QCOMPARE(order, (QStringList{"A : Alpha", "a : alpha", "b : Beta", "c : Gamma"}));
        // Adding entries leaves the text and the selection alone.
        QCOMPARE(f.Combo1->text(), QStringLiteral("start"));
        QCOMPARE(f.Combo1->listIndex(), -1);
        QCOMPARE(clicks, 0);
        QCOMPARE(changes, 0);
        // Selecting in code raises Click.
        f.Combo1->setListIndex(2);
        QCOMPARE(clicks, 1);
        QCOMPARE(f.Combo1->text(), QStringLiteral("b : Beta"));
        // The property path takes the index as text and must raise Click just as setListIndex()
        // does.
        QVERIFY(f.Combo1->setProp(QStringLiteral("ListIndex"), QStringLiteral("0")));
        QCOMPARE(clicks, 2);
        QCOMPARE(f.Combo1->prop(QStringLiteral("ListIndex")).toInt(), 0);
        // Typing changes the text, raises Change and selects no entry.
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(f.widget()));
        f.Combo1->setFocus();
        auto* box = static_cast<QComboBox*>(f.Combo1->widget());
        // With the old text selected, the first key replaces it; otherwise the letters would be
        // added to "A : Alpha".
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("zz"));
        QCOMPARE(f.Combo1->text(), QStringLiteral("zz"));
        QCOMPARE(f.Combo1->listIndex(), -1);
        // One change for each typed letter. The count was 0 before the two selections in code, so
        // those raised Click but no Change.
        QCOMPARE(changes, 2);
        QCOMPARE(clicks, 2);
        // The user picking an entry raises Click.
        box->setCurrentIndex(3);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex(), so the
        // test emits it itself to stand for the user. The count rises by just one for both lines.
        emit box->activated(3);
        QCOMPARE(clicks, 3);
        QCOMPARE(f.Combo1->listIndex(), 3);
        // A text that is an entry selects it; another selects none.
        f.Combo1->setText(QStringLiteral("A : Alpha"));
        QCOMPARE(f.Combo1->listIndex(), 0);
        f.Combo1->setText(QStringLiteral("new"));
        QCOMPARE(f.Combo1->listIndex(), -1);
        // Still 3: an entry selected through its text raises no Click, unlike one selected by
        // index.
        QCOMPARE(clicks, 3);
        f.Combo1->clear();
        QCOMPARE(f.Combo1->listCount(), 0);
        QCOMPARE(f.Combo1->text(), QString());
    }

    void dropDownListKeepsToItsEntries()
    {
        ToolkitForm f;
        auto* list = f.add<tk::ComboBox>(QStringLiteral("Kinds"));
        QCOMPARE(list->typeName(), QStringLiteral("ComboBox"));
        // Built directly because the style is a constructor argument. It is declared after the
        // form and is therefore destroyed before it.
        tk::ComboBox fixed(&f, QStringLiteral("Fixed"), -1, tk::ComboStyle::DropDownList);
        fixed.addItem(QStringLiteral("one"));
        fixed.addItem(QStringLiteral("two"));
        // This style has no free text: a text that is no entry is refused, while "two" is taken
        // and selects index 1.
        QVERIFY(!fixed.setProp(QStringLiteral("Text"), QStringLiteral("three")));
        QVERIFY(fixed.setProp(QStringLiteral("Text"), QStringLiteral("two")));
        QCOMPARE(fixed.listIndex(), 1);
    }

    void listBoxTakesLargeListsAndClicks()
    {
        ToolkitForm f;
        int clicks = 0;
        f.List1->onClick = [&] { ++clicks; };
        QStringList many;
        many.reserve(100000);
        // The number is padded with zeros to six digits and fills both places, so 99999 gives
        // "099999 : Job 099999".
        for (int i = 0; i < 100000; ++i)
            many << QStringLiteral("%1 : Job %1").arg(i, 6, 10, QLatin1Char('0'));
        f.List1->setItems(many);
        QCOMPARE(f.List1->listCount(), 100000);
        QCOMPARE(f.List1->list(99999), QStringLiteral("099999 : Job 099999"));
        // With uniform sizes the view measures one entry and uses that for the rest; without it,
        // laying out 100000 entries would measure them one by one.
        QVERIFY(static_cast<QListView*>(f.List1->widget())->uniformItemSizes());
        // Filling the list selects nothing and raises no Click.
        QCOMPARE(clicks, 0);
        f.List1->setListIndex(500);
        QCOMPARE(clicks, 1);
        QCOMPARE(f.List1->text(), many.at(500));
        QCOMPARE(f.List1->prop(QStringLiteral("ListIndex")).toInt(), 500);
        // For the List property, sub is the index of the entry to read.
        QCOMPARE(f.List1->prop(QStringLiteral("List"), 7).toString(), many.at(7));
        f.List1->clear();
        QCOMPARE(f.List1->listCount(), 0);
        QCOMPARE(f.List1->listIndex(), -1);
        f.List1->setSorted(true);
        for (const char* item : {"b", "C", "a"})
            f.List1->addItem(QString::fromLatin1(item));
        QCOMPARE((QStringList{f.List1->list(0), f.List1->list(1), f.List1->list(2)}),
                 (QStringList{"a", "b", "C"}));
        // A click by the user.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(f.widget()));
        auto* view = static_cast<QListView*>(f.List1->widget());
        // visualRect() gives viewport coordinates, so the click below goes to the viewport and not
        // to the view.
        const QRect r = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QCOMPARE(f.List1->listIndex(), 1);
        // The count was 1 before clear() and the three addItem() calls, so only the mouse click
        // has been added.
        QCOMPARE(clicks, 2);
        // Clicking the chosen entry again is a click; focusing the list chooses nothing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QCOMPARE(clicks, 3);
        f.List1->setListIndex(-1);
        // The focus goes elsewhere first, so that the next line really moves it to the list and
        // would show a selection made on focus.
        f.Text1->setFocus();
        f.List1->setFocus();
        QApplication::processEvents();
        QCOMPARE(f.List1->listIndex(), -1);
        QCOMPARE(clicks, 3);
    }

    // On focus the list points at entry 0, which is where the keys start from. With picks on,
    // Down, Down, Space points at 1, then 2, then chooses it: one Click and ListIndex 2.
    void listBoxPicksOnEnter_data()
    {
        QTest::addColumn<bool>("picks");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("chosen"); // the list's ListIndex afterwards
        const int down = Qt::Key_Down;
        QTest::newRow("arrows only point") << true << QList<int>{down, down} << 0 << -1;
        QTest::newRow("Enter chooses") << true << QList<int>{down, int(Qt::Key_Return)} << 1 << 1;
        QTest::newRow("Space chooses") << true << QList<int>{down, down, int(Qt::Key_Space)} << 1 << 2;
        QTest::newRow("Enter on the chosen entry again")
            << true << QList<int>{down, int(Qt::Key_Return), int(Qt::Key_Return)} << 2 << 1;
        // Enter chooses entry 0; the arrow then moves only the pointer, so ListIndex stays 0 and
        // no second Click comes.
        QTest::newRow("arrows after a choice leave it")
            << true << QList<int>{int(Qt::Key_Return), down} << 1 << 0;
        // With picks off each arrow chooses at once: two keys give two Clicks and end on entry 2.
        QTest::newRow("without it the arrows choose") << false << QList<int>{down, down} << 2 << 2;
    }

    void listBoxPicksOnEnter()
    {
        QFETCH(bool, picks);
        QFETCH(QList<int>, keys);
        QFETCH(int, clicks);
        QFETCH(int, chosen);
        ToolkitForm f;
        int raised = 0;
        f.List1->onClick = [&] { ++raised; };
        f.List1->setItems({"a", "b", "c"});
        f.List1->setPicksOnEnter(picks);
        QCOMPARE(f.List1->picksOnEnter(), picks);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(f.widget()));
        auto* view = static_cast<QListView*>(f.List1->widget());
        // Focused, the list points at its first entry and chooses none.
        f.List1->setFocus();
        // The focus may arrive only after events are handled, so this waits for it; keys sent
        // earlier could start from no entry.
        QTRY_VERIFY(view->hasFocus());
        for (int key : keys)
            QTest::keyClick(view, Qt::Key(key));
        QCOMPARE(raised, clicks);
        QCOMPARE(f.List1->listIndex(), chosen);
        // A click on an entry chooses it in either way.
        const QRect r = view->visualRect(view->model()->index(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QCOMPARE(f.List1->listIndex(), 0);
        // Only a rise is asked for, since the rows start with different counts and in one of them
        // entry 0 is already the chosen one.
        QVERIFY(raised > clicks);
    }

    void buttonCaptionWrapsWhenTooWide()
    {
        ToolkitForm f;
        f.Command1->setFont(QStringLiteral("MS Sans Serif"), 12, true);
        f.Command1->setCaption(QStringLiteral("Klokk &OUT"));
        // In twips, at 15 to the pixel this makes 77 pixels, too narrow for the bold 12 point
        // caption on one line.
        f.Command1->setWidth(1155);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(f.widget()));
        auto* button = static_cast<QPushButton*>(f.Command1->widget());
        QCOMPARE(f.Command1->caption(), QStringLiteral("Klokk &OUT"));
        // Only the text shown by the Qt button gets the line break, in place of the blank;
        // caption() keeps what was set. The wider button below must therefore lose the break
        // again.
        QCOMPARE(button->text(), QStringLiteral("Klokk\n&OUT"));
        f.Command1->setWidth(6000);
        QCOMPARE(button->text(), QStringLiteral("Klokk &OUT"));
    }

    void flexGridFormatStringAndCells()
    {
        ToolkitForm f;
        tk::FlexGrid* g = f.Grid1;
        g->setFormatString(QStringLiteral("<User|^Hours|>Status and Messages          "));
        QCOMPARE(g->cols(), 3);
        QCOMPARE(g->textMatrix(0, 0), QStringLiteral("User"));
        QCOMPARE(g->textMatrix(0, 1), QStringLiteral("Hours"));
        QCOMPARE(g->textMatrix(0, 2), QStringLiteral("Status and Messages          "));
        // The first character of each header is its alignment and is not part of the text: < gives
        // 0 (left), ^ gives 2 (centre) and > gives 1 (right).
        QCOMPARE(g->colAlignment(0), 0);
        QCOMPARE(g->colAlignment(1), 2);
        QCOMPARE(g->colAlignment(2), 1);
        // Columns are as wide as their headers: blanks make a column wide.
        QVERIFY(g->colWidth(2) > g->colWidth(0));
        g->setColWidth(0, 1215);
        QCOMPARE(g->colWidth(0), 1215.0);
        // 1215 twips at 15 to the pixel are 81 pixels.
        QCOMPARE(g->table()->columnWidth(0), 81);
        // Row and Col choose the cell of Text and CellBackColor.
        g->setRows(3);
        g->setRow(2);
        g->setCol(1);
        g->setText(QStringLiteral("7.5"));
        QCOMPARE(g->textMatrix(2, 1), QStringLiteral("7.5"));
        // A cell needs two indices but prop() takes one, so cellSub() packs row and column into a
        // single sub.
        QCOMPARE(g->prop(QStringLiteral("TextMatrix"), tk::FlexGrid::cellSub(2, 1)).toString(),
                 QStringLiteral("7.5"));
        QCOMPARE(g->cellBackColor(), 0u);
        // In blue-green-red order this is full red and full green, so the Qt colour compared below
        // is yellow.
        g->setCellBackColor(0x0000FFFF);
        QCOMPARE(g->cellBackColor(), 0x0000FFFFu);
        QCOMPARE(g->table()->item(2, 1)->background().color(), QColor(255, 255, 0));
        // 0 means no colour of its own rather than black: the cell's brush is removed, so the
        // grid's normal background shows.
        g->setCellBackColor(0);
        QCOMPARE(g->cellBackColor(), 0u);
        QCOMPARE(g->table()->item(2, 1)->background().style(), Qt::NoBrush);
        // The header row is fixed: in the palette's button colours and not selectable.
        QVERIFY(!(g->table()->item(0, 0)->flags() & Qt::ItemIsSelectable));
        QCOMPARE(g->table()->item(0, 0)->background().color(), g->table()->palette().color(QPalette::Button));
        QCOMPARE(g->table()->item(0, 0)->foreground().color(),
                 g->table()->palette().color(QPalette::ButtonText));
        // Reading row 0 back gives the texts the saved format string is made of.
        g->setRow(0);
        QStringList header;
        for (int c = 0; c < g->cols(); ++c) {
            g->setCol(c);
            header << g->text();
        }
        // The alignment marks are not in the cells, so the joined text lacks the <, ^ and > of the
        // original format string, while the trailing blanks are kept.
        QCOMPARE(header.join(QLatin1Char('|')), QStringLiteral("User|Hours|Status and Messages          "));
        // A user's click sets Row and Col and raises Click.
        int clicks = 0;
        g->onClick = [&] { ++clicks; };
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(f.widget()));
        // The loop above left the current cell at row 0, column 2, so a click on (2, 1) has to
        // change both Row and Col.
        const QRect cell = g->table()->visualItemRect(g->table()->item(2, 1));
        QTest::mouseClick(g->table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(clicks, 1);
        QCOMPARE(g->row(), 2);
        QCOMPARE(g->col(), 1);
    }

    void colourForms()
    {
        QCOMPARE(tk::colorFromBgr(0x0000FFFF), QColor(255, 255, 0));
        QCOMPARE(tk::colorFromBgr(0x00008000), QColor(0, 128, 0));
        // Red goes into the lowest byte and blue into the highest: 0x12, 0x34, 0x56 become
        // 0x563412.
        QCOMPARE(tk::bgrFromColor(QColor(0x12, 0x34, 0x56)), 0x00563412u);
        // With the high bit set the low part selects a system colour, here the palette's button
        // colour, so the result follows the desktop's palette.
        QCOMPARE(tk::colorFromBgr(0x8000000F), QApplication::palette().color(QPalette::Button));
        const QFont font = tk::makeFont(QStringLiteral("MS Sans Serif"), 12, true);
        QCOMPARE(font.families().first(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(font.pointSizeF(), 12.0);
        QVERIFY(font.bold());
        // QFontInfo names the font really used, not the one asked for, so this fails on a machine
        // where DejaVu Sans is not installed.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    }
};

// Supplies main() with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestToolkitControls)
#include "test_controls.moc"
