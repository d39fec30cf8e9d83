#pragma once
// Turns the bytes a terminal sends into the key codes of a PC keyboard: a
// character, or 0 followed by the scan code for a key without a character.
// Escape sequences that name no known key are swallowed whole.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

namespace kocka {

class KeyDecoder {
 public:
  // Decodes the bytes of one read, appending key codes to keys.
  void Feed(std::span<const unsigned char> bytes, std::deque<unsigned char>& keys);
  // True while an unfinished sequence waits for the rest of its bytes.
  bool Pending() const { return state_ != State::Ground; }
  // No more bytes came within the short wait: settle the unfinished sequence.
  // A lone ESC is the ESC key; anything longer is swallowed.
  void Timeout(std::deque<unsigned char>& keys);

 private:
  enum class State : std::uint8_t { Ground, Escape, Csi, Ss3, Utf8 };
  static constexpr std::size_t kParameterLimit = 2;

  void Byte(unsigned char byte, std::deque<unsigned char>& keys);
  void Ground(unsigned char byte, std::deque<unsigned char>& keys);
  void Sequence(unsigned char byte, std::deque<unsigned char>& keys);
  void Finish(unsigned char final_byte, std::deque<unsigned char>& keys);
  void Reset();

  State state_ = State::Ground;
  unsigned parameters_[kParameterLimit] = {};
  std::size_t parameterCount_ = 0;
  bool malformed_ = false;  // a byte that no known key sequence holds
  std::uint32_t utf8Value_ = 0;
  int utf8Remaining_ = 0;
};

}  // namespace kocka
