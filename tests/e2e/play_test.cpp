// A game on a real terminal: the net of a new game in its colours, and the
// hint's presses that take the cube back to solved and to the congratulation.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/game_fixture.hpp"

namespace kocka::e2e {
namespace {

struct CubeSize {
  std::string name;
  int size;
  Position cursorAfterNet;  // where the net leaves the cursor
  Position hintInput;       // where the hint screen waits for Enter

  friend void PrintTo(const CubeSize& cube, std::ostream* out) { *out << cube.name; }
};

const CubeSize kSizes[] = {
    {"ThreeByThree", 3, {1, 32}, {1, 11}},
    {"TwoByTwo", 2, {1, 31}, {1, 9}},
};

// The colour that each number of a new game shows as, as the player sees it.
struct NamedColour {
  int code;
  const char* name;
  Rgb rgb;
};

constexpr NamedColour kCellColours[] = {
    {1, "blue", {0, 0, 170}}, {2, "green", {0, 170, 0}},     {3, "cyan", {0, 170, 170}},
    {4, "red", {170, 0, 0}},  {5, "magenta", {170, 0, 170}}, {6, "brown", {170, 85, 0}},
};

class NewGame : public GameAtMainMenuWith<CubeSize> {};

TEST_P(NewGame, ShowsAScrambledNetWithEveryCellOnItsColour) {
  const CubeSize& cube = GetParam();
  const std::optional<Net> net = StartNewGame(cube.size);
  ASSERT_TRUE(net) << ShowsANet(screen(), cube.size).message();
  EXPECT_TRUE(ShowsNet(screen(), *net));
  EXPECT_TRUE(session().WaitUntil([&] { return screen().Cursor() == cube.cursorAfterNet; }))
      << "the cursor stands at " << screen().Cursor();

  // A scramble moves the cells about; each colour keeps its number of cells.
  std::map<int, int> cells_of;
  for (const std::vector<int>& face : net->faces) {
    for (const int value : face) {
      ++cells_of[value];
    }
  }
  std::map<int, int> home;
  for (const NamedColour& colour : kCellColours) {
    home[colour.code] = cube.size * cube.size;
  }
  EXPECT_EQ(cells_of, home);
  const bool one_colour_a_face =
      std::all_of(net->faces.begin(), net->faces.end(), [](const std::vector<int>& face) {
        return std::all_of(face.begin(), face.end(), [&](int value) { return value == face[0]; });
      });
  EXPECT_FALSE(one_colour_a_face) << "the new game is not scrambled";

  // The colours by what they look like, for the first cell of each number.
  std::map<int, CellView> first_cell_of;
  for (std::size_t f = 0; f < kNetFaceCount; ++f) {
    for (std::size_t i = 0; i < net->faces[f].size(); ++i) {
      const Position at = CellStart(static_cast<NetFace>(f), cube.size, i);
      first_cell_of.try_emplace(net->faces[f][i], screen().Cell(at.column + 2, at.row));
    }
  }
  for (const NamedColour& colour : kCellColours) {
    const CellView& cell = first_cell_of[colour.code];
    EXPECT_EQ(cell.bg.rgb, colour.rgb) << colour.code << " should show on " << colour.name;
    EXPECT_EQ(cell.fg.rgb, (Rgb{255, 255, 255})) << colour.code << " should be bright white";
  }
}

TEST_P(NewGame, FollowingTheHintSolvesItInTheFewestMovesAndEndsAtTheMainMenu) {
  const CubeSize& cube = GetParam();
  const std::optional<Net> scrambled = StartNewGame(cube.size);
  ASSERT_TRUE(scrambled) << ShowsANet(screen(), cube.size).message();

  const std::optional<std::vector<HintStep>> steps = OpenHint(cube.size);
  ASSERT_TRUE(steps) << screen().Text();
  EXPECT_TRUE(session().WaitUntil([&] { return screen().Cursor() == cube.hintInput; }))
      << "the hint waits at " << screen().Cursor();
  std::string keys;
  for (const HintStep& step : *steps) {
    EXPECT_GE(step.presses, 1) << step.key;
    EXPECT_LE(step.presses, 3) << step.key;
    keys.append(static_cast<std::size_t>(step.presses), step.key);
  }
  session().Type("\r");
  EXPECT_EQ(WaitForNet(cube.size), scrambled) << "the hint changed the cube";

  session().Type(keys);
  const CongratulationScreen solved(static_cast<int>(keys.size()), true);
  EXPECT_TRUE(WaitForScreen(solved.lines())) << ShowsOnly(screen(), solved.lines()).message();

  ASSERT_TRUE(LeaveGame('k'));
  EXPECT_TRUE(directory().Names().empty()) << "\"k\" at the save question wrote files";
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

INSTANTIATE_TEST_SUITE_P(EitherSize, NewGame, ::testing::ValuesIn(kSizes), CaseName{});

}  // namespace
}  // namespace kocka::e2e
