#pragma once

// What the converter knows about one drawing while it walks it: elements by
// id, the style sheets, the current viewport, the warnings so far and the
// budgets that bound the work a hostile file can cause.
//
// A <use> can draw the same element many times, so everything read from an
// element's own attributes (its declared style, its path data) is read once
// and kept here by element; the walk itself only combines cached pieces.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "brisle/import/budget.h"
#include "brisle/import/markup.h"
#include "brisle/import/report.h"
#include "brisle/model/geometry.h"
#include "svg/svg_style.h"
#include "svg/svg_style_sheet.h"

namespace brisle::import::svg {

// Element visits per drawing; every <use> expansion counts again.
inline constexpr std::size_t MAX_ELEMENT_VISITS = 100000;
inline constexpr int MAX_USE_NESTING = 16;
// Path commands per drawing, over all shapes and <use> copies of them.
inline constexpr std::size_t MAX_PATH_COMMANDS = 1000000;
// The walk recurses per element; XML nesting is capped by the reader, and
// this caps what <use> nesting can stack on top of it.
inline constexpr int MAX_WALK_DEPTH = 1024;
// No length is written with more characters than this; longer texts are
// unreadable rather than scanned again at every <use> of their element.
inline constexpr std::size_t MAX_LENGTH_TEXT = 256;

inline constexpr std::string_view WARNING_TOO_MANY_ELEMENTS =
    "The SVG has too many elements (or <use> expansions); the rest was not imported.";
inline constexpr std::string_view WARNING_TOO_MANY_PATH_COMMANDS =
    "The SVG has too many path commands; the rest was not imported.";
inline constexpr std::string_view WARNING_USE_TOO_DEEP = "<use> nesting too deep (cycle?).";

enum class Axis { Horizontal, Vertical, Other };

struct Viewport {
  double width = 300;
  double height = 150;
};

class SvgContext {
 public:
  explicit SvgContext(const MarkupNode& svgRoot);

  const MarkupNode* elementById(std::string_view id) const;
  const OwnStyle& ownStyle(const MarkupNode& element);

  // Each message is kept once, in the order it first arose.
  void warn(std::string_view message);
  std::vector<std::string> takeWarnings();

  // Counts one element visit; false once the allowance is spent.
  bool countVisit();
  // An outline read from the element's own attributes ("d", "points"),
  // parsed once by `parse` with at most `limit` commands (telling through
  // `truncated` when it stopped there). Every drawing of an outline is
  // charged to the drawing's command budget with `chargePathCommands`.
  using OutlineParser = model::PathCommands (*)(const MarkupNode& element, std::size_t limit,
                                                bool& truncated);
  const model::PathCommands& cachedOutline(const MarkupNode& element, OutlineParser parse);
  bool chargePathCommands(std::size_t count);
  // The element's transform attribute, parsed once.
  const model::Matrix& transformOf(const MarkupNode& element);

  ImportBudget& budget() { return budget_; }

  Viewport viewport;

  double reference(Axis axis) const;
  std::optional<double> length(std::string_view text, Axis axis, double fontSize) const;
  // The attribute as a length, else `fallback`.
  double lengthAttr(const MarkupNode& element, std::string_view name, Axis axis, double fontSize,
                    double fallback) const;

 private:
  void registerIds(const MarkupNode& element);
  void readStyleSheets(const MarkupNode& element);

  std::unordered_map<std::string, const MarkupNode*> ids_;
  SvgStyleSheet sheet_;
  std::unordered_map<const MarkupNode*, OwnStyle> ownStyles_;
  std::unordered_map<const MarkupNode*, model::PathCommands> outlines_;
  std::unordered_map<const MarkupNode*, model::Matrix> transforms_;
  std::vector<std::string> warnings_;
  std::unordered_set<std::string> warned_;
  std::size_t visits_ = 0;
  std::size_t pathCommandsLeft_ = MAX_PATH_COMMANDS;
  ImportReportBuilder report_;
  ImportBudget budget_{report_};
};

}  // namespace brisle::import::svg
