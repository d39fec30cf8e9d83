#pragma once
// The net as the screen draws it (expected_screens.hpp), in the cube model's
// names: which face stands where, and the two rings of faces that rows and
// columns travel around, worked out from where the faces are drawn.

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "cube/cube_state.hpp"
#include "support/expected_screens.hpp"

namespace kocka::testing {

constexpr FaceId CubeFace(expected::NetFace face) {
  switch (face) {
    case expected::NetFace::Back:
      return FaceId::Back;
    case expected::NetFace::Top:
      return FaceId::Top;
    case expected::NetFace::Front:
      return FaceId::Front;
    case expected::NetFace::Bottom:
      return FaceId::Bottom;
    case expected::NetFace::Left:
      return FaceId::Left;
    case expected::NetFace::Right:
      return FaceId::Right;
  }
  return FaceId::Front;
}

// Where the face's top left cell stands in the net.
inline expected::NetAnchor NetAnchorOf(FaceId face) {
  for (const expected::NetAnchor& anchor : expected::kNetAnchors) {
    if (CubeFace(anchor.face) == face) {
      return anchor;
    }
  }
  return {};
}

using Ring = std::array<FaceId, 4>;

namespace net_detail {

// The faces drawn in Front's column (top to bottom) or in Front's row (left to right).
inline std::vector<FaceId> InLineWithFront(bool column) {
  const expected::NetAnchor front = NetAnchorOf(FaceId::Front);
  std::vector<expected::NetAnchor> anchors;
  for (const expected::NetAnchor& anchor : expected::kNetAnchors) {
    if (column ? anchor.column == front.column : anchor.row == front.row) {
      anchors.push_back(anchor);
    }
  }
  std::sort(anchors.begin(), anchors.end(), [column](const auto& a, const auto& b) {
    return column ? a.row < b.row : a.column < b.column;
  });
  std::vector<FaceId> faces;
  faces.reserve(anchors.size());
  for (const expected::NetAnchor& anchor : anchors) {
    faces.push_back(CubeFace(anchor.face));
  }
  return faces;
}

inline Ring AsRing(const std::vector<FaceId>& faces) {
  Ring ring{};
  std::copy_n(faces.begin(), std::min(faces.size(), ring.size()), ring.begin());
  return ring;
}

}  // namespace net_detail

// The ring a column travels around: the faces in Front's column of the net,
// top to bottom, the last one followed by the first.
inline Ring VerticalRing() {
  return net_detail::AsRing(net_detail::InLineWithFront(true));
}

// The ring a row travels around: the faces in Front's row of the net, left to
// right, closed by the face of the vertical ring opposite Front (two steps
// from it), which the screen draws at the head of the strip.
inline Ring HorizontalRing() {
  std::vector<FaceId> faces = net_detail::InLineWithFront(false);
  const Ring vertical = VerticalRing();
  const auto front = std::find(vertical.begin(), vertical.end(), FaceId::Front);
  faces.push_back(vertical[static_cast<std::size_t>(front - vertical.begin() + 2) % 4]);
  return net_detail::AsRing(faces);
}

// The face `steps` places from `face` around the ring (negative: back).
inline FaceId AroundRing(const Ring& ring, FaceId face, int steps) {
  const auto at = static_cast<int>(std::find(ring.begin(), ring.end(), face) - ring.begin());
  return ring[static_cast<std::size_t>(((at + steps) % 4 + 4) % 4)];
}

inline bool InRing(const Ring& ring, FaceId face) {
  return std::find(ring.begin(), ring.end(), face) != ring.end();
}

}  // namespace kocka::testing
