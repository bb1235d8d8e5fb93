// Images written in HTML inside Markdown (a README's centred logo, its
// badges): told apart from other HTML so that they read as Markdown's
// images do, "[image: Logo]".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tome {

// Whether `html` holds only <img> tags, besides blanks, comments and the
// tags that commonly wrap them (p, div, a, center, picture, source, br);
// `alts` gets each image's alt text (UTF-8, entities as written), empty
// for one without.
bool HtmlImagesOnly(std::string_view html, std::vector<std::string>& alts);

// How an image stands in a book line: "[image: Logo]", or "[image]"
// without an alt text.
std::string ImageLabel(const std::string& alt);

}  // namespace tome
