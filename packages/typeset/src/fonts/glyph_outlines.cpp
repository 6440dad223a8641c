// Nominal glyphs and glyph outlines, asked from HarfBuzz once per face and
// memoised in the face's record: painting asks for every glyph of every
// visible run, and paragraph preparation for every grapheme's glyph.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::typeset {
namespace {

// The shortest plain decimal that reads back as the same float; no exponent.
void appendNumber(std::string& out, float value) {
  if (value == 0) value = 0;  // no "-0"
  char text[64];
  // Whole numbers below 1e9 in magnitude fit a 32-bit long, so the cast cannot overflow; 512.0 is
  // written "512".
  if (std::fabs(value) < 1e9f && value == std::floor(value)) {
    std::snprintf(text, sizeof text, "%ld", long(value));
    out += text;
    return;
  }
  // Tries 1 to 9 significant digits and stops at the first that reads back equal; nine are enough
  // for a 32-bit float. 12.25 fails as "1e+01", "12" and "12.2", then passes as "12.25".
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, double(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  if (std::strchr(text, 'e')) {
    std::snprintf(text, sizeof text, "%.6f", double(value));
    std::size_t end = std::strlen(text);
    // Trimming stops at the decimal point, so zeros of the integer part survive: 2e9 is printed as
    // "2000000000.000000" and cut to "2000000000.", then the dot goes.
    while (end > 0 && text[end - 1] == '0')
      --end;
    if (end > 0 && text[end - 1] == '.') --end;
    text[end] = '\0';
  }
  out += text;
}

void appendPoint(std::string& out, float x, float y) {
  appendNumber(out, x);
  out += ',';
  appendNumber(out, y);
}

// HarfBuzz passes the draw data through as an untyped pointer; it must be the std::string that
// glyphPath gives to the outline walk.
std::string& pathOf(void* drawData) {
  return *static_cast<std::string*>(drawData);
}

void moveTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  pathOf(data) += 'M';
  appendPoint(pathOf(data), x, y);
}

void lineTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  pathOf(data) += 'L';
  appendPoint(pathOf(data), x, y);
}

// Control point first, end point last, as SVG path data has it: "Q1,2 3,4".
void quadraticTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x,
                 float y, void*) {
  std::string& path = pathOf(data);
  path += 'Q';
  appendPoint(path, cx, cy);
  path += ' ';
  appendPoint(path, x, y);
}

void cubicTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x,
             float c2y, float x, float y, void*) {
  std::string& path = pathOf(data);
  path += 'C';
  appendPoint(path, c1x, c1y);
  path += ' ';
  appendPoint(path, c2x, c2y);
  path += ' ';
  appendPoint(path, x, y);
}

void closePath(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  pathOf(data) += 'Z';
}

hb_draw_funcs_t* pathDrawFuncs() {
  // Built on the first call and kept for the life of the process; the callbacks hold no state of
  // their own, so one immutable table can serve every walk.
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* made = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(made, moveTo, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(made, lineTo, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(made, quadraticTo, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(made, cubicTo, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(made, closePath, nullptr, nullptr);
    hb_draw_funcs_make_immutable(made);
    return made;
  }();
  return funcs;
}

}  // namespace

// The record is const, but its cmap is filled here. A code point the font lacks is stored as glyph
// 0, so a miss is also asked once.
std::uint32_t HbFontRegistry::nominalGlyph(const FaceRecord& record, char32_t codePoint) const {
  auto found = record.cmap.find(codePoint);
  if (found != record.cmap.end()) return found->second;
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(record.hbFont.get(), codePoint, &glyph)) glyph = 0;
  record.cmap.emplace(codePoint, glyph);
  return glyph;
}

std::uint32_t HbFontRegistry::glyphFor(std::string_view faceId, char32_t codePoint) const {
  return nominalGlyph(record(faceId), codePoint);
}

// Glyph 0 doubles as "not in the font", so a miss here is cached too.
bool HbFontRegistry::hasGlyph(std::string_view faceId, char32_t codePoint) const {
  return glyphFor(faceId, codePoint) != 0;
}

// Returns a reference into the face's path map, not a copy. A glyph that draws nothing is kept as
// an empty string and found again like the others.
const std::string& HbFontRegistry::glyphPath(std::string_view faceId, std::uint32_t glyph) const {
  const FaceRecord& face = record(faceId);
  auto found = face.paths.find(glyph);
  if (found != face.paths.end()) return found->second;
  std::string path;
  // hb_font_get_glyph_shape is HarfBuzz 6's outline walk (hb_font_draw_glyph from 7 on).
  hb_font_get_glyph_shape(face.hbFont.get(), glyph, pathDrawFuncs(), &path);
  return face.paths.emplace(glyph, std::move(path)).first->second;
}

}  // namespace brisle::typeset
