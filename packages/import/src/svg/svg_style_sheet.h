#pragma once

// The style sheets of an SVG drawing: rules of simple selectors (an element
// name or "*", then classes and ids) read from its "style" elements, and the
// declarations of "style" attributes. Element names are matched without
// their namespace prefix. Selectors of any other form are ignored, and the
// reader says which, so the importer can warn about them.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brisle/import/markup.h"

namespace brisle::import::svg {

using Declarations = std::vector<std::pair<std::string, std::string>>;

// Names trimmed and lower-cased, values trimmed without "!important".
Declarations parseDeclarations(std::string_view text);

class SvgStyleSheet {
 public:
  // Adds the rules of one sheet; returns its unsupported selectors in the
  // order they appear.
  std::vector<std::string> addRules(std::string_view css);

  // The declarations of every matching rule, in order of specificity and
  // then of appearance. Matching every rule against every element is
  // quadratic in the size of a hostile drawing, so it draws on a fixed
  // allowance of rule tests and copied declarations; once that is spent no rule matches.
  Declarations declarationsFor(const MarkupNode& element);
  bool empty() const { return rules_.empty(); }

  static constexpr std::size_t RULE_TEST_ALLOWANCE = 20000000;

 private:
  struct Rule {
    std::string element;  // empty for any
    std::vector<std::string> ids;
    std::vector<std::string> classes;
    int specificity = 0;
    std::size_t order = 0;
    Declarations declarations;
  };
  std::vector<Rule> rules_;
  std::size_t ruleTestsLeft_ = RULE_TEST_ALLOWANCE;
};

}  // namespace brisle::import::svg
