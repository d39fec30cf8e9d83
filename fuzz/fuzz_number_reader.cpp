// Reads every value of arbitrary bytes as a position file would be read:
// nothing may crash or read outside the input, a byte is left unread only
// where a line ends, every read moves forward unless it stops at byte 26, and
// a plain decimal token reads as its value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "save/number_reader.hpp"

namespace {

// The low 16 bits of a short, unsigned decimal token, or -1 when it is not one.
long PlainDecimal(std::string_view token) {
  if (token.empty() || token.size() > 9) {
    return -1;
  }
  long value = 0;
  for (const char ch : token) {
    if (ch < '0' || ch > '9') {
      return -1;
    }
    value = value * 10 + (ch - '0');
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

void Check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  std::size_t at = 0;
  while (at < bytes.size()) {
    // One value as a load reads it: a byte the scanner leaves unread is the
    // next read's first, and the end of the input is the end of the file.
    kocka::NumberLineScanner scanner;
    std::size_t next = at;
    while (!scanner.finished()) {
      if (next == bytes.size()) {
        scanner.EndOfFile();
        Check(scanner.finished());
      } else if (scanner.Offer(bytes[next])) {
        ++next;
      } else {
        Check(scanner.finished());  // a byte is left unread only at the end of a line
      }
    }
    if (!scanner.value()) {
      break;  // not a number: the load stops here
    }
    if (next == at) {
      Check(bytes[at] == 26);  // only byte 26 holds every later read in place
      break;
    }
    at = next;
  }

  // The whole input as one token, where it can be one.
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  const long plain = PlainDecimal(token);
  const auto parsed = kocka::ParseNumber(token);
  if (plain >= 0) {
    Check(parsed && *parsed == plain);
  }
  return 0;
}
