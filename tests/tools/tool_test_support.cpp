/*
 * Carries a test's source text to disk, through the compiler and back out as lines. Lines are read
 * back in two ways, as extracted text or as raw stored bytes, and both set up a LineReader on the
 * image before using it.
 */
#include "tests/tools/tool_test_support.h"

#include <cctype>
#include <fstream>

#include "book/line_reader.h"
#include "tools/diagnostics.h"

namespace tome {

// The temporary stream closes at the end of its statement, so the bytes are written out before the
// path is returned.
std::string ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = Path(name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::vector<std::string> ScratchDir::Files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    names.push_back(entry.path().filename().string());
  return names;
}

Compiled CompileText(const std::string& source, const ScratchDir& dir) {
  Compiled result;
  Diagnostics diag;
  result.ok = CompileBook(dir.Write("book.tome", source), *result.image, diag, &result.stats);
  result.message = diag.Message();
  return result;
}

std::vector<std::string> ExtractAll(const BookImage& image, bool keepCodes) {
  LineReader r;
  SetBook(r, image);
  r.lineCount = image.LineCount();
  std::vector<std::string> lines;
  for (int n = 1; n <= image.LineCount(); ++n)
    lines.push_back(ExtractLine(r, static_cast<uint16_t>(n), keepCodes));
  return lines;
}

std::string StoredLine(const BookImage& image, int n) {
  LineReader r;
  SetBook(r, image);
  // The limit is the last stored line, not the text line count that ExtractAll uses.
  r.lineCount = image.Word(offset::kLastStoredLine);
  uint32_t pos = LineStart(r, static_cast<uint16_t>(n));
  std::string bytes;
  while (r.At(pos) != kCR) bytes += static_cast<char>(r.At(pos++));
  return bytes;
}

std::string CaseName(const std::string& text) {
  std::string name;
  // The cast is needed because isalnum is undefined for negative char values.
  for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

PhraseSet UnmatchableSet() {
  PhraseSet set;
  for (int i = 0; i < 128; ++i) {
    int length = PhraseLength(kFirstPhraseCode + i);
    // The last two characters tell the phrases apart: i = 27 ends in "Wb", i = 127 in "Zx".
    set.phrases[i] = std::string(size_t(length - 2), '#') + char('V' + i / 26) + char('a' + i % 26);
  }
  return set;
}

}  // namespace tome
