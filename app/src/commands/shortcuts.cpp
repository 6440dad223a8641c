/*
 * Turns written shortcuts such as "Mod+Shift+N" and live key events into strings that can be
 * compared, shown or handed to a menu. A written shortcut is split at its plus signs. For
 * comparing and display it is then reduced to a set of modifiers and a lower-cased key, while the
 * accelerator is built from the split parts in their written order. A key event goes through the
 * same joining step as a normalised shortcut, so equal combinations give equal strings.
 */
#include <array>
#include <utility>

#include "brisle/editor/commands.h"

namespace brisle::editor {

namespace {

// Only ASCII letters change, so the result does not depend on the locale and the bytes of a UTF-8
// character stay as they are.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// The parts of a shortcut; a trailing "+" names the plus key ("Mod++").
std::vector<std::string> splitShortcut(std::string_view shortcut) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The bound includes the end, so an empty text or one ending in a separator still yields an
  // empty last part: "Mod+" gives "Mod" and "". The result therefore holds at least one part.
  while (start <= shortcut.size()) {
    std::size_t plus = shortcut.find('+', start);
    if (plus == std::string_view::npos) {
      parts.emplace_back(trim(shortcut.substr(start)));
      break;
    }
    // In "Mod++" the first plus, at 3, ends "Mod"; the second, at 4, is both the start of a part
    // and the last character, so it is the key.
    if (plus == start && plus + 1 == shortcut.size()) {
      parts.emplace_back("+");
      break;
    }
    parts.emplace_back(trim(shortcut.substr(start, plus - start)));
    start = plus + 1;
  }
  return parts;
}

struct Modifiers {
  bool mod = false;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

// The fixed order makes "Shift+Mod+N" and "Mod+Shift+N" both come out as "mod+shift+n".
std::string combine(const Modifiers& held, const std::string& key) {
  std::string out;
  if (held.mod) out += "mod+";
  if (held.ctrl) out += "ctrl+";
  if (held.alt) out += "alt+";
  if (held.shift) out += "shift+";
  return out + key;
}

// Normalised parts: the modifiers and the lower-cased key.
std::pair<Modifiers, std::string> parseShortcut(std::string_view shortcut) {
  std::vector<std::string> parts = splitShortcut(shortcut);
  Modifiers held;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string name = lower(parts[i]);
    if (name == "mod") held.mod = true;
    if (name == "ctrl") held.ctrl = true;
    if (name == "alt") held.alt = true;
    if (name == "shift") held.shift = true;
  }
  return {held, parts.empty() ? std::string() : lower(parts.back())};
}

bool isFunctionKey(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || (key[0] != 'f' && key[0] != 'F')) return false;
  for (std::size_t i = 1; i < key.size(); ++i)
    if (key[i] < '0' || key[i] > '9') return false;
  return true;
}

std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// "pageup" → "PageUp": key names as the catalogue writes them.
std::string keyDisplayName(const std::string& key) {
  static const std::array<std::string_view, 15> NAMES = {
      "Delete",    "Backspace", "Escape",     "Enter", "Space", "PageUp", "PageDown", "ArrowUp",
      "ArrowDown", "ArrowLeft", "ArrowRight", "Tab",   "Home",  "End",    "Insert"};
  // `key` must already be lower-cased; a name not listed is put in capitals, "f5" as "F5".
  for (std::string_view name : NAMES)
    if (lower(name) == key) return std::string(name);
  return upperAscii(key);
}

}  // namespace

std::string normaliseShortcut(std::string_view shortcut) {
  auto [held, key] = parseShortcut(shortcut);
  return combine(held, key);
}

std::string eventCombination(const KeyEvent& event, bool isMac) {
  Modifiers held;
  // Off macOS the Ctrl key counts as "mod" and `ctrl` stays false, so Ctrl+B matches "Mod+B"; on
  // macOS Command is "mod" and Control stays a modifier of its own.
  held.mod = isMac ? event.metaKey : event.ctrlKey;
  held.ctrl = isMac && event.ctrlKey;
  held.alt = event.altKey;
  held.shift = event.shiftKey;
  std::string key = lower(event.key);
  // A literal space could not be written in a shortcut, since the parts are trimmed; the word
  // matches "Mod+Space".
  if (key == " ") key = "space";
  if (key == "del") key = "delete";
  return combine(held, key);
}

std::optional<std::string> keyFromCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return std::string(1, static_cast<char>(code[3] - 'A' + 'a'));
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return std::string(1, code[5]);
  static const std::array<std::pair<std::string_view, std::string_view>, 15> CODES = {{
      {"Period", "."},
      {"Comma", ","},
      {"BracketLeft", "["},
      {"BracketRight", "]"},
      {"Equal", "="},
      {"Minus", "-"},
      {"Slash", "/"},
      {"Backslash", "\\"},
      {"Semicolon", ";"},
      {"Quote", "'"},
      {"Backquote", "`"},
      {"Space", " "},
      {"Enter", "enter"},
      {"Tab", "tab"},
      {"NumpadEnter", "enter"},
  }};
  for (const auto& [name, key] : CODES)
    if (name == code) return std::string(key);
  return std::nullopt;
}

std::string displayShortcut(std::string_view shortcut, bool isMac) {
  auto [held, key] = parseShortcut(shortcut);
  std::string name = keyDisplayName(key);
  if (isMac) {
    std::string out;
    if (held.mod) out += "⌘";
    if (held.ctrl) out += "⌃";
    if (held.alt) out += "⌥";
    if (held.shift) out += "⇧";
    return out + name;
  }
  std::string out;
  // "Mod" shows as Ctrl; the macOS-only Control modifier has no meaning here.
  if (held.mod) out += "Ctrl+";
  if (held.alt) out += "Alt+";
  if (held.shift) out += "Shift+";
  return out + name;
}

std::optional<std::string> acceleratorFor(std::string_view shortcut) {
  std::vector<std::string> parts = splitShortcut(shortcut);
  if (parts.empty() || parts.back().empty()) return std::nullopt;
  // Without a modifier only a function key qualifies: "F7" is accepted, while "V" or "PageDown"
  // gives no accelerator.
  if (parts.size() == 1 && !isFunctionKey(parts[0])) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string name = lower(parts[i]);
    if (name == "mod")
      out += "CmdOrCtrl+";
    else if (name == "ctrl")
      out += "Ctrl+";
    else if (name == "alt")
      out += "Alt+";
    else if (name == "shift")
      out += "Shift+";
    else
      out += parts[i] + "+";
  }
  const std::string& key = parts.back();
  std::string name = lower(key);
  // The plus sign separates the parts of the result, so the key is spelt out: "Mod++" becomes
  // "CmdOrCtrl+Plus".
  if (key == "+") return out + "Plus";
  if (name == "space") return out + "Space";
  if (name == "enter") return out + "Enter";
  if (key.size() == 1) return out + upperAscii(key);
  if (isFunctionKey(key)) return out + upperAscii(key);
  return out + key;
}

}  // namespace brisle::editor
