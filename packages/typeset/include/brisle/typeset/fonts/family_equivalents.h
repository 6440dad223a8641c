#pragma once

// Knowledge about font families that is independent of what is registered:
// the metric-compatible substitutes of well-known office families with their
// Windows line spacing, the generic class of any family name, the built-in
// family that stands for each class, and the fallback families per script.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/typeset/fonts/face_info.h"

namespace brisle::typeset {

enum class GenericFamily { Serif, SansSerif, Monospace, Cursive, Symbol };

// "serif", "sans-serif", "monospace", "cursive" or "symbol".
std::string_view genericFamilyName(GenericFamily generic);

struct FamilyEquivalent {
  std::string_view key;  // normalised family name
  GenericFamily generic;
  std::vector<std::string_view> substitutes;  // in order of preference
  std::optional<LineMetrics> metrics;         // the family's Windows line spacing
};

// Every well-known family, keyed by normalised name. (Dynamically
// initialised: not for use by other static initialisers.)
extern const std::vector<FamilyEquivalent> FAMILY_EQUIVALENTS;

// The entry for a family name (normalised first), or nullptr.
const FamilyEquivalent* familyEquivalent(std::string_view name);

struct GenericBundled {
  GenericFamily generic;
  std::string_view family;
};

// The built-in family that stands for each generic class.
inline constexpr std::array<GenericBundled, 5> GENERIC_BUNDLED = {{
    {GenericFamily::Serif, "Noto Serif"},
    {GenericFamily::SansSerif, "Noto Sans"},
    {GenericFamily::Monospace, "Noto Sans Mono"},
    {GenericFamily::Cursive, "Noto Serif"},
    {GenericFamily::Symbol, "Noto Sans"},
}};

std::string_view genericBundledFamily(GenericFamily generic);

struct ScriptFallback {
  std::string_view script;                 // ISO 15924 code
  std::vector<std::string_view> families;  // in order of preference
};

// Preferred fallback families per script. Han is not listed: its order
// depends on the language (see HbFontRegistry::fallbackFor).
extern const std::vector<ScriptFallback> SCRIPT_FALLBACKS;

// The list for a script code; empty for scripts without one.
const std::vector<std::string_view>& scriptFallbacks(std::string_view script);

// Trimmed, inner whitespace collapsed to one blank, ASCII letters lower-cased.
std::string normaliseFamily(std::string_view name);

// ASCII letters lower-cased; the registry's case-insensitive family key.
std::string lowerCaseFamily(std::string_view name);

GenericFamily classifyFamily(std::string_view name);

// Families worth looking for among installed fonts when `name` is missing:
// the entry's substitutes other than the name itself, then the built-in
// family of the name's class, without duplicates.
std::vector<std::string> substituteFamilies(std::string_view name);

// The family's Windows line spacing from FAMILY_EQUIVALENTS, if recorded.
std::optional<LineMetrics> knownLineMetrics(std::string_view name);

// The line metrics (em fractions) of text whose family is unknown to the
// table and drawn by a substitute: 1.2 em in all, the single spacing office
// programs give most text faces. The substitute's own metrics are no
// better a guess for the missing face and mostly taller (Noto Sans: 1.36),
// so frames sized for the missing face would overflow.
LineMetrics unknownFamilyLineMetrics();

}  // namespace brisle::typeset
