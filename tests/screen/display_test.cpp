/*
 * Runs the screen layer on a fake platform and checks it from both ends: what the layer concludes
 * about the adapter, and what its calls leave in the fake's screen memory, mode and port values.
 * An adapter, mode or display code is put into the fake first, then the layer is built on it and
 * called. Nothing is shared between cases, as each builds a fresh fake and layer.
 */
#include "screen/console.h"
#include "screen/primitives.h"
#include "screen/screen_init.h"
#include "tests/screen/screen_fixture.h"

namespace tome {
namespace {

// What each adapter reports, and how the layer starts on it.
TEST(DisplayDetection, PerAdapter) {
  struct Case {
    const char* name;
    Adapter adapter;
    int mode;  // -1: the adapter's own
    DisplayKind kind;
    bool colour, egaVga, mono7;
  } cases[] = {
      {"MDA", Adapter::Mda, -1, kDisplayMda, false, false, true},
      {"CGA", Adapter::Cga, -1, kDisplayCga, true, false, false},
      {"CGA mode 2", Adapter::Cga, 2, kDisplayCga, false, false, false},
      {"EGA mono", Adapter::EgaMono, -1, kDisplayEgaMono, false, true, true},
      {"EGA colour", Adapter::EgaColour, -1, kDisplayEgaColour, true, true, false},
      {"MCGA mono", Adapter::McgaMono, -1, kDisplayMcgaMono, false, true, false},
      {"MCGA colour", Adapter::McgaColour, -1, kDisplayMcgaColour, true, true, false},
      {"VGA mono", Adapter::VgaMono, -1, kDisplayVgaMono, false, true, true},
      {"VGA colour", Adapter::VgaColour, -1, kDisplayVgaColour, true, true, false},
      {"VGA mode 2", Adapter::VgaColour, 2, kDisplayVgaColour, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake(c.adapter);
    // The mode has to be in place before InitScreenLayer runs, so that the layer starts up on it.
    if (c.mode >= 0) fake.videoMode = static_cast<uint8_t>(c.mode);
    ScreenLayer s(fake);
    InitScreenLayer(s);
    EXPECT_EQ(DetectDisplay(s), c.kind);
    EXPECT_EQ(IsColourDisplay(s), c.colour);
    EXPECT_EQ(HasEgaVga(s), c.egaVga);
    // A forced mode must survive the start: CGA mode 2 still reads 2, while MDA by itself gives 7
    // and CGA 3.
    EXPECT_EQ(VideoMode(s), c.mode >= 0 ? c.mode : (c.mono7 ? 7 : 3));
    EXPECT_EQ(s.monoScreen, c.mono7);
    EXPECT_EQ(s.screenSegment, c.mono7 ? 0xB000 : 0xB800);
    // Of these rows only the two CGA ones wait for retrace, since MCGA counts as EGA/VGA here.
    EXPECT_EQ(s.retraceWait, !c.mono7 && !c.egaVga);

    CursorOn(s);
    EXPECT_EQ(fake.Screen().cursorStart, c.mono7 ? 12 : 6);
    EXPECT_EQ(fake.Screen().cursorEnd, c.mono7 ? 13 : 7);
    EXPECT_FALSE(fake.Screen().cursorHidden);
    CursorOff(s);
    EXPECT_TRUE(fake.Screen().cursorHidden);
  }
}

TEST(DisplayDetection, DisplayCombinationCodes) {
  struct Case {
    uint8_t code;
    DisplayKind kind;
  } cases[] = {{0x00, kDisplayNone},      {0x01, kDisplayMda},        {0x02, kDisplayCga},
               {0x04, kDisplayEgaColour}, {0x05, kDisplayEgaMono},    {0x06, kDisplayCga},
               {0x07, kDisplayVgaMono},   {0x08, kDisplayVgaColour},  {0x0A, kDisplayMcgaColour},
               {0x0B, kDisplayMcgaMono},  {0x0C, kDisplayMcgaColour}, {0xFF, kDisplayCga}};
  for (const Case& c : cases) {
    FakePlatform fake(Adapter::VgaColour);
    // Only the code changes while the adapter stays VGA colour, so a differing result can come
    // only from the code.
    fake.bios.profile.displayCombination = c.code;
    ScreenLayer s(fake);
    EXPECT_EQ(DetectDisplay(s), c.kind) << "code " << int(c.code);
  }
}

TEST(Blinking, EachVideoClassUsesItsOwnSwitch) {
  FakePlatform cga(Adapter::Cga);
  ScreenLayer sc(cga);
  BlinkOff(sc, kClassCga);
  // 09h and 29h differ in bit 5 (20h), the blink enable bit of the CGA mode register.
  EXPECT_EQ(cga.lastPort3D8, 0x09);
  EXPECT_FALSE(cga.Screen().blink);
  BlinkOn(sc, kClassCga);
  EXPECT_EQ(cga.lastPort3D8, 0x29);
  EXPECT_TRUE(cga.Screen().blink);

  FakePlatform vga(Adapter::VgaColour);
  ScreenLayer sv(vga);
  BlinkOff(sv, kClassEgaVga);
  EXPECT_FALSE(vga.Screen().blink);
  BlinkOn(sv, kClassEgaVga);
  EXPECT_TRUE(vga.Screen().blink);
  EXPECT_EQ(vga.lastPort3D8, 0);

  FakePlatform mda(Adapter::Mda);
  ScreenLayer sm(mda);
  BlinkOff(sm, kClassMono);
  // On the mono class BlinkOff changes nothing: blinking stays on and no port value is recorded.
  EXPECT_TRUE(mda.Screen().blink);
  EXPECT_EQ(mda.lastPort3D8, 0);
}

TEST(CursorShape, ZeroZeroHidesAndReadsBackAsZero) {
  ScreenFixture f;
  SetCursorShape(f.s, 0, 0);
  Registers regs;
  regs.ax = 0x0300;
  f.fake.VideoInterrupt(regs);
  EXPECT_EQ(regs.cx, 0x2000);
  EXPECT_TRUE(f.mem().cursorHidden);
  SetCursorShape(f.s, 2, 9);
  EXPECT_FALSE(f.mem().cursorHidden);
  EXPECT_EQ(f.mem().cursorStart, 2);
  EXPECT_EQ(f.mem().cursorEnd, 9);
}

// Text modes through the console: mode 3 gives 25 clear rows; the 8x8 font
// gives what the display has for it.
TEST(TextMode, ModeThreeAndTheSmallFont) {
  struct Case {
    Adapter adapter;
    int fontRows;
  } cases[] = {{Adapter::VgaColour, 50},
               {Adapter::EgaColour, 43},
               {Adapter::Cga, 25},
               {Adapter::McgaColour, 25}};
  for (const Case& c : cases) {
    ScreenFixture f(c.adapter);
    f.FillPattern();
    // An attribute other than 07h, so that the reset by the font change shows.
    f.s.textAttr = 0x4E;
    ConsoleSetFont8x8(f.s);
    // The screen bottom counts from 0 and windowY2 from 1: 50 rows give 49 and 50.
    EXPECT_EQ(ConsoleScreenBottom(f.s), c.fontRows - 1);
    EXPECT_EQ(f.s.windowY2, c.fontRows);
    EXPECT_EQ(f.s.textAttr, 0x07);

    f.fake.videoMode = 0x12;  // a graphics mode
    // Filled again so that the blank row below proves the mode set cleared it.
    f.FillPattern();
    BlinkOff(f.s, kClassEgaVga);
    ConsoleSetTextMode3(f.s);
    EXPECT_EQ(VideoMode(f.s), 3);
    EXPECT_EQ(ConsoleScreenBottom(f.s), 24);
    EXPECT_EQ(f.s.windowY2, 25);
    EXPECT_EQ(f.fake.RowText(1), std::string(80, ' '));
    EXPECT_EQ(f.mem().Attr(80, 25), 0x07);
  }
}

}  // namespace
}  // namespace tome
