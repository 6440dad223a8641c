/*
 * Turns an <image> element into a picture with a box in drawing coordinates.
 * EmbeddedPictures::read does the costly part, decoding and identifying the data, and remembers
 * the outcome by element, whether it is a picture or a problem. imageDrawable then does the work
 * that differs from one <use> copy to the next: size, fit and matrix. The decoded bytes are shared
 * by pointer, so copies do not multiply them.
 */
#include "svg/svg_image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "brisle/import/images/base64.h"
#include "brisle/import/images/image_sniff.h"
#include "svg/svg_text_utils.h"

namespace brisle::import::svg {
namespace {

// Matrix products carry rounding noise, so tiny off-diagonal values do not count as rotation.
constexpr double SKEW_EPSILON = 1e-6;

// A plain href wins over xlink:href even when it is empty.
const std::string* hrefOf(const MarkupNode& element) {
  if (const std::string* href = element.attr("href")) return href;
  return element.attr("xlink:href");
}

// The media type a data URI names, or "unknown".
std::string namedMime(std::string_view uri) {
  // Skips the five characters of "data:", so the caller must have checked that prefix.
  std::string_view rest = uri.substr(5);
  // A missing separator is npos, the largest value, so min picks whichever is present and first.
  // "data:image/PNG;base64,..." gives "image/png"; with neither, the whole rest is taken.
  rest = rest.substr(0, std::min(rest.find(';'), rest.find(',')));
  const std::string mime = asciiLower(trimSvgSpace(rest));
  return mime.empty() ? "unknown" : mime;
}

}  // namespace

const EmbeddedPictures::Picture* EmbeddedPictures::read(SvgContext& context,
                                                        const MarkupNode& image) {
  auto cached = pictures_.find(&image);
  if (cached == pictures_.end()) {
    std::optional<Picture> picture;
    std::string problem;
    const std::string* href = hrefOf(image);
    const std::string_view uri = href ? trimSvgSpace(*href) : std::string_view();
    if (uri.empty()) {
      problem = "<image> without href ignored.";
    } else if (uri.size() < 5 || !equalsIgnoringCase(uri.substr(0, 5), "data:")) {
      problem = "Linked (non-embedded) images are not imported.";
    } else {
      const std::string unsupported =
          "Embedded image of type " + namedMime(uri) + " is not supported.";
      std::optional<DataUri> data = decodeDataUri(uri);
      // The bytes decide the format. The type named in the URI appears just in the warning, so a
      // mislabelled picture is still read under its real type.
      const std::optional<SniffResult> sniffed =
          data ? sniffImage(data->bytes) : std::optional<SniffResult>();
      if (!sniffed) {
        // When the budget refuses the bytes, both picture and problem stay empty, and read returns
        // null without a message of its own.
        problem = unsupported;
      } else if (context.budget().takeAll(BudgetCounter::DecodedBytes, data->bytes.size())) {
        picture = Picture{std::make_shared<const model::Bytes>(std::move(data->bytes)),
                          sniffed->mime, sniffed->pixelWidth, sniffed->pixelHeight};
      }
    }
    // Failures are stored too, so a bad image drawn many times is decoded once. The warning below
    // is raised on every call, and the context drops the repeats.
    problems_.emplace(&image, problem);
    cached = pictures_.emplace(&image, std::move(picture)).first;
  }
  if (!cached->second) {
    const std::string& problem = problems_[&image];
    if (!problem.empty()) context.warn(problem);
    return nullptr;
  }
  return &*cached->second;
}

std::optional<ImageDrawable> imageDrawable(SvgContext& context, EmbeddedPictures& pictures,
                                           const MarkupNode& image, const model::Matrix& matrix,
                                           const ComputedStyle& style, double opacity) {
  // Tested before read, so a hidden image costs no decoding budget and raises no warning.
  if (isHidden(style)) return std::nullopt;
  const EmbeddedPictures::Picture* picture = pictures.read(context, image);
  if (!picture) return std::nullopt;
  const double fs = style.fontSize;
  // A missing, "auto" or unreadable size falls back to the picture's own, one pixel counting as
  // one user unit. Width and height fall back separately.
  const auto size = [&](std::string_view name, Axis axis, double natural) {
    const std::string* text = image.attr(name);
    if (!text || trimSvgSpace(*text) == "auto") return natural;
    return context.length(*text, axis, fs).value_or(natural);
  };
  double x = context.lengthAttr(image, "x", Axis::Horizontal, fs, 0);
  double y = context.lengthAttr(image, "y", Axis::Vertical, fs, 0);
  double width = size("width", Axis::Horizontal, picture->pixelWidth);
  double height = size("height", Axis::Vertical, picture->pixelHeight);
  // Written as a negated comparison so that NaN is turned away along with zero and negative sizes.
  if (!(width > 0) || !(height > 0)) return std::nullopt;

  const std::string* aspect = image.attr("preserveAspectRatio");
  std::vector<std::string_view> words = splitList(aspect ? *aspect : std::string_view());
  if (!words.empty() && words.front() == "defer") words.erase(words.begin());
  // Unless "none" asks for stretching, the picture keeps its proportions and is centred in the
  // box. A picture of 200 by 100 in a box of 100 by 100 gets scale 0.5, becomes 100 by 50 and
  // moves down by 25.
  if (words.empty() || words.front() != "none") {
    const double scale = std::min(width / picture->pixelWidth, height / picture->pixelHeight);
    const double fittedWidth = picture->pixelWidth * scale;
    const double fittedHeight = picture->pixelHeight * scale;
    x += (width - fittedWidth) / 2;
    y += (height - fittedHeight) / 2;
    width = fittedWidth;
    height = fittedHeight;
  }
  if (std::abs(matrix.b) > SKEW_EPSILON || std::abs(matrix.c) > SKEW_EPSILON)
    context.warn("Rotated or skewed images were placed unrotated.");
  // The result is the upright box around the four mapped corners. All four are needed, since under
  // rotation any of them can be the outermost; a square of side 10 turned by 45 degrees gets a box
  // of about 14.1.
  std::array<model::Point, 4> corners = model::rectCorners({x, y, width, height});
  for (model::Point& corner : corners)
    corner = model::applyToPoint(matrix, corner);

  ImageDrawable drawable;
  drawable.box = model::boundsOfPoints(corners);
  drawable.bytes = picture->bytes;
  drawable.mime = picture->mime;
  drawable.pixelWidth = picture->pixelWidth;
  drawable.pixelHeight = picture->pixelHeight;
  drawable.opacity = opacity;
  // Identifies the element, which lets buildItems give all copies of it one asset.
  drawable.source = &image;
  return drawable;
}

}  // namespace brisle::import::svg
