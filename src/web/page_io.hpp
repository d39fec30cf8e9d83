#pragma once
// What the page's script (web/kocka_library.js) does for the game: the
// terminal emulator's bytes both ways, the break key, and the browser's
// storage with its lock. The calls that wait suspend the game (Asyncify)
// and give the browser its turn until what they wait for has come.

#include <cstddef>

// The names are the page script's, as its functions are named there.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Writes bytes to the terminal emulator, as the game's write to a tty.
void kocka_page_write(const unsigned char* bytes, std::size_t size);
// Waits for bytes typed, wait_ms at most (-1: for as long as it takes), and
// puts up to size of them into buffer: how many; 0 when the wait ran out, -1
// when the break key was pressed meanwhile.
int kocka_page_read(unsigned char* buffer, int size, int wait_ms);
// Whether the break key (Ctrl-\) has been pressed since the run began.
int kocka_page_break_pending();

// Waits for the browser's lock on the stored positions, shared or
// exclusive, patience_ms at most: 0 once it is held; 1 when another tab
// held it all that time; 2 when the break key ended the wait.
int kocka_store_lock(int exclusive, int patience_ms);
void kocka_store_unlock();
// The stored directory as one block of bytes, read in one transaction: 0,
// with *bytes allocated by malloc (for free) and *size set; 1 on failure.
int kocka_store_read(unsigned char** bytes, std::size_t* size);
// Puts the directory in the store whole, in one transaction: 0 once it has
// been committed, 1 when the transaction failed and the store is as it was.
int kocka_store_write(const unsigned char* bytes, std::size_t size);
}
// NOLINTEND(readability-identifier-naming)
