#pragma once
// The seven text files in the current directory that hold the saved position
// of one cube size: its six faces, one cell per line, then its move count.
// A failed file step ends the program through FileErrorStop.

#include <array>
#include <cstddef>
#include <cstdint>

#include "game.hpp"
#include "save/file_error.hpp"
#include "save/file_system.hpp"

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

// Writes the faces and the move count of that size's cube to its seven files.
// All seven are replaced together: when a step fails, the old files stay as
// they were and the program ends.
void WritePositionFiles(Game& game, int size);

// Replaces the faces and the move count of that size's cube, value by value,
// with what its seven files hold; nothing else changes.
void ReadPositionFiles(Game& game, int size);

// The value in shortest decimal, then CR LF.
void WriteNumberLine(WritingFile& file, std::int16_t value, StepLocation location);
// One value by the reading rules of number_reader.hpp, then the rest of its line.
std::int16_t ReadNumberLine(ReadingFile& file, StepLocation location);

}  // namespace kocka
