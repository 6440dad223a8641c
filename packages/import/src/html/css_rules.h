#pragma once

// The small part of CSS that HTML import reads: rules of simple selectors
// (an element name or "*", classes and ids) from the style sheets of the
// document, and the declarations of a "style" attribute. Everything else
// (combinators, pseudo-classes, at-rules) is skipped.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brisle/import/markup.h"

namespace brisle::import {

using Declarations = std::vector<std::pair<std::string, std::string>>;

// Names trimmed and lower-cased, values trimmed without "!important".
Declarations parseDeclarations(std::string_view text);

// The value of the last declaration of that name, or nothing.
const std::string* findDeclaration(const Declarations& declarations, std::string_view name);

class StyleSheet {
 public:
  void addRules(std::string_view css);
  // The declarations that apply to the element: matching rules in order of
  // specificity, then of appearance, then its own "style" attribute.
  //
  // Matching every rule against every element is quadratic in the size of a
  // hostile page, so it draws on a fixed allowance of rule tests and copied
  // declarations; once that is spent, only "style" attributes apply.
  Declarations declarationsFor(const MarkupNode& element);
  bool empty() const { return rules_.empty(); }

  static constexpr std::size_t RULE_TEST_ALLOWANCE = 20000000;

 private:
  struct Rule {
    std::string element;  // empty or "*" for any
    std::string id;
    std::vector<std::string> classes;
    int specificity = 0;
    std::size_t order = 0;
    Declarations declarations;
  };
  std::vector<Rule> rules_;
  std::size_t ruleTestsLeft_ = RULE_TEST_ALLOWANCE;
};

}  // namespace brisle::import
