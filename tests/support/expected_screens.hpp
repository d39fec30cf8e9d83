#pragma once
// The screens as the player sees them on an 80 x 50 terminal: the screen
// tests hold the console's model against them, the end-to-end tests the
// emulated terminal.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kocka::expected {

struct TextLine {
  int column;
  int row;
  std::string_view text;
};

// The six faces of the cube's net in the order the screen draws them, and
// where each face's top left cell stands, the same for both sizes: a vertical
// strip Back, Top, Front, Bottom, with Left and Right beside Front.
enum class NetFace : std::uint8_t { Back, Top, Front, Bottom, Left, Right };
inline constexpr std::size_t kNetFaceCount = 6;

struct NetAnchor {
  NetFace face;
  int column;
  int row;
};

inline constexpr std::array<NetAnchor, kNetFaceCount> kNetAnchors{{
    {NetFace::Back, 30, 19},
    {NetFace::Top, 30, 24},
    {NetFace::Front, 30, 29},
    {NetFace::Bottom, 30, 34},
    {NetFace::Left, 20, 29},
    {NetFace::Right, 40, 29},
}};
static_assert(
    [] {
      for (std::size_t face = 0; face < kNetFaceCount; ++face) {
        if (kNetAnchors[face].face != static_cast<NetFace>(face)) {
          return false;
        }
      }
      return true;
    }(),
    "kNetAnchors is indexed by NetFace");

// The CGA colours 0 to 7 (black, blue, green, cyan, red, magenta, brown,
// light grey) as the terminal's ANSI colour numbers; the bright ones add 8
// to both.
inline constexpr std::array<int, 8> kCgaToAnsi{0, 4, 2, 6, 1, 5, 3, 7};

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

// The label of the front face, where both sizes put it.
inline constexpr TextLine kFrontLabel{30, 32, "prednastena"};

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
    kFrontLabel,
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
    kFrontLabel,
    TextLine{30, 36, "spodnastena"},
    TextLine{30, 39, " c   v"},
    TextLine{30, 40, "   2   "},
    TextLine{20, 44, "Pohlad na zadnu stenu je otoceny"},
};

inline std::span<const TextLine> NetTexts(int size) {
  return size == 2 ? std::span<const TextLine>(kNet2Texts) : std::span<const TextLine>(kNet3Texts);
}

// The hint: its header, from row 3 a line a step that says how often to
// press which key, an empty row, and the footer.
inline constexpr std::array kHintHeader{
    TextLine{1, 1, "Ak ste prave spustili novu hru a nepohli ste kockou, naslednou postupnostou"},
    TextLine{1, 2, "poskladate kocku."},
};
inline constexpr int kHintFirstStepRow = 3;
// A step's line: its number, these words, the presses, these words, the key.
inline constexpr std::string_view kHintStepPress = ". Stlacte  ";
inline constexpr std::string_view kHintStepTimes = "-krat klavesu ";
inline constexpr std::string_view kHintFooter = "Pre pokracovanie stlacte Enter";

// The keys that undo a scramble, in the order the hint lists them.
inline constexpr std::string_view HintKeys(int size) {
  return size == 2 ? "srwe" : "xtsrwe";
}

// The congratulation screen without its line with the move count and
// without the remark.
inline constexpr std::array kCongratulationFrame{
    TextLine{25, 10, "- - - - - - - - - - - - - - "},
    TextLine{25, 12, " - - - - - - - - - - - - - -"},
    TextLine{25, 20, "Pre koniec stlacte ESC."},
};

// The line with the move count begins so; the count and this end follow.
inline constexpr TextLine kCongratulationCountStart{12, 11,
                                                    "Gratulujem.Poskladali ste fenorovu kocku na "};
inline constexpr std::string_view kCongratulationCountEnd = " tahov.";

// Shown when the cube took no more moves than its scramble.
inline constexpr std::array kCongratulationRemark{
    TextLine{15, 15, "Zvladli ste to v najmensom moznom pocte tahov!"},
    TextLine{15, 16, "Bud ste macher, alebo ste podvadzali..."},
};

// The screens whose lines depend on the game, made up from the texts above.
// They hold the texts their lines point into, so they stay where they are made.
class ComposedScreen {
 public:
  ComposedScreen(const ComposedScreen&) = delete;
  ComposedScreen& operator=(const ComposedScreen&) = delete;

  std::span<const TextLine> lines() const { return lines_; }

 protected:
  ComposedScreen() = default;
  ~ComposedScreen() = default;
  void Add(std::span<const TextLine> lines);
  void Add(int column, int row, std::string text);

 private:
  std::deque<std::string> texts_;  // a deque: adding leaves the texts where they are
  std::vector<TextLine> lines_;
};

// A step of the hint: press the key so many times.
struct HintStep {
  char key;
  int presses;
};

// The hint listing these steps, top to bottom, numbered from 1:
// "3. Stlacte  2-krat klavesu r".
class HintScreen : public ComposedScreen {
 public:
  explicit HintScreen(std::span<const HintStep> steps);
};

// The congratulation for a move count, with the remark or without.
class CongratulationScreen : public ComposedScreen {
 public:
  CongratulationScreen(int moves, bool remark);
};

}  // namespace kocka::expected

// The end-to-end tests name them as their own.
namespace kocka::e2e {
using expected::TextLine;

using expected::CongratulationScreen;
using expected::HintScreen;
using expected::HintStep;
using expected::kControlsScreen;
using expected::kLoadMenuScreen;
using expected::kMainMenuScreen;
using expected::kSaveMenuScreen;
using expected::kSaveQuestionScreen;
using expected::kSizePromptScreen;
using expected::NetTexts;
}  // namespace kocka::e2e
