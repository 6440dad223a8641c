// Native pattern source: compiled sets as files in a directory.

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <utility>

#include "brisle/typeset/hyphenation/hyphenation_loader.h"
#include "brisle/typeset/installed_data.h"

namespace brisle::typeset {

namespace {

// The largest compiled set is about 300 KB; anything far beyond is no set.
constexpr std::uintmax_t MAX_PATTERN_FILE_SIZE = 16 * 1024 * 1024;

}  // namespace

DirectoryHyphenationLoader::DirectoryHyphenationLoader(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

// Calls done once on each path, before returning. The key "en-us" reads "en-us.bhyp" in the
// directory.
void DirectoryHyphenationLoader::fetch(const std::string& key, Done done) {
  const std::filesystem::path path = directory_ / (key + ".bhyp");
  std::error_code failure;
  const std::uintmax_t size = std::filesystem::file_size(path, failure);
  // The limit is tested before the buffer is allocated, so an oversized file costs no memory.
  if (failure || size > MAX_PATTERN_FILE_SIZE) {
    done({}, "cannot read " + path.string());
    return;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  // A file that shrank since file_size gives a short read and is reported as a failure. An empty
  // file passes with no bytes and no error; loadHyphenation turns that into an error.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    done({}, "cannot read " + path.string());
    return;
  }
  done(std::move(bytes), {});
}

// The environment variable comes first and counts as unset when empty; its directory is not
// checked here. The installed data follows, then the build directory if one was compiled in.
std::filesystem::path defaultHyphenationDirectory() {
  if (const char* fromEnvironment = std::getenv("BRISLE_HYPHENATION_DIR")) {
    if (*fromEnvironment != '\0') return fromEnvironment;
  }
  if (auto installed = installedDataDirectory("hyphenation")) return *installed;
#ifdef BRISLE_HYPHENATION_BUILD_DIR
  return BRISLE_HYPHENATION_BUILD_DIR;
#else
  return {};
#endif
}

}  // namespace brisle::typeset
