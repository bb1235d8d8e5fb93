#include "tools/line_encoder.h"

#include <cstdint>

#include "book/line_reader.h"

namespace tome {

bool NeedsLiteralLine(std::string_view bytes) {
  if (!bytes.empty() && bytes[0] == kLiteralMarker) return true;
  for (char c : bytes)
    if (IsPhraseCode(static_cast<uint8_t>(c))) return true;
  return false;
}

std::string StoreTextLine(const TextLineBytes& line, bool phraseCoding, const PhraseSet& phrases) {
  if (!phraseCoding) return line.bytes;
  if (NeedsLiteralLine(line.bytes)) return static_cast<char>(kLiteralMarker) + line.bytes;
  std::string coded = EncodeLine(line.bytes, phrases, line.rawPrefix);
  return coded.size() <= line.bytes.size() ? coded : line.bytes;
}

}  // namespace tome
