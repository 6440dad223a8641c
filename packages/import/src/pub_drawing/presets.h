#pragma once

// Preset shape outlines: named definitions in Office's custom-shape form
// (a coordinate space, vertices that may refer to formulas, segment
// commands, formulas over the adjust values) and the formula engine that
// evaluates them for one shape.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "brisle/model/geometry.h"

namespace brisle::import::escher {

struct PresetValue {
  bool formula = false;  // `value` is a formula index
  double value = 0;
};

struct Preset {
  std::string name;
  double w = 21600;
  double h = 21600;
  std::vector<std::array<PresetValue, 2>> vertices;
  std::vector<std::uint16_t> segments;
  std::vector<std::array<std::int32_t, 4>> formulas;  // flags and op, p1, p2, p3
  std::vector<double> adjust;                         // defaults
  std::uint32_t mask = 0;                             // adjust values stored as 16.16
};

// The definition a shape type is drawn with, parsed on first use; null for
// types without one.
const Preset* presetFor(std::uint16_t shapeType);

// Evaluates formulas for one shape; results are memoised, a formula that
// refers to itself while being computed yields 0.
class FormulaEngine {
 public:
  // `adjust` holds at least 10 slots; `aspect` is width / height.
  FormulaEngine(const Preset& preset, std::vector<double> adjust, double aspect);
  double formula(std::size_t index);
  double value(const PresetValue& v) {
    return v.formula ? formula(static_cast<std::size_t>(v.value)) : v.value;
  }

 private:
  double special(std::int32_t operand);
  double operand(std::int32_t word, unsigned bit, std::int32_t raw);

  const Preset& preset_;
  std::vector<double> adjust_;
  double aspect_;
  std::vector<std::optional<double>> memo_;
  std::vector<bool> busy_;
};

}  // namespace brisle::import::escher
