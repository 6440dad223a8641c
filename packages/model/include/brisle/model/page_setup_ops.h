#pragma once

// Changes of the page setup (size, margins, binding) with, optionally, the
// content scaled to the new size. Scaling stretches every item of every
// page and master independently along each axis (x and width by the width
// ratio, y and height by the height ratio), with the pictures' content
// boxes, table rows and columns and the guides; font sizes follow the
// smaller of the two ratios, so text that fitted its frame still fits.
// Groups take the bounds of their scaled children.

#include <string_view>

#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::model {

enum class ContentScaling : std::uint8_t { Keep, Scale };

// The members of `partial` replace those of `setup`; with Scale and a
// changed page size, the content follows the size.
void setPageSetup(Draft& doc, const Value& partial, ContentScaling scaling = ContentScaling::Keep);

// Scales every item, guide and font size of the publication by the ratios.
void scaleContent(Draft& doc, double sx, double sy);

// "portrait" or "landscape": the page size turned, the content left as it is.
void setOrientation(Draft& doc, std::string_view orientation);

// "none" clears the booklet setup; any other binding turns facing pages on.
// An empty edge keeps the current one.
void setBinding(Draft& doc, std::string_view binding, std::string_view edge = {});

}  // namespace brisle::model
