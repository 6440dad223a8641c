#pragma once

// Reading test files from the shared corpus of real files.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace brisle::import::testing {

inline std::filesystem::path corpusPath(const std::string& relative) {
  return std::filesystem::path(BRISLE_CORPUS_DIR) / relative;
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> readCorpus(const std::string& relative) {
  return readFile(corpusPath(relative));
}

// Every regular file below a corpus folder, sorted, as paths relative to
// the corpus.
inline std::vector<std::string> corpusFiles(const std::string& folder) {
  std::vector<std::string> files;
  const std::filesystem::path root = corpusPath(folder);
  if (!std::filesystem::exists(root)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file())
      files.push_back(std::filesystem::relative(entry.path(), corpusPath("")).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace brisle::import::testing
