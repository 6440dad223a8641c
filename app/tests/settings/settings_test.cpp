/*
 * Checks how settings are read from stored text, changed and written back. Loading starts from
 * text that may be absent or damaged and yields a full record, merging applies a set of changes to
 * such a record, and the text form of the result can be loaded again. Two further functions turn
 * automatic choices into a concrete theme or unit. Each test works on values alone, with no store
 * involved.
 */
#include "brisle/editor/settings.h"

#include <gtest/gtest.h>

#include "brisle/model/json.h"

namespace brisle::editor {
namespace {

using model::Value;

TEST(Settings, DefaultsAreTheDocumentedOnes) {
  Value defaults = defaultSettings();
  EXPECT_EQ(defaults["theme"].asString(), "system");
  EXPECT_EQ(defaults["units"].asString(), "auto");
  EXPECT_EQ(defaults["uiLanguage"].asString(), "en");
  EXPECT_TRUE(defaults["embedFonts"].isTrue());
  EXPECT_FALSE(defaults["ribbonCollapsed"].asBool(true));
  EXPECT_EQ(defaults["nudgeFine"].asNumber(), 0.1);
  EXPECT_EQ(defaults["nudgeCoarse"].asNumber(), 10);
  EXPECT_EQ(defaults["snapTolerance"].asNumber(), 6);
  EXPECT_EQ(defaults["anchor"].asString(), "tl");
  // has() is tested too, so that the member must be present and hold null, not merely be left out.
  EXPECT_TRUE(defaults.has("measurementPos") && defaults["measurementPos"].isNull());
  EXPECT_TRUE(defaults["keepMultipleOf4"].isTrue());
  // The total makes a newly added default fail here until the number is updated.
  EXPECT_EQ(defaults.size(), 16u);
}

// Whatever the store holds, reading gives a complete, valid record.
TEST(Settings, DamagedOrForeignStoredTextFallsBackToTheDefaults) {
  const Value defaults = defaultSettings();
  // Well-formed JSON with a valid theme, so only its length of over 70000 characters can be the
  // reason to reject it. If it were accepted, the theme would read "dark" and not "system".
  const std::string longText = "{\"theme\":\"dark\",\"pad\":\"" + std::string(70000, 'x') + "\"}";
  // An absent value and an empty text are separate cases. Valid JSON that is not an object, such
  // as "[1,2]" or "null", is refused as well.
  for (std::optional<std::string_view> stored :
       {std::optional<std::string_view>(), std::optional<std::string_view>(""),
        std::optional<std::string_view>("{\"theme\":"), std::optional<std::string_view>("[1,2]"),
        std::optional<std::string_view>("\"dark\""), std::optional<std::string_view>("null"),
        std::optional<std::string_view>("\xff\xfe{}"),
        std::optional<std::string_view>(std::string_view(longText))})
    EXPECT_EQ(loadSettings(stored), defaults) << (stored ? stored->substr(0, 40) : "absent");
}

TEST(Settings, EachStoredMemberIsCheckedOnItsOwn) {
  struct Case {
    const char* key;
    const char* storedJson;
    bool kept;
  };
  // Values stand on both sides of a limit: a nudge may be 0.001 but not 0.0001, and 720 but not
  // 721. The snap tolerance accepts 40 but neither 0, 41 nor the fraction 2.5. Null is valid for
  // the measurement position only, not for a switch like keepMultipleOf4.
  const Case cases[] = {
      {"theme", "\"dark\"", true},
      {"theme", "\"blue\"", false},
      {"theme", "1", false},
      {"units", "\"mm\"", true},
      {"units", "\"auto\"", true},
      {"units", "\"furlong\"", false},
      {"uiLanguage", "\"ar\"", true},
      {"uiLanguage", "\"fr\"", false},
      {"embedFonts", "false", true},
      {"embedFonts", "\"false\"", false},
      {"nudgeFine", "0.001", true},
      {"nudgeFine", "0.0001", false},
      {"nudgeNormal", "720", true},
      {"nudgeNormal", "721", false},
      {"nudgeCoarse", "-5", false},
      {"snapTolerance", "40", true},
      {"snapTolerance", "41", false},
      {"snapTolerance", "2.5", false},
      {"snapTolerance", "0", false},
      {"anchor", "\"br\"", true},
      {"anchor", "\"middle\"", false},
      {"measurementPos", "{\"x\":10,\"y\":20}", true},
      {"measurementPos", "null", true},
      {"measurementPos", "{\"x\":\"10\"}", false},
      {"measurementPos", "[10,20]", false},
      {"keepMultipleOf4", "null", false},
  };
  const Value defaults = defaultSettings();
  for (const Case& c : cases) {
    // The first row gives {"theme":"dark","theme2":1}. The extra member is unknown to the settings
    // and accompanies each case.
    std::string stored = std::string("{\"") + c.key + "\":" + c.storedJson + ",\"theme2\":1}";
    Value loaded = loadSettings(stored);
    // A rejected member falls back to its own default, without affecting the others.
    Value expected = c.kept ? model::parseJson(c.storedJson) : defaults[c.key];
    EXPECT_EQ(loaded[c.key], expected) << c.key << " = " << c.storedJson;
    // All defaults are filled in and the unknown member is kept, so 16 defaults make 17 members.
    EXPECT_EQ(loaded.size(), defaults.size() + 1) << c.key;
  }
}

TEST(Settings, UnknownMembersSurviveLoadingMergingAndSaving) {
  Value loaded = loadSettings(R"({"fromANewerVersion":{"a":[1]},"theme":"light"})");
  Value merged = mergeSettings(loaded, Value::object({{"units", "in"}}));
  // The full round trip through text matters: a member this code does not know must not be lost
  // when settings are saved.
  Value again = loadSettings(settingsText(merged));
  EXPECT_EQ(again["fromANewerVersion"], model::parseJson(R"({"a":[1]})"));
  EXPECT_EQ(again["theme"].asString(), "light");
  EXPECT_EQ(again["units"].asString(), "in");
}

TEST(Settings, MergingIgnoresAnInvalidChangeAndKeepsTheRest) {
  // Starts from 0.5, not the default 0.1, so the test can tell keeping the current value from
  // falling back to the default.
  Value current = mergeSettings(defaultSettings(), Value::object({{"nudgeFine", 0.5}}));
  Value merged = mergeSettings(current, Value::object({{"nudgeFine", 9999}, {"uiLanguage", "ar"}}));
  EXPECT_EQ(merged["nudgeFine"].asNumber(), 0.5);
  EXPECT_EQ(merged["uiLanguage"].asString(), "ar");
}

TEST(Settings, ThemeAndUnitsResolveAutomaticChoices) {
  Value settings = defaultSettings();
  // The flag stands for a dark system and counts only while the theme is "system"; an explicit
  // "light" wins over it below.
  EXPECT_EQ(effectiveTheme(settings, true), "dark");
  EXPECT_EQ(effectiveTheme(settings, false), "light");
  EXPECT_EQ(effectiveTheme(mergeSettings(settings, Value::object({{"theme", "light"}})), true),
            "light");
  // With units on "auto" the locale decides: inches for the United States and Canada, millimetres
  // for Germany. A stored unit such as "pt" overrides the locale.
  EXPECT_EQ(effectiveUnits(settings, "en-US"), "in");
  EXPECT_EQ(effectiveUnits(settings, "en-CA"), "in");
  EXPECT_EQ(effectiveUnits(settings, "de-DE"), "mm");
  EXPECT_EQ(effectiveUnits(mergeSettings(settings, Value::object({{"units", "pt"}})), "en-US"),
            "pt");
}

}  // namespace
}  // namespace brisle::editor
