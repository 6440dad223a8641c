#pragma once

// Where an installed Brisle keeps its data. The programs are installed as
// <prefix>/bin/brisle-cli with the built-in fonts and hyphenation patterns
// in <prefix>/share/brisle/{fonts,hyphenation}; the lookup goes from the
// running executable, so the same binary works under /usr, /usr/local or a
// staging prefix without a configured path.

#include <filesystem>
#include <optional>
#include <string_view>

namespace brisle::typeset {

// <executable's directory>/../share/brisle/<name> when that directory
// exists; nothing when it does not, or where executables have no path
// (the WebAssembly build).
std::optional<std::filesystem::path> installedDataDirectory(std::string_view name);

}  // namespace brisle::typeset
