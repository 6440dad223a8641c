#pragma once

// Reading the drawing properties of one shape: boolean sets, colours,
// fill, line, per-side borders and wrap, with Office's defaults.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "brisle/import/pub_drawing/escher_shapes.h"
#include "brisle/import/report.h"

namespace brisle::import::escher {

class ShapeProperties {
 public:
  ShapeProperties(const DrawingShape& shape,
                  const std::vector<std::optional<std::uint32_t>>& palette)
      : shape_(shape), palette_(palette) {}

  // The primary value, else the tertiary one.
  std::optional<std::uint32_t> value(std::uint16_t id) const;
  std::optional<std::uint32_t> tertiaryValue(std::uint16_t id) const;
  const EscherProperty* find(std::uint16_t id) const;
  // Flag `bit` of a boolean set, counted only when its use flag is set.
  std::optional<bool> flag(std::uint16_t id, unsigned bit) const;
  std::optional<PubColor> color(std::uint32_t value,
                                const std::optional<PubColor>& base = std::nullopt) const;

  PubFill fill(ImportReportBuilder& report) const;
  std::optional<PubLine> line() const;
  // top, right, bottom, left
  std::array<std::optional<PubLine>, 4> borders() const;
  PubWrap wrap(bool textFrameNotWrappedAround) const;

 private:
  PubLine lineAt(std::uint16_t colourId, bool tertiaryOnly) const;

  const DrawingShape& shape_;
  const std::vector<std::optional<std::uint32_t>>& palette_;
};

double fixed16(std::uint32_t value);
// The UTF-16 text of a complex property up to its first NUL, at most
// `maxUnits` code units (a surrogate pair is not split).
std::string utf16Property(const EscherProperty& property, std::size_t maxUnits = SIZE_MAX);

}  // namespace brisle::import::escher
