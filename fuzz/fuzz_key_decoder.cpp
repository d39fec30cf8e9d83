// Feeds arbitrary bytes to the key decoder in chunks, with the short wait
// running out between chunks. Nothing may crash, nothing may stay pending
// after a timeout, and no sequence may turn into a stray ESC key: a 27 is
// delivered only for an ESC that stood alone, directly followed by another
// ESC or by the end of its chunk.
//
// Input: the first byte tells how many of the following bytes are chunk
// lengths (at most 15); the rest is what the terminal sends.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <span>

#include "ui/key_decoder.hpp"

namespace {

constexpr unsigned char kEscape = 27;

void Check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

// ESC bytes of a chunk that may stand alone: followed by ESC or by the chunk's end.
std::size_t LoneEscapes(std::span<const unsigned char> chunk) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    if (chunk[i] == kEscape && (i + 1 == chunk.size() || chunk[i + 1] == kEscape)) {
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
  const std::size_t lengthCount = std::min<std::size_t>(data[0] % 16, size - 1);
  const std::span<const unsigned char> lengths(data + 1, lengthCount);
  std::span<const unsigned char> stream(data + 1 + lengthCount, size - 1 - lengthCount);

  kocka::KeyDecoder decoder;
  std::deque<unsigned char> keys;
  std::size_t loneEscapes = 0;
  const auto feed = [&](std::span<const unsigned char> chunk) {
    decoder.Feed(chunk, keys);
    decoder.Timeout(keys);
    Check(!decoder.Pending());
    loneEscapes += LoneEscapes(chunk);
  };
  for (const unsigned char length : lengths) {
    const std::size_t take = std::min<std::size_t>(length, stream.size());
    feed(stream.first(take));
    stream = stream.subspan(take);
  }
  feed(stream);

  std::size_t delivered = 0;
  for (const unsigned char key : keys) {
    delivered += key == kEscape ? 1 : 0;
  }
  Check(delivered <= loneEscapes);
  return 0;
}
