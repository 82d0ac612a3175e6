#pragma once

#include "formprops/editmode.h"

#include <QString>

class PropertyForm;
namespace tk {
class Form;
} // namespace tk
namespace db {
class Recordset;
} // namespace db

// The key and mouse handling that every window shares: F1 shows the stored help text of the focused
// control (of the window itself with Shift, Ctrl or Alt held), Ctrl+E and Esc enter and leave the
// layout edit mode, a press in edit mode opens the layout editor, and a left-button drag on a window's
// background moves the window.

/** A key pressed in the window; true (and KeyCode set to 0) when the key was consumed. */
bool HandleFormKey(PropertyForm& form, db::Recordset* PropertyTable, int& KeyCode, int Shift);

/** Shows the help text of a row of the window's property table in the Help window, if it has one. */
void ShowControlHelp(PropertyForm& form, db::Recordset* PropertyTable, const QString& rowName);

/**
 * The help text of a row in the current language; a row without a value there takes the English text
 * when another language is in use. Empty when the table, the row or the column is missing.
 */
QString StoredHelpText(db::Recordset* PropertyTable, const QString& rowName);

/** A mouse press on the window's background (X, Y in twips of the client area). */
void HandleFormMouseDown(tk::Form& form, int Button, int Shift, double X, double Y);

/** A mouse move over the window's background with Button held: a left-button drag moves the window. */
void DragForm(tk::Form& form, int Button, int Shift, double X, double Y);
