/*
 * Translates Qt's keys, modifiers and mouse buttons into the codes and bits that event handlers
 * receive, and virtual-key codes back into Qt keys. Letters, digits and function keys are
 * converted by their offset in a run of codes, the other keys through one table searched in both
 * directions. Several Qt keys share a code, so a round trip may end at another key: Key_Enter
 * gives 13, and 13 gives Key_Return.
 */
#include "toolkit/keys.h"

namespace tk {

namespace {
// The order of the table's rows matters to qtKeyFromVk, which takes the first match: 187 gives
// Key_Equal because that row stands before Key_Plus. The rows with digit codes serve vkFromQtKey
// only, as the way back handles digits before it reads the table.
struct KeyPair
{
    int qt;
    int vk;
};

// Keys whose virtual-key code is not simply their letter or digit.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, Vk::Back},
    {Qt::Key_Tab, Vk::Tab},
    {Qt::Key_Backtab, Vk::Tab},
    {Qt::Key_Return, Vk::Enter},
    {Qt::Key_Enter, Vk::Enter},
    {Qt::Key_Shift, Vk::Shift},
    {Qt::Key_Control, Vk::Control},
    {Qt::Key_Alt, Vk::Menu},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, Vk::Escape},
    {Qt::Key_Space, Vk::Space},
    {Qt::Key_PageUp, Vk::PageUp},
    {Qt::Key_PageDown, Vk::PageDown},
    {Qt::Key_End, Vk::End},
    {Qt::Key_Home, Vk::Home},
    {Qt::Key_Left, Vk::Left},
    {Qt::Key_Up, Vk::Up},
    {Qt::Key_Right, Vk::Right},
    {Qt::Key_Down, Vk::Down},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, Vk::Insert},
    {Qt::Key_Delete, Vk::Delete},
    {Qt::Key_Help, 47},
    {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_Plus, 187},
    {Qt::Key_Colon, 186},
    {Qt::Key_Less, 188},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Greater, 190},
    {Qt::Key_Question, 191},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Bar, 220},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_QuoteDbl, 222},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
    // Keys of Nordic keyboards, as Windows reports them on a Danish layout.
    {Qt::Key_AE, 192},
    {Qt::Key_Ooblique, 222},
    {Qt::Key_Aring, 221},
};
} // namespace

int vkFromQtKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    // F5 lies 4 past F1 and gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return Vk::F1 + (qtKey - Qt::Key_F1);
    for (const KeyPair& k : kKeys) {
        if (k.qt == qtKey)
            return k.vk;
    }
    return 0;
}

int qtKeyFromVk(int vk)
{
    // The number is a key's code, not a character: 65 is the A key, while 112 is F1 although it is
    // also the character 'p'.
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
    if (vk >= Vk::F1 && vk < Vk::F1 + 24)
        return Qt::Key_F1 + (vk - Vk::F1);
    for (const KeyPair& k : kKeys) {
        if (k.vk == vk)
            return k.qt; // the first pair of a code is its unshifted key
    }
    // KeyRouter takes 0 as a sign to try the code as a character instead.
    return 0;
}

int shiftFromModifiers(Qt::KeyboardModifiers modifiers)
{
    // The bits add up, so Ctrl with Shift gives 3; Meta and the keypad modifier have no bit and
    // are dropped.
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ShiftBit::Shift;
    if (modifiers & Qt::ControlModifier)
        shift |= ShiftBit::Ctrl;
    if (modifiers & Qt::AltModifier)
        shift |= ShiftBit::Alt;
    return shift;
}

int buttonFromQt(Qt::MouseButtons buttons)
{
    // Left and right held together give 3; further buttons, such as back and forward, add nothing.
    int b = 0;
    if (buttons & Qt::LeftButton)
        b |= MouseButton::Left;
    if (buttons & Qt::RightButton)
        b |= MouseButton::Right;
    if (buttons & Qt::MiddleButton)
        b |= MouseButton::Middle;
    return b;
}

} // namespace tk
