#pragma once

#include "formprops/propertyform.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>

class Session;
struct Settings;

namespace tk {
class CheckBox;
class CommandButton;
class CommonDialog;
class Label;
class TextBox;
} // namespace tk

/**
 * The settings window "Klokk Administration". Its controls are the program's settings: their values
 * live in the window's property table, restored when it loads and stored when it unloads.
 */
class AdminForm : public PropertyForm
{
    Q_DECLARE_TR_FUNCTIONS(AdminForm)

public:
    explicit AdminForm(Session& session);
    ~AdminForm() override;

    tk::Label* UserLabel;
    tk::TextBox* UserName;
    tk::Label* Counter;
    tk::CommandButton* OKButton;
    tk::CheckBox* TipsCheck;
    tk::Label* EnterpriseMDBLabel;
    tk::TextBox* EnterpriseMDBText;
    tk::CheckBox* AdminCheck;
    tk::CheckBox* SuperCheck;
    tk::CheckBox* AutoCheck;
    tk::TextBox* PollDelay;
    tk::Label* Label1;
    tk::TextBox* IdleMinutes; ///< minutes without input before the question about the time away; 0 is off
    tk::CheckBox* BoardCheck; ///< the board shows the user's klokk while their status text is empty
    tk::Label* IdleLabel;
    tk::CommonDialog* EnterpriseMDBCommonDialog;

    /** Refills the main window from the open company database; run by OK when the path changed. */
    std::function<void()> EnterpriseInit;

    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    /** The manager's close takes the settings as OK does. */
    void managerClosePressed() override { OKButton_Click(); }

    /** Shows settings in the window's controls. */
    void ShowSettings(const Settings& settings);
    /** The settings as the window's controls hold them, with the counter of the session. */
    Settings SettingsOfWindow() const;

    void EnterpriseMDBText_Change();
    void EnterpriseMDBText_Click();
    void OKButton_Click();

private:
    QStringList m_idleTipsAsLoaded;
};
