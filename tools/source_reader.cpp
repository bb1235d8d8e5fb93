/*
 * Turns source bytes into decoded lines and passes them to a callback one at a time. The two
 * readers differ only in where the bytes come from and how they are split; both put each line
 * through the same check, decoding and optional replacement. One SourceLine is reused for the
 * whole run, so its text is overwritten by the next decoded line, while its place carries the line
 * count forward.
 */
#include "tools/source_reader.h"

#include "platform/cp437.h"
#include "platform/utf8.h"
#include "tools/input_file.h"
#include "tools/translit.h"

namespace tome {

namespace {

// One line as read: checked, decoded and handed to `take`; false when
// `take` said stop.
bool TakeLine(std::string_view text, bool tooLong, SourceLine& line, const SourceOptions& options,
              const std::function<bool(SourceLine&)>& take, Diagnostics& diag, int& replaced) {
  // Counted before any check, so a rejected line still takes its number and later messages name
  // the right line.
  ++line.place.line;
  if (line.place.line == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (tooLong) {
    diag.Fail(line.place, "the source line is longer than " + std::to_string(kSourceLineMax) +
                              " bytes");
    return true;
  }
  size_t bad = 0;
  // A line of ASCII, the common case, is its bytes as they are, with
  // nothing for translit to replace.
  if (IsAscii(text)) {
    line.text.assign(text.begin(), text.end());
    return take(line);
  }
  if (!DecodeUtf8(text, line.text, bad)) {
    // `bad` is a byte offset from 0, taken after any byte order mark is removed; columns start at
    // 1.
    diag.Fail(line.place.AtColumn(static_cast<int>(bad) + 1), "invalid UTF-8");
    return true;
  }
  if (options.translit) replaced += Transliterate(line.text);
  // Runs after Transliterate, so only characters it left without a CP437 form become "?"; these
  // count in `replaced` too.
  if (options.translit && options.questionMarks)
    for (char32_t& c : line.text)
      if (c >= 0x80 && UnicodeToCp437(c) < 0) c = U'?', ++replaced;
  return take(line);
}

}  // namespace

bool ReadSourceLines(const std::string& path, const std::string& shownName,
                     const SourceOptions& options, const std::function<bool(SourceLine&)>& take,
                     Diagnostics& diag, int& replaced) {
  LineInput input;
  std::string error;
  if (!input.Open(path, error)) return diag.Fail("tomebind: " + error);
  std::string bytes;
  bool tooLong = false;
  SourceLine line;
  line.place = SourcePlace{shownName, 0, 0};
  while (input.ReadLine(bytes, kSourceLineMax, tooLong))
    if (!TakeLine(bytes, tooLong, line, options, take, diag, replaced)) return false;
  // The loop also ends when a read fails, by which time earlier lines have already been taken.
  if (input.Failed()) return diag.Fail("tomebind: cannot read " + shownName);
  return true;
}

}  // namespace tome

namespace tome {

bool ReadSourceText(std::string_view bytes, const std::string& shownName,
                    const SourceOptions& options, const std::function<bool(SourceLine&)>& take,
                    Diagnostics& diag, int& replaced) {
  SourceLine line;
  line.place = SourcePlace{shownName, 0, 0};
  size_t at = 0;
  while (at < bytes.size()) {
    // The line ends at the first CR or LF.
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    if (const size_t cr = bytes.substr(at, end - at).find('\r'); cr != std::string_view::npos)
      end = at + cr;
    const bool tooLong = end - at > kSourceLineMax;
    if (!TakeLine(bytes.substr(at, end - at), tooLong, line, options, take, diag, replaced))
      return false;
    // CR LF is stepped over as one line end, or it would yield an extra empty line: in "a\r\nb",
    // `end` is 1 and `at` becomes 3. A final line end adds no empty line.
    at = end + (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() &&
                        bytes[end + 1] == '\n'
                    ? 2
                    : 1);
  }
  return true;
}

bool IsAscii(std::string_view bytes) {
  // Without a test between the bytes, which the optimiser vectorises.
  uint8_t all = 0;
  // A high bit in one byte survives the OR: 0x41 | 0xC3 is 0xC3, not below 0x80. Empty input
  // counts as ASCII.
  for (const char c : bytes) all |= static_cast<uint8_t>(c);
  return all < 0x80;
}

size_t LineFeeds(std::string_view bytes) {
  size_t count = 0;
  for (size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1))
    ++count;
  return count;
}

}  // namespace tome
