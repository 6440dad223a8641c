#pragma once

// The resolution phase of UAX #9 for one paragraph: explicit levels and
// directions (X1-X10), weak types (W1-W7), bracket pairs and neutrals
// (N0-N2) and implicit levels (I1-I2). Works on code points; the caller
// maps the levels back to UTF-16 units and applies the line rules.

#include <cstdint>
#include <optional>
#include <span>

#include "brisle/model/unicode/properties.h"

namespace brisle::typeset::bidi {

using model::unicode::BidiClass;

inline constexpr std::uint8_t MAX_DEPTH = 125;

// Rules P2 and P3: the level given by the first strong character, skipping
// isolated stretches; nothing when there is none. With `isolateEnds` the
// search stops at a PDI that closes an isolate opened before `classes`
// (used for FSI).
std::optional<std::uint8_t> firstStrongLevel(std::span<const BidiClass> classes,
                                             bool isolateEnds = false);

// Resolves the levels of one paragraph. `levels` has one entry per code
// point; characters removed by rule X9 get the level of the character
// before them (the paragraph level at the start).
void resolveParagraph(std::span<const char32_t> cps, std::span<const BidiClass> classes,
                      std::uint8_t paragraphLevel, std::span<std::uint8_t> levels);

}  // namespace brisle::typeset::bidi
