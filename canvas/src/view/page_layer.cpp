/*
 * Paints the page layer from back to front: the desk, the page shadows, the pages with whatever
 * hangs off them, the copies of an Alt-drag and the shading along the spine. The viewport and the
 * placements decide where things go. A running gesture contributes only through its two override
 * maps, which is how dragged items appear moved while the document is unchanged. Finally the
 * canvas is told which state has been painted.
 */
#include "brisle/canvas/page_layer.h"

#include <set>

#include "brisle/editor/editor.h"
#include "brisle/render/drawing_surface.h"
#include "brisle/render/painter.h"

namespace brisle::canvas {

using model::Point;

namespace {

constexpr render::RgbaColor DESK{0xe4 / 255.0, 0xe6 / 255.0, 0xea / 255.0, 1};
constexpr render::RgbaColor SHADOW{0, 0, 0, 0.18};
constexpr double SHADOW_DX = 2;
constexpr double SHADOW_DY = 3;
constexpr double NEAR_VIEW_PX = 2000;  // per unit of zoom
// In screen pixels, so the shading stays equally wide at every zoom.
constexpr double SPINE_SHADOW_PX = 20;
constexpr double DUPLICATE_ALPHA = 0.85;

model::PathCommands rectPath(const model::Rect& r) {
  return {model::moveTo(r.x, r.y), model::lineTo(r.x + r.width, r.y),
          model::lineTo(r.x + r.width, r.y + r.height), model::lineTo(r.x, r.y + r.height),
          model::closePath()};
}

void fillRect(render::DrawingSurface& surface, const model::Rect& rect, render::RgbaColor color) {
  render::SurfacePaint paint;
  paint.color = color;
  surface.fill(rectPath(rect), render::FillRule::NonZero, paint);
}

bool nearView(const Viewport& vp, const model::Rect& screen) {
  // Scaling with zoom makes the margin 2000 page units at any zoom, for example 1000 px at zoom
  // 0.5. Pages just outside the view are still painted, as items hanging off them may reach into
  // it.
  double grow = NEAR_VIEW_PX * vp.zoom;
  return screen.x + screen.width + grow >= 0 && screen.x - grow <= vp.width &&
         screen.y + screen.height + grow >= 0 && screen.y - grow <= vp.height;
}

render::RenderPageOptions pageOptions(const CanvasController& canvas, const Placement& placement,
                                      const PageLayerResources& resources) {
  render::RenderPageOptions options;
  options.doc = &canvas.editor().doc();
  options.layout = resources.layout;
  // Master placements carry -1, which would turn into a huge index when cast; they use 0 and are
  // identified by masterId instead.
  options.pageIndex = placement.pageIndex >= 0 ? static_cast<std::size_t>(placement.pageIndex) : 0;
  if (placement.masterId) options.masterId = placement.masterId;
  options.assets = &canvas.editor().assets();
  options.fonts = resources.fonts;
  options.glyphs = resources.glyphs;
  options.images = resources.images;
  options.scenes = resources.scenes;
  options.placeholders = true;
  // Device pixels per page unit: a ratio of 2 at zoom 2 gives 4.
  options.pixelScale = canvas.devicePixelRatio() * canvas.viewport().zoom;
  return options;
}

}  // namespace

void paintPageLayer(render::DrawingSurface& surface, CanvasController& canvas,
                    const PageLayerResources& resources) {
  // Taken before painting starts, so the key passed on at the end describes the state that
  // painting began with.
  CanvasController::PageLayerKey key = canvas.pageLayerKey();
  const Viewport& vp = canvas.viewport();
  double dpr = canvas.devicePixelRatio();
  model::Matrix device = model::scaling(dpr);
  // From here on coordinates are screen units, with the device ratio applied by the transform.
  surface.setTransform(device);
  fillRect(surface, {0, 0, vp.width, vp.height}, DESK);

  const ItemOverrides* overrides = nullptr;
  const ItemOverrides* copies = nullptr;
  if (Gesture* gesture = canvas.gesture()) {
    overrides = gesture->itemOverrides();
    copies = gesture->duplicateOverrides();
  }
  // A gesture may return a map with nothing in it; as null it leaves the page options at their
  // normal values.
  if (overrides && overrides->empty()) overrides = nullptr;
  if (copies && copies->empty()) copies = nullptr;

  // Pages wait for a second pass, so that all shadows are down first and none falls on a
  // neighbouring page or its overhang. The pointers refer to the canvas's own list, which must not
  // change until the loop is done.
  std::vector<const Placement*> visible;
  for (const Placement& placement : canvas.placements()) {
    Point a = vp.toScreen({placement.x, placement.y});
    model::Rect screen{a.x, a.y, placement.width * vp.zoom, placement.height * vp.zoom};
    if (!nearView(vp, screen)) continue;
    visible.push_back(&placement);
    fillRect(surface, {screen.x + SHADOW_DX, screen.y + SHADOW_DY, screen.width, screen.height},
             SHADOW);
  }
  for (const Placement* placement : visible) {
    surface.save();
    // setTransform replaces the current transform, so the device scale has to be included again.
    // The page matrix acts first, then the device scale.
    surface.setTransform(model::multiply(device, canvas.pageMatrix(*placement)));
    render::RenderPageOptions options = pageOptions(canvas, *placement, resources);
    options.itemOverrides = overrides;
    options.allPartnerItems = overrides != nullptr;
    render::renderPage(surface, options);
    // What hangs off the page stays visible, muted, so it can be grabbed.
    options.allPartnerItems = false;
    render::renderOverhangGhost(surface, options);
    surface.restore();
  }

  // Alt-drag: the copies-to-be over the page, the originals left in place.
  const Placement* active = canvas.activePlacement();
  if (copies && active) {
    // The active page's items that are not being copied. Skipping them leaves only the copies to
    // paint, and the set must outlive renderPage because the options hold a pointer to it.
    std::set<std::string, std::less<>> others;
    for (const model::Value& item : canvas.containerRecord(*active)["items"].elements())
      if (!copies->count(item["id"].asStringView())) others.insert(item["id"].asString());
    surface.save();
    surface.setTransform(model::multiply(device, canvas.pageMatrix(*active)));
    surface.multiplyAlpha(DUPLICATE_ALPHA);
    render::RenderPageOptions options = pageOptions(canvas, *active, resources);
    options.itemOverrides = copies;
    options.skipItems = &others;
    // The page is already painted below: another sheet of paper would cover it, master items would
    // appear twice, and clipping would cut copies off at the page edge.
    options.includeMaster = false;
    options.paper = false;
    options.clip = false;
    render::renderPage(surface, options);
    surface.restore();
  }

  // There is a spine only when exactly two placements touch, so front() exists here.
  if (std::optional<double> spine = spineX(canvas.placements())) {
    const Placement& first = canvas.placements().front();
    Point top = vp.toScreen({*spine, first.y});
    double height = first.height * vp.zoom;
    render::SurfacePaint paint;
    paint.type = render::PaintType::Linear;
    // The transform is back in screen units. A spine at x 400 is shaded from 390 to 410, fading
    // from 10% black in the middle to nothing at both sides.
    paint.x0 = top.x - SPINE_SHADOW_PX / 2;
    paint.x1 = top.x + SPINE_SHADOW_PX / 2;
    paint.y0 = paint.y1 = top.y;
    paint.stops = {{0, {0, 0, 0, 0}}, {0.5, {0, 0, 0, 0.10}}, {1, {0, 0, 0, 0}}};
    surface.fill(rectPath({top.x - SPINE_SHADOW_PX / 2, top.y, SPINE_SHADOW_PX, height}),
                 render::FillRule::NonZero, paint);
  }
  canvas.markPageLayerPainted(std::move(key));
}

}  // namespace brisle::canvas
