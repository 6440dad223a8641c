// The drawing surface on Cairo. Cairo has no global alpha, so the surface
// keeps it in its own state stack beside Cairo's and applies it to every
// colour, gradient stop, picture and group it paints.

#include "brisle/render/cairo_surface.h"

#include <cmath>
#include <stdexcept>

namespace brisle::render {

namespace {

// Below this determinant a transform squeezes everything to nothing.
constexpr double SINGULAR_DETERMINANT = 1e-12;

// The six numbers go over in the order Cairo takes them, with a and b as the image of the x axis.
// currentTransform reads them back in the same order.
cairo_matrix_t toCairo(const model::Matrix& m) {
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.e, m.f);
  return matrix;
}

// Cairo puts a context into a lasting error state when given a matrix it cannot invert, so
// matrices are tested here first. NaN or infinity in a to d shows up in the determinant, while e
// and f take no part in it and need their own check. A scale of 1e-7 both ways gives 1e-14 and is
// rejected; 1e-3 both ways gives 1e-6 and passes.
bool singular(const model::Matrix& m) {
  double determinant = m.a * m.d - m.b * m.c;
  return !std::isfinite(determinant) || std::abs(determinant) < SINGULAR_DETERMINANT ||
         !std::isfinite(m.e) || !std::isfinite(m.f);
}

cairo_line_join_t toCairo(LineJoin join) {
  switch (join) {
    case LineJoin::Round:
      return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::Bevel:
      return CAIRO_LINE_JOIN_BEVEL;
    case LineJoin::Miter:
      break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

cairo_line_cap_t toCairo(LineCap cap) {
  switch (cap) {
    case LineCap::Round:
      return CAIRO_LINE_CAP_ROUND;
    case LineCap::Square:
      return CAIRO_LINE_CAP_SQUARE;
    case LineCap::Butt:
      break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_fill_rule_t toCairo(FillRule rule) {
  return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// A dash list a 2D context would accept: finite, not negative and not all
// zero (Cairo refuses such lists and stops drawing altogether).
bool usableDash(const std::vector<double>& dash) {
  if (dash.empty()) return false;
  bool positive = false;
  for (double length : dash) {
    if (!std::isfinite(length) || length < 0) return false;
    if (length > 0) positive = true;
  }
  return positive;
}

// Cairo delivers the PNG in pieces, so each call must add to the end of what is already there.
cairo_status_t appendToBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<model::Bytes*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Takes a reference of its own, which the destructor gives back; the caller still has to release
// the one it holds.
CairoSurface::CairoSurface(cairo_t* context) : context_(cairo_reference(context)) {}

std::unique_ptr<CairoSurface> CairoSurface::createImage(int width, int height) {
  cairo_surface_t* target =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width), std::max(1, height));
  cairo_t* context = cairo_create(target);
  cairo_surface_destroy(target);  // the context holds it
  auto surface = std::make_unique<CairoSurface>(context);
  cairo_destroy(context);  // the surface holds it
  return surface;
}

CairoSurface::~CairoSurface() {
  cairo_destroy(context_);
}

// Both stacks grow together. Each entry of states_ above the first matches one level saved in
// Cairo.
void CairoSurface::save() {
  cairo_save(context_);
  states_.push_back(state());
}

void CairoSurface::restore() {
  // The first entry is the base state and has no Cairo level behind it. Passing a surplus restore
  // on would put the context into an error state.
  if (states_.size() <= 1) return;
  cairo_restore(context_);
  states_.pop_back();
}

void CairoSurface::transform(const model::Matrix& matrix) {
  // Nothing multiplied onto a collapsed matrix can open it again, so the flag stays until
  // setTransform replaces the matrix or the state is popped. Cairo meanwhile keeps the last
  // invertible matrix, and that is what currentTransform reports.
  if (state().degenerate) return;
  if (singular(matrix)) {
    state().degenerate = true;
    return;
  }
  cairo_matrix_t m = toCairo(matrix);
  cairo_transform(context_, &m);
}

void CairoSurface::setTransform(const model::Matrix& matrix) {
  // The matrix is replaced outright, so the flag is worked out afresh and a good matrix makes a
  // degenerate state drawable again.
  state().degenerate = singular(matrix);
  if (state().degenerate) return;
  cairo_matrix_t m = toCairo(matrix);
  cairo_set_matrix(context_, &m);
}

model::Matrix CairoSurface::currentTransform() const {
  cairo_matrix_t m;
  cairo_get_matrix(context_, &m);
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void CairoSurface::multiplyAlpha(double alpha) {
  // Factors accumulate: 0.5 and then 0.5 leaves 0.25. A NaN or infinite factor counts as 0, since
  // NaN would otherwise stick to every later product.
  state().alpha *= std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 0.0;
}

void CairoSurface::setPath(const model::PathCommands& path) {
  // Cairo's path is not part of what save and restore cover, so leftovers must be dropped here.
  // Points are transformed as they are added, which means the matrix has to be set before this
  // method is called.
  cairo_new_path(context_);
  // Cairo has no quadratic curves; each is raised to the cubic through the
  // same points, which needs the current point.
  model::Point current{}, subpathStart{};
  for (const model::PathCommand& command : path) {
    const auto& p = command.points;
    switch (command.op) {
      case model::PathOp::MoveTo:
        cairo_move_to(context_, p[0].x, p[0].y);
        current = subpathStart = p[0];
        break;
      case model::PathOp::LineTo:
        cairo_line_to(context_, p[0].x, p[0].y);
        current = p[0];
        break;
      case model::PathOp::CubicTo:
        cairo_curve_to(context_, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        current = p[2];
        break;
      case model::PathOp::QuadTo:
        // Each control point lies two thirds of the way from an end point to the quadratic's
        // control point. From (0, 0) over (3, 3) to (6, 0) they become (2, 2) and (4, 2).
        cairo_curve_to(context_, current.x + 2.0 / 3 * (p[0].x - current.x),
                       current.y + 2.0 / 3 * (p[0].y - current.y),
                       p[1].x + 2.0 / 3 * (p[0].x - p[1].x), p[1].y + 2.0 / 3 * (p[0].y - p[1].y),
                       p[1].x, p[1].y);
        current = p[1];
        break;
      case model::PathOp::Close:
        cairo_close_path(context_);
        // Closing moves the current point back to the start of the subpath, so a quadratic that
        // follows without a MoveTo begins there.
        current = subpathStart;
        break;
    }
  }
}

// The state's alpha is multiplied in when the source is set, so a later multiplyAlpha does not
// affect a source already in place.
void CairoSurface::setSource(const SurfacePaint& paint) {
  double alpha = state().alpha;
  if (paint.type == PaintType::Solid) {
    const RgbaColor& c = paint.color;
    cairo_set_source_rgba(context_, c.r, c.g, c.b, c.a * alpha);
    return;
  }
  cairo_pattern_t* pattern =
      paint.type == PaintType::Linear
          ? cairo_pattern_create_linear(paint.x0, paint.y0, paint.x1, paint.y1)
          : cairo_pattern_create_radial(paint.cx, paint.cy, 0, paint.cx, paint.cy, paint.r);
  for (const SurfaceStop& stop : paint.stops)
    cairo_pattern_add_color_stop_rgba(pattern, stop.offset, stop.color.r, stop.color.g,
                                      stop.color.b, stop.color.a * alpha);
  // Beyond the ends of the gradient the nearest end stop's colour continues.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // Cairo ties the pattern to the matrix in force at this call and takes its own reference, so the
  // local one can be dropped next.
  cairo_set_source(context_, pattern);
  cairo_pattern_destroy(pattern);
}

void CairoSurface::clip(const model::PathCommands& path, FillRule rule) {
  // Skipping the clip does no harm to the picture, because painting is skipped under the same
  // flag. A clip that is applied can only narrow the area until the state is restored.
  if (state().degenerate) return;
  setPath(path);
  cairo_set_fill_rule(context_, toCairo(rule));
  cairo_clip(context_);
}

void CairoSurface::fill(const model::PathCommands& path, FillRule rule, const SurfacePaint& paint) {
  // Cairo still holds the last invertible matrix at this point, so going on would paint the shape
  // at a size it should not have.
  if (state().degenerate) return;
  setPath(path);
  setSource(paint);
  cairo_set_fill_rule(context_, toCairo(rule));
  cairo_fill(context_);
}

void CairoSurface::stroke(const model::PathCommands& path, const SurfaceStroke& stroke) {
  // Written as a negation so that a NaN width is refused along with zero and negative ones.
  if (state().degenerate || !(stroke.width > 0)) return;
  setPath(path);
  setSource(SurfacePaint{PaintType::Solid, stroke.color});
  cairo_set_line_width(context_, stroke.width);
  cairo_set_line_join(context_, toCairo(stroke.join));
  cairo_set_line_cap(context_, toCairo(stroke.cap));
  if (usableDash(stroke.dash))
    cairo_set_dash(context_, stroke.dash.data(), static_cast<int>(stroke.dash.size()), 0);
  cairo_stroke(context_);
  // The dash pattern would otherwise stay in the context and break up the bold outline in
  // drawGlyphs, which sets no dash itself.
  cairo_set_dash(context_, nullptr, 0, 0);
}

void CairoSurface::drawGlyphs(const SurfaceGlyphRun& run) {
  if (state().degenerate) return;
  const RgbaColor& c = run.color;
  for (const SurfaceGlyph& glyph : run.glyphs) {
    // One unusable glyph is passed over and the rest of the run is still drawn.
    if (!glyph.outline || singular(glyph.matrix)) continue;
    cairo_save(context_);
    cairo_matrix_t m = toCairo(glyph.matrix);
    cairo_transform(context_, &m);
    setPath(*glyph.outline);
    cairo_set_source_rgba(context_, c.r, c.g, c.b, c.a * state().alpha);
    cairo_set_fill_rule(context_, CAIRO_FILL_RULE_WINDING);
    // The stroke is made under the glyph's matrix, so its width is in outline units: 25 under a
    // scale of 0.01 comes out as 0.25. The path is kept after the fill because the stroke needs it
    // again.
    if (run.boldStrokeWidth > 0) {
      cairo_fill_preserve(context_);
      cairo_set_line_width(context_, run.boldStrokeWidth);
      cairo_set_line_join(context_, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(context_);
    } else {
      cairo_fill(context_);
    }
    cairo_restore(context_);
  }
}

void CairoSurface::drawPicture(const SurfacePicture& picture, const model::Rect& rect) {
  const auto* cairoPicture = dynamic_cast<const CairoPicture*>(&picture);
  if (state().degenerate || !cairoPicture) return;
  int width = picture.width(), height = picture.height();
  // A zero side would mean a division by zero or a scale that Cairo cannot invert.
  if (width <= 0 || height <= 0 || !(rect.width > 0) || !(rect.height > 0)) return;
  cairo_save(context_);
  cairo_translate(context_, rect.x, rect.y);
  // From here one unit is one picture pixel: a 200 pixel wide picture in a rectangle 50 wide is
  // scaled by 0.25. The clip rectangle below is therefore given in pixels.
  cairo_scale(context_, rect.width / width, rect.height / height);
  cairo_set_source_surface(context_, cairoPicture->image(), 0, 0);
  // Padding keeps the smoothed edge pixels opaque; the clip keeps the
  // picture inside its rectangle, as a 2D context draws it.
  cairo_pattern_set_extend(cairo_get_source(context_), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(context_), CAIRO_FILTER_GOOD);
  cairo_rectangle(context_, 0, 0, width, height);
  cairo_clip(context_);
  cairo_paint_with_alpha(context_, state().alpha);
  cairo_restore(context_);
}

std::shared_ptr<const SurfacePicture> CairoSurface::decodePicture(
    std::span<const std::uint8_t> bytes, std::string_view mime) {
  return decodeCairoPicture(bytes, mime);
}

void CairoSurface::beginGroup() {
  cairo_push_group(context_);  // saves Cairo's state as well
  State inner = state();
  // The outer alpha is applied once, when endGroup paints the result. With an outer alpha of 0.5
  // and an opacity of 0.5 the group shows at 0.25; without this reset it would be 0.125.
  inner.alpha = 1;
  states_.push_back(inner);
}

void CairoSurface::endGroup(double opacity) {
  if (states_.size() <= 1) return;
  // The group is popped even in a degenerate state, to keep Cairo's levels in step with states_.
  // Saves made inside the group must have been restored by now.
  cairo_pop_group_to_source(context_);
  // Popped before painting, so that state() below is the state outside the group.
  states_.pop_back();
  if (!state().degenerate)
    cairo_paint_with_alpha(context_, std::clamp(opacity, 0.0, 1.0) * state().alpha);
  // Replaces the group as the source, which lets go of its temporary surface.
  cairo_set_source_rgb(context_, 0, 0, 0);
}

// The pointer is borrowed from the context and must not be destroyed by the caller. It is null
// when the context draws to something other than an image.
cairo_surface_t* CairoSurface::image() const {
  cairo_surface_t* target = cairo_get_target(context_);
  return cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE ? target : nullptr;
}

model::Bytes CairoSurface::encodePng() const {
  model::Bytes bytes;
  cairo_surface_t* target = image();
  if (target) {
    // Finishes any pending drawing before the pixels are read.
    cairo_surface_flush(target);
    if (cairo_surface_write_to_png_stream(target, appendToBytes, &bytes) != CAIRO_STATUS_SUCCESS)
      bytes.clear();
  }
  // Reached both for a target that is no image and for a failed write, whose partial output was
  // cleared above.
  if (bytes.empty()) throw std::runtime_error("PNG encoding failed");
  return bytes;
}

}  // namespace brisle::render
