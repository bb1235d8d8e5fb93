// Export, printing and link lines over books made from arbitrary bytes: the
// exported file must be exactly the book's lines mapped as an export maps
// them, the print job must keep its page structure, and every link line
// must split into a name and parameters of the allowed shape.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "book/line_reader.h"
#include "fuzz/fuzz_image.h"
#include "fuzz/harnesses.h"
#include "fuzz/sandbox.h"
#include "output/export.h"
#include "output/printing.h"
#include "platform/printer.h"
#include "screen/screen_init.h"
#include "screen/screen_layer.h"
#include "tests/support/fake_platform.h"
#include "viewer/number_text.h"
#include "viewer/program_links.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"

namespace tome {

namespace {

constexpr char kRangeLetters[] = {'W', 'S', 'C', 'M'};
constexpr int kPageLengths[] = {66, 13, 199, 72};
constexpr char kExportName[] = "out.txt", kPrinterName[] = "printer.out";
// Lines past the listed ones all start at one offset and read alike: more
// of them than this (three pages of the longest page length) only repeat
// one line, and take many times as long to check.
constexpr uint16_t kLinesChecked = 600;

std::string ReadSandboxFile(const std::string& name) {
  std::ifstream in(FuzzSandbox() + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file an export of rangeFirst..rangeLast must write.
std::string ExpectedExport(ViewerState& v) {
  std::string out = "\r\n\r\n";
  const uint8_t hidden = v.book.HiddenChar();
  for (int line = v.rangeFirst; line <= v.rangeLast; ++line) {
    std::string text = ExtractLine(v.reader, static_cast<uint16_t>(line), true);
    if (!v.reader.isPicture && text.starts_with("-C-")) continue;
    text = (v.marginString + text).substr(0, 255);
    for (char ch : text) {
      uint8_t c = static_cast<uint8_t>(ch);
      if (c == kEmph1On || c == kEmph2On || c == kEmph3On) c = '<';
      if (c == kEmph1Off || c == kEmph2Off || c == kEmph3Off) c = '>';
      if (c == kFormFeed) c = ' ';
      if (c != hidden) out += static_cast<char>(c);
    }
    out += "\r\n";
  }
  return out;
}

size_t CountLineEnds(const std::string& s, size_t from, size_t to) {
  size_t n = 0;
  for (size_t at = s.find("\r\n", from); at != std::string::npos && at + 1 < to;
       at = s.find("\r\n", at + 2))
    ++n;
  return n;
}

// A job's pages: each opens with its header; a normal job numbers them from
// 1, holds at most pageLength - 6 lines on a page before the last and fills
// the last to pageLength; a marked job's header is two empty lines.
std::string CheckPrintJob(const ViewerState& v, const std::string& job, bool marked) {
  size_t start = 0;
  if (!v.printerIsHP) {
    if (job.size() < 3 || job.compare(0, 2, "\x1b" "C") != 0 ||
        static_cast<uint8_t>(job[2]) != v.pageLength)
      return "an Epson job does not start with its page length";
    start = 3;
  }
  for (int page = 1;; ++page) {
    const size_t end = std::min(job.find('\f', start), job.size());
    const std::string header =
        marked ? "\r\n\r\n" : NumberText(page, 73) + ".\r\n\r\n\r\n\r\n\r\n\r\n";
    if (job.compare(start, header.size(), header) != 0)
      return "page " + std::to_string(page) + " does not start with its header";
    const size_t lines = CountLineEnds(job, start, end);
    if (end == job.size()) {
      if (!marked && lines != static_cast<size_t>(v.pageLength))
        return "the last page holds " + std::to_string(lines) + " lines";
      return "";
    }
    if (!marked && lines > static_cast<size_t>(v.pageLength - 6))
      return "page " + std::to_string(page) + " holds too many lines";
    start = end + 1;
  }
}

// Every link line splits into a name in capitals without blanks or "]" and
// parameters of at most 80 characters.
std::string CheckLinks(ViewerState& v) {
  for (int line = 1; line <= v.lineCount && line <= 64; ++line) {
    if (!IsLinkLine(v, static_cast<uint16_t>(line))) continue;
    const std::string text = ExtractLine(v.reader, static_cast<uint16_t>(line), false);
    const ParsedLink link = ParseLink(text);
    for (char c : link.program)
      if ((c >= 'a' && c <= 'z') || c == ' ' || c == ']') return "a link name of the wrong shape";
    if (link.params.size() > 80) return "link parameters longer than 80";
  }
  return "";
}

}  // namespace

// Input: a choice byte (bit 0 print, else export; bits 1-2 the range
// letter; bit 3 HP; bit 4 line drawing replaced; bits 5-6 the page length),
// the first and last line of a marked block (LE16 each), then the image's
// bytes as for the line readers.
std::string RunOutputStreams(const uint8_t* data, size_t size) {
  FuzzSandbox();
  FuzzInput in{data, size};
  const uint8_t choice = in.Byte();
  const uint16_t markFirst = in.Word(), markLast = in.Word();
  if (in.Left() < kFuzzImageHeaderSize) return "";
  auto image = std::make_unique<BookImage>();
  uint8_t textAttr = 0;
  int listed = 0;
  BuildFuzzImage(in, *image, textAttr, listed);
  image->SetWord(offset::kLineCount, image->LineCount() % (kLinesChecked + 1));
  image->SetByte(offset::kMenuCount, 0);  // no contents menu at start-up
  image->SetByte(offset::kOutputRights, 2);

  auto fake = std::make_unique<FakePlatform>();
  ScreenLayer screen(*fake);
  InitScreenLayer(screen);
  ViewerState v(screen, *image);
  Printer printer(PrinterDestination{false, FuzzSandbox() + "/" + kPrinterName, true});
  v.printer = &printer;
  const bool print = choice & 1;
  const char range = kRangeLetters[(choice >> 1) & 3];
  const bool marked = range == 'M';
  std::string error;
  try {
    StartUp(v, {});
    if (std::string links = CheckLinks(v); !links.empty()) return links;
    if (marked && markFirst <= markLast && markLast <= v.lineCount && markFirst >= 1) {
      v.marking = 1;
      v.markFirst = markFirst;
      v.markLast = markLast;
    }
    if (print) {
      fake->PushChar((choice & 8) ? 'H' : 'E');
      fake->PushChar(static_cast<uint8_t>(range));
      fake->PushText(std::to_string(kPageLengths[(choice >> 5) & 3]) + "\r");
      fake->PushChar('N');
      fake->PushChar((choice & 16) ? 'Y' : 'N');
      PrintRange(v);
      const bool ran = !marked || v.marking;
      if (ran) error = CheckPrintJob(v, ReadSandboxFile(kPrinterName), marked);
    } else {
      v.exportName = kExportName;
      fake->PushChar(static_cast<uint8_t>(range));
      fake->PushChar('\r');
      ExportRange(v);
      if (!marked || v.marking)
        if (ReadSandboxFile(kExportName) != ExpectedExport(v))
          error = "the exported file differs from the book's lines";
    }
  } catch (const NoMoreKeys&) {
  } catch (const ProgramEnded&) {
  }
  ClearSandbox({});
  return error;
}

}  // namespace tome
