// Family classification, substitute candidates, table metrics and scripts.

#include <gtest/gtest.h>

#include "brisle/typeset/fonts/family_equivalents.h"
#include "brisle/typeset/fonts/scripts.h"

namespace brisle::typeset {
namespace {

// Names are matched by words, whatever their case and spacing: "Pi Font" is a symbol font but
// "Pinyin" is not, and "Book Antiqua" is serif while "Bookman" is not. More telling words win, so
// "Noto Sans Mono" is monospace and "Noto Sans Symbols 2" symbol despite "Sans", and "Century
// Gothic" is sans although "Century" alone is serif. A name with no known word, such as "Zzyzx",
// counts as sans.
TEST(FamilyEquivalents, ClassifyFamily) {
  using G = GenericFamily;
  const std::vector<std::pair<std::string, GenericFamily>> cases = {
      {"Wingdings", G::Symbol},
      {"Consolas Code", G::Monospace},
      {"Noto Sans Mono", G::Monospace},
      {"Gill Sans", G::SansSerif},
      {"Century Gothic", G::SansSerif},
      {"Century", G::Serif},
      {"Brush Script", G::Cursive},
      {"Minion Pro", G::Serif},
      {"Zzyzx", G::SansSerif},
      {"Pi Font", G::Symbol},
      {"Pinyin", G::SansSerif},
      {"Handwriting Pro", G::Cursive},
      {"Handel Gothic", G::SansSerif},
      {"MS Mincho", G::Serif},
      {"Bookman", G::SansSerif},
      {"Book Antiqua", G::Serif},
      {" Times   NEW  Roman ", G::Serif},
      {"Noto Sans Symbols 2", G::Symbol},
      {"DIN Next", G::SansSerif},
      {"Old Style", G::Serif},
      {"Lucida Console", G::Monospace},
      {"Segoe UI", G::SansSerif},
      {"Apple Chancery", G::Cursive},
      {"Noto Serif", G::Serif},
  };
  for (const auto& [name, generic] : cases) {
    // Comparing the names instead of the enum values makes a failure readable.
    EXPECT_EQ(genericFamilyName(classifyFamily(name)), genericFamilyName(generic)) << name;
  }
}

// The order matters, as earlier entries are preferred. Each list here ends with a Noto family for
// the generic class and leaves out the name asked for. "Fira Code" has nothing closer, so it gets
// only the monospace one.
TEST(FamilyEquivalents, SubstituteFamilies) {
  using List = std::vector<std::string>;
  const std::vector<std::pair<std::string, List>> cases = {
      {"Times New Roman",
       {"Liberation Serif", "Tinos", "Times", "Nimbus Roman", "Nimbus Roman No9 L",
        "TeX Gyre Termes", "Noto Serif"}},
      {"helvetica",
       {"Arial", "Liberation Sans", "Arimo", "Nimbus Sans", "Nimbus Sans L", "TeX Gyre Heros",
        "Noto Sans"}},
      {"Calibri", {"Carlito", "Noto Sans"}},
      {"Brush Script MT", {"Brush Script Std", "Noto Serif"}},
      {"Wingdings", {"Noto Sans"}},
      {"Fira Code", {"Noto Sans Mono"}},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(substituteFamilies(name), expected) << name;
}

TEST(FamilyEquivalents, KnownLineMetricsAndTableShape) {
  EXPECT_EQ(knownLineMetrics("ARIAL"), (LineMetrics{0.9053, 0.2119, 0.0327}));
  EXPECT_EQ(knownLineMetrics("century  schoolbook"), (LineMetrics{0.9858, 0.2158, 0.0005}));
  // "Times" has no metrics of its own, even though it appears among the substitutes for Times New
  // Roman.
  EXPECT_EQ(knownLineMetrics("Times"), std::nullopt);
  EXPECT_EQ(knownLineMetrics("Unheard Of"), std::nullopt);
  EXPECT_EQ(FAMILY_EQUIVALENTS.size(), 51u);
  for (const auto& entry : FAMILY_EQUIVALENTS) {
    // Keys must be stored in normalised form: a capital letter or a double space in one fails
    // here.
    EXPECT_EQ(normaliseFamily(entry.key), entry.key);
  }
  EXPECT_EQ(genericBundledFamily(GenericFamily::Cursive), "Noto Serif");
  EXPECT_EQ(genericBundledFamily(GenericFamily::Monospace), "Noto Sans Mono");
  EXPECT_EQ(scriptFallbacks("Kana"),
            (std::vector<std::string_view>{"Noto Sans JP", "Noto Sans CJK JP"}));
  // Han characters alone get no fallback family, so callers must handle an empty list.
  EXPECT_TRUE(scriptFallbacks("Hani").empty());
  EXPECT_EQ(normaliseFamily("  Noto\t Sans\n JP  "), "noto sans jp");
}

// The codes are ISO 15924 ones, where Zyyy means common and Zinh inherited. Zyyy is also the
// answer where no script is assigned: the Mongolian letter U+1820 and the private-use U+10FFFF
// both give it. Characters next to each other in a block can differ, as U+0627 is Arab but U+0640,
// shared between scripts, is Zyyy.
TEST(Scripts, ScriptOf) {
  const std::vector<std::pair<char32_t, std::string_view>> cases = {
      {U'A', "Latn"},          {U'z', "Latn"},          {U' ', "Zyyy"},
      {U'1', "Zyyy"},          {U'\u00AA', "Latn"},     {U'\u00B7', "Zyyy"},
      {U'\u00D7', "Zyyy"},     {U'\u0301', "Zinh"},     {U'\u03B1', "Grek"},
      {U'\u0416', "Cyrl"},     {U'\u0531', "Armn"},     {U'\u05D0', "Hebr"},
      {U'\u060C', "Zyyy"},     {U'\u0627', "Arab"},     {U'\u0640', "Zyyy"},
      {U'\u0964', "Zyyy"},     {U'\u0915', "Deva"},     {U'\u0E01', "Thai"},
      {U'\u1100', "Hang"},     {U'\u1680', "Zyyy"},     {U'\u1820', "Zyyy"},
      {U'\u200D', "Zinh"},     {U'\u2014', "Zyyy"},     {U'\u20AC', "Zyyy"},
      {U'\u2C80', "Copt"},     {U'\u2D30', "Tfng"},     {U'\u3005', "Hani"},
      {U'\u3042', "Hira"},     {U'\u30A2', "Kana"},     {U'\u3105', "Bopo"},
      {U'\u4E00', "Hani"},     {U'\uA000', "Yiii"},     {U'\uA500', "Vaii"},
      {U'\uAC00', "Hang"},     {U'\uFB01', "Latn"},     {U'\uFE0F', "Zinh"},
      {U'\uFF21', "Latn"},     {U'\U0001D167', "Zinh"}, {U'\U0001E030', "Cyrl"},
      {U'\U0001F600', "Zyyy"}, {U'\U00020000', "Hani"}, {U'\U000E0101', "Zinh"},
      {U'\U000E0001', "Zyyy"}, {U'\U0010FFFF', "Zyyy"},
  };
  for (const auto& [codePoint, script] : cases) {
    EXPECT_EQ(scriptOf(codePoint), script) << std::hex << std::uint32_t(codePoint);
  }
  // Inherited marks count as common too, although scriptOf tells them apart.
  EXPECT_TRUE(isCommonScript("Zinh"));
  EXPECT_FALSE(isCommonScript("Latn"));
  EXPECT_TRUE(hasEmojiPresentation(U'\U0001F600'));
  // U+2764 can be shown as an emoji but defaults to text, so it does not count.
  EXPECT_FALSE(hasEmojiPresentation(U'\u2764'));
}

}  // namespace
}  // namespace brisle::typeset
