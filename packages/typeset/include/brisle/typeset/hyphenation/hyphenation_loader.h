#pragma once

// Where compiled pattern sets come from. The algorithm never reads files:
// loadHyphenation() asks the installed loader for the bytes of a key, so the
// native build can read them from a directory while the WebAssembly build
// hands in what the browser fetched.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brisle::typeset {

class HyphenationLoader {
 public:
  // Receives the set's bytes, or an error message with empty bytes.
  using Done = std::function<void(std::vector<std::uint8_t> bytes, std::string error)>;

  virtual ~HyphenationLoader() = default;

  // Fetches the compiled pattern set of `key` ("de-ch"). Calls `done`
  // exactly once, before returning or later on the same thread.
  virtual void fetch(const std::string& key, Done done) = 0;
};

// Reads "<directory>/<key>.bhyp".
class DirectoryHyphenationLoader : public HyphenationLoader {
 public:
  explicit DirectoryHyphenationLoader(std::filesystem::path directory);
  void fetch(const std::string& key, Done done) override;

 private:
  std::filesystem::path directory_;
};

// Replaces the loader that loadHyphenation() uses. Natively the default is a
// DirectoryHyphenationLoader over defaultHyphenationDirectory(); the
// WebAssembly build has none until the browser side installs one.
void setHyphenationLoader(std::shared_ptr<HyphenationLoader> loader);

// The environment's BRISLE_HYPHENATION_DIR when set, else the installed
// patterns beside the executable (installed_data.h), else the data directory
// of the build tree this library was built in.
std::filesystem::path defaultHyphenationDirectory();

}  // namespace brisle::typeset
