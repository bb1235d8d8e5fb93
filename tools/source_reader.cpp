#include "tools/source_reader.h"

#include <fstream>
#include <iterator>

#include "platform/utf8.h"

namespace tome {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool ReadSourceLines(const std::string& path, const std::string& shownName,
                     std::vector<SourceLine>& lines, Diagnostics& diag) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return diag.Fail("tomebind: cannot read " + shownName);
  size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int number = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    SourceLine line;
    line.place = SourcePlace{shownName, ++number, 0};
    size_t bad = 0;
    if (!DecodeUtf8(std::string_view(bytes).substr(start, end - start), line.text, bad))
      return diag.Fail(line.place.AtColumn(static_cast<int>(bad) + 1), "invalid UTF-8");
    lines.push_back(std::move(line));
    start = end + 1;
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return true;
}

}  // namespace tome
