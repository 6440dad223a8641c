/*
 * Keeps the registered font faces and answers which face draws a given family, weight and style,
 * and with what line spacing. Registration parses a file, creates the HarfBuzz objects and indexes
 * the new records by id and by lower-cased family. Lookups go from a family to its faces, passing
 * through substitution when the family is absent. Substitutions, fallbacks and line metrics are
 * memoised, and registering a file empties these caches because new faces can change the answers.
 */
#include "brisle/typeset/fonts/font_registry.h"

#include <hb-ot.h>

#include <array>

#include "fonts/font_subsetter.h"
#include "fonts/sfnt_reader.h"

namespace brisle::typeset {
namespace {

struct BlobDeleter {
  void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};

// A blob over the shared file bytes that keeps them alive as long as
// HarfBuzz holds the blob.
std::unique_ptr<hb_blob_t, BlobDeleter> makeBlob(const FontData& file) {
  using Owner = std::shared_ptr<const void>;
  // HarfBuzz takes a single user pointer, so a copy of the shared owner goes on the heap and the
  // blob's destroy callback deletes it, releasing its hold on the file bytes.
  auto* owner = new Owner(file.owner);
  return std::unique_ptr<hb_blob_t, BlobDeleter>(hb_blob_create(
      reinterpret_cast<const char*>(file.bytes.data()), unsigned(file.bytes.size()),
      HB_MEMORY_MODE_READONLY, owner, [](void* data) { delete static_cast<Owner*>(data); }));
}

// Merges the feature tags of the substitution and positioning tables; the set removes tags found
// in both.
std::set<std::string> layoutFeatures(hb_face_t* face) {
  std::set<std::string> features;
  for (hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
    std::array<hb_tag_t, 64> tags;
    unsigned start = 0;
    unsigned count = 0;
    do {
      // On input `count` is the room in the array, on output the number written, so it is reset
      // for each page. A table with 130 tags is read as 64, 64 and 2; the short page ends the
      // loop.
      count = unsigned(tags.size());
      hb_ot_layout_table_get_feature_tags(face, table, start, &count, tags.data());
      for (unsigned i = 0; i < count; ++i) {
        char name[4];
        hb_tag_to_string(tags[i], name);
        // hb_tag_to_string writes four characters without a terminator, so the length is given
        // explicitly.
        features.emplace(name, 4);
      }
      start += count;
    } while (count == tags.size());
  }
  return features;
}

}  // namespace

HbFontRegistry::HbFontRegistry(FontRegistryOptions options)
    : defaultFamily_(std::move(options.defaultFamily)) {
  // Without a subsetter, subset() hands out whole files.
  if (options.subsetting) subsetter_ = std::make_unique<FontSubsetter>();
}

// Defined here because destroying the subsetter's unique_ptr needs the complete FontSubsetter
// type.
HbFontRegistry::~HbFontRegistry() = default;

std::vector<FaceInfo> HbFontRegistry::registerFont(std::vector<std::uint8_t> bytes,
                                                   FaceSource source) {
  return registerFont(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), source);
}

// Returns one entry per face in file order; for a face that is already registered this is the
// existing entry, with its original id and source.
std::vector<FaceInfo> HbFontRegistry::registerFont(FontData data, FaceSource source) {
  // Missing data becomes an empty file, so both take the same path through the reader.
  if (!data) data = FontData(std::make_shared<const std::vector<std::uint8_t>>());
  const sfnt::Bytes file(data.bytes);

  // Every face is read before any is registered, so a file with an
  // unreadable face leaves the registry as it was.
  std::vector<FaceInfo> read;
  const std::vector<std::size_t> offsets = sfnt::faceOffsets(file);
  for (std::size_t index = 0; index < offsets.size(); ++index) {
    FaceInfo info = sfnt::readFaceInfo(sfnt::readTableDirectory(file, offsets[index]));
    info.source = source;
    info.faceIndex = int(index);
    read.push_back(std::move(info));
  }

  // One blob serves the faces of the file. HarfBuzz counts references, so the faces keep it alive
  // after this local handle is gone.
  auto blob = makeBlob(data);
  std::vector<FaceInfo> registered;
  for (FaceInfo& info : read) {
    // An installed copy of a font that is already registered is the same face.
    const FaceRecord* duplicate = nullptr;
    // Both the PostScript name and the family must agree. The search includes faces added earlier
    // in this call, so a repeat inside one collection is dropped too.
    for (const auto& record : records_) {
      if (record->info.postscriptName == info.postscriptName &&
          record->info.family == info.family) {
        duplicate = record.get();
        break;
      }
    }
    if (duplicate) {
      registered.push_back(duplicate->info);
      continue;
    }
    // Must come before `info` is moved into the record, and before the id is entered in the index
    // that uniqueId consults.
    info.id = uniqueId(info);
    auto record = std::make_unique<FaceRecord>();
    record->info = std::move(info);
    record->file = data;
    record->index = record->info.faceIndex;
    record->hbFace.reset(hb_face_create(blob.get(), unsigned(record->index)));
    record->hbFont.reset(hb_font_create(record->hbFace.get()));
    record->features = layoutFeatures(record->hbFace.get());
    static std::uint64_t lastSerial = 0;
    // The counter is shared by the registries of the process, so faces in different registries get
    // different serials even where their ids agree.
    record->serial = ++lastSerial;

    // The raw pointer stays valid after the move and when `records_` grows, since the record
    // itself remains at its place on the heap. The indexes and the fallback cache rely on this.
    const FaceRecord* added = record.get();
    records_.push_back(std::move(record));
    byId_.emplace(added->info.id, added);
    // The first face of a family fixes the spelling reported for it; later faces that differ in
    // letter case join the same entry.
    auto [family, isNew] = byFamily_.try_emplace(lowerCaseFamily(added->info.family));
    if (isNew) {
      family->second.name = added->info.family;
      familyOrder_.push_back(added->info.family);
    }
    family->second.faces.push_back(added);
    registered.push_back(added->info);
  }

  // Runs even if the file held nothing but duplicates, so the version can change without a new
  // face.
  fallbackCache_.clear();
  substitutionCache_.clear();
  lineMetricsCache_.clear();
  ++version_;
  return registered;
}

// The first regular Carlito gets "Carlito|400|normal"; another face with the same family, weight
// and style gets "Carlito|400|normal#2".
std::string HbFontRegistry::uniqueId(const FaceInfo& info) const {
  const std::string base = info.family + "|" + std::to_string(info.weight) + "|" +
                           std::string(fontStyleName(info.style));
  std::string id = base;
  for (int suffix = 2; byId_.count(id) > 0; ++suffix)
    id = base + "#" + std::to_string(suffix);
  return id;
}

std::vector<FaceInfo> HbFontRegistry::faces() const {
  std::vector<FaceInfo> infos;
  infos.reserve(records_.size());
  for (const auto& record : records_)
    infos.push_back(record->info);
  return infos;
}

std::vector<std::string> HbFontRegistry::families() const {
  return familyOrder_;
}

bool HbFontRegistry::hasFamily(std::string_view family) const {
  return findFamily(family) != nullptr;
}

// Letter case is ignored, but blanks are compared as they stand.
const HbFontRegistry::FamilyFaces* HbFontRegistry::findFamily(std::string_view family) const {
  auto found = byFamily_.find(lowerCaseFamily(family));
  return found == byFamily_.end() ? nullptr : &found->second;
}

const FaceRecord* HbFontRegistry::findRecord(std::string_view faceId) const {
  auto found = byId_.find(faceId);
  return found == byId_.end() ? nullptr : found->second;
}

const FaceRecord& HbFontRegistry::record(std::string_view faceId) const {
  const FaceRecord* found = findRecord(faceId);
  if (!found) throw FontError("Unknown font id " + std::string(faceId));
  return *found;
}

// Empty when the family itself is registered. Otherwise the table's substitutes are tried in
// order, then the bundled family of the class, then the default: with the bundled fonts present,
// "Calibri" gives Carlito with reason Equivalent.
std::optional<FontSubstitution> HbFontRegistry::substitution(std::string_view family) const {
  if (findFamily(family)) return std::nullopt;
  const std::string key = lowerCaseFamily(family);
  auto cached = substitutionCache_.find(key);
  if (cached == substitutionCache_.end()) {
    FontSubstitution answer;
    const FamilyEquivalent* entry = familyEquivalent(family);
    answer.generic = classifyFamily(family);
    answer.originalMetrics = entry && entry->metrics;
    const FamilyFaces* used = nullptr;
    if (entry) {
      for (auto substitute : entry->substitutes) {
        if ((used = findFamily(substitute))) break;
      }
    }
    if (used) {
      answer.reason = SubstitutionReason::Equivalent;
    } else if ((used = findFamily(genericBundledFamily(answer.generic)))) {
      answer.reason = SubstitutionReason::Generic;
    } else {
      answer.reason = SubstitutionReason::Default;
    }
    // The default family is named without checking that it is registered; matchRecord copes with
    // its absence.
    answer.family = used ? used->name : defaultFamily_;
    cached = substitutionCache_.emplace(key, std::move(answer)).first;
  }
  // The memo is per lower-cased family; `requested` is what this caller asked.
  FontSubstitution answer = *cached->second;
  answer.requested = std::string(family);
  return answer;
}

// Spacing depends on the requested family as well as the face, so that text drawn with a
// substitute can keep the line height of the font it replaces. Results are fractions of the em.
LineMetrics HbFontRegistry::lineMetrics(std::string_view requestedFamily,
                                        std::string_view faceId) const {
  const FaceInfo& face = record(faceId).info;
  std::string key = lowerCaseFamily(requestedFamily);
  key += '\n';
  key += faceId;
  if (auto cached = lineMetricsCache_.find(key); cached != lineMetricsCache_.end()) {
    return cached->second;
  }
  const double upem = face.unitsPerEm;
  const bool sameFamily = lowerCaseFamily(face.family) == lowerCaseFamily(requestedFamily);
  const std::optional<LineMetrics> known = knownLineMetrics(requestedFamily);
  // The face's own metrics are the starting point. Its descender counts downwards as negative, so
  // the sign is turned: -250 at 1000 units per em becomes 0.25. A negative line gap becomes 0.
  LineMetrics metrics{face.ascender / upem, -face.descender / upem,
                      std::max(0, face.lineGap) / upem};
  if (sameFamily && known && face.winMetrics) {
    metrics = {face.winMetrics->ascent / upem, face.winMetrics->descent / upem,
               face.winMetrics->lineGap / upem};
  } else if (!sameFamily && (known || familyEquivalent(requestedFamily) == nullptr)) {
    // A substitute draws the text: the requested family's recorded
    // spacing, or a neutral one for a family the table does not know.
    auto substitute = substitution(requestedFamily);
    // Applies only if this face belongs to the family chosen as substitute. A face reached another
    // way, such as a character fallback, keeps its own metrics.
    if (substitute && lowerCaseFamily(substitute->family) == lowerCaseFamily(face.family)) {
      metrics = known ? *known : unknownFamilyLineMetrics();
    }
  }
  lineMetricsCache_.emplace(std::move(key), metrics);
  return metrics;
}

const FaceInfo& HbFontRegistry::match(std::string_view family, int weight, FontStyle style) const {
  return matchRecord(family, weight, style).info;
}

// Goes from the requested family to its substitute, the default family and at last the first
// family registered. That one exists because an empty registry has thrown above, so `candidates`
// is not null afterwards.
const FaceRecord& HbFontRegistry::matchRecord(std::string_view family, int weight,
                                              FontStyle style) const {
  if (records_.empty()) throw FontError("FontRegistry has no fonts registered");
  const FamilyFaces* candidates = findFamily(family);
  if (!candidates) {
    if (auto substitute = substitution(family)) candidates = findFamily(substitute->family);
    if (!candidates) candidates = findFamily(defaultFamily_);
    if (!candidates) candidates = findFamily(familyOrder_.front());
  }
  // Without a face of the style every face competes; the style is synthesised.
  bool styleExists = false;
  for (const FaceRecord* face : candidates->faces)
    styleExists |= face->info.style == style;
  const FaceRecord* best = nullptr;
  int bestDistance = 0;
  for (const FaceRecord* face : candidates->faces) {
    if (styleExists && face->info.style != style) continue;
    const int distance = weightDistance(weight, face->info.weight);
    // The strict comparison lets the face registered first win a tie.
    if (!best || distance < bestDistance) {
      best = face;
      bestDistance = distance;
    }
  }
  return *best;
}

// A view into the registered file, not a copy, so it must not outlive the data. For a collection
// it covers the whole file.
std::span<const std::uint8_t> HbFontRegistry::getBytes(std::string_view faceId) const {
  return record(faceId).file.bytes;
}

std::vector<std::uint8_t> HbFontRegistry::subset(std::string_view faceId,
                                                 std::span<const std::uint32_t> glyphs) const {
  const FaceRecord& face = record(faceId);
  if (subsetter_) {
    std::vector<std::uint8_t> bytes = subsetter_->subset(face, glyphs);
    if (!bytes.empty()) return bytes;
  }
  // An empty subset is taken as "could not be subset", and the caller receives a copy of the
  // complete file instead.
  return {face.file.bytes.begin(), face.file.bytes.end()};
}

ResolvedFace resolveFace(const HbFontRegistry& registry, std::string_view family, int weight,
                         FontStyle style) {
  ResolvedFace resolved;
  resolved.face = registry.match(family, weight, style);
  // The requested family is passed, not the matched one, so that lineMetrics can notice a
  // substitution.
  resolved.line = registry.lineMetrics(family, resolved.face.id);
  // Bold is imitated only across the 600 mark: a request for 700 met by a 400 face sets the flag,
  // one met by a 600 face does not.
  resolved.syntheticBold = weight >= 600 && resolved.face.weight < 600;
  resolved.syntheticItalic = style == FontStyle::Italic && resolved.face.style != FontStyle::Italic;
  return resolved;
}

}  // namespace brisle::typeset
