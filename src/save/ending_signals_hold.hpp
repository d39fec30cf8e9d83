#pragma once
// Holds back the signals that the signal table (signal_table.hpp) marks as
// held by a save, for as long as it lives, so that none of them cuts a save
// short; one that arrives meanwhile is acted on the moment the hold ends, as
// it would have been at once. Every other signal goes through as before.

#include <signal.h>

namespace kocka {

class EndingSignalsHold {
 public:
  EndingSignalsHold();
  ~EndingSignalsHold();
  EndingSignalsHold(const EndingSignalsHold&) = delete;
  EndingSignalsHold& operator=(const EndingSignalsHold&) = delete;
  EndingSignalsHold(EndingSignalsHold&&) = delete;
  EndingSignalsHold& operator=(EndingSignalsHold&&) = delete;

 private:
  sigset_t previous_{};  // the mask to go back to
};

}  // namespace kocka
