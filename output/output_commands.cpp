/*
 * Binds four handlers to the viewer by position, so their order must follow OutputCommands'
 * fields.
 */
#include "output/output_commands.h"

#include "output/export.h"
#include "output/printing.h"
#include "output/search.h"

namespace tome {

void BindOutputCommands(ViewerState& v) {
  v.output = OutputCommands{FindText, RepeatFindText, ExportRange, PrintRange};
}

}  // namespace tome
