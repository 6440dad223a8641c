/*
 * Turns a paragraph's runs into shaped and measured text with its break opportunities. joinRuns
 * lays the run texts end to end, and the levels, graphemes, segments and breaks made later all
 * refer to offsets in that UTF-16 string. Itemisation cuts it into drafts, each draft is built and
 * shaped into a segment, and the advances are summed per unit. The drop cap sets the order of the
 * steps: its extent has to be known before itemisation, its size needs the face chosen there, and
 * its width needs the sums.
 */
#include "brisle/typeset/shaping/prepared_paragraph.h"

#include <algorithm>
#include <cmath>

#include "brisle/model/text.h"
#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/hyphenation/hyphenation.h"
#include "brisle/typeset/segmentation/characters.h"
#include "brisle/typeset/segmentation/grapheme.h"
#include "brisle/typeset/shaping/font_metrics.h"
#include "shaping/decimal_separator.h"
#include "shaping/face_table.h"
#include "shaping/itemizer.h"
#include "shaping/list_marker.h"
#include "shaping/paragraph_levels.h"
#include "shaping/segment_builder.h"

namespace brisle::typeset {

namespace {

using shaping::RunSpan;

// The drop cap's capitals are never assumed shorter than this fraction of
// the em, so a face with a bogus cap height cannot blow the size up.
constexpr double MIN_DROP_CAP_CAP_HEIGHT = 0.3;
// The gap between a drop cap and the text beside it, in base sizes.
constexpr double DROP_CAP_GAP = 0.3;

const std::string* fieldValue(const FieldValues& fields, model::FieldKind kind) {
  switch (kind) {
    case model::FieldKind::PageNumber:
      return &fields.pageNumber;
    case model::FieldKind::PageCount:
      return &fields.pageCount;
    case model::FieldKind::Date:
      return &fields.date;
    case model::FieldKind::Title:
      return &fields.title;
  }
  return nullptr;
}

// Appends UTF-8 text as UTF-16, ASCII a unit at a time.
void appendAsUtf16(std::u16string& out, std::string_view utf8) {
  // The byte count is enough room, since no valid UTF-8 sequence has fewer bytes than the UTF-16
  // units it becomes: two bytes give one unit, four give two.
  out.reserve(out.size() + utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++i;
    } else {
      const model::unicode::DecodedCodePoint d = model::unicode::decodeUtf8(utf8, i);
      model::unicode::appendUtf16(out, d.cp);
      i += d.length;
    }
  }
}

// Joins the run texts into `text` and records where each run lies.
std::vector<RunSpan> joinRuns(const ParagraphInput& input, std::u16string& text) {
  const std::span<const model::Value> runValues = input.para["runs"].elements();
  std::vector<RunSpan> runs;
  runs.reserve(runValues.size());
  for (std::size_t i = 0; i < runValues.size(); ++i) {
    const model::Value& run = runValues[i];
    RunSpan span;
    span.start = static_cast<std::uint32_t>(text.size());
    appendAsUtf16(text, run["text"].asStringView());
    span.end = static_cast<std::uint32_t>(text.size());
    // Runs beyond the end of runProps fall back to the base properties. Either way the span points
    // into `input`, which must outlive the spans.
    span.props = i < input.runProps.size() ? &input.runProps[i] : &input.baseChar;
    span.link = run["link"].asStringView();
    // The run's own text stays in the joined string; the value to show is kept beside it, so
    // offsets do not depend on how long that value is.
    if (const auto kind = model::parseFieldKind(run["field"].asStringView())) {
      span.isField = true;
      span.fieldValue = model::unicode::utf8ToUtf16(*fieldValue(input.fields, *kind));
    }
    runs.push_back(std::move(span));
  }
  return runs;
}

struct DropCapRequest {
  std::size_t end = 0;  // 0: none
  int lines = 0;
};

// The drop cap covers `chars` clusters, but never the whole text nor a tab
// or a forced line end.
DropCapRequest dropCapExtent(const model::Value& dropCap, std::u16string_view text,
                             const std::vector<std::uint8_t>& graphemes) {
  if (!dropCap.isObject() || text.empty()) return {};
  const int lines = static_cast<int>(dropCap["lines"].asNumber(0));
  const double chars = dropCap["chars"].asNumber(1);
  if (lines <= 1 || chars < 1) return {};
  std::size_t end = 0;
  // The count goes up in whole clusters until it reaches `chars`, so a fraction rounds up: 1.5
  // takes two clusters.
  for (double clusters = 0; end < text.size() && clusters < chars; ++clusters) {
    ++end;
    while (end < text.size() && !graphemes[end])
      ++end;
  }
  // A cap that would take in the whole text is given up, not shortened, so text is always left
  // beside it.
  if (end >= text.size()) return {};
  for (std::size_t i = 0; i < end; ++i) {
    const char16_t u = text[i];
    if (u == TAB || u == COLUMN_BREAK || u == FRAME_BREAK || u == LINE_BREAK) return {};
  }
  return {end, lines};
}

bool isWordUnit(std::u16string_view text, std::size_t at) {
  const char32_t cp = model::unicode::codePointAt(text, at).cp;
  return model::unicode::isLetterOrMark(model::unicode::generalCategory(cp));
}

// Hyphenation points of the runs whose language has patterns, each run's
// range widened to whole words. Neighbouring runs of one language share
// their words, so their ranges are merged first: a paragraph of many short
// runs (emphasis inside words) is scanned once, not once per run.
std::vector<std::size_t> hyphenationPointsOf(std::u16string_view text,
                                             const std::vector<RunSpan>& runs,
                                             std::size_t dropCapEnd) {
  struct Range {
    std::size_t from = 0;
    std::size_t to = 0;
    std::string_view lang;
  };
  std::vector<Range> ranges;
  for (const RunSpan& run : runs) {
    if (run.isField || run.start == run.end || !hasHyphenation(run.props->lang)) continue;
    const std::string_view lang = run.props->lang;
    Range* previous = ranges.empty() ? nullptr : &ranges.back();
    // The previous range was already widened to the end of its word, so it can reach into this
    // run. With "hy" at 0-2 and "phen" at 2-6 in one language, the first range grows to 0-6 and
    // the second run joins it, adding nothing.
    const bool joins = previous && previous->lang == lang && previous->to >= run.start;
    std::size_t from = joins ? previous->from : run.start;
    std::size_t to = joins ? std::max<std::size_t>(previous->to, run.end) : run.end;
    if (!joins) {
      // Only a new range has to look backwards; a joined one keeps the start that was widened
      // earlier.
      while (from > 0 && isWordUnit(text, from - 1))
        --from;
    }
    while (to < text.size() && isWordUnit(text, to))
      ++to;
    if (joins)
      previous->to = to;
    else
      ranges.push_back({from, to, lang});
  }
  std::vector<std::size_t> points;
  for (const Range& range : ranges)
    appendHyphenationPoints(text, range.from, range.to, range.lang, points);
  // A point at the cap's end goes too, since the cap must not be parted from the text after it.
  // Ranges of different languages can overlap where a word changes language, so the points are
  // then sorted and duplicates removed.
  std::erase_if(points, [dropCapEnd](std::size_t point) { return point <= dropCapEnd; });
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

// Adds each glyph's advance to the text unit its cluster names; units that no glyph names keep 0,
// and a negative cluster is left out. The prefix sums have len + 1 entries, so the width of units
// a to b is prefix[b] - prefix[a]: advances 5, 0, 4 give 0, 5, 5, 9.
void sumAdvances(PreparedParagraph& prepared) {
  prepared.adv.assign(prepared.len, 0.0);
  for (const ShapedSegment& segment : prepared.segments) {
    for (const ShapedGlyph& glyph : segment.glyphs) {
      if (glyph.cluster >= 0) prepared.adv[static_cast<std::size_t>(glyph.cluster)] += glyph.ax;
    }
  }
  prepared.prefix.resize(prepared.len + 1);
  prepared.prefix[0] = 0;
  for (std::size_t i = 0; i < prepared.len; ++i)
    prepared.prefix[i + 1] = prepared.prefix[i] + prepared.adv[i];
}

}  // namespace

PreparedParagraph prepareParagraph(const HbFontRegistry& registry, const ParagraphInput& input) {
  PreparedParagraph prepared;
  prepared.key = input.key;
  prepared.props = input.props;

  std::vector<RunSpan> runs = joinRuns(input, prepared.text);
  // A view into prepared.text, so that string must not change from here on.
  const std::u16string_view text = prepared.text;
  prepared.len = text.size();
  // A paragraph without text takes the properties of its first run, so its nominal metrics and
  // pitch follow that run and not the paragraph's base.
  prepared.baseChar = text.empty() && !runs.empty() ? *runs.front().props : input.baseChar;
  const model::CharProps& base = prepared.baseChar;
  prepared.hasTabs = text.find(TAB) != std::u16string_view::npos;

  BidiInfo bidi = shaping::paragraphLevels(text, input.props.direction, base.lang);
  prepared.baseLevel = bidi.baseLevel;
  prepared.levels = std::move(bidi.levels);
  prepared.graphemes = graphemeBoundaries(text);

  // Face slots have meaning only within this table, so the base face, the drafts, the segments and
  // the marker must all go through the same one.
  shaping::FaceTable faces(registry);
  const shaping::SlotFace baseFace = faces.resolve(base);
  const FaceInfo& baseInfo = faces.record(baseFace.slot).info;
  const FontMetrics baseMetrics = fontMetricsAt(baseInfo, base.fontSize, baseFace.line);
  prepared.nominal = {baseMetrics.ascent, baseMetrics.descent, baseMetrics.lineGap};
  prepared.pitch = lineHeight(baseMetrics.ascent, baseMetrics.descent, baseMetrics.lineGap,
                              input.props.lineSpacing);

  const DropCapRequest dropCap = dropCapExtent(input.props.dropCap, text, prepared.graphemes);

  shaping::ItemizerInput itemizerInput;
  itemizerInput.text = text;
  itemizerInput.graphemes = &prepared.graphemes;
  itemizerInput.levels = &prepared.levels;
  itemizerInput.runs = &runs;
  itemizerInput.dropCapEnd = dropCap.end;
  itemizerInput.paragraphScript = shaping::scriptTag(shaping::paragraphScript(text));
  itemizerInput.cjkHint = shaping::cjkLanguageHint(text);
  const std::vector<shaping::SegmentDraft> drafts = shaping::itemize(itemizerInput, faces);

  // The drop cap's capitals reach from the first line's cap height down to
  // the baseline of line `lines`.
  double dropCapSize = 0;
  if (dropCap.end > 0 && !drafts.empty()) {
    const FaceInfo& first = faces.record(drafts.front().face.slot).info;
    const double capRatio = static_cast<double>(first.capHeight) / first.unitsPerEm;
    // The height to fill divided by the cap height per em gives the size. Three lines at pitch 14
    // with a base cap height of 7 make 35, and a ratio of 0.7 gives size 50. The face is that of
    // the first draft, which holds the start of the cap.
    dropCapSize = ((dropCap.lines - 1) * prepared.pitch + baseMetrics.capHeight) /
                  std::max(MIN_DROP_CAP_CAP_HEIGHT, capRatio);
  }

  prepared.segments.reserve(drafts.size());
  // Drafts are in text order and each gives exactly one segment, so the segments keep that order
  // too.
  for (const shaping::SegmentDraft& draft : drafts) {
    ShapedSegment segment = shaping::buildSegment(draft, runs[draft.run], faces, text, dropCapSize);
    shaping::shapeBuiltSegment(segment, faces.record(draft.face.slot), prepared.len);
    prepared.segments.push_back(std::move(segment));
  }
  sumAdvances(prepared);

  std::vector<std::size_t> points;
  if (input.props.hyphenate) points = hyphenationPointsOf(text, runs, dropCap.end);
  prepared.breaks = breakOpportunities(text, base.lang, points);
  if (dropCap.end > 0) {
    // Breaks inside the cap or right after it would part it from its first line; the one at
    // position 0 is kept.
    std::erase_if(prepared.breaks, [&](const BreakOpportunity& b) {
      return b.pos != 0 && b.pos <= dropCap.end && b.pos != prepared.len;
    });
    DropCapLayout layout;
    layout.end = dropCap.end;
    layout.lines = dropCap.lines;
    // Needs sumAdvances to have run: the prefix at the cap's end is the total advance of its
    // glyphs. A cap 30 wide at base size 10 takes up 33 with the gap.
    layout.glyphWidth = prepared.prefix[dropCap.end];
    layout.width = layout.glyphWidth + base.fontSize * DROP_CAP_GAP;
    // The cap sits on the baseline of its last line, so three lines at pitch 14 put it 28 below
    // the first baseline.
    layout.baselineDrop = (dropCap.lines - 1) * prepared.pitch;
    prepared.dropCap = layout;
  }

  if (input.marker) {
    prepared.marker =
        shaping::shapeListMarker(faces, *input.marker, baseFace, base, prepared.baseLevel);
  }
  prepared.decimalSep = shaping::decimalSeparatorFor(base.lang);
  return prepared;
}

}  // namespace brisle::typeset
