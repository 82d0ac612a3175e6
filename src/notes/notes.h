#pragma once

#include "toolkit/form.h"

#include <memory>

namespace tk {
class CommandButton;
class DataWidget;
class DBGrid;
class TextBox;
} // namespace tk

namespace db {
class Recordset;
} // namespace db

/**
 * The notes window: every stored note of every job in a grid, opened on the current job's first note,
 * and a note box whose text is stored, stamped with today's date, under the job in the job box.
 */
class Notes : public tk::Form
{
public:
    Notes();
    ~Notes() override;

    tk::CommandButton* OKButton;
    tk::CommandButton* SaveButton;
    tk::TextBox* NoteText;
    tk::TextBox* JobText;
    tk::DataWidget* NotesData;
    tk::DBGrid* NotesGrid;

    /** The window's property table, open from its load to its unload. */
    std::unique_ptr<db::Recordset> PropertyTable;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_MouseDown(int button, int shift, double x, double y) override;
    void Form_MouseMove(int button, int shift, double x, double y) override;

    void SaveButton_Click();
    void OKButton_Click();

private:
    bool StoreNote(const QString& job, const QString& note, QString* error);
};
