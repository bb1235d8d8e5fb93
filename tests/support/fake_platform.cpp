/*
 * Implements the scripted side of the test platform. Tests queue keys and screen resizes, the
 * program under test takes them through KeyAvailable() and ReadKey(), and video work is handed to
 * the simulated BIOS, which draws into the screen memory. Running out of keys and ending the
 * program are both reported by exceptions, so control returns to the test.
 */
#include "tests/support/fake_platform.h"

#include "platform/cp437.h"

namespace tome {

AdapterProfile ProfileOf(Adapter adapter) {
  switch (adapter) {
    case Adapter::Mda:
      return MdaProfile();
    case Adapter::Cga:
      return CgaProfile();
    case Adapter::EgaColour:
      return EgaProfile(false);
    case Adapter::EgaMono:
      return EgaProfile(true);
    case Adapter::McgaColour:
      return McgaProfile(false);
    case Adapter::McgaMono:
      return McgaProfile(true);
    case Adapter::VgaColour:
      return VgaProfile(false);
    case Adapter::VgaMono:
      return VgaProfile(true);
  }
  return VgaProfile(false);
}

FakePlatform::FakePlatform(Adapter a, int rows) : bios(ProfileOf(a), screen_), adapter(a) {
  bios.ResetScreen(rows);
  // At 25 rows the font row count of the adapter's profile is left as it is.
  if (rows != 25) fontRows = rows;
}

void FakePlatform::WritePort(uint16_t port, uint8_t value) {
  if (port == 0x3D8) lastPort3D8 = value;
  bios.WritePort(port, value);
}

bool FakePlatform::KeyAvailable() {
  Present();
  // Runs before the queue is looked at, so a key pushed by the hook counts in this answer.
  if (onWait) onWait();
  return !noTypeAhead && !keys_.empty();
}

BiosKey FakePlatform::ReadKey() {
  Present();
  if (onWait) onWait();
  if (onReadKey) onReadKey();
  if (keys_.empty()) throw NoMoreKeys{};
  BiosKey key = keys_.front();
  keys_.pop_front();
  // The new size takes effect when its key is read, not when it is pushed, so keys queued earlier
  // still meet the old screen. Sizes are taken in the order they were pushed.
  if (key.ascii == 0 && key.scan == kResizeScan && !resizes_.empty()) {
    screen_.rows = resizes_.front();
    fontRows = resizes_.front();
    resizes_.pop_front();
  }
  return key;
}

void FakePlatform::EndProgram(int exitCode) {
  throw ProgramEnded{exitCode};
}

void FakePlatform::PushChar(uint8_t ascii) {
  keys_.push_back(BiosKey{ascii, 0});
}

void FakePlatform::PushText(const std::string& s) {
  for (char c : s) PushChar(static_cast<uint8_t>(c));
}

void FakePlatform::PushScan(uint8_t scan) {
  keys_.push_back(BiosKey{0, scan});
}

void FakePlatform::PushResize(int newRows) {
  keys_.push_back(BiosKey{0, kResizeScan});
  resizes_.push_back(newRows);
}

std::string FakePlatform::RowText(int row, bool glyphs) const {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    uint8_t c = screen_.Char(column, row);
    if (glyphs) {
      // A glyph can take several bytes in UTF-8, so with glyphs on, string positions are not
      // columns.
      text += Cp437ToUtf8(c);
    } else if (c == 0x00 || c == 0xFF) {
      text += ' ';
    } else if (c < 32 || c >= 127) {
      text += '?';
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

}  // namespace tome
