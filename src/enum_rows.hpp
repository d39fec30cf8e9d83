#pragma once
// A table looked up by the value of an enumeration holds exactly one row for
// each enumerator, in the enumeration's order. The enumeration ends with
// Count, which is no value of its own but the number of those before it, so
// that an enumerator added without its row fails to compile:
//
//   static_assert(OneRowPerEnumerator<kSteps, &StepRow::step>());
//
// and the compiler's error names the table and the first enumerator whose row
// is not in its place (missing, twice or out of order), or Count for a row
// too many: "RowInPlace<kSteps, FileStep::SyncCommit, false>".

#include <array>
#include <cstddef>
#include <type_traits>

namespace kocka {

// The index of the first row that is not its enumerator's, or the number of
// enumerators where every one has its row in its place (a row beyond them is
// too many).
template <typename Enum, typename Row, std::size_t N>
constexpr std::size_t FirstRowOutOfPlace(const std::array<Row, N>& rows, Enum Row::*key) {
  constexpr auto kCount = static_cast<std::size_t>(Enum::Count);
  for (std::size_t i = 0; i < N && i < kCount; ++i) {
    if (static_cast<std::size_t>(rows[i].*key) != i) {
      return i;
    }
  }
  return N < kCount ? N : kCount;
}

// Instantiated with the table and the enumerator whose row is at fault, so
// that the error shows both.
template <const auto& Table, auto Enumerator, bool InPlace>
struct RowInPlace {
  static_assert(InPlace,
                "a table looked up by an enumeration lacks the row of an enumerator in its place "
                "(missing, twice or out of order; Count: a row too many): see RowInPlace<table, "
                "enumerator> in the lines before");
  static constexpr bool kValue = InPlace;
};

template <const auto& Table, auto Key>
constexpr bool OneRowPerEnumerator() {
  using Enum = std::remove_cvref_t<decltype(Table[0].*Key)>;
  constexpr std::size_t kAt = FirstRowOutOfPlace(Table, Key);
  constexpr bool kWhole = kAt == Table.size() && kAt == static_cast<std::size_t>(Enum::Count);
  return RowInPlace<Table, static_cast<Enum>(kAt), kWhole>::kValue;
}

}  // namespace kocka
