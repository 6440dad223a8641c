#pragma once

// Paragraph preparation: everything line breaking needs, computed once per
// distinct paragraph input.
//
// The runs are joined into one UTF-16 text; bidi levels, grapheme
// boundaries, break opportunities and hyphenation points are computed over
// it; the text is itemised grapheme by grapheme into shaped segments (font
// fallback never splits a cluster), and every UTF-16 unit receives the
// advance of the glyphs whose cluster it is. The width of any stretch is then
// prefix[b] - prefix[a], so the composer measures in constant time and
// reshapes only where a line boundary falls inside a shaping context
// (shaping.h).
//
// Preparation is a pure function of its input and the font registry, apart
// from process-wide memos (the shaping buffer, feature lists, decimal
// separators) and the paragraph's own hyphen memo. Layout caches prepared
// paragraphs under `key`, which the caller builds from everything the
// result depends on.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "brisle/model/styles.h"
#include "brisle/model/value.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/segmentation/line_break.h"
#include "brisle/typeset/shaping/shaped_segment.h"

namespace brisle::typeset {

// What the fields show on the page the paragraph is set on.
struct FieldValues {
  std::string pageNumber;
  std::string pageCount;
  std::string date;
  std::string title;
};

struct ParagraphInput {
  // The document paragraph: `runs`, each with `text` and optional `field`
  // and `link`.
  model::Value para;
  model::ParagraphProps props;
  model::CharProps baseChar;               // the document language filled in
  std::vector<model::CharProps> runProps;  // per run, resolved
  FieldValues fields;
  std::optional<std::string> marker;  // list marker text (UTF-8)
  std::string key;                    // opaque here
};

struct VerticalMetrics {
  double ascent = 0;
  double descent = 0;
  double lineGap = 0;

  bool operator==(const VerticalMetrics&) const = default;
};

struct DropCapLayout {
  std::size_t end = 0;  // the drop cap is the text [0, end)
  int lines = 0;
  double glyphWidth = 0;    // advance of the drop-cap text
  double width = 0;         // glyphWidth plus the gap to the text beside it
  double baselineDrop = 0;  // from the first line's baseline to the drop cap's
};

struct ShapedMarker {
  std::vector<ShapedSegment> segments;
  double width = 0;
};

struct PreparedParagraph {
  std::string key;
  std::u16string text;  // the joined run texts
  std::size_t len = 0;  // text.size()
  model::ParagraphProps props;
  // For an empty paragraph, its first run's properties when it has a run.
  model::CharProps baseChar;
  std::uint8_t baseLevel = 0;
  std::vector<std::uint8_t> levels;     // per unit
  std::vector<std::uint8_t> graphemes;  // len + 1 flags: 1 where a cluster starts
  std::vector<ShapedSegment> segments;  // in text order, tiling [0, len)
  std::vector<double> adv;              // per unit
  std::vector<double> prefix;           // len + 1 running sums of adv
  std::vector<BreakOpportunity> breaks;
  bool hasTabs = false;
  VerticalMetrics nominal;  // the base face at the base size
  double pitch = 0;         // lineHeight of nominal with props.lineSpacing
  std::optional<DropCapLayout> dropCap;
  std::optional<ShapedMarker> marker;
  std::string decimalSep;  // of the base language
  // Memo of hyphenGlyphs: segment start -> shaped hyphen.
  mutable std::unordered_map<std::size_t, std::vector<ShapedGlyph>> hyphenCache;
};

// Throws FontError only when the registry holds no fonts at all.
PreparedParagraph prepareParagraph(const HbFontRegistry& registry, const ParagraphInput& input);

}  // namespace brisle::typeset
