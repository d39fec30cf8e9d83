#pragma once
// Reads one value of a position file, whoever wrote the file: the bytes 0
// to 32 before it (blanks, line ends and the other control bytes) are passed
// over, save byte 26, which ends the file; its text runs to the next byte of
// 0 to 32, so that DEL (127) or a byte above it makes it no number; the text
// is decimal or "$" hexadecimal with an optional sign, the low 16 bits are
// kept, and the rest of its line is skipped: up to its CR and the LF after
// it, since an LF alone ends no line (a file with LF line ends reads as its
// first value). Pure: it sees bytes, never a file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kocka {

// The value of a token: an optional sign, then decimal digits within the
// signed 32-bit range or "$" and hexadecimal digits that fit in 32 bits, as
// the low 16 bits of that 32-bit value. Nothing when it is not a number.
std::optional<std::int16_t> ParseNumber(std::string_view token);

// Reads one value and the rest of its line from bytes offered one at a time,
// so that a file can be read in blocks of any size.
class NumberLineScanner {
 public:
  // Offers the next unread byte. True: the byte is used up. False: it stays
  // unread for whatever reads next, and the line is finished.
  bool Offer(unsigned char byte);
  // There are no more bytes; finishes the line.
  void EndOfFile();

  bool finished() const { return stage_ == Stage::Finished; }
  // Once finished: the value, or nothing when its text is not a number.
  std::optional<std::int16_t> value() const { return value_; }

 private:
  enum class Stage : std::uint8_t { Blanks, Token, RestOfLine, AfterReturn, Finished };
  static constexpr std::size_t kTokenLimit = 32;

  void Collect(unsigned char byte);
  void EndToken();
  bool SkipLine(unsigned char byte);

  Stage stage_ = Stage::Blanks;
  std::array<char, kTokenLimit> token_{};
  std::size_t tokenLength_ = 0;
  std::optional<std::int16_t> value_ = 0;  // 0 when no value comes before the end
};

}  // namespace kocka
