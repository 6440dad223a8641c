#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brisle::host {

inline constexpr size_t MAX_RECENT_FILES = 12;

// The per-user list of recently used files, newest first, kept as a JSON
// array in "recent-files.json" of the application's configuration directory.
// Every change is written at once (atomically); reading never fails.
class RecentFiles {
 public:
  // The store lives in `configDirectory`; `defaultConfigDirectory()` gives
  // the real one.
  explicit RecentFiles(std::optional<std::string> configDirectory);

  // The stored list; any fault yields an empty list.
  std::vector<std::string> loadRecent() const;
  // Writes the list; returns the error text on failure.
  std::optional<std::string> storeRecent(const std::vector<std::string>& paths) const;

  // The stored entries that currently exist on disk (the file is not rewritten).
  std::vector<std::string> existingRecent() const;
  // Moves `path` to the front, drops duplicates and the overflow, and stores.
  struct AddResult {
    std::vector<std::string> paths;
    std::optional<std::string> error;
  };
  AddResult addRecent(const std::string& path) const;

 private:
  std::optional<std::string> storePath(bool createDirectory) const;

  std::optional<std::string> configDirectory_;
};

// XDG_CONFIG_HOME (else ~/.config) joined with the application identifier;
// nullopt when neither that variable nor HOME is set.
std::optional<std::string> defaultConfigDirectory();

}  // namespace brisle::host
