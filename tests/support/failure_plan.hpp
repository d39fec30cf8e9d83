#pragma once
// Which calls of a test's file system fail: calls are counted per kind, and a
// planned one gives its errno instead of doing its work.

#include <cstdint>
#include <map>
#include <vector>

namespace kocka::testing {

enum class FileCall : std::uint8_t {
  Examine,
  OpenForReading,
  Read,
  CreateTemporary,
  SetMode,
  Write,
  Sync,
  Close,
  Rename,
  Remove,
};

class FailurePlan {
 public:
  // The nth call of that kind from now on (1 is the next one) fails with error.
  void Fail(FileCall call, int nth, int error) {
    planned_.push_back({call, calls_[call] + nth, error});
  }
  // Counts a call; gives the errno planned for it, or 0.
  int Count(FileCall call) {
    const int count = ++calls_[call];
    for (const Planned& failure : planned_) {
      if (failure.call == call && failure.nth == count) {
        return failure.error;
      }
    }
    return 0;
  }
  // How many calls of that kind there have been.
  int calls(FileCall call) const {
    const auto found = calls_.find(call);
    return found == calls_.end() ? 0 : found->second;
  }

 private:
  struct Planned {
    FileCall call;
    int nth;
    int error;
  };

  std::vector<Planned> planned_;
  std::map<FileCall, int> calls_;
};

}  // namespace kocka::testing
