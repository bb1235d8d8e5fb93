// UTF-8 to code points, strictly: overlong forms, surrogates and
// values above U+10FFFF are refused; and code points to UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tome {

// Decodes `bytes`; on a malformed sequence returns false and sets
// `badIndex` to the number of characters decoded before it.
bool DecodeUtf8(std::string_view bytes, std::u32string& out, size_t& badIndex);

// Code points to UTF-8, for messages.
std::string EncodeUtf8(std::u32string_view text);
// Appends the UTF-8 bytes of one code point.
void AppendUtf8(char32_t c, std::string& out);

}  // namespace tome
