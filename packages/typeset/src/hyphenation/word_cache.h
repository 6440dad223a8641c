#pragma once

// The word cache: (language, word) -> accepted hyphenation offsets.
//
// It is emptied wholesale when full rather than evicting single entries, so
// it can keep every word and every offset list in two flat arenas and index
// them with an open-addressing table: inserting a word allocates nothing
// once the arenas have grown, and emptying is a reset of three vectors. The
// language is the number of its hyphenator in the table, so a key is never
// built as a string.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace brisle::typeset {

class WordCache {
 public:
  explicit WordCache(std::size_t capacity);

  // The cached offsets of a word. On a miss `compute(offsets)` fills a
  // cleared vector with them and they are cached, the cache being emptied
  // first when it is full. The answer stays valid until the next lookup.
  template <typename Compute>
  std::span<const std::uint16_t> lookup(std::uint32_t language, std::u16string_view word,
                                        Compute&& compute) {
    const std::uint32_t hash = hashOf(language, word);
    std::size_t index = slotFor(hash, language, word);
    if (slots_[index].used) return offsetsOf(slots_[index]);
    computed_.clear();
    compute(computed_);
    if (size_ >= capacity_) {
      clear();
      index = slotFor(hash, language, word);
    }
    return store(index, hash, language, word);
  }

  // Starts fetching the slot where a lookup of the word begins, so that a
  // text's words can be looked up one after another without waiting for
  // each slot in turn.
  void prefetch(std::uint32_t language, std::u16string_view word) const {
    __builtin_prefetch(&slots_[hashOf(language, word) & (slots_.size() - 1)]);
  }

  void clear();
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t language = 0;
    std::uint32_t wordStart = 0;  // in words_
    std::uint32_t wordLength = 0;
    std::uint32_t offsetsStart = 0;  // in offsets_
    std::uint32_t offsetCount = 0;
    bool used = false;
  };

  static std::uint32_t hashOf(std::uint32_t language, std::u16string_view word);
  // The slot that holds the word, or the free slot where it belongs.
  std::size_t slotFor(std::uint32_t hash, std::uint32_t language, std::u16string_view word) const;
  std::span<const std::uint16_t> offsetsOf(const Slot& slot) const {
    return {offsets_.data() + slot.offsetsStart, slot.offsetCount};
  }
  std::span<const std::uint16_t> store(std::size_t index, std::uint32_t hash,
                                       std::uint32_t language, std::u16string_view word);

  std::size_t capacity_;
  std::size_t size_ = 0;
  std::vector<Slot> slots_;  // a power of two, at least twice the capacity
  std::vector<char16_t> words_;
  std::vector<std::uint16_t> offsets_;
  std::vector<std::uint16_t> computed_;  // reused for every miss
};

}  // namespace brisle::typeset
