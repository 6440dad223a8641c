/*
 * Holds the user settings as a record, with a table of rules giving each key its default and its
 * check. loadSettings starts from the defaults and merges stored JSON over them, and mergeSettings
 * lets a value for a known key through only if its rule accepts it. effectiveTheme and
 * effectiveUnits then turn "system" and "auto" into actual choices.
 */
#include "brisle/editor/settings.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "brisle/editor/interface_texts.h"
#include "brisle/model/defaults.h"
#include "brisle/model/geometry.h"
#include "brisle/model/json.h"
#include "brisle/model/measurement.h"

namespace brisle::editor {

namespace {

using model::Value;

using Check = std::function<bool(const Value&)>;

// The key is a view, so it must refer to text that outlives the table, as the string literals in
// rules() do.
struct SettingRule {
  std::string_view key;
  Value fallback;
  Check valid;
};

bool isBoolean(const Value& value) {
  return value.isBool();
}

bool isTheme(const Value& value) {
  return value.isString() &&
         std::find(THEMES.begin(), THEMES.end(), value.asStringView()) != THEMES.end();
}

// Both bounds are included. NaN fails, since its comparisons are false.
Check numberWithin(double low, double high) {
  return [low, high](const Value& value) {
    return value.isNumber() && value.asNumber() >= low && value.asNumber() <= high;
  };
}

// "auto" is tested separately because it is no unit of measure; anything else must be a unit that
// pointsPerUnit can convert.
bool isUnitsChoice(const Value& value) {
  return value.isString() &&
         (value.asStringView() == "auto" || model::pointsPerUnit(value.asStringView()).has_value());
}

bool isInterfaceLanguage(const Value& value) {
  if (!value.isString()) return false;
  for (const InterfaceLanguage& language : interfaceLanguages())
    if (language.id == value.asStringView()) return true;
  return false;
}

bool isAnchor(const Value& value) {
  return value.isString() && std::find(model::ANCHORS.begin(), model::ANCHORS.end(),
                                       value.asStringView()) != model::ANCHORS.end();
}

// Whole numbers from 1 to 40: 6 passes and 6.5 does not. The range check runs first and ensures
// the value is a number before floor is used.
bool isSnapTolerance(const Value& value) {
  return numberWithin(1, 40)(value) && value.asNumber() == std::floor(value.asNumber());
}

// Where the measurement bar was left: a point in window pixels, or null.
bool isPositionOrNull(const Value& value) {
  if (value.isNull()) return true;
  return value.isObject() && value["x"].isNumber() && value["y"].isNumber() &&
         std::isfinite(value["x"].asNumber()) && std::isfinite(value["y"].asNumber());
}

// A new setting needs just a row here to get a default and a check. Built once on first use, so
// the pointers from ruleOf stay valid.
const std::vector<SettingRule>& rules() {
  static const std::vector<SettingRule> list = {
      {"theme", "system", isTheme},
      {"units", "auto", isUnitsChoice},
      {"uiLanguage", std::string(ENGLISH_LANGUAGE), isInterfaceLanguage},
      {"embedFonts", true, isBoolean},
      {"systemFonts", true, isBoolean},
      {"leftPanelOpen", true, isBoolean},
      {"rightPanelOpen", true, isBoolean},
      {"ribbonCollapsed", false, isBoolean},
      {"nudgeFine", 0.1, numberWithin(0.001, 720)},
      {"nudgeNormal", 1, numberWithin(0.001, 720)},
      {"nudgeCoarse", 10, numberWithin(0.001, 720)},
      {"snapTolerance", 6, isSnapTolerance},
      {"anchor", "tl", isAnchor},
      {"measurementBar", false, isBoolean},
      {"measurementPos", nullptr, isPositionOrNull},
      {"keepMultipleOf4", true, isBoolean},
  };
  return list;
}

const SettingRule* ruleOf(std::string_view key) {
  for (const SettingRule& rule : rules())
    if (rule.key == key) return &rule;
  return nullptr;
}

}  // namespace

Value defaultSettings() {
  model::ObjectBuilder record;
  for (const SettingRule& rule : rules())
    record.set(rule.key, rule.fallback);
  return std::move(record).build();
}

// An unknown key is not valid, which is why mergeSettings looks for the rule separately.
bool isValidSetting(std::string_view key, const Value& value) {
  const SettingRule* rule = ruleOf(key);
  return rule && rule->valid(value);
}

// Unknown keys are kept as they are, and a bad value for a known key leaves the current one
// standing. Merging nudgeFine 5000 over the defaults keeps 0.1, as the limit is 720.
Value mergeSettings(const Value& current, const Value& partial) {
  model::ObjectBuilder merged(current);
  for (const model::Member& member : partial.members())
    if (!ruleOf(member.key) || isValidSetting(member.key, member.value))
      merged.set(member.key, member.value);
  return std::move(merged).build();
}

// Always returns a full record: missing, oversized or malformed text, and JSON that is not an
// object, give the defaults. The size is tested before parsing, so long text costs no parse.
Value loadSettings(std::optional<std::string_view> storedText) {
  Value defaults = defaultSettings();
  if (!storedText || storedText->size() > MAX_SETTINGS_TEXT) return defaults;
  Value stored;
  try {
    stored = model::parseJson(*storedText);
  } catch (const model::JsonError&) {
    return defaults;
  }
  if (!stored.isObject()) return defaults;
  return mergeSettings(defaults, stored);
}

std::string settingsText(const Value& settings) {
  return model::toJson(settings);
}

std::string_view effectiveTheme(const Value& settings, bool systemPrefersDark) {
  std::string_view theme = settings["theme"].asStringView();
  // "system", and any other text, follows the system's preference.
  if (theme == "light" || theme == "dark") return theme;
  return systemPrefersDark ? "dark" : "light";
}

std::string effectiveUnits(const Value& settings, std::string_view locale) {
  const Value& units = settings["units"];
  // Checked again here, so a record that did not pass through mergeSettings still ends in a usable
  // unit, taken from the locale.
  if (isUnitsChoice(units) && units.asStringView() != "auto") return units.asString();
  return std::string(model::defaultUnitsForLocale(locale));
}

}  // namespace brisle::editor
