#include "viewer/program_links.h"

#include "platform/control_codes.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "viewer/prompts.h"
#include "viewer/renderer.h"
#include "viewer/shutdown.h"
#include "viewer/status_bars.h"
#include "viewer/video.h"

namespace tome {

namespace {

constexpr size_t kLinkParamsMax = 80;
constexpr char kSelectPrompt[] =
    " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ";

// The book line on the bottom row of the text window.
uint16_t LastWindowLine(const ViewerState& v) {
  return static_cast<uint16_t>(v.linesAbove() + v.screenRows - 2);
}

// Back from the program's screen to the viewer's, in text mode.
void BackToViewerScreen(ViewerState& v) {
  v.screen.platform.ShowOwnScreen();
  SetUpVideo(v);
}

// The centred message of a launch that failed, on a cleared screen; painted
// again at the new size after a resize.
void ShowLaunchFailure(ViewerState& v, const std::string& name) {
  ScreenLayer& s = v.screen;
  BackToViewerScreen(v);
  auto line = [&](int row, std::string_view text) { WriteCentred(s, 1, 80, row, 14, 0, text); };
  auto draw = [&] {
    FillRect(s, 1, 1, kScreenColumns, v.screenRows, 7, 0, ' ');
    switch (v.launch.launchResult) {
      case kLaunchNotFound:
        line(10, name + " not found.  Press any key.");
        break;
      case kLaunchNoMemory:
        line(10, "Not enough memory to run program.");
        line(11, "Consider increasing the availability of");
        line(12, "either EMS memory or disk space on current drive.");
        line(13, "Press any key.");
        break;
      default:
        line(10, "Cannot execute " + name + "   Press any key.");
        break;
    }
  };
  draw();
  WaitForAnyKey(v, [&] {
    SetUpVideo(v);
    draw();
  });
}

}  // namespace

bool IsLinkLine(ViewerState& v, uint16_t line) {
  const std::string text = ExtractLine(v.reader, line, true);
  return !v.reader.isPicture && text.starts_with("[X");
}

void StepLinkLine(ViewerState& v, uint16_t& selected, LinkDirection direction) {
  const uint16_t last = LastWindowLine(v);
  if (direction == LinkDirection::Down) {
    selected = selected == last ? v.topLine : static_cast<uint16_t>(selected + 1);
  } else {
    selected = selected == v.topLine ? last : static_cast<uint16_t>(selected - 1);
  }
}

namespace {

// The bar over the row of `selected`: its characters in the bar's colours.
void HighlightLinkLine(ViewerState& v, uint16_t selected) {
  ScreenLayer& s = v.screen;
  const uint8_t barAttr = IsColourDisplay(s) ? MakeAttr(0, 3) : MakeAttr(0, 7);
  const int row = selected - v.linesAbove() + 1;
  for (int column = 1; column <= kScreenColumns; ++column) {
    WriteAt(s, column, row, barAttr, std::string(1, static_cast<char>(CharAt(s, column, row))));
  }
}

}  // namespace

void MoveLinkBar(ViewerState& v, uint16_t& selected, LinkDirection direction) {
  if (selected >= v.topLine) DrawLine(v, selected, selected - v.linesAbove() + 1);
  // Called only with two or more link lines in the window, so this ends;
  // the count bounds it all the same.
  for (int steps = 0; steps < v.screenRows; ++steps) {
    StepLinkLine(v, selected, direction);
    if (IsLinkLine(v, selected)) break;
  }
  HighlightLinkLine(v, selected);
}

ParsedLink ParseLink(std::string_view text) {
  ParsedLink link;
  // Positions count from 1, as in the link's description; past the end of
  // the line every character reads as a NUL.
  auto at = [&](size_t i) { return i >= 1 && i <= text.size() ? text[i - 1] : '\0'; };
  size_t i = 3;
  for (int option = 0; option < 2; ++option) {
    while (at(i) == ' ') ++i;
    if (at(i) == '-') {
      ++i;
      if (at(i) == 'P' || at(i) == 'p') link.noPause = true;
      if (at(i) == 'S' || at(i) == 's') link.noSwap = true;
      ++i;
    }
  }
  while (i <= text.size() && at(i) != ':') ++i;
  if (i > text.size()) return link;  // no ":"
  ++i;
  size_t k = i + 1;
  while (k <= text.size() && at(k) != ']') ++k;
  if (k > text.size()) return link;  // no "]"
  std::string program(text.substr(i - 1, k - i));

  size_t blank = program.find(' ');
  if (blank != std::string::npos) {
    size_t first = program.find_first_not_of(' ', blank);
    if (first != std::string::npos) link.params = program.substr(first, kLinkParamsMax);
    program.resize(blank);
  }
  link.present = true;
  link.written = program;
  link.program = UpperCase(program);
  return link;
}

void RunLink(ViewerState& v, std::string_view text) {
  ScreenLayer& s = v.screen;
  const uint8_t rememberedRows = v.screenRows;
  const ParsedLink link = ParseLink(text);
  const std::string& name = link.program;
  // No program text (no ":" or "]"): nothing to run, and the screen stays as
  // it is. A blank name is looked for like any other, and not found.
  if (!link.present) return;

  ShutDown(v);
  ConsoleWrite(s, "Executing " + name + "\r\n");
  // The search matches the name as the book writes it; messages show it in capitals.
  LaunchProgram(v.launch, s.platform, link.written, link.params, link.noSwap);

  if (v.launch.launchResult != kLaunchRan) {
    ShowLaunchFailure(v, name);
  } else {
    CursorOff(s);
    if (!link.noPause) {
      // Over whatever the program left, on the terminal's last row now.
      const int lastRow = ConsoleScreenBottom(s) + 1;
      WriteCentredRow(s, 1, 80, lastRow, MakeAttr(14, 0), "Press any key to return to text viewer");
      WaitForAnyKey(v);  // the viewer's screen is painted whole afterwards anyway
    }
    BackToViewerScreen(v);
    DrawStatusBars(v);
  }

  if (v.screenRows < rememberedRows && (rememberedRows == 43 || rememberedRows == 50)) {
    ConsoleSetFont8x8(s);
    v.screenRows = static_cast<uint8_t>(ConsoleScreenBottom(s) + 1);
    ClassifyVideo(v);
    CursorOff(s);
    DrawStatusBars(v);
  }
}

void SelectLink(ViewerState& v) {
  ScreenLayer& s = v.screen;
  const uint16_t last = LastWindowLine(v);
  int links = 0;
  uint16_t first = 0;
  // (line >= topLine stops the count should it wrap past line 65535.)
  for (uint16_t line = v.topLine; line <= last && line >= v.topLine; ++line) {
    if (IsLinkLine(v, line)) {
      if (links++ == 0) first = line;
    }
  }

  uint16_t chosen = 0;
  if (links == 1) {
    chosen = first;
  } else if (links > 1) {
    const uint8_t promptAttr = IsColourDisplay(s) ? MakeAttr(14, 4) : MakeAttr(0, 7);
    auto drawPrompt = [&] { WriteAt(s, 1, v.screenRows, promptAttr, kSelectPrompt); };
    drawPrompt();
    uint16_t selected = static_cast<uint16_t>(v.topLine - 1);
    MoveLinkBar(v, selected, LinkDirection::Down);
    // After a resize: the prompt on the new bottom row, the bar where it
    // was, or on the first link line when the window lost that line.
    auto redraw = [&] {
      drawPrompt();
      if (selected > LastWindowLine(v)) {
        selected = static_cast<uint16_t>(v.topLine - 1);
        MoveLinkBar(v, selected, LinkDirection::Down);
      } else {
        HighlightLinkLine(v, selected);
      }
    };
    for (;;) {
      // Upper-cased like every key, scan codes too (Alt+F9, 70h, reads as
      // Down, 50h), as in the main loop.
      const uint8_t key = UpperKey(ReadPromptKey(v, redraw));
      if (s.extendedKey) {
        if (key == scan::kUp || key == scan::kLeft) MoveLinkBar(v, selected, LinkDirection::Up);
        if (key == scan::kDown || key == scan::kRight) {
          MoveLinkBar(v, selected, LinkDirection::Down);
        }
        continue;
      }
      if (key == kEnter || key == 'X') {
        chosen = selected;
        break;
      }
      if (key == kEsc) break;
    }
  }
  if (chosen != 0) {
    std::string text = ExtractLine(v.reader, chosen, true);
    RunLink(v, text);
  }
  DrawStatusBars(v);
  DrawTextWindow(v);
}

}  // namespace tome
