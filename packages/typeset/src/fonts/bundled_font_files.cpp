#include "brisle/typeset/fonts/bundled_font_files.h"

#include <cstdlib>
#include <fstream>

#include "brisle/typeset/installed_data.h"

namespace brisle::typeset {

std::string bundledFontsDir() {
  const char* overridden = std::getenv("BRISLE_FONTS_DIR");
  if (overridden && *overridden) return overridden;
  if (auto installed = installedDataDirectory("fonts")) return installed->string();
  return BRISLE_BUILT_FONTS_DIR;  // set by the build for this file
}

FontBytes readFontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
  if (size < 0) throw FontError("Cannot read \u201c" + path + "\u201d");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    throw FontError("Cannot read \u201c" + path + "\u201d");
  }
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

FontFileLoader directoryFontLoader(std::string directory) {
  return [directory = std::move(directory)](std::string_view file) {
    return readFontFile(directory + "/" + std::string(file));
  };
}

}  // namespace brisle::typeset
