/*
 * Takes key presses in form windows through the form's and the control's handlers before the
 * widget sees them. An application-wide event filter catches the press, and route() offers it
 * first as a virtual-key code, then as a character, then to the default or cancel button. What is
 * left goes to the widget through send(), whose s_bypass flag keeps the filter from catching it
 * again. Handlers change the code in place: 0 swallows the key, another value replaces it.
 */
#include "toolkit/keyrouter.h"

#include "toolkit/commandbutton.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>

#include <memory>

namespace tk {

void KeyRouter::ensureInstalled()
{
    static KeyRouter* router = nullptr;
    // A call made before the application exists does nothing, so a later one can still install the
    // router.
    if (!router && qApp) {
        router = new KeyRouter;
        router->setParent(qApp);
        qApp->installEventFilter(router);
    }
}

bool KeyRouter::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || s_bypass || !obj->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(obj);
    Form* form = Form::ofWidget(target);
    if (!form)
        return false;
    route(form, target, static_cast<QKeyEvent*>(event));
    // Handled here, or already sent on through its own propagation: it goes no further.
    event->accept();
    return true;
}

bool KeyRouter::send(QWidget* target, QEvent* event)
{
    // The flag stays up for the whole delivery, because Qt passes an ignored key press on to the
    // parent widgets and each of those steps meets the filter too.
    const bool old = s_bypass;
    s_bypass = true;
    QApplication::sendEvent(target, event);
    s_bypass = old;
    return event->isAccepted();
}

QString KeyRouter::textOfKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Space:
        return QStringLiteral(" ");
    default:
        break;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return QString(QChar(char16_t('a' + (qtKey - Qt::Key_A))));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return QString(QChar(char16_t('0' + (qtKey - Qt::Key_0))));
    return QString();
}

void KeyRouter::typeCharacter(QWidget* target, int code, Qt::KeyboardModifiers mods)
{
    const QChar ch{char16_t(code)};
    // Qt numbers the keys of Latin-1 letters by their upper-case character: å (229) becomes 197,
    // which is Qt::Key_Aring.
    int key = Qt::Key_unknown;
    if (code == 13)
        key = Qt::Key_Return;
    else if (code == 8)
        key = Qt::Key_Backspace;
    else if (code == 9)
        key = Qt::Key_Tab;
    else if (code == 27)
        key = Qt::Key_Escape;
    else if (ch.isPrint())
        key = ch.toUpper().unicode();
    // Ctrl is taken off because a text editor would not insert the character of a Ctrl press.
    QKeyEvent press(QEvent::KeyPress, key, mods & ~Qt::ControlModifier, QString(ch));
    send(target, &press);
}

void KeyRouter::route(Form* form, QWidget* target, QKeyEvent* ke)
{
    // A handler may delete the widget; the guard is then null and the press ends there.
    QPointer<QWidget> guard(target);
    Control* control = Control::ofWidget(target);
    const int vk = vkFromQtKey(ke->key());
    const int shift = shiftFromModifiers(ke->modifiers());
    // A key without a virtual-key code goes straight to the character stage.
    if (vk != 0) {
        int code = vk;
        if (!control || form->keyPreview())
            form->Form_KeyDown(code, shift);
        if (code != 0 && control && control->onKeyDown)
            control->onKeyDown(code, shift);
        if (code == 0 || !guard)
            return;
        // A replaced key ends its route here, without KeyPress handlers or buttons: Enter (13)
        // changed to 9 reaches the widget as Tab and clicks no default button.
        if (code != vk) {
            const int qtKey = qtKeyFromVk(code);
            if (qtKey != 0) {
                QKeyEvent changed(QEvent::KeyPress, qtKey, ke->modifiers(), textOfKey(qtKey),
                                  ke->isAutoRepeat());
                send(guard, &changed);
            } else if (code > 32 && code < 0x10000 && QChar(char16_t(code)).isPrint()) {
                // A code without a key of its own types its character (a Danish letter).
                typeCharacter(guard, code, ke->modifiers());
            }
            return;
        }
    }
    const QString text = ke->text();
    // Keys such as the arrows carry no text and skip this stage; of a longer text only the first
    // character is offered.
    if (!text.isEmpty()) {
        const int ascii = text.at(0).unicode();
        int code = ascii;
        if (!control || form->keyPreview())
            form->Form_KeyPress(code);
        if (code != 0 && control && control->onKeyPress)
            control->onKeyPress(code);
        if (code == 0 || !guard)
            return;
        if (code != ascii) {
            typeCharacter(guard, code, ke->modifiers());
            return;
        }
    }
    // The buttons come after the handlers, so a handler that swallows Enter or Esc also prevents
    // the click.
    if (pressButton(form, control, ke))
        return;
    std::unique_ptr<QEvent> copy(ke->clone());
    send(guard, copy.get());
}

bool KeyRouter::pressButton(Form* form, Control* control, QKeyEvent* ke)
{
    const int key = ke->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Shift, Ctrl, Alt or Meta rules a button out; the keypad modifier does not, as the numeric
    // keypad's Enter carries it.
    if ((!enter && key != Qt::Key_Escape) || (ke->modifiers() & ~Qt::KeypadModifier))
        return false;
    if (enter && dynamic_cast<CommandButton*>(control)) {
        control->raiseClick();
        return true;
    }
    // Multi-line editors and item views use Enter themselves. Esc is not held back and still finds
    // the cancel button.
    if (enter && control && control->widget() &&
        (qobject_cast<QPlainTextEdit*>(control->widget()) ||
         qobject_cast<QAbstractItemView*>(control->widget())))
        return false;
    const char* role = enter ? "tkDefault" : "tkCancel";
    // The first marked button in control order that is visible and enabled wins; with none, the
    // press goes on to the widget.
    for (int i = 0; i < form->controlCount(); ++i) {
        Control* c = form->control(i);
        if (!dynamic_cast<CommandButton*>(c) || !c->widget())
            continue;
        if (!c->widget()->property(role).toBool() || !c->widget()->isVisible() || !c->widget()->isEnabled())
            continue;
        c->raiseClick();
        return true;
    }
    return false;
}

} // namespace tk
