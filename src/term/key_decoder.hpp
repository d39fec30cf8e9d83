#pragma once
// Turns the bytes a terminal sends into the key codes of a PC keyboard: a
// character, or 0 followed by the scan code for a key without a character.
// Every key press delivers something; what is no key press (mouse and focus
// reports, replies to queries, control strings) is swallowed whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

namespace kocka {

class KeyDecoder {
 public:
  // Decodes the bytes of one read, appending key codes to keys.
  void Feed(std::span<const unsigned char> bytes, std::deque<unsigned char>& keys);
  // True while what came so far means one key if nothing follows within the
  // short wait and something else if more comes: ESC, or ESC [ alone.
  bool Pending() const;
  // Nothing came within the short wait: settle what is pending. A lone ESC is
  // the ESC key. A sequence or string already under way stays under way, so
  // that the rest of it, coming late, never acts as keys.
  void Timeout(std::deque<unsigned char>& keys);

 private:
  enum class State : std::uint8_t {
    Ground,
    Escape,         // ESC: the ESC key, Alt with a key, or a sequence begins
    EscapeEscape,   // ESC ESC: two ESC keys, or Alt with a key's sequence
    Csi,            // ESC [ and what follows it
    Ss3,            // ESC O and what follows it
    RxvtDollar,     // ESC [ n $: rxvt's Shift with a key, or a reply going on
    LinuxFunction,  // ESC [ [: the Linux console's F1..F5
    Mouse,          // ESC [ M: the three characters of a mouse report
    String,         // OSC, DCS, APC, PM or SOS: up to BEL or ST
    StringEscape,   // ESC inside a string: ST, or the string broken off
    Utf8,           // the rest of a UTF-8 character
    Utf8Rest,       // the rest of a UTF-8 character already given up
  };
  static constexpr std::size_t kParameterLimit = 3;
  static constexpr std::size_t kPartLimit = 3;  // sub-parameters, split by ':'

  // What came of a sequence or string after its introducer.
  struct Sequence {
    unsigned char introducer = 0;  // the byte after ESC
    bool altPrefix = false;        // ESC ESC [: Alt with the key
    std::size_t length = 0;        // bytes after the introducer, at most a few counted
    std::array<std::array<unsigned, kPartLimit>, kParameterLimit> values{};
    std::size_t count = 0;           // parameters, empty ones included
    std::size_t part = 0;            // the sub-parameter digits go to
    unsigned char marker = 0;        // a private marker: < = > ?
    unsigned char intermediate = 0;  // a byte 0x20..0x2F before the final one
    bool malformed = false;          // a byte out of its place: no key
    int mouseLeft = 0;               // characters of a mouse report still to come
    bool mouseWide = false;          // one of them began as UTF-8: its rest may follow
  };

  void Byte(unsigned char byte, std::deque<unsigned char>& keys);
  void Ground(unsigned char byte, std::deque<unsigned char>& keys);
  void Escape(unsigned char byte, std::deque<unsigned char>& keys);
  void EscapeEscape(unsigned char byte, std::deque<unsigned char>& keys);
  void InSequence(unsigned char byte, std::deque<unsigned char>& keys);
  void Parameter(unsigned char byte);
  void RxvtDollar(unsigned char byte, std::deque<unsigned char>& keys);
  void LinuxFunction(unsigned char byte, std::deque<unsigned char>& keys);
  void Mouse(unsigned char byte, std::deque<unsigned char>& keys);
  void InString(unsigned char byte, std::deque<unsigned char>& keys);
  void StringEscape(unsigned char byte, std::deque<unsigned char>& keys);
  void Utf8(unsigned char byte, std::deque<unsigned char>& keys);
  void Utf8Rest(unsigned char byte, std::deque<unsigned char>& keys);

  void Begin(State state, unsigned char introducer, bool alt_prefix);
  void BreakOff(unsigned char byte, std::deque<unsigned char>& keys);
  void Finish(unsigned char final_byte, std::deque<unsigned char>& keys);
  void DeliverIntroducerAlone(std::deque<unsigned char>& keys) const;
  void DeliverSequence(unsigned char final_byte, std::deque<unsigned char>& keys) const;
  unsigned Value(std::size_t parameter, std::size_t part) const;
  void Reset();

  State state_ = State::Ground;
  Sequence sequence_;
  std::uint32_t utf8Value_ = 0;
  int utf8Remaining_ = 0;
};

}  // namespace kocka
