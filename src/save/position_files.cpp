/*
 * Turns a cube into the lines of its files and back. A save gives ReplaceSet a callback that
 * writes the values of one file, a load gives ReadSet one that reads them; both get a handle that
 * is already open and leave closing it to the caller. The file index they are passed picks the row
 * of kPositionFiles, and so the face or the move count. Cells go row by row in both directions,
 * since a line holds a value but not its place.
 */
#include "save/position_files.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "save/file_steps.hpp"
#include "save/number_reader.hpp"
#include "save/set_replacement.hpp"

namespace kocka {

namespace {

// The files of a set in the order in which a save and a load go through them.
struct PositionFileRow {
  std::string_view name2;
  std::string_view name3;
  std::optional<FaceId> face;  // nothing: the move count
};

constexpr std::size_t kFileCount = kSetFileCount;

// A marker's lines are matched against the names in this order, so with the rows reordered a
// marker left by an earlier save would no longer parse.
constexpr std::array<PositionFileRow, kFileCount> kPositionFiles{{
    {"ps2.txt", "ps3.txt", FaceId::Front},
    {"p2.txt", "p3.txt", FaceId::Right},
    {"z2.txt", "z3.txt", FaceId::Back},
    {"l2.txt", "l3.txt", FaceId::Left},
    {"h2.txt", "h3.txt", FaceId::Top},
    {"d2.txt", "d3.txt", FaceId::Bottom},
    {"t2.txt", "t3.txt", std::nullopt},
}};

// Any size other than 2 takes the names of the second column.
SetNames NamesOf(int size) {
  SetNames set{size, {}};
  for (std::size_t file = 0; file < kFileCount; ++file) {
    const PositionFileRow& row = kPositionFiles[file];
    set.files[file] = std::string(size == 2 ? row.name2 : row.name3);
  }
  return set;
}

// Writes the values of one file of the set, each step of the way reporting
// its own location.
void WriteValues(WritingFile& out, const CubeState& cube, std::size_t file, FileStep step) {
  if (const std::optional<FaceId> face_id = kPositionFiles[file].face) {
    const Face& face = cube.face(*face_id);
    std::size_t value = 0;
    for (int r = 1; r <= cube.size; ++r) {
      for (int c = 1; c <= cube.size; ++c) {
        // Values are numbered from 0 across the rows: with size 3, the cell at row 2, column 1 is
        // value 3.
        WriteNumberLine(out, face.at(r, c), Where(step, file, value++));
      }
    }
  } else {
    WriteNumberLine(out, cube.moveCount, Where(step, file));
  }
}

void ReadValues(ReadingFile& in, CubeState& cube, std::size_t file) {
  if (const std::optional<FaceId> face_id = kPositionFiles[file].face) {
    Face& face = cube.face(*face_id);
    std::size_t value = 0;
    for (int r = 1; r <= cube.size; ++r) {
      for (int c = 1; c <= cube.size; ++c) {
        face.at(r, c) = ReadNumberLine(in, Where(FileStep::Read, file, value++));
      }
    }
  } else {
    cube.moveCount = ReadNumberLine(in, Where(FileStep::Read, file));
  }
}

}  // namespace

SetAccess WritePositionFiles(FileSystem& files, const CubeState& cube) {
  return ReplaceSet(files, NamesOf(cube.size),
                    [&](FileSystem::Handle handle, std::size_t file, FileStep step) {
                      WritingFile out{files, handle};
                      WriteValues(out, cube, file, step);
                    });
}

SetAccess ReadPositionFiles(FileSystem& files, CubeState& cube) {
  return ReadSet(files, NamesOf(cube.size), [&](FileSystem::Handle handle, std::size_t file) {
    // Made anew for each file, so that bytes left over in one block never pass for the start of
    // the next file.
    ReadingFile in{files, handle};
    ReadValues(in, cube, file);
  });
}

void WriteNumberLine(WritingFile& file, std::int16_t value, StepLocation location) {
  std::array<char, 16> text{};  // "-32768" and CR LF at the longest
  // Holding back two bytes leaves room for the CR and LF; a 16-bit value needs six characters at
  // most, so the conversion cannot run out of space.
  char* end = std::to_chars(text.data(), text.data() + text.size() - 2, value).ptr;
  *end++ = '\r';
  *end++ = '\n';
  std::array<unsigned char, text.size()> line{};
  const auto length = static_cast<std::size_t>(end - text.data());
  std::copy(text.data(), end, line.begin());
  WriteWhole(file.files, file.handle, std::span<const unsigned char>(line.data(), length),
             location);
}

std::int16_t ReadNumberLine(ReadingFile& file, StepLocation location) {
  NumberLineScanner scanner;
  while (!scanner.finished()) {
    if (file.next < file.filled) {
      // A refused byte stays at next, where the following call finds it as the start of its own
      // value.
      if (scanner.Offer(file.block[file.next])) {
        ++file.next;
      }
    } else if (file.ended) {
      // Ended stays set, so each further value asked of a file that is too short comes out as 0
      // without another read.
      scanner.EndOfFile();
    } else {
      std::size_t count = 0;
      const int error = file.files.Read(file.handle, file.block, count);
      if (error != 0) {
        FileCallFailed(error, StepGroup::OpenOrRead, location);
      }
      file.next = 0;
      file.filled = count;
      file.ended = count == 0;
    }
  }
  if (!scanner.value()) {
    FileErrorStop(kNotANumberError, location);
  }
  return *scanner.value();
}

}  // namespace kocka
