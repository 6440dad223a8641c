#pragma once

// Spelling: which words of a story its languages' dictionaries do not know.
//
// The dictionaries are Hunspell's (an .aff and a .dic file per language,
// named like "en_US"); each paragraph is checked in its own language, and
// within it each run in the run's language, so a French quotation inside an
// English story is checked as French. A language without a dictionary is
// not checked: nothing in it is marked. Words the user added are accepted in
// every language. Native builds read Debian's dictionaries from their files;
// the browser build receives the bytes on demand (dictionariesNeeded says
// which), so only the languages a publication uses are ever downloaded.
//
// Offsets are UTF-16 code units of the paragraph text, as everywhere in the
// editor.

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::editor {

struct MisspelledWord {
  std::size_t para = 0;
  std::size_t from = 0;
  std::size_t to = 0;
  std::string word;        // UTF-8
  std::string dictionary;  // the key that did not know it

  friend bool operator==(const MisspelledWord&, const MisspelledWord&) = default;
};

class SpellChecker {
 public:
  SpellChecker();
  ~SpellChecker();
  SpellChecker(const SpellChecker&) = delete;
  SpellChecker& operator=(const SpellChecker&) = delete;

  // The keys this checker can load ("en_US", "de_DE", "fr"); a native
  // checker lists the dictionaries installed in the directory.
  void setAvailable(std::set<std::string> keys) { available_ = std::move(keys); }
  const std::set<std::string>& available() const { return available_; }

  // The dictionary key for a BCP 47 tag among the available ones: the exact
  // region ("en-GB" → "en_GB"), else the language alone ("fr"), else the
  // first of that language ("de" → "de_DE"); empty when there is none.
  std::string keyFor(std::string_view lang) const;

  // Loads a dictionary from its files; false when they cannot be read or are
  // not UTF-8 dictionaries (every dictionary Debian ships is).
  bool loadFiles(const std::string& key, const std::string& affPath, const std::string& dicPath);
  // The same from bytes (the browser's download).
  bool loadBytes(const std::string& key, std::span<const std::uint8_t> aff,
                 std::span<const std::uint8_t> dic);
  bool loaded(const std::string& key) const { return dictionaries_.count(key) > 0; }

  bool isCorrect(std::string_view word, const std::string& key) const;
  // At most `limit` replacements, best first.
  std::vector<std::string> suggestions(std::string_view word, const std::string& key,
                                       std::size_t limit = 6) const;

  void addUserWord(const std::string& word) {
    if (userWords_.insert(word).second) ++generation_;
  }
  const std::set<std::string>& userWords() const { return userWords_; }
  // Changes whenever a dictionary is loaded or a word added, so that what
  // was found before can be known to be stale.
  std::uint64_t generation() const { return generation_; }

 private:
  struct Dictionary;
  std::set<std::string> available_;
  std::map<std::string, std::unique_ptr<Dictionary>> dictionaries_;
  std::set<std::string> userWords_;
  std::uint64_t generation_ = 0;
};

// The dictionary keys the story's text needs that are available and not
// loaded yet.
std::vector<std::string> dictionariesNeeded(const model::Value& doc, const model::Value& story,
                                            const SpellChecker& checker);

// The words of the story that a loaded dictionary of their language does not
// know, in text order. Words with digits, and words in a language whose
// dictionary is not loaded, are not checked.
std::vector<MisspelledWord> misspelledWords(const model::Value& doc, const model::Value& story,
                                            const SpellChecker& checker);

// The misspelled words of a story as it is edited: each paragraph is
// checked again only when it changed (paragraphs are shared between
// versions, so an unchanged one is the same node), or when the styles, the
// publication's language or the checker's dictionaries changed. A keystroke
// costs the edited paragraph, not the story.
class MisspellingCache {
 public:
  const std::vector<MisspelledWord>& words(const model::Value& doc, const model::Value& story,
                                           const SpellChecker& checker);

 private:
  struct Entry {
    model::Value paragraph;
    std::vector<MisspelledWord> words;  // `para` 0; placed on reading
  };
  std::vector<Entry> paragraphs_;
  model::Value story_;
  model::Value styles_[3];  // paragraph styles, character styles, meta
  std::uint64_t generation_ = ~std::uint64_t(0);
  std::vector<MisspelledWord> words_;
};

// A checker over the dictionaries installed in `directory` (Debian:
// /usr/share/hunspell), loading each the first time it is needed.
void useInstalledDictionaries(SpellChecker& checker, const std::string& directory);
// Loads from the installed directory what the story needs (native builds).
void loadInstalledDictionaries(SpellChecker& checker, const std::string& directory,
                               const model::Value& doc, const model::Value& story);

}  // namespace brisle::editor
