#pragma once

// What painting keeps between paints: glyph outlines per font registry,
// decoded pictures per asset, and page scenes per publication and layout.
//
// Every cache is owned by its caller (the canvas keeps one of each, a PNG
// export makes its own), so none outlives the objects it describes. The
// scene cache keeps the publication value it was filled for alive and
// starts afresh when asked about another publication or layout, which is
// how a new version invalidates it without bookkeeping.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/asset_store.h"
#include "brisle/model/geometry.h"
#include "brisle/model/value.h"
#include "brisle/render/drawing_surface.h"
#include "brisle/render/page_scene.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::render {

// The registry's outline text ("M x,y", "L", "Q", "C", "Z" in font units)
// as path commands; unknown letters end the path.
model::PathCommands parseGlyphOutline(std::string_view outline);

class GlyphCache {
 public:
  explicit GlyphCache(const typeset::HbFontRegistry& fonts) : fonts_(fonts) {}

  // 1000 for a face the registry does not list.
  int unitsPerEm(std::string_view fontId);
  // Null for an empty outline or a face the registry does not hold. Empty
  // outlines are remembered; failures to fetch one are not.
  const model::PathCommands* path(std::string_view fontId, std::uint32_t glyphId);
  std::size_t size() const { return paths_.size(); }
  const typeset::HbFontRegistry& fonts() const { return fonts_; }

 private:
  const typeset::HbFontRegistry& fonts_;
  std::map<std::string, int, std::less<>> unitsPerEm_;
  // Keyed by font id and glyph id joined with a NUL character.
  std::map<std::string, std::optional<model::PathCommands>, std::less<>> paths_;
};

using PictureDecoder = std::function<std::shared_ptr<const SurfacePicture>(
    std::span<const std::uint8_t> bytes, std::string_view mime)>;

// Decoded pictures by asset id. Native decoding is synchronous, so a picture
// is either there or failed once `get` returns.
class ImageCache {
 public:
  explicit ImageCache(PictureDecoder decoder) : decoder_(std::move(decoder)) {}

  // Null without bytes or when decoding failed. The same bytes object gives
  // the picture decoded before; other bytes replace the entry.
  const SurfacePicture* get(std::string_view assetId, const model::SharedBytes& bytes,
                            std::string_view mime);
  bool failed(std::string_view assetId) const;
  // Drops every entry whose id is not listed.
  void prune(std::span<const std::string> keep);
  void clear() { entries_.clear(); }
  // Grows with every picture decoded.
  int version() const { return version_; }

 private:
  struct Entry {
    model::SharedBytes bytes;
    std::shared_ptr<const SurfacePicture> image;
    bool failed = false;
  };
  PictureDecoder decoder_;
  std::map<std::string, Entry, std::less<>> entries_;
  int version_ = 0;
};

// Page scenes of one publication and layout pair.
class SceneCache {
 public:
  // Null for a page index the publication does not have. The asset set is
  // taken when a key is first built and is not part of the key.
  const PageScene* page(const model::Value& doc, const typeset::DocumentLayout* layout,
                        std::size_t pageIndex, bool includeMaster = true,
                        const model::AssetStore* assets = nullptr, bool allPartnerItems = false);
  // A master shown on its own: a pseudo-publication whose one page carries
  // the master's items, without spreads. Null for an unknown master.
  const PageScene* master(const model::Value& doc, const typeset::DocumentLayout* layout,
                          std::string_view masterId, const model::AssetStore* assets = nullptr);

 private:
  void useFor(const model::Value& doc, const typeset::DocumentLayout* layout);

  model::Value doc_;
  const typeset::DocumentLayout* layout_ = nullptr;
  std::map<std::string, std::optional<PageScene>, std::less<>> scenes_;
};

}  // namespace brisle::render
