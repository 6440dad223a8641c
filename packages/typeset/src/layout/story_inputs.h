#pragma once

// Story inputs: for every paragraph of a story at a font scale, its
// resolved paragraph, base character and run properties, its list marker
// and the content key its prepared form is cached under.
//
// Resolution walks style chains and serialises every property set, which
// is most of what an unchanged paragraph would cost a pass; it is memoised
// by the identity of the paragraph node and of the style tables, so only
// edited paragraphs (new nodes) and edited styles pay for it again.
//
// Paragraphs are resolved when the flow first reaches them, so a layout
// that stops after the first page resolves little more than that page
// shows. List markers count through the paragraphs before, so they are
// worked out for a prefix of the story that doubles as the flow goes on.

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

class StoryInputs {
 public:
  // A story without text.
  StoryInputs() = default;
  // The caches and the registry must outlive the inputs.
  StoryInputs(LayoutCaches& caches, const HbFontRegistry& registry, const model::Value& doc,
              const model::Value& story, double scale);

  std::size_t size() const { return count_; }
  // Resolves the paragraphs up to `index` when they are not yet.
  const StoryParagraph& paragraph(std::size_t index) const;

 private:
  void resolveThrough(std::size_t index) const;

  LayoutCaches* caches_ = nullptr;
  const HbFontRegistry* registry_ = nullptr;
  model::Value doc_;
  model::Value paragraphs_;
  double scale_ = 1;
  std::size_t count_ = 0;
  mutable std::vector<StoryParagraph> resolved_;
};

// The paragraph's key on a page: field values are added when it shows a
// field, whose text differs from page to page.
std::string paragraphKey(const StoryParagraph& paragraph, const FieldValues& fields);

// The input prepareParagraph() takes.
ParagraphInput paragraphInput(const StoryParagraph& paragraph, const FieldValues& fields,
                              std::string key);

}  // namespace brisle::typeset
