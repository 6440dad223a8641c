/*
 * Stores picture assets and places a picture's content within its frame. Setting a fit looks up
 * the image item, takes the natural size from its asset, computes the content size for the mode
 * and centres it in the frame. The resulting rectangle and the mode's name are saved together on
 * the item.
 */
#include <algorithm>
#include <array>

#include "brisle/model/picture_ops.h"
#include "brisle/model/schema.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

// Indexed by the numeric value of `PictureFit`, in both directions, so the order here must match
// the enum.
constexpr std::array<std::string_view, 5> FIT_NAMES = {"fill", "fit", "stretch", "center", "none"};

// The content size for a mode; `natural` is in pixels.
Size contentSize(PictureFit fit, Size frame, Size natural) {
  switch (fit) {
    case PictureFit::Fit:
    case PictureFit::Fill: {
      // A picture without extent cannot be scaled to the frame; it fills it.
      if (!(natural.width > 0 && natural.height > 0)) return frame;
      double sx = frame.width / natural.width;
      double sy = frame.height / natural.height;
      // Fit takes the smaller scale so that the whole picture shows, Fill the larger so that no
      // part of the frame stays bare. For a 200 by 100 frame and a 400 by 400 picture the scales
      // are 0.5 and 0.25: Fit gives 100 by 100, Fill 200 by 200.
      double scale = fit == PictureFit::Fit ? std::min(sx, sy) : std::max(sx, sy);
      return {natural.width * scale, natural.height * scale};
    }
    case PictureFit::Center:
    case PictureFit::None:
      return {natural.width * POINTS_PER_PIXEL, natural.height * POINTS_PER_PIXEL};
    case PictureFit::Stretch:
      return frame;
  }
  return frame;
}

}  // namespace

// An asset without a non-empty string id is ignored, and one with a known id replaces the stored
// record.
void addAsset(Draft& doc, const Value& asset) {
  const Value& id = asset["id"];
  if (!id.isString() || id.asStringView().empty()) return;
  if (!doc.get(keyPath("assets")).isObject()) doc.set(keyPath("assets"), Value::object());
  doc.set({std::string("assets"), id.asString()}, asset);
}

std::string_view pictureFitName(PictureFit fit) {
  return FIT_NAMES[static_cast<std::size_t>(fit)];
}

std::optional<PictureFit> parsePictureFit(std::string_view name) {
  for (std::size_t i = 0; i < FIT_NAMES.size(); ++i) {
    if (FIT_NAMES[i] == name) return static_cast<PictureFit>(i);
  }
  return std::nullopt;
}

void setPictureFit(Draft& doc, std::string_view id, PictureFit fit) {
  std::optional<ItemLocation> location = locate(doc, id);
  if (!location || !isItemType(location->item, ItemType::Image)) return;
  const Value& item = location->item;
  Size frame{item["width"].asNumber(), item["height"].asNumber()};
  // Stands in when the asset has no numeric pixel size; Fit and Fill then scale by 1 and match the
  // frame.
  Size natural = frame;
  const Value& asset = doc.get({std::string("assets"), item["assetId"].asString()});
  if (asset["pixelWidth"].isNumber() && asset["pixelHeight"].isNumber())
    natural = {asset["pixelWidth"].asNumber(), asset["pixelHeight"].asNumber()};
  Size content = contentSize(fit, frame, natural);
  // Relative to the frame's corner, and negative where the content overhangs: content 200 high in
  // a frame 100 high starts at y = -50.
  Value rectangle = Value::object({{"x", (frame.width - content.width) / 2},
                                   {"y", (frame.height - content.height) / 2},
                                   {"width", content.width},
                                   {"height", content.height}});
  replaceItem(doc, *location, item.with("content", rectangle).with("fit", pictureFitName(fit)));
}

}  // namespace brisle::model
