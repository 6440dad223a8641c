#pragma once

// Items that a move, a resize, a rotation or a nudge pushed across the
// spine of a spread belong to the page they now stand on.

#include <span>
#include <string>

#include "brisle/model/draft.h"

namespace brisle::canvas {

// Each top-level item of a page whose bounds' centre left the page towards
// its spread partner moves to that page, its coordinates shifted by the
// partner's offset.
void rehomeAcrossSpine(model::Draft& draft, std::span<const std::string> ids);

}  // namespace brisle::canvas
