/*
 * Sorts problems by place into ready-made message lines. Fail and Warn hand each text to Keep,
 * which files it in a pair of parallel vectors; Message joins the kept errors and works out from
 * count_ how many were left out.
 */
#include "tools/diagnostics.h"

#include <algorithm>
#include <tuple>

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

void Diagnostics::Keep(std::vector<SourcePlace>& places, std::vector<std::string>& texts,
                       const SourcePlace& place, std::string text) {
  const auto after = std::upper_bound(
      places.begin(), places.end(), place, [](const SourcePlace& a, const SourcePlace& b) {
        return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
      });
  // An index, since the insert invalidates `after` and `texts` needs the same position.
  const auto at = after - places.begin();
  // With 25 kept, a place equal to or after the last gets index 25 and is dropped; an earlier one
  // pushes the last out.
  if (at >= kShownMax) return;
  places.insert(after, place);
  texts.insert(texts.begin() + at, std::move(text));
  if (places.size() > static_cast<size_t>(kShownMax)) places.pop_back(), texts.pop_back();
}

bool Diagnostics::Fail(const SourcePlace& place, const std::string& message) {
  ++count_;
  Keep(messagePlaces_, messages_, place, DescribePlace(place) + ": " + message);
  return false;
}

bool Diagnostics::Fail(const std::string& message) {
  ++count_;
  Keep(messagePlaces_, messages_, SourcePlace{}, message);
  return false;
}

void Diagnostics::Warn(const SourcePlace& place, const std::string& message) {
  Keep(warningPlaces_, warnings_, place, DescribePlace(place) + ": warning: " + message);
}

std::string Diagnostics::Message() const {
  std::string text;
  for (const std::string& m : messages_) text += (text.empty() ? "" : "\n") + m;
  // 27 errors show 25, then "... and 2 more errors (27 in all)".
  if (count_ > kShownMax)
    text += "\n... and " + std::to_string(count_ - kShownMax) + " more errors (" +
            std::to_string(count_) + " in all)";
  return text;
}

}  // namespace tome
