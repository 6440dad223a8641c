#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_grants.h"
#include "files/recent_files.h"

namespace brisle::host {

// A filter of the native file dialogs.
struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot, e.g. "pdf"
};

// Reads a file the user granted in this run, or one from the recent list
// (which grants it). Paths are compared and opened in their normal form, so a
// path cannot reach further on disk than the check that admitted it.
struct FileReadResult {
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> error;  // the message for the editor
};
FileReadResult readGrantedFile(FileGrants& grants, const RecentFiles& recent,
                               const std::string& path);

// True when `path` is granted or lies directly inside the print scratch
// directory; writing never adds a grant.
bool mayWrite(const FileGrants& grants, const std::string& path);

// Writes a permitted file atomically at its normal form; the editor's message
// on failure.
std::optional<std::string> writePermittedFile(const std::string& path,
                                              const std::vector<std::uint8_t>& bytes);

// The checks before an exported print PDF is handed to the desktop: a ".pdf"
// directly inside the scratch directory that exists as a regular file.
// Returns the path to open (its normal form) or the refusal message.
struct OpenPathDecision {
  std::string path;
  std::optional<std::string> error;
};
OpenPathDecision checkOpenPath(const std::string& path);

// The save dialog's extension rule: when the first filter names an
// extension and the chosen name does not end in it (ignoring ASCII case),
// that extension is appended.
std::string applySaveExtension(const std::string& chosenPath,
                               const std::vector<DialogFilter>& filters);

}  // namespace brisle::host
