/*
 * Checks how a form holds its controls, turns twips into pixels, loads, shows and unloads, and
 * hands on keys, mouse presses and focus. Most tests use ToolkitForm, whose events list collects
 * entries such as "Load" or "KeyDown 66 1" that are compared in order. "Resize" entries are taken
 * out first where they would disturb that comparison. A modal step is registered with whenModal
 * before showModal(), which blocks until the form is hidden or unloaded. Tests that type or follow
 * focus first wait for the window to become active.
 */
#include "testenv.h"
#include "toolkitform.h"

#include "toolkit/controlkinds.h"
#include "toolkit/keys.h"
#include "toolkit/simplecombo.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <typeinfo>

/** Makes the lowest member of an array "Made" on a form. */
using MemberMaker = std::function<tk::Control*(tk::Form&)>;
// Lets QTest keep the function in a data column and QFETCH take it out again.
Q_DECLARE_METATYPE(MemberMaker)

/** Forms: the collection of controls, places in twips, life, keys and mouse. */
class TestToolkitForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every data row as well, so each row of a
    // data-driven test starts with a new directory.
    void init() { m_dir = std::make_unique<TestProgramDir>(); }
    void cleanup() { m_dir.reset(); }

private:
    std::unique_ptr<TestProgramDir> m_dir;

private slots:

    void collectionKeepsCreationOrder()
    {
        ToolkitForm f;
        // An array puts its name in once for each member, and controls without a visible window,
        // such as Timer1 and Dialog1, take a place like the others.
        const QStringList expected = {"Text1",   "Label1",  "Command1", "Check1", "Frames",  "Options",
                                      "Options", "Options", "Options",  "Combo1", "List1",   "Line1",
                                      "Timer1",  "Grid1",   "DBGrid1",  "Data1",  "Dialog1", "Labels"};
        QStringList names;
        for (int i = 0; i < f.controlCount(); ++i)
            names << f.control(i)->name();
        QCOMPARE(names, expected);
        // One past the end and a negative position both give null, so callers may probe without
        // checking the count first.
        QCOMPARE(f.control(f.controlCount()), nullptr);
        QCOMPARE(f.control(-1), nullptr);
        // These are the toolkit's type names, not the C++ class names: tk::FlexGrid answers
        // "MSFlexGrid" and tk::DataWidget answers "Data".
        const QStringList types = {
            "TextBox",      "Label",        "CommandButton", "CheckBox", "Frame",        "OptionButton",
            "OptionButton", "OptionButton", "OptionButton",  "ComboBox", "ListBox",      "Line",
            "Timer",        "MSFlexGrid",   "DBGrid",        "Data",     "CommonDialog", "Label"};
        QStringList seen;
        for (int i = 0; i < f.controlCount(); ++i)
            seen << f.control(i)->typeName();
        QCOMPARE(seen, types);
    }

    void findByNameAndIndex()
    {
        ToolkitForm f;
        // Without an index the search gives the first member. With one it matches the member's own
        // index and not its position: 12 finds Options[3], while 3 finds nothing.
        QCOMPARE(f.find(QStringLiteral("Options")), f.Options[0]);
        QCOMPARE(f.find(QStringLiteral("Options"), 12), f.Options[3]);
        QCOMPARE(f.find(QStringLiteral("Options"), 3), nullptr);
        // Names are matched with their case.
        QCOMPARE(f.find(QStringLiteral("options")), nullptr);
        QCOMPARE(f.findAs<tk::TextBox>(QStringLiteral("Text1")), f.Text1);
        // The control exists but is a text box, so asking for a label gives null instead of a
        // wrong cast.
        QCOMPARE(f.findAs<tk::Label>(QStringLiteral("Text1")), nullptr);
        QCOMPARE(f.Options[3]->rowName(), QStringLiteral("Options(12)"));
        QCOMPARE(f.Text1->rowName(), QStringLiteral("Text1"));
        QVERIFY(!f.Text1->hasIndex());
        // A control outside an array answers with an invalid value, which cannot be mistaken for
        // index 0.
        QVERIFY(!f.Text1->prop(QStringLiteral("Index")).isValid());
        QCOMPARE(f.Options[1]->prop(QStringLiteral("Index")).toInt(), 2);
        QVERIFY(f.isArray(QStringLiteral("Options")));
        QVERIFY(!f.isArray(QStringLiteral("Text1")));
        QCOMPARE(f.Options[2]->container(), f.Frames0);
        // A null container means that the control sits directly on the form.
        QCOMPARE(f.Options[0]->container(), nullptr);
    }

    void loadArrayMemberCopiesTheFirstHidden()
    {
        ToolkitForm f;
        // The form has to be on screen, because Qt reports a child widget as visible only when its
        // parents are shown too.
        f.show();
        const int before = f.controlCount();
        tk::Control* made = f.loadArrayMember(QStringLiteral("Labels"), 5);
        QVERIFY(made);
        QCOMPARE(f.controlCount(), before + 1);
        // The new member goes to the end of the collection, so its position is the old count.
        QCOMPARE(f.control(before), made);
        QCOMPARE(made->typeName(), QStringLiteral("Label"));
        QCOMPARE(made->index(), 5);
        // The frame, the caption and the place come from member 0 of Labels; only the index and
        // the visibility differ.
        QCOMPARE(made->container(), f.Frames0);
        QCOMPARE(made->widget()->parentWidget(), f.Frames0->widget());
        QCOMPARE(made->prop(QStringLiteral("Caption")).toString(), QStringLiteral("First"));
        QCOMPARE(made->left(), 1500.0);
        QVERIFY(!made->visible());
        // Checked on the control and on its Qt widget, since the toolkit's flag and the real
        // window state have to agree.
        QVERIFY(!made->widget()->isVisible());
        made->setVisible(true);
        QVERIFY(made->widget()->isVisible());
        QCOMPARE(f.find(QStringLiteral("Labels"), 5), made);
        // An existing member, a plain control and an unknown name make nothing.
        QCOMPARE(f.loadArrayMember(QStringLiteral("Labels"), 0), nullptr);
        QCOMPARE(f.loadArrayMember(QStringLiteral("Text1"), 1), nullptr);
        QCOMPARE(f.loadArrayMember(QStringLiteral("Nothing"), 1), nullptr);
        QCOMPARE(f.controlCount(), before + 1);
        // Index 3 is free although the array has four members, because its indexes have gaps.
        // Options[2] lies inside Frames0, yet the copy lands on the form.
        auto* option = f.loadArrayMember(QStringLiteral("Options"), 3);
        QVERIFY(option);
        QCOMPARE(option->typeName(), QStringLiteral("OptionButton"));
        QCOMPARE(option->container(), nullptr); // like member 1, the lowest
    }

    void everyKindMakesArrayMembersOfItsOwn_data()
    {
        // The column holds a function rather than a control, because a control needs a form and
        // the form is only made when the row runs.
        QTest::addColumn<MemberMaker>("first");
        QTest::addColumn<QString>("typeName");
        // The type travels as an empty tag object, from which the lambda reads T. Wrapping the
        // result in MemberMaker gives every row the same column type, whatever control class it
        // adds.
        auto maker = [](auto tag) {
            using T = typename decltype(tag)::type;
            return MemberMaker([](tk::Form& f) { return f.add<T>(QStringLiteral("Made"), 0); });
        };
        QTest::newRow("TextBox") << maker(std::type_identity<tk::TextBox>()) << "TextBox";
        // Has the same type name as the row before; what it adds is the multi-line setting, which
        // the copy must take over.
        QTest::newRow("TextBox, multi-line") << MemberMaker([](tk::Form& f) {
            auto* t = f.add<tk::TextBox>(QStringLiteral("Made"), 0);
            t->setMultiLine(true);
            return t;
        }) << "TextBox";
        QTest::newRow("ComboBox") << maker(std::type_identity<tk::ComboBox>()) << "ComboBox";
        // The arguments after the index are the container, null for the form itself, and the style
        // as an int.
        QTest::newRow("ComboBox, drop-down list") << MemberMaker([](tk::Form& f) {
            return f.add<tk::ComboBox>(QStringLiteral("Made"), 0, nullptr, int(tk::ComboStyle::DropDownList));
        }) << "ComboBox";
        // A class of its own that still calls itself "ComboBox". The type name cannot tell it from
        // tk::ComboBox, so the test also compares the C++ types.
        QTest::newRow("ComboBox, simple") << maker(std::type_identity<tk::SimpleCombo>()) << "ComboBox";
        QTest::newRow("Label") << maker(std::type_identity<tk::Label>()) << "Label";
        QTest::newRow("CommandButton") << maker(std::type_identity<tk::CommandButton>()) << "CommandButton";
        QTest::newRow("CheckBox") << maker(std::type_identity<tk::CheckBox>()) << "CheckBox";
        QTest::newRow("OptionButton") << maker(std::type_identity<tk::OptionButton>()) << "OptionButton";
        QTest::newRow("ListBox") << maker(std::type_identity<tk::ListBox>()) << "ListBox";
        QTest::newRow("Frame") << maker(std::type_identity<tk::Frame>()) << "Frame";
        QTest::newRow("Line") << maker(std::type_identity<tk::Line>()) << "Line";
        QTest::newRow("Timer") << maker(std::type_identity<tk::Timer>()) << "Timer";
        QTest::newRow("MSFlexGrid") << maker(std::type_identity<tk::FlexGrid>()) << "MSFlexGrid";
        QTest::newRow("DBGrid") << maker(std::type_identity<tk::DBGrid>()) << "DBGrid";
        QTest::newRow("Data") << maker(std::type_identity<tk::DataWidget>()) << "Data";
        QTest::newRow("CommonDialog") << maker(std::type_identity<tk::CommonDialog>()) << "CommonDialog";
    }

    void everyKindMakesArrayMembersOfItsOwn()
    {
        QFETCH(MemberMaker, first);
        QFETCH(QString, typeName);
        tk::Form f(QStringLiteral("Kinds"));
        tk::Control* lowest = first(f);
        QCOMPARE(lowest->typeName(), typeName);
        QVERIFY(tk::ControlKinds::typeNames().contains(typeName));
        // Compares addresses: looking a kind up by control and by name must lead to the same
        // entry, not to two equal ones.
        QCOMPARE(&tk::ControlKinds::of(*lowest), tk::ControlKinds::find(typeName));
        tk::Control* made = f.loadArrayMember(QStringLiteral("Made"), 4);
        QVERIFY(made);
        QCOMPARE(made->index(), 4);
        QCOMPARE(made->typeName(), typeName);
        // typeid on the dereferenced pointers gives the real classes, so a copy built as a plain
        // ComboBox from a SimpleCombo fails here.
        QCOMPARE(typeid(*made).name(), typeid(*lowest).name());
        // For the other kinds the cast gives null and the check is skipped. The static_cast on the
        // copy is valid because the line above has proved both objects to be of the same class.
        if (auto* text = dynamic_cast<tk::TextBox*>(lowest))
            QCOMPARE(static_cast<tk::TextBox*>(made)->multiLine(), text->multiLine());
        if (auto* combo = dynamic_cast<tk::ComboBox*>(lowest))
            QCOMPARE(static_cast<tk::ComboBox*>(made)->style(), combo->style());
    }

    void twipsGeometryRoundTrip()
    {
        ToolkitForm f;
        // A twip is 1/1440 inch, so 15 twips to the pixel is a screen of 96 dots per inch.
        QCOMPARE(tk::twipsPerPixel(), 15.0);
        // Numbers may arrive as text, as an int or as a double, and all three are accepted.
        QVERIFY(f.Text1->setProp(QStringLiteral("Left"), QStringLiteral("1215")));
        QVERIFY(f.Text1->setProp(QStringLiteral("Top"), 300));
        QVERIFY(f.Text1->setProp(QStringLiteral("Width"), 1500.0));
        QVERIFY(f.Text1->setProp(QStringLiteral("Height"), QStringLiteral("315")));
        QCOMPARE(f.Text1->prop(QStringLiteral("Left")).toDouble(), 1215.0);
        QCOMPARE(f.Text1->prop(QStringLiteral("Height")).toDouble(), 315.0);
        // Each value divided by 15: 1215 gives 81, 300 gives 20, 1500 gives 100 and 315 gives 21.
        QCOMPARE(f.Text1->widget()->geometry(), QRect(81, 20, 100, 21));
        // Inside a frame the place is the frame's.
        QCOMPARE(f.Options[2]->widget()->geometry().topLeft(), QPoint(8, 20));
        QVERIFY(f.Text1->setContainer(f.Frames0));
        QCOMPARE(f.Text1->widget()->parentWidget(), f.Frames0->widget());
        // The number stays the same in the new container, where it is now measured from the
        // frame's corner.
        QCOMPARE(f.Text1->left(), 1215.0);
        QVERIFY(f.Text1->setContainer(nullptr));
        // A control cannot contain itself, and a label cannot contain anything; both calls return
        // false.
        QVERIFY(!f.Frames0->setContainer(f.Frames0));
        QVERIFY(!f.Text1->setContainer(f.Label1));
        // 1000 / 15 is 66.67 and is rounded to 67, which is 1005 twips on the way back. Twips that
        // are not a multiple of 15 therefore change when they go through pixels.
        QCOMPARE(tk::twipsToPixels(1000), 67);
        QCOMPARE(tk::pixelsToTwips(67), 1005.0);
    }

    void formSizeIsOuterSize()
    {
        ToolkitForm f;
        // The order is left, top, width, height, all in twips.
        f.move(765, 1575, 13845, 4335);
        f.show();
        // The size of the window frame is not reliably known until the window is on screen, and
        // the outer size depends on it.
        QVERIFY(QTest::qWaitForWindowExposed(f.widget()));
        QCOMPARE(f.left(), 765.0);
        QCOMPARE(f.top(), 1575.0);
        QCOMPARE(f.width(), 13845.0);
        QCOMPARE(f.height(), 4335.0);
        // 13845 / 15 is 923 pixels, with the frame included.
        QCOMPARE(f.widget()->frameGeometry().width(), 923);
        // Equal is allowed, because a platform that draws no window frame has the same inner and
        // outer width.
        QVERIFY(f.scaleWidth() <= f.width());
        QVERIFY(f.setProp(QStringLiteral("Width"), QStringLiteral("6000")));
        QCOMPARE(f.prop(QStringLiteral("Width")).toDouble(), 6000.0);
        // Text that is not a number is refused with false.
        QVERIFY(!f.setProp(QStringLiteral("Width"), QStringLiteral("wide")));
        QVERIFY(f.setProp(QStringLiteral("Caption"), QStringLiteral("Klokk")));
        QCOMPARE(f.widget()->windowTitle(), QStringLiteral("Klokk"));
        QVERIFY(f.setProp(QStringLiteral("BackColor"), 0x008000));
        QCOMPARE(f.backColor(), 0x008000u);
        // The window shows the colour; its controls keep their own palette.
        QCOMPARE(f.widget()->grab().toImage().pixelColor(1, 1), QColor(0, 128, 0));
        QVERIFY(f.widget()->palette().color(QPalette::Window) != QColor(0, 128, 0));
        // A number that is no window state is refused as well, and reading a property the form
        // does not have gives an invalid value.
        QVERIFY(!f.setProp(QStringLiteral("WindowState"), 5));
        QVERIFY(!f.prop(QStringLiteral("Text")).isValid());
    }

    void loadRunsOnceAndShowActivates()
    {
        ToolkitForm f;
        QVERIFY(!f.isLoaded());
        f.load();
        // The second call adds no event, as the comparison below shows.
        f.load();
        QCOMPARE(f.events, QStringList{"Load"});
        f.show();
        QVERIFY(f.visible());
        // Resize entries depend on when the window system reports sizes, so they are dropped
        // before the order is compared.
        f.events.removeAll(QStringLiteral("Resize"));
        QCOMPARE(f.events, (QStringList{"Load", "Activate"}));
        f.hide();
        QVERIFY(!f.visible());
        QVERIFY(f.isLoaded());
        f.show();
        // Hiding leaves the form loaded, so the second show() activates it without loading it
        // again.
        QCOMPARE(f.events.count(QStringLiteral("Activate")), 2);
        QCOMPARE(f.events.count(QStringLiteral("Load")), 1);
    }

    void unloadCanBeCancelled()
    {
        ToolkitForm f;
        f.show();
        // A nonzero value makes the form's QueryUnload handler refuse, and unload() then returns
        // false with the form still loaded and visible.
        f.cancelUnload = 1;
        QVERIFY(!f.unload());
        QVERIFY(f.isLoaded());
        QVERIFY(f.visible());
        // The number is the reason: 1 for a call of unload() in code, 0 for closing the window.
        QCOMPARE(f.events.last(), QStringLiteral("QueryUnload 1"));
        // The close box asks the same question with its own reason, and is refused too.
        f.widget()->close();
        QVERIFY(f.visible());
        QCOMPARE(f.events.last(), QStringLiteral("QueryUnload 0"));
        f.cancelUnload = 0;
        f.events.clear();
        f.widget()->close();
        f.events.removeAll(QStringLiteral("Resize"));
        // The question comes before the unloading itself.
        QCOMPARE(f.events, (QStringList{"QueryUnload 0", "Unload"}));
        QVERIFY(!f.isLoaded());
        QVERIFY(!f.visible());
        // The form lives on and loads again.
        f.Text1->setText(QStringLiteral("kept"));
        f.show();
        QVERIFY(f.isLoaded());
        // The list was cleared before the close, so this one entry is the new Load. The text set
        // while the form was unloaded survives it.
        QCOMPARE(f.events.count(QStringLiteral("Load")), 1);
        QCOMPARE(f.Text1->text(), QStringLiteral("kept"));
    }

    void showModalReturnsWhenHidden()
    {
        ToolkitForm main;
        main.show();
        ToolkitForm dialog;
        QWidget* seen = nullptr;
        bool modalWhileUp = false;
        whenModal([&](QWidget* modal) {
            seen = modal;
            // Has to be read while the dialog is up, since isModal() is false again once
            // showModal() returns.
            modalWhileUp = dialog.isModal();
            dialog.hide();
        });
        dialog.showModal();
        QCOMPARE(seen, dialog.widget());
        QVERIFY(modalWhileUp);
        QVERIFY(!dialog.isModal());
        QVERIFY(!dialog.visible());
        // Hiding ends the modal showing but does not unload the dialog.
        QVERIFY(dialog.isLoaded());
        dialog.events.removeAll(QStringLiteral("Resize"));
        QCOMPARE(dialog.events, (QStringList{"Load", "Activate"}));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // Unloading ends the modal showing as well; showing it again activates it again.
        whenModal([&](QWidget*) { dialog.unload(); });
        dialog.showModal();
        QVERIFY(!dialog.isLoaded());
        QCOMPARE(dialog.events.count(QStringLiteral("Activate")), 2);
        QCOMPARE(dialog.events.count(QStringLiteral("Load")), 1);
        whenModal([&](QWidget*) { dialog.hide(); });
        dialog.showModal();
        QCOMPARE(dialog.events.count(QStringLiteral("Load")), 2);
    }

    void modalFromAButtonTwice()
    {
        ToolkitForm main;
        ToolkitForm dialog;
        main.Command1->onClick = [&] { dialog.showModal(); };
        dialog.Command1->onClick = [&] { dialog.hide(); };
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(main.widget()));
        // The second round shows that the first one left nothing behind that would stop the button
        // from opening the dialog again.
        for (int round = 1; round <= 2; ++round) {
            bool answered = false;
            whenModal([&](QWidget* modal) {
                // A failing QCOMPARE returns from the lambda only, and answered then stays false
                // for the check after the click.
                QCOMPARE(modal, dialog.widget());
                QTest::mouseClick(dialog.Command1->widget(), Qt::LeftButton);
                answered = true;
            });
            // The click handler runs showModal(), so this call does not return until the dialog
            // has been hidden.
            QTest::mouseClick(main.Command1->widget(), Qt::LeftButton);
            QVERIFY(answered);
            QVERIFY(!dialog.visible());
        }
        QCOMPARE(dialog.events.count(QStringLiteral("Activate")), 2);
        // Hidden by any means, the window is no longer modal; new window flags do not end it.
        whenModal([&](QWidget* modal) {
            // Qt hides a window when its flags change. The form has to bring it back without
            // taking that for the end of the modal showing.
            dialog.setControlBox(false);
            QVERIFY(dialog.isModal());
            QVERIFY(dialog.visible());
            // Hides the Qt widget directly, past the form's own hide(); showModal() has to notice
            // this too.
            modal->hide();
        });
        dialog.showModal();
        QVERIFY(!dialog.isModal());
    }

    void keyPreviewConsumesAndChangesKeys()
    {
        ToolkitForm f;
        f.setKeyPreview(true);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(f.widget()));
        f.Text1->setFocus();
        QVERIFY(f.Text1->hasFocus());
        QWidget* edit = f.Text1->widget();

        // The form sees the key before the control, with the virtual-key code and shift bits.
        QStringList order;
        // The code is passed by reference, so a handler can replace the key or cancel it. These
        // two only record the order.
        f.keyDown = [&](int& code, int) { order << QStringLiteral("form %1").arg(code); };
        f.Text1->onKeyDown = [&](int& code, int) { order << QStringLiteral("control %1").arg(code); };
        QTest::keyClick(edit, 'B', Qt::ShiftModifier);
        // The Shift key itself comes first, as on the keyboard.
        QCOMPARE(order, (QStringList{"form 16", "control 16", "form 66", "control 66"}));
        // 66 is the code of B, and the 1 after it is the bit for Shift.
        QCOMPARE(f.events.filter(QStringLiteral("KeyDown")).last(), QStringLiteral("KeyDown 66 1"));
        QCOMPARE(f.Text1->text(), QStringLiteral("B"));

        // Code 0 consumes the key: neither the control's handler nor the box sees it.
        order.clear();
        // Only the form's handler is replaced. The control's still writes to order, so an empty
        // list proves that it was never called.
        f.keyDown = [&](int& code, int) {
            if (code == 'X')
                code = 0;
        };
        QTest::keyClick(edit, Qt::Key_X);
        QCOMPARE(f.Text1->text(), QStringLiteral("B"));
        QVERIFY(order.isEmpty());

        // A consumed character: KeyPress sets 0.
        f.keyDown = nullptr;
        f.Text1->onKeyDown = nullptr;
        // KeyPress gets the character, so 'q' is in lower case here, whereas KeyDown above
        // compares with a capital 'X' although Shift is not held.
        f.keyPress = [](int& ascii) {
            if (ascii == 'q')
                ascii = 0;
        };
        QTest::keyClick(edit, Qt::Key_Q);
        QCOMPARE(f.Text1->text(), QStringLiteral("B"));

        // A changed character is typed instead: a into Æ.
        f.keyPress = [](int& ascii) {
            if (ascii == 'a')
                ascii = 198;
        };
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(f.Text1->text(), QStringLiteral("BÆ"));

        // A key code changed in the control's KeyDown to a letter's character code types that letter.
        f.keyPress = nullptr;
        // 222 is the code of the apostrophe key, and 216 is Ø in Latin-1.
        f.Text1->onKeyDown = [](int& code, int) {
            if (code == 222)
                code = 216;
        };
        QTest::keyClick(edit, Qt::Key_Apostrophe);
        QCOMPARE(f.Text1->text(), QStringLiteral("BÆØ"));
        f.Text1->onKeyDown = nullptr;

        // Enter turned into Tab moves the focus on instead of pressing anything.
        int clicks = 0;
        f.Command1->onClick = [&] { ++clicks; };
        f.Command1->setDefault(true);
        // The change applies only while Text1 is active, so Enter elsewhere keeps its meaning.
        f.keyDown = [&](int& code, int) {
            if (code == tk::Vk::Enter && f.activeControl() == f.Text1)
                code = tk::Vk::Tab;
        };
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!f.Text1->hasFocus());
        QCOMPARE(f.activeControl(), f.Command1);
        // The default button must not receive the original Enter as well as the focus.
        QCOMPARE(clicks, 0);

        // Without the change, Enter presses the default button.
        f.keyDown = nullptr;
        // The focus went to Command1 in the step before and is brought back, so that the Enter
        // really comes from the text box.
        f.Text1->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(clicks, 1);
    }

    void keysWithoutPreviewReachTheFormOnlyWithItsFocus()
    {
        ToolkitForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(f.widget()));
        f.Text1->setFocus();
        QTest::keyClick(f.Text1->widget(), Qt::Key_Z);
        QCOMPARE(f.Text1->text(), QStringLiteral("z"));
        // The filter matches any entry with "Key" in its name, so neither KeyDown nor KeyPress may
        // have reached the form.
        QVERIFY(f.events.filter(QStringLiteral("Key")).isEmpty());
        QTest::keyClick(f.widget(), Qt::Key_F1, Qt::ControlModifier);
        // The Ctrl key arrives first with code 17 and F1 follows as 112; both carry 2, the bit for
        // Ctrl.
        QCOMPARE(f.events.filter(QStringLiteral("KeyDown")), (QStringList{"KeyDown 17 2", "KeyDown 112 2"}));
    }

    void mouseEventsInTwipsOfTheClientArea()
    {
        ToolkitForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(f.widget()));
        QTest::mousePress(f.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 10));
        // The entry reads button, shift bits, x and y. 400 and 10 pixels times 15 give 6000 and
        // 150.
        QCOMPARE(f.events.filter(QStringLiteral("Mouse")), QStringList{"MouseDown 1 0 6000 150"});
        QTest::mouseRelease(f.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 10));
        // A label takes its own clicks.
        int labelClicks = 0;
        f.Label1->onClick = [&] { ++labelClicks; };
        QTest::mouseClick(f.Label1->widget(), Qt::LeftButton);
        QCOMPARE(labelClicks, 1);
        // Still only the press from above: the label's click did not pass through to the form.
        QCOMPARE(f.events.filter(QStringLiteral("Mouse")).size(), 1);
        // Controls report mouse presses in their own twips.
        QString down;
        f.Text1->onMouseDown = [&](int b, int s, double x, double y) {
            down = QStringLiteral("%1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
        };
        QTest::mouseClick(f.Text1->widget(), Qt::RightButton, Qt::ShiftModifier, QPoint(4, 6));
        // The right button is 2 and Shift is 1; 4 and 6 pixels give 60 and 90 twips, counted from
        // the text box's own corner.
        QCOMPARE(down, QStringLiteral("2 1 60 90"));
        // With the mouse captured every press is the window's, in the window's twips.
        f.events.clear();
        f.setCapture();
        QCOMPARE(QWidget::mouseGrabber(), f.widget());
        // Sent to the window handle instead of the widget, so that Qt's own dispatch picks the
        // receiver and the capture takes part in it.
        QTest::mouseClick(f.widget()->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(8 + 2, 8 + 2));
        // Let go before the comparisons, since a failing one leaves the test at once and would
        // keep the mouse grabbed.
        tk::Form::releaseCapture();
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QCOMPARE(f.events.filter(QStringLiteral("MouseDown")).size(), 1);
        QCOMPARE(f.events.filter(QStringLiteral("MouseDown")).first(),
                 QStringLiteral("MouseDown 1 0 %1 %2").arg((8 + 2) * 15).arg((8 + 2) * 15));
    }

    void resizeAndFocusEvents()
    {
        ToolkitForm f;
        QStringList focus;
        f.Text1->onGotFocus = [&] { focus << QStringLiteral("Text1 got"); };
        f.Text1->onLostFocus = [&] { focus << QStringLiteral("Text1 lost"); };
        f.Combo1->onGotFocus = [&] { focus << QStringLiteral("Combo1 got"); };
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(f.widget()));
        f.events.clear();
        f.setWidth(7000);
        // Waits, because the window system may deliver the new size only after setWidth() has
        // returned.
        QTRY_VERIFY(f.events.contains(QStringLiteral("Resize")));
        f.events.clear();
        f.setWindowState(tk::WindowState::Minimized);
        QCOMPARE(f.windowState(), tk::WindowState::Minimized);
        QVERIFY(f.events.contains(QStringLiteral("Resize")));
        f.setWindowState(tk::WindowState::Normal);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(f.widget()));
        // Starts from the combo box so that Text1 really gains the focus next; the list is cleared
        // afterwards to drop this first move.
        f.Combo1->setFocus();
        focus.clear();
        f.Text1->setFocus();
        f.Combo1->setFocus();
        // The control that loses the focus reports before the one that gets it. Combo1 has no
        // handler for losing it, so its own loss does not appear.
        QCOMPARE(focus, (QStringList{"Text1 got", "Text1 lost", "Combo1 got"}));
        // Setting the focus where it already is fires nothing, so the list stays at three entries.
        f.Combo1->setFocus();
        QCOMPARE(focus.size(), 3);
        QCOMPARE(f.activeControl(), f.Combo1);
    }

    void timersRunWhileLoadedAndEnabled()
    {
        ToolkitForm f;
        int ticks = 0;
        f.Timer1->onTimer = [&] { ++ticks; };
        // The interval is accepted before loading, but the timer starts only once the form is
        // loaded.
        QVERIFY(f.Timer1->setInterval(20));
        QVERIFY(!f.Timer1->isRunning()); // not loaded yet
        f.load();
        QVERIFY(f.Timer1->isRunning());
        // Two ticks prove that the timer repeats and does not stop after the first.
        QVERIFY(waitFor([&] { return ticks >= 2; }));
        f.Timer1->setEnabled(false);
        QVERIFY(!f.Timer1->isRunning());
        // A negative interval is refused and the old one stays in force.
        QVERIFY(!f.Timer1->setInterval(-1));
        QCOMPARE(f.Timer1->interval(), 20);
        // 5e12 is beyond the range of a 32-bit int and has to be refused, not cut down to some
        // other interval.
        QVERIFY(!f.Timer1->setProp(QStringLiteral("Interval"), 5e12));
        // Enabling starts the timer again with the interval of 20 it had kept.
        QVERIFY(f.Timer1->setProp(QStringLiteral("Enabled"), true));
        QVERIFY(f.Timer1->isRunning());
        // Zero is a valid interval, unlike -1, and stops the timer although it stays enabled.
        QVERIFY(f.Timer1->setProp(QStringLiteral("Interval"), 0));
        QVERIFY(!f.Timer1->isRunning());
        // The interval is put back first, so that unloading is what the last check depends on and
        // not the zero.
        f.Timer1->setInterval(20);
        f.unload();
        QVERIFY(!f.Timer1->isRunning());
    }
};

QTEST_MAIN(TestToolkitForm)
#include "test_form.moc"
