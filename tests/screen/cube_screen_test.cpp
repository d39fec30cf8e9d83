#include "ui/cube_screen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "support/screen_text.hpp"
#include "support/scripted_device.hpp"

namespace kocka {
namespace {

using testing::ScreenText;
using testing::TextAt;

// Rows 16 to 44 of the net of a cube in its new-game colours.
constexpr std::string_view kNet3 =
    "                                  8\n"
    "                               e  r  t\n"
    "\n"
    "                               3  3  3\n"
    "                               3  3  3\n"
    "                               3  3  3\n"
    "                             zadnastena\n"
    "\n"
    "                               2  2  2\n"
    "                               2  2  2\n"
    "                               2  2  2\n"
    "                             vrchnastena\n"
    "\n"
    "                 w   5  5  5   1  1  1   6  6  6  y\n"
    "               4 s   5  5  5   1  1  1   6  6  6  h 6\n"
    "                 x   5  5  5   1  1  1   6  6  6  n\n"
    "                             prednastena\n"
    "\n"
    "                               4  4  4\n"
    "                               4  4  4\n"
    "                               4  4  4\n"
    "                             spodnastena\n"
    "\n"
    "                               c  v  b\n"
    "                                  2\n"
    "\n"
    "\n"
    "\n"
    "                   Pohlad na zadnu stenu je otoceny\n";

constexpr std::string_view kNet2 =
    "                                8\n"
    "                              e   r\n"
    "\n"
    "                               3  3\n"
    "                               3  3\n"
    "                             zadnastena\n"
    "\n"
    "\n"
    "                               2  2\n"
    "                               2  2\n"
    "                             vrchnastena\n"
    "\n"
    "\n"
    "                 w   5  5      1  1      6  6     y\n"
    "               4 s   5  5      1  1      6  6     h 6\n"
    "\n"
    "                             prednastena\n"
    "\n"
    "                               4  4\n"
    "                               4  4\n"
    "                             spodnastena\n"
    "\n"
    "\n"
    "                              c   v\n"
    "                                2\n"
    "\n"
    "\n"
    "\n"
    "                   Pohlad na zadnu stenu je otoceny\n";

struct Anchor {
  FaceId face;
  int column;
  int row;
};
constexpr std::array kAnchors{Anchor{FaceId::Back, 30, 19},  Anchor{FaceId::Top, 30, 24},
                              Anchor{FaceId::Front, 30, 29}, Anchor{FaceId::Bottom, 30, 34},
                              Anchor{FaceId::Left, 20, 29},  Anchor{FaceId::Right, 40, 29}};

class CubeScreenTest : public ::testing::TestWithParam<int> {
 protected:
  testing::ScriptedDevice device;
  Console console{80, 50, device};

  const Screen& Draw(const CubeState& cube) {
    console.SetTextColour(15);
    console.SetBackgroundColour(0);
    console.ClearScreen();
    CubeScreen(console, cube);
    return console.screen();
  }
};

std::string Rows(const Screen& screen, int first, int last) {
  const std::string all = ScreenText(screen);
  std::string rows;
  std::size_t at = 0;
  for (int row = 1; row <= last; ++row) {
    const std::size_t end = all.find('\n', at);
    if (row >= first) {
      rows += all.substr(at, end - at + 1);
    }
    at = end + 1;
  }
  return rows;
}

TEST_P(CubeScreenTest, NewGameColoursDrawAsThePicture) {
  const int size = GetParam();
  CubeState cube(size);
  FillHomeColours(cube);
  const Screen& screen = Draw(cube);

  EXPECT_EQ(Rows(screen, 16, 44), size == 3 ? kNet3 : kNet2);
  EXPECT_EQ(Rows(screen, 1, 15), std::string(15, '\n'));
  EXPECT_EQ(Rows(screen, 45, 50), std::string(6, '\n'));

  // Cells on their colour, everything else black; all text bright white.
  Screen expected_bg(80, 50);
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
  EXPECT_EQ(screen.cursorRow, size == 3 ? 32 : 31);
}

TEST_P(CubeScreenTest, CodesDrawOnTheBackgroundOfTheirLowThreeBits) {
  struct Case {
    ColourCode code;
    std::string_view text;
    int bg;
  };
  constexpr std::array kCases{Case{0, "  0", 0}, Case{7, "  7", 7},  Case{8, "  8", 0},
                              Case{9, "  9", 1}, Case{-1, " -1", 7}, Case{12, " 12", 4},
                              Case{-8, " -8", 0}};
  for (const Case& c : kCases) {
    CubeState cube(GetParam());
    FillHomeColours(cube);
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

class WideNumberTest : public CubeScreenTest {};

TEST_F(WideNumberTest, LeftRowRunsIntoFrontAndCoversIt) {
  CubeState cube(3);
  FillHomeColours(cube);
  cube.face(FaceId::Left).at(1, 1) = 1000;
  cube.face(FaceId::Left).at(1, 2) = -100;
  const Screen& screen = Draw(cube);
  // The Left row, drawn after Front, now reaches column 30.
  EXPECT_EQ(TextAt(screen, 18, 29, 16), "w 1000-100  5 1 ");
  EXPECT_EQ(screen.at(30, 29).bg, 5);
  EXPECT_EQ(screen.at(31, 29).bg, 1);
  EXPECT_EQ(screen.at(20, 29).bg, 0);  // 1000 on black
  EXPECT_EQ(screen.at(24, 29).bg, 4);  // -100: low bits 100 are red
}

TEST_F(WideNumberTest, RightRowIsCoveredByItsKeyHint) {
  CubeState cube(3);
  FillHomeColours(cube);
  for (int column = 1; column <= 3; ++column) {
    cube.face(FaceId::Right).at(2, column) = -100;
  }
  const Screen& screen = Draw(cube);
  EXPECT_EQ(TextAt(screen, 40, 30, 14), "-100-100-10h 6");
  EXPECT_EQ(screen.at(51, 30).bg, 0);
  EXPECT_EQ(screen.at(50, 30).bg, 4);
}

TEST_F(WideNumberTest, FrontRowIsCoveredByRightAndWideningShiftsTheRest) {
  CubeState cube(3);
  FillHomeColours(cube);
  cube.face(FaceId::Front).at(1, 1) = 1000;
  cube.face(FaceId::Front).at(1, 3) = -1000;
  const Screen& screen = Draw(cube);
  // "1000  1-1000" from column 30 would reach 41; Right, drawn later, starts at 40.
  EXPECT_EQ(TextAt(screen, 30, 29, 13), "1000  1-10  6");
  EXPECT_EQ(screen.at(40, 29).bg, 6);
  EXPECT_EQ(screen.at(39, 29).bg, 0);  // -1000's low bits: 0
}

TEST_F(WideNumberTest, BackRowIsShownWhole) {
  CubeState cube(2);
  FillHomeColours(cube);
  cube.face(FaceId::Back).at(2, 2) = -32768;
  const Screen& screen = Draw(cube);
  EXPECT_EQ(TextAt(screen, 30, 20, 10), "  3-32768 ");
  EXPECT_EQ(TextAt(screen, 30, 21, 10), "zadnastena");
}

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
  console.WriteChar('x');
  EXPECT_EQ(console.screen().at(1, 6).fg, 15);
  EXPECT_EQ(console.screen().at(1, 6).bg, 0);
}

}  // namespace
}  // namespace kocka
