// The key decoder against the key table: each way a terminal sends a key, as
// bytes in, and the PC's key codes out; what is no key press delivers nothing.

#include "vt/key_decoder.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "support/as_bytes.hpp"
#include "support/case_name.hpp"

namespace kocka {
namespace {

using Keys = std::vector<int>;

struct KeyCase {
  std::string name;
  std::string bytes;  // in one read, then nothing more within the short wait
  Keys keys;

  friend void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.name; }
};

constexpr testing::CaseName kCaseName{};
using testing::AsBytes;

Keys AsKeys(const std::deque<unsigned char>& keys) {
  return {keys.begin(), keys.end()};
}

// Each read in turn, then the short wait running out.
Keys Decode(const std::vector<std::string>& reads) {
  KeyDecoder decoder;
  std::deque<unsigned char> keys;
  for (const std::string& read : reads) {
    decoder.Feed(AsBytes(read), keys);
  }
  decoder.Timeout(keys);
  return AsKeys(keys);
}

class KeyPress : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyPress, DeliversThePcCodes) {
  EXPECT_EQ(Decode({GetParam().bytes}), GetParam().keys);
}

// However the bytes are split across reads, as long as each comes within
// the short wait, the key is the same.
TEST_P(KeyPress, DeliversTheSameCodesByteByByte) {
  std::vector<std::string> reads;
  for (const char byte : GetParam().bytes) {
    reads.emplace_back(1, byte);
  }
  EXPECT_EQ(Decode(reads), GetParam().keys);
}

TEST_P(KeyPress, LeavesNothingOverForTheNextKey) {
  KeyDecoder decoder;
  std::deque<unsigned char> keys;
  decoder.Feed(AsBytes(GetParam().bytes), keys);
  decoder.Timeout(keys);
  decoder.Feed(AsBytes("q"), keys);
  Keys expected = GetParam().keys;
  expected.push_back('q');
  EXPECT_EQ(AsKeys(keys), expected);
  EXPECT_FALSE(decoder.Pending());
}

// A key typed ahead, in the same read, is a key of its own: nothing of a
// sequence that is complete as it stands swallows it. (Where the bytes alone
// still wait for more, a key right behind them would join them: ESC q is
// Alt+q. The short-wait cases below take those.)
TEST_P(KeyPress, LeavesAKeyTypedAheadInTheSameReadItsOwn) {
  KeyDecoder alone;
  std::deque<unsigned char> ignored;
  alone.Feed(AsBytes(GetParam().bytes), ignored);
  if (alone.Pending()) {
    return;
  }
  Keys expected = GetParam().keys;
  expected.push_back('q');
  EXPECT_EQ(Decode({GetParam().bytes + "q"}), expected);
}

// The key table, each key in every form the table names.
INSTANTIATE_TEST_SUITE_P(
    KeyTable, KeyPress,
    ::testing::Values(
        KeyCase{"Up", "\x1b[A", {0, 72}}, KeyCase{"UpSs3", "\x1bOA", {0, 72}},
        KeyCase{"Down", "\x1b[B", {0, 80}}, KeyCase{"DownSs3", "\x1bOB", {0, 80}},
        KeyCase{"Left", "\x1b[D", {0, 75}}, KeyCase{"LeftSs3", "\x1bOD", {0, 75}},
        KeyCase{"Right", "\x1b[C", {0, 77}}, KeyCase{"RightSs3", "\x1bOC", {0, 77}},
        KeyCase{"Home", "\x1b[H", {0, 71}}, KeyCase{"HomeSs3", "\x1bOH", {0, 71}},
        KeyCase{"Home1", "\x1b[1~", {0, 71}}, KeyCase{"Home7", "\x1b[7~", {0, 71}},
        KeyCase{"End", "\x1b[F", {0, 79}}, KeyCase{"EndSs3", "\x1bOF", {0, 79}},
        KeyCase{"End4", "\x1b[4~", {0, 79}}, KeyCase{"End8", "\x1b[8~", {0, 79}},
        KeyCase{"Insert", "\x1b[2~", {0, 82}}, KeyCase{"Delete", "\x1b[3~", {0, 83}},
        KeyCase{"PageUp", "\x1b[5~", {0, 73}}, KeyCase{"PageDown", "\x1b[6~", {0, 81}},
        KeyCase{"Centre", "\x1b[E", {0, 76}}, KeyCase{"CentreSs3", "\x1bOE", {0, 76}},
        KeyCase{"CentreG", "\x1b[G", {0, 76}}, KeyCase{"F1", "\x1bOP", {0, 59}},
        KeyCase{"F2", "\x1bOQ", {0, 60}}, KeyCase{"F3", "\x1bOR", {0, 61}},
        KeyCase{"F4", "\x1bOS", {0, 62}}, KeyCase{"F1Tilde", "\x1b[11~", {0, 59}},
        KeyCase{"F2Tilde", "\x1b[12~", {0, 60}}, KeyCase{"F3Tilde", "\x1b[13~", {0, 61}},
        KeyCase{"F4Tilde", "\x1b[14~", {0, 62}}, KeyCase{"F5", "\x1b[15~", {0, 63}},
        KeyCase{"F6", "\x1b[17~", {0, 64}}, KeyCase{"F7", "\x1b[18~", {0, 65}},
        KeyCase{"F8", "\x1b[19~", {0, 66}}, KeyCase{"F9", "\x1b[20~", {0, 67}},
        KeyCase{"F10", "\x1b[21~", {0, 68}}, KeyCase{"F11", "\x1b[23~", {0, 133}},
        KeyCase{"F12", "\x1b[24~", {0, 134}}, KeyCase{"CtrlLeft", "\x1b[1;5D", {0, 115}},
        KeyCase{"CtrlRight", "\x1b[1;5C", {0, 116}}, KeyCase{"CtrlEnd", "\x1b[1;5F", {0, 117}},
        KeyCase{"CtrlPageDown", "\x1b[6;5~", {0, 118}}, KeyCase{"CtrlHome", "\x1b[1;5H", {0, 119}},
        KeyCase{"CtrlPageUp", "\x1b[5;5~", {0, 132}}, KeyCase{"CtrlUp", "\x1b[1;5A", {0, 141}},
        KeyCase{"CtrlDown", "\x1b[1;5B", {0, 145}}, KeyCase{"CtrlInsert", "\x1b[2;5~", {0, 146}},
        KeyCase{"CtrlDelete", "\x1b[3;5~", {0, 147}}, KeyCase{"AltHome", "\x1b[1;3H", {0, 151}},
        KeyCase{"AltUp", "\x1b[1;3A", {0, 152}}, KeyCase{"AltPageUp", "\x1b[5;3~", {0, 153}},
        KeyCase{"AltLeft", "\x1b[1;3D", {0, 155}}, KeyCase{"AltRight", "\x1b[1;3C", {0, 157}},
        KeyCase{"AltEnd", "\x1b[1;3F", {0, 159}}, KeyCase{"AltDown", "\x1b[1;3B", {0, 160}},
        KeyCase{"AltPageDown", "\x1b[6;3~", {0, 161}}, KeyCase{"AltInsert", "\x1b[2;3~", {0, 162}},
        KeyCase{"AltDelete", "\x1b[3;3~", {0, 163}},
        KeyCase{"CtrlHomeByNumber", "\x1b[1;5~", {0, 119}},
        KeyCase{"AltEndByNumber", "\x1b[4;3~", {0, 159}}, KeyCase{"Enter", "\r", {13}},
        KeyCase{"BackspaceDel", "\x7f", {8}}, KeyCase{"BackspaceBs", "\b", {8}},
        KeyCase{"ByteZeroIsCtrl2", std::string(1, '\0'), {0, 3}}, KeyCase{"LoneEsc", "\x1b", {27}},
        KeyCase{"Letter", "n", {'n'}}, KeyCase{"CtrlC", "\x03", {3}},
        KeyCase{"CtrlZ", "\x1a", {26}}),
    kCaseName);

// Shift, Ctrl and Alt with each function key, both as xterm sends F1..F4
// (CSI 1 ; m P) and by their numbers (CSI 11 ; m ~).
std::vector<KeyCase> FunctionKeyCases() {
  struct FunctionKey {
    const char* name;
    std::string letterFinal;  // F1..F4 as CSI 1 ; m and this letter
    std::string number;
    int plain, shift, ctrl, alt;
  };
  const std::vector<FunctionKey> keys{
      {"F1", "P", "11", 59, 84, 94, 104},    {"F2", "Q", "12", 60, 85, 95, 105},
      {"F3", "R", "13", 61, 86, 96, 106},    {"F4", "S", "14", 62, 87, 97, 107},
      {"F5", "", "15", 63, 88, 98, 108},     {"F6", "", "17", 64, 89, 99, 109},
      {"F7", "", "18", 65, 90, 100, 110},    {"F8", "", "19", 66, 91, 101, 111},
      {"F9", "", "20", 67, 92, 102, 112},    {"F10", "", "21", 68, 93, 103, 113},
      {"F11", "", "23", 133, 135, 137, 139}, {"F12", "", "24", 134, 136, 138, 140},
  };
  struct Modifier {
    const char* name;
    const char* parameter;
    int FunctionKey::*code;
  };
  const Modifier modifiers[] = {
      {"Shift", "2", &FunctionKey::shift},
      {"Ctrl", "5", &FunctionKey::ctrl},
      {"Alt", "3", &FunctionKey::alt},
  };
  std::vector<KeyCase> cases;
  for (const FunctionKey& key : keys) {
    for (const Modifier& modifier : modifiers) {
      const std::string name = std::string(modifier.name) + key.name;
      const Keys expected{0, key.*modifier.code};
      cases.push_back({name, "\x1b[" + key.number + ";" + modifier.parameter + "~", expected});
      if (!key.letterFinal.empty()) {
        cases.push_back({name + "Letter",
                         std::string("\x1b[1;") + modifier.parameter + key.letterFinal, expected});
        // Old xterms: SS3 with the modifier alone.
        cases.push_back(
            {name + "Ss3", std::string("\x1bO") + modifier.parameter + key.letterFinal, expected});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(FunctionKeysWithModifiers, KeyPress,
                         ::testing::ValuesIn(FunctionKeyCases()), kCaseName);

// Alt with a character key: ESC and the character in the same read.
std::vector<KeyCase> AltCharacterCases() {
  struct Row {
    std::string characters;
    int first;
  };
  const Row rows[] = {
      {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}, {"1234567890", 120}, {"-=", 130},
  };
  std::vector<KeyCase> cases;
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < row.characters.size(); ++i) {
      const char ch = row.characters[i];
      const std::string name = std::string("Alt") + (ch == '-'   ? "Minus"
                                                     : ch == '=' ? "Equals"
                                                                 : std::string(1, ch));
      cases.push_back({name, std::string("\x1b") + ch, {0, row.first + static_cast<int>(i)}});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AltWithCharacters, KeyPress, ::testing::ValuesIn(AltCharacterCases()),
                         kCaseName);

// Key presses the table has no code for: the key without the modifiers the
// PC cannot express, Alt before Ctrl before Shift.
INSTANTIATE_TEST_SUITE_P(
    WithoutTheirCode, KeyPress,
    ::testing::Values(
        KeyCase{"ShiftUpIsUp", "\x1b[1;2A", {0, 72}},
        KeyCase{"ShiftInsertIsInsert", "\x1b[2;2~", {0, 82}},
        KeyCase{"ShiftHomeIsHome", "\x1b[1;2H", {0, 71}},
        KeyCase{"CtrlShiftRightIsCtrlRight", "\x1b[1;6C", {0, 116}},
        KeyCase{"CtrlShiftF5IsCtrlF5", "\x1b[15;6~", {0, 98}},
        KeyCase{"AltShiftF1IsAltF1", "\x1b[1;4P", {0, 104}},
        KeyCase{"CtrlAltUpIsAltUp", "\x1b[1;7A", {0, 152}},
        KeyCase{"CtrlAltShiftDeleteIsAltDelete", "\x1b[3;8~", {0, 163}},
        KeyCase{"MetaUpIsUp", "\x1b[1;9A", {0, 72}},
        KeyCase{"CtrlCentreIsCentre", "\x1b[1;5E", {0, 76}},
        KeyCase{"AltCentreIsCentre", "\x1b[1;3E", {0, 76}}, KeyCase{"ShiftTabIsTab", "\x1b[Z", {9}},
        KeyCase{"AltShiftNIsAltN", "\x1bN", {0, 49}}, KeyCase{"AltShiftQIsAltQ", "\x1bQ", {0, 16}},
        KeyCase{"AltShiftAIsAltA", "\x1b\x41", {0, 30}},
        KeyCase{"AltShiftZIsAltZ", "\x1bZ", {0, 44}}, KeyCase{"AltEnterIsEnter", "\x1b\r", {13}},
        KeyCase{"AltCommaIsComma", "\x1b,", {','}}, KeyCase{"AltSpaceIsSpace", "\x1b ", {' '}},
        KeyCase{"AltBackspaceIsBackspace", "\x1b\x7f", {8}},
        KeyCase{"AltCtrlSpaceIsCtrl2", std::string("\x1b\0", 2), {0, 3}},
        KeyCase{"AltTabIsTab", "\x1b\t", {9}}, KeyCase{"AltBracketAloneIsBracket", "\x1b[", {'['}},
        KeyCase{"AltShiftOAloneIsAltO", "\x1bO", {0, 24}},
        KeyCase{"AltShiftPAloneIsAltP", "\x1bP", {0, 25}},
        KeyCase{"AltShiftXAloneIsAltX", "\x1bX", {0, 45}},
        KeyCase{"AltClosingBracketAlone", "\x1b]", {']'}},
        KeyCase{"AltUnderscoreAlone", "\x1b_", {'_'}}, KeyCase{"AltCaretAlone", "\x1b^", {'^'}},
        KeyCase{"AltWithLatin1Letter", "\x1b\xc3\xa1", {0xE1}},
        KeyCase{"TwoEscKeys", "\x1b\x1b", {27, 27}},
        KeyCase{"EscThenAltX", "\x1b\x1bx", {27, 0, 45}},
        KeyCase{"AltBracketThenEsc", "\x1b[\x1b", {'[', 27}},
        KeyCase{"AltShiftPThenEsc", "\x1bP\x1b", {0, 25, 27}}),
    kCaseName);

// rxvt: Shift and Ctrl in the final byte, Alt as an ESC before the key.
INSTANTIATE_TEST_SUITE_P(
    Rxvt, KeyPress,
    ::testing::Values(
        KeyCase{"ShiftUp", "\x1b[a", {0, 72}}, KeyCase{"ShiftDown", "\x1b[b", {0, 80}},
        KeyCase{"ShiftRight", "\x1b[c", {0, 77}}, KeyCase{"ShiftLeft", "\x1b[d", {0, 75}},
        KeyCase{"CtrlUp", "\x1bOa", {0, 141}}, KeyCase{"CtrlDown", "\x1bOb", {0, 145}},
        KeyCase{"CtrlRight", "\x1bOc", {0, 116}}, KeyCase{"CtrlLeft", "\x1bOd", {0, 115}},
        KeyCase{"CtrlPageUp", "\x1b[5^", {0, 132}}, KeyCase{"CtrlPageDown", "\x1b[6^", {0, 118}},
        KeyCase{"CtrlHome", "\x1b[7^", {0, 119}}, KeyCase{"CtrlEnd", "\x1b[8^", {0, 117}},
        KeyCase{"CtrlInsert", "\x1b[2^", {0, 146}}, KeyCase{"CtrlF1", "\x1b[11^", {0, 94}},
        KeyCase{"CtrlF12", "\x1b[24^", {0, 138}},
        KeyCase{"CtrlShiftDeleteIsCtrlDelete", "\x1b[3@", {0, 147}},
        KeyCase{"ShiftHomeIsHome", "\x1b[7$", {0, 71}},
        KeyCase{"ShiftPageUpIsPageUp", "\x1b[5$", {0, 73}},
        KeyCase{"ShiftF11", "\x1b[23$", {0, 135}}, KeyCase{"ShiftF12", "\x1b[24$", {0, 136}},
        KeyCase{"ShiftF3", "\x1b[25~", {0, 86}}, KeyCase{"ShiftF4", "\x1b[26~", {0, 87}},
        KeyCase{"ShiftF5", "\x1b[28~", {0, 88}}, KeyCase{"ShiftF6", "\x1b[29~", {0, 89}},
        KeyCase{"ShiftF7", "\x1b[31~", {0, 90}}, KeyCase{"ShiftF8", "\x1b[32~", {0, 91}},
        KeyCase{"ShiftF9", "\x1b[33~", {0, 92}}, KeyCase{"ShiftF10", "\x1b[34~", {0, 93}},
        KeyCase{"CtrlShiftF3IsCtrlF3", "\x1b[25^", {0, 96}},
        KeyCase{"AltUp", "\x1b\x1b[A", {0, 152}}, KeyCase{"AltDownSs3", "\x1b\x1bOB", {0, 160}},
        KeyCase{"AltPageUp", "\x1b\x1b[5~", {0, 153}},
        KeyCase{"AltShiftInsertIsAltInsert", "\x1b\x1b[2$", {0, 162}},
        KeyCase{"AltF1", "\x1b\x1bOP", {0, 104}},
        KeyCase{"EscThenAltBracket", "\x1b\x1b[", {27, '['}},
        KeyCase{"ShiftHomeTwice", "\x1b[7$\x1b[7$", {0, 71, 0, 71}},
        // Shift with Find and Select, which other programs read as Shift+Home
        // and Shift+End.
        KeyCase{"ShiftFindIsHome", "\x1b[1$", {0, 71}},
        KeyCase{"ShiftSelectIsEnd", "\x1b[4$", {0, 79}},
        KeyCase{"ShiftSelectThenY", "\x1b[4$y", {0, 79, 'y'}},
        KeyCase{"CtrlFind", "\x1b[1^", {0, 119}},
        KeyCase{"FinalAfterAModifierIsNoKey", "\x1b[5;5^", {}}),
    kCaseName);

INSTANTIATE_TEST_SUITE_P(
    LinuxConsole, KeyPress,
    ::testing::Values(KeyCase{"F1", "\x1b[[A", {0, 59}}, KeyCase{"F2", "\x1b[[B", {0, 60}},
                      KeyCase{"F3", "\x1b[[C", {0, 61}}, KeyCase{"F4", "\x1b[[D", {0, 62}},
                      KeyCase{"F5", "\x1b[[E", {0, 63}}, KeyCase{"AltF1", "\x1b\x1b[[A", {0, 104}},
                      KeyCase{"UnknownLetter", "\x1b[[Z", {}},
                      KeyCase{"WithAParameterIsNoKey", "\x1b[[1A", {}}),
    kCaseName);

// The keypad in application mode: what it shows, as with Num Lock on.
INSTANTIATE_TEST_SUITE_P(
    ApplicationKeypad, KeyPress,
    ::testing::Values(KeyCase{"Digit0", "\x1bOp", {'0'}}, KeyCase{"Digit1", "\x1bOq", {'1'}},
                      KeyCase{"Digit2", "\x1bOr", {'2'}}, KeyCase{"Digit3", "\x1bOs", {'3'}},
                      KeyCase{"Digit4", "\x1bOt", {'4'}}, KeyCase{"Digit5", "\x1bOu", {'5'}},
                      KeyCase{"Digit6", "\x1bOv", {'6'}}, KeyCase{"Digit7", "\x1bOw", {'7'}},
                      KeyCase{"Digit8", "\x1bOx", {'8'}}, KeyCase{"Digit9", "\x1bOy", {'9'}},
                      KeyCase{"Enter", "\x1bOM", {13}}, KeyCase{"Plus", "\x1bOk", {'+'}},
                      KeyCase{"Minus", "\x1bOm", {'-'}}, KeyCase{"Times", "\x1bOj", {'*'}},
                      KeyCase{"Divide", "\x1bOo", {'/'}}, KeyCase{"Point", "\x1bOn", {'.'}},
                      KeyCase{"Equals", "\x1bOX", {'='}}, KeyCase{"Comma", "\x1bOl", {','}},
                      KeyCase{"CtrlDigit6", "\x1bO5v", {'6'}}),
    kCaseName);

// Keyboard protocols that name the key: kitty's CSI code ; modifiers u and
// xterm's CSI 27 ; modifiers ; code ~.
INSTANTIATE_TEST_SUITE_P(
    NamedKeys, KeyPress,
    ::testing::Values(
        KeyCase{"KittyEsc", "\x1b[27u", {27}}, KeyCase{"KittyEscPressed", "\x1b[27;1:1u", {27}},
        KeyCase{"KittyEscRepeated", "\x1b[27;1:2u", {27}},
        KeyCase{"KittyEscReleased", "\x1b[27;1:3u", {}},
        KeyCase{"KittyShiftEsc", "\x1b[27;2u", {27}}, KeyCase{"KittyLetter", "\x1b[97u", {'a'}},
        KeyCase{"KittyShiftLetter", "\x1b[97;2u", {'A'}},
        KeyCase{"KittyShiftLetterWithShiftedKey", "\x1b[97:65;2u", {'A'}},
        KeyCase{"KittyShiftDigitWithShiftedKey", "\x1b[49:33;2u", {'!'}},
        // The shifted key counts with Shift only.
        KeyCase{"KittyShiftedKeyWithoutShift", "\x1b[49:33u", {'1'}},
        KeyCase{"KittyShiftedKeyWithAlt", "\x1b[49:33;3u", {0, 120}},
        KeyCase{"KittyCapsLockLetter", "\x1b[97;65u", {'A'}},
        KeyCase{"KittyShiftCapsLockLetter", "\x1b[97;66u", {'a'}},
        KeyCase{"KittyLetterWithText", "\x1b[97;1;97u", {'a'}},
        KeyCase{"KittyAltLetter", "\x1b[110;3u", {0, 49}},
        KeyCase{"KittyAltShiftLetter", "\x1b[110;4u", {0, 49}},
        KeyCase{"KittyCtrlAltLetterIsAltLetter", "\x1b[97;7u", {0, 30}},
        KeyCase{"KittyAltDigit", "\x1b[49;3u", {0, 120}},
        KeyCase{"KittyAltComma", "\x1b[44;3u", {','}},
        KeyCase{"KittyCtrlLetter", "\x1b[99;5u", {3}},
        KeyCase{"KittyCtrlShiftLetter", "\x1b[99;6u", {3}},
        KeyCase{"KittyCtrlBracketIsEsc", "\x1b[91;5u", {27}},
        KeyCase{"KittyCtrlSpaceIsCtrl2", "\x1b[32;5u", {0, 3}},
        KeyCase{"KittyCtrl2", "\x1b[50;5u", {0, 3}}, KeyCase{"KittyCtrl6", "\x1b[54;5u", {30}},
        KeyCase{"KittyCtrlMinus", "\x1b[45;5u", {31}}, KeyCase{"KittyEnter", "\x1b[13u", {13}},
        KeyCase{"KittyCtrlEnter", "\x1b[13;5u", {13}}, KeyCase{"KittyShiftTab", "\x1b[9;2u", {9}},
        KeyCase{"KittyBackspace", "\x1b[127u", {8}}, KeyCase{"KittyLatin1", "\x1b[225u", {0xE1}},
        KeyCase{"KittyBeyondLatin1", "\x1b[8364u", {'?'}},
        KeyCase{"KittyKeypad0", "\x1b[57399u", {'0'}},
        KeyCase{"KittyKeypad9", "\x1b[57408u", {'9'}},
        KeyCase{"KittyKeypadPoint", "\x1b[57409u", {'.'}},
        KeyCase{"KittyKeypadEnter", "\x1b[57414u", {13}},
        KeyCase{"KittyKeypadSeparator", "\x1b[57416u", {','}},
        KeyCase{"KittyKeypadLeft", "\x1b[57417u", {0, 75}},
        KeyCase{"KittyKeypadCtrlUp", "\x1b[57419;5u", {0, 141}},
        KeyCase{"KittyKeypadBegin", "\x1b[57427u", {0, 76}},
        KeyCase{"KittyShiftAloneIsNoKey", "\x1b[57441;2u", {}},
        KeyCase{"KittyF13IsNoPcKey", "\x1b[57376u", {}},
        KeyCase{"KittyReleasedLetter", "\x1b[97;1:3u", {}},
        KeyCase{"KittyCtrlUpPressed", "\x1b[1;5:1A", {0, 141}},
        KeyCase{"KittyUpRepeated", "\x1b[1;1:2A", {0, 72}},
        KeyCase{"KittyUpReleased", "\x1b[1;1:3A", {}},
        KeyCase{"KittyCtrlF3Released", "\x1b[1;5:3R", {}},
        KeyCase{"KittyInsertReleased", "\x1b[2;1:3~", {}}, KeyCase{"KittyF1", "\x1b[P", {0, 59}},
        KeyCase{"KittyCodeZero", "\x1b[u", {}},
        KeyCase{"KittyNamesNoKeyByAControlCode", "\x1b[3u", {}},
        KeyCase{"XtermCtrlEsc", "\x1b[27;5;27~", {27}}, KeyCase{"XtermEsc", "\x1b[27;1;27~", {27}},
        KeyCase{"XtermCtrlLetter", "\x1b[27;5;99~", {3}},
        KeyCase{"XtermCtrlShiftLetter", "\x1b[27;6;65~", {1}},
        KeyCase{"XtermAltLetter", "\x1b[27;3;110~", {0, 49}},
        KeyCase{"XtermShiftEnter", "\x1b[27;2;13~", {13}},
        KeyCase{"XtermCtrlTab", "\x1b[27;5;9~", {9}}),
    kCaseName);

// Characters: ASCII as it is, Latin-1 from UTF-8, anything else '?'.
INSTANTIATE_TEST_SUITE_P(Characters, KeyPress,
                         ::testing::Values(KeyCase{"LatinSmallAAcute", "\xc3\xa1", {0xE1}},
                                           KeyCase{"NoBreakSpace", "\xc2\xa0", {0xA0}},
                                           KeyCase{"LatinSmallYDiaeresis", "\xc3\xbf", {0xFF}},
                                           KeyCase{"LatinCapitalCCaron", "\xc4\x8c", {'?'}},
                                           KeyCase{"EuroSign", "\xe2\x82\xac", {'?'}},
                                           KeyCase{"Emoji", "\xf0\x9f\x98\x80", {'?'}},
                                           KeyCase{"C1Control", "\xc2\x85", {'?'}},
                                           KeyCase{"Overlong", "\xe0\x80\x80", {'?'}},
                                           KeyCase{"StrayContinuation", "\x80", {'?'}},
                                           KeyCase{"InvalidByte", "\xff", {'?'}},
                                           KeyCase{"BrokenCharacter",
                                                   "\xc3"
                                                   "a",
                                                   {'?', 'a'}},
                                           KeyCase{"CharacterCutShort", "\xe2\x82", {'?'}},
                                           KeyCase{
                                               "TwoCharacters", "\xc3\xa1\xc3\xa9", {0xE1, 0xE9}},
                                           // Latin-1 "ñá" at once: no UTF-8 character, each
                                           // key '?'.
                                           KeyCase{"Latin1LeadBytes", "\xf1\xe1", {'?', '?'}},
                                           KeyCase{"Latin2Letters", "\xb9\xbe", {'?', '?'}}),
                         kCaseName);

// What is no key press delivers nothing; the keys around it stay keys.
INSTANTIATE_TEST_SUITE_P(
    NotKeys, KeyPress,
    ::testing::Values(
        KeyCase{"MouseX10Click", "\x1b[M #-", {}},
        KeyCase{"MouseX10WideWindow", "\x1b[M \xc0\xa0", {}},
        KeyCase{"MouseX10Release", "\x1b[M#\x30\x2d", {}},
        KeyCase{"MouseUtf8Click", "\x1b[M \xc2\x80\xc3\x8f", {}},
        KeyCase{"MouseUtf8LastWide", "\x1b[M !\xc2\x80", {}},
        KeyCase{"MouseSgrPress", "\x1b[<0;78;15M", {}},
        KeyCase{"MouseSgrRelease", "\x1b[<0;78;15m", {}},
        KeyCase{"MouseUrxvt", "\x1b[32;78;15M", {}}, KeyCase{"FocusIn", "\x1b[I", {}},
        KeyCase{"FocusOut", "\x1b[O", {}}, KeyCase{"CursorPosition", "\x1b[13;45R", {}},
        KeyCase{"CursorPositionAtHome", "\x1b[1;1R", {}},
        KeyCase{"CursorPositionRowOnly", "\x1b[R", {}},
        KeyCase{"PrimaryAttributes", "\x1b[?62;22c", {}},
        KeyCase{"SecondaryAttributes", "\x1b[>41;390;0c", {}},
        KeyCase{"ModeReport", "\x1b[?2004;2$y", {}}, KeyCase{"AnsiModeReport", "\x1b[4;2$y", {}},
        KeyCase{"KittyFlagsReply", "\x1b[?1u", {}}, KeyCase{"StatusReport", "\x1b[0n", {}},
        KeyCase{"WindowSizeReport", "\x1b[8;50;80t", {}},
        KeyCase{"OscColourWithSt", "\x1b]11;rgb:0000/0000/0000\x1b\\", {}},
        KeyCase{"OscColourWithBel", "\x1b]10;rgb:ffff/ffff/ffff\x07", {}},
        KeyCase{"OscTitle", "\x1b]lno solo\x1b\\", {}},
        KeyCase{"DcsStatusString", "\x1bP1$r0m\x1b\\", {}},
        KeyCase{"DcsVersion", "\x1bP>|XTerm(390)\x1b\\", {}},
        KeyCase{"ApcGraphicsReply", "\x1b_Gi=1;OK\x1b\\", {}},
        KeyCase{"PrivacyMessage", "\x1b^no\x1b\\", {}},
        KeyCase{"StartOfString", "\x1bXnos\x1b\\", {}},
        KeyCase{"StringCancelled", "\x1b]11;n\x18", {}},
        KeyCase{"StringBrokenOffByAKey", "\x1b]11;n\x1b[A", {0, 72}},
        KeyCase{"PasteMarkersAroundKeys", "\x1b[200~no\x1b[201~", {'n', 'o'}},
        KeyCase{"UnknownNumber", "\x1b[99~", {}}, KeyCase{"NoNumber", "\x1b[~", {}},
        KeyCase{"UnknownNumberWithCtrlShift", "\x1b[99@", {}}, KeyCase{"UnknownSs3", "\x1bOz", {}},
        KeyCase{"UnknownFinal", "\x1b[1;5z", {}}, KeyCase{"TooManyParameters", "\x1b[1;2;3;4A", {}},
        KeyCase{"KittyWithTooManyParameters", "\x1b[97;1;97;1u", {}},
        KeyCase{"KeyNumberNotOne", "\x1b[2;5A", {}},
        KeyCase{"IntermediateBeforeFinal", "\x1b[1 q", {}},
        KeyCase{"MalformedKeyNumberThenDollar", "\x1b[7?$y", {}},
        KeyCase{"SequenceCutByAKey", "\x1b[1;5\x1b[B", {0, 80}},
        KeyCase{"SequenceCutByEnter", "\x1b[12\r", {13}}),
    kCaseName);

// The other forms terminals send for the same keys.
INSTANTIATE_TEST_SUITE_P(
    OtherForms, KeyPress,
    ::testing::Values(
        // The modifier as the first parameter: xterm with modifyCursorKeys 0, tmux.
        KeyCase{"CtrlUpModifierFirst", "\x1b[5A", {0, 141}},
        KeyCase{"CtrlDownModifierFirst", "\x1b[5B", {0, 145}},
        KeyCase{"CtrlRightModifierFirst", "\x1b[5C", {0, 116}},
        KeyCase{"CtrlLeftModifierFirst", "\x1b[5D", {0, 115}},
        KeyCase{"ShiftLeftModifierFirstIsLeft", "\x1b[2D", {0, 75}},
        KeyCase{"AltHomeModifierFirst", "\x1b[3H", {0, 151}},
        KeyCase{"CtrlF1ModifierFirst", "\x1b[5P", {0, 94}},
        KeyCase{"CtrlF3ModifierFirst", "\x1b[5R", {0, 96}},
        // SS3 with parameters: older xterms, termwiz.
        KeyCase{"CtrlLeftSs3", "\x1bO1;5D", {0, 115}}, KeyCase{"AltF1Ss3", "\x1bO1;3P", {0, 104}},
        KeyCase{"ShiftUpSs3IsUp", "\x1bO1;2A", {0, 72}},
        KeyCase{"CtrlUpSs3", "\x1bO1;5A", {0, 141}}, KeyCase{"AltEndSs3", "\x1bO1;3F", {0, 159}},
        KeyCase{"CtrlF3Ss3", "\x1bO1;5R", {0, 96}}, KeyCase{"Ss3KeyNumberNotOne", "\x1bO2;5A", {}},
        // rxvt's n $ is complete as it stands: what follows is a new key.
        KeyCase{"RxvtShiftHomeThenY", "\x1b[7$y", {0, 71, 'y'}},
        KeyCase{"RxvtShiftHomeThenEnter", "\x1b[7$\r", {0, 71, 13}},
        KeyCase{"RxvtShiftDeleteThenUp", "\x1b[3$\x1b[A", {0, 83, 0, 72}},
        KeyCase{"RxvtShiftF12ThenDollar", "\x1b[24$$", {0, 136, '$'}},
        // The kitty table's second form of the keypad centre.
        KeyCase{"KittyKeypadBeginByNumber", "\x1b[57427~", {0, 76}},
        KeyCase{"KittyKeypadCtrlBeginByNumber", "\x1b[57427;5~", {0, 76}},
        // mintty's ESC in its application escape mode.
        KeyCase{"MinttyEsc", "\x1bO[", {27}}, KeyCase{"MinttyAltEscIsEsc", "\x1b\x1bO[", {27}},
        KeyCase{"MinttyEscThenKey", "\x1bO[n", {27, 'n'}},
        KeyCase{"MinttyEscWithAParameterIsNoKey", "\x1bO1[", {}},
        // st's Insert outside application keypad mode.
        KeyCase{"StInsert", "\x1b[4h", {0, 82}}, KeyCase{"StAltInsert", "\x1b\x1b[4h", {0, 162}},
        KeyCase{"OtherModeNumberIsNoKey", "\x1b[3h", {}},
        KeyCase{"StInsertWithAnotherModeIsNoKey", "\x1b[4;1h", {}},
        KeyCase{"NumberKeyWithThreeParametersIsNoKey", "\x1b[2;5;1~", {}},
        // ESC before a control byte that is no key of its own: Alt with that
        // letter, as the PC has Alt before Ctrl (every letter below).
        KeyCase{"AltCtrlHIsBackspace", "\x1b\b", {8}},
        KeyCase{"AltCtrlClosingBracketIsCtrlBracket", "\x1b\x1d", {0x1D}},
        KeyCase{"AltCtrlUnderscoreIsCtrlUnderscore", "\x1b\x1f", {0x1F}},
        KeyCase{"EscThenAltCtrlX", "\x1b\x1b\x18", {27, 0, 45}}),
    kCaseName);

// Alt+Ctrl with each letter as ESC and the control byte, which kitty, tmux,
// termwiz and crossterm send: the PC's Alt with the letter, as kitty's
// CSI letter ; 7 u gives. Ctrl+H, I and M are the bytes of Backspace,
// Tab and Enter, keys of their own: Alt with them is the key.
std::vector<KeyCase> AltCtrlLetterCases() {
  const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int first[] = {16, 30, 44};
  std::vector<KeyCase> cases;
  for (std::size_t row = 0; row < std::size(rows); ++row) {
    for (std::size_t i = 0; i < rows[row].size(); ++i) {
      const char letter = rows[row][i];
      if (letter == 'h' || letter == 'i' || letter == 'm') {
        continue;
      }
      const std::string name = std::string("AltCtrl") + static_cast<char>(letter - 'a' + 'A');
      const Keys expected{0, first[row] + static_cast<int>(i)};
      cases.push_back({name, std::string("\x1b") + static_cast<char>(letter & 0x1F), expected});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AltCtrlLetters, KeyPress, ::testing::ValuesIn(AltCtrlLetterCases()),
                         kCaseName);

// mintty's digits with Ctrl, CSI 1 ; 5 p..y, and with Ctrl+Alt, CSI 1 ; 7 p..y:
// Ctrl+2 is the PC's Ctrl-2, Ctrl+6 is 30, Ctrl drops from the other digits;
// Ctrl+Alt is Alt.
std::vector<KeyCase> MinttyDigitCases() {
  std::vector<KeyCase> cases;
  for (int digit = 0; digit <= 9; ++digit) {
    const std::string final_byte(1, static_cast<char>('p' + digit));
    const std::string number = std::to_string(digit);
    const Keys ctrl = digit == 2 ? Keys{0, 3} : digit == 6 ? Keys{30} : Keys{'0' + digit};
    cases.push_back({"MinttyCtrl" + number, "\x1b[1;5" + final_byte, ctrl});
    cases.push_back(
        {"MinttyCtrlAlt" + number, "\x1b[1;7" + final_byte, {0, digit == 0 ? 129 : 119 + digit}});
  }
  cases.push_back({"MinttyCtrlAltShift1", "\x1b[1;8q", {0, 120}});
  cases.push_back({"MinttyWithThreeParametersIsNoKey", "\x1b[1;5;1p", {}});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(MinttyDigits, KeyPress, ::testing::ValuesIn(MinttyDigitCases()),
                         kCaseName);

// Malformed and rare input: still one key press, one delivery.
INSTANTIATE_TEST_SUITE_P(
    OneKeyOneDelivery, KeyPress,
    ::testing::Values(KeyCase{"LastPlaneFirstCharacter", "\xf4\x80\x80\x80", {'?'}},
                      KeyCase{"LastPlaneLastCharacter", "\xf4\x8f\xbf\xbf", {'?'}},
                      KeyCase{"BeyondTheLastPlane", "\xf4\x90\x80\x80", {'?'}},
                      KeyCase{"FirstAfterTheLeadBytes", "\xf5\x80", {'?', '?'}},
                      KeyCase{"LeadByteAfterALeadByte", "\xc3\xc3\xa1", {'?', 0xE1}},
                      KeyCase{"LeadByteInAFourByteCharacter", "\xf0\x9f\xc3\xa1", {'?', 0xE1}},
                      // A control byte is no byte of a sequence: it cuts the sequence
                      // short and is a key of its own, as is what follows it.
                      KeyCase{"CsiCutByUnitSeparator", "\x1b[\x1fy", {'[', 0x1F, 'y'}},
                      KeyCase{"CsiParameterCutByUnitSeparator", "\x1b[1\x1fy", {0x1F, 'y'}},
                      KeyCase{"LinuxFunctionCutByEnter", "\x1b[[\r", {13}},
                      KeyCase{"LinuxFunctionCutByAKey", "\x1b[[\x1b[B", {0, 80}},
                      KeyCase{"KittyLowSurrogateIsNoKey", "\x1b[57343u", {}},
                      KeyCase{"KittyHighSurrogateIsNoKey", "\x1b[55296u", {}},
                      KeyCase{"KittyAfterTheSurrogates", "\x1b[57344u", {}},
                      KeyCase{"KittyBeforeTheSurrogates", "\x1b[55295u", {'?'}},
                      KeyCase{"KittyLastC1Control", "\x1b[159u", {'?'}},
                      KeyCase{"KittyNoBreakSpace", "\x1b[160u", {0xA0}},
                      KeyCase{"KittyLastCodeOfUnicode", "\x1b[1114111u", {'?'}},
                      KeyCase{"KittyBeyondUnicodeIsNoKey", "\x1b[1114112u", {}},
                      // A mouse report in mode 1005 at the last column it reaches, and an
                      // X10 report from a window of 162 columns or more whose bytes read
                      // as UTF-8.
                      KeyCase{"MouseUtf8ClickAtColumn2015", "\x1b[M \xdf\xbf!", {}},
                      KeyCase{"MouseUtf8ClickAtColumn95", "\x1b[M \x7f\xc2\x80", {}},
                      KeyCase{"MouseX10ClickAtColumn162", "\x1b[M \xc2\xa0", {}},
                      KeyCase{"MouseX10ClickAtColumn162ThenAKey", "\x1b[M \xc2\xa0\x1b[A", {0, 72}},
                      KeyCase{
                          "MouseX10ClickAtColumn162ThenTwoKeys", "\x1b[M \xc2\xa0\rq", {13, 'q'}},
                      KeyCase{"MouseX10LastByteIsNoLeadThenAKey", "\x1b[M \xc2\x41\r", {13}},
                      KeyCase{"MouseX10ByteThatBeginsNoCharacterThenAKey", "\x1b[M \xe0!q", {'q'}},
                      // An introducer of a string and then a byte that cannot begin
                      // one: Alt with the introducer's key, then '?', then the key after.
                      KeyCase{"DcsIntroducerThenByte80", "\x1bP\x80q", {0, 25, '?', 'q'}},
                      KeyCase{"OscIntroducerThenByte80", "\x1b]\x80q", {']', '?', 'q'}},
                      KeyCase{"ApcIntroducerThenByte80", "\x1b_\x80q", {'_', '?', 'q'}},
                      KeyCase{"PmIntroducerThenByte80", "\x1b^\x80q", {'^', '?', 'q'}},
                      KeyCase{"SosIntroducerThenByte80", "\x1bX\x80q", {0, 45, '?', 'q'}}),
    kCaseName);

// The short wait as an explicit event: reads in turn, kWait where nothing
// more comes within it.
const std::string kWait = "(the short wait runs out)";

struct SplitCase {
  std::string name;
  std::vector<std::string> reads;
  Keys keys;

  friend void PrintTo(const SplitCase& split, std::ostream* out) { *out << split.name; }
};

class SplitKey : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitKey, DeliversWhatArrivedInTime) {
  KeyDecoder decoder;
  std::deque<unsigned char> keys;
  for (const std::string& read : GetParam().reads) {
    if (read == kWait) {
      ASSERT_TRUE(decoder.Pending()) << "nothing was left to wait for";
      decoder.Timeout(keys);
    } else {
      decoder.Feed(AsBytes(read), keys);
    }
  }
  EXPECT_FALSE(decoder.Pending()) << "the case should end where nothing is left to wait for";
  EXPECT_EQ(AsKeys(keys), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    ShortWait, SplitKey,
    ::testing::Values(
        SplitCase{"EscThenRestInTime", {"\x1b", "[A"}, {0, 72}},
        SplitCase{"EscThenRestLate", {"\x1b", kWait, "[A"}, {27, '[', 'A'}},
        SplitCase{"BracketThenRestInTime", {"\x1b[", "A"}, {0, 72}},
        SplitCase{"BracketAlone", {"\x1b[", kWait}, {'['}},
        SplitCase{"Ss3ThenRestInTime", {"\x1bO", "P"}, {0, 59}},
        SplitCase{"Ss3Alone", {"\x1bO", kWait}, {0, 24}},
        SplitCase{"AltFollowsLate", {"\x1b", kWait, "n"}, {27, 'n'}},
        SplitCase{"AltInTime", {"\x1b", "n"}, {0, 49}},
        SplitCase{"UnfinishedSequenceDeliversNothing", {"\x1b[1;", "5"}, {}},
        SplitCase{"UnfinishedSequenceCutByTheNextKey", {"\x1b[19", "\x1b[1;5C"}, {0, 116}},
        SplitCase{"TwoEscKeys", {"\x1b\x1b", kWait}, {27, 27}},
        SplitCase{"EscEscThenBracketAlone", {"\x1b\x1b[", kWait}, {27, '['}},
        SplitCase{"RxvtShiftAlone", {"\x1b[7$"}, {0, 71}},
        SplitCase{"RxvtShiftThenNextKey", {"\x1b[7$", "\x1b[A"}, {0, 71, 0, 72}},
        SplitCase{"RxvtShiftSelectThenNextKey", {"\x1b[4$", "q"}, {0, 79, 'q'}},
        SplitCase{"OscIntroducerAlone", {"\x1b]", kWait}, {']'}},
        SplitCase{"DcsIntroducerAlone", {"\x1bP", kWait}, {0, 25}},
        SplitCase{"LongOscSplitLate", {"\x1b]11;rgb:0000/", "0000/0000\x1b\\", "q"}, {'q'}},
        SplitCase{"StSplit", {"\x1b]11;rgb:0/0/0\x1b", "\\q"}, {'q'}},
        SplitCase{"LoneEscInAString", {"\x1b]11;rgb", "\x1b", kWait}, {27}},
        SplitCase{"CharacterInTime", {"\xc3", "\xa1"}, {0xE1}},
        SplitCase{"CharacterCutByTheWait", {"\xc3", kWait, "\xa1", "q"}, {'?', 'q'}},
        SplitCase{"StrayContinuationAfterALateRest", {"\xe2", kWait, "\x82\xac\x80"}, {'?', '?'}},
        SplitCase{"CharacterRestAfterTwoWaits", {"\xc3", kWait, kWait, "\xa1"}, {'?', '?'}},
        // A terminal that sends Latin-2, one byte a key, the keys with time
        // between them: "ó" "ą" "ś" "ź", and "č" "é". Each key is one '?'.
        SplitCase{"Latin2KeysOneAtATime",
                  {"\xf3", kWait, kWait, "\xb1", "\xb6", "\xbc"},
                  {'?', '?', '?', '?'}},
        SplitCase{
            "Latin2LeadBytesOneAtATime", {"\xe8", kWait, kWait, "\xe9", kWait, kWait}, {'?', '?'}},
        SplitCase{"MouseReportSplit", {"\x1b[M", " #", "-q"}, {'q'}},
        SplitCase{"LinuxFunctionSplit", {"\x1b[[", "A"}, {0, 59}},
        // An X10 report is over once it has its three bytes and nothing more
        // comes in time; the rest of a mode-1005 report comes in time.
        SplitCase{"MouseX10AtColumn162ThenAKey", {"\x1b[M \xc2\xa0", kWait, "q"}, {'q'}},
        SplitCase{
            "MouseX10AtColumn162ThenALeadByte", {"\x1b[M \xc2\xa0", kWait, "\xc3\xa1"}, {0xE1}},
        SplitCase{"MouseUtf8InTwoReads", {"\x1b[M \xc2\x80", "\xc3\x8f", "q"}, {'q'}},
        SplitCase{"MouseUtf8ContinuationInTime", {"\x1b[M !\xc2", "\x80", "q"}, {'q'}},
        SplitCase{"MinttyEscSplit", {"\x1bO", "["}, {27}}),
    kCaseName);

// A sequence under way when the short wait runs out stays under way: its
// late rest is no key, and ESC still gets through.
TEST(KeyDecoderWait, SequenceUnderWayOutlastsTheWait) {
  KeyDecoder decoder;
  std::deque<unsigned char> keys;
  decoder.Feed(AsBytes("\x1b[19"), keys);
  EXPECT_FALSE(decoder.Pending()) << "nothing to decide: only the rest can come";
  decoder.Timeout(keys);
  decoder.Feed(AsBytes(";3~"), keys);
  EXPECT_EQ(AsKeys(keys), (Keys{0, 111}));

  keys.clear();
  decoder.Feed(AsBytes("\x1b]11;rgb:ffff/"), keys);
  decoder.Timeout(keys);
  decoder.Feed(AsBytes("ffff/ffff"), keys);
  decoder.Timeout(keys);
  decoder.Feed(AsBytes("\x07n"), keys);
  EXPECT_EQ(AsKeys(keys), (Keys{'n'}));

  keys.clear();
  decoder.Feed(AsBytes("\x1b]11;rgb:ffff/"), keys);
  decoder.Timeout(keys);
  decoder.Feed(AsBytes("\x1b"), keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Timeout(keys);
  EXPECT_EQ(AsKeys(keys), (Keys{27})) << "ESC leaves even a string never ended";
}

// An intermediate byte is as much under way as a parameter: after ESC [ $
// and a pause, the next byte is the sequence's final one, no key.
TEST(KeyDecoderWait, IntermediateUnderWayOutlastsTheWait) {
  KeyDecoder decoder;
  std::deque<unsigned char> keys;
  decoder.Feed(AsBytes("\x1b[$"), keys);
  EXPECT_FALSE(decoder.Pending());
  decoder.Timeout(keys);
  decoder.Feed(AsBytes("a"), keys);
  EXPECT_EQ(AsKeys(keys), Keys{});
  decoder.Feed(AsBytes("q"), keys);
  EXPECT_EQ(AsKeys(keys), (Keys{'q'}));
}

}  // namespace
}  // namespace kocka
