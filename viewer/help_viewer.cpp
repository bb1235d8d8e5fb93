// The help page: the start of HELP.DOC on a framed screen, the key word of
// each line (up to its first colon) in yellow.
//
// HELP.DOC is read as a DOS text file: a line ends at a CR, and an LF right
// after the CR belongs to that line end; Ctrl-Z ends the file. Files written
// on this system end their lines with a lone LF, so that ends a line too. A
// line keeps its first 255 characters and the rest of it is skipped. Only
// the lines the page shows are read, and never more than kReadLimit bytes,
// so a huge file or one without line ends costs no more than a page.
#include "viewer/help_viewer.h"

#include <string>

#include "platform/files.h"
#include "screen/keyboard.h"
#include "screen/primitives.h"
#include "viewer/marking.h"
#include "viewer/prompts.h"
#include "viewer/renderer.h"
#include "viewer/startup.h"
#include "viewer/status_bars.h"

namespace tome {

namespace {

constexpr char kNoHelpMessage[] = "Cannot find HELP.DOC";
constexpr int kCR = 13, kLF = 10, kCtrlZ = 26;
constexpr size_t kLineMax = 255;
constexpr size_t kReadLimit = 1 << 20;
constexpr int kYellow = 14;

// The lines of an open help file, one byte read ahead.
class HelpLines {
 public:
  explicit HelpLines(InputFile& file) : file_(file) { next_ = Fetch(); }

  // At the end of the file, at a Ctrl-Z, after a read error or at the read limit.
  bool AtEnd() const { return next_ < 0 || next_ == kCtrlZ; }

  // Reads the next line into `line`; false when a read failed before the
  // line was complete.
  bool ReadLine(std::string& line) {
    line.clear();
    while (!AtEnd()) {
      const int c = next_;
      next_ = Fetch();
      if (c == kCR) {
        if (next_ == kLF) next_ = Fetch();
        return true;
      }
      if (c == kLF) return true;
      if (line.size() < kLineMax) line += static_cast<char>(c);
    }
    return !file_.Failed();
  }

 private:
  int Fetch() {
    if (budget_ == 0) return -1;
    --budget_;
    return file_.ReadByte();
  }

  InputFile& file_;
  int next_ = -1;
  size_t budget_ = kReadLimit;
};

// One line on row `row`: the key word up to and including the first colon
// in yellow from column 2, the rest in the box colours after it.
void DrawHelpLine(ViewerState& v, int row, const std::string& line, int fg, int bg) {
  const size_t colon = line.find(':');
  int column = 2;
  std::string rest = line;
  if (colon != std::string::npos) {
    WriteAt(v.screen, 2, row, MakeAttr(kYellow, bg), line.substr(0, colon + 1));
    rest = line.substr(colon + 1);
    column = 2 + static_cast<int>(colon) + 1;
  }
  WriteAt(v.screen, column, row, MakeAttr(fg, bg), rest);
}

// Paints the page at the current size; false (and nothing drawn) when the
// file cannot be opened.
bool DrawHelpPage(ViewerState& v) {
  int fg, bg;
  BoxColours(v, fg, bg);
  InputFile file;
  if (!file.Open(HelpFilePath(v))) return false;

  ScreenLayer& s = v.screen;
  FillRect(s, 1, 1, kScreenColumns, v.screenRows, fg, bg, ' ');
  DrawBox(s, 1, 1, kScreenColumns, v.screenRows, fg, bg, 1);
  WriteCentredRow(s, 1, kScreenColumns, 1, MakeAttr(kYellow, bg), " Help ");

  HelpLines lines(file);
  std::string line;
  for (int n = 1; n <= v.screenRows - 4 && !lines.AtEnd(); ++n) {
    if (!lines.ReadLine(line)) break;
    DrawHelpLine(v, n + 2, line, fg, bg);
  }
  file.Close();

  WriteCentredRow(s, 1, kScreenColumns, v.screenRows, MakeAttr(kYellow, bg), " Press any key ");
  return true;
}

}  // namespace

void ShowHelp(ViewerState& v) {
  if (!v.helpFound || !DrawHelpPage(v)) {
    ShowMessage(v, kNoHelpMessage);
    return;
  }
  ScreenLayer& s = v.screen;
  bool resized = false;
  for (;;) {
    v.answerKey = ReadKeyCode(s);
    if (!IsResizeKey(s, v.answerKey)) break;
    // The terminal changed size: the page is painted again at the new size.
    SetUpVideo(v);
    DrawHelpPage(v);
    resized = true;
  }
  if (resized) UpdateMark(v);
  DrawStatusBars(v);
  DrawTextWindow(v);
}

}  // namespace tome
