#include "save/hidden_names.hpp"

#include <algorithm>

namespace kocka {

namespace {

// What stands between the name a hidden name is for and its letters.
constexpr std::string_view kTag = ".kocka-new.";
constexpr std::string_view kEarlierTag = ".";

// like_name when name is a dot, like_name, the tag and the letters.
std::optional<std::string_view> NameBefore(std::string_view name, std::string_view tag) {
  if (name.size() <= 1 + tag.size() + kHiddenLetterCount || name.front() != '.') {
    return std::nullopt;
  }
  const std::string_view letters = name.substr(name.size() - kHiddenLetterCount);
  const std::string_view rest = name.substr(1, name.size() - 1 - kHiddenLetterCount);
  if (!rest.ends_with(tag) || !std::all_of(letters.begin(), letters.end(), [](char letter) {
        return kHiddenLetters.find(letter) != std::string_view::npos;
      })) {
    return std::nullopt;
  }
  return rest.substr(0, rest.size() - tag.size());
}

}  // namespace

std::string HiddenName(std::string_view like_name, std::string_view letters) {
  std::string name = ".";
  name.append(like_name).append(kTag).append(letters);
  return name;
}

std::optional<std::string_view> MadeFor(std::string_view name) {
  return NameBefore(name, kTag);
}

std::optional<std::string_view> EarlierMadeFor(std::string_view name) {
  return NameBefore(name, kEarlierTag);
}

}  // namespace kocka
