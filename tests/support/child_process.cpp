/*
 * Runs a function in a forked child with a time limit and turns the way the child ended into a
 * ChildEnd: an exit status, or a text saying why there is none. StartChild forks and sets the
 * child up, WaitForChild collects it, and the public functions combine the two for one body,
 * several at once, or one run as an unprivileged user. The limit is the child's own alarm, so the
 * parent can simply block while it waits.
 */
#include "support/child_process.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include "support/flushed_fork.hpp"

namespace kocka::testing {

namespace {

// Used as both the user and the group id when the tests run as root.
constexpr uid_t kNobody = 65534;
// Exit statuses of a child that never ran its body to the end.
constexpr int kThrew = 126;
constexpr int kNoUser = 125;

// Starts body in a child, which ends itself with SIGALRM after seconds;
// gives the child, or -1 with errno.
pid_t StartChild(const std::function<int()>& body, unsigned seconds,
                 const std::function<bool()>& become) {
  const pid_t child = FlushedFork();
  if (child == 0) {
    // A child inherits ignored and blocked signals; either would keep the alarm from ending a body
    // that hangs.
    std::signal(SIGALRM, SIG_DFL);
    sigset_t alarm_only;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm_only, nullptr);
    alarm(seconds);
    if (!become()) {
      _exit(kNoUser);
    }
    int status = kThrew;
    // An exception that got past here would carry the child on into its copy of the parent's test
    // run.
    try {
      status = body();
    } catch (...) {
      status = kThrew;
    }
    // Unlike exit, _exit runs no exit handlers or static destructors, which belong to the parent.
    _exit(status);
  }
  return child;
}

ChildEnd WaitForChild(pid_t child, unsigned seconds) {
  int wait_status = 0;
  // A signal handled in the parent can interrupt the wait, which is then simply repeated.
  while (waitpid(child, &wait_status, 0) < 0) {
    if (errno != EINTR) {
      return {std::nullopt, std::string("lost the child: ") + std::strerror(errno)};
    }
  }
  if (WIFSIGNALED(wait_status)) {
    const int signal_number = WTERMSIG(wait_status);
    return {std::nullopt, signal_number == SIGALRM
                              ? "still running after " + std::to_string(seconds) + " s"
                              : "killed by signal " + std::to_string(signal_number)};
  }
  const int status = WEXITSTATUS(wait_status);
  // 126 and 125 are reserved: a body that returns one of them is reported as having failed this
  // way.
  if (status == kThrew) {
    return {std::nullopt, "the child threw"};
  }
  if (status == kNoUser) {
    return {std::nullopt, "the child could not become user " + std::to_string(kNobody)};
  }
  return {status, {}};
}

ChildEnd RunForked(const std::function<int()>& body, unsigned seconds,
                   const std::function<bool()>& become) {
  const pid_t child = StartChild(body, seconds, become);
  if (child < 0) {
    return {std::nullopt, std::string("no child: ") + std::strerror(errno)};
  }
  return WaitForChild(child, seconds);
}

}  // namespace

ChildEnd RunInChild(const std::function<int()>& body, unsigned seconds) {
  return RunForked(body, seconds, [] { return true; });
}

::testing::AssertionResult GivesInTime(int expected, unsigned seconds,
                                       const std::function<int()>& body) {
  const ChildEnd end = RunInChild(body, seconds);
  if (!end.status) {
    return ::testing::AssertionFailure() << end.failure;
  }
  if (*end.status != expected) {
    return ::testing::AssertionFailure() << "gave " << *end.status << ", not " << expected;
  }
  return ::testing::AssertionSuccess();
}

std::vector<ChildEnd> RunInChildrenAtOnce(const std::vector<std::function<int()>>& bodies,
                                          unsigned seconds) {
  std::vector<pid_t> children;
  std::vector<ChildEnd> ends(bodies.size());
  // All children start before the first wait, so they run side by side; ends keeps the order of
  // bodies.
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    children.push_back(StartChild(bodies[i], seconds, [] { return true; }));
    if (children.back() < 0) {
      ends[i] = {std::nullopt, std::string("no child: ") + std::strerror(errno)};
    }
  }
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    // waitpid(-1) would wait for whichever child ends first and take its status from the entry it
    // belongs to.
    if (children[i] >= 0) {
      ends[i] = WaitForChild(children[i], seconds);
    }
  }
  return ends;
}

// Root passes file permission checks, so only root needs to change user for a refusal to be seen;
// others stay who they are.
RefusableUser::RefusableUser()
    : changeUser_(geteuid() == 0),
      uid_(changeUser_ ? kNobody : geteuid()),
      gid_(changeUser_ ? static_cast<gid_t>(kNobody) : getegid()) {}

bool RefusableUser::Own(const std::string& path) const {
  return !changeUser_ || chown(path.c_str(), uid_, gid_) == 0;
}

ChildEnd RefusableUser::Run(const std::function<int()>& body, unsigned seconds) const {
  return RunForked(body, seconds, [this] {
    if (!changeUser_) {
      return true;
    }
    // The groups go first, because after setuid the child may no longer change them. The parent
    // stays root.
    return setgroups(0, nullptr) == 0 && setgid(gid_) == 0 && setuid(uid_) == 0 &&
           geteuid() == uid_;
  });
}

}  // namespace kocka::testing
