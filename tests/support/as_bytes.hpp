#pragma once
// The bytes of a text, as the file system seam and the key decoder take them.

#include <span>
#include <string_view>

namespace kocka::testing {

inline std::span<const unsigned char> AsBytes(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

}  // namespace kocka::testing
