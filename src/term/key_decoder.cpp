#include "term/key_decoder.hpp"

#include <algorithm>
#include <string_view>

#include "console/key_codes.hpp"
#include "term/key_sequences.hpp"
#include "term/pc_key_delivery.hpp"
#include "term/pc_scan_codes.hpp"

namespace kocka {

namespace {

constexpr unsigned char kBell = 7;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1A;

unsigned ModifierBits(unsigned parameter) {
  return parameter > 0 ? parameter - 1 : 0;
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
      keys.push_back(kUnknownCharacter);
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
    keys.push_back(kUnknownCharacter);  // no UTF-8 character begins so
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
  if (byte < 0x20 || byte >= kDeleteByte) {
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
    if (form.finalByte == final_byte && IntroducedBy(form.after, csi)) {
      DeliverNamed(form.key, modifiers | form.implied, keys);
      return;
    }
  }
  for (const FinalCharacter& form : kFinalCharacters) {
    if (form.finalByte == final_byte && IntroducedBy(form.after, csi)) {
      DeliverTyped(form.character, keys);
      return;
    }
  }
}

void KeyDecoder::RxvtDollar(unsigned char byte, std::deque<unsigned char>& keys) {
  if (byte >= 0x20 && byte < kDeleteByte) {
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
  if (byte < 0x20 || byte >= kDeleteByte) {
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
  const bool control = byte < 0x20 || byte == kDeleteByte;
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
    keys.push_back(kUnknownCharacter);  // a broken character, then this byte anew
    Reset();
    Ground(byte, keys);
    return;
  }
  utf8Value_ = (utf8Value_ << 6) | (byte & 0x3Fu);
  if (--utf8Remaining_ == 0) {
    keys.push_back(utf8Value_ >= 0xA0 && utf8Value_ <= 0xFF ? static_cast<unsigned char>(utf8Value_)
                                                            : kUnknownCharacter);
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
