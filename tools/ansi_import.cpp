#include "tools/ansi_import.h"

#include <algorithm>
#include <cstdint>

#include "platform/control_codes.h"

namespace tome {

namespace {

constexpr uint8_t kCtrlZ = 26;
constexpr PictureCell kBlank{0x07, ' '};
constexpr int kPictureWidthMax = 255;

// What a SAUCE record (the 128 bytes "SAUCE00" ... at the end of a file)
// says about the art before it.
struct Sauce {
  bool present = false;
  bool iceColours = false;  // bit 7 of an attribute is a bright background, not blink
  int width = 0, height = 0;  // 0 when not given
  std::string_view data;      // the art without the record, its comments and Ctrl-Z
};

Sauce ReadSauce(std::string_view bytes) {
  Sauce sauce;
  sauce.data = bytes;
  if (bytes.size() < 128 || bytes.substr(bytes.size() - 128, 7) != "SAUCE00") return sauce;
  const auto* record = reinterpret_cast<const uint8_t*>(bytes.data() + bytes.size() - 128);
  auto word = [&](int at) { return record[at] | (record[at + 1] << 8); };
  sauce.present = true;
  const int dataType = record[94], fileType = record[95], comments = record[104];
  sauce.iceColours = (record[105] & 1) != 0;
  if (dataType == 1) {  // character art: ANSI, ASCII ...
    sauce.width = word(96);
    sauce.height = word(98);
  } else if (dataType == 5) {  // binary text: the file type is half the width
    sauce.width = 2 * fileType;
  }
  size_t end = bytes.size() - 128;
  const size_t commentBytes = comments ? 5 + 64 * static_cast<size_t>(comments) : 0;
  if (commentBytes <= end && bytes.substr(end - commentBytes, 5) == "COMNT") end -= commentBytes;
  if (end > 0 && bytes[end - 1] == static_cast<char>(kCtrlZ)) --end;
  sauce.data = bytes.substr(0, end);
  return sauce;
}

// The blink bit of an attribute: a bright background with iCE colours or
// without a SAUCE record (as the viewer shows it, blinking being off);
// dropped when the record says the art blinks, since nothing blinks here.
uint8_t WithBlink(uint8_t attr, const Sauce& sauce) {
  return sauce.present && !sauce.iceColours ? attr & 0x7F : attr;
}

// The width of the art's rows, at least the screen's; false when it is
// wider than a picture row may be.
bool ArtWidth(const Sauce& sauce, int& width, std::string& error) {
  width = sauce.width > 0 ? sauce.width : kScreenColumns;
  if (width > kPictureWidthMax) {
    error = "the art is " + std::to_string(width) + " columns wide; a picture row holds at most " +
            std::to_string(kPictureWidthMax);
    return false;
  }
  return true;
}

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the PC's (black, blue, green, cyan, red, magenta, brown, light grey).
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class AnsiCanvas {
 public:
  AnsiCanvas(int maxRows, int width, const Sauce& sauce)
      : maxRows_(maxRows), width_(width), sauce_(sauce) {}

  bool Run(std::string_view bytes, std::string& error) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const uint8_t c = static_cast<uint8_t>(bytes[i]);
      if (c == kCtrlZ) break;
      if (c == kEsc && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i = Escape(bytes, i + 2);
      } else if (c == '\r') {
        col_ = 0;
      } else if (c == '\n') {
        row_ = std::min(row_ + 1, maxRows_), col_ = 0;
      } else if (c == '\t') {
        col_ = std::min(width_ - 1, (col_ / 8 + 1) * 8);
      } else if (!Put(c)) {
        error = "the picture has more than " + std::to_string(maxRows_) + " rows";
        return false;
      }
    }
    return true;
  }

  std::vector<std::vector<PictureCell>> TakeRows() { return std::move(rows_); }

 private:
  // Writes a character; after the last column the cursor is at once on the
  // next row, as on a PC, so that a CR LF after a full row leaves the row
  // under it empty.
  bool Put(uint8_t c) {
    if (row_ >= maxRows_) return false;
    while (static_cast<int>(rows_.size()) <= row_)
      rows_.emplace_back(std::max(width_, kScreenColumns), kBlank);
    rows_[row_][col_] = PictureCell{Attribute(), c};
    if (++col_ == width_) ++row_, col_ = 0;
    return true;
  }

  uint8_t Attribute() const {
    uint8_t fg = fg_ | (bold_ ? 8 : 0), bg = bg_;
    if (reverse_) std::swap(fg, bg);
    return WithBlink(static_cast<uint8_t>(fg | (bg << 4) | (blink_ ? 0x80 : 0)), sauce_);
  }

  // Reads the parameters and final byte of ESC [ ... from `i`; returns the
  // index of the final byte.
  size_t Escape(std::string_view bytes, size_t i) {
    std::vector<int> params{0};
    bool given = false;
    for (; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        params.back() = std::min(params.back() * 10 + (c - '0'), 9999);
        given = true;
      } else if (c == ';') {
        params.push_back(0);
      } else if (c >= 0x40 && c <= 0x7E) {
        Command(c, params, given);
        return i;
      } else if (c != '?' && c != ' ') {
        return i;  // not an escape this reader knows: drop it
      }
    }
    return i;
  }

  void Command(char final, const std::vector<int>& p, bool given) {
    const int n = given && p[0] > 0 ? p[0] : 1;
    switch (final) {
      case 'm':
        for (int v : p) Select(v);
        break;
      case 'A':
        row_ = std::max(0, row_ - n);
        break;
      case 'B':
        row_ = std::min(row_ + n, maxRows_);
        break;
      case 'C':
        col_ = std::min(width_ - 1, col_ + n);
        break;
      case 'D':
        col_ = std::max(0, col_ - n);
        break;
      case 'H':
      case 'f':
        row_ = std::min(std::max(1, p[0]) - 1, maxRows_);
        col_ = std::min(width_, std::max(1, p.size() > 1 ? p[1] : 1)) - 1;
        break;
      case 's':
        savedRow_ = row_, savedCol_ = col_;
        break;
      case 'u':
        row_ = savedRow_, col_ = savedCol_;
        break;
      default:
        break;  // clearing and the rest change nothing on the canvas
    }
  }

  void Select(int v) {
    if (v == 0) {
      fg_ = 7, bg_ = 0, bold_ = blink_ = reverse_ = false;
    } else if (v == 1) {
      bold_ = true;
    } else if (v == 2 || v == 22) {
      bold_ = false;
    } else if (v == 5 || v == 6) {
      blink_ = true;
    } else if (v == 25) {
      blink_ = false;
    } else if (v == 7) {
      reverse_ = true;
    } else if (v == 27) {
      reverse_ = false;
    } else if (v >= 30 && v <= 37) {
      fg_ = kPcColour[v - 30];
    } else if (v == 39) {
      fg_ = 7;
    } else if (v >= 40 && v <= 47) {
      bg_ = kPcColour[v - 40];
    } else if (v == 49) {
      bg_ = 0;
    } else if (v >= 90 && v <= 97) {
      fg_ = kPcColour[v - 90] | 8;
    } else if (v >= 100 && v <= 107) {
      bg_ = kPcColour[v - 100] | 8;
    }
  }

  int maxRows_, width_;
  const Sauce& sauce_;
  int row_ = 0, col_ = 0, savedRow_ = 0, savedCol_ = 0;
  uint8_t fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false;
  std::vector<std::vector<PictureCell>> rows_;
};

}  // namespace

bool ImportAnsi(std::string_view bytes, int maxRows, std::vector<std::vector<PictureCell>>& rows,
                std::string& error) {
  const Sauce sauce = ReadSauce(bytes);
  int width = 0;
  if (!ArtWidth(sauce, width, error)) return false;
  if (sauce.height > maxRows) {
    error = "the picture has more than " + std::to_string(maxRows) + " rows";
    return false;
  }
  AnsiCanvas canvas(maxRows, width, sauce);
  if (!canvas.Run(sauce.data, error)) return false;
  rows = canvas.TakeRows();
  if (sauce.height > 0) rows.resize(sauce.height, std::vector<PictureCell>(std::max(width, kScreenColumns), kBlank));
  return true;
}

bool ImportBinaryScreen(std::string_view bytes, int maxRows,
                        std::vector<std::vector<PictureCell>>& rows, std::string& error) {
  const Sauce sauce = ReadSauce(bytes);
  bytes = sauce.data;
  int width = 0;
  if (!ArtWidth(sauce, width, error)) return false;
  if (bytes.size() % 2 != 0) {
    error = "a binary screen file holds pairs of bytes, but this one has an odd length";
    return false;
  }
  const size_t rowBytes = 2 * static_cast<size_t>(width);
  if ((bytes.size() + rowBytes - 1) / rowBytes > static_cast<size_t>(maxRows)) {
    error = "the picture has more than " + std::to_string(maxRows) + " rows";
    return false;
  }
  rows.clear();
  for (size_t at = 0; at < bytes.size(); at += 2) {
    if (at % rowBytes == 0) rows.emplace_back(std::max(width, kScreenColumns), kBlank);
    rows.back()[(at % rowBytes) / 2] = PictureCell{
        WithBlink(static_cast<uint8_t>(bytes[at + 1]), sauce), static_cast<uint8_t>(bytes[at])};
  }
  return true;
}

}  // namespace tome
