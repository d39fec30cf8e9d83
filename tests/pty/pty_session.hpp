#pragma once
// Runs the built game in a session of its own on a pseudo-terminal, as a
// player's shell would: the terminal is its controlling terminal, so /dev/tty
// works. Everything the game writes goes into an emulated screen that the
// caller reads; it types bytes as keys, waits for the screen to show
// something, and looks at the exit status and the terminal's modes afterwards.

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pty/emulated_screen.hpp"
#include "pty/exit_status.hpp"
#include "pty/unique_fd.hpp"

namespace kocka::pty {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// How long a wait lasts before a test gives up: long enough for a loaded
// machine or a sanitizer build, short enough that a hang fails soon.
inline constexpr Milliseconds kPatience{10000};

// The game that this build made.
const char* GameBinary();

struct WindowSize {
  int columns;
  int rows;
};

// A limit the program starts with, as setrlimit sets it: {RLIMIT_FSIZE, 0}.
struct ResourceLimit {
  decltype(RLIMIT_AS) resource;
  rlim_t value;
};

// What a session differs in from the plain one; every field has its plain
// value, so that a caller names only what differs: {.closedStandardInput = true}.
struct SessionOptions {
  std::string program = GameBinary();
  int columns = 80;  // the emulated screen, and the window size the terminal reports
  int rows = 50;
  std::optional<WindowSize> reportedSize{};  // a window size the terminal reports instead
  bool closedStandardInput = false;          // the program starts with standard input closed
  // A file that receives standard output, a relative name taken from the
  // working directory as a shell takes it; empty: the terminal.
  std::string standardOutput{};
  std::string workingDirectory{};  // empty: the caller's own
  std::vector<ResourceLimit> limits{};
  // Signals held back (blocked) when the program starts, as a launcher may leave them.
  std::vector<int> blockedSignals{};
  // The terminal's modes before the program starts, made from its own; none: as they are.
  std::function<void(termios&)> startModes{};
  // Started as a job-control shell starts a command: the session is the
  // shell's, and the program runs in a process group of its own in the
  // foreground, whose parent is in the session, so that a stop signal stops
  // it. Else it leads a session of its own, where the kernel discards the
  // stop signals a terminal or another process sends it (SIGSTOP aside).
  bool asShellJob = false;
};

class PtySession {
 public:
  // Starts the program; throws std::runtime_error when it cannot be started.
  explicit PtySession(const SessionOptions& options = {});
  // A program still running is killed.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Writes bytes to the terminal as if typed. Type only once the program
  // shows its first screen: until then the terminal is in line mode and echoes.
  void Type(std::string_view bytes);
  // Each part in a write of its own, gap apart, as a slow terminal sends a key.
  void TypeInParts(const std::vector<std::string>& parts, Milliseconds gap);

  // Reads what the program writes until condition holds, looking at it after
  // each output and every few milliseconds besides; false when timeout
  // passes first.
  bool WaitUntil(const std::function<bool()>& condition, Milliseconds timeout = kPatience);
  bool WaitForText(int column, int row, std::string_view text, Milliseconds timeout = kPatience);
  // Reads until nothing has come for quiet, counted from now at the earliest;
  // false when output still flows at timeout.
  bool WaitQuiet(Milliseconds quiet, Milliseconds timeout = kPatience);
  // Until the program ends; nothing when it still runs at timeout. Its last
  // output is on the screen when this returns.
  std::optional<ExitStatus> WaitForExit(Milliseconds timeout = kPatience);
  // The same without reading what it writes meanwhile, as a terminal that
  // stopped reading; what it wrote is read once it has ended.
  std::optional<ExitStatus> WaitForExitUnread(Milliseconds timeout = kPatience);

  // Reads what is pending, then tells whether the program still runs.
  bool Running();
  void Signal(int signal) const;
  // Until a signal has stopped the program; false when timeout passes first.
  bool WaitStopped(Milliseconds timeout = kPatience);
  // Whether the signal waits, held, to be delivered to the program.
  bool SignalPending(int signal) const;
  // How many typed bytes the terminal holds that the program has not read.
  std::size_t InputQueued() const;
  // The program's process, which signals go to.
  pid_t pid() const { return pid_; }

  // The window changes its size, as when the player resizes it: the program
  // gets SIGWINCH. The emulated screen keeps its own size.
  void Resize(WindowSize size) const;
  // What another program on the same terminal does while this one is
  // stopped: writes to the screen, and sets the terminal's modes.
  void WriteAsAnotherProgram(std::string_view bytes) const;
  void SetModes(const termios& modes) const;

  // A terminal that stops reading: fills what the terminal has not read yet
  // to the brim with copies of filler, as if another program wrote them, so
  // that the program's next write waits until the session reads again (any
  // of the waits above).
  void FillUnreadOutput(std::string_view filler) const;
  // A terminal whose flow is stopped, as by XOFF: nothing the program
  // writes goes on to the reader until the flow starts again.
  void StopOutputFlow() const;
  void StartOutputFlow() const;
  // Until the program waits in a write, without reading; false when timeout
  // passes first. With a process named, until that one of the program's
  // waits there: the game that a tracer started in the program's place runs.
  bool WaitBlockedInWrite(Milliseconds timeout = kPatience,
                          std::optional<pid_t> process = std::nullopt) const;
  // Until the program has read every byte typed and waits for the next key
  // without end (no rest of a sequence waited for), all it wrote before then
  // read; false when timeout passes first. What it has read is counted over
  // every file: a read of another file while the keys wait counts too.
  bool WaitForKeyWait(Milliseconds timeout = kPatience);
  // The processor time the program has used so far, its own and the kernel's for it.
  Milliseconds CpuTime() const;
  // The most memory the program has held so far (its peak resident set), in KiB.
  long PeakMemoryKiB() const;

  const EmulatedScreen& screen() const { return screen_; }
  // Every byte the program wrote to the terminal, in order.
  const std::string& output() const { return output_; }
  // When the end of the program was noticed: within a millisecond or so of it.
  Clock::time_point endSeenAt() const { return endSeenAt_; }

  // The terminal's modes as they were set up before the program started, and now.
  const termios& modesBefore() const { return modesBefore_; }
  termios Modes() const;

 private:
  void Start(const SessionOptions& options);
  // The number of the system call the program waits in, then its arguments;
  // nothing while it runs.
  std::vector<long long> SystemCallWaitedIn(std::optional<pid_t> process = std::nullopt) const;
  // How many bytes the program has read so far, from any file.
  std::uint64_t BytesRead() const;
  // Waits up to timeout for output or the program's end, and takes what came.
  void Pump(Clock::duration timeout);
  void PumpUntil(Clock::time_point deadline);
  bool ReadOutput();
  void Reap();
  // A field of /proc/<pid>/status ("VmHWM", "ShdPnd"), as it reads there.
  std::string StatusField(const std::string& name) const;

  UniqueFd master_;
  UniqueFd slave_;  // kept open, so the modes stay readable and no output is lost at the end
  UniqueFd pidfd_;
  // As a shell's job: the shell, which tells the program's pid and, at its end, its wait status.
  UniqueFd shellReport_;
  EmulatedScreen screen_;
  std::string output_;
  termios modesBefore_{};
  pid_t pid_ = -1;
  pid_t child_ = -1;  // the process this one waits for: the program, or the shell it runs under
  std::optional<ExitStatus> status_;
  std::uint64_t readOnceTyped_ = 0;
  Clock::time_point lastOutputAt_;
  Clock::time_point endSeenAt_;
};

}  // namespace kocka::pty
