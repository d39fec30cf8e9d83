/*
 * Turns the bytes of one line into a 16-bit value, one byte at a time. Offer moves the scanner
 * through its stages, gathers the token in a fixed buffer and has it parsed once a separator, a
 * full buffer or the end of the file closes it. A byte answered with false is not used up, so the
 * caller must offer it to the next scanner. A token that is no number finishes the scan at once,
 * without skipping the rest of its line.
 */
#include "save/number_reader.hpp"

namespace kocka {

namespace {

constexpr unsigned char kBlank = 32;      // this and every byte below it separate values
constexpr unsigned char kEndOfText = 26;  // an end mark that no read gets past
constexpr unsigned char kReturn = 13;
constexpr unsigned char kLineFeed = 10;

constexpr std::uint64_t kLargestPattern = 0xFFFFFFFFu;   // hexadecimal: any 32 bits
constexpr std::uint64_t kLargestPositive = 0x7FFFFFFFu;  // decimal: signed 32-bit
constexpr std::uint64_t kLargestNegative = 0x80000000u;

int DigitValue(char ch, unsigned base) {
  if (ch >= '0' && ch <= '9') {
    return ch - '0';
  }
  if (base == 16 && ch >= 'A' && ch <= 'F') {
    return ch - 'A' + 10;
  }
  if (base == 16 && ch >= 'a' && ch <= 'f') {
    return ch - 'a' + 10;
  }
  return -1;
}

}  // namespace

std::optional<std::int16_t> ParseNumber(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    negative = token.front() == '-';
    token.remove_prefix(1);
  }
  unsigned base = 10;
  if (!token.empty() && token.front() == '$') {
    base = 16;
    token.remove_prefix(1);
  }
  if (token.empty()) {
    return std::nullopt;
  }
  // The sign widens only the decimal range: "-2147483648" passes and "2147483648" does not.
  const std::uint64_t limit =
      base == 16 ? kLargestPattern : (negative ? kLargestNegative : kLargestPositive);
  std::uint64_t magnitude = 0;
  for (const char ch : token) {
    const int digit = DigitValue(ch, base);
    if (digit < 0) {
      return std::nullopt;
    }
    // Checked after every digit, so the magnitude enters this step with at most 32 bits and cannot
    // overflow 64.
    magnitude = magnitude * base + static_cast<unsigned>(digit);
    if (magnitude > limit) {
      return std::nullopt;
    }
  }
  // Two's complement in unsigned arithmetic: negating keeps the low bits right.
  const std::uint64_t pattern = negative ? 0 - magnitude : magnitude;
  // Larger values wrap: "40000" is 0x9C40 and comes out as -25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern & 0xFFFFu));
}

bool NumberLineScanner::Offer(unsigned char byte) {
  switch (stage_) {
    case Stage::Blanks:
      // The end mark stays unread, so every later scanner offered it stops here too, with the
      // value 0.
      if (byte == kEndOfText) {
        stage_ = Stage::Finished;
        return false;
      }
      if (byte > kBlank) {
        stage_ = Stage::Token;
        Collect(byte);
      }
      return true;
    case Stage::Token:
      if (byte > kBlank) {
        Collect(byte);
        return true;
      }
      EndToken();
      // The separator may itself be the CR or the end mark, so it goes through SkipLine as well.
      return finished() ? false : SkipLine(byte);
    case Stage::RestOfLine:
    case Stage::AfterReturn:
      return SkipLine(byte);
    case Stage::Finished:
      break;
  }
  return false;
}

void NumberLineScanner::EndOfFile() {
  if (stage_ == Stage::Token) {
    EndToken();
  }
  stage_ = Stage::Finished;
}

void NumberLineScanner::Collect(unsigned char byte) {
  token_[tokenLength_++] = static_cast<char>(byte);
  if (tokenLength_ == kTokenLimit) {
    EndToken();  // what follows in the line is skipped, not read
  }
}

void NumberLineScanner::EndToken() {
  value_ = ParseNumber(std::string_view(token_.data(), tokenLength_));
  stage_ = value_ ? Stage::RestOfLine : Stage::Finished;
}

// Only a CR leads to the end of the line, together with an LF right behind it; a lone LF is
// skipped like any other byte.
bool NumberLineScanner::SkipLine(unsigned char byte) {
  if (stage_ == Stage::AfterReturn) {
    stage_ = Stage::Finished;
    return byte == kLineFeed;
  }
  if (byte == kEndOfText) {
    stage_ = Stage::Finished;
    return false;
  }
  if (byte == kReturn) {
    stage_ = Stage::AfterReturn;
  }
  return true;
}

}  // namespace kocka
