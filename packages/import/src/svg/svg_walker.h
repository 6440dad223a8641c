#pragma once

// The walk over an SVG tree: every visited element takes its parent's
// matrix, computed style and opacity, adds its own, and either yields a
// drawable or passes them on to its children. <use> and nested <svg>
// elements open viewports of their own; hidden, non-rendering and
// unsupported elements yield nothing (the unsupported ones with a warning).

#include <vector>

#include "brisle/import/markup.h"
#include "brisle/model/geometry.h"
#include "svg/drawables.h"
#include "svg/svg_context.h"
#include "svg/svg_image.h"
#include "svg/svg_style.h"

namespace brisle::import::svg {

// What a parent hands to each child it walks.
struct WalkFrame {
  model::Matrix matrix;
  const ComputedStyle* style = nullptr;
  double opacity = 1;
  int useDepth = 0;  // <use> elements being expanded around this element
  int depth = 0;     // elements between the root and this one
};

class SvgWalker {
 public:
  explicit SvgWalker(SvgContext& context) : context_(context) {}

  void walkChildren(const MarkupNode& parent, const WalkFrame& frame);
  void visit(const MarkupNode& element, const WalkFrame& parent);

  std::vector<Drawable> takeDrawables() { return std::move(drawables_); }

 private:
  void visitNestedSvg(const MarkupNode& element, const WalkFrame& frame);
  void visitUse(const MarkupNode& element, const WalkFrame& frame);
  void addShape(const MarkupNode& element, std::string_view name, const WalkFrame& frame);
  std::vector<double> dashes(const ComputedStyle& style, double scale) const;

  SvgContext& context_;
  EmbeddedPictures pictures_;
  std::vector<Drawable> drawables_;
  std::vector<const MarkupNode*> walking_;  // the elements whose children are being walked
};

// The name a drawable takes: "id", else "inkscape:label", else the element
// name.
std::string drawableName(const MarkupNode& element);

}  // namespace brisle::import::svg
