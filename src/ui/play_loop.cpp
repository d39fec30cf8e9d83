#include "ui/play_loop.hpp"

#include <array>

#include "console/console.hpp"
#include "console/key_codes.hpp"
#include "cube/key_moves.hpp"
#include "cube/new_game.hpp"
#include "ui/cube_screen.hpp"
#include "ui/hint_screen.hpp"
#include "ui/save_load_dialogs.hpp"
#include "ui/text_lines.hpp"

namespace kocka {

namespace {

constexpr char kHintKey = '-';

// The congratulation in the order it is written; the count line goes between
// the two dashed lines, the remark only when the moves were few enough.
constexpr std::array kRemark{
    TextLine{15, 15, "Zvladli ste to v najmensom moznom pocte tahov!"},
    TextLine{15, 16, "Bud ste macher, alebo ste podvadzali..."},
};
constexpr TextLine kPressEsc{25, 20, "Pre koniec stlacte ESC."};

// Whether the move count is within the scramble's own number of moves.
bool WithinScrambleMoves(const Game& game, int size) {
  // An equal count still passes: with a scramble of 20 moves, 20 gives true and 21 false.
  return game.Cube(size).moveCount <= ScrambleMoves(game.scrambleCounts, size);
}

void Congratulation(Game& game, int size) {
  Console& console = game.console;
  DrawLine(console, kDashesBelow);
  console.GoTo(12, 11);
  console.WriteText("Gratulujem.Poskladali ste fenorovu kocku na ");
  console.WriteNumber(game.Cube(size).moveCount, 0);
  console.WriteText(" tahov.");
  console.LineEnd();
  DrawLine(console, kDashesAbove);
  // Rows 15 and 16 stay blank when the remark is left out; the ESC line keeps row 20 either way.
  if (WithinScrambleMoves(game, size)) {
    DrawLines(console, kRemark);
  }
  DrawLine(console, kPressEsc);
}

}  // namespace

void PlayLoop(Game& game, int size) {
  Console& console = game.console;
  CubeState& cube = game.Cube(size);
  do {
    console.ClearScreen();
    CubeScreen(console, cube);
    // Checked on each pass before the key is read. A solved cube does not end the loop: a key
    // other than ESC or the hint key still goes to PlayKey.
    if (CheckSolved(cube)) {
      console.ClearScreen();
      Congratulation(game, size);
    }
    game.lastKey = console.ReadKey();
    if (game.lastKey == kHintKey) {
      HintScreen(console, game.scrambleCounts, size);
    } else if (game.lastKey != kEscape) {
      PlayKey(cube, game.lastKey);
    }
  } while (game.lastKey != kEscape);
  SaveConfirm(game, size);
}

void PlayNewGame(Game& game, int size) {
  NewGame(game.Cube(size), game.random, game.scrambleCounts);
  // Zeroed after the scramble, so that the count starts from nothing whatever NewGame leaves in
  // it. PlayLoop does no such reset, so LoadGame can enter it with the cube as read.
  game.Cube(size).moveCount = 0;
  PlayLoop(game, size);
}

}  // namespace kocka
