#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brisle::host {

// The print scratch directory: "brisle-dtp" in the system temporary directory
// (TMPDIR, else /tmp). Exported print PDFs are written here and handed to the
// desktop's opener.
std::string scratchDirectoryPath();

// True when the normal form of `path` lies directly inside the scratch
// directory; deeper sub-directories and look-alike siblings do not qualify.
bool isInScratchDirectory(std::string_view path);

// Creates the scratch directory (and missing parents) and checks that it is a
// real directory private to this user: the usual temporary directory is
// shared, and a directory planted there by someone else would let them read
// or swap the PDFs before they are opened.
struct ScratchResult {
  std::string path;
  std::optional<std::string> error;
};
ScratchResult ensureScratchDirectory();

}  // namespace brisle::host
