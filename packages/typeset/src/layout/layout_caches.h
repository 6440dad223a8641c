#pragma once

// The memos a TypesetEngine keeps between passes, and the binary keys they
// are filed under.
//
// The expensive products (prepared paragraphs, compositions, line contents,
// set lines) are keyed by content. Prepared paragraphs get a serial number
// when they are made, and everything derived from one is keyed by that
// number instead of the paragraph's long content key: when the paragraph
// is prepared again it gets a new number, and what was derived from the old
// one ages out with it.
//
// Resolving a paragraph's properties and serialising its content key is
// itself memoised by node identity (story_inputs.h); those entries hold the
// nodes they are keyed by, so an address cannot be reused while it is a key.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/typeset/compose/line_break.h"
#include "brisle/typeset/layout/generation_cache.h"
#include "brisle/typeset/lines/line_layout.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"

namespace brisle::typeset {

struct ResolvedParagraph;

struct PreparedEntry {
  std::shared_ptr<const PreparedParagraph> paragraph;
  std::uint64_t serial = 0;
};

using Composition = std::optional<std::vector<LineBreak>>;

class LayoutCaches {
 public:
  GenerationCache<PreparedEntry> prepared;
  GenerationCache<std::shared_ptr<const Composition>> compose;
  GenerationCache<std::shared_ptr<const LineContent>> content;
  GenerationCache<std::shared_ptr<const LineLayout>> lines;
  GenerationCache<std::shared_ptr<const ResolvedParagraph>> resolved;

  std::uint64_t nextSerial() { return ++serial_; }

  void sweep() {
    prepared.sweep();
    compose.sweep();
    content.sweep();
    lines.sweep();
    resolved.sweep();
  }
  void clear() {
    prepared.clear();
    compose.clear();
    content.clear();
    lines.clear();
    resolved.clear();
  }

 private:
  std::uint64_t serial_ = 0;
};

// Builds a cache key from the raw bytes of numbers and pointers; the keys
// never leave the process, so byte order does not matter.
class KeyBuilder {
 public:
  template <typename T>
  KeyBuilder& add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    key_.append(bytes, sizeof(T));
    return *this;
  }
  KeyBuilder& add(std::string_view text) {
    add(text.size());
    key_.append(text);
    return *this;
  }
  std::string take() { return std::move(key_); }

 private:
  std::string key_;
};

}  // namespace brisle::typeset
