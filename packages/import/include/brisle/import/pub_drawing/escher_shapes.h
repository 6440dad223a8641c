#pragma once

// Shape records of a Publisher file: each drawing shape of the drawing
// layer joined to the "Contents" shape record of the same sequence number,
// turned into the intermediate records the mapping stage works from.
//
// These records are still Publisher's view of an object (EMU turned into
// points, properties decoded, colours resolved against the palette) but no
// longer tied to the bytes. Nothing is decided here that belongs to the
// publication: a text frame keeps its Publisher story id, a picture its
// picture store index, and everything the publication cannot express is
// kept for the mapper to approximate and report. What is decided here is
// what the drawing properties mean, with Office's defaults filled in, so
// that the mapper never has to know a property id.
//
// A ShapeBuilder serves one file. It indexes the drawing shapes by sequence
// number once; `buildShape` builds each sequence at most once (a group
// builds its members, and a later request for a member gets nothing), and
// charges one unit of the `shapes` budget per record. Text frames are
// remembered so that `finishChains` can order the frames of each story
// after all pages are built.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brisle/import/budget.h"
#include "brisle/import/pub/contents.h"
#include "brisle/import/pub_drawing/escher_records.h"
#include "brisle/import/report.h"
#include "brisle/model/geometry.h"

namespace brisle::import {

// An RGB colour 0..1; a colour-scheme colour keeps its slot beside the
// fallback RGB so that the mapper can refer to the scheme's swatch.
struct PubColor {
  double r = 0;
  double g = 0;
  double b = 0;
  std::optional<std::uint16_t> schemeSlot;
  friend bool operator==(const PubColor&, const PubColor&) = default;
};

// Resolves an Escher colour value: nothing for 0xFFFFFFFF; `base` is the
// colour a modified colour starts from (mid grey when there is none).
std::optional<PubColor> resolveEscherColor(std::uint32_t value,
                                           const std::vector<std::optional<std::uint32_t>>& palette,
                                           const std::optional<PubColor>& base = std::nullopt);

struct PubGradientStop {
  double offset = 0;
  PubColor color;
  double opacity = 1;
};

struct PubFill {
  std::string type = "none";             // "none", "solid", "image", "gradient"
  PubColor color;                        // solid
  double opacity = 1;                    // solid, image
  std::optional<std::uint32_t> imageId;  // image: the picture store index (1-based)
  std::string mode;                      // image: "pattern", "tile", "stretch"
  std::string shape;                     // gradient: "linear", "rectangular", "path"
  double angle = 0;                      // gradient, degrees in [0, 360)
  std::vector<PubGradientStop> stops;
};

struct PubLine {
  PubColor color;
  double width = 0.75;       // points
  std::vector<double> dash;  // points; empty for a solid line
  std::string join = "round";
  std::string cap = "butt";
  std::string compound = "single";
  std::string arrowStart = "none";
  std::string arrowEnd = "none";
  double opacity = 1;
};

struct PubGeometry {
  std::string kind = "rect";     // "rect", "ellipse", "line", "path"
  double cornerRadius = 0;       // rect, points
  model::PathCommands commands;  // path: absolute coordinates inside the box
  std::string fillRule = "evenodd";
  std::optional<std::uint16_t> preset;  // path: the shape type; nothing for free-form
};

struct PubSides {
  double top = 0;
  double right = 0;
  double bottom = 0;
  double left = 0;
};

struct PubWrap {
  std::string mode = "square";  // "none", "square", "tight"
  PubSides distPt{9, 9, 9, 9};
  std::vector<model::Point> polygon;  // fractions of the box
};

struct PubTableCell {
  std::uint32_t rowSpan = 1;
  std::uint32_t colSpan = 1;
  bool merged = false;
  PubFill fill;
};

struct PubColumns {
  std::uint32_t count = 1;
  double gutterPt = 0;
};

struct PubCrop {
  double top = 0;
  double right = 0;
  double bottom = 0;
  double left = 0;
};

// The geometry text of a WordArt shape (Office's text effects): the text
// and how it is set; the effect's outline itself is not kept.
struct PubWordArt {
  std::string text;  // UTF-8; CR, LF or CR LF between lines
  std::string fontFamily;
  std::optional<double> sizePt;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string align = "center";  // "stretch", "center", "left", "right", "letterJustify",
                                 // "wordJustify"
  bool stretch = false;
  bool vertical = false;
};

// One intermediate shape record; `type` says which of the fields below the
// common ones are meaningful.
struct PubShape {
  std::string type;  // "group", "table", "text", "picture", "shape", "borderArt"
  std::string id;    // the sequence number, or "spid" + shape id
  std::optional<std::uint32_t> sequence;
  std::string name;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double rotation = 0;
  bool flipH = false;
  bool flipV = false;
  double opacity = 1;
  PubWrap wrap;
  std::string altText;
  bool hidden = false;
  bool locked = false;
  std::vector<std::string> effects;  // "shadow", "3d"
  // With the "shadow" effect: its colour, opacity and offset (points).
  PubColor shadowColor{0.5, 0.5, 0.5, std::nullopt};
  double shadowOpacity = 1;
  double shadowDx = 2;
  double shadowDy = 2;
  std::uint16_t shapeType = 0;

  // group
  std::vector<PubShape> children;
  // text, table
  std::optional<std::uint32_t> storyId;
  std::uint32_t chainIndex = 0;
  // table
  std::vector<double> rowHeightsPt;
  std::vector<double> colWidthsPt;
  std::vector<std::vector<PubTableCell>> cells;
  // The open cells (row, column) in the order the table's story fills them,
  // as the file lists its cells; empty for row by row.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cellTextOrder;
  // text
  PubColumns columns;
  PubSides insetsPt{3.6, 7.2, 3.6, 7.2};
  std::string verticalAlign = "top";
  std::string autoFit = "none";
  std::uint32_t textRotation = 0;
  // text, picture, shape
  PubFill fill;
  std::optional<PubLine> line;
  std::array<std::optional<PubLine>, 4> borders;  // top, right, bottom, left
  PubGeometry geometry;
  // shape: a WordArt shape's text
  std::optional<PubWordArt> wordArt;
  // picture, borderArt
  std::optional<std::uint32_t> imageId;
  PubCrop crop;
  std::optional<PubColor> recolor;
  std::optional<double> brightness;
  std::optional<double> contrast;
  bool grayscale = false;
  // borderArt
  double widthPt = 0;
};

// Where the shapes of one page go.
struct ShapePlacement {
  std::optional<std::size_t> pageIndex;  // for report entries
  double offsetXPt = 0;                  // the scratch offset added to client anchors
  double offsetYPt = 0;
  bool inlineObject = false;  // an object inline in text: no anchor is expected
};

class ShapeBuilder {
 public:
  // All three must outlive the builder.
  ShapeBuilder(const DrawingLayer& layer, const PubContents& contents, ImportReportBuilder& report,
               ImportBudget& budget);

  // The records of one sequence (a BorderArt frame adds a second), or
  // nothing when it has no drawing shape, was built before, or the budget
  // is spent.
  std::optional<std::vector<PubShape>> buildShape(std::uint32_t sequence,
                                                  const ShapePlacement& placement = {});

  // The chain index of every text frame built so far, by record id.
  std::map<std::string, std::uint32_t> finishChains();

 private:
  struct Indexed {
    const DrawingShape* shape = nullptr;
  };
  struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
  };
  struct Frame {
    std::string id;
    std::uint32_t storyId = 0;
    std::size_t page = 0;
    double x = 0;
    double y = 0;
    std::optional<std::uint32_t> sequence;
  };

  void index(const DrawingShape& shape);
  bool build(const DrawingShape& shape, const Box* groupBox,
             const std::optional<std::array<std::int32_t, 4>>& groupRect,
             const ShapePlacement& placement, std::vector<PubShape>& out);

  const PubContents& contents_;
  ImportReportBuilder& report_;
  ImportBudget& budget_;
  std::map<std::uint32_t, const DrawingShape*> bySequence_;
  std::set<std::uint32_t> built_;
  std::set<std::uint32_t> wrappedAround_;
  std::vector<Frame> frames_;
};

// Sets `chainIndex` on the text frames of `shapes` and their children.
void applyChainIndexes(std::vector<PubShape>& shapes,
                       const std::map<std::string, std::uint32_t>& indexes);

// The outline of a shape type in a box of the given size, with the
// vertices, segments, geometry rectangle and adjust values of `shape`.
// Unknown types report "shape.geometry.unknown" and give a rectangle.
PubGeometry buildGeometry(const DrawingShape& shape, double width, double height,
                          ImportReportBuilder& report);

}  // namespace brisle::import
