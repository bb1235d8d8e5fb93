#include "tools/diagnostics.h"

namespace tome {

std::string DescribePlace(const SourcePlace& place) {
  std::string text = place.file;
  if (place.line > 0) text.append(":").append(std::to_string(place.line));
  if (place.line > 0 && place.column > 0) text.append(":").append(std::to_string(place.column));
  return text;
}

bool Diagnostics::Fail(const SourcePlace& place, const std::string& message) {
  if (!failed_) {
    failed_ = true;
    message_ = DescribePlace(place) + ": " + message;
  }
  return false;
}

bool Diagnostics::Fail(const std::string& message) {
  if (!failed_) {
    failed_ = true;
    message_ = message;
  }
  return false;
}

}  // namespace tome
