#pragma once
// Just enough of a terminal to replay what the renderer sends: cursor moves,
// colours, clear, the erase of the rest of a row (CSI K) and of a run of
// cells (CSI n X), and printable characters with deferred wrap at the margin.

#include <string_view>

#include "console/screen.hpp"

namespace kocka::testing {

class MiniTerminal {
 public:
  MiniTerminal(int columns, int rows);

  // Fails the test on a sequence the renderer should never send.
  void Feed(std::string_view bytes);
  // The screen as shown, colours in the CGA numbers of the model.
  const Screen& screen() const { return screen_; }

 private:
  void Print(unsigned char ch);
  void Control(char final_byte, std::string_view parameters);
  void Erase(int cells);
  void Sgr(std::string_view parameters);

  Screen screen_;
  Cell pen_;
  bool wrapPending_ = false;
};

}  // namespace kocka::testing
