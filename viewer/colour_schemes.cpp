// The numbered colour schemes 0..18, the prompt colour and the colours the
// viewer draws in.
#include "viewer/colour_schemes.h"

#include <iterator>

#include "screen/primitives.h"

namespace tome {

namespace {

// One scheme's own values; kKept leaves the attribute as the schemes before
// it set it.
constexpr int kKept = -1;

struct SchemeStep {
  int textAttr, emph1Attr, emph2Attr, emph3Attr, barAttr;
};

// Schemes 2..18, in order. Scheme 0 is the built-in default and scheme 1 the
// book's own colours; both are set in code.
constexpr SchemeStep kSchemeSteps[] = {
    {0x07, 0x0C, 0x0E, 0x0A, 0x40},    // 2
    {kKept, 0x0E, 0x0F, 0x03, 0x80},   // 3
    {kKept, 0x0F, 0x0E, 0x03, 0x1E},   // 4
    {0x0F, 0x0E, 0x0B, 0x0A, 0x4F},    // 5
    {0x02, 0x03, 0x0E, 0x0F, 0x80},    // 6
    {0x0E, 0x0F, 0x0A, 0x0B, 0x1F},    // 7
    {0x03, kKept, 0x0E, 0x04, 0x90},   // 8
    {kKept, kKept, 0x02, 0x04, 0x30},  // 9
    {0x1F, 0x1E, 0x1A, 0x1C, 0x90},    // 10
    {kKept, kKept, 0x1A, 0x13, 0x70},  // 11
    {kKept, kKept, 0x1A, 0x1B, 0x30},  // 12
    {0x1E, 0x1F, 0x1B, 0x17, 0x70},    // 13
    {0x1A, kKept, 0x1E, 0x1B, 0x90},   // 14
    {0x9F, 0x9E, 0x9A, 0x9B, 0x70},    // 15
    {0x5E, 0x5F, 0x5A, 0x5B, 0x40},    // 16
    {0x8F, 0x8E, 0x8A, 0x8B, 0x70},    // 17
    {0xF0, 0xF1, 0xF4, 0xF2, 0x70},    // 18
};
constexpr int kFirstStep = 2;

void Take(uint8_t& attr, int value) {
  if (value != kKept) attr = static_cast<uint8_t>(value);
}

}  // namespace

// Schemes build on each other: scheme n is scheme 0, then the values of
// schemes 1, 2, ..., n in turn. A number above 18 runs through all of them.
void ApplyColourScheme(ViewerState& v, uint8_t scheme) {
  const bool colour = IsColourDisplay(v.screen);
  v.textAttr = 0x07;
  v.emph1Attr = 0x0E;
  v.emph2Attr = colour ? 0x0A : 0x0E;
  v.emph3Attr = colour ? 0x0F : 0x0E;
  v.barAttr = 0x70;
  if (scheme >= 1) {
    v.textAttr = v.book.Byte(offset::kTextColour);
    v.emph1Attr = v.book.Byte(offset::kEmph1Colour);
    v.emph2Attr = v.book.Byte(offset::kEmph2Colour);
    v.emph3Attr = v.book.Byte(offset::kEmph3Colour);
    v.barAttr = v.book.Byte(offset::kBarColour);
  }
  for (int k = kFirstStep;
       k <= scheme && k - kFirstStep < static_cast<int>(std::size(kSchemeSteps)); ++k) {
    const SchemeStep& step = kSchemeSteps[k - kFirstStep];
    Take(v.textAttr, step.textAttr);
    Take(v.emph1Attr, step.emph1Attr);
    Take(v.emph2Attr, step.emph2Attr);
    Take(v.emph3Attr, step.emph3Attr);
    Take(v.barAttr, step.barAttr);
  }
  v.reader.textAttr = v.textAttr;  // plain picture cells follow the scheme
}

// White on black where the book's bar is blue (schemes 4 and 7), else white
// on blue.
void SetPromptAttr(ViewerState& v) {
  const uint8_t scheme = v.book.Byte(offset::kSchemeNumber);
  v.promptAttr = (scheme == 4 || scheme == 7) ? MakeAttr(15, 0) : MakeAttr(15, 1);
}

uint8_t BackgroundOf(uint8_t attr) {
  return attr / 16;
}

void UseTextAttr(ViewerState& v) {
  v.screen.textAttr = v.textAttr;
}

bool BoxColours(ViewerState& v, int& fg, int& bg) {
  const bool colour = IsColourDisplay(v.screen);
  fg = colour ? 15 : 7;
  bg = colour ? 1 : 0;
  return colour;
}

}  // namespace tome
