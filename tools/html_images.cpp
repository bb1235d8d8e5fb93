/*
 * Walks a stretch of HTML tag by tag, gathering the alt text of each image, and gives up at the
 * first thing that is neither an image nor its wrapping. Names are compared in lower case, while
 * values are cut from the tag as written.
 */
#include "tools/html_images.h"

#include <algorithm>
#include <cctype>

namespace tome {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast keeps UTF-8 bytes from reaching tolower as negative values. The length stays the
  // same, so positions found in the copy hold in the original.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The value of the attribute `name` in the tag `tag` ("<img ...>"); empty
// when it has none.
std::string Attribute(std::string_view tag, std::string_view name) {
  const std::string lower = Lower(tag);
  for (size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
    size_t i = at + name.size();
    // In `<img data-alt="x" alt="Logo">` the first match follows a hyphen and is passed over; the
    // second follows a blank and gives Logo.
    if (at == 0 || !IsBlank(lower[at - 1])) continue;
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const size_t end = tag.find(tag[i], i + 1);
      return end == std::string_view::npos ? "" : std::string(tag.substr(i + 1, end - i - 1));
    }
    size_t end = i;
    while (end < tag.size() && !IsBlank(tag[end]) && tag[end] != '>' && tag[end] != '/') ++end;
    return std::string(tag.substr(i, end - i));
  }
  return "";
}

}  // namespace

bool HtmlImagesOnly(std::string_view html, std::vector<std::string>& alts) {
  static constexpr std::string_view kWrappers[] = {"p",       "div",    "a", "center",
                                                   "picture", "source", "br"};
  alts.clear();
  for (size_t at = 0; at < html.size();) {
    if (IsBlank(html[at])) {
      ++at;
    } else if (html.substr(at).starts_with("<!--")) {
      // Searching past the opening four characters keeps its own dashes from counting as the end.
      const size_t end = html.find("-->", at + 4);
      if (end == std::string_view::npos) return false;
      at = end + 3;
    } else if (html[at] == '<') {
      const size_t end = html.find('>', at);
      if (end == std::string_view::npos) return false;
      const std::string_view tag = html.substr(at, end + 1 - at);
      // The name starts at 2 in `</p>` and at 1 in `<br/>`, where the slash ends it.
      size_t nameAt = tag.starts_with("</") ? 2 : 1, nameEnd = nameAt;
      while (nameEnd < tag.size() && std::isalnum(static_cast<unsigned char>(tag[nameEnd])))
        ++nameEnd;
      const std::string name = Lower(tag.substr(nameAt, nameEnd - nameAt));
      if (name == "img" && nameAt == 1)
        alts.push_back(Attribute(tag, "alt"));
      else if (std::find(std::begin(kWrappers), std::end(kWrappers), name) == std::end(kWrappers))
        return false;
      at = end + 1;
    } else {
      return false;  // text of its own
    }
  }
  // Wrappers or comments alone are not images. After false, `alts` may still hold those found
  // before the walk stopped.
  return !alts.empty();
}

std::string ImageLabel(const std::string& alt) {
  return alt.empty() ? "[image]" : "[image: " + alt + "]";
}

}  // namespace tome
