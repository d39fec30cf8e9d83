#pragma once
// A fresh, empty directory that is the current directory while it lives, as
// the position files on the real file system need; afterwards the old
// current directory is back and the scratch one is gone with all it holds.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace kocka::testing {

class ScratchCurrentDirectory {
 public:
  // Throws std::runtime_error when no directory can be made.
  ScratchCurrentDirectory();
  ~ScratchCurrentDirectory();
  ScratchCurrentDirectory(const ScratchCurrentDirectory&) = delete;
  ScratchCurrentDirectory& operator=(const ScratchCurrentDirectory&) = delete;
  ScratchCurrentDirectory(ScratchCurrentDirectory&&) = delete;
  ScratchCurrentDirectory& operator=(ScratchCurrentDirectory&&) = delete;

  // Every name in it, hidden ones too.
  static std::set<std::string> Names();
  // Every file in it with its bytes.
  static std::map<std::string, std::string> Contents();
  // The bytes of a file; empty when it cannot be read.
  static std::string Bytes(const std::string& name);
  static void Put(const std::string& name, const std::string& bytes);
  // Its read, write and execute bits; 0 when it is not there.
  static unsigned Mode(const std::string& name);

 private:
  std::filesystem::path home_;
  std::filesystem::path path_;
};

}  // namespace kocka::testing
