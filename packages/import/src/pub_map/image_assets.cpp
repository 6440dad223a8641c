// Pictures of the model become assets, each at most once however many
// frames and fills show it; a recoloured picture is a copy of its own.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "brisle/import/images/image_sniff.h"
#include "brisle/import/images/picture_decoding.h"
#include "brisle/import/images/png_encoder.h"
#include "brisle/model/ids.h"
#include "map_context.h"

namespace brisle::import::pubmap {

using model::Value;

namespace {

// Returns -1 for a character that is no hex digit, which recoloredSvg uses to reject a candidate.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Publisher's recolouring: every colour becomes a tint of the new one by
// its lightness, so black takes the new colour and white stays white.
std::array<std::uint8_t, 3> tinted(double r, double g, double b, const PubColor& color) {
  // The weights add up to 1, so white has lightness 1 and every channel ends at 1, while black has
  // 0 and yields the new colour itself. Mid grey with a new channel of 0.2 gives 0.2 + 0.8 × 0.5 =
  // 0.6, stored as 153.
  const double lightness = 0.299 * r + 0.587 * g + 0.114 * b;
  auto channel = [lightness](double c) {
    return static_cast<std::uint8_t>(
        std::lround(255 * std::clamp(c + (1 - c) * lightness, 0.0, 1.0)));
  };
  return {channel(color.r), channel(color.g), channel(color.b)};
}

using ColorMapping = std::function<std::array<std::uint8_t, 3>(double, double, double)>;

// Recolours only values written as a quoted #rrggbb, which spares ids and references that merely
// contain a '#'. All else is copied one character at a time.
std::string recoloredSvg(std::string_view svg, const ColorMapping& mapping) {
  std::string out;
  out.reserve(svg.size());
  for (std::size_t i = 0; i < svg.size(); ++i) {
    // The length test guarantees that six characters follow the '#', so the digit loop cannot read
    // past the end.
    bool isColor = svg[i] == '#' && i + 7 <= svg.size() && i > 0 && svg[i - 1] == '"';
    int digits[6] = {};
    for (std::size_t k = 0; isColor && k < 6; ++k) {
      digits[k] = hexDigit(svg[i + 1 + k]);
      isColor = digits[k] >= 0;
    }
    // The closing quote rules out longer values such as #rrggbbaa. Reaching the end of the text
    // right after the digits is accepted too.
    if (!isColor || (i + 7 < svg.size() && svg[i + 7] != '"')) {
      out += svg[i];
      continue;
    }
    const auto rgb =
        mapping((digits[0] * 16 + digits[1]) / 255.0, (digits[2] * 16 + digits[3]) / 255.0,
                (digits[4] * 16 + digits[5]) / 255.0);
    // Seven characters and the terminating NUL fill the buffer exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    out += text;
    // With the loop's own increment this passes all seven characters, so a replaced colour is not
    // scanned again.
    i += 6;
  }
  return out;
}

// A bitmap recoloured, as PNG; nothing when the platform cannot decode it.
std::optional<std::vector<std::uint8_t>> recoloredBitmap(const model::Bytes& bytes,
                                                         std::string_view mime,
                                                         const ColorMapping& mapping) {
  PictureDecoder* decoder = pictureDecoder();
  if (decoder == nullptr) return std::nullopt;
  std::optional<DecodedImage> image = decoder->decode(bytes, mime);
  if (!image) return std::nullopt;
  // Pixels are four bytes each. Only the first three are mapped and the fourth stays as decoded,
  // so transparency survives; an incomplete pixel at the end is left alone.
  for (std::size_t i = 0; i + 3 < image->data.size(); i += 4) {
    std::uint8_t* p = image->data.data() + i;
    const auto rgb = mapping(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0);
    std::copy(rgb.begin(), rgb.end(), p);
  }
  std::vector<std::uint8_t> png = encodePng(*image);
  if (png.empty()) return std::nullopt;
  return png;
}

// A copy of a picture's asset with its colours mapped (bitmaps become PNG).
std::optional<std::string> mappedImageAsset(MapContext& context, std::uint32_t imageId,
                                            const ColorMapping& mapping) {
  // Registers the original first if it has not been used yet, so a picture shown only recoloured
  // still has its unchanged asset as well.
  const std::optional<std::string> original = imageAsset(context, imageId);
  const Value* record = original ? context.assetRecords.find(*original) : nullptr;
  const model::SharedBytes bytes = original ? context.assets.get(*original) : nullptr;
  if (record == nullptr || !bytes) return std::nullopt;
  const std::string mime = (*record)["mime"].asString();
  model::Bytes recolored;
  // Name and pixel size carry over from the original; only the id, the byte length and, for
  // bitmaps, the MIME type are replaced.
  Value copy = *record;
  if (mime == "image/svg+xml") {
    const std::string svg = recoloredSvg(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), mapping);
    recolored.assign(svg.begin(), svg.end());
  } else if (auto png = recoloredBitmap(*bytes, mime, mapping)) {
    recolored = std::move(*png);
    copy = copy.with("mime", "image/png");
  } else {
    return std::nullopt;
  }
  // These copies are not entered in imageAssets, so each successful call makes a new asset.
  const std::string id = model::newId("asset");
  // The length must be recorded before the bytes are moved into the asset store on the next
  // statement.
  context.assetRecords.set(id, copy.with("id", id).with("byteLength", recolored.size()));
  context.assets.set(id, std::move(recolored));
  return id;
}

}  // namespace

std::optional<std::string> recoloredImageAsset(MapContext& context, std::uint32_t imageId,
                                               const PubColor& color) {
  // Capturing the colour by reference is enough, because the mapping is used only during this
  // call.
  return mappedImageAsset(
      context, imageId, [&color](double r, double g, double b) { return tinted(r, g, b, color); });
}

// Gives every pixel or SVG colour the same new value whatever it was, so in a bitmap only the
// untouched fourth byte still shows the outline. The channels must lie between 0 and 1, as they
// are not clamped here.
std::optional<std::string> silhouetteImageAsset(MapContext& context, std::uint32_t imageId,
                                                const PubColor& color) {
  auto channel = [](double c) { return static_cast<std::uint8_t>(std::lround(255 * c)); };
  const std::array<std::uint8_t, 3> rgb = {channel(color.r), channel(color.g), channel(color.b)};
  return mappedImageAsset(context, imageId, [rgb](double, double, double) { return rgb; });
}

std::optional<std::string> imageAsset(MapContext& context, std::uint32_t imageId) {
  const auto cached = context.imageAssets.find(imageId);
  // A cached entry may be empty, which means the picture was already found to be unusable.
  if (cached != context.imageAssets.end()) return cached->second;
  std::optional<std::string> assetId;
  const auto found = context.model.images.find(imageId);
  if (found != context.model.images.end()) {
    const DecodedPicture& picture = found->second;
    const std::string& mime = picture.mime;
    // Other formats yield no asset, and callers get an empty result.
    const bool usable = mime == "image/png" || mime == "image/jpeg" || mime == "image/gif" ||
                        mime == "image/svg+xml";
    if (usable && !picture.bytes.empty()) {
      const std::string id = model::newId("asset");
      // "image/jpeg" gives "jpeg"; SVG needs its own case because the same cut would give
      // "svg+xml".
      const std::string extension =
          mime == "image/svg+xml" ? std::string("svg") : mime.substr(mime.find('/') + 1);
      const std::string name = picture.name && !picture.name->empty()
                                   ? *picture.name
                                   : "image-" + std::to_string(imageId) + "." + extension;
      std::uint32_t pixelWidth = picture.pixelWidth;
      std::uint32_t pixelHeight = picture.pixelHeight;
      // If either dimension is missing, both are taken from the image data so that they belong
      // together. If that fails too, a record lacking either one carries no pixel size.
      if (pixelWidth == 0 || pixelHeight == 0) {
        if (const auto sniffed = sniffImage(picture.bytes)) {
          pixelWidth = sniffed->pixelWidth;
          pixelHeight = sniffed->pixelHeight;
        }
      }
      model::ObjectBuilder record;
      record.set("id", id).set("kind", "image").set("mime", mime).set("name", name);
      if (pixelWidth > 0 && pixelHeight > 0)
        record.set("pixelWidth", pixelWidth).set("pixelHeight", pixelHeight);
      record.set("byteLength", picture.bytes.size());
      context.assetRecords.set(id, std::move(record).build());
      context.assets.set(id, picture.bytes);
      assetId = id;
    }
  }
  // Failures are stored as well, so a missing or unsupported picture is examined just once.
  context.imageAssets.emplace(imageId, assetId);
  return assetId;
}

}  // namespace brisle::import::pubmap
