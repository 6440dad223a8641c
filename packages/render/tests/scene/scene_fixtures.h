#pragma once

// Small publications for scene and painting tests, written as JSON so that
// a test shows the records it draws.

#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/json.h"
#include "brisle/model/value.h"
#include "brisle/render/page_scene.h"

namespace brisle::render::testing {

// A 200 × 100 pt single-sided publication with bleed 9, one master
// "master_a" holding `masterItems`, and one page per entry of `pageItems`
// (each a JSON array of items) showing that master.
model::Value publication(const std::vector<std::string>& pageItems,
                         std::string_view masterItems = "[]");

// The same publication with setup members replaced (a JSON object).
model::Value withSetup(const model::Value& doc, std::string_view setupJson);
// The same publication with `assets` replaced (a JSON object).
model::Value withAssets(const model::Value& doc, std::string_view assetsJson);

// The group node of an item at the top level (or in the partner group).
const GroupNode* findItemGroup(const SceneNodes& nodes, std::string_view itemId);

// The kinds of the nodes, top level only: "group path glyphs".
std::string kindsOf(const SceneNodes& nodes);

}  // namespace brisle::render::testing
