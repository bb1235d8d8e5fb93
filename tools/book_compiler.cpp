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

namespace tome {

namespace {

// Refuses settings that cannot stand together.
bool CheckSettings(const BookSource& book, Diagnostics& diag) {
  const BookSettings& s = book.settings;
  if (s.phraseCoding && IsPhraseCode(s.hiddenChar))
    return diag.Fail(s.hiddenCharPlace,
                     "with phrase coding on, the hidden character can't be a code from 127 to 254");
  return true;
}

bool IsPicture(const BookLine& line) {
  return line.form == LineForm::ColouredPicture || line.form == LineForm::PlainPicture;
}

}  // namespace

bool CompileSource(const BookSource& book, BookImage& image, Diagnostics& diag,
                   CompileStats* stats) {
  if (!CheckSettings(book, diag)) return false;
  const BookSettings& settings = book.settings;

  // Text lines become their bytes first: the phrases are chosen from all
  // that may be coded, those with CP437 graphics included.
  std::vector<std::optional<TextLineBytes>> text(book.lines.size());
  std::vector<std::string> coded;
  for (size_t i = 0; i < book.lines.size(); ++i) {
    if (IsPicture(book.lines[i])) continue;
    text[i].emplace();
    if (!ConvertTextLine(book.lines[i], settings, *text[i], diag)) return false;
    if (settings.phraseCoding && MayBePhraseCoded(*text[i]))
      coded.push_back(text[i]->bytes.substr(text[i]->rawPrefix));
  }
  PhraseSet phrases;
  if (settings.phraseCoding) phrases = ChoosePhrases(coded, settings.hiddenChar);

  CompileStats counts;
  std::vector<StoredLine> stored;
  for (size_t i = 0; i < book.lines.size(); ++i) {
    const BookLine& line = book.lines[i];
    StoredLine out{line.place, ""};
    if (text[i]) {
      out.bytes = StoreTextLine(*text[i], settings.phraseCoding, phrases);
      ++counts.textLines;
      counts.plainTextBytes += text[i]->bytes.size() + 1;
      counts.storedTextBytes += out.bytes.size() + 1;
    } else {
      out.bytes = EncodePictureLine(line.cells, line.form == LineForm::ColouredPicture);
      ++counts.pictureLines;
    }
    stored.push_back(std::move(out));
  }
  for (const BookLine& line : book.menuPicture) {
    stored.push_back(
        {line.place, EncodePictureLine(line.cells, line.form == LineForm::ColouredPicture)});
    ++counts.pictureLines;
  }
  for (const StoredLine& line : stored) counts.storedBytes += line.bytes.size() + 1;

  WriteDescriptor(book, static_cast<int>(book.lines.size()), image);
  if (!LayOutBlocks(stored, image, diag)) return false;
  if (settings.phraseCoding) WritePhraseTable(phrases, image);
  if (stats) *stats = counts;
  return true;
}

double TextRatio(const CompileStats& stats) {
  return stats.plainTextBytes ? double(stats.storedTextBytes) / double(stats.plainTextBytes) : 1.0;
}

bool CompileBook(const std::string& path, BookImage& image, Diagnostics& diag,
                 CompileStats* stats) {
  BookSource book;
  return ParseBookSource(path, book, diag) && CompileSource(book, image, diag, stats);
}

}  // namespace tome
