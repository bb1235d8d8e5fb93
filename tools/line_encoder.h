// The stored form of a text line: phrase coded, literal, or as it is.
#pragma once

#include <string>
#include <string_view>

#include "tools/phrase_coder.h"
#include "tools/text_line.h"

namespace tome {

// Whether a line could be stored phrase coded at all: not if it begins with
// byte 1 (which would read as the literal marker) or holds a byte 127..254
// in its raw prefix (which would read as a phrase code). Whether the rest
// can be coded depends on the phrases (EncodeLine).
bool MayBePhraseCoded(const TextLineBytes& line);

// The stored bytes (no carriage return). Without phrase coding the bytes as
// they are; with it the shorter of the phrase-coded form, where there is
// one, and the literal line (marker 1 and the bytes). Never longer than the
// bytes, unless only the literal line can hold them: then one byte longer.
std::string StoreTextLine(const TextLineBytes& line, bool phraseCoding, const PhraseSet& phrases);
std::string StoreTextLine(const TextLineBytes& line, bool phraseCoding, const PhraseCoder& coder);

}  // namespace tome
