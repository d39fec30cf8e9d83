#pragma once
// The terminal emulator of the page behind the console: the screen rendered
// as the cells that changed and written to the emulator, the bytes it sends
// decoded into keys with the terminal's short wait for the rest of an escape
// sequence, and the break key (Ctrl-\, byte 0x1C) as a tty's break.

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "vt/key_decoder.hpp"
#include "vt/screen_renderer.hpp"

namespace kocka {

class PageDevice final : public ConsoleDevice {
 public:
  // How long the rest of an escape sequence may take to arrive, as on a tty;
  // a lone ESC is the ESC key once this has passed.
  static constexpr int kEscapeWaitMs = 15;
  // The emulator's size, which never changes: the size the screens are laid out for.
  static constexpr int kColumns = 80;
  static constexpr int kRows = 50;

  void Show(const Screen& screen) override;
  std::optional<unsigned char> ReadKey() override;
  bool BreakPending() const override;

  // The run is over: the colours back to the emulator's own, and the report,
  // if any, written where the cursor stands, each line ended as a tty ends it.
  void End(std::string_view report);

 private:
  void Write(std::string_view bytes) const;

  ScreenRenderer renderer_;
  KeyDecoder decoder_;
  std::deque<unsigned char> keys_;
  std::string output_;
};

}  // namespace kocka
