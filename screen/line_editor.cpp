// One-line input editing through console output.
#include <algorithm>
#include <string>

#include "platform/control_codes.h"
#include "screen/console.h"
#include "screen/keyboard.h"

namespace tome {

namespace {

constexpr size_t kMaxText = 255;

bool Typeable(uint8_t key, bool extended) {
  return !extended && key >= 32 && key <= 125;
}

// A negative count gives no blanks, as when a 14-character text stands in a field of 10 and width
// - Length() is -4.
std::string Blanks(int count) {
  return std::string(std::max(count, 0), ' ');
}

// One field being edited. The cursor always stands at start + pos - 1.
struct Field {
  ScreenLayer& s;
  int start;  // screen column of the field's first cell
  int row;
  int width;
  std::string text;
  int pos;  // 1-based index of the character under the cursor

  int Length() const { return static_cast<int>(text.size()); }
  void PlaceCursor() { ConsoleGotoXY(s, start + pos - 1, row); }

  // Rewrites the text and `trail` blanks after it; the cursor stays.
  void Redraw(int trail) {
    WriteXY(s, start, row, text + Blanks(trail));
    PlaceCursor();
  }

  void Type(uint8_t key) {
    if (!s.insertMode) {
      if (pos <= Length()) {
        text[pos - 1] = static_cast<char>(key);
      } else if (text.size() < kMaxText) {
        text += static_cast<char>(key);
      } else {
        return;
      }
      ConsoleWrite(s, std::string(1, static_cast<char>(key)));
      // In the last cell pos stays where it is, so in a field of 10 further keys keep overwriting
      // character 10.
      if (pos < width) ++pos;
      PlaceCursor();
      return;
    }
    if (Length() >= width || text.size() >= kMaxText) return;
    text.insert(text.begin() + (pos - 1), static_cast<char>(key));
    if (pos < width) ++pos;
    Redraw(0);
  }

  void DeleteAtCursor() {
    if (pos <= Length()) text.erase(pos - 1, 1);
    // The text may be one shorter now, so one blank wipes its old last character from the screen.
    Redraw(1);
  }

  void MoveTo(int newPos) {
    pos = newPos;
    PlaceCursor();
  }

  void ExtendedKey(uint8_t key) {
    switch (key) {
      case scan::kDel:
        DeleteAtCursor();
        break;
      case scan::kIns:
        s.insertMode = !s.insertMode;
        break;
      case scan::kLeft:
        if (pos != 1) MoveTo(pos - 1);
        break;
      case scan::kRight:
        if (pos < width && pos <= Length()) MoveTo(pos + 1);
        break;
      case scan::kHome:
        MoveTo(1);
        break;
      case scan::kEnd:
        // With width 10, four characters put the cursor on cell 5, ten put it on the last
        // character, cell 10.
        MoveTo(Length() < width ? Length() + 1 : std::max(Length(), 1));
        break;
      default:
        break;
    }
  }
};

bool EndsEdit(uint8_t key, bool extended) {
  // Up and Down count only as scan codes: 48h and 50h are also the characters 'H' and 'P'.
  return extended ? key == scan::kUp || key == scan::kDown : key == kEnter || key == kEsc;
}

}  // namespace

// The first key decides: a typed character replaces the proposed text, any
// other key keeps it for editing.
std::string EditLine(ScreenLayer& s, int column, int row, int width, const std::string& initial,
                     uint8_t& endingKey, const FieldRepaint& repaint) {
  ConsoleGotoXY(s, column, row);
  Field f{s, ConsoleWhereX(s), row, width, initial.substr(0, kMaxText), 1};
  WriteXY(s, f.start, row, f.text);
  EditCursor(s);
  // One past the text, so a text that fills a field of 10 starts at 11, where the width check
  // below holds back typing unless the first key clears the field.
  f.pos = f.Length() + 1;

  bool firstKey = true;
  uint8_t key;
  do {
    key = ReadKeyCode(s);
    bool extended = s.extendedKey;
    if (IsResizeKey(s, key)) {
      if (repaint) {
        f.row = repaint();
        f.Redraw(width - f.Length());
        EditCursor(s);
      }
      // Goes on to the loop test with firstKey still set, so a character typed after a resize
      // still replaces the proposed text.
      continue;
    }
    if (firstKey && Typeable(key, extended)) {
      f.text.clear();
      f.pos = 1;
      f.Redraw(width);
    }
    firstKey = false;

    if (f.pos <= width && Typeable(key, extended)) f.Type(key);
    if (extended) {
      f.ExtendedKey(key);
    } else if (key == kBackspace) {
      if (f.pos > 1) {
        // Backspace is a step left and a delete there: "abc" with pos 4 goes to pos 3 and loses
        // 'c'.
        --f.pos;
        f.DeleteAtCursor();
      }
    } else if (key == kEsc) {
      f.text = initial.substr(0, kMaxText);
      WriteXY(s, f.start, f.row, f.text + Blanks(width - f.Length()));
    }
  } while (!EndsEdit(key, s.extendedKey));

  endingKey = key;
  return f.text;
}

void InputField(ScreenLayer& s, int column, int row, int width, std::string_view prompt,
                std::string& text, uint8_t& endingKey, const FieldRepaint& repaint) {
  const uint8_t callerAttr = s.textAttr;
  // The bright prompt and the empty field, left in the field's attribute.
  auto drawPrompt = [&](int at) {
    ConsoleGotoXY(s, column, at);
    // On a repaint textAttr still holds the field's attribute, so the caller's is put back before
    // the prompt is coloured.
    s.textAttr = callerAttr;
    ConsoleSetForeground(s, 15);
    ConsoleWrite(s, prompt);
    s.textAttr = s.monoScreen ? 0x70 : 0x1F;
    ConsoleWrite(s, Blanks(width));
  };
  drawPrompt(row);

  FieldRepaint repaintAll;
  if (repaint) {
    repaintAll = [&] {
      // Updates the parameter itself, so the final write after editing lands on the row the field
      // moved to.
      row = repaint();
      drawPrompt(row);
      return row;
    };
  }
  int promptLength = static_cast<int>(prompt.size());
  // The same string is the initial value and the target; it is assigned only after EditLine
  // returns, so Esc can still restore it.
  text = EditLine(s, column + promptLength, row, width, text, endingKey, repaintAll);

  s.textAttr = callerAttr;
  WriteXY(s, column, row, std::string(prompt) + text);
  ConsoleWrite(s, Blanks(width - static_cast<int>(text.size())));
}

}  // namespace tome
