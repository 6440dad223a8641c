#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brisle::host {

// One installed face as the editor sees it.
struct SystemFont {
  std::string family;
  std::string postscriptName;
  std::string style;  // "normal", "italic" or "oblique"
  int weight = 400;   // OpenType weight class
  int stretch = 5;    // 1 ultra-condensed … 5 normal … 9 ultra-expanded
  bool monospaced = false;
  std::string path;
  int index = 0;  // face index inside a collection file
};

// A face as the system font database reports it, before filtering.
struct ScannedFace {
  struct FamilyName {
    std::string name;
    std::string language;  // e.g. "en", "en-us", "ja"; may be empty
  };
  std::vector<FamilyName> families;
  std::string postscriptName;
  std::string style = "normal";
  int weight = 400;
  int stretch = 5;
  bool monospaced = false;
  std::optional<std::string> path;  // absent for faces loaded from memory
  int index = 0;
};

// Turns scanned faces into the listing: the English (United States) family
// name when there is one, else the first; faces without a family, hidden
// faces (family beginning with ".") and faces not backed by a file are
// dropped; the result is sorted stably by lower-cased family, then weight.
std::vector<SystemFont> buildFontList(const std::vector<ScannedFace>& faces);

// The installed fonts, scanned once per process, and the set of their files,
// which are the only files `read_font` serves.
class FontIndex {
 public:
  using Scanner = std::function<std::vector<ScannedFace>()>;
  explicit FontIndex(Scanner scanner) : scanner_(std::move(scanner)) {}

  std::vector<SystemFont> list();

  struct ReadResult {
    std::vector<std::uint8_t> bytes;
    std::optional<std::string> error;
  };
  ReadResult readFont(const std::string& path) const;

 private:
  Scanner scanner_;
  mutable std::mutex pathsMutex_;
  std::set<std::string> paths_;
  std::mutex cacheMutex_;
  std::optional<std::vector<SystemFont>> cache_;
};

}  // namespace brisle::host
