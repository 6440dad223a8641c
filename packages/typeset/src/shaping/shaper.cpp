#include "shaping/shaper.h"

#include <hb.h>

#include <memory>
#include <unordered_map>

#include "brisle/typeset/fonts/scripts.h"
#include "brisle/typeset/shaping/shaping.h"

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

void shapeInto(const ShapingRequest& request, std::span<const char32_t> cps,
               std::span<const std::uint32_t> clusters, std::vector<ShapedGlyph>& out) {
  if (cps.empty()) return;
  hb_buffer_t* buffer = sharedBuffer();
  hb_buffer_reset(buffer);
  // Adding all code points at once and then setting each cluster to its
  // paragraph offset is hb_buffer_add per code point, without a call each.
  static std::vector<hb_codepoint_t> codePoints;
  codePoints.assign(cps.begin(), cps.end());
  const int length = static_cast<int>(codePoints.size());
  hb_buffer_add_codepoints(buffer, codePoints.data(), length, 0, length);
  unsigned added = 0;
  hb_glyph_info_t* addedInfos = hb_buffer_get_glyph_infos(buffer, &added);
  for (unsigned i = 0; i < added; ++i)
    addedInfos[i].cluster = clusters[i];

  hb_buffer_set_direction(buffer, request.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  if (!request.lang.empty()) {
    hb_buffer_set_language(buffer, hb_language_from_string(request.lang.data(),
                                                           static_cast<int>(request.lang.size())));
  }
  if (isCommonScript(request.script)) {
    hb_buffer_guess_segment_properties(buffer);
  } else {
    hb_buffer_set_script(buffer, hb_script_from_string(request.script.data(),
                                                       static_cast<int>(request.script.size())));
  }
  unsigned flags = HB_BUFFER_FLAG_DEFAULT;
  if (request.atStart) flags |= HB_BUFFER_FLAG_BOT;
  if (request.atEnd) flags |= HB_BUFFER_FLAG_EOT;
  hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>(flags));

  const std::vector<hb_feature_t>* features = nullptr;
  if (request.features && !request.features->empty()) features = &featureList(*request.features);
  hb_shape(request.face->hbFont.get(), buffer, features ? features->data() : nullptr,
           features ? static_cast<unsigned>(features->size()) : 0);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  const double s = request.size / request.face->info.unitsPerEm;
  const double sx = s * request.scaleX;
  const bool tracked = request.tracking != 0 && !isJoiningScript(request.script);
  out.reserve(out.size() + count);
  for (unsigned i = 0; i < count; ++i) {
    ShapedGlyph glyph;
    glyph.gid = infos[i].codepoint;
    glyph.cluster = static_cast<std::int32_t>(infos[i].cluster);
    glyph.ax = positions[i].x_advance * sx;
    glyph.dx = positions[i].x_offset * sx;
    glyph.dy = positions[i].y_offset * s;
    glyph.unsafe = (hb_glyph_info_get_glyph_flags(&infos[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0;
    // The last glyph of each cluster carries the cluster's tracking.
    if (tracked && (i + 1 == count || infos[i + 1].cluster != infos[i].cluster)) {
      glyph.ax += request.tracking;
    }
    out.push_back(glyph);
  }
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

}  // namespace brisle::typeset
