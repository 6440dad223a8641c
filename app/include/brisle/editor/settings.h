#pragma once

// The user's preferences: one JSON record kept by the platform's persistent
// key-value store under SETTINGS_KEY. The stored text is outside input
// (another version may have written it, a person may have edited it), so
// reading never fails: every member is checked on its own, and a member
// that is missing, of the wrong kind or out of range takes its default
// while the valid ones are kept. Members this version does not know are
// kept as they are, so a newer version's preferences survive a round trip
// through an older one. Nothing of this is shown to the user as an error.
//
// The shell only reads and writes the stored string; every decision about
// what it means is made here.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/value.h"

namespace brisle::editor {

inline constexpr std::string_view SETTINGS_KEY = "brisle.settings";
inline constexpr std::array<std::string_view, 3> THEMES = {"system", "light", "dark"};
// Longer stored texts are not read (they cannot be a settings record).
inline constexpr std::size_t MAX_SETTINGS_TEXT = 64 * 1024;

// The record with every member at its default, in display order.
model::Value defaultSettings();

// The stored text laid over the defaults; an absent key (nullopt), text
// that is not a JSON object, or text longer than MAX_SETTINGS_TEXT give the
// defaults.
model::Value loadSettings(std::optional<std::string_view> storedText);

// `partial`'s members merged into `current`; a known member with an invalid
// value leaves the current one, an unknown member is kept.
model::Value mergeSettings(const model::Value& current, const model::Value& partial);

// Whether `value` is acceptable for the known member `key` (false for
// unknown keys).
bool isValidSetting(std::string_view key, const model::Value& value);

// The text to store.
std::string settingsText(const model::Value& settings);

// "light" or "dark": "system" follows the desktop's preference.
std::string_view effectiveTheme(const model::Value& settings, bool systemPrefersDark);

// The units new publications get: the `units` member, or for "auto" those
// of the locale ("in" for US and Canadian English, else "mm").
std::string effectiveUnits(const model::Value& settings, std::string_view locale);

}  // namespace brisle::editor
