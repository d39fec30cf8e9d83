#include "ui/save_load_dialogs.hpp"

#include <array>

#include "console/console.hpp"
#include "save/position_files.hpp"
#include "ui/play_loop.hpp"
#include "ui/text_lines.hpp"

namespace kocka {

namespace {

constexpr std::array kSaveMenu{
    TextLine{25, 25, "Ktoru kocku chcete ulozit?"},
    TextLine{25, 27, "Pre ulozenie lahkej (2*2) stlacte l"},
    TextLine{25, 29, "Pre ulozenie tazkej (3*3) stlacte t"},
};

constexpr std::array kSaveConfirm{
    TextLine{20, 13, "Chcete si ulozit vasu sucasnu poziciu ? (Ano/Koniec)"},
    TextLine{20, 14, "Varovanie: stratite minule ulozene udaje."},
};

constexpr std::array kLoadMenu{
    TextLine{25, 25, "Ktoru kocku chcete nacitat?"},
    TextLine{25, 27, "Pre nacitanie lahkej (2*2) stlacte l"},
    TextLine{25, 29, "Pre nacitanie tazkej (3*3) stlacte t"},
};

constexpr char kNothing = '0';

// "l" chooses the easy cube, "t" the hard one; 0 for any other key.
int ChosenSize(char key) {
  return key == 'l' ? 2 : key == 't' ? 3 : 0;
}

}  // namespace

void SaveMenu(Game& game) {
  game.lastKey = AskOnScreen(game.console, kSaveMenu);
  if (const int size = ChosenSize(game.lastKey); size != 0) {
    SaveConfirm(game, size);
  }
  game.lastKey = kNothing;
}

void SaveConfirm(Game& game, int size) {
  game.lastKey = AskOnScreen(game.console, kSaveConfirm);
  if (game.lastKey == 'a') {
    WritePositionFiles(game.files, game.Cube(size));
  }
  game.lastKey = kNothing;
}

void LoadMenu(Game& game) {
  game.lastKey = AskOnScreen(game.console, kLoadMenu);
  if (const int size = ChosenSize(game.lastKey); size != 0) {
    LoadGame(game, size);
  }
}

void LoadGame(Game& game, int size) {
  // A load told to stop (a break pressed while it waited for the lock or
  // read) gives up: the break ends the program at the next thing the
  // console shows.
  if (ReadPositionFiles(game.files, game.Cube(size)) == SetAccess::Done) {
    game.console.ClearScreen();
    PlayLoop(game, size);
  }
}

}  // namespace kocka
