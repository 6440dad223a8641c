#pragma once

// The cache behind every layout memo: entries live as long as layout
// passes use them.
//
// Layout runs once per publication version and looks up everything it
// needs; what it did not look up in two consecutive passes belongs to text
// that no longer exists (or no longer looks that way) and is dropped at the
// end of the second. That needs no invalidation protocol at all: a changed
// paragraph simply asks under a new key, and the old entry ages out. The
// price is one generation stamp per entry and a sweep over the map per
// pass, linear in the number of entries and cheap next to the lookups.
//
// The last pass of a program that lays out once more and then only reads
// the result would keep a second copy of everything it looks up. Handing
// over avoids that: a hit gives its entry away and forgets it, a miss is
// not stored, so what the pass copied out is freed as it goes.

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

namespace brisle::typeset {

template <typename Value, typename Key = std::string>
class GenerationCache {
 public:
  // Entries unused for this many generations are dropped by sweep().
  static constexpr unsigned MAX_IDLE_GENERATIONS = 2;

  // The stored value (a hit), or `compute()` stored and returned (a miss).
  // While handing over, the answer stays valid only until the next get().
  template <typename Compute>
  const Value& get(const Key& key, Compute&& compute) {
    auto found = map_.find(key);
    if (found != map_.end()) {
      found->second.generation = generation_;
      ++hits_;
      if (!handOver_) return found->second.value;
      handed_ = std::move(found->second.value);
      map_.erase(found);
      return handed_;
    }
    ++misses_;
    if (handOver_) {
      handed_ = compute();
      return handed_;
    }
    auto inserted = map_.insert_or_assign(key, Entry{compute(), generation_});
    return inserted.first->second.value;
  }

  // Whether get() hands entries over instead of keeping them.
  void handOver(bool handOver) {
    handOver_ = handOver;
    handed_ = Value();
  }

  // The stored value, stamped as used, or nullptr; counts nothing.
  const Value* peek(const Key& key) {
    auto found = map_.find(key);
    if (found == map_.end()) return nullptr;
    found->second.generation = generation_;
    return &found->second.value;
  }

  void set(const Key& key, Value value) {
    map_.insert_or_assign(key, Entry{std::move(value), generation_});
  }

  // Drops the entries idle for MAX_IDLE_GENERATIONS, then starts the next
  // generation with both counters at 0.
  void sweep() {
    for (auto it = map_.begin(); it != map_.end();) {
      if (generation_ - it->second.generation >= MAX_IDLE_GENERATIONS)
        it = map_.erase(it);
      else
        ++it;
    }
    ++generation_;
    hits_ = 0;
    misses_ = 0;
  }

  void clear() {
    map_.clear();
    handed_ = Value();
  }

  std::size_t size() const { return map_.size(); }
  std::size_t hits() const { return hits_; }
  std::size_t misses() const { return misses_; }
  unsigned long long generation() const { return generation_; }

 private:
  struct Entry {
    Value value;
    unsigned long long generation = 0;
  };

  std::unordered_map<Key, Entry> map_;
  bool handOver_ = false;
  Value handed_{};
  unsigned long long generation_ = 0;
  std::size_t hits_ = 0;
  std::size_t misses_ = 0;
};

}  // namespace brisle::typeset
