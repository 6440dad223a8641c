// Glyph runs as PDF text. Glyphs are placed exactly where the layout put
// them: each line of equal baseline is one TJ array whose adjustments move
// the viewer's pen (which advances by the embedded widths) to every glyph's
// own x. Extractable text comes from the ToUnicode map, one text per glyph;
// where glyphs cannot say their text in order (decomposed characters,
// reordered clusters, a glyph shared by two texts) the run is wrapped in an
// ActualText span as well.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "brisle/export/pdf_page_content.h"
#include "brisle/model/unicode/utf.h"
#include "brisle/render/scene_paint.h"
#include "pdf_numbers.h"

namespace brisle::exporter {

using page::deviceColor;
using page::roundTo;

namespace {

// Glyphs whose y differs by no more than this share a text line.
constexpr double SAME_BASELINE = 0.0001;
// A later glyph of a cluster stands for it only when it is wider by more.
constexpr double WIDER_GLYPH = 0.000001;

std::string hex4(std::uint32_t value) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value & 0xFFFF));
  return digits;
}

std::string codePointText(char32_t cp) {
  std::string text;
  model::unicode::appendUtf8(text, cp);
  return text;
}

}  // namespace

std::string actualTextString(std::string_view utf8Text) {
  std::string out = "<FEFF";
  for (const char16_t unit : model::unicode::utf8ToUtf16(utf8Text))
    out += hex4(unit);
  return out + ">";
}

GlyphTexts mapGlyphTexts(const typeset::GlyphRun& run, const GlyphFontText& fontText) {
  const auto& glyphs = run.glyphs;
  GlyphTexts result;
  result.texts.resize(glyphs.size());

  // The distinct clusters in order, and per cluster (by its index there)
  // its text, its glyph count and the glyph that stands for it: sorted
  // vectors, so that a run costs no allocation per glyph.
  std::vector<std::int32_t> clusters;
  clusters.reserve(glyphs.size());
  for (const auto& glyph : glyphs) {
    if (glyph.cluster >= 0) clusters.push_back(glyph.cluster);
  }
  std::sort(clusters.begin(), clusters.end());
  clusters.erase(std::unique(clusters.begin(), clusters.end()), clusters.end());
  if (clusters.empty()) {
    if (glyphs.size() == 1) {
      result.texts[0] = run.text;
      return result;
    }
    std::vector<char32_t> cps;
    for (std::size_t at = 0; at < run.text.size();) {
      const auto decoded = model::unicode::decodeUtf8(run.text, at);
      cps.push_back(decoded.cp);
      at += decoded.length;
    }
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      result.texts[i] =
          cps.size() == glyphs.size() ? codePointText(cps[i]) : fontText(glyphs[i].glyphId);
    }
    return result;
  }
  const auto indexOf = [&clusters](std::int32_t cluster) {
    return static_cast<std::size_t>(std::lower_bound(clusters.begin(), clusters.end(), cluster) -
                                    clusters.begin());
  };

  // Clusters are UTF-16 offsets in the paragraph; the run's text starts at
  // the run's `start`.
  const std::u16string units = model::unicode::utf8ToUtf16(run.text);
  std::vector<std::string> clusterTexts(clusters.size());
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const long long next =
        i + 1 < clusters.size() ? clusters[i + 1] : static_cast<long long>(run.end);
    const long long size = static_cast<long long>(units.size());
    const long long from =
        std::clamp<long long>(clusters[i] - static_cast<long long>(run.start), 0, size);
    const long long to =
        std::clamp<long long>(next - static_cast<long long>(run.start), from, size);
    clusterTexts[i] = model::unicode::utf16ToUtf8(std::u16string_view(units).substr(
        static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
  }

  constexpr std::size_t NONE = static_cast<std::size_t>(-1);
  std::vector<std::size_t> representative(clusters.size(), NONE);
  std::vector<std::size_t> glyphCount(clusters.size(), 0);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i].cluster < 0) continue;
    const std::size_t c = indexOf(glyphs[i].cluster);
    ++glyphCount[c];
    std::size_t& stands = representative[c];
    if (stands == NONE || glyphs[i].advance > glyphs[stands].advance + WIDER_GLYPH) stands = i;
  }
  const bool leftToRight = run.level % 2 == 0;
  if (leftToRight) {
    for (const std::size_t count : glyphCount) {
      if (count > 1) result.marked = true;
    }
  }

  std::optional<std::int32_t> previous;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const std::int32_t cluster = glyphs[i].cluster;
    if (cluster < 0) {
      result.texts[i] = fontText(glyphs[i].glyphId);
      continue;
    }
    const std::size_t c = indexOf(cluster);
    if (representative[c] != i) continue;
    result.texts[i] = clusterTexts[c];
    if (previous && (leftToRight ? cluster < *previous : cluster > *previous)) result.marked = true;
    previous = cluster;
  }
  return result;
}

void PdfRenderer::drawGlyphs(const render::GlyphsNode& node, DrawState& state) {
  const typeset::GlyphRun& run = node.run;
  if (run.glyphs.empty()) return;
  EmbeddedFont& font = fontEmbedder_.get(run.fontId);
  auto [named, isNew] = fontNames_.try_emplace(run.fontId);
  if (isNew) named->second = "F" + std::to_string(fontNames_.size());
  state.res->font(named->second, font.ref());

  const GlyphTexts texts = mapGlyphTexts(run, [&font](std::uint32_t glyph) {
    const std::optional<char32_t> cp = font.unicodeOf(glyph);
    return cp ? codePointText(*cp) : std::string();
  });
  bool conflict = false;
  for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
    if (!font.use(run.glyphs[i].glyphId, texts.texts[i])) conflict = true;
  }
  const bool marked = (texts.marked || conflict) && !run.text.empty();

  ContentStream& out = *state.out;
  out.save();
  if (marked) out.op("/Span <</ActualText " + actualTextString(run.text) + ">> BDC");
  const double alpha = state.alpha * node.color.alpha();
  if (alpha < 1) out.op("/" + extGState(alpha, alpha, *state.res) + " gs");
  out.fillColor(deviceColor(node.color));
  if (run.syntheticBold) {
    out.strokeColor(deviceColor(node.color));
    out.op(num(run.fontSize * render::SYNTHETIC_BOLD_STROKE) + " w 1 j 2 Tr");
  }
  out.op("BT").op("/" + named->second + " " + num(run.fontSize) + " Tf");
  const double scale = run.scaleX > 0 ? run.scaleX : 1;
  if (scale != 1) out.op(num(scale * 100) + " Tz");

  // Text space units per thousandth of an em, in the scaled text space.
  const double perThousandth = run.fontSize * scale / 1000;
  const double skew = run.syntheticItalic ? render::SYNTHETIC_ITALIC_SKEW : 0;
  for (std::size_t first = 0; first < run.glyphs.size();) {
    const double baseline = run.glyphs[first].y;
    std::size_t last = first;
    while (last < run.glyphs.size() && std::abs(run.glyphs[last].y - baseline) <= SAME_BASELINE)
      ++last;
    out.op("1 0 " + num(skew, 5) + " -1 " + num(run.glyphs[first].x) + " " + num(baseline) + " Tm");
    std::string array = "[";
    std::string pending;
    auto flush = [&] {
      if (pending.empty()) return;
      if (array.size() > 1) array += ' ';
      array += "<" + pending + ">";
      pending.clear();
    };
    double pen = run.glyphs[first].x;
    for (std::size_t i = first; i < last; ++i) {
      const typeset::PositionedGlyph& glyph = run.glyphs[i];
      if (perThousandth > 0) {
        const double adjustment = roundTo((pen - glyph.x) / perThousandth, 3);
        if (std::abs(adjustment) >= 0.001) {
          flush();
          if (array.size() > 1) array += ' ';
          array += num(adjustment, 3);
          pen -= adjustment * perThousandth;
        }
      }
      pending += hex4(font.code(glyph.glyphId));
      pen += font.width(glyph.glyphId) * perThousandth;
    }
    flush();
    out.op(array + "] TJ");
    first = last;
  }
  out.op("ET");
  if (marked) out.op("EMC");
  out.restore();
}

}  // namespace brisle::exporter
