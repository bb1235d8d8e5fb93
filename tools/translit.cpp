/*
 * Finds close forms for characters that cannot be stored in code page 437 as they stand.
 * Transliterate copies a text and asks NearestForm about each character it cannot keep;
 * NearestForm takes the kTable entry if there is one, else asks iconv through LibraryForm and
 * passes the answer on only if Usable accepts it. TextLineForm is a separate lookup in its own
 * table, which Transliterate does not call. An empty string means "no form" throughout.
 */
#include "tools/translit.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <string_view>

#include "platform/cp437.h"
#include "tools/book_source.h"

namespace tome {

namespace {

struct Replacement {
  char32_t from;
  std::u32string_view to;
};

// Our own forms, for the characters common in rendered manuals and
// typeset text; these take precedence over the C library's.
constexpr Replacement kTable[] = {
    {U'\u2018', U"'"},   {U'\u2019', U"'"},   {U'\u201A', U"'"},  {U'\u201B', U"'"},
    {U'\u2032', U"'"},   {U'\u201C', U"\""},  {U'\u201D', U"\""}, {U'\u201E', U"\""},
    {U'\u201F', U"\""},  {U'\u2033', U"\""},  {U'\u2010', U"-"},  {U'\u2011', U"-"},
    {U'\u2012', U"-"},   {U'\u2013', U"-"},   {U'\u2014', U"-"},  {U'\u2015', U"-"},
    {U'\u2212', U"-"},   {U'\u00AD', U"-"},   {U'\u2026', U"..."}, {U'\u27E8', U"<"},
    {U'\u27E9', U">"},   {U'\u2329', U"<"},   {U'\u232A', U">"},  {U'\u3008', U"<"},
    {U'\u3009', U">"},   {U'\u2039', U"<"},   {U'\u203A', U">"},  {U'\u2002', U" "},
    {U'\u2003', U" "},   {U'\u2009', U" "},   {U'\u200A', U" "},  {U'\u202F', U" "},
    {U'\u2007', U" "},   {U'\u2008', U" "},   {U'\u2022', U"\u2219"}, {U'\u2023', U">"},
    {U'\u00A9', U"(C)"}, {U'\u00AE', U"(R)"}, {U'\u2122', U"(TM)"}, {U'\u20AC', U"EUR"},
};

// Judges only what the C library gives; kTable entries are returned without this test. A "?" is
// refused because iconv puts it for characters it cannot transliterate, and the bound of 32
// refuses control codes as well as a negative result.
bool Usable(std::u32string_view form) {
  if (form.empty()) return false;
  for (char32_t c : form)
    if (c == U'*' || c == U'_' || c == U'~' || c == U'\\' || c == U'@' || c == U'?' ||
        UnicodeToCp437(c) < 32)
      return false;
  return true;
}

// The C library's transliteration into ASCII, in a UTF-8 locale of its own
// (the program's locale is left as it is).
std::u32string LibraryForm(char32_t c) {
  static_assert(sizeof(char32_t) == 4);
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8) return U"";
  // The transliteration depends on the LC_CTYPE in force, so the switch comes before iconv_open;
  // it affects the calling thread only.
  const locale_t previous = uselocale(utf8);
  std::u32string form;
  const iconv_t cd = iconv_open("ASCII//TRANSLIT", "UTF-32LE");
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                  static_cast<char>((c >> 16) & 0xFF), static_cast<char>(c >> 24)};
    char out[32];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    // A positive result counts inexact conversions and is a success here; a form longer than `out`
    // fails with -1 and leaves `form` empty.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0)
      for (const char* p = out; p < outPtr; ++p) form += static_cast<char32_t>(*p & 0x7F);
    iconv_close(cd);
  }
  // Switched back first, since a locale must not be freed while the thread still uses it.
  uselocale(previous);
  freelocale(utf8);
  return form;
}

}  // namespace

std::u32string NearestForm(char32_t c) {
  for (const Replacement& r : kTable)
    if (r.from == c) return std::u32string(r.to);
  std::u32string form = LibraryForm(c);
  return Usable(form) ? form : U"";
}

std::u32string TextLineForm(char32_t c) {
  static constexpr Replacement kForms[] = {
      {U'\u2665', U"<3"}, {U'\u2666', U"<>"}, {U'\u2663', U"%"},      {U'\u2660', U"^"},
      {U'\u25BA', U"\u2192"}, {U'\u25C4', U"\u2190"}, {U'\u25CB', U"o"}, {U'\u2640', U"+"},
      {U'\u266A', U"\u266B"},
  };
  for (const Replacement& r : kForms)
    if (r.from == c) return std::u32string(r.to);
  return U"";
}

int Transliterate(std::u32string& text) {
  const auto kept = [](char32_t c) { return c < 0x80 || UnicodeToCp437(c) >= 0 || c == kNulGlyph; };
  // Most lines have nothing to replace: they are left as they are.
  const auto first = std::find_if_not(text.begin(), text.end(), kept);
  if (first == text.end()) return 0;
  int count = 0;
  std::u32string out(text.begin(), first);
  for (auto it = first; it != text.end(); ++it) {
    const char32_t c = *it;
    const std::u32string form = kept(c) ? U"" : NearestForm(c);
    // Empty both for a kept character and for one without a replacement: either is copied
    // unchanged.
    if (form.empty()) {
      out += c;
    } else {
      out += form;
      // Counts characters replaced, not written: "a…b" becomes "a...b" and counts 1.
      ++count;
    }
  }
  if (count) text = std::move(out);
  return count;
}

}  // namespace tome
