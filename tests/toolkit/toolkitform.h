/*
 * Provides a form for tests, filled with controls at fixed positions, that writes down what
 * happens to it. The constructor creates and places the controls and keeps plain pointers to them
 * for direct use. The overridden handlers append a line of text to one shared list, so a test can
 * compare both the events and their order. Key and mouse handlers then call an optional function
 * set by the test, which can act inside the event.
 */
#pragma once

#include "toolkit/checkbox.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/commondialog.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/flexgrid.h"
#include "toolkit/form.h"
#include "toolkit/frame.h"
#include "toolkit/label.h"
#include "toolkit/line.h"
#include "toolkit/listbox.h"
#include "toolkit/optionbutton.h"
#include "toolkit/textbox.h"
#include "toolkit/timer.h"

#include <QStringList>

#include <functional>

/** A window with one control of each kind and two control arrays, recording its events. */
class ToolkitForm : public tk::Form
{
public:
    ToolkitForm() : tk::Form(QStringLiteral("ToolkitForm"))
    {
        Text1 = add<tk::TextBox>(QStringLiteral("Text1"));
        Text1->move(120, 120, 1815, 315);
        Label1 = add<tk::Label>(QStringLiteral("Label1"));
        Label1->move(120, 480, 1815, 255);
        Label1->setCaption(QStringLiteral("A label"));
        Command1 = add<tk::CommandButton>(QStringLiteral("Command1"));
        Command1->move(2040, 120, 1215, 375);
        Command1->setCaption(QStringLiteral("&OK"));
        Check1 = add<tk::CheckBox>(QStringLiteral("Check1"));
        Check1->move(2040, 600, 1815, 315);
        // The number after the name is the index in a control array. This frame has to be created
        // before the option buttons and the label that are given it as parent.
        Frames0 = add<tk::Frame>(QStringLiteral("Frames"), 0);
        Frames0->move(120, 1800, 3000, 1500);
        Frames0->setCaption(QStringLiteral("Group"));
        // The step of 360 puts the buttons at 900 and 1260, which leaves 45 between them at a
        // height of 315.
        for (int i = 1; i <= 2; ++i) {
            auto* o = add<tk::OptionButton>(QStringLiteral("Options"), i);
            o->move(120, 900 + 360 * (i - 1), 1815, 315);
            o->setCaption(QStringLiteral("Option %1").arg(i));
            Options << o;
        }
        // Same array name as above but another parent, so one control array spans the form and the
        // frame. The tops are 300 and 660.
        for (int i = 11; i <= 12; ++i) {
            auto* o = add<tk::OptionButton>(QStringLiteral("Options"), i, Frames0);
            o->move(120, 300 + 360 * (i - 11), 1815, 315);
            o->setCaption(QStringLiteral("Option %1").arg(i));
            Options << o;
        }
        Combo1 = add<tk::ComboBox>(QStringLiteral("Combo1"));
        Combo1->move(3360, 120, 1815, 315);
        List1 = add<tk::ListBox>(QStringLiteral("List1"));
        List1->move(3360, 480, 1815, 1200);
        Line1 = add<tk::Line>(QStringLiteral("Line1"));
        Line1->setPoints(60, 1740, 5000, 1740);
        Timer1 = add<tk::Timer>(QStringLiteral("Timer1"));
        Grid1 = add<tk::FlexGrid>(QStringLiteral("Grid1"));
        Grid1->move(5400, 120, 3000, 1500);
        DBGrid1 = add<tk::DBGrid>(QStringLiteral("DBGrid1"));
        DBGrid1->move(5400, 1800, 3000, 1500);
        Data1 = add<tk::DataWidget>(QStringLiteral("Data1"));
        Data1->move(5400, 3400, 3000, 345);
        Dialog1 = add<tk::CommonDialog>(QStringLiteral("Dialog1"));
        Labels0 = add<tk::Label>(QStringLiteral("Labels"), 0, Frames0);
        Labels0->move(1500, 300, 1200, 255);
        Labels0->setCaption(QStringLiteral("First"));
        // The size leaves room for all the controls: the right column ends at 5400 + 3000 = 8400
        // of 9000, and the lowest control at 3400 + 345 = 3745 of 4500.
        move(600, 600, 9000, 4500);
    }

    tk::TextBox* Text1;
    tk::Label* Label1;
    tk::CommandButton* Command1;
    tk::CheckBox* Check1;
    tk::Frame* Frames0;
    // Positions in the vector are not the array indexes: Options[0] is member 1 and Options[2] is
    // member 11.
    QVector<tk::OptionButton*> Options; // members 1, 2 on the form, 11, 12 in Frames(0)
    tk::ComboBox* Combo1;
    tk::ListBox* List1;
    tk::Line* Line1;
    tk::Timer* Timer1;
    tk::FlexGrid* Grid1;
    tk::DBGrid* DBGrid1;
    tk::DataWidget* Data1;
    tk::CommonDialog* Dialog1;
    tk::Label* Labels0;

    // Grows for as long as the form lives. Nothing in this class empties it, so a test interested
    // in one step clears it beforehand.
    QStringList events;
    // Copied into the cancel argument at each QueryUnload, so it has to be set before the close
    // under test.
    int cancelUnload = 0;
    // The key code comes by reference, so the function can change what the caller gets back; the
    // shift state is a plain copy.
    std::function<void(int&, int)> keyDown;
    std::function<void(int&)> keyPress;
    std::function<void(int, int, double, double)> mouseDown;

    void Form_Load() override { events << QStringLiteral("Load"); }
    void Form_Activate() override { events << QStringLiteral("Activate"); }
    void Form_QueryUnload(int& cancel, int mode) override
    {
        events << QStringLiteral("QueryUnload %1").arg(mode);
        cancel = cancelUnload;
    }
    // The cancel argument is left as it came, so this handler never objects to the unload.
    void Form_Unload(int&) override { events << QStringLiteral("Unload"); }
    void Form_Resize() override { events << QStringLiteral("Resize"); }
    void Form_KeyDown(int& keyCode, int shift) override
    {
        // Recorded before the hook runs, so the text shows the key as it arrived: code 65 with
        // shift 1 gives "KeyDown 65 1" even if the hook then sets the code to 0.
        events << QStringLiteral("KeyDown %1 %2").arg(keyCode).arg(shift);
        // Calling an empty std::function throws, so each hook is tested first.
        if (keyDown)
            keyDown(keyCode, shift);
    }
    void Form_KeyPress(int& keyAscii) override
    {
        events << QStringLiteral("KeyPress %1").arg(keyAscii);
        if (keyPress)
            keyPress(keyAscii);
    }
    void Form_MouseDown(int button, int shift, double x, double y) override
    {
        // Whole coordinates print without decimals, so an x of 120.0 is recorded as "120".
        events << QStringLiteral("MouseDown %1 %2 %3 %4").arg(button).arg(shift).arg(x).arg(y);
        if (mouseDown)
            mouseDown(button, shift, x, y);
    }
};
