/*
 * Translates between a net as numbers and a net as screen cells, in both directions. ReadNet
 * parses the cells into a Net, while ShowsNet turns a Net into the texts and backgrounds it must
 * have and compares the whole screen. Both place cells through CellStart, so they agree on the
 * layout. ShowsANet chains them, checking the screen against the numbers just read from it: the
 * values are free, but their alignment, colours and surroundings are not.
 */
#include "e2e/cube_net.hpp"

#include <charconv>
#include <span>
#include <string>

#include "e2e/screen_matchers.hpp"
#include "support/expected_screens.hpp"

namespace kocka::e2e {

namespace {

constexpr int kCellWidth = 3;

// Blanks are skipped in front only: "  7" gives 7, while "7  " and "   " give nothing.
std::optional<int> ParseCell(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return std::nullopt;
  }
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + first, end, value);
  // Both tests are needed: "1x" parses as 1 without an error, but stops before the end.
  if (error != std::errc{} || stop != end) {
    return std::nullopt;
  }
  return value;
}

std::string RightAligned(int value) {
  std::string text = std::to_string(value);
  // 7 becomes "  7" and 12 becomes " 12"; a number wider than the cell is left whole, not cut.
  if (text.size() < static_cast<std::size_t>(kCellWidth)) {
    text.insert(0, static_cast<std::size_t>(kCellWidth) - text.size(), ' ');
  }
  return text;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Net& net) {
  // Indexed by the same f as net.faces, so the names must stay in NetFace order.
  constexpr std::array<const char*, kNetFaceCount> kNames{"Back",   "Top",  "Front",
                                                          "Bottom", "Left", "Right"};
  out << net.size << "x" << net.size << " net:";
  for (std::size_t f = 0; f < kNetFaceCount; ++f) {
    out << ' ' << kNames[f];
    for (const int value : net.faces[f]) {
      out << ' ' << value;
    }
    out << ';';
  }
  return out;
}

Position Anchor(NetFace face) {
  const expected::NetAnchor& anchor = expected::kNetAnchors[static_cast<std::size_t>(face)];
  return {anchor.column, anchor.row};
}

Position CellStart(NetFace face, int size, std::size_t index) {
  const Position anchor = Anchor(face);
  const int row = static_cast<int>(index) / size;
  const int column = static_cast<int>(index) % size;
  // For size 3, index 5 is row 1, column 2: six columns right of the anchor and one row down.
  return {anchor.column + kCellWidth * column, anchor.row + row};
}

int AnsiBackground(int code) {
  // The mask keeps the index within 0 to 7 for any code, so 9 looks up entry 1.
  return expected::kCgaToAnsi[static_cast<std::uint16_t>(code) & 7U];
}

std::optional<Net> ReadNet(const EmulatedScreen& screen, int size) {
  Net net{size, {}};
  for (std::size_t f = 0; f < kNetFaceCount; ++f) {
    const auto face = static_cast<NetFace>(f);
    for (std::size_t i = 0; i < CellsOfAFace(size); ++i) {
      const Position at = CellStart(face, size, i);
      const std::optional<int> value = ParseCell(screen.Text(at.column, at.row, kCellWidth));
      // One unreadable cell discards the whole net, so a half-drawn screen is not taken for a net.
      if (!value) {
        return std::nullopt;
      }
      net.face(face).push_back(*value);
    }
  }
  return net;
}

::testing::AssertionResult ShowsNet(const EmulatedScreen& screen, const Net& net) {
  std::vector<ColouredText> cells;
  for (std::size_t f = 0; f < kNetFaceCount; ++f) {
    const auto face = static_cast<NetFace>(f);
    const std::vector<int>& values = net.face(face);
    // A face with too few or too many numbers fails here, before CellStart would place them
    // wrongly.
    if (values.size() != CellsOfAFace(net.size)) {
      return ::testing::AssertionFailure() << "face " << f << " has " << values.size() << " cells";
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      const Position at = CellStart(face, net.size, i);
      cells.push_back({at.column, at.row, RightAligned(values[i]), AnsiBackground(values[i])});
    }
  }
  return ShowsOnly(screen, NetTexts(net.size), cells);
}

::testing::AssertionResult ShowsANet(const EmulatedScreen& screen, int size) {
  const std::optional<Net> net = ReadNet(screen, size);
  if (!net) {
    return ::testing::AssertionFailure()
           << "no " << size << "x" << size << " net: a cell holds no number; the screen:\n"
           << screen.Text();
  }
  // A 3x3 net read as size 2 can still parse; the comparison then fails on the cells left over.
  return ShowsNet(screen, *net);
}

bool ShowingNet(const EmulatedScreen& screen, int size) {
  // Drops the failure message, which a condition polled by WaitUntil has no use for.
  return static_cast<bool>(ShowsANet(screen, size));
}

}  // namespace kocka::e2e
