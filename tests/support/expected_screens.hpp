#pragma once
// The screens as the player sees them on an 80 x 50 terminal: the screen
// tests hold the console's model against them, the end-to-end tests the
// emulated terminal.

#include <array>
#include <string_view>

namespace kocka::expected {

struct TextLine {
  int column;
  int row;
  std::string_view text;
};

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

inline constexpr std::array kSaveMenuScreen{
    TextLine{25, 25, "Ktoru kocku chcete ulozit?"},
    TextLine{25, 27, "Pre ulozenie lahkej (2*2) stlacte l"},
    TextLine{25, 29, "Pre ulozenie tazkej (3*3) stlacte t"},
};

// Every game ends with it.
inline constexpr std::array kSaveQuestionScreen{
    TextLine{20, 13, "Chcete si ulozit vasu sucasnu poziciu ? (Ano/Koniec)"},
    TextLine{20, 14, "Varovanie: stratite minule ulozene udaje."},
};

inline constexpr std::array kLoadMenuScreen{
    TextLine{25, 25, "Ktoru kocku chcete nacitat?"},
    TextLine{25, 27, "Pre nacitanie lahkej (2*2) stlacte l"},
    TextLine{25, 29, "Pre nacitanie tazkej (3*3) stlacte t"},
};

// The labels and key hints around the cells of the net.
inline constexpr std::array kNet3Texts{
    TextLine{30, 16, "     8   "},
    TextLine{30, 17, "  e  r  t"},
    TextLine{30, 22, "zadnastena"},
    TextLine{30, 27, "vrchnastena"},
    TextLine{18, 29, "w "},
    TextLine{51, 29, "y"},
    TextLine{16, 30, "4 s "},
    TextLine{51, 30, "h 6"},
    TextLine{18, 31, "x "},
    TextLine{51, 31, "n"},
    TextLine{30, 32, "prednastena"},
    TextLine{30, 37, "spodnastena"},
    TextLine{30, 39, "  c  v  b"},
    TextLine{30, 40, "     2   "},
    TextLine{20, 44, "Pohlad na zadnu stenu je otoceny"},
};

inline constexpr std::array kNet2Texts{
    TextLine{30, 16, "   8   "},
    TextLine{30, 17, " e   r"},
    TextLine{30, 21, "zadnastena"},
    TextLine{30, 26, "vrchnastena"},
    TextLine{18, 29, "w "},
    TextLine{51, 29, "y"},
    TextLine{16, 30, "4 s "},
    TextLine{51, 30, "h 6"},
    TextLine{30, 32, "prednastena"},
    TextLine{30, 36, "spodnastena"},
    TextLine{30, 39, " c   v"},
    TextLine{30, 40, "   2   "},
    TextLine{20, 44, "Pohlad na zadnu stenu je otoceny"},
};

// The congratulation screen without its line with the move count, which
// stands at (12, 11), and without the remark.
inline constexpr std::array kCongratulationFrame{
    TextLine{25, 10, "- - - - - - - - - - - - - - "},
    TextLine{25, 12, " - - - - - - - - - - - - - -"},
    TextLine{25, 20, "Pre koniec stlacte ESC."},
};

// Shown when the cube took no more moves than its scramble.
inline constexpr std::array kCongratulationRemark{
    TextLine{15, 15, "Zvladli ste to v najmensom moznom pocte tahov!"},
    TextLine{15, 16, "Bud ste macher, alebo ste podvadzali..."},
};

}  // namespace kocka::expected

// The end-to-end tests name them as their own.
namespace kocka::e2e {
using expected::TextLine;

using expected::kCongratulationFrame;
using expected::kCongratulationRemark;
using expected::kControlsScreen;
using expected::kLoadMenuScreen;
using expected::kMainMenuScreen;
using expected::kNet2Texts;
using expected::kNet3Texts;
using expected::kSaveMenuScreen;
using expected::kSaveQuestionScreen;
using expected::kSizePromptScreen;
}  // namespace kocka::e2e
