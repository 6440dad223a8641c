#pragma once

// Item kinds contributed by extensions: a custom item names its kind, and
// the provider registered under that name tells the scene what to draw.
// The registry is shared by the whole program, as the extension registry
// of the editor that forwards to it is.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/geometry.h"
#include "brisle/model/value.h"
#include "brisle/render/scene_nodes.h"

namespace brisle::render {

// One outline of a custom item, in item space, with the fill and stroke
// records of the publication.
struct Drawable {
  model::PathCommands path;
  model::Value fill;
  model::Value stroke;
  std::optional<FillRule> fillRule;  // absent: nonzero
};

struct ItemKindProvider {
  std::string kind;
  std::function<std::vector<Drawable>(const model::Value& item)> toDrawables;
};

// Replaces an earlier provider of the same kind. The returned action
// removes the provider again, but only while it is still the registered one.
std::function<void()> registerItemKind(ItemKindProvider provider);

// The provider registered for a kind, or null.
const ItemKindProvider* findItemKind(std::string_view kind);

}  // namespace brisle::render
