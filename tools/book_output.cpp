#include "tools/book_output.h"

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "book/book_loader.h"
#include "tools/book_program.h"
#include "tools/input_file.h"
#include "platform/replacement_file.h"

namespace tome {

namespace {

// More than any viewer program takes.
constexpr size_t kViewerBytesMax = 256u << 20;

// The viewer's bytes without a book that may already be appended to it.
bool ReadViewer(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::string data, problem;
  if (!ReadInputFile(path, kViewerBytesMax, data, problem)) {
    error = "tomebind: cannot read the viewer: " + problem + " (name it with --viewer)";
    return false;
  }
  bytes.assign(data.begin(), data.end());
  if (bytes.size() >= kTrailerSize + kImageSize &&
      std::memcmp(bytes.data() + bytes.size() - kTrailerSize, kTrailerMagic, 8) == 0)
    bytes.resize(bytes.size() - kTrailerSize - kImageSize);
  return true;
}

}  // namespace

bool WriteBook(const BookOutput& request, std::string& message, CompileStats* stats,
               std::vector<std::string>* warnings) {
  CompiledDocument compiled = CompileDocumentFile(request.source, request.kind, request.options);
  if (warnings) *warnings = compiled.diag.Warnings();
  if (!compiled.ok) {
    message = compiled.diag.Message();
    return false;
  }
  if (stats) *stats = compiled.stats;
  const BookImage* image = compiled.image.get();
  OutputRequest out{request.output, {}, !request.imageOnly, compiled.inputs};
  out.keep.push_back(request.viewer);
  out.keep.insert(out.keep.end(), request.keep.begin(), request.keep.end());
  // A book program is the viewer with the book in place of its linked one;
  // a viewer without one gets the book appended, with its trailer.
  if (!request.imageOnly && !ReadViewer(request.viewer, out.pieces.emplace_back(), message))
    return false;
  const std::optional<LinkedImage> linked =
      request.imageOnly ? std::nullopt : FindLinkedImage(out.pieces.back());
  if (linked) {
    BindInPlace(out.pieces.back(), *linked, *image);
  } else {
    out.pieces.emplace_back(image->bytes.begin(), image->bytes.end());
    if (!request.imageOnly) out.pieces.push_back(MakeTrailer(image->bytes.data(), kImageSize));
  }
  if (!WriteOutputFile(out, message)) {
    message = "tomebind: " + message;
    return false;
  }
  return true;
}

}  // namespace tome
