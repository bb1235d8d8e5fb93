/*
 * Recognises gzip data by its two leading bytes and expands it through zlib in 64 KB pieces,
 * starting the stream over for each further member. The limit is checked after each piece, so the
 * text passes it by at most one piece.
 */
#include "tools/gzip_text.h"

#include <zlib.h>

namespace tome {

bool IsGzip(std::string_view bytes) {
  return bytes.starts_with("\x1F\x8B");
}

bool Gunzip(std::string_view bytes, size_t limit, std::string& out, std::string& error) {
  out.clear();
  z_stream z{};
  // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
    error = "cannot start reading compressed data";
    return false;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  char buffer[1 << 16];
  int status = Z_OK;
  while (status != Z_STREAM_END || z.avail_in > 0) {
    if (status == Z_STREAM_END) inflateReset(&z);  // the next member
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.append(buffer, sizeof buffer - z.avail_out);
    if (out.size() > limit) {
      inflateEnd(&z);
      error = "holds more than " + std::to_string(limit >> 20) + " MB uncompressed";
      return false;
    }
    // Input used up and room left in the buffer means that nothing more will come. A full buffer
    // may still hold back output, so then the loop goes on.
    if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // cut short
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) {
    error = "is damaged compressed data";
    return false;
  }
  return true;
}

}  // namespace tome
