// The key decoder fed arbitrary bytes with arbitrary pauses, as three real
// terminals' entries set it up.
#include <optional>
#include <vector>

#include "fuzz/fuzz_image.h"
#include "fuzz/harnesses.h"
#include "platform/key_decoder.h"
#include "platform/terminal_caps.h"

namespace tome {

namespace {

using KeyList = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kTerminals[] = {"xterm", "linux", "vt100"};
constexpr uint8_t kPauseByte = 0xF0;  // followed by the pause in milliseconds

// A terminal's key capabilities and a decoder set up for them, made once
// for the whole run; each input works on copies of the decoder.
struct Terminal {
  KeyList keys;
  KeyDecoder decoder;
};

const std::vector<Terminal>& Terminals() {
  static const std::vector<Terminal> terminals = [] {
    std::vector<Terminal> all;
    for (const char* name : kTerminals) {
      std::string error;
      std::optional<TerminalCaps> caps = LoadTerminalCaps(name, error);
      KeyList keys = caps ? caps->keys : KeyList{};
      all.push_back(Terminal{keys, KeyDecoder(keys)});
    }
    return all;
  }();
  return terminals;
}

std::vector<BiosKey> Drain(KeyDecoder& decoder) {
  std::vector<BiosKey> keys;
  while (std::optional<BiosKey> key = decoder.Next()) keys.push_back(*key);
  return keys;
}

// What a fresh decoder makes of a sequence sent on its own.
std::vector<BiosKey> DecodeAlone(const Terminal& terminal, const std::string& sequence) {
  KeyDecoder decoder = terminal.decoder;
  for (char c : sequence) decoder.Add(static_cast<uint8_t>(c));
  decoder.Timeout(KeyDecoder::kEscapeDelayMs);
  return Drain(decoder);
}

// Keys whose scan code every terminal agrees on.
struct KnownKey {
  const char* capability;
  uint8_t scan;
};
constexpr KnownKey kKnownKeys[] = {
    {"kcuu1", 0x48}, {"kcud1", 0x50}, {"kcub1", 0x4B}, {"kcuf1", 0x4D}, {"kpp", 0x49},
    {"knp", 0x51},   {"khome", 0x47}, {"kend", 0x4F},  {"kf1", 0x3B},   {"kf10", 0x44},
};

// The entry's sequences for the keys above decode to those keys.
std::string CheckKnownKeys(const Terminal& terminal) {
  for (const KnownKey& known : kKnownKeys) {
    for (const auto& [name, sequence] : terminal.keys) {
      if (name != known.capability) continue;
      const std::vector<BiosKey> alone = DecodeAlone(terminal, sequence);
      if (alone.size() != 1 || alone[0].ascii != 0 || alone[0].scan != known.scan)
        return std::string(known.capability) + " does not decode to its key";
    }
  }
  return "";
}

bool Same(const std::vector<BiosKey>& a, const std::vector<BiosKey>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].ascii != b[i].ascii || a[i].scan != b[i].scan) return false;
  return true;
}

}  // namespace

// Invariants: the escape delay always ends the wait (no byte is held for
// ever); every key capability of the entry decodes to one key (or, for a
// sequence that means no key, to none); and after any input and the delay,
// a known sequence decodes as it does on a fresh decoder.
std::string RunKeyDecoder(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  const Terminal& terminal = Terminals()[in.Byte() % std::size(kTerminals)];
  const KeyList& keys = terminal.keys;
  const uint8_t probe = in.Byte();
  KeyDecoder decoder = terminal.decoder;
  size_t taken = 0;
  while (in.Left() > 0) {
    const uint8_t byte = in.Byte();
    if (byte == kPauseByte) {
      decoder.Timeout(in.Byte() % (2 * KeyDecoder::kEscapeDelayMs));
    } else {
      decoder.Add(byte);
    }
    if (decoder.Waiting() && decoder.MillisecondsLeft() > KeyDecoder::kEscapeDelayMs)
      return "a wait longer than the escape delay";
    taken += Drain(decoder).size();
  }
  decoder.Timeout(KeyDecoder::kEscapeDelayMs);
  taken += Drain(decoder).size();
  if (decoder.Waiting()) return "bytes still held after the escape delay";
  if (taken > size) return "more keys than bytes";

  if (keys.empty()) return "";
  if (probe == 0) return CheckKnownKeys(terminal);
  const std::string& sequence = keys[probe % keys.size()].second;
  const std::vector<BiosKey> alone = DecodeAlone(terminal, sequence);
  if (alone.size() > 1) return "a key capability decodes to several keys";
  for (char c : sequence) decoder.Add(static_cast<uint8_t>(c));
  decoder.Timeout(KeyDecoder::kEscapeDelayMs);
  if (!Same(Drain(decoder), alone)) return "a known sequence decodes differently after input";
  return "";
}

}  // namespace tome
