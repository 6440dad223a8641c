// Choosing a face for a character the requested face cannot display: the
// script's preferred families first (for Han an order that depends on the
// language, for emoji the emoji face), then every registered family.

#include <array>

#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/fonts/scripts.h"

namespace brisle::typeset {
namespace {

using Families = std::vector<std::string_view>;

constexpr std::array<std::string_view, 2> JP = {"Noto Sans JP", "Noto Sans CJK JP"};
constexpr std::array<std::string_view, 2> SC = {"Noto Sans SC", "Noto Sans CJK SC"};
constexpr std::array<std::string_view, 2> KR = {"Noto Sans KR", "Noto Sans CJK KR"};
// The bundled table has no face from these families, so with bundled fonts alone traditional
// Chinese moves on to the simplified Chinese list.
constexpr std::array<std::string_view, 3> TC = {"Noto Sans TC", "Noto Sans HK", "Noto Sans CJK TC"};

// The Han variant a language asks for: its primary subtag, lower-cased,
// with "t" appended for traditional Chinese.
std::string hanVariant(std::string_view language) {
  // Without a separator find_first_of gives npos, and substr then takes the whole tag.
  std::string primary(language.substr(0, language.find_first_of("-_")));
  primary = lowerCaseFamily(primary);
  if (primary == "zh") {
    const std::string tag = lowerCaseFamily(language);
    // The markers are searched in the whole tag: "zh-Hant" and "zh-TW" both give "zht", while
    // "zh-CN" stays "zh".
    for (std::string_view marker : {"hant", "-tw", "-hk", "-mo"}) {
      if (tag.find(marker) != std::string::npos) return primary + "t";
    }
  }
  return primary;
}

// The language's own families come first and those of other regions follow, since a regional
// variant of a glyph is better than none. Plain "zh", an empty language and other languages take
// the last branch.
Families hanFamilies(const std::string& variant) {
  Families families;
  auto append = [&](const auto& list) {
    families.insert(families.end(), list.begin(), list.end());
  };
  if (variant == "ja") {
    append(JP);
    append(SC);
    append(KR);
  } else if (variant == "ko") {
    append(KR);
    append(SC);
    append(JP);
  } else if (variant == "zht") {
    append(TC);
    append(SC);
    append(JP);
  } else {
    append(SC);
    append(JP);
    append(KR);
  }
  return families;
}

}  // namespace

// Returns null when no registered face has a glyph for the character. The answer points into a
// registry record.
const FaceInfo* HbFontRegistry::fallbackFor(char32_t codePoint, int weight, FontStyle style,
                                            std::string_view language) const {
  const std::string_view script = scriptOf(codePoint);
  const bool han = script == "Hani";
  // The language affects Han characters only. Leaving it empty elsewhere lets requests in
  // different languages share one cache entry.
  const std::string variant = han ? hanVariant(language) : std::string();
  std::string key = std::to_string(std::uint32_t(codePoint)) + "|" + std::to_string(weight) + "|" +
                    std::string(fontStyleName(style)) + "|" + variant;
  // A stored null is an answer too: it spares another search through every family. Registering a
  // font clears the cache, so a later font can still supply the character.
  if (auto cached = fallbackCache_.find(key); cached != fallbackCache_.end()) {
    return cached->second ? &cached->second->info : nullptr;
  }

  Families candidates;
  if (han) {
    candidates = hanFamilies(variant);
  } else {
    if (hasEmojiPresentation(codePoint)) candidates.push_back("Noto Emoji");
    const auto& preferred = scriptFallbacks(script);
    candidates.insert(candidates.end(), preferred.begin(), preferred.end());
  }
  // Preferred families turn up here a second time, which repeats a lookup but cannot change the
  // result. The views refer to strings owned by the registry.
  for (const auto& family : familyOrder_)
    candidates.push_back(family);

  const FaceRecord* found = nullptr;
  for (std::string_view name : candidates) {
    const FamilyFaces* family = findFamily(name);
    // A preferred family may not be registered, in which case findFamily gives null and the next
    // name is tried.
    if (family && (found = fallbackInFamily(*family, codePoint, weight, style))) break;
  }
  fallbackCache_.emplace(std::move(key), found);
  return found ? &found->info : nullptr;
}

// Tries the face closest in weight and style first, then the rest of the family in order of
// registration, because faces of one family can cover different characters. Glyph 0 is the
// missing-glyph slot, so it means the face lacks the character.
const FaceRecord* HbFontRegistry::fallbackInFamily(const FamilyFaces& family, char32_t codePoint,
                                                   int weight, FontStyle style) const {
  const FaceRecord& matched = matchRecord(family.name, weight, style);
  if (nominalGlyph(matched, codePoint) != 0) return &matched;
  for (const FaceRecord* face : family.faces) {
    if (nominalGlyph(*face, codePoint) != 0) return face;
  }
  return nullptr;
}

}  // namespace brisle::typeset
