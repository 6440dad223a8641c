/*
 * Reports which font families of a document the registry replaces, and how much text that affects.
 * A walk over the stories, their paragraphs and runs totals text lengths per resolved family; the
 * registry is then asked about each named family, and its answers are sorted by amount of text.
 * The overload taking a document chains both steps, while the other accepts usage counted
 * elsewhere.
 */
#include "brisle/typeset/fonts/font_substitutions.h"

#include <algorithm>

#include "brisle/model/styles.h"
#include "brisle/model/text.h"

namespace brisle::typeset {

void FamilyUsageCounter::add(std::string_view family, int chars) {
  // A linear search keeps families in the order they were first added; the comparison is exact, so
  // "Serif" and "serif" are counted apart.
  for (auto& counted : usage_) {
    if (counted.family == family) {
      counted.chars += chars;
      return;
    }
  }
  usage_.push_back({std::string(family), chars});
}

std::vector<FontSubstitution> fontSubstitutions(const std::vector<FamilyUsage>& usage,
                                                const HbFontRegistry& registry,
                                                const FamilyCollation& collate) {
  std::vector<FontSubstitution> substitutions;
  for (const auto& counted : usage) {
    if (counted.family.empty()) continue;
    if (auto substitution = registry.substitution(counted.family)) {
      substitution->chars = counted.chars;
      substitutions.push_back(std::move(*substitution));
    }
  }
  auto before = [&](std::string_view a, std::string_view b) {
    if (collate) return collate(a, b);
    const std::string lowerA = lowerCaseFamily(a);
    const std::string lowerB = lowerCaseFamily(b);
    // Names that are equal once lowered, such as "Serif" and "serif", fall back to byte order,
    // which puts "Serif" first.
    return lowerA != lowerB ? lowerA < lowerB : a < b;
  };
  std::stable_sort(substitutions.begin(), substitutions.end(),
                   [&](const FontSubstitution& a, const FontSubstitution& b) {
                     if (a.chars != b.chars) return a.chars > b.chars;
                     return before(a.requested, b.requested);
                   });
  return substitutions;
}

std::vector<FamilyUsage> familyUsage(const model::Value& doc) {
  FamilyUsageCounter counter;
  for (const auto& story : doc["stories"].members()) {
    for (const model::Value& paragraph : story.value["paragraphs"].elements()) {
      const model::CharProps base = model::resolveParagraphCharProps(doc, paragraph);
      const auto runs = paragraph["runs"].elements();
      bool hasText = std::any_of(runs.begin(), runs.end(), [](const model::Value& run) {
        return !run["text"].asString().empty();
      });
      if (!hasText) counter.addEmpty(base.fontFamily);
      for (const model::Value& run : runs) {
        const model::CharProps props = model::resolveRunProps(doc, base, run);
        // Lengths are UTF-16 units, so a character outside the BMP counts 2; an empty run adds 0.
        counter.add(props.fontFamily, static_cast<int>(model::utf16Length(run["text"].asString())));
      }
    }
  }
  return counter.usage();
}

std::vector<FontSubstitution> fontSubstitutions(const model::Value& doc,
                                                const HbFontRegistry& registry,
                                                const FamilyCollation& collate) {
  return fontSubstitutions(familyUsage(doc), registry, collate);
}

}  // namespace brisle::typeset
