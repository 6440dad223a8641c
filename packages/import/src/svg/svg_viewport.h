#pragma once

// View boxes and preserveAspectRatio: how the user space of an svg or
// symbol element is fitted into its viewport.

#include <optional>
#include <string_view>

#include "brisle/model/geometry.h"

namespace brisle::import::svg {

// Four numbers with a positive width and height, else nothing.
std::optional<model::Rect> parseViewBox(const std::string* text);

// Maps the view box into the viewport (x, y, width, height) as
// `preserveAspectRatio` says; without a view box, a translation to (x, y).
model::Matrix viewBoxTransform(const std::optional<model::Rect>& viewBox,
                               std::string_view preserveAspectRatio, const model::Rect& viewport);

}  // namespace brisle::import::svg
