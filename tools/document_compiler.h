// The compiler's one entry for a document of any kind held in memory: a
// book source, a Markdown document or a file of plain text, compiled to a
// book image with the messages of the run. tomebind and the viewer's own
// "open a document" both come through here.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_image.h"
#include "tools/book_compiler.h"
#include "tools/diagnostics.h"
#include "tools/source_reader.h"

namespace tome {

enum class DocumentKind {
  BookSource,  // the compiler's own notation (.tome)
  Markdown,    // CommonMark with the common extensions (.md, .markdown)
  PlainText,   // every line a line of the book, as it stands
};

// The kind a file's name says, without a ".gz" at its end: a book source
// for ".tome", Markdown for ".md" and ".markdown", `otherwise` for any other
// name.
DocumentKind KindOfName(const std::string& path, DocumentKind otherwise = DocumentKind::BookSource);

// A number with its thousands set apart: 16,800.
std::string GroupedNumber(size_t n);

// Whether the book's lines are phrase coded.
enum class PhraseCoding {
  AsWritten,    // as the document says (a source's @phrases; on otherwise)
  Off,          // never
  WhereNeeded,  // only when the lines do not fit without (quicker to compile)
};

// The largest document read (far more than a book holds).
constexpr size_t kDocumentBytesMax = 64u << 20;

struct CompiledDocument {
  bool ok = false;
  std::unique_ptr<BookImage> image;  // the book, when ok
  Diagnostics diag;                  // the errors (when not ok) and the warnings
  CompileStats stats;                // when ok
  std::vector<std::string> inputs;   // every file read: the document, includes, pictures
};

// Compiles a document whose bytes are `bytes`, gzip-compressed or not.
// `path` names it in messages (file:line:column), gives a plain text book
// its title (the file's name) and a Markdown book its title where the
// document names none, and is where a book source's @include and picture
// files are looked up from.
CompiledDocument CompileDocument(std::string_view bytes, DocumentKind kind, const std::string& path,
                                 const SourceOptions& options = {},
                                 PhraseCoding coding = PhraseCoding::AsWritten);

// Reads the file at `path` (at most kDocumentBytesMax bytes) and compiles it.
CompiledDocument CompileDocumentFile(const std::string& path, DocumentKind kind,
                                     const SourceOptions& options = {},
                                     PhraseCoding coding = PhraseCoding::AsWritten);

}  // namespace tome
