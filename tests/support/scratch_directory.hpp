#pragma once
// A fresh, empty directory of a test's own, removed with all it holds at the
// end: where the game keeps its position files in a test on the real file
// system, whether the test runs the game or calls the file code itself.

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace kocka::testing {

// Each name in a directory with its file's bytes; a directory shows as
// "<directory>", anything else that is no regular file as "<not a file>".
using DirectoryContents = std::map<std::string, std::string>;

class ScratchDirectory {
 public:
  // Throws std::runtime_error when no directory can be made.
  ScratchDirectory();
  // Removes it even when a test took its owner's write permission away.
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

  // Every name in it, hidden ones too.
  std::set<std::string> Names() const;
  DirectoryContents Contents() const;
  // The bytes of a file; empty when it cannot be read.
  std::string Bytes(const std::string& name) const;
  // Its read, write and execute bits; 0 when it is not there.
  unsigned Mode(const std::string& name) const;

  // Throws std::runtime_error when the file cannot be written.
  void Put(const std::string& name, const std::string& bytes) const;
  void Put(const DirectoryContents& files) const;
  void MakeDirectory(const std::string& name) const;
  void Remove(const std::string& name) const;

 private:
  std::string path_;
};

// Makes a directory the current one while it lives, as the position files
// on the real file system need; the old current directory is back afterwards.
class CurrentDirectoryScope {
 public:
  explicit CurrentDirectoryScope(const std::string& path);
  ~CurrentDirectoryScope();
  CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
  CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

 private:
  std::filesystem::path home_;
};

}  // namespace kocka::testing
