/*
 * Renders one page to an image surface and, for PNG output, encodes that surface to bytes. The
 * scale is settled first, the pixel size follows from it, and the same scale becomes the surface
 * transform, so painting works in page points. renderPagePng fills in a request with an explicit
 * scale and goes through renderThumbnail.
 */
#include "brisle/render/png_export.h"

#include <algorithm>
#include <cmath>

#include "brisle/render/painter.h"

namespace brisle::render {

// An explicit scale wins, then an exact width, then the largest scale that fits the limits. A 600
// by 800 page with maxWidth 300 and maxHeight 200 gets min(0.5, 0.25) = 0.25.
double thumbnailScale(const ThumbnailRequest& request) {
  if (request.scale) return *request.scale;
  const model::Value& setup = (*request.doc)["setup"];
  double pageWidth = setup["width"].asNumber(0);
  double pageHeight = setup["height"].asNumber(0);
  if (request.width && pageWidth > 0) return *request.width / pageWidth;
  double scale = pageWidth > 0 ? request.maxWidth / pageWidth : 1;
  if (request.maxHeight && pageHeight > 0) scale = std::min(scale, *request.maxHeight / pageHeight);
  return scale;
}

PixelSize thumbnailPixelSize(const model::Value& doc, double scale) {
  const model::Value& setup = doc["setup"];
  auto pixels = [scale](double points) {
    // Zero, NaN and infinite sizes become one pixel, so the surface has a positive size; 612
    // points at scale 0.5 give 306.
    double rounded = std::round(points * scale);
    return rounded >= 1 && std::isfinite(rounded) ? static_cast<int>(rounded) : 1;
  };
  return {pixels(setup["width"].asNumber(0)), pixels(setup["height"].asNumber(0))};
}

std::unique_ptr<CairoSurface> renderThumbnail(const ThumbnailRequest& request) {
  double scale = thumbnailScale(request);
  PixelSize size = thumbnailPixelSize(*request.doc, scale);
  std::unique_ptr<CairoSurface> surface = CairoSurface::createImage(size.width, size.height);
  surface->setTransform(model::scaling(scale));
  RenderPageOptions options;
  options.doc = request.doc;
  options.layout = request.layout;
  options.pageIndex = request.pageIndex;
  options.fonts = request.fonts;
  options.assets = request.assets;
  options.images = request.images;
  options.placeholders = false;
  renderPage(*surface, options);
  return surface;
}

model::Bytes renderPagePng(const model::Value& doc, const typeset::DocumentLayout* layout,
                           const typeset::HbFontRegistry* fonts, const model::AssetStore* assets,
                           std::size_t pageIndex, const PagePngOptions& options) {
  ThumbnailRequest request;
  request.doc = &doc;
  request.layout = layout;
  request.pageIndex = pageIndex;
  // A point is 1/72 inch, so 144 dpi means scale 2; an explicit scale overrides the dpi.
  request.scale = options.scale.value_or(options.dpi.value_or(DEFAULT_PNG_DPI) / 72);
  request.fonts = fonts;
  request.assets = assets;
  return renderThumbnail(request)->encodePng();
}

}  // namespace brisle::render
