// Whole pages: the scene of a page (or of a master shown on its own) on its
// paper, clipped to what the page shows, and the translucent ghost of what
// hangs outside it.

#include <cmath>
#include <memory>
#include <optional>

#include "brisle/model/spreads.h"
#include "brisle/render/painter.h"

namespace brisle::render {

namespace {

// The ghost's clip reaches this far in every direction: far beyond any
// canvas, yet small enough for single-precision rasterisers.
constexpr double GHOST_EXTENT = 1'000'000;

// Holds a scene either borrowed from a cache or built for one paint.
struct SceneHandle {
  std::optional<PageScene> owned;
  const PageScene* scene = nullptr;
};

SceneHandle sceneFor(const RenderPageOptions& options) {
  SceneHandle handle;
  if (!options.doc) return handle;
  const model::Value& doc = *options.doc;
  if (options.scenes) {
    handle.scene =
        options.masterId
            ? options.scenes->master(doc, options.layout, *options.masterId, options.assets)
            : options.scenes->page(doc, options.layout, options.pageIndex, options.includeMaster,
                                   options.assets, options.allPartnerItems);
    return handle;
  }
  // Without a cache the scene is built the way the cache would build it.
  SceneCache once;
  const PageScene* built =
      options.masterId ? once.master(doc, options.layout, *options.masterId, options.assets)
                       : once.page(doc, options.layout, options.pageIndex, options.includeMaster,
                                   options.assets, options.allPartnerItems);
  if (built) {
    handle.owned = *built;
    handle.scene = &*handle.owned;
  }
  return handle;
}

model::PathCommands rectangle(const model::Rect& rect) {
  return {model::moveTo(rect.x, rect.y), model::lineTo(rect.x + rect.width, rect.y),
          model::lineTo(rect.x + rect.width, rect.y + rect.height),
          model::lineTo(rect.x, rect.y + rect.height), model::closePath()};
}

// The same rectangle traced the other way round, a hole under the nonzero
// rule inside a rectangle traced the first way.
void appendHole(model::PathCommands& path, const model::Rect& rect) {
  path.push_back(model::moveTo(rect.x, rect.y));
  path.push_back(model::lineTo(rect.x, rect.y + rect.height));
  path.push_back(model::lineTo(rect.x + rect.width, rect.y + rect.height));
  path.push_back(model::lineTo(rect.x + rect.width, rect.y));
  path.push_back(model::closePath());
}

bool isPartnerGroup(const SceneNode& node) {
  const GroupNode* group = node.group();
  return group && group->fromPartner && group->itemId.empty();
}

// Paints with caches of the options, or with caches made for this paint.
class PaintSession {
 public:
  PaintSession(DrawingSurface& surface, const RenderPageOptions& options) {
    context_.placeholders = options.placeholders;
    context_.itemOverrides = options.itemOverrides;
    context_.skipItems = options.skipItems;
    context_.glyphs = options.glyphs;
    if (!context_.glyphs && options.fonts) {
      ownGlyphs_ = std::make_unique<GlyphCache>(*options.fonts);
      context_.glyphs = ownGlyphs_.get();
    }
    ImageCache* images = options.images;
    if (!images) {
      ownImages_ = std::make_unique<ImageCache>(
          [&surface](std::span<const std::uint8_t> bytes, std::string_view mime) {
            return surface.decodePicture(bytes, mime);
          });
      images = ownImages_.get();
    }
    const model::AssetStore* assets = options.assets;
    context_.image = [images, assets](std::string_view assetId,
                                      std::string_view mime) -> const SurfacePicture* {
      if (!assets) return nullptr;
      return images->get(assetId, assets->get(assetId), mime);
    };
    context_.ownImage = [images](std::string_view assetId, const model::SharedBytes& bytes,
                                 std::string_view mime) {
      return images->get(assetId, bytes, mime);
    };
    if (options.pixelScale) {
      context_.pixelScale = *options.pixelScale;
    } else {
      model::Matrix current = surface.currentTransform();
      double scale = std::hypot(current.a, current.b);
      context_.pixelScale = scale > 0 ? scale : 1;
    }
  }

  const PaintContext& context() const { return context_; }

 private:
  PaintContext context_;
  std::unique_ptr<GlyphCache> ownGlyphs_;
  std::unique_ptr<ImageCache> ownImages_;
};

}  // namespace

void renderPage(DrawingSurface& surface, const RenderPageOptions& options) {
  SceneHandle handle = sceneFor(options);
  if (!handle.scene) return;
  const PageScene& scene = *handle.scene;
  if (options.paper) {
    SurfacePaint paper;
    paper.color = options.paperColor;
    surface.fill(rectangle({0, 0, scene.width, scene.height}), FillRule::NonZero, paper);
  }
  PaintSession session(surface, options);
  surface.save();
  if (options.clip) surface.clip(rectangle(scene.clip), FillRule::NonZero);
  paintNodes(surface, scene.nodes, session.context());
  surface.restore();
}

void renderOverhangGhost(DrawingSurface& surface, const RenderPageOptions& options, double alpha,
                         std::optional<bool> spread) {
  SceneHandle handle = sceneFor(options);
  if (!handle.scene) return;
  const PageScene& scene = *handle.scene;
  SceneNodes outside;
  for (const SceneNode& node : scene.nodes)
    if (!isPartnerGroup(node)) outside.push_back(node);
  if (outside.empty()) return;

  model::PathCommands region =
      rectangle({-GHOST_EXTENT, -GHOST_EXTENT, 2 * GHOST_EXTENT, 2 * GHOST_EXTENT});
  appendHole(region, scene.clip);
  bool spreads = spread.value_or(model::isFacing(*options.doc));
  if (!options.masterId && spreads && scene.partnerIndex >= 0) {
    model::Rect partner = pageClipRect(*options.doc, static_cast<std::size_t>(scene.partnerIndex),
                                       std::nullopt, true);
    partner.x += scene.partnerOffset;
    appendHole(region, partner);
  }
  PaintSession session(surface, options);
  surface.save();
  surface.clip(region, FillRule::NonZero);
  surface.multiplyAlpha(alpha);
  paintNodes(surface, outside, session.context());
  surface.restore();
}

}  // namespace brisle::render
