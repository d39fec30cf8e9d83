#pragma once
// The names of the hidden files a save makes beside the ones it replaces:
// how one is made from the name it is for, and how a listing or a marker
// tells one from any other name. The form carries the game's own word, so
// that no file a person names, such as a backup ".ps3.txt.20261225", has it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kocka {

// What ends a hidden name: this many of these, chosen at random.
inline constexpr std::size_t kHiddenLetterCount = 8;
inline constexpr std::string_view kHiddenLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

// The hidden name made for like_name from the letters (kHiddenLetterCount of
// kHiddenLetters): a dot, like_name, ".kocka-new." and the letters, such as
// ".ps2.txt.kocka-new.k2j4m9xa".
std::string HiddenName(std::string_view like_name, std::string_view letters);

// The name that a hidden name of that form was made for; nothing when it is
// no such name.
std::optional<std::string_view> MadeFor(std::string_view name);

// The same for the form that earlier versions made, which a marker of theirs
// names: a dot, the name, a dot and the letters (".ps2.txt.k2j4m9xa"). Only a
// marker can tell such a file from a person's own.
std::optional<std::string_view> EarlierMadeFor(std::string_view name);

}  // namespace kocka
