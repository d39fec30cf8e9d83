#pragma once
// How the game under test was built and is run, for the few tests whose
// expectations depend on it.

namespace kocka::e2e {

// Built with the sanitizers: their own handlers take the crash signals after
// the game's, and they need far more memory.
#ifdef KOCKA_SANITIZED_GAME
inline constexpr bool kSanitizedGame = true;
#else
inline constexpr bool kSanitizedGame = false;
#endif

// Run by an emulator (qemu-user), which writes a line of its own to the
// terminal when the game dies of a signal, keeps some signals for itself and
// is what a resource limit holds.
#ifdef KOCKA_EMULATED_GAME
inline constexpr bool kEmulatedGame = true;
#else
inline constexpr bool kEmulatedGame = false;
#endif

}  // namespace kocka::e2e
