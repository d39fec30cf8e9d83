#include "vt/key_decoder.hpp"

#include <algorithm>
#include <array>

#include "console/key_codes.hpp"
#include "enum_rows.hpp"
#include "vt/key_forms.hpp"
#include "vt/key_terminal_codes.hpp"
#include "vt/pc_key_delivery.hpp"

namespace kocka {

namespace {

constexpr unsigned char kBell = 7;
constexpr unsigned char kTab = 9;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1A;
// A parameter stops growing beyond this: no key has a number near it.
constexpr unsigned kValueLimit = 9'999'999;
// The characters of a mouse report after ESC [ M: button, column, row.
constexpr int kMouseCharacters = 3;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// A byte that may stand inside a control sequence: not a control byte,
// DEL or a byte beyond ASCII.
bool IsSequenceByte(unsigned char byte) {
  return byte >= 0x20 && byte < kDeleteByte;
}

// A mode-1005 coordinate goes up to 2015: two bytes of UTF-8 at most.
bool IsMouseLeadByte(unsigned char byte) {
  return byte >= 0xC2 && byte <= 0xDF;
}

bool BeginsMouseCharacter(unsigned char byte) {
  return (byte >= 0x20 && byte < 0x80) || IsMouseLeadByte(byte);
}

// Ctrl with a letter, which a terminal sends after ESC for Alt+Ctrl with the
// letter; but not Ctrl+H, I and M, the bytes of Backspace, Tab and Enter,
// keys of their own.
bool IsCtrlLetter(unsigned char byte) {
  return byte >= 1 && byte <= 26 && byte != kBackspace && byte != kTab && byte != kEnter;
}

}  // namespace

struct KeyDecoder::StateRow {
  State state;
  void (KeyDecoder::*onByte)(unsigned char, Keys&);
  bool (KeyDecoder::*pending)() const;
  void (KeyDecoder::*onWait)(Keys&);  // called only while pending
};

const KeyDecoder::StateRow& KeyDecoder::RowOfState(State state) {
  using D = KeyDecoder;
  // clang-format off
  static constexpr auto kRows = std::to_array<StateRow>({
      // state               on a byte           pending while               when the wait runs out
      {State::Ground,        &D::OnGround,       &D::Never,                  nullptr},
      {State::Escape,        &D::OnEscape,       &D::Always,                 &D::EscKey},
      {State::EscapeEscape,  &D::OnEscapeEscape, &D::Always,                 &D::TwoEscKeys},
      {State::Sequence,      &D::OnSequence,     &D::NothingAfterIntroducer, &D::IntroducerAlone},
      {State::MouseReport,   &D::OnMouseReport,  &D::MouseReportCouldBeOver, &D::MouseReportOver},
      {State::String,        &D::OnString,       &D::NothingAfterIntroducer, &D::IntroducerAlone},
      {State::StringEscape,  &D::OnStringEscape, &D::Always,                 &D::EscKey},
      {State::Utf8,          &D::OnUtf8,         &D::Always,                 &D::UnknownCharacter},
      {State::Utf8Rest,      &D::OnUtf8Rest,     &D::Always,                 &D::RestNeverCame},
  });
  // clang-format on
  static_assert(OneRowPerEnumerator<kRows, &StateRow::state>());
  return kRows[static_cast<std::size_t>(state)];
}

void KeyDecoder::Feed(std::span<const unsigned char> bytes, std::deque<unsigned char>& keys) {
  for (unsigned char byte : bytes) {
    (this->*RowOfState(state_).onByte)(byte, keys);
  }
}

bool KeyDecoder::Pending() const {
  return (this->*RowOfState(state_).pending)();
}

void KeyDecoder::Timeout(std::deque<unsigned char>& keys) {
  const StateRow& row = RowOfState(state_);
  if ((this->*row.pending)()) {
    (this->*row.onWait)(keys);
  }
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  parse_ = {};
  mouse_ = {};
  utf8_ = {};
}

void KeyDecoder::Begin(State state, unsigned char introducer, bool alt_prefix) {
  Reset();
  state_ = state;
  parse_.sequence.introducer = introducer;
  parse_.sequence.altPrefix = alt_prefix;
}

// --- On a byte ---

void KeyDecoder::OnGround(unsigned char byte, Keys& keys) {
  if (byte == kEscape) {
    state_ = State::Escape;
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::Utf8;
    utf8_.remaining = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8_.value = byte & (byte >= 0xF0 ? 0x07u : byte >= 0xE0 ? 0x0Fu : 0x1Fu);
  } else if (byte >= 0x80) {
    keys.push_back(kUnknownCharacter);  // no UTF-8 character begins so
  } else {
    DeliverTyped(byte, keys);
  }
}

void KeyDecoder::OnEscape(unsigned char byte, Keys& keys) {
  switch (byte) {
    case kEscape:
      state_ = State::EscapeEscape;
      return;
    case kCsiIntroducer:
    case kSs3Introducer:
      Begin(State::Sequence, byte, false);
      return;
    case ']':  // OSC
    case 'P':  // DCS
    case '_':  // APC
    case '^':  // PM
    case 'X':  // SOS
      Begin(State::String, byte, false);
      return;
    default:
      break;
  }
  Reset();
  if (byte >= 0x80) {
    OnGround(byte, keys);  // Alt with a character beyond ASCII: the character
  } else if (IsCtrlLetter(byte)) {
    DeliverCharacter(static_cast<char32_t>(byte + ('a' - 1)), kAlt | kCtrl, keys);
  } else {
    DeliverCharacter(byte, kAlt, keys);
  }
}

void KeyDecoder::OnEscapeEscape(unsigned char byte, Keys& keys) {
  if (byte == kCsiIntroducer || byte == kSs3Introducer) {
    Begin(State::Sequence, byte, true);
    return;
  }
  keys.push_back(kEscape);  // the first ESC stood alone
  state_ = State::Escape;
  OnEscape(byte, keys);
}

void KeyDecoder::OnSequence(unsigned char byte, Keys& keys) {
  if (!IsSequenceByte(byte)) {
    BreakOff(byte, keys);
    return;
  }
  KeySequence& sequence = parse_.sequence;
  const bool first = !parse_.begun;
  parse_.begun = true;
  const bool marker = first && ((byte >= '<' && byte <= '?') ||
                                IsMarkerOfAForm(sequence.introducer, byte));  // CSI [ A
  if (marker) {
    sequence.marker = byte;
  } else if (byte >= '0' && byte <= ';') {
    parse_.malformed = parse_.malformed || sequence.intermediate != 0;
    Parameter(byte);
  } else if (byte >= '<' && byte <= '?') {
    parse_.malformed = true;  // a marker after the first byte
  } else if (byte >= 0x40 || EndsAKey(byte)) {
    Finish(byte, keys);  // the final byte, or one below 0x30 that a form ends with: CSI 7 $
  } else {
    Intermediate(byte);
  }
}

// Three characters: one byte each in X10, a UTF-8 character each in mode
// 1005. Bytes that read as UTF-8 are taken as mode 1005's while they come in
// time; once the three bytes of X10 are there, a byte that cannot go on as
// mode 1005 is the next key, and the short wait running out ends the report.
void KeyDecoder::OnMouseReport(unsigned char byte, Keys& keys) {
  MouseReport& report = mouse_;
  const bool goes_on_as_utf8 =
      report.utf8 && (report.inCharacter ? IsContinuation(byte) : BeginsMouseCharacter(byte));
  if (report.bytes >= kMouseCharacters && !goes_on_as_utf8) {
    Reset();
    OnGround(byte, keys);
    return;
  }
  ++report.bytes;
  if (!goes_on_as_utf8) {
    report.utf8 = false;
  } else if (report.inCharacter || !IsMouseLeadByte(byte)) {
    report.inCharacter = false;
    ++report.characters;
  } else {
    report.inCharacter = true;
  }
  const int count = report.utf8 ? report.characters : report.bytes;
  if (count == kMouseCharacters) {
    Reset();
  }
}

void KeyDecoder::OnString(unsigned char byte, Keys& keys) {
  const bool control = byte < 0x20 || byte == kDeleteByte;
  if (!parse_.begun && (control || byte >= 0x80)) {
    BreakOff(byte, keys);  // ESC P and then ESC: Alt+P was a key press
    return;
  }
  if (byte == kEscape) {
    state_ = State::StringEscape;
  } else if (byte == kBell || byte == kCancel || byte == kSubstitute) {
    Reset();  // its end, or cancelled
  } else {
    parse_.begun = true;
  }
}

void KeyDecoder::OnStringEscape(unsigned char byte, Keys& keys) {
  Reset();
  if (byte != '\\') {
    // An ESC that is no ST ends the string and begins what follows.
    state_ = State::Escape;
    OnEscape(byte, keys);
  }
}

void KeyDecoder::OnUtf8(unsigned char byte, Keys& keys) {
  if (!IsContinuation(byte)) {
    keys.push_back(kUnknownCharacter);  // a broken character, then this byte anew
    Reset();
    OnGround(byte, keys);
    return;
  }
  utf8_.value = (utf8_.value << 6) | (byte & 0x3Fu);
  if (--utf8_.remaining == 0) {
    keys.push_back(utf8_.value >= 0xA0 && utf8_.value <= 0xFF
                       ? static_cast<unsigned char>(utf8_.value)
                       : kUnknownCharacter);
    Reset();
  }
}

void KeyDecoder::OnUtf8Rest(unsigned char byte, Keys& keys) {
  if (!IsContinuation(byte)) {
    Reset();
    OnGround(byte, keys);
  } else if (--utf8_.remaining == 0) {
    Reset();
  }
}

// --- Pending ---

bool KeyDecoder::Never() const {
  return false;
}

bool KeyDecoder::Always() const {
  return true;
}

bool KeyDecoder::NothingAfterIntroducer() const {
  return !parse_.begun;
}

bool KeyDecoder::MouseReportCouldBeOver() const {
  return mouse_.bytes >= kMouseCharacters;
}

// --- When the short wait runs out ---

void KeyDecoder::EscKey(Keys& keys) {
  keys.push_back(kEscape);
  Reset();
}

void KeyDecoder::TwoEscKeys(Keys& keys) {
  keys.push_back(kEscape);
  keys.push_back(kEscape);
  Reset();
}

// An introducer with nothing after it was a key press: Alt with that key
// (ESC [ is Alt+[, ESC P is Alt+Shift+P).
void KeyDecoder::IntroducerAlone(Keys& keys) {
  if (parse_.sequence.altPrefix) {
    keys.push_back(kEscape);
  }
  DeliverCharacter(parse_.sequence.introducer, kAlt, keys);
  Reset();
}

void KeyDecoder::MouseReportOver(Keys& /*keys*/) {
  Reset();
}

void KeyDecoder::UnknownCharacter(Keys& keys) {
  keys.push_back(kUnknownCharacter);
  state_ = State::Utf8Rest;  // its late bytes belong to this '?', for one more wait
}

// The rest of a character cut short did not come within one more short wait
// either: the lead byte was a key of its own, and what comes now are new
// keys (a terminal that sends Latin-1 or Latin-2, one byte a key).
void KeyDecoder::RestNeverCame(Keys& /*keys*/) {
  Reset();
}

// --- The parts of a sequence ---

void KeyDecoder::Parameter(unsigned char byte) {
  KeySequence& sequence = parse_.sequence;
  if (sequence.count == 0) {
    sequence.count = 1;
  }
  if (byte == ';') {
    sequence.count = std::min(sequence.count + 1, KeySequence::kParameterLimit + 1);
    parse_.part = 0;
  } else if (byte == ':') {
    parse_.part = std::min(parse_.part + 1, KeySequence::kPartLimit);
  } else if (sequence.count <= KeySequence::kParameterLimit &&
             parse_.part < KeySequence::kPartLimit) {
    unsigned& value = sequence.values[sequence.count - 1][parse_.part];
    value = value > kValueLimit ? value : value * 10 + (byte - '0');
  }
}

void KeyDecoder::Intermediate(unsigned char byte) {
  KeySequence& sequence = parse_.sequence;
  parse_.malformed = parse_.malformed || sequence.intermediate != 0;
  sequence.intermediate = byte;
}

// A byte 0x20..0x2F ends the sequence where a form names it so as a final
// byte, rxvt's $ after a key number (CSI 7 $): complete as it stands, so that
// the next byte is a new key. Anywhere else it is an intermediate byte.
bool KeyDecoder::EndsAKey(unsigned char byte) const {
  if (parse_.malformed) {
    return false;  // names no key: the final byte after it ends it
  }
  KeySequence ended = parse_.sequence;
  ended.finalByte = byte;
  return NamesAKey(ended);
}

void KeyDecoder::Finish(unsigned char final_byte, Keys& keys) {
  KeySequence& sequence = parse_.sequence;
  sequence.finalByte = final_byte;
  // ESC [ M with nothing between: the raw characters of an X10 or mode-1005
  // mouse report follow.
  const bool mouse_report = sequence.introducer == kCsiIntroducer && final_byte == 'M' &&
                            sequence.count == 0 && sequence.marker == 0 &&
                            sequence.intermediate == 0;
  if (mouse_report) {
    Reset();
    state_ = State::MouseReport;
    return;
  }
  if (!parse_.malformed) {
    DeliverKeySequence(sequence, keys);
  }
  Reset();
}

// A control byte, DEL or a byte beyond ASCII cuts a sequence off: it is typed
// on its own, and whatever of the sequence came is swallowed.
void KeyDecoder::BreakOff(unsigned char byte, Keys& keys) {
  if (parse_.begun) {
    Reset();
  } else {
    IntroducerAlone(keys);
  }
  OnGround(byte, keys);
}

}  // namespace kocka
