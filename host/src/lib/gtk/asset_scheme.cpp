/*
 * Answers page loads on the asset scheme from the embedded asset table. Registration hands serve
 * to WebKit, which then calls it for a request with the path to look up.
 */
#include "lib/gtk/asset_scheme.h"

#include <memory>
#include <string>

#include "lib/asset_table.h"
#include "lib/gtk/scheme_response.h"

namespace brisle::host {

namespace {

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* rawPath = webkit_uri_scheme_request_get_path(request);
  // The table is searched by the decoded path, so "/a%20b.css" looks up "/a b.css". A malformed
  // escape yields null and ends as a 404.
  std::unique_ptr<char, decltype(&g_free)> path(
      g_uri_unescape_string(rawPath ? rawPath : "/", nullptr), &g_free);
  auto asset = path ? serveAsset(embeddedAssets(), path.get()) : std::nullopt;
  if (!asset) {
    std::string message = "not found";
    finishRequest(request, 404, "text/plain; charset=utf-8", {message.begin(), message.end()});
    return;
  }
  HeaderList headers;
  if (asset->isHtml) headers.emplace_back("Content-Security-Policy", CONTENT_SECURITY_POLICY);
  finishRequest(request, 200, asset->mimeType, std::move(asset->bytes), headers);
}

}  // namespace

void registerAssetScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, ASSET_SCHEME, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Pages from this scheme count as a secure context and may take part in CORS requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, ASSET_SCHEME);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, ASSET_SCHEME);
}

}  // namespace brisle::host
