#include "output/export.h"

#include <string>

#include "book/line_reader.h"
#include "output/check_io.h"
#include "output/output_line.h"
#include "platform/control_codes.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "screen/keyboard.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "viewer/choice_prompt.h"
#include "viewer/colour_schemes.h"
#include "viewer/output_range.h"
#include "viewer/prompts.h"
#include "viewer/renderer.h"
#include "viewer/status_bars.h"

namespace tome {

namespace {

constexpr size_t kNameMax = 80;
constexpr char kWriteError[] = "File write error";

// The byte written for a byte of the line: emphasis on as "<", off as ">",
// form feed as a blank.
uint8_t ExportedByte(uint8_t c) {
  switch (c) {
    case kEmph1On:
    case kEmph2On:
    case kEmph3On:
      return '<';
    case kEmph1Off:
    case kEmph2Off:
    case kEmph3Off:
      return '>';
    case kFormFeed:
      return ' ';
    default:
      return c;
  }
}

// The question for a file that exists. Returns 'A', 'O', or Esc.
uint8_t AskAppendOrOverwrite(ViewerState& v) {
  const uint8_t key = AskChoice(v, " File already exists, <A>ppend or <O>verwrite ? (or Esc) ",
                                v.appendDefault, "AO", [&] { DrawStatusBars(v); });
  UseTextAttr(v);
  DrawStatusBars(v);
  if (key == kEnter) return v.appendDefault;
  if (key != kEsc) v.appendDefault = key;
  return key;
}

// Writes one book line, read into `text`; false when a write failed.
bool ExportLine(ViewerState& v, OutputTextFile& file, uint16_t line, std::string& text) {
  if (!OutputLineText(v, line, text)) return true;

  const uint8_t hidden = v.book.HiddenChar();
  bool failed = false;
  for (size_t i = 0; i < text.size() && !failed; ++i) {
    const uint8_t c = ExportedByte(static_cast<uint8_t>(text[i]));
    if (c != hidden) file.WriteChar(c);
    failed = CheckIo(v);
  }
  file.WriteLineEnd();
  const bool endFailed = CheckIo(v);
  return !failed && !endFailed;
}

// After a failed write: the message, then the file closed and kept with the
// lines that reached it.
void WriteFailed(ViewerState& v, OutputTextFile& file) {
  ShowMessage(v, kWriteError);
  file.Close();
  CheckIo(v);
  DrawStatusBars(v);
}

// The two empty lines and the lines of the range, into the open file.
void WriteExport(ViewerState& v, OutputTextFile& file, uint8_t mode) {
  for (int i = 0; i < 2; ++i) {
    file.WriteLineEnd();
    if (CheckIo(v)) {
      WriteFailed(v, file);
      return;
    }
  }

  std::string text;  // keeps its capacity from line to line
  for (int line = v.rangeFirst; line <= v.rangeLast; ++line) {
    const bool written = ExportLine(v, file, static_cast<uint16_t>(line), text);
    // Esc is looked for after every line, a left-out screen-only line too,
    // so that a range of such lines can still be stopped.
    if (EscPressed(v)) {
      if (mode == 'A') {
        file.Close();
      } else {
        file.CloseAndDelete();
      }
      v.ioResult.Take();  // errors on this path are dropped
      ClearLineKind(v.reader);
      DrawStatusBars(v);
      DrawTextWindow(v);
      return;
    }
    if (!written) {
      WriteFailed(v, file);
      return;
    }
  }

  // The last block goes out at the close: a full disk there is a failure too.
  file.Close();
  const bool failed = CheckIo(v);
  ClearLineKind(v.reader);
  if (failed) ShowMessage(v, kWriteError);
  DrawStatusBars(v);
}

}  // namespace

void ExportRange(ViewerState& v) {
  if (ChooseOutputRange(v) == kEsc) return;

  TextAnswer answer = AskText(v, "Filename to send to: ", v.exportName);
  std::string& name = answer.text;
  if (name.size() > kNameMax) name.resize(kNameMax);
  v.exportName = name;
  if (answer.key == kEsc) {
    DrawStatusBars(v);
    return;
  }

  uint8_t mode = 'O';
  if (RegularFileExists(v.exportName)) {
    mode = AskAppendOrOverwrite(v);
    if (mode == kEsc) return;
  }

  OutputTextFile file(v.ioResult);
  if (mode == 'A') {
    file.Append(v.exportName);
  } else {
    file.Rewrite(v.exportName);
  }
  if (CheckIo(v)) {
    ShowMessage(v, "Cannot create " + v.exportName);
    DrawStatusBars(v);
    return;
  }

  WriteAt(v.screen, 1, v.screenRows, v.promptAttr,
          " . . . sending text to " + UpperCase(v.exportName) + " ");
  // A terminal's own device (/dev/tty) has the text written over the screen.
  const bool terminal = file.IsTerminal();
  WriteExport(v, file, mode);
  if (terminal) v.screen.platform.RepaintAll();
}

}  // namespace tome
