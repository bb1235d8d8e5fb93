// The layers as the tree keeps them: each layer folder includes only the
// headers of the layers under it (tools/ only book/ and platform/), and no
// modules of a layer (a .cpp and the .h of its name) include each other in
// a circle, of two modules or more. Faults planted in a scratch copy of the tree show that the check
// finds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

// Each layer folder and the layer folders it may include, itself among them.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"platform", {"platform"}},
    {"screen", {"platform", "screen"}},
    {"book", {"platform", "book"}},
    {"launch", {"platform", "launch"}},
    {"viewer", {"platform", "screen", "book", "launch", "viewer"}},
    {"output", {"platform", "screen", "book", "launch", "viewer", "output"}},
    {"tools", {"platform", "book", "tools"}},
    {"programs", {"platform", "screen", "book", "launch", "viewer", "output", "tools", "programs"}},
};

// The quoted includes of a file: "folder/name.h" as folder and name.
std::vector<std::pair<std::string, std::string>> QuotedIncludes(const fs::path& file) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"(\w+)/(\w+)\.h")");
  std::vector<std::pair<std::string, std::string>> found;
  std::ifstream in(file);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, kInclude)) found.emplace_back(m[1], m[2]);
  }
  return found;
}

// module -> module it includes -> the file that includes it
using Includes = std::map<std::string, std::map<std::string, std::string>>;

// The shortest circle of includes from `start` back to it, its modules in
// order from `start`; empty when there is none.
std::vector<std::string> ShortestCircle(const Includes& includes, const std::string& start) {
  std::map<std::string, std::string> cameFrom;
  std::deque<std::string> queue = {start};
  while (!queue.empty()) {
    const std::string at = queue.front();
    queue.pop_front();
    const auto targets = includes.find(at);
    if (targets == includes.end()) continue;
    for (const auto& [next, file] : targets->second) {
      if (next == start) {
        std::vector<std::string> circle = {at};
        while (circle.back() != start) circle.push_back(cameFrom.at(circle.back()));
        std::reverse(circle.begin(), circle.end());
        return circle;
      }
      if (cameFrom.emplace(next, at).second) queue.push_back(next);
    }
  }
  return {};
}

// Every fault of the layering under `root`, one line each.
std::vector<std::string> LayerFaults(const fs::path& root) {
  std::vector<std::string> faults;
  for (const auto& [layer, allowed] : kMayInclude) {
    if (!fs::is_directory(root / layer)) continue;
    Includes includes;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root / layer)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".h" || ext == ".cpp") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string name = layer + "/" + file.filename().string();
      const std::string module = file.stem().string();
      for (const auto& [folder, header] : QuotedIncludes(file)) {
        if (!kMayInclude.count(folder)) continue;  // tests, fuzz: no layer
        if (!allowed.count(folder)) {
          faults.push_back(name + " includes " + folder + "/" + header + ".h: " + layer +
                           " may not include " + folder);
        } else if (folder == layer && header != module) {
          includes[module].emplace(header, name);
        }
      }
    }
    for (const auto& [module, targets] : includes) {
      const std::vector<std::string> circle = ShortestCircle(includes, module);
      // Each circle is told once, from the first of its modules.
      if (circle.empty() || *std::min_element(circle.begin(), circle.end()) != module) continue;
      std::string names, how;
      for (size_t i = 0; i < circle.size(); ++i) {
        const std::string& next = circle[(i + 1) % circle.size()];
        names += (i == 0 ? "" : i + 1 == circle.size() ? " and " : ", ") + layer + "/" + circle[i];
        how += (i == 0 ? "" : ", ") + includes.at(circle[i]).at(next) + " includes " + layer + "/" +
               next + ".h";
      }
      faults.push_back(names + " include each other in a circle: " + how);
    }
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(Layers, EveryLayerOfTheBuildHasItsRule) {
  std::istringstream layers(TOME_LAYERS);
  for (std::string layer; layers >> layer;) EXPECT_TRUE(kMayInclude.count(layer)) << layer;
}

TEST(Layers, TheTreeKeepsItsLayers) {
  const std::vector<std::string> faults = LayerFaults(TOME_SOURCE_DIR);
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// A copy of the layer folders' sources, with one line planted at the top of
// one file. A planted circle may close others through the same modules.
struct Planted {
  const char* file;
  const char* line;
  std::vector<std::string> named;  // what the fault begins with, then what else it names
};

const Planted kPlanted[] = {
    {"screen/console.cpp", "#include \"output/export.h\"",
     {"screen/console.cpp", "screen may not include output"}},
    {"platform/files.h", "#include \"screen/primitives.h\"",
     {"platform/files.h", "platform may not include screen"}},
    {"book/crc32.cpp", "#include \"screen/primitives.h\"",
     {"book/crc32.cpp", "book may not include screen"}},
    {"viewer/renderer.h", "#include \"programs/tome.h\"",
     {"viewer/renderer.h", "viewer may not include programs"}},
    {"tools/translit.cpp", "#include \"viewer/renderer.h\"",
     {"tools/translit.cpp", "tools may not include viewer"}},
    {"viewer/menu.cpp", "#include \"viewer/startup.h\"",
     {"viewer/menu and viewer/startup include each other in a circle",
      "viewer/menu.cpp includes viewer/startup.h", "viewer/startup.cpp includes viewer/menu.h"}},
    {"viewer/colour_schemes.cpp", "#include \"viewer/resize.h\"",
     {"viewer/colour_schemes, viewer/resize and viewer/renderer include each other in a circle",
      "viewer/colour_schemes.cpp includes viewer/resize.h",
      "viewer/resize.cpp includes viewer/renderer.h",
      "viewer/renderer.cpp includes viewer/colour_schemes.h"}},
};

TEST(Layers, APlantedFaultIsFoundAndNamed) {
  for (const Planted& p : kPlanted) {
    SCOPED_TRACE(p.file);
    TempDir scratch("tome-layers");
    ASSERT_FALSE(scratch.path().empty());
    for (const auto& [layer, allowed] : kMayInclude) {
      const fs::path from = fs::path(TOME_SOURCE_DIR) / layer;
      if (!fs::is_directory(from)) continue;
      fs::create_directories(fs::path(scratch.path()) / layer);
      for (const auto& entry : fs::directory_iterator(from)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".h" || ext == ".cpp") {
          fs::copy_file(entry.path(), fs::path(scratch.path()) / layer / entry.path().filename());
        }
      }
    }
    const std::string target = scratch.Path(p.file);
    ASSERT_TRUE(fs::exists(target));
    WriteTestFile(target, std::string(p.line) + "\n" + ReadTestFile(target));

    // The fault that begins with the first thing named names all of them.
    const std::vector<std::string> faults = LayerFaults(scratch.path());
    const auto fault = std::find_if(faults.begin(), faults.end(), [&](const std::string& f) {
      return f.rfind(p.named[0], 0) == 0;
    });
    ASSERT_NE(fault, faults.end()) << Joined(faults);
    for (const std::string& name : p.named) {
      EXPECT_NE(fault->find(name), std::string::npos) << *fault << "\nlacks: " << name;
    }
  }
}

}  // namespace
}  // namespace tome
