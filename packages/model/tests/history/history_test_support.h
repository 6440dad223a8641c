#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "brisle/model/json.h"
#include "brisle/model/value.h"

namespace brisle::model::testing {

// path("stories", "s1", 0) without spelling out segment types.
template <typename... Segments>
Path path(Segments&&... segments) {
  Path out;
  auto add = [&out](auto&& segment) {
    using Segment = std::decay_t<decltype(segment)>;
    if constexpr (std::is_integral_v<Segment>) {
      out.emplace_back(static_cast<std::size_t>(segment));
    } else {
      out.emplace_back(std::string(segment));
    }
  };
  (add(std::forward<Segments>(segments)), ...);
  return out;
}

inline Value json(const char* text) {
  return parseJson(text);
}

// A clock the test moves by hand.
struct ManualClock {
  double now = 1714555800000;  // 2024-05-01T09:30:00.000Z
  auto source() {
    return [this] { return now; };
  }
};

}  // namespace brisle::model::testing
