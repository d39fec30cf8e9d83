#pragma once
// The seven text files in the current directory that hold the saved position
// of one cube size: its six faces, one cell per line, then its move count.
// A failed file step ends the program through FileErrorStop.

#include <array>
#include <cstddef>
#include <cstdint>

#include "cube/cube_state.hpp"
#include "save/file_error.hpp"
#include "save/file_system.hpp"
#include "save/set_replacement.hpp"

namespace kocka {

// A position file open for reading; its bytes come in blocks as values need them.
struct ReadingFile {
  FileSystem& files;
  FileSystem::Handle handle = -1;
  std::array<unsigned char, 512> block{};
  std::size_t next = 0;    // the first unread byte of block
  std::size_t filled = 0;  // how much of block holds bytes of the file
  bool ended = false;      // the file has no bytes beyond block
};

// A position file open for writing.
struct WritingFile {
  FileSystem& files;
  FileSystem::Handle handle = -1;
};

// Writes the faces and the move count of the cube to the seven files of its
// size: the new files under hidden names, then in the place of the old ones
// through one commit point (set_replacement.hpp says how, and what that
// promises). The signals that the signal table marks as held by a save wait
// from the moment the directory is locked to the end, and are acted on once
// it is over. Stopped: told to stop (a break pressed) while it waited for
// the lock or read an earlier marker, it wrote nothing.
SetAccess WritePositionFiles(FileSystem& files, const CubeState& cube);

// Replaces the faces and the move count of the cube, value by value, with
// what the seven files of its size hold, read through the marker of a save
// cut short after its commit point; nothing else changes, no file either.
// Every file it opens is closed again, whether the load goes through or not.
// Stopped: told to stop (a break pressed) while it waited for the lock or
// between two reads, it gave up; the cube may then hold part of the set.
SetAccess ReadPositionFiles(FileSystem& files, CubeState& cube);

// The value in shortest decimal, then CR LF.
void WriteNumberLine(WritingFile& file, std::int16_t value, StepLocation location);
// One value by the reading rules of number_reader.hpp, then the rest of its line.
std::int16_t ReadNumberLine(ReadingFile& file, StepLocation location);

}  // namespace kocka
