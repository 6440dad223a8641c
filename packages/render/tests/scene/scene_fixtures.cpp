/*
 * Splices caller-supplied JSON fragments into one fixed document text and parses it, so a
 * malformed fragment surfaces at the parse. Variants come from copying a parsed value with some
 * members replaced, which leaves the source document usable for other cases. The remaining helpers
 * search or summarise the node list of a built scene.
 */
#include "scene_fixtures.h"

namespace brisle::render::testing {

// Page ids count from zero in argument order, so two entries give page_0 and page_1.
model::Value publication(const std::vector<std::string>& pageItems, std::string_view masterItems) {
  std::string pages;
  for (std::size_t i = 0; i < pageItems.size(); ++i) {
    if (i) pages += ",";
    pages += R"({"id":"page_)" + std::to_string(i) + R"(","masterId":"master_a","items":)" +
             pageItems[i] + R"(,"guides":[]})";
  }
  std::string json = R"({"format":"brisle-dtp","version":2,"id":"doc_test",
    "meta":{"title":"Test"},
    "setup":{"width":200,"height":100,"bleed":9,"facingPages":false,"binding":"none",
             "bindingEdge":"left"},
    "masters":[{"id":"master_a","name":"A-Master","items":)" +
                     std::string(masterItems) + R"(,"guides":[],"left":null}],
    "pages":[)" + pages +
                     R"(],
    "stories":{},
    "swatches":[{"id":"sw_red","name":"Red","color":{"space":"rgb","r":1,"g":0,"b":0}},
                {"id":"sw_cyan","name":"Cyan","color":{"space":"cmyk","c":1,"m":0,"y":0,"k":0}}],
    "assets":{}})";
  return model::parseJson(json);
}

model::Value withSetup(const model::Value& doc, std::string_view setupJson) {
  model::Value setup = doc["setup"];
  const model::Value changes = model::parseJson(setupJson);
  // Replacement is per member: {"bleed":0} changes bleed and keeps width, height and the rest.
  for (const model::Member& member : changes.members())
    setup = setup.with(member.key, member.value);
  return doc.with("setup", setup);
}

model::Value withAssets(const model::Value& doc, std::string_view assetsJson) {
  return doc.with("assets", model::parseJson(assetsJson));
}

const GroupNode* findItemGroup(const SceneNodes& nodes, std::string_view itemId) {
  for (const SceneNode& node : nodes) {
    const GroupNode* group = node.group();
    if (!group) continue;
    if (group->itemId == itemId) return group;
    // The search descends only into partner groups without an item id, so an item nested in an
    // ordinary group is not found.
    if (group->itemId.empty() && group->fromPartner)
      if (const GroupNode* inner = findItemGroup(group->children, itemId)) return inner;
  }
  return nullptr;
}

std::string kindsOf(const SceneNodes& nodes) {
  std::string kinds;
  for (const SceneNode& node : nodes) {
    if (!kinds.empty()) kinds += ' ';
    kinds += sceneNodeKindName(node.kind());
  }
  return kinds;
}

}  // namespace brisle::render::testing
