#pragma once

// The native drawing surface on Cairo: the canvas draws through it on
// screen, thumbnails and PNG export off screen. Natively only; the
// WebAssembly build draws through its command buffer instead.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "brisle/model/asset_store.h"
#include "brisle/render/drawing_surface.h"

namespace brisle::render {

// A picture decoded into a Cairo image surface.
class CairoPicture final : public SurfacePicture {
 public:
  explicit CairoPicture(cairo_surface_t* image) : image_(image) {}  // takes the reference
  ~CairoPicture() override;
  CairoPicture(const CairoPicture&) = delete;
  CairoPicture& operator=(const CairoPicture&) = delete;

  int width() const override;
  int height() const override;
  cairo_surface_t* image() const { return image_; }

 private:
  cairo_surface_t* image_;
};

// PNG through Cairo's reader, JPEG (grey, RGB and CMYK) through libjpeg;
// null for anything else or for bytes that do not decode.
std::shared_ptr<const CairoPicture> decodeCairoPicture(std::span<const std::uint8_t> bytes,
                                                       std::string_view mime);

class CairoSurface final : public DrawingSurface {
 public:
  // Draws into an existing context, which the surface references.
  explicit CairoSurface(cairo_t* context);
  // An off-screen ARGB bitmap, transparent at first, at least 1 × 1.
  static std::unique_ptr<CairoSurface> createImage(int width, int height);
  ~CairoSurface() override;
  CairoSurface(const CairoSurface&) = delete;
  CairoSurface& operator=(const CairoSurface&) = delete;

  void save() override;
  void restore() override;
  void transform(const model::Matrix& matrix) override;
  void setTransform(const model::Matrix& matrix) override;
  model::Matrix currentTransform() const override;
  void multiplyAlpha(double alpha) override;
  double globalAlpha() const override { return state().alpha; }
  void clip(const model::PathCommands& path, FillRule rule) override;
  void fill(const model::PathCommands& path, FillRule rule, const SurfacePaint& paint) override;
  void stroke(const model::PathCommands& path, const SurfaceStroke& stroke) override;
  void drawGlyphs(const SurfaceGlyphRun& run) override;
  void drawPicture(const SurfacePicture& picture, const model::Rect& rect) override;
  std::shared_ptr<const SurfacePicture> decodePicture(std::span<const std::uint8_t> bytes,
                                                      std::string_view mime) override;
  void beginGroup() override;
  void endGroup(double opacity) override;

  cairo_t* context() const { return context_; }
  // The target bitmap of an off-screen surface; null for other targets.
  cairo_surface_t* image() const;
  // Throws std::runtime_error "PNG encoding failed" when the target is not
  // an image or Cairo cannot encode it.
  model::Bytes encodePng() const;

 private:
  struct State {
    double alpha = 1;
    // A singular transform is in force: nothing can be seen until restore,
    // and Cairo would refuse every later call, so drawing is skipped.
    bool degenerate = false;
  };
  const State& state() const { return states_.back(); }
  State& state() { return states_.back(); }
  void setPath(const model::PathCommands& path);
  void setSource(const SurfacePaint& paint);

  cairo_t* context_;
  std::vector<State> states_{State{}};
};

}  // namespace brisle::render
