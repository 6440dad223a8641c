#pragma once

// Font embedding for PDF: every face used by text becomes a composite font
// (Type0, Identity-H) whose descendant CID font carries the face's outlines,
// subset to the glyphs used when the subset is usable, exact widths, a font
// descriptor and a ToUnicode map so that text can be searched and copied.
//
// Page content writes two-byte glyph codes, so no character encoding is
// involved: a glyph's code is its glyph id for TrueType and name-keyed CFF
// outlines and its CID for CID-keyed CFF. Pages call get() while they are
// drawn, which allocates the font object they refer to; finish() writes
// every font after the last page, so that a subset covers every glyph used
// anywhere in the document.
//
// A subset is trusted only after it has been parsed and checked against the
// full face (same outline kind, every used glyph present, CIDs unchanged);
// otherwise the full font is embedded and the export goes on, with a
// warning where the reason is worth telling.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "brisle/export/pdf_writer.h"
#include "brisle/export/sfnt_summary.h"

namespace brisle::typeset {
class HbFontRegistry;
}

namespace brisle::exporter {

// What the embedder needs from the font registry.
class FontProgramSource {
 public:
  virtual ~FontProgramSource() = default;
  // The position of the face in its file (0 unless a collection).
  virtual int faceIndex(std::string_view fontId) const = 0;
  // The whole file the face came from; it must outlive the embedder.
  virtual std::span<const std::uint8_t> fontBytes(std::string_view fontId) const = 0;
  // A single-face font holding glyph 0 and `glyphs` (sorted) under their
  // own glyph ids, or the whole file when it cannot subset; may throw.
  virtual std::vector<std::uint8_t> subset(std::string_view fontId,
                                           std::span<const std::uint32_t> glyphs) const = 0;
};

// The font registry as a FontProgramSource; it must outlive the adapter.
std::unique_ptr<FontProgramSource> registryFontSource(const typeset::HbFontRegistry& registry);

struct FontEmbedderOptions {
  bool noSubset = false;  // embed whole fonts
};

// One face of the document, created on its first use.
class EmbeddedFont {
 public:
  EmbeddedFont(PdfRef ref, std::string fontId, std::span<const std::uint8_t> bytes, int faceIndex);

  PdfRef ref() const { return ref_; }
  const std::string& fontId() const { return fontId_; }
  const SfntSummary& info() const { return info_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  int faceIndex() const { return faceIndex_; }
  const std::optional<std::vector<std::uint32_t>>& gidToCid() const { return gidToCid_; }
  // Glyph id → the text it stands for (empty when none is known).
  const std::map<std::uint32_t, std::string>& used() const { return used_; }

  // The two-byte code page content writes for a glyph.
  std::uint32_t code(std::uint32_t glyph) const;
  // Advance in thousandths of an em, rounded to 3 decimals.
  double width(std::uint32_t glyph) const;
  // Records that the glyph stands for `text` (UTF-8). False when it already
  // stands for another text: the ToUnicode map can give a glyph only one,
  // so the caller has to mark the run with its actual text.
  bool use(std::uint32_t glyph, std::string_view text);
  // The character the face's own character map gives the glyph.
  std::optional<char32_t> unicodeOf(std::uint32_t glyph) const;

 private:
  friend class FontEmbedder;

  PdfRef ref_;
  std::string fontId_;
  std::span<const std::uint8_t> bytes_;
  int faceIndex_ = 0;
  SfntSummary info_;
  std::optional<std::vector<std::uint32_t>> gidToCid_;
  std::map<std::uint32_t, std::string> used_;
  mutable std::optional<std::unordered_map<std::uint32_t, char32_t>> reverse_;
};

class FontEmbedder {
 public:
  FontEmbedder(PdfWriter& writer, const typeset::HbFontRegistry& registry,
               FontEmbedderOptions options = {});
  FontEmbedder(PdfWriter& writer, const FontProgramSource& source,
               FontEmbedderOptions options = {});
  ~FontEmbedder();

  // Errors of the registry (an unknown font id) and FontFormatError for a
  // face missing a required table propagate.
  EmbeddedFont& get(std::string_view fontId);
  // Writes every font, in order of first use.
  void finish();

  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  void writeFont(const EmbeddedFont& font);

  PdfWriter& writer_;
  std::unique_ptr<FontProgramSource> ownedSource_;
  const FontProgramSource& source_;
  FontEmbedderOptions options_;
  std::vector<std::unique_ptr<EmbeddedFont>> fonts_;  // order of first use
  std::map<std::string, EmbeddedFont*, std::less<>> byId_;
  std::vector<std::string> warnings_;
};

struct CodeText {
  std::uint32_t code = 0;
  std::string text;  // UTF-8
};

// The ToUnicode CMap of a font; pairs with empty text are left out.
std::string buildToUnicode(std::vector<CodeText> pairs);

// "ABCDEF": six capital letters from the hash of the glyph list and the
// font id, so the same subset gets the same tag in every export.
std::string subsetTag(std::span<const std::uint32_t> glyphs, std::string_view fontId);

}  // namespace brisle::exporter
