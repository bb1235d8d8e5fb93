#include "tools/phrase_coder.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>

#include "book/line_reader.h"
#include "tools/key_table.h"
#include "tools/worker_pool.h"

namespace tome {
namespace {

constexpr int kMinLength = 2, kMaxLength = 6;
constexpr int kLengths = kMaxLength - kMinLength + 1;

// A length class: its phrase length, its codes and the phrase fixed at its
// first code, if any.
struct LengthClass {
  int length;
  int firstCode;
  int size;
  const char* fixed;
};
constexpr std::array<LengthClass, kLengths> kClasses = {{
    {6, 127, 5, " will "},
    {5, 132, 19, " the "},
    {4, 151, 24, " the"},
    {3, 175, 38, nullptr},
    {2, 213, 42, "s "},
}};

int ClassOfLength(int length) {
  return kMaxLength - length;
}

// The costs of the parses: "impossible" (a byte 127..254 left outside any
// phrase, or a phrase missing from the set) is kFar or more. Every cost is
// kept at most kFar, so that sums of a few of them stay far inside 32 bits
// and the parse loops can test every choice without branching.
constexpr int32_t kFar = 1 << 29;

// What each step of a parse from a position costs, by the position's step
// mask: bit l - 2 set when a phrase of length l in the set starts there, bit
// 5 when its byte cannot stand alone (a byte 127..254). Entry 0 is the byte
// alone (1, or kFar), entry l - 1 the phrase of length l (1, or 1 + kFar).
constexpr int kAloneBit = 1 << 5;

// The least of a parse's six choices at a position, kept at most kFar.
inline int32_t Cheapest(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
  return std::min(std::min(std::min(a, b), std::min(c, d)), std::min(std::min(e, f), kFar));
}
// Four costs side by side, for the compiler's vector operations.
constexpr size_t kLanes = 4;
using Lanes = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));
inline Lanes LoadLanes(const int32_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// Four bytes in one word, the first lowest.
inline uint32_t FourBytes(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

using StepCosts = std::array<int32_t, kMaxLength>;
constexpr std::array<StepCosts, 64> kStepCosts = [] {
  std::array<StepCosts, 64> table{};
  for (int mask = 0; mask < 64; ++mask) {
    table[mask][0] = (mask & kAloneBit) ? kFar : 1;
    for (int l = kMinLength; l <= kMaxLength; ++l)
      table[mask][l - 1] = (mask >> (l - kMinLength) & 1) ? 1 : 1 + kFar;
  }
  return table;
}();

// ---------------------------------------------------------------------------
// Choosing the phrases.
//
// The lines are joined into one text; every substring of 2..6 usable
// characters (printable characters other than the hidden character) is
// counted, and the most frequent of each length become the candidates of
// its class, together with the most frequent of those that hold graphics.
// The fixed phrases and the most frequent candidates are the starting set.
// Then phrases are swapped for candidates of the same class as long as that
// makes the whole text smaller. A line costs the smaller of its optimal
// parse, in which a byte 127..254 outside a phrase is impossible, and its
// literal form (its length and a marker byte):
//
// - Every line keeps its forward and backward costs under the current set
//   (fwd[i]: fewest bytes for the line up to i, bwd[i]: from i to its end).
//   A candidate used at i would make the line fwd[i] + 1 + bwd[i + length];
//   summed over its occurrences this estimates what adding it saves. What
//   removing a phrase costs is estimated from recoding each of its uses
//   without it.
// - A coarse search first makes many of the best estimated swaps at once
//   and keeps them if the whole text, parsed again, got smaller.
// - A fine search then tries single swaps, best estimate first, exactly:
//   only lines holding the two strings can change, so only those are parsed
//   again, and a swap is kept only if their total shrinks. The estimates of
//   the changed lines are then brought up to date. It ends when none of the
//   eight weakest phrases of any class is worth swapping for any of its
//   eight best candidates.
// - A literal line with graphics becomes codable only once phrases cover
//   all of them, often several new ones at once, which no single swap
//   sees. When the fine search ends, the candidates that would cover the
//   literal lines are brought in as groups in place of the weakest phrases
//   of their classes, a group kept if the total shrinks; then the fine
//   search runs again.

struct Candidate {
  std::string text;
  int cls = 0;
  bool fixed = false;
};

class PhraseChooser {
 public:
  PhraseChooser(const std::vector<std::string>& lines, uint8_t hiddenChar, int threads);
  PhraseSet Choose();

 private:
  // Room before the first line, so that the parse may look back six
  // positions from any line start.
  static constexpr size_t kFront = kMaxLength;
  // Room after the last line, so that BytesAt may read a word anywhere in a line.
  static constexpr size_t kBack = 8;
  // Lines handed to a worker at a time.
  static constexpr size_t kLineGrain = 32;

  // A line and the first and last positions where something in it starts.
  struct Occurrence {
    uint32_t line, first, last;
  };
  // What a worker adds to the estimates (merged by MergeTallies) and to a
  // sum of cost changes, with its scratch for AddEstimates and SwapSaves.
  struct Tally {
    std::vector<int64_t> gain, loss, uses;
    int64_t delta = 0;
    std::vector<uint32_t> lastEnd, lastStamp;  // non-overlapping occurrences in a line
    uint32_t stamp = 0;
    // For SwapSaves: of the removed phrase's lines (by index) those not yet
    // costed, and those that hold the added candidate too (with its index).
    std::vector<uint32_t> onlyRemoved;
    std::vector<std::pair<uint32_t, uint32_t>> both;
  };
  // One phrase swapped for a candidate of the same length, the set left as
  // it is, as LineCostChanged sees it: the positions where either starts
  // change their step mask bit.
  struct SwapChange {
    const uint16_t* match;  // match_ at the swap's length
    uint16_t removed, added;
    uint8_t bit;
    const uint8_t* steps;
    bool At(size_t i) const {
      const uint16_t id = match[i * kLengths];
      return id == removed || id == added;
    }
    uint8_t Steps(size_t i) const { return At(i) ? steps[i] ^ bit : steps[i]; }
  };

  // Calls task(tally, begin, end) on ranges of [0, count), on the workers
  // when there are several.
  template <class Task>
  void ForEach(size_t count, size_t grain, Task&& task) {
    auto run = [&](int worker, size_t begin, size_t end) { task(tallies_[worker], begin, end); };
    if (pool_ != nullptr)
      pool_->Run(count, grain, run);
    else if (count > 0)
      run(0, 0, count);
  }
  void MergeTallies();
  int64_t SumOfDeltas();

  void JoinLines(const std::vector<std::string>& lines, size_t size);
  int64_t Weight(size_t line) const { return weight_[line]; }
  using Counts = std::vector<std::pair<uint32_t, uint64_t>>;  // count, key
  Counts CountsOf(int cls, int part, int parts) const;
  static std::vector<uint64_t> PoolOf(int cls, Counts& entries);
  void FindCandidates();
  void AddCandidate(std::string text);
  void AddFillers(int cls, size_t& poolSize);
  void MatchCandidates();
  void SetMember(int id, bool in);
  void FlipSteps(int id);

  int32_t ParseLine(size_t line);
  void ParseChanges(size_t line, size_t first, size_t last);
  // The cost of a parsed line: coded, or as a literal line when cheaper.
  int32_t LineCost(size_t line) const { return std::min(bwd_[LineBegin(line)], literal_[line]); }
  int32_t LineCostChanged(size_t line, size_t first, size_t last, const SwapChange& change) const;
  void AddEstimates(size_t line, Tally& tally);
  void RemoveEstimates(size_t line, Tally& tally);
  int32_t LocalCostWithout(size_t start, int length, int id) const;
  void ParseAll();

  void Ranked(int cls, size_t count, std::vector<int>& in, std::vector<int>& out) const;
  void SwapInBatches();
  bool OnCheapestCoding(const Occurrence& r, int id, int length) const;
  enum class Costed { kSaves, kFails, kUnwanted };
  template <class Unwanted>
  Costed SwapSaves(int removed, int added, Tally& tally, Unwanted unwanted) const;
  void KeepAloneCosts(int id);
  bool TrySwaps();

  std::vector<int> CoverOf(size_t line, const std::vector<double>& price, int32_t& bytes) const;
  std::vector<Occurrence> LinesOf(const std::vector<int>& ids);
  std::vector<Occurrence> MakeChange(const std::vector<int>& removed,
                                     const std::vector<int>& added);
  void Commit(const std::vector<int>& removed, const std::vector<int>& added);
  bool CommitIfSmaller(const std::vector<int>& removed, const std::vector<int>& added);
  bool CoverLiteralLines();
  void Search();

  uint16_t MatchAt(size_t pos, int length) const {
    return match_[pos * kLengths + length - kMinLength];
  }
  // The six bytes from a position in a line, the first lowest.
  uint64_t BytesAt(size_t pos) const {
    uint64_t bytes = 0;
    if constexpr (std::endian::native == std::endian::little)
      std::memcpy(&bytes, &text_[pos], sizeof bytes);
    else
      for (size_t k = 0; k < sizeof bytes; ++k) bytes |= uint64_t(text_[pos + k]) << (8 * k);
    return bytes & ((uint64_t(1) << (8 * kMaxLength)) - 1);
  }
  // PackKey of the `length` bytes at pos.
  uint64_t KeyAt(size_t pos, int length) const {
    return (BytesAt(pos) & ((uint64_t(1) << (8 * length)) - 1)) | uint64_t(length) << 56;
  }
  size_t LineBegin(size_t line) const { return lineStart_[line]; }
  size_t LineEnd(size_t line) const { return lineStart_[line + 1] - 1; }  // its separator
  size_t LineCount() const { return lineStart_.size() - 1; }

  std::array<bool, 256> usable_{};
  std::vector<uint8_t> text_;        // the lines, each followed by a byte 0, and kBack bytes 0
  std::vector<uint32_t> lineStart_;  // first position of each line, and one past the end
  std::vector<uint32_t> weight_;     // how many of the given lines each line stands for
  std::vector<uint8_t> run_;         // usable characters from each position, at most 6
  std::vector<uint8_t> steps_;       // the step mask of each position (kStepCosts)
  std::vector<uint8_t> candidates_;  // the lengths of the candidates at each position, as in steps_
  std::vector<int32_t> literal_;     // the cost of each line as a literal line
  std::vector<Candidate> cands_;
  std::array<int, kLengths + 1> classFirst_{};  // the candidates of class c: ids from classFirst_[c]
  KeyTable<int16_t> candIds_;
  // The candidate of each position and length; none_ (one past the last
  // candidate, never in the set) where there is none.
  std::unique_ptr<uint16_t[]> match_;
  uint16_t none_ = 0;
  // The positions where each candidate occurs, in order: those of
  // candidate id are positions_[positionsStart_[id]] up to, not including,
  // positions_[positionsStart_[id + 1]].
  std::unique_ptr<uint32_t[]> positions_;
  std::vector<uint32_t> positionsStart_;
  // The lines in which each candidate occurs, with the positions of its
  // first and last occurrence there.
  std::vector<std::vector<Occurrence>> linesOf_;
  // For LinesOf: each line's span, and the call that last set it.
  std::vector<Occurrence> lineSpan_;
  std::vector<uint32_t> lineStamp_;
  uint32_t linesStamp_ = 0;
  // The commit that last changed each line; commits_ counts them.
  std::vector<uint32_t> lineCommit_;
  uint32_t commits_ = 0;
  // What the fine search found a string alone to change each of its lines
  // by (taken out of the set, or into it), which stays so while the line
  // does: by candidate, one for each of its lines (as in linesOf_),
  // kUnknown where not costed since the line last changed. Many swaps
  // share a string, and most of its lines hold only that one.
  struct AloneCosts {
    uint32_t commits = 0;  // when it was last brought up to date
    std::unique_ptr<std::atomic<int64_t>[]> delta;
  };
  static constexpr int64_t kUnknown = INT64_MIN;
  std::vector<AloneCosts> alone_;
  std::vector<int32_t> keptCosts_;  // for CommitIfSmaller

  // The current set (member_ and its complement outside_, both 0 for none_)
  // and its parse.
  std::vector<uint8_t> member_, outside_;
  std::unique_ptr<int32_t[]> fwd_, bwd_;
  // For each position, the change (changes_ as it was) in which one of its
  // candidates last went into the set or out of it: a change's positions
  // are those where flipped_ is changes_.
  std::vector<uint32_t> flipped_;
  uint32_t changes_ = 0;
  std::vector<int64_t> gain_;                  // outside the set: estimated bytes saved if added
  std::vector<int64_t> loss_;                  // in the set: estimated bytes lost if removed
  std::vector<int64_t> uses_;                  // in the set: uses in the optimal parse
  // What each line added to the estimates: a gain of a candidate outside
  // the set, or a use and its loss of a phrase in it.
  struct Contribution {
    uint16_t id;
    bool use;
    int32_t value;
  };
  std::vector<std::vector<Contribution>> contributions_;

  std::unique_ptr<WorkerPool> pool_;  // none when the chooser works alone
  std::vector<Tally> tallies_;        // one for each worker
};

PhraseChooser::PhraseChooser(const std::vector<std::string>& lines, uint8_t hiddenChar,
                             int threads) {
  for (int c = 32; c <= 254; ++c) usable_[c] = c != hiddenChar;
  // The workers are started first, for the whole text, so that they are
  // ready when the lines are joined; a text that is mostly repeated lines
  // is then worked on alone.
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 1;
  if (const int workers = WorkersForText(size, threads); workers > 1)
    pool_ = std::make_unique<WorkerPool>(workers);
  JoinLines(lines, size);
  if (WorkersForText(text_.size(), threads) == 1) pool_.reset();  // of distinct text
  tallies_.resize(pool_ != nullptr ? size_t(pool_->Workers()) : 1);
  FindCandidates();
  MatchCandidates();
}

// Adds what the workers added to the estimates, and clears their shares.
void PhraseChooser::MergeTallies() {
  for (Tally& t : tallies_) {
    for (size_t id = 0; id < gain_.size(); ++id) {
      gain_[id] += t.gain[id], loss_[id] += t.loss[id], uses_[id] += t.uses[id];
      t.gain[id] = t.loss[id] = t.uses[id] = 0;
    }
  }
}

// The sum of the workers' deltas, which it clears.
int64_t PhraseChooser::SumOfDeltas() {
  int64_t sum = 0;
  for (Tally& t : tallies_) sum += t.delta, t.delta = 0;
  return sum;
}

// Joins the lines (`size` bytes, with a separator each) into one text.
// Equal lines always parse alike, so each is kept once, with the number of
// times it occurs as its weight in every count and cost.
void PhraseChooser::JoinLines(const std::vector<std::string>& lines, size_t size) {
  std::unordered_map<std::string_view, uint32_t> index;
  index.reserve(lines.size());
  text_.reserve(kFront + size + kBack);
  text_.assign(kFront, 0);
  for (const std::string& line : lines) {
    const auto [it, added] = index.try_emplace(line, static_cast<uint32_t>(weight_.size()));
    if (!added) {
      ++weight_[it->second];
      continue;
    }
    weight_.push_back(1);
    lineStart_.push_back(static_cast<uint32_t>(text_.size()));
    text_.insert(text_.end(), line.begin(), line.end());
    text_.push_back(0);
  }
  lineStart_.push_back(static_cast<uint32_t>(text_.size()));
  text_.resize(text_.size() + kBack, 0);
  run_.assign(text_.size() + 1, 0);
  for (size_t p = text_.size(); p-- > 0;)
    run_[p] = usable_[text_[p]] ? static_cast<uint8_t>(std::min(kMaxLength, run_[p + 1] + 1)) : 0;
  steps_.assign(text_.size() + kLanes, 0);  // room for the lanes of AddEstimates
  flipped_.assign(text_.size(), 0);
  for (size_t p = 0; p < text_.size(); ++p) steps_[p] = IsPhraseCode(text_[p]) ? kAloneBit : 0;
  for (size_t line = 0; line < LineCount(); ++line)
    literal_.push_back(std::min<int32_t>(int32_t(LineEnd(line) - LineBegin(line)) + 1, kFar));
}

void PhraseChooser::AddCandidate(std::string text) {
  Candidate c;
  c.cls = ClassOfLength(static_cast<int>(text.size()));
  c.text = std::move(text);
  const char* fixed = kClasses[c.cls].fixed;
  c.fixed = fixed != nullptr && c.text == fixed;
  candIds_.At(PackKey(c.text), static_cast<int16_t>(cands_.size()));
  cands_.push_back(std::move(c));
}

// The substrings of a class counted, those of one part of `parts` (split
// by key, so that the longer classes, with the most different substrings,
// can be counted on several workers).
PhraseChooser::Counts PhraseChooser::CountsOf(int cls, int part, int parts) const {
  const LengthClass& lc = kClasses[cls];
  auto partOf = [&](uint64_t key) {
    return int(((key * 0x9E3779B97F4A7C15ull) >> 56) * parts >> 8);
  };
  // Sized for the text (a table that grows is filled anew each time), yet
  // not so large that clearing it would cost more than growing.
  KeyTable<uint32_t> counts(std::min(text_.size() / 8, size_t(1) << (4 * lc.length)) / parts);
  for (size_t line = 0; line < LineCount(); ++line)
    for (size_t p = LineBegin(line); p < LineEnd(line); ++p)
      if (run_[p] >= lc.length) {
        const uint64_t key = KeyAt(p, lc.length);
        if (parts == 1 || partOf(key) == part) counts.At(key, 0) += weight_[line];
      }
  Counts entries;
  counts.ForEach([&](uint64_t key, uint32_t n) { entries.push_back({n, key}); });
  return entries;
}

// The keys of a class's pool of candidates, in order, from its substrings
// counted: the most frequent first.
std::vector<uint64_t> PhraseChooser::PoolOf(int cls, Counts& entries) {
  const LengthClass& lc = kClasses[cls];
  // The pool: several times as many candidates as the class has codes.
  size_t poolSize = std::min(entries.size(), size_t(8 * lc.size + 40));
  auto byCount = [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  std::partial_sort(entries.begin(), entries.begin() + poolSize, entries.end(), byCount);
  // Then the most frequent of the rest that hold a byte 127..254: a line
  // with graphics can be coded only if phrases cover all of them, and the
  // rarer ones would never make the pool on frequency alone.
  auto graphic = [&](const auto& entry) {
    for (int i = 0; i < lc.length; ++i)
      if (IsPhraseCode(static_cast<uint8_t>(entry.second >> (8 * i)))) return true;
    return false;
  };
  auto rest = std::partition(entries.begin() + poolSize, entries.end(), graphic);
  const size_t graphics =
      std::min(size_t(rest - (entries.begin() + poolSize)), size_t(2 * lc.size));
  std::partial_sort(entries.begin() + poolSize, entries.begin() + poolSize + graphics, rest,
                    byCount);
  poolSize += graphics;
  std::vector<uint64_t> pool(poolSize);
  for (size_t k = 0; k < poolSize; ++k) pool[k] = entries[k].second;
  return pool;
}

// Takes the candidates of each length class and the phrases to start from.
// The classes are counted at once, on the workers, the two longest in
// parts: three and two (they take the longest).
void PhraseChooser::FindCandidates() {
  struct Share {
    int cls, part, parts;
  };
  std::vector<Share> shares;
  for (int cls = 0; cls < kLengths; ++cls) {
    const int parts = pool_ == nullptr ? 1 : cls == 0 ? 3 : cls == 1 ? 2 : 1;
    for (int part = 0; part < parts; ++part) shares.push_back({cls, part, parts});
  }
  std::vector<Counts> counted(shares.size());
  ForEach(shares.size(), 1, [&](Tally&, size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k)
      counted[k] = CountsOf(shares[k].cls, shares[k].part, shares[k].parts);
  });
  std::array<std::vector<uint64_t>, kLengths> pools;
  ForEach(kLengths, 1, [&](Tally&, size_t begin, size_t end) {
    for (size_t cls = begin; cls < end; ++cls) {
      Counts entries;
      for (size_t k = 0; k < shares.size(); ++k)
        if (shares[k].cls == int(cls))
          entries.insert(entries.end(), counted[k].begin(), counted[k].end());
      pools[cls] = PoolOf(int(cls), entries);
    }
  });
  std::vector<int> start;  // the set to start from
  for (int cls = 0; cls < kLengths; ++cls) {
    const LengthClass& lc = kClasses[cls];
    size_t poolSize = pools[cls].size();
    const size_t first = cands_.size();
    classFirst_[cls] = static_cast<int>(first);
    for (uint64_t key : pools[cls]) {
      std::string s(size_t(lc.length), ' ');
      for (int i = 0; i < lc.length; ++i) s[i] = static_cast<char>(key >> (8 * i));
      AddCandidate(std::move(s));
    }
    if (lc.fixed != nullptr && candIds_.Find(PackKey(lc.fixed)) == nullptr) {
      AddCandidate(lc.fixed);
      ++poolSize;
    }
    AddFillers(cls, poolSize);
    // The starting set: the fixed phrase and the most frequent others.
    int chosen = 0;
    for (size_t id = first; id < cands_.size(); ++id)
      if (cands_[id].fixed) start.push_back(int(id)), ++chosen;
    for (size_t id = first; id < cands_.size() && chosen < lc.size; ++id)
      if (!cands_[id].fixed) start.push_back(int(id)), ++chosen;
  }
  classFirst_[kLengths] = static_cast<int>(cands_.size());
  none_ = static_cast<uint16_t>(cands_.size());
  member_.assign(cands_.size() + 1, 0);
  outside_.assign(cands_.size() + 1, 1);
  outside_[none_] = 0;
  for (int id : start) member_[id] = 1, outside_[id] = 0;  // steps_ follow in MatchCandidates
}

// A small text has too few substrings to fill a class: the rest is filled
// with unused strings of lower-case letters.
void PhraseChooser::AddFillers(int cls, size_t& poolSize) {
  const LengthClass& lc = kClasses[cls];
  std::string s(size_t(lc.length), 'a');
  while (poolSize < size_t(lc.size)) {
    bool fits = std::all_of(s.begin(), s.end(), [&](char ch) { return usable_[uint8_t(ch)]; });
    if (fits && candIds_.Find(PackKey(s)) == nullptr) {
      AddCandidate(s);
      ++poolSize;
    }
    for (int i = lc.length - 1; i >= 0 && ++s[i] > 'z'; --i) s[i] = 'a';
  }
}

// Notes the candidate at every position and length, and the lines each
// candidate occurs in.
void PhraseChooser::MatchCandidates() {
  // Filled on the workers, each the positions it looks up (the first
  // writes to new memory cost the most).
  match_ = std::make_unique_for_overwrite<uint16_t[]>(text_.size() * kLengths);
  std::fill_n(match_.get(), LineBegin(0) * kLengths, none_);
  std::fill(match_.get() + lineStart_.back() * kLengths, match_.get() + text_.size() * kLengths,
            none_);
  linesOf_.assign(cands_.size(), {});
  candidates_.assign(text_.size() + kLanes, 0);
  // The lengths of the candidates (as step mask bits) by their first two
  // bytes: most positions start no candidate of most lengths, and are not
  // looked up for those.
  auto pairOf = [](uint64_t bytes) { return size_t(bytes & 0xFFFF); };
  PairLengths lengthsByPair(cands_.size());
  for (const Candidate& c : cands_) lengthsByPair.Add(pairOf(PackKey(c.text)), c.text.size());
  // Looked up on the workers, by chunks of lines, each counting how often
  // it finds each candidate; the line of each position is noted on the
  // way, for linesOf_.
  const size_t ids = cands_.size(), chunkLines = 4 * kLineGrain;
  const size_t chunks = (LineCount() + chunkLines - 1) / chunkLines;
  auto linesIn = [&](size_t chunk) {
    return std::pair{chunk * chunkLines, std::min(LineCount(), (chunk + 1) * chunkLines)};
  };
  std::vector<uint32_t> found(chunks * ids, 0);  // by chunk, then candidate
  std::vector<uint32_t> lineAt(text_.size());
  ForEach(chunks, 1, [&](Tally&, size_t begin, size_t end) {
    for (size_t chunk = begin; chunk < end; ++chunk) {
      const auto [first, last] = linesIn(chunk);
      const size_t from = LineBegin(first), to = LineBegin(last);
      std::fill(match_.get() + from * kLengths, match_.get() + to * kLengths, none_);
      for (size_t line = first; line < last; ++line)
        std::fill(&lineAt[LineBegin(line)], &lineAt[LineBegin(line + 1)], uint32_t(line));
      uint32_t* count = &found[chunk * ids];
      for (size_t p = from; p < to; ++p) {
        if (run_[p] < kMinLength) continue;
        const unsigned lengths =
            lengthsByPair.Of(pairOf(BytesAt(p))) & ((1u << (run_[p] - kMinLength + 1)) - 1);
        for (unsigned left = lengths; left != 0; left &= left - 1) {
          const int length = std::countr_zero(left) + kMinLength;
          const int16_t* id = candIds_.Find(KeyAt(p, length));
          if (id == nullptr) continue;
          match_[p * kLengths + length - kMinLength] = static_cast<uint16_t>(*id);
          candidates_[p] |= static_cast<uint8_t>(1 << (length - kMinLength));
          ++count[*id];
        }
      }
    }
  });
  // The positions of each candidate, chunk after chunk, so in order: each
  // count becomes where the chunk's first position of the candidate goes.
  positionsStart_.assign(ids + 1, 0);
  uint32_t total = 0;
  for (size_t id = 0; id < ids; ++id) {
    positionsStart_[id] = total;
    for (size_t chunk = 0; chunk < chunks; ++chunk) {
      const uint32_t n = found[chunk * ids + id];
      found[chunk * ids + id] = total;
      total += n;
    }
  }
  positionsStart_[ids] = total;
  positions_ = std::make_unique_for_overwrite<uint32_t[]>(total);
  ForEach(chunks, 1, [&](Tally&, size_t begin, size_t end) {
    for (size_t chunk = begin; chunk < end; ++chunk) {
      const auto [first, last] = linesIn(chunk);
      uint32_t* next = &found[chunk * ids];
      for (size_t p = LineBegin(first); p < LineBegin(last); ++p)
        for (unsigned left = candidates_[p]; left != 0; left &= left - 1)
          positions_[next[MatchAt(p, std::countr_zero(left) + kMinLength)]++] = uint32_t(p);
    }
  });
  // The lines of each candidate, from its positions.
  ForEach(cands_.size(), 16, [&](Tally&, size_t begin, size_t end) {
    for (size_t id = begin; id < end; ++id) {
      std::vector<Occurrence>& lines = linesOf_[id];
      for (uint32_t k = positionsStart_[id]; k < positionsStart_[id + 1]; ++k) {
        const uint32_t p = positions_[k];
        if (!lines.empty() && lines.back().line == lineAt[p])
          lines.back().last = p;
        else
          lines.push_back({lineAt[p], p, p});
      }
    }
  });
  for (size_t id = 0; id < cands_.size(); ++id)
    if (member_[id]) FlipSteps(int(id));
}

// Adds a candidate to the step masks of the positions where it occurs, or
// takes it out.
void PhraseChooser::FlipSteps(int id) {
  const auto bit = static_cast<uint8_t>(1 << (kClasses[cands_[id].cls].length - kMinLength));
  const uint32_t* positions = positions_.get() + positionsStart_[id];
  auto flip = [&](Tally&, size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      steps_[positions[k]] ^= bit;
      flipped_[positions[k]] = changes_;
    }
  };
  ForEach(positionsStart_[id + 1] - positionsStart_[id], 8192, flip);
}

void PhraseChooser::SetMember(int id, bool in) {
  if (member_[id] == in) return;
  member_[id] = in, outside_[id] = !in;
  FlipSteps(id);
}

// Fills fwd_ and bwd_ of a line under the current set; gives the cost of
// its parse (kFar if it has none). A parse reads and writes the costs of its
// own line only (other lines may be parsed at the same time): a phrase
// never spans a line's end, so a step from before the line's start or to
// past its end costs kFar more whatever the cost it starts from, which is
// taken as 0.
int32_t PhraseChooser::ParseLine(size_t line) {
  const size_t begin = LineBegin(line), end = LineEnd(line);
  int32_t* fwd = fwd_.get();
  int32_t* bwd = bwd_.get();
  fwd[begin] = 0;
  // The costs and step masks of the six positions before j.
  int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0, c6 = 0;
  uint8_t m1 = steps_[begin], m2 = steps_[begin - 1], m3 = steps_[begin - 2],
          m4 = steps_[begin - 3], m5 = steps_[begin - 4], m6 = steps_[begin - 5];
  for (size_t j = begin + 1; j <= end; ++j) {
    const int32_t best =
        Cheapest(c1 + kStepCosts[m1][0], c2 + kStepCosts[m2][1], c3 + kStepCosts[m3][2],
                 c4 + kStepCosts[m4][3], c5 + kStepCosts[m5][4], c6 + kStepCosts[m6][5]);
    fwd[j] = best;
    c6 = c5, c5 = c4, c4 = c3, c3 = c2, c2 = c1, c1 = best;
    m6 = m5, m5 = m4, m4 = m3, m3 = m2, m2 = m1, m1 = steps_[j];
  }
  bwd[end] = 0;
  // The costs of the six positions after i.
  c1 = c2 = c3 = c4 = c5 = c6 = 0;
  for (size_t i = end; i-- > begin;) {
    const StepCosts& step = kStepCosts[steps_[i]];
    const int32_t best = Cheapest(c1 + step[0], c2 + step[1], c3 + step[2], c4 + step[3],
                                  c5 + step[4], c6 + step[5]);
    bwd[i] = best;
    c6 = c5, c5 = c4, c4 = c3, c3 = c2, c2 = c1, c1 = best;
  }
  return bwd[begin];
}

// Brings the parse of a line up to date when only phrases that start in
// [first, last], at the positions of the current change (flipped_), have
// changed since it was parsed. Only costs near a changed position can
// change: a cost that six costs in a row before it (after it, going back)
// left as they were, with no changed step in between, stays as it was too.
// As in ParseLine, costs outside the line are taken as 0.
void PhraseChooser::ParseChanges(size_t line, size_t first, size_t last) {
  const size_t begin = LineBegin(line), end = LineEnd(line);
  auto fwd = [&](size_t p) { return p >= begin ? fwd_[p] : 0; };
  auto bwd = [&](size_t p) { return p <= end ? bwd_[p] : 0; };
  // Backwards, from last: a cost depends on the six after it and its own steps.
  {
    int32_t c1 = bwd(last + 1), c2 = bwd(last + 2), c3 = bwd(last + 3), c4 = bwd(last + 4),
            c5 = bwd(last + 5), c6 = bwd(last + 6);
    int same = kMaxLength;  // of the costs after i, how many in a row are as they were
    for (size_t i = last + 1; i-- > begin;) {
      if (same >= kMaxLength && flipped_[i] != changes_) {
        if (i < first) break;
        while (flipped_[i] != changes_) --i;
        c1 = bwd(i + 1), c2 = bwd(i + 2), c3 = bwd(i + 3), c4 = bwd(i + 4), c5 = bwd(i + 5),
        c6 = bwd(i + 6);
      }
      const StepCosts& step = kStepCosts[steps_[i]];
      const int32_t best = Cheapest(c1 + step[0], c2 + step[1], c3 + step[2], c4 + step[3],
                                    c5 + step[4], c6 + step[5]);
      same = best == bwd_[i] ? same + 1 : 0;
      bwd_[i] = best;
      c6 = c5, c5 = c4, c4 = c3, c3 = c2, c2 = c1, c1 = best;
    }
  }
  // Forwards, from first: a cost depends on the six before it and their steps.
  int32_t c1 = fwd(first), c2 = fwd(first - 1), c3 = fwd(first - 2), c4 = fwd(first - 3),
          c5 = fwd(first - 4), c6 = fwd(first - 5);
  uint8_t m1 = steps_[first], m2 = steps_[first - 1], m3 = steps_[first - 2],
          m4 = steps_[first - 3], m5 = steps_[first - 4], m6 = steps_[first - 5];
  int same = kMaxLength;      // of the costs before j, how many in a row are as they were
  size_t lastChanged = first;  // the last changed position before j
  for (size_t j = first + 1; j <= end; ++j) {
    if (same >= kMaxLength && lastChanged + kMaxLength < j) {
      size_t p = j;
      while (p <= last && flipped_[p] != changes_) ++p;
      if (p > last) break;
      j = p + 1, lastChanged = p;
      c1 = fwd(p), c2 = fwd(p - 1), c3 = fwd(p - 2), c4 = fwd(p - 3), c5 = fwd(p - 4),
      c6 = fwd(p - 5);
      m1 = steps_[p], m2 = steps_[p - 1], m3 = steps_[p - 2], m4 = steps_[p - 3],
      m5 = steps_[p - 4], m6 = steps_[p - 5];
      if (j > end) break;
    }
    const int32_t best =
        Cheapest(c1 + kStepCosts[m1][0], c2 + kStepCosts[m2][1], c3 + kStepCosts[m3][2],
                 c4 + kStepCosts[m4][3], c5 + kStepCosts[m5][4], c6 + kStepCosts[m6][5]);
    same = best == fwd_[j] ? same + 1 : 0;
    fwd_[j] = best;
    if (flipped_[j] == changes_) lastChanged = j;
    c6 = c5, c5 = c4, c4 = c3, c3 = c2, c2 = c1, c1 = best;
    m6 = m5, m5 = m4, m4 = m3, m3 = m2, m2 = m1, m1 = steps_[j];
  }
}

// The cost of a line's parse under a swap whose strings start in the line
// only in [first, last]; its parse stays untouched. From the end
// back to `last` the costs are those of the parse, and so are they again
// below six positions that cost what they did, down to the next position
// that changed. Any coding has a boundary among the six positions up to
// `first`, and the costs up to there are those of the parse too.
int32_t PhraseChooser::LineCostChanged(size_t line, size_t first, size_t last,
                                       const SwapChange& change) const {
  const size_t begin = LineBegin(line);
  const size_t low = first > begin + kMaxLength - 1 ? first - (kMaxLength - 1) : begin;
  std::array<int32_t, kMaxLength> atLow{};  // the costs from low to first
  int32_t c1 = bwd_[last + 1], c2 = bwd_[last + 2], c3 = bwd_[last + 3], c4 = bwd_[last + 4],
          c5 = bwd_[last + 5], c6 = bwd_[last + 6];
  int same = kMaxLength;  // of the costs after i, how many in a row are those of the parse
  for (size_t i = last + 1; i-- > low;) {
    if (same >= kMaxLength && !change.At(i)) {
      if (i <= first) {
        for (size_t k = low; k <= i; ++k) atLow[k - low] = bwd_[k];
        break;
      }
      while (!change.At(i)) --i;  // first changed, so this stops there at the latest
      c1 = bwd_[i + 1], c2 = bwd_[i + 2], c3 = bwd_[i + 3], c4 = bwd_[i + 4], c5 = bwd_[i + 5],
      c6 = bwd_[i + 6];
    }
    const StepCosts& step = kStepCosts[change.Steps(i)];
    const int32_t best = Cheapest(c1 + step[0], c2 + step[1], c3 + step[2], c4 + step[3],
                                  c5 + step[4], c6 + step[5]);
    if (i <= first) atLow[i - low] = best;
    same = best == bwd_[i] ? same + 1 : 0;
    c6 = c5, c5 = c4, c4 = c3, c3 = c2, c2 = c1, c1 = best;
  }
  int32_t total = kFar;
  for (size_t k = low; k <= first; ++k) total = std::min(total, fwd_[k] + atLow[k - low]);
  return total;
}

// The cheapest coding of text[start, start + length) alone without phrase id.
int32_t PhraseChooser::LocalCostWithout(size_t start, int length, int id) const {
  if (length == kMinLength)
    return std::min(kStepCosts[steps_[start]][0] + kStepCosts[steps_[start + 1]][0], kFar);
  std::array<int32_t, kMaxLength + 1> cost{};
  for (int k = length - 1; k >= 0; --k) {
    cost[k] = std::min(cost[k + 1] + kStepCosts[steps_[start + k]][0], kFar);
    for (int l = kMinLength; k + l <= length; ++l) {
      uint16_t other = MatchAt(start + k, l);
      if (other != id && member_[other]) cost[k] = std::min(cost[k], 1 + cost[k + l]);
    }
  }
  return cost[0];
}

// Adds what a parsed line contributes to the estimates, and notes it for
// RemoveEstimates.
void PhraseChooser::AddEstimates(size_t line, Tally& tally) {
  const int64_t weight = Weight(line);
  std::vector<Contribution>& noted = contributions_[line];
  noted.clear();
  const size_t begin = LineBegin(line), end = LineEnd(line);
  const int32_t total = LineCost(line);
  const uint32_t stamp = ++tally.stamp;
  std::vector<uint32_t>& lastStamp = tally.lastStamp;
  std::vector<uint32_t>& lastEnd = tally.lastEnd;
  // A candidate used once at i would make the line fwd[i] + 1 + bwd[i + l];
  // its non-overlapping occurrences are taken as adding up.
  auto gain = [&](size_t i, int l) {
    const int32_t saved = total - (fwd_[i] + 1 + bwd_[i + l]);
    const uint16_t id = MatchAt(i, l);
    if (lastStamp[id] != stamp || i >= lastEnd[id]) {
      tally.gain[id] += weight * saved;
      noted.push_back({id, false, saved});
      lastStamp[id] = stamp;
      lastEnd[id] = static_cast<uint32_t>(i + l);
    }
  };
  // Few candidates would save anything, so four positions at a time are
  // tested first: the lengths that would save bytes there (one step mask
  // byte a position), less those with no candidate outside the set. Only
  // the costs of the line itself are read (others may be changing), so its
  // last positions are tested one by one.
  const Lanes limit = Lanes{} + total;
  size_t k = begin;
  for (; k + kLanes + kMaxLength - 1 <= end; k += kLanes) {
    const Lanes through = LoadLanes(&fwd_[k]) + 1;
    const Lanes saves = ((through + LoadLanes(&bwd_[k + 2]) < limit) & 1) |
                        ((through + LoadLanes(&bwd_[k + 3]) < limit) & 2) |
                        ((through + LoadLanes(&bwd_[k + 4]) < limit) & 4) |
                        ((through + LoadLanes(&bwd_[k + 5]) < limit) & 8) |
                        ((through + LoadLanes(&bwd_[k + 6]) < limit) & 16);
    uint32_t open = FourBytes(&candidates_[k]) & ~FourBytes(&steps_[k]) &
                    uint32_t(saves[0] | saves[1] << 8 | saves[2] << 16 | saves[3] << 24);
    // Bit 8 j + l - 2: the candidate of length l at k + j, in position order.
    for (; open != 0; open &= open - 1) {
      const int bit = std::countr_zero(open);
      gain(k + size_t(bit / 8), bit % 8 + kMinLength);
    }
  }
  // A candidate never reaches past the line's end.
  for (size_t i = k; i < end; ++i)
    for (unsigned open = candidates_[i] & ~steps_[i]; open != 0; open &= open - 1) {
      const int l = std::countr_zero(open) + kMinLength;
      if (fwd_[i] + 1 + bwd_[i + l] < total) gain(i, l);
    }
  // Along the optimal parse, removing a phrase costs at most what coding
  // its stretch without it costs more, and never more than going literal.
  // A line stored as a literal line uses no phrase.
  if (bwd_[begin] > literal_[line]) return;
  const int32_t mostLost = literal_[line] - total;
  for (size_t i = begin; i < end;) {
    int taken = 1;
    // The lengths of the phrases of the set that start at i, longest first.
    for (unsigned in = steps_[i] & ~kAloneBit; in != 0; in &= ~(1u << std::bit_width(in) >> 1)) {
      const int l = std::bit_width(in) - 1 + kMinLength;
      const uint16_t id = MatchAt(i, l);
      if (bwd_[i] == bwd_[i + l] + 1) {
        const int32_t lost = std::min(LocalCostWithout(i, l, id) - 1, mostLost);
        tally.uses[id] += weight;
        tally.loss[id] += weight * lost;
        noted.push_back({id, true, lost});
        taken = l;
        break;
      }
    }
    i += size_t(taken);
  }
}

// Takes back what AddEstimates added for a line.
void PhraseChooser::RemoveEstimates(size_t line, Tally& tally) {
  const int64_t weight = Weight(line);
  for (const Contribution& c : contributions_[line]) {
    if (c.use)
      tally.uses[c.id] -= weight, tally.loss[c.id] -= weight * c.value;
    else
      tally.gain[c.id] -= weight * c.value;
  }
  contributions_[line].clear();
}

// Parses every line under the starting set and adds up its estimates.
void PhraseChooser::ParseAll() {
  ForEach(LineCount(), kLineGrain, [&](Tally& tally, size_t begin, size_t end) {
    for (size_t line = begin; line < end; ++line) {
      ParseLine(line);
      AddEstimates(line, tally);
    }
  });
  MergeTallies();
}

// The phrases of a class that could be removed, least valued first, and
// the candidates that could be added, most valued first; at most `count` each.
void PhraseChooser::Ranked(int cls, size_t count, std::vector<int>& in,
                           std::vector<int>& out) const {
  in.clear();
  out.clear();
  for (int id = classFirst_[cls]; id < classFirst_[cls + 1]; ++id) {
    if (member_[id] && !cands_[id].fixed) in.push_back(id);
    if (outside_[id] && gain_[id] > 0) out.push_back(id);
  }
  auto byLoss = [&](int a, int b) { return loss_[a] != loss_[b] ? loss_[a] < loss_[b] : a < b; };
  auto byGain = [&](int a, int b) { return gain_[a] != gain_[b] ? gain_[a] > gain_[b] : a < b; };
  size_t nIn = std::min(in.size(), count), nOut = std::min(out.size(), count);
  std::partial_sort(in.begin(), in.begin() + nIn, in.end(), byLoss);
  std::partial_sort(out.begin(), out.begin() + nOut, out.end(), byGain);
  in.resize(nIn);
  out.resize(nOut);
}

// The coarse search: many swaps at once (the k-th best candidate of a class
// for its k-th weakest phrase), kept if the whole text gets smaller; fewer
// at a time when it does not. Only the lines holding the swapped strings
// can change, so only those are parsed again.
void PhraseChooser::SwapInBatches() {
  ParseAll();
  std::vector<int> in, out, removed, added;
  for (size_t limit = 8; limit > 0;) {
    removed.clear(), added.clear();
    for (int cls = 0; cls < kLengths; ++cls) {
      Ranked(cls, limit, in, out);
      for (size_t k = 0; k < in.size() && k < out.size(); ++k)
        if (gain_[out[k]] > loss_[in[k]]) removed.push_back(in[k]), added.push_back(out[k]);
    }
    if (removed.empty()) break;
    if (CommitIfSmaller(removed, added)) continue;
    limit /= 2;
  }
}

// Whether a use of the phrase at one of its occurrences in a line (from
// r.first to r.last) lies on a cheapest coding of the line, as last parsed.
bool PhraseChooser::OnCheapestCoding(const Occurrence& r, int id, int length) const {
  const int32_t cost = bwd_[LineBegin(r.line)];
  for (size_t i = r.first; i <= r.last; ++i)
    if (MatchAt(i, length) == id && fwd_[i] + 1 + bwd_[i + size_t(length)] == cost) return true;
  return false;
}

// Whether the swap makes the total cost smaller; the set stays as it is.
// Only lines holding one of the two can change. First what adding the
// candidate alone would save, on every line with it: a line where it
// occurs once needs no new parse (it costs the smaller of its cost now and
// that of the best coding through that occurrence). Taking the phrase out
// as well can only cost more, so each line with the phrase then adds
// something not below zero: a line without the candidate what losing the
// phrase costs, a line with both what the swap costs beyond adding the
// candidate alone. Once the balance is no longer below zero the swap fails:
// most do, and early. What a string alone changes a line by is costed once
// for all the swaps with it (alone_). Once unwanted() is true the answer is
// not needed any more.
template <class Unwanted>
PhraseChooser::Costed PhraseChooser::SwapSaves(int removed, int added, Tally& tally,
                                               Unwanted unwanted) const {
  const int length = kClasses[cands_[added].cls].length;
  auto swapping = [&](int out, int in) {
    return SwapChange{match_.get() + (length - kMinLength), static_cast<uint16_t>(out),
                      static_cast<uint16_t>(in), static_cast<uint8_t>(1 << (length - kMinLength)),
                      steps_.data()};
  };
  const SwapChange swap = swapping(removed, added), adding = swapping(added, added),
                   removing = swapping(removed, removed);
  // What a change does to a line, in the span where its strings occur.
  auto changed = [&](const Occurrence& o, const SwapChange& change) {
    return Weight(o.line) *
           (std::min(LineCostChanged(o.line, o.first, o.last, change), literal_[o.line]) -
            LineCost(o.line));
  };
  const std::vector<Occurrence>& removedLines = linesOf_[removed];
  const std::vector<Occurrence>& addedLines = linesOf_[added];
  // The kept cost of the k-th line of a string alone, costed now if unknown.
  auto alone = [&](int id, size_t k, auto&& cost) {
    std::atomic<int64_t>& kept = alone_[id].delta[k];
    int64_t d = kept.load(std::memory_order_relaxed);
    if (d == kUnknown) d = cost(), kept.store(d, std::memory_order_relaxed);
    return d;
  };
  auto addedAlone = [&](size_t k) {
    return alone(added, k, [&] {
      const Occurrence& o = addedLines[k];
      if (o.first != o.last) return changed(o, adding);
      const int32_t through = fwd_[o.first] + 1 + bwd_[o.first + length];
      return Weight(o.line) * std::min(0, through - LineCost(o.line));
    });
  };
  // Where it lies on no cheapest coding, the line can do as well without it.
  auto removedAlone = [&](size_t k) {
    return alone(removed, k, [&] {
      const Occurrence& r = removedLines[k];
      return OnCheapestCoding(r, removed, length) ? changed(r, removing) : 0;
    });
  };
  int64_t delta = 0;
  for (size_t a = 0; a < addedLines.size(); ++a) {
    if ((a + 1) % 64 == 0 && unwanted()) return Costed::kUnwanted;
    delta += addedAlone(a);
  }
  // The lines with the phrase, those already costed first.
  std::vector<uint32_t>& unknown = tally.onlyRemoved;
  std::vector<std::pair<uint32_t, uint32_t>>& both = tally.both;  // k, a
  unknown.clear(), both.clear();
  for (size_t k = 0, a = 0; k < removedLines.size(); ++k) {
    const Occurrence& r = removedLines[k];
    while (a < addedLines.size() && addedLines[a].line < r.line) ++a;
    if (a < addedLines.size() && addedLines[a].line == r.line)
      both.push_back({uint32_t(k), uint32_t(a)});
    else if (const int64_t d = alone_[removed].delta[k].load(std::memory_order_relaxed);
             d != kUnknown)
      delta += d;
    else
      unknown.push_back(static_cast<uint32_t>(k));
  }
  size_t looked = 0;
  for (uint32_t k : unknown) {
    if (delta >= 0) return Costed::kFails;
    if (++looked % 64 == 0 && unwanted()) return Costed::kUnwanted;
    delta += removedAlone(k);
  }
  for (const auto& [k, a] : both) {
    if (delta >= 0) return Costed::kFails;
    if (++looked % 64 == 0 && unwanted()) return Costed::kUnwanted;
    const Occurrence &r = removedLines[k], &o = addedLines[a];
    delta += changed({r.line, std::min(r.first, o.first), std::max(r.last, o.last)}, swap) -
             addedAlone(a);
  }
  return delta < 0 ? Costed::kSaves : Costed::kFails;
}

// Makes the kept costs of a string's lines those of the lines as they are
// now: any line changed since they were costed is costed anew when asked.
void PhraseChooser::KeepAloneCosts(int id) {
  AloneCosts& kept = alone_[id];
  const std::vector<Occurrence>& lines = linesOf_[id];
  if (kept.delta == nullptr) {
    kept.delta = std::make_unique<std::atomic<int64_t>[]>(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) kept.delta[k].store(kUnknown);
  } else if (kept.commits != commits_) {
    for (size_t k = 0; k < lines.size(); ++k)
      if (lineCommit_[lines[k].line] > kept.commits) kept.delta[k].store(kUnknown);
  }
  kept.commits = commits_;
}

// The fine search: tries the most promising single swaps of every class,
// best estimate first, and commits the first that really saves bytes.
// False when none does.
bool PhraseChooser::TrySwaps() {
  constexpr size_t kTried = 8;  // candidates and phrases looked at in each class
  struct Swap {
    int64_t estimate;
    int removed, added;
  };
  std::vector<Swap> swaps;
  std::vector<int> in, out;
  for (int cls = 0; cls < kLengths; ++cls) {
    Ranked(cls, kTried, in, out);
    for (int added : out)
      for (int removed : in) swaps.push_back({gain_[added] - loss_[removed], removed, added});
  }
  std::sort(swaps.begin(), swaps.end(), [](const Swap& a, const Swap& b) {
    if (a.estimate != b.estimate) return a.estimate > b.estimate;
    return a.added != b.added ? a.added < b.added : a.removed < b.removed;
  });
  std::vector<int> strings;  // of the swaps, each once
  for (const Swap& swap : swaps) strings.push_back(swap.removed), strings.push_back(swap.added);
  std::sort(strings.begin(), strings.end());
  strings.erase(std::unique(strings.begin(), strings.end()), strings.end());
  ForEach(strings.size(), 1, [&](Tally&, size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) KeepAloneCosts(strings[k]);
  });
  // The swaps are costed on the workers at once, each whole on one; the
  // first in order that saves is made, so none after it need be costed.
  std::atomic<size_t> first = swaps.size();
  ForEach(swaps.size(), 1, [&](Tally& tally, size_t begin, size_t end) {
    for (size_t k = begin; k < end && k < first.load(std::memory_order_relaxed); ++k) {
      auto unwanted = [&] { return first.load(std::memory_order_relaxed) < k; };
      if (SwapSaves(swaps[k].removed, swaps[k].added, tally, unwanted) != Costed::kSaves) continue;
      for (size_t seen = first.load(); k < seen && !first.compare_exchange_weak(seen, k);) {
      }
    }
  });
  if (first.load() == swaps.size()) return false;
  Commit({swaps[first].removed}, {swaps[first].added});
  return true;
}

// The lines holding any of the candidates, in line order, each with the
// first and last positions where one of them starts.
std::vector<PhraseChooser::Occurrence> PhraseChooser::LinesOf(const std::vector<int>& ids) {
  std::vector<uint32_t> found;
  const uint32_t stamp = ++linesStamp_;
  for (int id : ids) {
    for (const Occurrence& o : linesOf_[id]) {
      Occurrence& span = lineSpan_[o.line];
      if (lineStamp_[o.line] != stamp) {
        lineStamp_[o.line] = stamp, span = o;
        found.push_back(o.line);
      } else {
        span.first = std::min(span.first, o.first), span.last = std::max(span.last, o.last);
      }
    }
  }
  std::vector<Occurrence> lines;
  lines.reserve(found.size());
  if (found.size() * 16 < LineCount()) {
    std::sort(found.begin(), found.end());
    for (uint32_t line : found) lines.push_back(lineSpan_[line]);
  } else {  // many of the lines: found in order at once
    for (size_t line = 0; line < LineCount(); ++line)
      if (lineStamp_[line] == stamp) lines.push_back(lineSpan_[line]);
  }
  return lines;
}

// Makes the change (`added` into the set, `removed` out of it) for the
// lines they occur in: notes it (lineCommit_) and sets the members.
std::vector<PhraseChooser::Occurrence> PhraseChooser::MakeChange(const std::vector<int>& removed,
                                                                 const std::vector<int>& added) {
  std::vector<int> ids = removed;
  ids.insert(ids.end(), added.begin(), added.end());
  std::vector<Occurrence> lines = LinesOf(ids);
  ++changes_, ++commits_;
  for (const Occurrence& o : lines) lineCommit_[o.line] = commits_;
  for (int id : removed) SetMember(id, false);
  for (int id : added) SetMember(id, true);
  return lines;
}

// Makes the change and brings the parses and estimates of the lines it
// touches up to date.
void PhraseChooser::Commit(const std::vector<int>& removed, const std::vector<int>& added) {
  const std::vector<Occurrence> lines = MakeChange(removed, added);
  ForEach(lines.size(), kLineGrain, [&](Tally& tally, size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      RemoveEstimates(lines[k].line, tally);
      ParseChanges(lines[k].line, lines[k].first, lines[k].last);
      AddEstimates(lines[k].line, tally);
    }
  });
  MergeTallies();
}

// Makes the change if it makes the whole text smaller, and says whether it
// did. The lines it touches are parsed anew, their costs kept first: when
// the total does not shrink, they and the set come back as they were.
bool PhraseChooser::CommitIfSmaller(const std::vector<int>& removed,
                                    const std::vector<int>& added) {
  const std::vector<Occurrence> lines = MakeChange(removed, added);
  std::vector<size_t> kept(lines.size() + 1);  // where each line's costs are kept
  for (size_t k = 0; k < lines.size(); ++k)
    kept[k + 1] = kept[k] + LineEnd(lines[k].line) + 1 - LineBegin(lines[k].line);
  keptCosts_.resize(2 * kept.back());
  auto keep = [&](size_t k, bool back) {
    const size_t begin = LineBegin(lines[k].line), n = kept[k + 1] - kept[k];
    int32_t* copy = keptCosts_.data() + 2 * kept[k];
    for (int32_t* costs : {fwd_.get() + begin, bwd_.get() + begin}) {
      if (back)
        std::copy_n(copy, n, costs);
      else
        std::copy_n(costs, n, copy);
      copy += n;
    }
  };
  ForEach(lines.size(), kLineGrain, [&](Tally& tally, size_t begin, size_t end) {
    int64_t delta = 0;
    for (size_t k = begin; k < end; ++k) {
      const Occurrence& o = lines[k];
      keep(k, false);
      const int32_t before = LineCost(o.line);
      ParseChanges(o.line, o.first, o.last);
      delta += Weight(o.line) * (LineCost(o.line) - before);
    }
    tally.delta += delta;
  });
  if (SumOfDeltas() < 0) {
    ForEach(lines.size(), kLineGrain, [&](Tally& tally, size_t begin, size_t end) {
      for (size_t k = begin; k < end; ++k) {
        RemoveEstimates(lines[k].line, tally);
        AddEstimates(lines[k].line, tally);
      }
    });
    MergeTallies();
    return true;
  }
  ForEach(lines.size(), kLineGrain, [&](Tally&, size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) keep(k, true);
  });
  for (int id : added) SetMember(id, false);
  for (int id : removed) SetMember(id, true);
  return false;
}

// The candidates outside the set that would let a literal line be coded,
// in id order, with the bytes the line would then take; empty when no
// candidates can. Of the ways to cover it the cheapest is taken, each byte
// stored costing 1 and each use of a candidate outside the set also its
// share (`price`) of what taking it in would displace.
std::vector<int> PhraseChooser::CoverOf(size_t line, const std::vector<double>& price,
                                        int32_t& bytes) const {
  const size_t begin = LineBegin(line), end = LineEnd(line);
  constexpr double kImpossible = 1e300;
  std::vector<double> best(end - begin + 1, kImpossible);
  std::vector<uint8_t> step(end - begin + 1, 1);
  best[end - begin] = 0;
  for (size_t i = end; i-- > begin;) {
    const size_t k = i - begin;
    if (!IsPhraseCode(text_[i])) best[k] = best[k + 1] + 1;
    for (int l = kMinLength; l <= run_[i]; ++l) {
      const uint16_t id = MatchAt(i, l);
      if (id == none_) continue;
      const double through = best[k + size_t(l)] + 1 + (member_[id] ? 0 : price[id]);
      if (through < best[k]) best[k] = through, step[k] = static_cast<uint8_t>(l);
    }
  }
  std::vector<int> added;
  bytes = 0;
  if (best[0] >= kImpossible) return added;
  for (size_t i = begin; i < end; i += step[i - begin], ++bytes) {
    const uint16_t id = step[i - begin] > 1 ? MatchAt(i, step[i - begin]) : none_;
    if (id != none_ && outside_[id]) added.push_back(id);
  }
  std::sort(added.begin(), added.end());
  added.erase(std::unique(added.begin(), added.end()), added.end());
  return added;
}

// Lines with graphics stay literal lines while any of their bytes 127..254
// lies outside every phrase, and one candidate alone seldom changes that,
// so single swaps never see what covering them would save. Here the
// candidates that would cover a literal line come in together, in place of
// the weakest phrases of their classes, if that saves bytes. Tries the most
// promising such groups; true when one was taken.
bool PhraseChooser::CoverLiteralLines() {
  constexpr size_t kTried = 24;
  std::vector<size_t> literal;
  for (size_t line = 0; line < LineCount(); ++line)
    if (bwd_[LineBegin(line)] >= kFar) literal.push_back(line);
  if (literal.empty()) return false;
  // The price of using a candidate: what taking it in would displace (the
  // weakest phrase of its class) shared among its occurrences in literal lines.
  std::vector<double> price(cands_.size() + 1, 0);
  for (size_t line : literal)
    for (size_t i = LineBegin(line); i < LineEnd(line); ++i)
      for (int l = kMinLength; l <= run_[i]; ++l) price[MatchAt(i, l)] += double(weight_[line]);
  std::array<double, kLengths> displaced{};
  std::vector<int> in, out;
  for (int cls = 0; cls < kLengths; ++cls) {
    Ranked(cls, 1, in, out);
    displaced[cls] = in.empty() ? 1e9 : double(loss_[in[0]]);
  }
  for (int id = 0; id < int(cands_.size()); ++id)
    if (price[id] > 0) price[id] = displaced[cands_[id].cls] / price[id];
  // The groups, with what coding their own lines would save.
  std::map<std::vector<int>, int64_t> groups;
  std::vector<std::pair<std::vector<int>, int64_t>> covers;  // each line's group and saving
  for (size_t line : literal) {
    int32_t bytes = 0;
    std::vector<int> added = CoverOf(line, price, bytes);
    if (added.empty()) continue;
    const int64_t saving = Weight(line) * (literal_[line] - bytes);
    groups[added] += saving;
    covers.push_back({std::move(added), saving});
  }
  std::vector<std::pair<int64_t, std::vector<int>>> ranked;
  for (auto& [added, saving] : groups) ranked.push_back({saving, added});
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  if (ranked.size() > kTried) ranked.resize(kTried);
  // Only lines whose groups lie within the tried ones can count.
  std::vector<uint8_t> tried(cands_.size(), 0);
  for (const auto& [saving, added] : ranked)
    for (int id : added) tried[id] = 1;
  std::erase_if(covers, [&](const auto& cover) {
    return !std::all_of(cover.first.begin(), cover.first.end(), [&](int id) { return tried[id]; });
  });

  // Each class's phrases, weakest first (the estimates stay as they are
  // until a group is taken).
  std::array<std::vector<int>, kLengths> weakest;
  for (int cls = 0; cls < kLengths; ++cls) Ranked(cls, cands_.size(), weakest[cls], out);
  // What taking a group in would save by estimate: the lines it covers
  // (those whose groups it contains) less the worth of the phrases it
  // displaces, which it puts into `removed`.
  auto worth = [&](const std::vector<int>& added, std::vector<int>& removed) {
    int64_t value = 0;
    for (const auto& [other, saving] : covers)
      if (std::includes(added.begin(), added.end(), other.begin(), other.end())) value += saving;
    removed.clear();
    for (int cls = 0; cls < kLengths; ++cls) {
      const auto wanted = static_cast<size_t>(
          std::count_if(added.begin(), added.end(), [&](int id) { return cands_[id].cls == cls; }));
      if (wanted == 0) continue;
      if (weakest[cls].size() < wanted) return int64_t(-1);
      for (size_t k = 0; k < wanted; ++k)
        removed.push_back(weakest[cls][k]), value -= loss_[weakest[cls][k]];
    }
    return value;
  };
  // Each group in turn, grown by the others that add to its worth.
  std::vector<int> removed, grown, grownRemoved;
  for (const auto& [saving, start] : ranked) {
    std::vector<int> added = start;
    int64_t value = worth(added, removed);
    for (const auto& [otherSaving, other] : ranked) {
      grown.clear();
      std::set_union(added.begin(), added.end(), other.begin(), other.end(),
                     std::back_inserter(grown));
      if (grown.size() == added.size()) continue;
      const int64_t grownValue = worth(grown, grownRemoved);
      if (grownValue > value) added.swap(grown), removed.swap(grownRemoved), value = grownValue;
    }
    if (value > 0 && CommitIfSmaller(removed, added)) return true;
  }
  return false;
}

void PhraseChooser::Search() {
  SwapInBatches();
  do {
    while (TrySwaps()) continue;  // each swap shrinks the total, so this ends
  } while (CoverLiteralLines());
}

PhraseSet PhraseChooser::Choose() {
  // The costs, with room (0) before the first line and after the last for
  // reads a few positions beyond; the lines' own are first written by
  // ParseAll, on the workers.
  const size_t costs = text_.size() + kMaxLength + kLanes;
  fwd_ = std::make_unique_for_overwrite<int32_t[]>(costs);
  bwd_ = std::make_unique_for_overwrite<int32_t[]>(costs);
  for (int32_t* c : {fwd_.get(), bwd_.get()}) {
    std::fill(c, c + LineBegin(0), 0);
    std::fill(c + lineStart_.back(), c + costs, 0);
  }
  gain_.assign(cands_.size() + 1, 0);
  loss_.assign(cands_.size() + 1, 0);
  uses_.assign(cands_.size() + 1, 0);
  contributions_.assign(LineCount(), {});
  for (Tally& t : tallies_) {
    t.gain.assign(cands_.size() + 1, 0);
    t.loss.assign(cands_.size() + 1, 0);
    t.uses.assign(cands_.size() + 1, 0);
    t.lastEnd.assign(cands_.size() + 1, 0);
    t.lastStamp.assign(cands_.size() + 1, 0);
  }
  lineSpan_.assign(LineCount(), {});
  lineStamp_.assign(LineCount(), 0);
  lineCommit_.assign(LineCount(), 0);
  alone_.resize(cands_.size());
  Search();
  // Each class in code order: the fixed phrase, then the most used first.
  PhraseSet set;
  for (int cls = 0; cls < kLengths; ++cls) {
    std::vector<int> ids;
    for (int id = classFirst_[cls]; id < classFirst_[cls + 1]; ++id)
      if (member_[id]) ids.push_back(id);
    std::sort(ids.begin(), ids.end(), [&](int a, int b) {
      if (cands_[a].fixed != cands_[b].fixed) return cands_[a].fixed;
      if (uses_[a] != uses_[b]) return uses_[a] > uses_[b];
      return cands_[a].text < cands_[b].text;
    });
    for (size_t k = 0; k < ids.size(); ++k)
      set.phrases[kClasses[cls].firstCode - kFirstPhraseCode + k] = cands_[ids[k]].text;
  }
  return set;
}

}  // namespace

int PhraseLength(int code) {
  for (const LengthClass& lc : kClasses)
    if (code >= lc.firstCode && code < lc.firstCode + lc.size) return lc.length;
  return 0;
}

PhraseSet ChoosePhrases(const std::vector<std::string>& lines, uint8_t hiddenChar, int threads) {
  return PhraseChooser(lines, hiddenChar, threads).Choose();
}

// The codes by key; phrases of other lengths are left out (they could
// never save a byte), and of equal phrases the first counts.
PhraseCoder::PhraseCoder(const PhraseSet& set)
    : set_(set), codes_(set.phrases.size()), lengths_(set.phrases.size()) {
  for (size_t i = 0; i < set.phrases.size(); ++i) {
    const std::string& p = set.phrases[i];
    if (p.size() >= size_t(kMinLength) && p.size() <= size_t(kMaxLength)) {
      codes_.At(PackKey(p), static_cast<uint8_t>(kFirstPhraseCode + i));
      lengths_.Add(PairKey(reinterpret_cast<const uint8_t*>(p.data())), p.size());
    }
  }
}

std::optional<std::string> EncodeLine(std::string_view text, const PhraseSet& set,
                                      size_t rawPrefix) {
  return PhraseCoder(set).Encode(text, rawPrefix);
}

std::optional<std::string> PhraseCoder::Encode(std::string_view text, size_t rawPrefix) const {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  const size_t start = std::min(rawPrefix, n);
  if (std::any_of(s, s + start, IsPhraseCode)) return std::nullopt;
  // cost[i]: fewest bytes for text[i, n), kFar if a byte 127..254 there
  // cannot be put inside a phrase; code[i]: the phrase code that starts the
  // best coding there, or 0 for the character itself. A line of ordinary
  // length keeps them on the stack.
  constexpr size_t kShort = 256;
  std::array<int32_t, kShort + 1> shortCost;
  std::array<uint8_t, kShort + 1> shortCode;
  std::vector<int32_t> longCost;
  std::vector<uint8_t> longCode;
  if (n > kShort) longCost.resize(n + 1), longCode.resize(n + 1);
  int32_t* cost = n > kShort ? longCost.data() : shortCost.data();
  uint8_t* code = n > kShort ? longCode.data() : shortCode.data();
  cost[n] = 0;
  for (size_t i = n; i-- > start;) {
    cost[i] = IsPhraseCode(s[i]) ? kFar : std::min(cost[i + 1] + 1, kFar);
    code[i] = 0;
    if (i + kMinLength > n) continue;
    // The lengths of the phrases that start with these two bytes, longest first.
    for (unsigned left = lengths_.Of(PairKey(s + i)); left != 0;
         left &= ~(1u << (std::bit_width(left) - 1))) {
      const int l = std::bit_width(left) - 1 + kMinLength;
      if (i + size_t(l) > n) continue;
      const uint8_t* c = codes_.Find(PackKey(s + i, l));
      if (c != nullptr && cost[i + l] + 1 < cost[i]) {
        cost[i] = cost[i + l] + 1;
        code[i] = *c;
      }
    }
  }
  if (cost[start] >= kFar) return std::nullopt;
  std::string out;
  out.reserve(n);
  out.append(text.substr(0, start));
  for (size_t i = start; i < n;) {
    if (code[i] != 0) {
      out.push_back(static_cast<char>(code[i]));
      i += set_.phrases[code[i] - kFirstPhraseCode].size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::string DecodeLine(std::string_view stored, const PhraseSet& set) {
  std::string out;
  out.reserve(stored.size() * 2);
  for (char ch : stored) {
    auto c = static_cast<uint8_t>(ch);
    if (IsPhraseCode(c))
      out += set.phrases[c - kFirstPhraseCode];
    else
      out.push_back(ch);
  }
  return out;
}

}  // namespace tome
