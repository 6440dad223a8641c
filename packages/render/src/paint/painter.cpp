// The painter: scene nodes onto a drawing surface, node by node.

#include "brisle/render/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "brisle/render/scene_paint.h"

namespace brisle::render {

namespace {

// The light washes and crosses of picture frames that have nothing to show.
constexpr RgbaColor PENDING_PICTURE_FILL{120 / 255.0, 130 / 255.0, 150 / 255.0, 0.12};
constexpr RgbaColor EMPTY_FRAME_FILL{120 / 255.0, 130 / 255.0, 150 / 255.0, 0.10};
constexpr RgbaColor EMPTY_FRAME_LINE{110 / 255.0, 120 / 255.0, 140 / 255.0, 0.55};
// The red pair serves every placeholder reason other than Empty.
constexpr RgbaColor PROBLEM_FRAME_FILL{200 / 255.0, 60 / 255.0, 60 / 255.0, 0.10};
constexpr RgbaColor PROBLEM_FRAME_LINE{200 / 255.0, 60 / 255.0, 60 / 255.0, 0.6};
constexpr RgbaColor ICON_FILL{1, 1, 1, 0.9};
// The picture icon is drawn only when it would be at least this many device
// pixels, and never more than twice this size.
constexpr double ICON_MIN_PIXELS = 4;
constexpr double ICON_MAX_PIXELS = 40;

SurfacePaint solidPaint(const RgbaColor& color) {
  SurfacePaint paint;
  paint.color = color;
  return paint;
}

// Copies the geometry of all paint types, whichever one is set. Stops keep their order, and their
// offsets are held within 0 to 1.
SurfacePaint surfacePaint(const Paint& paint) {
  SurfacePaint result;
  result.type = paint.type;
  result.color = toRgbaColor(paint.color);
  result.x0 = paint.x0;
  result.y0 = paint.y0;
  result.x1 = paint.x1;
  result.y1 = paint.y1;
  result.cx = paint.cx;
  result.cy = paint.cy;
  result.r = paint.r;
  for (const GradientStop& stop : paint.stops)
    result.stops.push_back({std::clamp(stop.offset, 0.0, 1.0), toRgbaColor(stop.color)});
  return result;
}

SurfaceStroke surfaceStroke(const StrokeStyle& style) {
  return SurfaceStroke{toRgbaColor(style.color), style.width, style.dash, style.join, style.cap};
}

// How many separate paints a node makes, to tell when a translucent group
// needs a layer of its own.
int paintingOperations(const SceneNodes& nodes, const PaintContext& context) {
  int count = 0;
  for (const SceneNode& node : nodes) {
    switch (node.kind()) {
      case SceneNodeKind::Group:
        count += paintingOperations(node.group()->children, context);
        break;
      case SceneNodeKind::Path:
        count += (node.path()->fill ? 1 : 0) + (node.path()->stroke ? 1 : 0);
        break;
      case SceneNodeKind::Glyphs:
        // Synthetic bold adds a stroke over the fill, and the two overlap, so it counts as two.
        count += node.glyphs()->run.syntheticBold ? 2 : 1;
        break;
      case SceneNodeKind::Image:
        count += 1;
        break;
      case SceneNodeKind::Placeholder:
        // Stands for the wash, the cross and the icon, which lie over one another.
        count += context.placeholders ? 3 : 0;
        break;
      case SceneNodeKind::Link:
        break;
    }
    // The caller only asks whether there is more than one, so counting stops at two.
    if (count > 1) return count;
  }
  return count;
}

void paintPlaceholder(DrawingSurface& surface, const PlaceholderNode& node,
                      const PaintContext& context) {
  bool empty = node.reason == PlaceholderReason::Empty;
  double w = node.width, h = node.height;
  // The length of one device pixel in drawing units, which keeps the lines hairlines at any zoom.
  double pixel = 1 / context.pixelScale;
  surface.fill({model::moveTo(0, 0), model::lineTo(w, 0), model::lineTo(w, h), model::lineTo(0, h),
                model::closePath()},
               FillRule::NonZero, solidPaint(empty ? EMPTY_FRAME_FILL : PROBLEM_FRAME_FILL));
  SurfaceStroke line;
  line.color = empty ? EMPTY_FRAME_LINE : PROBLEM_FRAME_LINE;
  line.width = pixel;
  surface.stroke(
      {model::moveTo(0, 0), model::lineTo(w, h), model::moveTo(w, 0), model::lineTo(0, h)}, line);
  // The icon is half the shorter side wide, up to 20 device pixels. For a frame of 100 by 30 at
  // pixelScale 2, pixel is 0.5 and a is min(100, 30, 20) * 0.5 = 10 units.
  double a = std::min({w, h, ICON_MAX_PIXELS * pixel}) * 0.5;
  // Frames under about 8 device pixels on their shorter side keep just the wash and the cross.
  if (!(a > ICON_MIN_PIXELS * pixel)) return;
  double cx = w / 2, cy = h / 2;
  // The icon is 0.8 * a high, so starting 0.4 * a above the middle centres it.
  double left = cx - a / 2, top = cy - 0.4 * a;
  model::PathCommands frame = {model::moveTo(left, top), model::lineTo(left + a, top),
                               model::lineTo(left + a, top + 0.8 * a),
                               model::lineTo(left, top + 0.8 * a), model::closePath()};
  surface.fill(frame, FillRule::NonZero, solidPaint(ICON_FILL));
  surface.stroke(frame, line);
  surface.stroke(
      {model::moveTo(cx - 0.4 * a, cy + 0.3 * a), model::lineTo(cx - 0.1 * a, cy - 0.05 * a),
       model::lineTo(cx + 0.1 * a, cy + 0.15 * a), model::lineTo(cx + 0.25 * a, cy),
       model::lineTo(cx + 0.4 * a, cy + 0.3 * a)},
      line);
}

void paintImage(DrawingSurface& surface, const ImageNode& node, const PaintContext& context) {
  model::Rect rect{node.x, node.y, node.width, node.height};
  const SurfacePicture* picture = nullptr;
  // A node with bytes of its own never falls back to the asset store; if they give no picture, the
  // wash below stands in.
  if (node.bytes) {
    if (context.ownImage) picture = context.ownImage(node.assetId, node.bytes, node.mime);
  } else if (context.image) {
    picture = context.image(node.assetId, node.mime);
  }
  if (picture) {
    surface.drawPicture(*picture, rect);
  } else if (context.placeholders) {
    surface.fill({model::moveTo(rect.x, rect.y), model::lineTo(rect.x + rect.width, rect.y),
                  model::lineTo(rect.x + rect.width, rect.y + rect.height),
                  model::lineTo(rect.x, rect.y + rect.height), model::closePath()},
                 FillRule::NonZero, solidPaint(PENDING_PICTURE_FILL));
  }
}

void paintGroup(DrawingSurface& surface, const GroupNode& group, const PaintContext& context) {
  // Both early returns come before save, so save and restore stay paired.
  if (!group.itemId.empty() && context.skipItems && context.skipItems->count(group.itemId)) return;
  if (!(group.opacity > 0)) return;
  surface.save();
  // The override goes ahead of the group's own transform, so it acts on the group as already
  // placed. The clip comes after both and is therefore read in the group's own coordinates.
  if (!group.itemId.empty() && context.itemOverrides) {
    auto found = context.itemOverrides->find(group.itemId);
    if (found != context.itemOverrides->end()) surface.transform(found->second);
  }
  if (group.transform) surface.transform(*group.transform);
  if (group.clip) surface.clip(group.clip->path, group.clip->fillRule);
  bool translucent = group.opacity < 1;
  // Fading the paints singly would let them show through one another: two at 0.5 cover 0.75 where
  // they overlap. A layer fades the finished group once. A single paint has nothing to overlap, so
  // it takes the alpha directly and saves the layer.
  bool layered = translucent && paintingOperations(group.children, context) > 1;
  if (layered) {
    surface.beginGroup();
    paintNodes(surface, group.children, context);
    surface.endGroup(group.opacity);
  } else {
    if (translucent) surface.multiplyAlpha(group.opacity);
    paintNodes(surface, group.children, context);
  }
  surface.restore();
}

}  // namespace

// Paints in list order, so later nodes cover earlier ones. Groups come back here through
// paintGroup, which restores the surface state before the next sibling is painted.
void paintNodes(DrawingSurface& surface, const SceneNodes& nodes, const PaintContext& context) {
  for (const SceneNode& node : nodes) {
    switch (node.kind()) {
      case SceneNodeKind::Group:
        paintGroup(surface, *node.group(), context);
        break;
      case SceneNodeKind::Path: {
        const PathNode& path = *node.path();
        // The fill goes first, leaving the inner half of the stroke visible on top of it.
        if (path.fill) surface.fill(path.path, path.fillRule, surfacePaint(*path.fill));
        if (path.stroke) surface.stroke(path.path, surfaceStroke(*path.stroke));
        break;
      }
      case SceneNodeKind::Glyphs:
        // Without a glyph cache there are no outlines to draw, and text is left out silently.
        if (context.glyphs)
          drawGlyphRun(surface, node.glyphs()->run, node.glyphs()->color, *context.glyphs);
        break;
      case SceneNodeKind::Image:
        paintImage(surface, *node.image(), context);
        break;
      case SceneNodeKind::Placeholder:
        if (context.placeholders) paintPlaceholder(surface, *node.placeholder(), context);
        break;
      case SceneNodeKind::Link:
        break;
    }
  }
}

// Maps font units to the run's coordinates, with y negated because font outlines point upwards. At
// size 12 with 1000 units per em, s is 0.012 and the outline point (500, 700) lands 6 right of x
// and 8.4 above y. The skew grows with height, so points on the baseline stay put. A scaleX of
// zero or less counts as 1.
model::Matrix glyphMatrix(const typeset::GlyphRun& run, int unitsPerEm, double x, double y) {
  double s = run.fontSize / unitsPerEm;
  double skew = run.syntheticItalic ? SYNTHETIC_ITALIC_SKEW : 0;
  double scaleX = run.scaleX > 0 ? run.scaleX : 1;
  return model::Matrix{s * scaleX, 0, skew * s, -s, x, y};
}

void drawGlyphRun(DrawingSurface& surface, const typeset::GlyphRun& run, const ResolvedColor& color,
                  GlyphCache& glyphs) {
  if (run.glyphs.empty()) return;
  int unitsPerEm = glyphs.unitsPerEm(run.fontId);
  SurfaceGlyphRun draw;
  draw.fontId = run.fontId;
  draw.color = toRgbaColor(color);
  // The width is in font units like the outlines, so the glyph matrix scales it along with the
  // font size.
  if (run.syntheticBold) draw.boldStrokeWidth = SYNTHETIC_BOLD_STROKE * unitsPerEm;
  for (const typeset::PositionedGlyph& glyph : run.glyphs) {
    const model::PathCommands* outline = glyphs.path(run.fontId, glyph.glyphId);
    // Blank glyphs such as spaces, and those whose outline could not be fetched, are passed over.
    // The others do not shift, as each carries its own position.
    if (!outline) continue;
    // The outline is borrowed from the cache, so the run must be drawn while the cache still holds
    // it.
    draw.glyphs.push_back({glyph.glyphId, outline, glyphMatrix(run, unitsPerEm, glyph.x, glyph.y)});
  }
  if (!draw.glyphs.empty()) surface.drawGlyphs(draw);
}

// Writes the space-separated CSS form: 1, 0.5, 0 with alpha 0.5 becomes "rgb(255 128 0 / 0.5)". An
// alpha of 1 or more is left out.
std::string cssColor(const ResolvedColor& color) {
  RgbaColor rgba = toRgbaColor(color);
  auto channel = [](double value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  };
  std::string text = "rgb(" + std::to_string(channel(rgba.r)) + " " +
                     std::to_string(channel(rgba.g)) + " " + std::to_string(channel(rgba.b));
  if (rgba.a < 1) {
    char alpha[32];
    std::snprintf(alpha, sizeof alpha, "%.3f", std::max(0.0, rgba.a));
    std::string written = alpha;
    // Trims "0.500" to "0.5". The point stops the loop, so "0.000" ends as "0." and then loses its
    // point as well, leaving "0".
    while (written.back() == '0')
      written.pop_back();
    if (written.back() == '.') written.pop_back();
    text += " / " + written;
  }
  return text + ")";
}

}  // namespace brisle::render
