// Feeds arbitrary bytes to the key decoder in chunks, with the short wait
// running out between chunks, once or twice. Nothing may crash; the wait
// running out twice in a row leaves nothing pending, and the second time
// delivers nothing; every 0 comes with a scan code after it; and no sequence
// may turn into a stray ESC key: a 27 is delivered only for an ESC that
// stood alone, directly followed by another ESC or by the end of its chunk,
// for a key protocol's sequence naming the ESC key, which ends in u or ~
// after its parameters (CSI 27 u, CSI 27 ; 5 ; 27 ~, Ctrl+[ as CSI 91 ; 5 u),
// or for mintty's ESC, SS3 [. A new form of the key table that can deliver
// ESC belongs in PossibleEscKeys too.
//
// Input: the first byte tells how many of the following bytes are chunk
// lengths (at most 15); the rest is what the terminal sends. A length's low
// seven bits are the chunk's size; its high bit lets the wait run out a
// second time after the chunk (keys with time between them), where
// otherwise the next chunk comes within that second wait (the late rest of
// a character cut short). The wait runs out twice after the last chunk.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <span>

#include "console/key_codes.hpp"
#include "vt/key_decoder.hpp"

namespace {

using kocka::kEscape;
using kocka::kNoCharacter;

void Check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

// The ESC keys a chunk may hold: ESC bytes followed by ESC or by the chunk's
// end, sequences that may name the ESC key, and O [. previous is the byte before
// the chunk (0 for none), since a sequence goes on across the short wait.
std::size_t PossibleEscKeys(std::span<const unsigned char> chunk, unsigned char previous) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    const bool last = i + 1 == chunk.size();
    if (chunk[i] == kEscape && (last || chunk[i + 1] == kEscape)) {
      ++count;
    }
    const unsigned char before = i > 0 ? chunk[i - 1] : previous;
    if ((chunk[i] == 'u' || chunk[i] == '~') && before >= '0' && before <= '?') {
      ++count;
    }
    if (chunk[i] == '[' && before == 'O') {
      ++count;
    }
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  constexpr unsigned char kSecondWait = 0x80;
  const std::size_t length_count = std::min<std::size_t>(data[0] % 16, size - 1);
  const std::span<const unsigned char> lengths(data + 1, length_count);
  std::span<const unsigned char> stream(data + 1 + length_count, size - 1 - length_count);

  kocka::KeyDecoder decoder;
  std::deque<unsigned char> keys;
  std::size_t possible_esc_keys = 0;
  unsigned char previous = 0;
  const auto feed = [&](std::span<const unsigned char> chunk, bool second_wait) {
    decoder.Feed(chunk, keys);
    decoder.Timeout(keys);
    if (second_wait) {
      const std::size_t before = keys.size();
      decoder.Timeout(keys);
      Check(!decoder.Pending());
      Check(keys.size() == before);
    }
    possible_esc_keys += PossibleEscKeys(chunk, previous);
    if (!chunk.empty()) {
      previous = chunk.back();
    }
  };
  for (const unsigned char length : lengths) {
    const std::size_t take = std::min<std::size_t>(length & ~kSecondWait, stream.size());
    feed(stream.first(take), (length & kSecondWait) != 0);
    stream = stream.subspan(take);
  }
  feed(stream, true);

  std::size_t delivered = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == kNoCharacter) {
      Check(i + 1 < keys.size() && keys[i + 1] != 0);
      ++i;  // the scan code, which may be any number
    } else if (keys[i] == kEscape) {
      ++delivered;
    }
  }
  Check(delivered <= possible_esc_keys);
  return 0;
}
