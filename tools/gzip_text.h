// Documents kept compressed with gzip (as Debian keeps most of
// /usr/share/doc): recognised by their first bytes and read through zlib.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tome {

// Whether `bytes` begin as a gzip file does.
bool IsGzip(std::string_view bytes);

// The bytes that the gzip data `bytes` hold (every member, one after the
// other, as gzip writes them). False with `error` when they are damaged or
// come to more than `limit` bytes.
bool Gunzip(std::string_view bytes, size_t limit, std::string& out, std::string& error);

}  // namespace tome
