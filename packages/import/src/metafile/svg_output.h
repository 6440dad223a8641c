#pragma once

// The SVG side of metafile conversion: number and colour formatting, and
// the collector of elements and clip paths with the output limits. Clip
// references are resolved only when the document is written, because
// whether a clip rectangle covers the whole picture is known only then.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/import/metafile/metafile.h"

namespace brisle::import::metafile {

// Rounded to 2 decimals; non-finite values and minus zero are written 0.
std::string formatNumber(double value);
// Rounded to 4 decimals, for transformation matrices.
std::string formatPrecise(double value);
// "#rrggbb" from a GDI colour value (red in the low byte).
std::string colorText(std::uint32_t colorRef);
// Escapes &, <, > and " for text and attribute values.
std::string escapeXml(std::string_view text);

// A clip as elements reference it: a device rectangle or a device path.
struct ClipShape {
  bool isRectangle = true;
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string path;
};

class SvgCollector {
 public:
  explicit SvgCollector(PictureBudget* budget) : budget_(budget) {}

  // Counts mapped points against the limits.
  void countPoints(std::uint64_t count);
  // `open` is the element up to (not including) its end; `close` ends it
  // ("/>" or ">text</text>"). The clip, if any, is a shape from `clipIndex`.
  void add(std::string open, std::string close, int clipIndex);
  // The index of a clip shape, for `add`.
  int clip(const ClipShape& shape);

  std::size_t elements() const { return elements_.size(); }
  // The whole document; throws MetafileError when it is too large.
  std::string document(double widthPt, double heightPt, const double viewBox[4]) const;

 private:
  struct Element {
    std::string open;
    std::string close;
    int clipIndex;
  };
  void countCharacters(std::uint64_t count);

  PictureBudget* budget_;
  std::vector<Element> elements_;
  std::vector<ClipShape> clips_;
  std::uint64_t points_ = 0;
  std::uint64_t characters_ = 0;
};

}  // namespace brisle::import::metafile
