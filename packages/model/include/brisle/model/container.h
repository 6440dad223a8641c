#pragma once

// The native publication file: a ZIP archive holding the entry "mimetype"
// (stored, first, so that the type sits at a fixed offset), "document.json"
// (the publication as compact JSON) and one "assets/<id>" entry per asset
// whose bytes are present. Reading is the defensive side: sizes come from
// the central directory and are summed against a limit before anything is
// inflated, entries the format does not define are never decompressed, and
// every refusal carries the message the user sees.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/asset_store.h"
#include "brisle/model/value.h"

namespace brisle::model {

inline constexpr std::string_view CONTAINER_EXTENSION = "bdtp";
inline constexpr std::string_view CONTAINER_MEDIA_TYPE = "application/vnd.brisle.dtp";
inline constexpr std::string_view CONTAINER_DESCRIPTION = "Brisle DTP Publication";
inline constexpr std::uint64_t DEFAULT_MAX_UNCOMPRESSED_BYTES = 1073741824;
inline constexpr int CURRENT_SCHEMA_VERSION = 2;

// Refusal messages of the reader.
inline constexpr const char* MESSAGE_INVALID_ZIP = "Not a Brisle DTP file (invalid ZIP container).";
inline constexpr const char* MESSAGE_TOO_LARGE =
    "File is too large or corrupt (uncompressed size exceeds the limit).";
inline constexpr const char* MESSAGE_UNKNOWN_TYPE = "Unknown file type.";
inline constexpr const char* MESSAGE_MISSING_DOCUMENT = "Missing document.json.";
inline constexpr const char* MESSAGE_INVALID_JSON = "document.json is not valid JSON.";
inline constexpr const char* MESSAGE_NOT_A_DOCUMENT = "Not a Brisle DTP document.";
inline constexpr const char* MESSAGE_NO_PAGES = "Document has no pages.";
inline constexpr const char* MESSAGE_NO_SETUP = "Document has no page setup.";

// A publication file or JSON that cannot be used at all; what() is the
// user-facing message.
class DocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LoadResult {
  Value doc;
  AssetStore assets;
  std::vector<std::string> warnings;  // in the order they arose
};

struct ContainerReadOptions {
  std::uint64_t maxUncompressedBytes = DEFAULT_MAX_UNCOMPRESSED_BYTES;
};

struct ValidationResult {
  Value doc;
  std::vector<std::string> warnings;
};

// True when a file name ends in ".bdtp", in any case.
bool hasContainerExtension(std::string_view fileName);

// Serialises a publication and the bytes of its assets. Pure.
Bytes writeContainer(const Value& publication, const AssetStore& assets);

// Reads, validates and repairs a publication file. Throws DocumentError.
LoadResult readContainer(std::span<const std::uint8_t> bytes,
                         const ContainerReadOptions& options = {});

// Validates and repairs publication JSON from any source. Throws
// DocumentError for the refusals; repairs are counted into one warning.
ValidationResult validateDocument(const Value& json);

}  // namespace brisle::model
