#pragma once
// The signals of the program's signal table as test cases, so that the tests
// take every row there is on this system (SIGEMT where the system has it)
// and a row added to the table is tested without a line written here.

#include <signal.h>
#include <string.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "signal_table.hpp"

namespace kocka::testing {

struct SignalCase {
  std::string name;  // "Usr1", "RtMin", "RtMinPlus3"
  int signal;
  SignalAction action;
};

// The signal's name for a test case: its abbreviation, capitalised; the
// real-time ones by their place from SIGRTMIN or SIGRTMAX.
inline std::string SignalCaseName(int signal) {
  if (signal == SIGRTMIN) {
    return "RtMin";
  }
  if (signal == SIGRTMAX) {
    return "RtMax";
  }
  if (signal > SIGRTMIN && signal < SIGRTMAX) {
    return "RtMinPlus" + std::to_string(signal - SIGRTMIN);
  }
  // The C library calls SIGIO by its other name, SIGPOLL; the table names it SIGIO.
#ifdef SIGIO
  const char* abbreviation = signal == SIGIO ? "IO" : sigabbrev_np(signal);
#else
  const char* abbreviation = sigabbrev_np(signal);
#endif
  std::string name = abbreviation != nullptr ? abbreviation : "Number" + std::to_string(signal);
  std::transform(name.begin() + 1, name.end(), name.begin() + 1,
                 [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
  return name;
}

// Every row of the table with one of the actions, in the table's order,
// then, for kRealTimeSignalAction among them, the first real-time signal,
// one a few beyond it, and the last.
inline std::vector<SignalCase> SignalCases(std::initializer_list<SignalAction> actions) {
  const auto acts = [&](SignalAction action) { return std::ranges::count(actions, action) > 0; };
  std::vector<SignalCase> cases;
  for (const SignalRow& row : kSignalTable) {
    if (acts(row.action)) {
      cases.push_back({SignalCaseName(row.signal), row.signal, row.action});
    }
  }
  if (acts(kRealTimeSignalAction)) {
    for (const int signal : {SIGRTMIN, SIGRTMIN + 3, SIGRTMAX}) {
      cases.push_back({SignalCaseName(signal), signal, kRealTimeSignalAction});
    }
  }
  return cases;
}

}  // namespace kocka::testing
