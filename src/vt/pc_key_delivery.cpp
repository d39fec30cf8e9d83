/*
 * Turns a key press that a terminal has named into the bytes a PC keyboard delivers, appended to
 * the caller's queue. Named keys go out as a pair, kNoCharacter and a scan code from the key's
 * row. Characters try the Alt rows first, then take Ctrl or Shift and end in DeliverTyped, which
 * settles the byte. No state is kept between calls.
 */
#include "vt/pc_key_delivery.hpp"

#include <cstddef>
#include <string_view>

#include "console/key_codes.hpp"
#include "vt/key_terminal_codes.hpp"

namespace kocka {

namespace {

void PushScanCode(unsigned char scan_code, std::deque<unsigned char>& keys) {
  keys.push_back(kNoCharacter);
  keys.push_back(scan_code);
}

bool IsLetter(char32_t code) {
  return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

char32_t Lower(char32_t code) {
  return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
}

unsigned char AltScanCode(char32_t code) {
  const char32_t lower = Lower(code);
  // The rows are searched by char, so a wider code must stop here: cut to a byte, U+0171 would be
  // found as 'q'.
  if (lower >= 0x80) {
    return 0;
  }
  for (const PcAltRow& row : kPcAltRows) {
    const std::size_t at = row.characters.find(static_cast<char>(lower));
    if (at != std::string_view::npos) {
      // 'e' is at 2 in the row from 16, so Alt-E gives 18.
      return static_cast<unsigned char>(row.firstScanCode + at);
    }
  }
  return 0;
}

// Ctrl with a character key: the letters and @ [ \ ] ^ _ are the control
// characters (Ctrl-@ byte 0), Ctrl-Space and Ctrl-2 byte 0 too, Ctrl-6 and
// Ctrl-- as on the PC.
char32_t WithCtrl(char32_t code) {
  if (IsLetter(code) || (code >= '@' && code <= '_')) {
    return code & 0x1Fu;
  }
  switch (code) {
    case ' ':
    case '2':
      return 0;
    case '6':
      return 0x1E;
    case '-':
      return 0x1F;
    default:
      return code;
  }
}

}  // namespace

void DeliverTyped(char32_t code, std::deque<unsigned char>& keys) {
  if (code == 0) {
    PushScanCode(kCtrl2ScanCode, keys);
  } else if (code == kDeleteByte || code == kBackspace) {
    keys.push_back(kBackspace);
  } else if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
    keys.push_back(static_cast<unsigned char>(code));
  } else {
    keys.push_back(kUnknownCharacter);
  }
}

void DeliverNamed(PcKey key, unsigned modifiers, std::deque<unsigned char>& keys) {
  const PcScanCodes& codes = ScanCodesOf(key);
  unsigned char code = 0;
  if ((modifiers & kAlt) != 0) {
    code = codes.alt;
  }
  // A 0 in the table passes the choice on: Ctrl+Centre has no code and ends as the plain 76.
  if (code == 0 && (modifiers & kCtrl) != 0) {
    code = codes.ctrl;
  }
  if (code == 0 && (modifiers & kShift) != 0) {
    code = codes.shift;
  }
  PushScanCode(code != 0 ? code : codes.plain, keys);
}

void DeliverCharacter(char32_t code, unsigned modifiers, std::deque<unsigned char>& keys) {
  if ((modifiers & kAlt) != 0) {
    const unsigned char scan_code = AltScanCode(code);
    if (scan_code != 0) {
      PushScanCode(scan_code, keys);
      return;
    }
  }
  if ((modifiers & kCtrl) != 0) {
    code = WithCtrl(code);
  } else if (code >= 'a' && code <= 'z' &&
             ((modifiers & kShift) != 0) != ((modifiers & kCapsLock) != 0)) {
    // Exactly one of Shift and Caps Lock is held here; both together cancel out.
    code -= 'a' - 'A';
  }
  DeliverTyped(code, keys);
}

}  // namespace kocka
