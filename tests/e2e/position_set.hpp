#pragma once
// The seven files that hold the saved position of one cube size, in the
// order the game writes and reads them: six faces, then the move count.

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/cube_net.hpp"

namespace kocka::e2e {

struct PositionFile {
  std::string name;
  std::optional<NetFace> face;  // nothing: the move count
};

inline std::array<PositionFile, 7> PositionFiles(int size) {
  const std::string n = std::to_string(size);
  return {{
      {"ps" + n + ".txt", NetFace::Front},
      {"p" + n + ".txt", NetFace::Right},
      {"z" + n + ".txt", NetFace::Back},
      {"l" + n + ".txt", NetFace::Left},
      {"h" + n + ".txt", NetFace::Top},
      {"d" + n + ".txt", NetFace::Bottom},
      {"t" + n + ".txt", std::nullopt},
  }};
}

// The file names, as a directory lists them.
inline std::set<std::string> PositionFileNames(int size) {
  std::set<std::string> names;
  for (const PositionFile& file : PositionFiles(size)) {
    names.insert(file.name);
  }
  return names;
}

// One value a line, each line ended by CR LF, as the game writes them.
inline std::string NumberLines(const std::vector<int>& values) {
  std::string text;
  for (const int value : values) {
    text += std::to_string(value) + "\r\n";
  }
  return text;
}

}  // namespace kocka::e2e
