#pragma once
// A table looked up by the value of an enumeration holds exactly one row for
// each enumerator, in the enumeration's order. The enumeration ends with
// Count, which is no value of its own but the number of those before it, so
// that an enumerator added without its row fails to compile:
//
//   static_assert(OneRowPerEnumerator<FileStep>(kSteps, &StepRow::step));

#include <array>
#include <cstddef>

namespace kocka {

template <typename Enum, typename Row, std::size_t N>
constexpr bool OneRowPerEnumerator(const std::array<Row, N>& rows, Enum Row::*key) {
  if (N != static_cast<std::size_t>(Enum::Count)) {
    return false;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].*key) != i) {
      return false;
    }
  }
  return true;
}

}  // namespace kocka
