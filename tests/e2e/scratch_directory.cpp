/*
 * Creates a uniquely named directory under the test temp directory and lets a test write, read,
 * list and remove entries in it by bare name. The path set by the constructor is what the other
 * methods build on, and the destructor deletes the whole tree.
 */
#include "e2e/scratch_directory.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kocka::e2e {

ScratchDirectory::ScratchDirectory() {
  std::string name = ::testing::TempDir() + "kocka_dir_XXXXXX";
  // mkdtemp replaces the X's in this buffer, so name holds the real path only after it succeeds.
  if (mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("cannot make a directory from " + name);
  }
  path_ = name;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Given an error code, remove_all does not throw a filesystem error out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(PathOf(name), std::ios::binary | std::ios::trunc);
  file << bytes;
  // Flushing first makes a failed write of buffered bytes show here.
  if (!file.flush()) {
    throw std::runtime_error("cannot write " + PathOf(name));
  }
}

std::string ScratchDirectory::Read(const std::string& name) const {
  std::ifstream file(PathOf(name), std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

void ScratchDirectory::MakeDirectory(const std::string& name) const {
  std::filesystem::create_directory(PathOf(name));
}

bool ScratchDirectory::IsDirectory(const std::string& name) const {
  return std::filesystem::is_directory(PathOf(name));
}

void ScratchDirectory::Remove(const std::string& name) const {
  std::filesystem::remove(PathOf(name));
}

std::vector<std::string> ScratchDirectory::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kocka::e2e
