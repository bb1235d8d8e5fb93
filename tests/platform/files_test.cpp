/*
 * Runs the file helpers against real files in a temporary directory: the search for a name in any
 * case along a list of directories, reading by byte and by range, path tidying, the environment
 * and the program's own path. Most tests build a small tree with Make and compare the returned
 * path, whose spelling is that of the file on disk and not of the name asked for. Tests that
 * change the current directory put it back, because it belongs to the whole process.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

// A fresh temporary directory for each test, removed afterwards.
class FilesTest : public ::testing::Test {
 protected:
  // Creates the parent directories as needed and returns the path as the search should spell it.
  // Binary mode keeps the content byte for byte.
  std::string Make(const std::string& relative, const std::string& content = "x") {
    fs::path path = fs::path(dir) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  // Must be declared before dir, whose initializer asks it for the path.
  TempDir temp{"tome-files"};
  const std::string dir = temp.path();
};

TEST_F(FilesTest, FindsANameWhateverItsCase) {
  std::string path = Make("Help.Doc");
  EXPECT_EQ(SearchFileOnList(dir, "HELP.DOC"), path);
  EXPECT_EQ(SearchFileOnList(dir, "help.doc"), path);
  // The whole name has to match: neither a shorter nor a longer one finds the file.
  EXPECT_EQ(SearchFileOnList(dir, "HELP.DO"), "");
  EXPECT_EQ(SearchFileOnList(dir, "HELP.DOCX"), "");
}

TEST_F(FilesTest, AnExactMatchComesBeforeOneOfAnotherCase) {
  Make("help.doc");
  std::string exact = Make("HELP.DOC");
  Make("Help.doc");
  EXPECT_EQ(SearchFileOnList(dir, "HELP.DOC"), exact);
}

// The first directory of the list that holds the name in any case counts;
// a directory named twice (or missing) changes nothing.
TEST_F(FilesTest, DirectoriesOfTheListAreSearchedInOrder) {
  std::string second = Make("b/help.doc");
  std::string third = Make("c/HELP.DOC");
  // Both ';' and ':' separate entries. Directory a does not exist here, and b wins although c
  // holds the exact spelling: the order of directories counts before the case of the name.
  std::string list = dir + "/a;" + dir + "/b:" + dir + "/c";
  EXPECT_EQ(SearchFileOnList(list, "HELP.DOC"), second);
  EXPECT_EQ(SearchFileOnList(dir + "/missing:" + dir + "/c", "HELP.DOC"), third);
  EXPECT_EQ(SearchFileOnList(dir + "/a:" + dir + "/c/../a/:" + dir + "/c", "HELP.DOC"), third);
  // Empty entries are kept, the one after the last separator too, so three separators give four
  // entries.
  EXPECT_EQ(SplitDirectoryList("a;:b:"), (std::vector<std::string>{"a", "", "b", ""}));
}

// Whether a file is there at all, in any case, as the search would find it.
TEST_F(FilesTest, FileInDirectoriesAgreesWithTheSearch) {
  Make("b/help.doc");
  Make("c/HELP.DOC");
  const std::string a = dir + "/a", b = dir + "/b", c = dir + "/c";
  fs::create_directories(a);
  for (const std::vector<std::string>& list :
       std::vector<std::vector<std::string>>{{a}, {a, b}, {a, c}, {b, c}, {}, {dir + "/none"}}) {
    EXPECT_EQ(FileInDirectories(list, "HELP.DOC"),
              !SearchFileInDirectories(list, "HELP.DOC").empty())
        << list.size();
  }
  EXPECT_FALSE(FileInDirectories({a}, "HELP.DOC"));
  EXPECT_TRUE(FileInDirectories({a, b}, "HELP.DOC"));
}

TEST_F(FilesTest, OnlyRegularFilesAreFound) {
  // A directory bearing the wanted name is passed over, and the search goes on to c.
  fs::create_directories(fs::path(dir) / "a" / "HELP.DOC");
  ASSERT_EQ(mkfifo((fs::path(dir) / "b").c_str(), 0600), 0);  // a FIFO named b
  std::string file = Make("c/help.doc");
  EXPECT_EQ(SearchFileOnList(dir + "/a;" + dir + "/c", "HELP.DOC"), file);
  EXPECT_EQ(SearchFileOnList(dir, "B"), "");
}

TEST_F(FilesTest, AnEmptyEntryIsTheCurrentDirectory) {
  std::string old = fs::current_path().string();
  fs::current_path(dir);
  Make("Book.Txt");
  // An empty entry adds no prefix to the result, while "." gives "./".
  EXPECT_EQ(SearchFileOnList(";/nonexistent", "BOOK.TXT"), "Book.Txt");
  EXPECT_EQ(SearchFileOnList(".", "BOOK.TXT"), "./Book.Txt");
  fs::current_path(old);
}

TEST_F(FilesTest, InputFileReadsEveryByteThenEnds) {
  std::string content(10000, 'a');
  // A zero byte must not end the reading, and 0xFF must come back as 255, not as the -1 that marks
  // the end.
  content[0] = '\0';
  content[9999] = '\xFF';
  std::string path = Make("data.bin", content);
  InputFile file;
  ASSERT_TRUE(file.Open(path));
  std::string read;
  for (int b = file.ReadByte(); b >= 0; b = file.ReadByte()) read += static_cast<char>(b);
  EXPECT_EQ(read, content);
  EXPECT_EQ(file.ReadByte(), -1);
  EXPECT_FALSE(file.Failed());
}

TEST_F(FilesTest, InputFileRefusesWhatIsNotARegularFile) {
  std::string fifo = (fs::path(dir) / "pipe").string();
  // Opening a FIFO for reading normally blocks until a writer comes, so a wrong open would hang
  // the test here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  InputFile file;
  EXPECT_FALSE(file.Open(fifo));  // and does not block waiting for a writer
  EXPECT_FALSE(file.Open(dir));
  EXPECT_FALSE(file.Open(dir + "/missing"));
  EXPECT_EQ(file.ReadByte(), -1);
}

TEST_F(FilesTest, ReadFileRangeGivesExactlyTheBytesOrNothing) {
  std::string path = Make("image", "0123456789");
  EXPECT_EQ(ReadFileRange(path, 2, 3), (std::vector<uint8_t>{'2', '3', '4'}));
  // An empty range exactly at the end of the ten bytes is valid; one byte further on it is not.
  EXPECT_EQ(ReadFileRange(path, 10, 0), std::vector<uint8_t>{});
  EXPECT_EQ(ReadFileRange(path, 8, 3), std::nullopt);
  EXPECT_EQ(ReadFileRange(path, 11, 0), std::nullopt);
  // Offset plus count wraps round to 0 in 64 bits, so a plain check of the sum against the size
  // would let this range through.
  EXPECT_EQ(ReadFileRange(path, 1, UINT64_MAX), std::nullopt);
  EXPECT_EQ(ReadFileRange(dir + "/missing", 0, 1), std::nullopt);
  EXPECT_EQ(FileSize(path), 10u);
  EXPECT_EQ(FileSize(dir), std::nullopt);
}

TEST_F(FilesTest, FullPathIsAbsoluteAndTidy) {
  std::string old = fs::current_path().string();
  fs::current_path(dir);
  // Read back from the system because its name for the directory can differ from dir, for instance
  // where a symbolic link lies on the way.
  std::string here = fs::current_path().string();
  EXPECT_EQ(FullPath("out.txt"), here + "/out.txt");
  // No directory a exists here: the ".." is resolved in the text of the path.
  EXPECT_EQ(FullPath("./a/../out.txt"), here + "/out.txt");
  EXPECT_EQ(FullPath("/tmp/x"), "/tmp/x");
  // Doubled slashes and dots go, but a slash at the end stays.
  EXPECT_EQ(FullPath("//tmp/./a//b/../c/"), "/tmp/a/c/");
  // The root is its own parent, so surplus ".." steps stop there.
  EXPECT_EQ(FullPath("/../.."), "/");
  EXPECT_EQ(FullPath(".."), fs::path(here).parent_path().string());
  fs::current_path(old);
}

TEST(EnvironmentTest, NamesAreUpperCasedFirst) {
  setenv("TOME_TEST_SETTING", "value", 1);
  EXPECT_EQ(GetEnvironment("tome_test_setting"), "value");
  EXPECT_EQ(GetEnvironment("Tome_Test_Setting"), "value");
  unsetenv("TOME_TEST_SETTING");
  // An unset variable reads as an empty string.
  EXPECT_EQ(GetEnvironment("tome_test_setting"), "");
}

TEST(OwnExecutableTest, IsThisTestProgram) {
  std::string self = OwnExecutablePath();
  // Holds as long as the test binary is built under this name.
  EXPECT_EQ(std::filesystem::path(self).filename(), "platform_tests");
  EXPECT_TRUE(FileSize(self).has_value());
}

}  // namespace
}  // namespace tome
