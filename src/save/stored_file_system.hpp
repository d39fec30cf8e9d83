#pragma once
// A directory of files held in memory and kept in a store that outlives the
// program, such as the browser's IndexedDB: the store is read when the
// directory is locked, and the directory is put back into it whole at each
// directory sync and when an exclusive lock is given back, each time in one
// write that happens whole or not at all. Nothing changed in between reaches
// the store, so that a program cut off finds in it what the last directory
// sync put there: the save's commit points (set_replacement.hpp) are kept,
// and after any cut the next load sees the old set or the new one.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "save/file_system.hpp"

namespace kocka {

class StoredFileSystem final : public FileSystem {
 public:
  // The store. Each call gives 0 or an errno value; lock waits for the lock
  // that every program using the store shares, as LockDirectory does.
  struct Store {
    std::function<int(LockKind kind)> lock;
    std::function<void()> unlock;
    std::function<int(std::string& bytes)> read;
    std::function<int(std::string_view bytes)> write;
  };
  // The files by name, as the store keeps them.
  using Files = std::map<std::string, std::string, std::less<>>;

  // The directory as the store keeps it: for each file its name, a zero
  // byte, its size in decimal, a zero byte and its bytes.
  static std::string Serialised(const Files& files);
  // Nothing when the bytes are not of that form; an empty block is an empty directory.
  static std::optional<Files> Parsed(std::string_view bytes);

  explicit StoredFileSystem(Store store) : store_(std::move(store)) {}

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
  int ListNames(const NameFilter& keep, std::vector<std::string>& names) override;
  int LockDirectory(LockKind kind, Handle& handle) override;
  int Unlock(Handle handle) override;

 private:
  // A file, shared by its name and the handles open on it, as an inode is.
  struct Node {
    std::string bytes;
    unsigned mode = 0644;
  };
  struct Open {
    std::shared_ptr<Node> node;
    std::size_t position = 0;
  };

  Open* Opened(Handle handle);
  Handle Add(std::shared_ptr<Node> node);
  // Puts the directory into the store when it has changed since it was last put there.
  int Keep();

  Store store_;
  std::map<std::string, std::shared_ptr<Node>, std::less<>> names_;
  std::map<Handle, Open> open_;
  Handle nextHandle_ = 1;
  bool changed_ = false;
  bool exclusive_ = false;
  std::minstd_rand letters_{std::random_device{}()};
};

}  // namespace kocka
