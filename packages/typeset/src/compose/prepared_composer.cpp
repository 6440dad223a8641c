// The composers applied to prepared paragraphs.

#include "brisle/typeset/compose/prepared_composer.h"

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/shaping/shaping.h"

namespace brisle::typeset {

// Gathers what the composers read from a paragraph, so they need not know PreparedParagraph. A
// dropCapEnd of 0 means there is no drop cap.
ComposerText composerText(const PreparedParagraph& prepared) {
  ComposerText text;
  text.text = prepared.text;
  text.prefix = prepared.prefix;
  text.breaks = prepared.breaks;
  text.graphemes = prepared.graphemes;
  text.dropCapEnd = prepared.dropCap ? prepared.dropCap->end : 0;
  text.baseSize = prepared.baseChar.fontSize;
  return text;
}

// The marker width stays unset without a marker, and the general lineIndents then leaves the first
// line of a list at the plain list indent.
LineIndents lineIndents(const PreparedParagraph& prepared, std::size_t line) {
  IndentMetrics metrics;
  metrics.baseSize = prepared.baseChar.fontSize;
  if (prepared.marker) metrics.markerWidth = prepared.marker->width;
  if (prepared.dropCap) {
    metrics.dropCapLines = prepared.dropCap->lines;
    metrics.dropCapWidth = prepared.dropCap->width;
  }
  return lineIndents(prepared.props, metrics, line);
}

// Odd embedding levels run right to left, as in the Unicode bidirectional algorithm: 1 is Rtl, 0
// and 2 are Ltr.
Direction paragraphDirection(const PreparedParagraph& prepared) {
  return prepared.baseLevel % 2 == 1 ? Direction::Rtl : Direction::Ltr;
}

// The separator is converted because the tab code searches for it in UTF-16 text.
TabSettings tabSettings(const PreparedParagraph& prepared) {
  return tabSettings(prepared.props.tabStops, prepared.props.defaultTabWidth,
                     model::unicode::utf8ToUtf16(prepared.decimalSep));
}

// Tells whether spaces may stretch and shrink. Both justified alignments count; how they treat the
// last line is settled in effectiveAlign.
Justify justification(const model::ParagraphProps& props) {
  return props.align == model::TextAlign::Justify || props.align == model::TextAlign::JustifyAll
             ? Justify::Yes
             : Justify::No;
}

// The result refers to both arguments, so the registry and the paragraph must outlive it.
HyphenWidthFunction hyphenWidthFunction(const HbFontRegistry& registry,
                                        const PreparedParagraph& prepared) {
  return [&registry, &prepared](std::size_t pos) { return hyphenWidth(registry, prepared, pos); };
}

WidthFunction naturalWidth(const PreparedParagraph& prepared) {
  return naturalWidth(composerText(prepared));
}

// Places the tabs from the start of the line on each call. To measure one line at many ends,
// tabbedWidthFunction keeps the parts already placed.
double tabbedWidth(const PreparedParagraph& prepared, std::size_t from, std::size_t to, double pen0,
                   const TabSettings& tabs) {
  return tabbedWidth(composerText(prepared), from, to, pen0, tabs);
}

WidthFunction tabbedWidthFunction(const PreparedParagraph& prepared, double pen0,
                                  const TabSettings& tabs) {
  return tabbedWidthFunction(composerText(prepared), pen0, tabs);
}

std::optional<std::vector<LineBreak>> composeOptimal(const PreparedParagraph& prepared,
                                                     std::size_t from,
                                                     const LineWidthFunction& lineWidth,
                                                     const OptimalOptions& options) {
  return composeOptimal(composerText(prepared), from, lineWidth, options);
}

// Uses the given width function for both the fitting and the cutting of long words, so a line with
// tabs needs the tabbed one here.
LineBreak breakGreedy(const PreparedParagraph& prepared, std::size_t from, double available,
                      const WidthFunction& width, const HyphenWidthFunction& hyphenWidth) {
  return breakGreedy(composerText(prepared), from, available, width, hyphenWidth);
}

}  // namespace brisle::typeset
