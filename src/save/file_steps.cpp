/*
 * Gives each step of a save or load its place in an error report and its fallback error group,
 * both taken from one constant table indexed by the step. StepFailed looks up the row and hands
 * the failure on to FileCallFailed, which throws. WriteWhole is given a finished location instead,
 * so its caller can work one out with Where for the value being written.
 */
#include "save/file_steps.hpp"

#include <array>

#include "enum_rows.hpp"

namespace kocka {

namespace {

struct StepRow {
  FileStep step;
  std::uint16_t segment;
  std::uint16_t offset;
  StepGroup group;
};

// Rows follow the order of FileStep, not of the segments, which is why 0x4000 stands before
// 0x3000.
constexpr auto kSteps = std::to_array<StepRow>({
    // a load
    {FileStep::Open, 0x1000, 0x0010, StepGroup::OpenOrRead},
    {FileStep::Read, 0x1000, 0x0020, StepGroup::OpenOrRead},
    {FileStep::CloseRead, 0x1000, 0x0030, StepGroup::WriteOrClose},
    {FileStep::LookForMarker, 0x1000, 0x0040, StepGroup::OpenOrRead},
    {FileStep::LockForLoad, 0x1000, 0x0050, StepGroup::OpenOrRead},
    {FileStep::LookForSetOwner, 0x1000, 0x0060, StepGroup::OpenOrRead},
    // a save, before its commit point
    {FileStep::Examine, 0x2000, 0x0010, StepGroup::OpenOrRead},
    {FileStep::Create, 0x2000, 0x0020, StepGroup::OpenOrRead},
    {FileStep::KeepMode, 0x2000, 0x0030, StepGroup::WriteOrClose},
    {FileStep::Write, 0x2000, 0x0040, StepGroup::WriteOrClose},
    {FileStep::Sync, 0x2000, 0x0050, StepGroup::WriteOrClose},
    {FileStep::CloseWritten, 0x2000, 0x0060, StepGroup::WriteOrClose},
    {FileStep::Commit, 0x2000, 0x0070, StepGroup::WriteOrClose},
    {FileStep::OpenEarlierMarker, 0x2000, 0x0080, StepGroup::OpenOrRead},
    {FileStep::ReadEarlierMarker, 0x2000, 0x0090, StepGroup::OpenOrRead},
    {FileStep::CloseEarlierMarker, 0x2000, 0x00A0, StepGroup::WriteOrClose},
    {FileStep::FinishMove, 0x2000, 0x00B0, StepGroup::WriteOrClose},
    {FileStep::FinishSync, 0x2000, 0x00C0, StepGroup::WriteOrClose},
    {FileStep::RemoveEarlierMarker, 0x2000, 0x00D0, StepGroup::WriteOrClose},
    {FileStep::LockForSave, 0x2000, 0x00E0, StepGroup::OpenOrRead},
    {FileStep::ListLeftovers, 0x2000, 0x00F0, StepGroup::OpenOrRead},
    // a save, after its commit point
    {FileStep::SyncCommit, 0x4000, 0x0010, StepGroup::WriteOrClose},
    {FileStep::MoveIn, 0x4000, 0x0020, StepGroup::WriteOrClose},
    {FileStep::SyncDirectory, 0x4000, 0x0030, StepGroup::WriteOrClose},
    {FileStep::RemoveMarker, 0x4000, 0x0040, StepGroup::WriteOrClose},
    // a save that rewrites the files in place
    {FileStep::RewriteOpen, 0x3000, 0x0010, StepGroup::OpenOrRead},
    {FileStep::RewriteWrite, 0x3000, 0x0020, StepGroup::WriteOrClose},
    {FileStep::RewriteSync, 0x3000, 0x0030, StepGroup::WriteOrClose},
    {FileStep::RewriteClose, 0x3000, 0x0040, StepGroup::WriteOrClose},
});

// RowOfStep indexes without a check and relies on this. Were the row of Read dropped, CloseRead
// would stand at index 1 and the build would stop, naming Read.
static_assert(OneRowPerEnumerator<kSteps, &StepRow::step>());

const StepRow& RowOfStep(FileStep step) {
  return kSteps[static_cast<std::size_t>(step)];
}

}  // namespace

// File places count from 0 but are shown from 1. Read of file 2, value 5 gives 1003:0025, and
// Commit at the marker's place 8 gives 2009:0070.
StepLocation Where(FileStep step, std::size_t file, std::size_t value) {
  const StepRow& row = RowOfStep(step);
  return {static_cast<std::uint16_t>(row.segment + file + 1),
          static_cast<std::uint16_t>(row.offset + value)};
}

// The value index is left at 0, so the report names the step and the file only.
void StepFailed(int error, FileStep step, std::size_t file) {
  FileCallFailed(error, RowOfStep(step).group, Where(step, file));
}

void WriteWhole(FileSystem& files, FileSystem::Handle handle, std::span<const unsigned char> bytes,
                StepLocation location) {
  // A write the file took only part of is followed by one of the rest, until
  // a call fails with the reason (a full disk, a file size limit).
  while (!bytes.empty()) {
    // Reset for each call, so a write that reports no count is treated as having taken nothing.
    std::size_t taken = 0;
    if (const int error = files.Write(handle, bytes, taken)) {
      FileCallFailed(error, StepGroup::WriteOrClose, location);
    }
    // Zero bytes taken without an error would repeat the loop forever, and a count beyond the span
    // would make subspan undefined; both end the program with 101.
    if (taken == 0 || taken > bytes.size()) {
      FileErrorStop(kShortWriteError, location);
    }
    // With 10 bytes and a first write of 4, the next call gets the remaining 6. An empty span
    // makes no call at all.
    bytes = bytes.subspan(taken);
  }
}

}  // namespace kocka
