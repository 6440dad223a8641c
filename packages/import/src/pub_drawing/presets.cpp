/*
 * Turns a built-in table of compact outline strings into Preset records, finds them by shape type,
 * and evaluates the formulas their vertices refer to. The first lookup parses every table row,
 * joins rows to type numbers by name, then adds the outlines built in code for types still without
 * one; later lookups only search the finished map. A FormulaEngine serves one shape and one set of
 * adjust values, computing formulas on demand because a formula may read one further down its
 * list.
 */
#include "pub_drawing/presets.h"

#include "pub_drawing/presets_outline.h"

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

namespace brisle::import::escher {
namespace {

// One outline written the compact way: vertex pairs "x,y" separated by
// spaces ("@n" is formula n), segment words in hexadecimal, formulas as a
// hexadecimal operation word and three decimal operands, separated by
// commas, and the default adjust values.
struct PresetSource {
  const char* name;
  double w;
  double h;
  const char* v;
  // In rows with one polygon the second word is the vertex count less one, in hexadecimal: PLUS
  // has 12 vertices and 000B. Adding a vertex means raising that word too.
  const char* s;
  // A formula's number is its place in this list, so inserting one shifts every later "@n" and
  // 1024 + n operand. References may point forward: in TRIANGLE, formula 0 reads formula 1.
  const char* c;
  const char* a;
  // Bit n set means adjust n + 1 is stored as 16.16 fixed point; every row here leaves it 0.
  std::uint32_t m;
};

// Formula helpers used below: "2000 327 0 0" is adjust 1; "8000 21600 0 327"
// is 21,600 − adjust 1. Adjust values are pinned to the range Office's
// handles allow: "2005 327 0 0" is max(adjust 1, 0), and "2004 1025 21600 0"
// the min of formula 1 and 21,600.
const PresetSource SOURCES[] = {
    {"TRIANGLE", 21600, 21600, "@0,0 21600,21600 0,21600", "4000 0002 6001 8000",
     "2004 1025 21600 0,2005 327 0 0", "10800", 0},
    {"RIGHT_TRIANGLE", 21600, 21600, "0,0 21600,21600 0,21600", "4000 0002 6001 8000", "", "", 0},
    {"PARALLELOGRAM", 21600, 21600, "@0,0 21600,0 @1,21600 0,21600", "4000 0003 6001 8000",
     "2004 1026 21600 0,8000 21600 0 1024,2005 327 0 0", "5400", 0},
    {"TRAPEZOID", 21600, 21600, "0,0 21600,0 @1,21600 @0,21600", "4000 0003 6001 8000",
     "2004 1026 10800 0,8000 21600 0 1024,2005 327 0 0", "5400", 0},
    {"DIAMOND", 21600, 21600, "10800,0 21600,10800 10800,21600 0,10800", "4000 0003 6001 8000", "",
     "", 0},
    {"HEXAGON", 21600, 21600, "@0,0 @1,0 21600,10800 @1,21600 @0,21600 0,10800",
     "4000 0005 6001 8000", "2004 1026 10800 0,8000 21600 0 1024,2005 327 0 0", "5400", 0},
    {"OCTAGON", 21600, 21600, "@0,0 @1,0 21600,@0 21600,@1 @1,21600 @0,21600 0,@1 0,@0",
     "4000 0007 6001 8000", "2004 1026 10800 0,8000 21600 0 1024,2005 327 0 0", "6326", 0},
    {"PLUS", 21600, 21600,
     "@0,0 @1,0 @1,@0 21600,@0 21600,@1 @1,@1 @1,21600 @0,21600 @0,@1 0,@1 0,@0 @0,@0",
     "4000 000B 6001 8000", "2004 1026 10800 0,8000 21600 0 1024,2005 327 0 0", "5400", 0},
    {"STAR", 21600, 21600,
     "10800,0 13225,7462 21071,7463 14724,12075 17148,19537 10800,14926 4452,19537 6876,12075 "
     "529,7463 8375,7462",
     "4000 0009 6001 8000", "", "", 0},
    {"PENTAGON", 21600, 21600, "10800,0 21600,8260 17370,21600 4230,21600 0,8260",
     "4000 0004 6001 8000", "", "", 0},
    {"HOME_PLATE", 21600, 21600, "0,0 @0,0 21600,10800 @0,21600 0,21600", "4000 0004 6001 8000",
     "2004 1025 21600 0,2005 327 0 0", "16200", 0},
    {"CHEVRON", 21600, 21600, "0,0 @0,0 21600,10800 @0,21600 0,21600 @1,10800",
     "4000 0005 6001 8000", "2004 1026 21600 0,8000 21600 0 1024,2005 327 0 0", "16200", 0},
    {"RIGHT_ARROW", 21600, 21600, "0,@1 @0,@1 @0,0 21600,10800 @0,21600 @0,@2 0,@2",
     "4000 0006 6001 8000",
     "2004 1027 21600 0,2004 1028 10800 0,8000 21600 0 1025,2005 327 0 0,2005 328 0 0",
     "16200 5400", 0},
    {"LEFT_ARROW", 21600, 21600, "21600,@1 @0,@1 @0,0 0,10800 @0,21600 @0,@2 21600,@2",
     "4000 0006 6001 8000",
     "2004 1027 21600 0,2004 1028 10800 0,8000 21600 0 1025,2005 327 0 0,2005 328 0 0", "5400 5400",
     0},
    {"UP_ARROW", 21600, 21600, "@1,21600 @1,@0 0,@0 10800,0 21600,@0 @2,@0 @2,21600",
     "4000 0006 6001 8000",
     "2004 1027 21600 0,2004 1028 10800 0,8000 21600 0 1025,2005 327 0 0,2005 328 0 0", "5400 5400",
     0},
    {"DOWN_ARROW", 21600, 21600, "@1,0 @1,@0 0,@0 10800,21600 21600,@0 @2,@0 @2,0",
     "4000 0006 6001 8000",
     "2004 1027 21600 0,2004 1028 10800 0,8000 21600 0 1025,2005 327 0 0,2005 328 0 0",
     "16200 5400", 0},
    {"FLOWCHART_PROCESS", 21600, 21600, "0,0 21600,0 21600,21600 0,21600", "4000 0003 6001 8000",
     "", "", 0},
    {"FLOWCHART_INPUT_OUTPUT", 21600, 21600, "4230,0 21600,0 17370,21600 0,21600",
     "4000 0003 6001 8000", "", "", 0},
    // The box with its two inner side lines, drawn as fill-less strokes.
    {"FLOWCHART_PREDEFINED_PROCESS", 21600, 21600,
     "0,0 21600,0 21600,21600 0,21600 2540,0 2540,21600 19060,0 19060,21600",
     "4000 0003 6001 4000 AA00 0001 4000 AA00 0001 8000", "", "", 0},
    {"FLOWCHART_PREPARATION", 21600, 21600,
     "4350,0 17250,0 21600,10800 17250,21600 4350,21600 0,10800", "4000 0005 6001 8000", "", "", 0},
    {"FLOWCHART_MANUAL_INPUT", 21600, 21600, "0,4300 21600,0 21600,21600 0,21600",
     "4000 0003 6001 8000", "", "", 0},
    {"FLOWCHART_MANUAL_OPERATION", 21600, 21600, "0,0 21600,0 17250,21600 4350,21600",
     "4000 0003 6001 8000", "", "", 0},
    {"FLOWCHART_CONNECTOR", 21600, 21600, "10800,10800 10800,10800 0,360", "A203 6001 8000", "", "",
     0},
    {"FLOWCHART_OFFPAGE_CONNECTOR", 21600, 21600, "0,0 21600,0 21600,17150 10800,21600 0,17150",
     "4000 0004 6001 8000", "", "", 0},
    {"FLOWCHART_EXTRACT", 21600, 21600, "10800,0 21600,21600 0,21600", "4000 0002 6001 8000", "",
     "", 0},
    {"FLOWCHART_MERGE", 21600, 21600, "0,0 21600,0 10800,21600", "4000 0002 6001 8000", "", "", 0},
    // The front, top and side faces of a box seen from the front right;
    // adjust 1 is the depth.
    {"CUBE", 21600, 21600,
     "0,@0 @1,@0 @1,21600 0,21600 0,@0 @0,0 21600,0 @1,@0 @1,@0 21600,0 21600,@1 @1,21600",
     "4000 0003 6001 4000 0003 6001 4000 0003 6001 8000",
     "2004 1026 21600 0,8000 21600 0 1024,2005 327 0 0", "5400", 0},
    {"STAR_4", 21600, 21600,
     "0,10800 8100,8100 10800,0 13500,8100 21600,10800 13500,13500 10800,21600 8100,13500",
     "4000 0007 6001 8000", "", "", 0},
    {"STAR_8", 21600, 21600,
     "10800,0 13900,3317 18437,3163 18283,7700 21600,10800 18283,13900 18437,18437 13900,18283 "
     "10800,21600 7700,18283 3163,18437 3317,13900 0,10800 3317,7700 3163,3163 7700,3317",
     "4000 000F 6001 8000", "", "", 0},
    // Line callouts: the box, then a leader of one, two or three segments
    // through the adjust points, drawn without fill.
    {"CALLOUT_1", 21600, 21600, "0,0 21600,0 21600,21600 0,21600 @0,@1 @2,@3",
     "4000 0003 6001 4000 AA00 0001 8000", "2000 327 0 0,2000 328 0 0,2000 329 0 0,2000 330 0 0",
     "-1800 4050 -8280 24300", 0},
    {"CALLOUT_2", 21600, 21600, "0,0 21600,0 21600,21600 0,21600 @0,@1 @2,@3 @4,@5",
     "4000 0003 6001 4000 AA00 0002 8000",
     "2000 327 0 0,2000 328 0 0,2000 329 0 0,2000 330 0 0,2000 331 0 0,2000 332 0 0",
     "-1800 4050 -3600 4050 -8280 24300", 0},
    {"CALLOUT_3", 21600, 21600, "0,0 21600,0 21600,21600 0,21600 @0,@1 @2,@3 @4,@5 @6,@7",
     "4000 0003 6001 4000 AA00 0003 8000",
     "2000 327 0 0,2000 328 0 0,2000 329 0 0,2000 330 0 0,2000 331 0 0,2000 332 0 0,2000 333 0 "
     "0,2000 334 0 0",
     "-1800 4050 -3600 4050 -3600 16200 -8280 24300", 0},
    // A circle with a ring cut out (donut): two full ellipses from the
    // angle-ellipse escape, the inner one inset by adjust 1.
    {"DONUT", 21600, 21600, "10800,10800 10800,10800 0,360 10800,10800 @1,@1 0,360",
     "A203 6001 A203 6001 8000", "2004 1026 10800 0,8000 10800 0 1024,2005 327 0 0", "5400", 0},
};

struct TypeName {
  std::uint16_t type;
  const char* name;
};

const TypeName TYPES[] = {
    {4, "DIAMOND"},
    {5, "TRIANGLE"},
    {6, "RIGHT_TRIANGLE"},
    {7, "PARALLELOGRAM"},
    {8, "TRAPEZOID"},
    {9, "HEXAGON"},
    {10, "OCTAGON"},
    {11, "PLUS"},
    {12, "STAR"},
    {13, "RIGHT_ARROW"},
    {14, "RIGHT_ARROW"},
    {15, "HOME_PLATE"},
    {23, "DONUT"},
    {55, "CHEVRON"},
    {56, "PENTAGON"},
    {66, "LEFT_ARROW"},
    {67, "DOWN_ARROW"},
    {68, "UP_ARROW"},
    {109, "FLOWCHART_PROCESS"},
    {110, "DIAMOND"},
    {41, "CALLOUT_1"},
    {42, "CALLOUT_2"},
    {43, "CALLOUT_3"},
    {44, "CALLOUT_1"},
    {45, "CALLOUT_2"},
    {46, "CALLOUT_3"},
    {47, "CALLOUT_1"},
    {48, "CALLOUT_2"},
    {49, "CALLOUT_3"},
    {50, "CALLOUT_1"},
    {51, "CALLOUT_2"},
    {52, "CALLOUT_3"},
    {178, "CALLOUT_1"},
    {179, "CALLOUT_1"},
    {180, "CALLOUT_1"},
    {181, "CALLOUT_1"},
    {111, "FLOWCHART_INPUT_OUTPUT"},
    {112, "FLOWCHART_PREDEFINED_PROCESS"},
    {117, "FLOWCHART_PREPARATION"},
    {118, "FLOWCHART_MANUAL_INPUT"},
    {119, "FLOWCHART_MANUAL_OPERATION"},
    {120, "FLOWCHART_CONNECTOR"},
    {177, "FLOWCHART_OFFPAGE_CONNECTOR"},
    {127, "FLOWCHART_EXTRACT"},
    {128, "FLOWCHART_MERGE"},
    {16, "CUBE"},
    {187, "STAR_4"},
    {58, "STAR_8"},
};

// "@1" gives {true, 1}, a formula index, and "21600" gives {false, 21600}, a coordinate. std::stod
// throws on text that does not start with a number.
PresetValue parseValue(const std::string& text) {
  if (!text.empty() && text[0] == '@') return {true, std::stod(text.substr(1))};
  return {false, std::stod(text)};
}

Preset parse(const PresetSource& source) {
  Preset preset;
  preset.name = source.name;
  preset.w = source.w;
  preset.h = source.h;
  preset.mask = source.m;
  std::istringstream vertices(source.v);
  std::string pair;
  while (vertices >> pair) {
    const auto comma = pair.find(',');
    preset.vertices.push_back(
        {parseValue(pair.substr(0, comma)), parseValue(pair.substr(comma + 1))});
  }
  std::istringstream segments(source.s);
  std::string word;
  while (segments >> word)
    preset.segments.push_back(static_cast<std::uint16_t>(std::stoul(word, nullptr, 16)));
  // Commas separate formulas and blanks separate the words inside one, hence the nested streams.
  // "2004 1025 21600 0" becomes {0x2004, 1025, 21600, 0}: only the operation word is hexadecimal.
  std::istringstream formulas(source.c);
  std::string formula;
  while (std::getline(formulas, formula, ',')) {
    std::istringstream parts(formula);
    std::string op;
    std::array<std::int32_t, 4> f{};
    if (!(parts >> op)) continue;
    f[0] = static_cast<std::int32_t>(std::stoul(op, nullptr, 16));
    parts >> f[1] >> f[2] >> f[3];
    preset.formulas.push_back(f);
  }
  std::istringstream adjust(source.a);
  double a = 0;
  while (adjust >> a)
    preset.adjust.push_back(a);
  return preset;
}

double radians(double degrees) {
  return degrees * std::numbers::pi / 180;
}

}  // namespace

// The pointer leads into a static map that is not changed once built, so it stays valid for as
// long as the program's statics live. Concurrent first callers wait for the one building the map.
const Preset* presetFor(std::uint16_t shapeType) {
  // Built once, in full, by the first caller.
  static const std::map<std::uint16_t, Preset> presets = [] {
    std::map<std::string, Preset> byName;
    for (const PresetSource& source : SOURCES)
      byName.emplace(source.name, parse(source));
    std::map<std::uint16_t, Preset> byType;
    for (const TypeName& entry : TYPES) {
      const auto found = byName.find(entry.name);
      // Stores a copy, because byName is gone once the map is built. A name without a row is
      // passed over silently, leaving the type to the outlines below or to a null result.
      if (found != byName.end()) byType.emplace(entry.type, found->second);
    }
    std::vector<PresetEntry> outlines;
    addBasicOutlines(outlines);
    addArrowOutlines(outlines);
    addFlowchartOutlines(outlines);
    for (const PresetEntry& entry : outlines) {
      // emplace keeps an existing entry, so a type already set from TYPES, or by an earlier group
      // of outlines, is not replaced.
      for (const std::uint16_t type : entry.types)
        byType.emplace(type, entry.preset);
    }
    return byType;
  }();
  const auto found = presets.find(shapeType);
  return found == presets.end() ? nullptr : &found->second;
}

// Keeps a reference to the preset, which must outlive the engine, but owns its adjust values. The
// preset's default adjust values are not consulted here, so filling them in is up to the caller.
FormulaEngine::FormulaEngine(const Preset& preset, std::vector<double> adjust, double aspect)
    : preset_(preset),
      adjust_(std::move(adjust)),
      aspect_(aspect),
      memo_(preset.formulas.size()),
      busy_(preset.formulas.size(), false) {
  // special() indexes ten slots without a bounds check; padding makes that valid for a shorter
  // list, with missing values read as 0.
  if (adjust_.size() < 10) adjust_.resize(10, 0);
}

// Resolves an operand that names a value instead of being one: 327 to 336 are adjust 1 to 10, and
// 1024 to 1535 are formulas, so 1026 is formula 2. Numbers not handled here give 0.
double FormulaEngine::special(std::int32_t v) {
  if (v >= 327 && v <= 336) {
    const auto slot = static_cast<std::size_t>(v - 327);
    const double a = adjust_[slot];
    // With mask 0x3, a stored 11796480 in slot 0 reads as 180, while 5500 in slot 2 stays 5500.
    return ((preset_.mask >> slot) & 1) != 0 ? a / 65536 : a;
  }
  if (v == 1536) return aspect_;
  if (v >= 1024 && v < 1536) return formula(static_cast<std::size_t>(v - 1024));
  if (v == 322) return preset_.w;
  if (v == 323) return preset_.h;
  return 0;
}

// In 0x2004 only bit 13 of the flags is set, so the first operand is looked up through special()
// and the other two are literal numbers.
double FormulaEngine::operand(std::int32_t word, unsigned bit, std::int32_t raw) {
  return ((word >> bit) & 1) != 0 ? special(raw) : raw;
}

// With the TRIANGLE default of 10800, formula 0 first computes formula 1, max(10800, 0), then
// min(10800, 21600), which puts the apex at 10800; an adjust of 30000 would be held at 21600.
double FormulaEngine::formula(std::size_t index) {
  if (index >= preset_.formulas.size()) return 0;
  if (memo_[index]) return *memo_[index];
  // Reached again during its own computation, a formula counts as 0 and this inner call stores
  // nothing. The outer formulas do store what they make of that 0, so values in a loop depend on
  // which is asked for first.
  if (busy_[index]) return 0;
  busy_[index] = true;
  const auto& f = preset_.formulas[index];
  // All three operands are evaluated before the operation is chosen, so a reference in an operand
  // it ignores still recurses.
  const double p1 = operand(f[0], 13, f[1]);
  const double p2 = operand(f[0], 14, f[2]);
  const double p3 = operand(f[0], 15, f[3]);
  double r = 0;
  switch (f[0] & 0xFF) {
    case 0:
    case 14:
      r = p1 + p2 - p3;
      break;
    case 1:
      // A zero divisor counts as 1, so the result is the plain product.
      r = p1 * p2 / (p3 == 0 ? 1 : p3);
      break;
    case 2:
      r = (p1 + p2) / 2;
      break;
    case 3:
      r = std::abs(p1);
      break;
    case 4:
      r = std::min(p1, p2);
      break;
    case 5:
      r = std::max(p1, p2);
      break;
    case 6:
      r = p1 > 0 ? p2 : p3;
      break;
    case 7:
      r = std::sqrt(p1 * p1 + p2 * p2 + p3 * p3);
      break;
    case 8:
      // p1 is the horizontal part and p2 the vertical: 0 and 5 give 90. The result is in degrees,
      // the unit cases 9, 10 and 16 take.
      r = std::atan2(p2, p1) * 180 / std::numbers::pi;
      break;
    case 9:
      r = p1 * std::sin(radians(p2));
      break;
    case 10:
      r = p1 * std::cos(radians(p2));
      break;
    case 11:
      // Scales p1 by the direction of (p2, p3) without going through degrees: 10, 3, 4 gives 6
      // here and 8 in the next case.
      r = p1 * std::cos(std::atan2(p3, p2));
      break;
    case 12:
      r = p1 * std::sin(std::atan2(p3, p2));
      break;
    case 13:
      r = std::sqrt(p1);
      break;
    case 15: {
      // Height of an ellipse with half-axes p2 and p3 at distance p1 from its centre: 3, 5, 10
      // gives 10 × √(1 − 0.36) = 8. Outside the ellipse, or with p2 zero, q is negative and the
      // result 0.
      const double q = p2 == 0 ? -1 : 1 - (p1 / p2) * (p1 / p2);
      r = q < 0 ? 0 : p3 * std::sqrt(q);
      break;
    }
    case 16:
      r = p1 * std::tan(radians(p2));
      break;
    case 128: {
      const double q = p3 * p3 - p1 * p1;
      r = q < 0 ? 0 : std::sqrt(q);
      break;
    }
    case 129:
      // Cases 129 and 130 give the x and y of point (p1, p2) turned by p3 degrees about (10800,
      // 10800), whatever the preset's w and h. For (21600, 10800) and 90 they yield 10800 and 0.
      r = std::cos(radians(p3)) * (p1 - 10800) + std::sin(radians(p3)) * (p2 - 10800) + 10800;
      break;
    case 130:
      r = -(std::sin(radians(p3)) * (p1 - 10800) - std::cos(radians(p3)) * (p2 - 10800)) + 10800;
      break;
    default:
      r = 0;
      break;
  }
  // Overflow, and the NaN from the square root of a negative p1 in case 13, end here as 0, so
  // neither is memoised or passed on to dependent formulas.
  if (!std::isfinite(r)) r = 0;
  busy_[index] = false;
  memo_[index] = r;
  return r;
}

}  // namespace brisle::import::escher
