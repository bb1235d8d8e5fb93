#include <map>

#include "screen/console.h"
#include "screen/keyboard.h"
#include "tests/screen/screen_fixture.h"

namespace tome {
namespace {

// Scripts keys from a readable text: characters stand for themselves, names
// in braces for the other keys ("{End}x{Enter}").
void PushKeys(FakePlatform& fake, const std::string& keys) {
  static const std::map<std::string, int> named = {
      {"Enter", 13},
      {"Esc", 27},
      {"BS", 8},
      {"Home", -scan::kHome},
      {"End", -scan::kEnd},
      {"Left", -scan::kLeft},
      {"Right", -scan::kRight},
      {"Del", -scan::kDel},
      {"Ins", -scan::kIns},
      {"Up", -scan::kUp},
      {"Down", -scan::kDown},
      {"Resize", -kResizeScan},
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '{') {
      fake.PushChar(static_cast<uint8_t>(keys[i]));
      continue;
    }
    size_t close = keys.find('}', i);
    int key = named.at(keys.substr(i + 1, close - i - 1));
    if (key < 0) {
      fake.PushScan(static_cast<uint8_t>(-key));
    } else {
      fake.PushChar(static_cast<uint8_t>(key));
    }
    i = close;
  }
}

TEST(ReadKeyCode, CharactersAndScanCodes) {
  ScreenFixture f;
  f.fake.PushChar('g');
  f.fake.PushScan(scan::kHome);
  EXPECT_EQ(ReadKeyCode(f.s), 'g');
  EXPECT_FALSE(f.s.extendedKey);
  EXPECT_EQ(ReadKeyCode(f.s), 'G');  // Home has the code of G
  EXPECT_TRUE(f.s.extendedKey);
}

TEST(UpperCase, OnlySmallLettersChange) {
  EXPECT_EQ(UpperCase("Mixed CASE 09, {a-z} \x82\x84~"), "MIXED CASE 09, {A-Z} \x82\x84~");
  EXPECT_EQ(UpperCase(""), "");
}

constexpr int kColumn = 10, kRow = 5;

// Each script runs in a fresh field at column 10 of row 5, with insert mode
// on at the start.
TEST(EditLine, KeyScripts) {
  struct Case {
    const char* initial;
    int width;
    const char* keys;
    const char* text;  // returned
    int cursor;        // cursor column afterwards
    uint8_t ending;
    bool extended;
  } cases[] = {
      {"abc", 37, "{Enter}", "abc", 13, 13, false},
      {"abc", 37, "x{Enter}", "x", 11, 13, false},  // typing at once replaces
      {"abc", 37, "{End}x{Enter}", "abcx", 14, 13, false},
      {"abc", 37,
       "~\x80\xE9\xFF\x7F"
       "d{Enter}",
       "abcd", 14, 13, false},  // not typeable
      {"abc", 37, "{Home}x{Enter}", "xabc", 11, 13, false},
      {"abc", 37, "{Ins}{Home}x{Enter}", "xbc", 11, 13, false},
      {"abcd", 37, "{Home}{Right}{Del}{Enter}", "acd", 11, 13, false},
      {"abc", 37, "{Del}{Enter}", "abc", 13, 13, false},
      {"abc", 37, "{BS}{Enter}", "ab", 12, 13, false},
      {"abc", 37, "{Home}{BS}{Left}{Enter}", "abc", 10, 13, false},
      {"abc", 37, "{Right}{Enter}", "abc", 13, 13, false},       // Right at the end of the text
      {"abc", 3, "{Left}{Right}{Enter}", "abc", 12, 13, false},  // ... at the last cell
      {"abc", 3, "{Home}{End}{Enter}", "abc", 12, 13, false},    // End on a full field
      {"ab", 3, "{Home}{End}{Enter}", "ab", 12, 13, false},
      // Overwrite at the last cell keeps replacing it.
      {"", 5, "{Ins}abcdefg{Enter}", "abcdg", 14, 13, false},
      // A full field in insert mode ignores typing; Del and Backspace still work.
      {"", 3, "abcd{Enter}", "abc", 12, 13, false},
      {"", 3, "abcd{Del}{Enter}", "ab", 12, 13, false},
      {"", 3, "abcd{BS}{Enter}", "ac", 11, 13, false},
      // An initial text longer than the field accepts no typing past it.
      {"abcdef", 3, "{Right}x{Enter}", "abcdef", 16, 13, false},
      {"abcdef", 3, "{Ins}{Home}x{Enter}", "xbcdef", 11, 13, false},
      {"abc", 37, "{End}xy{Esc}", "abc", 47, 27, false},
      {"abc", 37, "{End}d{Up}", "abcd", 14, scan::kUp, true},
      {"abc", 37, "{BS}{Down}", "ab", 12, scan::kDown, true},
      {"abc", 37, "{Resize}x{Enter}", "x", 11, 13, false},  // a resize is no key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << '"' << c.initial << "\" width " << c.width << " keys " << c.keys);
    ScreenFixture f;
    PushKeys(f.fake, c.keys);
    uint8_t ending = 0;
    std::string text = EditLine(f.s, kColumn, kRow, c.width, c.initial, ending);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(f.mem().cursorColumn, c.cursor);
    EXPECT_EQ(f.mem().cursorRow, kRow);
    EXPECT_EQ(ending, c.ending);
    EXPECT_EQ(f.s.extendedKey, c.extended);
    EXPECT_EQ(f.fake.KeysLeft(), 0u);
    // The field shows the text, blanks after it.
    std::string shown = f.Chars(kColumn, kRow, std::max<int>(c.width, text.size()));
    EXPECT_EQ(shown.substr(0, text.size()), text);
    EXPECT_EQ(shown.find_first_not_of(' ', text.size()), std::string::npos);
    EXPECT_EQ(f.mem().cursorStart, 6);  // the editing cursor
  }
}

TEST(EditLine, InsertModeLastsFromOneFieldToTheNext) {
  ScreenFixture f;
  uint8_t ending;
  PushKeys(f.fake, "{Ins}{Enter}");
  EditLine(f.s, kColumn, kRow, 10, "abc", ending);
  EXPECT_FALSE(f.s.insertMode);
  PushKeys(f.fake, "{Home}x{Enter}");
  EXPECT_EQ(EditLine(f.s, kColumn, kRow, 10, "abc", ending), "xbc");
}

TEST(EditLine, MonochromeEditingCursor) {
  ScreenFixture f(Adapter::VgaMono);
  PushKeys(f.fake, "{Enter}");
  uint8_t ending;
  EditLine(f.s, kColumn, kRow, 10, "", ending);
  EXPECT_EQ(f.mem().cursorStart, 12);
  EXPECT_EQ(f.mem().cursorEnd, 13);
}

// The bottom-row prompt: bright prompt, coloured field while editing, and
// afterwards prompt and text in the caller's attribute.
TEST(InputField, RowWhileAndAfterEditing) {
  for (Adapter adapter : {Adapter::VgaColour, Adapter::VgaMono}) {
    ScreenFixture f(adapter);
    const uint8_t fieldAttr = adapter == Adapter::VgaMono ? 0x70 : 0x1F;
    const std::string prompt = " Text to find: ";
    f.s.textAttr = 0xB4;
    std::string text = "needle";
    uint8_t ending = 0;

    PushKeys(f.fake, "{End}s");
    EXPECT_THROW(InputField(f.s, 1, 25, 37, prompt, text, ending), NoMoreKeys);
    EXPECT_EQ(f.Chars(1, 25, 22), prompt + "needles");
    EXPECT_EQ(f.mem().Attr(1, 25), 0x3F);
    EXPECT_EQ(f.mem().Attr(15, 25), 0x3F);
    for (int column = 16; column <= 52; ++column) ASSERT_EQ(f.mem().Attr(column, 25), fieldAttr);
    EXPECT_EQ(f.mem().Attr(53, 25), 0x07);
    EXPECT_EQ(f.mem().cursorColumn, 23);

    text = "needle";
    f.s.textAttr = 0xB4;
    PushKeys(f.fake, "{End}{BS}{BS}{Enter}");
    InputField(f.s, 1, 25, 37, prompt, text, ending);
    EXPECT_EQ(text, "need");
    EXPECT_EQ(ending, 13);
    EXPECT_EQ(f.s.textAttr, 0xB4);
    EXPECT_EQ(f.fake.RowText(25), prompt + "need" + std::string(80 - 19, ' '));
    for (int column = 1; column <= 52; ++column) ASSERT_EQ(f.mem().Attr(column, 25), 0xB4);
    EXPECT_EQ(f.mem().Attr(53, 25), 0x07);
    EXPECT_EQ(f.mem().cursorColumn, 53);
  }
}

// A resize while the field waits: the caller repaints, and prompt, text and
// cursor come back on the row it names, the edit going on where it was.
TEST(InputField, RepaintedWhereTheCallerSaysAfterAResize) {
  ScreenFixture f;
  const std::string prompt = " Text to find: ";
  std::string text = "needle";
  uint8_t ending = 0;
  int repaints = 0;
  const FieldRepaint repaint = [&] {
    ++repaints;
    f.s.textAttr = 0x07;  // what the repaint leaves must not matter
    f.s.memory().cursorStart = 0x20;
    ConsoleWindow(f.s, 1, 1, 80, 30);
    return 30;
  };
  f.s.textAttr = 0x4E;
  PushKeys(f.fake, "{Left}");
  f.fake.PushResize(30);
  PushKeys(f.fake, "x");
  EXPECT_THROW(InputField(f.s, 1, 25, 37, prompt, text, ending, repaint), NoMoreKeys);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(f.Chars(1, 30, 22), prompt + "needlxe");
  EXPECT_EQ(f.mem().Attr(1, 30), 0x4F);
  EXPECT_EQ(f.mem().Attr(16, 30), 0x1F);
  EXPECT_EQ(f.mem().Attr(52, 30), 0x1F);
  EXPECT_EQ(f.mem().cursorRow, 30);
  EXPECT_EQ(f.mem().cursorColumn, 22);
  EXPECT_EQ(f.mem().cursorStart, 6);  // the editing cursor again

  text = "needle";
  f.fake.PushResize(25);
  PushKeys(f.fake, "{Enter}");
  f.s.textAttr = 0x4E;
  InputField(f.s, 1, 30, 37, prompt, text, ending, [&] {
    ConsoleWindow(f.s, 1, 1, 80, 25);
    return 25;
  });
  EXPECT_EQ(text, "needle");
  EXPECT_EQ(f.fake.RowText(25), prompt + "needle" + std::string(80 - 21, ' '));
  EXPECT_EQ(f.s.textAttr, 0x4E);
}

}  // namespace
}  // namespace tome
