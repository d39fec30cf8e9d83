// The hold of the page's build: a page has no signals to hold back. What
// ends it (a closed tab, a reload) cannot be held off either; the store
// keeps what the last directory sync put there (save/stored_file_system).

#include "save/ending_signals_hold.hpp"

namespace kocka {

EndingSignalsHold::EndingSignalsHold() = default;

EndingSignalsHold::~EndingSignalsHold() {
  static_cast<void>(previous_);  // no mask to go back to
}

}  // namespace kocka
