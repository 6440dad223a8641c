// Gradient fills as shadings. A gradient is painted with `sh` inside its
// path as a clip. Stop alpha cannot live in a shading, so a gradient with
// translucent stops also gets a grey shading of the stop alphas, painted
// into a luminosity soft mask that the colour shading is drawn through.

#include <algorithm>
#include <string>
#include <vector>

#include "brisle/export/pdf_page_content.h"
#include "pdf_numbers.h"

namespace brisle::exporter {

using page::clamp01;
using page::roundTo;

namespace {

// The smallest step between two stops at the same offset.
constexpr double STOP_EPSILON = 0.00001;

// Stops reaching from 0 to 1 with strictly increasing offsets (up to 1).
std::vector<render::GradientStop> completedStops(std::vector<render::GradientStop> stops) {
  // No stops at all become two stops of the default colour. Together with the two lines below this
  // leaves at least two stops, which colorFunction relies on.
  if (stops.empty()) stops = {render::GradientStop{0, {}}, render::GradientStop{1, {}}};
  // The first and last colours are carried out to 0 and 1, so a single stop at 0.5 becomes three
  // stops of one colour.
  if (stops.front().offset > 0) stops.insert(stops.begin(), {0, stops.front().color});
  if (stops.back().offset < 1) stops.push_back({1, stops.back().color});
  for (std::size_t i = 1; i < stops.size(); ++i) {
    // Two stops at one offset make a hard edge: 0, 0.5, 0.5, 1 becomes 0, 0.5, 0.50001, 1. The
    // comparison uses the offset already moved, so a third stop at 0.5 goes to 0.50002. Stops that
    // reach 1 stay there.
    if (stops[i].offset <= stops[i - 1].offset)
      stops[i].offset = std::min(1.0, stops[i - 1].offset + STOP_EPSILON);
  }
  return stops;
}

// Gray stands for the stop alphas of a soft mask, not for grey colours.
enum class ShadingSpace { Gray, Rgb, Cmyk };

PdfArray components(const render::ResolvedColor& color, ShadingSpace space) {
  switch (space) {
    case ShadingSpace::Gray:
      // In a luminosity mask, grey 1 lets the colour through and grey 0 hides it, so the alpha can
      // be written as the grey value.
      return {roundTo(clamp01(color.alpha()), 4)};
    case ShadingSpace::Cmyk:
      return {color.c, color.m, color.y, color.k};
    case ShadingSpace::Rgb:
      break;
  }
  if (color.space == render::ColorSpace::Cmyk) {
    // Mixed gradients are painted in RGB, so CMYK stops are converted here: cyan 1 with black 0.5
    // gives 0, 0.5, 0.5.
    return {(1 - color.c) * (1 - color.k), (1 - color.m) * (1 - color.k),
            (1 - color.y) * (1 - color.k)};
  }
  return {color.r, color.g, color.b};
}

// An exponent of 1 makes the blend between the two colours linear.
PdfDict exponential(const render::GradientStop& from, const render::GradientStop& to,
                    ShadingSpace space) {
  return {{"FunctionType", 2},
          {"Domain", PdfArray{0, 1}},
          {"C0", components(from.color, space)},
          {"C1", components(to.color, space)},
          {"N", 1}};
}

// Joins one blend per pair of neighbouring stops. Stops at 0, 0.3 and 1 give two functions, the
// single bound 0.3 and the encoding 0 1 0 1, which runs each blend over its full length.
PdfDict colorFunction(const std::vector<render::GradientStop>& stops, ShadingSpace space) {
  if (stops.size() == 2) return exponential(stops[0], stops[1], space);
  PdfArray functions, bounds, encode;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    functions.emplace_back(exponential(stops[i], stops[i + 1], space));
    encode.emplace_back(0);
    encode.emplace_back(1);
    // Only inner stops are bounds; the ends 0 and 1 already come from the domain.
    if (i > 0) bounds.emplace_back(stops[i].offset);
  }
  return {{"FunctionType", 3},
          {"Domain", PdfArray{0, 1}},
          {"Functions", functions},
          {"Bounds", bounds},
          {"Encode", encode}};
}

bool hasTranslucentStop(const render::Paint& paint) {
  return std::any_of(paint.stops.begin(), paint.stops.end(),
                     [](const render::GradientStop& stop) { return stop.color.alpha() < 1; });
}

}  // namespace

// Called once for the colours and, if a stop is translucent, once more for the alphas. Both use
// the same stops and coordinates, so alpha and colour line up.
PdfRef PdfRenderer::shadingObject(const render::Paint& paint, bool alphaOnly) {
  const std::vector<render::GradientStop> stops = completedStops(paint.stops);
  ShadingSpace space = ShadingSpace::Gray;
  if (!alphaOnly) {
    // A shading has one colour space, so a single stop that is not CMYK moves the whole gradient
    // to RGB.
    const bool allCmyk =
        std::all_of(stops.begin(), stops.end(), [](const render::GradientStop& stop) {
          return stop.color.space == render::ColorSpace::Cmyk;
        });
    space = allCmyk ? ShadingSpace::Cmyk : ShadingSpace::Rgb;
  }
  const char* spaceName = space == ShadingSpace::Gray   ? "DeviceGray"
                          : space == ShadingSpace::Cmyk ? "DeviceCMYK"
                                                        : "DeviceRGB";
  const bool linear = paint.type == render::PaintType::Linear;
  // A radial gradient grows from a circle of radius 0 at the centre to the full radius around the
  // same centre.
  const PdfArray coords = linear ? PdfArray{paint.x0, paint.y0, paint.x1, paint.y1}
                                 : PdfArray{paint.cx, paint.cy, 0, paint.cx, paint.cy, paint.r};
  return w_.add(PdfDict{{"ShadingType", linear ? 2 : 3},
                        {"Coords", coords},
                        {"ColorSpace", name(spaceName)},
                        {"Function", colorFunction(stops, space)},
                        {"Extend", PdfArray{true, true}}});
}

// The sh operator paints the whole clip area, so the path is set as the clip first, and the
// surrounding save and restore keep that clip from later drawing.
void PdfRenderer::drawGradientFill(const render::PathNode& path, const render::Paint& paint,
                                   DrawState& state) {
  ContentStream& out = *state.out;
  const char* clip = path.fillRule == render::FillRule::EvenOdd ? "W* n" : "W n";
  out.save();
  if (hasTranslucentStop(paint)) {
    const std::string maskShading = nextName("Sh");
    PdfResources maskResources;
    maskResources.shading(maskShading, shadingObject(paint, true));
    ContentStream mask;
    // The mask repeats the path as its own clip. Outside it the group stays black, which counts as
    // fully transparent.
    mask.path(path.path).op(clip).op("/" + maskShading + " sh");
    // The form has its own resources, because the mask shading's name is looked up there and not
    // on the page.
    const PdfRef form =
        w_.addStream(PdfDict{{"Type", name("XObject")},
                             {"Subtype", name("Form")},
                             {"BBox", PdfArray{-UNBOUNDED_FORM_EXTENT, -UNBOUNDED_FORM_EXTENT,
                                               UNBOUNDED_FORM_EXTENT, UNBOUNDED_FORM_EXTENT}},
                             {"Group", PdfDict{{"Type", name("Group")},
                                               {"S", name("Transparency")},
                                               {"CS", name("DeviceGray")}}},
                             {"Resources", maskResources.toDict()}},
                     mask.toString());
    // Soft-mask states carry their own form, so they are never shared.
    const PdfRef maskState = w_.add(PdfDict{
        {"Type", name("ExtGState")},
        {"ca", roundTo(clamp01(state.alpha), 4)},
        {"SMask", PdfDict{{"Type", name("Mask")}, {"S", name("Luminosity")}, {"G", form}}}});
    // This state carries the alpha of the surroundings as well as the mask, and the two multiply:
    // 0.5 around a stop of 0.5 paints at 0.25.
    const std::string maskName = nextName("GSm");
    state.res->extGState(maskName, maskState);
    out.op("/" + maskName + " gs");
  } else if (state.alpha < 1) {
    // Opaque stops need no mask, so an ordinary alpha state is enough; only fill alpha matters to
    // a shading.
    out.op("/" + extGState(state.alpha, 1, *state.res) + " gs");
  }
  const std::string shading = nextName("Sh");
  state.res->shading(shading, shadingObject(paint, false));
  out.path(path.path).op(clip).op("/" + shading + " sh");
  out.restore();
}

}  // namespace brisle::exporter
