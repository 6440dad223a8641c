#pragma once

// Story inputs: for every paragraph of a story at a font scale, its
// resolved paragraph, base character and run properties, its list marker
// and the content key its prepared form is cached under.
//
// Resolution walks style chains and serialises every property set, which
// is most of what an unchanged paragraph would cost a pass; it is memoised
// by the identity of the paragraph node and of the style tables, so only
// edited paragraphs (new nodes) and edited styles pay for it again.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brisle/model/styles.h"
#include "brisle/model/value.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"
#include "layout/layout_caches.h"

namespace brisle::typeset {

struct ResolvedParagraph {
  // The nodes the memo is keyed by, held so their addresses stay theirs.
  model::Value paragraph;
  model::Value paragraphStyles;
  model::Value characterStyles;

  model::ParagraphProps props;
  model::CharProps baseChar;
  std::vector<model::CharProps> runProps;
  std::string contentKey;  // runs and properties, serialised
  bool hasField = false;
};

struct StoryParagraph {
  std::shared_ptr<const ResolvedParagraph> resolved;
  std::optional<std::string> marker;
  std::string key;  // content key, marker and registry version
};

struct StoryInputs {
  std::vector<StoryParagraph> paragraphs;
};

StoryInputs storyInputs(LayoutCaches& caches, const HbFontRegistry& registry,
                        const model::Value& doc, const model::Value& story, double scale);

// The paragraph's key on a page: field values are added when it shows a
// field, whose text differs from page to page.
std::string paragraphKey(const StoryParagraph& paragraph, const FieldValues& fields);

// The input prepareParagraph() takes.
ParagraphInput paragraphInput(const StoryParagraph& paragraph, const FieldValues& fields,
                              std::string key);

}  // namespace brisle::typeset
