#include "term/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "program_exit.hpp"
#include "signal_table.hpp"

namespace kocka {

namespace {

constexpr char kResetColours[] = "\x1b[0m";

// Each signal by its number: NSIG is one past the highest, SIGRTMAX included.
constexpr std::size_t kSignalSlots = NSIG;

// What the signal handlers need. Handlers can reach nothing but static
// storage, so this is the program's one piece of it: the Terminal that opened
// the tty fills it in and empties it again when it restores the terminal.
struct SignalContext {
  int fd = -1;
  int wakeRead = -1;   // a handler writes a byte here, so that no signal is missed
  int wakeWrite = -1;  // between the check of a flag and the wait for a key
  termios saved{};
  termios raw{};
  volatile std::sig_atomic_t breakPressed = 0;
  volatile std::sig_atomic_t resized = 0;
  volatile std::sig_atomic_t resumed = 0;
  // Set once the last restore of the terminal has begun: from then on no
  // handler puts the terminal into raw mode again nor asks for a repaint.
  volatile std::sig_atomic_t gameEnding = 0;
  // Held while a handler that ends the program runs, so that the first
  // signal decides how it ends: every signal handled, but the crashes.
  sigset_t ending{};
  // What each signal did before the Terminal took it over, by its number,
  // and whether the Terminal took it.
  std::array<struct sigaction, kSignalSlots> replaced{};
  std::array<bool, kSignalSlots> taken{};
};
SignalContext signal_context;

// Only async-signal-safe calls from here to the handlers' end.

// Writes what fits now; a terminal that does not read loses the rest.
void WriteWithoutWaiting(int fd, const char* bytes, std::size_t size) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    return;
  }
  [[maybe_unused]] const ssize_t written = write(fd, bytes, size);
  fcntl(fd, F_SETFL, flags);
}

// The modes and the colours back without waiting for the terminal: nothing
// drained, nothing written that would wait, so that a terminal that stopped
// reading cannot hold the program.
void RestoreTtyAtOnce() {
  if (signal_context.fd >= 0) {
    const int saved_errno = errno;
    tcsetattr(signal_context.fd, TCSANOW, &signal_context.saved);
    WriteWithoutWaiting(signal_context.fd, kResetColours, sizeof kResetColours - 1);
    errno = saved_errno;
  }
}

void EnterRawMode(int when) {
  if (signal_context.fd >= 0) {
    tcsetattr(signal_context.fd, when, &signal_context.raw);
  }
}

void WakeKeyWait() {
  if (signal_context.wakeWrite >= 0) {
    const int saved_errno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(signal_context.wakeWrite, &byte, 1);
    errno = saved_errno;
  }
}

// Raw mode again, and the next key wait repaints in full: after SIGCONT, and
// back from an action that let the program go on after the terminal was
// restored.
void GoOn() {
  if (signal_context.gameEnding != 0) {
    return;
  }
  const int saved_errno = errno;
  EnterRawMode(TCSANOW);
  signal_context.resumed = 1;
  WakeKeyWait();
  errno = saved_errno;
}

void OnBreak(int /*signal*/) {
  signal_context.breakPressed = 1;
  WakeKeyWait();
}

void OnWindowChange(int /*signal*/) {
  signal_context.resized = 1;
  WakeKeyWait();
}

void OnContinue(int /*signal*/) {
  GoOn();
}

void OnStop(int signal_number);
void OnTerminate(int signal_number);
void OnEnd(int signal_number);
void OnCrash(int signal_number, siginfo_t* info, void* context);

// The handler, the flags and the signals held while it runs, for each
// action. No SA_RESTART: a signal wakes the key wait. A handler that ends
// the program holds the other ending signals, so that the first one decides.
// A crash handler runs once (a crash inside it ends the program by default)
// and lets the signal through to the action it puts back.
//
// Whether the last restore puts the replaced action back: not where the
// handler does what that action would once the terminal is restored (it
// hands the signal on to it, or does nothing more), nor for the break keys,
// held to the end, nor for the signals ignored to the end; only where the
// handler would still act in a way of its own.
struct ActionHandler {
  void (*handler)(int);
  void (*crashHandler)(int, siginfo_t*, void*);
  int flags;
  bool holdsEnding;
  bool putBackAtTheEnd;
};

ActionHandler HandlerFor(SignalAction action) {
  switch (action) {
    case SignalAction::Break:
      return {OnBreak, nullptr, 0, false, false};
    case SignalAction::WindowChange:
      return {OnWindowChange, nullptr, 0, false, true};
    case SignalAction::Continue:
      return {OnContinue, nullptr, 0, false, true};
    case SignalAction::Stop:
      return {OnStop, nullptr, 0, false, true};
    case SignalAction::Terminate:
      return {OnTerminate, nullptr, 0, true, true};
    case SignalAction::End:
      return {OnEnd, nullptr, 0, true, false};
    case SignalAction::Crash:
      return {nullptr, OnCrash, static_cast<int>(SA_SIGINFO | SA_NODEFER | SA_RESETHAND), true,
              false};
    case SignalAction::Ignore:
      return {SIG_IGN, nullptr, 0, false, false};
  }
  return {SIG_DFL, nullptr, 0, false, true};
}

// Every handler is set with this, in one call that also gives the action it
// replaces when replaced is not null; sigaction is async-signal-safe, so the
// handlers use it too.
bool SetAction(int signal_number, SignalAction action, struct sigaction* replaced = nullptr) {
  const ActionHandler chosen = HandlerFor(action);
  struct sigaction set {};
  if (chosen.crashHandler != nullptr) {
    set.sa_sigaction = chosen.crashHandler;
  } else {
    set.sa_handler = chosen.handler;
  }
  if (chosen.holdsEnding) {
    set.sa_mask = signal_context.ending;
  } else {
    sigemptyset(&set.sa_mask);
  }
  set.sa_flags = chosen.flags;
  return sigaction(signal_number, &set, replaced) == 0;
}

void SetDefault(int signal_number) {
  struct sigaction set {};
  set.sa_handler = SIG_DFL;
  sigemptyset(&set.sa_mask);
  sigaction(signal_number, &set, nullptr);
}

// The action the Terminal replaced, or the default when it took none.
void PutBackReplaced(int signal_number) {
  const auto slot = static_cast<std::size_t>(signal_number);
  if (slot < kSignalSlots && signal_context.taken[slot]) {
    sigaction(signal_number, &signal_context.replaced[slot], nullptr);
  } else {
    SetDefault(signal_number);
  }
}

void Unblock(int signal_number) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void OnStop(int signal_number) {
  const int saved_errno = errno;
  RestoreTtyAtOnce();
  SetDefault(signal_number);
  Unblock(signal_number);
  raise(signal_number);
  // Here again after SIGCONT.
  SetAction(signal_number, SignalAction::Stop);
  GoOn();
  errno = saved_errno;
}

void OnTerminate(int signal_number) {
  RestoreTtyAtOnce();
  _exit(128 + signal_number);
}

// The terminal is put back, then the signal, held while this handler runs,
// is sent again and let through to the action this handler replaced: the
// default, which ends the program by it.
void OnEnd(int signal_number) {
  const int saved_errno = errno;
  RestoreTtyAtOnce();
  PutBackReplaced(signal_number);
  raise(signal_number);
  Unblock(signal_number);
  // Here only when that action lets the program go on.
  SetAction(signal_number, SignalAction::End);
  GoOn();
  errno = saved_errno;
}

// The terminal is put back, then the signal goes to the action this handler
// replaced (the default, which ends the program with the signal, or a
// sanitizer's or debugger's, which reports it first). A fault the processor
// raised happens again as this handler returns and reaches that action with
// its own details; a signal sent by a process is sent again. Should the
// action let the program go on, the game goes on in raw mode.
void OnCrash(int signal_number, siginfo_t* info, void* /*context*/) {
  const int saved_errno = errno;
  RestoreTtyAtOnce();
  PutBackReplaced(signal_number);
  if (info == nullptr || info->si_code <= 0) {
    raise(signal_number);
    SetAction(signal_number, SignalAction::Crash);
    GoOn();
  }
  errno = saved_errno;
}

// Calls visit(signal, action) for every signal the Terminal handles: the
// rows of the table, then the real-time signals.
template <typename Visit>
void ForEachHandled(Visit visit) {
  for (const SignalRow& row : kSignalTable) {
    visit(row.signal, row.action);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    visit(signal_number, kRealTimeSignalAction);
  }
}

bool Ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// One call a signal: each handler is set as the action it replaces is read.
// A signal the game was started with ignored, and that would not have ended
// it, gets that action back at once; should it come in between, its handler
// hands it on to that action, which ignores it, and the game goes on. The
// signals the game handles are then let through, whatever the program that
// started it held back: a save holds some of them for itself.
void InstallHandlers() {
  sigemptyset(&signal_context.ending);
  ForEachHandled([](int signal_number, SignalAction action) {
    if (action != SignalAction::Crash) {
      sigaddset(&signal_context.ending, signal_number);
    }
  });
  sigset_t handled;
  sigemptyset(&handled);
  ForEachHandled([&handled](int signal_number, SignalAction action) {
    const auto slot = static_cast<std::size_t>(signal_number);
    // A handler left in place by a terminal opened before in this process
    // replaced the action that is still to be put back.
    const bool first = !signal_context.taken[slot];
    struct sigaction earlier {};
    struct sigaction& replaced = first ? signal_context.replaced[slot] : earlier;
    signal_context.taken[slot] = true;
    if (!SetAction(signal_number, action, &replaced)) {
      signal_context.taken[slot] = !first;
      return;
    }
    if (first && action == SignalAction::End && Ignored(replaced)) {
      sigaction(signal_number, &replaced, nullptr);
      signal_context.taken[slot] = false;
      return;
    }
    if (action != SignalAction::Ignore) {
      sigaddset(&handled, signal_number);
    }
  });
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

// Held from the last restore of the terminal to the end of the process: the
// signals the terminal's keys raise again once its modes are back (Ctrl-C,
// Ctrl-\), so that a key typed while the game ends cannot change its status.
void HoldBreakKeysToTheEnd() {
  sigset_t keys;
  sigemptyset(&keys);
  for (const SignalRow& row : kSignalTable) {
    if (row.action == SignalAction::Break) {
      sigaddset(&keys, row.signal);
    }
  }
  sigprocmask(SIG_BLOCK, &keys, nullptr);
}

// The actions the Terminal replaced come back where its handler would still
// act otherwise (HandlerFor says which). The rest stay: the signals ignored
// to the end, so that the report written after the terminal is restored
// still fails rather than ends the program, the break keys, held to the end,
// and the handlers that hand a signal on to the action they replaced.
void RemoveHandlers() {
  ForEachHandled([](int signal_number, SignalAction action) {
    const auto slot = static_cast<std::size_t>(signal_number);
    if (signal_context.taken[slot] && HandlerFor(action).putBackAtTheEnd) {
      sigaction(signal_number, &signal_context.replaced[slot], nullptr);
      signal_context.taken[slot] = false;
    }
  });
}

// Sets the tty's modes, again when a signal cuts the wait for the terminal
// short: a change that waits for the output to drain is not made then.
void SetModes(int fd, int when, const termios& modes) {
  while (tcsetattr(fd, when, &modes) != 0 && errno == EINTR) {
  }
}

termios RawMode(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;  // Ctrl-\ still raises SIGQUIT
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VINTR] = _POSIX_VDISABLE;  // Ctrl-C arrives as character 3
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl-Z arrives as character 26
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void DrainWakeUps() {
  std::array<char, 64> bytes{};
  while (read(signal_context.wakeRead, bytes.data(), bytes.size()) > 0) {
  }
}

bool FitsTheScreens(int columns, int rows) {
  return columns >= Terminal::kDefaultColumns && rows >= Terminal::kDefaultRows;
}

bool WindowSize(int fd, int& columns, int& rows) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return false;
  }
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

}  // namespace

void RestoreTerminalAtOnce() {
  RestoreTtyAtOnce();
}

std::unique_ptr<Terminal> Terminal::Open(std::string& error) {
  const auto no_terminal = [&error] {
    error = std::string("no terminal to play on (/dev/tty: ") + std::strerror(errno) + ")";
  };
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    no_terminal();
    return nullptr;
  }
  termios saved{};
  // Fails with ENOTTY for anything but a terminal.
  if (tcgetattr(fd, &saved) != 0) {
    no_terminal();
    close(fd);
    return nullptr;
  }
  int columns = kDefaultColumns;
  int rows = kDefaultRows;
  WindowSize(fd, columns, rows);
  return std::make_unique<Terminal>(OpenToken{}, fd, saved, columns, rows);
}

Terminal::Terminal(OpenToken /*opened*/, int fd, const termios& saved, int columns, int rows)
    : fd_(fd), columns_(columns), rows_(rows), startSizeSettled_(FitsTheScreens(columns, rows)) {
  signal_context.saved = saved;
  signal_context.raw = RawMode(saved);
  signal_context.breakPressed = 0;
  signal_context.resized = 0;
  signal_context.resumed = 0;
  signal_context.gameEnding = 0;
  signal_context.fd = fd;
  std::array<int, 2> wake{-1, -1};
  if (pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) == 0) {
    signal_context.wakeRead = wake[0];
    signal_context.wakeWrite = wake[1];
  }
  InstallHandlers();
  SetModes(fd, TCSADRAIN, signal_context.raw);
  renderer_.SetWindow(columns, rows);
}

Terminal::~Terminal() {
  Restore();
  close(fd_);
}

void Terminal::Restore() {
  if (restored_) {
    return;
  }
  restored_ = true;
  // First, so that no SIGCONT from here on puts the modes back to raw.
  signal_context.gameEnding = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  HoldBreakKeysToTheEnd();
  // The last frame reaches the terminal before its modes and colours come
  // back; a signal that ends the program meanwhile restores them at once.
  SetModes(fd_, TCSADRAIN, signal_context.saved);
  WriteAll(kResetColours);
  signal_context.fd = -1;
  RemoveHandlers();
  for (int* end : {&signal_context.wakeRead, &signal_context.wakeWrite}) {
    if (*end >= 0) {
      close(*end);
      *end = -1;
    }
  }
}

void Terminal::WriteAll(std::string_view bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd_, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;  // the terminal is gone; a hangup ends the program soon
    }
    done += static_cast<std::size_t>(written);
  }
}

void Terminal::Show(const Screen& screen) {
  output_.clear();
  renderer_.Render(screen, output_);
  WriteAll(output_);
}

void Terminal::FollowWindowSize() {
  int columns = 0;
  int rows = 0;
  if (WindowSize(fd_, columns, rows)) {
    renderer_.SetWindow(columns, rows);
  }
}

// Looked at on every wake before the first key, the first included, so that
// a change before the handlers were installed counts too.
void Terminal::FollowStartSize() {
  int columns = 0;
  int rows = 0;
  if (!WindowSize(fd_, columns, rows) || (columns == columns_ && rows == rows_)) {
    return;
  }
  columns_ = columns;
  rows_ = rows;
  startSizeSettled_ = FitsTheScreens(columns, rows);
  signal_context.resized = 0;
  signal_context.resumed = 0;  // the next frame is painted in full anyway
  renderer_.SetWindow(columns, rows);
  throw StartSizeChanged{};
}

void Terminal::Repaint() {
  if (signal_context.resized != 0) {
    signal_context.resized = 0;
    FollowWindowSize();
  }
  signal_context.resumed = 0;
  output_.clear();
  renderer_.Repaint(output_);
  WriteAll(output_);
}

bool Terminal::RepaintAsked() const {
  return signal_context.resized != 0 || signal_context.resumed != 0;
}

bool Terminal::BreakPending() const {
  return signal_context.breakPressed != 0;
}

namespace {

using Clock = std::chrono::steady_clock;

// The milliseconds poll waits until deadline, rounded up, so that it never
// wakes before it: 0 once it has passed.
int MillisecondsUntil(Clock::time_point deadline, Clock::time_point now) {
  if (deadline <= now) {
    return 0;
  }
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
}

// The shorter of a poll timeout (-1: none) and the milliseconds until deadline.
int Sooner(int timeout, Clock::time_point deadline, Clock::time_point now) {
  const int until = MillisecondsUntil(deadline, now);
  return timeout < 0 ? until : std::min(timeout, until);
}

}  // namespace

// The decoder waits for the rest of a sequence kEscapeWaitMs from when its
// last byte came: a signal that wakes the wait meanwhile leaves the deadline
// where it stands. A repaint that signals ask for comes at once, and a
// further one in the same key wait no sooner than kRepaintSpacingMs after it,
// so that a stream of SIGCONT or SIGWINCH costs a repaint now and then, not
// one a signal; keys are read in between.
std::optional<unsigned char> Terminal::ReadKey() {
  std::optional<Clock::time_point> repainted;
  while (keys_.empty()) {
    if (BreakPending()) {
      return std::nullopt;
    }
    if (!startSizeSettled_) {
      FollowStartSize();
    }
    Clock::time_point now = Clock::now();
    int timeout = -1;
    bool repaint_deferred = false;
    if (RepaintAsked()) {
      const Clock::time_point next =
          repainted ? *repainted + std::chrono::milliseconds(kRepaintSpacingMs) : now;
      if (next <= now) {
        Repaint();
        repainted = now;
      } else {
        repaint_deferred = true;
        timeout = MillisecondsUntil(next, now);
      }
    }
    if (decoder_.Pending()) {
      timeout = Sooner(timeout, escapeDeadline_, now);
    }
    std::array<pollfd, 2> wait{{{fd_, POLLIN, 0}, {signal_context.wakeRead, POLLIN, 0}}};
    const int ready = poll(wait.data(), wait.size(), timeout);
    if (ready < 0 && errno != EINTR) {
      throw ProgramExit{1, {}};
    }
    now = Clock::now();
    if (decoder_.Pending() && now >= escapeDeadline_ && ready <= 0) {
      decoder_.Timeout(keys_);
      escapeDeadline_ = now + std::chrono::milliseconds(kEscapeWaitMs);
      continue;
    }
    if (ready <= 0) {
      continue;
    }
    // A signal that came is looked at first, before a key typed after it:
    // poll gives a key that is there as its reason to return even when a
    // signal came first, whose handler has run by now all the same.
    const bool signal_came = BreakPending() || (RepaintAsked() && !repaint_deferred);
    if ((wait[1].revents & POLLIN) != 0 || signal_came) {
      DrainWakeUps();
      if (decoder_.Pending() && now >= escapeDeadline_) {
        decoder_.Timeout(keys_);
        escapeDeadline_ = now + std::chrono::milliseconds(kEscapeWaitMs);
      }
      continue;
    }
    std::array<unsigned char, 256> bytes{};
    const ssize_t got = read(fd_, bytes.data(), bytes.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    if (got <= 0) {
      throw ProgramExit{128 + SIGHUP, {}};  // the terminal went away
    }
    decoder_.Feed(std::span(bytes.data(), static_cast<std::size_t>(got)), keys_);
    escapeDeadline_ = Clock::now() + std::chrono::milliseconds(kEscapeWaitMs);
  }
  const unsigned char key = keys_.front();
  keys_.pop_front();
  startSizeSettled_ = true;
  return key;
}

}  // namespace kocka
