#include "term/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "program_exit.hpp"
#include "signal_table.hpp"

namespace kocka {

namespace {

constexpr char kResetColours[] = "\x1b[0m";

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
  // What each signal of the table did before the Terminal took it over.
  std::array<struct sigaction, kSignalTable.size()> replaced{};
};
SignalContext signal_context;

// Only async-signal-safe calls from here to the handlers' end.
void RestoreTty() {
  if (signal_context.fd >= 0) {
    tcsetattr(signal_context.fd, TCSADRAIN, &signal_context.saved);
    [[maybe_unused]] const ssize_t written =
        write(signal_context.fd, kResetColours, sizeof kResetColours - 1);
  }
}

void EnterRawMode() {
  if (signal_context.fd >= 0) {
    tcsetattr(signal_context.fd, TCSADRAIN, &signal_context.raw);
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

void OnBreak(int /*signal*/) {
  signal_context.breakPressed = 1;
  WakeKeyWait();
}

void OnWindowChange(int /*signal*/) {
  signal_context.resized = 1;
  WakeKeyWait();
}

void OnContinue(int /*signal*/) {
  EnterRawMode();
  signal_context.resumed = 1;
  WakeKeyWait();
}

void OnStop(int signal_number);
void OnTerminate(int signal_number);
void OnCrash(int signal_number, siginfo_t* info, void* context);

// The handler and the flags for each action. No SA_RESTART: a signal wakes
// the key wait. A crash handler runs once (a crash inside it ends the program
// by default) and lets the signal through to the action it puts back.
struct ActionHandler {
  void (*handler)(int);
  void (*crashHandler)(int, siginfo_t*, void*);
  int flags;
};

ActionHandler HandlerFor(SignalAction action) {
  switch (action) {
    case SignalAction::kBreak:
      return {OnBreak, nullptr, 0};
    case SignalAction::kWindowChange:
      return {OnWindowChange, nullptr, 0};
    case SignalAction::kContinue:
      return {OnContinue, nullptr, 0};
    case SignalAction::kStop:
      return {OnStop, nullptr, 0};
    case SignalAction::kTerminate:
      return {OnTerminate, nullptr, 0};
    case SignalAction::kCrash:
      return {nullptr, OnCrash, static_cast<int>(SA_SIGINFO | SA_NODEFER | SA_RESETHAND)};
  }
  return {SIG_DFL, nullptr, 0};
}

// Every handler is set with this; sigaction is async-signal-safe, so the
// handlers use it too.
void SetAction(int signal_number, SignalAction action, struct sigaction* replaced = nullptr) {
  const ActionHandler chosen = HandlerFor(action);
  struct sigaction set {};
  if (chosen.crashHandler != nullptr) {
    set.sa_sigaction = chosen.crashHandler;
  } else {
    set.sa_handler = chosen.handler;
  }
  sigemptyset(&set.sa_mask);
  set.sa_flags = chosen.flags;
  sigaction(signal_number, &set, replaced);
}

void SetDefault(int signal_number) {
  struct sigaction set {};
  set.sa_handler = SIG_DFL;
  sigemptyset(&set.sa_mask);
  sigaction(signal_number, &set, nullptr);
}

std::size_t RowOf(int signal_number) {
  std::size_t row = 0;
  while (row < kSignalTable.size() && kSignalTable[row].signal != signal_number) {
    ++row;
  }
  return row;
}

void OnStop(int signal_number) {
  const int saved_errno = errno;
  RestoreTty();
  SetDefault(signal_number);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(signal_number);
  // Here again after SIGCONT.
  SetAction(signal_number, SignalAction::kStop);
  EnterRawMode();
  signal_context.resumed = 1;
  WakeKeyWait();
  errno = saved_errno;
}

void OnTerminate(int signal_number) {
  RestoreTty();
  _exit(128 + signal_number);
}

// The terminal is put back, then the signal goes to the action this handler
// replaced (the default, which ends the program with the signal, or a
// sanitizer's or debugger's, which reports it first). A fault the processor
// raised happens again as this handler returns and reaches that action with
// its own details; a signal sent by a process is sent again. Should the
// action let the program go on, the game goes on in raw mode.
void OnCrash(int signal_number, siginfo_t* info, void* /*context*/) {
  const int saved_errno = errno;
  RestoreTty();
  const std::size_t row = RowOf(signal_number);
  if (row < kSignalTable.size()) {
    sigaction(signal_number, &signal_context.replaced[row], nullptr);
  } else {
    SetDefault(signal_number);
  }
  if (info == nullptr || info->si_code <= 0) {
    raise(signal_number);
    SetAction(signal_number, SignalAction::kCrash);
    EnterRawMode();
  }
  errno = saved_errno;
}

void InstallHandlers() {
  for (std::size_t row = 0; row < kSignalTable.size(); ++row) {
    SetAction(kSignalTable[row].signal, kSignalTable[row].action, &signal_context.replaced[row]);
  }
}

void RemoveHandlers() {
  for (std::size_t row = 0; row < kSignalTable.size(); ++row) {
    sigaction(kSignalTable[row].signal, &signal_context.replaced[row], nullptr);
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
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) {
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
  signal_context.fd = fd;
  std::array<int, 2> wake{-1, -1};
  if (pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) == 0) {
    signal_context.wakeRead = wake[0];
    signal_context.wakeWrite = wake[1];
  }
  InstallHandlers();
  EnterRawMode();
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
  RestoreTty();
  signal_context.fd = -1;
  RemoveHandlers();
  for (int* end : {&signal_context.wakeRead, &signal_context.wakeWrite}) {
    if (*end >= 0) {
      close(*end);
      *end = -1;
    }
  }
}

void Terminal::WriteAll(const std::string& bytes) const {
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

bool Terminal::BreakPending() const {
  return signal_context.breakPressed != 0;
}

std::optional<unsigned char> Terminal::ReadKey() {
  while (keys_.empty()) {
    if (BreakPending()) {
      return std::nullopt;
    }
    if (!startSizeSettled_) {
      FollowStartSize();
    }
    if (signal_context.resized != 0 || signal_context.resumed != 0) {
      Repaint();
    }
    std::array<pollfd, 2> wait{{{fd_, POLLIN, 0}, {signal_context.wakeRead, POLLIN, 0}}};
    const int ready = poll(wait.data(), wait.size(), decoder_.Pending() ? kEscapeWaitMs : -1);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw ProgramExit{1, {}};
    }
    if (ready == 0) {
      decoder_.Timeout(keys_);
      continue;
    }
    if ((wait[1].revents & POLLIN) != 0) {
      DrainWakeUps();
      continue;  // a signal came: look at its flag first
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
  }
  const unsigned char key = keys_.front();
  keys_.pop_front();
  startSizeSettled_ = true;
  return key;
}

}  // namespace kocka
