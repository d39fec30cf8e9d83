/*
 * Keeps a directory in memory as a map from names to shared nodes, with a second map from handles
 * to a node and a position in it. LockDirectory fills the names from the store, replacing what
 * they held, so the other calls work on the state read under that lock. Calls that alter names or
 * bytes set changed_, and Keep, reached through SyncDirectory and Unlock, writes the whole
 * directory back only when that flag is set. Failures come back as errno values, as from system
 * calls.
 */
#include "save/stored_file_system.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

#include "save/hidden_names.hpp"

namespace kocka {

namespace {

constexpr int kNameAttempts = 100;
// Add numbers file handles from 1, so 0 is free to stand for the lock and has no entry in open_.
constexpr FileSystem::Handle kDirectoryLock = 0;

}  // namespace

// The size goes ahead of the contents so that these may hold zero bytes themselves. A file "a"
// holding "xyz" becomes a, zero byte, 3, zero byte, xyz.
std::string StoredFileSystem::Serialised(const Files& files) {
  std::string bytes;
  for (const auto& [name, contents] : files) {
    bytes += name;
    bytes += '\0';
    bytes += std::to_string(contents.size());
    bytes += '\0';
    bytes += contents;
  }
  return bytes;
}

std::optional<StoredFileSystem::Files> StoredFileSystem::Parsed(std::string_view bytes) {
  Files files;
  while (!bytes.empty()) {
    const std::size_t name_end = bytes.find('\0');
    if (name_end == 0 || name_end == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view name = bytes.substr(0, name_end);
    bytes.remove_prefix(name_end + 1);
    const std::size_t size_end = bytes.find('\0');
    std::size_t size = 0;
    // The number must run right up to its zero byte: "12x" stops at the x and the whole block is
    // refused.
    if (size_end == 0 || size_end == std::string_view::npos ||
        std::from_chars(bytes.data(), bytes.data() + size_end, size).ptr !=
            bytes.data() + size_end) {
      return std::nullopt;
    }
    bytes.remove_prefix(size_end + 1);
    if (size > bytes.size() || name.find('/') != std::string_view::npos) {
      return std::nullopt;
    }
    // Should a name come twice, emplace keeps the first contents.
    files.emplace(name, bytes.substr(0, size));
    bytes.remove_prefix(size);
  }
  return files;
}

StoredFileSystem::Open* StoredFileSystem::Opened(Handle handle) {
  const auto found = open_.find(handle);
  return found == open_.end() ? nullptr : &found->second;
}

FileSystem::Handle StoredFileSystem::Add(std::shared_ptr<Node> node) {
  const Handle handle = nextHandle_++;
  open_.emplace(handle, Open{std::move(node), 0});
  return handle;
}

// A missing name is not an error: the result is still 0, with the target left as freshly made.
int StoredFileSystem::Examine(const std::string& name, Target& target) {
  target = Target{};
  const auto found = names_.find(name);
  if (found == names_.end()) {
    return 0;
  }
  target.exists = true;
  target.regular = true;
  target.writable = true;
  target.replaceable = true;
  target.mine = true;
  target.mode = found->second->mode;
  return 0;
}

int StoredFileSystem::OpenForReading(const std::string& name, Handle& handle) {
  const auto found = names_.find(name);
  if (found == names_.end()) {
    return ENOENT;
  }
  handle = Add(found->second);
  return 0;
}

int StoredFileSystem::Read(Handle handle, std::span<unsigned char> buffer, std::size_t& count) {
  count = 0;
  Open* open = Opened(handle);
  if (open == nullptr) {
    return EBADF;
  }
  const std::string& bytes = open->node->bytes;
  // The count is cut to what is left: with 10 bytes, position 8 and a buffer of 4 it is 2, and the
  // next read gives 0, the end of the file.
  count = std::min(buffer.size(), bytes.size() - std::min(open->position, bytes.size()));
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(open->position), count, buffer.begin());
  open->position += count;
  return 0;
}

int StoredFileSystem::CreateTemporary(const std::string& like_name, std::string& name,
                                      Handle& handle) {
  std::uniform_int_distribution<std::size_t> letter(0, kHiddenLetters.size() - 1);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string letters(kHiddenLetterCount, ' ');
    for (char& chosen : letters) {
      chosen = kHiddenLetters[letter(letters_)];
    }
    name = HiddenName(like_name, letters);
    // A name already taken is drawn again, so an existing file is never replaced here.
    if (!names_.contains(name)) {
      auto node = std::make_shared<Node>();
      names_.emplace(name, node);
      handle = Add(std::move(node));
      changed_ = true;
      return 0;
    }
  }
  return EEXIST;
}

int StoredFileSystem::OpenForRewriting(const std::string& name, Handle& handle) {
  const auto found = names_.find(name);
  if (found == names_.end()) {
    return ENOENT;
  }
  // The node is emptied in place, so other handles open on the file see it empty too.
  found->second->bytes.clear();
  handle = Add(found->second);
  changed_ = true;
  return 0;
}

int StoredFileSystem::SetMode(Handle handle, unsigned mode) {
  Open* open = Opened(handle);
  if (open == nullptr) {
    return EBADF;
  }
  // changed_ stays as it is, because Serialised stores no mode; after the next LockDirectory each
  // file has the default mode again.
  open->node->mode = mode & 0777U;
  return 0;
}

int StoredFileSystem::Write(Handle handle, std::span<const unsigned char> bytes,
                            std::size_t& count) {
  count = 0;
  Open* open = Opened(handle);
  if (open == nullptr) {
    return EBADF;
  }
  std::string& contents = open->node->bytes;
  // The file grows only when the write passes its end: 5 bytes, position 3 and 4 new bytes make 7.
  contents.resize(std::max(contents.size(), open->position + bytes.size()));
  std::copy(bytes.begin(), bytes.end(),
            contents.begin() + static_cast<std::ptrdiff_t>(open->position));
  open->position += bytes.size();
  count = bytes.size();
  changed_ = true;
  return 0;
}

int StoredFileSystem::Sync(Handle handle) {
  // A file's bytes reach the store with the next directory sync.
  return Opened(handle) == nullptr ? EBADF : 0;
}

int StoredFileSystem::Close(Handle handle) {
  return open_.erase(handle) == 0 ? EBADF : 0;
}

int StoredFileSystem::Rename(const std::string& from, const std::string& to) {
  const auto found = names_.find(from);
  if (found == names_.end()) {
    return ENOENT;
  }
  if (from != to) {
    // The node is held here before the erase, which makes found invalid. A node that stood under
    // the new name lives on while a handle is open on it.
    std::shared_ptr<Node> node = found->second;
    names_.erase(found);
    names_.insert_or_assign(to, std::move(node));
    changed_ = true;
  }
  return 0;
}

int StoredFileSystem::Remove(const std::string& name) {
  if (names_.erase(name) == 0) {
    return ENOENT;
  }
  changed_ = true;
  return 0;
}

int StoredFileSystem::SyncDirectory() {
  return Keep();
}

int StoredFileSystem::ListNames(const NameFilter& keep, std::vector<std::string>& names) {
  names.clear();
  for (const auto& [name, node] : names_) {
    if (keep(name)) {
      names.push_back(name);
    }
  }
  return 0;
}

int StoredFileSystem::LockDirectory(LockKind kind, Handle& handle) {
  if (const int locked = store_.lock(kind)) {
    return locked;
  }
  // Another program may have changed the store since it was last read.
  std::string bytes;
  int error = store_.read(bytes);
  std::optional<Files> files;
  if (error == 0) {
    files = Parsed(bytes);
    error = files ? 0 : EIO;
  }
  if (error != 0) {
    // A failed lock call must not leave the store locked, since the caller gets no handle to
    // unlock it with.
    store_.unlock();
    return error;
  }
  names_.clear();
  for (auto& [name, contents] : *files) {
    names_.emplace(name, std::make_shared<Node>(Node{std::move(contents)}));
  }
  changed_ = false;
  exclusive_ = kind == LockKind::Exclusive;
  handle = kDirectoryLock;
  return 0;
}

int StoredFileSystem::Unlock(Handle handle) {
  if (handle != kDirectoryLock) {
    return EBADF;
  }
  // What a save did after its last directory sync, such as its marker's
  // removal, stands once the lock is given back.
  const int kept = exclusive_ ? Keep() : 0;
  exclusive_ = false;
  store_.unlock();
  return kept;
}

int StoredFileSystem::Keep() {
  if (!changed_) {
    return 0;
  }
  Files files;
  for (const auto& [name, node] : names_) {
    files.emplace(name, node->bytes);
  }
  if (const int written = store_.write(Serialised(files))) {
    // changed_ stays set after a failed write, so a later Keep under the same lock tries again.
    return written;
  }
  changed_ = false;
  return 0;
}

}  // namespace kocka
