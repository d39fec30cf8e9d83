// Builds a control sequence as the key decoder parses it from arbitrary
// bytes, any it can finish, and checks what the form table of
// vt/key_forms.cpp promises for it: no sequence is of two rows, and no row
// names a sequence that the decoder ends at its intermediate byte (because a
// row names what comes before that byte with it as the final one, as rxvt's
// CSI 7 $). The build checks the same for sample parameters; this checks
// any parameters, sub-parameters included. Run it with -use_value_profile=1,
// as .ci/run does: the parameter a row compares with a constant (a second
// parameter of 100 after a key number) is then found in seconds.
//
// Input: a byte of the introducer (bit 0: SS3), the ESC before it (bit 1)
// and the number of parameters (the rest, modulo 5: up to one beyond the
// limit); a byte of the marker (none, < = > ? or [); a byte of the
// intermediate (none or 0x20..0x2F); a byte of the final byte (0x20..0x7E);
// then four bytes, least significant first, for each part of each
// parameter in turn, as far as the input goes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vt/key_forms.hpp"

namespace {

void Check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

// The largest value the decoder gives a parameter: it stops adding digits
// beyond 9,999,999.
constexpr unsigned kLargestValue = 99'999'999;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHead = 4;
  if (size < kHead) {
    return 0;
  }
  constexpr std::array<unsigned char, 6> kMarkers{0, '<', '=', '>', '?', '['};
  constexpr unsigned kIntermediates = 0x30 - 0x20;
  constexpr unsigned kFinals = 0x7F - 0x20;
  kocka::KeySequence sequence;
  sequence.introducer = (data[0] & 1) != 0 ? kocka::kSs3Introducer : kocka::kCsiIntroducer;
  sequence.altPrefix = (data[0] & 2) != 0;
  sequence.count = (data[0] >> 2) % (kocka::KeySequence::kParameterLimit + 2);
  sequence.marker = kMarkers[data[1] % kMarkers.size()];
  const unsigned intermediate = data[2] % (kIntermediates + 1);
  sequence.intermediate =
      intermediate == 0 ? 0 : static_cast<unsigned char>(0x20 + intermediate - 1);
  sequence.finalByte = static_cast<unsigned char>(0x20 + data[3] % kFinals);
  std::size_t at = kHead;
  for (auto& parameter : sequence.values) {
    for (unsigned& part : parameter) {
      unsigned value = 0;
      for (int shift = 0; shift < 32 && at < size; shift += 8) {
        value |= static_cast<unsigned>(data[at++]) << shift;
      }
      part = value % (kLargestValue + 1);
    }
  }

  const std::size_t forms = kocka::FormsNaming(sequence);
  Check(forms <= 1);
  if (forms == 1 && sequence.intermediate != 0) {
    kocka::KeySequence ended = sequence;
    ended.intermediate = 0;
    ended.finalByte = sequence.intermediate;
    Check(!kocka::NamesAKey(ended));
  }
  return 0;
}
