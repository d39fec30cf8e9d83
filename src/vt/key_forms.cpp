#include "vt/key_forms.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "console/key_codes.hpp"
#include "vt/key_sequences.hpp"
#include "vt/key_terminal_codes.hpp"
#include "vt/pc_key_delivery.hpp"
#include "vt/pc_scan_codes.hpp"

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
constexpr bool Released(const KeySequence& sequence, std::size_t parameter) {
  return sequence.Value(parameter, 1) == kKittyEventRelease;
}

// Where the modifier of a key named by its final byte stands: after the key
// number 1 (CSI 1 ; 5 A), or alone (CSI 5 A, SS3 5 P). None where the
// parameters name another key number (CSI 2 ; 5 A) or are too many.
constexpr std::optional<std::size_t> FinalKeyModifier(const KeySequence& sequence) {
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
// alone), and 0, surrogates and codes beyond Unicode are no characters:
// they deliver nothing.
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

// The forms, each as two functions: whether a sequence of the form's
// introducer, marker, intermediate and final byte is the form (what it
// names, be it a key the PC has or not), and what it delivers, which may be
// nothing (a key let go, a key the PC does not have).

// xterm's modifyOtherKeys: CSI 27 ; modifiers ; code ~.
constexpr bool IsModifyOtherKeys(const KeySequence& sequence) {
  return sequence.count == 3 && sequence.Value(0) == 27;
}

void ModifyOtherKeys(const KeySequence& sequence, Keys& keys) {
  if (!Released(sequence, 1)) {
    DeliverCodePoint(sequence.Value(2), 0, Modifiers(sequence, 1), keys);
  }
}

constexpr const NumberFinal* FindNumberFinal(unsigned char final_byte) {
  for (const NumberFinal& form : kNumberFinals) {
    if (form.finalByte == final_byte) {
      return &form;
    }
  }
  return nullptr;
}

// CSI n ; modifiers ~, and rxvt's n $ (Shift), n ^ (Ctrl) and n @ (both).
constexpr bool IsNumberedKey(const KeySequence& sequence) {
  const NumberFinal* form = FindNumberFinal(sequence.finalByte);
  return FindNumberKey(sequence.Value(0)) != nullptr && form != nullptr &&
         sequence.count <= form->parameters;
}

void NumberedKey(const KeySequence& sequence, Keys& keys) {
  if (Released(sequence, 1)) {
    return;
  }
  const NumberKey& key = *FindNumberKey(sequence.Value(0));
  const unsigned implied = key.implied | FindNumberFinal(sequence.finalByte)->implied;
  DeliverNamed(key.key, Modifiers(sequence, 1) | implied, keys);
}

// mintty's digits with modifiers: CSI 1 ; modifiers p..y for 0..9.
constexpr bool IsMinttyDigit(const KeySequence& sequence) {
  return sequence.count == 2 && sequence.Value(0) == 1;
}

void MinttyDigit(const KeySequence& sequence, Keys& keys) {
  const auto digit = static_cast<char32_t>('0' + (sequence.finalByte - 'p'));
  DeliverCharacter(digit, Modifiers(sequence, 1), keys);
}

// kitty: CSI code:shifted ; modifiers:event ; text u. kitty names a key by
// its code without modifiers: a code from the space on, or Tab, Enter and
// ESC; never another control character (mintty's CSI 1 ; 5 u is its 5).
constexpr bool IsKittyKey(const KeySequence& sequence) {
  const unsigned code = sequence.Value(0);
  return code >= ' ' || code == '\t' || code == kEnter || code == kEscape;
}

void KittyKey(const KeySequence& sequence, Keys& keys) {
  if (!Released(sequence, 1)) {
    DeliverCodePoint(sequence.Value(0), sequence.Value(0, 1), Modifiers(sequence, 1), keys);
  }
}

// F3 with modifiers after ESC [: CSI 1 ; 5 R, CSI 5 R. Without a modifier,
// CSI row ; column R is the reply to a cursor position query.
constexpr bool IsModifiedF3(const KeySequence& sequence) {
  const std::optional<std::size_t> modifier = FinalKeyModifier(sequence);
  return modifier && sequence.Value(*modifier) >= 2;
}

void ModifiedF3(const KeySequence& sequence, Keys& keys) {
  const std::size_t modifier = *FinalKeyModifier(sequence);
  if (!Released(sequence, modifier)) {
    DeliverNamed(PcKey::F3, Modifiers(sequence, modifier), keys);
  }
}

// st's Insert outside application keypad mode: CSI 4 h.
constexpr bool IsStInsert(const KeySequence& sequence) {
  return sequence.count == 1 && sequence.Value(0) == 4;
}

void StInsert(const KeySequence& sequence, Keys& keys) {
  DeliverNamed(PcKey::Insert, AltPrefix(sequence), keys);
}

// The Linux console's F1..F5: CSI [ A..E.
constexpr bool IsLinuxFunctionKey(const KeySequence& sequence) {
  return sequence.count == 0;
}

void LinuxFunctionKey(const KeySequence& sequence, Keys& keys) {
  const auto key = static_cast<PcKey>(static_cast<int>(PcKey::F1) + (sequence.finalByte - 'A'));
  DeliverNamed(key, AltPrefix(sequence), keys);
}

// mintty's ESC in its application escape mode: SS3 [.
constexpr bool IsMinttyEsc(const KeySequence& sequence) {
  return sequence.count == 0;
}

void MinttyEsc(const KeySequence& /*sequence*/, Keys& keys) {
  keys.push_back(kEscape);
}

// A key or a character named by the final byte (kFinalKeys,
// kFinalCharacters), with the modifiers its parameters give.
constexpr bool IsFinalByteKey(const KeySequence& sequence) {
  return FinalKeyModifier(sequence).has_value();
}

void FinalByteKey(const KeySequence& sequence, Keys& keys) {
  const std::size_t modifier = *FinalKeyModifier(sequence);
  if (Released(sequence, modifier)) {
    return;
  }
  const bool csi = sequence.introducer == kCsiIntroducer;
  for (const FinalKey& form : kFinalKeys) {
    if (form.finalByte == sequence.finalByte && IntroducedBy(form.introducer, csi)) {
      DeliverNamed(form.key, Modifiers(sequence, modifier) | form.implied, keys);
      return;
    }
  }
  for (const FinalCharacter& form : kFinalCharacters) {
    if (form.finalByte == sequence.finalByte && IntroducedBy(form.introducer, csi)) {
      DeliverTyped(form.character, keys);
      return;
    }
  }
}

// The final bytes the key tables name after one introducer.
struct FinalBytes {
  std::array<char, kFinalKeys.size() + kFinalCharacters.size()> bytes{};
  std::size_t count = 0;

  constexpr void Add(unsigned char final_byte) { bytes[count++] = static_cast<char>(final_byte); }
  constexpr std::string_view View() const { return {bytes.data(), count}; }
};

constexpr FinalBytes FinalBytesAfter(KeyIntroducer introducer) {
  const bool csi = introducer == KeyIntroducer::Csi;
  FinalBytes finals;
  for (const FinalKey& form : kFinalKeys) {
    if (IntroducedBy(form.introducer, csi)) {
      finals.Add(form.finalByte);
    }
  }
  for (const FinalCharacter& form : kFinalCharacters) {
    if (IntroducedBy(form.introducer, csi)) {
      finals.Add(form.finalByte);
    }
  }
  return finals;
}

constexpr FinalBytes kFinalsAfterCsi = FinalBytesAfter(KeyIntroducer::Csi);
constexpr FinalBytes kFinalsAfterSs3 = FinalBytesAfter(KeyIntroducer::Ss3);

struct Form {
  KeyIntroducer introducer;
  unsigned char marker;
  unsigned char intermediate;
  std::string_view finals;
  bool (*names)(const KeySequence&);  // whether a sequence of the columns before is the form
  void (*deliver)(const KeySequence&, Keys&);
};

// The forms of sequences that name keys. A sequence is of the one row whose
// introducer, marker, intermediate, final byte and names say so; what no row
// names (mouse and focus reports, replies, an unknown form) is no key. No
// sequence is of two rows (checked below), so the order of the rows
// decides nothing. The last two rows end in the final bytes the key tables
// name. A marker beyond < = > ? (the Linux console's [) and a final byte
// below 0x30 (rxvt's $) bend how a sequence is read: the decoder takes both
// from this table (IsMarkerOfAForm, NamesAKey).
// clang-format off
constexpr auto kForms = std::to_array<Form>({
    // introducer           marker  intermediate  finals                   names                 deliver
    {KeyIntroducer::Csi,     0,      0,            "~",                     &IsModifyOtherKeys,   &ModifyOtherKeys},
    {KeyIntroducer::Csi,     0,      0,            "~$^@",                  &IsNumberedKey,       &NumberedKey},
    {KeyIntroducer::Csi,     0,      0,            "pqrstuvwxy",            &IsMinttyDigit,       &MinttyDigit},
    {KeyIntroducer::Csi,     0,      0,            "u",                     &IsKittyKey,          &KittyKey},
    {KeyIntroducer::Csi,     0,      0,            "R",                     &IsModifiedF3,        &ModifiedF3},
    {KeyIntroducer::Csi,     0,      0,            "h",                     &IsStInsert,          &StInsert},
    {KeyIntroducer::Csi,     '[',    0,            "ABCDE",                 &IsLinuxFunctionKey,  &LinuxFunctionKey},
    {KeyIntroducer::Ss3,     0,      0,            "[",                     &IsMinttyEsc,         &MinttyEsc},
    {KeyIntroducer::Csi,     0,      0,            kFinalsAfterCsi.View(),  &IsFinalByteKey,      &FinalByteKey},
    {KeyIntroducer::Ss3,     0,      0,            kFinalsAfterSs3.View(),  &IsFinalByteKey,      &FinalByteKey},
});
// clang-format on

constexpr bool IsOfForm(const Form& form, const KeySequence& sequence) {
  return IntroducedBy(form.introducer, sequence.introducer == kCsiIntroducer) &&
         form.marker == sequence.marker && form.intermediate == sequence.intermediate &&
         form.finals.find(static_cast<char>(sequence.finalByte)) != std::string_view::npos &&
         form.names(sequence);
}

constexpr const Form* FormOf(const KeySequence& sequence) {
  if (sequence.count > KeySequence::kParameterLimit) {
    return nullptr;
  }
  for (const Form& form : kForms) {
    if (IsOfForm(form, sequence)) {
      return &form;
    }
  }
  return nullptr;
}

// --- No sequence of two rows ---

// Parameter values to try: the small numbers, every key number and the
// edges of kitty's codes; after the first parameter, the values forms tell
// apart by.
constexpr auto kFirstValues = [] {
  std::array<unsigned, 41 + kNumberKeys.size() + 10> values{};
  std::size_t at = 0;
  for (unsigned value = 0; value <= 40; ++value) {
    values[at++] = value;
  }
  for (const NumberKey& key : kNumberKeys) {
    values[at++] = key.number;
  }
  for (const unsigned value : {97u, 127u, 0xD800u, 0xDFFFu, 0xE000u, 57376u, kKittyKeypadFirst,
                               57441u, 0x10FFFFu, 0x110000u}) {
    values[at++] = value;
  }
  return values;
}();
constexpr auto kLaterValues = std::to_array<unsigned>({0, 1, 2, 5, 27});

// Whether two rows of a sequence's introducer, marker, intermediate and
// final byte both name it with no parameters or with up to three of the
// values above.
constexpr bool BothName(const Form& a, const Form& b, KeySequence sequence) {
  const auto both = [&] { return a.names(sequence) && b.names(sequence); };
  sequence.count = 0;
  if (both()) {
    return true;
  }
  for (const unsigned first : kFirstValues) {
    sequence.values[0][0] = first;
    sequence.count = 1;
    if (both()) {
      return true;
    }
    for (const unsigned second : kLaterValues) {
      sequence.values[1][0] = second;
      sequence.count = 2;
      if (both()) {
        return true;
      }
      for (const unsigned third : kLaterValues) {
        sequence.values[2][0] = third;
        sequence.count = 3;
        if (both()) {
          return true;
        }
      }
      sequence.values[2][0] = 0;
    }
    sequence.values[1][0] = 0;
  }
  return false;
}

constexpr bool Overlap(const Form& a, const Form& b) {
  if (a.marker != b.marker || a.intermediate != b.intermediate) {
    return false;
  }
  for (const unsigned char introducer : {kCsiIntroducer, kSs3Introducer}) {
    const bool csi = introducer == kCsiIntroducer;
    if (!IntroducedBy(a.introducer, csi) || !IntroducedBy(b.introducer, csi)) {
      continue;
    }
    for (const char final_byte : a.finals) {
      if (b.finals.find(final_byte) == std::string_view::npos) {
        continue;
      }
      KeySequence sequence;
      sequence.introducer = introducer;
      sequence.marker = a.marker;
      sequence.intermediate = a.intermediate;
      sequence.finalByte = static_cast<unsigned char>(final_byte);
      if (BothName(a, b, sequence)) {
        return true;
      }
    }
  }
  return false;
}

constexpr bool NoSequenceOfTwoForms() {
  for (std::size_t i = 0; i < kForms.size(); ++i) {
    for (std::size_t j = i + 1; j < kForms.size(); ++j) {
      if (Overlap(kForms[i], kForms[j])) {
        return false;
      }
    }
  }
  return true;
}

static_assert(NoSequenceOfTwoForms(),
              "two rows of kForms name one sequence: tell them apart by what each names");

}  // namespace

void DeliverKeySequence(const KeySequence& sequence, std::deque<unsigned char>& keys) {
  if (const Form* form = FormOf(sequence)) {
    form->deliver(sequence, keys);
  }
}

bool NamesAKey(const KeySequence& sequence) {
  return FormOf(sequence) != nullptr;
}

bool IsMarkerOfAForm(unsigned char introducer, unsigned char byte) {
  for (const Form& form : kForms) {
    if (byte != 0 && form.marker == byte &&
        IntroducedBy(form.introducer, introducer == kCsiIntroducer)) {
      return true;
    }
  }
  return false;
}

}  // namespace kocka
