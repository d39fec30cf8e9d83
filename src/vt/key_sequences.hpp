#pragma once
// The sequences terminals send for keys, as tables: which key or character
// each final byte and key number names, and the codes of the kitty keyboard
// protocol's keypad.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/key_codes.hpp"
#include "vt/key_terminal_codes.hpp"
#include "vt/pc_scan_codes.hpp"

namespace kocka {

// Which introducer a final byte or a form comes after: ESC [ (CSI), ESC O (SS3) or both.
enum class KeyIntroducer : std::uint8_t { Csi, Ss3, Either };

constexpr bool IntroducedBy(KeyIntroducer introducer, bool csi) {
  return introducer == KeyIntroducer::Either || (introducer == KeyIntroducer::Csi) == csi;
}

// Keys named by the final byte of ESC [ or ESC O, with the modifiers the
// form itself stands for.
struct FinalKey {
  unsigned char finalByte;
  KeyIntroducer introducer;
  PcKey key;
  unsigned implied;
};

// clang-format off
inline constexpr auto kFinalKeys = std::to_array<FinalKey>({
    // final byte, introducer, key, modifiers the form stands for
    {'A',  KeyIntroducer::Either,  PcKey::Up,      0},
    {'B',  KeyIntroducer::Either,  PcKey::Down,    0},
    {'C',  KeyIntroducer::Either,  PcKey::Right,   0},
    {'D',  KeyIntroducer::Either,  PcKey::Left,    0},
    {'H',  KeyIntroducer::Either,  PcKey::Home,    0},
    {'F',  KeyIntroducer::Either,  PcKey::End,     0},
    {'E',  KeyIntroducer::Either,  PcKey::Centre,  0},
    {'G',  KeyIntroducer::Csi,     PcKey::Centre,  0},  // the Linux console
    {'P',  KeyIntroducer::Either,  PcKey::F1,      0},
    {'Q',  KeyIntroducer::Either,  PcKey::F2,      0},
    {'R',  KeyIntroducer::Ss3,     PcKey::F3,      0},  // after ESC [ a form of its own
    {'S',  KeyIntroducer::Either,  PcKey::F4,      0},
    {'a',  KeyIntroducer::Csi,     PcKey::Up,      kShift},  // rxvt
    {'b',  KeyIntroducer::Csi,     PcKey::Down,    kShift},
    {'c',  KeyIntroducer::Csi,     PcKey::Right,   kShift},
    {'d',  KeyIntroducer::Csi,     PcKey::Left,    kShift},
    {'a',  KeyIntroducer::Ss3,     PcKey::Up,      kCtrl},
    {'b',  KeyIntroducer::Ss3,     PcKey::Down,    kCtrl},
    {'c',  KeyIntroducer::Ss3,     PcKey::Right,   kCtrl},
    {'d',  KeyIntroducer::Ss3,     PcKey::Left,    kCtrl},
});
// clang-format on

// Characters named by a final byte: the keypad in application mode shows
// them, as with Num Lock on; ESC [ Z is Shift+Tab.
struct FinalCharacter {
  unsigned char finalByte;
  KeyIntroducer introducer;
  unsigned char character;
};

// clang-format off
inline constexpr auto kFinalCharacters = std::to_array<FinalCharacter>({
    // final byte, introducer, character
    {'p',  KeyIntroducer::Ss3,  '0'},
    {'q',  KeyIntroducer::Ss3,  '1'},
    {'r',  KeyIntroducer::Ss3,  '2'},
    {'s',  KeyIntroducer::Ss3,  '3'},
    {'t',  KeyIntroducer::Ss3,  '4'},
    {'u',  KeyIntroducer::Ss3,  '5'},
    {'v',  KeyIntroducer::Ss3,  '6'},
    {'w',  KeyIntroducer::Ss3,  '7'},
    {'x',  KeyIntroducer::Ss3,  '8'},
    {'y',  KeyIntroducer::Ss3,  '9'},
    {'M',  KeyIntroducer::Ss3,  kEnter},
    {'k',  KeyIntroducer::Ss3,  '+'},
    {'m',  KeyIntroducer::Ss3,  '-'},
    {'j',  KeyIntroducer::Ss3,  '*'},
    {'o',  KeyIntroducer::Ss3,  '/'},
    {'n',  KeyIntroducer::Ss3,  '.'},
    {'X',  KeyIntroducer::Ss3,  '='},
    {'l',  KeyIntroducer::Ss3,  ','},
    {'Z',  KeyIntroducer::Csi,  '\t'},
});
// clang-format on

// Keys named by the number of ESC [ n ~. rxvt ends its numbers with $ for
// Shift, ^ for Ctrl and @ for both, and sends Shift+F3..F10 as 25..34,
// which xterm uses for F13..F20.
struct NumberKey {
  unsigned number;
  PcKey key;
  unsigned implied;
};

// clang-format off
inline constexpr auto kNumberKeys = std::to_array<NumberKey>({
    // number key              implied
    {1,       PcKey::Home,     0},  // 1 and 4: the VT220's Find and Select, xterm's Home
                                    // and End, rxvt's Find and Select (its Home and End
                                    // are 7 and 8)
    {2,       PcKey::Insert,   0},
    {3,       PcKey::Delete,   0},
    {4,       PcKey::End,      0},
    {5,       PcKey::PageUp,   0},
    {6,       PcKey::PageDown, 0},
    {7,       PcKey::Home,     0},
    {8,       PcKey::End,      0},
    {11,      PcKey::F1,       0},
    {12,      PcKey::F2,       0},
    {13,      PcKey::F3,       0},
    {14,      PcKey::F4,       0},
    {15,      PcKey::F5,       0},
    {17,      PcKey::F6,       0},
    {18,      PcKey::F7,       0},
    {19,      PcKey::F8,       0},
    {20,      PcKey::F9,       0},
    {21,      PcKey::F10,      0},
    {23,      PcKey::F11,      0},
    {24,      PcKey::F12,      0},
    {25,      PcKey::F3,       kShift},
    {26,      PcKey::F4,       kShift},
    {28,      PcKey::F5,       kShift},
    {29,      PcKey::F6,       kShift},
    {31,      PcKey::F7,       kShift},
    {32,      PcKey::F8,       kShift},
    {33,      PcKey::F9,       kShift},
    {34,      PcKey::F10,      kShift},
    {57427,   PcKey::Centre,   0},  // kitty's keypad centre, also CSI 57427 u
});
// clang-format on

// The row of a key number, or null.
constexpr const NumberKey* FindNumberKey(unsigned number) {
  const auto* key = std::find_if(kNumberKeys.begin(), kNumberKeys.end(),
                                 [number](const NumberKey& k) { return k.number == number; });
  return key != kNumberKeys.end() ? key : nullptr;
}

// The final bytes after a key number, the modifiers each stands for, and how
// many parameters the form has: xterm's ~ may have a modifier after the
// number, rxvt's finals stand after the number alone. So rxvt's $, though a
// byte a reply has before its final one, ends a key at once (CSI 7 $), and a
// mode report, which always carries the mode and its state (CSI 4 ; 2 $ y),
// stays whole.
struct NumberFinal {
  unsigned char finalByte;
  unsigned implied;
  std::size_t parameters;  // at most
};

inline constexpr auto kNumberFinals = std::to_array<NumberFinal>({
    {'~', 0, 2},
    {'$', kShift, 1},
    {'^', kCtrl, 1},
    {'@', kCtrl | kShift, 1},
});

// The kitty keyboard protocol's codes for the keypad, from 57399 on: first
// what it shows with Num Lock on, then the keys it is without.
inline constexpr unsigned kKittyKeypadFirst = 57399;
inline constexpr std::string_view kKittyKeypadCharacters = "0123456789./*-+\r=,";
inline constexpr auto kKittyKeypadKeys = std::to_array<PcKey>({
    PcKey::Left,
    PcKey::Right,
    PcKey::Up,
    PcKey::Down,
    PcKey::PageUp,
    PcKey::PageDown,
    PcKey::Home,
    PcKey::End,
    PcKey::Insert,
    PcKey::Delete,
    PcKey::Centre,
});
inline constexpr unsigned kKittyEventRelease = 3;

}  // namespace kocka
