#pragma once
// A fresh, empty directory of a test's own, removed with all it holds at
// the end: the game's current directory, where it keeps its position files.

#include <string>
#include <vector>

namespace kocka::e2e {

class ScratchDirectory {
 public:
  // Throws std::runtime_error when no directory can be made.
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const;
  // The file's bytes; empty when it cannot be read.
  std::string Read(const std::string& name) const;
  void MakeDirectory(const std::string& name) const;
  bool IsDirectory(const std::string& name) const;
  void Remove(const std::string& name) const;
  // Every name in the directory, hidden ones too, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

}  // namespace kocka::e2e
