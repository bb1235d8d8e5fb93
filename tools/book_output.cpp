#include "tools/book_output.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "book/book_loader.h"
#include "tools/book_program.h"
#include "tools/output_file.h"
#include "tools/source_reader.h"

namespace tome {

namespace {

// The viewer's bytes without a book that may already be appended to it.
bool ReadViewer(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::string data;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || !ReadWholeFile(path, data)) {
    error = "tomebind: cannot read the viewer " + path + " (name it with --viewer)";
    return false;
  }
  bytes.assign(data.begin(), data.end());
  if (bytes.size() >= kTrailerSize + kImageSize &&
      std::memcmp(bytes.data() + bytes.size() - kTrailerSize, kTrailerMagic, 8) == 0)
    bytes.resize(bytes.size() - kTrailerSize - kImageSize);
  return true;
}

}  // namespace

bool WriteBook(const BookOutput& request, std::string& message, CompileStats* stats) {
  auto image = std::make_unique<BookImage>();
  Diagnostics diag;
  if (!CompileBook(request.source, *image, diag, stats)) {
    message = diag.Message();
    return false;
  }
  // A book program is the viewer with the book in place of its linked one;
  // a viewer without one gets the book appended, with its trailer.
  std::vector<std::vector<uint8_t>> pieces;
  if (!request.imageOnly && !ReadViewer(request.viewer, pieces.emplace_back(), message))
    return false;
  const std::optional<LinkedImage> linked =
      request.imageOnly ? std::nullopt : FindLinkedImage(pieces.back());
  if (linked) {
    BindInPlace(pieces.back(), *linked, *image);
  } else {
    pieces.emplace_back(image->bytes.begin(), image->bytes.end());
    if (!request.imageOnly) pieces.push_back(MakeTrailer(image->bytes.data(), kImageSize));
  }
  if (!WriteOutputFile(request.output, pieces, !request.imageOnly, message)) {
    message = "tomebind: " + message;
    return false;
  }
  return true;
}

}  // namespace tome
