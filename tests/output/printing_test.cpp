// Print jobs on the test double, printed to a file destination and compared
// byte for byte with the stream the printer must receive.
#include "output/printing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "output/output_commands.h"
#include "output/printing_codes.h"
#include "output/printing_stream.h"
#include "platform/printer.h"
#include "screen/primitives.h"
#include "tests/support/limited_file_size.h"
#include "tests/support/temp_dir.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/main_loop.h"

namespace tome {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kCRLF = "\r\n";

std::string Lines(int count) {
  std::string ends;
  for (int i = 0; i < count; ++i) ends += kCRLF;
  return ends;
}
// The header of a normal page: the number ending in column 73, ".", five
// empty lines.
std::string Header(int page) {
  const std::string number = std::to_string(page);
  return std::string(73 - number.size(), ' ') + number + "." + Lines(6);
}
const std::string kMarkedHeader = Lines(2);
std::string EpsonStart(int pageLength) {
  return "\033C"s + static_cast<char>(pageLength);
}

class PrintingTest : public ViewerFixture {
 protected:
  // A book without phrase coding, so that bytes above 126 stand for
  // themselves, printed to `file`.
  void StartBook(BookBuilder& b, int margin = 0) {
    b.image.SetByte(offset::kPhraseCoding, 0);
    b.image.SetByte(offset::kLeftMargin, static_cast<uint8_t>(margin));
    b.image.SetByte(offset::kOutputRights, 1);
    Start(b);
    printer = std::make_unique<Printer>(ParsePrinterSetting(file.c_str()));
    v->printer = printer.get();
    platform.noTypeAhead = true;
  }
  // Runs P with these keys, which must answer every question.
  void Print(const std::string& keys) {
    platform.PushText(keys);
    PrintRange(*v);
    EXPECT_EQ(platform.KeysLeft(), 0u) << "keys left over from " << keys;
  }
  // What the jobs so far sent, and empties the file for the next.
  std::string TakeJob() {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    fs::resize_file(file, 0);
    return bytes;
  }

  TempDir temp{"tome-print"};
  const std::string dir = temp.path();
  const std::string file = dir + "/job.prn";
  std::unique_ptr<Printer> printer;
};

// Emphases, a tab, a screen-only line, and box drawing: replaced by - | +
// where asked, except the pieces that have no plain form (193, 194).
BookBuilder StyledBook() {
  BookBuilder b;
  b.Line("\006Bold\x05 \x10it\x11 \x03un\x04");
  b.Line("a\tb");
  b.Line("-C-on the screen only");
  b.Line("\xC9\xCD\xBB\xDA\xC4\xBF");
  b.Line("\xB3x\xBA\xC1\xC2\xC5");
  return b;
}

TEST_F(PrintingTest, EpsonJobOfTheWholeBook) {
  BookBuilder b = StyledBook();
  StartBook(b, 2);
  Print("EW\rNN");
  EXPECT_EQ(TakeJob(), EpsonStart(66) + Header(1) +
                           "  \033EBold\033F \0334it\0335 \033-\x01un\033-\0"s + kCRLF +
                           "  a        b" + kCRLF + "  \xC9\xCD\xBB\xDA\xC4\xBF" + kCRLF +
                           "  \xB3x\xBA\xC1\xC2\xC5" + kCRLF + Lines(60 - 4));
  EXPECT_EQ(Row(25).substr(0, 4), " L: ");  // the key bar is back
}

TEST_F(PrintingTest, HpJobWithAlternativeLineDrawing) {
  BookBuilder b = StyledBook();
  StartBook(b, 2);
  Print("HW\rNY");
  EXPECT_EQ(TakeJob(), Header(1) + "  \033(s5BBold\033(s0B \033(s1Sit\033(s0S \033&dDun\033&d@" +
                           kCRLF + "  a        b" + kCRLF + "  +-++-+" + kCRLF + "  |x|\xC1\xC2+" +
                           kCRLF + Lines(60 - 4));
  EXPECT_TRUE(v->altLineDrawing);
  // The answer is offered next time; Enter at the family question is Epson.
  Print("\rW\rN\r");
  EXPECT_EQ(TakeJob().substr(0, 3), EpsonStart(66));
  EXPECT_TRUE(v->altLineDrawing);
}

TEST_F(PrintingTest, MarkedBlockPrintsWithoutNumbersOrFiller) {
  BookBuilder b = StyledBook();
  StartBook(b, 2);
  v->marking = 1;
  v->markFirst = 2;
  v->markLast = 4;
  Print("EM\rNN");
  EXPECT_EQ(TakeJob(), EpsonStart(66) + kMarkedHeader + "  a        b" + kCRLF +
                           "  \xC9\xCD\xBB\xDA\xC4\xBF" + kCRLF);
  EXPECT_EQ(v->markedOutput, 0);
  // The whole book after it is an ordinary job again.
  Print("EW\rNN");
  EXPECT_EQ(TakeJob().substr(0, 3 + 80), EpsonStart(66) + Header(1).substr(0, 80));
}

TEST_F(PrintingTest, MarkedBlockPagesStartWithTwoEmptyLines) {
  BookBuilder b = NumberedBook(20);
  StartBook(b);
  v->marking = 1;
  v->markFirst = 1;
  v->markLast = 3;
  Print("EM13\rNN");  // a page of 13 lines holds one line of text
  EXPECT_EQ(TakeJob(), EpsonStart(13) + kMarkedHeader + "Line 1\r\n\f" + kMarkedHeader +
                           "Line 2\r\n\f" + kMarkedHeader + "Line 3\r\n");
}

TEST_F(PrintingTest, FiftyFourLinesFillOnePageAndFiftyFiveStartASecond) {
  std::string page1;
  for (int i = 1; i <= 54; ++i) page1 += "Line " + std::to_string(i) + kCRLF;

  BookBuilder exact = NumberedBook(54);
  StartBook(exact);
  Print("EW\rNN");
  EXPECT_EQ(TakeJob(), EpsonStart(66) + Header(1) + page1 + Lines(6));

  BookBuilder over = NumberedBook(55);
  StartBook(over);
  Print("EW\rNN");
  const std::string job = TakeJob();
  EXPECT_EQ(job,
            EpsonStart(66) + Header(1) + page1 + "\f" + Header(2) + "Line 55" + kCRLF + Lines(59));
}

TEST_F(PrintingTest, PageNumbersEndInColumn73) {
  BookBuilder b = NumberedBook(12);
  StartBook(b);
  Print("EW13\rNN");  // one text line a page: twelve pages
  const std::string job = TakeJob();
  EXPECT_NE(job.find(std::string(72, ' ') + "1.\r\n"), std::string::npos);
  EXPECT_NE(job.find("\f" + std::string(71, ' ') + "12.\r\n"), std::string::npos);
  EXPECT_EQ(job.find("13."), std::string::npos);
}

TEST_F(PrintingTest, AFormFeedBreaksAtOnceAndTheHiddenCharacterNotOnAnEmptyPage) {
  BookBuilder ff;
  ff.Line("A\fB");
  ff.Line("C");
  StartBook(ff);
  Print("EW\rNN");
  EXPECT_EQ(TakeJob(), EpsonStart(66) + Header(1) + "A\f" + Header(2) + "B\r\nC\r\n" + Lines(58));

  // Hidden character '~': no break on the empty first page, a break on line
  // 2, none on line 3 (just before section 1); it is never sent.
  BookBuilder hidden;
  hidden.Line("A~B").Line("C~D").Line("E~F").Line("G");
  hidden.Sections({4});
  hidden.image.SetByte(offset::kHiddenChar, '~');
  StartBook(hidden);
  Print("EW\rNN");
  EXPECT_EQ(TakeJob(),
            EpsonStart(66) + Header(1) + "AB\r\nC\f" + Header(2) + "D\r\nEF\r\nG\r\n" + Lines(57));
}

TEST_F(PrintingTest, PageLengthAnswers) {
  struct Case {
    std::string answers;  // after the family letter, each range choice W
    int pageLength;
  };
  const Case cases[] = {
      {"W72\r", 72},      {"W13\r", 13},      {"W199\r", 199},
      {"W 70 \r", 70},    {"W12\rW13\r", 13}, {"W200\rW199\r", 199},
      {"W-5\rW70\r", 70}, {"Wlong\rW\r", 66}, {"W123456789\rW\r", 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    BookBuilder b = NumberedBook(1);
    StartBook(b);
    Print("E" + c.answers + "NN");
    const std::string job = TakeJob();
    EXPECT_EQ(job, EpsonStart(c.pageLength) + Header(1) + "Line 1\r\n" + Lines(c.pageLength - 7));
  }
  EXPECT_EQ(PageLengthAnswer("+66"), 66);
  EXPECT_EQ(PageLengthAnswer("-32768"), -32768);
  EXPECT_EQ(PageLengthAnswer("32768"), std::nullopt);
  EXPECT_EQ(PageLengthAnswer("6 6"), std::nullopt);
  EXPECT_EQ(PageLengthAnswer(""), std::nullopt);
}

TEST_F(PrintingTest, TheRefusedPageLengthIsOfferedWithTheRangeAskedAgain) {
  BookBuilder b = NumberedBook(1);
  StartBook(b);
  platform.PushText("EW200\r");
  EXPECT_THROW(PrintRange(*v), NoMoreKeys);
  EXPECT_EQ(Row(25).substr(0, 21), " <W>hole manuscript, ");
  platform.PushText("EW200\rW");
  EXPECT_THROW(PrintRange(*v), NoMoreKeys);
  EXPECT_EQ(Row(25).substr(0, 26), " Printing page length: 200");
  platform.PushText("EW-5\rW");  // a refused negative length is offered as typed
  EXPECT_THROW(PrintRange(*v), NoMoreKeys);
  EXPECT_EQ(Row(25).substr(0, 26), " Printing page length: -5 ");
  EXPECT_EQ(TakeJob(), "");
}

TEST_F(PrintingTest, EscAtAQuestionSendsNothing) {
  for (const std::string keys : {"\033", "E\033", "EW\033"}) {
    BookBuilder b = NumberedBook(3);
    StartBook(b);
    Print(keys);
    EXPECT_EQ(TakeJob(), "") << keys.size();
  }
}

TEST_F(PrintingTest, TheFamilyQuestion) {
  BookBuilder b = NumberedBook(3);
  StartBook(b);
  platform.PushText("xY");
  platform.PushScan(0x12);  // Alt+E: an extended key is ignored
  EXPECT_THROW(PrintRange(*v), NoMoreKeys);
  const std::string question =
      " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ";
  EXPECT_EQ(Row(25).substr(0, question.size()), question);
  EXPECT_EQ(platform.Screen().cursorColumn, 72);
  EXPECT_EQ(AttrAt(1, 25), v->promptAttr);
}

TEST_F(PrintingTest, PrinterNotReady) {
  BookBuilder b = NumberedBook(3);
  StartBook(b);
  printer = std::make_unique<Printer>(ParsePrinterSetting((dir + "/missing/job.prn").c_str()));
  v->printer = printer.get();
  EXPECT_THROW(PrintRange(*v), NoMoreKeys) << "the message waits for a key";
  EXPECT_EQ(platform.bells, 1);
  EXPECT_EQ(Row(25).substr(0, 38), "  Printer not ready.  Press any key.  ");

  v->printer = nullptr;
  v->markedOutput = 1;
  platform.PushChar(' ');
  PrintRange(*v);
  EXPECT_EQ(platform.bells, 2);
  EXPECT_EQ(v->markedOutput, 0);
  EXPECT_EQ(Row(25).substr(0, 4), " L: ");
}

TEST_F(PrintingTest, ThePrintingNotice) {
  BookBuilder b = NumberedBook(3);
  StartBook(b);
  const std::string keyBar = Row(25);
  ShowPrinting(*v);
  const std::string notice = "  PRINTING (press Esc to cancel)  ";
  EXPECT_EQ(Row(25), notice + keyBar.substr(notice.size()));
  EXPECT_EQ(AttrAt(1, 25), MakeAttr(14, 1));
  EXPECT_EQ(AttrAt(notice.size(), 25), MakeAttr(14, 1));
}

TEST_F(PrintingTest, NoAtThePauseStopsAfterTheFormFeed) {
  BookBuilder b = NumberedBook(55);
  StartBook(b);
  std::string page1;
  for (int i = 1; i <= 54; ++i) page1 += "Line " + std::to_string(i) + kCRLF;
  Print("EW\rYNN");
  EXPECT_EQ(TakeJob(), EpsonStart(66) + Header(1) + page1 + "\f");
  EXPECT_FALSE(v->continueAnswer);
  // The answer is offered next time (Enter keeps it); the pause question
  // starts at No in every job.
  Print("EW\rYN\r");
  EXPECT_EQ(TakeJob(), EpsonStart(66) + Header(1) + page1 + "\f");
  Print("EW\rYNY");
  EXPECT_EQ(TakeJob(),
            EpsonStart(66) + Header(1) + page1 + "\f" + Header(2) + "Line 55" + kCRLF + Lines(59));
  EXPECT_EQ(Row(25).substr(0, 4), " L: ");
}

TEST_F(PrintingTest, EscBetweenLinesStopsWithoutFormFeedOrFiller) {
  BookBuilder b = NumberedBook(10);
  StartBook(b);
  platform.noTypeAhead = false;
  platform.PushText("EW\rNN");
  platform.PushChar('x');  // waiting before line 1: dropped
  PrintRange(*v);
  EXPECT_EQ(TakeJob().size(), 3 + Header(1).size() + 9 * 8 + 9 + Lines(50).size());

  platform.PushText("EW\rNN\033");
  PrintRange(*v);
  EXPECT_EQ(TakeJob(), EpsonStart(66) + Header(1));
  EXPECT_EQ(Row(25).substr(0, 4), " L: ");
}

// The key P prints only where the book's output rights allow it.
TEST_F(PrintingTest, PIsAKeyWhereTheBookMayBePrinted) {
  for (const int rights : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(rights);
    BookBuilder b = NumberedBook(3);
    StartBook(b);
    image->SetByte(offset::kOutputRights, static_cast<uint8_t>(rights));
    v->printer = nullptr;  // never ready: P rings the bell and waits for a key
    const bool prints = rights >= 1 && rights <= 3;
    platform.PushText(prints ? "px" : "p");
    platform.PushChar('q');
    BindOutputCommands(*v);
    MainLoop(*v);
    EXPECT_EQ(platform.bells, prints ? 1 : 0);
    EXPECT_EQ(platform.KeysLeft(), 0u);
    platform.bells = 0;
  }
}

// A job that cannot be delivered is reported once it has been tried to its
// end: a full device, a command that fails or stops reading, a full disk.
TEST_F(PrintingTest, AJobThatCannotBeDeliveredIsReported) {
  BookBuilder b = NumberedBook(300);  // about 3 kB: more than head takes
  StartBook(b);
  std::string shown;
  platform.onReadKey = [&] { shown = Row(25); };
  struct Case {
    std::string setting;
    bool fails;
    rlim_t fileSize = RLIM_INFINITY;
  };
  const Case cases[] = {
      {"/dev/full", true},
      {"|false", true},
      {"|head -c 100 > /dev/null", true},
      {file, true, 1000},  // a full disk
      {"|cat > /dev/null", false},
      {file, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    printer = std::make_unique<Printer>(ParsePrinterSetting(c.setting.c_str()));
    v->printer = printer.get();
    {
      LimitedFileSize limit(c.fileSize);
      Print(c.fails ? "EW\rNN " : "EW\rNN");  // the blank answers the message
    }
    EXPECT_EQ(shown.substr(0, 34) == "  Printer error.  Press any key.  ", c.fails) << shown;
    EXPECT_EQ(Row(25).substr(0, 4), " L: ");
    TakeJob();
  }
}

}  // namespace
}  // namespace tome
