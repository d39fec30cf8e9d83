#pragma once
// The names of the hidden files a save makes beside the ones it replaces:
// how one is made from the name it is for, and how a listing or a marker
// tells one from any other name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kocka {

// What ends a hidden name: this many of these, chosen at random.
inline constexpr std::size_t kHiddenLetterCount = 8;
inline constexpr std::string_view kHiddenLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

// The hidden name made for like_name from the letters (kHiddenLetterCount of
// kHiddenLetters), such as ".ps2.txt.k2j4m9xa".
std::string HiddenName(std::string_view like_name, std::string_view letters);

// The name that a hidden name was made for; nothing when it is no such name.
std::optional<std::string_view> MadeFor(std::string_view name);

}  // namespace kocka
