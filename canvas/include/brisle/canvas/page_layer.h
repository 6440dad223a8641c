#pragma once

// Painting the page layer: the grey desk, each visible page with its
// shadow, and the pages' scenes at the controller's zoom and scroll in
// device pixels. A move in progress is shown through the gesture's item
// overrides, so the publication is not touched until the drop.

#include "brisle/canvas/canvas_controller.h"

namespace brisle::typeset {
class HbFontRegistry;
struct DocumentLayout;
}  // namespace brisle::typeset

namespace brisle::render {
class DrawingSurface;
class GlyphCache;
class ImageCache;
class SceneCache;
}  // namespace brisle::render

namespace brisle::canvas {

struct PageLayerResources {
  const typeset::HbFontRegistry* fonts = nullptr;
  render::GlyphCache* glyphs = nullptr;
  render::ImageCache* images = nullptr;
  render::SceneCache* scenes = nullptr;
  const typeset::DocumentLayout* layout = nullptr;
};

// Paints the layer and records it as painted on the controller.
void paintPageLayer(render::DrawingSurface& surface, CanvasController& canvas,
                    const PageLayerResources& resources);

}  // namespace brisle::canvas
