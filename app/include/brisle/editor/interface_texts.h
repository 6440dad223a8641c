#pragma once

// The interface text catalogue: every fixed text of the interface that is
// looked up by key (menus, ribbon, panels, dialogs, notifications, reports),
// per interface language. English is the complete reference; another
// language translates what it can and every key it lacks falls back to the
// English text, and a key that no catalogue holds is shown as the key
// itself, so a missing translation is visible but never breaks a screen.
//
// Texts carry named placeholders written "{name}". Filling replaces each
// one that has a value and leaves the others as written, so a caller that
// forgot a parameter shows "{name}" rather than an empty gap.
//
// One interface language is active per module instance (one window); the
// core's own messages and the shell's labels read it through `t`.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisle::editor {

struct InterfaceText {
  std::string_view key;
  std::string_view text;
};

enum class TextDirection { LeftToRight, RightToLeft };
// "ltr" or "rtl", as the document's dir attribute takes it.
std::string_view textDirectionName(TextDirection direction);

struct InterfaceLanguage {
  std::string_view id;
  // As the language list of the preferences shows it, in its own script.
  std::string_view name;
  TextDirection direction = TextDirection::LeftToRight;
  std::span<const InterfaceText> texts;
};

inline constexpr std::string_view ENGLISH_LANGUAGE = "en";

// English first.
std::span<const InterfaceLanguage> interfaceLanguages();
// English when no catalogue has the id.
const InterfaceLanguage& findInterfaceLanguage(std::string_view id);

// The language's own text for the key, else English's, else the key.
std::string_view lookupText(const InterfaceLanguage& language, std::string_view key);
// True when the English catalogue holds the key.
bool hasInterfaceText(std::string_view key);

using TextParameters = std::map<std::string, std::string, std::less<>>;
std::string fillPlaceholders(std::string_view text, const TextParameters& parameters);
// The placeholder names of a text in order of appearance ("{n} of {m}" →
// n, m); a brace without a closing one is plain text.
std::vector<std::string> placeholderNames(std::string_view text);

// The active language of this window (English until set); an unknown id
// selects English.
void setInterfaceLanguage(std::string_view id);
const InterfaceLanguage& interfaceLanguage();

// The text of the key in the active language with its placeholders filled.
std::string t(std::string_view key, const TextParameters& parameters = {});

// A command's label as the active language has it: the text of
// "cmd." + id when a catalogue holds one, else the command's own label.
std::string commandLabel(std::string_view commandId, std::string_view label);

}  // namespace brisle::editor
