#pragma once

namespace tk {
class Form;
} // namespace tk

// The layout edit mode (Ctrl+E): one window at a time has it. Its background turns light grey, the
// visibility of its controls is kept to be given back, and it captures the mouse, so that every press
// on it opens the layout editor.

/** Puts the window into edit mode; a window that was in edit mode before leaves it first. */
void BeginEditMode(tk::Form& form);

/**
 * Leaves edit mode on the window and gives it back its colour, its controls' visibility, the mouse
 * capture and the pointer. A window that is not the one in edit mode is left alone.
 */
void EndEditMode(tk::Form& form);

/** True while this window is the one in edit mode. */
bool InEditMode(const tk::Form& form);

/** Shows every control of the window. */
void ShowAllControls(tk::Form& form);

/** Gives the controls back the visibility they had when edit mode began (the first 201 positions). */
void RestoreControlVisibility(tk::Form& form);

/** Switches between every control shown and the visibility from before edit mode. */
void ToggleHiddenControls(tk::Form& form);
