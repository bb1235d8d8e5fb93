// Random book images for comparing two decoders: every block byte, line
// offset and phrase slot drawn at random, weighted towards the bytes that
// decode specially (carriage returns, tabs, style codes, phrase codes,
// picture and literal markers, the hidden character).
#pragma once

#include <cstdint>
#include <random>

#include "book/book_image.h"

namespace tome {

// A book of `lines` lines whose offsets point anywhere in or past the
// blocks. Phrase coding, the split line and the hidden character vary too.
BookImage RandomBook(std::mt19937& rng, int lines);

}  // namespace tome
