#pragma once

// The plain records that describe registered font faces. Every length is in
// font units (of unitsPerEm) unless a field says otherwise.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brisle::typeset {

// A refusal from the font registry; what() is the user-facing message.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FontStyle { Normal, Italic };

// "normal" or "italic", as in face ids and publication JSON.
std::string_view fontStyleName(FontStyle style);
// "italic" gives Italic; anything else Normal.
FontStyle parseFontStyle(std::string_view name);

// Where a face's bytes came from; the registry only records it.
enum class FaceSource { Bundled, System, Document };

// "bundled", "system" or "document".
std::string_view faceSourceName(FaceSource source);

// The OS/2 Windows metrics, present only when usWinAscent + usWinDescent > 0.
struct WinMetrics {
  int ascent = 0;
  int descent = 0;
  int lineGap = 0;  // what hhea's line height exceeds usWinAscent + usWinDescent by, ≥ 0

  bool operator==(const WinMetrics&) const = default;
};

struct FaceInfo {
  // Family, weight and style joined by "|", with "#2", "#3", … when taken.
  std::string id;
  FaceSource source = FaceSource::Document;
  std::string family;  // typographic family (name ID 16), else name ID 1, else "Unknown"
  std::string fullName;
  std::string postscriptName;
  int weight = 400;  // 1…1000
  FontStyle style = FontStyle::Normal;
  int unitsPerEm = 1000;
  int ascender = 0;
  int descender = 0;  // ≤ 0
  int lineGap = 0;    // as stored, may be negative
  int capHeight = 0;
  int xHeight = 0;
  int underlinePosition = 0;
  int underlineThickness = 0;
  int strikeoutPosition = 0;
  int strikeoutThickness = 0;
  double italicAngle = 0;  // degrees
  bool isCFF = false;
  std::optional<WinMetrics> winMetrics;
  int faceIndex = 0;  // position inside a collection

  bool operator==(const FaceInfo&) const = default;
};

// Ascent, descent (a positive distance below the baseline) and line gap as
// fractions of the em.
struct LineMetrics {
  double ascent = 0;
  double descent = 0;
  double lineGap = 0;

  bool operator==(const LineMetrics&) const = default;
};

}  // namespace brisle::typeset
