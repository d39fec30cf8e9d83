#include "cube/new_game.hpp"

#include <array>
#include <string>
#include <string_view>

#include "cube/key_moves.hpp"

namespace kocka {

namespace {

// The scramble entries a..f in the order they are applied, each with the key
// that undoes it. A 2x2 game uses the first four.
struct ScrambleEntry {
  char key;
  char undo;
};

constexpr std::array<ScrambleEntry, 6> kScramble{{
    {'c', 'e'},  // a
    {'y', 'w'},  // b
    {'v', 'r'},  // c
    {'h', 's'},  // d
    {'b', 't'},  // e
    {'n', 'x'},  // f
}};

constexpr std::string_view kHintHeader1 =
    "Ak ste prave spustili novu hru a nepohli ste kockou, naslednou postupnostou";
constexpr std::string_view kHintHeader2 = "poskladate kocku.";
constexpr std::string_view kHintPress = ". Stlacte  ";
constexpr std::string_view kHintTimes = "-krat klavesu ";
constexpr std::string_view kHintFooter = "Pre pokracovanie stlacte Enter";

}  // namespace

int ScrambleEntries(int size) {
  return size == 2 ? 4 : 6;
}

void NewGame(Game& game, int size) {
  CubeState& cube = game.Cube(size);
  game.random.Seed();
  FillHomeColours(cube);
  for (int entry = 0; entry < ScrambleEntries(size); ++entry) {
    const ScrambleEntry& scramble = kScramble[static_cast<std::size_t>(entry)];
    const int draw = game.random.Next0To2();
    game.scrambleCounts.entry[static_cast<std::size_t>(entry)] = static_cast<std::int16_t>(draw);
    const KeyMove* move = FindKeyMove(size, scramble.key);
    for (int time = 0; time <= draw; ++time) {
      ApplyKeyMove(cube, *move);
    }
  }
}

void HintScreen(Game& game, int size) {
  Console& console = game.console;
  console.ClearScreen();
  console.WriteText(kHintHeader1);
  console.LineEnd();
  console.WriteText(kHintHeader2);
  console.LineEnd();
  const int entries = ScrambleEntries(size);
  for (int line = 1; line <= entries; ++line) {
    const auto entry = static_cast<std::size_t>(entries - line);
    console.WriteText(std::to_string(line));
    console.WriteText(kHintPress);
    console.WriteNumber(game.scrambleCounts.entry[entry] + 1, 0);
    console.WriteText(kHintTimes);
    console.WriteChar(kScramble[entry].undo);
    console.LineEnd();
  }
  console.LineEnd();
  console.WriteText(kHintFooter);
  console.LineEnd();
  console.ReadLine();
}

}  // namespace kocka
