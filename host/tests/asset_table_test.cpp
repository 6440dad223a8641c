/*
 * Tests the lookup of compressed assets by request path, the media type chosen from a path's
 * extension, and the content security policy string. The lookup test builds its own small table
 * from data compressed here, including one damaged entry, so it does not depend on the assets of
 * the real program.
 */
#include "lib/asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

namespace brisle::host {
namespace {

std::vector<std::uint8_t> compress(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  // `size` goes in as the capacity of the buffer and comes back as the number of bytes written, to
  // which the buffer is then cut.
  size_t size = out.size();
  BrotliEncoderCompress(9, 22, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

TEST(AssetTable, ServesDecompressedEntries) {
  std::string html = "<!doctype html><title>Brisle</title>";
  std::string font(5000, 'f');
  auto htmlData = compress(html);
  auto fontData = compress(font);
  auto emptyData = compress("");
  std::vector<std::uint8_t> damaged = fontData;
  // Flipping every bit of a byte in the middle leaves the size as it was, so the fault can only
  // show while decompressing.
  damaged[damaged.size() / 2] ^= 0xFF;
  const AssetEntry table[] = {
      {"/index.html", htmlData.data(), htmlData.size(), html.size()},
      {"/fonts/Sans.ttf", fontData.data(), fontData.size(), font.size()},
      {"/assets/empty.css", emptyData.data(), emptyData.size(), 0},
      {"/fonts/damaged.ttf", damaged.data(), damaged.size(), font.size()},
  };

  // The root path stands for the index page, and a query or fragment plays no part in the lookup.
  for (const char* path : {"/", "/index.html", "/index.html?e2e=1", "/#top"}) {
    auto served = serveAsset(table, path);
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(std::string(served->bytes.begin(), served->bytes.end()), html);
    EXPECT_TRUE(served->isHtml);
    EXPECT_EQ(served->mimeType, "text/html; charset=utf-8");
  }
  auto served = serveAsset(table, "/fonts/Sans.ttf");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->bytes.size(), font.size());
  EXPECT_FALSE(served->isHtml);
  EXPECT_EQ(served->mimeType, "font/ttf");
  // An empty file must be served as an entry without bytes, which is different from a missing
  // entry.
  ASSERT_TRUE(serveAsset(table, "/assets/empty.css"));
  EXPECT_TRUE(serveAsset(table, "/assets/empty.css")->bytes.empty());

  // Paths are matched exactly: ".." is not resolved, the leading slash is required and case
  // counts. Damaged data gives no result rather than partial bytes.
  for (const char* path : {"/fonts/damaged.ttf", "/missing.js", "/fonts/../index.html",
                           "index.html", "/FONTS/Sans.ttf"}) {
    EXPECT_FALSE(serveAsset(table, path)) << path;
  }
}

// The extension is compared without regard to case, and an unknown one falls back to a byte
// stream. A name without an extension counts as plain text, and in "/assets.d/x" the dot belongs
// to the directory, not to the name.
TEST(AssetTable, MediaTypesByExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/assets/app.js", "text/javascript; charset=utf-8"},
      {"/assets/app.mjs", "text/javascript; charset=utf-8"},
      {"/assets/app.css", "text/css; charset=utf-8"},
      {"/assets/core.wasm", "application/wasm"},
      {"/assets/CORE.WASM", "application/wasm"},
      {"/assets/data.json", "application/json"},
      {"/assets/logo.svg", "image/svg+xml"},
      {"/fonts/a.otf", "font/otf"},
      {"/fonts/a.ttc", "font/collection"},
      {"/fonts/a.woff2", "font/woff2"},
      {"/fonts/OFL.txt", "text/plain; charset=utf-8"},
      {"/fonts/LICENSE", "text/plain; charset=utf-8"},
      {"/assets/hyph-de.pat", "application/octet-stream"},
      {"/assets.d/x", "text/plain; charset=utf-8"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mimeTypeFor(c.path), c.type) << c.path;
}

TEST(AssetTable, PolicyAllowsModulesAndTheCommandChannelOnly) {
  std::string policy = CONTENT_SECURITY_POLICY;
  EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval';"), std::string::npos);
  // The search includes the opening quote, so it does not match inside 'wasm-unsafe-eval', which
  // the policy does contain.
  EXPECT_EQ(policy.find("'unsafe-eval'"), std::string::npos);
  EXPECT_NE(policy.find("connect-src 'self' ipc: http://ipc.localhost blob: data:"),
            std::string::npos);
  EXPECT_NE(policy.find("worker-src 'self' blob:"), std::string::npos);
}

}  // namespace
}  // namespace brisle::host
