#include "save/position_files.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "program_exit.hpp"
#include "save/number_reader.hpp"

namespace kocka {

namespace {

// The files of a set in the order in which a save and a load go through them.
struct PositionFileRow {
  std::string_view name2;
  std::string_view name3;
  std::optional<FaceId> face;  // nothing: the move count
};

constexpr std::size_t kFileCount = 7;

constexpr std::array<PositionFileRow, kFileCount> kPositionFiles{{
    {"ps2.txt", "ps3.txt", FaceId::Front},
    {"p2.txt", "p3.txt", FaceId::Right},
    {"z2.txt", "z3.txt", FaceId::Back},
    {"l2.txt", "l3.txt", FaceId::Left},
    {"h2.txt", "h3.txt", FaceId::Top},
    {"d2.txt", "d3.txt", FaceId::Bottom},
    {"t2.txt", "t3.txt", std::nullopt},
}};

// Every step that can fail has its own location: the segment names the
// operation and the file (1 to 7 in the order above), the offset the step and,
// for a value, which one of its file.
enum class Step : std::uint8_t {
  Open,
  Read,
  CloseRead,
  Examine,
  Create,
  KeepMode,
  Write,
  Sync,
  CloseWritten,
  Rename,
};

struct StepRow {
  Step step;
  std::uint16_t segment;
  std::uint16_t offset;
  StepGroup group;
};

constexpr auto kSteps = std::to_array<StepRow>({
    // load
    {Step::Open, 0x1000, 0x0010, StepGroup::OpenOrRead},
    {Step::Read, 0x1000, 0x0020, StepGroup::OpenOrRead},  // + the value's index
    {Step::CloseRead, 0x1000, 0x0030, StepGroup::WriteOrClose},
    // save
    {Step::Examine, 0x2000, 0x0010, StepGroup::OpenOrRead},
    {Step::Create, 0x2000, 0x0020, StepGroup::OpenOrRead},
    {Step::KeepMode, 0x2000, 0x0030, StepGroup::WriteOrClose},
    {Step::Write, 0x2000, 0x0040, StepGroup::WriteOrClose},  // + the value's index
    {Step::Sync, 0x2000, 0x0050, StepGroup::WriteOrClose},
    {Step::CloseWritten, 0x2000, 0x0060, StepGroup::WriteOrClose},
    {Step::Rename, 0x2000, 0x0070, StepGroup::WriteOrClose},
});

constexpr bool StepsInOrder() {
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    if (static_cast<std::size_t>(kSteps[i].step) != i) {
      return false;
    }
  }
  return true;
}
static_assert(StepsInOrder(), "kSteps is looked up by Step");

const StepRow& RowOf(Step step) {
  return kSteps[static_cast<std::size_t>(step)];
}

StepLocation Where(Step step, std::size_t file, std::size_t value = 0) {
  const StepRow& row = RowOf(step);
  return {static_cast<std::uint16_t>(row.segment + file + 1),
          static_cast<std::uint16_t>(row.offset + value)};
}

[[noreturn]] void StepFailed(int error, Step step, std::size_t file, std::size_t value = 0) {
  FileErrorStop(ErrorNumber(error, RowOf(step).group), Where(step, file, value));
}

std::string NameOf(const PositionFileRow& row, int size) {
  return std::string(size == 2 ? row.name2 : row.name3);
}

// The new files of a save that are not yet in the place of the old ones.
struct NewFiles {
  std::array<std::string, kFileCount> names;
  std::optional<FileSystem::Handle> open;

  // Removes what a failed save leaves behind; failures here change nothing more.
  void Discard(FileSystem& files) {
    if (open) {
      files.Close(*open);
      open.reset();
    }
    for (std::string& name : names) {
      if (!name.empty()) {
        files.Remove(name);
        name.clear();
      }
    }
  }
};

// An existing file that the save could not open for writing stops it before
// anything is written.
void CheckTarget(FileSystem& files, const std::string& name, std::size_t file,
                 FileSystem::Target& target) {
  const int error = files.Examine(name, target);
  if (error != 0) {
    StepFailed(error, Step::Examine, file);
  }
  if (target.exists && target.directory) {
    StepFailed(EISDIR, Step::Examine, file);
  }
  if (target.exists && !target.writable) {
    StepFailed(EACCES, Step::Examine, file);
  }
}

void WriteNewFile(FileSystem& files, const CubeState& cube, std::size_t file,
                  const FileSystem::Target& target, NewFiles& made) {
  const PositionFileRow& row = kPositionFiles[file];
  WritingFile out{files};
  const int created = files.CreateTemporary(NameOf(row, cube.size), made.names[file], out.handle);
  if (created != 0) {
    made.names[file].clear();
    StepFailed(created, Step::Create, file);
  }
  made.open = out.handle;
  if (target.exists) {
    const int kept = files.SetMode(out.handle, target.mode);
    if (kept != 0) {
      StepFailed(kept, Step::KeepMode, file);
    }
  }
  if (row.face) {
    const Face& face = cube.face(*row.face);
    std::size_t value = 0;
    for (int r = 1; r <= cube.size; ++r) {
      for (int c = 1; c <= cube.size; ++c) {
        WriteNumberLine(out, face.at(r, c), Where(Step::Write, file, value++));
      }
    }
  } else {
    WriteNumberLine(out, cube.moveCount, Where(Step::Write, file));
  }
  const int synced = files.Sync(out.handle);
  if (synced != 0) {
    StepFailed(synced, Step::Sync, file);
  }
  made.open.reset();
  const int closed = files.Close(out.handle);
  if (closed != 0) {
    StepFailed(closed, Step::CloseWritten, file);
  }
}

void ReadFile(FileSystem& files, CubeState& cube, std::size_t file) {
  const PositionFileRow& row = kPositionFiles[file];
  ReadingFile in{files};
  const int opened = files.OpenForReading(NameOf(row, cube.size), in.handle);
  if (opened != 0) {
    StepFailed(opened, Step::Open, file);
  }
  if (row.face) {
    Face& face = cube.face(*row.face);
    std::size_t value = 0;
    for (int r = 1; r <= cube.size; ++r) {
      for (int c = 1; c <= cube.size; ++c) {
        face.at(r, c) = ReadNumberLine(in, Where(Step::Read, file, value++));
      }
    }
  } else {
    cube.moveCount = ReadNumberLine(in, Where(Step::Read, file));
  }
  const int closed = files.Close(in.handle);
  if (closed != 0) {
    StepFailed(closed, Step::CloseRead, file);
  }
}

}  // namespace

void WritePositionFiles(Game& game, int size) {
  FileSystem& files = game.files;
  const CubeState& cube = game.Cube(size);
  std::array<FileSystem::Target, kFileCount> targets{};
  for (std::size_t file = 0; file < kFileCount; ++file) {
    CheckTarget(files, NameOf(kPositionFiles[file], size), file, targets[file]);
  }
  NewFiles made;
  try {
    for (std::size_t file = 0; file < kFileCount; ++file) {
      WriteNewFile(files, cube, file, targets[file], made);
    }
    // The move-count file comes last, so a set never shows a new count
    // beside old faces.
    for (std::size_t file = 0; file < kFileCount; ++file) {
      const int renamed = files.Rename(made.names[file], NameOf(kPositionFiles[file], size));
      if (renamed != 0) {
        StepFailed(renamed, Step::Rename, file);
      }
      made.names[file].clear();
    }
  } catch (const ProgramExit&) {
    made.Discard(files);
    throw;
  }
}

void ReadPositionFiles(Game& game, int size) {
  CubeState& cube = game.Cube(size);
  for (std::size_t file = 0; file < kFileCount; ++file) {
    ReadFile(game.files, cube, file);
  }
}

void WriteNumberLine(WritingFile& file, std::int16_t value, StepLocation location) {
  std::array<char, 16> text{};  // "-32768" and CR LF at the longest
  char* end = std::to_chars(text.data(), text.data() + text.size() - 2, value).ptr;
  *end++ = '\r';
  *end++ = '\n';
  std::array<unsigned char, text.size()> line{};
  const auto length = static_cast<std::size_t>(end - text.data());
  std::copy(text.data(), end, line.begin());
  const std::span<const unsigned char> bytes(line.data(), length);
  std::size_t taken = 0;
  const int error = file.files.Write(file.handle, bytes, taken);
  if (error != 0) {
    FileErrorStop(ErrorNumber(error, StepGroup::WriteOrClose), location);
  }
  if (taken != bytes.size()) {
    FileErrorStop(kShortWriteError, location);
  }
}

std::int16_t ReadNumberLine(ReadingFile& file, StepLocation location) {
  NumberLineScanner scanner;
  while (!scanner.finished()) {
    if (file.next < file.filled) {
      if (scanner.Offer(file.block[file.next])) {
        ++file.next;
      }
    } else if (file.ended) {
      scanner.EndOfFile();
    } else {
      std::size_t count = 0;
      const int error = file.files.Read(file.handle, file.block, count);
      if (error != 0) {
        FileErrorStop(ErrorNumber(error, StepGroup::OpenOrRead), location);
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
