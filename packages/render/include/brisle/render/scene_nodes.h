#pragma once

// The nodes of a page scene: the device-independent display list that the
// screen painter, PNG export, the PDF writer and the SVG writer all draw.
//
// A scene is a tree of a few plain node kinds in page space (points, origin
// at the top-left of the trim box, y downwards). Everything that needs the
// publication to be understood is settled while the scene is built: swatch
// references are resolved, fills become paints with their gradient geometry
// in the item's own box, strokes become complete styles, pictures are
// classified as drawable or as a placeholder. What is left to a consumer is
// only what depends on its device: the colour space it writes (the scene
// keeps RGB and CMYK apart and never converts), how it isolates a group with
// partial opacity, and how it draws a glyph outline.
//
// Nodes are values: copying a scene copies its nodes, and a consumer may keep
// one as long as it likes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "brisle/model/asset_store.h"
#include "brisle/model/geometry.h"
#include "brisle/typeset/lines/line_layout.h"

namespace brisle::render {

enum class FillRule : std::uint8_t { NonZero, EvenOdd };
enum class ColorSpace : std::uint8_t { Rgb, Cmyk };

// A plain colour with its swatch reference resolved. Components run 0..1;
// only those of `space` are meaningful.
struct ResolvedColor {
  ColorSpace space = ColorSpace::Rgb;
  double r = 0;
  double g = 0;
  double b = 0;
  double c = 0;
  double m = 0;
  double y = 0;
  double k = 0;
  std::optional<double> a;  // absent: opaque

  double alpha() const { return a.value_or(1); }
  friend bool operator==(const ResolvedColor&, const ResolvedColor&) = default;
};

struct GradientStop {
  double offset = 0;  // 0..1
  ResolvedColor color;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

enum class PaintType : std::uint8_t { Solid, Linear, Radial };

// A fill. Gradient coordinates are in the space of the node that carries
// the paint. A radial paint's inner circle has radius 0 and the same centre.
struct Paint {
  PaintType type = PaintType::Solid;
  ResolvedColor color;                    // solid
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // linear axis
  double cx = 0, cy = 0, r = 0;           // radial outer circle
  std::vector<GradientStop> stops;        // gradients: sorted, at least two
  friend bool operator==(const Paint&, const Paint&) = default;
};

enum class LineJoin : std::uint8_t { Miter, Round, Bevel };
enum class LineCap : std::uint8_t { Butt, Round, Square };

struct StrokeStyle {
  ResolvedColor color;
  double width = 1;
  std::vector<double> dash;  // alternating dash and gap lengths; empty = solid
  LineJoin join = LineJoin::Miter;
  LineCap cap = LineCap::Butt;
  friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

struct SceneNode;

struct SceneClip {
  model::PathCommands path;
  FillRule fillRule = FillRule::NonZero;
};

struct GroupNode {
  std::vector<SceneNode> children;
  double opacity = 1;
  std::optional<model::Matrix> transform;  // applied to the children
  std::optional<SceneClip> clip;           // in the children's space
  std::string itemId;                      // empty when no item produced it
  bool fromMaster = false;
  bool fromPartner = false;
};

// At least one of fill and stroke is present.
struct PathNode {
  model::PathCommands path;
  FillRule fillRule = FillRule::NonZero;
  std::optional<Paint> fill;
  std::optional<StrokeStyle> stroke;
};

// A glyph run exactly as the layout set it, in the frame's space.
struct GlyphsNode {
  typeset::GlyphRun run;
  ResolvedColor color;
};

// A picture stretched into its placement rectangle (item space).
struct ImageNode {
  std::string assetId;
  std::string mime;  // "image/png" or "image/jpeg"
  double x = 0, y = 0, width = 0, height = 0;
  // The picture's own bytes when it is no asset of the publication (a
  // bitmap inside a vector picture); null: the asset's bytes.
  model::SharedBytes bytes;
};

// A hot area in frame space; nothing is painted for it.
struct LinkNode {
  std::string url;
  double x = 0, y = 0, width = 0, height = 0;
};

enum class PlaceholderReason : std::uint8_t { Empty, Missing, Svg, Unsupported };

// A picture frame that has nothing drawable; drawn from the item origin.
struct PlaceholderNode {
  PlaceholderReason reason = PlaceholderReason::Empty;
  double width = 0, height = 0;
};

enum class SceneNodeKind : std::uint8_t { Group, Path, Glyphs, Image, Link, Placeholder };

struct SceneNode {
  std::variant<GroupNode, PathNode, GlyphsNode, ImageNode, LinkNode, PlaceholderNode> value;

  SceneNodeKind kind() const { return static_cast<SceneNodeKind>(value.index()); }
  const GroupNode* group() const { return std::get_if<GroupNode>(&value); }
  const PathNode* path() const { return std::get_if<PathNode>(&value); }
  const GlyphsNode* glyphs() const { return std::get_if<GlyphsNode>(&value); }
  const ImageNode* image() const { return std::get_if<ImageNode>(&value); }
  const LinkNode* link() const { return std::get_if<LinkNode>(&value); }
  const PlaceholderNode* placeholder() const { return std::get_if<PlaceholderNode>(&value); }
};

using SceneNodes = std::vector<SceneNode>;

// "group", "path", "glyphs", "image", "link", "placeholder".
std::string_view sceneNodeKindName(SceneNodeKind kind);
// "empty", "missing", "svg", "unsupported".
std::string_view placeholderReasonName(PlaceholderReason reason);

// Depth first. A group's transform, when it has one, is composed as
// matrix · transform for its children; every node that is not a group is
// visited with the matrix in force.
using SceneVisitor = std::function<void(const SceneNode& node, const model::Matrix& matrix)>;
void walkScene(const SceneNodes& nodes, const SceneVisitor& visit,
               const model::Matrix& matrix = {});

}  // namespace brisle::render
