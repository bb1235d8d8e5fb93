// The layers as the tree keeps them: each layer folder includes only the
// headers of the layers under it (tools/ only book/ and platform/), and no
// two modules of a layer (a .cpp and the .h of its name) include each
// other. Faults planted in a scratch copy of the tree show that the check
// finds them.
#include <gtest/gtest.h>

#include <algorithm>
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

// Every fault of the layering under `root`, one line each.
std::vector<std::string> LayerFaults(const fs::path& root) {
  std::vector<std::string> faults;
  for (const auto& [layer, allowed] : kMayInclude) {
    if (!fs::is_directory(root / layer)) continue;
    // module -> module it includes -> the file that includes it
    std::map<std::string, std::map<std::string, std::string>> includes;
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
    for (const auto& [a, targets] : includes) {
      for (const auto& [b, file] : targets) {
        const auto back = includes.find(b);
        if (a < b && back != includes.end() && back->second.count(a)) {
          faults.push_back(layer + "/" + a + " and " + layer + "/" + b +
                           " include each other: " + file + " includes " + layer + "/" + b +
                           ".h, " + back->second.at(a) + " includes " + layer + "/" + a + ".h");
        }
      }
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
// one file.
struct Planted {
  const char* file;
  const char* line;
  std::vector<std::string> named;  // what the fault must name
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
     {"viewer/menu and viewer/startup include each other", "viewer/menu.cpp includes",
      "viewer/startup.cpp includes"}},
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

    const std::vector<std::string> faults = LayerFaults(scratch.path());
    ASSERT_EQ(faults.size(), 1u) << Joined(faults);
    for (const std::string& name : p.named) {
      EXPECT_NE(faults[0].find(name), std::string::npos) << faults[0] << "\nlacks: " << name;
    }
  }
}

}  // namespace
}  // namespace tome
