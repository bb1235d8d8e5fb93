// Compiling a source into its output file: a bare book image, or a book
// executable (the viewer program, the image and the trailer). Either the
// whole file is written or nothing is.
#pragma once

#include <string>
#include <vector>

#include "tools/book_compiler.h"
#include "tools/document_compiler.h"

namespace tome {

struct BookOutput {
  std::string source;
  std::string output;
  bool imageOnly = false;
  std::string viewer;             // the viewer program, for an executable
  std::vector<std::string> keep;  // further files the output may never be
  SourceOptions options;
  DocumentKind kind = DocumentKind::BookSource;
};

// Compiles and writes. On failure `message` holds the compiler's messages
// (file:line:column: ...) or the reason the file could not be written. The
// output may never be one of the files read, nor the viewer.
// `warnings`, when given, gets the compiler's warnings, each a line.
bool WriteBook(const BookOutput& request, std::string& message, CompileStats* stats = nullptr,
               std::vector<std::string>* warnings = nullptr);

}  // namespace tome
