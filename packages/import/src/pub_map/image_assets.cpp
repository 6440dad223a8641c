// Pictures of the model become assets, each at most once however many
// frames and fills show it.

#include <string>

#include "brisle/import/images/image_sniff.h"
#include "brisle/model/ids.h"
#include "map_context.h"

namespace brisle::import::pubmap {

using model::Value;

std::optional<std::string> imageAsset(MapContext& context, std::uint32_t imageId) {
  const auto cached = context.imageAssets.find(imageId);
  if (cached != context.imageAssets.end()) return cached->second;
  std::optional<std::string> assetId;
  const auto found = context.model.images.find(imageId);
  if (found != context.model.images.end()) {
    const DecodedPicture& picture = found->second;
    const std::string& mime = picture.mime;
    const bool usable = mime == "image/png" || mime == "image/jpeg" || mime == "image/gif" ||
                        mime == "image/svg+xml";
    if (usable && !picture.bytes.empty()) {
      const std::string id = model::newId("asset");
      const std::string extension =
          mime == "image/svg+xml" ? std::string("svg") : mime.substr(mime.find('/') + 1);
      const std::string name = picture.name && !picture.name->empty()
                                   ? *picture.name
                                   : "image-" + std::to_string(imageId) + "." + extension;
      std::uint32_t pixelWidth = picture.pixelWidth;
      std::uint32_t pixelHeight = picture.pixelHeight;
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
  context.imageAssets.emplace(imageId, assetId);
  return assetId;
}

}  // namespace brisle::import::pubmap
