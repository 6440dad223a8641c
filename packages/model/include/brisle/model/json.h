#pragma once

// JSON reading and writing for the value tree. The reader is strict JSON
// (RFC 8259) with two properties the publication needs: members named like
// object machinery ("__proto__", "constructor", "prototype") can be dropped
// while objects are built, and nesting is bounded so hostile input cannot
// exhaust the stack. The writer produces the compact form the container
// stores: no whitespace, members in stored order, numbers in the shortest
// form that reads back to the same double (formatted as JavaScript formats
// numbers), non-ASCII text as UTF-8, control characters and lone surrogates
// escaped.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "brisle/model/value.h"

namespace brisle::model {

class JsonError : public std::runtime_error {
 public:
  JsonError(const std::string& message, std::size_t offset)
      : std::runtime_error(message), offset_(offset) {}
  std::size_t offset() const noexcept { return offset_; }

 private:
  std::size_t offset_;
};

enum class PrototypeKeys { Keep, Drop };

struct JsonReadOptions {
  PrototypeKeys prototypeKeys = PrototypeKeys::Drop;
  // Arrays and objects nested deeper than this are an error.
  std::size_t maxDepth = 512;
};

// Parses UTF-8 JSON text. Throws JsonError on malformed input.
Value parseJson(std::string_view text, const JsonReadOptions& options = {});

// Compact serialisation.
std::string toJson(const Value& value);
void appendJson(std::string& out, const Value& value);

// The shortest decimal text that reads back to `number`, in JavaScript's
// Number-to-string form ("1", "0.1", "1e+21", "1.5e-7").
std::string formatJsonNumber(double number);

// Decodes bytes as UTF-8, replacing each malformed sequence by U+FFFD the way
// the WHATWG decoder does; a leading byte-order mark is removed.
std::string decodeUtf8Lossy(std::string_view bytes);

}  // namespace brisle::model
