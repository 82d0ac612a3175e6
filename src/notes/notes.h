#pragma once

#include <QCoreApplication>

#include "formprops/propertyform.h"

class Session;

namespace tk {
class CommandButton;
class DataWidget;
class DBGrid;
class TextBox;
} // namespace tk

/**
 * The notes window: every stored note of every job in a grid, opened on the current job's first note,
 * and a note box whose text is stored, stamped with today's date, under the job in the job box.
 */
class Notes : public PropertyForm
{
    Q_DECLARE_TR_FUNCTIONS(Notes)

public:
    explicit Notes(Session& session);
    ~Notes() override;

    tk::CommandButton* OKButton;
    tk::CommandButton* SaveButton;
    tk::TextBox* NoteText;
    tk::TextBox* JobText;
    tk::DataWidget* NotesData;
    tk::DBGrid* NotesGrid;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void SaveButton_Click();
    void OKButton_Click();

private:
    bool StoreNote(const QString& job, const QString& note, QString* error);
};
