#pragma once

// Painting page scenes on a drawing surface: the screen canvas, thumbnails
// and PNG export all draw through these functions, so what is seen is what
// is exported.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "brisle/model/asset_store.h"
#include "brisle/model/geometry.h"
#include "brisle/model/value.h"
#include "brisle/render/drawing_surface.h"
#include "brisle/render/page_scene.h"
#include "brisle/render/paint_caches.h"
#include "brisle/render/scene_nodes.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/lines/line_layout.h"

namespace brisle::render {

using PictureLookup =
    std::function<const SurfacePicture*(std::string_view assetId, std::string_view mime)>;
// For pictures that carry their own bytes.
using OwnPictureLookup = std::function<const SurfacePicture*(
    std::string_view assetId, const model::SharedBytes& bytes, std::string_view mime)>;

struct PaintContext {
  GlyphCache* glyphs = nullptr;  // null: no text is drawn
  PictureLookup image;           // empty: no pictures are drawn
  OwnPictureLookup ownImage;     // empty: no pictures with their own bytes are drawn
  bool placeholders = false;
  // Page-space matrices applied outside an item's own transform (the canvas
  // shows items being dragged this way).
  const std::map<std::string, model::Matrix, std::less<>>* itemOverrides = nullptr;
  const std::set<std::string, std::less<>>* skipItems = nullptr;
  double pixelScale = 1;  // device pixels per point
};

void paintNodes(DrawingSurface& surface, const SceneNodes& nodes, const PaintContext& context);

// From glyph units (y up) to the run's space at the glyph's position.
model::Matrix glyphMatrix(const typeset::GlyphRun& run, int unitsPerEm, double x, double y);

void drawGlyphRun(DrawingSurface& surface, const typeset::GlyphRun& run, const ResolvedColor& color,
                  GlyphCache& glyphs);

// "rgb(255 0 0)", or "rgb(255 0 0 / 0.5)" when alpha is below 1.
std::string cssColor(const ResolvedColor& color);

struct RenderPageOptions {
  const model::Value* doc = nullptr;
  const typeset::DocumentLayout* layout = nullptr;
  std::size_t pageIndex = 0;
  std::optional<std::string> masterId;  // paint a master instead of a page
  bool includeMaster = true;
  const model::AssetStore* assets = nullptr;  // null: no picture bytes
  bool allPartnerItems = false;
  const typeset::HbFontRegistry* fonts = nullptr;  // null: no text
  GlyphCache* glyphs = nullptr;                    // default: a cache for this paint over `fonts`
  ImageCache* images = nullptr;                    // default: a cache for this paint
  SceneCache* scenes = nullptr;                    // default: the scene is built for this paint
  bool placeholders = true;
  const std::map<std::string, model::Matrix, std::less<>>* itemOverrides = nullptr;
  const std::set<std::string, std::less<>>* skipItems = nullptr;
  std::optional<double> pixelScale;  // default: from the current transform
  bool paper = true;
  RgbaColor paperColor{1, 1, 1, 1};
  bool clip = true;
};

// Paper, then the scene clipped to the page's area. A missing page or
// master draws nothing.
void renderPage(DrawingSurface& surface, const RenderPageOptions& options);

// What lies outside the page (and, for a spread without a master, outside
// its partner), drawn translucently; the partner's items are left out.
void renderOverhangGhost(DrawingSurface& surface, const RenderPageOptions& options,
                         double alpha = 0.35, std::optional<bool> spread = std::nullopt);

}  // namespace brisle::render
