#pragma once

#include <stdexcept>

namespace brisle::exporter {

// A picture that cannot be embedded; what() is the message the export
// warning quotes ("PNG: missing IHDR").
class ImageFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace brisle::exporter
