#pragma once

// Whole pages off screen: thumbnails for the pages panel and the template
// gallery, and PNG export of a page. Both are renderPage on an off-screen
// Cairo bitmap without placeholders; native pictures decode synchronously,
// so there is nothing to wait for before the result is handed out.

#include <cstddef>
#include <memory>
#include <optional>

#include "brisle/model/asset_store.h"
#include "brisle/model/value.h"
#include "brisle/render/cairo_surface.h"
#include "brisle/render/page_scene.h"
#include "brisle/render/paint_caches.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::render {

struct ThumbnailRequest {
  const model::Value* doc = nullptr;
  const typeset::DocumentLayout* layout = nullptr;
  std::size_t pageIndex = 0;
  std::optional<double> scale;  // wins over everything else
  std::optional<double> width;  // pixels; the scale follows from the page width
  double maxWidth = 160;
  std::optional<double> maxHeight;  // absent: unlimited
  const typeset::HbFontRegistry* fonts = nullptr;
  const model::AssetStore* assets = nullptr;
  ImageCache* images = nullptr;
};

struct PixelSize {
  int width = 1;
  int height = 1;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

double thumbnailScale(const ThumbnailRequest& request);
// At least 1 × 1: round(page size × scale).
PixelSize thumbnailPixelSize(const model::Value& doc, double scale);

// A bitmap of the page's trim box on white paper. A page that does not
// exist leaves the bitmap blank.
std::unique_ptr<CairoSurface> renderThumbnail(const ThumbnailRequest& request);

// Resolution of PNG export.
inline constexpr double DEFAULT_PNG_DPI = 150;
inline constexpr double MIN_PNG_DPI = 72;
inline constexpr double MAX_PNG_DPI = 600;

struct PagePngOptions {
  std::optional<double> dpi;    // default 150
  std::optional<double> scale;  // pixels per point; wins over dpi
};

// Throws std::runtime_error "PNG encoding failed" when no PNG comes out.
model::Bytes renderPagePng(const model::Value& doc, const typeset::DocumentLayout* layout,
                           const typeset::HbFontRegistry* fonts, const model::AssetStore* assets,
                           std::size_t pageIndex, const PagePngOptions& options = {});

}  // namespace brisle::render
