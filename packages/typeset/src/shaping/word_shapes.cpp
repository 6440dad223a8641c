#include "shaping/word_shapes.h"

#include <hb-ot.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "brisle/model/unicode/properties.h"
#include "brisle/typeset/fonts/scripts.h"

namespace brisle::typeset::shaping {

namespace {

// About 60,000 distinct words fill a megabyte of mixed text; the arenas are
// then a few megabytes.
constexpr std::size_t WORD_CAPACITY = 65536;
constexpr std::size_t GLYPH_CAPACITY = 1 << 20;
// Contexts are searched one by one.
constexpr std::size_t MAX_CONTEXTS = 1024;

constexpr hb_codepoint_t SPACE_CHARACTER = 0x20;

// FaceRecord::wordByWord once decided.
constexpr std::int8_t NEVER = 0;
constexpr std::int8_t ALWAYS = 1;
constexpr std::int8_t BY_SCRIPT = 2;
constexpr std::uint16_t IGNORE_BASE_GLYPHS = 0x0002;

// Bounds-checked big-endian reads from a layout table; a read outside the
// table marks the reader failed, which counts as "the space may be seen".
class TableReader {
 public:
  explicit TableReader(hb_blob_t* blob) {
    unsigned length = 0;
    data_ = reinterpret_cast<const std::uint8_t*>(hb_blob_get_data(blob, &length));
    size_ = length;
  }
  bool ok() const { return ok_; }
  std::size_t size() const { return size_; }
  std::uint16_t u16(std::size_t at) {
    if (at > size_ || size_ - at < 2) return fail();
    return static_cast<std::uint16_t>(data_[at] << 8 | data_[at + 1]);
  }
  std::uint32_t u32(std::size_t at) {
    return static_cast<std::uint32_t>(u16(at)) << 16 | u16(at + 2);
  }
  bool bytesZero(std::size_t at, std::size_t count) {
    if (at > size_ || size_ - at < count) return fail() != 0;
    return std::all_of(data_ + at, data_ + at + count, [](std::uint8_t b) { return b == 0; });
  }

 private:
  std::uint16_t fail() {
    ok_ = false;
    return 0;
  }
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool ok_ = true;
};

// The class a ClassDef table gives a glyph; glyphs it does not list are
// class 0.
std::uint16_t classOf(TableReader& table, std::size_t classDef, hb_codepoint_t glyph) {
  const std::uint16_t format = table.u16(classDef);
  if (format == 1) {
    const std::uint16_t first = table.u16(classDef + 2);
    const std::uint16_t count = table.u16(classDef + 4);
    if (glyph < first || glyph - first >= count) return 0;
    return table.u16(classDef + 6 + 2 * (glyph - first));
  }
  if (format == 2) {
    const std::uint16_t ranges = table.u16(classDef + 2);
    for (std::size_t r = 0; r < ranges && table.ok(); ++r) {
      const std::size_t at = classDef + 4 + 6 * r;
      if (glyph >= table.u16(at) && glyph <= table.u16(at + 2)) return table.u16(at + 4);
    }
    return 0;
  }
  table.u16(table.size());  // an unknown format fails the reader
  return 0;
}

bool listHas(TableReader& table, std::size_t at, std::size_t count, std::uint16_t value) {
  for (std::size_t i = 0; i < count && table.ok(); ++i) {
    if (table.u16(at + 2 * i) == value) return true;
  }
  return false;
}

// Class-based pair positioning: kerning of any first glyph against the
// space's class, which is usually class 0, "every glyph not listed".
bool pairClassesSeeSpace(TableReader& table, std::size_t sub, hb_codepoint_t space) {
  const std::uint16_t format1 = table.u16(sub + 4);
  const std::uint16_t format2 = table.u16(sub + 6);
  const std::size_t recordSize = 2 * (std::popcount(static_cast<unsigned>(format1)) +
                                      std::popcount(static_cast<unsigned>(format2)));
  const std::uint16_t class1Count = table.u16(sub + 12);
  const std::uint16_t class2Count = table.u16(sub + 14);
  const std::uint16_t spaceClass = classOf(table, sub + table.u16(sub + 10), space);
  if (spaceClass >= class2Count) return false;
  for (std::size_t c1 = 0; c1 < class1Count && table.ok(); ++c1) {
    const std::size_t at = sub + 16 + (c1 * class2Count + spaceClass) * recordSize;
    if (!table.bytesZero(at, recordSize)) return true;
  }
  return false;
}

// Class-based context rules that name the space's class after the first
// glyph (the first is matched by coverage, which the collected glyphs hold).
bool contextClassesSeeSpace(TableReader& table, std::size_t sub, hb_codepoint_t space) {
  const std::uint16_t spaceClass = classOf(table, sub + table.u16(sub + 4), space);
  const std::uint16_t setCount = table.u16(sub + 6);
  for (std::size_t s = 0; s < setCount && table.ok(); ++s) {
    const std::uint16_t setOffset = table.u16(sub + 8 + 2 * s);
    if (setOffset == 0) continue;
    const std::size_t set = sub + setOffset;
    const std::uint16_t ruleCount = table.u16(set);
    for (std::size_t r = 0; r < ruleCount && table.ok(); ++r) {
      const std::size_t rule = set + table.u16(set + 2 + 2 * r);
      const std::uint16_t glyphCount = table.u16(rule);
      if (glyphCount > 1 && listHas(table, rule + 4, glyphCount - 1u, spaceClass)) return true;
    }
  }
  return false;
}

bool chainClassesSeeSpace(TableReader& table, std::size_t sub, hb_codepoint_t space) {
  const std::uint16_t backClass = classOf(table, sub + table.u16(sub + 4), space);
  const std::uint16_t inputClass = classOf(table, sub + table.u16(sub + 6), space);
  const std::uint16_t aheadClass = classOf(table, sub + table.u16(sub + 8), space);
  const std::uint16_t setCount = table.u16(sub + 10);
  for (std::size_t s = 0; s < setCount && table.ok(); ++s) {
    const std::uint16_t setOffset = table.u16(sub + 12 + 2 * s);
    if (setOffset == 0) continue;
    const std::size_t set = sub + setOffset;
    const std::uint16_t ruleCount = table.u16(set);
    for (std::size_t r = 0; r < ruleCount && table.ok(); ++r) {
      std::size_t at = set + table.u16(set + 2 + 2 * r);
      const std::uint16_t backCount = table.u16(at);
      if (listHas(table, at + 2, backCount, backClass)) return true;
      at += 2 + 2 * std::size_t{backCount};
      const std::uint16_t inputCount = table.u16(at);
      if (inputCount > 1 && listHas(table, at + 2, inputCount - 1u, inputClass)) return true;
      at += 2 + 2 * std::size_t{inputCount > 0 ? inputCount - 1u : 0u};
      const std::uint16_t aheadCount = table.u16(at);
      if (listHas(table, at + 2, aheadCount, aheadClass)) return true;
    }
  }
  return false;
}

// Lookup types that match several glyphs by the lookup's own flags:
// ligatures, contexts and reverse chains, pairs and cursive attachment.
// Single substitutions and positionings see one glyph, and mark attachment
// finds its base or mark with flags of its own.
bool matchesSequences(bool gpos, std::uint16_t type) {
  if (gpos) return type == 2 || type == 3 || type == 7 || type == 8;
  return type == 4 || type == 5 || type == 6 || type == 8;
}

// The lookups of a GSUB or GPOS table that may see the space: through
// their collected glyphs or through a class 0. False when a lookup that
// matches sequences skips base glyphs (it could step over any space) or
// the table is damaged.
bool findSpaceLookups(hb_face_t* face, hb_tag_t tag, hb_codepoint_t space,
                      std::vector<unsigned>& found) {
  hb_blob_t* blob = hb_face_reference_table(face, tag);
  TableReader table(blob);
  const bool gpos = tag == HB_OT_TAG_GPOS;
  bool usable = true;
  hb_set_t* sets[4] = {hb_set_create(), hb_set_create(), hb_set_create(), hb_set_create()};
  if (table.size() > 0) {
    const std::size_t list = table.u16(8);
    const std::uint16_t lookupCount = table.u16(list);
    for (unsigned l = 0; l < lookupCount && table.ok() && usable; ++l) {
      const std::size_t lookup = list + table.u16(list + 2 + 2 * l);
      const std::uint16_t type = table.u16(lookup);
      const bool skipsBases = (table.u16(lookup + 2) & IGNORE_BASE_GLYPHS) != 0;
      const std::uint16_t subCount = table.u16(lookup + 4);
      bool seen = false;
      for (std::size_t s = 0; s < subCount && table.ok() && usable; ++s) {
        std::size_t sub = lookup + table.u16(lookup + 6 + 2 * s);
        std::uint16_t subType = type;
        if (subType == (gpos ? 9 : 7)) {  // extension
          subType = table.u16(sub + 2);
          sub += table.u32(sub + 4);
        }
        if (skipsBases && matchesSequences(gpos, subType)) usable = false;
        if (table.u16(sub) != 2 || seen) continue;
        if (gpos && subType == 2) seen = pairClassesSeeSpace(table, sub, space);
        if (subType == (gpos ? 7 : 5)) seen = contextClassesSeeSpace(table, sub, space);
        if (subType == (gpos ? 8 : 6)) seen = chainClassesSeeSpace(table, sub, space);
      }
      if (!seen) {
        for (hb_set_t* set : sets)
          hb_set_clear(set);
        hb_ot_layout_lookup_collect_glyphs(face, tag, l, sets[0], sets[1], sets[2], sets[3]);
        for (hb_set_t* set : sets)
          seen = seen || hb_set_has(set, space);
      }
      if (seen) found.push_back(l);
    }
  }
  usable = usable && table.ok();
  for (hb_set_t* set : sets)
    hb_set_destroy(set);
  hb_blob_destroy(blob);
  return usable;
}

bool hasTable(hb_face_t* face, hb_tag_t tag) {
  hb_blob_t* blob = hb_face_reference_table(face, tag);
  const bool present = hb_blob_get_length(blob) > 0;
  hb_blob_destroy(blob);
  return present;
}

// What is known of a face whose lookups see the space: which ones, and for
// which scripts none of them can ever apply.
struct SpaceLookups {
  std::vector<unsigned> gsub;
  std::vector<unsigned> gpos;
  std::vector<std::pair<hb_script_t, bool>> scripts;
};

// Faces by serial; emptied now and then, as registries come and go.
constexpr std::size_t MAX_REMEMBERED_FACES = 256;

std::unordered_map<std::uint64_t, SpaceLookups>& spaceLookups() {
  static auto* faces = new std::unordered_map<std::uint64_t, SpaceLookups>();
  return *faces;
}

std::int8_t decideWordByWord(const FaceRecord& record) {
  hb_face_t* face = record.hbFace.get();
  hb_codepoint_t space = 0;
  if (!hb_font_get_nominal_glyph(record.hbFont.get(), SPACE_CHARACTER, &space) || space == 0) {
    return NEVER;
  }
  for (hb_tag_t tag :
       {HB_TAG('k', 'e', 'r', 'n'), HB_TAG('m', 'o', 'r', 'x'), HB_TAG('m', 'o', 'r', 't'),
        HB_TAG('k', 'e', 'r', 'x'), HB_TAG('t', 'r', 'a', 'k')}) {
    if (hasTable(face, tag)) return NEVER;
  }
  if (hb_ot_layout_get_glyph_class(face, space) == HB_OT_LAYOUT_GLYPH_CLASS_MARK) return NEVER;
  SpaceLookups lookups;
  if (!findSpaceLookups(face, HB_OT_TAG_GSUB, space, lookups.gsub) ||
      !findSpaceLookups(face, HB_OT_TAG_GPOS, space, lookups.gpos)) {
    return NEVER;
  }
  if (lookups.gsub.empty() && lookups.gpos.empty()) return ALWAYS;
  auto& faces = spaceLookups();
  if (faces.size() >= MAX_REMEMBERED_FACES) faces.clear();
  faces[record.serial] = std::move(lookups);
  return BY_SCRIPT;
}

// A lookup that sees the space is harmless in runs of a script when none
// of its glyphs can occur there: not the nominal glyph of any code point of
// the script or a common one (runs hold no others), nor anything GSUB can
// make of those, nor .notdef.
bool scriptAvoids(const FaceRecord& record, const SpaceLookups& lookups, std::string_view script) {
  hb_face_t* face = record.hbFace.get();
  hb_set_t* unicodes = hb_set_create();
  hb_face_collect_unicodes(face, unicodes);
  hb_set_t* glyphs = hb_set_create();
  hb_set_add(glyphs, 0);
  for (hb_codepoint_t u = HB_SET_VALUE_INVALID; hb_set_next(unicodes, &u);) {
    const std::string_view own = scriptOf(u);
    hb_codepoint_t glyph = 0;
    if ((own == script || isCommonScript(own)) &&
        hb_font_get_nominal_glyph(record.hbFont.get(), u, &glyph)) {
      hb_set_add(glyphs, glyph);
    }
  }
  hb_set_t* all = hb_set_create();
  if (const unsigned count = hb_ot_layout_table_get_lookup_count(face, HB_OT_TAG_GSUB)) {
    hb_set_add_range(all, 0, count - 1);
    hb_ot_layout_lookups_substitute_closure(face, all, glyphs);
  }

  bool avoids = true;
  hb_set_t* input = hb_set_create();
  for (hb_tag_t tag : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
    for (unsigned l : tag == HB_OT_TAG_GSUB ? lookups.gsub : lookups.gpos) {
      hb_set_clear(input);
      hb_ot_layout_lookup_collect_glyphs(face, tag, l, nullptr, input, nullptr, nullptr);
      hb_set_intersect(input, glyphs);
      avoids = avoids && hb_set_is_empty(input);
    }
  }
  for (hb_set_t* set : {unicodes, glyphs, all, input})
    hb_set_destroy(set);
  return avoids;
}

}  // namespace

WordShapeCache::WordShapeCache(std::size_t capacity, std::size_t glyphCapacity)
    : capacity_(capacity), glyphCapacity_(glyphCapacity) {
  std::size_t slots = 16;
  while (slots < 2 * capacity)
    slots *= 2;
  slots_.resize(slots);
}

std::uint32_t WordShapeCache::hashOf(std::uint32_t context, std::span<const std::uint32_t> cps) {
  // FNV-1a over the context number and the code points.
  std::uint32_t hash = (2166136261u ^ context) * 16777619u;
  for (std::uint32_t cp : cps)
    hash = (hash ^ cp) * 16777619u;
  return hash;
}

std::uint32_t WordShapeCache::contextNumber(const WordContext& context, bool add) {
  // A paragraph uses a handful of contexts, the memo a few hundred at most;
  // the last one found is asked again for every word of a run.
  if (lastContext_ < contexts_.size() && contexts_[lastContext_] == context) {
    return static_cast<std::uint32_t>(lastContext_ + 1);
  }
  for (std::size_t i = 0; i < contexts_.size(); ++i) {
    if (contexts_[i] == context) {
      lastContext_ = i;
      return static_cast<std::uint32_t>(i + 1);
    }
  }
  if (!add) return 0;
  contexts_.push_back(context);
  lastContext_ = contexts_.size() - 1;
  return static_cast<std::uint32_t>(contexts_.size());
}

std::size_t WordShapeCache::slotFor(std::uint32_t hash, std::uint32_t context,
                                    std::span<const std::uint32_t> cps) const {
  // Never more than half full, so the probe ends at a free slot.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.context == 0) return i;
    if (slot.hash == hash && slot.context == context && slot.cpCount == cps.size() &&
        std::equal(cps.begin(), cps.end(), cps_.begin() + slot.cpStart)) {
      return i;
    }
  }
}

WordShapeCache::Probe WordShapeCache::locate(const WordContext& context,
                                             std::span<const std::uint32_t> cps) {
  Probe probe;
  if (cps.size() > MAX_KEPT_WORD_LENGTH) return probe;
  probe.context = contextNumber(context, false);
  if (probe.context == 0) return probe;
  probe.hash = hashOf(probe.context, cps);
  __builtin_prefetch(&slots_[probe.hash & (slots_.size() - 1)]);
  return probe;
}

std::span<const RawGlyph> WordShapeCache::find(const Probe& probe,
                                               std::span<const std::uint32_t> cps,
                                               bool& found) const {
  found = false;
  if (probe.context == 0) return {};
  const Slot& slot = slots_[slotFor(probe.hash, probe.context, cps)];
  found = slot.context != 0;
  // The glyphs are read once the run's words have all been found.
  if (found) __builtin_prefetch(glyphs_.data() + slot.glyphStart);
  if (!found) return {};
  return {glyphs_.data() + slot.glyphStart, slot.glyphCount};
}

void WordShapeCache::store(const WordContext& context, std::span<const std::uint32_t> cps,
                           std::span<const RawGlyph> glyphs) {
  if (cps.size() > MAX_KEPT_WORD_LENGTH || glyphs.size() > 4 * MAX_KEPT_WORD_LENGTH) return;
  if (size_ >= capacity_ || glyphs_.size() + glyphs.size() > glyphCapacity_ ||
      contexts_.size() >= MAX_CONTEXTS) {
    clear();
  }
  const std::uint32_t number = contextNumber(context, true);
  const std::uint32_t hash = hashOf(number, cps);
  Slot& slot = slots_[slotFor(hash, number, cps)];
  if (slot.context != 0) return;
  slot.hash = hash;
  slot.context = number;
  slot.cpStart = static_cast<std::uint32_t>(cps_.size());
  slot.cpCount = static_cast<std::uint16_t>(cps.size());
  slot.glyphStart = static_cast<std::uint32_t>(glyphs_.size());
  slot.glyphCount = static_cast<std::uint16_t>(glyphs.size());
  cps_.insert(cps_.end(), cps.begin(), cps.end());
  glyphs_.insert(glyphs_.end(), glyphs.begin(), glyphs.end());
  ++size_;
}

void WordShapeCache::clear() {
  if (size_ == 0 && contexts_.empty()) return;
  std::fill(slots_.begin(), slots_.end(), Slot{});
  contexts_.clear();
  cps_.clear();
  glyphs_.clear();
  size_ = 0;
}

WordShapeCache& wordShapeCache() {
  // Never destroyed, so shaping stays usable from other static destructors.
  static WordShapeCache* cache = new WordShapeCache(WORD_CAPACITY, GLYPH_CAPACITY);
  return *cache;
}

WordShaping wordShapingOf(const FaceRecord& face, std::string_view script) {
  if (face.wordByWord < 0) face.wordByWord = decideWordByWord(face);
  if (face.wordByWord == ALWAYS) return WordShaping::Always;
  if (face.wordByWord == NEVER) return WordShaping::Never;
  auto known = spaceLookups().find(face.serial);
  if (known == spaceLookups().end()) {
    face.wordByWord = -1;  // forgotten: decide again
    return wordShapingOf(face, script);
  }
  const hb_script_t tag = hb_script_from_string(script.data(), static_cast<int>(script.size()));
  for (const auto& [knownTag, avoids] : known->second.scripts) {
    if (knownTag == tag) return avoids ? WordShaping::InScriptOnly : WordShaping::Never;
  }
  const bool avoids = scriptAvoids(face, known->second, script);
  known->second.scripts.emplace_back(tag, avoids);
  return avoids ? WordShaping::InScriptOnly : WordShaping::Never;
}

bool isWordShapedScript(hb_script_t script) {
  return script == HB_SCRIPT_LATIN || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_CYRILLIC;
}

bool startsWord(char32_t cp) {
  if (cp < 0x80) return cp > 0x20 && cp != 0x7F;
  using model::unicode::GeneralCategory;
  switch (model::unicode::generalCategory(cp)) {
    case GeneralCategory::Lu:
    case GeneralCategory::Ll:
    case GeneralCategory::Lt:
    case GeneralCategory::Lm:
    case GeneralCategory::Lo:
    case GeneralCategory::Nd:
    case GeneralCategory::Nl:
    case GeneralCategory::No:
    case GeneralCategory::Pc:
    case GeneralCategory::Pd:
    case GeneralCategory::Ps:
    case GeneralCategory::Pe:
    case GeneralCategory::Pi:
    case GeneralCategory::Pf:
    case GeneralCategory::Po:
      return true;
    default:
      return false;
  }
}

}  // namespace brisle::typeset::shaping
