#pragma once
// Turns the bytes a terminal sends into the key codes of a PC keyboard: a
// character, or 0 followed by the scan code for a key without a character.
// A key press delivers what the PC delivers for it, with the modifiers the PC
// has codes for. Keys that come to no code on the PC deliver nothing there
// and here: a modifier pressed alone, and keys a PC keyboard does not have
// (kitty's F13 and up, its media keys). A character is Latin-1 from UTF-8;
// one the PC cannot show is '?', and so is each key typed on a terminal that
// sends Latin-1 or Latin-2 instead of UTF-8. What is no key press (a key let
// go, mouse and focus reports, replies to queries, control strings) is
// swallowed whole.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

#include "vt/key_forms.hpp"

namespace kocka {

class KeyDecoder {
 public:
  // Decodes the bytes of one read, appending key codes to keys.
  void Feed(std::span<const unsigned char> bytes, std::deque<unsigned char>& keys);
  // True while what came so far means one thing if nothing follows within
  // the short wait and may mean another if more comes: ESC, ESC [ alone, a
  // mouse report that may be over, a UTF-8 character begun or cut short.
  bool Pending() const;
  // Nothing came within the short wait: settle what is pending. A lone ESC is
  // the ESC key. A sequence or string already under way stays under way, so
  // that the rest of it, coming late, never acts as keys. A character cut
  // short is one '?', and its rest still belongs to it if it comes within one
  // more short wait: that wait running out too leaves nothing pending, and
  // each byte after it is a key again.
  void Timeout(std::deque<unsigned char>& keys);

 private:
  using Keys = std::deque<unsigned char>;

  enum class State : std::uint8_t {
    Ground,
    Escape,        // ESC: the ESC key, Alt with a key, or a sequence begins
    EscapeEscape,  // ESC ESC: two ESC keys, or Alt with a key's sequence
    Sequence,      // ESC [ or ESC O and what follows it
    MouseReport,   // ESC [ M: the three characters of a mouse report
    String,        // OSC, DCS, APC, PM or SOS: up to BEL or ST
    StringEscape,  // ESC inside a string: ST, or the string broken off
    Utf8,          // the rest of a UTF-8 character
    Utf8Rest,      // the rest of a UTF-8 character already given up as '?'
    Count          // the number of states: a new one needs its row in key_decoder.cpp
  };
  // What a state does with a byte, whether it is pending, and what the short
  // wait running out does then: one row for each state, in key_decoder.cpp.
  struct StateRow;
  static const StateRow& RowOfState(State state);

  // A sequence or string under way.
  struct Parse {
    KeySequence sequence;
    std::size_t part = 0;    // the sub-parameter digits go to
    bool begun = false;      // a byte came after the introducer
    bool malformed = false;  // a byte out of its place: no key
  };
  // A mouse report under way: X10 sends three bytes, mode 1005 three UTF-8
  // characters, those from 128 on in two bytes.
  struct MouseReport {
    int bytes = 0;             // as X10 counts them
    int characters = 0;        // whole characters, as mode 1005 counts them
    bool inCharacter = false;  // a 1005 character's second byte is to come
    bool utf8 = true;          // the bytes so far read as mode 1005
  };
  struct Utf8Character {
    std::uint32_t value = 0;
    int remaining = 0;  // continuation bytes still to come
  };

  // What a state does with a byte.
  void OnGround(unsigned char byte, Keys& keys);
  void OnEscape(unsigned char byte, Keys& keys);
  void OnEscapeEscape(unsigned char byte, Keys& keys);
  void OnSequence(unsigned char byte, Keys& keys);
  void OnMouseReport(unsigned char byte, Keys& keys);
  void OnString(unsigned char byte, Keys& keys);
  void OnStringEscape(unsigned char byte, Keys& keys);
  void OnUtf8(unsigned char byte, Keys& keys);
  void OnUtf8Rest(unsigned char byte, Keys& keys);

  // Whether a state is pending.
  bool Never() const;
  bool Always() const;
  bool NothingAfterIntroducer() const;
  bool MouseReportCouldBeOver() const;

  // What the short wait running out does to a pending state.
  void EscKey(Keys& keys);
  void TwoEscKeys(Keys& keys);
  void IntroducerAlone(Keys& keys);
  void MouseReportOver(Keys& keys);
  void UnknownCharacter(Keys& keys);
  void RestNeverCame(Keys& keys);

  void Begin(State state, unsigned char introducer, bool alt_prefix);
  void Parameter(unsigned char byte);
  void Intermediate(unsigned char byte);
  bool EndsAKey(unsigned char byte) const;
  void Finish(unsigned char final_byte, Keys& keys);
  void BreakOff(unsigned char byte, Keys& keys);
  void Reset();

  State state_ = State::Ground;
  Parse parse_;
  MouseReport mouse_;
  Utf8Character utf8_;
};

}  // namespace kocka
