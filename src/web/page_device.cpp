/*
 * Screens go out as the bytes the renderer appends, and typed bytes come back through the decoder
 * into a queue that ReadKey empties one key at a time.
 */
#include "web/page_device.hpp"

#include <array>
#include <span>

#include "web/page_io.hpp"

namespace kocka {

void PageDevice::Write(std::string_view bytes) const {
  kocka_page_write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void PageDevice::Show(const Screen& screen) {
  output_.clear();
  renderer_.Render(screen, output_);
  Write(output_);
}

std::optional<unsigned char> PageDevice::ReadKey() {
  while (keys_.empty()) {
    // Reached only with no key queued, so keys already decoded go out before a break counts. A
    // read ended by the break gives -1, which neither branch below takes, and the loop returns
    // here.
    if (BreakPending()) {
      return std::nullopt;
    }
    std::array<unsigned char, 256> bytes{};
    const int got = kocka_page_read(bytes.data(), static_cast<int>(bytes.size()),
                                    decoder_.Pending() ? kEscapeWaitMs : -1);
    if (got == 0) {
      // Nothing followed within 15 ms, so what the decoder holds is settled now.
      decoder_.Timeout(keys_);
    } else if (got > 0) {
      decoder_.Feed(std::span(bytes.data(), static_cast<std::size_t>(got)), keys_);
    }
  }
  const unsigned char key = keys_.front();
  keys_.pop_front();
  return key;
}

bool PageDevice::BreakPending() const {
  return kocka_page_break_pending() != 0;
}

void PageDevice::End(std::string_view report) {
  // A tty in its own modes again turns each newline into a carriage return
  // and a line feed.
  std::string bytes = "\x1b[0m";
  for (const char ch : report) {
    if (ch == '\n') {
      bytes += '\r';
    }
    bytes += ch;
  }
  Write(bytes);
}

}  // namespace kocka
