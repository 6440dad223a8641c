#pragma once

// The composers over a prepared paragraph: the composer view of it, and the
// indents, widths, tab settings and hyphen widths that frame flow hands to
// the composers for it. Every function object returned here refers to the
// prepared paragraph, which must outlive it.

#include <cstddef>
#include <optional>
#include <vector>

#include "brisle/typeset/compose/composer_text.h"
#include "brisle/typeset/compose/greedy.h"
#include "brisle/typeset/compose/indents.h"
#include "brisle/typeset/compose/knuth_plass.h"
#include "brisle/typeset/compose/tabs.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"

namespace brisle::typeset {

ComposerText composerText(const PreparedParagraph& prepared);

LineIndents lineIndents(const PreparedParagraph& prepared, std::size_t line);

Direction paragraphDirection(const PreparedParagraph& prepared);

// The paragraph's tab stops, default tab width and decimal separator.
TabSettings tabSettings(const PreparedParagraph& prepared);

// True when `align` is "justify" or "justifyAll".
Justify justification(const model::ParagraphProps& props);

HyphenWidthFunction hyphenWidthFunction(const HbFontRegistry& registry,
                                        const PreparedParagraph& prepared);

WidthFunction naturalWidth(const PreparedParagraph& prepared);

double tabbedWidth(const PreparedParagraph& prepared, std::size_t from, std::size_t to, double pen0,
                   const TabSettings& tabs);
// tabbedWidthFunction over a prepared paragraph, which must outlive it.
WidthFunction tabbedWidthFunction(const PreparedParagraph& prepared, double pen0,
                                  const TabSettings& tabs);

std::optional<std::vector<LineBreak>> composeOptimal(const PreparedParagraph& prepared,
                                                     std::size_t from,
                                                     const LineWidthFunction& lineWidth,
                                                     const OptimalOptions& options);

LineBreak breakGreedy(const PreparedParagraph& prepared, std::size_t from, double available,
                      const WidthFunction& width, const HyphenWidthFunction& hyphenWidth);

}  // namespace brisle::typeset
