#pragma once
// Puts a new set of position files in the place of the old one through one
// commit point, and reads the set that stands.
//
// A save writes the new files and syncs each under a hidden name made from
// its own (".ps3.txt.k2j4m9xa"). Then it writes a small hidden marker of the
// size (".kocka3.set") that lists each hidden name with the name it is for
// and ends with a line that shows it is complete, syncs it, renames it into
// place and syncs the directory. That rename is the commit point. The save
// then renames each new file over its name, the count file last, syncs the
// directory and removes the marker. No old file is ever moved aside.
//
// A load that finds a complete marker reads each file through it: the hidden
// new file while it still stands, else the name; it writes nothing. The next
// save of the size first finishes the renames that a marker names and then
// removes it; a marker that is not complete is removed as it is. Then it
// removes the hidden files of its size that a save cut short left. A save
// holds an exclusive lock on the directory from before its first create to
// its clean-up, and removes those leftovers only under it, so that it never
// takes the files of a save still running in another game; a load holds the
// lock shared. So two games that save into one directory at once wait for
// each other, and the set of the later one stands.
//
// After any failure, signal, kill or power cut, the next load sees the whole
// old set or the whole new set; a failure before the commit point leaves the
// old set, after it the new set, and the report says which. Its location
// starts with 2 before the commit point and with 4 after it
// (file_steps.hpp). A failure before the commit point removes the hidden
// files the save made; one after it leaves them for the next save to finish.
//
// Not covered: a directory that refuses new files but holds the whole set,
// writable, has the files rewritten in place, in order, the count file last,
// once staging the first new file fails; a failure, kill or power cut part of
// the way leaves the files before it new, the one it stopped in cut short
// and the rest old. Where the directory cannot be locked, a save goes on
// without the lock and leaves the leftovers where they are.

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "save/file_steps.hpp"
#include "save/file_system.hpp"

namespace kocka {

inline constexpr std::size_t kSetFileCount = 7;

// The names of the set of one size, in the order of a save and a load, the
// count file last.
struct SetNames {
  int size;
  std::array<std::string, kSetFileCount> files;
};

// Writes the values of a file of the set to it, open and empty; step is the
// step that its writes report (Write or RewriteWrite). A failed write ends
// the program.
using ValuesWriter =
    std::function<void(FileSystem::Handle handle, std::size_t file, FileStep step)>;
// Reads the values of a file of the set from it, open; a failed read ends the program.
using ValuesReader = std::function<void(FileSystem::Handle handle, std::size_t file)>;

// Puts the new set in the place of the old one; a step that fails ends the
// program with its report. Every file it opens is closed again.
void ReplaceSet(FileSystem& files, const SetNames& set, const ValuesWriter& write);

// Reads the set that stands, file by file in order; a step that fails ends
// the program with its report. Every file it opens is closed again.
void ReadSet(FileSystem& files, const SetNames& set, const ValuesReader& read);

}  // namespace kocka
