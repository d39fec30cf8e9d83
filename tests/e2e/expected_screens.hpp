/*
 * Holds the texts and places that the end-to-end tests wait for and compare with the emulated
 * screen. The tables are written out apart from those the game draws from, so a changed text or
 * position in the game must be changed here too, or the waits in GameAtMainMenu run out. Positions
 * are those on the finished screen, after any scrolling.
 */
#pragma once
// The screens as the player sees them on an 80 x 50 terminal.

#include <array>
#include <string_view>

namespace kocka::e2e {

// Rows count from 1, so row 50 is the terminal's last. The text is a view and owns nothing; the
// tables here point it at string literals.
struct TextLine {
  int column;
  int row;
  std::string_view text;
};

// Listed from the top down, unlike the game's own table, which draws row 12 before rows 11 and 10.
// StartAgain takes this screen as the sign that the program is ready for keys.
inline constexpr std::array kMainMenuScreen{
    TextLine{25, 10, "- - - - - - - - - - - - - - "},
    TextLine{25, 11, "Vitajte v hre FENOROVA kocka"},
    TextLine{25, 12, " - - - - - - - - - - - - - -"},
    TextLine{25, 14, "Nova hra (n)"},
    TextLine{25, 15, "Ovladanie (o)"},
    TextLine{25, 16, "Save (s)"},
    TextLine{25, 17, "Load (l)"},
    TextLine{25, 19, "Koniec (ESC)"},
};

// StartNewGame waits for this before it types the size.
inline constexpr std::array kSizePromptScreen{
    TextLine{25, 25, "Urcte si obtiaznost.(Velkost kocky)"},
    TextLine{25, 27, "Pre lahku obtiaznost (2*2) stlacte 2."},
    TextLine{25, 29, "Pre tazku obtiaznost (3*3) stlacte 3."},
};

// Drawn for rows 8 to 49, then scrolled up a row by the last line end, so
// that row 50 is blank.
inline constexpr std::array kControlsScreen{
    TextLine{20, 7, "OVLADANIE:"},
    TextLine{20, 8, "Pre vychod z aktualnej ponuky stlacte ESC."},
    TextLine{20, 10, "Otacanie celej kocky:"},
    TextLine{42, 11, "Doprava: Num 6"},
    TextLine{42, 12, "Dolava: Num 4"},
    TextLine{42, 13, "Hore: Num 8"},
    TextLine{42, 14, "Dole: Num 2"},
    TextLine{20, 16, "Otacanie horneho radu kocky:"},
    TextLine{42, 17, "Doprava: y"},
    TextLine{42, 18, "Dolava: w"},
    TextLine{20, 20, "Otacanie stredneho radu kocky:"},
    TextLine{42, 21, "Doprava: h"},
    TextLine{42, 22, "Dolava: s"},
    TextLine{20, 24, "Otacanie dolneho radu kocky:"},
    TextLine{42, 25, "Doprava: n"},
    TextLine{42, 26, "Dolava: x"},
    TextLine{20, 28, "Otacanie laveho stlpca kocky:"},
    TextLine{42, 29, "Hore: e"},
    TextLine{42, 30, "Dole: c"},
    TextLine{20, 32, "Otacanie stredneho stlpca kocky:"},
    TextLine{42, 33, "Hore: r"},
    TextLine{42, 34, "Dole: v"},
    TextLine{20, 36, "Otacanie praveho stlpca kocky:"},
    TextLine{42, 37, "Hore: t"},
    TextLine{42, 38, "Dole: b"},
    TextLine{20, 48, "Podvod: -"},
};

}  // namespace kocka::e2e
