#include "shaping/shaper.h"

#include <hb.h>

#include <memory>
#include <unordered_map>

#include "brisle/typeset/fonts/scripts.h"
#include "brisle/typeset/shaping/shaping.h"
#include "shaping/word_shapes.h"

namespace brisle::typeset {

namespace shaping {

namespace {

struct HbBufferDeleter {
  void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

// One buffer for every shaping call of the program: creating and growing a
// buffer per segment costs more than shaping a short word.
hb_buffer_t* sharedBuffer() {
  static const std::unique_ptr<hb_buffer_t, HbBufferDeleter> buffer(hb_buffer_create());
  return buffer.get();
}

// The HarfBuzz feature list of a feature map, memoised per distinct map
// under "tag=value" pairs in tag order joined by ",".
const std::vector<hb_feature_t>& featureList(const std::map<std::string, std::uint32_t>& features) {
  static std::unordered_map<std::string, std::vector<hb_feature_t>> memo;
  std::string key;
  for (const auto& [tag, value] : features) {
    if (!key.empty()) key += ',';
    key += tag;
    key += '=';
    key += std::to_string(value);
  }
  auto found = memo.find(key);
  if (found != memo.end()) return found->second;
  std::vector<hb_feature_t> list;
  for (const auto& [tag, value] : features) {
    hb_feature_t feature;
    feature.tag = hb_tag_from_string(tag.data(), static_cast<int>(tag.size()));
    feature.value = value;
    feature.start = HB_FEATURE_GLOBAL_START;
    feature.end = HB_FEATURE_GLOBAL_END;
    list.push_back(feature);
  }
  return memo.emplace(std::move(key), std::move(list)).first->second;
}

}  // namespace

bool isJoiningScript(std::string_view script) {
  return script == "Arab" || script == "Syrc" || script == "Mong" || script == "Nkoo";
}

ShapingRequest requestFor(const FaceRecord& face, const ShapedSegment& segment) {
  ShapingRequest request;
  request.face = &face;
  request.size = segment.size;
  request.scaleX = segment.scaleX;
  request.level = segment.level;
  request.script = segment.script;
  request.lang = segment.lang;
  request.features = &segment.features;
  request.tracking = segment.tracking;
  return request;
}

namespace {

// The language of a request, memoised for the last tag: runs of one
// paragraph mostly share theirs.
hb_language_t languageOf(std::string_view tag) {
  static std::string lastTag;
  static hb_language_t lastLanguage = nullptr;
  if (tag.empty()) return nullptr;
  if (!lastLanguage || tag != lastTag) {
    lastTag = tag;
    lastLanguage = hb_language_from_string(tag.data(), static_cast<int>(tag.size()));
  }
  return lastLanguage;
}

// Shapes into the shared buffer; the glyphs stay there until the next call.
void runShaper(const ShapingRequest& request, std::span<const hb_codepoint_t> cps,
               std::span<const std::uint32_t> clusters, unsigned flags,
               const std::vector<hb_feature_t>* features) {
  hb_buffer_t* buffer = sharedBuffer();
  // Clearing keeps the buffer's flags, cluster level and allocation.
  hb_buffer_clear_contents(buffer);
  // Adding all code points at once and then setting each cluster to its
  // paragraph offset is hb_buffer_add per code point, without a call each.
  const int length = static_cast<int>(cps.size());
  hb_buffer_add_codepoints(buffer, cps.data(), length, 0, length);
  unsigned added = 0;
  hb_glyph_info_t* addedInfos = hb_buffer_get_glyph_infos(buffer, &added);
  for (unsigned i = 0; i < added; ++i)
    addedInfos[i].cluster = clusters[i];

  hb_buffer_set_direction(buffer, request.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  if (hb_language_t language = languageOf(request.lang)) hb_buffer_set_language(buffer, language);
  if (isCommonScript(request.script)) {
    hb_buffer_guess_segment_properties(buffer);
  } else {
    hb_buffer_set_script(buffer, hb_script_from_string(request.script.data(),
                                                       static_cast<int>(request.script.size())));
  }
  hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>(flags));
  hb_shape(request.face->hbFont.get(), buffer, features ? features->data() : nullptr,
           features ? static_cast<unsigned>(features->size()) : 0);
}

unsigned edgeFlags(bool atStart, bool atEnd) {
  unsigned flags = HB_BUFFER_FLAG_DEFAULT;
  if (atStart) flags |= HB_BUFFER_FLAG_BOT;
  if (atEnd) flags |= HB_BUFFER_FLAG_EOT;
  return flags;
}

RawGlyph rawGlyph(const hb_glyph_info_t& info, const hb_glyph_position_t& position,
                  std::uint32_t clusterBase) {
  RawGlyph glyph;
  glyph.gid = info.codepoint;
  glyph.cluster = info.cluster - clusterBase;
  glyph.xAdvance = position.x_advance;
  glyph.xOffset = position.x_offset;
  glyph.yOffset = position.y_offset;
  glyph.unsafe = (hb_glyph_info_get_glyph_flags(&info) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0;
  return glyph;
}

// Scales glyphs in font units to points and adds the tracking after the
// last glyph of each cluster; `lastIsClusterEnd` tells whether a different
// cluster follows the last glyph.
class GlyphEmitter {
 public:
  explicit GlyphEmitter(const ShapingRequest& request)
      : request_(request),
        s_(request.size / request.face->info.unitsPerEm),
        sx_(s_ * request.scaleX),
        tracked_(request.tracking != 0 && !isJoiningScript(request.script)) {}

  void emit(std::span<const RawGlyph> glyphs, std::uint32_t clusterBase,
            std::vector<ShapedGlyph>& out) const {
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const RawGlyph& raw = glyphs[i];
      ShapedGlyph glyph;
      glyph.gid = raw.gid;
      glyph.cluster = static_cast<std::int32_t>(raw.cluster + clusterBase);
      glyph.ax = raw.xAdvance * sx_;
      glyph.dx = raw.xOffset * sx_;
      glyph.dy = raw.yOffset * s_;
      glyph.unsafe = raw.unsafe;
      if (tracked_ && (i + 1 == glyphs.size() || glyphs[i + 1].cluster != raw.cluster)) {
        glyph.ax += request_.tracking;
      }
      out.push_back(glyph);
    }
  }

 private:
  const ShapingRequest& request_;
  double s_;
  double sx_;
  bool tracked_;
};

// One word of a run: code points [from, to) and where its glyphs are.
struct Word {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  unsigned flags = 0;  // BOT and EOT
  bool cached = false;
  WordShapeCache::Probe probe;
  std::span<const RawGlyph> glyphs;  // when cached
  std::uint32_t missStart = 0;       // else: in the glyphs shaped for the misses
  std::uint32_t missCount = 0;
};

// Shapes a run word by word through the word memo (word_shapes.h), the
// words the memo lacks in one shaping call. Returns false, with nothing
// added, when the run must be shaped whole.
bool shapeByWords(const ShapingRequest& request, std::span<const hb_codepoint_t> cps,
                  std::span<const std::uint32_t> clusters,
                  const std::vector<hb_feature_t>* features, std::vector<ShapedGlyph>& out) {
  if (request.level % 2 != 0 || isCommonScript(request.script)) return false;
  const hb_script_t script =
      hb_script_from_string(request.script.data(), static_cast<int>(request.script.size()));
  if (!isWordShapedScript(script)) return false;
  const WordShaping shaping = wordShapingOf(*request.face, request.script);
  if (shaping == WordShaping::Never) return false;
  const bool latin = script == HB_SCRIPT_LATIN;

  // Words end after the spaces that follow them. Clusters must count UTF-16
  // units from one code point to the next, so that a word's glyphs depend
  // on its code points alone (upper-casing that lengthens the text does not).
  static std::vector<Word> words;
  words.clear();
  std::size_t from = 0;
  for (std::size_t k = 0; shaping == WordShaping::InScriptOnly && k < cps.size(); ++k) {
    const char32_t cp = cps[k];
    const bool asciiLetter = (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z';
    if (cp < 0x80 ? asciiLetter && !latin
                  : scriptOf(cp) != request.script && !isCommonScript(scriptOf(cp))) {
      return false;
    }
  }
  for (std::size_t k = 1; k < cps.size(); ++k) {
    if (clusters[k] != clusters[k - 1] + (cps[k - 1] > 0xFFFF ? 2u : 1u)) return false;
    if (cps[k - 1] == 0x20 && cps[k] != 0x20 && startsWord(cps[k])) {
      words.push_back({static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(k)});
      from = k;
    }
  }
  words.push_back({static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(cps.size())});

  WordShapeCache& cache = wordShapeCache();
  WordContext context;
  context.face = request.face->serial;
  context.features = features;
  context.script = script;
  context.language = languageOf(request.lang);
  const auto contextOf = [&context](const Word& word) {
    WordContext own = context;
    own.flags = word.flags;
    return own;
  };
  words.front().flags |= edgeFlags(request.atStart, false);
  words.back().flags |= edgeFlags(false, request.atEnd);
  for (Word& word : words)
    word.probe = cache.locate(contextOf(word), cps.subspan(word.from, word.to - word.from));
  std::size_t misses = 0;
  for (Word& word : words) {
    word.glyphs = cache.find(word.probe, cps.subspan(word.from, word.to - word.from), word.cached);
    if (!word.cached) ++misses;
  }

  // The missing words side by side in one buffer: each but the run's last
  // ends with a space, which no lookup sees, so each is shaped as if alone.
  static std::vector<RawGlyph> shaped;
  shaped.clear();
  if (misses > 0) {
    static std::vector<hb_codepoint_t> missCps;
    static std::vector<std::uint32_t> missClusters;
    missCps.clear();
    missClusters.clear();
    const Word* first = nullptr;
    const Word* last = nullptr;
    for (const Word& word : words) {
      if (word.cached) continue;
      const std::uint32_t base =
          missClusters.empty() ? 0 : missClusters.back() + (missCps.back() > 0xFFFF ? 2u : 1u);
      for (std::size_t k = word.from; k < word.to; ++k) {
        missCps.push_back(cps[k]);
        missClusters.push_back(base + clusters[k] - clusters[word.from]);
      }
      first = first ? first : &word;
      last = &word;
    }
    runShaper(request, missCps, missClusters,
              edgeFlags(first == &words.front() && request.atStart,
                        last == &words.back() && request.atEnd),
              features);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(sharedBuffer(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(sharedBuffer(), &count);
    // Left-to-right glyphs come in cluster order; each word takes those of
    // its clusters.
    std::size_t g = 0;
    std::size_t at = 0;  // the word's first code point in missCps
    for (Word& word : words) {
      if (word.cached) continue;
      const std::uint32_t begin = missClusters[at];
      at += word.to - word.from;
      const std::uint32_t end = at < missClusters.size()
                                    ? missClusters[at]
                                    : missClusters.back() + (missCps.back() > 0xFFFF ? 2u : 1u);
      word.missStart = static_cast<std::uint32_t>(shaped.size());
      for (; g < count && infos[g].cluster < end; ++g) {
        if (infos[g].cluster < begin) return false;
        shaped.push_back(rawGlyph(infos[g], positions[g], begin));
      }
      word.missCount = static_cast<std::uint32_t>(shaped.size() - word.missStart);
    }
    if (g != count) return false;
  }

  const GlyphEmitter emitter(request);
  out.reserve(out.size() + cps.size());
  for (const Word& word : words) {
    const std::span<const RawGlyph> glyphs =
        word.cached ? word.glyphs
                    : std::span<const RawGlyph>(shaped).subspan(word.missStart, word.missCount);
    emitter.emit(glyphs, clusters[word.from], out);
  }
  for (const Word& word : words) {
    if (word.cached) continue;
    cache.store(contextOf(word), cps.subspan(word.from, word.to - word.from),
                std::span<const RawGlyph>(shaped).subspan(word.missStart, word.missCount));
  }
  return true;
}

}  // namespace

void shapeInto(const ShapingRequest& request, std::span<const char32_t> cps,
               std::span<const std::uint32_t> clusters, std::vector<ShapedGlyph>& out) {
  if (cps.empty()) return;
  static std::vector<hb_codepoint_t> codePoints;
  codePoints.assign(cps.begin(), cps.end());
  const std::vector<hb_feature_t>* features = nullptr;
  if (request.features && !request.features->empty()) features = &featureList(*request.features);
  if (shapeByWords(request, codePoints, clusters, features, out)) return;

  runShaper(request, codePoints, clusters, edgeFlags(request.atStart, request.atEnd), features);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(sharedBuffer(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(sharedBuffer(), &count);
  static std::vector<RawGlyph> glyphs;
  glyphs.clear();
  for (unsigned i = 0; i < count; ++i)
    glyphs.push_back(rawGlyph(infos[i], positions[i], 0));
  out.reserve(out.size() + count);
  GlyphEmitter(request).emit(glyphs, 0, out);
}

}  // namespace shaping

const char* segmentKindName(SegmentKind kind) {
  switch (kind) {
    case SegmentKind::Tab:
      return "tab";
    case SegmentKind::Break:
      return "break";
    case SegmentKind::Text:
      break;
  }
  return "text";
}

std::vector<ShapedGlyph> shapeSegment(const HbFontRegistry& registry, const ShapedSegment& segment,
                                      std::span<const char32_t> cps,
                                      std::span<const std::uint32_t> clusters,
                                      AtParagraphStart atStart, AtParagraphEnd atEnd) {
  shaping::ShapingRequest request = shaping::requestFor(registry.record(segment.fontId), segment);
  request.atStart = atStart == AtParagraphStart::Yes;
  request.atEnd = atEnd == AtParagraphEnd::Yes;
  std::vector<ShapedGlyph> glyphs;
  shaping::shapeInto(request, cps, clusters, glyphs);
  return glyphs;
}

void clearWordShapes() {
  shaping::wordShapeCache().clear();
}

std::size_t wordShapeCount() {
  return shaping::wordShapeCache().size();
}

bool shapesWordByWord(const FaceRecord& face, std::string_view script) {
  return shaping::wordShapingOf(face, script) != shaping::WordShaping::Never;
}

}  // namespace brisle::typeset
