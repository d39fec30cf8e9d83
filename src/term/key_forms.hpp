#pragma once
// A control sequence as the key decoder parses it, once: ESC [ or ESC O, a
// private marker, the parameters, an intermediate byte and the final byte;
// and the key its form names, if any. Each form a terminal sends for keys
// is a row of a table in key_forms.cpp.

#include <array>
#include <cstddef>
#include <deque>

namespace kocka {

inline constexpr unsigned char kCsiIntroducer = '[';
inline constexpr unsigned char kSs3Introducer = 'O';

struct KeySequence {
  static constexpr std::size_t kParameterLimit = 3;  // a form with more names no key
  static constexpr std::size_t kPartLimit = 3;       // sub-parameters, split by ':'

  unsigned char introducer = 0;    // the byte after ESC: kCsiIntroducer or kSs3Introducer
  bool altPrefix = false;          // ESC ESC [: Alt with the key
  unsigned char marker = 0;        // a private marker < = > ?, or the Linux console's [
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
// report, a reply, a key the PC does not have) delivers nothing.
void DeliverKeySequence(const KeySequence& sequence, std::deque<unsigned char>& keys);

}  // namespace kocka
