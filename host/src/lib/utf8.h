#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisle::host {

// The first place where `text` stops being UTF-8. `length` is the size of the
// bad sequence under the maximal-subpart rule (1 to 3), absent when the text
// ends inside a sequence that could still have been valid.
struct Utf8Fault {
  size_t index = 0;
  std::optional<size_t> length;
};
std::optional<Utf8Fault> findUtf8Fault(std::string_view text);

// The fault as the user sees it: "invalid utf-8 sequence of {n} bytes from
// index {i}" or "incomplete utf-8 byte sequence from index {i}"; empty when
// the text is valid.
std::string utf8Error(std::string_view text);

// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD, for
// file names that must travel as JSON strings.
std::string lossyUtf8(std::string_view text);

}  // namespace brisle::host
