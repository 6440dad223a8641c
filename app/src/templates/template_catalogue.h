#pragma once

// The build functions of the built-in templates, one file each.

#include <string_view>

#include "brisle/model/value.h"

namespace brisle::editor::templates {

model::Value buildFlyer(std::string_view locale);
model::Value buildBrochure(std::string_view locale);
model::Value buildNewsletter(std::string_view locale);
model::Value buildBusinessCards(std::string_view locale);
model::Value buildGreetingCard(std::string_view locale);
model::Value buildPoster(std::string_view locale);

}  // namespace brisle::editor::templates
