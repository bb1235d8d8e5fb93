#include "tools/markdown_layout.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <set>

#include "book/line_reader.h"
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "tools/html_images.h"
#include "tools/text_line.h"
#include "tools/text_wrap.h"
#include "tools/translit.h"

namespace tome {

namespace {

// CP437 pieces of the drawing.
constexpr char kBar = '\xB3';                       // │
constexpr char kRule = '\xC4';                      // ─
constexpr char kDoubleRule = '\xCD';                // ═
constexpr char kBullets[] = {'\xF9', '-', '\xFA'};  // ∙ - ·

// The emphases: strong text the first (bold on paper), emphasis the second
// (italic), code the third (underline).
constexpr uint8_t kStrong = kEmph1On, kEmphasis = kEmph2On, kCode = kEmph3On;

bool Is(cmark_node* node, const char* typeName) {
  return std::strcmp(cmark_node_get_type_string(node), typeName) == 0;
}

std::string_view Literal(cmark_node* node) {
  const char* text = cmark_node_get_literal(node);
  return text ? text : "";
}

// The codes text lines use for themselves, which no character can stand for.
bool ReservedInText(int code) {
  return code == kTab || code == kFormFeed || code == kCR ||
         IsStyleCode(static_cast<uint8_t>(code));
}

bool Fenced(cmark_node* code) {
  int length = 0, offset = 0;
  char fence = 0;
  return cmark_node_get_fenced(code, &length, &offset, &fence) != 0;
}

std::string TrimRight(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// What a container adds in front of each of its lines: a block quote its
// bar, a list item its marker on the first line and as many blanks after.
struct Container {
  enum Kind { Quote, List, Item } kind;
  std::string first, rest;
  bool firstDone = false;
  bool tight = false;    // List
  int number = 1;        // List: the next item's number, when ordered
  bool ordered = false;  // List
  int markerWidth = 0;   // List: of its widest number and delimiter
  char delimiter = '.';  // List
  char bullet = '\xF9';  // List
};

// Characters without a stored form, gathered by source line.
struct BadCharacters {
  int column = 0;
  std::u32string noForm, reserved;
  std::u32string unshown;  // with --translit: shown as "?"
};

class Layouter {
 public:
  Layouter(const MarkdownLayoutOptions& options, LaidDocument& out, Diagnostics& diag,
           int& replaced)
      : options_(options), out_(out), diag_(diag), replaced_(replaced) {
    for (size_t at = 0; at <= options.source.size();) {
      lineStarts_.push_back(at);
      const size_t end = options.source.find('\n', at);
      if (end == std::string_view::npos) break;
      at = end + 1;
    }
  }

  bool Run(cmark_node* document) {
    FindChapters(document);
    for (cmark_node* n = cmark_node_first_child(document); n; n = cmark_node_next(n))
      if (cmark_node_get_type(n) == CMARK_NODE_FOOTNOTE_DEFINITION) notes_.push_back(n);
    Walk(document);
    FlushNotes();
    ReportCharacters();
    if (full_)
      return diag_.Fail(SourcePlace{options_.file, fullAt_, 0},
                        "the book has more than 16,800 lines");
    return true;
  }

 private:
  // Top-level headings by level: the chapters are the highest level that
  // occurs at least twice.
  void FindChapters(cmark_node* document) {
    int count[7] = {};
    for (cmark_node* n = cmark_node_first_child(document); n; n = cmark_node_next(n))
      if (cmark_node_get_type(n) == CMARK_NODE_HEADING) ++count[cmark_node_get_heading_level(n)];
    for (int level = 1; level <= 6 && !out_.chapterLevel; ++level)
      if (count[level] >= 2) out_.chapterLevel = level;
  }

  // Lays out the blocks under `root`, its own start and end left out.
  void Walk(cmark_node* root) {
    cmark_iter* iter = cmark_iter_new(root);
    for (cmark_event_type ev; !full_ && (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
      cmark_node* node = cmark_iter_get_node(iter);
      if (node == root) continue;
      if (ev == CMARK_EVENT_ENTER) {
        if (Enter(node)) cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
      } else {
        Exit(node);
      }
    }
    cmark_iter_free(iter);
  }

  // A block begins: true when it was laid out whole (its inside is skipped).
  bool Enter(cmark_node* node) {
    const int line = cmark_node_get_start_line(node);
    if (line > 0) line_ = line;
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_BLOCK_QUOTE:
        StartBlock(node);
        containers_.push_back(
            {Container::Quote, std::string(1, kBar) + ' ', std::string(1, kBar) + ' '});
        return false;
      case CMARK_NODE_LIST:
        StartBlock(node);
        containers_.push_back(ListContainer(node));
        return false;
      case CMARK_NODE_ITEM:
        StartItem(node);
        return false;
      case CMARK_NODE_PARAGRAPH:
        StartBlock(node);
        EmitWrapped(Inlines(node, 0));
        return true;
      case CMARK_NODE_HEADING:
        Heading(node);
        return true;
      case CMARK_NODE_CODE_BLOCK:
        StartBlock(node);
        CodeLines(node, Literal(node), "  ", Fenced(node));
        return true;
      case CMARK_NODE_HTML_BLOCK:
        HtmlBlock(node);
        return true;
      case CMARK_NODE_THEMATIC_BREAK:
        StartBlock(node);
        Emit(std::string(static_cast<size_t>(TextWidth()), kRule));
        return true;
      case CMARK_NODE_FOOTNOTE_DEFINITION:
        return true;  // laid out at the end of its chapter
      default:
        if (Is(node, "table")) {
          StartBlock(node);
          Table(node);
          return true;
        }
        return false;
    }
  }

  void Exit(cmark_node* node) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_BLOCK_QUOTE:
      case CMARK_NODE_LIST:
        containers_.pop_back();
        break;
      case CMARK_NODE_ITEM:
        if (!containers_.back().firstDone) Emit("");  // an empty item still shows its marker
        containers_.pop_back();
        break;
      default:
        break;
    }
  }

  Container ListContainer(cmark_node* list) {
    Container c{Container::List, "", ""};
    c.tight = cmark_node_get_list_tight(list);
    c.ordered = cmark_node_get_list_type(list) == CMARK_ORDERED_LIST;
    int depth = 0;
    for (const Container& outer : containers_) depth += outer.kind == Container::List;
    c.bullet = kBullets[depth % 3];
    if (c.ordered) {
      c.number = cmark_node_get_list_start(list);
      c.delimiter = cmark_node_get_list_delim(list) == CMARK_PAREN_DELIM ? ')' : '.';
      int items = 0;
      for (cmark_node* n = cmark_node_first_child(list); n; n = cmark_node_next(n)) ++items;
      c.markerWidth =
          static_cast<int>(std::to_string(c.number + std::max(items - 1, 0)).size()) + 1;
    }
    return c;
  }

  void StartItem(cmark_node* item) {
    Container& list = containers_.back();
    if (cmark_node_previous(item) && !list.tight) EmitBlank();
    std::string marker;
    if (list.ordered) {
      const std::string number = std::to_string(list.number++) + list.delimiter;
      marker =
          std::string(static_cast<size_t>(list.markerWidth) - number.size(), ' ') + number + ' ';
    }
    if (Is(item, "tasklist")) {
      marker += cmark_gfm_extensions_get_tasklist_item_checked(item) ? "[x] " : "[ ] ";
    } else if (!list.ordered) {
      marker = std::string(1, list.bullet) + ' ';
    }
    containers_.push_back({Container::Item, marker, std::string(marker.size(), ' ')});
  }

  // The blank line that sets a block off from the one before, except for the
  // first block of an item or quote and the blocks of a tight list.
  void StartBlock(cmark_node* node) {
    cmark_node* parent = cmark_node_parent(node);
    const cmark_node_type parentType = parent ? cmark_node_get_type(parent) : CMARK_NODE_NONE;
    if (!cmark_node_previous(node) &&
        (parentType == CMARK_NODE_ITEM || parentType == CMARK_NODE_BLOCK_QUOTE ||
         parentType == CMARK_NODE_FOOTNOTE_DEFINITION))
      return;
    for (auto c = containers_.rbegin(); c != containers_.rend(); ++c)
      if (c->kind == Container::List) {
        if (c->tight) return;
        break;
      }
    EmitBlank();
  }

  void EmitBlank() {
    if (out_.lines.empty() || blankLast_) return;
    Emit("", true);
  }

  // The containers' prefix for the next line. Past a depth where less than
  // 20 columns would be left, containers add nothing more.
  std::string Prefix(bool consume) {
    std::string prefix;
    const int most = std::max(options_.width - 20, 0);
    for (Container& c : containers_) {
      const std::string& piece = c.firstDone ? c.rest : c.first;
      if (static_cast<int>(prefix.size() + piece.size()) <= most) prefix += piece;
      if (consume) c.firstDone = true;
    }
    return prefix;
  }

  int TextWidth() { return std::max(options_.width - static_cast<int>(Prefix(false).size()), 1); }

  void Emit(const std::string& bytes, bool blank = false) {
    if (full_) return;
    if (options_.linesMax && out_.lines.size() >= options_.linesMax) {
      full_ = true, fullAt_ = line_;
      return;
    }
    // A blank line keeps the quote bars but gives no item its marker.
    std::string line = blank ? TrimRight(Prefix(false)) : TrimRight(Prefix(true) + bytes);
    out_.lines.push_back({std::move(line), line_});
    blankLast_ = blank;
  }

  void EmitWrapped(const std::vector<std::string>& segments, bool cutWords = false) {
    const int width = TextWidth();
    for (const std::string& segment : segments)
      for (const std::string& line : WrapText(segment, width, cutWords)) Emit(line);
  }

  void Heading(cmark_node* node) {
    const int level = cmark_node_get_heading_level(node);
    const bool topLevel = cmark_node_get_type(cmark_node_parent(node)) == CMARK_NODE_DOCUMENT;
    const bool chapter = topLevel && level == out_.chapterLevel;
    if (chapter) FlushNotes();
    StartBlock(node);
    // The levels told apart: the title with a double rule under it, the
    // chapters with a rule, the level below them with a rule of dashes,
    // the deeper ones in the second emphasis instead of the first.
    const int below = (out_.chapterLevel ? out_.chapterLevel : 1) + 1;
    std::string plain;
    const std::vector<std::string> segments =
        Inlines(node, level > below ? kEmphasis : kStrong, &plain);
    const size_t first = out_.lines.size();
    EmitWrapped(segments);
    if (!topLevel) return;
    const bool title = level == 1 && out_.titleHeading < 0;
    if (title) out_.titleHeading = static_cast<int>(out_.headings.size());
    const char rule = title ? kDoubleRule : chapter ? kRule : level == below ? '-' : 0;
    if (rule) {
      // As wide as the heading's longest line, and no wider than the text.
      int width = 1;
      for (size_t i = first; i < out_.lines.size(); ++i)
        width = std::max(width, ShownWidth(out_.lines[i].bytes));
      width = std::min(width, TextWidth());
      Emit(std::string(static_cast<size_t>(width), rule));
    }
    out_.headings.push_back(
        {level, plain, first, out_.lines.size(), cmark_node_get_start_line(node)});
  }

  // Lines as they stand: code, HTML. Tabs move to stops of 8; a line
  // longer than a book line holds goes on in the next.
  void CodeLines(cmark_node* node, std::string_view text, const std::string& indent, bool fenced) {
    int line = cmark_node_get_start_line(node) + (fenced ? 1 : 0);
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const size_t most = kStoredLineMax - 1 - Prefix(false).size() - indent.size();
    bool warned = false;
    for (size_t at = 0; at <= text.size(); ++line) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      line_ = line;
      std::string bytes = Convert(text.substr(at, end - at), line, 0, true);
      at = end + 1;
      while (bytes.size() > most) {
        if (!warned)
          diag_.Warn(SourcePlace{options_.file, line, 0},
                     "a line of " + std::to_string(bytes.size()) +
                         " characters goes on in the next line: a book line holds 255");
        warned = true;
        Emit(indent + bytes.substr(0, most));
        bytes.erase(0, most);
      }
      Emit(indent + bytes);
    }
  }

  // HTML comments are dropped; HTML of only images (a centred logo, a row
  // of badges) reads as Markdown's images do; other HTML is shown as
  // written.
  void HtmlBlock(cmark_node* node) {
    std::string text(Literal(node));
    if (std::vector<std::string> alts; HtmlImagesOnly(text, alts)) {
      StartBlock(node);
      std::string labels;
      for (const std::string& alt : alts) labels += (labels.empty() ? "" : " ") + ImageLabel(alt);
      EmitWrapped({Convert(labels, cmark_node_get_start_line(node), 0, false)});
      return;
    }
    for (size_t open; (open = text.find("<!--")) != std::string::npos;) {
      const size_t close = text.find("-->", open + 4);
      text.erase(open, close == std::string::npos ? std::string::npos : close + 3 - open);
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
    StartBlock(node);
    CodeLines(node, text, "", false);
  }

  // The inline content of a block as styled CP437 text, one piece for each
  // stretch between hard line breaks. `plain`, when given, gets the text
  // without style codes. A heading's links show their text only: a heading
  // is a line to read and a menu entry's name.
  std::vector<std::string> Inlines(cmark_node* block, uint8_t base, std::string* plain = nullptr) {
    const bool heading = cmark_node_get_type(block) == CMARK_NODE_HEADING;
    std::vector<std::string> segments(1);
    std::string text;  // the plain text so far, for links
    uint8_t shown = 0;
    std::vector<uint8_t> styles;
    std::vector<size_t> links;  // where the text of each open link starts
    auto setStyle = [&](uint8_t want) {
      if (want == shown) return;
      if (shown) segments.back() += static_cast<char>(StyleOffFor(shown));
      if (want) segments.back() += static_cast<char>(want);
      shown = want;
    };
    auto put = [&](const std::string& bytes) {
      setStyle(styles.empty() ? base : styles.back());
      segments.back() += bytes;
      text += bytes;
    };
    cmark_iter* iter = cmark_iter_new(block);
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
      cmark_node* node = cmark_iter_get_node(iter);
      if (node == block) continue;
      const int line = cmark_node_get_start_line(node), column = cmark_node_get_start_column(node);
      if (line > 0) line_ = line;
      const bool enter = ev == CMARK_EVENT_ENTER;
      switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
          put(Convert(Literal(node), line_, line > 0 ? column : 0, false));
          break;
        case CMARK_NODE_CODE:
          styles.push_back(kCode);
          put(Convert(Literal(node), line_, line > 0 ? column : 0, false));
          styles.pop_back();
          break;
        case CMARK_NODE_SOFTBREAK:
          put(" ");
          break;
        case CMARK_NODE_LINEBREAK:
          setStyle(0);
          segments.emplace_back();
          break;
        case CMARK_NODE_HTML_INLINE:
          if (std::vector<std::string> alts; HtmlImagesOnly(Literal(node), alts))
            put(Convert(ImageLabel(alts.front()), line_, column, false));
          else if (!Literal(node).starts_with("<!--"))
            put(Convert(Literal(node), line_, column, false));
          break;
        case CMARK_NODE_EMPH:
        case CMARK_NODE_STRONG:
          if (enter)
            styles.push_back(cmark_node_get_type(node) == CMARK_NODE_EMPH ? kEmphasis : kStrong);
          else
            styles.pop_back();
          break;
        case CMARK_NODE_LINK:
          if (enter) {
            links.push_back(text.size());
            break;
          }
          if (const std::string address = heading ? "" : Address(node, text.substr(links.back()));
              !address.empty())
            put(" (" + address + ")");
          links.pop_back();
          break;
        case CMARK_NODE_IMAGE:
          if (!enter) {
            put("]");
          } else if (cmark_node_first_child(node)) {
            put("[image: ");
          } else {
            put("[image");
          }
          break;
        case CMARK_NODE_FOOTNOTE_REFERENCE:
          if (!enter) break;
          put("[" + std::string(Literal(node)) + "]");
          Refer(Literal(node));
          break;
        default:
          break;
      }
    }
    cmark_iter_free(iter);
    setStyle(0);
    if (plain) *plain = text;
    return segments;
  }

  // A link's address where it adds something to its text: not for an
  // anchor in the document, nor when the text is the address.
  std::string Address(cmark_node* link, const std::string& text) {
    const std::string_view url = cmark_node_get_url(link) ? cmark_node_get_url(link) : "";
    if (url.empty() || url.starts_with("#")) return "";
    const std::string address = Convert(url, line_, 0, false);
    if (address == text || "mailto:" + text == address) return "";
    return address;
  }

  void Refer(std::string_view number) {
    const int n = std::atoi(std::string(number).c_str());
    if (n > 0 && referred_.insert(n).second) pendingNotes_.push_back(n);
  }

  // The footnotes referred to since the last chapter began, each once,
  // notes referred to by notes included.
  void FlushNotes() {
    if (flushing_) return;
    flushing_ = true;
    while (!pendingNotes_.empty() && !full_) {
      const int n = pendingNotes_.front();
      pendingNotes_.pop_front();
      if (n > static_cast<int>(notes_.size())) continue;
      cmark_node* note = notes_[static_cast<size_t>(n) - 1];
      line_ = cmark_node_get_start_line(note);
      EmitBlank();
      const std::string marker = "[" + std::to_string(n) + "] ";
      containers_.push_back({Container::Item, marker, std::string(marker.size(), ' ')});
      Walk(note);
      if (!containers_.back().firstDone) Emit("");
      containers_.pop_back();
    }
    flushing_ = false;
  }

  // Table cells are wrapped in columns sized to their content and fitted
  // into the width; a table with too many columns for that becomes one
  // "heading: value" line a cell.
  void Table(cmark_node* table) {
    const size_t n = cmark_gfm_extensions_get_table_columns(table);
    const uint8_t* align = cmark_gfm_extensions_get_table_alignments(table);
    std::vector<std::vector<std::vector<std::string>>> rows;  // row, cell, pieces
    std::vector<int> rowLines;
    for (cmark_node* row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
      const bool header = Is(row, "table_header");
      line_ = cmark_node_get_start_line(row);
      auto& cells = rows.emplace_back();
      for (cmark_node* cell = cmark_node_first_child(row); cell && cells.size() < n;
           cell = cmark_node_next(cell))
        cells.push_back(Inlines(cell, header ? kStrong : 0));
      cells.resize(n, std::vector<std::string>(1));
      rowLines.push_back(line_);
    }
    if (n == 0 || rows.empty()) return;
    const int width = TextWidth();
    const int room = width - static_cast<int>(3 * n + 1);
    if (room < static_cast<int>(n)) return TableAsList(rows, rowLines);
    std::vector<int> natural(n, 1);
    for (const auto& cells : rows)
      for (size_t c = 0; c < n; ++c)
        for (const std::string& piece : cells[c])
          natural[c] = std::max(natural[c], ShownWidth(piece));
    const std::vector<int> widths = FitColumns(natural, room);

    auto border = [&](char left, char middle, char right) {
      std::string line(1, left);
      for (size_t c = 0; c < n; ++c)
        line +=
            std::string(static_cast<size_t>(widths[c]) + 2, kRule) + (c + 1 < n ? middle : right);
      Emit(line);
    };
    bool tall = false;  // a body row of more than one line: rules between the rows
    std::vector<std::vector<std::vector<std::string>>> wrapped(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < n; ++c) {
        auto& lines = wrapped[r].emplace_back();
        for (const std::string& piece : rows[r][c])
          for (std::string& line : WrapText(piece, widths[c], true))
            lines.push_back(std::move(line));
        tall = tall || (r > 0 && lines.size() > 1);
      }
    border('\xDA', '\xC2', '\xBF');  // ┌ ┬ ┐
    for (size_t r = 0; r < rows.size() && !full_; ++r) {
      if (r == 1 || (r > 1 && tall)) border('\xC3', '\xC5', '\xB4');  // ├ ┼ ┤
      line_ = rowLines[r];
      size_t height = 1;
      for (const auto& lines : wrapped[r]) height = std::max(height, lines.size());
      for (size_t k = 0; k < height && !full_; ++k) {
        std::string line(1, kBar);
        for (size_t c = 0; c < n; ++c) {
          const std::string piece = k < wrapped[r][c].size() ? wrapped[r][c][k] : "";
          const int space = widths[c] - ShownWidth(piece);
          const char a = align ? static_cast<char>(align[c]) : 0;
          const int before = a == 'r' ? space : a == 'c' ? space / 2 : 0;
          line += ' ' + std::string(static_cast<size_t>(before), ' ') + piece +
                  std::string(static_cast<size_t>(space - before), ' ') + ' ' + kBar;
        }
        Emit(line);
      }
    }
    border('\xC0', '\xC1', '\xD9');  // └ ┴ ┘
  }

  // Column widths of at most `room` in all: each its natural width, the
  // widest cut down to a common width where they do not fit.
  static std::vector<int> FitColumns(const std::vector<int>& natural, int room) {
    long total = 0;
    for (int w : natural) total += w;
    if (total <= room) return natural;
    int low = 1, high = *std::max_element(natural.begin(), natural.end());
    auto sum = [&](int cap) {
      long s = 0;
      for (int w : natural) s += std::min(w, cap);
      return s;
    };
    while (low < high) {  // the largest cap whose columns fit
      const int mid = (low + high + 1) / 2;
      (sum(mid) <= room ? low : high) = sum(mid) <= room ? mid : mid - 1;
    }
    std::vector<int> widths;
    long left = room - sum(low);
    for (int w : natural) {
      int width = std::min(w, low);
      if (w > low && left > 0) ++width, --left;
      widths.push_back(width);
    }
    return widths;
  }

  void TableAsList(const std::vector<std::vector<std::vector<std::string>>>& rows,
                   const std::vector<int>& rowLines) {
    for (size_t r = 1; r < rows.size() && !full_; ++r) {
      if (r > 1) EmitBlank();
      line_ = rowLines[r];
      for (size_t c = 0; c < rows[r].size(); ++c) {
        std::vector<std::string> pieces = rows[r][c];
        pieces.front() = rows[0][c].front() + ": " + pieces.front();
        EmitWrapped(pieces, true);
      }
    }
  }

  // CP437 bytes for UTF-8 text from the document's `line`, starting at
  // `column` there (0 when unknown). In code a tab moves to the next stop
  // of 8; in other text it is a blank, as are form feeds.
  std::string Convert(std::string_view utf8, int line, int column, bool code) {
    // Printable ASCII is its own code: the common case, taken as it is.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
      return std::string(utf8);
    std::u32string text;
    size_t bad = 0;
    DecodeUtf8(utf8, text, bad);  // the document was checked before parsing
    if (options_.translit) replaced_ += Transliterate(text);
    std::string out;
    for (char32_t c : text) {
      if (c == U'\t' && code) {
        out.append(8 - out.size() % 8, ' ');
        continue;
      }
      if (c < 0x20 || c == 0x7F) {
        out += ' ';
        continue;
      }
      const int cp = UnicodeToCp437(c);
      if (cp >= 0 && !ReservedInText(cp)) {
        out += static_cast<char>(cp);
        continue;
      }
      std::u32string form = !options_.translit ? U"" : cp >= 0 ? TextLineForm(c) : NearestForm(c);
      if (form.empty() && options_.translit) {
        // Nothing nearer: a question mark, and a warning for the line that
        // names it.
        form.assign(1, U'?');  // not = U"?", which g++ 12 takes for an overlapping copy (-Wrestrict)
        if (std::u32string& unshown = bad_[line].unshown; unshown.find(c) == std::u32string::npos)
          unshown += c;
      }
      if (form.empty()) {
        Bad(c, cp < 0, line, column);
        out += '?';
        continue;
      }
      ++replaced_;
      for (char32_t f : form) out += static_cast<char>(UnicodeToCp437(f));
    }
    return out;
  }

  void Bad(char32_t c, bool noForm, int line, int column) {
    BadCharacters& bad = bad_[line];
    std::u32string& list = noForm ? bad.noForm : bad.reserved;
    if (list.find(c) == std::u32string::npos) list += c;
    if (bad.column) return;
    // The column where the character stands, found in the source line.
    bad.column = 1;
    if (line < 1 || static_cast<size_t>(line) > lineStarts_.size()) return;
    const size_t start = lineStarts_[static_cast<size_t>(line) - 1];
    const size_t end = std::min(options_.source.find('\n', start), options_.source.size());
    const std::string_view text = options_.source.substr(start, end - start);
    const size_t from = column > 0 ? static_cast<size_t>(column) - 1 : 0;
    size_t at = text.find(EncodeUtf8(std::u32string(1, c)), std::min(from, text.size()));
    if (at == std::string_view::npos) at = std::min(from, text.size());
    std::u32string before;
    size_t ignored = 0;
    DecodeUtf8(text.substr(0, at), before, ignored);
    bad.column = static_cast<int>(before.size()) + 1;
  }

  void ReportCharacters() {
    for (const auto& [line, bad] : bad_) {
      const SourcePlace place{options_.file, line, bad.column};
      if (!bad.unshown.empty())
        diag_.Warn(SourcePlace{options_.file, line, 0},
                   NamedCharacters(bad.unshown) +
                       (bad.unshown.size() == 1
                            ? " has no CP437 form nor a nearest one: it shows as ?"
                            : " have no CP437 form nor a nearest one: they show as ?"));
      if (!bad.noForm.empty()) diag_.Fail(place, NoFormMessage(bad.noForm));
      if (!bad.reserved.empty()) {
        std::string list;
        for (char32_t c : bad.reserved)
          list += (list.empty() ? "" : ", ") + EncodeUtf8(std::u32string(1, c)) + " (" +
                  CodePointName(c) + ")";
        diag_.Fail(place, list +
                              ": the PC codes of these characters are control codes of a "
                              "book line (--translit replaces them)");
      }
    }
  }

  const MarkdownLayoutOptions& options_;
  LaidDocument& out_;
  Diagnostics& diag_;
  int& replaced_;
  std::vector<size_t> lineStarts_;
  std::vector<Container> containers_;
  std::vector<cmark_node*> notes_;  // the footnotes, note n at n - 1
  std::set<int> referred_;
  std::deque<int> pendingNotes_;
  std::map<int, BadCharacters> bad_;
  int line_ = 1;  // the source line being laid out
  bool blankLast_ = false, flushing_ = false, full_ = false;
  int fullAt_ = 0;
};

}  // namespace

bool LayOutMarkdown(cmark_node* document, const MarkdownLayoutOptions& options, LaidDocument& out,
                    Diagnostics& diag, int& replaced) {
  return Layouter(options, out, diag, replaced).Run(document);
}

}  // namespace tome
