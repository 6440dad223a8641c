/*
 * Collects SVG elements and clip shapes while a metafile is played, then joins them into one
 * document. A clip shape is registered first, and the index it gets is stored with the element;
 * the document step, which comes last, turns indexes into clip path ids. Elements, points and
 * characters are counted as they arrive, against fixed limits and against an optional budget that
 * can span several pictures, and exceeding either throws. The formatting helpers write numbers,
 * colours and escaped text for the markup.
 */
#include "metafile/svg_output.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brisle::import::metafile {
namespace {

constexpr std::uint64_t MAX_ELEMENTS = 200'000;
constexpr std::uint64_t MAX_POINTS = 4'000'000;
constexpr std::uint64_t MAX_CHARACTERS = 67'108'864;

// Fixed-point formatting by integer arithmetic, so that the output does not
// depend on the C locale, with trailing zeros removed.
std::string fixed(double value, int decimals) {
  // Only 2 and 4 decimals are supported: the scale, the divisor and the zero padding below must
  // agree.
  const double scale = decimals == 2 ? 100.0 : 10000.0;
  // NaN and infinity have no form in SVG numbers.
  if (!std::isfinite(value)) return "0";
  const double scaled = std::round(value * scale);
  // Testing after rounding avoids a "-0": with two decimals, -0.004 gives "0".
  if (scaled == 0) return "0";
  // Keeps the cast below within the range of long long, which ends near 9.22e18; converting a
  // larger double would be undefined.
  if (std::fabs(scaled) >= 9.0e18) return value < 0 ? "-9e16" : "9e16";
  const long long units = static_cast<long long>(scaled);
  const unsigned long long magnitude = static_cast<unsigned long long>(std::llabs(units));
  const unsigned long long divisor = decimals == 2 ? 100 : 10000;
  std::string text = units < 0 ? "-" : "";
  text += std::to_string(magnitude / divisor);
  unsigned long long fraction = magnitude % divisor;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    // Restores the leading zeros that to_string drops: -3.05 scales to -305, leaving fraction 5,
    // padded to "05". For 2.5 the digits "50" are trimmed to "5". The trimming ends because the
    // fraction is not zero.
    digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
    while (digits.back() == '0')
      digits.pop_back();
    text += "." + digits;
  }
  return text;
}

// A rectangle that contains the whole view box (x, y, width, height) hides nothing, so document()
// writes no clip for it. The tolerance absorbs rounding in the mapped edges.
bool covers(const ClipShape& clip, const double viewBox[4]) {
  constexpr double EPSILON = 1e-6;
  return clip.isRectangle && clip.left <= viewBox[0] + EPSILON &&
         clip.top <= viewBox[1] + EPSILON && clip.right >= viewBox[0] + viewBox[2] - EPSILON &&
         clip.bottom >= viewBox[1] + viewBox[3] - EPSILON;
}

std::string outline(const ClipShape& clip) {
  if (!clip.isRectangle) return clip.path;
  // Edges are rounded to two decimals here, so rectangles that differ by less can yield the same
  // outline and share one id.
  const std::string l = formatNumber(clip.left), t = formatNumber(clip.top);
  const std::string r = formatNumber(clip.right), b = formatNumber(clip.bottom);
  return "M" + l + " " + t + "L" + r + " " + t + "L" + r + " " + b + "L" + l + " " + b + "Z";
}

}  // namespace

std::string formatNumber(double value) {
  return fixed(value, 2);
}
std::string formatPrecise(double value) {
  return fixed(value, 4);
}

std::string colorText(std::uint32_t colorRef) {
  // Exactly room for "#", six hex digits and the terminating null. Red is the lowest byte of the
  // value: 0x0000FF gives "#ff0000".
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colorRef & 0xFF, (colorRef >> 8) & 0xFF,
                (colorRef >> 16) & 0xFF);
  return text;
}

// Serves element text and attributes in double quotes; an apostrophe is not escaped, so the result
// must not go into a single-quoted attribute. Bytes of multi-byte UTF-8 characters pass through
// unchanged.
std::string escapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void SvgCollector::countPoints(std::uint64_t count) {
  points_ += count;
  if (points_ > MAX_POINTS) throw MetafileError("Metafile has too many points.");
  if (budget_) {
    // Compared before subtracting, because the budget must not drop below zero.
    if (budget_->points < count)
      throw MetafileError("The pictures in this file have too many points.");
    budget_->points -= count;
  }
}

void SvgCollector::countCharacters(std::uint64_t count) {
  characters_ += count;
  if (characters_ > MAX_CHARACTERS)
    throw MetafileError("Metafile converts to an SVG that is too large.");
  if (budget_) {
    if (budget_->characters < count)
      throw MetafileError("Metafile converts to an SVG that is too large.");
    budget_->characters -= count;
  }
}

void SvgCollector::add(std::string open, std::string close, int clipIndex) {
  if (elements_.size() + 1 > MAX_ELEMENTS)
    throw MetafileError("Metafile has too many drawing operations.");
  if (budget_) {
    if (budget_->elements == 0)
      throw MetafileError("The pictures in this file have too many drawing operations.");
    budget_->elements -= 1;
  }
  // Counted before the element is stored, so one that exceeds the limit is never kept.
  countCharacters(open.size() + close.size() + 24);
  elements_.push_back({std::move(open), std::move(close), clipIndex});
}

int SvgCollector::clip(const ClipShape& shape) {
  // Only the latest shape is compared, which is enough for a run of elements under one clip. A
  // shape that returns after another gets a new index, and document() merges the two by their
  // outline.
  if (!clips_.empty()) {
    const ClipShape& last = clips_.back();
    if (last.isRectangle == shape.isRectangle && last.left == shape.left && last.top == shape.top &&
        last.right == shape.right && last.bottom == shape.bottom && last.path == shape.path)
      return static_cast<int>(clips_.size() - 1);
  }
  countCharacters(shape.path.size() + 64);
  clips_.push_back(shape);
  return static_cast<int>(clips_.size() - 1);
}

std::string SvgCollector::document(double widthPt, double heightPt, const double viewBox[4]) const {
  // Distinct outlines get ids in the order elements first use them.
  std::map<std::string, std::string> idByOutline;
  std::vector<std::string> clipReference(clips_.size());
  std::string defs;
  for (const Element& element : elements_) {
    // A negative index marks an element without a clip.
    if (element.clipIndex < 0) continue;
    const ClipShape& shape = clips_[static_cast<std::size_t>(element.clipIndex)];
    std::string& reference = clipReference[static_cast<std::size_t>(element.clipIndex)];
    // A filled reference was resolved by an earlier element. One that covers the view box stays
    // empty, so its elements get no clip attribute.
    if (!reference.empty() || covers(shape, viewBox)) continue;
    const std::string path = outline(shape);
    auto found = idByOutline.find(path);
    if (found == idByOutline.end()) {
      // The map's size before insertion numbers the ids c1, c2 and so on.
      const std::string id = "c" + std::to_string(idByOutline.size() + 1);
      found = idByOutline.emplace(path, id).first;
      defs += "<clipPath id=\"" + id + "\"><path d=\"" + path + "\"/></clipPath>";
    }
    reference = " clip-path=\"url(#" + found->second + ")\"";
  }
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + formatNumber(widthPt) +
                    "pt\" height=\"" + formatNumber(heightPt) + "pt\" viewBox=\"" +
                    formatNumber(viewBox[0]) + " " + formatNumber(viewBox[1]) + " " +
                    formatNumber(viewBox[2]) + " " + formatNumber(viewBox[3]) + "\">\n";
  if (!defs.empty()) svg += "<defs>" + defs + "</defs>\n";
  for (const Element& element : elements_) {
    svg += element.open;
    // The clip attribute goes between the two halves of the element, which is why `open` ends
    // before its closing bracket.
    if (element.clipIndex >= 0) svg += clipReference[static_cast<std::size_t>(element.clipIndex)];
    svg += element.close;
    svg += '\n';
  }
  svg += "</svg>\n";
  // The running count was made before the header, ids and definitions existed, so the finished
  // text is measured again.
  if (svg.size() > MAX_CHARACTERS)
    throw MetafileError("Metafile converts to an SVG that is too large.");
  return svg;
}

}  // namespace brisle::import::metafile
