// Language tags to pattern-set keys.

#include <algorithm>

#include "brisle/typeset/hyphenation/hyphenation.h"

namespace brisle::typeset {

namespace {

// The keys of the pattern sets the build compiles
// (scripts/hyphenation/pattern_sets.tsv). Albanian is absent: Debian's TeX
// packages carry no patterns for it yet.
const std::vector<std::string> KEYS = {
    "af", "bg", "bn", "ca", "cs", "cy", "da", "de", "de-ch", "el", "en-gb", "en-us", "es", "et",
    "eu", "fi", "fr", "ga", "gl", "gu", "hi", "hr", "hu",    "hy", "id",    "is",    "it", "ka",
    "kn", "la", "lt", "lv", "mk", "ml", "mr", "nb", "nl",    "nn", "oc",    "or",    "pa", "pl",
    "pt", "ro", "ru", "sk", "sl", "sr", "sv", "ta", "te",    "tr", "uk",
};

bool isSeparator(char c) {
  return c == '-' || c == '_';
}

// Whether `subtag` follows a separator somewhere after the primary subtag
// and ends there ("en-gb", "en-latn-gb", not "en-gbx").
bool hasSubtag(std::string_view tag, std::string_view subtag) {
  for (std::size_t at = tag.find_first_of("-_"); at != std::string_view::npos;
       at = tag.find_first_of("-_", at + 1)) {
    const std::string_view rest = tag.substr(at + 1);
    if (rest.substr(0, subtag.size()) == subtag &&
        (rest.size() == subtag.size() || isSeparator(rest[subtag.size()]))) {
      return true;
    }
  }
  return false;
}

}  // namespace

const std::vector<std::string>& hyphenationKeys() {
  return KEYS;
}

std::optional<std::string> hyphenationKey(std::string_view tag) {
  std::string lower(tag);
  // Tags are ASCII; a locale-dependent lower-casing would be wrong here.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  const std::string primary = lower.substr(0, lower.find_first_of("-_"));

  if (primary == "en") {
    for (std::string_view region : {"gb", "au", "nz", "ie", "za", "in"}) {
      if (hasSubtag(lower, region)) return "en-gb";
    }
    return "en-us";
  }
  if (primary == "de") return hasSubtag(lower, "ch") ? "de-ch" : "de";
  if (primary == "no") return "nb";
  if (primary == "sh" || primary == "bs") return "hr";
  // Only language keys can match a primary subtag: the regional keys hold a "-".
  if (std::find(KEYS.begin(), KEYS.end(), primary) != KEYS.end()) return primary;
  return std::nullopt;
}

}  // namespace brisle::typeset
