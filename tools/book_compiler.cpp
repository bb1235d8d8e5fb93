#include "tools/book_compiler.h"

#include <optional>
#include <vector>

#include "book/line_reader.h"
#include "tools/block_layout.h"
#include "tools/descriptor_writer.h"
#include "tools/line_encoder.h"
#include "tools/picture_writer.h"
#include "tools/source_parser.h"
#include "tools/text_line.h"
#include "tools/worker_pool.h"

namespace tome {

namespace {

// Refuses settings that cannot stand together.
bool CheckSettings(const BookSource& book, Diagnostics& diag) {
  // In a coded line a byte in the phrase range is read as a phrase, so a hidden character there
  // could not be told from one.
  const BookSettings& s = book.settings;
  if (s.phraseCoding && IsPhraseCode(s.hiddenChar))
    return diag.Fail(s.hiddenCharPlace,
                     "with phrase coding on, the hidden character can't be a code from 127 to 254");
  return true;
}

bool IsPicture(const BookLine& line) {
  return line.form == LineForm::ColouredPicture || line.form == LineForm::PlainPicture;
}

using TextBytes = std::vector<std::optional<TextLineBytes>>;

// The phrases for the lines that may be coded (raw prefixes left out).
PhraseSet PhrasesFor(const BookSource& book, const TextBytes& text) {
  std::vector<std::string> coded;
  for (const auto& line : text)
    if (line && MayBePhraseCoded(*line)) coded.push_back(line->bytes.substr(line->rawPrefix));
  return ChoosePhrases(coded, book.settings.hiddenChar);
}

// Every line's stored bytes, phrase coded or not, menu picture last.
// Uncoded, a text line is stored as its bytes, which are moved out of
// `text` (the largest plain texts are shown uncoded: no copy of them is
// made). Coding a large text is shared among workers, each line on one.
std::vector<StoredLine> StoreLines(const BookSource& book, TextBytes& text, bool coding,
                                   const PhraseSet& phrases) {
  std::vector<StoredLine> stored(book.lines.size() + book.menuPicture.size());
  const PhraseCoder coder(phrases);
  auto picture = [](const BookLine& line) {
    return EncodePictureLine(line.cells, line.form == LineForm::ColouredPicture);
  };
  auto store = [&](int, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i)
      stored[i] = {&book.lines[i].place, !text[i] ? picture(book.lines[i])
                                         : coding ? StoreTextLine(*text[i], coding, coder)
                                                  : std::move(text[i]->bytes)};
  };
  size_t textBytes = 0;
  for (const auto& line : text) textBytes += line ? line->bytes.size() : 0;
  const int workers = coding ? WorkersForText(textBytes) : 1;
  if (workers > 1)
    WorkerPool(workers).Run(book.lines.size(), 256, store);
  else
    store(0, 0, book.lines.size());
  for (size_t k = 0; k < book.menuPicture.size(); ++k) {
    const BookLine& line = book.menuPicture[k];
    stored[book.lines.size() + k] = {&line.place, picture(line)};
  }
  return stored;
}

// The figures of the stored lines; a text line's plain bytes are in `text`
// when they are phrase coded, and are the stored ones otherwise.
CompileStats Count(const BookSource& book, const TextBytes& text,
                   const std::vector<StoredLine>& stored, const BlockFit& fit, bool coding) {
  CompileStats counts;
  for (size_t i = 0; i < stored.size(); ++i) {
    const size_t bytes = stored[i].bytes.size() + 1;
    BlockStats& block = counts.blocks[i < fit.split ? 0 : 1];
    if (block.firstLine == 0) block.firstLine = static_cast<int>(i) + 1;
    block.lastLine = static_cast<int>(i) + 1;
    block.usedBytes += bytes;
    counts.storedBytes += bytes;
    if (i < text.size() && text[i]) {
      const size_t plain = coding ? text[i]->bytes.size() + 1 : bytes;
      ++counts.textLines;
      counts.plainTextBytes += plain;
      counts.storedTextBytes += bytes;
      block.plainTextBytes += plain;
      block.storedTextBytes += bytes;
    } else {
      ++counts.pictureLines;
    }
  }
  counts.replaced = book.replaced;
  return counts;
}

}  // namespace

bool CompileSource(const BookSource& book, BookImage& image, Diagnostics& diag,
                   CompileStats* stats) {
  CheckSettings(book, diag);
  const BookSettings& settings = book.settings;

  // Text lines become their bytes first, every line checked so that all
  // errors, those found in reading the source included, are reported
  // together.
  TextBytes text(book.lines.size());
  for (size_t i = 0; i < book.lines.size(); ++i) {
    if (IsPicture(book.lines[i])) continue;
    text[i].emplace();
    if (!ConvertTextLine(book.lines[i], settings, *text[i], diag)) text[i].reset();
  }
  if (diag.Count() > 0) return false;
  if (book.lines.size() + book.menuPicture.size() > static_cast<size_t>(kLinesMax))
    return diag.Fail(book.lines.size() < static_cast<size_t>(kLinesMax)
                         ? book.menuPicture[kLinesMax - book.lines.size()].place
                         : book.lines[kLinesMax].place,
                     "the book has more than 16,800 lines");

  // Phrase coding usually makes the lines smaller, but not always (a book of
  // line drawing): when the coded lines do not fit, the uncoded ones may.
  // (Storing them uncoded takes the bytes out of `text`: the coded lines
  // are kept only when neither fits, and then nothing is counted.)
  bool coding = settings.phraseCoding;
  PhraseSet phrases;
  if (coding) phrases = PhrasesFor(book, text);
  std::vector<StoredLine> stored = StoreLines(book, text, coding, phrases);
  BlockFit fit = FitBlocks(stored);
  bool dropped = false;
  if (!fit.fits && coding) {
    std::vector<StoredLine> plain = StoreLines(book, text, false, phrases);
    const BlockFit plainFit = FitBlocks(plain);
    if (plainFit.fits || plainFit.overflow < fit.overflow) {
      stored = std::move(plain), fit = plainFit;
      coding = false, dropped = plainFit.fits;
    }
  }
  if (!fit.fits) return ReportTooLarge(stored, fit, diag);

  WriteDescriptor(book, static_cast<int>(book.lines.size()), coding, image);
  if (!LayOutBlocks(stored, image, diag)) return false;
  if (coding) WritePhraseTable(phrases, image);
  if (stats) {
    *stats = Count(book, text, stored, fit, coding);
    stats->phraseCoding = coding;
    stats->codingDropped = dropped;
  }
  return true;
}

// 6,000 stored bytes for 10,000 plain ones give 0.6; the test for zero keeps a book of pictures
// alone from dividing by it.
double TextRatio(size_t storedTextBytes, size_t plainTextBytes) {
  return plainTextBytes ? double(storedTextBytes) / double(plainTextBytes) : 1.0;
}

double TextRatio(const CompileStats& stats) {
  return TextRatio(stats.storedTextBytes, stats.plainTextBytes);
}

bool CompileBook(const std::string& path, BookImage& image, Diagnostics& diag,
                 CompileStats* stats, const SourceOptions& options) {
  BookSource book;
  return ParseBookSource(path, book, diag, options) && CompileSource(book, image, diag, stats);
}

}  // namespace tome
