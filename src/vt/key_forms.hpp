#pragma once
// A control sequence as the key decoder parses it, once: ESC [ or ESC O, a
// private marker, the parameters, an intermediate byte and the final byte;
// and the key its form names, if any. Each form a terminal sends for keys
// is a row of a table in key_forms.cpp, which names the sequences of the
// form and nothing else: no sequence is of two rows.

#include <array>
#include <cstddef>
#include <deque>

namespace kocka {

inline constexpr unsigned char kCsiIntroducer = '[';
inline constexpr unsigned char kSs3Introducer = 'O';

struct KeySequence {
  static constexpr std::size_t kParameterLimit = 3;  // a form with more names no key
  static constexpr std::size_t kPartLimit = 3;       // sub-parameters, split by ':'

  unsigned char introducer = 0;  // the byte after ESC: kCsiIntroducer or kSs3Introducer
  bool altPrefix = false;        // ESC ESC [: Alt with the key
  unsigned char marker = 0;  // a private marker < = > ?, or a form's own (the Linux console's [)
  unsigned char intermediate = 0;  // a byte 0x20..0x2F before the final one
  unsigned char finalByte = 0;
  std::size_t count = 0;  // parameters, empty ones included, at most kParameterLimit + 1
  std::array<std::array<unsigned, kPartLimit>, kParameterLimit> values{};

  // A part of a parameter; 0 where it is empty or missing.
  constexpr unsigned Value(std::size_t parameter, std::size_t part = 0) const {
    return parameter < count && parameter < kParameterLimit ? values[parameter][part] : 0;
  }
};

// Delivers the key the sequence names. Any other sequence (a mouse or focus
// report, a reply), a key let go and a key the PC does not have deliver
// nothing.
void DeliverKeySequence(const KeySequence& sequence, std::deque<unsigned char>& keys);

// Whether a form names the sequence, its final byte included, be it a key the
// PC has or not. A byte 0x20..0x2F that a form names as a final byte ends
// the sequence, as rxvt's $ does in CSI 7 $; anywhere else it is an
// intermediate byte (CSI 4 ; 2 $ y).
bool NamesAKey(const KeySequence& sequence);

// How many rows of the form table name the sequence: never more than one.
// For the fuzz target that checks so for any sequence; the game asks the
// two functions above.
std::size_t FormsNaming(const KeySequence& sequence);

// Whether byte, the first after the introducer, is the marker of a form: the
// Linux console's CSI [ A. (The private markers < = > ? are markers anyway.)
bool IsMarkerOfAForm(unsigned char introducer, unsigned char byte);

}  // namespace kocka
