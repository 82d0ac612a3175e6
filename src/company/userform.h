#pragma once

#include "formprops/propertyform.h"

class Session;

namespace tk {
class CommandButton;
class TextBox;
} // namespace tk

/** The initials window "Klokk Your Initials, please"; AskUserInitials fills, shows and reads it. */
class User : public PropertyForm
{
public:
    explicit User(Session& session);
    ~User() override;

    tk::CommandButton* Command1;
    tk::TextBox* UserName;
    tk::TextBox* FullName;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_GotFocus() override;
    void Form_Resize() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    /** Hides the window once the box holds usable initials; otherwise says why not and waits. */
    void Command1_Click();

private:
    void HoldControls();
};
