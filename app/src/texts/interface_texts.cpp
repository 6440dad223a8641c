/*
 * Finds interface texts by key in the active language, falling back to English and then to the key
 * itself, and fills in their {name} placeholders. The languages and their hash indexes are built
 * once on first use and then stay fixed; the only state that changes is the pointer to the active
 * language.
 */
#include "brisle/editor/interface_texts.h"

#include <array>
#include <unordered_map>

#include "interface_text_tables.h"

namespace brisle::editor {

namespace {

using TextIndex = std::unordered_map<std::string_view, std::string_view>;

// English must stay first, because front() is the fallback throughout. A further language needs
// the size raised here and in the index array.
const std::array<InterfaceLanguage, 2>& languages() {
  static const std::array<InterfaceLanguage, 2> list = {
      InterfaceLanguage{ENGLISH_LANGUAGE, "English", TextDirection::LeftToRight, englishTexts()},
      InterfaceLanguage{"ar", "العربية (preview)", TextDirection::RightToLeft, arabicTexts()},
  };
  return list;
}

// One index per language, built on first use; the tables are constant.
const TextIndex& indexOf(const InterfaceLanguage& language) {
  static const std::array<TextIndex, 2> indexes = [] {
    // emplace() keeps the first entry when a key occurs twice in a table. Keys and texts are views
    // into the tables, not copies.
    std::array<TextIndex, 2> built;
    for (std::size_t i = 0; i < languages().size(); ++i)
      for (const InterfaceText& entry : languages()[i].texts)
        built[i].emplace(entry.key, entry.text);
    return built;
  }();
  // The position comes from the element's address, so `language` must be a reference into
  // languages(), never a copy. For Arabic the difference is 1.
  return indexes[static_cast<std::size_t>(&language - languages().data())];
}

const InterfaceLanguage* activeLanguage = nullptr;

// The end of the placeholder name that starts after `open`, or npos.
std::size_t placeholderEnd(std::string_view text, std::size_t open) {
  // Searching for either brace rejects a name with another "{" inside it; an empty "{}" is
  // rejected too.
  std::size_t close = text.find_first_of("{}", open + 1);
  if (close == std::string_view::npos || text[close] != '}' || close == open + 1)
    return std::string_view::npos;
  return close;
}

}  // namespace

std::string_view textDirectionName(TextDirection direction) {
  return direction == TextDirection::RightToLeft ? "rtl" : "ltr";
}

std::span<const InterfaceLanguage> interfaceLanguages() {
  return languages();
}

const InterfaceLanguage& findInterfaceLanguage(std::string_view id) {
  for (const InterfaceLanguage& language : languages())
    if (language.id == id) return language;
  return languages().front();
}

std::string_view lookupText(const InterfaceLanguage& language, std::string_view key) {
  const TextIndex& own = indexOf(language);
  if (auto found = own.find(key); found != own.end()) return found->second;
  const TextIndex& english = indexOf(languages().front());
  if (auto found = english.find(key); found != english.end()) return found->second;
  return key;
}

bool hasInterfaceText(std::string_view key) {
  return indexOf(languages().front()).contains(key);
}

// With only n = 3 given, "Page {n} of {m}" becomes "Page 3 of {m}": an unknown name stays visible.
// Inserted values are not scanned again.
std::string fillPlaceholders(std::string_view text, const TextParameters& parameters) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    std::size_t close = placeholderEnd(text, open);
    if (close == std::string_view::npos) {
      // Only the text up to and including this brace is copied, so in "{a{b}" the inner {b} is
      // still filled.
      out.append(text.substr(at, open + 1 - at));
      at = open + 1;
      continue;
    }
    out.append(text.substr(at, open - at));
    auto value = parameters.find(text.substr(open + 1, close - open - 1));
    if (value != parameters.end())
      out.append(value->second);
    else
      out.append(text.substr(open, close + 1 - open));
    at = close + 1;
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

std::vector<std::string> placeholderNames(std::string_view text) {
  std::vector<std::string> names;
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    std::size_t close = placeholderEnd(text, open);
    if (close != std::string_view::npos)
      names.emplace_back(text.substr(open + 1, close - open - 1));
  }
  return names;
}

// An unknown id selects English.
void setInterfaceLanguage(std::string_view id) {
  activeLanguage = &findInterfaceLanguage(id);
}

const InterfaceLanguage& interfaceLanguage() {
  return activeLanguage ? *activeLanguage : languages().front();
}

std::string t(std::string_view key, const TextParameters& parameters) {
  return fillPlaceholders(lookupText(interfaceLanguage(), key), parameters);
}

std::string commandLabel(std::string_view commandId, std::string_view label) {
  const std::string key = "cmd." + std::string(commandId);
  std::string_view text = lookupText(interfaceLanguage(), key);
  // Getting the key back means that neither the active language nor English has a text, so the
  // caller's label is used.
  return std::string(text == key ? label : text);
}

}  // namespace brisle::editor
