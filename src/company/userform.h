#pragma once

#include "toolkit/form.h"

#include <memory>

namespace db {
class Recordset;
} // namespace db
namespace tk {
class CommandButton;
class TextBox;
} // namespace tk

/** The initials window "Klokk Your Initials, please"; AskUserInitials fills, shows and reads it. */
class User : public tk::Form
{
public:
    User();
    ~User() override;

    tk::CommandButton* Command1;
    tk::TextBox* UserName;
    tk::TextBox* FullName;

    std::unique_ptr<db::Recordset> PropertyTable;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_GotFocus() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_MouseDown(int button, int shift, double x, double y) override;
    void Form_MouseMove(int button, int shift, double x, double y) override;

    /** Hides the window once the box holds usable initials; otherwise says why not and waits. */
    void Command1_Click();
};
