// The questions of search, export and printing on the bottom row, while the
// terminal changes size: each stands on the new bottom row over the text
// painted at the new size, and Esc still cancels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "output/export.h"
#include "output/printing.h"
#include "output/search.h"
#include "platform/printer.h"
#include "tests/support/temp_dir.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/renderer.h"
#include "viewer/status_bars.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

struct QuestionCase {
  const char* name;
  std::string before;    // keys that lead to the question
  std::string question;  // how the bottom row starts while it waits
  std::function<void(ViewerState&)> open;
};

void PrintTo(const QuestionCase& c, std::ostream* os) {
  *os << c.name;
}

const QuestionCase kQuestions[] = {
    {"SearchScope", "x\r", " <G>lobal or <L>ocal search? G ", FindText},
    // The whole book to the file offered, which exists already.
    {"ExportAppendOrOverwrite", "w\r",
     " File already exists, <A>ppend or <O>verwrite ? (or Esc) A ", ExportRange},
    {"PrinterFamily", "",
     " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ", PrintRange},
};

class QuestionResize : public ViewerFixture, public ::testing::WithParamInterface<QuestionCase> {
 protected:
  void SetUp() override {
    BookBuilder b = NumberedBook(100);
    b.image.SetByte(offset::kOutputRights, 2);
    Start(b);
    const std::string existing = dir + "/out.txt";
    std::ofstream(existing) << "kept\n";
    v->exportName = existing;
    printer = std::make_unique<Printer>(ParsePrinterSetting((dir + "/job.prn").c_str()));
    v->printer = printer.get();
  }
  // True when the screen holds exactly what a fresh draw of the viewer gives.
  bool AsFreshlyDrawn() {
    const std::vector<uint8_t> now = Snapshot();
    DrawStatusBars(*v);
    DrawTextWindow(*v);
    return Snapshot() == now;
  }

  TempDir temp{"tome-questions"};
  const std::string dir = temp.path();
  std::unique_ptr<Printer> printer;
};

TEST_P(QuestionResize, StandsOnTheNewBottomRow) {
  const QuestionCase& c = GetParam();
  platform.PushText(c.before);
  platform.PushResize(30);
  EXPECT_THROW(c.open(*v), NoMoreKeys);
  EXPECT_EQ(v->screenRows, 30);
  EXPECT_EQ(Row(30).substr(0, c.question.size()), c.question);
  EXPECT_EQ(Row(29), Padded("Line 28"));
  EXPECT_EQ(platform.Screen().cursorRow, 30);
  EXPECT_EQ(platform.Screen().cursorColumn, static_cast<int>(c.question.size()) - 1);

  platform.PushText(c.before);
  platform.PushResize(24);
  platform.PushChar(27);
  c.open(*v);
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(v->screenRows, 24);
  EXPECT_TRUE(AsFreshlyDrawn());
  EXPECT_EQ(std::ifstream(dir + "/out.txt").rdbuf()->sgetc(), 'k');  // nothing written
}

INSTANTIATE_TEST_SUITE_P(Questions, QuestionResize, ::testing::ValuesIn(kQuestions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tome
