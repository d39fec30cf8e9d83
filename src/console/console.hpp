#pragma once
// The colour text console every screen writes to and reads keys from. It is a
// model: the device behind it shows the model and delivers key codes.

#include <optional>
#include <string>
#include <string_view>

#include "console/screen.hpp"

namespace kocka {

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Makes the device show the screen as it stands; called before every wait for a key.
  virtual void Show(const Screen& screen) = 0;
  // Waits for the next key code; nothing once Ctrl-Break has been pressed.
  // A key without a character comes as 0 followed by its scan code.
  virtual std::optional<unsigned char> ReadKey() = 0;
  virtual bool BreakPending() const = 0;
};

class Console {
 public:
  // The largest console. The screens use 80 x 50; whatever size a terminal
  // reports, the model keeps no more cells than this, and what lies beyond
  // it is never drawn.
  static constexpr int kMaxColumns = 512;
  static constexpr int kMaxRows = 512;

  // Of the size given, within 1 x 1 and the bound.
  Console(int columns, int rows, ConsoleDevice& device);

  const Screen& screen() const { return screen_; }

  void ClearScreen();
  void GoTo(int column, int row);
  void SetTextColour(int colour);
  void SetBackgroundColour(int colour);
  void WriteText(std::string_view text);
  void WriteChar(char ch);
  void WriteNumber(long value, int width);
  void LineEnd();
  char ReadKey();
  // Reads a line with echo until Enter; the text is returned for whoever wants it.
  std::string ReadLine();

 private:
  static constexpr std::size_t kLineLimit = 126;

  void CheckBreak();
  [[noreturn]] void Break();
  void Put(unsigned char ch);
  void NextRow();
  void Scroll();
  Cell Blank() const;

  ConsoleDevice& device_;
  Screen screen_;
  Cell pen_;  // the current colours; its character is unused
  long scrolls_ = 0;
};

}  // namespace kocka
