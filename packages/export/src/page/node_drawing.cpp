// Scene nodes other than text: groups (inline or as transparency groups),
// paths with solid fills and strokes, pictures and links.

#include <algorithm>
#include <array>
#include <string>

#include "brisle/export/pdf_page_content.h"
#include "pdf_numbers.h"

namespace brisle::exporter {

using page::clamp01;
using page::deviceColor;
using page::roundTo;

namespace {

// The closing n ends the path without painting it, so that it serves only as a clip.
const char* clipOperator(render::FillRule rule) {
  return rule == render::FillRule::EvenOdd ? "W* n" : "W n";
}

// How many painting operations the nodes make; a group with partial
// opacity needs isolating only when it makes more than one.
int paintingOperations(const render::SceneNodes& nodes) {
  int count = 0;
  for (const render::SceneNode& node : nodes) {
    if (const auto* path = node.path()) {
      // A fill and a stroke on one path overlap, so they count as two.
      count += (path->fill ? 1 : 0) + (path->stroke ? 1 : 0);
    } else if (const auto* glyphs = node.glyphs()) {
      // Synthetic bold both fills and strokes its glyphs, which would show as a double layer when
      // translucent.
      count += glyphs->run.syntheticBold ? 2 : 1;
    } else if (node.image()) {
      count += 1;
    } else if (const auto* group = node.group()) {
      count += paintingOperations(group->children);
    }
  }
  // Links and placeholders add nothing to the count, as they paint nothing.
  return count;
}

// Numbers of the PDF line cap operator: butt 0, round 1, square 2.
int capNumber(render::LineCap cap) {
  switch (cap) {
    case render::LineCap::Round:
      return 1;
    case render::LineCap::Square:
      return 2;
    case render::LineCap::Butt:
      break;
  }
  return 0;
}

// Numbers of the PDF line join operator: miter 0, round 1, bevel 2.
int joinNumber(render::LineJoin join) {
  switch (join) {
    case render::LineJoin::Round:
      return 1;
    case render::LineJoin::Bevel:
      return 2;
    case render::LineJoin::Miter:
      break;
  }
  return 0;
}

// A form is clipped to its bounding box, so a very large box avoids having to measure the content.
PdfArray unboundedBox() {
  return {-UNBOUNDED_FORM_EXTENT, -UNBOUNDED_FORM_EXTENT, UNBOUNDED_FORM_EXTENT,
          UNBOUNDED_FORM_EXTENT};
}

}  // namespace

void PdfRenderer::drawNodes(const render::SceneNodes& nodes, DrawState& state) {
  for (const render::SceneNode& node : nodes)
    drawNode(node, state);
}

void PdfRenderer::drawNode(const render::SceneNode& node, DrawState& state) {
  if (const auto* group = node.group()) {
    drawGroup(*group, state);
  } else if (const auto* path = node.path()) {
    drawPath(*path, state);
  } else if (const auto* glyphs = node.glyphs()) {
    drawGlyphs(*glyphs, state);
  } else if (const auto* image = node.image()) {
    drawImage(*image, state);
  } else if (const auto* link = node.link()) {
    addLink(*link, state);
  }
  // Placeholders draw nothing: a missing picture leaves its frame empty.
}

// Draws the children with a copy of the state, so transform, alpha and partner mark end with the
// group. The save and restore do the same for the content stream.
void PdfRenderer::drawGroup(const render::GroupNode& group, DrawState& state) {
  const double opacity = clamp01(group.opacity);
  // A fully transparent group is skipped with all its children, links included.
  if (opacity == 0) return;
  ContentStream& out = *state.out;
  DrawState inner = state;
  // Once inside a partner's group, nested groups keep the mark, which writeLinks later uses to
  // filter links.
  inner.partner = state.partner || group.fromPartner;
  out.save();
  if (group.transform) {
    out.cm(*group.transform);
    // Follows the cm operator just written. Link annotations lie outside the content stream and
    // can be placed only through this matrix.
    inner.ctm = model::multiply(state.ctm, *group.transform);
  }
  // Comes after the transform, so the clip path is read in the group's own coordinates.
  if (group.clip) out.path(group.clip->path).op(clipOperator(group.clip->fillRule));
  // With a single painting operation the opacity can simply be multiplied in: 0.5 inside 0.5 gives
  // 0.25. Two overlapping shapes at 0.5 would show through each other, so they are first composed
  // as one form.
  if (opacity == 1 || paintingOperations(group.children) <= 1) {
    inner.alpha = state.alpha * opacity;
    drawNodes(group.children, inner);
  } else {
    drawTransparencyGroup(group, opacity, inner);
  }
  out.restore();
}

// Draws the children into a separate form and then paints that form once with the group's opacity.
// The matrix for links is still inherited from the group.
void PdfRenderer::drawTransparencyGroup(const render::GroupNode& group, double opacity,
                                        DrawState& state) {
  ContentStream content;
  PdfResources resources;
  DrawState inner = state;
  inner.out = &content;
  inner.res = &resources;
  // The children are drawn at their own alpha only; the outer alpha and the opacity are applied to
  // the finished form below, and would otherwise count twice.
  inner.alpha = 1;
  drawNodes(group.children, inner);
  const PdfRef form =
      w_.addStream(PdfDict{{"Type", name("XObject")},
                           {"Subtype", name("Form")},
                           {"BBox", unboundedBox()},
                           {"Group", PdfDict{{"Type", name("Group")}, {"S", name("Transparency")}}},
                           {"Resources", resources.toDict()}},
                   content.toString());
  const std::string formName = nextName("Fm");
  state.res->xObject(formName, form);
  const double alpha = state.alpha * opacity;
  // The alpha state and the form name belong to the outer resources, because it is the outer
  // stream that uses them.
  state.out->op("/" + extGState(alpha, alpha, *state.res) + " gs").op("/" + formName + " Do");
}

// The fill goes first so that the stroke lies on top. Each has its own save and restore, which
// keeps the alpha of one from reaching the other.
void PdfRenderer::drawPath(const render::PathNode& path, DrawState& state) {
  ContentStream& out = *state.out;
  if (path.fill) {
    if (path.fill->type == render::PaintType::Solid) {
      const double alpha = state.alpha * path.fill->color.alpha();
      out.save();
      if (alpha < 1) out.op("/" + extGState(alpha, 1, *state.res) + " gs");
      out.fillColor(deviceColor(path.fill->color));
      out.path(path.path).op(path.fillRule == render::FillRule::EvenOdd ? "f*" : "f");
      out.restore();
    } else {
      drawGradientFill(path, *path.fill, state);
    }
  }
  if (path.stroke) {
    const render::StrokeStyle& stroke = *path.stroke;
    const double alpha = state.alpha * stroke.color.alpha();
    out.save();
    // Here only the stroke alpha is set and the fill alpha stays 1, the reverse of the fill above.
    if (alpha < 1) out.op("/" + extGState(1, alpha, *state.res) + " gs");
    out.strokeColor(deviceColor(stroke.color));
    out.op(num(stroke.width) + " w");
    out.op(std::to_string(capNumber(stroke.cap)) + " J " + std::to_string(joinNumber(stroke.join)) +
           " j");
    // Lengths are joined with spaces, so a dash of 4 and 2 is written as [4 2] 0 d. With no
    // lengths the line stays solid.
    if (!stroke.dash.empty()) {
      std::string dash = "[";
      for (std::size_t i = 0; i < stroke.dash.size(); ++i)
        dash += (i ? " " : "") + num(stroke.dash[i]);
      out.op(dash + "] 0 d");
    }
    out.path(path.path).op("S");
    out.restore();
  }
}

void PdfRenderer::drawImage(const render::ImageNode& image, DrawState& state) {
  // Bytes held by the node take precedence over the asset store. If neither has any, or the image
  // cannot be embedded, nothing is drawn.
  const model::SharedBytes bytes = image.bytes ? image.bytes : assets_.get(image.assetId);
  if (!bytes) return;
  const std::optional<EmbeddedImage> embedded = images_.get(image.assetId, *bytes);
  if (!embedded) return;
  // Names are keyed by the number of the embedded object, so a repeated picture keeps its name.
  // The new entry is already counted, which makes the first name Im1.
  auto [named, isNew] = imageNames_.try_emplace(embedded->ref.num);
  if (isNew) named->second = "Im" + std::to_string(imageNames_.size());
  state.res->xObject(named->second, embedded->ref);

  ContentStream& out = *state.out;
  out.save();
  if (state.alpha < 1) out.op("/" + extGState(state.alpha, state.alpha, *state.res) + " gs");
  // The picture's first row goes to the top of its rectangle.
  out.cm({image.width, 0, 0, -image.height, image.x, image.y + image.height});
  out.op("/" + named->second + " Do");
  out.restore();
}

// Links are either gathered for a later writeLinks call or written at once to the current target;
// with neither set, the link is dropped. The matrix goes along because the drawing state will have
// moved on by then.
void PdfRenderer::addLink(const render::LinkNode& link, const DrawState& state) {
  const LinkRequest request{state.ctm, link, state.partner};
  if (links_) {
    links_->push_back(request);
  } else if (linkTarget_) {
    writeLinks({request}, linkTarget_->toPdf, linkTarget_->visible, *linkTarget_->annots);
  }
}

void PdfRenderer::writeLinks(const std::vector<LinkRequest>& links, const model::Matrix& toPdf,
                             const std::optional<model::Rect>& visible, PdfArray& annots) {
  for (const LinkRequest& link : links) {
    const render::LinkNode& node = link.node;
    const std::array<model::Point, 4> corners = {
        model::Point{node.x, node.y}, model::Point{node.x + node.width, node.y},
        model::Point{node.x + node.width, node.y + node.height},
        model::Point{node.x, node.y + node.height}};
    // A partner's link is kept only if it touches the visible area; other links are not tested.
    // The test uses the link's matrix without toPdf, so the visible area must be in those same
    // coordinates.
    if (link.partner && visible) {
      std::array<model::Point, 4> onPage{};
      for (std::size_t i = 0; i < corners.size(); ++i)
        onPage[i] = model::applyToPoint(link.ctm, corners[i]);
      if (!model::rectsIntersect(model::boundsOfPoints(onPage), *visible)) continue;
    }
    // Applies the link's own matrix first and the step to PDF space second.
    const model::Matrix toSheet = model::multiply(toPdf, link.ctm);
    std::array<model::Point, 4> mapped{};
    for (std::size_t i = 0; i < corners.size(); ++i)
      mapped[i] = model::applyToPoint(toSheet, corners[i]);
    // For a rotated link this upright box is larger than the link itself; the quad below keeps the
    // true shape.
    const model::Rect bounds = model::boundsOfPoints(mapped);
    PdfArray quad;
    // Walking backwards lists the corners as bottom left, bottom right, top right, top left. The
    // test comes before the decrement takes effect, so the unsigned index ends cleanly after 0.
    for (std::size_t i = mapped.size(); i-- > 0;) {
      quad.emplace_back(roundTo(mapped[i].x, 3));
      quad.emplace_back(roundTo(mapped[i].y, 3));
    }
    annots.push_back(w_.add(PdfDict{{"Type", name("Annot")},
                                    {"Subtype", name("Link")},
                                    {"Rect", page::rectArray(bounds, 3)},
                                    {"QuadPoints", quad},
                                    {"Border", PdfArray{0, 0, 0}},
                                    {"A", PdfDict{{"S", name("URI")}, {"URI", str(node.url)}}}}));
  }
}

}  // namespace brisle::exporter
