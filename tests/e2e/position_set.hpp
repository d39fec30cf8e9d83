#pragma once
// The seven files that hold the saved position of one cube size, each with
// the face of the net it holds.

#include <array>
#include <optional>
#include <string>

#include "e2e/cube_net.hpp"
#include "support/expected_files.hpp"

namespace kocka::e2e {

using expected::NumberLines;
using expected::PositionFileSet;

struct PositionFile {
  std::string name;
  std::optional<NetFace> face;  // nothing: the move count
};

// In the order the game writes and reads them.
inline std::array<PositionFile, 7> PositionFiles(int size) {
  const std::array<std::string, 7> names = expected::PositionFileNames(size);
  return {{
      {names[0], NetFace::Front},
      {names[1], NetFace::Right},
      {names[2], NetFace::Back},
      {names[3], NetFace::Left},
      {names[4], NetFace::Top},
      {names[5], NetFace::Bottom},
      {names[6], std::nullopt},
  }};
}

}  // namespace kocka::e2e
