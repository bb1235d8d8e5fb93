// The key decoder: turns the bytes a terminal sends for keys into the key
// reports of the PC keyboard BIOS.
//
// It is fed bytes (`Add`) and the passage of time (`Timeout`) and never
// reads a clock or a file itself, so a test can say "Esc, then 49 ms:
// nothing yet; 1 ms more: Escape".
//
// What comes out:
//   - characters as themselves, with the scan code of their key on a US PC
//     keyboard (0 for characters without a key, such as letters typed as
//     UTF-8 that code page 437 has); Enter 13, Tab 9, Backspace 8 (from 127,
//     8 or the terminal's backspace key), Esc 27, Ctrl+letter its control code;
//   - keys without a character as ascii 0 and their PC scan code: arrows,
//     Home, End, PgUp, PgDn, Ins, Del, F1-F12 in their plain, Shift, Ctrl and
//     Alt forms, Shift+Tab (0Fh), Alt with a letter, digit or punctuation key.
// The sequences come from the terminal's terminfo entry (standard names such
// as kcuu1 and kf13, and extended names such as kLFT5 and kNXT5), with the
// xterm, rxvt and Linux console forms added for terminals whose entry lacks
// them. Sequences that mean no key are dropped.
#pragma once

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tome {

// The terminfo key capabilities the decoder knows how to map.
std::span<const std::string_view> KeyCapabilityNames();
// The position of `name` in KeyCapabilityNames(), or -1 for a name the
// decoder does not map.
int KeyCapabilityIndex(std::string_view name);

class KeyDecoder {
 public:
  // A sequence from the terminal's terminfo entry and its key.
  struct TerminfoSequence {
    std::string sequence;
    BiosKey key;
  };

  // How long a lone Esc (or an unfinished sequence) waits for more bytes.
  static constexpr int kEscapeDelayMs = 50;

  // `terminfoKeys`: capability name and the sequence the terminal sends.
  explicit KeyDecoder(const std::vector<std::pair<std::string, std::string>>& terminfoKeys = {});

  // One byte from the terminal.
  void Add(uint8_t byte);
  // Bytes that came together: decoded as they would be one at a time, with
  // the held bytes looked up once instead of after each byte.
  void Add(std::span<const uint8_t> bytes);
  // `milliseconds` passed without a byte.
  void Timeout(int milliseconds);

  // Bytes are held back, waiting for more or for the escape delay to pass.
  bool Waiting() const { return !pending_.empty(); }
  // The time left until the held bytes are decoded as they stand.
  int MillisecondsLeft() const { return kEscapeDelayMs - waitedMs_; }

  // A decoded key is waiting to be taken.
  bool HasKey() const { return !keys_.empty(); }
  // The next decoded key, in order.
  std::optional<BiosKey> Next();

 private:
  void Decode();
  bool DecodeEscape();
  bool TakeKnownSequence();
  void DecodeUtf8();
  void Flush();
  void Emit(BiosKey key);
  // The key of a known sequence: the terminfo entry's own, else a common form.
  const BiosKey* Known(std::string_view bytes) const;
  // Whether a known sequence starts with `bytes` and is longer.
  bool CouldGrow(std::string_view bytes) const;

  std::vector<TerminfoSequence> terminfoSequences_;  // sorted by sequence
  std::string pending_;                              // bytes not decoded yet
  int waitedMs_ = 0;                                 // time since the last byte
  std::deque<BiosKey> keys_;                         // decoded, not yet taken
};

}  // namespace tome
