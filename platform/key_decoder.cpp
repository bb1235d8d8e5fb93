#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "platform/control_codes.h"
#include "platform/cp437.h"

namespace tome {

namespace {

constexpr size_t kLongestSequence = 32;  // an unfinished sequence longer than this is dropped

// The keys that send escape sequences, and their PC scan codes plain, with
// Shift, with Ctrl and with Alt.
enum class Key { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Tab, F1 };
struct Scans {
  uint8_t plain, shift, ctrl, alt;
};
constexpr Scans kEditingKeys[] = {
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x0F, 0x0F, 0x94, 0xA5},  // Tab (plain Tab is the character 9)
};
constexpr Scans kFunctionKeys[12] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
};

// F1 ... F12 as a Key.
constexpr Key FunctionKey(int n) {
  return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
}

// Modifiers as xterm numbers them: the parameter m of "CSI 1;m A" is 1 + these.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// The report of a key with xterm's modifier bits; Alt (or Meta) wins over
// Ctrl, and Ctrl over Shift.
constexpr BiosKey KeyReport(Key key, int modifiers) {
  int index = static_cast<int>(key);
  const Scans& s = index >= static_cast<int>(Key::F1)
                       ? kFunctionKeys[index - static_cast<int>(Key::F1)]
                       : kEditingKeys[index];
  if (modifiers & (kAlt | kMeta)) return {0, s.alt};
  if (modifiers & kCtrl) return {0, s.ctrl};
  if (modifiers & kShift) return {0, s.shift};
  if (key == Key::Tab) return {9, s.plain};
  return {0, s.plain};
}

constexpr size_t Index(int c) {
  return static_cast<size_t>(c);
}

// The scan code of the key that types each ASCII character on a US keyboard.
constexpr std::array<uint8_t, 128> kAsciiScans = [] {
  std::array<uint8_t, 128> t{};
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const uint8_t firsts[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; rows[r][i] != '\0'; ++i) {
      char c = rows[r][i];
      uint8_t scan = static_cast<uint8_t>(firsts[r] + i);
      t[Index(c)] = t[Index(c - 'a' + 'A')] = t[Index(c - 'a' + 1)] = scan;
    }
  }
  const char* digits = "1234567890-=";
  const char* shifted = "!@#$%^&*()_+";
  for (int i = 0; i < 12; ++i)
    t[Index(digits[i])] = t[Index(shifted[i])] = static_cast<uint8_t>(0x02 + i);
  struct Pair {
    char plain, shifted;
    uint8_t scan;
  };
  const Pair others[] = {{'[', '{', 0x1A},  {']', '}', 0x1B}, {';', ':', 0x27},
                         {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B},
                         {',', '<', 0x33},  {'.', '>', 0x34}, {'/', '?', 0x35}};
  for (const Pair& p : others) t[Index(p.plain)] = t[Index(p.shifted)] = p.scan;
  t[' '] = 0x39;
  t[0x00] = 0x03;  // Ctrl+2
  t[0x08] = 0x0E;  // Backspace
  t[0x09] = 0x0F;  // Tab
  t[0x0A] = 0x1C;  // Ctrl+Enter
  t[0x0D] = 0x1C;  // Enter
  t[0x1B] = 0x01;  // Esc
  t[0x1C] = 0x2B;  // Ctrl+backslash
  t[0x1D] = 0x1B;  // Ctrl+]
  t[0x1E] = 0x07;  // Ctrl+6
  t[0x1F] = 0x0C;  // Ctrl+-
  t[0x7F] = 0x0E;
  return t;
}();

// A single byte that is not part of an escape sequence or UTF-8.
constexpr BiosKey CharacterKey(uint8_t byte) {
  if (byte == 0x7F || byte == 0x08) return {8, 0x0E};
  return {byte, kAsciiScans[byte]};
}

// Esc followed by `byte`: the key typed with Alt (or Meta sending Esc).
std::optional<BiosKey> AltKey(uint8_t byte) {
  if (byte >= 0x80) return std::nullopt;
  if (byte == 0x7F || byte == 0x08) return BiosKey{0, 0x0E};
  if (byte == 0x0D || byte == 0x0A) return BiosKey{0, 0x1C};
  if (byte == 0x09) return BiosKey{0, 0xA5};
  if (byte == ' ') return BiosKey{' ', 0x39};
  uint8_t scan = kAsciiScans[byte];
  if (scan == 0) return std::nullopt;
  if (scan >= 0x02 && scan <= 0x0D) scan += 0x76;  // the top row: Alt+1 is 78h ... Alt+= 83h
  return BiosKey{0, scan};
}

// --- The sequence tables ---------------------------------------------------

// A short text held by value, so that tables of them can be built at compile
// time: a key sequence or a capability name.
struct ShortText {
  static constexpr size_t kMax = 8;
  char bytes[kMax] = {};
  uint8_t length = 0;

  constexpr ShortText() = default;
  constexpr ShortText(std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces)
      for (char c : piece) bytes[length++] = c;
  }
  constexpr std::string_view View() const { return {bytes, length}; }
};

// The numbers the tables spell out.
constexpr std::string_view kNumbers[] = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15",
    "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31",
    "32", "33", "34", "35", "36", "37", "38", "39", "40", "41", "42", "43", "44", "45", "46", "47",
    "48", "49", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "60", "61", "62", "63"};

// A table filled at compile time: up to N entries, `count` of them in use.
template <typename Entry, size_t N>
struct Table {
  std::array<Entry, N> entries{};
  size_t count = 0;
  constexpr void Add(const Entry& e) { entries[count++] = e; }
  constexpr const Entry* begin() const { return entries.data(); }
  constexpr const Entry* end() const { return entries.data() + count; }
};

struct NamedKey {
  ShortText name;
  Key key;
  int modifiers;
};

// Every terminfo key capability with the key and modifiers it stands for.
constexpr Table<NamedKey, 160> kNamedKeys = [] {
  Table<NamedKey, 160> named;
  const std::pair<std::string_view, Key> plain[] = {
      {"kcuu1", Key::Up},   {"kcud1", Key::Down}, {"kcub1", Key::Left}, {"kcuf1", Key::Right},
      {"khome", Key::Home}, {"kend", Key::End},   {"kpp", Key::PgUp},   {"knp", Key::PgDn},
      {"kich1", Key::Ins},  {"kdch1", Key::Del}};
  for (const auto& [name, key] : plain) named.Add({{name}, key, 0});
  const std::pair<std::string_view, Key> shifted[] = {
      {"kLFT", Key::Left}, {"kRIT", Key::Right}, {"kHOM", Key::Home}, {"kEND", Key::End},
      {"kPRV", Key::PgUp}, {"kNXT", Key::PgDn},  {"kIC", Key::Ins},   {"kDC", Key::Del},
      {"kri", Key::Up},    {"kind", Key::Down},  {"kUP", Key::Up},    {"kDN", Key::Down},
      {"kcbt", Key::Tab}};
  for (const auto& [name, key] : shifted) named.Add({{name}, key, kShift});
  // kf1-kf12 plain; then Shift, Ctrl, Ctrl+Shift, Alt, Alt+Shift in blocks of 12.
  const int blocks[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
  for (int n = 1; n <= 63; ++n)
    named.Add({{"kf", kNumbers[n]}, FunctionKey((n - 1) % 12 + 1), blocks[(n - 1) / 12]});
  // Extended names: kLFT3 is Alt+Left, kLFT5 Ctrl+Left ... the digit is xterm's m.
  const std::pair<std::string_view, Key> bases[] = {
      {"kUP", Key::Up},    {"kDN", Key::Down}, {"kLFT", Key::Left}, {"kRIT", Key::Right},
      {"kHOM", Key::Home}, {"kEND", Key::End}, {"kPRV", Key::PgUp}, {"kNXT", Key::PgDn},
      {"kIC", Key::Ins},   {"kDC", Key::Del}};
  for (const auto& [base, key] : bases)
    for (int m = 3; m <= 8; ++m) named.Add({{base, kNumbers[m]}, key, m - 1});
  return named;
}();

// The positions of kNamedKeys in the order of their names, for looking a
// name up.
constexpr std::array<uint8_t, kNamedKeys.count> kNamedKeysByName = [] {
  std::array<uint8_t, kNamedKeys.count> order{};
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint8_t>(i);
  std::sort(order.begin(), order.end(), [](uint8_t a, uint8_t b) {
    return kNamedKeys.entries[a].name.View() < kNamedKeys.entries[b].name.View();
  });
  return order;
}();

// Each name stands once in the table.
constexpr bool NamesDistinct() {
  for (size_t i = 1; i < kNamedKeysByName.size(); ++i)
    if (kNamedKeys.entries[kNamedKeysByName[i - 1]].name.View() ==
        kNamedKeys.entries[kNamedKeysByName[i]].name.View())
      return false;
  return true;
}
static_assert(NamesDistinct());

// The first eight bytes of `text` as one number, zero bytes after its end:
// texts whose numbers differ sort as their numbers do, so that names and
// sequences are mostly compared as numbers.
constexpr uint64_t Head(std::string_view text) {
  uint64_t number = 0;
  for (size_t i = 0; i < text.size() && i < 8; ++i) {
    number |= uint64_t{static_cast<uint8_t>(text[i])} << (56 - 8 * i);
  }
  return number;
}

// The names of kNamedKeys as numbers (a name has at most eight characters,
// so its number stands for it whole), in the order of kNamedKeysByName.
constexpr std::array<uint64_t, kNamedKeys.count> kNamedKeyNumbers = [] {
  std::array<uint64_t, kNamedKeys.count> numbers{};
  for (size_t i = 0; i < numbers.size(); ++i)
    numbers[i] = Head(kNamedKeys.entries[kNamedKeysByName[i]].name.View());
  return numbers;
}();
static_assert(ShortText::kMax <= 8);

// The key capability of a name, or null.
const NamedKey* NamedKeyOf(std::string_view name) {
  if (name.size() > ShortText::kMax) return nullptr;
  const uint64_t number = Head(name);
  auto at = std::lower_bound(kNamedKeyNumbers.begin(), kNamedKeyNumbers.end(), number);
  if (at == kNamedKeyNumbers.end() || *at != number) return nullptr;
  return &kNamedKeys.entries[kNamedKeysByName[at - kNamedKeyNumbers.begin()]];
}

// The key capabilities that stand for a typed character, not a named key;
// they come after kNamedKeys in KeyCapabilityNames().
struct CharacterCapability {
  std::string_view name;
  uint8_t character;
};
constexpr CharacterCapability kCharacterCapabilities[] = {{"kent", '\r'}, {"kbs", 0x08}};
constexpr size_t kKeyCapabilities = kNamedKeys.count + std::size(kCharacterCapabilities);

// The key a terminfo key capability stands for; nothing for a name the
// decoder does not map.
std::optional<BiosKey> KeyOfCapability(std::string_view name) {
  const int index = KeyCapabilityIndex(name);
  if (index < 0) return std::nullopt;
  if (index < static_cast<int>(kNamedKeys.count)) {
    const NamedKey& named = kNamedKeys.entries[index];
    return KeyReport(named.key, named.modifiers);
  }
  return CharacterKey(kCharacterCapabilities[index - kNamedKeys.count].character);
}

struct Form {
  ShortText sequence;
  BiosKey key;
};

// The forms xterm and its followers, rxvt and the Linux console send, for
// terminals whose terminfo entry lacks some of them, sorted by sequence.
// These are the one place where sequences are written into the code; the
// entry's own take precedence.
constexpr Table<Form, 512> kCommonForms = [] {
  Table<Form, 512> table;
  const std::string_view csi = "\x1b[", ss3 = "\x1bO";
  const std::pair<char, Key> finals[] = {
      {'A', Key::Up},        {'B', Key::Down},     {'C', Key::Right},     {'D', Key::Left},
      {'H', Key::Home},      {'F', Key::End},      {'P', FunctionKey(1)}, {'Q', FunctionKey(2)},
      {'R', FunctionKey(3)}, {'S', FunctionKey(4)}};
  for (const auto& [final, key] : finals) {
    const std::string_view f(&final, 1);
    if (key < Key::F1) table.Add({{csi, f}, KeyReport(key, 0)});
    table.Add({{ss3, f}, KeyReport(key, 0)});
    for (int m = 2; m <= 9; ++m) {
      table.Add({{csi, "1;", kNumbers[m], f}, KeyReport(key, m - 1)});
      table.Add({{ss3, kNumbers[m], f}, KeyReport(key, m - 1)});
    }
  }
  const std::pair<int, Key> tildes[] = {
      {1, Key::Home},       {2, Key::Ins},         {3, Key::Del},         {4, Key::End},
      {5, Key::PgUp},       {6, Key::PgDn},        {7, Key::Home},        {8, Key::End},
      {11, FunctionKey(1)}, {12, FunctionKey(2)},  {13, FunctionKey(3)},  {14, FunctionKey(4)},
      {15, FunctionKey(5)}, {17, FunctionKey(6)},  {18, FunctionKey(7)},  {19, FunctionKey(8)},
      {20, FunctionKey(9)}, {21, FunctionKey(10)}, {23, FunctionKey(11)}, {24, FunctionKey(12)}};
  for (const auto& [n, key] : tildes) {
    table.Add({{csi, kNumbers[n], "~"}, KeyReport(key, 0)});
    for (int m = 2; m <= 9; ++m)
      table.Add({{csi, kNumbers[n], ";", kNumbers[m], "~"}, KeyReport(key, m - 1)});
    if (key < Key::F1) {  // rxvt: $ Shift, ^ Ctrl, @ Ctrl+Shift
      table.Add({{csi, kNumbers[n], "$"}, KeyReport(key, kShift)});
      table.Add({{csi, kNumbers[n], "^"}, KeyReport(key, kCtrl)});
      table.Add({{csi, kNumbers[n], "@"}, KeyReport(key, kCtrl | kShift)});
    }
  }
  const std::pair<std::string_view, Key> rxvtArrows[] = {
      {"a", Key::Up}, {"b", Key::Down}, {"c", Key::Right}, {"d", Key::Left}};
  for (const auto& [final, key] : rxvtArrows) {
    table.Add({{csi, final}, KeyReport(key, kShift)});
    table.Add({{ss3, final}, KeyReport(key, kCtrl)});
  }
  const std::string_view consoleFinals = "ABCDE";  // Linux console F1-F5
  for (int n = 1; n <= 5; ++n)
    table.Add({{csi, "[", consoleFinals.substr(n - 1, 1)}, KeyReport(FunctionKey(n), 0)});
  table.Add({{csi, "Z"}, KeyReport(Key::Tab, kShift)});
  // The keypad in application mode sends its characters as SS3 sequences.
  table.Add({{ss3, "M"}, CharacterKey('\r')});
  const std::string_view keypad = "pqrstuvwxyjklmno";
  const std::string_view typed = "0123456789*+,-./";
  for (size_t i = 0; i < keypad.size(); ++i)
    table.Add({{ss3, keypad.substr(i, 1)}, CharacterKey(static_cast<uint8_t>(typed[i]))});
  table.Add({{ss3, "X"}, CharacterKey('=')});
  std::sort(table.entries.begin(), table.entries.begin() + table.count,
            [](const Form& a, const Form& b) { return a.sequence.View() < b.sequence.View(); });
  return table;
}();

// Each common form stands once in the table.
constexpr bool FormsDistinct() {
  for (size_t i = 1; i < kCommonForms.count; ++i)
    if (kCommonForms.entries[i - 1].sequence.View() == kCommonForms.entries[i].sequence.View())
      return false;
  return true;
}
static_assert(FormsDistinct());

std::string_view SequenceOf(const Form& form) {
  return form.sequence.View();
}
std::string_view SequenceOf(const KeyDecoder::TerminfoSequence& entry) {
  return entry.sequence;
}

// The first entry of a table sorted by sequence whose sequence is not below
// `bytes`.
template <typename Range>
auto FirstNotBelow(Range& table, std::string_view bytes) {
  return std::lower_bound(
      std::begin(table), std::end(table), bytes,
      [](const auto& entry, std::string_view b) { return SequenceOf(entry) < b; });
}

// The key of the sequence `bytes` in a sorted table, or null.
template <typename Range>
const BiosKey* FindSequence(const Range& table, std::string_view bytes) {
  auto at = FirstNotBelow(table, bytes);
  return at != std::end(table) && SequenceOf(*at) == bytes ? &at->key : nullptr;
}

// Whether a sorted table holds a sequence that starts with `bytes` and is
// longer.
template <typename Range>
bool HoldsLonger(const Range& table, std::string_view bytes) {
  auto at = FirstNotBelow(table, bytes);
  if (at != std::end(table) && SequenceOf(*at) == bytes) ++at;
  return at != std::end(table) && SequenceOf(*at).starts_with(bytes);
}

constexpr std::array<std::string_view, kKeyCapabilities> kKeyCapabilityNames = [] {
  std::array<std::string_view, kKeyCapabilities> names{};
  for (size_t i = 0; i < kNamedKeys.count; ++i) names[i] = kNamedKeys.entries[i].name.View();
  for (size_t i = 0; i < std::size(kCharacterCapabilities); ++i)
    names[kNamedKeys.count + i] = kCharacterCapabilities[i].name;
  return names;
}();

}  // namespace

std::span<const std::string_view> KeyCapabilityNames() {
  return kKeyCapabilityNames;
}

int KeyCapabilityIndex(std::string_view name) {
  if (const NamedKey* named = NamedKeyOf(name)) return static_cast<int>(named - kNamedKeys.begin());
  for (size_t i = 0; i < std::size(kCharacterCapabilities); ++i) {
    if (name == kCharacterCapabilities[i].name) return static_cast<int>(kNamedKeys.count + i);
  }
  return -1;
}

KeyDecoder::KeyDecoder(const std::vector<std::pair<std::string, std::string>>& terminfoKeys) {
  // The entries that name a key, sorted by sequence, in a stable sort: a
  // sequence named twice means the later name's key.
  struct Named {
    uint64_t head;
    std::string_view sequence;
    BiosKey key;
  };
  std::vector<Named> named;
  named.reserve(terminfoKeys.size());
  for (const auto& [name, sequence] : terminfoKeys) {
    if (sequence.size() < 2 || static_cast<uint8_t>(sequence[0]) != kEsc) continue;
    if (std::optional<BiosKey> key = KeyOfCapability(name)) {
      named.push_back({Head(sequence), sequence, *key});
    }
  }
  std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
    return a.head != b.head ? a.head < b.head : a.sequence < b.sequence;
  });
  terminfoSequences_.reserve(named.size());
  for (const Named& n : named) {
    if (!terminfoSequences_.empty() && terminfoSequences_.back().sequence == n.sequence) {
      terminfoSequences_.back().key = n.key;
    } else {
      terminfoSequences_.push_back({std::string(n.sequence), n.key});
    }
  }
}

const BiosKey* KeyDecoder::Known(std::string_view bytes) const {
  const BiosKey* own = FindSequence(terminfoSequences_, bytes);
  return own ? own : FindSequence(kCommonForms, bytes);
}

bool KeyDecoder::CouldGrow(std::string_view bytes) const {
  return HoldsLonger(terminfoSequences_, bytes) || HoldsLonger(kCommonForms, bytes);
}

void KeyDecoder::Add(uint8_t byte) {
  Add(std::span<const uint8_t>(&byte, 1));
}

// A sequence taken whole from more bytes is one that no shorter start of
// them waits for, so one decoding of them all gives what decoding after each
// byte gives.
void KeyDecoder::Add(std::span<const uint8_t> bytes) {
  pending_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  waitedMs_ = 0;
  Decode();
}

void KeyDecoder::Timeout(int milliseconds) {
  if (pending_.empty()) return;
  waitedMs_ += milliseconds;
  if (waitedMs_ >= kEscapeDelayMs) Flush();
}

std::optional<BiosKey> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  BiosKey key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Emit(BiosKey key) {
  keys_.push_back(key);
}

// Decodes as much of the held bytes as can be decoded without waiting.
void KeyDecoder::Decode() {
  while (!pending_.empty()) {
    uint8_t first = static_cast<uint8_t>(pending_[0]);
    if (first == kEsc) {
      if (!DecodeEscape()) return;
    } else if (first >= 0x80) {
      size_t before = pending_.size();
      DecodeUtf8();
      if (pending_.size() == before) return;
    } else {
      Emit(CharacterKey(first));
      pending_.erase(0, 1);
    }
  }
}

// Decodes the escape sequence at the front of the held bytes. Returns false
// when it must wait for more bytes (or for the escape delay).
bool KeyDecoder::DecodeEscape() {
  if (pending_.size() == 1 || CouldGrow(pending_)) return false;

  if (TakeKnownSequence()) return true;

  uint8_t second = static_cast<uint8_t>(pending_[1]);
  if (second == '[' || second == 'O') {
    // An unknown control sequence: parameters and intermediates, then a
    // final byte. It is dropped whole; a byte that cannot belong to it ends
    // it and is decoded afresh. One that has not ended within
    // kLongestSequence bytes is cut there.
    size_t i = 2;
    while (i < pending_.size() && i < kLongestSequence && pending_[i] >= 0x20 &&
           pending_[i] <= 0x3F) {
      ++i;
    }
    if (i == pending_.size() && i < kLongestSequence) return false;
    bool final =
        i < pending_.size() && i < kLongestSequence && pending_[i] >= 0x40 && pending_[i] <= 0x7E;
    pending_.erase(0, final ? i + 1 : i);
    return true;
  }
  if (second == kEsc) {  // Esc pressed twice: the first is a key of its own
    Emit(CharacterKey(kEsc));
    pending_.erase(0, 1);
    return true;
  }
  if (second >= 0x80) {  // Alt with a non-ASCII character: the character alone
    pending_.erase(0, 1);
    return true;
  }
  if (auto key = AltKey(second)) Emit(*key);
  pending_.erase(0, 2);
  return true;
}

// Takes the longest known sequence at the front of the held bytes, if any.
bool KeyDecoder::TakeKnownSequence() {
  for (size_t length = std::min(pending_.size(), kLongestSequence); length >= 2; --length) {
    if (const BiosKey* known = Known(std::string_view(pending_).substr(0, length))) {
      Emit(*known);
      pending_.erase(0, length);
      return true;
    }
  }
  return false;
}

// Decodes the UTF-8 character at the front of the held bytes into its code
// page 437 code; a character the code page lacks, or a malformed one, is
// dropped. Leaves the bytes alone while the character is unfinished.
void KeyDecoder::DecodeUtf8() {
  uint8_t lead = static_cast<uint8_t>(pending_[0]);
  size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead >= 0xF5) length = 0;
  if (length == 0) {
    pending_.erase(0, 1);
    return;
  }
  char32_t codePoint = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (i == pending_.size()) return;  // unfinished
    uint8_t byte = static_cast<uint8_t>(pending_[i]);
    if ((byte & 0xC0) != 0x80) {
      pending_.erase(0, i);
      return;
    }
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  pending_.erase(0, length);
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF) return;  // overlong or too large
  int code = UnicodeToCp437(codePoint);
  if (code > 0) Emit({static_cast<uint8_t>(code), code < 0x80 ? kAsciiScans[code] : uint8_t{0}});
}

// The escape delay has passed: the held bytes are decoded as they stand. A
// lone Esc is the Esc key, Esc and one character the Alt form of that
// character, a known sequence its key; anything unfinished is dropped.
void KeyDecoder::Flush() {
  waitedMs_ = 0;
  Decode();
  while (!pending_.empty()) {
    bool escape = static_cast<uint8_t>(pending_[0]) == kEsc;
    if (escape && TakeKnownSequence()) {
      // a known sequence that a longer one might have continued
    } else if (escape && pending_.size() == 1) {
      Emit(CharacterKey(kEsc));
      pending_.clear();
    } else if (escape && pending_.size() == 2) {
      if (auto key = AltKey(static_cast<uint8_t>(pending_[1]))) Emit(*key);
      pending_.clear();
    } else if (escape) {
      pending_.clear();  // an unfinished sequence
    } else {
      pending_.erase(0, 1);  // an unfinished UTF-8 character
    }
    Decode();
  }
}

}  // namespace tome
