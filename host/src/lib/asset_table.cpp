/*
 * Finds a URL path in a table of embedded files, unpacks the entry into a new buffer and labels it
 * with a media type. Nothing unpacked is cached, so each request decompresses again. The type
 * comes from the name alone, after query and fragment have been cut off.
 */
#include "lib/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace brisle::host {

std::string mimeTypeFor(std::string_view path) {
  // Keys must be lower case and without the dot, because the extension is lower-cased before the
  // lookup: "/img/Logo.PNG" is looked up as "png".
  static const std::map<std::string, std::string, std::less<>> TYPES = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"wasm", "application/wasm"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"ttc", "font/collection"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"txt", "text/plain; charset=utf-8"},
      {"md", "text/markdown; charset=utf-8"},
      {"tsv", "text/tab-separated-values; charset=utf-8"},
  };
  std::string_view name =
      path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    // Licence texts ship without an extension ("LICENSE", "COPYING").
    return "text/plain; charset=utf-8";
  }
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto it = TYPES.find(extension);
  return it == TYPES.end() ? "application/octet-stream" : it->second;
}

std::optional<ServedAsset> serveAsset(std::span<const AssetEntry> table, std::string_view path) {
  // Without "?" or "#" the search gives `npos` and the whole path is kept. "/?x=1" shrinks to "/"
  // and so serves the index page.
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty() || path == "/") path = "/index.html";
  // The match is exact and case-sensitive, and the first of equal paths wins.
  auto entry = std::find_if(table.begin(), table.end(),
                            [&](const AssetEntry& candidate) { return candidate.path == path; });
  if (entry == table.end()) return std::nullopt;

  ServedAsset asset;
  asset.mimeType = mimeTypeFor(path);
  // Only the start is compared, since the type also carries a charset.
  asset.isHtml = asset.mimeType.rfind("text/html", 0) == 0;
  // An empty file is a valid asset with a type and no bytes; it returns before the decoder is
  // called.
  if (entry->size == 0) return asset;
  asset.bytes.resize(entry->size);
  // Holds the buffer's capacity on entry and the number of bytes written on return. A stream that
  // is too long fails for lack of room, but a short one decodes successfully, so the size is
  // compared as well.
  size_t decodedSize = entry->size;
  if (BrotliDecoderDecompress(entry->compressedSize, entry->data, &decodedSize,
                              asset.bytes.data()) != BROTLI_DECODER_RESULT_SUCCESS ||
      decodedSize != entry->size) {
    return std::nullopt;
  }
  return asset;
}

}  // namespace brisle::host
