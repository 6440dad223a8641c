/*
 * Turns scanned faces into a sorted, cached listing and remembers their files, so that `readFont`
 * serves nothing else. `list` must have completed a scan before `readFont` can succeed. The path
 * set and the cache have separate mutexes that are never held together.
 */
#include "fonts/font_index.h"

#include <algorithm>

#include "files/atomic_write.h"

namespace brisle::host {

namespace {

std::string asciiLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The result points into `face` and is null when it has no family. "en" and "en-us" rank equally,
// so whichever comes first wins.
const std::string* chosenFamily(const ScannedFace& face) {
  if (face.families.empty()) return nullptr;
  for (const auto& family : face.families) {
    std::string language = asciiLower(family.language);
    if (language == "en-us" || language == "en") return &family.name;
  }
  return &face.families.front().name;
}

}  // namespace

std::vector<SystemFont> buildFontList(const std::vector<ScannedFace>& faces) {
  std::vector<SystemFont> fonts;
  for (const ScannedFace& face : faces) {
    if (!face.path) continue;
    const std::string* family = chosenFamily(face);
    // The empty test must precede `front()`, which is undefined on an empty string.
    if (!family || family->empty() || family->front() == '.') continue;
    fonts.push_back({*family, face.postscriptName, face.style, face.weight, face.stretch,
                     face.monospaced, *face.path, face.index});
  }
  // "arial" at 400 comes before "Arial" at 700. Faces equal in both keys, such as upright and
  // italic, keep their scan order.
  std::stable_sort(fonts.begin(), fonts.end(), [](const SystemFont& a, const SystemFont& b) {
    std::string left = asciiLower(a.family);
    std::string right = asciiLower(b.family);
    if (left != right) return left < right;
    return a.weight < b.weight;
  });
  return fonts;
}

std::vector<SystemFont> FontIndex::list() {
  {
    std::lock_guard lock(cacheMutex_);
    if (cache_) return *cache_;
  }
  // The scan runs without any lock; two first listings may both scan, and
  // the later one stores an equal result.
  std::vector<SystemFont> fonts = buildFontList(scanner_());
  {
    // The paths are stored before the cache, so a caller that gets the cached list can already
    // read its files. Clearing and refilling under one lock hides a half-filled set from
    // `readFont`.
    std::lock_guard lock(pathsMutex_);
    paths_.clear();
    for (const SystemFont& font : fonts)
      paths_.insert(font.path);
  }
  std::lock_guard lock(cacheMutex_);
  cache_ = fonts;
  return fonts;
}

FontIndex::ReadResult FontIndex::readFont(const std::string& path) const {
  {
    // The lock covers only the lookup, so a slow disk read holds up no one. The path must match a
    // listed one exactly; it is not normalised.
    std::lock_guard lock(pathsMutex_);
    if (paths_.find(path) == paths_.end()) {
      return {{}, "not a known system font (call list_system_fonts first)"};
    }
  }
  // The qualified name is needed because `ReadResult` alone means the nested type here.
  brisle::host::ReadResult file = readWholeFile(path);
  if (file.error) return {{}, "Could not read font “" + path + "”: " + *file.error};
  return {std::move(file.bytes), std::nullopt};
}

}  // namespace brisle::host
