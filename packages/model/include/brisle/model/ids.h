#pragma once

#include <string>
#include <string_view>

namespace brisle::model {

// A fresh id: prefix + "_" + 12 base-36 characters made of the last four
// digits of the current time in milliseconds, a two-digit process-wide
// counter (modulo 1296) and six random digits. Ids are opaque; two calls in
// the same millisecond differ at least in their counter digits.
std::string newId(std::string_view prefix = "id");

// The clock and random source behind newId, replaceable so tests and
// reproducible command-line runs can fix them.
struct IdSource {
  virtual ~IdSource() = default;
  virtual double nowMilliseconds() = 0;
  virtual unsigned long long randomBelow(unsigned long long bound) = 0;
};
// Installs a source (nullptr restores the system clock and generator) and
// returns the previous one.
IdSource* setIdSource(IdSource* source);

}  // namespace brisle::model
