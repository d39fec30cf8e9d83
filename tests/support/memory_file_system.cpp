#include "support/memory_file_system.hpp"

#include <algorithm>
#include <cerrno>

namespace kocka::testing {

namespace {

constexpr unsigned kOwnerWrite = 0200;

}  // namespace

void MemoryFileSystem::Put(const std::string& name, std::string bytes, unsigned mode) {
  entries_[name] = Entry{std::move(bytes), mode, false};
}

void MemoryFileSystem::PutDirectory(const std::string& name) {
  entries_[name] = Entry{{}, 0755, true};
}

std::optional<std::string> MemoryFileSystem::Bytes(const std::string& name) const {
  const auto found = entries_.find(name);
  if (found == entries_.end() || found->second.directory) {
    return std::nullopt;
  }
  return found->second.bytes;
}

void MemoryFileSystem::Fail(FileCall call, int nth, int error) {
  plan_.Fail(call, nth, error);
}

void MemoryFileSystem::ShortWrite(int nth) {
  shortWrite_ = plan_.calls(FileCall::Write) + nth;
}

void PrintTo(const MemoryFileSystem::Entry& entry, std::ostream* out) {
  if (entry.directory) {
    *out << "a directory";
    return;
  }
  *out << "mode 0" << std::oct << entry.mode << std::dec << ", \"";
  for (const char ch : entry.bytes) {
    if (ch == '\r') {
      *out << "\\r";
    } else if (ch == '\n') {
      *out << "\\n";
    } else {
      *out << ch;
    }
  }
  *out << '"';
}

int MemoryFileSystem::Enter(FileCall call, const std::string& what) {
  log_.push_back(what);
  return plan_.Count(call);
}

MemoryFileSystem::OpenFile* MemoryFileSystem::Find(Handle handle) {
  const auto found = open_.find(handle);
  return found == open_.end() ? nullptr : &found->second;
}

int MemoryFileSystem::Examine(const std::string& name, Target& target) {
  target = Target{};
  if (const int error = Enter(FileCall::Examine, "examine " + name)) {
    return error;
  }
  const auto found = entries_.find(name);
  if (found != entries_.end()) {
    target.exists = true;
    target.directory = found->second.directory;
    target.writable = !found->second.directory && (found->second.mode & kOwnerWrite) != 0;
    target.mode = found->second.mode;
  }
  return 0;
}

int MemoryFileSystem::OpenForReading(const std::string& name, Handle& handle) {
  if (const int error = Enter(FileCall::OpenForReading, "open " + name)) {
    return error;
  }
  const auto found = entries_.find(name);
  if (found == entries_.end()) {
    return ENOENT;
  }
  if (found->second.directory) {
    return EISDIR;
  }
  handle = nextHandle_++;
  open_[handle] = OpenFile{name, 0, false};
  return 0;
}

int MemoryFileSystem::Read(Handle handle, std::span<unsigned char> buffer, std::size_t& count) {
  count = 0;
  OpenFile* file = Find(handle);
  if (const int error = Enter(FileCall::Read, "read " + (file ? file->name : "?"))) {
    return error;
  }
  if (file == nullptr || file->writing) {
    return EBADF;
  }
  const std::string& bytes = entries_.at(file->name).bytes;
  count = std::min({buffer.size(), readLimit_, bytes.size() - file->position});
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(file->position), count, buffer.begin());
  file->position += count;
  return 0;
}

int MemoryFileSystem::CreateTemporary(const std::string& like_name, std::string& name,
                                      Handle& handle) {
  if (const int error = Enter(FileCall::CreateTemporary, "create " + like_name)) {
    return error;
  }
  name = "." + like_name + "." + std::to_string(nextTemporary_++);
  entries_[name] = Entry{};
  handle = nextHandle_++;
  open_[handle] = OpenFile{name, 0, true};
  return 0;
}

int MemoryFileSystem::SetMode(Handle handle, unsigned mode) {
  OpenFile* file = Find(handle);
  if (const int error = Enter(FileCall::SetMode, "mode " + (file ? file->name : "?"))) {
    return error;
  }
  if (file == nullptr) {
    return EBADF;
  }
  entries_.at(file->name).mode = mode;
  return 0;
}

int MemoryFileSystem::Write(Handle handle, std::span<const unsigned char> bytes,
                            std::size_t& count) {
  count = 0;
  OpenFile* file = Find(handle);
  if (const int error = Enter(FileCall::Write, "write " + (file ? file->name : "?"))) {
    return error;
  }
  if (file == nullptr || !file->writing) {
    return EBADF;
  }
  count = bytes.size();
  if (shortWrite_ == plan_.calls(FileCall::Write) && count > 0) {
    --count;
  }
  entries_.at(file->name)
      .bytes.append(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
  return 0;
}

int MemoryFileSystem::Sync(Handle handle) {
  OpenFile* file = Find(handle);
  if (const int error = Enter(FileCall::Sync, "sync " + (file ? file->name : "?"))) {
    return error;
  }
  return file == nullptr ? EBADF : 0;
}

int MemoryFileSystem::Close(Handle handle) {
  const OpenFile* file = Find(handle);
  const bool known = file != nullptr;
  const std::string name = known ? file->name : "?";
  // As on Linux, the handle is gone even when the close reports a failure.
  open_.erase(handle);
  if (const int error = Enter(FileCall::Close, "close " + name)) {
    return error;
  }
  return known ? 0 : EBADF;
}

int MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  if (const int error = Enter(FileCall::Rename, "rename " + from + " " + to)) {
    return error;
  }
  const auto source = entries_.find(from);
  if (source == entries_.end()) {
    return ENOENT;
  }
  const auto target = entries_.find(to);
  if (target != entries_.end() && target->second.directory) {
    return EISDIR;
  }
  Entry moved = source->second;
  entries_.erase(source);
  entries_[to] = std::move(moved);
  return 0;
}

int MemoryFileSystem::Remove(const std::string& name) {
  if (const int error = Enter(FileCall::Remove, "remove " + name)) {
    return error;
  }
  return entries_.erase(name) == 1 ? 0 : ENOENT;
}

}  // namespace kocka::testing
