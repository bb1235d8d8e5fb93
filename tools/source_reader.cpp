#include "tools/source_reader.h"


#include "platform/cp437.h"
#include "platform/utf8.h"
#include "tools/input_file.h"
#include "tools/translit.h"

namespace tome {

namespace {

// Replaces the characters CP437 lacks by their nearest forms; returns how
// many it replaced.
int Transliterate(std::u32string& text) {
  int count = 0;
  std::u32string out;
  for (char32_t c : text) {
    const bool keep = c < 0x80 || UnicodeToCp437(c) >= 0 || c == kNulGlyph;
    const std::u32string form = keep ? U"" : NearestForm(c);
    if (form.empty()) {
      out += c;
    } else {
      out += form;
      ++count;
    }
  }
  if (count) text = std::move(out);
  return count;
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
  while (input.ReadLine(bytes, kSourceLineMax, tooLong)) {
    ++line.place.line;
    std::string_view text = bytes;
    if (line.place.line == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (tooLong) {
      diag.Fail(line.place, "the source line is longer than " + std::to_string(kSourceLineMax) +
                                " bytes");
      continue;
    }
    size_t bad = 0;
    if (!DecodeUtf8(text, line.text, bad)) {
      diag.Fail(line.place.AtColumn(static_cast<int>(bad) + 1), "invalid UTF-8");
      continue;
    }
    if (options.translit) replaced += Transliterate(line.text);
    if (!take(line)) return false;
  }
  if (input.Failed()) return diag.Fail("tomebind: cannot read " + shownName);
  return true;
}

}  // namespace tome
