// Keys of short byte strings and an open-addressing table over them, for
// the phrase coder.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tome {

// The bytes of a substring of 2..6 characters with its length, packed into
// one word: the key of a phrase or candidate.
inline uint64_t PackKey(const uint8_t* s, int length) {
  uint64_t key = uint64_t(length) << 56;
  for (int k = 0; k < length; ++k) key |= uint64_t(s[k]) << (8 * k);
  return key;
}
inline uint64_t PackKey(std::string_view s) {
  return PackKey(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
}

// Open-addressing hash table from keys (never 0) to a value; grows as it fills.
template <typename Value>
class KeyTable {
 public:
  explicit KeyTable(size_t expected = 64) { Resize(std::max<size_t>(16, 2 * expected)); }

  // The value of a key, added with `initial` if missing.
  Value& At(uint64_t key, Value initial) {
    if (2 * (used_ + 1) > keys_.size()) Resize(2 * keys_.size());
    size_t s = Slot(key);
    while (keys_[s] != 0 && keys_[s] != key) s = (s + 1) & mask_;
    if (keys_[s] == 0) {
      keys_[s] = key;
      values_[s] = initial;
      ++used_;
    }
    return values_[s];
  }
  const Value* Find(uint64_t key) const {
    size_t s = Slot(key);
    while (keys_[s] != 0) {
      if (keys_[s] == key) return &values_[s];
      s = (s + 1) & mask_;
    }
    return nullptr;
  }
  template <typename F>
  void ForEach(F f) const {
    for (size_t s = 0; s < keys_.size(); ++s)
      if (keys_[s] != 0) f(keys_[s], values_[s]);
  }

 private:
  size_t Slot(uint64_t key) const { return ((key * 0x9E3779B97F4A7C15ull) >> 20) & mask_; }
  void Resize(size_t size) {
    std::vector<uint64_t> oldKeys = std::move(keys_);
    std::vector<Value> oldValues = std::move(values_);
    size_t n = 16;
    while (n < size) n *= 2;
    keys_.assign(n, 0);
    values_.assign(n, Value{});
    mask_ = n - 1;
    used_ = 0;
    for (size_t s = 0; s < oldKeys.size(); ++s)
      if (oldKeys[s] != 0) At(oldKeys[s], oldValues[s]);
  }

  std::vector<uint64_t> keys_;
  std::vector<Value> values_;
  size_t mask_ = 0, used_ = 0;
};

}  // namespace tome
