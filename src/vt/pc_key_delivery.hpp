#pragma once
// What a PC keyboard delivers for a key press that a terminal has named: its
// character, or 0 and its scan code, with as many of the modifiers held as
// the PC has codes for. The modifiers are the bits terminals send
// (vt/key_terminal_codes.hpp).

#include <deque>

#include "vt/pc_scan_codes.hpp"

namespace kocka {

// What the PC shows for a character it does not have.
inline constexpr unsigned char kUnknownCharacter = '?';

// A character as the PC delivers it: Latin-1 as it is, byte 0 as Ctrl-2,
// either Backspace as 8, and what the PC cannot show as '?'.
void DeliverTyped(char32_t code, std::deque<unsigned char>& keys);

// A key without a character. With modifiers the PC has no code for, it is
// the key with those it has, taken in the PC's own order: Alt before Ctrl
// before Shift. Shift+Up is Up, Ctrl+Shift+Right is Ctrl+Right.
void DeliverNamed(PcKey key, unsigned modifiers, std::deque<unsigned char>& keys);

// A key with a character, the way a terminal names it in a key protocol or
// as ESC and the character (Alt). Alt with a key outside the Alt rows, and
// Shift or Ctrl where the PC has no code, leave the modifier out.
void DeliverCharacter(char32_t code, unsigned modifiers, std::deque<unsigned char>& keys);

}  // namespace kocka
