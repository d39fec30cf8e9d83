/*
 * Reaches the files of a temporary directory through PathOf, leaving the process's current
 * directory alone; CurrentDirectoryScope changes that separately. Contents reads the directory
 * into a map and one Put writes such a map out, but a marker such as "<directory>" would be
 * written as a file's plain text.
 */
#include "support/scratch_directory.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace kocka::testing {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() {
  // Nothing is put between the two parts, so this relies on TempDir() ending in a separator.
  std::string pattern = ::testing::TempDir() + "kocka-files-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("no scratch directory: " + pattern);
  }
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Deleting entries needs write and search permission on the directory itself, so the owner's
  // bits are added first.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::set<std::string> ScratchDirectory::Names() const {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

DirectoryContents ScratchDirectory::Contents() const {
  DirectoryContents contents;
  for (const std::string& name : Names()) {
    // Never opened unless it is a file: a FIFO's open would wait for a writer.
    const fs::file_status status = fs::status(PathOf(name));
    // The status follows symbolic links: a link to a file shows that file's bytes, and a dangling
    // link counts as no file.
    contents[name] = fs::is_directory(status)       ? "<directory>"
                     : !fs::is_regular_file(status) ? "<not a file>"
                                                    : Bytes(name);
  }
  return contents;
}

std::string ScratchDirectory::Bytes(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

unsigned ScratchDirectory::Mode(const std::string& name) const {
  struct stat status {};
  if (stat(PathOf(name).c_str(), &status) != 0) {
    return 0;
  }
  return static_cast<unsigned>(status.st_mode & 0777);
}

void ScratchDirectory::Put(const std::string& name, const std::string& bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out << bytes;
  // Flushing brings a buffered write error out here, where it can still be reported. A failed open
  // is caught too, as the stream stays failed.
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + PathOf(name));
  }
}

void ScratchDirectory::Put(const DirectoryContents& files) const {
  for (const auto& [name, bytes] : files) {
    Put(name, bytes);
  }
}

void ScratchDirectory::MakeDirectory(const std::string& name) const {
  fs::create_directory(PathOf(name));
}

void ScratchDirectory::Remove(const std::string& name) const {
  // A missing name is no error; a directory that still has entries throws.
  fs::remove(PathOf(name));
}

// home_ is taken before the change. If the change throws, the destructor does not run and the old
// directory is still current.
CurrentDirectoryScope::CurrentDirectoryScope(const std::string& path) : home_(fs::current_path()) {
  fs::current_path(path);
}

CurrentDirectoryScope::~CurrentDirectoryScope() {
  std::error_code ignored;
  fs::current_path(home_, ignored);
}

}  // namespace kocka::testing
