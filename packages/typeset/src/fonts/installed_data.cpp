/*
 * Finds a named data directory in the installation that the running executable belongs to, on
 * Linux outside Emscripten; elsewhere the answer is none.
 */
#include "brisle/typeset/installed_data.h"

#include <system_error>

namespace brisle::typeset {

std::optional<std::filesystem::path> installedDataDirectory(std::string_view name) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  std::error_code failure;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return std::nullopt;
  // Two levels up from the binary: /usr/bin/app with the name "hyphenation" gives
  // /usr/share/brisle/hyphenation.
  std::filesystem::path directory =
      executable.parent_path().parent_path() / "share" / "brisle" / std::filesystem::path(name);
  if (std::filesystem::is_directory(directory, failure)) return directory;
#else
  (void)name;
#endif
  return std::nullopt;
}

}  // namespace brisle::typeset
