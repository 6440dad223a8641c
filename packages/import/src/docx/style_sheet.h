#pragma once

// Word's styles as the reader uses them. A Word style is never copied into
// the publication: a paragraph style is classified onto one of the built-in
// paragraph styles by its id or name (and those of its ancestors), and only
// a style that classifies as nothing lends its character properties to the
// paragraph's runs.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "brisle/import/markup.h"

namespace brisle::import::docx {

struct StyleDefinition {
  std::string id;
  std::string name;                                 // "w:name", else the id
  std::string basedOn;                              // empty when none
  const MarkupNode* paragraphProperties = nullptr;  // "w:pPr" (null when absent)
  const MarkupNode* runProperties = nullptr;        // "w:rPr"
};

// Chains longer than this are cut. Real documents stay far below it; a
// hostile styles part could otherwise chain a million styles and make
// every paragraph walk all of them.
inline constexpr std::size_t MAX_STYLE_CHAIN = 64;

class StyleSheet {
 public:
  StyleSheet() = default;
  // Borrows the tree of "word/styles.xml", which must outlive the sheet.
  explicit StyleSheet(const MarkupNode& stylesPart);

  // The style followed by its based-on ancestors, stopping at a repeat, a
  // missing id or MAX_STYLE_CHAIN members; empty when the id names no style.
  std::vector<const StyleDefinition*> chain(std::string_view styleId) const;

 private:
  std::unordered_map<std::string, StyleDefinition> styles_;
};

// The built-in paragraph style an id or a name stands for, if any ("Heading
// 2" and "heading2" both give "ps_h2").
std::optional<std::string> classifyStyleName(std::string_view idOrName);

// The built-in style a paragraph of this chain gets: the first member that
// classifies, the style itself by its id or name and its ancestors by name;
// without a chain, the id alone.
std::optional<std::string> classifyParagraphStyle(std::string_view styleId,
                                                  const std::vector<const StyleDefinition*>& chain);

}  // namespace brisle::import::docx
