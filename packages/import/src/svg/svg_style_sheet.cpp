/*
 * Turns CSS text into a sorted list of rules and finds the declarations that apply to an element.
 * addRules strips comments, cuts the sheet at its braces, makes one rule of each selector and
 * sorts the whole list again, so declarationsFor can walk it once and emit the weakest match
 * first. parseDeclarations reads a plain declaration list and also serves the rule bodies. Rule
 * tests and copied declarations draw on one counter that lasts as long as the sheet object and is
 * not refilled here.
 */
#include "svg/svg_style_sheet.h"

#include <algorithm>
#include <optional>

#include "svg/svg_text_utils.h"

namespace brisle::import::svg {
namespace {

// CSS comments and the HTML comment markers some sheets are wrapped in.
std::string withoutComments(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  std::size_t i = 0;
  while (i < css.size()) {
    if (css.compare(i, 2, "/*") == 0) {
      const std::size_t end = css.find("*/", i + 2);
      // An unclosed comment swallows the rest of the text, as CSS has it.
      if (end == std::string_view::npos) break;
      i = end + 2;
    } else if (css.compare(i, 4, "<!--") == 0) {
      i += 4;
    } else if (css.compare(i, 3, "-->") == 0) {
      i += 3;
    } else {
      out.push_back(css[i++]);
    }
  }
  return out;
}

// Bytes from 0x80 up count as name characters, so UTF-8 names pass whole without decoding. The
// cast matters where plain char is signed and such bytes are negative.
bool isIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

struct SimpleSelector {
  std::string element;
  std::vector<std::string> ids;
  std::vector<std::string> classes;
};

// "rect.a.b#c" gives element rect, classes a and b, and id c. A space, ">", ":" or "[" is neither
// a name character nor "." or "#", so a selector holding one is refused as a whole. The caller
// trims the text first.
std::optional<SimpleSelector> parseSelector(std::string_view text) {
  SimpleSelector selector;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '*') {
    ++i;
  } else {
    // With no leading name, as in ".a", i stays 0 and the element is left empty, which matches any
    // element just as "*" does.
    while (i < text.size() && isIdentChar(text[i]))
      ++i;
    selector.element = std::string(text.substr(0, i));
  }
  while (i < text.size()) {
    const char kind = text[i++];
    if (kind != '.' && kind != '#') return std::nullopt;
    const std::size_t start = i;
    while (i < text.size() && isIdentChar(text[i]))
      ++i;
    // A "." or "#" with no name after it, as in "rect.", makes the selector invalid.
    if (i == start) return std::nullopt;
    (kind == '.' ? selector.classes : selector.ids).emplace_back(text.substr(start, i - start));
  }
  if (text.empty()) return std::nullopt;
  return selector;
}

// Compares whole words, so "big" is not found in "bigger small". The comparison is case-sensitive.
bool hasClass(std::string_view classList, std::string_view name) {
  std::size_t i = 0;
  while (i < classList.size()) {
    while (i < classList.size() && isSvgSpace(classList[i]))
      ++i;
    const std::size_t start = i;
    while (i < classList.size() && !isSvgSpace(classList[i]))
      ++i;
    if (i > start && classList.substr(start, i - start) == name) return true;
  }
  return false;
}

}  // namespace

Declarations parseDeclarations(std::string_view text) {
  Declarations declarations;
  const std::string clean = withoutComments(text);
  std::string_view rest = clean;
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view part = rest.substr(0, semicolon);
    // After the last part the loop must be ended by hand: npos + 1 wraps to 0, and substr(0) would
    // hand back the same text forever.
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    // Only the first colon separates, so a value may hold further colons.
    const std::size_t colon = part.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = asciiLower(trimSvgSpace(part.substr(0, colon)));
    std::string_view value = trimSvgSpace(part.substr(colon + 1));
    // Lower-casing keeps the length, so an offset found in the lowered copy is also valid in the
    // original value, whose case is kept.
    const std::size_t important = asciiLower(value).rfind("!important");
    if (important != std::string::npos) value = trimSvgSpace(value.substr(0, important));
    if (!name.empty()) declarations.emplace_back(name, std::string(value));
  }
  return declarations;
}

std::vector<std::string> SvgStyleSheet::addRules(std::string_view css) {
  std::vector<std::string> unsupported;
  const std::string clean = withoutComments(css);
  const std::string_view text = clean;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSvgSpace(text[i]))
      ++i;
    if (i >= text.size()) break;
    if (text[i] == '@') {
      // At-rules end at their semicolon or at the end of their block.
      int depth = 0;
      // "@import x;" ends at its semicolon at depth 0. "@media a { b { c: d; } }" reaches depth 2,
      // passes over the inner semicolon and ends when the last brace brings it back to 0, so rules
      // nested in an at-rule are skipped with it.
      while (i < text.size()) {
        const char c = text[i++];
        if (c == ';' && depth == 0) break;
        if (c == '{') ++depth;
        if (c == '}' && --depth <= 0) break;
      }
      continue;
    }
    const std::size_t open = text.find('{', i);
    if (open == std::string_view::npos) break;
    // A block that is not closed runs to the end of the sheet.
    const std::size_t close = text.find('}', open);
    const std::string_view selectors = text.substr(i, open - i);
    const std::string_view body =
        text.substr(open + 1, (close == std::string_view::npos ? text.size() : close) - open - 1);
    i = close == std::string_view::npos ? text.size() : close + 1;
    const Declarations declarations = parseDeclarations(body);
    std::size_t start = 0;
    // The bound is inclusive because a trailing comma leaves start equal to the size; the empty
    // selector that results is dropped below.
    while (start <= selectors.size()) {
      const std::size_t comma = selectors.find(',', start);
      const std::string_view one = trimSvgSpace(selectors.substr(
          start, (comma == std::string_view::npos ? selectors.size() : comma) - start));
      if (!one.empty()) {
        if (std::optional<SimpleSelector> selector = parseSelector(one)) {
          Rule rule;
          // "g.a.b#c" scores 100 + 20 + 1 = 121. Each selector of a list is scored on its own, so
          // "g, .a" yields two rules, of 1 and 10, with the same declarations.
          rule.specificity =
              static_cast<int>(100 * selector->ids.size() + 10 * selector->classes.size() +
                               (selector->element.empty() ? 0 : 1));
          rule.element = std::move(selector->element);
          rule.ids = std::move(selector->ids);
          rule.classes = std::move(selector->classes);
          // Rules are only ever added, so the size is a fresh, growing number across sheets, even
          // though the sort below has moved earlier rules.
          rule.order = rules_.size();
          rule.declarations = declarations;
          rules_.push_back(std::move(rule));
        } else {
          unsupported.emplace_back(one);
        }
      }
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  }
  // Sorting covers the rules of earlier sheets too, so a strong rule from the first sheet still
  // comes after a weak one from the second.
  std::stable_sort(rules_.begin(), rules_.end(), [](const Rule& a, const Rule& b) {
    return a.specificity != b.specificity ? a.specificity < b.specificity : a.order < b.order;
  });
  return unsupported;
}

Declarations SvgStyleSheet::declarationsFor(const MarkupNode& element) {
  Declarations matched;
  if (rules_.empty()) return matched;
  const std::string_view name = localName(element.name);
  const std::string* id = element.attr("id");
  const std::string* classList = element.attr("class");
  for (const Rule& rule : rules_) {
    if (ruleTestsLeft_ == 0) break;
    --ruleTestsLeft_;
    if (!rule.element.empty() && rule.element != name) continue;
    // all_of is true for an empty list, so a rule without ids passes here whether or not the
    // element has one. The class test works the same way.
    const bool idsMatch = std::all_of(rule.ids.begin(), rule.ids.end(),
                                      [&](const std::string& i) { return id && *id == i; });
    if (!idsMatch) continue;
    const bool classesMatch =
        std::all_of(rule.classes.begin(), rule.classes.end(),
                    [&](const std::string& c) { return classList && hasClass(*classList, c); });
    if (!classesMatch) continue;
    // Copied declarations are paid for from the same allowance.
    if (rule.declarations.size() > ruleTestsLeft_) break;
    ruleTestsLeft_ -= rule.declarations.size();
    matched.insert(matched.end(), rule.declarations.begin(), rule.declarations.end());
  }
  return matched;
}

}  // namespace brisle::import::svg
