/*
 * Finds the folder of bundled fonts and brings font files into memory, either copied into a heap
 * buffer or mapped read-only. The directory loader binds a folder to the mapping route and yields
 * the kind of callback loadBundledFonts takes. A file that cannot be opened, measured, read or
 * mapped ends in a FontError naming its path.
 */
#include "brisle/typeset/fonts/bundled_font_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "brisle/typeset/installed_data.h"

namespace brisle::typeset {

// The environment variable wins, then the installed data, then the path compiled in. A variable
// that is set but empty counts as unset.
std::string bundledFontsDir() {
  const char* overridden = std::getenv("BRISLE_FONTS_DIR");
  if (overridden && *overridden) return overridden;
  if (auto installed = installedDataDirectory("fonts")) return installed->string();
  return BRISLE_BUILT_FONTS_DIR;  // set by the build for this file
}

FontBytes readFontFile(const std::string& path) {
  // Opening at the end lets tellg report the file size, which is why the read below first seeks
  // back to 0.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // A failed open and a failed tellg both give -1, so one test covers the two.
  const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
  if (size < 0) throw FontError("Cannot read \u201c" + path + "\u201d");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    throw FontError("Cannot read \u201c" + path + "\u201d");
  }
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

FontData mapFontFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FontError("Cannot read \u201c" + path + "\u201d");
  struct stat status {};
  const bool sized = ::fstat(fd, &status) == 0 && status.st_size >= 0;
  const auto size = sized ? static_cast<std::size_t>(status.st_size) : 0;
  // An empty file maps to nothing; registering it refuses it as any
  // unusable font is refused.
  void* mapped = sized && size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  ::close(fd);
  if (!sized || mapped == MAP_FAILED) throw FontError("Cannot read \u201c" + path + "\u201d");
  if (size == 0) return FontData(std::make_shared<const std::vector<std::uint8_t>>());
  // The mapping outlives the closed descriptor. The deleter keeps the size because munmap needs
  // the length as well as the address.
  std::shared_ptr<const void> mapping(
      mapped, [size](const void* start) { ::munmap(const_cast<void*>(start), size); });
  return FontData(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(mapped), size),
                  std::move(mapping));
}

FontFileLoader directoryFontLoader(std::string directory) {
  return [directory = std::move(directory)](std::string_view file) {
    return mapFontFile(directory + "/" + std::string(file));
  };
}

}  // namespace brisle::typeset
