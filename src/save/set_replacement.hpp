#pragma once
// Puts a new set of position files in the place of the old one through one
// commit point, and reads the set that stands.
//
// A save, step by step (doc/architecture.md points here; a new step is
// described here only):
//  1. Lock the directory (flock, exclusive), trying for a few seconds
//     (PosixFileSystem::kLockPatience): a lock that another process holds
//     longer ends the save with a report and the old set; a break pressed
//     meanwhile ends the wait, and the save writes nothing. A directory that
//     cannot be locked at all goes on without the lock (below).
//  2. Hold the ending signals (ending_signals_hold.hpp) until the end of
//     step 8: only now, so that a wait for the lock never leaves the game
//     deaf to them.
//  3. Check what stands under the seven names: anything but a regular file
//     the player may write and the save may rename over stops it here
//     (below).
//  4. Finish what the marker of an earlier save names, and remove it.
//  5. Remove the hidden leftovers of this size that a save cut short left
//     (hidden_names.hpp; under the lock only); the listing keeps only their
//     names.
//  6. Write and sync the seven new files, each under a hidden name made for
//     its own (".ps3.txt.kocka-new.k2j4m9xa").
//  7. Write and sync a small hidden marker of the size (".kocka3.set"),
//     which lists each hidden name with the name it is for and ends with a
//     line that shows it is complete; rename it into place and sync the
//     directory. That rename is the commit point: from here the new set
//     stands.
//  8. Rename each new file over its name, the count file last; sync the
//     directory; remove the marker.
//  9. Give the lock back; a signal held meanwhile is then acted on.
// No old file is ever moved aside.
//
// A load locks the directory shared; when it finds a complete marker it
// reads each file through it: the hidden new file while it still stands,
// else the name; it writes nothing. A marker that is not complete is passed
// over by a load and removed as it is by the next save. The hidden files are
// removed only under the lock, so that a save never takes the files of a
// save still running in another game: two games that save into one
// directory at once wait for each other, and the set of the later one
// stands. A lock that another process holds for longer than a few seconds
// ends the save or the load with a report, the old set standing.
//
// After any failure, signal, kill or power cut, the next load sees the whole
// old set or the whole new set; a failure before the commit point leaves the
// old set, after it the new set, and the report says which. Its location
// starts with 2 before the commit point and with 4 after it
// (file_steps.hpp). A failure before the commit point removes the hidden
// files the save made; one after it leaves them for the next save to finish.
//
// Whatever stands under a name of the set that is not a regular file (a
// directory, a FIFO, a device, a link to one) is never read nor written: the
// save or the load stops with a report. A save stops before it writes
// anything when it could not rename over a file of the set: another user's,
// in a directory with the sticky bit.
//
// At the marker's name only a regular file can be a marker. Anything else is
// never opened and is no marker: a load passes over it, and a save renames
// its own marker over it where it may (anything but a directory, and in a
// directory with the sticky bit only this user's own), or else takes it as
// the untrusted marker below.
//
// In such a directory, a marker of another user that this user may neither
// replace nor remove counts only when that user owns the set (its first
// file) as well: any other such marker is passed over by a load and neither
// finished nor removed by a save, and since no marker can then be put in its
// place, the save rewrites the set in place (below), or stops before it
// writes anything when the set is not whole.
//
// Not covered: a directory that refuses new files but holds the whole set,
// writable, has the files rewritten in place, in order, the count file last,
// once staging the first new file fails; a failure, kill or power cut part of
// the way leaves the files before it new, the one it stopped in cut short
// and the rest old. Where the directory cannot be locked at all (ENOLCK,
// EOPNOTSUPP, EINVAL, or a directory this user may not read), a save goes on
// without the lock and leaves the leftovers where they are.

#include <array>
#include <cstddef>
#include <cstdint>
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

// How a save or a load ended that did not end the program.
enum class SetAccess : std::uint8_t {
  Done,
  Stopped,  // told to stop while it waited for the lock or between two reads
            // (a break pressed): nothing written
};

// Puts the new set in the place of the old one; a step that fails ends the
// program with its report. Every file it opens is closed again.
SetAccess ReplaceSet(FileSystem& files, const SetNames& set, const ValuesWriter& write);

// Reads the set that stands, file by file in order; a step that fails ends
// the program with its report. Every file it opens is closed again.
SetAccess ReadSet(FileSystem& files, const SetNames& set, const ValuesReader& read);

}  // namespace kocka
