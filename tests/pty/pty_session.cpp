#include "pty/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/flushed_fork.hpp"

namespace kocka::pty {

namespace {

// What the emulator sees of the output after the program ended must be all
// of it; the pty hands bytes over a little later than they were written.
constexpr Milliseconds kDrainQuiet{30};
// Without a pidfd the program's end is looked for this often.
constexpr Milliseconds kReapTick{1};
// A condition waited for is looked at again at least this often, though no
// output came: it may hang on what happens outside the terminal (a file the
// program or its tracer makes, the input queue of the terminal).
constexpr Milliseconds kConditionTick{5};

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

timespec ToTimespec(Clock::duration duration) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

void WriteAll(int fd, std::string_view bytes, const char* failure) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      Fail(failure);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The state letter of /proc/<pid>/stat: 'S' asleep in a call, 't' stopped
// by its tracer (at a call's entry, say), 'R' running; ' ' when unread. The
// command's name before it, in parentheses, may hold blanks.
char ProcessState(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(file, stat);
  const std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : ' ';
}

UniqueFd OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return UniqueFd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
#else
  static_cast<void>(pid);
  return UniqueFd();
#endif
}

// In the child between fork and exec: async-signal-safe calls only. Reports
// errno on the error pipe when something fails.
struct ChildPlan {
  const char* slaveName;
  int standardOutput;  // -1: the terminal
  bool closedStandardInput;
  const char* workingDirectory;  // nullptr: stay
  const ResourceLimit* limits;
  std::size_t limitCount;
  const char* program;
  sigset_t blocked;  // held when the program starts
  int errorPipe;
  int shellReport;  // -1: no shell; else where the shell tells the program's pid and end
};

[[noreturn]] void ChildFails(int error_pipe) {
  const int error = errno;
  [[maybe_unused]] const ssize_t written = write(error_pipe, &error, sizeof error);
  _exit(127);
}

void SetAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigaction(signal, &action, nullptr);
}

// The program itself, on the terminal tty.
[[noreturn]] void StartProgram(const ChildPlan& plan, int tty) {
  if (dup2(tty, STDIN_FILENO) < 0 ||
      dup2(plan.standardOutput >= 0 ? plan.standardOutput : tty, STDOUT_FILENO) < 0 ||
      dup2(tty, STDERR_FILENO) < 0) {
    ChildFails(plan.errorPipe);
  }
  if (tty > STDERR_FILENO) {
    close(tty);
  }
  if (plan.closedStandardInput) {
    close(STDIN_FILENO);
  }
  if (plan.workingDirectory != nullptr && chdir(plan.workingDirectory) != 0) {
    ChildFails(plan.errorPipe);
  }
  for (std::size_t i = 0; i < plan.limitCount; ++i) {
    const rlimit limit{plan.limits[i].value, plan.limits[i].value};
    if (setrlimit(plan.limits[i].resource, &limit) != 0) {
      ChildFails(plan.errorPipe);
    }
  }
  sigprocmask(SIG_SETMASK, &plan.blocked, nullptr);
  char* const argv[] = {const_cast<char*>(plan.program), nullptr};
  execv(plan.program, argv);
  ChildFails(plan.errorPipe);
}

// What a job-control shell does for a command: a process group of its own,
// in the foreground, then a wait for its end. This shell never takes the
// terminal back nor touches its modes, so that they stay the program's own
// to read while it is stopped.
[[noreturn]] void RunShell(const ChildPlan& plan, int tty) {
  const pid_t program = testing::FlushedFork();
  if (program < 0) {
    ChildFails(plan.errorPipe);
  }
  if (program == 0) {
    setpgid(0, 0);
    SetAction(SIGTTOU, SIG_IGN);  // a group in the background may take the foreground so
    tcsetpgrp(tty, getpid());
    SetAction(SIGTTOU, SIG_DFL);
    close(plan.shellReport);
    StartProgram(plan, tty);
  }
  setpgid(program, program);  // as the program does, whichever comes first
  close(plan.errorPipe);
  [[maybe_unused]] ssize_t written = write(plan.shellReport, &program, sizeof program);
  int wait_status = 0;
  while (waitpid(program, &wait_status, 0) < 0 && errno == EINTR) {
  }
  written = write(plan.shellReport, &wait_status, sizeof wait_status);
  _exit(0);
}

[[noreturn]] void RunChild(const ChildPlan& plan) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Every signal at its default, as a shell starts a command, whatever this
  // process does with them.
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP) {
      SetAction(signal, SIG_DFL);
    }
  }
  if (setsid() < 0) {
    ChildFails(plan.errorPipe);
  }
  const int tty = open(plan.slaveName, O_RDWR);  // the session's controlling terminal now
  if (tty < 0) {
    ChildFails(plan.errorPipe);
  }
  ioctl(tty, TIOCSCTTY, 0);
  if (plan.shellReport >= 0) {
    RunShell(plan, tty);
  }
  StartProgram(plan, tty);
}

// Reads exactly one value from fd; false at its end or on a failure.
template <typename Value>
bool ReadValue(int fd, Value& value) {
  ssize_t got = 0;
  do {
    got = read(fd, &value, sizeof value);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof value);
}

}  // namespace

const char* GameBinary() {
  return KOCKA_BINARY;
}

PtySession::PtySession(const SessionOptions& options)
    : screen_(options.columns, options.rows,
              [this](std::string_view reply) {
                [[maybe_unused]] const ssize_t written =
                    write(master_.get(), reply.data(), reply.size());
              }),
      lastOutputAt_(Clock::now()) {
  Start(options);
}

void PtySession::Start(const SessionOptions& options) {
  master_.Reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master_ || grantpt(master_.get()) != 0 || unlockpt(master_.get()) != 0) {
    Fail("cannot make a pseudo-terminal");
  }
  std::array<char, 128> slave_name{};
  if (ptsname_r(master_.get(), slave_name.data(), slave_name.size()) != 0) {
    Fail("cannot name the pseudo-terminal");
  }
  slave_.Reset(open(slave_name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave_) {
    Fail(std::string("cannot open ") + slave_name.data());
  }
  Resize(options.reportedSize.value_or(WindowSize{options.columns, options.rows}));
  if (options.startModes) {
    termios modes{};
    if (tcgetattr(slave_.get(), &modes) != 0) {
      Fail("cannot set up the pseudo-terminal");
    }
    options.startModes(modes);
    SetModes(modes);
  }
  if (tcgetattr(slave_.get(), &modesBefore_) != 0) {
    Fail("cannot set up the pseudo-terminal");
  }

  UniqueFd standard_output;
  if (!options.standardOutput.empty()) {
    const std::string file =
        (std::filesystem::path(options.workingDirectory) / options.standardOutput).string();
    standard_output.Reset(open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!standard_output) {
      Fail("cannot create " + file);
    }
  }
  std::array<int, 2> error_pipe{};
  if (pipe2(error_pipe.data(), O_CLOEXEC) != 0) {
    Fail("cannot make a pipe");
  }
  UniqueFd error_read(error_pipe[0]);
  UniqueFd error_write(error_pipe[1]);
  UniqueFd shell_write;
  if (options.asShellJob) {
    std::array<int, 2> shell_pipe{};
    if (pipe2(shell_pipe.data(), O_CLOEXEC) != 0) {
      Fail("cannot make a pipe");
    }
    shellReport_.Reset(shell_pipe[0]);
    shell_write.Reset(shell_pipe[1]);
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal : options.blockedSignals) {
    sigaddset(&blocked, signal);
  }
  const ChildPlan plan{
      slave_name.data(),
      standard_output.get(),
      options.closedStandardInput,
      options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str(),
      options.limits.data(),
      options.limits.size(),
      options.program.c_str(),
      blocked,
      error_write.get(),
      shell_write ? shell_write.get() : -1};

  child_ = testing::FlushedFork();
  if (child_ < 0) {
    Fail("cannot fork");
  }
  if (child_ == 0) {
    RunChild(plan);
  }
  pid_ = child_;
  error_write.Reset();
  shell_write.Reset();
  pidfd_ = OpenPidFd(child_);
  if (shellReport_ && !ReadValue(shellReport_.get(), pid_)) {
    pid_ = child_;  // the shell failed before it started the program: its error says why
  }
  int child_error = 0;
  if (ReadValue(error_read.get(), child_error)) {
    Reap();
    while (!status_) {
      std::this_thread::sleep_for(kReapTick);
      Reap();
    }
    errno = child_error;
    Fail("cannot start " + options.program);
  }
}

PtySession::~PtySession() {
  if (!status_ && child_ > 0) {
    kill(pid_, SIGKILL);
    kill(child_, SIGKILL);
    int wait_status = 0;
    while (waitpid(child_, &wait_status, 0) < 0 && errno == EINTR) {
    }
  }
}

void PtySession::Type(std::string_view bytes) {
  // Every byte typed so far is read once the program has read this many.
  readOnceTyped_ = std::max(readOnceTyped_, BytesRead()) + bytes.size();
  WriteAll(master_.get(), bytes, "cannot type into the terminal");
}

std::uint64_t PtySession::BytesRead() const {
  std::ifstream file("/proc/" + std::to_string(pid_) + "/io");
  std::string field;
  std::uint64_t count = 0;
  while (file >> field >> count) {
    if (field == "rchar:") {
      return count;
    }
  }
  return 0;
}

void PtySession::TypeInParts(const std::vector<std::string>& parts, Milliseconds gap) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      PumpUntil(Clock::now() + gap);
    }
    Type(parts[i]);
  }
}

bool PtySession::ReadOutput() {
  std::array<char, 4096> bytes{};
  const ssize_t got = read(master_.get(), bytes.data(), bytes.size());
  if (got <= 0) {
    return false;
  }
  const std::string_view chunk(bytes.data(), static_cast<std::size_t>(got));
  output_ += chunk;
  screen_.Feed(chunk);
  lastOutputAt_ = Clock::now();
  return true;
}

void PtySession::Reap() {
  if (status_) {
    return;
  }
  int wait_status = 0;
  const pid_t reaped = waitpid(child_, &wait_status, WNOHANG);
  if (reaped != child_) {
    return;
  }
  endSeenAt_ = Clock::now();
  if (shellReport_) {
    int program_status = 0;
    if (ReadValue(shellReport_.get(), program_status)) {
      wait_status = program_status;
    }
  }
  status_ = ExitStatus::FromWait(wait_status);
  // Take the rest of what it wrote.
  pollfd wait{master_.get(), POLLIN, 0};
  while (poll(&wait, 1, static_cast<int>(kDrainQuiet.count())) > 0 && ReadOutput()) {
  }
}

void PtySession::Pump(Clock::duration timeout) {
  if (status_) {
    return;
  }
  if (!pidfd_ && timeout > kReapTick) {
    timeout = kReapTick;
  }
  std::array<pollfd, 2> waits{{{master_.get(), POLLIN, 0}, {pidfd_.get(), POLLIN, 0}}};
  const timespec limit = ToTimespec(std::max(timeout, Clock::duration::zero()));
  const int ready = ppoll(waits.data(), pidfd_ ? 2 : 1, &limit, nullptr);
  if (ready > 0 && (waits[0].revents & POLLIN) != 0) {
    ReadOutput();
  }
  Reap();
}

void PtySession::PumpUntil(Clock::time_point deadline) {
  while (!status_ && Clock::now() < deadline) {
    Pump(deadline - Clock::now());
  }
  std::this_thread::sleep_until(deadline);
}

bool PtySession::WaitUntil(const std::function<bool()>& condition, Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!condition()) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline || status_) {
      return condition();
    }
    Pump(std::min<Clock::duration>(deadline - now, kConditionTick));
  }
  return true;
}

bool PtySession::WaitForText(int column, int row, std::string_view text, Milliseconds timeout) {
  return WaitUntil([&] { return screen_.Text(column, row, static_cast<int>(text.size())) == text; },
                   timeout);
}

bool PtySession::WaitQuiet(Milliseconds quiet, Milliseconds timeout) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + timeout;
  while (true) {
    const Clock::time_point now = Clock::now();
    const Clock::time_point quiet_from = std::max(start, lastOutputAt_);
    if (now - quiet_from >= quiet || status_) {
      return true;
    }
    if (now >= deadline) {
      return false;
    }
    Pump(std::min(quiet_from + quiet, deadline) - now);
  }
}

std::optional<ExitStatus> PtySession::WaitForExitUnread(Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!status_) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      break;
    }
    if (pidfd_) {
      pollfd end{pidfd_.get(), POLLIN, 0};
      const timespec limit = ToTimespec(deadline - now);
      ppoll(&end, 1, &limit, nullptr);
    } else {
      std::this_thread::sleep_for(kReapTick);
    }
    Reap();
  }
  return status_;
}

std::optional<ExitStatus> PtySession::WaitForExit(Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!status_) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      break;
    }
    Pump(deadline - now);
  }
  return status_;
}

bool PtySession::Running() {
  Pump(Clock::duration::zero());
  return !status_;
}

void PtySession::Signal(int signal) const {
  if (!status_) {
    kill(pid_, signal);
  }
}

bool PtySession::WaitStopped(Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!status_) {
    // The program may be no child of this process (under a shell): its state
    // is read where every process's stands, the field after its name.
    std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string stat = contents.str();
    const std::size_t name_end = stat.rfind(')');
    if (name_end != std::string::npos && stat.compare(name_end + 1, 3, " T ") == 0) {
      return true;
    }
    if (Clock::now() >= deadline) {
      return false;
    }
    Pump(kReapTick);
  }
  return false;
}

void PtySession::Resize(WindowSize size) const {
  winsize window{};
  window.ws_col = static_cast<unsigned short>(size.columns);
  window.ws_row = static_cast<unsigned short>(size.rows);
  if (ioctl(master_.get(), TIOCSWINSZ, &window) != 0) {
    Fail("cannot set the window size");
  }
}

void PtySession::WriteAsAnotherProgram(std::string_view bytes) const {
  WriteAll(slave_.get(), bytes, "cannot write to the terminal");
}

void PtySession::SetModes(const termios& modes) const {
  if (tcsetattr(slave_.get(), TCSANOW, &modes) != 0) {
    Fail("cannot set the terminal's modes");
  }
}

void PtySession::FillUnreadOutput(std::string_view filler) const {
  const int flags = fcntl(slave_.get(), F_GETFL);
  if (flags < 0 || fcntl(slave_.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    Fail("cannot make the terminal's writes non-blocking");
  }
  // The kernel moves what was written on towards the reader a little later,
  // which makes room again: the output is full once a round finds none.
  std::size_t round = 0;
  int error = 0;
  do {
    if (round > 0) {
      std::this_thread::sleep_for(kReapTick);
    }
    round = 0;
    ssize_t written = 0;
    while ((written = write(slave_.get(), filler.data(), filler.size())) > 0 ||
           (written < 0 && errno == EINTR)) {
      round += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
    error = errno;
  } while (round > 0 && error == EAGAIN);
  fcntl(slave_.get(), F_SETFL, flags);
  if (error != EAGAIN) {
    errno = error;
    Fail("cannot fill the terminal's output");
  }
}

void PtySession::StopOutputFlow() const {
  if (tcflow(slave_.get(), TCOOFF) != 0) {
    Fail("cannot stop the terminal's output");
  }
}

void PtySession::StartOutputFlow() const {
  if (tcflow(slave_.get(), TCOON) != 0) {
    Fail("cannot start the terminal's output again");
  }
}

std::vector<long long> PtySession::SystemCallWaitedIn(std::optional<pid_t> process) const {
  // /proc/<pid>/syscall holds the number of the system call the process is
  // in, whether it sleeps there or its tracer stopped it at the call's entry,
  // then its arguments in hexadecimal ("running" while it runs).
  std::ifstream file("/proc/" + std::to_string(process.value_or(pid_)) + "/syscall");
  std::vector<long long> call(1);
  if (!(file >> call[0])) {
    return {};
  }
  std::string argument;
  while (file >> argument) {
    call.push_back(static_cast<long long>(std::stoull(argument, nullptr, 16)));
  }
  return call;
}

bool PtySession::WaitBlockedInWrite(Milliseconds timeout, std::optional<pid_t> process) const {
  // Asleep in a write, the process waits for room that only a read makes.
  const pid_t waiting = process.value_or(pid_);
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!status_) {
    const std::vector<long long> call = SystemCallWaitedIn(waiting);
    if (!call.empty() && call[0] == SYS_write && ProcessState(waiting) == 'S') {
      return true;
    }
    if (Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kReapTick);
  }
  return false;
}

bool PtySession::WaitForKeyWait(Milliseconds timeout) {
  // A wait for keys without end: poll with the timeout -1, or ppoll without
  // a time, as the C library or an emulator makes poll of it. The short wait
  // for the rest of a sequence has an end.
  const auto waits_for_keys = [&] {
    // The terminal's own count of what waits misses what it has not yet
    // taken in: the program's count of what it has read tells.
    if (BytesRead() < readOnceTyped_ || InputQueued() != 0) {
      return false;
    }
    const std::vector<long long> call = SystemCallWaitedIn();
    if (call.size() < 4) {
      return false;
    }
#ifdef SYS_poll
    if (call[0] == SYS_poll) {
      return static_cast<int>(call[3]) == -1;
    }
#endif
    return call[0] == SYS_ppoll && call[3] == 0;
  };
  const bool waiting = WaitUntil(waits_for_keys, timeout);
  // Whatever it wrote before the wait began is on the screen.
  pollfd wait{master_.get(), POLLIN, 0};
  while (!status_ && poll(&wait, 1, 0) > 0 && ReadOutput()) {
  }
  return waiting;
}

Milliseconds PtySession::CpuTime() const {
  std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
  std::stringstream contents;
  contents << file.rdbuf();
  // Fields 14 and 15, counted from the pid, are the user and system time;
  // the second field, the command's name in parentheses, may hold blanks.
  const std::string stat = contents.str();
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) {
    Fail("cannot read the program's processor time");
  }
  std::istringstream fields(stat.substr(name_end + 1));
  std::string skipped;
  for (int field = 3; field < 14; ++field) {
    fields >> skipped;
  }
  long long user = 0;
  long long system = 0;
  if (!(fields >> user >> system)) {
    Fail("cannot read the program's processor time");
  }
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  return Milliseconds((user + system) * 1000 / ticks_per_second);
}

std::string PtySession::StatusField(const std::string& name) const {
  std::ifstream file("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(file, line)) {
    if (line.starts_with(name + ":")) {
      const std::size_t value = line.find_first_not_of(" \t", name.size() + 1);
      return value == std::string::npos ? std::string() : line.substr(value);
    }
  }
  Fail("cannot read " + name + " of the program");
}

long PtySession::PeakMemoryKiB() const {
  return std::stol(StatusField("VmHWM"));  // "2820 kB"
}

std::size_t PtySession::InputQueued() const {
  int queued = 0;
  if (ioctl(slave_.get(), FIONREAD, &queued) != 0) {
    Fail("cannot count the terminal's input");
  }
  return static_cast<std::size_t>(queued);
}

bool PtySession::SignalPending(int signal) const {
  // Each a mask in hexadecimal, signal n its bit n - 1: those sent to the
  // process as a whole, and to its thread.
  const auto bit = static_cast<unsigned>(signal - 1);
  for (const char* field : {"ShdPnd", "SigPnd"}) {
    const std::string mask = StatusField(field);
    const std::size_t digit = bit / 4;
    if (digit < mask.size()) {
      const char hex = mask[mask.size() - 1 - digit];
      const int value = std::stoi(std::string(1, hex), nullptr, 16);
      if ((value & (1 << (bit % 4))) != 0) {
        return true;
      }
    }
  }
  return false;
}

termios PtySession::Modes() const {
  termios modes{};
  if (tcgetattr(slave_.get(), &modes) != 0) {
    Fail("cannot read the terminal's modes");
  }
  return modes;
}

}  // namespace kocka::pty
