/*
 * Maps language tags to dictionary keys, loads Hunspell dictionaries under those keys and checks
 * words against them. Keys first become available, either through a directory scan or a successful
 * load; keyFor then picks among the available keys, and loadFiles parses the pair. Availability
 * alone loads nothing, and a word checked under a key with no loaded dictionary counts as correct.
 * Byte input takes the same route as files, through a temporary directory.
 */
#include <hunspell.hxx>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "brisle/editor/spelling.h"

namespace brisle::editor {

// Defined here and not in the class declaration, so that the Hunspell type is needed only where
// dictionaries are created and used.
struct SpellChecker::Dictionary {
  std::unique_ptr<Hunspell> hunspell;
};

namespace {

// Typographic apostrophes are how people type; the dictionaries list the
// straight one.
std::string normalizedWord(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    // Near the end of the word compare looks only at the bytes that are left, so a cut-off
    // sequence is copied unchanged. A match skips three bytes, two here and one in the loop: a
    // seven-byte "don’t" comes out as the five-byte "don't".
    if (word.compare(i, 3, "\xE2\x80\x99") == 0) {  // U+2019
      out += '\'';
      i += 2;
    } else {
      out += word[i];
    }
  }
  return out;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

SpellChecker::SpellChecker() = default;
// The destructor is defaulted here because destroying the owned dictionaries needs the complete
// Dictionary type.
SpellChecker::~SpellChecker() = default;

// Tries the exact region, then the bare language, then the first regional variant in sorted order.
// "en-us" becomes "en_US"; if only "en_AU" and "en_GB" are available, the answer is "en_AU". An
// empty result means that nothing fits.
std::string SpellChecker::keyFor(std::string_view lang) const {
  if (lang.empty()) return {};
  std::string tag(lang);
  std::replace(tag.begin(), tag.end(), '-', '_');
  const std::size_t cut = tag.find('_');
  std::string language = lowerAscii(tag.substr(0, cut));
  std::string region;
  if (cut != std::string::npos) {
    region = tag.substr(cut + 1);
    // Later subtags are dropped, so "de-at-1996" is looked up as "de_AT".
    region = region.substr(0, region.find('_'));
    for (char& c : region)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (!region.empty() && available_.count(language + "_" + region)) return language + "_" + region;
  if (available_.count(language)) return language;
  // The underscore belongs to the prefix, so a longer language code that merely starts with the
  // same letters can't match.
  const auto first = available_.lower_bound(language + "_");
  if (first != available_.end() && first->rfind(language + "_", 0) == 0) return *first;
  return {};
}

bool SpellChecker::loadFiles(const std::string& key, const std::string& affPath,
                             const std::string& dicPath) {
  std::error_code failure;
  if (!std::filesystem::is_regular_file(affPath, failure) ||
      !std::filesystem::is_regular_file(dicPath, failure))
    return false;
  auto hunspell = std::make_unique<Hunspell>(affPath.c_str(), dicPath.c_str());
  // Words reach Hunspell as UTF-8 bytes without conversion, so a dictionary in another encoding is
  // refused. Nothing has been stored by this point, and a dictionary already held under the key
  // stays in place.
  if (hunspell->get_dict_encoding() != "UTF-8") return false;
  auto dictionary = std::make_unique<Dictionary>();
  dictionary->hunspell = std::move(hunspell);
  dictionaries_[key] = std::move(dictionary);
  available_.insert(key);
  ++generation_;
  return true;
}

bool SpellChecker::loadBytes(const std::string& key, std::span<const std::uint8_t> aff,
                             std::span<const std::uint8_t> dic) {
  // Hunspell reads its dictionaries from files, whole, while it is made; the
  // bytes pass through a scratch pair that is removed at once (in the
  // browser build the files live in the module's memory).
  static std::atomic<unsigned> serial{0};
  // The serial number gives concurrent calls in one process separate directories.
  std::error_code failure;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(failure) /
                                    ("brisle-spelling-" + std::to_string(serial++));
  std::filesystem::create_directories(dir, failure);
  if (failure) return false;
  const auto write = [](const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
  };
  const std::filesystem::path affPath = dir / "dictionary.aff";
  const std::filesystem::path dicPath = dir / "dictionary.dic";
  const bool ok = write(affPath, aff) && write(dicPath, dic) &&
                  loadFiles(key, affPath.string(), dicPath.string());
  std::filesystem::remove_all(dir, failure);
  return ok;
}

bool SpellChecker::isCorrect(std::string_view word, const std::string& key) const {
  // User words are matched as passed in, before apostrophes are normalised, and they count for
  // every key, even one without a dictionary.
  if (userWords_.count(std::string(word))) return true;
  const auto found = dictionaries_.find(key);
  if (found == dictionaries_.end()) return true;  // nothing to check against
  return found->second->hunspell->spell(normalizedWord(word));
}

std::vector<std::string> SpellChecker::suggestions(std::string_view word, const std::string& key,
                                                   std::size_t limit) const {
  const auto found = dictionaries_.find(key);
  if (found == dictionaries_.end()) return {};
  std::vector<std::string> list = found->second->hunspell->suggest(normalizedWord(word));
  // Hunspell's order is kept and the tail is cut; a limit of zero gives an empty list.
  if (list.size() > limit) list.resize(limit);
  return list;
}

void useInstalledDictionaries(SpellChecker& checker, const std::string& directory) {
  std::set<std::string> keys;
  std::error_code failure;
  for (std::filesystem::directory_iterator entry(directory, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    const std::filesystem::path& path = entry->path();
    if (path.extension() != ".dic") continue;
    std::filesystem::path aff = path;
    aff.replace_extension(".aff");
    if (std::filesystem::exists(aff, failure)) keys.insert(path.stem().string());
  }
  // The scan collects names without parsing them. An unreadable directory ends the loop at once,
  // and an empty set is passed on.
  checker.setAvailable(std::move(keys));
}

void loadInstalledDictionaries(SpellChecker& checker, const std::string& directory,
                               const model::Value& doc, const model::Value& story) {
  for (const std::string& key : dictionariesNeeded(doc, story, checker)) {
    const std::string base = directory + "/" + key;
    // The result is ignored: a pair that can't be loaded leaves its key without a new dictionary,
    // and the loop goes on to the next.
    checker.loadFiles(key, base + ".aff", base + ".dic");
  }
}

}  // namespace brisle::editor
