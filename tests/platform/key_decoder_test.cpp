/*
 * Checks how terminal input bytes become BIOS keys, pairs of an ASCII code and a scan code. Bytes
 * go in through Add, finished keys come out through Next, and Timeout tells the decoder how much
 * time has passed. An Esc byte may be a key by itself or the start of a sequence, so the decoder
 * holds such bytes back until they are complete or the escape delay runs out. Most tests are
 * tables of byte strings and expected keys run through one decoder, so each case also relies on
 * the one before leaving nothing behind.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/terminal_caps.h"

namespace tome {

// This and PrintTo stand outside the unnamed namespace so that gtest and the comparison of vectors
// find them through the namespace of BiosKey.
bool operator==(const BiosKey& a, const BiosKey& b) {
  return a.ascii == b.ascii && a.scan == b.scan;
}
// Without the casts to int, the byte fields would be printed as raw characters, control codes
// among them.
void PrintTo(const BiosKey& k, std::ostream* os) {
  *os << "{ascii " << int(k.ascii) << ", scan " << std::hex << int(k.scan) << "}";
}

namespace {

// Feeds bytes, lets the escape delay pass, and collects every key.
std::vector<BiosKey> Decode(KeyDecoder& decoder, const std::string& bytes) {
  for (char c : bytes) decoder.Add(static_cast<uint8_t>(c));
  // Passing the whole delay settles bytes still held back: a lone Esc becomes a key, an unfinished
  // sequence is dropped. Otherwise they would run into the next case.
  decoder.Timeout(KeyDecoder::kEscapeDelayMs);
  std::vector<BiosKey> keys;
  while (auto key = decoder.Next()) keys.push_back(*key);
  return keys;
}

// The entry is loaded once and shared. If it is missing on this system, the failure is recorded
// and an empty table stands in, since a fatal assertion cannot be used in a function that returns
// a value.
const TerminalCaps& Xterm() {
  static const TerminalCaps caps = [] {
    std::string error;
    std::optional<TerminalCaps> loaded = LoadTerminalCaps("xterm-256color", error);
    if (!loaded) ADD_FAILURE() << error;
    return loaded.value_or(TerminalCaps{});
  }();
  return caps;
}

// A key with a character, given with the scan code of its place on the keyboard.
BiosKey Char(uint8_t ascii, uint8_t scan) {
  return {ascii, scan};
}
// An ASCII code of 0 marks an extended key, told apart by its scan code alone.
BiosKey Scan(uint8_t scan) {
  return {0, scan};
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<BiosKey> keys;
};

// The cases share one decoder and run in order, so a failure can also come from bytes left by the
// case before.
void ExpectKeys(KeyDecoder& decoder, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Decode(decoder, c.bytes), c.keys) << c.what;
}

TEST(KeyDecoderTest, CharactersAndControlKeys) {
  KeyDecoder decoder(Xterm().keys);
  ExpectKeys(decoder, {
                          {"letter", "a", {Char('a', 0x1E)}},
                          {"capital", "C", {Char('C', 0x2E)}},
                          {"digit", "7", {Char('7', 0x08)}},
                          {"blank", " ", {Char(' ', 0x39)}},
                          {"Enter", "\r", {Char(13, 0x1C)}},
                          {"Tab", "\t", {Char(9, 0x0F)}},
                          {"Backspace as DEL", "\x7f", {Char(8, 0x0E)}},
                          {"Backspace as BS", "\b", {Char(8, 0x0E)}},
                          {"Ctrl+S", "\x13", {Char(19, 0x1F)}},
                          {"Ctrl+L", "\x0c", {Char(12, 0x26)}},
                          {"Ctrl+Q", "\x11", {Char(17, 0x10)}},
                          {"lone Esc", "\x1b", {Char(27, 0x01)}},
                          {"Esc twice", "\x1b\x1b", {Char(27, 0x01), Char(27, 0x01)}},
                          {"several", "ab\r", {Char('a', 0x1E), Char('b', 0x30), Char(13, 0x1C)}},
                      });
}

TEST(KeyDecoderTest, EditingKeysPlainAndModified) {
  KeyDecoder decoder(Xterm().keys);
  // In these sequences the number after the semicolon is one more than the sum of Shift 1, Alt 2
  // and Ctrl 4, so 5 is Ctrl and 6 is Ctrl+Shift. Shift alone leaves an arrow's code unchanged,
  // and Ctrl+Shift+Left counts as Ctrl+Left. The arrows come in two forms, ESC O and ESC [, and
  // both must decode.
  ExpectKeys(decoder, {
                          {"Up, keypad mode", "\x1bOA", {Scan(0x48)}},
                          {"Up, cursor mode", "\x1b[A", {Scan(0x48)}},
                          {"Down", "\x1bOB", {Scan(0x50)}},
                          {"Left", "\x1bOD", {Scan(0x4B)}},
                          {"Right", "\x1bOC", {Scan(0x4D)}},
                          {"Home", "\x1bOH", {Scan(0x47)}},
                          {"End", "\x1bOF", {Scan(0x4F)}},
                          {"PgUp", "\x1b[5~", {Scan(0x49)}},
                          {"PgDn", "\x1b[6~", {Scan(0x51)}},
                          {"Ins", "\x1b[2~", {Scan(0x52)}},
                          {"Del", "\x1b[3~", {Scan(0x53)}},
                          {"Shift+Up", "\x1b[1;2A", {Scan(0x48)}},
                          {"Ctrl+Left", "\x1b[1;5D", {Scan(0x73)}},
                          {"Ctrl+Right", "\x1b[1;5C", {Scan(0x74)}},
                          {"Ctrl+Up", "\x1b[1;5A", {Scan(0x8D)}},
                          {"Ctrl+Down", "\x1b[1;5B", {Scan(0x91)}},
                          {"Ctrl+Home", "\x1b[1;5H", {Scan(0x77)}},
                          {"Ctrl+End", "\x1b[1;5F", {Scan(0x75)}},
                          {"Ctrl+PgUp", "\x1b[5;5~", {Scan(0x84)}},
                          {"Ctrl+PgDn", "\x1b[6;5~", {Scan(0x76)}},
                          {"Ctrl+Shift+Left", "\x1b[1;6D", {Scan(0x73)}},
                          {"Alt+Left", "\x1b[1;3D", {Scan(0x9B)}},
                          {"Alt+PgDn", "\x1b[6;3~", {Scan(0xA1)}},
                          {"Ctrl+Del", "\x1b[3;5~", {Scan(0x93)}},
                          {"Shift+Tab", "\x1b[Z", {Scan(0x0F)}},
                          {"keypad Enter", "\x1bOM", {Char(13, 0x1C)}},
                      });
}

TEST(KeyDecoderTest, FunctionKeysPlainAndModified) {
  KeyDecoder decoder(Xterm().keys);
  // F1 to F10 have consecutive codes in each group, but F11 and F12 lie apart. Plain F10 is 0x3B +
  // 9 = 0x44, while F11 is 0x85; Shift+F10 is 0x54 + 9 = 0x5D, while Shift+F12 is 0x88.
  ExpectKeys(decoder, {
                          {"F1", "\x1bOP", {Scan(0x3B)}},
                          {"F4", "\x1bOS", {Scan(0x3E)}},
                          {"F5", "\x1b[15~", {Scan(0x3F)}},
                          {"F10", "\x1b[21~", {Scan(0x44)}},
                          {"F11", "\x1b[23~", {Scan(0x85)}},
                          {"F12", "\x1b[24~", {Scan(0x86)}},
                          {"Shift+F1", "\x1b[1;2P", {Scan(0x54)}},
                          {"Shift+F3", "\x1b[1;2R", {Scan(0x56)}},
                          {"Shift+F10", "\x1b[21;2~", {Scan(0x5D)}},
                          {"Shift+F12", "\x1b[24;2~", {Scan(0x88)}},
                          {"Ctrl+F1", "\x1b[1;5P", {Scan(0x5E)}},
                          {"Ctrl+F12", "\x1b[24;5~", {Scan(0x8A)}},
                          {"Alt+F1", "\x1b[1;3P", {Scan(0x68)}},
                          {"Alt+F10", "\x1b[21;3~", {Scan(0x71)}},
                          {"Alt+F12", "\x1b[24;3~", {Scan(0x8C)}},
                      });
}

TEST(KeyDecoderTest, AltWithAKey) {
  KeyDecoder decoder(Xterm().keys);
  // A terminal sends Alt as an Esc before the key. The result has no character, so Alt+C and
  // Alt+Shift+C are the same key. ESC [ and ESC O also begin longer sequences, so they become
  // Alt+[ and Alt+O after the delay has passed with nothing following.
  ExpectKeys(decoder, {
                          {"Alt+C",
                           "\x1b"
                           "c",
                           {Scan(0x2E)}},
                          {"Alt+Shift+C",
                           "\x1b"
                           "C",
                           {Scan(0x2E)}},
                          {"Alt+X", "\x1bx", {Scan(0x2D)}},
                          {"Alt+1",
                           "\x1b"
                           "1",
                           {Scan(0x78)}},
                          {"Alt+=", "\x1b=", {Scan(0x83)}},
                          {"Alt+[ (nothing follows)", "\x1b[", {Scan(0x1A)}},
                          {"Alt+O (nothing follows)", "\x1bO", {Scan(0x18)}},
                          {"Alt+Backspace", "\x1b\x7f", {Scan(0x0E)}},
                          {"Alt+Enter", "\x1b\r", {Scan(0x1C)}},
                      });
}

TEST(KeyDecoderTest, Utf8CharactersBecomeTheirCodePage437Codes) {
  KeyDecoder decoder;
  // Such characters have no key of their own, so their scan code is 0. One that the code page
  // lacks gives no key at all, and neither does malformed UTF-8. A letter that breaks off a
  // character is still read as itself: C3 followed by 'a' gives just the 'a'.
  ExpectKeys(decoder, {
                          {"e acute", "\xc3\xa9", {Char(0x82, 0)}},
                          {"sharp s", "\xc3\x9f", {Char(0xE1, 0)}},
                          {"light shade", "\xe2\x96\x91", {Char(0xB0, 0)}},
                          {"euro: not in the code page", "\xe2\x82\xac", {}},
                          {"emoji: not in the code page", "\xf0\x9f\x98\x80", {}},
                          {"stray continuation byte",
                           "\x80"
                           "a",
                           {Char('a', 0x1E)}},
                          {"overlong slash", "\xc0\xaf", {}},
                          {"broken off by a letter",
                           "\xc3"
                           "a",
                           {Char('a', 0x1E)}},
                          {"unfinished at the delay", "\xe2\x96", {}},
                      });
}

TEST(KeyDecoderTest, UnknownSequencesAreDroppedWhole) {
  KeyDecoder decoder(Xterm().keys);
  // An unknown sequence is swallowed up to and including its final byte, so none of it shows up as
  // typed text: in the reply the 'c' belongs to the sequence and the 'q' is a key. An Esc inside a
  // sequence drops what came before and starts a new one.
  ExpectKeys(decoder, {
                          {"unknown tilde key", "\x1b[99~", {}},
                          {"device attributes reply",
                           "\x1b[?64;1;2c"
                           "q",
                           {Char('q', 0x10)}},
                          {"focus report", "\x1b[I", {}},
                          {"unknown SS3", "\x1bO~", {}},
                          {"unfinished at the delay", "\x1b[1;5", {}},
                          {"broken off by Esc", "\x1b[1\x1b[B", {Scan(0x50)}},
                          {"keys around", "a\x1b[99zb", {Char('a', 0x1E), Char('b', 0x30)}},
                      });
}

TEST(KeyDecoderTest, SequencesInOneReadComeOutInOrder) {
  KeyDecoder decoder(Xterm().keys);
  EXPECT_EQ(
      Decode(decoder, "\x1b[A\x1b[B\x1bOPx\x1b[6~"),
      (std::vector<BiosKey>{Scan(0x48), Scan(0x50), Scan(0x3B), Char('x', 0x2D), Scan(0x51)}));
}

// Bytes that come in one read decode as they would one at a time: the same
// keys, and the same bytes held back for the delay. Pieces of sequences are
// strung together at random, with a run of parameters longer than any
// sequence.
TEST(KeyDecoderTest, BytesReadTogetherDecodeAsOneByOne) {
  std::mt19937 random(80);
  std::uniform_int_distribution<int> byte(0, 255), piece(0, 6), pieces(1, 12);
  const std::string kinds[] = {"\x1b", "\x1b[", "\x1bO", "\x1b[1;5", "\xe2\x94", "~A",
                               std::string(40, '1')};
  // Takes the finished keys without letting time pass, so bytes still held back stay in the
  // decoder for the checks after it.
  auto taken = [](KeyDecoder& decoder) {
    std::vector<BiosKey> keys;
    while (auto key = decoder.Next()) keys.push_back(*key);
    return keys;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    for (int i = pieces(random); i > 0; --i) {
      const int kind = piece(random);
      // In odd rounds all pieces come from the table. In even rounds the last kind, the run of
      // forty digits, is replaced by one random byte, so both long parameters and stray bytes are
      // covered.
      bytes += kind < 6 || round % 2 ? kinds[kind] : std::string(1, static_cast<char>(byte(random)));
    }
    // Both decoders are new in each round, so a difference comes from this round's bytes alone.
    KeyDecoder oneByOne(Xterm().keys), together(Xterm().keys);
    for (char c : bytes) oneByOne.Add(static_cast<uint8_t>(c));
    together.Add(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // Compared before the delay as well as after it: two decoders could agree in the end and still
    // have given out a key at different times.
    ASSERT_EQ(taken(together), taken(oneByOne)) << testing::PrintToString(bytes);
    ASSERT_EQ(together.Waiting(), oneByOne.Waiting()) << testing::PrintToString(bytes);
    together.Timeout(KeyDecoder::kEscapeDelayMs);
    oneByOne.Timeout(KeyDecoder::kEscapeDelayMs);
    ASSERT_EQ(taken(together), taken(oneByOne)) << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoderTest, ALoneEscWaitsForTheEscapeDelay) {
  KeyDecoder decoder;
  decoder.Add(0x1B);
  EXPECT_TRUE(decoder.Waiting());
  // One millisecond short of the delay, the Esc must still be held back; the last one turns it
  // into a key.
  decoder.Timeout(KeyDecoder::kEscapeDelayMs - 1);
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_EQ(decoder.MillisecondsLeft(), 1);
  decoder.Timeout(1);
  EXPECT_EQ(decoder.Next(), Char(27, 0x01));
  EXPECT_FALSE(decoder.Waiting());
}

TEST(KeyDecoderTest, EachByteStartsTheDelayAgain) {
  KeyDecoder decoder;
  decoder.Add(0x1B);
  decoder.Timeout(KeyDecoder::kEscapeDelayMs - 10);
  decoder.Add('[');
  // The two waits add up to 20 ms less than twice the delay. Were the time not counted afresh from
  // the '[', the sequence would be cut off before its 'D' arrives.
  decoder.Timeout(KeyDecoder::kEscapeDelayMs - 10);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Add('D');
  // The key is ready with no further Timeout, since the 'D' completes the sequence.
  EXPECT_EQ(decoder.Next(), Scan(0x4B));
  EXPECT_FALSE(decoder.Waiting());
}

TEST(KeyDecoderTest, CompleteSequencesNeedNoDelay) {
  KeyDecoder decoder(Xterm().keys);
  // The final byte settles the key at once, and the 'z' after it starts clean as a plain letter.
  for (char c : std::string("\x1b[1;5D")) decoder.Add(static_cast<uint8_t>(c));
  EXPECT_EQ(decoder.Next(), Scan(0x73));
  decoder.Add('z');
  EXPECT_EQ(decoder.Next(), Char('z', 0x2C));
}

TEST(KeyDecoderTest, TheTableFollowsTheTerminfoNames) {
  // A made-up terminal whose keys send unusual sequences.
  KeyDecoder decoder({{"kLFT5", "\x1b[9z"},
                      {"kNXT5", "\x1bQn"},
                      {"kf13", "\x1b[s1"},
                      {"kf25", "\x1b[c1"},
                      {"kdch1", "\x1b[delete"},
                      {"kcbt", "\x1b|"},
                      {"kf2", "\x1bOA"},  // a common form (Up), taken by the entry for F2
                      {"kich1", "i"}});  // a key that is not a sequence is left out
  // The entry's sequences are looked up by capability name and come before the built-in common
  // forms: ESC O A is F2 here, while ESC [ A, which the entry does not claim, is still Up. The
  // last case shows that a capability not starting with Esc cannot take a letter away from typing.
  ExpectKeys(decoder, {
                          {"kLFT5 is Ctrl+Left", "\x1b[9z", {Scan(0x73)}},
                          {"kNXT5 is Ctrl+PgDn", "\x1bQn", {Scan(0x76)}},
                          {"kf13 is Shift+F1", "\x1b[s1", {Scan(0x54)}},
                          {"kf25 is Ctrl+F1", "\x1b[c1", {Scan(0x5E)}},
                          {"kdch1 is Del", "\x1b[delete", {Scan(0x53)}},
                          {"kcbt is Shift+Tab", "\x1b|", {Scan(0x0F)}},
                          {"the entry's own form wins", "\x1bOA", {Scan(0x3C)}},
                          {"the other common forms stay", "\x1b[A", {Scan(0x48)}},
                          {"i is a letter", "i", {Char('i', 0x17)}},
                      });
}

TEST(KeyDecoderTest, ASequenceNamedTwiceIsTheLaterNamesKey) {
  // Sequences alike in their first eight bytes are still told apart.
  KeyDecoder decoder({{"kf1", "\x1b[longer1"},
                      {"kf2", "\x1b[longer"},
                      {"kf3", "\x1b[longer12"},
                      {"kf4", "\x1b[longer1"},
                      {"kf5", "\x1b[x"},
                      {"kf6", "\x1b[x"},
                      {"kf7", "\x1b[x"},
                      {"kfoo12345", "\x1b[y"}});  // not a key capability
  // One sequence here is the beginning of another: "longer" also starts "longer1" and "longer12".
  // Each still gives its own key, so the decoder cannot settle for the shortest match while more
  // bytes are there. Of kf5, kf6 and kf7 on the same bytes, the last gives F7, 0x41.
  ExpectKeys(decoder, {
                          {"kf4 after kf1", "\x1b[longer1", {Scan(0x3E)}},
                          {"the shorter one", "\x1b[longer", {Scan(0x3C)}},
                          {"the longer one", "\x1b[longer12", {Scan(0x3D)}},
                          {"the last of three", "\x1b[x", {Scan(0x41)}},
                          {"an unknown name maps nothing", "\x1b[y", {}},
                      });
  // An unknown name gives -1, which must not be used as an index into the names.
  EXPECT_EQ(KeyCapabilityIndex("kfoo12345"), -1);
  // Name to index and back has to return the same name.
  EXPECT_EQ(KeyCapabilityNames()[KeyCapabilityIndex("kLFT5")], "kLFT5");
  EXPECT_EQ(KeyCapabilityNames()[KeyCapabilityIndex("kbs")], "kbs");
}

TEST(KeyDecoderTest, OtherTerminalsForms) {
  std::string error;
  // Needs the terminfo entry for the Linux console on the system running the tests.
  std::optional<TerminalCaps> linux = LoadTerminalCaps("linux", error);
  ASSERT_TRUE(linux) << error;
  KeyDecoder console(linux->keys);
  // The console's F1 to F5 have a second '[' after the first. Taken as the final byte, it would
  // leave the 'A' behind as a typed letter.
  ExpectKeys(console, {
                          {"Linux console F1", "\x1b[[A", {Scan(0x3B)}},
                          {"Linux console F5", "\x1b[[E", {Scan(0x3F)}},
                          {"Linux console Home", "\x1b[1~", {Scan(0x47)}},
                      });
  // Without an entry's keys, the common forms still decode.
  KeyDecoder bare;
  // In the rxvt forms the modifier lies in the last byte instead of a parameter: a small letter
  // for the arrows, and '^' in place of '~' for Ctrl.
  ExpectKeys(bare, {
                       {"rxvt Shift+Left", "\x1b[d", {Scan(0x4B)}},
                       {"rxvt Ctrl+Left", "\x1bOd", {Scan(0x73)}},
                       {"rxvt Ctrl+PgUp", "\x1b[5^", {Scan(0x84)}},
                       {"vt220 End", "\x1b[4~", {Scan(0x4F)}},
                       {"xterm Ctrl+Right", "\x1b[1;5C", {Scan(0x74)}},
                   });
}

TEST(KeyDecoderTest, AnyBytesAtAllLeaveItReady) {
  KeyDecoder decoder(Xterm().keys);
  std::mt19937 random(437);
  std::uniform_int_distribution<int> byte(0, 255), length(1, 12);
  // Each round opens with a start that leaves the decoder waiting for more, except the empty one,
  // which begins straight with random bytes.
  const std::string starts[] = {"\x1b", "\x1b[", "\x1bO", "\x1b[1;", "\xe2", ""};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes = starts[round % 6];
    for (int i = length(random); i > 0; --i) bytes += static_cast<char>(byte(random));
    // The keys themselves are of no interest here; what counts is the state left after the delay.
    Decode(decoder, bytes);
    ASSERT_FALSE(decoder.Waiting());
  }
  // The same decoder has gone through all the rounds, so a plain Up shows that nothing was left
  // over to spoil it.
  EXPECT_EQ(Decode(decoder, "\x1b[A"), std::vector<BiosKey>{Scan(0x48)});
}

}  // namespace
}  // namespace tome
