#include "tools/text_wrap.h"

#include <algorithm>

#include "book/line_reader.h"

namespace tome {

namespace {

// The style codes 3, 4, 5, 6, 16 and 17 as bits, tested without a call.
constexpr uint32_t kStyleBits = 1u << 3 | 1u << 4 | 1u << 5 | 1u << 6 | 1u << 16 | 1u << 17;

bool IsStyle(uint8_t b) {
  return b < 32 && (kStyleBits >> b & 1);
}

int ByteWidth(char c) {
  const uint8_t b = static_cast<uint8_t>(c);
  return IsStyle(b) ? 0 : b == kTab ? 8 : 1;
}

bool IsOn(uint8_t c) {
  return c == kEmph1On || c == kEmph2On || c == kEmph3On;
}

// Lines being filled, with the emphasis open at the end of the last one.
class LineFiller {
 public:
  explicit LineFiller(std::vector<std::string>& lines) : lines_(lines) { lines_.emplace_back(); }

  int Width() const { return width_; }

  // Appends bytes to the current line.
  void Add(std::string_view bytes) {
    if (bytes.empty()) return;
    // Plain characters, the common case, go in at once.
    if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return ByteWidth(c) != 1; })) {
      lines_.back() += bytes;
      width_ += static_cast<int>(bytes.size());
      reopened_ = false;
      return;
    }
    for (char c : bytes) {
      const uint8_t b = static_cast<uint8_t>(c);
      if (IsStyle(b)) {
        // An "on" just written at the line's start and switched off again
        // at once leaves nothing behind.
        if (!IsOn(b) && reopened_ && open_ && StyleOffFor(open_) == b) {
          lines_.back().pop_back();
          reopened_ = false, open_ = 0;
          continue;
        }
        open_ = IsOn(b) ? b : 0;
      }
      reopened_ = false;
      lines_.back() += c;
      width_ += ByteWidth(c);
    }
  }

  // Ends the current line and starts the next in the emphasis open.
  void Break() {
    if (open_) lines_.back() += static_cast<char>(StyleOffFor(open_));
    lines_.emplace_back();
    width_ = 0;
    if (open_) lines_.back() += static_cast<char>(open_), reopened_ = true;
  }

 private:
  std::vector<std::string>& lines_;
  int width_ = 0;
  uint8_t open_ = 0;
  bool reopened_ = false;
};

}  // namespace

uint8_t StyleOffFor(uint8_t on) {
  return on == kEmph1On ? kEmph1Off : on == kEmph2On ? kEmph2Off : kEmph3Off;
}

int ShownWidth(std::string_view bytes) {
  int width = 0;
  for (char c : bytes) width += ByteWidth(c);
  return width;
}

std::vector<std::string> WrapText(std::string_view text, int width, bool cutWords) {
  std::vector<std::string> lines;
  LineFiller filler(lines);
  size_t i = 0;
  while (i < text.size()) {
    size_t blanks = i;
    while (blanks < text.size() && text[blanks] == ' ') ++blanks;
    size_t end = blanks;
    while (end < text.size() && text[end] != ' ') ++end;
    std::string_view gap = text.substr(i, blanks - i), word = text.substr(blanks, end - blanks);
    i = end;
    int wordWidth = ShownWidth(word);
    if (filler.Width() > 0 && filler.Width() + static_cast<int>(gap.size()) + wordWidth > width) {
      filler.Break();
      gap = {};
    }
    filler.Add(gap);
    // A word wider than the line is cut where it must be.
    while (cutWords && filler.Width() + wordWidth > width) {
      size_t cut = 0;
      int taken = 0;
      for (int w = filler.Width(); cut < word.size() && w + ByteWidth(word[cut]) <= width; ++cut)
        w += ByteWidth(word[cut]), taken += ByteWidth(word[cut]);
      if (cut == 0 && filler.Width() == 0)
        taken = ByteWidth(word[0]), cut = 1;  // a tab wider than the line
      filler.Add(word.substr(0, cut));
      word.remove_prefix(cut);
      wordWidth -= taken;
      filler.Break();
    }
    filler.Add(word);
  }
  return lines;
}

}  // namespace tome
