#include "ui/key_decoder.hpp"

#include <algorithm>
#include <string_view>

#include "ui/key_codes.hpp"
#include "ui/pc_scan_codes.hpp"

namespace kocka {

namespace {

constexpr unsigned char kUnknown = '?';
constexpr unsigned char kBell = 7;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1A;
constexpr unsigned char kDelete = 127;

// Modifier bits as terminals count them: a modifier parameter is 1 + their sum.
constexpr unsigned kShift = 1;
constexpr unsigned kAlt = 2;
constexpr unsigned kCtrl = 4;
constexpr unsigned kCapsLock = 64;  // kitty's

unsigned ModifierBits(unsigned parameter) {
  return parameter > 0 ? parameter - 1 : 0;
}

enum class After : std::uint8_t { Csi, Ss3, Either };

bool Matches(After after, bool csi) {
  return after == After::Either || (after == After::Csi) == csi;
}

// Keys named by the final byte of ESC [ or ESC O, with the modifiers the
// form itself stands for.
struct FinalKey {
  unsigned char finalByte;
  After after;
  PcKey key;
  unsigned implied;
};

// clang-format off
constexpr auto kFinalKeys = std::to_array<FinalKey>({
    // final after          key              implied
    {'A',    After::Either, PcKey::Up,       0},
    {'B',    After::Either, PcKey::Down,     0},
    {'C',    After::Either, PcKey::Right,    0},
    {'D',    After::Either, PcKey::Left,     0},
    {'H',    After::Either, PcKey::Home,     0},
    {'F',    After::Either, PcKey::End,      0},
    {'E',    After::Either, PcKey::Centre,   0},
    {'G',    After::Csi,    PcKey::Centre,   0},       // the Linux console
    {'P',    After::Either, PcKey::F1,       0},
    {'Q',    After::Either, PcKey::F2,       0},
    {'R',    After::Either, PcKey::F3,       0},       // after ESC [ only with a modifier
    {'S',    After::Either, PcKey::F4,       0},
    {'a',    After::Csi,    PcKey::Up,       kShift},  // rxvt
    {'b',    After::Csi,    PcKey::Down,     kShift},
    {'c',    After::Csi,    PcKey::Right,    kShift},
    {'d',    After::Csi,    PcKey::Left,     kShift},
    {'a',    After::Ss3,    PcKey::Up,       kCtrl},
    {'b',    After::Ss3,    PcKey::Down,     kCtrl},
    {'c',    After::Ss3,    PcKey::Right,    kCtrl},
    {'d',    After::Ss3,    PcKey::Left,     kCtrl},
});
// clang-format on

// Characters named by a final byte: the keypad in application mode shows
// them, as with Num Lock on; ESC [ Z is Shift+Tab.
struct FinalCharacter {
  unsigned char finalByte;
  After after;
  unsigned char character;
};

// clang-format off
constexpr auto kFinalCharacters = std::to_array<FinalCharacter>({
    // final after       character
    {'p',    After::Ss3, '0'},
    {'q',    After::Ss3, '1'},
    {'r',    After::Ss3, '2'},
    {'s',    After::Ss3, '3'},
    {'t',    After::Ss3, '4'},
    {'u',    After::Ss3, '5'},
    {'v',    After::Ss3, '6'},
    {'w',    After::Ss3, '7'},
    {'x',    After::Ss3, '8'},
    {'y',    After::Ss3, '9'},
    {'M',    After::Ss3, kEnter},
    {'k',    After::Ss3, '+'},
    {'m',    After::Ss3, '-'},
    {'j',    After::Ss3, '*'},
    {'o',    After::Ss3, '/'},
    {'n',    After::Ss3, '.'},
    {'X',    After::Ss3, '='},
    {'l',    After::Ss3, ','},
    {'Z',    After::Csi, '\t'},
});
// clang-format on

// Keys named by the number of ESC [ n ~. rxvt ends the same numbers with $
// for Shift, ^ for Ctrl and @ for both, and sends Shift+F3..F10 as 25..34,
// which xterm uses for F13..F20.
struct NumberKey {
  unsigned number;
  PcKey key;
  unsigned implied;
};

// clang-format off
constexpr auto kNumberKeys = std::to_array<NumberKey>({
    // number key              implied
    {1,       PcKey::Home,     0},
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
});
// clang-format on

struct NumberFinal {
  unsigned char finalByte;
  unsigned implied;
};

constexpr auto kNumberFinals = std::to_array<NumberFinal>({
    {'~', 0},
    {'$', kShift},
    {'^', kCtrl},
    {'@', kCtrl | kShift},
});

// The kitty keyboard protocol's codes for the keypad, from 57399 on: first
// what it shows with Num Lock on, then the keys it is without.
constexpr unsigned kKittyKeypadFirst = 57399;
constexpr std::string_view kKittyKeypadCharacters = "0123456789./*-+\r=,";
constexpr auto kKittyKeypadKeys = std::to_array<PcKey>({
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
constexpr unsigned kKittyEventRelease = 3;

void PushScanCode(unsigned char scan_code, std::deque<unsigned char>& keys) {
  keys.push_back(kNoCharacter);
  keys.push_back(scan_code);
}

// A character as the PC delivers it: Latin-1 as it is, byte 0 as Ctrl-2,
// either Backspace as 8, and what the PC cannot show as '?'.
void DeliverTyped(char32_t code, std::deque<unsigned char>& keys) {
  if (code == 0) {
    PushScanCode(kCtrl2ScanCode, keys);
  } else if (code == kDelete || code == kBackspace) {
    keys.push_back(kBackspace);
  } else if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
    keys.push_back(static_cast<unsigned char>(code));
  } else {
    keys.push_back(kUnknown);
  }
}

// A key without a character. With modifiers the PC has no code for, it is
// the key with those it has, taken in the PC's own order: Alt before Ctrl
// before Shift. Shift+Up is Up, Ctrl+Shift+Right is Ctrl+Right.
void DeliverNamed(PcKey key, unsigned modifiers, std::deque<unsigned char>& keys) {
  const PcScanCodes& codes = ScanCodesOf(key);
  unsigned char code = 0;
  if ((modifiers & kAlt) != 0) {
    code = codes.alt;
  }
  if (code == 0 && (modifiers & kCtrl) != 0) {
    code = codes.ctrl;
  }
  if (code == 0 && (modifiers & kShift) != 0) {
    code = codes.shift;
  }
  PushScanCode(code != 0 ? code : codes.plain, keys);
}

bool IsLetter(char32_t code) {
  return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

char32_t Lower(char32_t code) {
  return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
}

unsigned char AltScanCode(char32_t code) {
  const char32_t lower = Lower(code);
  if (lower >= 0x80) {
    return 0;
  }
  for (const PcAltRow& row : kPcAltRows) {
    const std::size_t at = row.characters.find(static_cast<char>(lower));
    if (at != std::string_view::npos) {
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

// A key with a character, the way a terminal names it in a key protocol or
// as ESC and the character (Alt). Alt with a key outside the Alt rows, and
// Shift or Ctrl where the PC has no code, leave the modifier out.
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
    code -= 'a' - 'A';
  }
  DeliverTyped(code, keys);
}

// The key a kitty code names. Codes of the Private Use Area beyond the
// keypad's are keys a PC keyboard does not have (F13, media keys, Shift
// alone): they deliver nothing.
void DeliverCodePoint(unsigned code, unsigned shifted, unsigned modifiers,
                      std::deque<unsigned char>& keys) {
  if (code >= kKittyKeypadFirst && code - kKittyKeypadFirst < kKittyKeypadCharacters.size()) {
    DeliverTyped(static_cast<unsigned char>(kKittyKeypadCharacters[code - kKittyKeypadFirst]),
                 keys);
    return;
  }
  const unsigned keypad_keys_first = kKittyKeypadFirst + kKittyKeypadCharacters.size();
  if (code >= keypad_keys_first && code - keypad_keys_first < kKittyKeypadKeys.size()) {
    DeliverNamed(kKittyKeypadKeys[code - keypad_keys_first], modifiers, keys);
    return;
  }
  const bool no_key = code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
                      (code >= 0xE000 && code <= 0xF8FF);
  if (no_key) {
    return;
  }
  if ((modifiers & kShift) != 0 && shifted != 0) {
    code = shifted;
    modifiers &= ~kShift;
  }
  DeliverCharacter(code, modifiers, keys);
}

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

void KeyDecoder::Feed(std::span<const unsigned char> bytes, std::deque<unsigned char>& keys) {
  for (unsigned char byte : bytes) {
    Byte(byte, keys);
  }
}

bool KeyDecoder::Pending() const {
  switch (state_) {
    case State::Escape:
    case State::EscapeEscape:
    case State::StringEscape:
    case State::RxvtDollar:
    case State::Utf8:
      return true;
    case State::Csi:
    case State::Ss3:
    case State::String:
      return sequence_.length == 0;
    default:
      return false;
  }
}

void KeyDecoder::Timeout(std::deque<unsigned char>& keys) {
  switch (state_) {
    case State::Escape:
    case State::StringEscape:
      keys.push_back(kEscape);
      break;
    case State::EscapeEscape:
      keys.push_back(kEscape);
      keys.push_back(kEscape);
      break;
    case State::RxvtDollar:
      DeliverSequence('$', keys);
      break;
    case State::Utf8:
      keys.push_back(kUnknown);
      state_ = State::Utf8Rest;  // its late bytes belong to this '?'
      return;
    case State::Csi:
    case State::Ss3:
    case State::String:
      if (sequence_.length != 0) {
        return;  // under way: the rest is still to come
      }
      DeliverIntroducerAlone(keys);
      break;
    default:
      return;
  }
  Reset();
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  sequence_ = {};
  utf8Value_ = 0;
  utf8Remaining_ = 0;
}

void KeyDecoder::Begin(State state, unsigned char introducer, bool alt_prefix) {
  Reset();
  state_ = state;
  sequence_.introducer = introducer;
  sequence_.altPrefix = alt_prefix;
}

void KeyDecoder::Byte(unsigned char byte, std::deque<unsigned char>& keys) {
  switch (state_) {
    case State::Ground:
      Ground(byte, keys);
      return;
    case State::Escape:
      Escape(byte, keys);
      return;
    case State::EscapeEscape:
      EscapeEscape(byte, keys);
      return;
    case State::Csi:
    case State::Ss3:
      InSequence(byte, keys);
      return;
    case State::RxvtDollar:
      RxvtDollar(byte, keys);
      return;
    case State::LinuxFunction:
      LinuxFunction(byte, keys);
      return;
    case State::Mouse:
      Mouse(byte, keys);
      return;
    case State::String:
      InString(byte, keys);
      return;
    case State::StringEscape:
      StringEscape(byte, keys);
      return;
    case State::Utf8:
      Utf8(byte, keys);
      return;
    case State::Utf8Rest:
      Utf8Rest(byte, keys);
      return;
  }
}

void KeyDecoder::Ground(unsigned char byte, std::deque<unsigned char>& keys) {
  if (byte == kEscape) {
    state_ = State::Escape;
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::Utf8;
    utf8Remaining_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8Value_ = byte & (byte >= 0xF0 ? 0x07u : byte >= 0xE0 ? 0x0Fu : 0x1Fu);
  } else if (byte >= 0x80) {
    keys.push_back(kUnknown);  // no UTF-8 character begins so
  } else {
    DeliverTyped(byte, keys);
  }
}

void KeyDecoder::Escape(unsigned char byte, std::deque<unsigned char>& keys) {
  switch (byte) {
    case '[':
      Begin(State::Csi, byte, false);
      return;
    case 'O':
      Begin(State::Ss3, byte, false);
      return;
    case ']':  // OSC
    case 'P':  // DCS
    case '_':  // APC
    case '^':  // PM
    case 'X':  // SOS
      Begin(State::String, byte, false);
      return;
    case kEscape:
      state_ = State::EscapeEscape;
      return;
    default:
      break;
  }
  Reset();
  if (byte >= 0x80) {
    Ground(byte, keys);  // Alt with a character beyond ASCII: the character
  } else {
    DeliverCharacter(byte, kAlt, keys);
  }
}

void KeyDecoder::EscapeEscape(unsigned char byte, std::deque<unsigned char>& keys) {
  if (byte == '[' || byte == 'O') {
    Begin(byte == '[' ? State::Csi : State::Ss3, byte, true);
    return;
  }
  keys.push_back(kEscape);  // the first ESC stood alone
  if (byte != kEscape) {
    state_ = State::Escape;
    Escape(byte, keys);
  }
}

// An introducer with nothing after it was a key press: Alt with that key
// (ESC [ is Alt+[, ESC P is Alt+Shift+P).
void KeyDecoder::DeliverIntroducerAlone(std::deque<unsigned char>& keys) const {
  if (sequence_.altPrefix) {
    keys.push_back(kEscape);
  }
  DeliverCharacter(sequence_.introducer, kAlt, keys);
}

// A control byte, DEL or a byte beyond ASCII cuts a sequence off: it is typed
// on its own, and whatever of the sequence came is swallowed.
void KeyDecoder::BreakOff(unsigned char byte, std::deque<unsigned char>& keys) {
  if (sequence_.length == 0) {
    DeliverIntroducerAlone(keys);
  }
  Reset();
  Ground(byte, keys);
}

void KeyDecoder::InSequence(unsigned char byte, std::deque<unsigned char>& keys) {
  if (byte < 0x20 || byte >= kDelete) {
    BreakOff(byte, keys);
    return;
  }
  Sequence& sequence = sequence_;
  const bool first = sequence.length == 0;
  sequence.length = std::min<std::size_t>(sequence.length + 1, 8);
  if (state_ == State::Csi && first && byte == '[') {
    state_ = State::LinuxFunction;
  } else if (byte >= '0' && byte <= ';') {
    sequence.malformed = sequence.malformed || sequence.intermediate != 0;
    Parameter(byte);
  } else if (byte >= '<' && byte <= '?') {
    if (first) {
      sequence.marker = byte;
    } else {
      sequence.malformed = true;
    }
  } else if (byte < 0x30) {
    sequence.malformed = sequence.malformed || sequence.intermediate != 0;
    sequence.intermediate = byte;
    // rxvt ends a key with $ for Shift; a reply goes on after it.
    if (byte == '$' && state_ == State::Csi && sequence.count == 1 && sequence.marker == 0 &&
        !sequence.malformed) {
      state_ = State::RxvtDollar;
    }
  } else {
    Finish(byte, keys);
  }
}

void KeyDecoder::Parameter(unsigned char byte) {
  Sequence& sequence = sequence_;
  if (sequence.count == 0) {
    sequence.count = 1;
  }
  if (byte == ';') {
    sequence.count = std::min(sequence.count + 1, kParameterLimit + 1);
    sequence.part = 0;
  } else if (byte == ':') {
    sequence.part = std::min(sequence.part + 1, kPartLimit);
  } else if (sequence.count <= kParameterLimit && sequence.part < kPartLimit) {
    unsigned& value = sequence.values[sequence.count - 1][sequence.part];
    value = value > 9'999'999 ? value : value * 10 + (byte - '0');
  }
}

void KeyDecoder::Finish(unsigned char final_byte, std::deque<unsigned char>& keys) {
  if (state_ == State::Csi && final_byte == 'M' && sequence_.length == 1) {
    state_ = State::Mouse;  // X10 or UTF-8 (1005) mouse report
    sequence_.mouseLeft = 3;
    return;
  }
  if (!sequence_.malformed && sequence_.marker == 0 && sequence_.intermediate == 0 &&
      sequence_.count <= kParameterLimit) {
    DeliverSequence(final_byte, keys);
  }
  Reset();
}

unsigned KeyDecoder::Value(std::size_t parameter, std::size_t part) const {
  return parameter < sequence_.count && parameter < kParameterLimit
             ? sequence_.values[parameter][part]
             : 0;
}

void KeyDecoder::DeliverSequence(unsigned char final_byte, std::deque<unsigned char>& keys) const {
  if (Value(1, 1) == kKittyEventRelease) {
    return;  // a key let go is no key press
  }
  const bool csi = state_ != State::Ss3;
  unsigned modifier = 1;
  if (csi) {
    modifier = sequence_.count >= 2 ? Value(1, 0) : 1;
  } else if (sequence_.count == 1) {
    modifier = Value(0, 0);  // ESC O 5 P, as old xterms send it
  } else if (sequence_.count > 1) {
    return;
  }
  const unsigned modifiers = ModifierBits(modifier) | (sequence_.altPrefix ? kAlt : 0);

  if (csi && final_byte == 'u') {  // kitty: CSI code:shifted ; modifiers:event ; text u
    DeliverCodePoint(Value(0, 0), Value(0, 1), modifiers, keys);
    return;
  }
  if (csi && final_byte == '~' && sequence_.count == 3 && Value(0, 0) == 27) {
    DeliverCodePoint(Value(2, 0), 0, modifiers, keys);  // xterm: CSI 27 ; modifiers ; code ~
    return;
  }
  if (sequence_.count > 2) {
    return;
  }
  const unsigned number = Value(0, 0);
  for (const NumberFinal& form : kNumberFinals) {
    if (csi && form.finalByte == final_byte) {
      const auto key = std::find_if(kNumberKeys.begin(), kNumberKeys.end(),
                                    [&](const NumberKey& k) { return k.number == number; });
      if (key != kNumberKeys.end()) {
        DeliverNamed(key->key, modifiers | key->implied | form.implied, keys);
      }
      return;
    }
  }
  if (csi && number > 1) {
    return;  // ESC [ 1 ; 5 A has its key number 1, or none
  }
  // Unmodified, ESC [ 1 ; 1 R or ESC [ R is the reply to a cursor position query.
  if (csi && final_byte == 'R' && modifier < 2) {
    return;
  }
  for (const FinalKey& form : kFinalKeys) {
    if (form.finalByte == final_byte && Matches(form.after, csi)) {
      DeliverNamed(form.key, modifiers | form.implied, keys);
      return;
    }
  }
  for (const FinalCharacter& form : kFinalCharacters) {
    if (form.finalByte == final_byte && Matches(form.after, csi)) {
      DeliverTyped(form.character, keys);
      return;
    }
  }
}

void KeyDecoder::RxvtDollar(unsigned char byte, std::deque<unsigned char>& keys) {
  if (byte >= 0x20 && byte < kDelete) {
    // More of the sequence: a reply, such as CSI 1 $ y. It names no key.
    state_ = State::Csi;
    sequence_.malformed = true;
    InSequence(byte, keys);
    return;
  }
  DeliverSequence('$', keys);
  Reset();
  Ground(byte, keys);
}

void KeyDecoder::LinuxFunction(unsigned char byte, std::deque<unsigned char>& keys) {
  if (byte < 0x20 || byte >= kDelete) {
    Reset();
    Ground(byte, keys);
    return;
  }
  if (byte >= 'A' && byte <= 'E') {
    const auto key = static_cast<PcKey>(static_cast<int>(PcKey::F1) + (byte - 'A'));
    DeliverNamed(key, sequence_.altPrefix ? kAlt : 0, keys);
  }
  Reset();
}

// Three characters, each one byte (X10) or, from 128 on, two bytes of UTF-8
// (mode 1005). A byte that cannot go on a UTF-8 character is X10's own.
void KeyDecoder::Mouse(unsigned char byte, std::deque<unsigned char>& keys) {
  Sequence& sequence = sequence_;
  if (sequence.mouseWide) {
    sequence.mouseWide = false;
    if (IsContinuation(byte)) {
      if (sequence.mouseLeft == 0) {
        Reset();
      }
      return;
    }
    if (sequence.mouseLeft == 0) {
      Reset();  // the report is over: this byte is typed
      Ground(byte, keys);
      return;
    }
  }
  --sequence.mouseLeft;
  sequence.mouseWide = byte >= 0xC2 && byte <= 0xDF;
  if (sequence.mouseLeft == 0 && !sequence.mouseWide) {
    Reset();
  }
}

void KeyDecoder::InString(unsigned char byte, std::deque<unsigned char>& keys) {
  const bool control = byte < 0x20 || byte == kDelete;
  if (sequence_.length == 0 && (control || byte >= 0x80)) {
    BreakOff(byte, keys);  // ESC P and then ESC: Alt+P was a key press
    return;
  }
  if (byte == kEscape) {
    state_ = State::StringEscape;
  } else if (byte == kBell || byte == kCancel || byte == kSubstitute) {
    Reset();  // its end, or cancelled
  } else {
    sequence_.length = std::min<std::size_t>(sequence_.length + 1, 8);
  }
}

void KeyDecoder::StringEscape(unsigned char byte, std::deque<unsigned char>& keys) {
  Reset();
  if (byte != '\\') {
    // An ESC that is no ST ends the string and begins what follows.
    state_ = State::Escape;
    Escape(byte, keys);
  }
}

void KeyDecoder::Utf8(unsigned char byte, std::deque<unsigned char>& keys) {
  if (!IsContinuation(byte)) {
    keys.push_back(kUnknown);  // a broken character, then this byte anew
    Reset();
    Ground(byte, keys);
    return;
  }
  utf8Value_ = (utf8Value_ << 6) | (byte & 0x3Fu);
  if (--utf8Remaining_ == 0) {
    keys.push_back(utf8Value_ >= 0xA0 && utf8Value_ <= 0xFF ? static_cast<unsigned char>(utf8Value_)
                                                            : kUnknown);
    Reset();
  }
}

void KeyDecoder::Utf8Rest(unsigned char byte, std::deque<unsigned char>& keys) {
  if (!IsContinuation(byte)) {
    Reset();
    Ground(byte, keys);
  } else if (--utf8Remaining_ == 0) {
    Reset();
  }
}

}  // namespace kocka
