#pragma once
// Runs a part of a test in a child process: a time limit turns a hang into
// a failure, and the child can run as a user whom permission bits refuse,
// even when the tests run as root, who ignores them.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kocka::testing {

// How the child ended: its exit status, or the reason it has none.
struct ChildEnd {
  std::optional<int> status;
  std::string failure;  // "killed by signal 14", "no such user", ...
};

// Far more than any part of a test run in a child takes, however busy the
// machine: the time limit that tells a hang.
inline constexpr unsigned kChildTimeLimit = 20;

// Runs body in a child process and ends it when it takes longer than
// seconds; body's result is the child's exit status.
ChildEnd RunInChild(const std::function<int()>& body, unsigned seconds);
// Runs each body in a child process of its own, all of them at once, each
// with the same time limit; gives how each ended, in the same order.
std::vector<ChildEnd> RunInChildrenAtOnce(const std::vector<std::function<int()>>& bodies,
                                          unsigned seconds);
// Whether body, run in a child as RunInChild runs it, gives expected (the
// errno of a call, say); else what it gave, or why it gave nothing.
::testing::AssertionResult GivesInTime(int expected, unsigned seconds,
                                       const std::function<int()>& body);

// This process when it is not root; else the unprivileged user 65534
// (nobody), whom a child becomes.
class RefusableUser {
 public:
  RefusableUser();

  // Gives the file or directory to this user, which needs nothing when that
  // is this process; false when it cannot be done.
  bool Own(const std::string& path) const;
  // Runs body as this user in a child, as RunInChild does.
  ChildEnd Run(const std::function<int()>& body, unsigned seconds) const;

 private:
  bool changeUser_;
  uid_t uid_;
  gid_t gid_;
};

}  // namespace kocka::testing
