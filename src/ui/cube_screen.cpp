#include "ui/cube_screen.hpp"

#include <array>
#include <span>
#include <string_view>

namespace kocka {

namespace {

constexpr int kCellWidth = 3;
constexpr int kTextColour = 15;
constexpr int kBackground = 0;

// One step of drawing the net: a face row, or a text. A step without a
// position draws at the cursor; the last step is a line end alone.
struct NetStep {
  int column;  // 0: at the cursor
  int row;
  int faceRow;  // 1.. for a face row, 0 for a text
  FaceId face;
  std::string_view text;
  bool lineEnd;
};

constexpr NetStep RowAt(int column, int row, FaceId face, int face_row) {
  return {column, row, face_row, face, {}, true};
}
constexpr NetStep RowHere(FaceId face, int face_row) {
  return {0, 0, face_row, face, {}, true};
}
constexpr NetStep Line(int column, int row, std::string_view text) {
  return {column, row, 0, FaceId::Front, text, true};
}
constexpr NetStep Text(int column, int row, std::string_view text) {
  return {column, row, 0, FaceId::Front, text, false};
}
constexpr NetStep kLineEndAlone{0, 0, 0, FaceId::Front, {}, true};

// The steps are drawn in table order, and that order decides which cells a
// widened number covers. A value wider than its three characters (1000, -100)
// pushes the rest of its row to the right over whatever was drawn there
// before, and whatever is drawn later covers it in turn. So the Left rows,
// drawn after Front, run into Front and cover its first cells; the Right
// rows, drawn after Front, cover what runs out of Front; and each key hint
// after a Right row covers what runs out of that row. Both nets keep this order.
constexpr auto kNet3 = std::to_array<NetStep>({
    RowAt(30, 29, FaceId::Front, 1),
    RowAt(30, 30, FaceId::Front, 2),
    RowAt(30, 31, FaceId::Front, 3),
    Line(30, 32, "prednastena"),
    RowAt(30, 24, FaceId::Top, 1),
    RowAt(30, 25, FaceId::Top, 2),
    RowAt(30, 26, FaceId::Top, 3),
    Line(30, 27, "vrchnastena"),
    RowAt(30, 19, FaceId::Back, 1),
    RowAt(30, 20, FaceId::Back, 2),
    RowAt(30, 21, FaceId::Back, 3),
    Line(30, 22, "zadnastena"),
    Line(30, 17, "  e  r  t"),
    Line(30, 16, "     8   "),
    RowAt(30, 34, FaceId::Bottom, 1),
    RowAt(30, 35, FaceId::Bottom, 2),
    RowAt(30, 36, FaceId::Bottom, 3),
    Line(30, 37, "spodnastena"),
    Line(30, 39, "  c  v  b"),
    Line(30, 40, "     2   "),
    Line(20, 44, "Pohlad na zadnu stenu je otoceny"),
    Text(18, 29, "w "),
    RowHere(FaceId::Left, 1),
    Text(16, 30, "4 s "),
    RowHere(FaceId::Left, 2),
    Text(18, 31, "x "),
    RowHere(FaceId::Left, 3),
    RowAt(40, 29, FaceId::Right, 1),
    Text(51, 29, "y"),
    RowAt(40, 30, FaceId::Right, 2),
    Text(51, 30, "h 6"),
    RowAt(40, 31, FaceId::Right, 3),
    Text(51, 31, "n"),
    kLineEndAlone,
});

constexpr auto kNet2 = std::to_array<NetStep>({
    RowAt(30, 29, FaceId::Front, 1),
    RowAt(30, 30, FaceId::Front, 2),
    Line(30, 32, "prednastena"),
    RowAt(30, 24, FaceId::Top, 1),
    RowAt(30, 25, FaceId::Top, 2),
    Line(30, 26, "vrchnastena"),
    RowAt(30, 19, FaceId::Back, 1),
    RowAt(30, 20, FaceId::Back, 2),
    Line(30, 21, "zadnastena"),
    Line(30, 17, " e   r"),
    Line(30, 16, "   8   "),
    RowAt(30, 34, FaceId::Bottom, 1),
    RowAt(30, 35, FaceId::Bottom, 2),
    Line(30, 36, "spodnastena"),
    Line(30, 39, " c   v"),
    Line(30, 40, "   2   "),
    Line(20, 44, "Pohlad na zadnu stenu je otoceny"),
    Text(18, 29, "w "),
    RowHere(FaceId::Left, 1),
    Text(16, 30, "4 s "),
    RowHere(FaceId::Left, 2),
    RowAt(40, 29, FaceId::Right, 1),
    Text(51, 29, "y"),
    RowAt(40, 30, FaceId::Right, 2),
    Text(51, 30, "h 6"),
    kLineEndAlone,
});

}  // namespace

void DrawFaceRow(Console& console, const Face& face, int row) {
  for (int column = 1; column <= face.size(); ++column) {
    const ColourCode code = face.at(row, column);
    console.SetBackgroundColour(code);
    console.WriteNumber(code, kCellWidth);
  }
  console.LineEnd();
  console.SetTextColour(kTextColour);
  console.SetBackgroundColour(kBackground);
}

void CubeScreen(Console& console, const CubeState& cube) {
  const std::span<const NetStep> steps =
      cube.size == 2 ? std::span<const NetStep>(kNet2) : std::span<const NetStep>(kNet3);
  for (const NetStep& step : steps) {
    if (step.column != 0) {
      console.GoTo(step.column, step.row);
    }
    if (step.faceRow != 0) {
      DrawFaceRow(console, cube.face(step.face), step.faceRow);
      continue;
    }
    console.WriteText(step.text);
    if (step.lineEnd) {
      console.LineEnd();
    }
  }
}

}  // namespace kocka
