#pragma once

#include <Qt>

namespace tk {

/** Windows virtual-key codes the program's handlers are written against. */
namespace Vk {
constexpr int Back = 8, Tab = 9, Enter = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27, Space = 32;
constexpr int PageUp = 33, PageDown = 34, End = 35, Home = 36;
constexpr int Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46;
constexpr int F1 = 112;
} // namespace Vk

/** Shift bits of key and mouse events. */
namespace ShiftBit {
constexpr int Shift = 1, Ctrl = 2, Alt = 4;
} // namespace ShiftBit

/** Mouse buttons of mouse events. */
namespace MouseButton {
constexpr int Left = 1, Right = 2, Middle = 4;
} // namespace MouseButton

/** Qt key to virtual-key code (0 when it has none); letters and digits map to their upper-case codes. */
int vkFromQtKey(int qtKey);
/** Virtual-key code to Qt key (0 when it has none). */
int qtKeyFromVk(int vk);
int shiftFromModifiers(Qt::KeyboardModifiers modifiers);
int buttonFromQt(Qt::MouseButtons buttons);

} // namespace tk
