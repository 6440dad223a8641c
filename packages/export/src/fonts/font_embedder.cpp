/*
 * Collects the glyphs a document uses from each font and writes the fonts as PDF Type0 objects.
 * FontEmbedder::get parses a face once and reserves its object number, so content can refer to the
 * font before it is written. Text drawing then records glyphs through use, and finish writes each
 * font from that record, so it has to run after the last use. writeFont tries a subset first and
 * falls back to the full program. Character codes, widths and the ToUnicode map all go through
 * EmbeddedFont::code, which keeps them in step.
 */
#include <algorithm>
#include <cmath>

#include "brisle/export/font_embedding.h"
#include "brisle/export/hash128.h"
#include "brisle/model/unicode/utf.h"

namespace brisle::exporter {

namespace {

// Halves round towards positive infinity, for negative values too: roundTo(-2.5, 1) is -2.
double roundTo(double value, double scale) {
  return std::floor(value * scale + 0.5) / scale;
}

int roundWhole(double value) {
  return static_cast<int>(std::floor(value + 0.5));
}

bool isCollection(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 't' && bytes[1] == 't' && bytes[2] == 'c' &&
         bytes[3] == 'f';
}

// Gives nothing both when there is no CFF table and when the outlines are name-keyed; damaged CFF
// data throws and is left to the caller.
std::optional<std::vector<std::uint32_t>> cidMapOf(std::span<const std::uint8_t> bytes,
                                                   int faceIndex) {
  const auto cff = getTable(bytes, "CFF ", faceIndex);
  if (!cff) return std::nullopt;
  return cffGidToCid(*cff);
}

}  // namespace

// A face that parseSfnt refuses makes construction fail. Only the charset read is allowed to fail
// quietly.
EmbeddedFont::EmbeddedFont(PdfRef ref, std::string fontId, std::span<const std::uint8_t> bytes,
                           int faceIndex)
    : ref_(ref),
      fontId_(std::move(fontId)),
      bytes_(bytes),
      faceIndex_(faceIndex),
      info_(parseSfnt(bytes, faceIndex)) {
  if (info_.outlines == OutlineKind::Cff) {
    try {
      gidToCid_ = cidMapOf(bytes_, faceIndex_);
    } catch (const FontFormatError&) {
      // Outlines HarfBuzz accepted but whose charset we cannot read are
      // embedded as name-keyed: codes are glyph ids.
      gidToCid_.reset();
    }
  }
}

// The character code written for a glyph: its CID for CID-keyed outlines, otherwise the glyph id
// itself. A glyph beyond the CID map gets code 0.
std::uint32_t EmbeddedFont::code(std::uint32_t glyph) const {
  if (!gidToCid_) return glyph;
  return glyph < gidToCid_->size() ? (*gidToCid_)[glyph] : 0;
}

// Width in thousandths of an em, kept to three decimals: an advance of 1229 at 2048 units per em
// is 600.0977 and becomes 600.098. A glyph id without an advance has width 0.
double EmbeddedFont::width(std::uint32_t glyph) const {
  const double advance = glyph < info_.advances.size() ? info_.advances[glyph] : 0;
  return roundTo(advance * 1000.0 / info_.unitsPerEm, 1000);
}

// Records a glyph with the text it stands for. The first non-empty text wins and may fill in an
// earlier empty one. The result is false only when the glyph already carries different text, in
// which case the record stays unchanged.
bool EmbeddedFont::use(std::uint32_t glyph, std::string_view text) {
  const auto found = used_.find(glyph);
  if (found == used_.end()) {
    used_.emplace(glyph, std::string(text));
    return true;
  }
  if (found->second.empty() && !text.empty()) {
    found->second = std::string(text);
    return true;
  }
  return text.empty() || found->second == text;
}

std::optional<char32_t> EmbeddedFont::unicodeOf(std::uint32_t glyph) const {
  // The reverse map is built on the first call and kept, so fonts whose text is always known never
  // pay for walking the character map.
  if (!reverse_) reverse_ = reverseCmap(bytes_, faceIndex_);
  const auto found = reverse_->find(glyph);
  if (found == reverse_->end()) return std::nullopt;
  return found->second;
}

// source_ is bound to *ownedSource_, and members are initialised in declaration order, so the
// class must declare ownedSource_ before source_.
FontEmbedder::FontEmbedder(PdfWriter& writer, const typeset::HbFontRegistry& registry,
                           FontEmbedderOptions options)
    : writer_(writer),
      ownedSource_(registryFontSource(registry)),
      source_(*ownedSource_),
      options_(options) {}

FontEmbedder::FontEmbedder(PdfWriter& writer, const FontProgramSource& source,
                           FontEmbedderOptions options)
    : writer_(writer), source_(source), options_(options) {}

FontEmbedder::~FontEmbedder() = default;

EmbeddedFont& FontEmbedder::get(std::string_view fontId) {
  if (const auto found = byId_.find(fontId); found != byId_.end()) return *found->second;
  const std::span<const std::uint8_t> bytes = source_.fontBytes(fontId);
  const int faceIndex = source_.faceIndex(fontId);
  // The object number is taken only once the face has parsed, so a refused
  // font leaves no hole behind.
  auto font = std::make_unique<EmbeddedFont>(PdfRef{}, std::string(fontId), bytes, faceIndex);
  font->ref_ = writer_.alloc();
  // fonts_ holds pointers, so this address stays valid while the vector grows; byId_ and the
  // returned reference depend on that.
  EmbeddedFont& stored = *font;
  fonts_.push_back(std::move(font));
  byId_.emplace(std::string(fontId), &stored);
  return stored;
}

void FontEmbedder::finish() {
  for (const auto& font : fonts_)
    writeFont(*font);
}

// The tag depends only on the glyph list and the font id, so the same subset gets the same name in
// every run. Words are fed to the hash lowest byte first, whatever the machine's byte order: glyph
// 258 becomes 2, 1, 0, 0.
std::string subsetTag(std::span<const std::uint32_t> glyphs, std::string_view fontId) {
  std::vector<std::uint8_t> input;
  auto appendWord = [&input](std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
      input.push_back(std::uint8_t(word >> shift));
  };
  for (std::uint32_t glyph : glyphs)
    appendWord(glyph);
  for (char16_t unit : model::unicode::utf8ToUtf16(fontId))
    appendWord(unit);
  const Hash128 hash = hash128(std::span<const std::uint8_t>(input));
  std::string tag;
  // Maps each hash value to a capital letter; 27 % 26 is 1, which gives B.
  for (int i = 0; i < 6; ++i)
    tag += static_cast<char>('A' + hash[i] % 26);
  return tag;
}

namespace {

// Rejected and RenumberedCids both lead to the full font, but only RenumberedCids adds a warning.
enum class SubsetVerdict { Usable, Rejected, RenumberedCids };

// Parses the subset again and checks that the codes already written into the content still select
// the same glyphs. A parse failure counts as Rejected.
SubsetVerdict checkSubset(std::span<const std::uint8_t> subset, const EmbeddedFont& font,
                          std::span<const std::uint32_t> glyphs) {
  try {
    const SfntSummary info = parseSfnt(subset, 0);
    if (info.outlines != font.info().outlines) return SubsetVerdict::Rejected;
    if (font.gidToCid()) {
      const auto cids = cidMapOf(subset, 0);
      if (!cids) return SubsetVerdict::RenumberedCids;
      for (std::uint32_t glyph : glyphs) {
        if (glyph >= cids->size() || (*cids)[glyph] != font.code(glyph)) {
          return SubsetVerdict::RenumberedCids;
        }
      }
      return SubsetVerdict::Usable;
    }
    // Codes are glyph ids here, so the subset must keep the original numbering. The list is sorted
    // and never empty, so its last entry is the highest id that has to exist.
    return info.numGlyphs > static_cast<int>(glyphs.back()) ? SubsetVerdict::Usable
                                                            : SubsetVerdict::Rejected;
  } catch (const FontFormatError&) {
    return SubsetVerdict::Rejected;
  }
}

// The W array: runs of consecutive codes as `first [w1 w2 ...]`.
PdfArray widthArray(const EmbeddedFont& font, std::span<const std::uint32_t> glyphs) {
  std::vector<std::pair<std::uint32_t, double>> widths;
  widths.reserve(glyphs.size());
  for (std::uint32_t glyph : glyphs)
    widths.emplace_back(font.code(glyph), font.width(glyph));
  // CID order can differ from glyph order, and runs need ascending codes. The stable sort leaves
  // the lowest glyph id first among equal codes, and that one's width is kept.
  std::stable_sort(widths.begin(), widths.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  PdfArray out;
  PdfArray run;
  std::optional<std::uint32_t> previous;
  for (const auto& [code, width] : widths) {
    if (previous && code == *previous) continue;
    // A gap closes the current run and starts another: codes 0, 5 and 6 give 0 [w0] 5 [w5 w6].
    if (!previous || code != *previous + 1) {
      if (!run.empty()) out.push_back(std::move(run));
      run = PdfArray{};
      out.push_back(code);
    }
    run.push_back(width);
    previous = code;
  }
  if (!run.empty()) out.push_back(std::move(run));
  return out;
}

}  // namespace

// Writes the font program, descriptor, CID font and ToUnicode map first, because each later
// dictionary needs the reference of an earlier one. The Type0 dictionary comes last and fills the
// number that get reserved.
void FontEmbedder::writeFont(const EmbeddedFont& font) {
  const SfntSummary& info = font.info();
  // Glyph 0 is listed even when unused; skipping it in the loop avoids listing it twice.
  std::vector<std::uint32_t> glyphs{0};
  for (const auto& entry : font.used()) {
    if (entry.first != 0) glyphs.push_back(entry.first);
  }  // used() is ordered by glyph id, so the list is sorted

  std::span<const std::uint8_t> program = font.bytes();
  int programFace = font.faceIndex();
  // Declared outside the try block because program may point into it until the font stream has
  // been added.
  std::vector<std::uint8_t> subsetBytes;
  bool subset = false;
  if (!options_.noSubset) {
    try {
      subsetBytes = source_.subset(font.fontId(), glyphs);
      // A subsetter that cannot subset hands back the whole file; that is
      // the full font, not a subset, and a collection is never one.
      const bool wholeFile =
          subsetBytes.size() == font.bytes().size() &&
          std::equal(subsetBytes.begin(), subsetBytes.end(), font.bytes().begin());
      if (!subsetBytes.empty() && !wholeFile && !isCollection(subsetBytes)) {
        switch (checkSubset(subsetBytes, font, glyphs)) {
          case SubsetVerdict::Usable:
            subset = true;
            program = subsetBytes;
            // A subset is a single font, so the face index of the original collection no longer
            // applies.
            programFace = 0;
            break;
          case SubsetVerdict::RenumberedCids:
            warnings_.push_back("Subset of " + font.fontId() +
                                " renumbered CIDs; embedding full font");
            break;
          case SubsetVerdict::Rejected:
            break;
        }
      }
    } catch (const std::exception& error) {
      warnings_.push_back("Subsetting " + font.fontId() + " failed (" + error.what() +
                          "); embedding full font");
    }
  }
  if (!subset && isCollection(font.bytes())) {
    warnings_.push_back("Font " + font.fontId() +
                        " is a collection and could not be subset; text may not render");
  }

  const std::string fontName =
      subset ? subsetTag(glyphs, font.fontId()) + "+" + info.postscriptName : info.postscriptName;
  const bool cff = info.outlines == OutlineKind::Cff;

  PdfRef fontFile;
  // CID-keyed outlines are embedded as the bare CFF table. Name-keyed ones, including those whose
  // charset could not be read, go in as the whole OpenType file.
  if (cff && font.gidToCid()) {
    const auto table = getTable(program, "CFF ", programFace);
    if (!table) throw FontFormatError("Font is missing required 'CFF ' table");
    fontFile = writer_.addStream(PdfDict{{"Subtype", name("CIDFontType0C")}}, *table);
  } else if (cff) {
    fontFile = writer_.addStream(PdfDict{{"Subtype", name("OpenType")}}, program);
  } else {
    fontFile =
        writer_.addStream(PdfDict{{"Length1", static_cast<double>(program.size())}}, program);
  }

  const double scale = 1000.0 / info.unitsPerEm;
  // Each addition sets a separate bit, so the order does not matter: a slanted fixed-pitch font
  // gets 4 + 1 + 64 = 69.
  int flags = 4;
  if (info.isFixedPitch) flags += 1;
  if (info.italicAngle != 0) flags += 64;
  // Estimates the stem width from the weight: 400 gives 50 + 37.9, rounded to 88, and 700 gives
  // 166.
  const double stemV = 50 + (info.weight / 65.0) * (info.weight / 65.0);
  const PdfRef descriptor = writer_.add(PdfDict{
      {"Type", name("FontDescriptor")},
      {"FontName", name(fontName)},
      {"Flags", flags},
      {"FontBBox", PdfArray{roundWhole(info.bbox[0] * scale), roundWhole(info.bbox[1] * scale),
                            roundWhole(info.bbox[2] * scale), roundWhole(info.bbox[3] * scale)}},
      {"ItalicAngle", info.italicAngle},
      {"Ascent", roundWhole(info.ascender * scale)},
      {"Descent", roundWhole(info.descender * scale)},
      {"CapHeight", roundWhole(info.capHeight * scale)},
      {"StemV", roundWhole(stemV)},
      {cff ? "FontFile3" : "FontFile2", fontFile},
  });

  PdfDict cidFont{
      {"Type", name("Font")},
      {"Subtype", name(cff ? "CIDFontType0" : "CIDFontType2")},
      {"BaseFont", name(fontName)},
      {"CIDSystemInfo",
       PdfDict{{"Registry", str("Adobe")}, {"Ordering", str("Identity")}, {"Supplement", 0}}},
      {"FontDescriptor", descriptor},
      {"DW", 1000},
      {"W", widthArray(font, glyphs)},
  };
  // For TrueType outlines the code is the glyph id, so CIDs map to glyphs unchanged.
  if (!cff) cidFont.set("CIDToGIDMap", name("Identity"));
  const PdfRef cidFontRef = writer_.add(std::move(cidFont));

  std::vector<CodeText> pairs;
  // A glyph 0 that was added above but never used gets empty text.
  for (std::uint32_t glyph : glyphs) {
    const auto found = font.used().find(glyph);
    pairs.push_back({font.code(glyph), found == font.used().end() ? "" : found->second});
  }
  const PdfRef toUnicode = writer_.addStream(PdfDict{}, buildToUnicode(std::move(pairs)));

  writer_.set(font.ref(), PdfDict{
                              {"Type", name("Font")},
                              {"Subtype", name("Type0")},
                              {"BaseFont", name(fontName + "-Identity-H")},
                              {"Encoding", name("Identity-H")},
                              {"DescendantFonts", PdfArray{cidFontRef}},
                              {"ToUnicode", toUnicode},
                          });
}

}  // namespace brisle::exporter
