#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace brisle::host {

// The lexical normal form of an absolute path: "." and empty components are
// dropped and ".." removes the previous component. The file system is never
// consulted, so symbolic links are not resolved. Relative paths and paths that
// climb above the root have no normal form.
std::optional<std::string> normalForm(std::string_view path);

// The normal form of the directory that holds `path` (nullopt for "/" or when
// the path has no normal form).
std::optional<std::string> normalParent(std::string_view path);

// The set of files the editor may read and write in this run: startup files
// and files chosen in the native dialogs. Grants only grow and are never saved.
class FileGrants {
 public:
  void grant(std::string_view path);
  bool isGranted(std::string_view path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> paths_;
};

}  // namespace brisle::host
