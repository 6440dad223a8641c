#pragma once

// The faces one paragraph is set in, numbered in order of first use, with a
// coverage memo in front of the registry's glyph memo: itemisation asks
// "does this face cover this cluster?" once per grapheme, and a registry
// query goes through the face-id map each time. The table lives for one
// preparation, so it never outlives a registration.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "brisle/model/styles.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::typeset::shaping {

// A resolved face as itemisation uses it: a slot of the table instead of a
// FaceInfo, so that comparing faces is comparing integers.
struct SlotFace {
  int slot = 0;
  LineMetrics line;
  bool syntheticBold = false;
  bool syntheticItalic = false;
};

FontStyle toFontStyle(model::FontStyle style);
int weightOf(const model::CharProps& props);

class FaceTable {
 public:
  explicit FaceTable(const HbFontRegistry& registry) : registry_(registry) {}

  const HbFontRegistry& registry() const { return registry_; }

  // The slot of a registered face, added on first use.
  int slotOf(const FaceInfo& face);
  const FaceRecord& record(int slot) const { return *slots_[slot].record; }
  bool hasSmallCaps(int slot) const { return slots_[slot].hasSmcp; }

  // resolveFace for the character properties' family, weight and style,
  // memoised per distinct request within the paragraph.
  SlotFace resolve(const model::CharProps& props);

  bool hasGlyph(int slot, char32_t cp) {
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    if (cp < s.low.size() && s.low[cp] >= 0) return s.low[cp] == 1;
    return askRegistry(s, cp);
  }
  // registry.fallbackFor, memoised per paragraph: text in a script the run's
  // face lacks asks for every cluster.
  const FaceInfo* fallbackFor(char32_t cp, int weight, FontStyle style, std::string_view lang);

  // Whether the face has a nominal glyph for every code point of the text
  // that is not default-ignorable.
  bool covers(int slot, std::u16string_view text);

 private:
  struct Slot {
    const FaceRecord* record = nullptr;
    bool hasSmcp = false;
    // Coverage of U+0000 ... U+00FF: -1 not asked yet, else 0 or 1.
    std::array<std::int8_t, 256> low{};
    std::unordered_map<char32_t, bool> high;  // the rest, as asked
  };
  struct Resolved {
    std::string family;
    int weight = 0;
    model::FontStyle style = model::FontStyle::Normal;
    SlotFace face;
  };

  bool askRegistry(Slot& slot, char32_t cp);

  struct FallbackQuestion {
    char32_t cp;
    int weight;
    FontStyle style;
    std::string lang;
    const FaceInfo* answer;
  };

  const HbFontRegistry& registry_;
  std::vector<Slot> slots_;
  std::unordered_map<char32_t, std::vector<FallbackQuestion>> fallbacks_;
  std::vector<Resolved> resolved_;
};

// ZWSP, ZWNJ, ZWJ, LRM, RLM, WORD JOINER, U+FEFF, SOFT HYPHEN, variation
// selectors and the bidi embedding and isolate controls: a face need not
// have glyphs for these to cover a cluster.
bool isDefaultIgnorable(char32_t cp);

}  // namespace brisle::typeset::shaping
