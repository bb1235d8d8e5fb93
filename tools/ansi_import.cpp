#include "tools/ansi_import.h"

#include <algorithm>
#include <cstdint>

namespace tome {

namespace {

constexpr uint8_t kEsc = 27, kCtrlZ = 26;
constexpr PictureCell kBlank{0x07, ' '};

// The file without a trailing SAUCE record ("SAUCE00" 128 bytes from the end,
// perhaps preceded by comment lines and a Ctrl-Z).
std::string_view WithoutSauce(std::string_view bytes) {
  if (bytes.size() >= 128 && bytes.substr(bytes.size() - 128, 7) == "SAUCE00") {
    bytes.remove_suffix(128);
    if (const size_t z = bytes.rfind(static_cast<char>(kCtrlZ)); z != std::string_view::npos)
      bytes = bytes.substr(0, z);
  }
  return bytes;
}

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the PC's (black, blue, green, cyan, red, magenta, brown, light grey).
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class AnsiCanvas {
 public:
  AnsiCanvas(int maxRows) : maxRows_(maxRows) {}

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
        col_ = std::min(kScreenColumns - 1, (col_ / 8 + 1) * 8);
      } else if (!Put(c)) {
        error = "the picture has more than " + std::to_string(maxRows_) + " rows";
        return false;
      }
    }
    return true;
  }

  std::vector<std::vector<PictureCell>> TakeRows() { return std::move(rows_); }

 private:
  bool Put(uint8_t c) {
    if (col_ >= kScreenColumns) ++row_, col_ = 0;  // the wrap after column 80
    if (row_ >= maxRows_) return false;
    while (static_cast<int>(rows_.size()) <= row_) rows_.emplace_back(kScreenColumns, kBlank);
    rows_[row_][col_] = PictureCell{Attribute(), c};
    ++col_;
    return true;
  }

  uint8_t Attribute() const {
    uint8_t fg = fg_ | (bold_ ? 8 : 0), bg = bg_ | (blink_ ? 8 : 0);
    if (reverse_) std::swap(fg, bg);
    return static_cast<uint8_t>(fg | (bg << 4));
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
        col_ = std::min(kScreenColumns - 1, col_ + n);
        break;
      case 'D':
        col_ = std::max(0, std::min(col_, kScreenColumns - 1) - n);
        break;
      case 'H':
      case 'f':
        row_ = std::min(std::max(1, p[0]) - 1, maxRows_);
        col_ = std::min(kScreenColumns, std::max(1, p.size() > 1 ? p[1] : 1)) - 1;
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

  int maxRows_;
  int row_ = 0, col_ = 0, savedRow_ = 0, savedCol_ = 0;
  uint8_t fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false;
  std::vector<std::vector<PictureCell>> rows_;
};

}  // namespace

bool ImportAnsi(std::string_view bytes, int maxRows, std::vector<std::vector<PictureCell>>& rows,
                std::string& error) {
  AnsiCanvas canvas(maxRows);
  if (!canvas.Run(WithoutSauce(bytes), error)) return false;
  rows = canvas.TakeRows();
  return true;
}

bool ImportBinaryScreen(std::string_view bytes, int maxRows,
                        std::vector<std::vector<PictureCell>>& rows, std::string& error) {
  bytes = WithoutSauce(bytes);
  if (bytes.size() % 2 != 0) {
    error = "a binary screen file holds pairs of bytes, but this one has an odd length";
    return false;
  }
  const size_t rowBytes = 2 * kScreenColumns;
  if ((bytes.size() + rowBytes - 1) / rowBytes > static_cast<size_t>(maxRows)) {
    error = "the picture has more than " + std::to_string(maxRows) + " rows";
    return false;
  }
  rows.clear();
  for (size_t at = 0; at < bytes.size(); at += 2) {
    if (at % rowBytes == 0) rows.emplace_back(kScreenColumns, kBlank);
    rows.back()[(at % rowBytes) / 2] =
        PictureCell{static_cast<uint8_t>(bytes[at + 1]), static_cast<uint8_t>(bytes[at])};
  }
  return true;
}

}  // namespace tome
