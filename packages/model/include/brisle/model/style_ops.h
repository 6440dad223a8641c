#pragma once

// Defining and deleting paragraph styles, character styles and swatches.
//
// Deleting never leaves a dangling reference behind: what was based on a
// deleted style is based on that style's own parent instead, text that used
// it takes the parent (paragraphs fall back to the default paragraph
// style), and every live reference to a deleted swatch anywhere in the
// publication becomes the plain colour it showed, tint applied.

#include <string_view>

#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::model {

// Stores the style under its id, adding or replacing.
void defineParagraphStyle(Draft& doc, const Value& style);
// Does nothing for a missing style or the default paragraph style.
void deleteParagraphStyle(Draft& doc, std::string_view id);

void defineCharacterStyle(Draft& doc, const Value& style);
void deleteCharacterStyle(Draft& doc, std::string_view id);

// Replaces the swatch with the same id, or appends it.
void defineSwatch(Draft& doc, const Value& swatch);
// Does nothing for a swatch that does not exist.
void deleteSwatch(Draft& doc, std::string_view id);

}  // namespace brisle::model
