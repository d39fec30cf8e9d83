#pragma once
// Puts planned failures in front of another file system, the real one or the
// one in memory: calls are counted per kind, and a planned one gives its
// errno instead of being passed on. A test can also have something done
// right before a chosen call, such as a signal raised in the middle of a save.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "save/file_system.hpp"

namespace kocka::testing {

enum class FileCall : std::uint8_t {
  Examine,
  OpenForReading,
  Read,
  CreateTemporary,
  OpenForRewriting,
  SetMode,
  Write,
  Sync,
  Close,
  Rename,
  Remove,
  SyncDirectory,
  ListNames,
  LockDirectory,
  Unlock,
};

class FailingFileSystem final : public FileSystem {
 public:
  explicit FailingFileSystem(FileSystem& inner) : inner_(inner) {}

  // The nth call of that kind from now on (1 is the next one) fails with error.
  void Fail(FileCall call, int nth, int error) {
    planned_.push_back({call, calls(call) + nth, error});
  }
  // The nth write from now on takes one byte fewer than it is given, and
  // reports no error.
  void ShortWrite(int nth) { shortWrite_ = calls(FileCall::Write) + nth; }
  // Runs action right before the nth call of any kind from now on.
  void Before(int nth, std::function<void()> action) {
    actions_.emplace(total_ + nth, std::move(action));
  }

  // How many calls of that kind there have been, and of all kinds.
  int calls(FileCall call) const {
    const auto found = calls_.find(call);
    return found == calls_.end() ? 0 : found->second;
  }
  int calls() const { return total_; }

  // Every call so far in order: its kind, and whether it reached the file
  // system behind (a planned failure of most kinds does not).
  struct Call {
    FileCall kind;
    bool passedOn;
  };
  const std::vector<Call>& sequence() const { return sequence_; }
  // How many names the last listing kept.
  std::size_t namesListed() const { return namesListed_; }

  int Examine(const std::string& name, Target& target) override {
    target = Target{};
    return Pass(FileCall::Examine, [&] { return inner_.Examine(name, target); });
  }
  int OpenForReading(const std::string& name, Handle& handle) override {
    return Pass(FileCall::OpenForReading, [&] { return inner_.OpenForReading(name, handle); });
  }
  int Read(Handle handle, std::span<unsigned char> buffer, std::size_t& count) override {
    count = 0;
    return Pass(FileCall::Read, [&] { return inner_.Read(handle, buffer, count); });
  }
  int CreateTemporary(const std::string& like_name, std::string& name, Handle& handle) override {
    return Pass(FileCall::CreateTemporary,
                [&] { return inner_.CreateTemporary(like_name, name, handle); });
  }
  int OpenForRewriting(const std::string& name, Handle& handle) override {
    return Pass(FileCall::OpenForRewriting, [&] { return inner_.OpenForRewriting(name, handle); });
  }
  int SetMode(Handle handle, unsigned mode) override {
    return Pass(FileCall::SetMode, [&] { return inner_.SetMode(handle, mode); });
  }
  int Write(Handle handle, std::span<const unsigned char> bytes, std::size_t& count) override {
    count = 0;
    return Pass(FileCall::Write, [&] {
      const bool shorter = shortWrite_ == calls(FileCall::Write) && !bytes.empty();
      return inner_.Write(handle, shorter ? bytes.first(bytes.size() - 1) : bytes, count);
    });
  }
  int Sync(Handle handle) override {
    return Pass(FileCall::Sync, [&] { return inner_.Sync(handle); });
  }
  // A planned failure still closes the handle, as a failed close does on Linux.
  int Close(Handle handle) override {
    const int planned = Enter(FileCall::Close);
    sequence_.back().passedOn = true;
    const int closed = inner_.Close(handle);
    return planned != 0 ? planned : closed;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Pass(FileCall::Rename, [&] { return inner_.Rename(from, to); });
  }
  int Remove(const std::string& name) override {
    return Pass(FileCall::Remove, [&] { return inner_.Remove(name); });
  }
  int SyncDirectory() override {
    return Pass(FileCall::SyncDirectory, [&] { return inner_.SyncDirectory(); });
  }
  int ListNames(const NameFilter& keep, std::vector<std::string>& names) override {
    names.clear();
    const int error = Pass(FileCall::ListNames, [&] { return inner_.ListNames(keep, names); });
    namesListed_ = names.size();
    return error;
  }
  int LockDirectory(LockKind kind, Handle& handle) override {
    return Pass(FileCall::LockDirectory, [&] { return inner_.LockDirectory(kind, handle); });
  }
  // A planned failure still gives the lock back, as closing its handle does.
  int Unlock(Handle handle) override {
    const int planned = Enter(FileCall::Unlock);
    sequence_.back().passedOn = true;
    const int unlocked = inner_.Unlock(handle);
    return planned != 0 ? planned : unlocked;
  }

 private:
  struct Planned {
    FileCall call;
    int nth;
    int error;
  };

  // Counts the call and runs what is to be done before it; gives the errno
  // planned for it, or 0.
  int Enter(FileCall call) {
    const int count = ++calls_[call];
    sequence_.push_back({call, false});
    const auto action = actions_.find(++total_);
    if (action != actions_.end()) {
      action->second();
    }
    for (const Planned& failure : planned_) {
      if (failure.call == call && failure.nth == count) {
        return failure.error;
      }
    }
    return 0;
  }

  template <typename Call>
  int Pass(FileCall call, Call&& pass_on) {
    const int planned = Enter(call);
    if (planned != 0) {
      return planned;
    }
    sequence_.back().passedOn = true;
    return std::forward<Call>(pass_on)();
  }

  FileSystem& inner_;
  std::vector<Planned> planned_;
  std::map<FileCall, int> calls_;
  std::vector<Call> sequence_;
  std::map<int, std::function<void()>> actions_;
  int total_ = 0;
  int shortWrite_ = 0;
  std::size_t namesListed_ = 0;
};

}  // namespace kocka::testing
