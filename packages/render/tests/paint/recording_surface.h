/*
 * Turns drawing calls into short text lines, so that a test can compare a page's drawing with a
 * plain list of strings. Nothing is painted: paths and dashes are reduced to counts, and the lines
 * gather in one public vector in call order. The matrix given to setTransform and the running
 * alpha are also kept as state that callers can read back, while save and restore are merely
 * logged.
 */
#pragma once

// A drawing surface that writes down what it is asked to do, one line per
// call, so that tests can read the painter's decisions.

#include <sstream>
#include <string>
#include <vector>

#include "brisle/render/drawing_surface.h"

namespace brisle::render::testing {

class RecordingPicture final : public SurfacePicture {
 public:
  int width() const override { return 4; }
  int height() const override { return 2; }
};

class RecordingSurface final : public DrawingSurface {
 public:
  std::vector<std::string> calls;

  void save() override { calls.push_back("save"); }
  void restore() override { calls.push_back("restore"); }
  void transform(const model::Matrix& m) override { calls.push_back("transform " + matrix(m)); }
  // Replaces the matrix that currentTransform reports; transform above just logs its argument, so
  // the reported matrix does not follow it.
  void setTransform(const model::Matrix& m) override {
    current_ = m;
    calls.push_back("setTransform " + matrix(m));
  }
  model::Matrix currentTransform() const override { return current_; }
  // Factors multiply up: 0.5 twice reports 0.25, while the log holds each factor by itself.
  // restore does not bring the earlier value back.
  void multiplyAlpha(double alpha) override {
    alpha_ *= alpha;
    calls.push_back("alpha " + number(alpha));
  }
  double globalAlpha() const override { return alpha_; }
  void clip(const model::PathCommands& path, FillRule rule) override {
    calls.push_back("clip " + std::to_string(path.size()) +
                    (rule == FillRule::EvenOdd ? " evenodd" : " nonzero"));
  }
  // The path is logged as its number of commands, so a rectangle of one move, three lines and a
  // close gives 5. The colour is written for gradients too.
  void fill(const model::PathCommands& path, FillRule, const SurfacePaint& paint) override {
    std::string kind = paint.type == PaintType::Solid    ? "solid"
                       : paint.type == PaintType::Linear ? "linear"
                                                         : "radial";
    calls.push_back("fill " + std::to_string(path.size()) + " " + kind + " " + rgba(paint.color));
  }
  void stroke(const model::PathCommands& path, const SurfaceStroke& stroke) override {
    calls.push_back("stroke " + std::to_string(path.size()) + " " + number(stroke.width) + " " +
                    std::to_string(stroke.dash.size()));
  }
  void drawGlyphs(const SurfaceGlyphRun& run) override {
    std::string line = "glyphs " + std::string(run.fontId) + " bold " + number(run.boldStrokeWidth);
    for (const SurfaceGlyph& glyph : run.glyphs)
      line += " " + std::to_string(glyph.glyphId) + "@" + matrix(glyph.matrix);
    calls.push_back(line);
  }
  void drawPicture(const SurfacePicture&, const model::Rect& rect) override {
    calls.push_back("picture " + number(rect.x) + " " + number(rect.y) + " " + number(rect.width) +
                    " " + number(rect.height));
  }
  std::shared_ptr<const SurfacePicture> decodePicture(std::span<const std::uint8_t> bytes,
                                                      std::string_view) override {
    // Empty input returns null before anything is logged, so decode lines count non-empty
    // requests.
    if (bytes.empty()) return nullptr;
    calls.push_back("decode");
    return std::make_shared<RecordingPicture>();
  }
  void beginGroup() override { calls.push_back("beginGroup"); }
  void endGroup(double opacity) override { calls.push_back("endGroup " + number(opacity)); }

  static std::string number(double value) {
    std::ostringstream out;
    // Default stream formatting gives six significant digits and no trailing zeros: 1.0 becomes 1.
    out << value;
    return out.str();
  }
  static std::string matrix(const model::Matrix& m) {
    return "[" + number(m.a) + " " + number(m.b) + " " + number(m.c) + " " + number(m.d) + " " +
           number(m.e) + " " + number(m.f) + "]";
  }
  static std::string rgba(const RgbaColor& c) {
    return number(c.r) + "," + number(c.g) + "," + number(c.b) + "," + number(c.a);
  }

 private:
  model::Matrix current_;
  double alpha_ = 1;
};

}  // namespace brisle::render::testing
