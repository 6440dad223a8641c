#pragma once

// The font registry: the one place where the editor keeps font files.
//
// Every face that text can be set in is registered from raw OpenType bytes
// (built-in fonts, installed fonts the host reads, font assets of a
// publication); the registry never touches files itself, so the native and
// the WebAssembly builds share it unchanged. Registration reads the metrics
// the layout needs with a bounds-checked table reader of our own (fonts are
// untrusted input) and hands the bytes to HarfBuzz for shaping, outlines and
// subsetting.
//
// Queries are const and memoise: nominal glyphs and outlines per face, and
// fallback, substitution and line-metric answers until the next
// registration. Registration is the only mutation; it appends faces, clears
// the answer caches and bumps version(), which layout caches key on. Faces
// are never removed, so references and pointers to FaceInfo and FaceRecord
// stay valid for the registry's lifetime. Single-threaded by design.

#include <hb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "brisle/typeset/fonts/face_info.h"
#include "brisle/typeset/fonts/family_equivalents.h"

namespace brisle::typeset {

// A whole font file, shared by every face of a collection.
using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// A whole font file wherever its bytes live, and what keeps them alive: a
// vector, or a read-only mapping of the file, whose pages are read only
// when a table is used (a face registered for fallback that is never drawn
// costs little more than its directory).
struct FontData {
  FontData() = default;
  FontData(FontBytes vector)  // NOLINT(google-explicit-constructor): a vector is font data
      : bytes(vector ? std::span<const std::uint8_t>(*vector) : std::span<const std::uint8_t>()),
        owner(std::move(vector)) {}
  FontData(std::span<const std::uint8_t> data, std::shared_ptr<const void> keeper)
      : bytes(data), owner(std::move(keeper)) {}

  explicit operator bool() const { return owner != nullptr; }

  std::span<const std::uint8_t> bytes;
  std::shared_ptr<const void> owner;
};

struct HbFaceDeleter {
  void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct HbFontDeleter {
  void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
using HbFacePtr = std::unique_ptr<hb_face_t, HbFaceDeleter>;
using HbFontPtr = std::unique_ptr<hb_font_t, HbFontDeleter>;

// One registered face with its HarfBuzz objects. hbFont is at the default
// scale, so shaping positions and outlines come out in font units.
struct FaceRecord {
  FaceInfo info;
  FontData file;
  int index = 0;
  HbFacePtr hbFace;
  HbFontPtr hbFont;
  std::set<std::string> features;  // OpenType feature tags of GSUB and GPOS
  // Unique within the process and never reused, so that process-wide memos
  // can name a face without holding on to it.
  std::uint64_t serial = 0;

  // Memos: code point → nominal glyph (0 = none), glyph → outline.
  mutable std::unordered_map<char32_t, std::uint32_t> cmap;
  mutable std::unordered_map<std::uint32_t, std::string> paths;
  // Whether runs in this face may be shaped word by word: -1 not decided
  // yet, else 0 or 1 (decided by the shaper).
  mutable std::int8_t wordByWord = -1;

  bool hasFeature(std::string_view tag) const { return features.count(std::string(tag)) > 0; }
};

enum class SubstitutionReason { Equivalent, Generic, Default };

// "equivalent", "generic" or "default".
std::string_view substitutionReasonName(SubstitutionReason reason);

struct FontSubstitution {
  std::string requested;  // exactly as asked for
  std::string family;     // the family used instead
  SubstitutionReason reason = SubstitutionReason::Default;
  GenericFamily generic = GenericFamily::SansSerif;  // the requested family's class
  // FAMILY_EQUIVALENTS records the requested family's line metrics, so lines
  // keep its spacing although another face draws them.
  bool originalMetrics = false;
  int chars = 0;  // UTF-16 units set in it; only fontSubstitutions counts them

  bool operator==(const FontSubstitution&) const = default;
};

struct ResolvedFace {
  FaceInfo face;
  LineMetrics line;
  bool syntheticBold = false;    // the painters embolden
  bool syntheticItalic = false;  // the painters slant
};

struct FontRegistryOptions {
  bool subsetting = true;  // false: no subsetter, subset() returns whole files
  std::string defaultFamily = "Noto Sans";
};

class FontSubsetter;

class HbFontRegistry {
 public:
  explicit HbFontRegistry(FontRegistryOptions options = {});
  ~HbFontRegistry();
  HbFontRegistry(const HbFontRegistry&) = delete;
  HbFontRegistry& operator=(const HbFontRegistry&) = delete;

  // Registers every face of a font file (`register`, a C++ keyword) and
  // returns their infos, including faces already present, which are not
  // registered again. Throws FontError for a file that is not a usable
  // OpenType font; then nothing of the file is registered.
  std::vector<FaceInfo> registerFont(FontData file, FaceSource source = FaceSource::Document);
  std::vector<FaceInfo> registerFont(std::vector<std::uint8_t> bytes,
                                     FaceSource source = FaceSource::Document);

  std::vector<FaceInfo> faces() const;
  std::vector<std::string> families() const;  // as first registered, in that order
  bool hasFamily(std::string_view family) const;

  // Throws FontError "Unknown font id …" for an unregistered id.
  const FaceRecord& record(std::string_view faceId) const;

  // How a family that is not registered is substituted; none when it is.
  std::optional<FontSubstitution> substitution(std::string_view family) const;

  // The line spacing for text asked in `requestedFamily` and drawn in a face.
  LineMetrics lineMetrics(std::string_view requestedFamily, std::string_view faceId) const;

  // The face to draw a family at a weight and style with, substituting for
  // unregistered families. Throws FontError when nothing is registered.
  const FaceInfo& match(std::string_view family, int weight, FontStyle style) const;

  bool hasGlyph(std::string_view faceId, char32_t codePoint) const;
  // The same for a record of this registry, without looking its id up.
  bool hasGlyph(const FaceRecord& face, char32_t codePoint) const {
    return nominalGlyph(face, codePoint) != 0;
  }
  std::uint32_t glyphFor(std::string_view faceId, char32_t codePoint) const;  // 0 = none

  // A face that can display a code point the chosen face lacks, or nullptr.
  // `language` is a BCP 47 tag (possibly empty); it orders the CJK faces.
  const FaceInfo* fallbackFor(char32_t codePoint, int weight, FontStyle style,
                              std::string_view language) const;

  // The whole file the face came from (the whole collection for a collection face).
  std::span<const std::uint8_t> getBytes(std::string_view faceId) const;

  // The outline in font units, y up: "M x,y", "L x,y", "Q x1,y1 x,y",
  // "C x1,y1 x2,y2 x,y" and "Z" without separators; "" for an empty glyph.
  const std::string& glyphPath(std::string_view faceId, std::uint32_t glyph) const;

  bool canSubset() const { return subsetter_ != nullptr; }
  // A single-face font with glyph 0 and `glyphs` under unchanged glyph ids,
  // or the whole file when there is no subsetter or subsetting fails.
  std::vector<std::uint8_t> subset(std::string_view faceId,
                                   std::span<const std::uint32_t> glyphs) const;

  // Incremented by every registerFont call, also one that added nothing.
  int version() const { return version_; }
  const std::string& defaultFamily() const { return defaultFamily_; }

 private:
  struct FamilyFaces {
    std::string name;  // as first registered
    std::vector<const FaceRecord*> faces;
  };

  const FaceRecord* findRecord(std::string_view faceId) const;
  const FamilyFaces* findFamily(std::string_view family) const;
  const FaceRecord& matchRecord(std::string_view family, int weight, FontStyle style) const;
  const FaceRecord* fallbackInFamily(const FamilyFaces& family, char32_t codePoint, int weight,
                                     FontStyle style) const;
  std::uint32_t nominalGlyph(const FaceRecord& record, char32_t codePoint) const;
  std::string uniqueId(const FaceInfo& info) const;

  std::unique_ptr<FontSubsetter> subsetter_;
  std::string defaultFamily_;
  std::vector<std::unique_ptr<FaceRecord>> records_;  // registration order
  std::map<std::string, const FaceRecord*, std::less<>> byId_;
  std::map<std::string, FamilyFaces, std::less<>> byFamily_;  // lower-cased family
  std::vector<std::string> familyOrder_;
  int version_ = 0;

  mutable std::unordered_map<std::string, const FaceRecord*> fallbackCache_;
  mutable std::unordered_map<std::string, std::optional<FontSubstitution>> substitutionCache_;
  mutable std::unordered_map<std::string, LineMetrics> lineMetricsCache_;
};

ResolvedFace resolveFace(const HbFontRegistry& registry, std::string_view family, int weight,
                         FontStyle style);

// The CSS font-weight matching order as a distance: the smallest wins.
int weightDistance(int desired, int available);

}  // namespace brisle::typeset
