// The descriptor record and the phrase table of a book image.
#pragma once

#include "book/book_image.h"
#include "tools/book_source.h"
#include "tools/phrase_coder.h"

namespace tome {

// Fills the whole image with the filler byte and writes every descriptor
// field except those of the lines (line table, split, last line), which
// LayOutBlocks writes. `lineCount` is N, the number of text lines;
// `phraseCoding` whether the lines were stored phrase coded.
void WriteDescriptor(const BookSource& book, int lineCount, bool phraseCoding, BookImage& image);

// Writes the 128 phrases (length byte, characters, zero bytes) into the
// phrase table; empty phrases leave their slot filled.
void WritePhraseTable(const PhraseSet& phrases, BookImage& image);

}  // namespace tome
