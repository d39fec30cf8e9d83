#pragma once
// The files a saved position lives in, as the player finds them in the
// current directory: their names, and the numbers in them one a line.

#include <array>
#include <set>
#include <string>
#include <vector>

namespace kocka::expected {

// The seven files of a cube size in the order the game writes and reads
// them: the front, right, back, left, top and bottom faces, then the move count.
inline std::array<std::string, 7> PositionFileNames(int size) {
  const std::string tail = std::to_string(size) + ".txt";
  return {"ps" + tail, "p" + tail, "z" + tail, "l" + tail, "h" + tail, "d" + tail, "t" + tail};
}

// The same names, as a directory lists them.
inline std::set<std::string> PositionFileSet(int size) {
  const std::array<std::string, 7> names = PositionFileNames(size);
  return {names.begin(), names.end()};
}

// One value a line, each line ended by CR LF, as the game writes them.
inline std::string NumberLines(const std::vector<int>& values) {
  std::string text;
  for (const int value : values) {
    text += std::to_string(value) + "\r\n";
  }
  return text;
}

}  // namespace kocka::expected
