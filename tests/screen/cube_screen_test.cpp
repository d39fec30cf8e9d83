/*
 * Checks the drawn cube net on an 80 by 50 console, character by character and colour by colour. A
 * test fills a cube with its home colours, may overwrite some cells, and draws it through
 * CubeDrawing. The screen is then compared with a picture built here from the expected texts, or
 * with short pieces read back at given places. The whole-picture test takes the layout from
 * kAnchors, while the cases with odd values spell out screen columns and rows by hand.
 */
#include "ui/cube_screen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/case_name.hpp"
#include "support/expected_screens.hpp"
#include "support/net_faces.hpp"
#include "support/screen_text.hpp"
#include "support/scripted_device.hpp"
#include "ui/menus.hpp"

namespace kocka {
namespace {

using testing::ScreenText;
using testing::TextAt;

// Where each of the cube's faces stands in the net.
struct Anchor {
  FaceId face;
  // Screen position of the left character of the face's cell (1, 1), counted from 1.
  int column;
  int row;
};
// Built at compile time from the shared table of expectations; only the face is converted, to the
// FaceId that CubeState::face takes.
constexpr std::array<Anchor, expected::kNetFaceCount> kAnchors = [] {
  std::array<Anchor, expected::kNetFaceCount> anchors{};
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    const expected::NetAnchor& net = expected::kNetAnchors[i];
    anchors[i] = {testing::CubeFace(net.face), net.column, net.row};
  }
  return anchors;
}();

// The cube screen drawn on a scripted console.
class CubeDrawing {
 protected:
  // The result refers to the console's own screen, so the next Draw changes what an earlier result
  // shows.
  const Screen& Draw(const CubeState& cube) {
    UseStartColours(console_);
    console_.ClearScreen();
    CubeScreen(console_, cube);
    return console_.screen();
  }

  testing::ScriptedDevice device_;
  // Built from device_, which therefore has to be declared before it.
  Console console_{80, 50, device_};
};

// The parameter is the cube's size.
class CubeScreenTest : public ::testing::TestWithParam<int>, protected CubeDrawing {};

// The net's texts with the cube's cells at their places: each value right
// aligned in three characters, the face's rows one under another.
std::string NetPicture(const CubeState& cube) {
  const std::span<const expected::TextLine> texts = expected::NetTexts(cube.size);
  std::vector<expected::TextLine> lines(texts.begin(), texts.end());
  // A deque leaves its strings where they are as it grows; in a vector they would move, and the
  // lines already pushed would point at freed text.
  std::deque<std::string> rows;  // what the lines of the cells point into
  for (const Anchor& anchor : kAnchors) {
    for (int row = 1; row <= cube.size; ++row) {
      std::string& text = rows.emplace_back();
      for (int column = 1; column <= cube.size; ++column) {
        const std::string value = std::to_string(cube.face(anchor.face).at(row, column));
        // A "4" gets two spaces before it, " 12" one, and "1000" none. The test of the width comes
        // first because 3 - value.size() is unsigned and would wrap to a huge count for a wider
        // value.
        text += std::string(value.size() < 3 ? 3 - value.size() : 0, ' ') + value;
      }
      // Pushed only once the row's text is complete. Rows count from 1, so row 1 stands on the
      // anchor's own row.
      lines.push_back({anchor.column, anchor.row + row - 1, text});
    }
  }
  return testing::Picture(80, 50, lines);
}

TEST_P(CubeScreenTest, NewGameColoursDrawAsThePicture) {
  const int size = GetParam();
  CubeState cube(size);
  FillHomeColours(cube);
  const Screen& screen = Draw(cube);

  EXPECT_EQ(ScreenText(screen), NetPicture(cube));

  // Cells on their colour, everything else black; all text bright white.
  Screen expected_bg(80, 50);
  // Cell (1, 1) can speak for the whole face because the home colours give a face one colour. A
  // cell is three characters wide, so a 3x3 face colours nine columns, the padding included.
  for (const Anchor& anchor : kAnchors) {
    const ColourCode code = cube.face(anchor.face).at(1, 1);
    for (int row = 0; row < size; ++row) {
      for (int column = 0; column < 3 * size; ++column) {
        expected_bg.at(anchor.column + column, anchor.row + row).bg =
            static_cast<std::uint8_t>(code);
      }
    }
  }
  for (int row = 1; row <= 50; ++row) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(screen.at(column, row).bg, expected_bg.at(column, row).bg)
          << "(" << column << "," << row << ")";
      EXPECT_EQ(screen.at(column, row).fg, 15);
      EXPECT_FALSE(screen.at(column, row).blink);
    }
  }
  EXPECT_EQ(screen.cursorColumn, 1);
  // The cursor ends at the start of the row below the Front face, whose rows begin at 29: 29 + 3 =
  // 32, or 29 + 2 = 31.
  EXPECT_EQ(screen.cursorRow, size == 3 ? 32 : 31);
}

TEST_P(CubeScreenTest, CodesDrawOnTheBackgroundOfTheirLowThreeBits) {
  struct Case {
    ColourCode code;
    std::string_view text;
    int bg;
  };
  // Negative codes show that the bits are masked, not a remainder taken: -1 ends in 111 and gives
  // 7, -8 ends in 000 and gives 0. Likewise 9 is 1001 and gives 1, and 12 is 1100 and gives 4.
  constexpr std::array kCases{Case{0, "  0", 0}, Case{7, "  7", 7},  Case{8, "  8", 0},
                              Case{9, "  9", 1}, Case{-1, " -1", 7}, Case{12, " 12", 4},
                              Case{-8, " -8", 0}};
  for (const Case& c : kCases) {
    CubeState cube(GetParam());
    FillHomeColours(cube);
    // Front starts at column 30, row 29, so its cell (1, 2) fills columns 33 to 35 in both sizes.
    cube.face(FaceId::Front).at(1, 2) = c.code;
    const Screen& screen = Draw(cube);
    EXPECT_EQ(TextAt(screen, 33, 29, 3), c.text) << c.code;
    for (int column = 33; column <= 35; ++column) {
      EXPECT_EQ(screen.at(column, 29).bg, c.bg) << c.code;
      EXPECT_EQ(screen.at(column, 29).fg, 15) << c.code;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothSizes, CubeScreenTest, ::testing::Values(2, 3));

// A value wider than three characters runs into what stands beside it,
// and what is drawn later covers it: the faces in the order of the files,
// then the key hints.
struct WideCell {
  // Row and column here are the cell's place within its face, row first; the two structs below
  // hold screen positions, column first.
  FaceId face;
  int row;
  int column;
  ColourCode value;
};
struct ShownText {
  int column;
  int row;
  std::string_view text;
};
struct ShownBackground {
  int column;
  int row;
  int colour;
};
struct WideNumber {
  std::string name;
  int size;
  std::vector<WideCell> cells;
  std::vector<ShownText> texts;
  std::vector<ShownBackground> backgrounds;

  // GoogleTest finds this by the argument's type and prints the case's name where it would
  // otherwise dump the object's bytes.
  friend void PrintTo(const WideNumber& wide, std::ostream* out) { *out << wide.name; }
};

class WideNumberTest : public ::testing::TestWithParam<WideNumber>, protected CubeDrawing {};

// Cells not listed in the case keep their home colours, so the expected texts also show the
// ordinary numbers beside the wide ones. In the first case Left fills columns 20 to 30 (4 + 4 + 3
// characters), and its 5 replaces the first padding space of Front's "  1".
TEST_P(WideNumberTest, IsCoveredByWhatIsDrawnLater) {
  const WideNumber& wide = GetParam();
  CubeState cube(wide.size);
  FillHomeColours(cube);
  for (const WideCell& cell : wide.cells) {
    cube.face(cell.face).at(cell.row, cell.column) = cell.value;
  }
  const Screen& screen = Draw(cube);
  for (const ShownText& shown : wide.texts) {
    EXPECT_EQ(TextAt(screen, shown.column, shown.row, static_cast<int>(shown.text.size())),
              shown.text);
  }
  for (const ShownBackground& shown : wide.backgrounds) {
    EXPECT_EQ(screen.at(shown.column, shown.row).bg, shown.colour)
        << "at " << shown.column << ", " << shown.row;
  }
}

// In the second case three times "-100" fills columns 40 to 51, and the hint's "h" then takes
// column 51 along with its black background. In the last, "-32768" needs six characters and ends
// at column 38, where nothing drawn later covers it.
INSTANTIATE_TEST_SUITE_P(Rows, WideNumberTest,
                         ::testing::Values(
                             // The Left row, drawn after Front, now reaches column 30; 1000 on
                             // black, -100 red (its low bits are 100).
                             WideNumber{"LeftRowRunsIntoFrontAndCoversIt",
                                        3,
                                        {{FaceId::Left, 1, 1, 1000}, {FaceId::Left, 1, 2, -100}},
                                        {{18, 29, "w 1000-100  5 1 "}},
                                        {{30, 29, 5}, {31, 29, 1}, {20, 29, 0}, {24, 29, 4}}},
                             WideNumber{"RightRowIsCoveredByItsKeyHint",
                                        3,
                                        {{FaceId::Right, 2, 1, -100},
                                         {FaceId::Right, 2, 2, -100},
                                         {FaceId::Right, 2, 3, -100}},
                                        {{40, 30, "-100-100-10h 6"}},
                                        {{51, 30, 0}, {50, 30, 4}}},
                             // "1000  1-1000" from column 30 would reach 41; Right, drawn later,
                             // starts at 40. -1000's low bits: 0.
                             WideNumber{"FrontRowIsCoveredByRightAndWideningShiftsTheRest",
                                        3,
                                        {{FaceId::Front, 1, 1, 1000}, {FaceId::Front, 1, 3, -1000}},
                                        {{30, 29, "1000  1-10  6"}},
                                        {{40, 29, 6}, {39, 29, 0}}},
                             WideNumber{"BackRowIsShownWhole",
                                        2,
                                        {{FaceId::Back, 2, 2, -32768}},
                                        {{30, 20, "  3-32768 "}, {30, 21, "zadnastena"}},
                                        {}}),
                         testing::CaseName{});

// Draws one row away from the net, at a place of the test's choosing, to show that DrawFaceRow
// starts at the cursor and ends at column 1 of the next row.
TEST(DrawFaceRow, EndsTheRowAndResetsTheColours) {
  testing::ScriptedDevice device;
  Console console(80, 50, device);
  CubeState cube(2);
  FillHomeColours(cube);
  console.GoTo(5, 5);
  DrawFaceRow(console, cube.face(FaceId::Bottom), 2);
  EXPECT_EQ(TextAt(console.screen(), 5, 5, 6), "  4  4");
  EXPECT_EQ(console.screen().cursorColumn, 1);
  EXPECT_EQ(console.screen().cursorRow, 6);
  // The colours in force show only in what is written next, so a character is written to read them
  // from its cell.
  console.WriteChar('x');
  EXPECT_EQ(console.screen().at(1, 6).fg, 15);
  EXPECT_EQ(console.screen().at(1, 6).bg, 0);
}

}  // namespace
}  // namespace kocka
