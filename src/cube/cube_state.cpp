/*
 * Builds a cube, paints its faces in the home colours and tests each face for uniformity. Cells
 * start at 0, so a cube that FillHomeColours has not filled yet passes CheckSolved as well.
 * CheckSolved both stores its answer in the cube and returns it.
 */
#include "cube/cube_state.hpp"

namespace kocka {

namespace {

struct HomeColour {
  FaceId face;
  ColourCode code;
};

// In the order in which a new game fills them.
constexpr std::array<HomeColour, kFaceCount> kHomeColours{{
    {FaceId::Front, 1},
    {FaceId::Top, 2},
    {FaceId::Back, 3},
    {FaceId::Bottom, 4},
    {FaceId::Left, 5},
    {FaceId::Right, 6},
}};

constexpr std::array<FaceId, kFaceCount> kSolvedScanOrder{
    FaceId::Front, FaceId::Top, FaceId::Back, FaceId::Bottom, FaceId::Left, FaceId::Right};

}  // namespace

CubeState::CubeState(int n)
    : size(n), faces{Face(n), Face(n), Face(n), Face(n), Face(n), Face(n)} {}

// The sum is taken unsigned, where overflow is defined, and cut to 16 bits before it turns signed
// again: 32767 + 1 gives 0x8000, which reads as -32768.
std::int16_t AddWrapping(std::int16_t value, int increment) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint16_t>(value) +
                                                              static_cast<unsigned>(increment)));
}

void FillFace(Face& face, ColourCode code) {
  for (int row = 1; row <= face.size(); ++row) {
    for (int column = 1; column <= face.size(); ++column) {
      face.at(row, column) = code;
    }
  }
}

void FillHomeColours(CubeState& cube) {
  for (const HomeColour& home : kHomeColours) {
    FillFace(cube.face(home.face), home.code);
  }
}

bool CheckSolved(CubeState& cube) {
  cube.solved = true;
  for (FaceId id : kSolvedScanOrder) {
    const Face& face = cube.face(id);
    // Comparing with the face's own first cell, not its home colour, lets a cube turned as a whole
    // still count as solved.
    const ColourCode first = face.at(1, 1);
    for (int row = 1; row <= face.size(); ++row) {
      for (int column = 1; column <= face.size(); ++column) {
        if (face.at(row, column) != first) {
          cube.solved = false;
        }
      }
    }
  }
  return cube.solved;
}

}  // namespace kocka
