// The user's preferences for the shell. The shell reads and writes the
// stored text through its platform's key-value store; what the text means,
// and which values are acceptable, is decided here.

#include <emscripten/bind.h>

#include <limits>
#include <optional>
#include <string>

#include "brisle/editor/editor.h"
#include "brisle/editor/settings.h"
#include "brisle/model/json.h"
#include "brisle/model/measurement.h"
#include "core_context.h"

namespace brisle::web {

namespace {

using model::Value;

Value parsedOrEmpty(const std::string& json) {
  try {
    Value value = model::parseJson(json);
    return value.isObject() ? value : Value::object();
  } catch (const model::JsonError&) {
    return Value::object();
  }
}

// The record from the stored text; `present` false when the store had no
// such key or could not be read.
std::string loadSettings(bool present, const std::string& storedText) {
  return model::toJson(
      editor::loadSettings(present ? std::optional<std::string_view>(storedText) : std::nullopt));
}

// The current record with the change merged (invalid values ignored), as
// the text to store and to use.
std::string mergeSettings(const std::string& currentJson, const std::string& partialJson) {
  return editor::settingsText(
      editor::mergeSettings(editor::loadSettings(currentJson), parsedOrEmpty(partialJson)));
}

std::string effectiveTheme(const std::string& settingsJson, bool systemPrefersDark) {
  return std::string(editor::effectiveTheme(editor::loadSettings(settingsJson), systemPrefersDark));
}

std::string effectiveUnits(const std::string& settingsJson, const std::string& locale) {
  return editor::effectiveUnits(editor::loadSettings(settingsJson), locale);
}

std::string settingsKey() {
  return std::string(editor::SETTINGS_KEY);
}

// The values the preferences offer for the settings with a fixed choice.
std::string settingsChoices() {
  std::vector<Value> themes(editor::THEMES.begin(), editor::THEMES.end());
  std::vector<Value> units = {"auto"};
  units.insert(units.end(), model::UNITS.begin(), model::UNITS.end());
  return model::toJson(Value::object(
      {{"themes", Value::array(std::move(themes))}, {"units", Value::array(std::move(units))}}));
}

// A length setting (a nudge step) as its measurement field shows it in the
// publication's units; three decimals keep fine steps visible in inches.
std::string lengthText(double points, const std::string& unit) {
  return model::formatLength(points, unit, 3);
}

// The points a measurement typed into such a field means (relative edits
// from `current`); NaN when the text means no length.
double lengthPoints(const std::string& text, double current, const std::string& unit) {
  std::optional<double> points = model::evaluateLength(text, current, unit);
  return points ? *points : std::numeric_limits<double>::quiet_NaN();
}

// The units of the open publication, for the preferences' length fields.
model::Value publicationUnits(const editor::Editor& editor) {
  return editor.doc()["units"];
}

}  // namespace

EMSCRIPTEN_BINDINGS(brisle_settings) {
  addStateSection("publicationUnits", publicationUnits);
  emscripten::function("lengthText", &lengthText);
  emscripten::function("lengthPoints", &lengthPoints);
  emscripten::function("settingsKey", &settingsKey);
  emscripten::function("settingsChoices", &settingsChoices);
  emscripten::function("loadSettings", &loadSettings);
  emscripten::function("mergeSettings", &mergeSettings);
  emscripten::function("effectiveTheme", &effectiveTheme);
  emscripten::function("effectiveUnits", &effectiveUnits);
}

}  // namespace brisle::web
