#pragma once

// Which requested families a publication gets in another family, and how
// much text each one concerns, for the font check after opening or
// importing a publication.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/value.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::typeset {

// A resolved family and the UTF-16 units of text set in it; a family of an
// empty paragraph appears with 0.
struct FamilyUsage {
  std::string family;
  int chars = 0;
};

// Adds text to families, keeping the order in which they were first seen.
class FamilyUsageCounter {
 public:
  void add(std::string_view family, int chars);
  // Counts the family with 0 characters unless it is already counted.
  void addEmpty(std::string_view family) { add(family, 0); }
  const std::vector<FamilyUsage>& usage() const { return usage_; }

 private:
  std::vector<FamilyUsage> usage_;
};

// True when `a` sorts before `b` in the user's locale.
using FamilyCollation = std::function<bool(std::string_view a, std::string_view b)>;

// The substitutions of every counted, non-empty family, with `chars` set,
// by `chars` descending, then by requested family in collation order
// (without a collation: ASCII case-insensitively, then bytewise).
std::vector<FontSubstitution> fontSubstitutions(const std::vector<FamilyUsage>& usage,
                                                const HbFontRegistry& registry,
                                                const FamilyCollation& collate = {});

// The families the text of every story of a publication is set in: each
// run's resolved family with its UTF-16 length, and the resolved base family
// of a paragraph without text with 0.
std::vector<FamilyUsage> familyUsage(const model::Value& doc);

// The substitutions of a whole publication (the font check after opening).
std::vector<FontSubstitution> fontSubstitutions(const model::Value& doc,
                                                const HbFontRegistry& registry,
                                                const FamilyCollation& collate = {});

}  // namespace brisle::typeset
