// Prose that does not repeat itself: a word chain of order two over the
// lines of a sample text, wrapped at 72 columns, with an empty line between
// paragraphs. Its words and their neighbours are the sample's, so it packs
// about as the sample does, but no stretch of it comes back word for word
// the way a sample repeated would.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tome::bench {

// A small fixed generator, so that every run makes the same text.
struct ChainRandom {
  uint64_t state = 0x2545F4914F6CDD1Dull;
  uint32_t Next(uint32_t n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state % n);
  }
};

// `lineCount` lines of chained prose made from the words of `source`.
inline std::vector<std::string> ChainBook(const std::vector<std::string>& source,
                                          size_t lineCount) {
  const std::string kParagraph = "\n";
  std::vector<std::string> words;
  for (const std::string& line : source) {
    if (line.empty()) {
      if (!words.empty() && words.back() != kParagraph) words.push_back(kParagraph);
      continue;
    }
    size_t p = 0;
    while (p < line.size()) {
      size_t q = line.find(' ', p);
      if (q == std::string::npos) q = line.size();
      if (q > p) words.push_back(line.substr(p, q - p));
      p = q + 1;
    }
  }
  std::vector<std::string> lines;
  if (words.size() < 3) return lines;
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> next;
  for (size_t i = 2; i < words.size(); ++i) next[{words[i - 2], words[i - 1]}].push_back(words[i]);

  std::string line;
  ChainRandom random;
  std::string a = words[0], b = words[1];
  while (lines.size() < lineCount) {
    auto it = next.find({a, b});
    std::string word = it == next.end() ? words[random.Next(uint32_t(words.size()))]
                                        : it->second[random.Next(uint32_t(it->second.size()))];
    if (word == kParagraph) {
      if (!line.empty()) lines.push_back(line), lines.push_back("");
      line.clear();
    } else if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= 72) {
      line += ' ' + word;
    } else {
      lines.push_back(line);
      line = word;
    }
    a = b, b = word;
  }
  lines.resize(lineCount);
  return lines;
}

}  // namespace tome::bench
