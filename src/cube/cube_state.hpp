#pragma once
// The puzzle's model: faces of signed 16-bit colour codes, one cube per size,
// and the solved test.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kocka {

using ColourCode = std::int16_t;

// Storage order of the faces.
enum class FaceId : std::uint8_t { Front, Top, Bottom, Back, Left, Right };
inline constexpr std::size_t kFaceCount = 6;
inline constexpr int kLargestSize = 3;

// An N x N grid of colour codes (N is 2 or 3), indexed [row][column] from 1,
// row 1 at the top and column 1 at the left as the face is drawn.
class Face {
 public:
  explicit Face(int size = kLargestSize) : size_(size) {}

  int size() const { return size_; }
  ColourCode& at(int row, int column) { return cells_[Index(row, column)]; }
  ColourCode at(int row, int column) const { return cells_[Index(row, column)]; }

  bool operator==(const Face&) const = default;

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>(row - 1) * kLargestSize + static_cast<std::size_t>(column - 1);
  }

  int size_;
  std::array<ColourCode, static_cast<std::size_t>(kLargestSize) * kLargestSize> cells_{};
};

struct CubeState {
  explicit CubeState(int n);

  Face& face(FaceId id) { return faces[static_cast<std::size_t>(id)]; }
  const Face& face(FaceId id) const { return faces[static_cast<std::size_t>(id)]; }

  int size;
  std::array<Face, kFaceCount> faces;
  std::int16_t moveCount = 0;
  bool solved = false;
};

// Signed 16-bit addition that wraps past 32767 to -32768.
std::int16_t AddWrapping(std::int16_t value, int increment);

void FillFace(Face& face, ColourCode code);
// Front 1, Top 2, Back 3, Bottom 4, Left 5, Right 6; count and flag untouched.
void FillHomeColours(CubeState& cube);
// True exactly when every face is uniform; always scans every cell.
bool CheckSolved(CubeState& cube);

}  // namespace kocka
