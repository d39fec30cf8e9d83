#include "save/hidden_names.hpp"

#include <algorithm>

namespace kocka {

std::string HiddenName(std::string_view like_name, std::string_view letters) {
  std::string name = ".";
  name.append(like_name).append(".").append(letters);
  return name;
}

std::optional<std::string_view> MadeFor(std::string_view name) {
  if (name.size() < kHiddenLetterCount + 3 || name.front() != '.') {
    return std::nullopt;
  }
  const std::string_view letters = name.substr(name.size() - kHiddenLetterCount);
  const std::string_view like_name = name.substr(1, name.size() - kHiddenLetterCount - 2);
  if (name[name.size() - kHiddenLetterCount - 1] != '.' ||
      !std::ranges::all_of(letters, [](char letter) {
        return kHiddenLetters.find(letter) != std::string_view::npos;
      })) {
    return std::nullopt;
  }
  return like_name;
}

}  // namespace kocka
