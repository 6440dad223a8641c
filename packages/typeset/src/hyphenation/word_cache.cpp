/*
 * Finds and records the hyphenation offsets of words through an open-addressing table whose slots
 * point into flat arrays. A lookup hashes the word, probes for its slot and, on a miss, stores the
 * freshly computed offsets there. Slots are freed only all together, so a probe may stop at the
 * first free one.
 */
#include "hyphenation/word_cache.h"

#include <algorithm>

namespace brisle::typeset {

WordCache::WordCache(std::size_t capacity) : capacity_(capacity) {
  // A power of two lets a mask stand in for the modulo: a capacity of 100 gives 256 slots, since
  // 128 is below 200.
  std::size_t slots = 16;
  while (slots < 2 * capacity)
    slots *= 2;
  slots_.resize(slots);
}

std::uint32_t WordCache::hashOf(std::uint32_t language, std::u16string_view word) {
  // FNV-1a over the language number and the units.
  std::uint32_t hash = 2166136261u ^ language;
  for (char16_t unit : word)
    hash = (hash ^ unit) * 16777619u;
  return hash;
}

std::size_t WordCache::slotFor(std::uint32_t hash, std::uint32_t language,
                               std::u16string_view word) const {
  // Never more than half full, so the probe ends at a free slot.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.used) return i;
    // Different words can share a hash, so the language and the text decide.
    if (slot.hash == hash && slot.language == language &&
        std::u16string_view(words_.data() + slot.wordStart, slot.wordLength) == word) {
      return i;
    }
  }
}

std::span<const std::uint16_t> WordCache::store(std::size_t index, std::uint32_t hash,
                                                std::uint32_t language, std::u16string_view word) {
  Slot& slot = slots_[index];
  slot.hash = hash;
  slot.language = language;
  // Both starts are read before the arrays grow below, so they mark the first unit appended.
  slot.wordStart = static_cast<std::uint32_t>(words_.size());
  slot.wordLength = static_cast<std::uint32_t>(word.size());
  slot.offsetsStart = static_cast<std::uint32_t>(offsets_.size());
  slot.offsetCount = static_cast<std::uint32_t>(computed_.size());
  slot.used = true;
  ++size_;
  words_.insert(words_.end(), word.begin(), word.end());
  offsets_.insert(offsets_.end(), computed_.begin(), computed_.end());
  return offsetsOf(slot);
}

void WordCache::clear() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  words_.clear();
  offsets_.clear();
  size_ = 0;
}

}  // namespace brisle::typeset
