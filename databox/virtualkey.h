#pragma once
// The key numbers the box reports: the virtual key codes of the Windows keyboard,
// so that 38 is arrow up and 65 the A key whatever the keyboard layout.

namespace virtualkey {

inline constexpr int ArrowUp = 38;
inline constexpr int ArrowDown = 40;
inline constexpr int Return = 13;
// The bit of the Ctrl key in the `shift` argument of the key events (Shift 1, Ctrl 2, Alt 4).
inline constexpr int CtrlBit = 2;

// `qtKey` is a Qt::Key value; `keypad` is set for keys of the numeric keypad.
// Letters of the Russian layout give the code of the Latin key they share.
// 0 when the key has no code.
int fromQtKey(int qtKey, bool keypad = false);

} // namespace virtualkey
