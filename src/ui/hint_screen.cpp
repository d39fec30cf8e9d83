/*
 * Prints the scramble's entries backwards as numbered lines, pairing each entry's count with its
 * undo key.
 */
#include "ui/hint_screen.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kocka {

namespace {

constexpr std::string_view kHeader1 =
    "Ak ste prave spustili novu hru a nepohli ste kockou, naslednou postupnostou";
constexpr std::string_view kHeader2 = "poskladate kocku.";
constexpr std::string_view kPress = ". Stlacte  ";
constexpr std::string_view kTimes = "-krat klavesu ";
constexpr std::string_view kFooter = "Pre pokracovanie stlacte Enter";

}  // namespace

void HintScreen(Console& console, const ScrambleCounts& counts, int size) {
  console.ClearScreen();
  console.WriteText(kHeader1);
  console.LineEnd();
  console.WriteText(kHeader2);
  console.LineEnd();
  const std::span<const ScrambleEntry> entries = ScrambleEntries(size);
  for (std::size_t line = 1; line <= entries.size(); ++line) {
    const std::size_t index = entries.size() - line;
    console.WriteText(std::to_string(line));
    console.WriteText(kPress);
    // The same index picks count and key, so both must keep one order; a zero count still gets its
    // line.
    console.WriteNumber(counts.Times(index), 0);
    console.WriteText(kTimes);
    console.WriteChar(entries[index].undo);
    console.LineEnd();
  }
  console.LineEnd();
  console.WriteText(kFooter);
  console.LineEnd();
  // Without this wait the caller could draw over the hint at once.
  console.ReadLine();
}

}  // namespace kocka
