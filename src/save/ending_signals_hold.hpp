#pragma once
// Holds back the signals that end the program (those the signal table marks
// as held by a save: SIGTERM, SIGHUP, SIGINT, SIGQUIT) for as long as it
// lives, so that none of them cuts a save short; one that arrives meanwhile
// is acted on the moment the hold ends, as it would have been at once.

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
