/*
 * Puts up fixed text screens, reads one key for each and picks the next step from it. Control
 * travels through game.lastKey: MainMenu dispatches on it, the screen it calls may overwrite it,
 * and the loop then tests what is left there. A screen that returns with ESC in it therefore ends
 * the main menu and, through RunProgram, the program.
 */
#include "ui/menus.hpp"

#include <array>

#include "console/console.hpp"
#include "console/key_codes.hpp"
#include "ui/play_loop.hpp"
#include "ui/save_load_dialogs.hpp"
#include "ui/text_lines.hpp"

namespace kocka {

namespace {

// Drawn in the order listed, so row 12 comes first, then 11, then 10; the row in an entry places
// it, not its position in the table.
constexpr std::array kMainMenu{
    kDashesBelow,
    TextLine{25, 11, "Vitajte v hre FENOROVA kocka"},
    kDashesAbove,
    TextLine{25, 14, "Nova hra (n)"},
    TextLine{25, 15, "Ovladanie (o)"},
    TextLine{25, 16, "Save (s)"},
    TextLine{25, 17, "Load (l)"},
    TextLine{25, 19, "Koniec (ESC)"},
};

constexpr std::array kSizePrompt{
    TextLine{25, 25, "Urcte si obtiaznost.(Velkost kocky)"},
    TextLine{25, 27, "Pre lahku obtiaznost (2*2) stlacte 2."},
    TextLine{25, 29, "Pre tazku obtiaznost (3*3) stlacte 3."},
};

// Text only: the keys named here are acted on elsewhere, "-" for one by PlayLoop, so a changed key
// needs its line changed too.
constexpr std::array kControls{
    TextLine{20, 8, "OVLADANIE:"},
    TextLine{20, 9, "Pre vychod z aktualnej ponuky stlacte ESC."},
    TextLine{20, 11, "Otacanie celej kocky:"},
    TextLine{42, 12, "Doprava: Num 6"},
    TextLine{42, 13, "Dolava: Num 4"},
    TextLine{42, 14, "Hore: Num 8"},
    TextLine{42, 15, "Dole: Num 2"},
    TextLine{20, 17, "Otacanie horneho radu kocky:"},
    TextLine{42, 18, "Doprava: y"},
    TextLine{42, 19, "Dolava: w"},
    TextLine{20, 21, "Otacanie stredneho radu kocky:"},
    TextLine{42, 22, "Doprava: h"},
    TextLine{42, 23, "Dolava: s"},
    TextLine{20, 25, "Otacanie dolneho radu kocky:"},
    TextLine{42, 26, "Doprava: n"},
    TextLine{42, 27, "Dolava: x"},
    TextLine{20, 29, "Otacanie laveho stlpca kocky:"},
    TextLine{42, 30, "Hore: e"},
    TextLine{42, 31, "Dole: c"},
    TextLine{20, 33, "Otacanie stredneho stlpca kocky:"},
    TextLine{42, 34, "Hore: r"},
    TextLine{42, 35, "Dole: v"},
    TextLine{20, 37, "Otacanie praveho stlpca kocky:"},
    TextLine{42, 38, "Hore: t"},
    TextLine{42, 39, "Dole: b"},
    TextLine{20, 49, "Podvod: -"},
};

}  // namespace

void UseStartColours(Console& console) {
  console.SetTextColour(15);
  console.SetBackgroundColour(0);
}

int RunProgram(Game& game) {
  UseStartColours(game.console);
  game.console.ClearScreen();
  MainMenu(game);
  return 0;
}

void MainMenu(Game& game) {
  do {
    game.lastKey = AskOnScreen(game.console, kMainMenu);
    // Letters match in lower case only; "N" falls to the default, and the menu is drawn again.
    switch (game.lastKey) {
      case 'n':
        SizePrompt(game);
        break;
      case 'o':
        ControlsScreen(game);
        break;
      case 's':
        SaveMenu(game);
        break;
      case 'l':
        LoadMenu(game);
        break;
      default:
        // The loop condition reads the key afresh, after the chosen screen has had its chance to
        // change it.
        break;
    }
  } while (game.lastKey != kEscape);
}

void SizePrompt(Game& game) {
  game.lastKey = AskOnScreen(game.console, kSizePrompt);
  if (game.lastKey == '2' || game.lastKey == '3') {
    // The digit becomes the size, '3' - '0' = 3, and goes on by value, so the keys that PlayLoop
    // stores in lastKey cannot alter it.
    PlayNewGame(game, game.lastKey - '0');
  }
}

void ControlsScreen(Game& game) {
  DrawScreen(game.console, kControls);
  // The table's last line is on row 49, and its own line end moves to row 50; this further one
  // scrolls a 50-row screen up by one, so the heading drawn on row 8 is seen on row 7.
  game.console.LineEnd();
  game.lastKey = game.console.ReadKey();
  if (game.lastKey == kEscape) {
    game.lastKey = '[';
  }
}

}  // namespace kocka
