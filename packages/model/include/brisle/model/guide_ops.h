#pragma once

// Ruler guides of a page, a master or the left side of a two-page master,
// named by container id. A container that does not exist, or a guide index
// past the end, is ignored.

#include <cstddef>
#include <string_view>

#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::model {

void addGuide(Draft& doc, std::string_view containerId, const Value& guide);
void moveGuide(Draft& doc, std::string_view containerId, std::size_t index, double position);
void removeGuide(Draft& doc, std::string_view containerId, std::size_t index);

}  // namespace brisle::model
