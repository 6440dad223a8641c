#pragma once

// Windows metafiles (WMF, with or without the placeable header) and
// enhanced metafiles (EMF) converted to SVG text. The records are replayed
// against a small model of a GDI device context; what the model does not
// support is skipped and counted by record name, never fatal. Hostile files
// are bounded by per-file limits on records, points, elements and output
// size, and optionally by a picture budget shared by all the metafiles of
// one document import.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brisle::import {

// A metafile that is not one, is structurally broken or exceeds a limit;
// the message is written for the user.
class MetafileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  static constexpr std::string_view name() { return "MetafileError"; }
};

// What all the metafile pictures of one document import may produce
// together; each conversion draws on it as it goes.
struct PictureBudget {
  std::uint64_t points = 16'000'000;
  std::uint64_t elements = 800'000;
  std::uint64_t characters = 268'435'456;
};

// A fresh picture budget.
PictureBudget pictureBudget();

struct MetafileConversion {
  std::string svg;  // UTF-8
  double widthPt = 0;
  double heightPt = 0;
  std::size_t elements = 0;
  std::size_t records = 0;
  std::size_t unsupported = 0;                // records skipped
  std::vector<std::string> unsupportedTypes;  // their names, in order of first appearance
};

bool isEmf(std::span<const std::uint8_t> bytes);
bool isWmf(std::span<const std::uint8_t> bytes);

struct EmfOptions {
  PictureBudget* budget = nullptr;
};

struct WmfOptions {
  // The size in points the caller wants (both or neither).
  std::optional<double> widthPt;
  std::optional<double> heightPt;
  // [left, top, right, bottom] in logical units, overriding the placeable
  // header's.
  std::optional<std::array<double, 4>> bounds;
  PictureBudget* budget = nullptr;
};

// Both throw MetafileError.
MetafileConversion convertEmf(std::span<const std::uint8_t> bytes, const EmfOptions& options = {});
MetafileConversion convertWmf(std::span<const std::uint8_t> bytes, const WmfOptions& options = {});

}  // namespace brisle::import
