#include "save/ending_signals_hold.hpp"

#include <pthread.h>

#include "signal_table.hpp"

namespace kocka {

EndingSignalsHold::EndingSignalsHold() {
  const sigset_t held = SignalsHeldBySave();
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

EndingSignalsHold::~EndingSignalsHold() {
  // A signal held meanwhile is delivered before this call returns.
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace kocka
