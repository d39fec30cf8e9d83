#pragma once
// What a PC keyboard delivers for a key without a character: 0 and then a
// scan code, for the key alone and with Shift, Ctrl or Alt; and the scan
// codes of Alt with a character key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "enum_rows.hpp"

namespace kocka {

enum class PcKey : std::uint8_t {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  Insert,
  Delete,
  PageUp,
  PageDown,
  Centre,  // the keypad's 5
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count  // the number of keys: a new one needs its row in kPcScanCodes
};

// 0: the PC has no code for the key with that modifier.
struct PcScanCodes {
  PcKey key;
  unsigned char plain;
  unsigned char shift;
  unsigned char ctrl;
  unsigned char alt;
};

// In the order of PcKey.
// clang-format off
inline constexpr auto kPcScanCodes = std::to_array<PcScanCodes>({
    // key              plain shift ctrl alt
    {PcKey::Up,         72,   0,    141, 152},
    {PcKey::Down,       80,   0,    145, 160},
    {PcKey::Left,       75,   0,    115, 155},
    {PcKey::Right,      77,   0,    116, 157},
    {PcKey::Home,       71,   0,    119, 151},
    {PcKey::End,        79,   0,    117, 159},
    {PcKey::Insert,     82,   0,    146, 162},
    {PcKey::Delete,     83,   0,    147, 163},
    {PcKey::PageUp,     73,   0,    132, 153},
    {PcKey::PageDown,   81,   0,    118, 161},
    {PcKey::Centre,     76,   0,    0,   0},
    {PcKey::F1,         59,   84,   94,  104},
    {PcKey::F2,         60,   85,   95,  105},
    {PcKey::F3,         61,   86,   96,  106},
    {PcKey::F4,         62,   87,   97,  107},
    {PcKey::F5,         63,   88,   98,  108},
    {PcKey::F6,         64,   89,   99,  109},
    {PcKey::F7,         65,   90,   100, 110},
    {PcKey::F8,         66,   91,   101, 111},
    {PcKey::F9,         67,   92,   102, 112},
    {PcKey::F10,        68,   93,   103, 113},
    {PcKey::F11,        133,  135,  137, 139},
    {PcKey::F12,        134,  136,  138, 140},
});
// clang-format on

constexpr const PcScanCodes& ScanCodesOf(PcKey key) {
  return kPcScanCodes[static_cast<std::size_t>(key)];
}

// Alt with a character key: the keys of a row have consecutive scan codes.
struct PcAltRow {
  std::string_view characters;
  unsigned char firstScanCode;
};

inline constexpr auto kPcAltRows = std::to_array<PcAltRow>({
    {"qwertyuiop", 16},
    {"asdfghjkl", 30},
    {"zxcvbnm", 44},
    {"1234567890", 120},
    {"-=", 130},
});

// Byte 0 (Ctrl-Space, Ctrl-@) is the PC's Ctrl-2, which has this scan code.
inline constexpr unsigned char kCtrl2ScanCode = 3;

static_assert(OneRowPerEnumerator<kPcScanCodes, &PcScanCodes::key>());

}  // namespace kocka
