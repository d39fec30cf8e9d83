#pragma once
// Codes as terminals send them for keys, apart from the sequences: the
// modifier bits of a modifier parameter and the byte of Backspace.

namespace kocka {

// Modifier bits as terminals count them: a modifier parameter is 1 + their sum.
inline constexpr unsigned kShift = 1;
inline constexpr unsigned kAlt = 2;
inline constexpr unsigned kCtrl = 4;
inline constexpr unsigned kCapsLock = 64;  // kitty's

// The byte most terminals send for Backspace.
inline constexpr unsigned char kDeleteByte = 127;

}  // namespace kocka
