#pragma once

// Character properties of a run, from the "w:rPr" layers that apply to it:
// those of the paragraph style (when it lends them), of the character
// style chain, oldest ancestor first, and the run's own. Later layers
// override earlier ones property by property.

#include <vector>

#include "brisle/import/markup.h"
#include "brisle/model/value.h"
#include "docx/wordml.h"

namespace brisle::import::docx {

using PropertyLayers = std::vector<const PropertyElement*>;

// A "w:rPr" ready to be applied as a layer.
PropertyElement runPropertyLayer(const MarkupNode& rPr);

// Whether the run is right-to-left ("w:rtl"), which selects the
// complex-script variants of bold, italic, size, font and language.
bool isRightToLeftRun(const PropertyLayers& layers);

// The run's local props; those that end at their defaults (weight 400,
// style normal, position normal, no underline, no strikethrough) are left
// out so that the paragraph style shows through.
model::Value runProps(const PropertyLayers& layers);

}  // namespace brisle::import::docx
