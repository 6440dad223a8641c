// Registration, ids, matching, substitution and line metrics.

#include <gtest/gtest.h>

#include "brisle/model/json.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/fonts/font_substitutions.h"
#include "registered_fonts.h"

namespace brisle::typeset {
namespace {

using testing::builtInFont;
using testing::builtInRegistry;
using testing::registryWith;
using testing::SyntheticFace;
using testing::syntheticFont;

// Builds a face with just a family name (name id 1), a PostScript name (name id 6), a weight and
// selection flags; everything else keeps the SyntheticFace defaults. Callers that register several
// faces of one family pass different PostScript names so that the files differ.
SyntheticFace faceOf(std::string family, std::string postscriptName, int weight,
                     std::uint16_t fsSelection = 0) {
  SyntheticFace face;
  face.names = {{1, family}, {6, postscriptName}};
  face.weightClass = std::uint16_t(weight);
  face.fsSelection = fsSelection;
  return face;
}

// The version counts registrations, not faces: two calls give version 2 with a single face.
// Anything keyed on the version is therefore renewed even by a repeated file.
TEST(FontRegistry, RegisteringTheSameFileTwiceAddsNothingButBumpsTheVersion) {
  HbFontRegistry registry;
  EXPECT_EQ(registry.version(), 0);
  auto first = registry.registerFont(builtInFont("NotoSans-Regular.ttf"), FaceSource::Bundled);
  auto again = registry.registerFont(builtInFont("NotoSans-Regular.ttf"), FaceSource::System);
  EXPECT_EQ(first, again);  // the existing face's info, source "bundled" included
  EXPECT_EQ(registry.faces().size(), 1u);
  EXPECT_EQ(registry.version(), 2);
  EXPECT_EQ(first[0].id, "Noto Sans|400|normal");
  EXPECT_EQ(faceSourceName(first[0].source), "bundled");
}

// An id is family, weight and style joined by bars. When that key is taken, the next faces get
// "#2" and "#3" in order of registration, while the first id stays as it was and the family is
// listed once.
TEST(FontRegistry, FacesWithTheSameKeyGetNumberedIds) {
  HbFontRegistry registry;
  const std::vector<std::string> postscriptNames = {"Family-A", "Family-B", "Family-C"};
  std::vector<std::string> ids;
  for (const auto& name : postscriptNames) {
    ids.push_back(registry.registerFont(syntheticFont(faceOf("Family", name, 400)))[0].id);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"Family|400|normal", "Family|400|normal#2",
                                           "Family|400|normal#3"}));
  EXPECT_EQ(registry.families(), std::vector<std::string>{"Family"});
}

// Family lookup ignores case, so "BETA SANS" joins "Beta Sans" and the list keeps the first
// spelling. The id of the later face still carries the spelling from its own file.
TEST(FontRegistry, FamiliesKeepFirstRegistrationOrderAndCapitalisation) {
  HbFontRegistry registry;
  registry.registerFont(syntheticFont(faceOf("Beta Sans", "Beta-Regular", 400)));
  registry.registerFont(syntheticFont(faceOf("Alpha", "Alpha-Regular", 400)));
  registry.registerFont(syntheticFont(faceOf("BETA SANS", "Beta-Bold", 700)));
  EXPECT_EQ(registry.families(), (std::vector<std::string>{"Beta Sans", "Alpha"}));
  EXPECT_TRUE(registry.hasFamily("beta sans"));
  EXPECT_FALSE(registry.hasFamily("Gamma"));
  EXPECT_EQ(registry.match("beta sans", 700, FontStyle::Normal).id, "BETA SANS|700|normal");
}

TEST(FontRegistry, UnknownIdsAndAnEmptyRegistryAreRefused) {
  HbFontRegistry empty;
  // The inner catch checks the message and rethrows, which lets EXPECT_THROW check the type as
  // well. A call that returns normally fails in EXPECT_THROW.
  EXPECT_THROW(
      {
        try {
          empty.match("Noto Sans", 400, FontStyle::Normal);
        } catch (const FontError& error) {
          EXPECT_STREQ(error.what(), "FontRegistry has no fonts registered");
          throw;
        }
      },
      FontError);
  const auto& registry = builtInRegistry();
  // Each lambda reaches a different accessor with the same unknown id, and all three must give the
  // same message. A call that returns falls through to ADD_FAILURE, and an exception of another
  // type escapes the catch and fails the test.
  for (auto call : std::vector<std::function<void()>>{
           [&] { registry.record("Nope|400|normal"); },
           [&] { registry.getBytes("Nope|400|normal"); },
           [&] { registry.glyphPath("Nope|400|normal", 1); },
       }) {
    try {
      call();
      ADD_FAILURE() << "accepted an unknown id";
    } catch (const FontError& error) {
      EXPECT_STREQ(error.what(), "Unknown font id Nope|400|normal");
    }
  }
}

TEST(FontRegistry, WeightDistanceFollowsCssMatching) {
  struct Case {
    int desired;
    std::vector<int> available;
    int picked;
  };
  const std::vector<Case> cases = {
      {400, {300, 500, 700}, 500}, {700, {400, 900}, 900}, {300, {400, 200}, 200},
      {500, {400, 600}, 400},      {450, {500, 400}, 500}, {600, {500, 400}, 500},
      {100, {300, 200}, 200},      {900, {100, 800}, 800}, {400, {400, 400}, 400},
  };
  // A fresh registry for each row keeps the weights of earlier rows out of the match.
  for (const auto& c : cases) {
    HbFontRegistry registry;
    for (int weight : c.available) {
      // The face count is appended to keep PostScript names distinct when a weight repeats: for
      // {400, 400} they are "Weights-4000" and "Weights-4001".
      registry.registerFont(syntheticFont(faceOf(
          "Weights", "Weights-" + std::to_string(weight) + std::to_string(registry.faces().size()),
          weight)));
    }
    EXPECT_EQ(registry.match("Weights", c.desired, FontStyle::Normal).weight, c.picked)
        << "desired " << c.desired;
  }
  // Lower is better, and a weight on the less favoured side pays 1000 or 2000 on top of the plain
  // difference. From 400, 450 costs 50, 300 costs 1000 + 100 and 600 costs 2000 + 200, so a
  // lighter face beats one above 500. Below 400 the lighter side is favoured, and from 700 the
  // heavier side. This is why 500 with {400, 600} picks 400.
  EXPECT_EQ(weightDistance(400, 400), 0);
  EXPECT_EQ(weightDistance(400, 450), 50);
  EXPECT_EQ(weightDistance(400, 300), 1100);
  EXPECT_EQ(weightDistance(400, 600), 2200);
  EXPECT_EQ(weightDistance(300, 200), 100);
  EXPECT_EQ(weightDistance(300, 350), 1050);
  EXPECT_EQ(weightDistance(700, 800), 100);
  EXPECT_EQ(weightDistance(700, 600), 1100);
}

TEST(FontRegistry, MatchingAndResolvingTheBuiltInFonts) {
  const auto& registry = builtInRegistry();
  struct Case {
    std::string family;
    int weight;
    FontStyle style;
    std::string faceId;
    LineMetrics line;
    bool syntheticBold, syntheticItalic;
  };
  // Metrics are fractions of the em. This face has 2048 units per em, so 1854 units give about
  // 0.9053.
  const LineMetrics libSansBoldItalic{1854 / 2048.0, 434 / 2048.0, 67 / 2048.0};
  const LineMetrics notoSans{1.069, 0.293, 0};
  // The rows go from known office fonts through families with no table metrics to unknown names,
  // then to synthesised styles. Lookup ignores case and surplus spaces, as the Times row shows. A
  // style is synthesised only where the chosen face lacks it: Noto Sans Mono has a real 700 face,
  // so only the slant is added, while Noto Emoji has to be emboldened from 400.
  const std::vector<Case> cases = {
      // Substituted office fonts keep their own Windows line spacing.
      {"Arial",
       700,
       FontStyle::Italic,
       "Liberation Sans|700|italic",
       {0.9053, 0.2119, 0.0327},
       false,
       false},
      {"Garamond",
       400,
       FontStyle::Normal,
       "Noto Serif|400|normal",
       {0.8618, 0.2632, 0},
       false,
       false},
      {"Calibri", 400, FontStyle::Normal, "Carlito|400|normal", {0.9521, 0.2686, 0}, false, false},
      {"Georgia", 700, FontStyle::Normal, "Gelasio|700|normal", {0.917, 0.2192, 0}, false, false},
      {"Cambria", 400, FontStyle::Italic, "Caladea|400|italic", {0.9502, 0.2222, 0}, false, false},
      {"Palatino Linotype",
       400,
       FontStyle::Normal,
       "TeX Gyre Pagella|400|normal",
       {1.0498, 0.2993, 0},
       false,
       false},
      {"  times   NEW roman ",
       400,
       FontStyle::Normal,
       "Liberation Serif|400|normal",
       {0.8911, 0.2163, 0.0425},
       false,
       false},
      // Without table metrics the face's own apply.
      {"Helvetica",
       400,
       FontStyle::Normal,
       "Liberation Sans|400|normal",
       {1854 / 2048.0, 434 / 2048.0, 67 / 2048.0},
       false,
       false},
      {"Liberation Sans", 700, FontStyle::Italic, "Liberation Sans|700|italic", libSansBoldItalic,
       false, false},
      {"Wingdings", 400, FontStyle::Normal, "Noto Sans|400|normal", notoSans, false, false},
      // A family the table does not know, drawn by a generic substitute:
      // neutral metrics, not the substitute's own taller ones.
      {"Consolas Code",
       400,
       FontStyle::Normal,
       "Noto Sans Mono|400|normal",
       {0.95, 0.25, 0},
       false,
       false},
      {"No Such Family",
       400,
       FontStyle::Normal,
       "Noto Sans|400|normal",
       {0.95, 0.25, 0},
       false,
       false},
      // Synthesised styles.
      {"Noto Sans Mono", 700, FontStyle::Italic, "Noto Sans Mono|700|normal", notoSans, false,
       true},
      {"Noto Emoji", 700, FontStyle::Normal, "Noto Emoji|400|normal", {}, true, false},
      {"Noto Sans Symbols", 600, FontStyle::Italic, "Noto Sans Symbols|400|normal", {}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    const ResolvedFace resolved = resolveFace(registry, c.family, c.weight, c.style);
    EXPECT_EQ(resolved.face.id, c.faceId);
    // Rows with empty metrics are about synthesis alone and skip the comparison.
    if (c.line != LineMetrics{}) {
      // The tight tolerance tells table metrics from the face's own: for Arial the table says
      // 0.9053, while 1854 / 2048 is 0.9052734, a gap of about 0.00003 that a looser bound could
      // hide.
      EXPECT_NEAR(resolved.line.ascent, c.line.ascent, 1e-9);
      EXPECT_NEAR(resolved.line.descent, c.line.descent, 1e-9);
      EXPECT_NEAR(resolved.line.lineGap, c.line.lineGap, 1e-9);
    }
    EXPECT_EQ(resolved.syntheticBold, c.syntheticBold);
    EXPECT_EQ(resolved.syntheticItalic, c.syntheticItalic);
  }
}

TEST(FontRegistry, AnOnlyBoldFamilyIsNotEmboldenedAndUprightFacesAreSlanted) {
  HbFontRegistry registry;
  registry.registerFont(syntheticFont(faceOf("Heavy", "Heavy-Bold", 700)));
  // The only face is 700, so it answers a request for 400 as well. Bold is not added because the
  // request is not for bold and the face is heavier than asked already.
  ResolvedFace asked400 = resolveFace(registry, "Heavy", 400, FontStyle::Normal);
  EXPECT_EQ(asked400.face.weight, 700);
  EXPECT_FALSE(asked400.syntheticBold);
  EXPECT_TRUE(resolveFace(registry, "Heavy", 400, FontStyle::Italic).syntheticItalic);
}

TEST(FontRegistry, WinMetricsApplyOnlyToTheRequestedFamilyItself) {
  // A face that calls itself Arial uses its own OS/2 Windows metrics.
  HbFontRegistry registry;
  SyntheticFace arial = faceOf("Arial", "ArialMT", 400);
  // The expected 0.905 and 0.212 are these values divided by an em of 1000 units. The typographic
  // fields are left at their defaults, which differ, so the two sources can be told apart.
  arial.winAscent = 905;
  arial.winDescent = 212;
  registry.registerFont(syntheticFont(arial));
  // The family is passed in lower case to show that the comparison with the face's own name
  // ignores case.
  const LineMetrics line = registry.lineMetrics("arial", "Arial|400|normal");
  EXPECT_NEAR(line.ascent, 0.905, 1e-9);
  EXPECT_NEAR(line.descent, 0.212, 1e-9);
  EXPECT_NEAR(line.lineGap, 0, 1e-9);
  // Asked for under another name, the face's own typographic metrics apply.
  const LineMetrics other = registry.lineMetrics("Something", "Arial|400|normal");
  EXPECT_NEAR(other.ascent, 0.8, 1e-9);
  EXPECT_NEAR(other.descent, 0.2, 1e-9);
  EXPECT_NEAR(other.lineGap, 0.09, 1e-9);
}

TEST(FontRegistry, SubstitutionReasons) {
  // Noto Sans is left out on purpose for the end of the test, and the serif file comes first
  // because the first registered family is the last resort when matching.
  auto registry = registryWith({"NotoSerif-Regular.ttf", "LiberationSans-Regular.ttf"});
  struct Case {
    std::string requested;
    std::optional<FontSubstitution> expected;
  };
  // The final 0 is the character count: the registry knows only names, and counts are filled in
  // from text usage elsewhere.
  auto sub = [](std::string requested, std::string family, SubstitutionReason reason,
                GenericFamily generic, bool originalMetrics) {
    return FontSubstitution{requested, family, reason, generic, originalMetrics, 0};
  };
  using R = SubstitutionReason;
  using G = GenericFamily;
  // A registered family gives no substitution. Otherwise the reason records how far the search
  // went: a metric-compatible family, then a face for the generic kind, then the default. Courier
  // New is monospace, but no monospace face is registered, so it reports Default. That result
  // names Noto Sans even though it is not registered yet.
  const std::vector<Case> cases = {
      {"Noto Serif", std::nullopt},
      {"liberation sans", std::nullopt},
      {"Arial", sub("Arial", "Liberation Sans", R::Equivalent, G::SansSerif, true)},
      {"HELVETICA", sub("HELVETICA", "Liberation Sans", R::Equivalent, G::SansSerif, false)},
      {"Garamond", sub("Garamond", "Noto Serif", R::Generic, G::Serif, true)},
      {"Courier New", sub("Courier New", "Noto Sans", R::Default, G::Monospace, true)},
      {"Fancy Script", sub("Fancy Script", "Noto Serif", R::Generic, G::Cursive, false)},
      {"Mystery", sub("Mystery", "Noto Sans", R::Default, G::SansSerif, false)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(registry->substitution(c.requested), c.expected) << c.requested;
  }
  // Asked again with other capitals, the memo still reports what was asked.
  EXPECT_EQ(registry->substitution("arial")->requested, "arial");
  // The default family of the substitution is not registered: the first family serves.
  EXPECT_EQ(registry->match("Courier New", 400, FontStyle::Normal).id, "Noto Serif|400|normal");
  // Adding the default family must undo the earlier choice: the same match that gave Noto Serif
  // now gives Noto Sans.
  registry->registerFont(builtInFont("NotoSans-Regular.ttf"));
  EXPECT_EQ(registry->match("Courier New", 400, FontStyle::Normal).id, "Noto Sans|400|normal");
}

TEST(FontSubstitutions, CountedFamiliesByCharactersThenName) {
  auto registry = registryWith({"NotoSans-Regular.ttf", "LiberationSans-Regular.ttf"});
  // Counts add up per family, so Garamond reaches 4 + 6 = 10 and its empty entry changes nothing.
  // Calibri is used only by empty text and stays listed with 0. Noto Sans is registered, so its 50
  // characters produce no entry, and neither does the empty family name.
  FamilyUsageCounter counter;
  counter.add("Garamond", 4);
  counter.add("Arial", 10);
  counter.add("Noto Sans", 50);
  counter.addEmpty("Calibri");
  counter.add("Zapf Dingbats", 10);
  counter.add("", 7);
  counter.add("Garamond", 6);
  counter.addEmpty("Garamond");
  const auto substitutions = fontSubstitutions(counter.usage(), *registry);
  std::vector<std::pair<std::string, int>> got;
  for (const auto& s : substitutions)
    got.emplace_back(s.requested + " → " + s.family, s.chars);
  // Three families tie at 10 and are ordered by name; Calibri with 0 comes last.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"Arial → Liberation Sans", 10},
                                                           {"Garamond → Noto Sans", 10},
                                                           {"Zapf Dingbats → Noto Sans", 10},
                                                           {"Calibri → Noto Sans", 0}}));
  // A collation decides among equal counts.
  const auto reversed = fontSubstitutions(
      counter.usage(), *registry, [](std::string_view a, std::string_view b) { return a > b; });
  // With the comparison turned round, the greatest name among the three at 10 comes first.
  EXPECT_EQ(reversed[0].requested, "Zapf Dingbats");
}

TEST(FontSubstitutions, CountTheTextOfAWholePublication) {
  // Noto Serif is not registered here, so Garamond falls to Noto Sans instead of a serif face.
  auto registry = registryWith({"NotoSans-Regular.ttf", "LiberationSans-Regular.ttf"});
  // Paragraph style "ps_body" asks for Arial; one run overrides with Garamond;
  // an empty paragraph counts its base family with no characters.
  model::Value doc = model::parseJson(R"({
    "meta": {"lang": "en"}, "defaultParagraphStyleId": "ps_body",
    "paragraphStyles": {"ps_body": {"id": "ps_body", "basedOn": null, "para": {},
                                    "char": {"fontFamily": "Arial"}}},
    "characterStyles": {},
    "stories": {"s": {"id": "s", "frameIds": [], "paragraphs": [
      {"styleId": null, "props": {}, "runs": [
        {"text": "Hello ", "styleId": null, "props": {}},
        {"text": "w\u00f6rld\ud83d\ude00", "styleId": null, "props": {"fontFamily": "Garamond"}}]},
      {"styleId": null, "props": {}, "runs": [
        {"text": "", "styleId": null, "props": {"fontFamily": "Calibri"}}]}]}}})");
  std::vector<std::pair<std::string, int>> got;
  for (const auto& s : fontSubstitutions(doc, *registry))
    got.emplace_back(s.requested + " → " + s.family, s.chars);
  // Counts are UTF-16 code units. The Garamond run has five letters and an emoji stored as a
  // surrogate pair, 5 + 2 = 7, which puts it ahead of the six units of "Hello " in Arial. The raw
  // string leaves the escapes for the JSON parser to decode.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"Garamond → Noto Sans", 7},
                                                           {"Arial → Liberation Sans", 6},
                                                           {"Calibri → Noto Sans", 0}}));
}

}  // namespace
}  // namespace brisle::typeset
