/*
 * Moves the whole process into a newly made temporary directory and back. The static helpers take
 * names relative to the current directory, so they reach the scratch files only while an instance
 * lives and nothing else has changed directory. Contents is built from Names and Bytes.
 */
#include "support/scratch_current_directory.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace kocka::testing {

namespace fs = std::filesystem;

ScratchCurrentDirectory::ScratchCurrentDirectory() : home_(fs::current_path()) {
  std::string pattern = (fs::temp_directory_path() / "kocka-files-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern must be writable and afterwards holds the name
  // of the directory made.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("no scratch directory: " + pattern);
  }
  path_ = pattern;
  fs::current_path(path_);
}

ScratchCurrentDirectory::~ScratchCurrentDirectory() {
  std::error_code ignored;
  // Step out before removing, so the process is not left in a deleted directory. The error_code
  // overloads keep file system errors from throwing out of the destructor.
  fs::current_path(home_, ignored);
  // A test may leave it without write permission for its owner.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::set<std::string> ScratchCurrentDirectory::Names() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::map<std::string, std::string> ScratchCurrentDirectory::Contents() {
  std::map<std::string, std::string> contents;
  for (const std::string& name : Names()) {
    contents[name] = fs::is_directory(name) ? "<directory>" : Bytes(name);
  }
  return contents;
}

std::string ScratchCurrentDirectory::Bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void ScratchCurrentDirectory::Put(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

unsigned ScratchCurrentDirectory::Mode(const std::string& name) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) {
    return 0;
  }
  // The mask drops the file type bits: a regular file's 0100644 gives 0644.
  return static_cast<unsigned>(status.st_mode & 0777);
}

}  // namespace kocka::testing
