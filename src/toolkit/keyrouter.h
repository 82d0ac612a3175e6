#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;
class QWidget;

namespace tk {

class Control;
class Form;

/**
 * Routes every key press in a form's window: the form's KeyDown (with key preview, or when the form
 * itself has the focus), then the control's KeyDown, then the typed character through KeyPress, each
 * able to consume the key or change it; then the default and cancel buttons.
 */
class KeyRouter : public QObject
{
public:
    /** Installs the one router on the application, once there is one. */
    static void ensureInstalled();
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    static bool send(QWidget* target, QEvent* event);
    static QString textOfKey(int qtKey);
    static void typeCharacter(QWidget* target, int code, Qt::KeyboardModifiers mods);
    static void route(Form* form, QWidget* target, QKeyEvent* ke);
    /** Enter clicks the focused command button or else the default button; Esc the cancel button. */
    static bool pressButton(Form* form, Control* control, QKeyEvent* ke);

    static inline bool s_bypass = false;
};

} // namespace tk
