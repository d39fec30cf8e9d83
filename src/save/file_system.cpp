#include "save/file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "save/hidden_names.hpp"

namespace kocka {

namespace {

// The bits that an ordinary create asks for; the umask takes its share.
constexpr mode_t kCreateMode = 0644;
constexpr int kNameAttempts = 100;
// How long a lock held elsewhere is left before it is tried again.
constexpr long kLockRetryNanoseconds = 20'000'000;

// Makes a call again for as long as a signal cuts it short; gives what it
// last returned, with errno as it left it.
template <typename Call>
auto Retried(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) {
    result = call();
  }
  return result;
}

// Opens an existing name; gives 0 or the errno of the failure.
int OpenExisting(const char* name, int flags, int& handle) {
  handle = Retried([&] { return open(name, flags | O_CLOEXEC); });
  return handle < 0 ? errno : 0;
}

// 0 for an open regular file, which then reads and writes as any file does;
// else the errno to refuse it with.
int RegularFileOrRefusal(int handle) {
  struct stat status {};
  if (fstat(handle, &status) != 0) {
    return errno;
  }
  if (!S_ISREG(status.st_mode)) {
    return S_ISDIR(status.st_mode) ? EISDIR : FileSystem::kNotARegularFile;
  }
  const int status_flags = fcntl(handle, F_GETFL);
  if (status_flags < 0 || fcntl(handle, F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    return errno;
  }
  return 0;
}

// Opens an existing regular file without waiting for what stands under the
// name (a FIFO without a writer, a device) and without making a terminal
// the controlling one; anything but a regular file is closed again at once.
int OpenRegular(const char* name, int flags, int& handle) {
  if (const int opened = OpenExisting(name, flags | O_NONBLOCK | O_NOCTTY, handle)) {
    // A FIFO without a reader, a socket or a device without its driver.
    return opened == ENXIO ? FileSystem::kNotARegularFile : opened;
  }
  const int error = RegularFileOrRefusal(handle);
  if (error != 0) {
    close(handle);
    handle = -1;
  }
  return error;
}

}  // namespace

int PosixFileSystem::Examine(const std::string& name, Target& target) {
  target = Target{};
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  target.exists = true;
  target.directory = S_ISDIR(status.st_mode);
  target.regular = S_ISREG(status.st_mode);
  target.mode = static_cast<unsigned>(status.st_mode & 0777);
  // Who may rename over the name or remove it is a matter of the name
  // itself, even where it is a link, and of the directory: in one with the
  // sticky bit, only the owner of either (or root) may.
  struct stat link {};
  struct stat directory {};
  if (lstat(name.c_str(), &link) != 0 || stat(".", &directory) != 0) {
    return errno;
  }
  const uid_t user = geteuid();
  target.owner = static_cast<unsigned>(link.st_uid);
  target.mine = link.st_uid == user;
  target.replaceable =
      (directory.st_mode & S_ISVTX) == 0 || target.mine || directory.st_uid == user || user == 0;
  if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0) {
    target.writable = true;
  } else if (errno != EACCES && errno != EROFS && errno != ETXTBSY) {
    return errno;
  }
  return 0;
}

int PosixFileSystem::OpenForReading(const std::string& name, Handle& handle) {
  return OpenRegular(name.c_str(), O_RDONLY, handle);
}

int PosixFileSystem::Read(Handle handle, std::span<unsigned char> buffer, std::size_t& count) {
  count = 0;
  while (true) {
    // Asked before every read, and again when a signal cut one short.
    if (stopWaiting_ && stopWaiting_()) {
      return ECANCELED;
    }
    const ssize_t got = read(handle, buffer.data(), buffer.size());
    if (got >= 0) {
      count = static_cast<std::size_t>(got);
      return 0;
    }
    if (errno != EINTR) {
      return errno;
    }
  }
}

int PosixFileSystem::CreateTemporary(const std::string& like_name, std::string& name,
                                     Handle& handle) {
  std::uniform_int_distribution<std::size_t> letter(0, kHiddenLetters.size() - 1);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string letters(kHiddenLetterCount, ' ');
    for (char& chosen : letters) {
      chosen = kHiddenLetters[letter(names_)];
    }
    name = HiddenName(like_name, letters);
    handle = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kCreateMode);
    if (handle >= 0) {
      return 0;
    }
    if (errno != EEXIST && errno != EINTR) {
      return errno;
    }
  }
  return EEXIST;
}

int PosixFileSystem::OpenForRewriting(const std::string& name, Handle& handle) {
  if (const int opened = OpenRegular(name.c_str(), O_WRONLY, handle)) {
    return opened;
  }
  // Emptied only once it is known to be a regular file.
  if (Retried([&] { return ftruncate(handle, 0); }) != 0) {
    const int error = errno;
    close(handle);
    handle = -1;
    return error;
  }
  return 0;
}

int PosixFileSystem::SetMode(Handle handle, unsigned mode) {
  return fchmod(handle, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int PosixFileSystem::Write(Handle handle, std::span<const unsigned char> bytes,
                           std::size_t& count) {
  const ssize_t put = Retried([&] { return write(handle, bytes.data(), bytes.size()); });
  count = put < 0 ? 0 : static_cast<std::size_t>(put);
  return put < 0 ? errno : 0;
}

int PosixFileSystem::Sync(Handle handle) {
  return Retried([&] { return fsync(handle); }) == 0 ? 0 : errno;
}

int PosixFileSystem::Close(Handle handle) {
  // Not retried on EINTR: on Linux the descriptor is gone either way.
  return close(handle) == 0 ? 0 : errno;
}

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::Remove(const std::string& name) {
  return unlink(name.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::SyncDirectory() {
  int directory = -1;
  if (const int opened = OpenExisting(".", O_RDONLY | O_DIRECTORY, directory)) {
    // A directory the player may write to but not read cannot be opened to
    // be synced, nor can anything else be done there to keep the names: the
    // renames stand as the file system keeps them.
    return opened == EACCES ? 0 : opened;
  }
  int synced = Sync(directory);
  // A file system that cannot sync a directory says EINVAL: there is nothing
  // more that could be done to keep the names.
  if (synced == EINVAL) {
    synced = 0;
  }
  const int closed = Close(directory);
  return synced != 0 ? synced : closed;
}

int PosixFileSystem::ListNames(const NameFilter& keep, std::vector<std::string>& names) {
  names.clear();
  // Closed however the listing ends, memory running out for a name too.
  const std::unique_ptr<DIR, int (*)(DIR*)> open_directory(opendir("."), closedir);
  DIR* const directory = open_directory.get();
  if (directory == nullptr) {
    return errno;
  }
  int error = 0;
  while (true) {
    errno = 0;  // readdir leaves it alone at the end
    const dirent* entry = readdir(directory);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != ".." && keep(name)) {
      names.emplace_back(name);
    }
  }
  return error;
}

int PosixFileSystem::LockDirectory(LockKind kind, Handle& handle) {
  if (const int opened = OpenExisting(".", O_RDONLY | O_DIRECTORY, handle)) {
    return opened;
  }
  const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  // The patience is reckoned from the first refusal only: a lock had at
  // once, as nearly always, never asks the clock.
  std::optional<std::chrono::steady_clock::time_point> give_up;
  int error = 0;
  while (flock(handle, operation) != 0) {
    error = errno;
    if (error == EWOULDBLOCK) {
      const auto now = std::chrono::steady_clock::now();
      if (!give_up) {
        give_up = now + lockPatience_;
      }
      if (stopWaiting_ && stopWaiting_()) {
        error = ECANCELED;
      } else if (now < *give_up) {
        // A signal cuts the pause short; the next try comes all the sooner.
        const timespec pause{0, kLockRetryNanoseconds};
        nanosleep(&pause, nullptr);
        continue;
      }
    } else if (error == EINTR) {
      continue;
    }
    close(handle);
    handle = -1;
    return error;
  }
  return 0;
}

int PosixFileSystem::Unlock(Handle handle) {
  return Close(handle);
}

}  // namespace kocka
