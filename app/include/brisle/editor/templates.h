#pragma once

// The built-in templates of the New Publication dialog. Each builds a
// complete example publication from code (styles, swatches, master items,
// text, shapes and picture placeholders) for a locale: Letter-region
// locales get the template's US paper, all others its ISO paper, so the
// same card makes a Letter flyer in New York and an A4 one in Berlin.
// Names and descriptions are interface text keys; the accent colour is
// what the card shows until its thumbnail is drawn.

#include <span>
#include <string_view>

#include "brisle/model/value.h"

namespace brisle::editor {

struct PublicationTemplate {
  std::string_view id;
  std::string_view nameKey;
  std::string_view descriptionKey;
  std::string_view accent;  // "#rrggbb"
  model::Value (*build)(std::string_view locale);
};

// In the order the dialog shows them.
std::span<const PublicationTemplate> publicationTemplates();
// Null when no template has the id.
const PublicationTemplate* findTemplate(std::string_view id);

}  // namespace brisle::editor
