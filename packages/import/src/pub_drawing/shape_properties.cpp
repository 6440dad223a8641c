/*
 * Turns the raw numeric properties of one Escher shape into PubFill, PubLine and PubWrap values.
 * Lookups pass through find, value, tertiaryValue and flag, which settle whether the primary or
 * the tertiary set answers, and colour words then go through resolveEscherColor with the palette.
 * A missing property is replaced by its default where it is read. line and borders share lineAt
 * and differ in the base id and in the sets consulted. ShapeProperties keeps references to the
 * shape and the palette, so both must outlive it; its methods change neither and can be called in
 * any order.
 */
#include "pub_drawing/shape_properties.h"

#include <algorithm>
#include <cmath>

#include "brisle/model/unicode/utf.h"
#include "pub_drawing/escher_bytes.h"

namespace brisle::import {

namespace {

// Has to be tested before the flag byte is examined, because its top byte 0xFF also has the 0x10
// and 0x08 flags set.
constexpr std::uint32_t NO_COLOR = 0xFFFFFFFF;

// Red sits in the lowest byte, so 0x0000FF is pure red and 0xFF0000 pure blue. The top byte is
// ignored.
PubColor rgb(std::uint32_t bgr) {
  return {(bgr & 0xFF) / 255.0, ((bgr >> 8) & 0xFF) / 255.0, ((bgr >> 16) & 0xFF) / 255.0, {}};
}

// NaN and infinities become 1, so an unreadable opacity means opaque.
double clamp01(double v) {
  return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0;
}

// The result lies in [0, 360). fmod keeps the sign, so -90 becomes 270; the last test catches a
// tiny negative angle whose sum with 360 rounds to 360 itself.
double normaliseAngle(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  double r = std::fmod(degrees, 360.0);
  if (r < 0) r += 360;
  return r >= 360 ? 0 : r;
}

}  // namespace

// The top byte picks the case: 0x10 derives a colour from the base, 0x08 names a palette slot, and
// otherwise the low 24 bits are the colour. 0x10 wins when both flags are set. Only NO_COLOR gives
// an empty result.
std::optional<PubColor> resolveEscherColor(std::uint32_t value,
                                           const std::vector<std::optional<std::uint32_t>>& palette,
                                           const std::optional<PubColor>& base) {
  if (value == NO_COLOR) return std::nullopt;
  const std::uint32_t flags = value >> 24;
  if ((flags & 0x10) != 0) {
    PubColor color = base.value_or(PubColor{0.5, 0.5, 0.5, {}});
    // Bits 8 to 11 hold the operation and bits 16 to 23 its strength. 0x10800100 is operation 1
    // with p = 128/255, about 0.502, so a channel of 1 drops to 0.502; operation 2 with the same p
    // lifts a channel of 0 to 0.498. With p = 1 both leave the base unchanged.
    const std::uint32_t operation = (value >> 8) & 0xF;
    const double p = ((value >> 16) & 0xFF) / 255.0;
    for (double* c : {&color.r, &color.g, &color.b}) {
      if (operation == 1) *c = *c * p;
      if (operation == 2) *c = *c + (1 - *c) * (1 - p);
    }
    // The altered channels are no longer those of the slot. Other operations return the base as it
    // is, with its slot.
    if (operation == 1 || operation == 2) color.schemeSlot.reset();
    return color;
  }
  if ((flags & 0x08) != 0) {
    const auto slot = static_cast<std::uint16_t>(value & 0xFFFF);
    PubColor color;
    if (slot < palette.size() && palette[slot]) color = rgb(*palette[slot]);
    // The slot is kept even when the palette has no entry for it, which lets mapColor report it as
    // missing from the scheme.
    color.schemeSlot = slot;
    return color;
  }
  return rgb(value & 0xFFFFFF);
}

namespace escher {

// Signed 16.16 fixed point: 0x00018000 is 1.5, and the signed cast makes 0xFFFF0000 come out as
// -1.
double fixed16(std::uint32_t value) {
  return static_cast<std::int32_t>(value) / 65536.0;
}

std::string utf16Property(const EscherProperty& property, std::size_t maxUnits) {
  std::u16string text;
  // Units are little-endian byte pairs; an odd last byte is ignored.
  for (std::size_t i = 0; i + 1 < property.data.size(); i += 2) {
    const auto unit = static_cast<char16_t>(property.data[i] | (property.data[i + 1] << 8));
    if (unit == 0) break;
    if (text.size() >= maxUnits) {
      // Reached only when a further unit is waiting, so a high surrogate at the end would be cut
      // off from its partner.
      if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
      break;
    }
    text.push_back(unit);
  }
  return model::unicode::utf16ToUtf8(text);
}

const EscherProperty* ShapeProperties::find(std::uint16_t id) const {
  if (const EscherProperty* property = shape_.property(id)) return property;
  const auto found = shape_.tertiary.find(id);
  return found == shape_.tertiary.end() ? nullptr : &found->second;
}

// An empty result means the property is absent, which callers must keep apart from a stored 0 when
// they apply defaults.
std::optional<std::uint32_t> ShapeProperties::value(std::uint16_t id) const {
  const EscherProperty* property = find(id);
  if (property == nullptr) return std::nullopt;
  return property->value;
}

std::optional<std::uint32_t> ShapeProperties::tertiaryValue(std::uint16_t id) const {
  const auto found = shape_.tertiary.find(id);
  if (found == shape_.tertiary.end()) return std::nullopt;
  return found->second.value;
}

// The upper 16 bits say which of the lower 16 count, so `bit` must be below 16. For bit 4,
// 0x00100010 is true, 0x00100000 is false and 0x00000010 says nothing. Unlike find, a primary
// entry that says nothing does not hide the tertiary one.
std::optional<bool> ShapeProperties::flag(std::uint16_t id, unsigned bit) const {
  for (const EscherPropertyMap* set : {&shape_.properties, &shape_.tertiary}) {
    const auto found = set->find(id);
    if (found == set->end()) continue;
    const std::uint32_t v = found->second.value;
    if ((v >> (bit + 16)) & 1) return ((v >> bit) & 1) != 0;
  }
  return std::nullopt;
}

std::optional<PubColor> ShapeProperties::color(std::uint32_t v,
                                               const std::optional<PubColor>& base) const {
  return resolveEscherColor(v, palette_, base);
}

PubFill ShapeProperties::fill(ImportReportBuilder& report) const {
  PubFill fill;
  // An unset flag does not equal false, so only a fill explicitly switched off stops here.
  if (flag(447, 4) == false) return fill;
  const std::uint32_t type = value(384).value_or(0);
  // Empty only for a stored NO_COLOR; a missing property means white.
  const auto fore = color(value(385).value_or(0xFFFFFF));
  const double foreOpacity = clamp01(value(386) ? *value(386) / 65536.0 : 1.0);
  if (type == 0) {
    if (!fore) return fill;
    fill.type = "solid";
    fill.color = *fore;
    fill.opacity = foreOpacity;
  } else if (type >= 1 && type <= 3) {
    const auto picture = value(390);
    if (!picture || *picture == 0) return fill;
    fill.type = "image";
    fill.imageId = *picture;
    fill.mode = type == 1 ? "pattern" : type == 2 ? "tile" : "stretch";
    fill.opacity = foreOpacity;
    if (type == 1)
      report.add(ReportSeverity::Approx, "fill.pattern",
                 "Pattern fills were imported without their pattern colours.");
  } else if (type >= 4 && type <= 8) {
    const PubColor foreColor = fore.value_or(PubColor{1, 1, 1, {}});
    // The foreground is the base here, so a back colour stored as 0x10800100 is the foreground
    // darkened to about half. foreColor must therefore be resolved first.
    const PubColor backColor =
        color(value(387).value_or(0xFFFFFF), foreColor).value_or(PubColor{1, 1, 1, {}});
    const double backOpacity = clamp01(value(388) ? *value(388) / 65536.0 : 1.0);
    fill.type = "gradient";
    fill.shape = type == 5 ? "rectangular" : (type == 6 || type == 8) ? "path" : "linear";
    // Stored angles are 16.16 degrees, subtracted from 270: 0 gives 270, 90 gives 180, and -45
    // gives 315.
    fill.angle = normaliseAngle(270 - fixed16(value(395).value_or(0)));
    if (const EscherProperty* shades = find(407)) {
      // Each element is a colour word followed by a 16.16 position. Arrays with another element
      // size are ignored and the two-colour form below is used.
      if (const auto array = escherArray(*shades); array && array->elementSize == 8) {
        for (std::size_t i = 0; i < std::min<std::size_t>(array->count, 64); ++i) {
          const auto element = array->element(i);
          const auto c = color(u32At(element, 0), foreColor);
          fill.stops.push_back({clamp01(u32At(element, 4) / 65536.0),
                                c.value_or(PubColor{1, 1, 1, {}}), foreOpacity});
        }
        // A single stop makes no gradient; clearing it lets the two-colour form take over.
        if (fill.stops.size() < 2) fill.stops.clear();
      }
    }
    if (fill.stops.empty()) {
      // A plain signed percentage, not 16.16. At 50 the stops are back, foreground at 0.5, back;
      // at -50 they are foreground, back at 0.5, foreground. At -100 two stops share offset 0, so
      // their order in the list matters.
      const double focus = std::clamp(
          static_cast<double>(static_cast<std::int32_t>(value(396).value_or(0))), -100.0, 100.0);
      const PubGradientStop f0{0, foreColor, foreOpacity};
      const PubGradientStop b1{1, backColor, backOpacity};
      if (focus == 0) {
        fill.stops = {f0, b1};
      } else if (focus == 100) {
        fill.stops = {{0, backColor, backOpacity}, {1, foreColor, foreOpacity}};
      } else if (focus > 0) {
        fill.stops = {{0, backColor, backOpacity}, {focus / 100, foreColor, foreOpacity}, b1};
      } else {
        fill.stops = {f0, {1 + focus / 100, backColor, backOpacity}, {1, foreColor, foreOpacity}};
      }
    }
  } else if (type != 9) {
    report.add(ReportSeverity::Approx, "fill.unknown",
               "An unknown fill type was replaced by no fill.");
  }
  return fill;
}

// The other properties lie at fixed distances from the colour id, so one reader serves all lines:
// the width is 448 + 11 = 459 for the shape line and 1344 + 11 = 1355 for the left border.
PubLine ShapeProperties::lineAt(std::uint16_t colourId, bool tertiaryOnly) const {
  const auto get = [&](std::uint16_t offset) {
    const auto id = static_cast<std::uint16_t>(colourId + offset);
    return tertiaryOnly ? tertiaryValue(id) : value(id);
  };
  PubLine line;
  line.color = color(get(0).value_or(0)).value_or(PubColor{});
  line.width = get(11).value_or(9525) / EMU_PER_POINT;
  static const std::vector<std::vector<double>> DASHES = {
      {},     {3, 1}, {1, 1},       {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}, {1, 3},
      {4, 3}, {8, 3}, {4, 3, 1, 3}, {8, 3, 1, 3}, {8, 3, 1, 3, 1, 3}};
  const std::uint32_t dashing = get(14).value_or(0);
  if (dashing < DASHES.size()) {
    // Dash lengths are multiples of the line width: style 6 at 2 pt gives 8 and 6. The floor of
    // 0.1 keeps dashes of a zero-width line from having no length.
    const double unit = std::max(line.width, 0.1);
    for (double d : DASHES[dashing])
      line.dash.push_back(d * unit);
  }
  static const char* const COMPOUNDS[] = {"single", "double", "thickThin", "thinThick", "triple"};
  const std::uint32_t compound = get(13).value_or(0);
  line.compound = compound < 5 ? COMPOUNDS[compound] : "single";
  static const char* const JOINS[] = {"bevel", "miter", "round"};
  const std::uint32_t join = get(22).value_or(2);
  line.join = join < 3 ? JOINS[join] : "round";
  static const char* const CAPS[] = {"round", "square", "butt"};
  const std::uint32_t cap = get(23).value_or(2);
  line.cap = cap < 3 ? CAPS[cap] : "butt";
  static const char* const ARROWS[] = {"none", "triangle", "stealth", "diamond", "oval", "open"};
  const std::uint32_t start = get(16).value_or(0);
  const std::uint32_t end = get(17).value_or(0);
  line.arrowStart = start < 6 ? ARROWS[start] : "none";
  line.arrowEnd = end < 6 ? ARROWS[end] : "none";
  line.opacity = clamp01(get(1) ? *get(1) / 65536.0 : 1.0);
  return line;
}

// An explicit flag decides. Without property 511 in either set, the mere presence of a colour,
// even 0, is enough; if 511 exists but leaves bit 3 unset, there is no line.
std::optional<PubLine> ShapeProperties::line() const {
  const auto on = flag(511, 3);
  const bool present = on.value_or(false) || (!value(511) && value(448));
  if (!present) return std::nullopt;
  if (value(448).value_or(0) == NO_COLOR) return std::nullopt;
  return lineAt(448, false);
}

std::array<std::optional<PubLine>, 4> ShapeProperties::borders() const {
  // Colour ids of the left, top, right and bottom borders.
  constexpr std::array<std::uint16_t, 4> LEFT_TOP_RIGHT_BOTTOM = {1344, 1408, 1472, 1536};
  std::array<std::optional<PubLine>, 4> sides;  // top, right, bottom, left
  // Maps the reading order to the result order: left, read first, goes to index 3.
  constexpr std::array<std::size_t, 4> SLOT = {3, 0, 1, 2};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint16_t id = LEFT_TOP_RIGHT_BOTTOM[i];
    const std::uint32_t booleans = tertiaryValue(static_cast<std::uint16_t>(id + 63)).value_or(0);
    // Bit 19 is the use flag of bit 3, so both must be set, as in 0x00080008. A border that leaves
    // the flag unset is absent, with no fallback to its colour as line has.
    if ((booleans & (1u << 19)) == 0 || (booleans & (1u << 3)) == 0) continue;
    if (tertiaryValue(id).value_or(0) == NO_COLOR) continue;
    sides[SLOT[i]] = lineAt(id, true);
  }
  return sides;
}

PubWrap ShapeProperties::wrap(bool textFrameNotWrappedAround) const {
  PubWrap wrap;
  const auto distance = [&](std::uint16_t id) {
    return static_cast<std::int32_t>(value(id).value_or(114300)) / EMU_PER_POINT;
  };
  wrap.distPt = {distance(901), distance(902), distance(903), distance(900)};
  // A polygon with at least one point takes precedence over textFrameNotWrappedAround, which is
  // consulted only without one.
  if (const EscherProperty* polygon = find(899)) {
    if (const auto array = escherArray(*polygon)) {
      for (std::size_t i = 0; i < array->count; ++i) {
        const auto e = array->element(i);
        double x = 0;
        double y = 0;
        if (array->elementSize == 2) {
          x = e[0];
          y = e[1];
        } else if (array->elementSize == 4) {
          x = i16At(e, 0);
          y = i16At(e, 2);
        } else if (array->elementSize == 8) {
          x = i32At(e, 0);
          y = i32At(e, 4);
        } else {
          // Elements of an unsupported size leave the polygon empty, so the wrap falls back to the
          // modes below.
          continue;
        }
        // Coordinates run over a 21600-unit square, so 10800 becomes 0.5. Values outside the
        // square are not clamped.
        wrap.polygon.push_back({x / 21600, y / 21600});
      }
      if (!wrap.polygon.empty()) {
        wrap.mode = "tight";
        return wrap;
      }
    }
  }
  wrap.mode = textFrameNotWrappedAround ? "none" : "square";
  return wrap;
}

}  // namespace escher
}  // namespace brisle::import
