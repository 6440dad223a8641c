/*
 * Answers the walker's repeated questions about one markup tree and keeps count of what it may
 * still spend. The constructor indexes ids and reads the style sheets of the whole tree first, so
 * a rule also reaches elements that stand before its <style>. The caches are keyed by node
 * address, which means the tree must outlive the context and stay unmoved and unchanged. Relative
 * lengths resolve against the public viewport, so the caller has to set it before asking for them.
 */
#include "svg/svg_context.h"

#include <cmath>

#include "brisle/import/svg/svg_geometry.h"
#include "svg/svg_text_utils.h"

namespace brisle::import::svg {
namespace {

constexpr std::size_t LISTED_SELECTORS = 5;

// Writes over whatever the style already holds, so the order of calls decides which source wins.
// Names that are not known properties are skipped.
void applyDeclarations(OwnStyle& style, const Declarations& declarations) {
  for (const auto& [name, value] : declarations)
    if (const std::optional<Property> property = propertyByName(name))
      style.values[static_cast<std::size_t>(*property)] = value;
}

}  // namespace

SvgContext::SvgContext(const MarkupNode& svgRoot) {
  registerIds(svgRoot);
  readStyleSheets(svgRoot);
}

void SvgContext::registerIds(const MarkupNode& element) {
  // With a duplicate id, emplace keeps the entry already there, so the first element in document
  // order wins.
  if (const std::string* id = element.attr("id")) ids_.emplace(*id, &element);
  for (const MarkupNode& child : element.children)
    if (child.isElement()) registerIds(child);
}

void SvgContext::readStyleSheets(const MarkupNode& element) {
  for (const MarkupNode& child : element.children) {
    if (!child.isElement()) continue;
    if (localName(child.name) == "style") {
      const std::vector<std::string> unsupported = sheet_.addRules(child.textContent());
      if (!unsupported.empty()) {
        std::string list;
        // Names at most LISTED_SELECTORS selectors, which keeps the message short; the others are
        // dropped without a count.
        for (std::size_t i = 0; i < unsupported.size() && i < LISTED_SELECTORS; ++i)
          list += (i ? ", " : "") + unsupported[i];
        warn("Unsupported CSS selectors ignored: " + list);
      }
    } else {
      readStyleSheets(child);
    }
  }
}

const MarkupNode* SvgContext::elementById(std::string_view id) const {
  const auto found = ids_.find(std::string(id));
  return found == ids_.end() ? nullptr : found->second;
}

const OwnStyle& SvgContext::ownStyle(const MarkupNode& element) {
  const auto cached = ownStyles_.find(&element);
  if (cached != ownStyles_.end()) return cached->second;
  // Sources are applied from weakest to strongest: attributes, style sheet rules, then the inline
  // style. With fill="red", a rule saying blue and style="fill:green", the result is green.
  OwnStyle style;
  for (const auto& [name, value] : element.attrs)
    if (const std::optional<Property> property = propertyByName(name))
      style.values[static_cast<std::size_t>(*property)] = value;
  applyDeclarations(style, sheet_.declarationsFor(element));
  if (const std::string* inlineStyle = element.attr("style"))
    applyDeclarations(style, parseDeclarations(*inlineStyle));
  // References to unordered_map entries survive later insertions, so callers may hold on to the
  // result while other elements are cached.
  return ownStyles_.emplace(&element, std::move(style)).first->second;
}

void SvgContext::warn(std::string_view message) {
  if (warned_.emplace(message).second) warnings_.emplace_back(message);
}

std::vector<std::string> SvgContext::takeWarnings() {
  // Entries from the budget's report are merged here, so they follow the walk's own warnings.
  for (const ReportEntry& entry : report_.build().entries)
    warn(entry.message);
  // Moves the list out but leaves warned_ filled, so a second call would not repeat earlier
  // messages. Call it once all work is done.
  return std::move(warnings_);
}

bool SvgContext::countVisit() {
  // The test comes before the count, so visit number 100000 still passes and the next one is
  // refused.
  if (visits_ >= MAX_ELEMENT_VISITS) {
    warn(WARNING_TOO_MANY_ELEMENTS);
    return false;
  }
  ++visits_;
  return true;
}

const model::PathCommands& SvgContext::cachedOutline(const MarkupNode& element,
                                                     OutlineParser parse) {
  const auto cached = outlines_.find(&element);
  if (cached != outlines_.end()) return cached->second;
  // Parsing stops where the budget would, so the cache never holds more
  // commands than the drawing may use.
  bool truncated = false;
  model::PathCommands commands = parse(element, pathCommandsLeft_, truncated);
  if (truncated) warn(WARNING_TOO_MANY_PATH_COMMANDS);
  // Shortened outlines are cached as well. The budget only shrinks, so parsing again later could
  // not yield more commands.
  return outlines_.emplace(&element, std::move(commands)).first->second;
}

const model::Matrix& SvgContext::transformOf(const MarkupNode& element) {
  const auto cached = transforms_.find(&element);
  if (cached != transforms_.end()) return cached->second;
  const std::string* text = element.attr("transform");
  return transforms_.emplace(&element, text ? parseTransform(*text) : model::Matrix{})
      .first->second;
}

bool SvgContext::chargePathCommands(std::size_t count) {
  // A refused outline also empties the budget: with 100 commands left, one of 150 fails and so
  // does a later one of 10. The drawing then ends at one point instead of losing large shapes
  // while small ones go on.
  if (count > pathCommandsLeft_) {
    pathCommandsLeft_ = 0;
    warn(WARNING_TOO_MANY_PATH_COMMANDS);
    return false;
  }
  pathCommandsLeft_ -= count;
  return true;
}

double SvgContext::reference(Axis axis) const {
  switch (axis) {
    case Axis::Horizontal:
      return viewport.width;
    case Axis::Vertical:
      return viewport.height;
    case Axis::Other:
      break;
  }
  // Lengths that are neither horizontal nor vertical, such as a radius, take the diagonal divided
  // by the root of two. A viewport of 300 by 150 gives about 237.2.
  return std::sqrt(viewport.width * viewport.width + viewport.height * viewport.height) /
         std::sqrt(2.0);
}

std::optional<double> SvgContext::length(std::string_view text, Axis axis, double fontSize) const {
  if (text.size() > MAX_LENGTH_TEXT) return std::nullopt;
  return parseSvgLength(text, reference(axis), fontSize);
}

double SvgContext::lengthAttr(const MarkupNode& element, std::string_view name, Axis axis,
                              double fontSize, double fallback) const {
  const std::string* text = element.attr(name);
  if (!text) return fallback;
  // An unreadable value is treated like a missing attribute.
  return length(*text, axis, fontSize).value_or(fallback);
}

}  // namespace brisle::import::svg
