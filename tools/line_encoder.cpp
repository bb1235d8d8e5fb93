/*
 * Chooses between the phrase-coded and the literal form of a line. The cheap test of the first
 * byte and the raw prefix runs before the coder is asked.
 */
#include "tools/line_encoder.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "book/line_reader.h"

namespace tome {

bool MayBePhraseCoded(const TextLineBytes& line) {
  const std::string_view bytes = line.bytes;
  if (!bytes.empty() && bytes[0] == kLiteralMarker) return false;
  const std::string_view prefix = bytes.substr(0, std::min(line.rawPrefix, bytes.size()));
  return std::none_of(prefix.begin(), prefix.end(),
                      [](char c) { return IsPhraseCode(static_cast<uint8_t>(c)); });
}

std::string StoreTextLine(const TextLineBytes& line, bool phraseCoding, const PhraseSet& phrases) {
  // Sets up a coder for this one line; for many lines, make it once and call the other overload.
  return StoreTextLine(line, phraseCoding, PhraseCoder(phrases));
}

std::string StoreTextLine(const TextLineBytes& line, bool phraseCoding, const PhraseCoder& coder) {
  if (!phraseCoding) return line.bytes;
  // The literal line, made only when it is the one stored.
  const auto literal = [&] { return static_cast<char>(kLiteralMarker) + line.bytes; };
  if (!MayBePhraseCoded(line)) return literal();
  std::optional<std::string> coded = coder.Encode(line.bytes, line.rawPrefix);
  // For a line of 10 bytes the literal takes 11, so a coded form of 10 is stored and one of 11 is
  // not.
  return coded && coded->size() < line.bytes.size() + 1 ? std::move(*coded) : literal();
}

}  // namespace tome
