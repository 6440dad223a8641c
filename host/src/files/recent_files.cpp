/*
 * Keeps a list of paths in one JSON file and goes back to disk for each call, since the object
 * holds only the directory. `addRecent` loads the list, edits it and rewrites the whole file.
 * Loading turns any trouble into an empty list, while storing reports it as text.
 */
#include "files/recent_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "files/atomic_write.h"
#include "lib/app_identity.h"

namespace brisle::host {

namespace {

constexpr const char* STORE_NAME = "recent-files.json";

// Creates each missing level from the top: "/a/b" makes "/a", then "/a/b". The search starts at 1
// so that the leading slash does not yield an empty prefix. EEXIST is accepted, because upper
// levels normally exist already.
std::optional<std::string> createDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      return systemErrorText(errno);
    }
    if (slash == std::string::npos) return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> defaultConfigDirectory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A variable that is set but empty counts as unset; otherwise the result would start at the
  // root.
  if (xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    return std::nullopt;
  }
  return base + "/" + APPLICATION_ID;
}

RecentFiles::RecentFiles(std::optional<std::string> configDirectory)
    : configDirectory_(std::move(configDirectory)) {}

std::optional<std::string> RecentFiles::storePath(bool createDirectory) const {
  if (!configDirectory_) return std::nullopt;
  // `createDirectories` returns error text, so a value here means failure; the text is dropped and
  // the caller only learns that there is no path.
  if (createDirectory && createDirectories(*configDirectory_)) return std::nullopt;
  return *configDirectory_ + "/" + STORE_NAME;
}

std::vector<std::string> RecentFiles::loadRecent() const {
  auto path = storePath(true);
  if (!path) return {};
  ReadResult file = readWholeFile(*path);
  if (file.error) return {};
  // With exceptions off, malformed text gives a discarded value, which is not an array and so ends
  // in the check below.
  nlohmann::json parsed = nlohmann::json::parse(file.bytes.begin(), file.bytes.end(), nullptr,
                                                /*allow_exceptions=*/false);
  if (!parsed.is_array()) return {};
  std::vector<std::string> paths;
  for (const auto& entry : parsed) {
    // One entry of another type voids the whole list instead of being skipped.
    if (!entry.is_string()) return {};
    paths.push_back(entry.get<std::string>());
  }
  return paths;
}

std::optional<std::string> RecentFiles::storeRecent(const std::vector<std::string>& paths) const {
  if (!configDirectory_) return std::string("no configuration directory (HOME is not set)");
  if (auto error = createDirectories(*configDirectory_)) return error;
  // Paths may hold bytes that are not UTF-8. The default handler would throw on them; `replace`
  // writes the replacement character instead.
  std::string text =
      nlohmann::json(paths).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  return writeFileAtomically(*configDirectory_ + "/" + STORE_NAME,
                             {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::vector<std::string> RecentFiles::existingRecent() const {
  std::vector<std::string> paths = loadRecent();
  std::erase_if(paths, [](const std::string& path) {
    struct stat info {};
    // `c_str()` would end at an embedded NUL and `stat` would test a different, shorter path, so
    // such entries are dropped first.
    return path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0;
  });
  return paths;
}

RecentFiles::AddResult RecentFiles::addRecent(const std::string& path) const {
  std::vector<std::string> paths = loadRecent();
  // Older copies go before the insertion, so `path` appears once. A new path on a full list makes
  // 13 entries and the last is cut; one already listed leaves the count at 12.
  std::erase(paths, path);
  paths.insert(paths.begin(), path);
  if (paths.size() > MAX_RECENT_FILES) paths.resize(MAX_RECENT_FILES);
  if (auto error = storeRecent(paths)) return {{}, error};
  return {paths, std::nullopt};
}

}  // namespace brisle::host
