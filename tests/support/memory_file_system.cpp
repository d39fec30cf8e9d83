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

MemoryFileSystem::OpenFile* MemoryFileSystem::Find(Handle handle) {
  const auto found = open_.find(handle);
  return found == open_.end() ? nullptr : &found->second;
}

MemoryFileSystem::Entry* MemoryFileSystem::ExistingFile(const std::string& name, int& error) {
  const auto found = entries_.find(name);
  error = found == entries_.end() ? ENOENT : found->second.directory ? EISDIR : 0;
  return error == 0 ? &found->second : nullptr;
}

int MemoryFileSystem::Examine(const std::string& name, Target& target) {
  log_.push_back("examine " + name);
  target = Target{};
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
  log_.push_back("open " + name);
  int error = 0;
  if (ExistingFile(name, error) == nullptr) {
    return error;
  }
  handle = nextHandle_++;
  open_[handle] = OpenFile{name, 0, false};
  return 0;
}

int MemoryFileSystem::Read(Handle handle, std::span<unsigned char> buffer, std::size_t& count) {
  count = 0;
  OpenFile* file = Find(handle);
  log_.push_back("read " + (file ? file->name : "?"));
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
  log_.push_back("create " + like_name);
  do {
    name = "." + like_name + "." + std::to_string(nextTemporary_++);
  } while (entries_.contains(name));  // a name taken is passed over
  entries_[name] = Entry{};
  handle = nextHandle_++;
  open_[handle] = OpenFile{name, 0, true};
  return 0;
}

int MemoryFileSystem::OpenForRewriting(const std::string& name, Handle& handle) {
  log_.push_back("rewrite " + name);
  int error = 0;
  Entry* file = ExistingFile(name, error);
  if (file == nullptr) {
    return error;
  }
  if ((file->mode & kOwnerWrite) == 0) {
    return EACCES;
  }
  file->bytes.clear();
  handle = nextHandle_++;
  open_[handle] = OpenFile{name, 0, true};
  return 0;
}

int MemoryFileSystem::SetMode(Handle handle, unsigned mode) {
  OpenFile* file = Find(handle);
  log_.push_back("mode " + (file ? file->name : "?"));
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
  log_.push_back("write " + (file ? file->name : "?"));
  if (file == nullptr || !file->writing) {
    return EBADF;
  }
  count = bytes.size();
  entries_.at(file->name).bytes.append(bytes.begin(), bytes.end());
  return 0;
}

int MemoryFileSystem::Sync(Handle handle) {
  OpenFile* file = Find(handle);
  log_.push_back("sync " + (file ? file->name : "?"));
  return file == nullptr ? EBADF : 0;
}

int MemoryFileSystem::Close(Handle handle) {
  const OpenFile* file = Find(handle);
  log_.push_back("close " + (file ? file->name : "?"));
  return open_.erase(handle) == 1 ? 0 : EBADF;
}

int MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  log_.push_back("rename " + from + " " + to);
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
  log_.push_back("remove " + name);
  return entries_.erase(name) == 1 ? 0 : ENOENT;
}

int MemoryFileSystem::SyncDirectory() {
  log_.push_back("sync directory");
  return 0;
}

}  // namespace kocka::testing
