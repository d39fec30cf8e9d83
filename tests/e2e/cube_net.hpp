#pragma once
// The cube's net as the player sees it: the numbers in the cells of the six
// faces, read off the emulated screen, and the check that a net is drawn in
// full with every cell on the background of its number.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "e2e/pty_names.hpp"
#include "support/expected_screens.hpp"

namespace kocka::e2e {

using expected::kNetFaceCount;
using expected::NetFace;

struct Net {
  int size = 3;
  // Each face's numbers row by row from its top left cell, by NetFace.
  std::array<std::vector<int>, kNetFaceCount> faces;

  std::vector<int>& face(NetFace which) { return faces[static_cast<std::size_t>(which)]; }
  const std::vector<int>& face(NetFace which) const {
    return faces[static_cast<std::size_t>(which)];
  }
  bool operator==(const Net&) const = default;
};

// How many cells a face of that size has.
inline std::size_t CellsOfAFace(int size) {
  return static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
}

// Face by face, for failure messages.
std::ostream& operator<<(std::ostream& out, const Net& net);

// Where a face's top left cell stands; both sizes use the same places.
Position Anchor(NetFace face);

// Where a face's cell starts, the first of its three characters; index
// counts the face's cells row by row.
Position CellStart(NetFace face, int size, std::size_t index);

// The ANSI background that a cell's number is drawn on: the CGA colour of
// its low three bits.
int AnsiBackground(int code);

// The numbers in the cells of a net of that size; nothing when a cell holds
// no number in three characters.
std::optional<Net> ReadNet(const EmulatedScreen& screen, int size);

// The net and nothing else: each cell its number right-aligned in three
// characters, bright white on its background; the labels and key hints
// bright white on black; every other cell a blank on black.
::testing::AssertionResult ShowsNet(const EmulatedScreen& screen, const Net& net);

// Some net of that size, whatever its numbers, as ShowsNet has it.
::testing::AssertionResult ShowsANet(const EmulatedScreen& screen, int size);
// The same, as a condition to wait for.
bool ShowingNet(const EmulatedScreen& screen, int size);

}  // namespace kocka::e2e
