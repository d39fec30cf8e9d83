#include "ui/key_decoder.hpp"

#include <array>
#include <string_view>

#include "ui/key_codes.hpp"

namespace kocka {

namespace {

constexpr unsigned char kUnknown = '?';

// A key that a terminal sends as CSI or SS3 with a final byte and, for "~"
// keys, a number; the scan codes plain and with Shift, Ctrl or Alt (0: none).
struct SequenceKey {
  unsigned char finalByte;
  unsigned number;
  unsigned char plain, shift, ctrl, alt;
};

constexpr auto kSequenceKeys = std::to_array<SequenceKey>({
    // final number plain shift ctrl alt
    {'A', 1, 72, 0, 141, 152},      // Up
    {'B', 1, 80, 0, 145, 160},      // Down
    {'C', 1, 77, 0, 116, 157},      // Right
    {'D', 1, 75, 0, 115, 155},      // Left
    {'H', 1, 71, 0, 119, 151},      // Home
    {'F', 1, 79, 0, 117, 159},      // End
    {'E', 1, 76, 0, 0, 0},          // keypad centre
    {'G', 1, 76, 0, 0, 0},          // keypad centre
    {'P', 1, 59, 84, 94, 104},      // F1
    {'Q', 1, 60, 85, 95, 105},      // F2
    {'R', 1, 61, 86, 96, 106},      // F3
    {'S', 1, 62, 87, 97, 107},      // F4
    {'~', 1, 71, 0, 119, 151},      // Home
    {'~', 2, 82, 0, 146, 162},      // Insert
    {'~', 3, 83, 0, 147, 163},      // Delete
    {'~', 4, 79, 0, 117, 159},      // End
    {'~', 5, 73, 0, 132, 153},      // PgUp
    {'~', 6, 81, 0, 118, 161},      // PgDn
    {'~', 7, 71, 0, 119, 151},      // Home
    {'~', 8, 79, 0, 117, 159},      // End
    {'~', 11, 59, 84, 94, 104},     // F1
    {'~', 12, 60, 85, 95, 105},     // F2
    {'~', 13, 61, 86, 96, 106},     // F3
    {'~', 14, 62, 87, 97, 107},     // F4
    {'~', 15, 63, 88, 98, 108},     // F5
    {'~', 17, 64, 89, 99, 109},     // F6
    {'~', 18, 65, 90, 100, 110},    // F7
    {'~', 19, 66, 91, 101, 111},    // F8
    {'~', 20, 67, 92, 102, 112},    // F9
    {'~', 21, 68, 93, 103, 113},    // F10
    {'~', 23, 133, 135, 137, 139},  // F11
    {'~', 24, 134, 136, 138, 140},  // F12
});

// Alt with a character key: ESC and the character in one burst.
struct AltRow {
  std::string_view characters;
  unsigned char firstScanCode;
};

constexpr auto kAltRows = std::to_array<AltRow>({
    {"qwertyuiop", 16},
    {"asdfghjkl", 30},
    {"zxcvbnm", 44},
    {"1234567890", 120},
    {"-=", 130},
});

unsigned char AltScanCode(unsigned char byte) {
  for (const AltRow& row : kAltRows) {
    const std::size_t at = row.characters.find(static_cast<char>(byte));
    if (at != std::string_view::npos) {
      return static_cast<unsigned char>(row.firstScanCode + at);
    }
  }
  return 0;
}

// xterm's modifier parameter: 2 Shift, 3 Alt, 5 Ctrl.
unsigned char ScanCode(const SequenceKey& key, unsigned modifier) {
  switch (modifier) {
    case 1:
      return key.plain;
    case 2:
      return key.shift;
    case 3:
      return key.alt;
    case 5:
      return key.ctrl;
    default:
      return 0;
  }
}

void PushScanCode(unsigned char scan_code, std::deque<unsigned char>& keys) {
  if (scan_code != 0) {
    keys.push_back(0);
    keys.push_back(scan_code);
  }
}

}  // namespace

void KeyDecoder::Feed(std::span<const unsigned char> bytes, std::deque<unsigned char>& keys) {
  for (unsigned char byte : bytes) {
    Byte(byte, keys);
  }
}

void KeyDecoder::Timeout(std::deque<unsigned char>& keys) {
  if (state_ == State::Escape) {
    keys.push_back(kEscape);
  } else if (state_ == State::Utf8) {
    keys.push_back(kUnknown);
  }
  Reset();
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  parameterCount_ = 0;
  parameters_[0] = parameters_[1] = 0;
  malformed_ = false;
  utf8Value_ = 0;
  utf8Remaining_ = 0;
}

void KeyDecoder::Byte(unsigned char byte, std::deque<unsigned char>& keys) {
  switch (state_) {
    case State::Ground:
      Ground(byte, keys);
      return;
    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else if (byte == kEscape) {
        keys.push_back(kEscape);  // the first ESC stood alone
        Reset();
        state_ = State::Escape;
      } else {
        PushScanCode(AltScanCode(byte), keys);
        Reset();
      }
      return;
    case State::Csi:
    case State::Ss3:
      Sequence(byte, keys);
      return;
    case State::Utf8:
      if ((byte & 0xC0) != 0x80) {
        keys.push_back(kUnknown);  // a broken character, then this byte anew
        Reset();
        Ground(byte, keys);
        return;
      }
      utf8Value_ = (utf8Value_ << 6) | (byte & 0x3Fu);
      if (--utf8Remaining_ == 0) {
        keys.push_back(utf8Value_ >= 0xA0 && utf8Value_ <= 0xFF
                           ? static_cast<unsigned char>(utf8Value_)
                           : kUnknown);
        Reset();
      }
      return;
  }
}

void KeyDecoder::Ground(unsigned char byte, std::deque<unsigned char>& keys) {
  if (byte == kEscape) {
    state_ = State::Escape;
  } else if (byte == 127 || byte == kBackspace) {
    keys.push_back(kBackspace);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::Utf8;
    utf8Remaining_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8Value_ = byte & (byte >= 0xF0 ? 0x07u : byte >= 0xE0 ? 0x0Fu : 0x1Fu);
  } else if (byte >= 0x80) {
    keys.push_back(kUnknown);
  } else {
    keys.push_back(byte);
  }
}

void KeyDecoder::Sequence(unsigned char byte, std::deque<unsigned char>& keys) {
  if (byte >= '0' && byte <= '9') {
    if (parameterCount_ == 0) {
      parameterCount_ = 1;
    }
    unsigned& parameter = parameters_[parameterCount_ - 1];
    parameter = parameter > 9999 ? parameter : parameter * 10 + (byte - '0');
  } else if (byte == ';') {
    if (parameterCount_ == 0) {
      parameterCount_ = 1;
    }
    if (parameterCount_ == kParameterLimit) {
      malformed_ = true;
    } else {
      ++parameterCount_;
    }
  } else if (byte >= 0x20 && byte <= 0x3F) {
    malformed_ = true;  // private markers and intermediates: no key of ours
  } else if (byte >= 0x40 && byte <= 0x7E) {
    Finish(byte, keys);
    Reset();
  } else {
    // A control byte breaks the sequence off; it counts as typed on its own.
    Reset();
    Ground(byte, keys);
  }
}

void KeyDecoder::Finish(unsigned char final_byte, std::deque<unsigned char>& keys) {
  if (malformed_) {
    return;
  }
  // CSI 1;5C and CSI 15;2~ carry the modifier second; SS3 5P carries it alone.
  unsigned number = 1;
  unsigned modifier = 1;
  if (state_ == State::Ss3) {
    if (parameterCount_ > 1) {
      return;
    }
    modifier = parameterCount_ == 1 ? parameters_[0] : 1;
  } else {
    if (parameterCount_ >= 1 && parameters_[0] != 0) {
      number = parameters_[0];
    }
    if (parameterCount_ == 2) {
      modifier = parameters_[1];
    }
  }
  if (modifier == 0) {
    modifier = 1;
  }
  for (const SequenceKey& key : kSequenceKeys) {
    if (key.finalByte == final_byte && key.number == number) {
      PushScanCode(ScanCode(key, modifier), keys);
      return;
    }
  }
}

}  // namespace kocka
