/*
 * Keeps one decoded picture per asset id and decodes again only when other bytes arrive for that
 * id. A failed decode is stored as well, so it is not repeated on each paint. The pictures
 * returned belong to the cache and may go once their entry is replaced or pruned.
 */
#include <algorithm>

#include "brisle/render/paint_caches.h"

namespace brisle::render {

const SurfacePicture* ImageCache::get(std::string_view assetId, const model::SharedBytes& bytes,
                                      std::string_view mime) {
  if (!bytes) return nullptr;
  auto found = entries_.find(assetId);
  if (found != entries_.end() && found->second.bytes == bytes) return found->second.image.get();
  Entry entry;
  entry.bytes = bytes;
  if (decoder_) entry.image = decoder_(*bytes, mime);
  entry.failed = !entry.image;
  // Counts successful decodes only; a failure leaves the version as it was.
  if (entry.image) ++version_;
  // Taken before the entry is moved into the map, since the local one is empty afterwards.
  const SurfacePicture* image = entry.image.get();
  entries_.insert_or_assign(std::string(assetId), std::move(entry));
  return image;
}

bool ImageCache::failed(std::string_view assetId) const {
  auto found = entries_.find(assetId);
  return found != entries_.end() && found->second.failed;
}

void ImageCache::prune(std::span<const std::string> keep) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (std::find(keep.begin(), keep.end(), it->first) == keep.end())
      it = entries_.erase(it);
    else
      ++it;
  }
}

}  // namespace brisle::render
