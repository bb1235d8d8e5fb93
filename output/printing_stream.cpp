#include "output/printing_stream.h"

#include <array>
#include <string>

#include "book/line_reader.h"
#include "output/check_io.h"
#include "output/printing_codes.h"
#include "platform/printer.h"
#include "screen/primitives.h"
#include "viewer/number_text.h"
#include "viewer/prompts.h"

namespace tome {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr int kNumberColumn = 73;     // the last digit of the page number
constexpr int kHeaderEmptyLines = 5;  // below the number line of a normal page
constexpr int kHeaderLines = 6;       // of a normal page, number line included
constexpr int kBlanksPerTab = 8;

// The plain ASCII that box-drawing characters print as with altLineDrawing;
// 0 for the others (the up and down joints and the mixed pieces among them).
// A table, as it is looked up for every character printed.
constexpr std::array<char, 256> kAlternativeLineDrawing = [] {
  std::array<char, 256> table{};
  table[196] = table[205] = '-';
  table[179] = table[186] = '|';
  // Corners, side joints and crossings of the single and double lines.
  for (int joint : {180, 185, 187, 188, 191, 192, 195, 197, 200, 201, 204, 206, 217, 218})
    table[joint] = '+';
  return table;
}();

char AlternativeLineDrawing(uint8_t c) {
  return kAlternativeLineDrawing[c];
}

// A hidden character breaks the page, but not on a page that has no line
// yet, nor in the line just before the first section.
bool HiddenCharBreaks(const ViewerState& v, uint16_t line) {
  const uint16_t beforeFirstSection = static_cast<uint16_t>(v.book.SectionFirst(1) - 1);
  return line != beforeFirstSection && v.linesOnPage != 0;
}

}  // namespace

void SendCodes(ViewerState& v, std::string_view bytes) {
  if (const int result = v.printer ? v.printer->Send(bytes) : EBADF; result != 0) {
    v.ioResult.Fail(result);
  }
  CheckIo(v);
}

void SendJobStart(ViewerState& v) {
  std::string start = v.printerCodes[kJobStart];
  if (!v.printerIsHP) start += static_cast<char>(v.pageLength & 0xFF);
  SendCodes(v, start);
}

void PrintPageHeader(ViewerState& v) {
  if (v.markedOutput) {
    SendCodes(v, kLineEnd);
    SendCodes(v, kLineEnd);
    return;
  }
  SendCodes(v, NumberText(v.pageNumber, kNumberColumn) + "." + kLineEnd);
  for (int i = 0; i < kHeaderEmptyLines; ++i) SendCodes(v, kLineEnd);
}

bool PageBreak(ViewerState& v) {
  SendCodes(v, "\f");
  ++v.pageNumber;
  if (v.pausePerPage) {
    // The finished page goes out before the reader is asked.
    if (v.printer) v.printer->Flush();
    if (v.printer && v.printer->StopRequested()) return true;
    AskYesNo(v, "Continue with next page", v.continueAnswer);
    if (!v.continueAnswer) return true;
    ShowPrinting(v);
  }
  PrintPageHeader(v);
  v.linesOnPage = 0;
  return false;
}

bool PrintChar(ViewerState& v, uint8_t c, uint16_t line) {
  if (const int slot = PrinterCodeFor(c); slot >= 0) {
    SendCodes(v, v.printerCodes[slot]);
  } else if (c == kCR) {
    SendCodes(v, kLineEnd);
  } else if (c == kTab) {
    SendCodes(v, std::string(kBlanksPerTab, ' '));
  } else if (const char plain = AlternativeLineDrawing(c); plain != 0) {
    const char sent = v.altLineDrawing ? plain : static_cast<char>(c);
    SendCodes(v, std::string_view(&sent, 1));
  } else if (c == kFormFeed) {
    return PageBreak(v);
  } else if (c == v.book.HiddenChar()) {
    if (HiddenCharBreaks(v, line)) return PageBreak(v);
  } else {
    const char sent = static_cast<char>(c);
    SendCodes(v, std::string_view(&sent, 1));
  }
  return false;
}

void SendFiller(ViewerState& v) {
  if (v.markedOutput) return;
  for (int line = v.linesOnPage + 1; line <= v.pageLength - kHeaderLines; ++line) {
    SendCodes(v, kLineEnd);
  }
}

void ShowPrinting(ViewerState& v) {
  WriteAt(v.screen, 1, v.screenRows, MakeAttr(14, 1), "  PRINTING (press Esc to cancel)  ");
}

}  // namespace tome
