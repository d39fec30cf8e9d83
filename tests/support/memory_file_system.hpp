#pragma once
// A file system in memory for tests: files are strings of bytes, and every
// call is logged. A FailingFileSystem in front of it makes chosen calls fail.

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "save/file_system.hpp"

namespace kocka::testing {

class MemoryFileSystem final : public FileSystem {
 public:
  // Files are made as by the owner under a umask of 022.
  static constexpr unsigned kCreatedMode = 0644;

  struct Entry {
    std::string bytes;
    unsigned mode = kCreatedMode;
    bool directory = false;
    bool operator==(const Entry&) const = default;
    friend void PrintTo(const Entry& entry, std::ostream* out);
  };

  void Put(const std::string& name, std::string bytes, unsigned mode = kCreatedMode);
  void PutDirectory(const std::string& name);
  const std::map<std::string, Entry>& entries() const { return entries_; }
  // The bytes of a file; nothing when there is no such file.
  std::optional<std::string> Bytes(const std::string& name) const;

  // Every read delivers at most this many bytes.
  void ReadAtMost(std::size_t bytes) { readLimit_ = bytes; }

  // One line per call, such as "open ps2.txt", "rename .ps2.txt.1 ps2.txt"
  // or "sync directory".
  const std::vector<std::string>& log() const { return log_; }
  std::size_t openHandles() const { return open_.size(); }

  int Examine(const std::string& name, Target& target) override;
  int OpenForReading(const std::string& name, Handle& handle) override;
  int Read(Handle handle, std::span<unsigned char> buffer, std::size_t& count) override;
  int CreateTemporary(const std::string& like_name, std::string& name, Handle& handle) override;
  int OpenForRewriting(const std::string& name, Handle& handle) override;
  int SetMode(Handle handle, unsigned mode) override;
  int Write(Handle handle, std::span<const unsigned char> bytes, std::size_t& count) override;
  int Sync(Handle handle) override;
  int Close(Handle handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& name) override;
  int SyncDirectory() override;

 private:
  struct OpenFile {
    std::string name;
    std::size_t position = 0;
    bool writing = false;
  };

  OpenFile* Find(Handle handle);
  // The file of that name, or nothing with the errno of opening it: no such
  // file, or a directory.
  Entry* ExistingFile(const std::string& name, int& error);

  std::map<std::string, Entry> entries_;
  std::map<Handle, OpenFile> open_;
  std::size_t readLimit_ = static_cast<std::size_t>(-1);
  std::vector<std::string> log_;
  Handle nextHandle_ = 3;
  int nextTemporary_ = 1;
};

}  // namespace kocka::testing
