/*
 * Reads style sheets into flat rules and works out which declarations apply to an element.
 * addRules cuts the text into blocks and each block's selector list into separate rules;
 * declarationsFor then matches those rules, sorts them by weight and merges in the "style"
 * attribute. The two share the rule list and an allowance that shrinks with each matching pass, so
 * sheets have to be added before elements are queried.
 */
#include "html/css_rules.h"

#include <algorithm>
#include <unordered_map>

namespace brisle::import {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Runs before any splitting, so a ';' or '{' inside a comment cannot cut a rule. An unclosed
// comment swallows the rest. Of "<!--" and "-->" only the marks go; the CSS between them stays.
std::string withoutComments(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  for (std::size_t i = 0; i < css.size();) {
    if (css.substr(i, 2) == "/*") {
      const std::size_t end = css.find("*/", i + 2);
      i = end == std::string_view::npos ? css.size() : end + 2;
    } else if (css.substr(i, 4) == "<!--") {
      i += 4;
    } else if (css.substr(i, 3) == "-->") {
      i += 3;
    } else {
      out.push_back(css[i++]);
    }
  }
  return out;
}

bool isNameChar(char c) {
  // Bytes from 0x80 up keep UTF-8 names in one piece; the cast is needed because char may be
  // signed.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The views point into the element's attribute, so they are valid only as long as the element is.
std::vector<std::string_view> classListOf(const MarkupNode& element) {
  std::vector<std::string_view> classes;
  if (const std::string* attr = element.attr("class")) {
    std::string_view rest = *attr;
    while (!rest.empty()) {
      std::size_t start = 0;
      while (start < rest.size() && isSpace(rest[start]))
        ++start;
      std::size_t end = start;
      while (end < rest.size() && !isSpace(rest[end]))
        ++end;
      if (end > start) classes.push_back(rest.substr(start, end - start));
      rest.remove_prefix(end);
    }
  }
  return classes;
}

}  // namespace

Declarations parseDeclarations(std::string_view text) {
  const std::string clean = withoutComments(text);
  Declarations declarations;
  std::string_view rest = clean;
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view item = rest.substr(0, semicolon);
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    // The first colon splits name from value, so "background: url(a:b)" keeps "url(a:b)" whole. An
    // item without a colon is dropped.
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = lower(trim(item.substr(0, colon)));
    std::string value(trim(item.substr(colon + 1)));
    // Lowering keeps the length, so a position found here also fits the original value: "Red
    // !IMPORTANT" becomes "Red", with its case intact. The mark adds no weight to the declaration.
    const std::string lowered = lower(value);
    const std::size_t important = lowered.find("!important");
    if (important != std::string::npos)
      value = std::string(trim(std::string_view(value).substr(0, important)));
    if (!name.empty()) declarations.emplace_back(name, std::move(value));
  }
  return declarations;
}

// Searches from the end because a repeated property's last value counts. The result points into
// the list, which must outlive it.
const std::string* findDeclaration(const Declarations& declarations, std::string_view name) {
  for (auto it = declarations.rbegin(); it != declarations.rend(); ++it) {
    if (it->first == name) return &it->second;
  }
  return nullptr;
}

void StyleSheet::addRules(std::string_view css) {
  const std::string clean = withoutComments(css);
  std::string_view rest = clean;
  while (true) {
    const std::size_t open = rest.find('{');
    if (open == std::string_view::npos) return;
    std::string_view prelude = trim(rest.substr(0, open));
    // Statements without a block ("@import ...;") end at their semicolon.
    const std::size_t semicolon = prelude.rfind(';');
    if (semicolon != std::string_view::npos) prelude = trim(prelude.substr(semicolon + 1));
    std::size_t i = open + 1;
    int depth = 1;
    // Counting braces finds the end of the outer block, so "@media print { p { color: red } }" is
    // passed over as one unit.
    while (i < rest.size() && depth > 0) {
      if (rest[i] == '{') ++depth;
      if (rest[i] == '}') --depth;
      ++i;
    }
    // i stands one past the closing brace: in "p{a:b}" it ends at 6, giving bodyEnd 5 and the body
    // "a:b". An unclosed block runs to the end of the text.
    const std::size_t bodyEnd = depth == 0 ? i - 1 : rest.size();
    const std::string_view body = rest.substr(open + 1, bodyEnd - open - 1);
    rest = rest.substr(i);
    if (prelude.starts_with('@') || body.find('{') != std::string_view::npos) continue;

    const Declarations declarations = parseDeclarations(body);
    std::string_view selectors = prelude;
    while (true) {
      const std::size_t comma = selectors.find(',');
      const std::string_view selector = trim(selectors.substr(0, comma));
      // "p.note#a" becomes element "p", class "note" and id "a" with specificity 1 + 10 + 100 =
      // 111; "*" adds nothing.
      Rule rule;
      std::size_t at = 0;
      bool supported = !selector.empty();
      if (supported && selector[0] == '*') {
        rule.element = "*";
        at = 1;
      } else {
        while (at < selector.size() && isNameChar(selector[at]))
          ++at;
        rule.element = std::string(selector.substr(0, at));
        if (!rule.element.empty()) rule.specificity += 1;
      }
      while (supported && at < selector.size()) {
        const char kind = selector[at++];
        const std::size_t start = at;
        while (at < selector.size() && isNameChar(selector[at]))
          ++at;
        // A space, '>', ':' or '[' ends up here. Only this selector is given up; the others in the
        // comma list still become rules.
        if ((kind != '.' && kind != '#') || at == start) {
          supported = false;
          break;
        }
        const std::string name(selector.substr(start, at - start));
        if (kind == '.') {
          rule.classes.push_back(name);
          rule.specificity += 10;
        } else {
          rule.id = name;
          rule.specificity += 100;
        }
      }
      if (supported) {
        // The position in the list, which keeps counting across addRules calls, so later sheets
        // win ties.
        rule.order = rules_.size();
        rule.declarations = declarations;
        rules_.push_back(std::move(rule));
      }
      if (comma == std::string_view::npos) break;
      selectors = selectors.substr(comma + 1);
    }
  }
}

Declarations StyleSheet::declarationsFor(const MarkupNode& element) {
  std::vector<const Rule*> matching;
  // A full pass is paid for in advance: with 1000 rules, each element costs 1000 tests. When less
  // than a full pass is left, the sheets are skipped altogether instead of being matched in part.
  if (!rules_.empty() && ruleTestsLeft_ >= rules_.size()) {
    ruleTestsLeft_ -= rules_.size();
    const std::vector<std::string_view> classes = classListOf(element);
    const std::string* id = element.attr("id");
    for (const Rule& rule : rules_) {
      if (!rule.element.empty() && rule.element != "*" && rule.element != element.name) continue;
      if (!rule.id.empty() && (!id || *id != rule.id)) continue;
      const bool allClasses =
          std::all_of(rule.classes.begin(), rule.classes.end(), [&](const std::string& name) {
            return std::find(classes.begin(), classes.end(), name) != classes.end();
          });
      if (allClasses) {
        matching.push_back(&rule);
        // The cap at what is left stops the unsigned allowance from wrapping round to a huge
        // number.
        const std::size_t cost = std::min(ruleTestsLeft_, rule.declarations.size());
        ruleTestsLeft_ -= cost;
      }
    }
    std::stable_sort(matching.begin(), matching.end(), [](const Rule* a, const Rule* b) {
      return a->specificity != b->specificity ? a->specificity < b->specificity
                                              : a->order < b->order;
    });
  }
  // A later declaration of a property replaces an earlier one in place, so
  // the list holds each property once however many rules set it.
  Declarations declarations;
  std::unordered_map<std::string, std::size_t> indexByName;
  const auto add = [&](const std::pair<std::string, std::string>& declaration) {
    // The size offered here is the index that push_back fills next. A property already present
    // keeps its position and takes the new value.
    const auto [found, inserted] = indexByName.try_emplace(declaration.first, declarations.size());
    if (inserted) {
      declarations.push_back(declaration);
    } else {
      declarations[found->second].second = declaration.second;
    }
  };
  for (const Rule* rule : matching) {
    for (const auto& declaration : rule->declarations)
      add(declaration);
  }
  // Added last, so the attribute overrides the rules whatever their specificity.
  if (const std::string* style = element.attr("style")) {
    for (const auto& declaration : parseDeclarations(*style))
      add(declaration);
  }
  return declarations;
}

}  // namespace brisle::import
