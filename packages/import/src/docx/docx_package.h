#pragma once

// The ZIP package of a Word document, seen as the "word/" XML parts the
// reader needs. Opening reads only the central directory: the declared
// sizes of the parts are checked against the package limits there, before
// anything is inflated, and a part is inflated only when it is asked for,
// into a buffer of exactly its declared size.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/import/frame.h"

namespace brisle::import::docx {

// A package that cannot be read; the message is the warning the user sees.
class PackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DocxPackage {
 public:
  // Borrows `bytes`, which must outlive the package. Throws PackageError.
  explicit DocxPackage(ByteView bytes);
  ~DocxPackage();
  DocxPackage(const DocxPackage&) = delete;
  DocxPackage& operator=(const DocxPackage&) = delete;

  bool has(std::string_view partName) const;
  // The part decoded as UTF-8 (malformed sequences become U+FFFD, a
  // byte-order mark is dropped); nothing when the package lacks it. Throws
  // PackageError when its data are damaged.
  std::optional<std::string> readText(std::string_view partName) const;

 private:
  struct Part {
    std::string name;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
  };
  struct ArchiveCloser {
    void operator()(void* archive) const;
  };

  std::unique_ptr<void, ArchiveCloser> archive_;
  std::vector<Part> parts_;
};

}  // namespace brisle::import::docx
