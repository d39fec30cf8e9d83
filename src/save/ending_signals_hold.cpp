#include "save/ending_signals_hold.hpp"

#include <pthread.h>

#include <array>

namespace kocka {

namespace {

constexpr std::array kEndingSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};

}  // namespace

EndingSignalsHold::EndingSignalsHold() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : kEndingSignals) {
    sigaddset(&ending, signal_number);
  }
  pthread_sigmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHold::~EndingSignalsHold() {
  // A signal held meanwhile is delivered before this call returns.
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace kocka
