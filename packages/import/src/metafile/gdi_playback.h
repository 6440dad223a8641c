#pragma once

// A small model of a GDI device context and the drawing operations that WMF
// and EMF records share. Records are decoded by the two players
// (wmf_player.cpp, emf_player.cpp) into calls on GdiPlayback, which keeps
// the device context, maps logical coordinates to device coordinates and
// writes SVG elements into an SvgCollector.
//
// Device coordinates are the coordinates of the SVG: device pixels for EMF,
// frame units for a WMF with a frame. Every mapped point widens the bounds
// of what was drawn, which is the picture's frame when the file gives none.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "brisle/import/images/decoded_image.h"
#include "brisle/import/metafile/metafile.h"
#include "metafile/svg_output.h"

namespace brisle::import::metafile {

struct Point {
  double x = 0;
  double y = 0;
};

// x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  double determinant() const { return a * d - b * c; }
};
// The transformation that applies `first`, then `second`.
Matrix compose(const Matrix& first, const Matrix& second);

struct Pen {
  std::uint32_t style = 0;
  double width = 0;
  std::string color = "#000000";
  bool cosmetic = true;
  bool null = false;  // draws nothing (style 5, or an extended pen with a null brush)
};

struct Brush {
  bool null = false;
  std::string color = "#ffffff";
  bool approximate = false;  // hatched or pattern brushes drawn as a solid colour
};

struct Font {
  double height = 0;
  double escapement = 0;  // tenths of a degree, counter-clockwise
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charset = 0;
  std::string face = "Arial";
};

struct Palette {};  // WMF palettes and regions only take an object slot

using GdiObject = std::variant<Pen, Brush, Font, Palette>;

struct DeviceContext {
  Pen pen;
  Brush brush;
  Font font;
  std::string textColor = "#000000";
  std::string backgroundColor = "#ffffff";
  int backgroundMode = 2;
  int fillMode = 1;
  std::uint32_t textAlign = 0;
  int rop2 = 13;
  int mapMode = 1;
  Point windowOrigin{0, 0}, windowExtent{1, 1}, viewportOrigin{0, 0}, viewportExtent{1, 1};
  Matrix world;
  Point position;
  bool clockwise = false;
  double miterLimit = 10;
  std::optional<ClipShape> clip;
};

enum class Dialect { Wmf, Emf };

// A rectangle in logical units: left, top, right, bottom as given.
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
};

enum class ArcKind { Arc, Chord, Pie, ArcTo };

struct TextRun {
  Point reference;
  std::string text;  // UTF-8
  std::uint32_t options = 0;
  std::optional<Box> rectangle;
};

// A bitmap to draw at a destination rectangle (logical units).
struct BitmapDraw {
  DecodedImage image;
  std::optional<std::vector<std::uint8_t>> alpha;  // per pixel, rows as `image`
  bool bottomUp = false;
  bool sourceFromBottom = false;  // the record gives the source rectangle from the bottom row
  Box destination;                // left, top, right = left + width, bottom = top + height
  double sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  std::uint32_t rop = 0x00CC0020;
  bool useSourceAlpha = false;
  int constantAlpha = 255;
  std::optional<std::uint32_t> transparentColor;
  // JPEG or PNG bytes that pass through undecoded.
  std::vector<std::uint8_t> passthrough;
  std::string passthroughMime;
};

class GdiPlayback {
 public:
  GdiPlayback(Dialect dialect, Point pixelsPerMm, PictureBudget* budget);

  DeviceContext dc;
  double hairline = 1;
  // A WMF with a frame takes mapping mode 1 as 8.
  bool mapModeOneIsAnisotropic = false;

  // Mapping and state.
  Matrix pageMatrix() const;
  Matrix mapping() const { return compose(dc.world, pageMatrix()); }
  Point map(Point logical);
  void setMapMode(int mode);
  void setWindowOrigin(Point p) { dc.windowOrigin = p; }
  void setViewportOrigin(Point p) { dc.viewportOrigin = p; }
  void setWindowExtent(Point p) { dc.windowExtent = nonZero(p); }
  void setViewportExtent(Point p) { dc.viewportExtent = nonZero(p); }
  void scaleWindowExtent(double xNum, double xDenom, double yNum, double yDenom);
  void scaleViewportExtent(double xNum, double xDenom, double yNum, double yDenom);
  void saveDc();
  void restoreDc(int level);

  // Objects. EMF stores them under the index a record gives; WMF in the
  // lowest free slot.
  void storeObject(std::uint32_t index, GdiObject object);
  void addObject(GdiObject object);
  void selectObject(std::uint32_t index);
  void deleteObject(std::uint32_t index);
  void selectStockObject(std::uint32_t index);
  // The brush an object index (or stock object) names; a null brush when it
  // names none.
  Brush objectBrush(std::uint32_t index);

  // Drawing, in logical coordinates.
  void moveTo(Point p);
  void lineTo(Point p);
  void rectangle(const Box& box);
  void ellipse(const Box& box);
  void roundRectangle(const Box& box, double cornerWidth, double cornerHeight);
  void arc(ArcKind kind, const Box& box, Point start, Point end);
  void angleArc(Point centre, double radius, double startDegrees, double sweepDegrees);
  void polyline(const std::vector<Point>& points, bool closed);
  void polyPolyline(const std::vector<std::vector<Point>>& figures, bool closed);
  void polylineTo(const std::vector<Point>& points);
  void polyBezier(const std::vector<Point>& points, bool fromCurrentPosition);
  void polyDraw(const std::vector<Point>& points, const std::vector<std::uint8_t>& types);
  // Fills rectangles (logical units) with a brush; a null brush fills nothing.
  void fillRectangles(const std::vector<Box>& boxes, const Brush& brush);
  void patternFill(const Box& box, std::uint32_t rop, const char* recordName);

  // Path brackets.
  void beginPath();
  void endPath() { collecting_ = false; }
  void abortPath();
  void closeFigure();
  void drawPath(bool fill, bool stroke);
  void selectClipPath();

  // Clipping; region rectangles are in device units.
  void intersectClipRectangle(const Box& box);
  void setClipRegion(const std::vector<Box>& deviceRectangles);
  void removeClip() { dc.clip.reset(); }

  void text(const TextRun& run);
  // False when the bitmap cannot be drawn.
  bool drawBitmap(BitmapDraw draw);

  // A record that is skipped, by name.
  void unsupported(const std::string& name);
  void countRecord() { ++records_; }
  std::size_t records() const { return records_; }

  bool drewAnything() const { return hasBounds_; }
  std::size_t elements() const { return out_.elements(); }
  Box drawnBounds() const { return bounds_; }
  MetafileConversion finish(double widthPt, double heightPt, const double viewBox[4]);

  double pixelsPerMmX() const { return pixelsPerMm_.x; }

 private:
  struct PathData {
    std::string d;
    bool figureOpen = false;
    bool empty() const { return d.empty(); }
  };
  static Point nonZero(Point p) { return {p.x == 0 ? 1 : p.x, p.y == 0 ? 1 : p.y}; }

  void pathMove(PathData& path, Point logical);
  void pathLine(PathData& path, Point logical);
  void pathCubic(PathData& path, Point c1, Point c2, Point end);
  void pathClose(PathData& path);
  // Appends an elliptic arc; the first point is a move or a line.
  void pathArc(PathData& path, Point centre, double rx, double ry, double start, double sweep,
               bool lineToStart);
  // The target of a drawing operation: the bracket's path while one is
  // being collected, else `local`.
  PathData& target(PathData& local) { return collecting_ ? bracket_ : local; }
  void emit(const PathData& path, bool fill, bool stroke);
  std::string fillAttributes(bool fill) const;
  std::string strokeAttributes(bool stroke) const;
  int clipIndex();
  double arcDirection() const;

  Dialect dialect_;
  Point pixelsPerMm_;
  SvgCollector out_;
  std::vector<DeviceContext> saved_;
  std::map<std::uint32_t, GdiObject> objects_;
  std::set<std::uint32_t> freeSlots_;
  std::uint32_t nextSlot_ = 0;
  bool collecting_ = false;
  PathData bracket_;
  std::optional<PathData> keptPath_;
  bool hasBounds_ = false;
  Box bounds_;
  std::size_t records_ = 0;
  std::size_t unsupportedCount_ = 0;
  std::vector<std::string> unsupportedTypes_;
};

}  // namespace brisle::import::metafile
