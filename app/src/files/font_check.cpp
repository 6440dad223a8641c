// The font check after opening or importing. The platform lists and reads
// installed font files; what to load is decided here, in two rounds,
// because the second round depends on what the first one registered.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "brisle/editor/document_files.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/model/styles.h"
#include "brisle/typeset/fonts/family_equivalents.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/fonts/font_substitutions.h"

namespace brisle::editor {

namespace {

inline constexpr int FONT_NOTICE_MS = 7000;

// Collects family names in order of first appearance. seen_ holds the normalised form used to spot
// duplicates, while families_ keeps the spelling met first.
class FamilyList {
 public:
  void add(std::string_view family) {
    if (family.empty()) return;
    if (seen_.insert(typeset::normaliseFamily(family)).second) families_.emplace_back(family);
  }
  // Moves the list out while seen_ keeps its entries, so call it once, after the last add.
  std::vector<std::string> take() { return std::move(families_); }

 private:
  std::set<std::string> seen_;
  std::vector<std::string> families_;
};

// The installed files of one family that were not loaded before.
std::vector<std::string> installedFiles(const Value& installed, std::string_view family,
                                        const std::set<std::string>& loaded) {
  // Paths keep the order of the installed list. One font file can hold several faces and so be
  // listed more than once, but its path is returned once.
  std::vector<std::string> paths;
  const std::string wanted = typeset::normaliseFamily(family);
  for (const Value& font : installed.elements()) {
    const std::string& path = font["path"].asString();
    if (path.empty() || loaded.count(path)) continue;
    if (typeset::normaliseFamily(font["family"].asStringView()) != wanted) continue;
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  }
  return paths;
}

}  // namespace

// Named styles are scanned along with the text, so a font set in a style counts even when no
// paragraph uses that style.
std::vector<std::string> fontFamiliesInUse(const Value& doc) {
  FamilyList families;
  for (const char* styles : {"paragraphStyles", "characterStyles"})
    for (const auto& style : doc[styles].members())
      families.add(style.value["char"]["fontFamily"].asStringView());
  for (const auto& story : doc["stories"].members()) {
    for (const Value& paragraph : story.value["paragraphs"].elements()) {
      const model::CharProps paragraphChar = model::resolveParagraphCharProps(doc, paragraph);
      // Added apart from the runs, so a paragraph without runs still reports its font.
      families.add(paragraphChar.fontFamily);
      for (const Value& run : paragraph["runs"].elements())
        families.add(model::resolveRunProps(doc, paragraphChar, run).fontFamily);
    }
  }
  return families.take();
}

// The Named round returns files of the requested families themselves; the other round returns
// files of a substitute for each family the registry still lacks. The files of the first round
// must therefore be registered before the second call, or a family that is installed would get a
// substitute loaded as well.
std::vector<std::string> systemFontsToLoad(const Value& doc, const typeset::HbFontRegistry& fonts,
                                           const Value& installed,
                                           const std::vector<std::string>& loaded,
                                           FontCheckRound round) {
  const std::set<std::string> done(loaded.begin(), loaded.end());
  std::vector<std::string> paths;
  const auto take = [&](const std::vector<std::string>& files) {
    for (const std::string& path : files)
      if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  };
  for (const std::string& family : fontFamiliesInUse(doc)) {
    // A family the registry already has needs no file in either round.
    if (fonts.hasFamily(family)) continue;
    if (round == FontCheckRound::Named) {
      take(installedFiles(installed, family, done));
      continue;
    }
    // The first substitute the registry knows ends the walk; else the first
    // one installed is loaded.
    for (const std::string& substitute : typeset::substituteFamilies(family)) {
      // With substitutes A, B and C, where A is neither registered nor installed, B is registered
      // and C is installed, the walk stops at B and loads nothing.
      if (fonts.hasFamily(substitute)) break;
      std::vector<std::string> files = installedFiles(installed, substitute, done);
      if (!files.empty()) {
        take(files);
        break;
      }
    }
  }
  return paths;
}

Value drawnFontSubstitutions(const Value& doc, const typeset::HbFontRegistry& fonts) {
  std::vector<Value> list;
  for (const typeset::FontSubstitution& substitution : typeset::fontSubstitutions(doc, fonts)) {
    // A substitution that draws no characters is left out, so the user isn't warned about a font
    // that makes no visible difference.
    if (substitution.chars <= 0) continue;
    list.push_back(Value::object({{"requested", substitution.requested},
                                  {"family", substitution.family},
                                  {"chars", substitution.chars}}));
  }
  return Value::array(std::move(list));
}

void reportFontSubstitutions(ApplicationState& state, const Value& doc,
                             const Value& substitutions) {
  // Stored even when the list is empty, which clears what an earlier check left behind; docId ties
  // the entries to their document.
  state.set("fontSubstitutions", Value::object({{"docId", doc["id"]}, {"entries", substitutions}}));
  if (substitutions.empty()) return;
  std::string list;
  for (const Value& entry : substitutions.elements()) {
    if (!list.empty()) list += ", ";
    list += entry["requested"].asString() + " → " + entry["family"].asString();
  }
  state.notify(t("toast.fontsSubstituted", {{"list", list}}), NoticeKind::Warning, FONT_NOTICE_MS);
}

}  // namespace brisle::editor
