#include "vt/key_forms.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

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
constexpr bool IsNumberKey(const KeySequence& sequence) {
  const NumberFinal* form = FindNumberFinal(sequence.finalByte);
  return FindNumberKey(sequence.Value(0)) != nullptr && form != nullptr &&
         sequence.count <= form->parameters;
}

void DeliverNumberKey(const KeySequence& sequence, Keys& keys) {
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
// sequence is of two rows, so the order of the rows decides nothing, and no
// row names a sequence the decoder never finishes (see "No row in the way of
// another" below for what the build checks, and fuzz/fuzz_key_forms.cpp for
// the check of any sequence). The last two rows end in the final bytes the
// key tables name. A marker beyond < = > ? (the Linux console's [) and a
// final byte below 0x30 (rxvt's $) bend how a sequence is read: the decoder
// takes both from this table (IsMarkerOfAForm, NamesAKey).
// clang-format off
constexpr auto kForms = std::to_array<Form>({
    // introducer           marker  intermediate  finals                   names                 deliver
    {KeyIntroducer::Csi,     0,      0,            "~",                     &IsModifyOtherKeys,   &ModifyOtherKeys},
    {KeyIntroducer::Csi,     0,      0,            "~$^@",                  &IsNumberKey,         &DeliverNumberKey},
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

// --- No row in the way of another ---
//
// Two rows are in each other's way where one sequence is of both (the first
// in the table would take it), or where a row's intermediate byte is a final
// byte of another row that names the sequence up to that byte: the decoder
// ends the sequence there (rxvt's CSI 7 $), and the row with the
// intermediate never sees it. The build tries each pair of rows with every
// introducer, marker and final byte they share, no parameters, and one to
// three parameters of the values below (the first of kFirstValues, the
// second of kSecondValues, the third of kThirdValues), none with
// sub-parameters. The fuzz target fuzz/fuzz_key_forms.cpp asks FormsNaming
// of any sequence, sub-parameters included, and aborts on two rows or on a
// row in the way.

// The first parameter's values: 0 to 40, every key number and the edges of
// kitty's codes; the second's: 0 to 40 (a modifier parameter is 1 + the
// modifiers' bits) and the first one's edges; the third's: the values forms
// tell apart by. (0 to 40 for the third too makes this file take seconds
// more to compile.)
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
constexpr auto kSecondValues = [] {
  std::array<unsigned, 41 + 3> values{};
  std::size_t at = 0;
  for (unsigned value = 0; value <= 40; ++value) {
    values[at++] = value;
  }
  for (const unsigned value : {127u, kKittyKeypadFirst, 0x10FFFFu}) {
    values[at++] = value;
  }
  return values;
}();
constexpr auto kThirdValues = std::to_array<unsigned>({0, 1, 2, 5, 27});

// The first values a constant evaluation tries: each has its own budget of
// steps.
constexpr std::size_t kFirstValuesAtOnce = 8;
constexpr std::size_t kFirstValueParts =
    (kFirstValues.size() + kFirstValuesAtOnce - 1) / kFirstValuesAtOnce;

// Whether rows a and b both name what a sequence of a's columns (as_a) and
// one of b's (as_b) name with the same parameters: none (in part 0), or one
// to three of the values above, the first from the given part of
// kFirstValues.
constexpr bool BothName(const Form& a, KeySequence as_a, const Form& b, KeySequence as_b,
                        std::size_t part) {
  const auto set = [&](std::size_t count, std::size_t parameter, unsigned value) {
    as_a.count = as_b.count = count;
    as_a.values[parameter][0] = as_b.values[parameter][0] = value;
  };
  const auto both = [&] { return a.names(as_a) && b.names(as_b); };
  if (part == 0 && both()) {
    return true;
  }
  const std::size_t begin = part * kFirstValuesAtOnce;
  const std::size_t end = std::min(begin + kFirstValuesAtOnce, kFirstValues.size());
  for (std::size_t at = begin; at < end; ++at) {
    set(1, 0, kFirstValues[at]);
    if (both()) {
      return true;
    }
    for (const unsigned second : kSecondValues) {
      set(2, 1, second);
      if (both()) {
        return true;
      }
      for (const unsigned third : kThirdValues) {
        set(3, 2, third);
        if (both()) {
          return true;
        }
      }
      set(2, 2, 0);
    }
    set(1, 1, 0);
  }
  return false;
}

// Whether b stands in a's way: both name one sequence (asked only where
// shared is true, once for each pair), or b names what a's sequence is up to
// its intermediate byte, with that byte as the final one.
constexpr bool InTheWay(const Form& a, const Form& b, bool shared, std::size_t part) {
  if (a.marker != b.marker) {
    return false;
  }
  for (const unsigned char introducer : {kCsiIntroducer, kSs3Introducer}) {
    const bool csi = introducer == kCsiIntroducer;
    if (!IntroducedBy(a.introducer, csi) || !IntroducedBy(b.introducer, csi)) {
      continue;
    }
    for (const char final_byte : a.finals) {
      KeySequence as_a;
      as_a.introducer = introducer;
      as_a.marker = a.marker;
      as_a.intermediate = a.intermediate;
      as_a.finalByte = static_cast<unsigned char>(final_byte);
      KeySequence as_b = as_a;
      if (a.intermediate == b.intermediate) {
        if (!shared || b.finals.find(final_byte) == std::string_view::npos) {
          continue;
        }
      } else if (a.intermediate != 0 && b.intermediate == 0 &&
                 b.finals.find(static_cast<char>(a.intermediate)) != std::string_view::npos) {
        as_b.intermediate = 0;
        as_b.finalByte = a.intermediate;
      } else {
        continue;
      }
      if (BothName(a, as_a, b, as_b, part)) {
        return true;
      }
    }
  }
  return false;
}

// Each pair of rows, with each part of the first values, is a check of its
// own, which names the two rows when it fails: rows A and B of kForms,
// counted from 0.
template <std::size_t A, std::size_t B, std::size_t Part>
struct RowOutOfTheWay {
  static_assert(!InTheWay(kForms[A], kForms[B], A < B, Part),
                "row B of kForms stands in the way of row A, see RowOutOfTheWay<A, B, part>: one "
                "sequence is of both, or the decoder ends A's sequence at its intermediate byte");
  static constexpr bool kValue = true;
};

template <std::size_t A, std::size_t B, std::size_t... Part>
constexpr bool RowsOutOfTheWay(std::index_sequence<Part...> /*parts*/) {
  return (RowOutOfTheWay<A, B, Part>::kValue && ...);
}

template <std::size_t... Pair>
constexpr bool EachRowOutOfTheWay(std::index_sequence<Pair...> /*pairs*/) {
  return (RowsOutOfTheWay<Pair / kForms.size(), Pair % kForms.size()>(
              std::make_index_sequence<kFirstValueParts>()) &&
          ...);
}

static_assert(EachRowOutOfTheWay(std::make_index_sequence<kForms.size() * kForms.size()>()));

}  // namespace

void DeliverKeySequence(const KeySequence& sequence, std::deque<unsigned char>& keys) {
  if (const Form* form = FormOf(sequence)) {
    form->deliver(sequence, keys);
  }
}

bool NamesAKey(const KeySequence& sequence) {
  return FormOf(sequence) != nullptr;
}

std::size_t FormsNaming(const KeySequence& sequence) {
  if (sequence.count > KeySequence::kParameterLimit) {
    return 0;
  }
  std::size_t forms = 0;
  for (const Form& form : kForms) {
    forms += IsOfForm(form, sequence) ? 1 : 0;
  }
  return forms;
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
