#pragma once

// Helpers shared by the export tests: writing files into a fresh temporary
// folder, running the real PDF readers (qpdf, poppler-utils) on them, and
// reading back what a finished PDF file holds.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisle::exporter::testing {

std::string asText(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
// The data of a FlateDecode stream.
std::vector<std::uint8_t> inflateBytes(std::span<const std::uint8_t> compressed);

// A folder under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, std::span<const std::uint8_t> bytes) const;

 private:
  std::filesystem::path path_;
};

struct CommandResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs a shell command line.
CommandResult run(const std::string& commandLine);
// Whether a program is on the PATH.
bool haveProgram(const std::string& program);

// Object number → byte offset, from the cross-reference table of a file
// this writer produced.
std::map<int, std::size_t> xrefOffsets(std::string_view file);
// The text between "N 0 obj\n" and "endobj" of object N, if there is one.
std::optional<std::string> objectText(std::string_view file, int number);

}  // namespace brisle::exporter::testing
