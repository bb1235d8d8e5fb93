// Breaking a line of text into lines of a width at its blanks: the
// paragraphs of a Markdown document and of `@wrap` prose.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_memory.h"

namespace tome {

// The columns wrapped prose fills beside a left margin of `margin`: the
// screen's less as much again on the right, so that no line runs to the
// screen's edge.
constexpr int ProseWidth(int margin) {
  return kScreenColumns - 2 * margin > 1 ? kScreenColumns - 2 * margin : 1;
}

// The style code that switches off the emphasis `on` switches on.
uint8_t StyleOffFor(uint8_t on);

// The columns the stored bytes of a text line take: a style code none, a
// tab 8, any other byte 1.
int ShownWidth(std::string_view bytes);

// Breaks `text` (CP437 bytes with style codes, an emphasis always switched
// off before another is switched on) into lines of at most `width` columns,
// at blanks; the blanks where a line breaks are dropped. A word wider than
// the width stands on a line of its own, or with `cutWords` is cut into
// pieces of the width. A book line starts in normal text, so a line that
// ends inside an emphasis switches it off and the next one switches it on
// again. Empty text gives one empty line.
std::vector<std::string> WrapText(std::string_view text, int width, bool cutWords = false);

}  // namespace tome
