// The key page the viewer carries, the text of the HELP.DOC that comes with
// it (data/HELP.DOC, built in): the help page shows it wherever no help file
// is found.
#pragma once

#include <string_view>

namespace tome {

// The page as HELP.DOC holds it: lines ending in CR LF.
std::string_view BuiltInKeyPage();

}  // namespace tome
