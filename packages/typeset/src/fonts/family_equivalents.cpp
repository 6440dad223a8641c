/*
 * Knows which font families can stand in for others, by name alone and without looking at what is
 * registered. Lookups first bring a name to a normal form, then search a table of known families
 * for substitutes, a generic class and line spacing. Names the table lacks are classed by
 * patterns, and the class leads to a bundled family. A second table lists preferred families per
 * script for characters a face cannot display.
 */
#include "brisle/typeset/fonts/family_equivalents.h"

#include <algorithm>
#include <regex>

namespace brisle::typeset {
namespace {

using G = GenericFamily;
using List = std::vector<std::string_view>;

// The substitute lists shared by several entries.
const List PALATINO = {"Palatino Linotype", "Book Antiqua", "Palatino",
                       "TeX Gyre Pagella",  "P052",         "URW Palladio L"};
// These lists must stay above FAMILY_EQUIVALENTS: the table copies them while it is being
// initialised, and objects in one source file are initialised in the order they are defined.
const List SERIF = {
    "Liberation Serif",   "Tinos",          "Times New Roman", "Times", "Nimbus Roman",
    "Nimbus Roman No9 L", "TeX Gyre Termes"};
const List SANS = {"Liberation Sans", "Arimo",         "Arial",         "Helvetica",
                   "Nimbus Sans",     "Nimbus Sans L", "TeX Gyre Heros"};
const List MONO = {"Liberation Mono", "Cousine",        "Courier New",
                   "Courier",         "Nimbus Mono PS", "Nimbus Mono L"};

// Repeats are kept: prefixed("Times New Roman", SERIF) names that family twice. A search that
// stops at the first registered family is not affected, and substituteFamilies drops the second
// mention.
List prefixed(std::string_view first, const List& rest) {
  List list = {first};
  list.insert(list.end(), rest.begin(), rest.end());
  return list;
}

// The values are fractions of the em, the same unit the registry gets by dividing a face's metrics
// by its units per em. Entries with {} in this place have no recorded spacing.
LineMetrics m(double ascent, double descent, double lineGap) {
  return {ascent, descent, lineGap};
}

// Covers ASCII blanks only and does not depend on the locale. The bytes of a UTF-8 no-break space
// are therefore ordinary characters.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

// Keys must be written as normaliseFamily returns them, lower-case with single blanks, because
// familyEquivalent compares them directly; a key with a capital would not be found. Substitutes
// are in order of preference. An empty list means the family goes straight to its generic class,
// while its recorded spacing, if there is one, still applies.
const std::vector<FamilyEquivalent> FAMILY_EQUIVALENTS = {
    {"times new roman", G::Serif, SERIF, m(0.8911, 0.2163, 0.0425)},
    {"times", G::Serif, prefixed("Times New Roman", SERIF), {}},
    {"book antiqua", G::Serif, PALATINO, m(0.9604, 0.2822, 0)},
    {"palatino linotype", G::Serif, PALATINO, m(1.0498, 0.2993, 0)},
    {"palatino", G::Serif, PALATINO, {}},
    {"cambria", G::Serif, {"Caladea"}, m(0.9502, 0.2222, 0)},
    {"georgia", G::Serif, {"Gelasio"}, m(0.917, 0.2192, 0)},
    {"garamond",
     G::Serif,
     {"EB Garamond", "Adobe Garamond Pro", "Garamond Premier Pro"},
     m(0.8618, 0.2632, 0)},
    {"century schoolbook",
     G::Serif,
     {"C059", "TeX Gyre Schola", "Century Schoolbook L", "New Century Schoolbook"},
     m(0.9858, 0.2158, 0.0005)},
    {"century",
     G::Serif,
     {"Century Schoolbook", "C059", "TeX Gyre Schola", "Century Schoolbook L"},
     m(0.9858, 0.2158, 0.0005)},
    {"bookman old style",
     G::Serif,
     {"URW Bookman", "TeX Gyre Bonum", "Bookman", "URW Bookman L"},
     m(0.894, 0.231, 0.0488)},
    {"constantia", G::Serif, {}, m(0.9521, 0.2686, 0)},
    {"goudy old style", G::Serif, {"Sorts Mill Goudy"}, m(0.875, 0.2373, 0.0879)},
    {"perpetua", G::Serif, {}, m(0.8198, 0.3262, 0)},
    {"rockwell", G::Serif, {}, m(0.9458, 0.2285, 0)},
    {"baskerville old face", G::Serif, {"Baskerville", "Libre Baskerville"}, m(0.8813, 0.2593, 0)},
    {"calisto mt", G::Serif, {}, m(0.9248, 0.2295, 0)},
    {"ms serif", G::Serif, prefixed("Times New Roman", SERIF), {}},
    {"arial", G::SansSerif, SANS, m(0.9053, 0.2119, 0.0327)},
    {"helvetica", G::SansSerif, prefixed("Arial", SANS), {}},
    {"helvetica neue", G::SansSerif, prefixed("Helvetica", SANS), {}},
    {"arial narrow",
     G::SansSerif,
     {"Liberation Sans Narrow", "Nimbus Sans Narrow"},
     m(0.9219, 0.2104, 0.0151)},
    {"calibri", G::SansSerif, {"Carlito"}, m(0.9521, 0.2686, 0)},
    {"candara", G::SansSerif, {}, m(0.9521, 0.2686, 0)},
    {"corbel", G::SansSerif, {}, m(0.9521, 0.2686, 0)},
    {"century gothic",
     G::SansSerif,
     {"URW Gothic", "TeX Gyre Adventor", "URW Gothic L"},
     m(0.9712, 0.2202, 0.0347)},
    {"verdana", G::SansSerif, {"DejaVu Sans", "Bitstream Vera Sans"}, m(1.0054, 0.21, 0)},
    {"tahoma", G::SansSerif, {"Verdana", "DejaVu Sans"}, m(1.0005, 0.2065, 0)},
    {"trebuchet ms", G::SansSerif, {}, m(0.939, 0.2222, 0)},
    {"franklin gothic book", G::SansSerif, {"Libre Franklin"}, m(0.9165, 0.2173, 0)},
    {"gill sans mt", G::SansSerif, {"Gill Sans"}, m(0.9292, 0.2305, 0)},
    {"lucida sans unicode", G::SansSerif, {"Lucida Grande", "Lucida Sans"}, m(1.0967, 0.4399, 0)},
    {"comic sans ms", G::SansSerif, {"Comic Neue", "Chalkboard SE"}, m(1.1021, 0.2915, 0)},
    {"impact", G::SansSerif, {}, m(1.0088, 0.2109, 0)},
    {"segoe ui", G::SansSerif, {"Selawik", "Open Sans"}, {}},
    {"ms sans serif", G::SansSerif, prefixed("Microsoft Sans Serif", SANS), {}},
    {"microsoft sans serif", G::SansSerif, SANS, {}},
    {"leelawadee ui", G::SansSerif, {"Leelawadee", "Thonburi", "Tahoma"}, m(1.0791, 0.251, 0)},
    {"leelawadee", G::SansSerif, {"Leelawadee UI", "Thonburi", "Tahoma"}, {}},
    {"courier new", G::Monospace, MONO, m(0.8325, 0.3003, 0)},
    {"courier", G::Monospace, prefixed("Courier New", MONO), {}},
    {"consolas", G::Monospace, {"Inconsolata", "Menlo", "DejaVu Sans Mono"}, m(0.9199, 0.251, 0)},
    {"lucida console", G::Monospace, {"Menlo", "DejaVu Sans Mono"}, m(0.7891, 0.2109, 0)},
    {"monotype corsiva",
     G::Cursive,
     {"Apple Chancery", "URW Chancery L", "Z003"},
     m(0.79, 0.3027, 0.0293)},
    {"brush script mt", G::Cursive, {"Brush Script MT", "Brush Script Std"}, {}},
    {"symbol", G::Symbol, {}, {}},
    {"wingdings", G::Symbol, {}, {}},
    {"wingdings 2", G::Symbol, {}, {}},
    {"wingdings 3", G::Symbol, {}, {}},
    {"webdings", G::Symbol, {}, {}},
    {"zapf dingbats", G::Symbol, {}, {}},
};

// Keyed by four-letter script code, with families in order of preference. Han has no row, because
// its order depends on the language and is built by hanFamilies. "Zyyy" is the code for characters
// common to several scripts, hence its symbol and maths families.
const std::vector<ScriptFallback> SCRIPT_FALLBACKS = {
    {"Arab", {"Noto Sans Arabic", "Noto Naskh Arabic"}},
    {"Hebr", {"Noto Sans Hebrew", "Noto Serif Hebrew"}},
    {"Deva", {"Noto Sans Devanagari", "Noto Serif Devanagari"}},
    {"Thai", {"Noto Sans Thai", "Noto Serif Thai"}},
    {"Hang", {"Noto Sans KR", "Noto Sans CJK KR"}},
    {"Hira", {"Noto Sans JP", "Noto Sans CJK JP"}},
    {"Kana", {"Noto Sans JP", "Noto Sans CJK JP"}},
    {"Bopo", {"Noto Sans TC", "Noto Sans SC"}},
    {"Latn", {"Noto Sans"}},
    {"Grek", {"Noto Sans"}},
    {"Cyrl", {"Noto Sans"}},
    // The built-in Symbols 2 face names its family "Noto Sans Symbols2";
    // both spellings are listed so the fallback order holds for either.
    {"Zyyy",
     {"Noto Sans", "Noto Sans Symbols", "Noto Sans Symbols 2", "Noto Sans Symbols2",
      "Noto Sans Math"}},
};

std::string_view genericFamilyName(GenericFamily generic) {
  switch (generic) {
    case G::Serif:
      return "serif";
    case G::SansSerif:
      return "sans-serif";
    case G::Monospace:
      return "monospace";
    case G::Cursive:
      return "cursive";
    case G::Symbol:
      return "symbol";
  }
  // Reached when the value is none of the enumerators; sans-serif is also what classifyFamily
  // falls back to.
  return "sans-serif";
}

// The first entry for the class wins, and a class without an entry gets "Noto Sans".
std::string_view genericBundledFamily(GenericFamily generic) {
  for (const auto& entry : GENERIC_BUNDLED) {
    if (entry.generic == generic) return entry.family;
  }
  return "Noto Sans";
}

const std::vector<std::string_view>& scriptFallbacks(std::string_view script) {
  // The function returns a reference, so the empty answer has to be an object that outlives the
  // call.
  static const std::vector<std::string_view> none;
  for (const auto& entry : SCRIPT_FALLBACKS) {
    if (entry.script == script) return entry.families;
  }
  return none;
}

// Changes A to Z and leaves other bytes alone, so UTF-8 names stay intact but accented capitals
// are not folded. Blanks are kept as they are, unlike in normaliseFamily. The registry keys its
// families by this form.
std::string lowerCaseFamily(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lower;
}

// Trims the name, reduces each run of blanks to one space and lower-cases the result: "  Times \t
// New Roman " becomes "times new roman".
std::string normaliseFamily(std::string_view name) {
  std::string out;
  bool pendingBlank = false;
  for (char c : name) {
    if (isBlank(c)) {
      // A blank is written only once a further character follows, which drops trailing blanks. At
      // the start `out` is still empty, which drops leading ones.
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank) out += ' ';
    pendingBlank = false;
    out += c;
  }
  return lowerCaseFamily(out);
}

// The pointer leads into the constant table, so callers may keep it and must not free it. Null
// means the table has no such family.
const FamilyEquivalent* familyEquivalent(std::string_view name) {
  const std::string key = normaliseFamily(name);
  for (const auto& entry : FAMILY_EQUIVALENTS) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// The table overrules the patterns, and a name that matches neither counts as sans-serif, as an
// empty one does.
GenericFamily classifyFamily(std::string_view name) {
  if (const auto* entry = familyEquivalent(name)) return entry->generic;
  // Tested in this order: "Noto Sans Mono" is monospace, "Gill Sans" sans-serif.
  static const std::vector<std::pair<GenericFamily, std::regex>> tests = {
      {G::Symbol,
       std::regex(R"(dingbat|wingding|webding|\bsymbols?\b|ornament|\bsorts\b|marlett|\bpi\b)")},
      {G::Monospace, std::regex(R"(mono|courier|consol|\bcode\b|typewriter|fixed|terminal)")},
      {G::Cursive,
       std::regex(R"(script|hand(writing)?\b|brush|calligraph|chancery|cursive|corsiva|zapfino|)"
                  R"(kunstler|vivaldi|signature|mistral)")},
      {G::SansSerif,
       std::regex(R"(\bsans\b|gothic|grotesk|grotesque|helvetica|arial|verdana|tahoma|segoe|)"
                  R"(futura|frutiger|univers|myriad|gill|franklin|avenir|optima|\bdin\b|gotham|)"
                  R"(\bui\b)")},
      {G::Serif,
       std::regex(R"(serif|roman|times|garamond|antiqua|\bbook\b|georgia|minion|caslon|)"
                  R"(baskerville|bodoni|palatino|century|cambria|old ?style|didot|goudy|)"
                  R"(perpetua|bembo|sabon|jenson|cochin|charter|clarendon|slab|mincho|\bming|)"
                  R"(\bsong\b|batang|myungjo)")},
  };
  // The patterns are written in lower case and expect single blanks, as in `old ?style`, so they
  // are run on the normalised name.
  const std::string key = normaliseFamily(name);
  for (const auto& [generic, pattern] : tests) {
    if (std::regex_search(key, pattern)) return generic;
  }
  return G::SansSerif;
}

// Lists the table's substitutes, then the bundled family of the name's class, without repeats. For
// "Times" this gives Times New Roman, Liberation Serif, Tinos, Nimbus Roman, Nimbus Roman No9 L
// and TeX Gyre Termes ahead of the bundled family: the second Times New Roman is a repeat and
// "Times" is the name itself.
std::vector<std::string> substituteFamilies(std::string_view name) {
  std::vector<std::string> families;
  auto add = [&](std::string_view family) {
    const std::string key = normaliseFamily(family);
    // Names are compared in normal form but stored as the table spells them.
    for (const auto& present : families) {
      if (normaliseFamily(present) == key) return;
    }
    families.emplace_back(family);
  };
  const std::string self = normaliseFamily(name);
  if (const auto* entry = familyEquivalent(name)) {
    for (auto family : entry->substitutes) {
      if (normaliseFamily(family) != self) add(family);
    }
  }
  // Not compared with the requested name, so the list has at least one entry and can contain that
  // name itself.
  add(genericBundledFamily(classifyFamily(name)));
  return families;
}

// Adds up to a line of 1.2 em. The registry uses it when a substitute draws a family that the
// table does not contain.
LineMetrics unknownFamilyLineMetrics() {
  return {0.95, 0.25, 0};
}

// Empty both for an unknown family and for a known one without recorded spacing. A caller that
// must tell them apart also asks familyEquivalent, as lineMetrics does.
std::optional<LineMetrics> knownLineMetrics(std::string_view name) {
  if (const auto* entry = familyEquivalent(name)) return entry->metrics;
  return std::nullopt;
}

}  // namespace brisle::typeset
