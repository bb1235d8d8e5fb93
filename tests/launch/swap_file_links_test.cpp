// The swap file and links: a link standing at a swap file's name is never
// written through, followed or deleted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "launch/launcher.h"
#include "platform/process.h"
#include "tests/support/fake_platform.h"
#include "tests/support/program_files.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

TEST(SwapFileLinksTest, ALinkAtTheSwapNameIsPassedOver) {
  ProgramFiles files;
  EnvironmentOverride tmpdir("TMPDIR", files.SwapDir());
  FakePlatform platform;
  LaunchState launch;
  std::vector<uint8_t> image(20000, 0x44);
  const std::string victim = files.Write("victim", "keep me\n", false);
  const std::string first = files.SwapDir() + "/btswap1.$$$";
  const std::string dangling = files.SwapDir() + "/btswap2.$$$";
  fs::create_symlink(victim, first);
  fs::create_symlink(files.root + "/made-through-a-link", dangling);

  // Made only as a new file of its own.
  EXPECT_EQ(CreateSwapFile(first), -1);
  EXPECT_EQ(CreateSwapFile(dangling), -1);
  EXPECT_FALSE(files.Exists("made-through-a-link"));

  // The launch takes the links for names in use, whatever their age.
  files.Script("program", "ls \"$TMPDIR\" > \"" + files.root + "/seen\"");
  launch.swapArea = image;
  LaunchProgram(launch, platform, files.root + "/program", "", false);
  EXPECT_EQ(launch.launchResult, 0);
  EXPECT_EQ(files.Read("seen"), "btswap1.$$$\nbtswap2.$$$\nbtswap3.$$$\n");
  EXPECT_TRUE(fs::is_symlink(first));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_FALSE(fs::exists(files.SwapDir() + "/btswap3.$$$"));
  EXPECT_EQ(files.Read("victim"), "keep me\n");
  EXPECT_FALSE(files.Exists("made-through-a-link"));
}

}  // namespace
}  // namespace tome
