/*
 * Turns the page script's result codes into errno values, and its raw block of bytes into a
 * string.
 */
#include "web/page_store.hpp"

#include <cerrno>
#include <cstdlib>

#include "web/page_io.hpp"

namespace kocka {

int LockPageStore(bool exclusive) {
  switch (kocka_store_lock(exclusive ? 1 : 0, static_cast<int>(kPageLockPatience.count()))) {
    case 0:
      return 0;
    case 2:
      return ECANCELED;
    // Takes 1, another tab holding the lock for all 5000 ms, and any code not named above.
    default:
      return EWOULDBLOCK;
  }
}

void UnlockPageStore() {
  kocka_store_unlock();
}

int ReadPageStore(std::string& bytes) {
  unsigned char* read = nullptr;
  std::size_t size = 0;
  // On failure the caller's string keeps what it held.
  if (kocka_store_read(&read, &size) != 0) {
    return EIO;
  }
  bytes.assign(reinterpret_cast<const char*>(read), size);
  std::free(read);
  return 0;
}

int WritePageStore(std::string_view bytes) {
  return kocka_store_write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 0
             ? 0
             : EIO;
}

}  // namespace kocka
