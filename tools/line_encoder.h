// The stored form of a text line: phrase coded, literal, or as it is.
#pragma once

#include <string>
#include <string_view>

#include "tools/phrase_coder.h"
#include "tools/text_line.h"

namespace tome {

// Whether a line must be stored as a literal line under phrase coding: it
// holds bytes 127..254 (which would read as phrase codes) or begins with
// byte 1 (which would read as the literal marker).
bool NeedsLiteralLine(std::string_view bytes);

// The stored bytes (no carriage return). Without phrase coding the bytes as
// they are; with it a literal line (marker 1 and the bytes) where needed,
// else the phrase-coded form, which is never longer than the bytes.
std::string StoreTextLine(const TextLineBytes& line, bool phraseCoding, const PhraseSet& phrases);

}  // namespace tome
