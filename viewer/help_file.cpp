// Finding the help file HELP.DOC.
#include "viewer/help_file.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace tome {

namespace {

constexpr char kHelpFileName[] = "HELP.DOC";

// Where the help file is looked for: the current directory, the PATH
// directories (empty entries left out), then beside the running program
// and in ../share/tome beside it, where an installation puts it.
std::vector<std::string> HelpDirectories() {
  std::vector<std::string> directories = {"."};
  for (std::string& entry : SplitDirectoryList(GetEnvironment("path"))) {
    if (!entry.empty()) directories.push_back(std::move(entry));
  }
  const std::string self = OwnExecutablePath();
  const size_t slash = self.rfind('/');
  if (slash != std::string::npos) {
    const std::string beside = self.substr(0, slash + 1);
    directories.push_back(beside);
    directories.push_back(beside + "../share/tome");
  }
  return directories;
}

}  // namespace

bool HelpFound(ViewerState& v) {
  if (v.helpFound == kHelpNotLookedUp) {
    v.helpFound = FileInDirectories(HelpDirectories(), kHelpFileName) ? 1 : 0;
  }
  return v.helpFound != 0;
}

const std::string& HelpFilePath(ViewerState& v) {
  if (HelpFound(v) && v.helpPath.empty()) {
    v.helpPath = SearchFileInDirectories(HelpDirectories(), kHelpFileName);
    if (!v.helpPath.empty()) v.helpPath = FullPath(v.helpPath);
  }
  return v.helpPath;
}

}  // namespace tome
