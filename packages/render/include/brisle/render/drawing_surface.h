#pragma once

// The drawing surface: the seam between the painter and a device.
//
// The painter walks a page scene and says what to draw through this small
// interface; a surface says how. Natively the surface is Cairo (on screen
// through the canvas, off screen for thumbnails and PNG); in the browser it
// is a command buffer that TypeScript replays on a Canvas 2D context. The
// interface is shaped so that both are thin:
//
//  * Everything is in the current user space, set up by `transform` and
//    undone by `restore`, as a 2D context does it. Colours are device RGB
//    with alpha; CMYK was converted by the painter.
//  * Global alpha is state, like the transform and the clip: it multiplies
//    every colour, gradient stop, picture and group drawn afterwards.
//  * An isolated group (`beginGroup` … `endGroup`) is drawn on its own layer
//    at full alpha and composited once with its opacity, so that overlapping
//    children of a translucent item do not show through each other. The
//    painter uses it only when a translucent group paints more than once;
//    one operation is drawn inline with its alpha.
//  * Glyphs are drawn from outlines in font units. A run names its font and
//    glyph ids beside the outlines, so that a replaying surface can cache
//    one path object per glyph and send each outline only once.
//  * Pictures are decoded by the surface that draws them, into whatever form
//    it draws fastest; the painter handles them only as SurfacePicture.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "brisle/model/geometry.h"
#include "brisle/render/scene_nodes.h"
#include "brisle/render/scene_paint.h"

namespace brisle::render {

struct SurfaceStop {
  double offset = 0;
  RgbaColor color;
};

// A solid colour or a gradient in user space; radial gradients have an
// inner circle of radius 0 at the centre and extend their end colours.
struct SurfacePaint {
  PaintType type = PaintType::Solid;
  RgbaColor color;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double cx = 0, cy = 0, r = 0;
  std::vector<SurfaceStop> stops;
};

struct SurfaceStroke {
  RgbaColor color;
  double width = 1;
  std::vector<double> dash;  // empty: solid
  LineJoin join = LineJoin::Miter;
  LineCap cap = LineCap::Butt;
};

// A decoded picture in the form of the surface that made it.
class SurfacePicture {
 public:
  virtual ~SurfacePicture() = default;
  virtual int width() const = 0;   // pixels
  virtual int height() const = 0;  // pixels
};

struct SurfaceGlyph {
  std::uint32_t glyphId = 0;
  const model::PathCommands* outline = nullptr;  // font units, y up; never null
  model::Matrix matrix;                          // font units to user space
};

struct SurfaceGlyphRun {
  std::string_view fontId;
  RgbaColor color;
  // Synthetic bold: the outlines are also stroked, with round joins, this
  // wide in font units; 0 for a plain run.
  double boldStrokeWidth = 0;
  std::vector<SurfaceGlyph> glyphs;
};

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  virtual void save() = 0;
  virtual void restore() = 0;

  // Multiplies the current transform by `matrix` (applied first).
  virtual void transform(const model::Matrix& matrix) = 0;
  virtual void setTransform(const model::Matrix& matrix) = 0;
  virtual model::Matrix currentTransform() const = 0;

  virtual void multiplyAlpha(double alpha) = 0;
  virtual double globalAlpha() const = 0;

  // Intersects the clip with the path.
  virtual void clip(const model::PathCommands& path, FillRule rule) = 0;

  virtual void fill(const model::PathCommands& path, FillRule rule, const SurfacePaint& paint) = 0;
  virtual void stroke(const model::PathCommands& path, const SurfaceStroke& stroke) = 0;

  virtual void drawGlyphs(const SurfaceGlyphRun& run) = 0;

  // Stretched into the rectangle.
  virtual void drawPicture(const SurfacePicture& picture, const model::Rect& rect) = 0;
  // Null when the bytes are not a picture this surface can decode.
  virtual std::shared_ptr<const SurfacePicture> decodePicture(std::span<const std::uint8_t> bytes,
                                                              std::string_view mime) = 0;

  // Everything drawn until the matching endGroup is composited at once with
  // `opacity` times the global alpha in force at beginGroup; inside, the
  // global alpha starts at 1.
  virtual void beginGroup() = 0;
  virtual void endGroup(double opacity) = 0;
};

}  // namespace brisle::render
