#pragma once

// Where a line ends, as the composers report it.

#include <cstddef>

namespace brisle::typeset {

struct LineBreak {
  std::size_t end = 0;      // the next line starts here (UTF-16 offset)
  bool hyphenated = false;  // the line ends at a hyphenation point and shows a hyphen

  friend bool operator==(const LineBreak&, const LineBreak&) = default;
};

}  // namespace brisle::typeset
