#include "save/position_files.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "program_exit.hpp"
#include "save/ending_signals_hold.hpp"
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
// operation and the file (1 to 7 in the order above, 8 the directory that
// holds them), the offset the step and, for a value, which one of its file.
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
  MoveIn,
  Reserve,
  CloseReserved,
  MoveAside,
  PutBack,
  SyncDirectory,
  RemoveOld,
  RewriteOpen,
  RewriteWrite,
  RewriteSync,
  RewriteClose,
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
    // save: the new files under hidden names, then the commit
    {Step::Examine, 0x2000, 0x0010, StepGroup::OpenOrRead},
    {Step::Create, 0x2000, 0x0020, StepGroup::OpenOrRead},
    {Step::KeepMode, 0x2000, 0x0030, StepGroup::WriteOrClose},
    {Step::Write, 0x2000, 0x0040, StepGroup::WriteOrClose},  // + the value's index
    {Step::Sync, 0x2000, 0x0050, StepGroup::WriteOrClose},
    {Step::CloseWritten, 0x2000, 0x0060, StepGroup::WriteOrClose},
    {Step::MoveIn, 0x2000, 0x0070, StepGroup::WriteOrClose},
    {Step::Reserve, 0x2000, 0x0080, StepGroup::OpenOrRead},
    {Step::CloseReserved, 0x2000, 0x0090, StepGroup::WriteOrClose},
    {Step::MoveAside, 0x2000, 0x00A0, StepGroup::WriteOrClose},
    {Step::PutBack, 0x2000, 0x00B0, StepGroup::WriteOrClose},
    {Step::SyncDirectory, 0x2000, 0x00C0, StepGroup::WriteOrClose},
    {Step::RemoveOld, 0x2000, 0x00D0, StepGroup::WriteOrClose},
    // save into a directory that refuses new files: the files rewritten in place
    {Step::RewriteOpen, 0x3000, 0x0010, StepGroup::OpenOrRead},
    {Step::RewriteWrite, 0x3000, 0x0020, StepGroup::WriteOrClose},  // + the value's index
    {Step::RewriteSync, 0x3000, 0x0030, StepGroup::WriteOrClose},
    {Step::RewriteClose, 0x3000, 0x0040, StepGroup::WriteOrClose},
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

[[noreturn]] void StepFailed(int error, Step step, std::size_t file) {
  FileErrorStop(ErrorNumber(error, RowOf(step).group), Where(step, file));
}

Step StepOf(CommitStep step) {
  switch (step) {
    case CommitStep::MoveAside:
      return Step::MoveAside;
    case CommitStep::MoveIn:
      return Step::MoveIn;
    case CommitStep::SyncDirectory:
      return Step::SyncDirectory;
    case CommitStep::PutBack:
      return Step::PutBack;
    case CommitStep::RemoveOld:
      return Step::RemoveOld;
  }
  return Step::MoveIn;
}

std::string NameOf(std::size_t file, int size) {
  const PositionFileRow& row = kPositionFiles[file];
  return std::string(size == 2 ? row.name2 : row.name3);
}

// Runs the steps on an open file; when one of them fails, the file is closed
// before the program ends with that step's report.
template <typename Steps>
void ClosedOnFailure(FileSystem& files, FileSystem::Handle handle, Steps&& steps) {
  try {
    std::forward<Steps>(steps)();
  } catch (const ProgramExit&) {
    files.Close(handle);
    throw;
  }
}

// The steps that put one file's values on the disk, by the way of the save.
struct WriteSteps {
  Step write;
  Step sync;
  Step close;
};

constexpr WriteSteps kNewFileSteps{Step::Write, Step::Sync, Step::CloseWritten};
constexpr WriteSteps kRewriteSteps{Step::RewriteWrite, Step::RewriteSync, Step::RewriteClose};

// Writes the values of one file of the set, puts them on the disk and closes it.
void WriteValues(WritingFile& out, const CubeState& cube, std::size_t file,
                 const WriteSteps& steps) {
  FileSystem& files = out.files;
  ClosedOnFailure(files, out.handle, [&] {
    if (const std::optional<FaceId> face_id = kPositionFiles[file].face) {
      const Face& face = cube.face(*face_id);
      std::size_t value = 0;
      for (int r = 1; r <= cube.size; ++r) {
        for (int c = 1; c <= cube.size; ++c) {
          WriteNumberLine(out, face.at(r, c), Where(steps.write, file, value++));
        }
      }
    } else {
      WriteNumberLine(out, cube.moveCount, Where(steps.write, file));
    }
    if (const int synced = files.Sync(out.handle)) {
      StepFailed(synced, steps.sync, file);
    }
  });
  if (const int closed = files.Close(out.handle)) {
    StepFailed(closed, steps.close, file);
  }
}

// An existing file that the save could not open for writing stops it before
// anything is written.
void CheckTarget(FileSystem& files, std::size_t file, int size, FileSystem::Target& target) {
  const int error = files.Examine(NameOf(file, size), target);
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

// Writes one new file under a hidden name and, when an old file stands at
// its name, reserves a second hidden name for the old one. Gives the errno
// of a create that fails, for the caller to judge; any other failure ends
// the program.
int StageNewFile(FileSystem& files, const CubeState& cube, std::size_t file,
                 const FileSystem::Target& target, Replacement& replacement) {
  WritingFile out{files};
  if (const int created =
          files.CreateTemporary(replacement.target, replacement.fresh, out.handle)) {
    replacement.fresh.clear();
    return created;
  }
  if (target.exists) {
    ClosedOnFailure(files, out.handle, [&] {
      if (const int kept = files.SetMode(out.handle, target.mode)) {
        StepFailed(kept, Step::KeepMode, file);
      }
    });
  }
  WriteValues(out, cube, file, kNewFileSteps);
  if (target.exists) {
    FileSystem::Handle reserved = -1;
    if (const int created =
            files.CreateTemporary(replacement.target, replacement.aside, reserved)) {
      replacement.aside.clear();
      StepFailed(created, Step::Reserve, file);
    }
    if (const int closed = files.Close(reserved)) {
      StepFailed(closed, Step::CloseReserved, file);
    }
  }
  return 0;
}

// The errors of a directory that does not let this process make new files.
bool RefusesNewFiles(int error) {
  return error == EACCES || error == EPERM;
}

// The fallback for a directory that refuses new files: every file of the
// set, all of which exist and are writable, is emptied and written again
// where it stands, in order, the count last.
void RewriteInPlace(FileSystem& files, const CubeState& cube) {
  for (std::size_t file = 0; file < kFileCount; ++file) {
    WritingFile out{files};
    if (const int opened = files.OpenForRewriting(NameOf(file, cube.size), out.handle)) {
      StepFailed(opened, Step::RewriteOpen, file);
    }
    WriteValues(out, cube, file, kRewriteSteps);
  }
}

void ReadFile(FileSystem& files, CubeState& cube, std::size_t file) {
  ReadingFile in{files};
  if (const int opened = files.OpenForReading(NameOf(file, cube.size), in.handle)) {
    StepFailed(opened, Step::Open, file);
  }
  ClosedOnFailure(files, in.handle, [&] {
    if (const std::optional<FaceId> face_id = kPositionFiles[file].face) {
      Face& face = cube.face(*face_id);
      std::size_t value = 0;
      for (int r = 1; r <= cube.size; ++r) {
        for (int c = 1; c <= cube.size; ++c) {
          face.at(r, c) = ReadNumberLine(in, Where(Step::Read, file, value++));
        }
      }
    } else {
      cube.moveCount = ReadNumberLine(in, Where(Step::Read, file));
    }
  });
  if (const int closed = files.Close(in.handle)) {
    StepFailed(closed, Step::CloseRead, file);
  }
}

}  // namespace

void WritePositionFiles(FileSystem& files, const CubeState& cube) {
  // From the first check to the last removal no ending signal cuts in.
  const EndingSignalsHold hold;
  std::array<FileSystem::Target, kFileCount> targets{};
  for (std::size_t file = 0; file < kFileCount; ++file) {
    CheckTarget(files, file, cube.size, targets[file]);
  }
  std::array<Replacement, kFileCount> set{};
  try {
    for (std::size_t file = 0; file < kFileCount; ++file) {
      set[file].target = NameOf(file, cube.size);
      if (const int created = StageNewFile(files, cube, file, targets[file], set[file])) {
        const bool wholeSet = std::ranges::all_of(
            targets, [](const FileSystem::Target& target) { return target.exists; });
        if (file == 0 && RefusesNewFiles(created) && wholeSet) {
          RewriteInPlace(files, cube);
          return;
        }
        StepFailed(created, Step::Create, file);
      }
    }
    // The move-count file comes last, so a set never shows a new count
    // beside old faces.
    if (const std::optional<CommitFailure> failed = Commit(files, set)) {
      StepFailed(failed->error, StepOf(failed->step), failed->file);
    }
  } catch (const ProgramExit&) {
    Discard(files, set);
    throw;
  }
}

void ReadPositionFiles(FileSystem& files, CubeState& cube) {
  for (std::size_t file = 0; file < kFileCount; ++file) {
    ReadFile(files, cube, file);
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
