#include "tools/diagnostics.h"

namespace tome {

std::string DescribePlace(const SourcePlace& place) {
  std::string text = place.file;
  if (place.line > 0) text.append(":").append(std::to_string(place.line));
  if (place.line > 0 && place.column > 0) text.append(":").append(std::to_string(place.column));
  return text;
}

std::string Quote(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8
  return text.substr(0, cut) + "...";
}

bool Diagnostics::Fail(const SourcePlace& place, const std::string& message) {
  return Fail(DescribePlace(place) + ": " + message);
}

bool Diagnostics::Fail(const std::string& message) {
  if (++count_ <= kShownMax) messages_.push_back(message);
  return false;
}

void Diagnostics::Warn(const SourcePlace& place, const std::string& message) {
  if (warnings_.size() < static_cast<size_t>(kShownMax))
    warnings_.push_back(DescribePlace(place) + ": warning: " + message);
}

std::string Diagnostics::Message() const {
  std::string text;
  for (const std::string& m : messages_) text += (text.empty() ? "" : "\n") + m;
  if (count_ > kShownMax)
    text += "\n... and " + std::to_string(count_ - kShownMax) + " more errors (" +
            std::to_string(count_) + " in all)";
  return text;
}

}  // namespace tome
