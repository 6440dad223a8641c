// Scene nodes as SVG elements.

#include "svg_scene_writer.h"

#include <algorithm>

#include "base64.h"
#include "brisle/render/scene_paint.h"

namespace brisle::exporter {
namespace {

// The value is inserted as it is, so text that may contain markup characters has to go through
// escapeSvgText first.
std::string attribute(std::string_view name, std::string_view value) {
  std::string out = " ";
  out += name;
  out += "=\"";
  out += value;
  out += '"';
  return out;
}

std::string numberAttribute(std::string_view name, double value) {
  return attribute(name, svgNumber(value));
}

std::string_view clipRule(render::FillRule rule) {
  return rule == render::FillRule::EvenOdd ? "evenodd" : "nonzero";
}

std::string_view capName(render::LineCap cap) {
  switch (cap) {
    case render::LineCap::Round:
      return "round";
    case render::LineCap::Square:
      return "square";
    case render::LineCap::Butt:
      break;
  }
  return "butt";
}

std::string_view joinName(render::LineJoin join) {
  switch (join) {
    case render::LineJoin::Round:
      return "round";
    case render::LineJoin::Bevel:
      return "bevel";
    case render::LineJoin::Miter:
      break;
  }
  return "miter";
}

// Writes nothing for an opaque colour, because SVG already defaults to full opacity. A negative
// alpha is raised to 0.
std::string fillOpacity(const render::ResolvedColor& color) {
  return color.alpha() < 1 ? numberAttribute("fill-opacity", std::max(0.0, color.alpha())) : "";
}

}  // namespace

std::string SvgSceneWriter::nextId(std::string_view prefix) {
  return std::string(prefix) + std::to_string(++counter_);
}

void SvgSceneWriter::writeNodes(const render::SceneNodes& nodes, std::string& out) {
  for (const render::SceneNode& node : nodes)
    writeNode(node, out);
}

// The first kind that matches is written, and a node that matches none leaves the output
// unchanged.
void SvgSceneWriter::writeNode(const render::SceneNode& node, std::string& out) {
  if (const auto* group = node.group()) return writeGroup(*group, out);
  if (const auto* path = node.path()) return writePath(*path, out);
  if (const auto* glyphs = node.glyphs()) return writeGlyphs(*glyphs, out);
  if (const auto* image = node.image()) return writeImage(*image, out);
  if (const auto* link = node.link()) return writeLink(*link, out);
  if (const auto* placeholder = node.placeholder()) return writePlaceholder(*placeholder, out);
}

void SvgSceneWriter::writeGroup(const render::GroupNode& group, std::string& out) {
  out += "<g";
  if (group.transform) out += attribute("transform", svgMatrix(*group.transform));
  const double opacity = std::clamp(group.opacity, 0.0, 1.0);
  if (opacity < 1) out += numberAttribute("opacity", opacity);
  out += '>';
  if (group.clip) {
    const std::string id = nextId("clip");
    addDefinition("<clipPath id=\"" + id + "\"><path d=\"" + svgPathData(group.clip->path) +
                  "\" clip-rule=\"" + std::string(clipRule(group.clip->fillRule)) +
                  "\"/></clipPath>");
    // The clip sits on an inner element, so its path is read in the coordinates set up by the
    // transform on the outer one. Opacity on the outer element applies to the clipped result as a
    // whole.
    out += "<g clip-path=\"url(#" + id + ")\">";
    writeNodes(group.children, out);
    out += "</g>";
  } else {
    writeNodes(group.children, out);
  }
  out += "</g>";
}

// A solid paint needs no definition. A gradient gets a new one on each call, even if an equal
// gradient was written before, unlike glyph outlines, which are shared.
std::string SvgSceneWriter::paintAttributes(const render::Paint& paint) {
  if (paint.type == render::PaintType::Solid) {
    return attribute("fill", svgColor(paint.color)) + fillOpacity(paint.color);
  }
  const std::string id = nextId("grad");
  std::string gradient;
  if (paint.type == render::PaintType::Linear) {
    gradient = "<linearGradient id=\"" + id + "\"" + numberAttribute("x1", paint.x0) +
               numberAttribute("y1", paint.y0) + numberAttribute("x2", paint.x1) +
               numberAttribute("y2", paint.y1);
  } else {
    gradient = "<radialGradient id=\"" + id + "\"" + numberAttribute("cx", paint.cx) +
               numberAttribute("cy", paint.cy) + numberAttribute("r", paint.r);
  }
  // The coordinates are in the same space as the path. SVG's default would read them as fractions
  // of the shape's bounding box.
  gradient += " gradientUnits=\"userSpaceOnUse\">";
  for (const render::GradientStop& stop : paint.stops) {
    gradient += "<stop" + numberAttribute("offset", stop.offset) +
                attribute("stop-color", svgColor(stop.color));
    if (stop.color.alpha() < 1) {
      gradient += numberAttribute("stop-opacity", std::max(0.0, stop.color.alpha()));
    }
    gradient += "/>";
  }
  gradient += paint.type == render::PaintType::Linear ? "</linearGradient>" : "</radialGradient>";
  addDefinition(gradient);
  return attribute("fill", "url(#" + id + ")");
}

// Fill and stroke become two elements with the same outline, the stroke second so that it is
// painted over the fill. A path with neither writes nothing.
void SvgSceneWriter::writePath(const render::PathNode& path, std::string& out) {
  const std::string data = svgPathData(path.path);
  if (path.fill) {
    out += "<path" + attribute("d", data) + paintAttributes(*path.fill);
    if (path.fillRule == render::FillRule::EvenOdd) out += attribute("fill-rule", "evenodd");
    out += "/>";
  }
  if (path.stroke) {
    const render::StrokeStyle& stroke = *path.stroke;
    out += "<path" + attribute("d", data) + attribute("fill", "none") +
           attribute("stroke", svgColor(stroke.color)) +
           numberAttribute("stroke-width", stroke.width);
    if (stroke.color.alpha() < 1) {
      out += numberAttribute("stroke-opacity", std::max(0.0, stroke.color.alpha()));
    }
    // Butt caps and miter joins are SVG's defaults and are left out to keep the output short.
    if (stroke.cap != render::LineCap::Butt)
      out += attribute("stroke-linecap", capName(stroke.cap));
    if (stroke.join != render::LineJoin::Miter) {
      out += attribute("stroke-linejoin", joinName(stroke.join));
    }
    if (!stroke.dash.empty()) {
      std::string dash;
      for (const double length : stroke.dash) {
        if (!dash.empty()) dash += ' ';
        dash += svgNumber(length);
      }
      out += attribute("stroke-dasharray", dash);
    }
    out += "/>";
  }
}

int SvgSceneWriter::unitsPerEm(std::string_view fontId) {
  if (const auto found = unitsPerEm_.find(fontId); found != unitsPerEm_.end()) {
    return found->second;
  }
  // record() throws for a face the registry does not hold; that propagates.
  const int units = std::max(1, fonts_.record(fontId).info.unitsPerEm);
  unitsPerEm_.emplace(std::string(fontId), units);
  return units;
}

// Each pair of font and glyph is looked up once, and its outline is defined at most once however
// often it is drawn. The returned reference stays valid while more glyphs are added, because a
// std::map does not move its elements.
const std::string& SvgSceneWriter::glyphId(std::string_view fontId, std::uint32_t glyph) {
  auto key = std::make_pair(std::string(fontId), glyph);
  if (const auto found = glyphIds_.find(key); found != glyphIds_.end()) return found->second;
  const std::string& outline = fonts_.glyphPath(fontId, glyph);
  std::string id;
  if (!outline.empty()) {
    // The number comes from the size of the cache, which also holds empty outlines, so ids can
    // skip: if a space comes first and a letter second, the letter gets "g2". The prefixes used
    // with nextId have more letters, so the two kinds of id do not collide.
    id = "g" + std::to_string(glyphIds_.size() + 1);
    addDefinition("<path id=\"" + id + "\" d=\"" + escapeSvgText(outline) + "\"/>");
  }
  return glyphIds_.emplace(std::move(key), std::move(id)).first->second;
}

void SvgSceneWriter::writeGlyphs(const render::GlyphsNode& glyphs, std::string& out) {
  const typeset::GlyphRun& run = glyphs.run;
  if (run.glyphs.empty()) return;
  // Font units to page units: at size 10 with 1000 units per em the factor is 0.01.
  const double s = run.fontSize / unitsPerEm(run.fontId);
  const double sx = s * (run.scaleX > 0 ? run.scaleX : 1);
  const double skew = run.syntheticItalic ? render::SYNTHETIC_ITALIC_SKEW : 0;
  out += "<g" + attribute("fill", svgColor(glyphs.color)) + fillOpacity(glyphs.color);
  if (run.syntheticBold && s > 0) {
    out += attribute("stroke", svgColor(glyphs.color)) +
           numberAttribute("stroke-width", run.fontSize * render::SYNTHETIC_BOLD_STROKE / s) +
           attribute("stroke-linejoin", "round");
  }
  out += '>';
  for (const typeset::PositionedGlyph& glyph : run.glyphs) {
    const std::string& id = glyphId(run.fontId, glyph.glyphId);
    // Spaces and other empty glyphs leave nothing to draw.
    if (id.empty()) continue;
    // Font outlines have y pointing up and SVG has it pointing down, hence the negative vertical
    // scale. With a factor of 0.01 and no skew, the outline point (500, 700) of a glyph at (20,
    // 100) lands at (25, 93). The skew moves a point sideways in proportion to its height above
    // the baseline.
    out += "<use xlink:href=\"#" + id + "\"" +
           attribute("transform", svgMatrix({sx, 0, skew * s, -s, glyph.x, glyph.y})) + "/>";
  }
  out += "</g>";
}

void SvgSceneWriter::writeImage(const render::ImageNode& image, std::string& out) {
  // Bytes carried by the node win over the asset store. If neither has them, the image is left out
  // and the rest of the page is still written.
  const model::SharedBytes bytes = image.bytes ? image.bytes : assets_.get(image.assetId);
  if (!bytes) return;
  out += "<image" + numberAttribute("x", image.x) + numberAttribute("y", image.y) +
         numberAttribute("width", image.width) + numberAttribute("height", image.height) +
         attribute("preserveAspectRatio", "none") +
         " xlink:href=\"data:" + escapeSvgText(image.mime) + ";base64," + base64Encode(*bytes) +
         "\"/>";
}

void SvgSceneWriter::writeLink(const render::LinkNode& link, std::string& out) {
  // A transparent fill still receives clicks, whereas a fill of "none" would leave the link area
  // dead.
  out += "<a xlink:href=\"" + escapeSvgText(link.url) + "\"><rect" + numberAttribute("x", link.x) +
         numberAttribute("y", link.y) + numberAttribute("width", link.width) +
         numberAttribute("height", link.height) + attribute("fill", "transparent") + "/></a>";
}

void SvgSceneWriter::writePlaceholder(const render::PlaceholderNode& placeholder,
                                      std::string& out) {
  if (!placeholders_) return;
  const std::string w = svgNumber(placeholder.width);
  const std::string h = svgNumber(placeholder.height);
  // Two diagonals drawn from the origin, so the position has to come from an enclosing group's
  // transform. A box of 40 by 20 gives "M0 0L40 20M40 0L0 20".
  out += "<path d=\"M0 0L" + w + " " + h + "M" + w + " 0L0 " + h +
         "\" stroke=\"#b0b0b0\" stroke-width=\"0.5\" fill=\"none\"/>";
}

}  // namespace brisle::exporter
