#pragma once

// The word memo: HarfBuzz's answer for one word of a run, kept so that the
// word's next occurrence in the same face, features, script, language and
// edge flags costs a lookup instead of a shaping call. Browsers cache words
// the same way.
//
// Shaping a run word by word gives exactly the whole run's glyphs only when
// nothing in the shaper reaches across the spaces between words. That holds
// for a face when no GSUB or GPOS lookup can see the space glyph: the space
// is in no lookup's coverage or context (also not as "every other glyph",
// class 0 of a class-based context or pair rule), no lookup skips base
// glyphs (it could step over the space), the space is not a mark (lookups
// that skip marks would step over it), and no legacy kern or AAT table is
// there (HarfBuzz applies those outside GSUB and GPOS). Only scripts that
// HarfBuzz shapes with its default shaper and no pre- or post-context
// qualify (Latin, Greek, Cyrillic), and only left to right. Faces that fail
// a test shape whole runs, as before.
//
// A word is the text up to and including the spaces after it, and a new one
// starts only at a letter, digit or punctuation mark after a space, so no
// grapheme cluster is ever split. Entries hold glyphs in font units with
// clusters relative to the word's start, so one entry serves every size,
// horizontal scale, tracking and paragraph offset.
//
// The memo is bounded and emptied wholesale when full. It names faces by
// FaceRecord::serial, never reused within the process, so an entry can
// never answer for a face of another registry.

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::typeset::shaping {

// Words longer than this many code points are shaped but not kept.
inline constexpr std::size_t MAX_KEPT_WORD_LENGTH = 64;

// One glyph as HarfBuzz gave it, in font units.
struct RawGlyph {
  std::uint32_t gid = 0;
  std::uint32_t cluster = 0;  // relative to the word's first code point
  std::int32_t xAdvance = 0;
  std::int32_t xOffset = 0;
  std::int32_t yOffset = 0;
  bool unsafe = false;
};

// Everything besides the code points that shaping a word depends on.
struct WordContext {
  std::uint64_t face = 0;          // FaceRecord::serial
  const void* features = nullptr;  // the memoised feature list, or null
  hb_script_t script = HB_SCRIPT_INVALID;
  hb_language_t language = nullptr;
  unsigned flags = 0;  // HarfBuzz's BOT and EOT

  bool operator==(const WordContext&) const = default;
};

class WordShapeCache {
 public:
  WordShapeCache(std::size_t capacity, std::size_t glyphCapacity);

  // A lookup in two steps, so that the slots of all words of a run are on
  // their way into the cache before the first is compared: locate() hashes
  // a word and prefetches its slot, find() answers with the word's glyphs,
  // or an empty span with `found` false. The span stays valid until the
  // next store or clear.
  struct Probe {
    std::uint32_t context = 0;  // 0: a context the memo has never seen
    std::uint32_t hash = 0;
  };
  Probe locate(const WordContext& context, std::span<const std::uint32_t> cps);
  std::span<const RawGlyph> find(const Probe& probe, std::span<const std::uint32_t> cps,
                                 bool& found) const;
  // Empties the memo first when it is full.
  void store(const WordContext& context, std::span<const std::uint32_t> cps,
             std::span<const RawGlyph> glyphs);

  void clear();
  std::size_t size() const { return size_; }

 private:
  // Slots are small, as lookups land on them at random: the context is a
  // number into `contexts_`.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t context = 0;     // 1 + index into contexts_; 0: free
    std::uint32_t cpStart = 0;     // in cps_
    std::uint32_t glyphStart = 0;  // in glyphs_
    std::uint16_t cpCount = 0;
    std::uint16_t glyphCount = 0;
  };

  static std::uint32_t hashOf(std::uint32_t context, std::span<const std::uint32_t> cps);
  // 1 + the index of the context, added when `add`; 0 when absent.
  std::uint32_t contextNumber(const WordContext& context, bool add);
  std::size_t slotFor(std::uint32_t hash, std::uint32_t context,
                      std::span<const std::uint32_t> cps) const;

  std::size_t capacity_;
  std::size_t glyphCapacity_;
  std::size_t size_ = 0;
  std::vector<Slot> slots_;  // a power of two, at least twice the capacity
  std::vector<WordContext> contexts_;
  std::size_t lastContext_ = 0;
  std::vector<std::uint32_t> cps_;
  std::vector<RawGlyph> glyphs_;
};

// The memo all shaping shares, like the shaping buffer.
WordShapeCache& wordShapeCache();

enum class WordShaping {
  Never,
  Always,
  // Only runs whose code points are all of the script or a common one: the
  // face has lookups that see the space, but none that such runs can reach.
  InScriptOnly,
};

// Whether runs of a script (ISO 15924) in the face may be shaped word by
// word, decided once per face and script.
WordShaping wordShapingOf(const FaceRecord& face, std::string_view script);

// Scripts shaped without context by HarfBuzz's default shaper.
bool isWordShapedScript(hb_script_t script);

// Whether a word may start at `cp` after a space: a letter, digit or
// punctuation mark, never a mark or joiner that extends the space's cluster.
bool startsWord(char32_t cp);

}  // namespace brisle::typeset::shaping
