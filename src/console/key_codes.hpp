#pragma once
// The key codes that have a meaning of their own to the console and the
// screens, as a PC keyboard delivers them.

namespace kocka {

inline constexpr unsigned char kEscape = 27;
inline constexpr unsigned char kEnter = 13;
inline constexpr unsigned char kBackspace = 8;
// Ctrl+Backspace on the PC: a key, but not a character a line takes.
inline constexpr unsigned char kCtrlBackspace = 127;
// Comes first for a key without a character; its scan code follows.
inline constexpr unsigned char kNoCharacter = 0;

}  // namespace kocka
