/*
 * Writes a publication and its asset bytes as a ZIP archive and reads one back. The archive holds
 * a media type entry, the publication as JSON, and one entry per asset under a common prefix,
 * named by asset id. Reading filters and size-checks the entries, inflates them, parses the JSON,
 * passes it to validateDocument, and then keeps just the asset bytes that the repaired document
 * has records for. Failures surface as DocumentError, while smaller problems become warnings in
 * the LoadResult.
 */
#include "brisle/model/container.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "brisle/model/json.h"
#include "zip_archive.h"

namespace brisle::model {

namespace {

constexpr std::string_view DOCUMENT_ENTRY = "document.json";
constexpr std::string_view MIMETYPE_ENTRY = "mimetype";
constexpr std::string_view ASSET_PREFIX = "assets/";

// Copies the text, so a temporary such as the result of toJson may be passed.
SharedBytes bytesOf(std::string_view text) {
  return std::make_shared<const Bytes>(text.begin(), text.end());
}

std::string_view textOf(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool isConsidered(std::string_view name) {
  return name == MIMETYPE_ENTRY || name == DOCUMENT_ENTRY || name.starts_with(ASSET_PREFIX);
}

// Names that a careless unpacker would resolve outside the folder it
// unpacks to, and links: such entries are never read, and the user is told.
bool isUnsafeEntry(const archive::EntryInfo& entry) {
  const std::string_view name = entry.name;
  if (entry.symlink || (!name.empty() && (name.front() == '/' || name.front() == '\\')))
    return true;
  if (name.size() >= 2 && name[1] == ':') return true;  // a drive letter
  std::size_t start = 0;
  while (start <= name.size()) {
    // Splits at both kinds of slash and compares whole segments: "assets/../x" is caught by its
    // middle part, while "a..b" is an ordinary name.
    const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

constexpr std::size_t LISTED_ENTRIES = 5;

std::string ignoredEntriesWarning(const std::vector<std::string>& names) {
  std::string listed;
  for (std::size_t i = 0; i < names.size() && i < LISTED_ENTRIES; ++i)
    listed += (i ? ", \u201C" : "\u201C") + names[i] + "\u201D";
  // With seven names, five are listed and an ellipsis follows; the count in front still says
  // seven.
  if (names.size() > LISTED_ENTRIES) listed += ", \u2026";
  return "Ignored " + std::to_string(names.size()) + (names.size() == 1 ? " entry" : " entries") +
         " whose name points outside the file or that is a link: " + listed + ".";
}

}  // namespace

bool hasContainerExtension(std::string_view fileName) {
  // Keeps the subtraction below from wrapping around, since sizes are unsigned.
  if (fileName.size() <= CONTAINER_EXTENSION.size()) return false;
  auto dot = fileName.size() - CONTAINER_EXTENSION.size() - 1;
  if (fileName[dot] != '.') return false;
  for (std::size_t i = 0; i < CONTAINER_EXTENSION.size(); ++i) {
    char c = fileName[dot + 1 + i];
    // Only the file name is lowered, so CONTAINER_EXTENSION itself has to be in lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != CONTAINER_EXTENSION[i]) return false;
  }
  return true;
}

Bytes writeContainer(const Value& publication, const AssetStore& assets) {
  std::vector<archive::NewEntry> entries;
  entries.push_back(
      {std::string(MIMETYPE_ENTRY), bytesOf(CONTAINER_MEDIA_TYPE), archive::Compression::Store});
  entries.push_back(
      {std::string(DOCUMENT_ENTRY), bytesOf(toJson(publication)), archive::Compression::Deflate});
  const Value& records = publication["assets"];
  // Goes by the publication's records, not by the store: bytes without a record are not written.
  for (const auto& member : records.members()) {
    SharedBytes data = assets.get(member.key);
    if (!data) continue;  // loading reports the missing bytes, saving does not
    // JPEG data is already compressed, so deflating it would cost time and gain next to nothing.
    bool jpeg = member.value["mime"].asStringView().starts_with("image/jpeg");
    entries.push_back({std::string(ASSET_PREFIX) + member.key, std::move(data),
                       jpeg ? archive::Compression::Store : archive::Compression::Deflate});
  }
  return archive::writeArchive(entries, std::time(nullptr));
}

LoadResult readContainer(std::span<const std::uint8_t> bytes, const ContainerReadOptions& options) {
  std::optional<Bytes> mimetype, document;
  AssetStore entryAssets;
  bool overLimit = false;
  std::vector<std::string> unsafeEntries;
  try {
    archive::ArchiveReader archive(bytes);
    // Sizes are summed from the central directory first; once the sum passes
    // the limit nothing further is inflated.
    std::uint64_t total = 0;
    for (const auto& entry : archive.entries()) {
      // Checked before isConsidered, so a rejected name is reported even if it would have been
      // passed over anyway. Such entries do not add to the total.
      if (isUnsafeEntry(entry)) {
        unsafeEntries.push_back(entry.name);
        continue;
      }
      if (!isConsidered(entry.name)) continue;
      if (!overLimit) {
        total += entry.uncompressedSize;
        // The second test catches the unsigned sum wrapping around, which would otherwise leave a
        // small total that passes the limit.
        if (total > options.maxUncompressedBytes || total < entry.uncompressedSize) {
          overLimit = true;
        }
      }
      if (overLimit) continue;
      Bytes data = archive.read(entry);
      if (entry.name == MIMETYPE_ENTRY) {
        mimetype = std::move(data);
      } else if (entry.name == DOCUMENT_ENTRY) {
        document = std::move(data);
      } else {
        std::string id = entry.name.substr(ASSET_PREFIX.size());
        // The first entry of a name wins, as a directory walk would find it.
        if (!entryAssets.has(id)) entryAssets.set(std::move(id), std::move(data));
      }
    }
  } catch (const archive::ZipError&) {
    throw DocumentError(MESSAGE_INVALID_ZIP);
  }
  // Thrown after the loop, so the size error takes precedence over the complaints about media type
  // and missing document.
  if (overLimit) throw DocumentError(MESSAGE_TOO_LARGE);
  // A missing media type entry is accepted; one that is present must match byte for byte.
  if (mimetype && textOf(*mimetype) != CONTAINER_MEDIA_TYPE) {
    throw DocumentError(MESSAGE_UNKNOWN_TYPE);
  }
  if (!document) throw DocumentError(MESSAGE_MISSING_DOCUMENT);

  Value json;
  try {
    json = parseJson(decodeUtf8Lossy(textOf(*document)));
  } catch (const JsonError&) {
    throw DocumentError(MESSAGE_INVALID_JSON);
  }
  // Frees the raw JSON text before validation builds its repaired copy.
  document.reset();

  ValidationResult validated = validateDocument(json);
  LoadResult result;
  result.doc = std::move(validated.doc);
  if (!unsafeEntries.empty()) result.warnings.push_back(ignoredEntriesWarning(unsafeEntries));
  result.warnings.insert(result.warnings.end(), validated.warnings.begin(),
                         validated.warnings.end());
  // Walks the records that survived validation, so bytes whose record was dropped there are left
  // out of the result. A record without bytes stays in the document and costs a warning.
  for (const auto& member : result.doc["assets"].members()) {
    if (SharedBytes data = entryAssets.get(member.key)) {
      result.assets.set(member.key, std::move(data));
    } else {
      result.warnings.push_back("Missing asset data for \"" + member.value["name"].asString() +
                                "\".");
    }
  }
  return result;
}

bool AssetStore::has(std::string_view id) const {
  return entries_.find(id) != entries_.end();
}

// Returns null for an unknown id. Otherwise the caller shares ownership, so the bytes outlive a
// later replacement in the store.
SharedBytes AssetStore::get(std::string_view id) const {
  auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : found->second;
}

void AssetStore::set(std::string id, SharedBytes bytes) {
  entries_[std::move(id)] = std::move(bytes);
}

// Moves the bytes into a shared constant buffer, which lets get hand them out without copying.
void AssetStore::set(std::string id, Bytes bytes) {
  set(std::move(id), std::make_shared<const Bytes>(std::move(bytes)));
}

std::vector<std::string> AssetStore::ids() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& entry : entries_)
    out.push_back(entry.first);
  return out;
}

}  // namespace brisle::model
