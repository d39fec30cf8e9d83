#pragma once
// The browser's storage of the position files as the game's calls see it:
// one block of bytes, kept in IndexedDB, behind the browser's lock that every
// tab of the page shares. Each call gives 0 or the errno value of its failure.

#include <chrono>
#include <string>
#include <string_view>

namespace kocka {

// How long a lock that another tab holds is waited for, as a lock that
// another game holds on a disk.
inline constexpr std::chrono::milliseconds kPageLockPatience{5000};

// Waits for the lock (EWOULDBLOCK after the patience, ECANCELED when the
// break key ends the wait).
int LockPageStore(bool exclusive);
void UnlockPageStore();
int ReadPageStore(std::string& bytes);
int WritePageStore(std::string_view bytes);

}  // namespace kocka
