#include "output/printing.h"

#include <algorithm>
#include <string>

#include "book/line_reader.h"
#include "output/check_io.h"
#include "output/output_line.h"
#include "output/printing_codes.h"
#include "output/printing_stream.h"
#include "platform/control_codes.h"
#include "platform/printer.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "viewer/choice_prompt.h"
#include "viewer/output_range.h"
#include "viewer/prompts.h"
#include "viewer/status_bars.h"

namespace tome {

namespace {

constexpr size_t kAnswerMax = 8;
constexpr int kMinPageLength = 13, kMaxPageLength = 199;
constexpr int kPageMargin = 12;  // lines of a page that hold no text

// " <H>ewlett Packard ... ? E ": true with printerIsHP set for H, false
// for Esc. Enter chooses Epson whatever the last job used.
bool AskPrinterFamily(ViewerState& v) {
  const uint8_t key =
      AskChoice(v, " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? ", 'E',
                "EH");
  DrawStatusBars(v);
  if (key == kEsc) return false;
  v.printerIsHP = key == 'H' ? 1 : 0;
  return true;
}

// The range and the page length, both asked again until the length is a
// number from 13 to 199. False on Esc at either question.
bool AskRangeAndPageLength(ViewerState& v) {
  for (;;) {
    if (ChooseOutputRange(v) == kEsc) return false;
    // The offer keeps the sign of a refused negative answer.
    const TextAnswer answer =
        AskText(v, "Printing page length: ", std::to_string(v.pageLength));
    if (answer.key == kEsc) return false;
    const std::optional<int16_t> length =
        PageLengthAnswer(std::string_view(answer.text).substr(0, kAnswerMax));
    v.pageLength = length ? *length : kDefaultPageLength;
    if (length && *length >= kMinPageLength && *length <= kMaxPageLength) return true;
  }
}

// Sends the lines rangeFirst..rangeLast with their pages; false when the
// job was stopped (Esc, or No at a pause) before its end.
bool PrintLines(ViewerState& v) {
  std::string text;
  for (int line = v.rangeFirst; line <= v.rangeLast; ++line) {
    // An Esc seen while the printer waited stops the job here too.
    if (v.printer->StopRequested()) return false;
    if (EscPressed(v)) {
      v.printer->RequestStop();
      return false;
    }
    if (v.linesOnPage == v.pageLength - kPageMargin && PageBreak(v)) return false;

    const uint16_t l = static_cast<uint16_t>(line);
    if (!OutputLineText(v, l, text)) continue;  // a screen-only line

    for (const char c : text) {
      if (PrintChar(v, static_cast<uint8_t>(c), l)) return false;
    }
    if (PrintChar(v, kCR, l)) return false;
    ++v.linesOnPage;
  }
  return true;
}

// jobStart (after a job that was cut short, the printer's reset first),
// the first header, the lines and, for a normal job, the filler. The job is
// ended (all sent, a command waited for) however it stopped, and the key
// bar comes back. A job that could not be delivered whole, though the reader
// did not stop it, is reported: a failed write, or a command that failed.
void PrintJob(ViewerState& v) {
  v.printer->StartJob([&v] { return EscPressed(v); });
  if (v.printer->NeedsReset()) SendCodes(v, PrinterReset(v));
  SendJobStart(v);
  v.linesOnPage = 0;
  v.pageNumber = 1;
  PrintPageHeader(v);
  const bool complete = PrintLines(v);
  if (complete) SendFiller(v);
  v.printer->EndJob();
  // A terminal's own device has had the job written over the screen.
  if (v.printer->IsTerminal()) v.screen.platform.RepaintAll();
  DrawStatusBars(v);
  if (v.printer->JobFailed() && !v.printer->Abandoned()) {
    ConsoleWrite(v.screen, "\a");
    ShowMessage(v, "Printer error");
    DrawStatusBars(v);
  }
  if (complete) v.markedOutput = 0;
}

}  // namespace

std::optional<int16_t> PageLengthAnswer(std::string_view answer) {
  const size_t first = answer.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  answer = answer.substr(first, answer.find_last_not_of(' ') - first + 1);
  const bool negative = answer[0] == '-';
  if (answer[0] == '-' || answer[0] == '+') answer.remove_prefix(1);
  if (answer.empty()) return std::nullopt;
  int value = 0;
  for (const char c : answer) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 32767) return std::nullopt;
  return static_cast<int16_t>(value);
}

bool PrinterReady(ViewerState& v) {
  return v.printer != nullptr && v.printer->Ready();
}

void PrintRange(ViewerState& v) {
  v.pausePerPage = false;
  if (!PrinterReady(v)) {
    ConsoleWrite(v.screen, "\a");
    ShowMessage(v, "Printer not ready");
    DrawStatusBars(v);
    v.markedOutput = 0;
    return;
  }
  if (!AskPrinterFamily(v)) return;
  LoadPrinterCodes(v);
  if (!AskRangeAndPageLength(v)) return;
  DrawStatusBars(v);
  AskYesNo(v, "Pause after each page", v.pausePerPage);
  AskYesNo(v, "Use alternative line drawing characters", v.altLineDrawing);
  ShowPrinting(v);
  PrintJob(v);
}

}  // namespace tome
