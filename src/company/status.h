#pragma once

#include "formprops/propertyform.h"

#include <memory>
#include <optional>

class Session;

namespace db {
class Recordset;
} // namespace db

namespace tk {
class CommandButton;
class SimpleCombo;
} // namespace tk

/**
 * The status window: a status text for the presence board, typed or chosen from the texts saved earlier
 * in the local PersonalStatus table. It only collects the text; whoever showed it reads StatusChanged
 * and the text of StatusCombo when it closes.
 */
class Status : public PropertyForm
{
public:
    explicit Status(Session& session);
    ~Status() override;

    tk::CommandButton* SendButton;
    tk::CommandButton* SaveButton;
    tk::CommandButton* CancelButton;
    tk::SimpleCombo* StatusCombo;

    /** True when the window was closed with OK or Save, false when closed with Cancel. */
    bool StatusChanged = false;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void SendButton_Click();
    void SaveButton_Click();
    void CancelButton_Click();

private:
    void CloseSavedTexts();
    std::unique_ptr<db::Recordset> SavedTexts;
};
