// The viewer's one record of state. Every viewer operation takes it first; a
// test makes a fresh one over a test double and a book image.
#pragma once

#include <cstdint>
#include <string>

#include "book/book_image.h"
#include "book/line_reader.h"
#include "launch/launcher.h"
#include "platform/output_file.h"
#include "screen/screen_layer.h"

namespace tome {

class Printer;
struct ViewerState;

// The commands of the layers above the viewer: search, export and printing.
// The program's entry binds them (BindOutputCommands), so the key loop
// reaches them without the viewer calling upward; one left unbound does
// nothing.
struct OutputCommands {
  void (*findText)(ViewerState&) = nullptr;
  void (*repeatFindText)(ViewerState&) = nullptr;
  void (*exportRange)(ViewerState&) = nullptr;
  void (*printRange)(ViewerState&) = nullptr;
};

struct ViewerState {
  ViewerState(ScreenLayer& s, BookImage& b) : screen(s), book(b) {
    SetBook(reader, book);
    // What the viewer holds of the book itself: the swap file keeps it
    // while another program runs.
    launch.swapArea = book.HeldBytes();
  }

  // Book lines above the text window.
  uint16_t linesAbove() const { return static_cast<uint16_t>(topLine - 1); }

  ScreenLayer& screen;  // the screen and keyboard layer
  BookImage& book;      // the book in memory (descriptor changed in memory only)
  LineReader reader;    // selected block, line-kind flags, picture-cell values
  OutputCommands output;  // search, export and printing, as the entry bound them

  // Position in the book.
  uint16_t topLine = 1;       // book line on the first row of the text window (MoveWindow)
  uint8_t hShift = 0;         // columns hidden at the left, 0..193
  uint8_t screenRows = 25;    // text rows of the screen
  uint16_t lineCount = 0;     // text lines of the book
  uint16_t sectionIndex = 0;  // section holding topLine, as SectionStart last found

  // Bookmark (bookmarkLine 0: none).
  uint16_t bookmarkLine = 0, bookmarkShift = 0;

  // Marked block and output range.
  uint16_t markFirst = 0, markLast = 0, markAnchor = 0;
  uint8_t marking = 0;       // a block is marked and shown highlighted
  uint8_t markFollows = 0;   // the block's end follows the last visible line
  uint8_t markedOutput = 0;  // the output range is the marked block
  uint8_t markAttr = 0x70;   // attribute of marked lines
  uint16_t rangeFirst = 0, rangeLast = 0;

  // Search.
  uint16_t searchFirst = 0, searchLast = 0;
  uint16_t lastHitLine = 0;  // line after the last hit, where a repeat starts
  uint16_t searchLine = 1;   // line a running search examines
  uint8_t searchGlobal = 1;  // 1 whole book, 0 current section
  uint8_t repeatSearch = 0;  // 1 while a repeated search runs
  uint8_t hitAttr = 0x30;    // attribute of a search hit
  std::string searchText;    // as typed; empty: no search yet
  std::string searchKey;     // normalised form lines are compared with

  // Text and drawing.
  std::string marginString;        // leftMargin blanks
  uint8_t pictureMenuDrawing = 0;  // 1 while the picture menu's lines are drawn
  uint8_t cgaScrollFix = 0;        // CGA: blinking off again after each scroll

  // Colours.
  uint8_t textAttr = 0x07, emph1Attr = 0x0E, emph2Attr = 0x0A, emph3Attr = 0x0F, barAttr = 0x70;
  uint8_t promptAttr = 0x1F;     // bottom-row prompts and messages
  uint8_t savedTextAttr = 0x07;  // console attribute found at start-up
  uint8_t videoClass = 3;        // 1 monochrome, 2 CGA, 3 EGA or VGA

  // Prompts and menu.
  uint8_t key = 0;           // key code the main loop dispatches
  uint8_t menuEntry = 1;     // highlighted contents-menu entry, kept between openings
  uint8_t menuWidth = 0;     // common width of the menu entries
  uint16_t argStatus = 0;    // conversion status of the colour argument; 0 valid

  // Help file.
  std::string helpPath;   // full path of HELP.DOC once looked up (HelpFilePath)
  uint8_t helpFound = 0;  // 1 found, 0 not, kHelpNotLookedUp (HelpFound)

  // Printing (the page fields and printer codes are under Output).
  Printer* printer = nullptr;   // where jobs go; none: the printer is never ready
  bool altLineDrawing = false;  // box-drawing characters print as - | +; kept between jobs
  bool continueAnswer = true;   // last answer to "Continue with next page"
  bool pausePerPage = false;    // the job pauses after each page
  uint16_t linesOnPage = 0;     // text lines on the current page since its header

  // Output.
  std::string exportName;  // file name last used for export
  uint16_t pageNumber = 0;
  int16_t pageLength = 0;  // lines per page, signed as the reader may type it
  uint8_t printerIsHP = 0;
  std::string printerCodes[7];
  IoResult ioResult;            // pending result of file and printer operations
  uint8_t appendDefault = 'A';  // letter offered at the append/overwrite question

  // Program links.
  LaunchState launch;  // program search, swap file, result of the last run
};

}  // namespace tome
