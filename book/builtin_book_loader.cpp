// Kept apart from book_loader.cpp so that programs which pass their own
// fallback image (the tests) need not link the built-in book.
#include "book/book_loader.h"

namespace tome {

LoadResult LoadBook(const std::string& executablePath, BookImage& image) {
  return LoadBook(executablePath, image, tome_builtin_book, tome_builtin_book_bound == 1);
}

}  // namespace tome
