// The help page: the start of HELP.DOC on a framed screen, the key word of
// each line (up to its first colon) in yellow. Where no HELP.DOC is found
// the page shows the viewer's own key page (built_in_key_page.h) instead;
// "Cannot find HELP.DOC" is left for a help file that cannot be read.
//
// HELP.DOC is read as a DOS text file: a line ends at a CR, and an LF right
// after the CR belongs to that line end; Ctrl-Z ends the file. Files written
// on this system end their lines with a lone LF, so that ends a line too. A
// line keeps its first 255 characters. The file is read up to kReadLimit
// bytes, so a huge file or one without line ends is never read whole. A file that is valid UTF-8 and holds characters beyond ASCII was
// written on a system of today: its characters are shown in code page 437,
// as "?" where it has none; any other file is shown byte for byte.
#include "viewer/help_viewer.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/files.h"
#include "screen/keyboard.h"
#include "screen/primitives.h"
#include "viewer/built_in_key_page.h"
#include "viewer/colour_schemes.h"
#include "viewer/help_file.h"
#include "viewer/marking.h"
#include "viewer/prompts.h"
#include "viewer/renderer.h"
#include "viewer/status_bars.h"
#include "viewer/video.h"

namespace tome {

namespace {

constexpr char kNoHelpMessage[] = "Cannot find HELP.DOC";
constexpr char kCR = 13, kLF = 10, kCtrlZ = 26;
constexpr size_t kLineMax = 255;
constexpr size_t kReadLimit = 1 << 20;
constexpr int kYellow = 14;
constexpr int kLastInside = 79;  // the right frame stands in column 80
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text of an open help file up to a Ctrl-Z, the end of the file, a read
// error or the read limit. `failed` tells a read error.
std::string ReadHelpText(InputFile& file, bool& failed) {
  std::string text;
  while (text.size() < kReadLimit) {
    const int c = file.ReadByte();
    if (c < 0 || c == kCtrlZ) break;
    text += static_cast<char>(c);
  }
  failed = file.Failed();
  return text;
}

bool BeyondAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<uint8_t>(c) > 127) return true;
  }
  return false;
}

// The first `count` lines of the text, in code page 437 and at most 255
// characters each. After a read error the line it cut short is left out.
std::vector<std::string> HelpLines(std::string_view text, bool failed, int count) {
  std::string converted;
  const bool utf8 = BeyondAscii(text) && Utf8ToCp437(text, converted);
  if (utf8 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  std::vector<std::string> lines;
  size_t pos = 0;
  while (static_cast<int>(lines.size()) < count && pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos && failed) break;
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    if (utf8) Utf8ToCp437(text.substr(pos, end - pos), line);
    if (line.size() > kLineMax) line.resize(kLineMax);
    lines.push_back(line);
    pos = end + 1;
    if (end < text.size() && text[end] == kCR && pos < text.size() && text[pos] == kLF) ++pos;
  }
  return lines;
}

// Writes text from a column of a page row, cut at the right frame.
void WriteInside(ViewerState& v, int column, int row, uint8_t attr, std::string_view text) {
  if (column > kLastInside || text.empty()) return;
  WriteAt(v.screen, column, row, attr, text.substr(0, kLastInside - column + 1));
}

// One line on row `row`: the key word up to and including the first colon
// in yellow from column 2, the rest in the box colours after it.
void DrawHelpLine(ViewerState& v, int row, const std::string& line, int fg, int bg) {
  const size_t colon = line.find(':');
  int column = 2;
  std::string_view rest = line;
  if (colon != std::string::npos) {
    WriteInside(v, 2, row, MakeAttr(kYellow, bg), rest.substr(0, colon + 1));
    rest.remove_prefix(colon + 1);
    column = 2 + static_cast<int>(colon) + 1;
  }
  WriteInside(v, column, row, MakeAttr(fg, bg), rest);
}

// The first `count` lines of the page: HELP.DOC's, or the viewer's own key
// page where there is no help file (none was found, or it is gone since).
// False when the help file is there but cannot be read.
bool PageLines(ViewerState& v, int count, std::vector<std::string>& lines) {
  if (HelpFound(v)) {
    const std::string& path = HelpFilePath(v);
    InputFile file;
    if (file.Open(path)) {
      bool failed = false;
      const std::string text = ReadHelpText(file, failed);
      file.Close();
      lines = HelpLines(text, failed, count);
      return true;
    }
    if (RegularFileExists(path)) return false;
  }
  lines = HelpLines(BuiltInKeyPage(), false, count);
  return true;
}

// Paints the page at the current size; false (and nothing drawn) when the
// help file cannot be read.
bool DrawHelpPage(ViewerState& v) {
  int fg, bg;
  BoxColours(v, fg, bg);
  std::vector<std::string> lines;
  if (!PageLines(v, v.screenRows - 4, lines)) return false;

  ScreenLayer& s = v.screen;
  FillRect(s, 1, 1, kScreenColumns, v.screenRows, fg, bg, ' ');
  DrawBox(s, 1, 1, kScreenColumns, v.screenRows, fg, bg, 1);
  WriteCentredRow(s, 1, kScreenColumns, 1, MakeAttr(kYellow, bg), " Help ");
  for (size_t n = 0; n < lines.size(); ++n) DrawHelpLine(v, static_cast<int>(n) + 3, lines[n], fg, bg);

  WriteCentredRow(s, 1, kScreenColumns, v.screenRows, MakeAttr(kYellow, bg), " Press any key ");
  return true;
}

}  // namespace

void ShowHelp(ViewerState& v) {
  if (!DrawHelpPage(v)) {
    ShowMessage(v, kNoHelpMessage);
    return;
  }
  ScreenLayer& s = v.screen;
  bool resized = false;
  for (;;) {
    if (!IsResizeKey(s, ReadKeyCode(s))) break;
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
