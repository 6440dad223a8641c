#pragma once

// A drawing surface that records what the painter says as a compact list of
// numbers, for a Canvas 2D context in the browser to replay.
//
// The browser build cannot reach a 2D context from C++ without crossing the
// WebAssembly boundary for every operation, and each crossing costs more
// than the operation itself. So the painter draws a whole page into this
// surface, and the shell copies one Float64Array out of the module's memory
// and replays it in a tight loop. Everything is a double: operation codes,
// counts, enum values and coordinates alike, so the replayer needs no
// string table and no second buffer.
//
// The stream (each record an operation code and its operands):
//
//   SAVE | RESTORE | BEGIN_GROUP
//   TRANSFORM a b c d e f             multiply the current transform
//   SET_TRANSFORM a b c d e f         replace it (device pixels)
//   MULTIPLY_ALPHA alpha
//   CLIP rule path
//   FILL rule paint path
//   STROKE stroke path
//   DEFINE_GLYPH glyph path           outline in font units, y up
//   GLYPHS r g b a boldWidth count (glyph a b c d e f) × count
//   PICTURE picture x y width height
//   END_GROUP opacity
//
//   path   = count, then per command its PathOp and its operand points
//   paint  = PaintType, then r g b a (solid), x0 y0 x1 y1 stops (linear)
//            or cx cy r stops (radial); stops = count, (offset r g b a) ×
//            count
//   stroke = r g b a width join cap dashCount dash…
//
// Glyph outlines are the bulk of a page of text, and the same few glyphs
// repeat on every page. A glyph gets a small number the first time any
// surface sharing the same CommandBufferGlyphs draws it, and only then is
// its outline written (DEFINE_GLYPH); the replayer keeps one Path2D per
// number for as long as it keeps that table's numbers.
//
// Pictures cannot be decoded synchronously in the browser, so decodePicture
// only files the bytes: the surface hands out a picture number, and the
// replayer decodes the bytes of each number once (asynchronously) and
// draws it from then on. Its size is read from the PNG or JPEG header.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/asset_store.h"
#include "brisle/render/drawing_surface.h"

namespace brisle::render {

enum class BufferOp : std::uint8_t {
  Save = 1,
  Restore = 2,
  Transform = 3,
  SetTransform = 4,
  MultiplyAlpha = 5,
  Clip = 6,
  Fill = 7,
  Stroke = 8,
  DefineGlyph = 9,
  Glyphs = 10,
  Picture = 11,
  BeginGroup = 12,
  EndGroup = 13,
};

// Glyph numbers shared by every buffer one replayer draws.
class CommandBufferGlyphs {
 public:
  // The glyph's number and whether it was new.
  std::pair<std::uint32_t, bool> number(std::string_view fontId, std::uint32_t glyphId);
  std::size_t size() const { return numbers_.size(); }
  // Forget every number; the replayer must drop its paths too.
  void clear() { numbers_.clear(); }

 private:
  std::map<std::string, std::uint32_t, std::less<>> numbers_;
};

// A picture the replayer decodes: a copy of the bytes and their MIME type.
struct BufferPicture {
  model::Bytes bytes;
  std::string mime;
};

// Pictures by number, shared like the glyph numbers. The painter's image
// cache asks to decode an asset's bytes once, so each filing is a new
// number.
class CommandBufferPictures {
 public:
  std::uint32_t file(std::span<const std::uint8_t> bytes, std::string_view mime);
  const std::vector<BufferPicture>& pictures() const { return pictures_; }
  // Frees the bytes once the replayer holds them; the number stays valid.
  void release(std::uint32_t number);

 private:
  std::vector<BufferPicture> pictures_;
};

// A filed picture as the painter holds it: its number and pixel size.
class BufferPictureHandle final : public SurfacePicture {
 public:
  BufferPictureHandle(std::uint32_t number, int width, int height)
      : number_(number), width_(width), height_(height) {}
  std::uint32_t number() const { return number_; }
  int width() const override { return width_; }
  int height() const override { return height_; }

 private:
  std::uint32_t number_;
  int width_;
  int height_;
};

// Files the bytes and gives the painter its handle; null when the header
// is neither PNG nor JPEG.
std::shared_ptr<const SurfacePicture> fileBufferPicture(CommandBufferPictures& pictures,
                                                        std::span<const std::uint8_t> bytes,
                                                        std::string_view mime);

class CommandBufferSurface final : public DrawingSurface {
 public:
  CommandBufferSurface(CommandBufferGlyphs& glyphs, CommandBufferPictures& pictures);

  const std::vector<double>& commands() const { return commands_; }

  void save() override;
  void restore() override;
  void transform(const model::Matrix& matrix) override;
  void setTransform(const model::Matrix& matrix) override;
  model::Matrix currentTransform() const override { return state_.back().matrix; }
  void multiplyAlpha(double alpha) override;
  double globalAlpha() const override { return state_.back().alpha; }
  void clip(const model::PathCommands& path, FillRule rule) override;
  void fill(const model::PathCommands& path, FillRule rule, const SurfacePaint& paint) override;
  void stroke(const model::PathCommands& path, const SurfaceStroke& stroke) override;
  void drawGlyphs(const SurfaceGlyphRun& run) override;
  void drawPicture(const SurfacePicture& picture, const model::Rect& rect) override;
  std::shared_ptr<const SurfacePicture> decodePicture(std::span<const std::uint8_t> bytes,
                                                      std::string_view mime) override;
  void beginGroup() override;
  void endGroup(double opacity) override;

 private:
  struct State {
    model::Matrix matrix;
    double alpha = 1;
  };

  void op(BufferOp code) { commands_.push_back(static_cast<double>(code)); }
  void number(double value) { commands_.push_back(value); }
  void matrix(const model::Matrix& m);
  void color(const RgbaColor& c);
  void path(const model::PathCommands& path);

  CommandBufferGlyphs& glyphs_;
  CommandBufferPictures& pictures_;
  std::vector<State> state_;
  std::vector<double> commands_;
};

// Width and height in pixels from a PNG or JPEG header; 0 × 0 when the
// bytes are neither.
std::pair<int, int> pictureSize(std::span<const std::uint8_t> bytes);

}  // namespace brisle::render
