#pragma once

// Fixtures shared by the composer and line-setting tests: paragraphs with
// made-up advances, for checking the algorithms to the point, and real
// paragraphs prepared with the built-in fonts.

#include <map>
#include <string>
#include <vector>

#include "brisle/model/styles.h"
#include "brisle/typeset/compose/composer_text.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"

namespace brisle::typeset::testing {

// A paragraph whose every unit advances by a fixed width: letters 5 pt,
// spaces 2.5 pt, unless `widths` says otherwise. Break opportunities are
// the real ones for English; `hyphenPoints` adds hyphenation points.
struct SyntheticText {
  explicit SyntheticText(const std::string& utf8, std::vector<std::size_t> hyphenPoints = {},
                         std::map<char16_t, double> widths = {});
  ComposerText view(std::size_t dropCapEnd = 0, double baseSize = 10) const;

  std::u16string text;
  std::vector<double> prefix;
  std::vector<BreakOpportunity> breaks;
  std::vector<std::uint8_t> graphemes;
};

// Every built-in face, loaded once per test process.
const HbFontRegistry& builtInFonts();

// 10 pt Noto Sans, American English.
model::CharProps textProps(std::string family = "Noto Sans", double size = 10);

struct RunText {
  std::string text;  // UTF-8
  model::CharProps props = textProps();
};

// A paragraph of runs, the first run's properties being the base ones.
PreparedParagraph preparedParagraph(const std::vector<RunText>& runs,
                                    model::ParagraphProps props = {},
                                    std::optional<std::string> marker = std::nullopt);
PreparedParagraph preparedParagraph(const std::string& text, model::ParagraphProps props = {});

std::u16string utf16(const std::string& utf8);

}  // namespace brisle::typeset::testing
