#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisle::host {

// One file of the editor compiled into the executable, Brotli-compressed.
struct AssetEntry {
  std::string_view path;  // absolute URL path, e.g. "/index.html"
  const std::uint8_t* data;
  std::size_t compressedSize;
  std::size_t size;  // bytes after decompression
};

// The table generated at build time from the web bundle, or the start page,
// and the built-in fonts.
std::span<const AssetEntry> embeddedAssets();

// Sent with every HTML document: scripts only from the bundle (plus run-time
// compilation of WebAssembly), connections to the command channel.
inline constexpr const char* CONTENT_SECURITY_POLICY =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self' data: blob:; connect-src 'self' ipc: http://ipc.localhost blob: data:; "
    "worker-src 'self' blob:";

struct ServedAsset {
  std::vector<std::uint8_t> bytes;
  std::string mimeType;
  bool isHtml = false;
};

// Finds the entry for a URL path ("/" means "/index.html"; a query or
// fragment is ignored) and decompresses it. nullopt when there is no such
// entry or its data are damaged.
std::optional<ServedAsset> serveAsset(std::span<const AssetEntry> table, std::string_view path);

// The media type for a file name, by its extension.
std::string mimeTypeFor(std::string_view path);

}  // namespace brisle::host
