#include "brisle/model/container.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include "brisle/model/json.h"
#include "zip_archive.h"

namespace brisle::model {

namespace {

constexpr std::string_view DOCUMENT_ENTRY = "document.json";
constexpr std::string_view MIMETYPE_ENTRY = "mimetype";
constexpr std::string_view ASSET_PREFIX = "assets/";

SharedBytes bytesOf(std::string_view text) {
  return std::make_shared<const Bytes>(text.begin(), text.end());
}

std::string_view textOf(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool isConsidered(std::string_view name) {
  return name == MIMETYPE_ENTRY || name == DOCUMENT_ENTRY || name.starts_with(ASSET_PREFIX);
}

}  // namespace

bool hasContainerExtension(std::string_view fileName) {
  if (fileName.size() <= CONTAINER_EXTENSION.size()) return false;
  auto dot = fileName.size() - CONTAINER_EXTENSION.size() - 1;
  if (fileName[dot] != '.') return false;
  for (std::size_t i = 0; i < CONTAINER_EXTENSION.size(); ++i) {
    char c = fileName[dot + 1 + i];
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
  for (const auto& member : records.members()) {
    SharedBytes data = assets.get(member.key);
    if (!data) continue;  // loading reports the missing bytes, saving does not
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
  try {
    archive::ArchiveReader archive(bytes);
    // Sizes are summed from the central directory first; once the sum passes
    // the limit nothing further is inflated.
    std::uint64_t total = 0;
    for (const auto& entry : archive.entries()) {
      if (!isConsidered(entry.name)) continue;
      if (!overLimit) {
        total += entry.uncompressedSize;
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
  if (overLimit) throw DocumentError(MESSAGE_TOO_LARGE);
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
  document.reset();

  ValidationResult validated = validateDocument(json);
  LoadResult result;
  result.doc = std::move(validated.doc);
  result.warnings = std::move(validated.warnings);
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

SharedBytes AssetStore::get(std::string_view id) const {
  auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : found->second;
}

void AssetStore::set(std::string id, SharedBytes bytes) {
  entries_[std::move(id)] = std::move(bytes);
}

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
