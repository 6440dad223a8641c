/*
 * Places a picture file in the document as a new frame. The header is sniffed first, and
 * unsupported or oversized files return a message without a frame. The bytes are then converted
 * for embedding, an asset record and a frame are built, the bytes are stored under the asset's id,
 * and a single edit adds asset and frame. The pixel size and dpi from the header decide the
 * frame's size.
 */
#include "brisle/import/images/place_image.h"

#include <algorithm>

#include "brisle/import/errors.h"
#include "brisle/import/images/decoded_image.h"
#include "brisle/import/images/embeddable.h"
#include "brisle/import/images/image_sniff.h"
#include "brisle/model/factories.h"
#include "brisle/model/ids.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/picture_ops.h"

namespace brisle::import {
namespace {

constexpr double MIN_FILE_DPI = 10;
constexpr double MAX_FILE_DPI = 10'000;

// Both separators are accepted, so pics\a.png and pics/a.png each give a.png.
std::string lastPathComponent(const std::string& fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace

ItemImportResult placeImage(ImportEditor& editor, ByteView bytes, const std::string& fileName,
                            std::optional<model::Point> point) {
  const std::string name = lastPathComponent(fileName);
  const std::optional<SniffResult> sniffed = sniffImage(bytes);
  if (!sniffed)
    return {std::nullopt, {name + ": not a supported image (PNG, JPEG, GIF, WebP, BMP)."}};

  // Checked before any decoder sizes a canvas from the header: a few bytes
  // can claim billions of pixels.
  if (std::uint64_t{sniffed->pixelWidth} * sniffed->pixelHeight > MAX_PICTURE_PIXELS)
    return {std::nullopt,
            {name + " is too large to import (" + std::to_string(sniffed->pixelWidth) + "\u00D7" +
             std::to_string(sniffed->pixelHeight) + " pixels)."}};

  std::vector<std::string> warnings;
  // The type comes from the bytes, so a wrong file extension does not matter.
  EmbeddablePicture picture = toEmbeddable(bytes, sniffed->mime, sniffed->dpi);
  if (picture.warning) warnings.push_back(name + ": " + *picture.warning);
  if (sniffed->orientation)
    warnings.push_back(name + ": EXIF orientation " + std::to_string(*sniffed->orientation) +
                       " is not applied by every output.");

  const std::string assetId = model::newId("asset");
  // The mime and byteLength describe the bytes after conversion, while the name is kept: a GIF
  // turned into PNG is still called a.gif.
  const model::Value asset =
      model::Value::object({{"id", assetId},
                            {"kind", "image"},
                            {"mime", picture.mime},
                            {"name", name},
                            {"pixelWidth", static_cast<double>(sniffed->pixelWidth)},
                            {"pixelHeight", static_cast<double>(sniffed->pixelHeight)},
                            {"byteLength", static_cast<double>(picture.bytes.size())}});

  // A resolution outside the limits would give an absurdly large or tiny frame, so the default
  // replaces it.
  const double dpi = sniffed->dpi && *sniffed->dpi >= MIN_FILE_DPI && *sniffed->dpi <= MAX_FILE_DPI
                         ? *sniffed->dpi
                         : DEFAULT_DPI;
  // Sizes are in points, 72 to the inch: 600 pixels at 300 dpi are 144 points.
  const double naturalWidth = sniffed->pixelWidth * 72.0 / dpi;
  const double naturalHeight = sniffed->pixelHeight * 72.0 / dpi;
  const model::Rect margins = editor.activeMarginBox();
  // Shrinks to the margin box but does not enlarge. A picture of 720 × 360 points in a box of 360
  // × 400 gets 0.5 and becomes 360 × 180.
  const double scale =
      std::min({1.0, margins.width / naturalWidth, margins.height / naturalHeight});
  const double width = naturalWidth * scale;
  const double height = naturalHeight * scale;
  const model::Value& setup = editor.doc()["setup"];
  // The given point is the middle of the frame, not its corner; without one the page centre is
  // used.
  const model::Point centre =
      point.value_or(model::Point{setup["width"].asNumber() / 2, setup["height"].asNumber() / 2});

  const model::Value frame =
      model::createPictureFrame({centre.x - width / 2, centre.y - height / 2, width, height},
                                model::Value(assetId))
          .with("name", name);
  const std::string frameId = frame["id"].asString();
  const std::string containerId = editor.activeContainerId();
  // Gives the bytes away, so byteLength has to be taken before this.
  editor.assets().set(assetId, std::move(picture.bytes));
  try {
    editor.applyEdit(
        "Insert picture",
        [&](model::Draft& draft) {
          model::addAsset(draft, asset);
          model::addItem(draft, containerId, frame);
          model::setPictureFit(draft, frameId, model::PictureFit::Fill);
        },
        model::Value::object(
            {{"itemIds", model::Value::array({model::Value(frameId)})}, {"text", nullptr}}));
  } catch (const model::OperationError& error) {
    // Model failures reach the caller as import errors with the same message.
    throw ImportError(error.what());
  }
  return {frameId, std::move(warnings)};
}

}  // namespace brisle::import
