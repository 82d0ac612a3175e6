#pragma once

namespace tk {
class Form;
} // namespace tk
namespace db {
class Recordset;
} // namespace db

// The key and mouse handling that every window shares. Help on F1, the layout edit mode and
// dragging a window by its background are not part of this version of the program: the handlers
// exist so that every window forwards its events to them already, and they leave every event alone.

/** A key pressed in the window; true (and KeyCode set to 0) when the key was consumed. */
bool HandleFormKey(tk::Form& form, db::Recordset* PropertyTable, int& KeyCode, int Shift);

/** A mouse press on the window's background (X, Y in twips of the client area). */
void HandleFormMouseDown(tk::Form& form, int Button, int Shift, double X, double Y);

/** A mouse move over the window's background with Button held. */
void DragForm(tk::Form& form, int Button, int Shift, double X, double Y);

/** Leaves the layout edit mode on the window. */
void EndEditMode(tk::Form& form);
