/*
 * Checks how interface texts are looked up, filled with values and kept in the catalogue. The
 * chosen language is state that outlasts a call: setInterfaceLanguage changes it, and t,
 * commandLabel and interfaceLanguage answer by it. Tests that switch it therefore use the fixture,
 * while the placeholder test calls t without choosing a language and expects English. The
 * catalogue tests name the language they read, so they walk every translation without switching.
 */
#include "brisle/editor/interface_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace brisle::editor {
namespace {

// Restores English after a test that switched the language.
class InterfaceTexts : public ::testing::Test {
 protected:
  // GoogleTest calls this after each test of the fixture, even one that failed an assertion, so
  // Arabic does not leak into tests that expect English.
  void TearDown() override { setInterfaceLanguage(ENGLISH_LANGUAGE); }
};

TEST_F(InterfaceTexts, LooksUpTheActiveLanguageThenEnglishThenTheKey) {
  struct Case {
    const char* language;
    const char* key;
    const char* expected;
  };
  // Arabic has no text of its own for "menu.openRecent", so the English one appears. A key that is
  // in neither language comes back unchanged, and an unknown or empty language id behaves as
  // English.
  const Case cases[] = {
      {"en", "menu.file", "File"},
      {"ar", "menu.file", "ملف"},
      {"ar", "menu.openRecent", "Open Recent"},
      {"en", "no.such.key", "no.such.key"},
      {"ar", "no.such.key", "no.such.key"},
      {"xx", "menu.file", "File"},
      {"", "ui.ok", "OK"},
  };
  for (const Case& c : cases) {
    setInterfaceLanguage(c.language);
    EXPECT_EQ(t(c.key), c.expected) << c.language << " " << c.key;
  }
}

TEST_F(InterfaceTexts, TheChosenLanguageGivesTheDirection) {
  setInterfaceLanguage("ar");
  EXPECT_EQ(interfaceLanguage().id, "ar");
  EXPECT_EQ(textDirectionName(interfaceLanguage().direction), "rtl");
  EXPECT_EQ(interfaceLanguage().name, "العربية (preview)");
  // An unknown language does not leave the previous choice in place: Arabic was active, yet the
  // result is English with its direction.
  setInterfaceLanguage("de");
  EXPECT_EQ(interfaceLanguage().id, "en");
  EXPECT_EQ(textDirectionName(interfaceLanguage().direction), "ltr");
}

TEST_F(InterfaceTexts, CommandLabelsAreTheirOwnUnlessALanguageOverridesThem) {
  setInterfaceLanguage("ar");
  // The catalogue has no Arabic override for this command, so the label passed in is returned; an
  // empty command id does the same.
  EXPECT_EQ(commandLabel("file.open", "Open…"), "Open…");
  EXPECT_EQ(commandLabel("", "Label"), "Label");
}

TEST(Placeholders, AreFilledWhenGivenAndLeftAsWrittenOtherwise) {
  struct Case {
    std::string_view text;
    TextParameters parameters;
    std::string_view expected;
  };
  // Only a closed pair of braces around a given name is replaced. In "{{n}}" the inner "{n}"
  // becomes 1 and the outer braces stay, giving "{1}", while "{}" and the unclosed "{name" are
  // left as written.
  const Case cases[] = {
      {"Saved “{name}”", {{"name", "a.bdtp"}}, "Saved “a.bdtp”"},
      {"Saved “{name}”", {}, "Saved “{name}”"},
      {"Page {n} of {m}", {{"n", "2"}, {"m", "9"}}, "Page 2 of 9"},
      {"Page {n} of {m}", {{"n", "2"}}, "Page 2 of {m}"},
      {"{n}{n}", {{"n", "x"}}, "xx"},
      {"a {name", {{"name", "x"}}, "a {name"},
      {"{} and {{n}}", {{"n", "1"}}, "{} and {1}"},
      // A value is never filled again, whatever it contains.
      {"{a}", {{"a", "{b}"}, {"b", "no"}}, "{b}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fillPlaceholders(c.text, c.parameters), c.expected) << c.text;
  EXPECT_EQ(t("toast.saved", {{"name", "a.bdtp"}}), "Saved “a.bdtp”");
  EXPECT_EQ(t("toast.saved"), "Saved “{name}”");
}

TEST(Catalogue, KeysAreUniqueDottedAndNonEmpty) {
  for (const InterfaceLanguage& language : interfaceLanguages()) {
    // A fresh set for each language: a key may recur across languages but not within one, where
    // insert reports the repeat through second.
    std::set<std::string_view> seen;
    for (const InterfaceText& entry : language.texts) {
      EXPECT_TRUE(seen.insert(entry.key).second) << language.id << " repeats " << entry.key;
      EXPECT_NE(entry.key.find('.'), std::string_view::npos) << entry.key;
      EXPECT_FALSE(entry.text.empty()) << entry.key;
    }
  }
}

TEST(Catalogue, EveryTranslationHasAnEnglishKeyWithTheSamePlaceholders) {
  for (const InterfaceLanguage& language : interfaceLanguages()) {
    for (const InterfaceText& entry : language.texts) {
      // Stops here for a key unknown to English, since there would be no English text to compare
      // placeholders with.
      ASSERT_TRUE(hasInterfaceText(entry.key)) << language.id << " " << entry.key;
      std::vector<std::string> own = placeholderNames(entry.text);
      std::vector<std::string> english =
          placeholderNames(lookupText(findInterfaceLanguage(ENGLISH_LANGUAGE), entry.key));
      // Sorted because a translation may change the word order: {m} before {n} matches an English
      // text with {n} before {m}.
      std::sort(own.begin(), own.end());
      std::sort(english.begin(), english.end());
      EXPECT_EQ(own, english) << language.id << " " << entry.key;
    }
  }
}

TEST(Catalogue, ArabicCoversThePreviewSubset) {
  // A key counts as covered when its text differs from the English one, so a word that is spelt
  // the same in both cannot be listed here.
  const InterfaceLanguage& arabic = findInterfaceLanguage("ar");
  for (const char* key :
       {"app.loading", "app.ready", "menu.help", "tab.home", "panel.swatches", "panel.noSelection",
        "status.page", "ui.ok", "ui.cancel", "dlg.prefs.title", "dlg.prefs.language",
        "prop.altText", "dlg.importReport.copy", "busy.importing", "busy.layout", "busy.cancel",
        "toast.importCancelled"})
    EXPECT_NE(lookupText(arabic, key), lookupText(findInterfaceLanguage("en"), key)) << key;
}

}  // namespace
}  // namespace brisle::editor
