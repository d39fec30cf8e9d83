#pragma once
// The pty harness (tests/pty), whose names the end-to-end tests use as their own.

#include "pty/detached_run.hpp"
#include "pty/emulated_screen.hpp"
#include "pty/exit_status.hpp"
#include "pty/pty_session.hpp"
#include "pty/tty_modes.hpp"

namespace kocka::e2e {

using pty::CellView;
using pty::Clock;
using pty::DetachedResult;
using pty::EmulatedScreen;
using pty::ExitStatus;
using pty::GameBinary;
using pty::kAnsiBlack;
using pty::kAnsiBrightWhite;
using pty::kPalette;
using pty::Milliseconds;
using pty::ModeDifferences;
using pty::Position;
using pty::PtySession;
using pty::Rgb;
using pty::RunDetached;
using pty::SessionOptions;
using pty::WindowSize;

}  // namespace kocka::e2e
