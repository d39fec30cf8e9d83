#include "term/key_forms.hpp"

#include <optional>
#include <string_view>

#include "console/key_codes.hpp"
#include "term/key_sequences.hpp"
#include "term/key_terminal_codes.hpp"
#include "term/pc_key_delivery.hpp"
#include "term/pc_scan_codes.hpp"

namespace kocka {

namespace {

using Keys = std::deque<unsigned char>;

unsigned AltPrefix(const KeySequence& sequence) {
  return sequence.altPrefix ? kAlt : 0;
}

// The modifiers a modifier parameter stands for (1 + their bits; empty is
// none), with Alt for an ESC before the sequence.
unsigned Modifiers(const KeySequence& sequence, std::size_t parameter) {
  const unsigned value = sequence.Value(parameter);
  return (value > 0 ? value - 1 : 0) | AltPrefix(sequence);
}

// kitty's event in the modifier's second part: a key let go is no key press.
bool Released(const KeySequence& sequence, std::size_t parameter) {
  return sequence.Value(parameter, 1) == kKittyEventRelease;
}

// Where the modifier of a key named by its final byte stands: after the key
// number 1 (CSI 1 ; 5 A), or alone (CSI 5 A, SS3 5 P). None where the
// parameters name another key number (CSI 2 ; 5 A) or are too many.
std::optional<std::size_t> FinalKeyModifier(const KeySequence& sequence) {
  if (sequence.count <= 1) {
    return 0;
  }
  if (sequence.count == 2 && sequence.Value(0) <= 1) {
    return 1;
  }
  return std::nullopt;
}

// The key a kitty code names. Codes of the Private Use Area beyond the
// keypad's are keys a PC keyboard does not have (F13, media keys, Shift
// alone), and surrogates are no characters: they deliver nothing.
void DeliverCodePoint(unsigned code, unsigned shifted, unsigned modifiers, Keys& keys) {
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

// The handlers, one for each form. A handler takes the sequence if its
// parameters are of the form, and delivers what it names, which may be
// nothing; if it does not take it, a later row may.

// xterm's modifyOtherKeys: CSI 27 ; modifiers ; code ~.
bool ModifyOtherKeys(const KeySequence& sequence, Keys& keys) {
  if (sequence.count != 3 || sequence.Value(0) != 27) {
    return false;
  }
  if (!Released(sequence, 1)) {
    DeliverCodePoint(sequence.Value(2), 0, Modifiers(sequence, 1), keys);
  }
  return true;
}

// CSI n ; modifiers ~, and rxvt's n $ (Shift), n ^ (Ctrl) and n @ (both).
bool NumberedKey(const KeySequence& sequence, Keys& keys) {
  const NumberKey* key = FindNumberKey(sequence.Value(0));
  if (key == nullptr || sequence.count > 2 || Released(sequence, 1)) {
    return true;
  }
  unsigned implied = key->implied;
  for (const NumberFinal& form : kNumberFinals) {
    if (form.finalByte == sequence.finalByte) {
      implied |= form.implied;
    }
  }
  DeliverNamed(key->key, Modifiers(sequence, 1) | implied, keys);
  return true;
}

// mintty's digits with modifiers: CSI 1 ; modifiers p..y for 0..9.
bool MinttyDigit(const KeySequence& sequence, Keys& keys) {
  if (sequence.count != 2 || sequence.Value(0) != 1) {
    return false;
  }
  const auto digit = static_cast<char32_t>('0' + (sequence.finalByte - 'p'));
  DeliverCharacter(digit, Modifiers(sequence, 1), keys);
  return true;
}

// kitty: CSI code:shifted ; modifiers:event ; text u.
bool KittyKey(const KeySequence& sequence, Keys& keys) {
  if (!Released(sequence, 1)) {
    DeliverCodePoint(sequence.Value(0), sequence.Value(0, 1), Modifiers(sequence, 1), keys);
  }
  return true;
}

// The reply to a cursor position query, CSI row ; column R: unless it is F3
// with modifiers (CSI 1 ; 5 R, CSI 5 R), which it takes for the key.
bool CursorPositionReport(const KeySequence& sequence, Keys& /*keys*/) {
  const std::optional<std::size_t> modifier = FinalKeyModifier(sequence);
  return !modifier || sequence.Value(*modifier) < 2;
}

// st's Insert outside application keypad mode: CSI 4 h.
bool StInsert(const KeySequence& sequence, Keys& keys) {
  if (sequence.count != 1 || sequence.Value(0) != 4) {
    return false;
  }
  DeliverNamed(PcKey::Insert, AltPrefix(sequence), keys);
  return true;
}

// The Linux console's F1..F5: CSI [ A..E.
bool LinuxFunctionKey(const KeySequence& sequence, Keys& keys) {
  if (sequence.count != 0) {
    return false;
  }
  const auto key = static_cast<PcKey>(static_cast<int>(PcKey::F1) + (sequence.finalByte - 'A'));
  DeliverNamed(key, AltPrefix(sequence), keys);
  return true;
}

// mintty's ESC in its application escape mode: SS3 [.
bool MinttyEsc(const KeySequence& sequence, Keys& keys) {
  if (sequence.count != 0) {
    return false;
  }
  keys.push_back(kEscape);
  return true;
}

// A key or a character named by the final byte (kFinalKeys,
// kFinalCharacters), with the modifiers its parameters give.
bool FinalByteKey(const KeySequence& sequence, Keys& keys) {
  const std::optional<std::size_t> modifier = FinalKeyModifier(sequence);
  if (!modifier || Released(sequence, *modifier)) {
    return true;
  }
  const bool csi = sequence.introducer == kCsiIntroducer;
  for (const FinalKey& form : kFinalKeys) {
    if (form.finalByte == sequence.finalByte && IntroducedBy(form.after, csi)) {
      DeliverNamed(form.key, Modifiers(sequence, *modifier) | form.implied, keys);
      return true;
    }
  }
  for (const FinalCharacter& form : kFinalCharacters) {
    if (form.finalByte == sequence.finalByte && IntroducedBy(form.after, csi)) {
      DeliverTyped(form.character, keys);
      return true;
    }
  }
  return true;
}

struct Form {
  KeyIntroducer introducer;
  unsigned char marker;
  unsigned char intermediate;
  std::string_view finals;  // the final bytes of the form; kAnyFinal: every one
  bool (*handler)(const KeySequence&, Keys&);
};

constexpr std::string_view kAnyFinal{};

// The forms of sequences that name keys. A sequence goes to the first row of
// its introducer, marker, intermediate and final byte whose handler takes
// it; what no row takes (mouse and focus reports, replies, an unknown form)
// names no key.
// clang-format off
constexpr auto kForms = std::to_array<Form>({
    // introducer           marker  intermediate  finals        handler
    {KeyIntroducer::Csi,     0,      0,            "~",          &ModifyOtherKeys},
    {KeyIntroducer::Csi,     0,      0,            "~$^@",       &NumberedKey},
    {KeyIntroducer::Csi,     0,      0,            "pqrstuvwxy", &MinttyDigit},  // before kitty's u
    {KeyIntroducer::Csi,     0,      0,            "u",          &KittyKey},
    {KeyIntroducer::Csi,     0,      0,            "R",          &CursorPositionReport},
    {KeyIntroducer::Csi,     0,      0,            "h",          &StInsert},
    {KeyIntroducer::Csi,     '[',    0,            "ABCDE",      &LinuxFunctionKey},
    {KeyIntroducer::Ss3,     0,      0,            "[",          &MinttyEsc},
    {KeyIntroducer::Either,  0,      0,            kAnyFinal,    &FinalByteKey},
});
// clang-format on

bool IsOfForm(const Form& form, const KeySequence& sequence) {
  return IntroducedBy(form.introducer, sequence.introducer == kCsiIntroducer) &&
         form.marker == sequence.marker && form.intermediate == sequence.intermediate &&
         (form.finals.empty() ||
          form.finals.find(static_cast<char>(sequence.finalByte)) != std::string_view::npos);
}

}  // namespace

void DeliverKeySequence(const KeySequence& sequence, std::deque<unsigned char>& keys) {
  if (sequence.count > KeySequence::kParameterLimit) {
    return;
  }
  for (const Form& form : kForms) {
    if (IsOfForm(form, sequence) && form.handler(sequence, keys)) {
      return;
    }
  }
}

}  // namespace kocka
