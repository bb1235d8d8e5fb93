/*
 * Checks the two-way mapping between code page 437 bytes and Unicode, and the UTF-8 made from it.
 * The mapping is not one to one: several characters can lead to one code.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace tome {
namespace {

TEST(Cp437Test, EveryCodeWithAGlyphComesBackFromIt) {
  // Codes 0 and 0xFF are left out because both show as a space, which cannot lead back to either.
  for (int code = 1; code < 0xFF; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code))), code) << code;
  }
}

TEST(Cp437Test, NulAndFFShowAsBlanks) {
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U' ');
  EXPECT_EQ(Cp437ToUtf8(0x00), " ");
  EXPECT_EQ(Cp437ToUtf8(0xFF), " ");
}

TEST(Cp437Test, GlyphsOfTheCharacterGenerator) {
  struct Case {
    uint8_t code;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x0F, U'\u263C'}, {0x10, U'\u25BA'},
      {0x1F, U'\u25BC'}, {0x41, U'A'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
      {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC9, U'\u2554'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xFE, U'\u25A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.code), c.glyph) << int(c.code);
}

TEST(Cp437Test, Utf8OfGlyphsAndStrings) {
  EXPECT_EQ(Cp437ToUtf8(0x01), "\u263A");
  EXPECT_EQ(Cp437ToUtf8(0xC4), "\u2500");
  EXPECT_EQ(Cp437StringToUtf8("A\x01\xB1z"), "A\u263A\u2592z");
  EXPECT_EQ(Cp437StringToUtf8(""), "");
}

TEST(Cp437Test, ControlCodesMapToThemselvesAndForeignCharactersToNothing) {
  EXPECT_EQ(UnicodeToCp437(U'\r'), 13);
  EXPECT_EQ(UnicodeToCp437(U'\x1b'), 27);
  // The DEL character and the house glyph U+2302 both give 0x7F, but the code turns back into the
  // glyph.
  EXPECT_EQ(UnicodeToCp437(U'\x7f'), 0x7F);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // euro sign
  // The no-break space gives 0xFF, though 0xFF is shown as a plain space.
  EXPECT_EQ(UnicodeToCp437(U'\u00A0'), 0xFF);
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);  // beta, drawn as sharp s
}

}  // namespace
}  // namespace tome
