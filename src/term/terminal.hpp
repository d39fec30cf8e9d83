#pragma once
// The real terminal behind the console: /dev/tty in raw mode, the screen
// rendered as the cells that changed, keys decoded, signals handled, and the
// terminal restored on every way out.

#include <termios.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "vt/key_decoder.hpp"
#include "vt/screen_renderer.hpp"

namespace kocka {

class Terminal final : public ConsoleDevice {
 public:
  // How long the rest of an escape sequence may take to arrive; a lone ESC is
  // the ESC key once this has passed.
  static constexpr int kEscapeWaitMs = 15;
  // The least time between two repaints that signals ask for in one wait
  // for a key (SIGWINCH, SIGCONT); the first of them comes at once.
  static constexpr int kRepaintSpacingMs = 50;
  // The size the screens are laid out for, and the one taken when the
  // terminal does not report its size.
  static constexpr int kDefaultColumns = 80;
  static constexpr int kDefaultRows = 50;

  // Thrown by ReadKey before the first key when the window, smaller than
  // the screens at the start, has changed its size since: a terminal
  // emulator that sizes its window just after it started the game. The
  // terminal's size is then the new one, and the program starts again on a
  // console of that size.
  struct StartSizeChanged {};

  // Only Open makes one: it proves there is a terminal first.
  class OpenToken {
    OpenToken() = default;
    friend class Terminal;
  };

  // Nothing, with the reason in error, when the process has no terminal.
  static std::unique_ptr<Terminal> Open(std::string& error);
  Terminal(OpenToken opened, int fd, const termios& saved, int columns, int rows);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int columns() const { return columns_; }
  int rows() const { return rows_; }

  void Show(const Screen& screen) override;
  std::optional<unsigned char> ReadKey() override;
  bool BreakPending() const override;

  // Puts the terminal back as it was found, for the last time: the screen
  // stays as it is, and from here to the end of the process the signals of
  // the break keys (Ctrl-C, Ctrl-\), which the terminal's own modes raise
  // again, are held, so that a key typed while the program ends cannot
  // change how it ends.
  void Restore();

 private:
  void WriteAll(std::string_view bytes) const;
  void Repaint();
  void FollowWindowSize();
  void FollowStartSize();
  // A signal has come that asks for the screen to be painted anew.
  bool RepaintAsked() const;

  int fd_;
  int columns_;
  int rows_;
  // Until the first key, a start size smaller than the screens follows the window.
  bool startSizeSettled_;
  bool restored_ = false;
  ScreenRenderer renderer_;
  KeyDecoder decoder_;
  // While the decoder waits for the rest of a sequence: when it stops waiting.
  std::chrono::steady_clock::time_point escapeDeadline_{};
  std::deque<unsigned char> keys_;
  std::string output_;
};

// For a program that cannot go on (std::terminate): the tty's modes and
// colours back at once, without waiting for the terminal, as a signal that
// ends the program puts them back; nothing when no Terminal has the tty.
void RestoreTerminalAtOnce();

}  // namespace kocka
