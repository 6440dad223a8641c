#include "brisle/editor/vector_pictures.h"

#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "brisle/import/svg/svg_import.h"
#include "brisle/model/defaults.h"
#include "brisle/render/page_scene.h"
#include "brisle/typeset/layout/typeset_engine.h"

namespace brisle::editor {

namespace {

using model::Value;

// Inner bitmaps are named after the drawing, so that picture caches keyed
// by asset id find them again when the drawing is expanded once more.
struct InnerAssets {
  model::AssetStore store;
  std::map<std::string, std::string, std::less<>> renamed;
};

// The nodes as a drawing shows them inside a frame: no item ids (those of
// the converted items mean nothing to the publication, and must not match
// its overrides or skipped items), no placeholders for bitmaps it cannot
// draw, and inner bitmaps carrying their bytes.
void settle(render::SceneNodes& nodes, const InnerAssets& inner) {
  render::SceneNodes kept;
  kept.reserve(nodes.size());
  for (render::SceneNode& node : nodes) {
    if (node.placeholder()) continue;
    if (auto* group = std::get_if<render::GroupNode>(&node.value)) {
      group->itemId.clear();
      settle(group->children, inner);
    } else if (auto* image = std::get_if<render::ImageNode>(&node.value)) {
      auto found = inner.renamed.find(image->assetId);
      if (found == inner.renamed.end()) continue;
      image->bytes = inner.store.get(found->second);
      image->assetId = found->second;
    }
    kept.push_back(std::move(node));
  }
  nodes = std::move(kept);
}

}  // namespace

std::optional<render::VectorPicture> svgVectorPicture(std::string_view assetId,
                                                      const model::Bytes& bytes,
                                                      typeset::TypesetEngine* engine) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  import::SvgConversion conversion = import::importSvg(text);
  if (conversion.items.empty()) return std::nullopt;

  InnerAssets inner;
  std::vector<model::Member> assetRecords;
  for (const import::SvgAsset& asset : conversion.assets) {
    const std::string id = asset.meta["id"].asString();
    if (!asset.bytes) continue;
    const std::string name = std::string(assetId) + "#" + std::to_string(inner.renamed.size() + 1);
    inner.renamed.emplace(id, name);
    inner.store.set(id, asset.bytes);
    inner.store.set(name, asset.bytes);
    assetRecords.push_back({id, asset.meta});
  }
  std::vector<model::Member> stories;
  for (const Value& story : conversion.stories)
    stories.push_back({story["id"].asString(), story});

  // A publication of its own holds the drawing, so that its text frames
  // are laid out and its items drawn by the same code as any page's.
  model::DocumentOptions options;
  options.width = conversion.canvas.width > 0 ? conversion.canvas.width : conversion.width;
  options.height = conversion.canvas.height > 0 ? conversion.canvas.height : conversion.height;
  Value doc = model::createDocument(options);
  const Value page = doc["pages"][0].with("items", Value::array(conversion.items));
  doc = doc.with("pages", Value::array({page}))
            .with("stories", Value::object(std::move(stories)))
            .with("assets", Value::object(std::move(assetRecords)));

  std::optional<typeset::DocumentLayout> layout;
  if (engine && !conversion.stories.empty()) layout = engine->layout(doc);

  render::PageSceneOptions sceneOptions;
  sceneOptions.availableAssets = &inner.store;
  render::SceneNodes nodes;
  for (const Value& item : conversion.items)
    render::itemNodes(doc, layout ? &*layout : nullptr, page["id"].asStringView(), item, false,
                      sceneOptions, nodes);
  settle(nodes, inner);

  // The items start at the top-left corner of what was drawn; the frame
  // shows the whole canvas.
  render::VectorPicture picture;
  picture.width = *options.width;
  picture.height = *options.height;
  render::GroupNode placed;
  placed.transform = model::translation(conversion.drawnOrigin.x, conversion.drawnOrigin.y);
  placed.children = std::move(nodes);
  if (!placed.children.empty()) picture.nodes.push_back(render::SceneNode{std::move(placed)});
  return picture;
}

namespace {

// A drawing that cannot be expanded stays a placeholder; it must not stop
// the page around it from being drawn or exported.
std::optional<render::VectorPicture> expandOrNothing(std::string_view assetId,
                                                     const model::Bytes& bytes,
                                                     typeset::TypesetEngine* engine) {
  try {
    return svgVectorPicture(assetId, bytes, engine);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::function<void()> drawVectorPictures(const typeset::HbFontRegistry* fonts,
                                         std::weak_ptr<const void> fontsAlive) {
  // An engine per drawing: expansions are cached anyway, and nothing set
  // with fonts that have since changed is kept.
  return render::setVectorPictureExpander(
      [fonts, alive = std::move(fontsAlive)](std::string_view assetId, const model::Bytes& bytes) {
        if (!fonts || alive.expired()) return expandOrNothing(assetId, bytes, nullptr);
        typeset::TypesetEngine engine(*fonts);
        return expandOrNothing(assetId, bytes, &engine);
      });
}

VectorPictureScope::VectorPictureScope(const typeset::HbFontRegistry& fonts)
    : alive_(std::make_shared<const int>(0)), remove_(drawVectorPictures(&fonts, alive_)) {}

VectorPictureScope::~VectorPictureScope() {
  remove_();
}

}  // namespace brisle::editor
